SELECT pe.codigo_equipamento,
       pe.codigo_posicao,
       p.codigo_pneu,
       pos.sigla_posicao,
       p.sulco_minimo,
       p.pressao_minima,
       p.pressao_maxima
  FROM kelvo_fro.pneu_equipamento pe,
       kelvo_fro.pneu p,
       kelvo_fro.posicao pos,
       kelvo_fro.marca_pneu m,
       kelvo_fro.medida md,
       kelvo_fro.tipo_pneu tp
 WHERE pe.codigo_equipamento = :codigo_equipamento
   AND p.codigo_pneu = pe.codigo_pneu
   AND pos.codigo_posicao = pe.codigo_posicao
   AND m.codigo_marca = p.codigo_marca
   AND md.codigo_medida = p.codigo_medida
   AND tp.codigo_tipo = p.codigo_tipo
   AND p.data_sucateamento IS NULL
   AND NOT EXISTS (SELECT 1
                     FROM kelvo_fro.manutencao_externa me
                    WHERE me.codigo_pneu = p.codigo_pneu
                      AND NOT EXISTS (SELECT 1
                                        FROM kelvo_fro.retorno_manutencao_externa r
                                       WHERE r.sequencial_manutencao_externa = me.sequencial_manutencao_externa))
 ORDER BY pe.codigo_posicao
