select os.sequencial_ordem_servico,
       case
         when not exists (select 1 from kelvo_fis.empresa e where e.codigo_empresa = os.codigo_empresa)
           then 'empresa não encontrada'
         when not exists (select 1 from kelvo_rh.funcionario f where f.codigo_funcionario = os.codigo_solicitante)
           then 'solicitante não encontrado'
         when not exists (select 1 from kelvo_fro.equipamento q where q.codigo_equipamento = os.codigo_equipamento)
           then 'equipamento não encontrado'
         when not exists (select 1
                            from kelvo_fro.tipo_manutencao t
                           where t.codigo_tipo_manutencao = os.codigo_tipo_manutencao)
           then 'tipo de manutenção não encontrado'
         when not exists (select 1 from kelvo_rh.funcionario f where f.codigo_funcionario = os.codigo_funcionario)
           then 'responsável pela manutenção não encontrado'
       end motivo
  from kelvo_fro.ordem_servico os
 where os.sequencial_ordem_servico in (select numero from kelvo.clausula_in where chave = 1)
 order by os.sequencial_ordem_servico
