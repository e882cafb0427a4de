-- One order as the audit reads it at the end.
select os.data_pre_encerramento,
       os.data_encerramento,
       os.ultimo_odometro_horimetro,
       os.observacao_encerramento
  from kelvo_fro.ordem_servico os
 where os.sequencial_ordem_servico = :sequencial_ordem_servico
