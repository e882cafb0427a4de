<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="pt_BR">
<context>
    <name>TF_OrdemServicoDetalheServicosSolicitados</name>
    <message>
        <source>Ordem</source>
        <translation>Orden</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Km/Horímetro Atual</source>
        <translation>Km/Horómetro Actual</translation>
    </message>
    <message>
        <source>HR</source>
        <translation>HR</translation>
    </message>
    <message>
        <source>Ordem Serviço Detalhe - Serviços Solicitados</source>
        <translation>Orden de Servicio Detalle - Servicios Solicitados</translation>
    </message>
    <message>
        <source>Plano Manutenção</source>
        <translation>Plan Mantenimiento</translation>
    </message>
    <message>
        <source>Serviço  Solicitado</source>
        <translation>Servicio  Solicitado</translation>
    </message>
</context>
</TS>
