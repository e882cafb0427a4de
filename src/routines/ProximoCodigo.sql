-- The next number of a column: %1 the column, %2 the table, which may carry its own condition.
-- Tried by the statement test with %1 = NUMERO_ITEM, %2 = KELVO_FRO.ITEM_ORDEM_SERVICO
SELECT NVL(MAX(%1), 0) + 1 SEQUENCIAL FROM %2
