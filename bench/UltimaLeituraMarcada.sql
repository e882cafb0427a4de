-- The highest meter reading a workstation wrote (its marks begin at :leitura_minima): the last run's.
select max(os.ultimo_odometro_horimetro) leitura
  from kelvo_fro.ordem_servico os
 where os.ultimo_odometro_horimetro >= :leitura_minima
