select KELVO.PKG_KELVO.Get_Empresa EMPRESA from dual
