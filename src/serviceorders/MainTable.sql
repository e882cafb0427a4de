select x.*,
       nvl(to_char(x.codigo_motorista), '') || ' - ' || nvl(x.nome_motorista, '') descricao_motorista
  from (-- One branch per period mode, so that each reads the orders its own way: by opening date
        -- within a period, newest first by number without one (the list then shows without waiting
        -- for a sort of every order).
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
               e.razao_social razao_social_empresa,
               '(' || to_char(e.codigo_empresa, '09') || ') ' || e.razao_social descricao_empresa,
               decode(os.tipo_servico, 'I', 'Interno', 'Externo') descricao_tipo_servico,
               sl.nome nome_solicitante,
               eq.id_bem,
               substr(kelvo_fro.descricao_equipamento(os.codigo_equipamento), 01, 30) descricao_equipamento,
               eq.numero_placa,
               decode(eq.odometro_horimetro, 'O', 'Odômetro', 'H', 'Horímetro', '') descricao_medidor,
               tm.descricao descricao_tipo_manutencao,
               fu.nome nome_funcionario,
               mt.nome nome_motorista,
               0 selecionado,
               case
                 when os.data_encerramento is not null then 'E'
                 when os.data_pre_encerramento is not null then 'P'
                 when nvl((select max(1)
                             from kelvo_fro.item_bis ib
                            where ib.sequencial_ordem_servico = os.sequencial_ordem_servico), 0) = 0 then 'N'
                 else 'A'
               end situacao
          from kelvo_fro.ordem_servico os
          join kelvo_fis.empresa e on e.codigo_empresa = os.codigo_empresa
          left join kelvo_rh.funcionario sl on sl.codigo_funcionario = os.codigo_solicitante
          join kelvo_fro.equipamento eq on eq.codigo_equipamento = os.codigo_equipamento
          join kelvo_fro.tipo_manutencao tm on tm.codigo_tipo_manutencao = os.codigo_tipo_manutencao
          join kelvo_rh.funcionario fu on fu.codigo_funcionario = os.codigo_funcionario
          left join kelvo_rh.funcionario mt on mt.codigo_funcionario = os.codigo_motorista
          left join kelvo_fro.portaria pt on pt.id_portaria = os.id_portaria
         where (os.codigo_empresa = :codigo_empresa or :codigo_empresa = 0)
           and nvl(:filtrar_data, 1) <> 0
           and os.data_abertura between :data_inicial and :data_final + 0.99999
           and (os.codigo_equipamento = :codigo_equipamento or :codigo_equipamento = 0)
        union all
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
               e.razao_social razao_social_empresa,
               '(' || to_char(e.codigo_empresa, '09') || ') ' || e.razao_social descricao_empresa,
               decode(os.tipo_servico, 'I', 'Interno', 'Externo') descricao_tipo_servico,
               sl.nome nome_solicitante,
               eq.id_bem,
               substr(kelvo_fro.descricao_equipamento(os.codigo_equipamento), 01, 30) descricao_equipamento,
               eq.numero_placa,
               decode(eq.odometro_horimetro, 'O', 'Odômetro', 'H', 'Horímetro', '') descricao_medidor,
               tm.descricao descricao_tipo_manutencao,
               fu.nome nome_funcionario,
               mt.nome nome_motorista,
               0 selecionado,
               case
                 when os.data_encerramento is not null then 'E'
                 when os.data_pre_encerramento is not null then 'P'
                 when nvl((select max(1)
                             from kelvo_fro.item_bis ib
                            where ib.sequencial_ordem_servico = os.sequencial_ordem_servico), 0) = 0 then 'N'
                 else 'A'
               end situacao
          from kelvo_fro.ordem_servico os
          join kelvo_fis.empresa e on e.codigo_empresa = +os.codigo_empresa
          left join kelvo_rh.funcionario sl on sl.codigo_funcionario = os.codigo_solicitante
          join kelvo_fro.equipamento eq on eq.codigo_equipamento = os.codigo_equipamento
          join kelvo_fro.tipo_manutencao tm on tm.codigo_tipo_manutencao = os.codigo_tipo_manutencao
          join kelvo_rh.funcionario fu on fu.codigo_funcionario = os.codigo_funcionario
          left join kelvo_rh.funcionario mt on mt.codigo_funcionario = os.codigo_motorista
          left join kelvo_fro.portaria pt on pt.id_portaria = os.id_portaria
         where (os.codigo_empresa = :codigo_empresa or :codigo_empresa = 0)
           and :filtrar_data = 0
           and (os.codigo_equipamento = :codigo_equipamento or :codigo_equipamento = 0)
       ) x
 where ((x.situacao = 'E' and :encerrada = 1)
     or (x.situacao = 'P' and :pre_encerrada = 1)
     or (x.situacao = 'A' and :aberta = 1)
     or (x.situacao = 'N' and :nova = 1))
/* Clausula WHERE */
/* Clausula ORDER BY */
ORDER BY x.sequencial_ordem_servico desc
