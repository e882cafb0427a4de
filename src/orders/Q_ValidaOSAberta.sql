select o.sequencial_ordem_servico
  from kelvo_fro.ordem_servico o,
       kelvo_fro.item_ordem_servico i
 where i.sequencial_ordem_servico = o.sequencial_ordem_servico
   and o.codigo_equipamento = :codigo_equipamento
   and o.data_encerramento IS NULL
   and i.tipo = 'P'
   and i.codigo_preventiva = :codigo_preventiva
   and i.id_item_ordem_servico <> nvl(:id_item_ordem_servico, 0)
 order by o.sequencial_ordem_servico
