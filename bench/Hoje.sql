-- Today by the server's clock.
SELECT SYSDATE FROM DUAL
