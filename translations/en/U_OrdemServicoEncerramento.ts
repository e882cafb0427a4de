<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="pt_BR">
<context>
    <name>TF_OrdemServicoEncerramento</name>
    <message>
        <source>Encerramento Ordem de Serviço  </source>
        <translation>Service Order Closing  </translation>
    </message>
    <message>
        <source>&amp;Encerrar</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Close the window</translation>
    </message>
    <message>
        <source>Número Ordem Serviço</source>
        <translation>Service Order Number</translation>
    </message>
    <message>
        <source>Observações</source>
        <translation>Remarks</translation>
    </message>
    <message>
        <source>Encerramento</source>
        <translation>Closing</translation>
    </message>
</context>
</TS>
