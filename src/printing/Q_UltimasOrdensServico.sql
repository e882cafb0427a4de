select os.data_encerramento,
       os.sequencial_ordem_servico,
       nvl(to_char(os.codigo_tipo_manutencao), '') || ' - ' || nvl(tm.descricao, '') descricao_tipo_manutencao,
       os.codigo_equipamento
  from kelvo_fro.ordem_servico os
  join kelvo_fro.tipo_manutencao tm on tm.codigo_tipo_manutencao = os.codigo_tipo_manutencao
 where os.data_encerramento is not null
   and os.codigo_equipamento = :codigo_equipamento
   and os.sequencial_ordem_servico not in (select numero from kelvo.clausula_in where chave = 1)
   and os.data_encerramento < :data_abertura
 order by os.data_encerramento desc
