delete kelvo.kelvo_session where name like '*BDE*%'
