SET ROLE kelvo_role IDENTIFIED BY "pa'ss"; -- 'not /* closed
