#include "db_fixture.h"

#include "platform/db/Error.h"

#include <QFile>

// The log is turned on by the environment of this test (see CMakeLists.txt).
TEST_F(DbFixture, LogShowsStatementsParametersAndDurationButNeverASecret)
{
    const QByteArray logPath = qgetenv("ORDEMSERVICO_SQL_LOG");
    ASSERT_FALSE(logPath.isEmpty());
    QFile::remove(QString::fromLocal8Bit(logPath));
    database->execute(QStringLiteral("SELECT p.numero FROM kelvo_fro.pedido p WHERE p.numero = :numero"),
                      [](const QString &) { return QVariant(2); });
    try {
        database->execute(QStringLiteral("SET ROLE KELVO_USER IDENTIFIED BY SEGREDO123"));
    } catch (const db::Error &e) {
        EXPECT_FALSE(e.statement().contains(QStringLiteral("SEGREDO123")));
        EXPECT_FALSE(e.message().contains(QStringLiteral("SEGREDO123")));
    }
    QFile log(QString::fromLocal8Bit(logPath));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("NUMERO=2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" ms] "))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("SEGREDO123"))) << text.toStdString();
}
