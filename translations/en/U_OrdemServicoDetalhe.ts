<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="pt_BR">
<context>
    <name>TF_OrdemServicoDetalhe</name>
    <message>
        <source>Ordem Serviço</source>
        <translation>Service Order</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Número Ordem Serviço</source>
        <translation>Service Order Number</translation>
    </message>
    <message>
        <source>Tipo Serviço</source>
        <translation>Service Type</translation>
    </message>
    <message>
        <source>Data Abertura</source>
        <translation>Opening Date</translation>
    </message>
    <message>
        <source>Solicitante</source>
        <translation>Requester</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Pesquisa</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Equipamento</source>
        <translation>Equipment</translation>
    </message>
    <message>
        <source>Motorista</source>
        <translation>Driver</translation>
    </message>
    <message>
        <source>Tipo Manutenção</source>
        <translation>Maintenance Type</translation>
    </message>
    <message>
        <source>Responsável Manutenção</source>
        <translation>Maintenance Responsible</translation>
    </message>
    <message>
        <source>Serviços Solicitados</source>
        <translation>Requested Services</translation>
    </message>
    <message>
        <source>Incluir Serviço</source>
        <translation>Add Service</translation>
    </message>
    <message>
        <source>Altera Serviço</source>
        <translation>Change Service</translation>
    </message>
    <message>
        <source>Excluir Serviço</source>
        <translation>Delete Service</translation>
    </message>
    <message>
        <source>Adianta Serviço Solicitado</source>
        <translation>Move Requested Service Up</translation>
    </message>
    <message>
        <source>Retarda Serviço Solicitado</source>
        <translation>Move Requested Service Down</translation>
    </message>
    <message>
        <source>Boletim de Serviços</source>
        <translation>Service Bulletins</translation>
    </message>
    <message>
        <source>Materiais Utilizados</source>
        <translation>Materials Used</translation>
    </message>
    <message>
        <source>Interno</source>
        <translation>Internal</translation>
    </message>
    <message>
        <source>Externo</source>
        <translation>External</translation>
    </message>
    <message>
        <source>Ordem Serviço Detalhe</source>
        <translation>Service Order Detail</translation>
    </message>
    <message>
        <source>&amp;Adiciona</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Modifica</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Exclui</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ordem</source>
        <translation>Order</translation>
    </message>
    <message>
        <source>Descrição Serviço</source>
        <translation>Service Description</translation>
    </message>
    <message>
        <source>BIS</source>
        <translation>BIS</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Funcionário</source>
        <translation>Employee</translation>
    </message>
    <message>
        <source>Nome</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Horas Trabalhadas</source>
        <translation>Hours Worked</translation>
    </message>
    <message>
        <source>Horas Paradas</source>
        <translation>Hours Stopped</translation>
    </message>
    <message>
        <source>Motivo Parada</source>
        <translation>Stop Reason</translation>
    </message>
    <message>
        <source>Serviço Executado</source>
        <translation>Service Performed</translation>
    </message>
    <message>
        <source>Observações</source>
        <translation>Remarks</translation>
    </message>
    <message>
        <source>Código</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>Material</translation>
    </message>
    <message>
        <source>Quantidade</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>Und</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>Tipo</source>
        <translation>Type</translation>
    </message>
</context>
</TS>
