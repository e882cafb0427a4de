-- Employees a clerk may name as requester or responsible.
select fu.codigo_funcionario
  from kelvo_rh.v_funcionario_ativo fu
 order by fu.codigo_funcionario
