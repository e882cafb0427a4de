<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="pt_BR">
<context>
    <name>TF_OrdemServico</name>
    <message>
        <source>Ordem Serviço</source>
        <translation>Service Order</translation>
    </message>
    <message>
        <source>&amp;Imprimir O.S.</source>
        <translation>&amp;Print S.O.</translation>
    </message>
    <message>
        <source>Impressão da(s) Ordem(s) de Serviço Selecionada(s)</source>
        <translation>Print the selected Service Order(s)</translation>
    </message>
    <message>
        <source>&amp;Localiza</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Placa</source>
        <translation>Plate</translation>
    </message>
    <message>
        <source>Motorista</source>
        <translation>Driver</translation>
    </message>
    <message>
        <source>Nome</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Data Criação</source>
        <translation>Created</translation>
    </message>
    <message>
        <source>Serviço</source>
        <translation>Service</translation>
    </message>
    <message>
        <source>Data Abertura</source>
        <translation>Opened</translation>
    </message>
    <message>
        <source>Pré-Encerramento</source>
        <translation>Pre-Closing</translation>
    </message>
    <message>
        <source>Encerramento</source>
        <translation>Closing</translation>
    </message>
    <message>
        <source>Solicitante</source>
        <translation>Requester</translation>
    </message>
    <message>
        <source>Equipamento</source>
        <translation>Equipment</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Tipo Manutenção</source>
        <translation>Maintenance Type</translation>
    </message>
    <message>
        <source>Responsável</source>
        <translation>Responsible</translation>
    </message>
    <message>
        <source>Desfaz P&amp;ré-Encerramento</source>
        <translation>Undo P&amp;re-Closing</translation>
    </message>
    <message>
        <source>Desfaz Encerrament&amp;o</source>
        <translation>Undo Cl&amp;osing</translation>
    </message>
    <message>
        <source>P&amp;ré-Encerramento</source>
        <translation>P&amp;re-Closing</translation>
    </message>
    <message>
        <source>Encerrament&amp;o</source>
        <translation>Cl&amp;osing</translation>
    </message>
    <message>
        <source>Desfaz Pré Encerramento da Ordem de Serviço Selecionada</source>
        <translation>Undo the pre-closing of the selected Service Order</translation>
    </message>
    <message>
        <source>Pré Encerramento da Ordem de Serviço Selecionada</source>
        <translation>Pre-closing of the selected Service Order</translation>
    </message>
    <message>
        <source>Desfaz Encerramento da Ordem de Serviço Selecionada</source>
        <translation>Undo the closing of the selected Service Order</translation>
    </message>
    <message>
        <source>Encerramento da Ordem de Serviço Selecionada</source>
        <translation>Closing of the selected Service Order</translation>
    </message>
    <message>
        <source>&lt;Todos&gt;</source>
        <translation>&lt;All&gt;</translation>
    </message>
    <message>
        <source>Período</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>a</source>
        <translation>to</translation>
    </message>
    <message>
        <source>Pesquisar equipamento (F3)</source>
        <translation>Search equipment (F3)</translation>
    </message>
    <message>
        <source>Novas</source>
        <translation>New</translation>
    </message>
    <message>
        <source>Abertas</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Pré-Encerradas</source>
        <translation>Pre-Closed</translation>
    </message>
    <message>
        <source>Encerradas</source>
        <translation>Closed</translation>
    </message>
    <message>
        <source>Selecionar Todos</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>Desmarcar Todos</source>
        <translation>Unselect All</translation>
    </message>
    <message>
        <source>Inverter Seleção</source>
        <translation>Invert Selection</translation>
    </message>
</context>
</TS>
