select fu.codigo_funcionario "Código",
       fu.nome "Nome"
  from kelvo_rh.V_FUNCIONARIO_ATIVO fu
