SELECT os.numero, NVL(e.razao_social, 'x') || ' - ' || os.descricao, TRIM(LEADING '0' FROM os.cod)
  FROM kelvo_fro.ordem_servico os LEFT JOIN kelvo_fis.empresa e ON e.codigo = os.empresa
/* Clausula WHERE */
 WHERE os.data >= DATE '2024-01-31' AND os.x = :Empresa AND os.y = :empresa
/* Clausula ORDER BY */
 ORDER BY "DESCRICAO" DESC
