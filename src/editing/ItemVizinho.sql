select ios.id_item_ordem_servico,
       ios.numero_item
  from kelvo_fro.item_ordem_servico ios
 where ios.sequencial_ordem_servico = :sequencial_ordem_servico
   and ((:tipo = 0 and ios.numero_item < :ordem_selecionada)
     or (:tipo = 1 and ios.numero_item > :ordem_selecionada))
 order by decode(:tipo, 0, -ios.numero_item, ios.numero_item)
