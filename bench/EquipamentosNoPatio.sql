-- Equipment a new internal order can take: in the yard through a gate entry still open, in service
-- and accepted by service orders.
select distinct e.codigo_equipamento
  from kelvo_fro.equipamento e
  join kelvo_fro.portaria pt on pt.codigo_equipamento_principal = e.codigo_equipamento
 where pt.operacao = 'E'
   and pt.data_baixa is null
   and e.condicao_equipamento = 'P'
   and e.data_baixa is null
   and e.ativo_inativo = 'A'
 order by e.codigo_equipamento
