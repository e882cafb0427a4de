<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="pt_BR">
<context>
    <name>TF_OrdemServicoDetalheServicosSolicitados</name>
    <message>
        <source>Ordem</source>
        <translation>Order</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Km/Horímetro Atual</source>
        <translation>Current Km/Hour Meter</translation>
    </message>
    <message>
        <source>HR</source>
        <translation>HR</translation>
    </message>
    <message>
        <source>Ordem Serviço Detalhe - Serviços Solicitados</source>
        <translation>Service Order Detail - Requested Services</translation>
    </message>
    <message>
        <source>Plano Manutenção</source>
        <translation>Maintenance Plan</translation>
    </message>
    <message>
        <source>Serviço  Solicitado</source>
        <translation>Requested  Service</translation>
    </message>
</context>
</TS>
