/*
 * Checks the shared routines for company data, lookups, sequences, change detection, IN lists and
 * session parameters against a demo suite database. The fixture fixes the locale and the server
 * clock, opens the database and adds four companies; the tests then prepare and inspect rows
 * through its database pointer, while the routines are called without a connection and must reach
 * the same one. The current company is session state, set through PKG_KELVO, so it has to be set
 * before a routine that depends on it. The Iif test needs no database, and the last test repeats
 * the IN list checks on a server with two sessions, where one must not see the other's rows.
 */
#include "pg_suite.h"
#include "routines/U_Rotinas.h"

#include "platform/db/Database.h"
#include "platform/db/DayCount.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "suite_database.h"

#include <gtest/gtest.h>
#include <optional>
#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QtEndian>

namespace {

// Builds a BMP file in memory; the size of 4 x 3 is what the logo test later expects from the
// decoded picture.
QByteArray bitmap()
{
    QImage image(4, 3, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Puts eight bytes in front of the bitmap: two 16-bit numbers, 1 and 256, then the bitmap's length
// in 32 bits. They are written as little-endian whatever the machine, at offsets 0, 2 and 4. A
// picture reader that starts at the first byte finds no BMP signature there.
QByteArray withOleHeader(const QByteArray &bmp)
{
    QByteArray header(8, '\0');
    qToLittleEndian<quint16>(1, header.data());
    qToLittleEndian<quint16>(256, header.data() + 2);
    qToLittleEndian<quint32>(quint32(bmp.size()), header.data() + 4);
    return header + bmp;
}

} // namespace

// A suite schema with a handful of known rows, reached through "Data_Base" as the screens reach it.
class Rotinas : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Number and date texts follow the default locale, so it is fixed to keep results
        // independent of the machine.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        db::ServerClock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(10, 30, 0)));
        // Built here rather than with the fixture, so that the locale and the clock are already in
        // place when the database opens.
        suite.emplace(nullptr, QStringLiteral("demo"));
        database = &suite->database();
        const QByteArray bmp = bitmap();
        const QByteArray ole = withOleHeader(bmp);
        // One company for each state of a logo: a plain bitmap, a bitmap behind a header, none,
        // and bytes that are no picture.
        struct Company
        {
            int code;
            const char *name;
            QByteArray logo;
        } companies[] = {{1, "Transportes são joão", bmp},
                         {2, "Viação Ébano", ole},
                         {3, "Sem Logo", {}},
                         {4, "Logo Quebrado", QByteArray("not a bitmap")}};
        for (const Company &c : companies) {
            // An empty logo is stored as NULL, not as a blob of length zero. The keys are in upper
            // case to match the names asked for by the callback below.
            const QVariantMap values{
                {QStringLiteral("CODE"), c.code},
                {QStringLiteral("NAME"), QString::fromUtf8(c.name)},
                {QStringLiteral("LOGO"), c.logo.isEmpty() ? QVariant() : QVariant(c.logo)}};
            database->execute(
                QStringLiteral("INSERT INTO kelvo_fis.empresa (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO)"
                               " VALUES (:CODE, :NAME, :LOGO)"),
                [&](const QString &name) { return values.value(name); });
        }
    }

    // The clock is shared by the whole process and would otherwise stay at this date for later
    // tests.
    void TearDown() override { db::ServerClock::setFixed({}); }

    void run(const QString &sql) { database->execute(sql); }
    // Needs a query that returns a row, as COUNT(*) does even on an empty table. Going through
    // double accepts whichever numeric type the engine delivers.
    int count(const QString &sql) { return int(database->execute(sql).rows.at(0).at(0).toDouble()); }

    // Optional, because it can only be filled in SetUp; it owns the database that the pointer
    // below refers to.
    std::optional<testsupport::SuiteDatabase> suite;
    db::Database *database = nullptr; // the suite's shared database
};

TEST_F(Rotinas, NomeEmpresa)
{
    // The count of statements run so far, compared after the calls for codes 0 and -1, which stand
    // for all companies.
    const quint64 before = db::statementCount();
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(-1), QStringLiteral("<Todas>"));
    EXPECT_EQ(db::statementCount(), before) << "no database access for <Todas>";
    EXPECT_EQ(NomeEmpresa(1), QStringLiteral("TRANSPORTES SãO JOãO")) << "upper case in the ASCII range only";
    // A code without a company gives an empty text, not an error.
    EXPECT_EQ(NomeEmpresa(99), QString());
}

TEST_F(Rotinas, LogotipoEmpresaOfTheCurrentCompany)
{
    // A missing logo, a broken one and a company that does not exist (77) all give a null image
    // rather than an error.
    struct Case
    {
        int company;
        bool hasLogo;
    } cases[] = {{1, true}, {2, true}, {3, false}, {4, false}, {77, false}};
    for (const Case &c : cases) {
        // LogotipoEmpresa takes no argument and goes by the session's company, so that is switched
        // first.
        run(QStringLiteral("BEGIN KELVO.PKG_KELVO.SET_EMPRESA(%1); END;").arg(c.company));
        const QImage logo = LogotipoEmpresa();
        EXPECT_EQ(!logo.isNull(), c.hasLogo) << "company " << c.company;
        if (c.hasLogo) {
            // Company 2 must give the full size as well, which shows that the header was skipped
            // before decoding.
            EXPECT_EQ(logo.size(), QSize(4, 3));
        }
    }
}

TEST_F(Rotinas, UsuarioBancoAndEmpresaAtual)
{
    EXPECT_EQ(UsuarioBanco(), QStringLiteral("DEMO"));
    // No company has been set in this fresh session, so the default 1 applies.
    EXPECT_EQ(EmpresaAtual().toInt(), 1);
    run(QStringLiteral("BEGIN KELVO.PKG_KELVO.SET_EMPRESA(3); END;"));
    // The type is checked by itself, since toInt() would accept a double or a text just as well.
    EXPECT_EQ(EmpresaAtual().typeId(), QMetaType::Int);
    EXPECT_EQ(EmpresaAtual().toInt(), 3);
}

TEST_F(Rotinas, BuscaValorAndBuscaRegistro)
{
    // The key may be a double (2.0) or an int (99 below); both are compared with the numeric
    // column.
    EXPECT_EQ(BuscaValor(QStringLiteral("KELVO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                         QStringLiteral("CODIGO_EMPRESA"), QString(), 2.0)
                  .toString(),
              QStringLiteral("Viação Ébano"));
    EXPECT_TRUE(BuscaValor(QStringLiteral("KELVO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                           QStringLiteral("CODIGO_EMPRESA"), QString(), 99)
                    .isNull());
    // The extra condition narrows the lookup.
    EXPECT_TRUE(BuscaValor(QStringLiteral("KELVO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                           QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL LIKE 'T%'"), 2)
                    .isNull());
    // A key with a quote is only a value: it finds nothing and breaks nothing.
    EXPECT_TRUE(BuscaValor(QStringLiteral("KELVO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                           QStringLiteral("RAZAO_SOCIAL"), QString(), QStringLiteral("x' OR '1'='1"))
                    .isNull());

    auto record = BuscaRegistro(QStringLiteral("KELVO_FIS.EMPRESA"),
                                QStringLiteral("CODIGO_EMPRESA, RAZAO_SOCIAL, CNPJ"),
                                QStringLiteral("CODIGO_EMPRESA"), QString(), 3.0);
    // Stops here when nothing was found, because the lines below dereference the result.
    ASSERT_TRUE(record);
    ASSERT_EQ(record->count(), 3);
    EXPECT_EQ((*record)[0].name(), QStringLiteral("CODIGO_EMPRESA"));
    EXPECT_EQ((*record)[0].dataType(), db::ColumnType::Float);
    // A whole number prints without decimals although the field's type is Float and the key was
    // 3.0.
    EXPECT_EQ((*record)[0].value().toString(), QStringLiteral("3"));
    EXPECT_EQ(record->byName(QStringLiteral("RAZAO_SOCIAL")).value().toString(), QStringLiteral("Sem Logo"));
    EXPECT_EQ(record->byName(QStringLiteral("CNPJ")).value().toString(), QString()) << "null as empty text";
    // A key that matches no row gives an empty result, which callers must test before use.
    EXPECT_FALSE(BuscaRegistro(QStringLiteral("KELVO_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                               QStringLiteral("CODIGO_EMPRESA"), QString(), 99));
}

TEST_F(Rotinas, ProximaSequenceAndProximoCodigo)
{
    // Blanks and tabs around the name are dropped, so both spellings draw from one sequence and
    // the second value is the first plus 1.
    const double first = ProximaSequence(QStringLiteral("  KELVO_FRO.SQ_ITEM_ORDEM_SERVICO \t"));
    EXPECT_EQ(ProximaSequence(QStringLiteral("KELVO_FRO.SQ_ITEM_ORDEM_SERVICO")), first + 1);
    try {
        ProximaSequence(QStringLiteral("  KELVO_FRO.SQ_NAO_EXISTE "));
        // Reached only when nothing was thrown; the message checked below must show the name
        // without its surrounding blanks.
        FAIL() << "no error";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Sequence KELVO_FRO.SQ_NAO_EXISTE não existe!"));
    }
    EXPECT_EQ(
        ProximoCodigo(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), QStringLiteral("KELVO_FRO.ORDEM_SERVICO")),
        1);
    // The next code is one above the highest: companies 1 to 4 give 5, and the empty order table
    // above gives 1.
    EXPECT_EQ(ProximoCodigo(QStringLiteral(" CODIGO_EMPRESA "), QStringLiteral(" KELVO_FIS.EMPRESA ")), 5);
    // A column that does not exist gives 0 instead of an exception, so 0 is not a usable code.
    EXPECT_EQ(ProximoCodigo(QStringLiteral("CODIGO_ERRADO"), QStringLiteral("KELVO_FIS.EMPRESA")), 0);
}

TEST_F(Rotinas, DataHoraServidorReadsTheServerClock)
{
    EXPECT_EQ(DataHoraServidor(), QDateTime(QDate(2026, 12, 15), QTime(10, 30, 0)));
}

TEST_F(Rotinas, RegistroAlterado)
{
    // A null query is allowed and counts as unchanged.
    EXPECT_FALSE(RegistroAlterado(nullptr));
    db::Query q;
    q.setSql(QStringLiteral("SELECT e.codigo_empresa, e.razao_social, e.logotipo FROM kelvo_fis.empresa e"
                            " WHERE e.codigo_empresa = :c"));
    q.param(QStringLiteral("c")).setAsFloat(1);
    EXPECT_FALSE(RegistroAlterado(&q)) << "closed";
    q.open();
    EXPECT_FALSE(RegistroAlterado(&q)) << "browse";
    q.edit();
    // The comparison is with the value that was read, not with the fact that something was
    // assigned; setting the old text again below brings the answer back to false.
    q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).setAsString(QStringLiteral("Outro"));
    EXPECT_TRUE(RegistroAlterado(&q));
    q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).setAsString(QStringLiteral("Transportes são joão"));
    EXPECT_FALSE(RegistroAlterado(&q)) << "a change undone is no change";
    q.fieldByName(QStringLiteral("LOGOTIPO")).setValue(QByteArray("x"));
    EXPECT_TRUE(RegistroAlterado(&q)) << "a large object counts by its modified flag";
    // Drops the edit, including the changed logo, so that the appended record starts without
    // leftovers.
    q.cancel();
    q.append();
    EXPECT_FALSE(RegistroAlterado(&q)) << "a new record with every field null";
    q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(9);
    EXPECT_TRUE(RegistroAlterado(&q));

    // An open query without rows has no record to compare and must answer false too.
    db::Query empty;
    empty.setSql(QStringLiteral("SELECT e.* FROM kelvo_fis.empresa e WHERE 1 = 0"));
    empty.open();
    EXPECT_FALSE(RegistroAlterado(&empty));
}

TEST_F(Rotinas, ClausulaIn)
{
    // The type of the value picks the column: numbers go to numero, dates to data, text to
    // caracter.
    InsereClausulaIn(1, 3.5);
    InsereClausulaIn(1, 42);
    // One date at midnight and one with a time, to show that neither gains nor loses its time part
    // on the way.
    InsereClausulaIn(1, QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
    InsereClausulaIn(1, QDateTime(QDate(2026, 12, 15), QTime(8, 15, 30)));
    InsereClausulaIn(1, QStringLiteral("texto"));
    // A row under another key, which must survive the clearing of key 1 at the end.
    InsereClausulaIn(88, 7.0);
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM kelvo.clausula_in WHERE chave = 1 AND numero = 3.5")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kelvo.clausula_in WHERE chave = 1 AND numero = 42")),
              1);
    const db::ResultSet dates = database->execute(QStringLiteral(
        "SELECT data FROM kelvo.clausula_in WHERE chave = 1 AND data IS NOT NULL ORDER BY data"));
    ASSERT_EQ(dates.rows.size(), 2);
    EXPECT_EQ(dates.rows[0][0].toDateTime(), QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
    EXPECT_EQ(dates.rows[1][0].toDateTime(), QDateTime(QDate(2026, 12, 15), QTime(8, 15, 30)));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kelvo.clausula_in WHERE caracter = 'texto'")), 1);

    try {
        // A bool is none of the accepted types, even though it could be converted to a number.
        InsereClausulaIn(1, true);
        FAIL() << "no error";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Tipo de dado inválido!"));
    }
    // Five rows under key 1 and one under key 88, as before the refused call.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kelvo.clausula_in")), 6) << "nothing was inserted";

    LimpaClausulaIn(1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kelvo.clausula_in")), 1) << "only key 1 is emptied";
}

TEST_F(Rotinas, LeParametrosSessaoConsumesOnlyTheHostRows)
{
    // Inserted with n_value 2 before 1, so the expected text shows that the order comes from
    // n_value and not from insertion.
    run(QStringLiteral(
        "INSERT INTO kelvo.kelvo_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '2', 2)"));
    run(QStringLiteral(
        "INSERT INTO kelvo.kelvo_session (name, c_value, n_value) VALUES ('*BDE*USER NAME', 'demo', 1)"));
    run(QStringLiteral("INSERT INTO kelvo.kelvo_session (name, c_value, n_value) VALUES ('OUTRO', 'x', 0)"));
    // The "*BDE*" prefix is removed and each pair ends with a line break, the last one included.
    EXPECT_EQ(LeParametrosSessao(), QStringLiteral("USER NAME=demo\nLANGUAGE=2\n"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kelvo.kelvo_session")), 1);
    // The first call deleted the rows it read, so a second one finds nothing; the row without the
    // prefix is still there.
    EXPECT_EQ(LeParametrosSessao(), QString());
}

TEST(Iif, ChoosesByTheVariantsTruth)
{
    // Any number other than zero is true, negative ones and fractions included, while the text "0"
    // is false as in QVariant's own conversion.
    struct Case
    {
        QVariant condition;
        bool expected;
    } cases[] = {{true, true}, {false, false}, {1, true},
                 {0, false},   {-2.5, true},   {QStringLiteral("0"), false}};
    for (const Case &c : cases)
        EXPECT_EQ(Iif(c.condition, QStringLiteral("DESC"), QStringLiteral("ASC")).toString(),
                  c.expected ? QStringLiteral("DESC") : QStringLiteral("ASC"))
            << c.condition.toString().toStdString();
}

// On a server the values go with their types: a number with decimals is no text to a numeric column
// there, and two sessions printing at once each keep their own rows.
TEST(RotinasOnServer, ClausulaInPerSessionWithTypedValues)
{
    // With this locale 3.5 written as text would be "3,5", so passing numbers as text would show
    // up here.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    testsupport::PgSuite suite(0);
    if (!suite.available()) {
        // Skipped only where no server is installed; an installed server that cannot be used is a
        // failure, so a broken setup does not go unnoticed.
        if (!test::PgTestServer::installed()) GTEST_SKIP() << suite.reason().toStdString();
        FAIL() << suite.reason().toStdString();
    }
    // Declared after the suite and therefore destroyed before it, so the second session closes
    // while the suite still exists.
    const std::unique_ptr<db::Database> other = suite.openSession(QStringLiteral("Outra_Estacao"));
    // Uses the same key 1 as the rows below, so the key alone cannot keep the two sessions apart.
    other->execute(QStringLiteral("INSERT INTO KELVO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 99)"));

    InsereClausulaIn(1, 3.5);
    InsereClausulaIn(1, 42);
    InsereClausulaIn(1, QDateTime(QDate(2026, 12, 15), QTime(8, 15, 30)));
    InsereClausulaIn(1, QStringLiteral("texto"));
    db::Database &database = suite.database();
    // Takes the session as an argument, because the same question is put to both sessions.
    auto count = [](db::Database &session, const char *sql) {
        return int(session.execute(QString::fromUtf8(sql)).rows.at(0).at(0).toDouble());
    };
    EXPECT_EQ(count(database, "SELECT COUNT(*) FROM kelvo.clausula_in WHERE chave = 1 AND numero = 3.5"), 1);
    EXPECT_EQ(count(database, "SELECT COUNT(*) FROM kelvo.clausula_in WHERE chave = 1 AND numero = 42"), 1);
    EXPECT_EQ(database.execute(QStringLiteral("SELECT data FROM kelvo.clausula_in WHERE data IS NOT NULL"))
                  .rows.at(0)
                  .at(0)
                  .toDateTime(),
              QDateTime(QDate(2026, 12, 15), QTime(8, 15, 30)));
    EXPECT_EQ(count(database, "SELECT COUNT(*) FROM kelvo.clausula_in"), 4)
        << "the other session's row is not seen";

    LimpaClausulaIn(1);
    EXPECT_EQ(count(database, "SELECT COUNT(*) FROM kelvo.clausula_in"), 0);
    // Asked through the other session, the only one that can see this row.
    EXPECT_EQ(count(*other, "SELECT COUNT(*) FROM kelvo.clausula_in WHERE numero = 99"), 1)
        << "emptying key 1 left the other session's rows alone";
}
