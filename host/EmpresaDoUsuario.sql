-- The company the workbench opens on: whether it exists, and whether the user may work with it.
SELECT (SELECT COUNT(*) FROM KELVO_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :EMPRESA) EXISTE,
       NVL(KELVO.PERMISSAO_EMPRESA(:EMPRESA), 0) PERMITIDA
  FROM DUAL
