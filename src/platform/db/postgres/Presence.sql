-- Another session that holds the shared advisory lock ($1, $2) of this database, the longest connected
-- first: login role, application_name ("USER@MACHINE" for the host's sessions), address. With $3 = 1
-- this session takes the lock first: the lateral subquery reads the taking's row, so the taking comes
-- before the look, and of two sessions taking it at once the later one to look sees the other.
WITH eu AS MATERIALIZED (
    SELECT CASE WHEN $3::int4 = 1 THEN pg_catalog.pg_try_advisory_lock_shared($1::int4, $2::int4)
                ELSE true END AS segue
)
SELECT o.*
  FROM eu
 CROSS JOIN LATERAL (
       SELECT a.usename, a.application_name, pg_catalog.host(a.client_addr)
         FROM pg_catalog.pg_locks l
         JOIN pg_catalog.pg_stat_activity a ON a.pid = l.pid
        WHERE eu.segue
          AND l.locktype = 'advisory'
          AND l.granted
          AND l.pid <> pg_catalog.pg_backend_pid()
          AND l.database = (SELECT d.oid FROM pg_catalog.pg_database d
                             WHERE d.datname = pg_catalog.current_database())
          AND l.classid = $1::int4::oid AND l.objid = $2::int4::oid AND l.objsubid = 2
        ORDER BY a.backend_start, a.pid
        LIMIT 1) o
