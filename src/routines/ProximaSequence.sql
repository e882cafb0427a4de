-- The next value of the sequence %1.
-- Tried by the statement test with %1 = KELVO_FRO.SQ_ITEM_ORDEM_SERVICO
SELECT %1.NEXTVAL SEQUENCIAL FROM DUAL
