<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="pt_BR">
<context>
    <name>TF_OrdemServicoEncerramento</name>
    <message>
        <source>Encerramento Ordem de Serviço  </source>
        <translation>Cierre Orden de Servicio  </translation>
    </message>
    <message>
        <source>&amp;Encerrar</source>
        <translation>C&amp;errar</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Cerrar la pantalla</translation>
    </message>
    <message>
        <source>Número Ordem Serviço</source>
        <translation>Número Orden de Servicio</translation>
    </message>
    <message>
        <source>Observações</source>
        <translation>Observaciones</translation>
    </message>
    <message>
        <source>Encerramento</source>
        <translation>Cierre</translation>
    </message>
</context>
</TS>
