select i.codigo_preventiva,
       nvl(to_char(i.codigo_preventiva), '') || ' - ' || nvl(pt.descricao, '') descricao_servico,
       s.codigo codigo_setor,
       nvl(to_char(s.codigo), '') || ' - ' || nvl(s.descricao, '') descricao_setor,
       pti.ordem,
       pti.descricao,
       substr(kelvo.converte_numero_em_horas(pti.tempo_previsto), 1, 10) tempo_previsto,
       decode(pti.tipo_acao, 0, 'Verificação', 'Troca') descricao_acao
  from kelvo_fro.item_ordem_servico i
  join kelvo_fro.preventiva_tipo pt on pt.codigo_preventiva = i.codigo_preventiva
  join kelvo_fro.preventiva_tipo_item pti on pti.codigo_preventiva = pt.codigo_preventiva
  join kelvo_fro.setor_equipamento s on s.id_setor_equipamento = pti.id_setor_equipamento
 where i.sequencial_ordem_servico = :sequencial_ordem_servico
   and pt.checklist = 0
 order by i.codigo_preventiva, s.codigo, pti.ordem
