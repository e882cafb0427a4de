select /*PRG# 4405*/ *
  from (select e.codigo_empresa,
               '(' || to_char(e.codigo_empresa, '09') || ') ' || e.razao_social razao_social,
               e.razao_social razao_social_descricao
          from kelvo_fis.empresa e
         where kelvo.permissao_empresa(e.codigo_empresa) = 1)
 order by razao_social
