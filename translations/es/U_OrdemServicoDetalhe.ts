<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="pt_BR">
<context>
    <name>TF_OrdemServicoDetalhe</name>
    <message>
        <source>Ordem Serviço</source>
        <translation>Orden de Servicio</translation>
    </message>
</context>
</TS>
