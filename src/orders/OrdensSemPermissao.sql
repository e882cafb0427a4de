select os.sequencial_ordem_servico
  from kelvo_fro.ordem_servico os
 where os.sequencial_ordem_servico in (select ci.numero
                                         from kelvo.clausula_in ci
                                        where ci.chave = 1)
   and nvl(kelvo.permissao_empresa(os.codigo_empresa), 0) <> 1
 order by os.sequencial_ordem_servico
