select 1 achou
  from kelvo_fro.item_ordem_servico i
 where i.sequencial_ordem_servico = :sequencial_ordem_servico
   and i.tipo = 'P'
union
select 1 achou
  from kelvo_fro.item_ordem_servico i
 where i.sequencial_ordem_servico = :sequencial_ordem_servico
   and i.tipo = 'S'
union
select 1 achou
  from kelvo_fro.ordem_servico os
 where os.sequencial_ordem_servico = :sequencial_ordem_servico
   and not exists (select 1
                     from kelvo_fro.item_ordem_servico i
                    where i.sequencial_ordem_servico = os.sequencial_ordem_servico)
