select i.numero_item,
       'Plano Manutenção' tipo_servico,
       nvl(to_char(i.codigo_preventiva), '') || ' - ' || nvl(pt.descricao, '') descricao_servico,
       decode(pt.checklist, 0, 'Lista Itens', 1, 'Medição de Sulco Pneus', 2, 'Calibragem Pneus',
              3, 'Posição Pneus', null) checklist
  from kelvo_fro.item_ordem_servico i
  left join kelvo_fro.preventiva_tipo pt on pt.codigo_preventiva = i.codigo_preventiva
 where i.sequencial_ordem_servico = :sequencial_ordem_servico
   and i.tipo = 'P'
union all
select i.numero_item,
       'Serviço Solicitado' tipo_servico,
       kelvo.retira_espacos_enter(i.servico) descricao_servico,
       'Não possui' checklist
  from kelvo_fro.item_ordem_servico i
  left join kelvo_fro.preventiva_tipo pt on pt.codigo_preventiva = i.codigo_preventiva
 where i.sequencial_ordem_servico = :sequencial_ordem_servico
   and i.tipo = 'S'
 order by 1
