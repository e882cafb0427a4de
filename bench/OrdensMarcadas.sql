-- Orders whose meter reading a workstation of this run wrote.
select os.sequencial_ordem_servico
  from kelvo_fro.ordem_servico os
 where os.ultimo_odometro_horimetro >= :leitura_minima
   and os.ultimo_odometro_horimetro < :leitura_maxima
