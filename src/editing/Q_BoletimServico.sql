select b.sequencial_bis,
       b.data_abertura data_bis,
       f.codigo_funcionario,
       f.nome,
       mp.codigo_motivo_parada_bis,
       mp.descricao motivo_parada,
       ts.sequencial_codigo_servico,
       ts.descricao servico_executado,
       i.observacao,
       substr(kelvo.converte_numero_em_horas(sum(case when i.sequencial_codigo_servico is not null
                                                      then nvl(i.hora_final, sysdate) - i.hora_inicial end)), 1, 6) horas_trabalhadas,
       substr(kelvo.converte_numero_em_horas(sum(case when i.codigo_motivo_parada_bis is not null
                                                      then nvl(i.hora_final, sysdate) - i.hora_inicial end)), 1, 6) horas_paradas
  from kelvo_fro.item_bis i
  join kelvo_fro.bis b on b.sequencial_bis = i.sequencial_bis
  join kelvo_rh.funcionario f on f.codigo_funcionario = b.codigo_funcionario
  left join kelvo_fro.tipo_servico_bis ts on ts.sequencial_codigo_servico = i.sequencial_codigo_servico
  left join kelvo_fro.motivo_parada_bis mp on mp.codigo_motivo_parada_bis = i.codigo_motivo_parada_bis
 where i.sequencial_ordem_servico = :sequencial_ordem_servico
 group by b.sequencial_bis, b.data_abertura, f.codigo_funcionario, f.nome, mp.codigo_motivo_parada_bis,
          mp.descricao, ts.sequencial_codigo_servico, ts.descricao, i.observacao
 order by b.sequencial_bis
