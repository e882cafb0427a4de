select fu.codigo_funcionario "Código",
       fu.nome "Nome"
  from kelvo_rh.v_funcionario_ativo fu
