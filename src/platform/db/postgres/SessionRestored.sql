-- Sets again on a new session what the lost one had set for itself ($1, from SessionSettings) and
-- tells when the server started.
SELECT pg_catalog.count(pg_catalog.set_config(s.key, s.value, false)),
       pg_catalog.pg_postmaster_start_time()::text
  FROM pg_catalog.json_each_text(coalesce($1, '{}')::json) s
