-- A requested service as stored now, with the columns of the editor's list.
select i.id_item_ordem_servico,
       i.sequencial_ordem_servico,
       i.servico,
       i.numero_item,
       i.tipo,
       i.codigo_preventiva,
       decode(i.tipo, 'P', pt.descricao, null) descricao_preventiva,
       decode(i.tipo, 'P', 'Plano Manutenção', 'Serviço Solicitado') tipo_servico,
       decode(i.tipo, 'P', to_char(i.codigo_preventiva) || ' - ' || nvl(pt.descricao, ''), i.servico) descricao_servico,
       i.km_atual,
       decode(pt.gatilho, 1, nvl(pt.gatilho_automatico, 0), 1) apontamento
  from kelvo_fro.item_ordem_servico i
  left join kelvo_fro.preventiva_tipo pt on pt.codigo_preventiva = i.codigo_preventiva
 where i.id_item_ordem_servico = :id_item_ordem_servico
