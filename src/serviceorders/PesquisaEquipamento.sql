select /*PRG#9113*/ e.codigo_equipamento "Código",
       substr(kelvo_fro.descricao_equipamento(e.codigo_equipamento), 01, 30) "Descrição",
       trim(e.numero_placa) "Placa"
  from kelvo_fro.equipamento e
 where e.ativo_inativo = 'A'
   and e.condicao_equipamento = 'P'
