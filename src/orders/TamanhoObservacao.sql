-- No row: only the description of the closing remark's column (its declared length) is read.
SELECT OBSERVACAO_ENCERRAMENTO
  FROM KELVO_FRO.ORDEM_SERVICO
 WHERE 1 = 0
