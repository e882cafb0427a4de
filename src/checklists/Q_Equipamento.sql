SELECT 0 AS ordem_unidade,
       eq.codigo_equipamento,
       eq.numero_placa,
       SUBSTR(kelvo_fro.descricao_equipamento(eq.codigo_equipamento), 1, 30) AS descricao_equipamento,
       eq.ultimo_odometro_horimetro,
       tf.tipo AS tipo_frota
  FROM kelvo_fro.equipamento eq,
       kelvo_fro.tipo_frota tf
 WHERE eq.codigo_equipamento = :codigo_equipamento
   AND tf.codigo_tipo = eq.codigo_tipo
UNION ALL
SELECT 1 AS ordem_unidade,
       eq.codigo_equipamento,
       eq.numero_placa,
       SUBSTR(kelvo_fro.descricao_equipamento(eq.codigo_equipamento), 1, 30) AS descricao_equipamento,
       eq.ultimo_odometro_horimetro,
       tf.tipo AS tipo_frota
  FROM kelvo_fro.equipamento_vinculado v,
       kelvo_fro.equipamento eq,
       kelvo_fro.tipo_frota tf
 WHERE v.codigo_equipamento = :codigo_equipamento
   AND eq.codigo_equipamento = v.codigo_equipamento_vinculado
   AND tf.codigo_tipo = eq.codigo_tipo
 ORDER BY 1, 2
