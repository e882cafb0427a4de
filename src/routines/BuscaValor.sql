-- One row of table %2 by its key column %3: the expression or columns %1. The caller's condition, if
-- any, follows on a line of its own.
-- Tried by the statement test with %1 = RAZAO_SOCIAL, %2 = KELVO_FIS.EMPRESA, %3 = CODIGO_EMPRESA
SELECT %1 FROM %2 WHERE %3 = :1
