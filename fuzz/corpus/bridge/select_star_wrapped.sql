SELECT * FROM (
select rpad(' ', 2) a, sysdate - 1, KELVO.SEQ.NEXTVAL, kelvo.pkg.get_x from dual union select 'a', sysdate, 1, 2 from dual
)
/* Clausula WHERE */
