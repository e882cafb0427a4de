-- What PostgreSQL lacks of the Oracle dialect that the library speaks. Most built-ins (NVL, DECODE,
-- SUBSTR, RPAD, LPAD, TO_CHAR with number masks, ADD_MONTHS, LAST_DAY, INSTR, DUAL) come from the
-- orafce extension, in its schema "oracle". The schema "compat" holds the rest; sessions put both ahead
-- of pg_catalog in their search path: compat, oracle, pg_catalog, public.

CREATE EXTENSION IF NOT EXISTS orafce;
CREATE SCHEMA IF NOT EXISTS compat;

-- Dates are timestamp(0). Oracle's arithmetic: date + days, days + date, date - days, date - date in
-- days. One operator per integral and decimal type, so that an exact match here wins over orafce's and
-- pg_catalog's candidates (date - 1 is otherwise ambiguous). The bodies name pg_catalog's operators,
-- since sessions find these first.
CREATE OR REPLACE FUNCTION compat.date_minus_date(a timestamp, b timestamp) RETURNS numeric
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    AS $$ SELECT pg_catalog.date_part('epoch', a OPERATOR(pg_catalog.-) b)::numeric OPERATOR(pg_catalog./) 86400 $$;

DO $$
DECLARE
    t text;
    shift constant text := 'pg_catalog.date_trunc(''second'', d OPERATOR(pg_catalog.%s) '
                           '(days::double precision OPERATOR(pg_catalog.*) interval ''1 day''))';
BEGIN
    FOREACH t IN ARRAY ARRAY['integer', 'bigint', 'numeric', 'double precision'] LOOP
        EXECUTE format('CREATE OR REPLACE FUNCTION compat.date_plus_days(d timestamp, days %s) RETURNS timestamp '
                       'LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $f$ SELECT %s $f$', t, format(shift, '+'));
        EXECUTE format('CREATE OR REPLACE FUNCTION compat.days_plus_date(days %s, d timestamp) RETURNS timestamp '
                       'LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $f$ SELECT %s $f$', t, format(shift, '+'));
        EXECUTE format('CREATE OR REPLACE FUNCTION compat.date_minus_days(d timestamp, days %s) RETURNS timestamp '
                       'LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $f$ SELECT %s $f$', t, format(shift, '-'));
        IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                        WHERE n.nspname = 'compat' AND o.oprname = '+' AND o.oprright = t::regtype) THEN
            EXECUTE format('CREATE OPERATOR compat.+ (LEFTARG = timestamp, RIGHTARG = %s, '
                           'FUNCTION = compat.date_plus_days)', t);
            EXECUTE format('CREATE OPERATOR compat.+ (LEFTARG = %s, RIGHTARG = timestamp, '
                           'FUNCTION = compat.days_plus_date)', t);
            EXECUTE format('CREATE OPERATOR compat.- (LEFTARG = timestamp, RIGHTARG = %s, '
                           'FUNCTION = compat.date_minus_days)', t);
        END IF;
    END LOOP;
    IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                    WHERE n.nspname = 'compat' AND o.oprname = '-' AND o.oprright = 'timestamp'::regtype) THEN
        CREATE OPERATOR compat.- (LEFTARG = timestamp, RIGHTARG = timestamp, FUNCTION = compat.date_minus_date);
    END IF;
END
$$;

-- Oracle's concatenation drops NULL parts and is NULL only when every part is.
CREATE OR REPLACE FUNCTION compat.ora_concat(VARIADIC parts text[]) RETURNS text
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS $$ SELECT NULLIF(array_to_string(parts, ''), '') $$;

-- SYSDATE: the server's clock to the second, without time zone.
CREATE OR REPLACE FUNCTION compat.ora_sysdate() RETURNS timestamp
    LANGUAGE sql STABLE PARALLEL SAFE
    AS $$ SELECT localtimestamp(0) $$;

-- USER: the suite's user of this session (as the host logged in), else the login role.
CREATE OR REPLACE FUNCTION compat.ora_user() RETURNS text
    LANGUAGE sql STABLE PARALLEL SAFE
    AS $$ SELECT upper(trim(coalesce(nullif(current_setting('kelvo.usuario', true), ''), session_user))) $$;

-- A key of this session for the scratch tables that Oracle keeps per session: the server process and its
-- start time, so no later session can take it over; kept in a setting after the first call. Stable, as
-- its value never changes within a session: the views over the shared scratch tables then find a
-- session's rows through the index instead of calling it for every row of every session.
CREATE OR REPLACE FUNCTION compat.session_key() RETURNS text
    LANGUAGE plpgsql STABLE
    AS $$
DECLARE
    k text := current_setting('kelvo.sessao', true);
BEGIN
    IF k IS NULL OR k = '' THEN
        SELECT a.pid::text || ':' || floor(pg_catalog.date_part('epoch', a.backend_start))::bigint::text INTO k
          FROM pg_catalog.pg_stat_activity a WHERE a.pid = pg_catalog.pg_backend_pid();
        PERFORM pg_catalog.set_config('kelvo.sessao', k, false);
    END IF;
    RETURN k;
END
$$;

-- The keys of the sessions connected now: rows under any other key were left by a session that ended.
CREATE OR REPLACE FUNCTION compat.live_session_keys() RETURNS SETOF text
    LANGUAGE sql STABLE
    AS $$ SELECT a.pid::text || ':' || floor(pg_catalog.date_part('epoch', a.backend_start))::bigint::text
            FROM pg_catalog.pg_stat_activity a $$;

-- Number masks as Oracle reads them: G and D are the session's group and decimal characters (Oracle's
-- NLS_NUMERIC_CHARACTERS, decimal first; ',.' as the suite sets it), ',' and '.' stand for themselves.
-- The server's own G and D follow the locale it runs under, so they are given to it as ',' and '.' and
-- exchanged afterwards: the text is the same under any server locale. A mask that mixes both kinds is
-- left to the server, as Oracle refuses it anyway.
CREATE OR REPLACE FUNCTION compat.nls_numeric_characters() RETURNS text
    LANGUAGE sql STABLE PARALLEL SAFE
    AS $$ SELECT coalesce(nullif(pg_catalog.current_setting('kelvo.nls_numeric_characters', true), ''), ',.') $$;

CREATE OR REPLACE FUNCTION compat.to_char(n numeric, mask text) RETURNS text
    LANGUAGE sql STABLE STRICT PARALLEL SAFE
    AS $$ SELECT CASE
                   WHEN mask OPERATOR(pg_catalog.~) '[GgDd]' AND mask OPERATOR(pg_catalog.!~) '[,.]' THEN
                       pg_catalog.translate(pg_catalog.to_char(n, pg_catalog.translate(mask, 'GgDd', ',,..')),
                                            ',.', pg_catalog.reverse(compat.nls_numeric_characters()))
                   ELSE pg_catalog.to_char(n, mask)
                 END $$;
-- The other number types, so that an exact match here wins over pg_catalog's.
CREATE OR REPLACE FUNCTION compat.to_char(n integer, mask text) RETURNS text
    LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$ SELECT compat.to_char(n::numeric, mask) $$;
CREATE OR REPLACE FUNCTION compat.to_char(n bigint, mask text) RETURNS text
    LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$ SELECT compat.to_char(n::numeric, mask) $$;
CREATE OR REPLACE FUNCTION compat.to_char(n double precision, mask text) RETURNS text
    LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$ SELECT compat.to_char(n::numeric, mask) $$;
