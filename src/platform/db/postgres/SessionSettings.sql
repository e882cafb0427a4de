-- What a session set for itself (its search path, the suite's user, its role, its name...), to be set
-- again on a session opened anew after this one is lost, as a JSON object of name and value; and when
-- the server started, which tells a restart from a session ended by the administrator. The session's
-- key in the scratch tables is its own: a new session takes a new one.
SELECT pg_catalog.json_object_agg(s.name, s.setting) FILTER (WHERE s.name IS NOT NULL),
       pg_catalog.pg_postmaster_start_time()::text
  FROM pg_catalog.pg_settings s
 WHERE s.source = 'session'
   AND s.name <> 'kelvo.sessao'
