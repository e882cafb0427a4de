select u.tipo,
       u.documento,
       u.codigo_material,
       m.nome descricao_material,
       u.quantidade,
       u.unidade_medida
  from (select 'Requisição' tipo,
               to_char(r.ano_requisicao) || '/' || to_char(r.numero_requisicao) documento,
               ir.codigo_material,
               ir.quantidade_retirada quantidade,
               ir.codigo_unidade_digitada_ret unidade_medida
          from kelvo_mat.requisicao r
          join kelvo_mat.item_requisicao ir on ir.ano_requisicao = r.ano_requisicao
                                           and ir.numero_requisicao = r.numero_requisicao
         where r.sequencial_ordem_servico = :sequencial_ordem_servico
        union all
        select 'Nota Entrada' tipo,
               to_char(ne.numero_nota) documento,
               oc.codigo_material,
               oc.quantidade_os_manutencao quantidade,
               ie.codigo_unidade_medida unidade_medida
          from kelvo_mat.objeto_custo_item_entrada oc
          join kelvo_mat.item_nota_entrada ie on ie.sequencial_nota_entrada = oc.sequencial_nota_entrada
                                             and ie.codigo_material = oc.codigo_material
                                             and ie.codigo_almoxarifado = oc.codigo_almoxarifado
          join kelvo_mat.nota_entrada ne on ne.sequencial_nota_entrada = ie.sequencial_nota_entrada
          join kelvo_mat.fornecedor fo on fo.codigo_fornecedor = ne.codigo_fornecedor
         where oc.num_os_frotas = :sequencial_ordem_servico
           and ie.aplicacao_direta = 1
        union all
        select 'Retorno de Materiais' tipo,
               to_char(d.ano_devolucao) || '/' || to_char(d.numero_devolucao) documento,
               idv.codigo_material,
               idv.quantidade_devolvida quantidade,
               idv.codigo_unidade_devolvida unidade_medida
          from kelvo_mat.devolucao d
          join kelvo_mat.item_devolucao idv on idv.ano_devolucao = d.ano_devolucao
                                           and idv.numero_devolucao = d.numero_devolucao
         where exists (select 1
                         from kelvo_mat.requisicao r
                        where r.ano_requisicao = d.ano_requisicao
                          and r.numero_requisicao = d.numero_requisicao
                          and r.sequencial_ordem_servico = :sequencial_ordem_servico)) u
  join kelvo_mat.material m on m.codigo_material = u.codigo_material
 order by 3, 1
