select 1 achou
  from kelvo_fro.ordem_servico o,
       kelvo_fro.equipamento e,
       kelvo_fis.bem b
 where e.codigo_equipamento = o.codigo_equipamento
   and b.id_bem = e.id_bem
   and b.data_baixa is not null
   and b.id_bem = :id_bem
