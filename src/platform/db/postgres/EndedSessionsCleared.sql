-- Clears the scratch rows that sessions now ended left in the suite's session tables.
SELECT compat.limpa_sessoes_encerradas()
