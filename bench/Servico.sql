-- One requested service as the audit reads it at the end.
select i.sequencial_ordem_servico,
       i.servico
  from kelvo_fro.item_ordem_servico i
 where i.id_item_ordem_servico = :id_item_ordem_servico
