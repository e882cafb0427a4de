// Two workstations on one database file draw sequence numbers at once.
#include "suitedb_support.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

using namespace suitedb;
using namespace suitedb::test;

namespace {

TEST(Sequences, TwoProcessesDrawUniqueNumbersWhileTheOtherWrites)
{
    int argc = 1;
    char name[] = "test_suitedb_sequences";
    char *argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("suite.db"));
    create(path, DemoOptions{10, 1}, false);
    qint64 companies = 0;
    {
        const Handle db = open(path);
        companies = countOf(db.get(), "SELECT COUNT(*) FROM kelvo_fis__empresa");
    }
    ASSERT_GT(companies, 0);

    // Each round draws one number while saving and one per company while reading; each draw by
    // one process may meet the other's write lock.
    const int rounds = 80;
    QProcess first, second;
    for (QProcess *process : {&first, &second})
        process->start(QStringLiteral(SEQUENCE_DRAWER), {path, QString::number(rounds)});
    QList<qint64> numbers;
    for (QProcess *process : {&first, &second}) {
        ASSERT_TRUE(process->waitForFinished(300000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
        for (const QByteArray &line : process->readAllStandardOutput().split('\n'))
            if (!line.isEmpty()) numbers << line.toLongLong();
    }
    EXPECT_EQ(numbers.size(), 2 * rounds * (1 + companies));
    const QSet<qint64> distinct(numbers.begin(), numbers.end());
    EXPECT_EQ(distinct.size(), numbers.size());
}

} // namespace
