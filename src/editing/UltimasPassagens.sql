select ent.leitura_km km_entrada,
       ent.id_portaria id_entrada,
       sai.leitura_km km_saida,
       sai.id_portaria id_saida
  from (select max(decode(pt.operacao, 'E', pt.id_portaria, null)) id_entrada,
               max(decode(pt.operacao, 'S', pt.id_portaria, null)) id_saida
          from kelvo_fro.portaria pt
         where pt.operacao in ('E', 'S')
           and (pt.codigo_equipamento_principal = :codigo_equipamento
             or pt.codigo_equipamento2 = :codigo_equipamento
             or pt.codigo_equipamento3 = :codigo_equipamento
             or pt.codigo_equipamento4 = :codigo_equipamento)) ultimas
  join kelvo_fro.portaria ent on ent.id_portaria = ultimas.id_entrada
  join kelvo_fro.portaria sai on sai.id_portaria = ultimas.id_saida
