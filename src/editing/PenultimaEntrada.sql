select pt.leitura_km km_anterior,
       pt.id_portaria id_anterior
  from kelvo_fro.portaria pt
 where pt.id_portaria = (select max(p.id_portaria)
                           from kelvo_fro.portaria p
                          where p.operacao = 'E'
                            and p.id_portaria <> :id_portaria
                            and (p.codigo_equipamento_principal = :codigo_equipamento
                              or p.codigo_equipamento2 = :codigo_equipamento
                              or p.codigo_equipamento3 = :codigo_equipamento
                              or p.codigo_equipamento4 = :codigo_equipamento))
