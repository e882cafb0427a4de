select tm.codigo_tipo_manutencao "Código",
       tm.descricao "Descrição"
  from kelvo_fro.tipo_manutencao tm
