<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="pt_BR">
<context>
    <name>TF_OrdemServico</name>
    <message>
        <source>Ordem Serviço</source>
        <translation>Orden de Servicio</translation>
    </message>
    <message>
        <source>&amp;Imprimir O.S.</source>
        <translation>&amp;Imprimir O.S.</translation>
    </message>
    <message>
        <source>Impressão da(s) Ordem(s) de Serviço Selecionada(s)</source>
        <translation>Impresión de la(s) Orden(es) de Servicio Seleccionada(s)</translation>
    </message>
    <message>
        <source>&amp;Localiza</source>
        <translation>En&amp;contra</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Placa</source>
        <translation>Placa</translation>
    </message>
    <message>
        <source>Motorista</source>
        <translation>Conductor</translation>
    </message>
    <message>
        <source>Nome</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Data Criação</source>
        <translation>Fecha Creación</translation>
    </message>
    <message>
        <source>Serviço</source>
        <translation>Servicio</translation>
    </message>
    <message>
        <source>Data Abertura</source>
        <translation>Fecha Apertura</translation>
    </message>
    <message>
        <source>Pré-Encerramento</source>
        <translation>Pre-Cierre</translation>
    </message>
    <message>
        <source>Encerramento</source>
        <translation>Cierre</translation>
    </message>
    <message>
        <source>Solicitante</source>
        <translation>Solicitante</translation>
    </message>
    <message>
        <source>Equipamento</source>
        <translation>Equipo</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Tipo Manutenção</source>
        <translation>Tipo Mantenimiento</translation>
    </message>
    <message>
        <source>Responsável</source>
        <translation>Responsable</translation>
    </message>
    <message>
        <source>Desfaz P&amp;ré-Encerramento</source>
        <translation>Deshace P&amp;re-Cierre</translation>
    </message>
    <message>
        <source>Desfaz Encerrament&amp;o</source>
        <translation>Deshace Ci&amp;erre</translation>
    </message>
    <message>
        <source>P&amp;ré-Encerramento</source>
        <translation>P&amp;re-Cierre</translation>
    </message>
    <message>
        <source>Encerrament&amp;o</source>
        <translation>Ci&amp;erre</translation>
    </message>
    <message>
        <source>Desfaz Pré Encerramento da Ordem de Serviço Selecionada</source>
        <translation>Deshace el Pre-Cierre de la Orden de Servicio Seleccionada</translation>
    </message>
    <message>
        <source>Pré Encerramento da Ordem de Serviço Selecionada</source>
        <translation>Pre-Cierre de la Orden de Servicio Seleccionada</translation>
    </message>
    <message>
        <source>Desfaz Encerramento da Ordem de Serviço Selecionada</source>
        <translation>Deshace el Cierre de la Orden de Servicio Seleccionada</translation>
    </message>
    <message>
        <source>Encerramento da Ordem de Serviço Selecionada</source>
        <translation>Cierre de la Orden de Servicio Seleccionada</translation>
    </message>
    <message>
        <source>&lt;Todos&gt;</source>
        <translation>&lt;Todos&gt;</translation>
    </message>
    <message>
        <source>Período</source>
        <translation>Período</translation>
    </message>
    <message>
        <source>a</source>
        <translation>a</translation>
    </message>
    <message>
        <source>Pesquisar equipamento (F3)</source>
        <translation>Buscar equipo (F3)</translation>
    </message>
    <message>
        <source>Novas</source>
        <translation>Nuevas</translation>
    </message>
    <message>
        <source>Abertas</source>
        <translation>Abiertas</translation>
    </message>
    <message>
        <source>Pré-Encerradas</source>
        <translation>Pre-Cerradas</translation>
    </message>
    <message>
        <source>Encerradas</source>
        <translation>Cerradas</translation>
    </message>
    <message>
        <source>Selecionar Todos</source>
        <translation>Seleccionar Todos</translation>
    </message>
    <message>
        <source>Desmarcar Todos</source>
        <translation>Desmarcar Todos</translation>
    </message>
    <message>
        <source>Inverter Seleção</source>
        <translation>Invertir Selección</translation>
    </message>
</context>
</TS>
