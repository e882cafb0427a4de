<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="pt_BR">
<context>
    <name>TF_Relatorio_Default5</name>
    <message>
        <source>Visualização</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Título do Relatório</source>
        <translation>Report Title</translation>
    </message>
    <message>
        <source>Emissão:</source>
        <translation>Issued:</translation>
    </message>
    <message>
        <source>Página:</source>
        <translation>Page:</translation>
    </message>
</context>
</TS>
