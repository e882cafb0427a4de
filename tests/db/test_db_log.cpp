#include "db_fixture.h"

#include "platform/db/Error.h"
#include "platform/db/Secrets.h"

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

// A connection string bound as a value (the host leaves its own in the session table) is logged
// without its password.
TEST_F(DbFixture, ALoggedConnectionStringHasNoPassword)
{
    ASSERT_FALSE(qgetenv("ORDEMSERVICO_SQL_LOG").isEmpty());
    // Before the test below removes the log file, which the log keeps open.
    const qsizetype before = readLog().size();
    database->execute(QStringLiteral("SELECT :c_value FROM dual"), [](const QString &) {
        return QVariant(QStringLiteral("postgresql://ana:S3gr3do@db.local/suite"));
    });
    const QString text = readLog().mid(before);
    EXPECT_FALSE(text.contains(QStringLiteral("S3gr3do"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("postgresql://ana:***@db.local/suite"))) << text.toStdString();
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
        EXPECT_EQ(db::maskSecrets(QString::fromUtf8(c.statement)), QString::fromUtf8(c.shown)) << c.statement;
}

// A connection's password in every shape a connection string or URI gives it, and in the texts that
// quote one: the password goes, the rest stays readable.
TEST(Redaction, MasksConnectionPasswords)
{
    struct Case
    {
        const char *text;
        const char *shown;
    };
    const Case cases[] = {
        {"postgresql://ana:S3gr3do@db.local:5432/suite", "postgresql://ana:***@db.local:5432/suite"},
        {"postgres://ana:S3gr%40do@db.local/suite?sslmode=require",
         "postgres://ana:***@db.local/suite?sslmode=require"},
        {"postgresql://:S3gr3do@/suite?host=/run/pg", "postgresql://:***@/suite?host=/run/pg"},
        {"postgresql://ana@db.local/suite?password=S3gr3do&sslmode=require",
         "postgresql://ana@db.local/suite?password=***"},
        {"postgresql:host=db.local password=S3gr3do dbname=suite",
         "postgresql:host=db.local password=*** dbname=suite"},
        {"host=db.local password = S3gr3do dbname=suite", "host=db.local password = *** dbname=suite"},
        {"host=db.local password='S3 gr3do' dbname=suite", "host=db.local password=*** dbname=suite"},
        {R"(host=db.local password='S3\'gr\\3do' dbname=suite)", "host=db.local password=*** dbname=suite"},
        {R"(host=db.local password=S3\ gr3do dbname=suite)", "host=db.local password=*** dbname=suite"},
        {"host=db.local password='S3gr3do", "host=db.local password=***"},
        {"PASSWORD=S3gr3do sslpassword=Ch4ve", "PASSWORD=*** sslpassword=***"},
        {"{NAME=*BDE*SERVER NAME, C_VALUE=postgresql:host=/run/pg password=S3gr3do, N_VALUE=1}",
         "{NAME=*BDE*SERVER NAME, C_VALUE=postgresql:host=/run/pg password=*** N_VALUE=1}"},
        {"invalid percent-encoded token: \"S3gr%zz3do\"", "invalid percent-encoded token: \"***\""},
        {"forbidden value %00 in percent-encoded value: \"S3%00\"",
         "forbidden value %00 in percent-encoded value: \"***\""},
        // Nothing to mask.
        {"postgresql://ana@db.local:5432/suite", "postgresql://ana@db.local:5432/suite"},
        {"host=db.local port=5432 dbname=suite user=ana", "host=db.local port=5432 dbname=suite user=ana"},
        {"Enviado a ana@empresa.com.br às 10:30", "Enviado a ana@empresa.com.br às 10:30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(db::maskSecrets(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown));
    }
}

// What a connection string holds of passwords, and the same string without them (what is kept).
TEST(Redaction, TakesThePasswordOutOfAConnection)
{
    struct Case
    {
        const char *conninfo;
        const char *without;
        QStringList secrets;
    };
    const Case cases[] = {
        {"postgresql://ana:S3gr%40do@db.local/suite",
         "postgresql://ana@db.local/suite",
         {"S3gr%40do", "S3gr@do"}},
        {"postgresql://:S3gr3do@/suite?host=/run/pg", "postgresql:///suite?host=/run/pg", {"S3gr3do"}},
        {"postgresql://ana@/suite?password=S3gr3do&host=/run/pg",
         "postgresql://ana@/suite?host=/run/pg",
         {"S3gr3do"}},
        {"postgresql://ana@/suite?host=/run/pg&password=S3gr3do",
         "postgresql://ana@/suite?host=/run/pg",
         {"S3gr3do"}},
        {"postgresql:host=/run/pg password=S3gr3do dbname=suite",
         "postgresql:host=/run/pg dbname=suite",
         {"S3gr3do"}},
        {"password='S3 gr\\'3do' host=/run/pg", "host=/run/pg", {"'S3 gr\\'3do'", "S3 gr'3do"}},
        {"host=/run/pg dbname=suite", "host=/run/pg dbname=suite", {}},
        {"postgresql://ana:S3gr%zz3do@/suite", "postgresql://ana@/suite", {"S3gr%zz3do"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.conninfo);
        const QString conninfo = QString::fromUtf8(c.conninfo);
        EXPECT_EQ(db::withoutPassword(conninfo), QString::fromUtf8(c.without));
        const QStringList secrets = db::connectionSecrets(conninfo);
        for (const QString &secret : c.secrets)
            EXPECT_TRUE(secrets.contains(secret)) << secret.toStdString();
        if (c.secrets.isEmpty()) {
            EXPECT_TRUE(secrets.isEmpty());
        }
        // A message that quotes the password alone, as libpq's complaints do.
        for (const QString &secret : c.secrets)
            EXPECT_FALSE(db::maskSecrets(QStringLiteral("token: ") + secret, secrets).contains(secret));
    }
}
