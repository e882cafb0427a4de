<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="pt_BR">
<context>
    <name>TF_OrdemServicoDetalhe</name>
    <message>
        <source>Ordem Serviço</source>
        <translation>Service Order</translation>
    </message>
</context>
</TS>
