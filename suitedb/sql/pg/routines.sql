-- The suite's stored routines and session-private tables on PostgreSQL. Runs after the tables exist
-- (schema.sql converted) and after compat.sql. A package function SCHEMA.PACKAGE.NAME is the function
-- SCHEMA.PACKAGE__NAME; a procedure is a function returning void. Package variables are settings of the
-- session ("kelvo.*"), which last as long as the connection, as Oracle's do.

-- Session-private rows: each session sees, changes and deletes only the rows it wrote. The rows live in a
-- shared table keyed by compat.session_key(); the view under the name the suite uses shows one session's.
-- The tables are unlogged: their rows live no longer than the sessions, which a crash of the server ends
-- anyway, and a write then commits without waiting for the disk (the print writes a row per order).
CREATE UNLOGGED TABLE IF NOT EXISTS kelvo.clausula_in_sessao (
    SESSAO    text NOT NULL DEFAULT compat.session_key(),
    CHAVE     numeric,
    NUMERO    numeric,
    DATA      timestamp(0),
    CARACTER  varchar(4000)
);
CREATE INDEX IF NOT EXISTS clausula_in_sessao_chave ON kelvo.clausula_in_sessao (SESSAO, CHAVE, NUMERO);

CREATE OR REPLACE VIEW kelvo.clausula_in AS
    SELECT CHAVE, NUMERO, DATA, CARACTER FROM kelvo.clausula_in_sessao WHERE SESSAO = compat.session_key();

-- Values arrive bound as text; like Oracle's implicit conversion, NUMERO and DATA take them with the
-- session's formats (decimal comma, dd/mm/yyyy hh24:mi:ss).
CREATE OR REPLACE FUNCTION compat.ora_text_to_number(t text) RETURNS numeric
    LANGUAGE sql IMMUTABLE STRICT
    AS $$ SELECT CASE WHEN t ~ ',' THEN replace(replace(t, '.', ''), ',', '.')::numeric ELSE t::numeric END $$;
CREATE OR REPLACE FUNCTION compat.ora_text_to_date(t text) RETURNS timestamp
    LANGUAGE sql IMMUTABLE STRICT
    AS $$ SELECT CASE WHEN length(trim(t)) <= 10 THEN to_timestamp(trim(t), 'DD/MM/YYYY')::timestamp
                      ELSE to_timestamp(trim(t), 'DD/MM/YYYY HH24:MI:SS')::timestamp END $$;

CREATE OR REPLACE FUNCTION kelvo.clausula_in_insere() RETURNS trigger
    LANGUAGE plpgsql
    AS $$
BEGIN
    INSERT INTO kelvo.clausula_in_sessao (CHAVE, NUMERO, DATA, CARACTER)
    VALUES (NEW.CHAVE, NEW.NUMERO, NEW.DATA, NEW.CARACTER);
    RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS clausula_in_insere ON kelvo.clausula_in;
CREATE TRIGGER clausula_in_insere INSTEAD OF INSERT ON kelvo.clausula_in
    FOR EACH ROW EXECUTE FUNCTION kelvo.clausula_in_insere();

CREATE UNLOGGED TABLE IF NOT EXISTS kelvo.kelvo_session_sessao (
    SESSAO   text NOT NULL DEFAULT compat.session_key(),
    NAME     varchar(100),
    C_VALUE  varchar(4000),
    N_VALUE  numeric
);
CREATE INDEX IF NOT EXISTS kelvo_session_sessao_name ON kelvo.kelvo_session_sessao (SESSAO, NAME);
CREATE OR REPLACE VIEW kelvo.kelvo_session AS
    SELECT NAME, C_VALUE, N_VALUE FROM kelvo.kelvo_session_sessao WHERE SESSAO = compat.session_key()
    WITH CASCADED CHECK OPTION;

CREATE UNLOGGED TABLE IF NOT EXISTS kelvo_fis.inconsistencia_pendente_sessao (
    SESSAO          text NOT NULL DEFAULT compat.session_key(),
    ORDEM           bigserial,
    CODIGO_EMPRESA  numeric,
    DATA            timestamp(0),
    CHAVE           numeric,
    ESPECIE         varchar(30),
    DOCUMENTO       varchar(30),
    DESCRICAO_ERRO  varchar(4000)
);
CREATE OR REPLACE VIEW kelvo_fis.inconsistencia_pendente AS
    SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO
      FROM kelvo_fis.inconsistencia_pendente_sessao WHERE SESSAO = compat.session_key()
    WITH CASCADED CHECK OPTION;

-- Run when a session starts: what sessions that ended left in the scratch tables goes.
CREATE OR REPLACE FUNCTION compat.limpa_sessoes_encerradas() RETURNS void
    LANGUAGE sql
    AS $$
    DELETE FROM kelvo.clausula_in_sessao WHERE SESSAO NOT IN (SELECT compat.live_session_keys());
    DELETE FROM kelvo.kelvo_session_sessao WHERE SESSAO NOT IN (SELECT compat.live_session_keys());
    DELETE FROM kelvo_fis.inconsistencia_pendente_sessao WHERE SESSAO NOT IN (SELECT compat.live_session_keys());
$$;

-- KELVO.PKG_KELVO ------------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION kelvo.pkg_kelvo__set_empresa(p_empresa numeric) RETURNS void
    LANGUAGE sql
    AS $$ SELECT set_config('kelvo.empresa', coalesce(p_empresa::text, 'NULL'), false) $$;

-- 1 until the session chooses a company.
CREATE OR REPLACE FUNCTION kelvo.pkg_kelvo__get_empresa() RETURNS numeric
    LANGUAGE sql STABLE
    AS $$ SELECT CASE coalesce(current_setting('kelvo.empresa', true), '')
                     WHEN '' THEN 1 WHEN 'NULL' THEN NULL
                     ELSE current_setting('kelvo.empresa')::numeric END $$;

CREATE OR REPLACE FUNCTION kelvo.pkg_kelvo__get_no_insert() RETURNS numeric
    LANGUAGE sql STABLE
    AS $$ SELECT NO_INSERT FROM kelvo.direito_usuario WHERE upper(trim(USUARIO)) = compat.ora_user() $$;
CREATE OR REPLACE FUNCTION kelvo.pkg_kelvo__get_no_update() RETURNS numeric
    LANGUAGE sql STABLE
    AS $$ SELECT NO_UPDATE FROM kelvo.direito_usuario WHERE upper(trim(USUARIO)) = compat.ora_user() $$;
CREATE OR REPLACE FUNCTION kelvo.pkg_kelvo__get_no_delete() RETURNS numeric
    LANGUAGE sql STABLE
    AS $$ SELECT NO_DELETE FROM kelvo.direito_usuario WHERE upper(trim(USUARIO)) = compat.ora_user() $$;

-- KELVO ----------------------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION kelvo.set_nls_parameters() RETURNS void
    LANGUAGE sql
    AS $$ SELECT set_config('orafce.nls_date_format', 'DD/MM/YYYY HH24:MI:SS', false);
          SELECT set_config('kelvo.nls_numeric_characters', ',.', false) $$;

CREATE OR REPLACE FUNCTION kelvo.permissao_empresa(p_empresa numeric) RETURNS numeric
    LANGUAGE sql STABLE
    AS $$ SELECT CASE WHEN p_empresa IS NULL THEN 0
                      ELSE (SELECT count(*) FROM kelvo.usuario_empresa
                             WHERE upper(trim(USUARIO)) = compat.ora_user() AND CODIGO_EMPRESA = p_empresa)
                 END $$;

-- KELVO.PKG_ERRO: the server's message of a broken rule as the user reads it; any other text unchanged.
-- The server names a table without its schema; the constraint's own table gives the full name.
CREATE OR REPLACE FUNCTION kelvo.pkg_erro__mensagem_erro(p_mensagem text) RETURNS text
    LANGUAGE plpgsql STABLE STRICT
    AS $$
DECLARE
    m text[];
    tabela text;
BEGIN
    m := regexp_match(p_mensagem, 'unique constraint "([^"]+)".*Key \(([^)]+)\)=', 's');
    IF m IS NOT NULL THEN
        SELECT upper(n.nspname || '.' || c.relname) INTO tabela
          FROM pg_catalog.pg_constraint k JOIN pg_catalog.pg_class c ON c.oid = k.conrelid
          JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
         WHERE k.conname = m[1] LIMIT 1;
        RETURN 'OPERAÇÃO NÃO PERMITIDA! Já existe um registro com o mesmo valor ('
            || (SELECT string_agg(coalesce(tabela || '.', '') || upper(btrim(col)), ', ')
                  FROM unnest(string_to_array(m[2], ',')) col)
            || '). Por favor verifique.';
    END IF;
    m := regexp_match(p_mensagem, 'violates foreign key constraint "([^"]+)"(.*)', 's');
    IF m IS NOT NULL THEN
        SELECT upper(n.nspname || '.' || k.conname) INTO tabela
          FROM pg_catalog.pg_constraint k JOIN pg_catalog.pg_namespace n ON n.oid = k.connamespace
         WHERE k.conname = m[1] LIMIT 1;
        IF m[2] LIKE '%is still referenced%' THEN
            RETURN 'OPERAÇÃO NÃO PERMITIDA! O registro possui registros dependentes e não pode ser '
                || 'excluído ou alterado (' || coalesce(tabela, upper(m[1])) || '). Por favor verifique.';
        END IF;
        RETURN 'OPERAÇÃO NÃO PERMITIDA! O registro relacionado não foi encontrado ('
            || coalesce(tabela, upper(m[1])) || '). Por favor verifique.';
    END IF;
    m := regexp_match(p_mensagem, 'null value in column "([^"]+)" of relation "([^"]+)" violates not-null');
    IF m IS NOT NULL THEN
        SELECT upper(n.nspname || '.' || c.relname) INTO tabela
          FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
         WHERE c.relname = m[2] AND n.nspname LIKE 'kelvo%' LIMIT 1;
        RETURN 'ATENÇÃO! É necessário informar o campo ' || upper(m[1]) || ' ('
            || coalesce(tabela, upper(m[2])) || '). Por favor verifique.';
    END IF;
    m := regexp_match(p_mensagem, 'violates check constraint "([^"]+)"');
    IF m IS NOT NULL THEN
        RETURN 'ATENÇÃO! Valor inválido: a regra ' || upper(m[1]) || ' não foi atendida. Por favor verifique.';
    END IF;
    RETURN p_mensagem;
END
$$;

-- A duration in days as hours:minutes:seconds, the hours with at least three digits.
CREATE OR REPLACE FUNCTION kelvo.converte_numero_em_horas(p_dias numeric) RETURNS text
    LANGUAGE plpgsql IMMUTABLE STRICT
    AS $$
DECLARE
    s bigint := round(abs(p_dias) * 86400);
BEGIN
    RETURN CASE WHEN p_dias < 0 AND s > 0 THEN '-' ELSE '' END
        || lpad((s / 3600)::text, greatest(3, length((s / 3600)::text)), '0')
        || ':' || lpad((s / 60 % 60)::text, 2, '0') || ':' || lpad((s % 60)::text, 2, '0');
END
$$;

-- Line breaks and tabs become blanks, runs of blanks one blank, no blanks at either end.
CREATE OR REPLACE FUNCTION kelvo.retira_espacos_enter(p_texto text) RETURNS text
    LANGUAGE sql IMMUTABLE STRICT
    AS $$ SELECT nullif(btrim(regexp_replace(p_texto, '[ \n\r\t\v\f]+', ' ', 'g'), ' '), '') $$;

-- KELVO_FIS.PKG_INCONSISTENCIA_CONTABIL --------------------------------------------------------
-- The online accounting step leaves its findings in the session's pending list; grava writes them to
-- the shared table, zera empties the list.

CREATE OR REPLACE FUNCTION kelvo_fis.pkg_inconsistencia_contabil__grava_inconsistencia() RETURNS void
    LANGUAGE sql
    AS $$
    INSERT INTO kelvo_fis.inconsistencia_contabilizacao (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO)
    SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO
      FROM kelvo_fis.inconsistencia_pendente_sessao WHERE SESSAO = compat.session_key() ORDER BY ORDEM
$$;

CREATE OR REPLACE FUNCTION kelvo_fis.pkg_inconsistencia_contabil__zera_inconsistencia() RETURNS void
    LANGUAGE sql
    AS $$ DELETE FROM kelvo_fis.inconsistencia_pendente_sessao WHERE SESSAO = compat.session_key() $$;

-- KELVO_FRO ------------------------------------------------------------------------------------

-- Plate, then make and model: "QNT2E45 - VOLVO FH 540 6X4". Callers keep the first 30 characters.
CREATE OR REPLACE FUNCTION kelvo_fro.descricao_equipamento(p_codigo numeric) RETURNS text
    LANGUAGE sql STABLE
    AS $$
    SELECT nullif(trim(coalesce(trim(e.NUMERO_PLACA) || ' - ', '') || coalesce(e.MARCA || ' ', '')
                       || coalesce(e.MODELO, t.DESCRICAO, '')), '')
      FROM kelvo_fro.equipamento e
      LEFT JOIN kelvo_fro.tipo_frota t ON t.CODIGO_TIPO = e.CODIGO_TIPO
     WHERE e.CODIGO_EQUIPAMENTO = p_codigo
$$;

-- SET ROLE ... IDENTIFIED BY ...: the role's salted hash is kept, never the password. The messages name
-- the role, never the password.
CREATE TABLE IF NOT EXISTS compat.ora_roles (
    ROLE_NAME      varchar(30) NOT NULL PRIMARY KEY,
    SALT           varchar(64) NOT NULL,
    PASSWORD_HASH  varchar(64) NOT NULL
);

CREATE OR REPLACE FUNCTION compat.ora_set_role(p_role text, p_password text) RETURNS void
    LANGUAGE plpgsql
    AS $$
DECLARE
    r compat.ora_roles%ROWTYPE;
    papel text := upper(trim(p_role));
BEGIN
    SELECT * INTO r FROM compat.ora_roles WHERE ROLE_NAME = papel;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'ORA-01924: a função ''%'' não foi concedida ou não existe', papel;
    END IF;
    IF coalesce(p_password, '') = ''
       OR encode(sha256(convert_to(r.SALT || p_password, 'UTF8')), 'hex') <> r.PASSWORD_HASH THEN
        RAISE EXCEPTION 'ORA-01979: senha inválida ou ausente para a função ''%''', papel;
    END IF;
    PERFORM set_config('kelvo.roles', coalesce(current_setting('kelvo.roles', true), '') || ',' || papel, false);
END
$$;
