<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="pt_BR">
<context>
    <name>TF_OrdemServicoDetalhe</name>
    <message>
        <source>Ordem Serviço</source>
        <translation>Orden de Servicio</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Número Ordem Serviço</source>
        <translation>Número Orden de Servicio</translation>
    </message>
    <message>
        <source>Tipo Serviço</source>
        <translation>Tipo Servicio</translation>
    </message>
    <message>
        <source>Data Abertura</source>
        <translation>Fecha Apertura</translation>
    </message>
    <message>
        <source>Solicitante</source>
        <translation>Solicitante</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Pesquisa</source>
        <translation>Búsqueda</translation>
    </message>
    <message>
        <source>Equipamento</source>
        <translation>Equipo</translation>
    </message>
    <message>
        <source>Motorista</source>
        <translation>Conductor</translation>
    </message>
    <message>
        <source>Tipo Manutenção</source>
        <translation>Tipo Mantenimiento</translation>
    </message>
    <message>
        <source>Responsável Manutenção</source>
        <translation>Responsable Mantenimiento</translation>
    </message>
    <message>
        <source>Serviços Solicitados</source>
        <translation>Servicios Solicitados</translation>
    </message>
    <message>
        <source>Incluir Serviço</source>
        <translation>Incluir Servicio</translation>
    </message>
    <message>
        <source>Altera Serviço</source>
        <translation>Modifica Servicio</translation>
    </message>
    <message>
        <source>Excluir Serviço</source>
        <translation>Excluir Servicio</translation>
    </message>
    <message>
        <source>Adianta Serviço Solicitado</source>
        <translation>Adelanta Servicio Solicitado</translation>
    </message>
    <message>
        <source>Retarda Serviço Solicitado</source>
        <translation>Retrasa Servicio Solicitado</translation>
    </message>
    <message>
        <source>Boletim de Serviços</source>
        <translation>Boletín de Servicios</translation>
    </message>
    <message>
        <source>Materiais Utilizados</source>
        <translation>Materiales Utilizados</translation>
    </message>
    <message>
        <source>Interno</source>
        <translation>Interno</translation>
    </message>
    <message>
        <source>Externo</source>
        <translation>Externo</translation>
    </message>
    <message>
        <source>Ordem Serviço Detalhe</source>
        <translation>Orden de Servicio Detalle</translation>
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
        <translation>Orden</translation>
    </message>
    <message>
        <source>Descrição Serviço</source>
        <translation>Descripción Servicio</translation>
    </message>
    <message>
        <source>BIS</source>
        <translation>BIS</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Funcionário</source>
        <translation>Empleado</translation>
    </message>
    <message>
        <source>Nome</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Horas Trabalhadas</source>
        <translation>Horas Trabajadas</translation>
    </message>
    <message>
        <source>Horas Paradas</source>
        <translation>Horas Paradas</translation>
    </message>
    <message>
        <source>Motivo Parada</source>
        <translation>Motivo Parada</translation>
    </message>
    <message>
        <source>Serviço Executado</source>
        <translation>Servicio Ejecutado</translation>
    </message>
    <message>
        <source>Observações</source>
        <translation>Observaciones</translation>
    </message>
    <message>
        <source>Código</source>
        <translation>Código</translation>
    </message>
    <message>
        <source>Material</source>
        <translation>Material</translation>
    </message>
    <message>
        <source>Quantidade</source>
        <translation>Cantidad</translation>
    </message>
    <message>
        <source>Und</source>
        <translation>Und</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>Tipo</source>
        <translation>Tipo</translation>
    </message>
</context>
</TS>
