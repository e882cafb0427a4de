// What the Oracle dialect bridge writes for the embedded engine, statement by statement.

#include "platform/db/Error.h"
#include "platform/db/OracleBridge.h"

#include <gtest/gtest.h>

using db::ColumnType;
using db::Dialect;
using db::translate;
using Kind = db::EngineStatement::Kind;

namespace {

// One statement and the complete expectation for it, shared by the SQLite table in
// SingleStatements and the PostgreSQL table in PostgreSQLStatements. The rows are
// aggregate-initialized by position, so adding or reordering a field means touching both tables.
// Cases that yield several statements don't fit here; BlocksSplitIntoStatements has its own struct
// for them.
struct RewriteCase
{
    // Input as it would be handed to translate(). The loops decode it as UTF-8 and also print it
    // to identify a failing row.
    const char *oracle;
    // Exact text expected for the engine, spacing and comments included. The name fits
    // SingleStatements; in PostgreSQLStatements the same field holds the PostgreSQL text.
    const char *sqlite;
    // The kind can't be read off the engine text: CREATE SEQUENCE goes to SQLite as an INSERT yet
    // stays Ddl, CALL goes out as a SELECT yet stays Call, while TRUNCATE TABLE becomes a DELETE
    // and is Dml.
    Kind kind;
    // Expected names in order of first appearance, upper-cased and without the colon. The list
    // index plus one is the placeholder number: {"A", "B2"} means ?1 is bound from A and ?2 from
    // B2. A name that appears again in another case, like :A and :a, adds no entry.
    QStringList parameters;
};

} // namespace

// Runs the table through the SQLite dialect. Each row must give exactly one statement that isn't
// flagged as a block, and the text is compared in full, so a change in spacing or in where a
// comment ends up fails as surely as a wrong name. When a rewriting rule changes on purpose, the
// expected texts have to change with it.
TEST(BridgeRewrite, SingleStatements)
{
    // Three rules are easiest to see by example. A sequence row stores the start minus the
    // increment, START WITH 100 INCREMENT BY 5 giving 95, so that adding the increment once lands
    // on 100; with no options it is 0 and 1. FROM DUAL disappears, except when it has an alias,
    // where a one-row subquery supplying DUMMY takes its place so that d.dummy still resolves. In
    // UPDATE the alias is removed from the SET targets, os.status becoming status, because SQLite
    // accepts bare column names there, but it stays in the WHERE clause.
    const std::vector<RewriteCase> cases = {
        // marker comments survive byte for byte; schema tables are mangled
        {"SELECT os.* FROM KELVO_FRO.ORDEM_SERVICO os\n/* Clausula WHERE */\n/* Clausula ORDER BY */",
         "SELECT os.* FROM kelvo_fro__ordem_servico os\n/* Clausula WHERE */\n/* Clausula ORDER BY */",
         Kind::Select,
         {}},
        // Oracle's null placement is written out: last ascending, first descending; an explicit one stays
        {"SELECT a.x FROM t a\n/* Clausula ORDER BY */\nORDER BY \"X\" ASC /* ORDER ASC */, a.y DESC, a.z "
         "NULLS FIRST",
         "SELECT a.x FROM t a\n/* Clausula ORDER BY */\nORDER BY \"X\" ASC NULLS LAST /* ORDER ASC */, a.y "
         "DESC NULLS FIRST, "
         "a.z NULLS FIRST",
         Kind::Select,
         {}},
        {"select max(x) over (partition by y order by z) m from t order by 1",
         "select max(x) over (partition by y order by z NULLS LAST) m from t order by 1 NULLS LAST",
         Kind::Select,
         {}},
        // a table without alias answers to its Oracle name
        {"select ordem_servico.status from kelvo_fro.ordem_servico where ordem_servico.x = 1",
         "select ordem_servico.status from kelvo_fro__ordem_servico ordem_servico where ordem_servico.x = 1",
         Kind::Select,
         {}},
        // FROM lists, joins and subqueries at every depth; ON conditions keep alias.column
        {"select a.x from kelvo.a a, kelvo_rh.funcionario f join kelvo_fis.empresa e on e.id = f.id\n"
         "  left outer join kelvo_fro.portaria on portaria.id = a.id",
         "select a.x from kelvo__a a, kelvo_rh__funcionario f join kelvo_fis__empresa e on e.id = f.id\n"
         "  left outer join kelvo_fro__portaria portaria on portaria.id = a.id",
         Kind::Select,
         {}},
        {"SELECT * FROM (SELECT x FROM kelvo.t) q WHERE q.x IN (SELECT y FROM kelvo.u, kelvo.v w)",
         "SELECT * FROM (SELECT x FROM kelvo__t t) q WHERE q.x IN (SELECT y FROM kelvo__u u, kelvo__v w)",
         Kind::Select,
         {}},
        // FROM inside EXTRACT is no table position
        {"SELECT EXTRACT(YEAR FROM os.data) FROM kelvo.os os",
         "SELECT EXTRACT(YEAR FROM os.data) FROM kelvo__os os",
         Kind::Select,
         {}},
        // the built-ins, any case
        {"SELECT NVL(a.x, 0), decode(a.y, 1, 'S', 'N'), Substr(a.z, 1, 3), rpad(' ', 2), lpad(a.n, 5, '0'), "
         "to_char(a.d, 'DD/MM/YYYY'), to_date(:d, 'DD/MM/YYYY'), to_number(a.t), trunc(a.d), upper(a.s), "
         "lower(a.s), instr(a.s, 'x') FROM kelvo.a a",
         "SELECT ifnull(a.x, 0), ora_decode(a.y, 1, 'S', 'N'), ora_substr(a.z, 1, 3), ora_rpad(' ', 2), "
         "ora_lpad(a.n, 5, '0'), ora_to_char(a.d, 'DD/MM/YYYY'), ora_to_date(?1, 'DD/MM/YYYY'), "
         "ora_to_number(a.t), "
         "ora_trunc(a.d), ora_upper(a.s), ora_lower(a.s), ora_instr(a.s, 'x') FROM kelvo__a a",
         Kind::Select,
         {"D"}},
        {"SELECT TRIM(LEADING '0' FROM a.cod), trim(a.nome) FROM kelvo.a a",
         "SELECT ltrim(a.cod, '0'), trim(a.nome) FROM kelvo__a a",
         Kind::Select,
         {}},
        // DUAL, SYSDATE and USER; the quoted alias "USER" stays
        {"SELECT SYSDATE \"Data\" FROM DUAL", "SELECT ora_sysdate() \"Data\"", Kind::Select, {}},
        {"select user \"USER\" from dual", "select ora_user() \"USER\"", Kind::Select, {}},
        {"select  rpad(' ',2) conector, \n           rpad(' ',30) campo\n    from dual\nwhere 1 = 0",
         "select  ora_rpad(' ',2) conector, \n           ora_rpad(' ',30) campo\nwhere 1 = 0",
         Kind::Select,
         {}},
        {"select 1 x from dual union select 2 from Dual", "select 1 x union select 2", Kind::Select, {}},
        {"select d.dummy from dual d", "select d.dummy from (SELECT 'X' AS DUMMY) d", Kind::Select, {}},
        {"SELECT 1 FROM kelvo.pu pu WHERE UPPER(TRIM(PU.USUARIO)) = UPPER(TRIM(USER))",
         "SELECT 1 FROM kelvo__pu pu WHERE ora_upper(TRIM(PU.USUARIO)) = ora_upper(TRIM(ora_user()))",
         Kind::Select,
         {}},
        // sequences
        {"SELECT KELVO.SEQ_OS.NEXTVAL SEQUENCIAL FROM DUAL",
         "SELECT ora_nextval('kelvo.seq_os') SEQUENCIAL",
         Kind::Select,
         {}},
        {"select Seq_X.currval from dual", "select ora_currval('seq_x')", Kind::Select, {}},
        // package functions without parentheses, schema functions with them
        {"select KELVO.PKG_KELVO.Get_Empresa EMPRESA from dual",
         "select kelvo__pkg_kelvo__get_empresa() EMPRESA",
         Kind::Select,
         {}},
        {"SELECT NVL(kelvo.pkg_kelvo.get_NO_INSERT,0) NO_INSERT from DUAL",
         "SELECT ifnull(kelvo__pkg_kelvo__get_no_insert(),0) NO_INSERT",
         Kind::Select,
         {}},
        {"SELECT SUBSTR(KELVO_FRO.DESCRICAO_EQUIPAMENTO(e.CODIGO_EQUIPAMENTO),01,30) FROM "
         "KELVO_FRO.EQUIPAMENTO e",
         "SELECT ora_substr(kelvo_fro__descricao_equipamento(e.CODIGO_EQUIPAMENTO),01,30) FROM "
         "kelvo_fro__equipamento e",
         Kind::Select,
         {}},
        {"select kelvo.pkg_erro.mensagem_erro(:1) mensagem from dual",
         "select kelvo__pkg_erro__mensagem_erro(?1) mensagem",
         Kind::Select,
         {"1"}},
        {"select a from kelvo.x minus select a from kelvo.y",
         "select a from kelvo__x x EXCEPT select a from kelvo__y y",
         Kind::Select,
         {}},
        // date arithmetic is plain arithmetic on day counts
        {"SELECT SYSDATE - os.data_abertura dias, os.data_abertura + 1 FROM kelvo_fro.ordem_servico os",
         "SELECT ora_sysdate() - os.data_abertura dias, os.data_abertura + 1 FROM kelvo_fro__ordem_servico "
         "os",
         Kind::Select,
         {}},
        // strings keep colons, semicolons and comment markers; quoted identifiers are left as written;
        // a parameter used twice takes one place
        {"SELECT 'It''s :not a param; -- nor /* this */' txt, \"Weird:Name\", \"kelvo\".x FROM kelvo.t\n"
         "WHERE a = :A AND b = :b2 -- :c\n  AND c = :a",
         "SELECT 'It''s :not a param; -- nor /* this */' txt, \"Weird:Name\", \"kelvo\".x FROM kelvo__t t\n"
         "WHERE a = ?1 AND b = ?2 -- :c\n  AND c = ?1",
         Kind::Select,
         {"A", "B2"}},
        // DML
        // a row lock has no form on SQLite, which locks the file for the write that follows
        {"SELECT a.x FROM kelvo.t a WHERE a.k = :K FOR UPDATE",
         "SELECT a.x FROM kelvo__t a WHERE a.k = ?1",
         Kind::Select,
         {"K"}},
        {"DELETE KELVO.CLAUSULA_IN WHERE CHAVE = :Chave",
         "DELETE FROM kelvo__clausula_in WHERE CHAVE = ?1",
         Kind::Dml,
         {"CHAVE"}},
        {"delete kelvo.kelvo_session where name like '*BDE*%'",
         "delete FROM kelvo__kelvo_session where name like '*BDE*%'",
         Kind::Dml,
         {}},
        {"DELETE FROM kelvo.item i WHERE i.os = :os",
         "DELETE FROM kelvo__item AS i WHERE i.os = ?1",
         Kind::Dml,
         {"OS"}},
        {"UPDATE KELVO_FRO.ORDEM_SERVICO os SET os.status = :s, os.data = SYSDATE WHERE os.seq = :seq",
         "UPDATE kelvo_fro__ordem_servico AS os SET status = ?1, data = ora_sysdate() WHERE os.seq = ?2",
         Kind::Dml,
         {"S", "SEQ"}},
        {"update kelvo.item set x = 1 where exists (select 1 from kelvo.os o where o.id = item.os)",
         "update kelvo__item AS item set x = 1 where exists (select 1 from kelvo__os o where o.id = item.os)",
         Kind::Dml,
         {}},
        {"INSERT INTO KELVO.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :NUMERO )",
         "INSERT INTO kelvo__clausula_in ( CHAVE , NUMERO ) VALUES ( ?1 , ?2 )",
         Kind::Dml,
         {"CHAVE", "NUMERO"}},
        {"insert into kelvo.t (a, b) select x, kelvo.seq.nextval from kelvo.u where y = :y",
         "insert into kelvo__t (a, b) select x, ora_nextval('kelvo.seq') from kelvo__u u where y = ?1",
         Kind::Dml,
         {"Y"}},
        {"TRUNCATE TABLE kelvo.t", "DELETE FROM kelvo__t", Kind::Dml, {}},
        // DDL
        {"CREATE TABLE KELVO_FRO.ORDEM_SERVICO (SEQ NUMBER(10) PRIMARY KEY, DATA_ABERTURA DATE)",
         "CREATE TABLE kelvo_fro__ordem_servico (SEQ NUMBER(10) PRIMARY KEY, DATA_ABERTURA DATE)",
         Kind::Ddl,
         {}},
        {"CREATE UNIQUE INDEX KELVO_FRO.IX_OS ON KELVO_FRO.ORDEM_SERVICO (DATA_ABERTURA)",
         "CREATE UNIQUE INDEX kelvo_fro__ix_os ON kelvo_fro__ordem_servico (DATA_ABERTURA)",
         Kind::Ddl,
         {}},
        {"CREATE VIEW kelvo.v AS SELECT a.x FROM kelvo.a a JOIN kelvo.b b ON b.id = a.id",
         "CREATE VIEW kelvo__v AS SELECT a.x FROM kelvo__a a JOIN kelvo__b b ON b.id = a.id",
         Kind::Ddl,
         {}},
        {"CREATE SEQUENCE KELVO_FRO.SEQ_OS START WITH 100 INCREMENT BY 5 NOCACHE",
         "INSERT OR IGNORE INTO ora__sequences(name, last_value, increment) VALUES ('kelvo_fro.seq_os', 95, "
         "5)",
         Kind::Ddl,
         {}},
        {"create sequence kelvo.s",
         "INSERT OR IGNORE INTO ora__sequences(name, last_value, increment) VALUES ('kelvo.s', 0, 1)",
         Kind::Ddl,
         {}},
        {"CREATE TRIGGER kelvo.trg AFTER UPDATE OF status ON kelvo.os FOR EACH ROW BEGIN "
         "INSERT INTO kelvo.log (x) VALUES (NEW.x); DELETE FROM kelvo.tmp WHERE id = OLD.id; END;",
         "CREATE TRIGGER kelvo__trg AFTER UPDATE OF status ON kelvo__os FOR EACH ROW BEGIN "
         "INSERT INTO kelvo__log (x) VALUES (NEW.x); DELETE FROM kelvo__tmp WHERE id = OLD.id; END",
         Kind::Ddl,
         {}},
        // a CASE ... END inside the body does not end it; the terminator and a "/" after it go
        {"CREATE TRIGGER trg AFTER INSERT ON t BEGIN UPDATE t SET a = CASE WHEN a > 0 THEN 1 END; END;\n/",
         "CREATE TRIGGER trg AFTER INSERT ON t BEGIN UPDATE t SET a = CASE WHEN a > 0 THEN 1 END; END",
         Kind::Ddl,
         {}},
        // statement terminators never reach the engine, whatever the statement
        {"SELECT 1 FROM DUAL; -- fim\n;\n/", "SELECT 1", Kind::Select, {}},
        {"CALL kelvo.pkg.p(:a);", "SELECT kelvo__pkg__p(?1)", Kind::Call, {"A"}},
        {"COMMIT;", "COMMIT", Kind::Commit, {}},
        {"CREATE TABLE kelvo.t1 (a NUMBER);", "CREATE TABLE kelvo__t1 (a NUMBER)", Kind::Ddl, {}},
        {"DROP SEQUENCE kelvo.s", "DELETE FROM ora__sequences WHERE name = 'kelvo.s'", Kind::Ddl, {}},
        {"select a.x from kelvo.a a where a.d >= DATE '2024-01-31'",
         "select a.x from kelvo__a a where a.d >= ora_to_date('2024-01-31', 'YYYY-MM-DD')",
         Kind::Select,
         {}},
        {"CALL kelvo.pkg.p(:a)", "SELECT kelvo__pkg__p(?1)", Kind::Call, {"A"}},
        // roles: the password is quoted as a literal
        {"SET ROLE kelvo_role IDENTIFIED BY \"pa'ss\"",
         "SELECT ora_set_role('kelvo_role', 'pa''ss')",
         Kind::Call,
         {}},
        {"set role r identified by secret", "SELECT ora_set_role('r', 'secret')", Kind::Call, {}},
        {"COMMIT", "COMMIT", Kind::Commit, {}},
    };
    for (const RewriteCase &c : cases) {
        // The assertions below are shared by all rows, so their line number alone wouldn't tell
        // which statement failed; the trace adds its text.
        SCOPED_TRACE(c.oracle);
        const db::Translation t = translate(QString::fromUtf8(c.oracle), Dialect::SQLite);
        // Has to be the fatal form: the checks after it index statements[0]. A wrong count
        // therefore ends the whole test, and later rows aren't run.
        ASSERT_EQ(t.statements.size(), 1);
        EXPECT_FALSE(t.block);
        // Converted to std::string so that the comparison with the char pointer is by content and
        // a mismatch prints as readable text.
        EXPECT_EQ(t.statements[0].sql.toStdString(), c.sqlite);
        // Cast to int so that a mismatch is reported as two plain numbers.
        EXPECT_EQ(int(t.statements[0].kind), int(c.kind));
        EXPECT_EQ(t.statements[0].parameters, c.parameters);
    }
}

// A BEGIN ... END block is taken apart for SQLite: the BEGIN and END wrapper is dropped and the
// inner statements come back in source order. The block flag stays true even when a single
// statement remains, as in the first case, which is how a caller can tell it from a plain call. A
// procedure call turns into a SELECT of the mangled function name, with empty parentheses added
// when the call has none.
TEST(BridgeRewrite, BlocksSplitIntoStatements)
{
    // Expectation for one statement out of a block. The order differs from RewriteCase: the kind
    // comes first, then the engine text.
    struct Expected
    {
        Kind kind;
        const char *sql;
        QStringList parameters;
    };
    // In the last case :id shows the numbering: it is ?2 in the UPDATE, where :a came first, and
    // ?1 in the call to kelvo.p, where it leads. Five inner statements give four entries since
    // NULL; leaves none, and the semicolon inside 'x;y' doesn't split the call in two.
    const std::vector<std::pair<const char *, std::vector<Expected>>> cases = {
        {"BEGIN KELVO.SET_NLS_PARAMETERS; END;", {{Kind::Call, "SELECT kelvo__set_nls_parameters()", {}}}},
        {"BEGIN KELVO.PKG_KELVO.SET_EMPRESA(:empresa); END;",
         {{Kind::Call, "SELECT kelvo__pkg_kelvo__set_empresa(?1)", {"EMPRESA"}}}},
        // pieces joined without separators
        {"BEGIN  KELVO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
         "KELVO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;",
         {{Kind::Call, "SELECT kelvo_fis__pkg_inconsistencia_contabil__zera_inconsistencia()", {}},
          {Kind::Dml, "DELETE FROM kelvo_fis__inconsistencia_contabilizacao", {}}}},
        // each statement numbers its own parameters; NULL; runs nothing; the trailing slash is allowed
        {"begin\n  UPDATE kelvo.t SET a = :a WHERE id = :id;\n  kelvo.p(:id, NVL(:b, 'x;y'));\n  NULL;\n  "
         "COMMIT;\n"
         "  rollback;\nend;\n/",
         {{Kind::Dml, "UPDATE kelvo__t SET a = ?1 WHERE id = ?2", {"A", "ID"}},
          {Kind::Call, "SELECT kelvo__p(?1, ifnull(?2, 'x;y'))", {"ID", "B"}},
          {Kind::Commit, "COMMIT", {}},
          {Kind::Rollback, "ROLLBACK", {}}}},
    };
    for (const auto &[oracle, expected] : cases) {
        SCOPED_TRACE(oracle);
        const db::Translation t = translate(QString::fromUtf8(oracle), Dialect::SQLite);
        EXPECT_TRUE(t.block);
        // Fatal because the loop below indexes t.statements by the expected count; a shorter
        // result would be read past its end.
        ASSERT_EQ(t.statements.size(), qsizetype(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(int(t.statements[i].kind), int(expected[i].kind));
            EXPECT_EQ(t.statements[i].sql.toStdString(), expected[i].sql);
            EXPECT_EQ(t.statements[i].parameters, expected[i].parameters);
        }
    }
}

// A text without any statement is not an error: it gives an empty list, whichever of the two
// dialects is asked for. Callers must therefore check for an empty list before taking the first
// statement. A lone terminator is treated differently: "; /" raises, as
// UnreadableTextRaisesWithTheStatement checks.
TEST(BridgeRewrite, CommentsOnlyRunNothing)
{
    // Covers the three ways to have nothing to run: no characters, white space alone, and comments
    // of both styles, including a marker comment left without its clause.
    for (const char *text : {"", "   \n", "/* Clausula WHERE */\n-- nada a fazer\n"}) {
        for (Dialect dialect : {Dialect::SQLite, Dialect::Oracle})
            EXPECT_TRUE(translate(QString::fromUtf8(text), dialect).statements.isEmpty()) << text;
    }
}

// For Oracle the text goes out unchanged, yet it is still read, because the kind, the parameter
// names and the column hints come from that reading. A block stays a single statement here, in
// contrast to SQLite, where it is split.
TEST(BridgeRewrite, OracleDialectKeepsTheText)
{
    // The package function without parentheses and FROM dual would both be rewritten for SQLite,
    // so their survival shows that no rewriting took place. The pair :x and :X checks that names
    // are matched without regard to case even though the text keeps both spellings.
    const QString select = QStringLiteral("select KELVO.PKG_KELVO.Get_Empresa EMPRESA, :x, :X from dual");
    db::Translation t = translate(select, Dialect::Oracle);
    ASSERT_EQ(t.statements.size(), 1);
    EXPECT_EQ(t.statements[0].sql, select);
    EXPECT_EQ(int(t.statements[0].kind), int(Kind::Select));
    EXPECT_EQ(t.statements[0].parameters, QStringList{"X"});

    // The same kind of block that the other dialects split. Its parameters come from two different
    // inner statements and must be collected into one list, since the whole block is executed at
    // once.
    const QString block = QStringLiteral("BEGIN KELVO.P(:a); DELETE KELVO.T WHERE X = :b; END;");
    t = translate(block, Dialect::Oracle);
    ASSERT_EQ(t.statements.size(), 1);
    EXPECT_TRUE(t.block);
    EXPECT_EQ(t.statements[0].sql, block);
    // One kind has to stand for the whole block. With a procedure call and a DELETE inside, Call
    // is expected; the block below, holding just a DELETE, is expected to be Dml.
    EXPECT_EQ(int(t.statements[0].kind), int(Kind::Call));
    EXPECT_EQ(t.statements[0].parameters, (QStringList{"A", "B"}));

    t = translate(QStringLiteral("BEGIN DELETE KELVO.T; END;"), Dialect::Oracle);
    EXPECT_EQ(int(t.statements[0].kind), int(Kind::Dml));
}

// Column types and lengths are read from the text of the select list alone, with no look at
// tables. A plain column like x.y is therefore Unknown, and so is NVL over a column and a
// subquery. The dialect must not matter: the same hints are expected from SQLite and Oracle for
// the same input.
TEST(BridgeRewrite, ColumnHintsOfTheOuterSelectList)
{
    using db::ColumnHint;
    // A select and the hints expected for it, in column order.
    struct HintCase
    {
        const char *sql;
        // Pairs of type and length. A length of 0 says that none could be told, as for dates,
        // numbers and TO_CHAR; the type may still be known.
        std::vector<std::pair<ColumnType, int>> hints;
    };
    // Lengths come from the padding argument or from the literal: rpad(' ',30) gives 30, and
    // 'It''s' gives 4 because the doubled quote is one character. TRUNC(SYSDATE) - 1 is still a
    // date, and a number literal is Float, even the whole number 1. With "sysdate, i.*, 'x'" the
    // list stops after one hint, as the star may stand for any number of columns and the position
    // of 'x' is unknown; a list can thus be shorter than the row. A SELECT * around a subquery
    // takes over the hints of the inner list.
    const std::vector<HintCase> cases = {
        {"select  rpad(' ',2) conector, \n rpad(' ',30) campo, lpad(x.a, 5, '0') AS b from dual where 1 = 0",
         {{ColumnType::String, 2}, {ColumnType::String, 30}, {ColumnType::String, 5}}},
        {"SELECT SYSDATE \"Data\", TRUNC(SYSDATE) - 1 ontem, TO_DATE(:d, 'DD/MM/YYYY') d, ADD_MONTHS(x.d, "
         "1), "
         "'abc' txt, 12.5 n, TO_CHAR(x.n, '09') c, x.y, NVL(x.z, (select max(q) from t)) w FROM kelvo.x x",
         {{ColumnType::DateTime, 0},
          {ColumnType::DateTime, 0},
          {ColumnType::DateTime, 0},
          {ColumnType::DateTime, 0},
          {ColumnType::String, 3},
          {ColumnType::Float, 0},
          {ColumnType::String, 0},
          {ColumnType::Unknown, 0},
          {ColumnType::Unknown, 0}}},
        // the first branch of a union decides; a star ends what can be told
        {"select 'AB' a, 'It''s' b from dual union select 'C', 'D' from dual",
         {{ColumnType::String, 2}, {ColumnType::String, 4}}},
        {"select sysdate, i.*, 'x' from kelvo.i i", {{ColumnType::DateTime, 0}}},
        {"select distinct 1 from (select sysdate d from dual)", {{ColumnType::Float, 0}}},
        // a search dialog wraps the caller's statement
        {"SELECT * FROM (\nselect rpad(' ', 2) a, sysdate from dual\n)\n/* Clausula WHERE */",
         {{ColumnType::String, 2}, {ColumnType::DateTime, 0}}},
    };
    for (const HintCase &c : cases) {
        SCOPED_TRACE(c.sql);
        for (Dialect dialect : {Dialect::SQLite, Dialect::Oracle}) {
            const QVector<ColumnHint> hints =
                translate(QString::fromUtf8(c.sql), dialect).statements[0].columnHints;
            // Guards the indexing below. It also checks that hints stop at a star instead of being
            // filled up with Unknown entries.
            ASSERT_EQ(hints.size(), qsizetype(c.hints.size()));
            for (size_t i = 0; i < c.hints.size(); ++i) {
                EXPECT_EQ(hints[i].type, c.hints[i].first) << "column " << i;
                EXPECT_EQ(hints[i].size, c.hints[i].second) << "column " << i;
            }
        }
    }
}

// parameterNames() differs from the lists in translate(): it keeps the spelling of the first
// appearance, so :Novo followed by :novo yields just "Novo", not "NOVO". It also accepts text that
// translate() refuses for SQLite, here an assignment in a block followed by a second statement.
// The := operator is not taken for a parameter, names in comments, strings and quoted identifiers
// are skipped, and a numeric name like :1 counts.
TEST(BridgeRewrite, ParameterNames)
{
    EXPECT_EQ(
        db::parameterNames(QStringLiteral(
            "BEGIN x := :Novo; END; -- :c\n select ':s', \":q\", :novo, :Outro, /* :z */ :1 from dual")),
        (QStringList{"Novo", "Outro", "1"}));
}

// Input that can't be translated faithfully must raise db::Error instead of giving a partial
// result. The error has to carry the complete original text in statement(), not just the piece
// where reading stopped, so that whoever reports it can show what was asked for.
TEST(BridgeRewrite, UnreadableTextRaisesWithTheStatement)
{
    // Pairs of input and a fragment that the error message must contain. Checking a fragment
    // leaves the rest of the wording free, but changing one of these phrases, the Portuguese ones
    // included, means changing it here too.
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"SELECT 'sem fim FROM DUAL", "string"},
        {"SELECT 1 /* sem fim", "comment"},
        {"SELECT \"sem fim FROM DUAL", "identifier"},
        {"DECLARE x NUMBER; BEGIN NULL; END;", "not supported"},
        {"BEGIN IF :a = 1 THEN KELVO.P; END IF; END;", "not supported"},
        {"BEGIN SELECT 1 INTO :x FROM DUAL; END;", "not supported"},
        {"BEGIN x := 1; END;", "not supported"},
        {"SELECT 1 FROM DUAL; SELECT 2 FROM DUAL", "Several statements"},
        // whatever the first statement is, the second would be run or dropped without a word
        {"CREATE TABLE t1 (a NUMBER); DELETE FROM t2", "Several statements"},
        {"CREATE SEQUENCE s; DROP TABLE t", "Several statements"},
        {"COMMIT; DELETE FROM t", "Several statements"},
        {"SET ROLE r; DELETE FROM t", "Several statements"},
        {"TRUNCATE TABLE t; DELETE FROM u", "Several statements"},
        {"CALL p(1); CALL q(2)", "Several statements"},
        {"UPDATE t SET a = (SELECT 1 FROM DUAL); END", "Several statements"},
        {"; /", "vazia"},
        // parameters the engine would number or name by itself
        {"SELECT * FROM t WHERE a = :a AND b = ?", "sem nome (?)"},
        {"UPDATE t SET a = ? WHERE b = :b", "sem nome (?)"},
        {"SELECT @x FROM DUAL", "sem nome (@)"},
        {"SELECT $x FROM DUAL", "sem nome ($)"},
    };
    for (const auto &[sql, message] : cases) {
        try {
            translate(QString::fromUtf8(sql), Dialect::SQLite);
            // Reached when translate() returns normally. The failure isn't fatal, so the remaining
            // inputs are still tried.
            ADD_FAILURE() << "no error for " << sql;
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(message))) << e.message().toStdString();
            EXPECT_EQ(e.statement().toStdString(), sql);
        }
    }
    // PostgreSQL's own placeholders would take a named parameter's place
    EXPECT_THROW(translate(QStringLiteral("SELECT $1 FROM DUAL"), Dialect::PostgreSQL), db::Error);
}

// SQLite's || gives NULL as soon as one operand is NULL, so the rewrite wraps the parts in
// ifnull(x, '') and the chain in nullif(..., ''). With a NULL and b 'x', '' || 'x' gives 'x'; with
// both NULL the joined '' turns back into NULL. A non-empty literal in the chain makes the outer
// nullif needless, and it is left out. SQLite binds || tighter than + and *, so in c + d || e * 2
// the chain is d || e. A comparison with '' becomes one with NULL, which matches no row.
TEST(BridgeRewrite, OracleNullRules)
{
    // || skips NULL parts and is NULL only when all parts are; '' is NULL
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"SELECT a || b FROM t", "SELECT nullif(ifnull(a, '') || ifnull(b, ''), '') FROM t"},
        // a part that is never NULL nor empty makes the whole so; literals need no ifnull
        {"SELECT 'OS ' || os.numero || '/' || -1 FROM t os",
         "SELECT 'OS ' || ifnull(os.numero, '') || '/' || -1 FROM t os"},
        // terms as SQLite's || takes them: calls with their schema, CASE, DATE literals, parameters, signs
        {"select kelvo.f(x) || nvl(y, '') || case when z = 1 then 'a' end || :p || - q from dual",
         "select nullif(ifnull(kelvo__f(x), '') || ifnull(ifnull(y, NULL), '') || ifnull(case when z = 1 "
         "then "
         "'a' end, '') || ifnull(?1, '') || ifnull(- q, ''), '')"},
        {"SELECT DATE '2024-01-31' || \"Nome\".x || SYSDATE FROM t",
         "SELECT nullif(ifnull(ora_to_date('2024-01-31', 'YYYY-MM-DD'), '') || ifnull(\"Nome\".x, '') || "
         "ifnull(ora_sysdate(), ''), '') FROM t"},
        {"SELECT KELVO.SEQ.NEXTVAL || KELVO.PKG.GET_X || row_number() over (order by a) FROM t",
         "SELECT nullif(ifnull(ora_nextval('kelvo.seq'), '') || ifnull(kelvo__pkg__get_x(), '') || "
         "ifnull(row_number() over (order by a NULLS LAST), ''), '') FROM t"},
        // chains inside chains, and next to other operators
        {"SELECT (a || b) || 'x', c + d || e * 2 FROM t",
         "SELECT ifnull((nullif(ifnull(a, '') || ifnull(b, ''), '')), '') || 'x', c + nullif(ifnull(d, '') "
         "|| "
         "ifnull(e, ''), '') * 2 FROM t"},
        {"UPDATE t SET a = b || :c WHERE d = ''",
         "UPDATE t SET a = nullif(ifnull(b, '') || ifnull(?1, ''), '') WHERE d = NULL"},
        // '' is NULL everywhere but inside a longer string
        {"SELECT '', 'It''s', '''' FROM t WHERE x IS NULL OR x = ''",
         "SELECT NULL, 'It''s', '''' FROM t WHERE x IS NULL OR x = NULL"},
    };
    for (const auto &[oracle, sqlite] : cases) {
        SCOPED_TRACE(oracle);
        const db::Translation t = translate(QString::fromUtf8(oracle), Dialect::SQLite);
        // Stops the test before statements[0] is read from an empty result.
        ASSERT_EQ(t.statements.size(), 1);
        EXPECT_EQ(t.statements[0].sql.toStdString(), sqlite);
    }
    // Oracle applies the rules itself
    const QString concatenation = QStringLiteral("SELECT a || '' FROM t");
    // The input holds both things the SQLite rewrite would touch, a || and an empty string, and
    // must come back as it went in.
    EXPECT_EQ(translate(concatenation, Dialect::Oracle).statements[0].sql, concatenation);
}

namespace {

// Builds the long inputs and their expected outputs from one repeated piece. The piece is read as
// Latin-1, unlike the UTF-8 used elsewhere in these tests, so it should stay plain ASCII. Zero
// times gives an empty string.
QString repeated(const char *piece, int times)
{
    return QString::fromLatin1(piece).repeated(times);
}

} // namespace

// Statements far past any real one: each level and each term is read once, so these take
// milliseconds (bench_bridge has the figures); nesting past the limit is refused, never a crash.
TEST(BridgeRewrite, LongAndDeepStatements)
{
    // 60,000 terms: the hint still sees a date moved by days
    const QString sum =
        QStringLiteral("SELECT SYSDATE") + repeated(" + 1", 60000) + QStringLiteral(" d FROM DUAL");
    // Reused for two checks: the rewritten text, then the hint of its single column.
    db::Translation t = translate(sum, Dialect::SQLite);
    EXPECT_EQ(t.statements[0].sql,
              QStringLiteral("SELECT ora_sysdate()") + repeated(" + 1", 60000) + QStringLiteral(" d"));
    // The 60,000 additions form one expression and so one column. The fatal check protects the
    // access to the first hint.
    ASSERT_EQ(t.statements[0].columnHints.size(), 1);
    EXPECT_EQ(t.statements[0].columnHints[0].type, ColumnType::DateTime);

    // 30,000 repetitions after the leading a make 30,001 terms. The expected text has one nullif
    // around the whole chain; wrapping pair by pair would nest it 30,000 deep.
    const QString concatenation =
        QStringLiteral("SELECT a") + repeated(" || a", 30000) + QStringLiteral(" FROM t");
    EXPECT_EQ(translate(concatenation, Dialect::SQLite).statements[0].sql,
              QStringLiteral("SELECT nullif(ifnull(a, '')") + repeated(" || ifnull(a, '')", 30000) +
                  QStringLiteral(", '') FROM t"));

    // nested TRIMs up to the limit are rewritten inside out
    const int depth = 999;
    // The removed character moves from before the operand to after it. For two levels, TRIM(' '
    // FROM TRIM(' ' FROM x)) becomes trim(trim(x, ' '), ' '), which is why the expected text has
    // all the openings first and all the ", ' ')" endings after x.
    const QString trims = QStringLiteral("SELECT ") + repeated("TRIM(' ' FROM ", depth) +
                          QStringLiteral("x") + repeated(")", depth);
    EXPECT_EQ(translate(trims, Dialect::SQLite).statements[0].sql,
              QStringLiteral("SELECT ") + repeated("trim(", depth) + QStringLiteral("x") +
                  repeated(", ' ')", depth));

    // a search dialog's wrapping, nested deep: the hints come from the innermost list
    const QString wrapped = repeated("SELECT * FROM (", 999) +
                            QStringLiteral("SELECT SYSDATE, 'ab' FROM DUAL") + repeated(")", 999);
    // Both dialects are tried because hints are worked out for Oracle too, where the text itself
    // is passed on untouched.
    for (Dialect dialect : {Dialect::SQLite, Dialect::Oracle}) {
        const QVector<db::ColumnHint> hints = translate(wrapped, dialect).statements[0].columnHints;
        ASSERT_EQ(hints.size(), 2);
        EXPECT_EQ(hints[0].type, ColumnType::DateTime);
        // Two is the length of 'ab'; it has to come through all 999 wrappers unchanged.
        EXPECT_EQ(hints[1].size, 2);
    }

    // many ORDER BY items each get their null placement
    const QString order = QStringLiteral("SELECT a FROM t ORDER BY a") + repeated(", a DESC", 20000);
    EXPECT_EQ(translate(order, Dialect::SQLite).statements[0].sql,
              QStringLiteral("SELECT a FROM t ORDER BY a NULLS LAST") +
                  repeated(", a DESC NULLS FIRST", 20000));

    // Three ways past the limit: nested function calls far beyond it, plain parentheses one level
    // beyond it, and parentheses that are never closed. For the last one the depth error is
    // expected rather than a complaint about the missing ")", so the limit has to apply while
    // going down, before the end of the text is reached.
    const QString tooDeep[] = {
        QStringLiteral("SELECT ") + repeated("TRIM(' ' FROM ", 9000) + QStringLiteral("x") +
            repeated(")", 9000),
        QStringLiteral("SELECT ") + repeated("(", 1001) + QStringLiteral("1") + repeated(")", 1001),
        QStringLiteral("SELECT ") + repeated("(", 100000), // never closed
    };
    for (const QString &sql : tooDeep) {
        for (Dialect dialect : {Dialect::SQLite, Dialect::Oracle}) {
            try {
                translate(sql, dialect);
                // Just the first 40 characters are printed, as these statements run to many
                // thousands.
                ADD_FAILURE() << "no error for " << sql.left(40).toStdString();
            } catch (const db::Error &e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("1000 níveis"))) << e.message().toStdString();
                // The kind is checked along with the message so that code branching on kind() sees
                // excessive nesting as a syntax error.
                EXPECT_EQ(e.kind(), db::Error::Kind::Syntax);
            }
        }
    }
    // Exactly 1000 levels must pass. Together with the 1001 case above this fixes the limit from
    // both sides, so moving it by one fails one of the two.
    EXPECT_NO_THROW(
        translate(QStringLiteral("SELECT ") + repeated("(", 1000) + QStringLiteral("1") + repeated(")", 1000),
                  Dialect::SQLite));
}

TEST(BridgeRewrite, PostgreSQLStatements)
{
    // In the first row :a, :B and :A become $1, $2 and $1, with two names to bind. concat() skips
    // NULL arguments by itself, so no ifnull is needed; nullif is added when all parts could be
    // missing, as in a || b, and left out when a literal like 'OS ' is present. The CAST on a bare
    // parameter is needed since concat() accepts any type and gives PostgreSQL nothing to infer
    // the type of $1 from. NOCACHE and NOCYCLE are dropped because PostgreSQL doesn't know those
    // words.
    const std::vector<RewriteCase> cases = {
        // schemas stay, parameters become $n (a repeated name binds once), '' is NULL
        {"SELECT os.* FROM KELVO_FRO.ORDEM_SERVICO os WHERE os.A = :a AND os.B = :B OR os.A <> :A AND os.C = "
         "''",
         "SELECT os.* FROM KELVO_FRO.ORDEM_SERVICO os WHERE os.A = $1 AND os.B = $2 OR os.A <> $1 AND os.C = "
         "NULL",
         Kind::Select,
         {"A", "B"}},
        // package functions, with and without arguments; sequences; SYSDATE and USER
        {"SELECT KELVO.PKG_KELVO.GET_EMPRESA, kelvo_fro.descricao_equipamento(1), SYSDATE, USER FROM DUAL",
         "SELECT kelvo.pkg_kelvo__get_empresa(), kelvo_fro.descricao_equipamento(1), compat.ora_sysdate(), "
         "compat.ora_user()",
         Kind::Select,
         {}},
        {"INSERT INTO KELVO_FRO.T (A) VALUES (KELVO_FRO.SQ_T.NEXTVAL)",
         "INSERT INTO KELVO_FRO.T (A) VALUES (nextval('kelvo_fro.sq_t'))",
         Kind::Dml,
         {}},
        {"DELETE KELVO_FRO.T WHERE A = 1", "DELETE FROM KELVO_FRO.T WHERE A = 1", Kind::Dml, {}},
        {"UPDATE KELVO_FRO.T t SET t.A = NVL(:a, 0)",
         "UPDATE KELVO_FRO.T AS t SET A = coalesce($1, 0)",
         Kind::Dml,
         {"A"}},
        // concatenation drops NULL parts; a bare parameter is read as text
        {"SELECT 'OS ' || os.NUMERO || :s FROM t os",
         "SELECT pg_catalog.concat('OS ' , os.NUMERO , CAST($1 AS text)) FROM t os",
         Kind::Select,
         {"S"}},
        {"SELECT a || b FROM t", "SELECT nullif(pg_catalog.concat(a , b), '') FROM t", Kind::Select, {}},
        // DATE literals are timestamps; MINUS is EXCEPT; NULL ordering and TRIM are PostgreSQL's own
        {"SELECT DATE '2024-03-15' FROM DUAL MINUS SELECT d FROM t ORDER BY 1",
         "SELECT CAST('2024-03-15' AS timestamp(0)) EXCEPT SELECT d FROM t ORDER BY 1",
         Kind::Select,
         {}},
        {"SELECT TRIM(LEADING '0' FROM x) FROM t",
         "SELECT TRIM(LEADING '0' FROM x) FROM t",
         Kind::Select,
         {}},
        {"TRUNCATE TABLE KELVO.CLAUSULA_IN", "DELETE FROM KELVO.CLAUSULA_IN", Kind::Dml, {}},
        {"CREATE SEQUENCE KELVO_FRO.SQ_T START WITH 5 NOCACHE NOCYCLE",
         "CREATE SEQUENCE KELVO_FRO.SQ_T START WITH 5",
         Kind::Ddl,
         {}},
    };
    for (const RewriteCase &c : cases) {
        const db::Translation t = translate(QString::fromUtf8(c.oracle), Dialect::PostgreSQL);
        // No SCOPED_TRACE in this loop, so the checks append the input themselves. A new check
        // added here needs the same suffix to be traceable to its row.
        ASSERT_EQ(t.statements.size(), 1) << c.oracle;
        EXPECT_EQ(t.statements[0].sql.toStdString(), c.sqlite) << c.oracle;
        EXPECT_EQ(t.statements[0].kind, c.kind) << c.oracle;
        EXPECT_EQ(t.statements[0].parameters, c.parameters) << c.oracle;
    }

    // a block: a procedure call as SELECT, then DML
    const db::Translation block = translate(
        QStringLiteral("BEGIN KELVO.PKG_KELVO.SET_EMPRESA(:e); DELETE KELVO.T WHERE A = :e; COMMIT; END;"),
        Dialect::PostgreSQL);
    // COMMIT counts as a statement of its own, which makes three. The name :e is $1 both in the
    // call and in the DELETE, as numbering starts over with each statement.
    ASSERT_EQ(block.statements.size(), 3);
    EXPECT_EQ(block.statements[0].sql, QStringLiteral("SELECT kelvo.pkg_kelvo__set_empresa($1)"));
    EXPECT_EQ(block.statements[0].kind, Kind::Call);
    EXPECT_EQ(block.statements[1].sql, QStringLiteral("DELETE FROM KELVO.T WHERE A = $1"));
    EXPECT_EQ(block.statements[2].kind, Kind::Commit);

    // SET ROLE: the password is bound, never written into the statement
    const db::EngineStatement role =
        translate(QStringLiteral("SET ROLE KELVO_USER IDENTIFIED BY segredo"), Dialect::PostgreSQL)
            .statements[0];
    // Checked apart from the full text below so that a password showing up in the SQL is reported
    // as just that. This differs from SQLite, where the password is written into the statement as
    // a quoted literal.
    EXPECT_FALSE(role.sql.contains(QLatin1String("segredo")));
    EXPECT_EQ(role.sql, QStringLiteral("SELECT compat.ora_set_role('KELVO_USER', CAST($1 AS text))"));
    // The input has no named parameter, so the single entry is one the translation added for the
    // password.
    ASSERT_EQ(role.parameters.size(), 1);
    // The value travels with the statement in fixedValues, keyed by the parameter's name. Whoever
    // binds the parameters has to look there as well, because the caller of translate() supplied
    // no such parameter. Looking the name up through role.parameters[0] keeps the test independent
    // of how that name is spelled.
    EXPECT_EQ(role.fixedValues.value(role.parameters[0]).toString(), QStringLiteral("segredo"));
}
