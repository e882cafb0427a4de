select pt.id_portaria,
       e.ultimo_odometro_horimetro leitura_km,
       f.codigo_funcionario,
       f.nome,
       e.numero_placa,
       decode(e.odometro_horimetro, 'O', 'Odômetro', 'H', 'Horímetro', '') descricao_medidor
  from kelvo_fro.portaria pt,
       kelvo_rh.funcionario f,
       kelvo_fro.equipamento e
 where pt.codigo_funcionario = f.codigo_funcionario
   and (pt.codigo_equipamento_principal = e.codigo_equipamento
     or pt.codigo_equipamento2 = e.codigo_equipamento
     or pt.codigo_equipamento3 = e.codigo_equipamento
     or pt.codigo_equipamento4 = e.codigo_equipamento)
   and (:tipo_servico <> 'I' or (pt.operacao = 'E' and pt.data_baixa IS NULL))
   and e.codigo_equipamento = :codigo_equipamento
 order by pt.id_portaria desc
