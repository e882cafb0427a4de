select RAZAO_SOCIAL NOME from KELVO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa
