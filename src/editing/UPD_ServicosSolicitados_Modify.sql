update kelvo_fro.item_ordem_servico
   set servico = :servico,
       numero_item = :numero_item,
       tipo = :tipo,
       codigo_preventiva = :codigo_preventiva,
       km_atual = :km_atual
 where id_item_ordem_servico = :old_id_item_ordem_servico
