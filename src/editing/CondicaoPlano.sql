exists (select 1
          from kelvo_fro.preventiva_plano_modelo pm,
               kelvo_fro.preventiva_plano_modelo_item pi
         where pm.codigo_preventiva = %1
           and pi.id_preventiva_plano_modelo = pm.id_preventiva_plano_modelo
           and pi.codigo_equipamento = %2)
and not exists (select 1
                  from kelvo_fro.item_ordem_servico ios
                 where ios.codigo_preventiva = %1
                   and ios.sequencial_ordem_servico = %3
                   and ios.id_item_ordem_servico <> %4)
