select * from kelvo.kelvo_session where name like '*BDE*%' order by n_value
