select nvl(to_char(os.codigo_tipo_manutencao), '') || ' - ' || nvl(tm.descricao, '') descricao_tipo_manutencao,
       os.sequencial_ordem_servico,
       os.data_abertura,
       os.data_encerramento,
       os.codigo_equipamento,
       nvl(to_char(os.codigo_solicitante), '') || ' - ' || nvl(sl.nome, '') nome_solicitante,
       nvl(to_char(os.codigo_equipamento), '') || ' - ' ||
       nvl(substr(kelvo_fro.descricao_equipamento(os.codigo_equipamento), 1, 30), '') descricao_equipamento,
       decode(eq.odometro_horimetro, 'O', 'Odômetro:', 'H', 'Horímetro:', '') descricao_medidor,
       eq.numero_placa,
       nvl(to_char(os.codigo_funcionario), '') || ' - ' || nvl(fu.nome, '') responsavel_manutencao,
       nvl(to_char(os.codigo_motorista), '') || ' - ' || nvl(mt.nome, '') motorista,
       os.ultimo_odometro_horimetro,
       tf.tipo tipo_frota
  -- The orders under key 1 first: a server plans this set on its own and looks the few orders up by
  -- number, where a flat join of this many tables would join every order before testing the key.
  from (select *
          from kelvo_fro.ordem_servico
         where sequencial_ordem_servico in (select numero from kelvo.clausula_in where chave = 1)) os
  join kelvo_fis.empresa e on e.codigo_empresa = os.codigo_empresa
  join kelvo_rh.funcionario sl on sl.codigo_funcionario = os.codigo_solicitante
  join kelvo_fro.equipamento eq on eq.codigo_equipamento = os.codigo_equipamento
  left join kelvo_fro.tipo_frota tf on tf.codigo_tipo = eq.codigo_tipo
  join kelvo_fro.tipo_manutencao tm on tm.codigo_tipo_manutencao = os.codigo_tipo_manutencao
  join kelvo_rh.funcionario fu on fu.codigo_funcionario = os.codigo_funcionario
  left join kelvo_rh.funcionario mt on mt.codigo_funcionario = os.codigo_motorista
  left join kelvo_fro.portaria pt on pt.id_portaria = os.id_portaria
 order by os.sequencial_ordem_servico
