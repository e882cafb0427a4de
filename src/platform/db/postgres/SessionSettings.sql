-- What a session set for itself (its search path, its role, its name, the suite's user and company...),
-- to be set again on a session opened anew after this one is lost, as a JSON object of name and value;
-- and when the server started, which tells a restart from a session ended by the administrator. The
-- suite's own variables are not in the server's list of settings: they are read by name. The
-- session's key in the scratch tables (kelvo.sessao) is its own: a new session takes a new one.
SELECT pg_catalog.json_object_agg(s.name, s.setting) FILTER (WHERE s.name IS NOT NULL),
       pg_catalog.pg_postmaster_start_time()::text
  FROM (SELECT p.name, p.setting
          FROM pg_catalog.pg_settings p
         WHERE p.source = 'session' AND p.name NOT LIKE 'kelvo.%'
        UNION ALL
        SELECT v.name, pg_catalog.current_setting(v.name, true)
          FROM (VALUES ('kelvo.usuario'), ('kelvo.empresa')) v(name)
         WHERE coalesce(pg_catalog.current_setting(v.name, true), '') <> '') s
