-- The order as stored now, with the columns of the list, for a save refused as changed elsewhere.
select os.sequencial_ordem_servico,
       os.codigo_empresa,
       os.data_abertura,
       os.data_digitacao,
       os.data_pre_encerramento,
       os.data_encerramento,
       os.tipo_servico,
       os.codigo_solicitante,
       os.codigo_equipamento,
       os.codigo_tipo_manutencao,
       os.codigo_funcionario,
       os.observacao_encerramento,
       os.codigo_motorista,
       os.id_portaria,
       os.ultimo_odometro_horimetro,
       decode(os.tipo_servico, 'I', 'Interno', 'Externo') descricao_tipo_servico,
       sl.nome nome_solicitante,
       eq.id_bem,
       substr(kelvo_fro.descricao_equipamento(os.codigo_equipamento), 01, 30) descricao_equipamento,
       eq.numero_placa,
       decode(eq.odometro_horimetro, 'O', 'Odômetro', 'H', 'Horímetro', '') descricao_medidor,
       tm.descricao descricao_tipo_manutencao,
       fu.nome nome_funcionario,
       mt.nome nome_motorista,
       nvl(to_char(os.codigo_motorista), '') || ' - ' || nvl(mt.nome, '') descricao_motorista,
       case
         when os.data_encerramento is not null then 'E'
         when os.data_pre_encerramento is not null then 'P'
         when nvl((select max(1)
                     from kelvo_fro.item_bis ib
                    where ib.sequencial_ordem_servico = os.sequencial_ordem_servico), 0) = 0 then 'N'
         else 'A'
       end situacao
  from kelvo_fro.ordem_servico os
  left join kelvo_rh.funcionario sl on sl.codigo_funcionario = os.codigo_solicitante
  left join kelvo_fro.equipamento eq on eq.codigo_equipamento = os.codigo_equipamento
  left join kelvo_fro.tipo_manutencao tm on tm.codigo_tipo_manutencao = os.codigo_tipo_manutencao
  left join kelvo_rh.funcionario fu on fu.codigo_funcionario = os.codigo_funcionario
  left join kelvo_rh.funcionario mt on mt.codigo_funcionario = os.codigo_motorista
 where os.sequencial_ordem_servico = :sequencial_ordem_servico
