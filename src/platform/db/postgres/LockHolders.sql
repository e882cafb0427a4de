-- Other sessions with a lock on a table of this database: with a table name ($1), any lock on it but
-- a reader's; with none (''), a lock that keeps others from reading or writing a whole table. Who they
-- are: login role, application_name ("USER@MACHINE" for the host's sessions), address.
SELECT DISTINCT a.usename, a.application_name, pg_catalog.host(a.client_addr)
  FROM pg_catalog.pg_locks l
  JOIN pg_catalog.pg_stat_activity a ON a.pid = l.pid
 WHERE l.granted
   AND l.pid <> pg_catalog.pg_backend_pid()
   AND l.locktype = 'relation'
   AND l.database = (SELECT d.oid FROM pg_catalog.pg_database d
                      WHERE d.datname = pg_catalog.current_database())
   AND CASE WHEN $1 = '' THEN l.mode IN ('ShareLock', 'ShareRowExclusiveLock', 'ExclusiveLock',
                                         'AccessExclusiveLock')
            ELSE l.mode <> 'AccessShareLock'
                 AND l.relation IN (SELECT c.oid FROM pg_catalog.pg_class c WHERE c.relname = $1) END
 ORDER BY 1, 2, 3
