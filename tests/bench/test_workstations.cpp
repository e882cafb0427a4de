// Four workstations for a short while, each a process of its own, on a file and on a PostgreSQL server
// of the test's own: the bench's audit must find nothing lost, duplicated or silently overwritten, and
// no error. How long anything took is not looked at.
#include "pg_suite.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct Run
{
    int status = -1;
    QString out;
    QString err;
    QHash<QString, qint64> summary; // the fields of the "workstations" line
};

// The command lines of every process of the machine that hold `secret`.
QStringList commandLinesHolding(const QByteArray &secret)
{
    QStringList found;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = file.readAll();
        if (line.contains(secret)) found << QString::fromLocal8Bit(QByteArray(line).replace('\0', ' '));
    }
    return found;
}

// `secret`: a text that no process of the run may show on its command line while it runs.
Run runBench(const QStringList &arguments, const QProcessEnvironment &environment = {},
             const QByteArray &secret = {}, QStringList *shown = nullptr)
{
    Run run;
    QProcess bench;
    if (!environment.isEmpty()) bench.setProcessEnvironment(environment);
    bench.start(QStringLiteral(BENCH_PROGRAM),
                arguments + QStringList{QStringLiteral("--sessions"), QStringLiteral("4"),
                                        QStringLiteral("--seconds"), QStringLiteral("20"),
                                        QStringLiteral("--seed"), QStringLiteral("7")});
    // Bounded: the bench ends hung workstations itself well before this.
    if (secret.isEmpty()) {
        bench.waitForFinished(600000);
    } else {
        // Looked at all along the run: the workstations start and work meanwhile.
        for (int i = 0; i < 3000 && !bench.waitForFinished(200); ++i)
            if (shown) *shown += commandLinesHolding(secret);
    }
    run.status = bench.exitStatus() == QProcess::NormalExit ? bench.exitCode() : -1;
    run.out = QString::fromLocal8Bit(bench.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(bench.readAllStandardError());
    const QString first = run.out.section(QLatin1Char('\n'), 0, 0);
    static const QRegularExpression field(QStringLiteral("(\\w+)=(\\d+)"));
    if (first.startsWith(QLatin1String("workstations ")))
        for (const QRegularExpressionMatch &m : field.globalMatch(first))
            run.summary.insert(m.captured(1), m.captured(2).toLongLong());
    return run;
}

void expectClean(const Run &run)
{
    const std::string report = (run.out + run.err).toStdString();
    ASSERT_TRUE(run.summary.contains(QStringLiteral("actions"))) << report;
    EXPECT_GT(run.summary.value(QStringLiteral("actions")), 0) << report;
    for (const char *fault : {"lost", "duplicated", "silent_overwrites", "errors"})
        EXPECT_EQ(run.summary.value(QLatin1String(fault), -1), 0) << fault << "\n" << report;
    EXPECT_EQ(run.status, 0) << report;
    // Every kind of action of the mix was done.
    for (const char *kind : {"refresh_today", "open", "save", "create", "preclose", "close"})
        EXPECT_TRUE(run.out.contains(QLatin1String("\n") + QLatin1String(kind) + QLatin1String(" p50_ms=")))
            << kind << "\n"
            << report;
}

} // namespace

TEST(Workstations, OnAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    expectClean(runBench({QStringLiteral("--path"), dir.filePath(QStringLiteral("suite.db")),
                          QStringLiteral("--orders"), QStringLiteral("300")}));
}

TEST(Workstations, OnAServer)
{
    testsupport::PgSuite suite(300);
    if (!suite.available()) {
        if (!test::PgTestServer::installed()) GTEST_SKIP() << suite.reason().toStdString();
        FAIL() << suite.reason().toStdString();
    }
    // The connection with a password, from the environment: neither the bench nor its workstations
    // show it on a command line (the test server takes the password and does not ask for it).
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QByteArray secret = "Segredo4711xq";
    environment.insert(QStringLiteral("BENCH_WORKSTATIONS_PG"),
                       suite.conninfo() + QStringLiteral(" password=") + QString::fromLatin1(secret));
    QStringList shown;
    const auto run = runBench({QStringLiteral("--pg-env")}, environment, secret, &shown);
    expectClean(run);
    EXPECT_EQ(shown, QStringList());
    EXPECT_FALSE((run.out + run.err).contains(QString::fromLatin1(secret)));
}
