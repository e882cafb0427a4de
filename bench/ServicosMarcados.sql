-- Requested services whose text a workstation of this run wrote.
select i.id_item_ordem_servico,
       i.sequencial_ordem_servico,
       i.servico
  from kelvo_fro.item_ordem_servico i
 where i.servico like :padrao
