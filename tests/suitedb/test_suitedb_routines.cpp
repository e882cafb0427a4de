/*
 * Checks the SQL routines and constraints of the suite on SQLite by running plain statements and
 * comparing what comes back. The Routines fixture gives each test a fresh in-memory database with
 * the schema in place and DEMO as its user; the tests outside it open their own connections,
 * because one needs two of them and the other closes its connection itself. The user, the number
 * and date formats and the enabled roles live in the connection's session object, which tests set
 * directly or read back after a routine ran. The cases of a table share one connection, so state
 * left by one case reaches the next.
 */
#include "suitedb_support.h"

#include "platform/db/DayCount.h"
#include "platform/db/sqlite/SqliteSession.h"

#include <QDir>
#include <QTemporaryDir>

using namespace suitedb;
using namespace suitedb::test;

namespace {

class Routines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = openMemory();
        createSchema(db.get());
        // The name db before :: still means the namespace although the fixture has a member called
        // db, because C++ looks only for namespaces and types in that position.
        db::sqlite::session(db.get()).user = QStringLiteral("DEMO");
    }
    sqlite3 *h() { return db.get(); }
    // Changes the user on the open connection. Routines called afterwards answer for the new name,
    // with no need to reconnect.
    void setUser(const QString &user) { db::sqlite::session(h()).user = user; }

    Handle db;
};

TEST(RoutinesPerConnection, CompanyAndScratchRowsBelongToTheirConnection)
{
    QTemporaryDir folder;
    // A file rather than memory, so that both connections work on the same database and any
    // difference between them comes from the connection.
    const QString path = folder.filePath(QStringLiteral("suite.db"));
    Handle first = openFile(path);
    createSchema(first.get());
    // createSchema() is not called here: the second connection finds the schema in the file, and
    // it can still query the scratch tables, which are not stored there.
    Handle second = openFile(path);

    EXPECT_EQ(scalar(first.get(), "SELECT kelvo__pkg_kelvo__get_empresa()").toDouble(), 1.0);
    rows(first.get(), "SELECT kelvo__pkg_kelvo__set_empresa(?1)", {3.0});
    // A fractional value shows that the company is kept as given and not cut to a whole number.
    // The first connection must go on answering 3.
    rows(second.get(), "SELECT kelvo__pkg_kelvo__set_empresa(?1)", {2.5});
    EXPECT_EQ(scalar(first.get(), "SELECT kelvo__pkg_kelvo__get_empresa()").toDouble(), 3.0);
    EXPECT_EQ(scalar(second.get(), "SELECT kelvo__pkg_kelvo__get_empresa()").toDouble(), 2.5);

    rows(first.get(), "INSERT INTO kelvo__clausula_in(CHAVE, NUMERO) VALUES (1, ?1)", {QStringLiteral("42")});
    rows(first.get(),
         "INSERT INTO kelvo__kelvo_session(NAME, C_VALUE, N_VALUE) VALUES ('*BDE*LANGUAGE', '1', 1)");
    EXPECT_EQ(countOf(first.get(), "SELECT COUNT(*) FROM kelvo__clausula_in"), 1);
    EXPECT_EQ(countOf(second.get(), "SELECT COUNT(*) FROM kelvo__clausula_in"), 0);
    EXPECT_EQ(countOf(second.get(), "SELECT COUNT(*) FROM kelvo__kelvo_session"), 0);
    // Nothing of the scratch tables reaches the file.
    EXPECT_EQ(countOf(second.get(), "SELECT COUNT(*) FROM sqlite_master"
                                    " WHERE name IN ('kelvo__clausula_in', 'kelvo__kelvo_session')"),
              0);
}

TEST_F(Routines, ClausulaInConvertsTextAsTheSessionFormatsSay)
{
    // Sets the comma as decimal sign and day/month/year as date format, on which the conversions
    // below depend.
    rows(h(), "SELECT kelvo__set_nls_parameters()");
    // Each case fills either the number or the date and leaves the other null, which is then bound
    // as NULL and not checked.
    struct Case
    {
        const char *numero;
        const char *data;
        QVariant expectedNumber;
        QDateTime expectedDate;
    };
    // Both the comma and the point are accepted as decimal sign, so "3,5" and "3.5" give 3.5. A
    // date without a time means midnight.
    const Case cases[] = {
        {"3,5", nullptr, 3.5, {}},
        {"3.5", nullptr, 3.5, {}},
        {"-12", nullptr, -12, {}},
        {nullptr, "15/12/2026", {}, QDateTime(QDate(2026, 12, 15), QTime(0, 0))},
        {nullptr, "15/12/2026 10:30:00", {}, QDateTime(QDate(2026, 12, 15), QTime(10, 30))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.numero ? c.numero : c.data);
        // Empties the table so that first() below reads the row of this case and not one left by
        // an earlier case.
        rows(h(), "DELETE FROM kelvo__clausula_in");
        rows(h(), "INSERT INTO kelvo__clausula_in(CHAVE, NUMERO, DATA) VALUES (?1, ?2, ?3)",
             {1, c.numero ? QVariant(QString::fromLatin1(c.numero)) : QVariant(),
              c.data ? QVariant(QString::fromLatin1(c.data)) : QVariant()});
        const auto row =
            rows(h(), "SELECT typeof(NUMERO), NUMERO, typeof(DATA), DATA FROM kelvo__clausula_in").first();
        if (c.numero) {
            EXPECT_NE(row[0].toString(), QStringLiteral("text"));
            EXPECT_DOUBLE_EQ(row[1].toDouble(), c.expectedNumber.toDouble());
        }
        if (c.data) {
            EXPECT_NE(row[2].toString(), QStringLiteral("text"));
            // The date is stored as a day count whose fraction is the time of day: 10:30 is 10.5 /
            // 24 = 0.4375.
            EXPECT_EQ(db::fromDayCount(row[3].toDouble()), c.expectedDate);
        }
    }
    // The print's sub-query finds numbers stored from text.
    rows(h(), "DELETE FROM kelvo__clausula_in");
    rows(h(), "INSERT INTO kelvo__clausula_in(CHAVE, NUMERO) VALUES (?1, ?2)", {1, QStringLiteral("7")});
    EXPECT_EQ(countOf(h(),
                      "SELECT COUNT(*) FROM (SELECT 7 n) WHERE n IN (SELECT numero FROM kelvo__clausula_in"
                      " WHERE chave = 1)"),
              1);
}

TEST_F(Routines, RightsComeFromTheUsersRowAndAreNullForUnknownUsers)
{
    // The flags stand in the order insert, update, delete. ' Encerrador ' is stored with blanks
    // and in mixed case, yet the user ENCERRADOR must find it, so names are compared without
    // regard to either.
    rows(h(), "INSERT INTO kelvo__direito_usuario VALUES ('CONSULTA', 1, 1, 1), (' Encerrador ', 1, 0, 1),"
              " ('DEMO', 0, 0, 0)");
    struct Case
    {
        const char *user;
        // QVariant rather than int, because an unknown user must get NULL, which differs from the
        // 0 of a user whose row holds 0.
        QVariant insert, update, remove;
    };
    const Case cases[] = {
        {"CONSULTA", 1, 1, 1}, {"consulta", 1, 1, 1},   {"ENCERRADOR", 1, 0, 1},
        {"DEMO", 0, 0, 0},     {"NINGUEM", {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user);
        // The user changes while the connection stays open, so an answer held over from the
        // previous user would fail the next case.
        setUser(QString::fromLatin1(c.user));
        const auto row =
            rows(h(), "SELECT kelvo__pkg_kelvo__get_no_insert(), kelvo__pkg_kelvo__get_no_update(),"
                      " kelvo__pkg_kelvo__get_no_delete()")
                .first();
        EXPECT_EQ(row[0], c.insert);
        EXPECT_EQ(row[1], c.update);
        EXPECT_EQ(row[2], c.remove);
    }
}

TEST_F(Routines, PermissaoEmpresaAnswersForTheSessionUser)
{
    rows(h(), "INSERT INTO kelvo_fis__empresa(CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'A'), (2, 'B')");
    rows(h(), "INSERT INTO kelvo__usuario_empresa VALUES ('DEMO', 1), ('DEMO', 2), ('CONSULTA', 2)");
    struct Case
    {
        const char *user;
        QVariant company;
        int expected;
    };
    // The answer is 1 only for a pair present in the table, with the user's case ignored. A
    // company not granted, a NULL company and a user without rows give 0.
    const Case cases[] = {{"DEMO", 1, 1}, {"demo", 2, 1},          {"CONSULTA", 1, 0}, {"CONSULTA", 2, 1},
                          {"DEMO", 3, 0}, {"DEMO", QVariant(), 0}, {"OUTRO", 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.company.toString().toStdString());
        setUser(QString::fromLatin1(c.user));
        EXPECT_EQ(scalar(h(), "SELECT kelvo__permissao_empresa(?1)", {c.company}).toInt(), c.expected);
    }
}

TEST_F(Routines, MensagemErroTurnsConstraintMessagesIntoUserMessages)
{
    struct Case
    {
        const char *technical;
        const char *expected;
    };
    // The first nine messages cover four kinds of violation, in SQLite's wording and in Oracle's.
    // SQLite's kelvo_fro__ordem_servico is shown as KELVO_FRO.ORDEM_SERVICO, so both engines name
    // a table alike. "FOREIGN KEY constraint failed" names no constraint, and its translation has
    // to cover a missing parent as well as dependent rows. The last two messages match no kind and
    // must come back unchanged.
    const Case cases[] = {
        {"UNIQUE constraint failed: kelvo_fro__ordem_servico.SEQUENCIAL_ORDEM_SERVICO",
         "OPERAÇÃO NÃO PERMITIDA! Já existe um registro com o mesmo valor "
         "(KELVO_FRO.ORDEM_SERVICO.SEQUENCIAL_ORDEM_SERVICO). Por favor verifique."},
        {"ORA-00001: unique constraint (KELVO_FRO.PK_ORDEM_SERVICO) violated",
         "OPERAÇÃO NÃO PERMITIDA! Já existe um registro com o mesmo valor (KELVO_FRO.PK_ORDEM_SERVICO). "
         "Por favor verifique."},
        {"FOREIGN KEY constraint failed",
         "OPERAÇÃO NÃO PERMITIDA! O registro faz referência a um registro inexistente ou possui registros "
         "dependentes. Por favor verifique."},
        {"ORA-02291: integrity constraint (KELVO_FRO.FK_OS_EQUIPAMENTO) violated - parent key not found",
         "OPERAÇÃO NÃO PERMITIDA! O registro relacionado não foi encontrado (KELVO_FRO.FK_OS_EQUIPAMENTO). "
         "Por favor verifique."},
        {"ORA-02292: integrity constraint (KELVO_FRO.FK_ITEM_BIS_OS) violated - child record found",
         "OPERAÇÃO NÃO PERMITIDA! O registro possui registros dependentes e não pode ser excluído ou "
         "alterado "
         "(KELVO_FRO.FK_ITEM_BIS_OS). Por favor verifique."},
        {"NOT NULL constraint failed: kelvo_fro__ordem_servico.CODIGO_EMPRESA",
         "ATENÇÃO! É necessário informar o campo CODIGO_EMPRESA (KELVO_FRO.ORDEM_SERVICO). Por favor "
         "verifique."},
        {"ORA-01400: cannot insert NULL into (\"KELVO_FRO\".\"ORDEM_SERVICO\".\"CODIGO_EMPRESA\")",
         "ATENÇÃO! É necessário informar o campo CODIGO_EMPRESA (KELVO_FRO.ORDEM_SERVICO). Por favor "
         "verifique."},
        {"CHECK constraint failed: OPERACAO IN ('E', 'S')",
         "ATENÇÃO! Valor inválido: a regra OPERACAO IN ('E', 'S') não foi atendida. Por favor verifique."},
        {"ORA-02290: check constraint (KELVO_FRO.CK_TIPO) violated",
         "ATENÇÃO! Valor inválido: a regra KELVO_FRO.CK_TIPO não foi atendida. Por favor verifique."},
        {"database is locked", "database is locked"},
        {"Sequence KELVO_FRO.SQ_X não existe!", "Sequence KELVO_FRO.SQ_X não existe!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.technical);
        EXPECT_EQ(scalar(h(), "SELECT kelvo__pkg_erro__mensagem_erro(?1)", {QString::fromUtf8(c.technical)})
                      .toString(),
                  QString::fromUtf8(c.expected));
    }
    // NULL in gives NULL out, so the absence of an error does not turn into a message.
    EXPECT_TRUE(scalar(h(), "SELECT kelvo__pkg_erro__mensagem_erro(NULL)").isNull());
}

// The engine's own messages, as the error form receives them, are recognised.
TEST_F(Routines, MensagemErroRecognisesTheEnginesMessagesAndTheConstraintsHold)
{
    rows(h(), "INSERT INTO kelvo_fis__empresa(CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Empresa')");
    rows(h(), "INSERT INTO kelvo_rh__funcionario(CODIGO_FUNCIONARIO, NOME) VALUES (1, 'Mecânico')");
    rows(h(), "INSERT INTO kelvo_fro__ordem_servico(SEQUENCIAL_ORDEM_SERVICO, CODIGO_EMPRESA) VALUES (10, "
              "1), (11, 1)");
    // Both orders get a requested service, but only order 11 also gets booked work, through
    // kelvo_fro__item_bis below. That difference decides which order can be deleted.
    rows(h(), "INSERT INTO kelvo_fro__item_ordem_servico(ID_ITEM_ORDEM_SERVICO, SEQUENCIAL_ORDEM_SERVICO,"
              " NUMERO_ITEM, TIPO, SERVICO) VALUES (1, 10, 1, 'S', 'Trocar óleo'), (2, 11, 1, 'S', 'Lavar')");
    rows(h(), "INSERT INTO kelvo_fro__bis VALUES (1, 1, 46000, 1)");
    rows(h(), "INSERT INTO kelvo_fro__item_bis(SEQUENCIAL_ITEM_BIS, SEQUENCIAL_BIS, SEQUENCIAL_ORDEM_SERVICO,"
              " HORA_INICIAL) VALUES (1, 1, 11, 46000.5)");

    const QString duplicate = failureOf(h(), "INSERT INTO kelvo_fro__ordem_servico(SEQUENCIAL_ORDEM_SERVICO,"
                                             " CODIGO_EMPRESA) VALUES (10, 1)");
    const QString workBooked =
        failureOf(h(), "DELETE FROM kelvo_fro__ordem_servico WHERE SEQUENCIAL_ORDEM_SERVICO = 11");
    const QString missing =
        failureOf(h(), "INSERT INTO kelvo_fro__ordem_servico(SEQUENCIAL_ORDEM_SERVICO) VALUES (12)");
    // The id, the item number and the order are all valid, so the TIPO 'X' is the one thing that
    // can make this insert fail.
    const QString badCode =
        failureOf(h(), "INSERT INTO kelvo_fro__item_ordem_servico(ID_ITEM_ORDEM_SERVICO,"
                       " SEQUENCIAL_ORDEM_SERVICO, NUMERO_ITEM, TIPO) VALUES (3, 10, 2, 'X')");
    // Sends the message SQLite really produced through the routine, so a wording that the routine
    // does not recognise shows up here and not only in the hand-written table of cases.
    auto translated = [&](const QString &message) {
        return scalar(h(), "SELECT kelvo__pkg_erro__mensagem_erro(?1)", {message}).toString();
    };
    EXPECT_TRUE(
        translated(duplicate).contains(QLatin1String("KELVO_FRO.ORDEM_SERVICO.SEQUENCIAL_ORDEM_SERVICO")))
        << duplicate.toStdString();
    // SQLite does not say which foreign key failed, so only the general wording can be checked,
    // not a constraint name.
    EXPECT_TRUE(translated(workBooked).contains(QLatin1String("registros dependentes")))
        << workBooked.toStdString();
    EXPECT_TRUE(translated(missing).contains(QLatin1String("CODIGO_EMPRESA (KELVO_FRO.ORDEM_SERVICO)")))
        << missing.toStdString();
    EXPECT_TRUE(translated(badCode).startsWith(QString::fromUtf8("ATENÇÃO! Valor inválido")))
        << badCode.toStdString();

    // An order without booked work goes, and its requested services with it.
    rows(h(), "DELETE FROM kelvo_fro__ordem_servico WHERE SEQUENCIAL_ORDEM_SERVICO = 10");
    EXPECT_EQ(
        countOf(h(),
                "SELECT COUNT(*) FROM kelvo_fro__item_ordem_servico WHERE SEQUENCIAL_ORDEM_SERVICO = 10"),
        0);
    // The order left is 11. This also shows that the refused delete removed nothing and that the
    // failed inserts added no order.
    EXPECT_EQ(countOf(h(), "SELECT COUNT(*) FROM kelvo_fro__ordem_servico"), 1);
}

TEST_F(Routines, ConverteNumeroEmHoras)
{
    struct Case
    {
        QVariant days;
        QVariant expected;
    };
    // The input is a number of days and the result is rounded to whole seconds. A third of a day
    // has no exact binary form and must still give 008:00:00. 2 h 5 min 59.6 s rounds up to
    // 002:06:00, carrying into the minutes instead of showing 60 seconds. Hours have at least
    // three digits and grow when needed, as in 1000:00:00, and the sign stands before the padding.
    const Case cases[] = {
        {QVariant(), QVariant()},
        {0, QStringLiteral("000:00:00")},
        {1.5, QStringLiteral("036:00:00")},
        {15.0 / 1440, QStringLiteral("000:15:00")},
        {1.0 / 86400, QStringLiteral("000:00:01")},
        {1.0 / 3, QStringLiteral("008:00:00")},
        {(2.0 * 3600 + 5 * 60 + 59.6) / 86400, QStringLiteral("002:06:00")},
        {125.0 / 24, QStringLiteral("125:00:00")},
        {1000.0 / 24, QStringLiteral("1000:00:00")},
        {-0.5, QStringLiteral("-012:00:00")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.days.toString().toStdString());
        // Compared as QVariant, so that the NULL expected for a NULL input is not mistaken for an
        // empty text.
        EXPECT_EQ(scalar(h(), "SELECT kelvo__converte_numero_em_horas(?1)", {c.days}), c.expected);
    }
}

TEST_F(Routines, RetiraEspacosEnter)
{
    struct Case
    {
        QVariant text;
        QVariant expected;
    };
    // Each run of blanks, tabs and line ends shrinks to one blank, and both ends are trimmed, so
    // "ar\r\nno  sistema" becomes "ar no sistema". Text that holds nothing else gives NULL and not
    // an empty string, in line with Oracle, where the two are the same.
    const Case cases[] = {
        {QStringLiteral("Trocar óleo"), QStringLiteral("Trocar óleo")},
        {QStringLiteral("  Vazamento de ar\r\nno  sistema\tde freio \n"),
         QStringLiteral("Vazamento de ar no sistema de freio")},
        {QStringLiteral("Direção pesada\n\nverificar"), QStringLiteral("Direção pesada verificar")},
        {QStringLiteral(" \r\n "), QVariant()},
        {QVariant(), QVariant()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toString().toStdString());
        EXPECT_EQ(scalar(h(), "SELECT kelvo__retira_espacos_enter(?1)", {c.text}), c.expected);
    }
}

TEST_F(Routines, DescricaoEquipamento)
{
    rows(h(), "INSERT INTO kelvo_fis__empresa(CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Empresa')");
    rows(h(), "INSERT INTO kelvo_fro__tipo_frota VALUES (12, 11, 'CAVALO MECÂNICO 4X2')");
    // One row for each way to build the description: plate with make and model, make and model
    // without a plate, and a plate with only a type. The first plate ends in a blank, which must
    // not show up in the result.
    rows(h(),
         "INSERT INTO kelvo_fro__equipamento(CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, CODIGO_TIPO,"
         " MARCA, MODELO) VALUES (1, 1, 'QNT2E45 ', 12, 'VOLVO', 'FH 540 6X4'), (2, 1, NULL, NULL,"
         " 'CATERPILLAR', '416F2'), (3, 1, 'ABC-1234', 12, NULL, NULL)");
    // Make and model win over the type: the row has type 12, but its text does not appear.
    EXPECT_EQ(scalar(h(), "SELECT kelvo_fro__descricao_equipamento(1)").toString(),
              QStringLiteral("QNT2E45 - VOLVO FH 540 6X4"));
    // Without a plate the separator goes too, so the text does not begin with " - ".
    EXPECT_EQ(scalar(h(), "SELECT kelvo_fro__descricao_equipamento(2)").toString(),
              QStringLiteral("CATERPILLAR 416F2"));
    // With neither make nor model, the description of the type takes their place.
    EXPECT_EQ(scalar(h(), "SELECT kelvo_fro__descricao_equipamento(3)").toString(),
              QStringLiteral("ABC-1234 - CAVALO MECÂNICO 4X2"));
    // An unknown code gives NULL and raises no error.
    EXPECT_TRUE(scalar(h(), "SELECT kelvo_fro__descricao_equipamento(99)").isNull());
    // Called once per row of one statement, the routine's prepared query takes each row's code.
    const auto all = rows(h(), "SELECT kelvo_fro__descricao_equipamento(CODIGO_EQUIPAMENTO)"
                               " FROM kelvo_fro__equipamento ORDER BY CODIGO_EQUIPAMENTO DESC");
    // Must hold before the rows are indexed. The order is descending, so row 0 is equipment 3 and
    // row 2 is equipment 1; a query that kept the code of an earlier call would repeat a
    // description.
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0][0].toString(), QStringLiteral("ABC-1234 - CAVALO MECÂNICO 4X2"));
    EXPECT_EQ(all[2][0].toString(), QStringLiteral("QNT2E45 - VOLVO FH 540 6X4"));
}

TEST(RoutinesPerConnection, StatementsTheRoutinesKeptGoWithTheSession)
{
    Handle db = openMemory();
    createSchema(db.get());
    db::sqlite::session(db.get()).user = QStringLiteral("DEMO");
    // These three calls matter for what they leave behind, not for their results: each routine
    // runs a query of its own and keeps the prepared statement for later calls.
    scalar(db.get(), "SELECT kelvo_fro__descricao_equipamento(1)");
    scalar(db.get(), "SELECT kelvo__permissao_empresa(1)");
    scalar(db.get(), "SELECT kelvo__pkg_kelvo__get_no_insert()");
    // A connection with statements left open does not close.
    db::sqlite::finalizeRoutineStatements(db.get());
    // sqlite3_close answers SQLITE_BUSY while a prepared statement is still open, so SQLITE_OK
    // proves that the statements were finalized. release() gives up ownership, which keeps the
    // handle from closing the connection a second time.
    EXPECT_EQ(sqlite3_close(db.release()), SQLITE_OK);
}

TEST_F(Routines, SessionPackageStateAndNlsParameters)
{
    // A reference to the live session, so the checks below see what the SQL routine changed.
    db::sqlite::Session &session = db::sqlite::session(h());
    // Both formats are first set to something else. Otherwise the test would pass even if the
    // routine did nothing.
    session.nlsDecimal = QLatin1Char('.');
    session.nlsDateFormat = QStringLiteral("YYYY-MM-DD");
    rows(h(), "SELECT kelvo__set_nls_parameters()");
    EXPECT_EQ(session.nlsDecimal, QLatin1Char(','));
    EXPECT_EQ(session.nlsDateFormat, QStringLiteral("DD/MM/YYYY HH24:MI:SS"));

    rows(h(), "SELECT kelvo__pkg_kelvo__set_empresa(?1)", {3.5});
    EXPECT_DOUBLE_EQ(scalar(h(), "SELECT kelvo__pkg_kelvo__get_empresa()").toDouble(), 3.5);
    // Text that is not a number is refused with Oracle's code for a value error and is not stored
    // as a company.
    EXPECT_TRUE(
        failureOf(h(), "SELECT kelvo__pkg_kelvo__set_empresa('ABC')").startsWith(QLatin1String("ORA-06502")));
}

TEST_F(Routines, AccountingInconsistenciesAreWrittenFromTheSessionsPendingList)
{
    rows(h(), "INSERT INTO kelvo_fis__inconsistencia_pendente VALUES (1, 46000, 15, 'NF-E', '123', 'Conta sem"
              " centro de custo'), (1, 46001, 16, 'CT-E', '77', 'Histórico ausente')");
    // Copies the pending entries to the permanent table; both belong to company 1, hence the count
    // of 2.
    rows(h(), "SELECT kelvo_fis__pkg_inconsistencia_contabil__grava_inconsistencia()");
    EXPECT_EQ(
        countOf(h(),
                "SELECT COUNT(*) FROM kelvo_fis__inconsistencia_contabilizacao WHERE CODIGO_EMPRESA = 1"),
        2);
    // Emptying the pending list is a separate call, checked on its own after the writing.
    rows(h(), "SELECT kelvo_fis__pkg_inconsistencia_contabil__zera_inconsistencia()");
    EXPECT_EQ(countOf(h(), "SELECT COUNT(*) FROM kelvo_fis__inconsistencia_pendente"), 0);
}

TEST_F(Routines, RoleNeedsItsPasswordAndNoMessageShowsIt)
{
    const QString password = QStringLiteral("K7P5L4I7O7L0V8V8B7N5W6C2V8K7C");
    // Differs from the right password in the last character only, so a comparison that stopped
    // early would accept it.
    const QString wrong = QStringLiteral("K7Q2M9X4T1B8R5W3Z6N0P2L4D7F9J");
    setRolePassword(h(), QStringLiteral("KELVO_USER"), password);
    // Joins the two columns after the first, to check that the stored row does not hold the
    // password in readable form.
    const QString stored = rows(h(), "SELECT * FROM ora__roles").first().value(1).toString() +
                           rows(h(), "SELECT * FROM ora__roles").first().value(2).toString();
    EXPECT_FALSE(stored.contains(password));

    struct Case
    {
        QVariant role, password;
        const char *code; // expected error, or null for success
    };
    // The refused cases have to come first: once the role is enabled it stays in the session, and
    // the check that it is absent would then fail. A missing and an empty password get the same
    // code as a wrong one, while an unknown role gets another, even with a valid password. The
    // last case shows that the role name is matched without regard to case.
    const Case cases[] = {
        {QStringLiteral("KELVO_USER"), wrong, "ORA-01979"},
        {QStringLiteral("KELVO_USER"), QVariant(), "ORA-01979"},
        {QStringLiteral("KELVO_USER"), QStringLiteral(""), "ORA-01979"},
        {QStringLiteral("OUTRA_FUNCAO"), password, "ORA-01924"},
        {QStringLiteral("kelvo_user"), password, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code ? c.code : "ok");
        const QVariantList arguments{c.role, c.password};
        if (c.code) {
            const QString message = failureOf(h(), "SELECT ora_set_role(?1, ?2)", arguments);
            EXPECT_TRUE(message.startsWith(QLatin1String(c.code))) << message.toStdString();
            // Neither the stored password nor the one just tried may appear, since error messages
            // can end up on screen or in a log.
            EXPECT_FALSE(message.contains(password));
            EXPECT_FALSE(message.contains(wrong));
            EXPECT_FALSE(db::sqlite::session(h())
                             .packageState.value(QStringLiteral("ROLES"))
                             .toStringList()
                             .contains(QStringLiteral("KELVO_USER")));
        } else {
            rows(h(), "SELECT ora_set_role(?1, ?2)", arguments);
            // The role was asked for in lower case but is listed as KELVO_USER, so whoever reads
            // the list can rely on one spelling.
            EXPECT_TRUE(db::sqlite::session(h())
                            .packageState.value(QStringLiteral("ROLES"))
                            .toStringList()
                            .contains(QStringLiteral("KELVO_USER")));
        }
    }
}

TEST_F(Routines, RolePasswordOfTheWrongShapeIsRefusedWithoutEchoingIt)
{
    const QString bad = QStringLiteral("segredo-curto");
    try {
        setRolePassword(h(), QStringLiteral("KELVO_USER"), bad);
        // Reached only if the password was accepted. FAIL also leaves the test, so the count below
        // is checked only after a refusal.
        FAIL() << "accepted";
    } catch (const db::Error &error) {
        EXPECT_FALSE(error.message().contains(bad));
    }
    // The refusal must leave no trace: a role row without a usable password would be a
    // half-finished change.
    EXPECT_EQ(countOf(h(), "SELECT COUNT(*) FROM ora__roles"), 0);
}

} // namespace
