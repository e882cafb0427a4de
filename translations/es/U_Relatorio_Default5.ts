<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="pt_BR">
<context>
    <name>TF_Relatorio_Default5</name>
    <message>
        <source>Visualização</source>
        <translation>Vista previa</translation>
    </message>
    <message>
        <source>Título do Relatório</source>
        <translation>Título del Informe</translation>
    </message>
    <message>
        <source>Emissão:</source>
        <translation>Emisión:</translation>
    </message>
    <message>
        <source>Página:</source>
        <translation>Página:</translation>
    </message>
</context>
</TS>
