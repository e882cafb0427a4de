select i.id_item_ordem_servico,
       i.sequencial_ordem_servico,
       i.servico,
       i.numero_item,
       i.tipo,
       i.codigo_preventiva,
       pt.descricao descricao_preventiva,
       'Plano Manutenção' tipo_servico,
       to_char(i.codigo_preventiva) || ' - ' || nvl(pt.descricao, '') descricao_servico,
       i.km_atual,
       decode(pt.gatilho, 1, nvl(pt.gatilho_automatico, 0), 1) apontamento
  from kelvo_fro.item_ordem_servico i
  left join kelvo_fro.preventiva_tipo pt on pt.codigo_preventiva = i.codigo_preventiva
 where i.sequencial_ordem_servico = :sequencial_ordem_servico
   and i.tipo = 'P'
union all
select i.id_item_ordem_servico,
       i.sequencial_ordem_servico,
       i.servico,
       i.numero_item,
       i.tipo,
       i.codigo_preventiva,
       null descricao_preventiva,
       'Serviço Solicitado' tipo_servico,
       i.servico descricao_servico,
       i.km_atual,
       decode(pt.gatilho, 1, nvl(pt.gatilho_automatico, 0), 1) apontamento
  from kelvo_fro.item_ordem_servico i
  left join kelvo_fro.preventiva_tipo pt on pt.codigo_preventiva = i.codigo_preventiva
 where i.sequencial_ordem_servico = :sequencial_ordem_servico
   and i.tipo = 'S'
 order by 4
