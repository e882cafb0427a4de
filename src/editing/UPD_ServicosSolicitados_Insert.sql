insert into kelvo_fro.item_ordem_servico
  (id_item_ordem_servico, sequencial_ordem_servico, servico, numero_item, tipo, codigo_preventiva, km_atual)
values
  (:id_item_ordem_servico, :sequencial_ordem_servico, :servico, :numero_item, :tipo, :codigo_preventiva, :km_atual)
