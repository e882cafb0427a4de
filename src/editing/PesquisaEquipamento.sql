select e.codigo_equipamento "Código",
       substr(kelvo_fro.descricao_equipamento(e.codigo_equipamento),01,30) "Descrição",
       e.numero_placa "Placa"
  from kelvo_fro.equipamento e
 where e.data_baixa is null
   and e.condicao_equipamento = 'P'
 order by e.codigo_equipamento
