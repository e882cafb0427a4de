select tm.codigo_tipo_manutencao
  from kelvo_fro.tipo_manutencao tm
 order by tm.codigo_tipo_manutencao
