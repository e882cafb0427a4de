delete kelvo_fro.item_ordem_servico
 where id_item_ordem_servico = :old_id_item_ordem_servico
