select ent.leitura_km km_entrada,
       ent.id_portaria id_entrada,
       sai.leitura_km km_saida,
       sai.id_portaria id_saida
  from kelvo_fro.portaria ent,
       kelvo_fro.portaria sai
 where ent.id_portaria = (select max(pt.id_portaria)
                            from kelvo_fro.portaria pt
                           where pt.operacao = 'E'
                             and (pt.codigo_equipamento_principal = :codigo_equipamento
                               or pt.codigo_equipamento2 = :codigo_equipamento
                               or pt.codigo_equipamento3 = :codigo_equipamento
                               or pt.codigo_equipamento4 = :codigo_equipamento))
   and sai.id_portaria = (select max(pt.id_portaria)
                            from kelvo_fro.portaria pt
                           where pt.operacao = 'S'
                             and (pt.codigo_equipamento_principal = :codigo_equipamento
                               or pt.codigo_equipamento2 = :codigo_equipamento
                               or pt.codigo_equipamento3 = :codigo_equipamento
                               or pt.codigo_equipamento4 = :codigo_equipamento))
