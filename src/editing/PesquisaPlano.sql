select tp.codigo_preventiva "Código",
       tp.descricao "Descrição"
  from kelvo_fro.preventiva_tipo tp
 where %1
ORDER BY tp.codigo_preventiva DESC 
