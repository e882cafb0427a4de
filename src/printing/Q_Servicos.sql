select i.numero_item,
       decode(i.tipo, 'P', 'Plano Manutenção', 'Serviço Solicitado') tipo_servico,
       decode(i.tipo, 'P', nvl(to_char(i.codigo_preventiva), '') || ' - ' || nvl(pt.descricao, ''),
              kelvo.retira_espacos_enter(i.servico)) descricao_servico,
       decode(i.tipo, 'P', decode(pt.checklist, 0, 'Lista Itens', 1, 'Medição de Sulco Pneus', 2, 'Calibragem Pneus',
                                  3, 'Posição Pneus', null),
              'Não possui') checklist
  from kelvo_fro.item_ordem_servico i
  left join kelvo_fro.preventiva_tipo pt on pt.codigo_preventiva = i.codigo_preventiva
 where i.sequencial_ordem_servico = :sequencial_ordem_servico
   and i.tipo in ('P', 'S')
 order by 1
