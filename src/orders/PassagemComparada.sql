select pt.id_portaria,
       pt.operacao,
       pt.leitura_km,
       pt.codigo_funcionario,
       f.nome
  from kelvo_fro.portaria pt
  left join kelvo_rh.funcionario f on f.codigo_funcionario = pt.codigo_funcionario
 where pt.id_portaria = :id_portaria
