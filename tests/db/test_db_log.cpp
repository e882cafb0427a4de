#include "db_fixture.h"

#include "platform/db/Error.h"

#include <QFile>

namespace {

const QString kSecret = QStringLiteral("SEGREDO123");

QString readLog()
{
    QFile log(QString::fromLocal8Bit(qgetenv("ORDEMSERVICO_SQL_LOG")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

} // namespace

// The log is turned on by the environment of this test (see CMakeLists.txt).
TEST_F(DbFixture, LogShowsStatementsParametersAndDuration)
{
    ASSERT_FALSE(qgetenv("ORDEMSERVICO_SQL_LOG").isEmpty());
    QFile::remove(QString::fromLocal8Bit(qgetenv("ORDEMSERVICO_SQL_LOG")));
    database->execute(QStringLiteral("SELECT p.numero FROM kelvo_fro.pedido p WHERE p.numero = :numero"),
                      [](const QString &) { return QVariant(2); });
    const QString text = readLog();
    EXPECT_TRUE(text.contains(QStringLiteral("NUMERO=2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" ms] "))) << text.toStdString();
}

// Every statement here fails on this database (no role routine, no such user command), so each
// error text is looked at, and none may hold the password; neither may the log.
TEST_F(DbFixture, APasswordReachesNeitherTheLogNorAnErrorWhateverTheStatementsShape)
{
    const QString logPath = QString::fromLocal8Bit(qgetenv("ORDEMSERVICO_SQL_LOG"));
    ASSERT_FALSE(logPath.isEmpty());
    const char *shapes[] = {
        "SET ROLE KELVO_USER IDENTIFIED BY SEGREDO123",
        "set role kelvo_user identified by SEGREDO123;",
        "SET ROLE \"KELVO'USER\" IDENTIFIED BY SEGREDO123",
        "SET ROLE 'KELVO''USER' IDENTIFIED BY SEGREDO123",
        "SET ROLE \"KELVO_USER\" IDENTIFIED BY \"SEGREDO123\"",
        "SET ROLE KELVO_USER IDENTIFIED BY 'SEGREDO123'",
        "SET ROLE KELVO_USER IDENTIFIED /* a senha: */ BY\n  SEGREDO123",
        "SET ROLE KELVO_USER -- papel\n IDENTIFIED\n BY SEGREDO123 ",
        "SET ROLE KELVO_USER IDENTIFIED BY SEGREDO123 , OUTRO",
        "SET ROLE KELVO_USER IDENTIFIED BY 'SEGREDO123",
        "SELECT ora_set_role('KELVO''USER', 'SEGREDO123') FROM dual",
        "SELECT ora_set_role(\n'KELVO_USER' /* , */,\n 'SEGREDO123') papel FROM dual",
        "ALTER USER DEMO IDENTIFIED BY SEGREDO123",
        "CREATE USER \"x'y\" IDENTIFIED BY SEGREDO123 DEFAULT TABLESPACE users",
    };
    for (const char *shape : shapes) {
        SCOPED_TRACE(shape);
        QFile::remove(logPath);
        bool thrown = false;
        try {
            database->execute(QString::fromUtf8(shape));
        } catch (const db::Error &e) {
            thrown = true;
            EXPECT_FALSE(e.statement().contains(kSecret)) << e.statement().toStdString();
            EXPECT_FALSE(e.message().contains(kSecret)) << e.message().toStdString();
            EXPECT_FALSE(QString::fromUtf8(e.what()).contains(kSecret));
        }
        EXPECT_TRUE(thrown);
        const QString text = readLog();
        EXPECT_FALSE(text.contains(kSecret)) << text.toStdString();
    }
}

TEST(Redaction, MasksOnlyThePassword)
{
    struct Case
    {
        const char *statement;
        const char *shown;
    };
    const Case cases[] = {
        {"SET ROLE KELVO_USER IDENTIFIED BY SEGREDO123", "SET ROLE KELVO_USER IDENTIFIED BY ***"},
        {"SET ROLE R IDENTIFIED\n/* x */ BY 'a b'", "SET ROLE R IDENTIFIED\n/* x */ BY '***'"},
        {"SELECT ora_set_role('KELVO''USER', 'x''y') FROM dual",
         "SELECT ora_set_role('KELVO''USER', '***') FROM dual"},
        {"SELECT ora_set_role(?1, ?2)", "SELECT ora_set_role(?1, ?2)"},
        {"SELECT identified FROM t WHERE by = 1", "SELECT identified FROM t WHERE by = 1"},
        {"SET ROLE R IDENTIFIED BY 'aberto", "SET ROLE R IDENTIFIED ***"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(db::redactSecrets(QString::fromUtf8(c.statement)), QString::fromUtf8(c.shown))
            << c.statement;
}
