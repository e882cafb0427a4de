-- How far the company's orders of one equipment are closed, before the workstations begin.
select os.sequencial_ordem_servico,
       os.data_pre_encerramento,
       os.data_encerramento
  from kelvo_fro.ordem_servico os
 where os.codigo_empresa = :codigo_empresa
   and os.codigo_equipamento = :codigo_equipamento
