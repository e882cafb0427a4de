/*
 * Tests how the suite's SQLite database file is created, opened and checked, first through the
 * library functions and then through the command-line program run as a child process. Each test
 * works in its own temporary folder, and the Program fixture takes over the helpers of Create.
 * Many tests record a file's bytes or the folder's listing, provoke a refusal and compare, to show
 * that a refused command changes nothing. The program's exit status is 0 for success, 1 for a
 * command that failed and 2 for a command line that was wrong.
 */
#include "suitedb_support.h"

#include "platform/db/sqlite/SqliteSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace suitedb;
using namespace suitedb::test;

namespace {

const char kPassword[] = "Q3X9X8C7U2E2D7D7G0A2T9U3S3B5R";

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (char &b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// An ASSERT leaves only this helper, not the calling test, which goes on with the failure
// recorded. The file is closed on return, so the bytes are written out before the caller uses
// them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, so comparing with it proves something only when the
// expected content is not empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden files are listed because the temporary files of create() start with a dot; SQLite's -wal
// and -shm files would show up as well.
QStringList filesIn(const QTemporaryDir &folder)
{
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Counterpart of failureOf() for any action. It fails the test by itself when nothing is thrown,
// so callers may ignore the text; exceptions other than db::Error pass through.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const db::Error &error) {
        return error.message();
    }
    ADD_FAILURE() << "no error";
    return {};
}

class Create : public ::testing::Test
{
protected:
    // create() takes the role password from this variable. Cleared before and after, a value set
    // by the caller's shell or by an earlier test cannot decide the outcome.
    void SetUp() override { qunsetenv("KELVO_ROLE_PASSWORD"); }
    void TearDown() override { qunsetenv("KELVO_ROLE_PASSWORD"); }
    QString path(const char *name = "suite.db") const { return folder.filePath(QLatin1String(name)); }

    QTemporaryDir folder;
};

TEST_F(Create, RefusesAnExistingFileAndLeavesItUntouched)
{
    // Random bytes are no database, yet the refusal must come from the file's mere existence, and
    // any write to it would show in the comparison.
    const QByteArray content = randomBytes(3000);
    writeFile(path(), content);
    const QString message = errorOf([&] { create(path(), DemoOptions{20, 1}, false); });
    EXPECT_TRUE(message.contains(QString::fromUtf8("já existe"))) << message.toStdString();
    EXPECT_EQ(readFile(path()), content);
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("suite.db")});
}

TEST_F(Create, OverwritesWhenAskedAndTheResultOpens)
{
    writeFile(path(), randomBytes(5000));
    const DemoSummary made = create(path(), DemoOptions{40, 3}, true);
    EXPECT_EQ(made.orders, 40);
    {
        // The inner block closes the connection before the folder is listed. SQLite removes the
        // -wal and -shm files when the last connection closes, and the listing allows only the
        // database itself.
        const Handle db = open(path());
        const DemoSummary found = summarize(db.get());
        EXPECT_EQ(found.orders, 40);
        // Each order is in exactly one of the four states, so the four counts must add up to the
        // total.
        EXPECT_EQ(found.ordersClosed + found.ordersPreClosed + found.ordersOpen + found.ordersNew, 40);
        EXPECT_EQ(found.equipment, made.equipment);
        EXPECT_EQ(scalar(db.get(), "PRAGMA journal_mode").toString(), QStringLiteral("wal"));
        // Unlike the WAL mode, which is stored in the file, foreign key enforcement is a setting
        // of each connection and by default off in SQLite, so open() has to switch it on.
        EXPECT_EQ(scalar(db.get(), "PRAGMA foreign_keys").toInt(), 1);
        // The routines are there on an opened database.
        EXPECT_EQ(scalar(db.get(), "SELECT kelvo__converte_numero_em_horas(1)").toString(),
                  QStringLiteral("024:00:00"));
    }
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("suite.db")});
}

TEST_F(Create, AFailureLeavesNothingBehind)
{
    // Missing folder.
    const QString nowhere = folder.filePath(QStringLiteral("nao/existe/suite.db"));
    EXPECT_TRUE(
        errorOf([&] { create(nowhere, DemoOptions{}, false); }).contains(QString::fromUtf8("não existe")));
    // A failure halfway, here a wrong size, keeps an existing file as it was and leaves no
    // temporary file.
    const QByteArray content = randomBytes(100);
    writeFile(path(), content);
    errorOf([&] { create(path(), DemoOptions{-5, 1}, true); });
    EXPECT_EQ(readFile(path()), content);
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("suite.db")});
}

TEST_F(Create, ADamagedFileIsRejectedWithAClearMessage)
{
    writeFile(path(), randomBytes(8192));
    const QString damaged = errorOf([&] { open(path()); });
    EXPECT_TRUE(damaged.contains(QString::fromUtf8("não é um banco de dados válido")))
        << damaged.toStdString();
    // A missing file must be reported, not made: a plain sqlite3_open would create it.
    EXPECT_TRUE(errorOf([&] { open(path("ausente.db")); }).contains(QString::fromUtf8("não existe")));

    // A database, but not the suite's.
    {
        // A sound SQLite file with one foreign table, closed by the inner block before open()
        // examines it.
        const Handle other = openFile(path("outro.db"));
        rows(other.get(), "CREATE TABLE t(x)");
    }
    EXPECT_TRUE(errorOf([&] { open(path("outro.db")); }).contains(QString::fromUtf8("não contém")));
}

// A workstation that has the file open would go on saving into the replaced file, unseen: while any
// other connection holds it (this process's own here; another's locks the same), --force refuses and
// the file stays as it was. Once it is closed, the file is replaced.
TEST_F(Create, ForceRefusesAFileAnotherConnectionHoldsOpen)
{
    create(path(), DemoOptions{10, 1}, false);
    const QByteArray before = readFile(path());
    {
        // Stays open through the refused create() and must still read its 10 orders afterwards.
        const Handle workstation = open(path());
        const QString message = errorOf([&] { create(path(), DemoOptions{20, 1}, true); });
        EXPECT_TRUE(message.contains(QString::fromUtf8("está aberto por outra conexão")) &&
                    message.contains(path()))
            << message.toStdString();
        EXPECT_EQ(summarize(workstation.get()).orders, 10);
    }
    EXPECT_EQ(readFile(path()), before);
    EXPECT_EQ(create(path(), DemoOptions{20, 1}, true).orders, 20);
    // The temporary handle lives until the end of this statement, so the connection is closed and
    // its side files are gone before the folder is listed.
    EXPECT_EQ(summarize(open(path()).get()).orders, 20);
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("suite.db")});
}

TEST_F(Create, RolePasswordComesFromTheEnvironment)
{
    qputenv("KELVO_ROLE_PASSWORD", kPassword);
    create(path(), DemoOptions{10, 1}, false);
    {
        const Handle db = open(path());
        // No expectation is needed: rows() throws if the role refuses the password.
        rows(db.get(), "SELECT ora_set_role('KELVO_USER', ?1)", {QString::fromLatin1(kPassword)});
        // Joins name, salt and hash into one text, so a password stored in plain form in any of
        // the three would be found.
        const QString everything = rows(db.get(), "SELECT ROLE_NAME || SALT || PASSWORD_HASH FROM ora__roles")
                                       .first()
                                       .first()
                                       .toString();
        EXPECT_FALSE(everything.contains(QLatin1String(kPassword)));
    }

    qunsetenv("KELVO_ROLE_PASSWORD");
    create(path("sem_senha.db"), DemoOptions{10, 1}, false);
    {
        const Handle db = open(path("sem_senha.db"));
        // Created without the variable, the database refuses the role even with the password that
        // worked before.
        EXPECT_TRUE(
            failureOf(db.get(), "SELECT ora_set_role('KELVO_USER', ?1)", {QString::fromLatin1(kPassword)})
                .startsWith(QLatin1String("ORA-")));
    }

    const char *malformed = "senha-errada";
    qputenv("KELVO_ROLE_PASSWORD", malformed);
    // The message must not repeat the rejected value, since it may end up on a screen or in a log,
    // and the failed run must leave no file.
    const QString message = errorOf([&] { create(path("ruim.db"), DemoOptions{10, 1}, false); });
    EXPECT_FALSE(message.contains(QLatin1String(malformed)));
    EXPECT_FALSE(QFile::exists(path("ruim.db")));
}

// The program as a user runs it.
class Program : public Create
{
protected:
    // Makes the application object unless one exists already, as Qt allows a single instance per
    // process.
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            // Static because QCoreApplication keeps referring to argc and argv for as long as it
            // lives.
            static int argc = 1;
            static char name[] = "test_suitedb_create";
            static char *argv[] = {name, nullptr};
            s_application = new QCoreApplication(argc, argv);
        }
    }

    struct Result
    {
        int exitCode;
        QString out, err;
    };

    // Runs the built program to its end, keeping the two output streams apart because tests check
    // which one a text went to. The child inherits this process's environment, from which SetUp()
    // has removed the role password.
    Result run(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral(SUITEDB_PROGRAM), arguments);
        // A run that takes over a minute fails the test instead of blocking it for good.
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    static inline QCoreApplication *s_application = nullptr;
};

TEST_F(Program, CreatesAndChecksADatabase)
{
    // Covers both ways of writing an option, the value as the next argument and the value after an
    // equals sign.
    const Result created =
        run({QStringLiteral("create"), QStringLiteral("--path"), path(), QStringLiteral("--orders"),
             QStringLiteral("30"), QStringLiteral("--seed=5")});
    EXPECT_EQ(created.exitCode, 0) << created.err.toStdString();
    EXPECT_TRUE(created.out.startsWith(QStringLiteral("Banco de dados criado"))) << created.out.toStdString();
    EXPECT_TRUE(created.out.contains(QString::fromUtf8("30 ordens de serviço"))) << created.out.toStdString();
    // One line break means that the success message is the whole output.
    EXPECT_EQ(created.out.count(QLatin1Char('\n')), 1);

    const Result checked = run({QStringLiteral("check"), QStringLiteral("--path"), path()});
    EXPECT_EQ(checked.exitCode, 0) << checked.err.toStdString();
    EXPECT_TRUE(checked.out.contains(QString::fromUtf8("30 ordens de serviço")));
}

TEST_F(Program, RefusesBadPathsAndUsageWithAMessage)
{
    const QByteArray content = randomBytes(2048);
    writeFile(path(), content);
    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char *message;
    };
    // Status 1 goes with commands that were understood but could not be done, 2 with those written
    // wrongly. The path y.db is free to use, so only the bad option can be what stops those two
    // runs.
    const Case cases[] = {
        {{"create", "--path", path()}, 1, "já existe"},
        {{"create", "--path", folder.filePath("falta/x.db")}, 1, "não existe"},
        {{"create", "--path", folder.path()}, 1, "é uma pasta"},
        {{"create"}, 2, "--path"},
        {{"create", "--path", path("y.db"), "--orders", "muitas"}, 2, "Valor inválido para --orders"},
        {{"create", "--path", path("y.db"), "--tamanho", "3"}, 2, "Opção desconhecida"},
        {{"check", "--path", path()}, 1, "não é um banco de dados válido"},
        {{"check", "--path", path("ausente.db")}, 1, "não existe"},
        {{"apagar"}, 2, "Comando desconhecido"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Result result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_TRUE(result.err.contains(QString::fromUtf8(c.message))) << result.err.toStdString();
    }
    EXPECT_EQ(readFile(path()), content);
    EXPECT_FALSE(QFile::exists(path("y.db")));
}

// A wrong command line of any command: its reason, then how that command is written, status 2, and
// nothing created.
TEST_F(Program, AWrongCommandLineEndsWithTheUsageAndStatusTwo)
{
    // This file never exists. The check and sql cases thus also show that the arguments are judged
    // before the file is looked for; otherwise a missing file would end the check with status 1.
    const QString target = path("novo.db");
    const struct
    {
        QStringList arguments;
        const char *reason;
        const char *usage;
    } cases[] = {
        {{"create", "--path", target, "--force=1"}, "Opção desconhecida: --force=1", "suitedb create"},
        {{"create", "--path", target, "--seed", "-3"}, "Valor inválido para --seed", "suitedb create"},
        {{"create", "--path", target, "--orders"}, "Falta o valor da opção --orders.", "suitedb create"},
        {{"create", "--path", target, "--pg", "dbname=x"}, "Informe o arquivo", "suitedb create"},
        {{"check", "--path", target, "extra"}, "Opção desconhecida: extra", "suitedb check"},
        {{"check"}, "Informe o arquivo", "suitedb check"},
        {{"sql", "--path", target, "--limit", "3", "SELECT 1 FROM dual"},
         "Opção desconhecida: --limit",
         "suitedb sql"},
        {{"sql", "--path", target}, "Informe o banco de dados", "suitedb sql"},
        {{"sql", "--path", target, "--company", "um", "SELECT 1 FROM dual"},
         "Empresa inválida: um",
         "suitedb sql"},
        {{"sql", "--path", target, "--param", "X", "SELECT 1 FROM dual"},
         "--param precisa de NOME=VALOR.",
         "suitedb sql"},
        {{"sql", "--path", target, "SELECT 1 FROM dual", "SELECT 2 FROM dual"},
         "Informe uma única instrução",
         "suitedb sql"},
        {{"apagar"}, "Comando desconhecido: apagar", "suitedb create"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Result result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 2);
        // The reason has to come first, with the usage after it, so the start of the text is
        // compared and not just its presence.
        EXPECT_TRUE(result.err.startsWith(QString::fromUtf8(c.reason))) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(QStringLiteral("Uso: ")) &&
                    result.err.contains(QString::fromUtf8(c.usage)))
            << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    }
    EXPECT_FALSE(QFile::exists(target));
}

// --force replaces a regular file only: a device, a FIFO, a folder or a symbolic link is named and left
// as it is (as root on a device, a replacement would take the system's device).
TEST_F(Program, ForceReplacesOnlyARegularFile)
{
    const QString target = path("alvo.db");
    // The link below points to this file, so a write that went through the link would change this
    // content.
    writeFile(target, "conteudo");
    const QString fifo = path("fila");
    // Opening a FIFO normally blocks until another process opens its other end, so the program has
    // to recognise it without a plain open, or the run would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString link = path("link.db");
    ASSERT_TRUE(QFile::link(target, link));
    const QString dangling = path("solto.db");
    // A link to nothing looks like a free path to a test that follows links. The program must see
    // the link itself and must not create ninguem.db through it.
    ASSERT_TRUE(QFile::link(path("ninguem.db"), dangling));
    const QString folderPath = path("pasta.db");
    ASSERT_TRUE(QDir().mkdir(folderPath));
    struct Case
    {
        QString path;
        const char *kind;
    };
    std::vector<Case> cases = {{fifo, "um FIFO (pipe com nome)"},
                               {link, "um link simbólico"},
                               {dangling, "um link simbólico"},
                               {folderPath, "uma pasta"}};
    // A device node of its own (the null device's numbers), where the user may make one.
    const QString device = path("dispositivo");
    // Making a device node takes privileges that a normal user lacks; where it is refused, the
    // case is left out and the others still run.
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0644, makedev(1, 3)) == 0)
        cases.push_back({device, "um dispositivo"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        struct stat before
        {
        };
        // lstat describes the link itself, where stat would describe its target and fail on the
        // dangling one.
        ASSERT_EQ(::lstat(QFile::encodeName(c.path).constData(), &before), 0);
        const Result result =
            run({QStringLiteral("create"), QStringLiteral("--path"), c.path, QStringLiteral("--orders"),
                 QStringLiteral("0"), QStringLiteral("--force")});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(
            result.err.contains(QStringLiteral("O caminho %1 é %2, não um arquivo comum, e foi deixado como "
                                               "está.")
                                    .arg(c.path, QString::fromUtf8(c.kind))))
            << result.err.toStdString();
        struct stat after
        {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(c.path).constData(), &after), 0);
        // A replacement put in place of the path would have another inode number, and a changed
        // type or permission would show in the mode.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
    EXPECT_EQ(readFile(target), QByteArray("conteudo"));
    EXPECT_FALSE(QFile::exists(path("ninguem.db")));
    // A regular file is still replaced.
    const Result replaced = run({QStringLiteral("create"), QStringLiteral("--path"), target,
                                 QStringLiteral("--orders"), QStringLiteral("0"), QStringLiteral("--force")});
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
}

TEST_F(Program, CreateRemovesWhatKilledRunsLeftAndSaysSo)
{
    struct Leftover
    {
        const char *name;
        bool removed;
    };
    // What goes is a dot, the target's file name, a dot, six letters or digits and .tmp,
    // optionally with -journal, -wal or -shm. The false rows break this in one place: no six
    // characters, something after the ending, no leading dot or another database's name. The last
    // one fits the pattern but is locked.
    const Leftover files[] = {
        {".suite.db.a1B2c3.tmp", true},
        {".suite.db.a1B2c3.tmp-journal", true},
        {".suite.db.Zz9Yy8.tmp", true},
        {".suite.db.Zz9Yy8.tmp-wal", true},
        {".suite.db.Zz9Yy8.tmp-shm", true},
        {".suite.db.Qq1Ww2.tmp-journal", true}, // its temporary file is already gone
        {".suite.db.tmp", false},
        {".suite.db.a1B2c3.tmp.bak", false},
        {"suite.db.a1B2c3.tmp", false},
        {".outro.db.a1B2c3.tmp", false},
        {".suite.db.a1B2c3.tmp-wal.old", false},
        {".suite.db.Lk0Lk0.tmp", false}, // a create() that is still running holds it
    };
    for (const Leftover &file : files)
        writeFile(path(file.name), "x");
    // The lock lasts as long as this object keeps the file open, which is through both runs below.
    // The child opens the file separately, so its own attempt at the lock is refused.
    QFile running(path(".suite.db.Lk0Lk0.tmp"));
    ASSERT_TRUE(running.open(QIODevice::ReadWrite));
    ASSERT_EQ(::flock(running.handle(), LOCK_EX | LOCK_NB), 0);

    const Result created = run({QStringLiteral("create"), QStringLiteral("--path"), path(),
                                QStringLiteral("--orders"), QStringLiteral("5")});
    EXPECT_EQ(created.exitCode, 0) << created.err.toStdString();
    const QStringList lines = created.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line for the removal and one for the new database, in that order.
    ASSERT_EQ(lines.size(), 2) << created.out.toStdString();
    EXPECT_TRUE(
        lines[0].startsWith(QString::fromUtf8("Arquivos temporários de execuções interrompidas removidos")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Banco de dados criado")));
    for (const Leftover &file : files) {
        SCOPED_TRACE(file.name);
        // A file must exist exactly when it is not marked as removed, hence the inequality.
        EXPECT_NE(QFile::exists(path(file.name)), file.removed);
        // The blank before and the comma or full stop after make this a match of the whole name.
        // Without them .suite.db.a1B2c3.tmp would also be found inside its -journal entry, and the
        // kept suite.db.a1B2c3.tmp inside the removed name with the dot.
        const QString listed = QLatin1Char(' ') + QLatin1String(file.name);
        EXPECT_EQ(lines[0].contains(listed + QLatin1Char(',')) ||
                      lines[0].endsWith(listed + QLatin1Char('.')),
                  file.removed);
    }
    EXPECT_TRUE(QFile::exists(path()));

    // Nothing left over: nothing said.
    const Result again = run({QStringLiteral("create"), QStringLiteral("--path"), path("terceiro.db"),
                              QStringLiteral("--orders"), QStringLiteral("5")});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    // The files kept above are still in the folder, but they belong to other database names, so
    // this run prints its success line alone.
    EXPECT_EQ(again.out.count(QLatin1Char('\n')), 1) << again.out.toStdString();
}

TEST_F(Program, CheckFailsOnPagesOverwrittenWithGarbage)
{
    create(path(), DemoOptions{30, 2}, false);
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 pageSize = 4096;
    const qint64 pages = file.size() / pageSize;
    // With at least 41 pages, (pages - 1) / 20 below is 2 or more, so the generator always gets a
    // positive bound.
    ASSERT_GT(pages, 40);
    // Twenty pages past the header page, spread over the file, as a disk fault would leave them.
    QRandomGenerator generator(12);
    for (int i = 0; i < 20; ++i) {
        // Cuts the pages after the first into twenty stretches and picks one page in each. With
        // 101 pages, i = 0 gives a page from 1 to 5 and i = 19 one from 96 to 100, so no page is
        // hit twice, page 0 stays whole and the file does not grow.
        const qint64 page = 1 + (pages - 1) * i / 20 + generator.bounded(qint64((pages - 1) / 20));
        QByteArray garbage(int(pageSize), '\0');
        for (char &b : garbage)
            b = char(generator.bounded(256));
        ASSERT_TRUE(file.seek(page * pageSize));
        ASSERT_EQ(file.write(garbage), pageSize);
    }
    // QFile buffers what is written; closing hands it to the system before the child process reads
    // the file.
    file.close();

    const Result checked = run({QStringLiteral("check"), QStringLiteral("--path"), path()});
    EXPECT_EQ(checked.exitCode, 1) << checked.out.toStdString();
    // No summary may be printed for a damaged file, so standard output stays empty.
    EXPECT_TRUE(checked.out.isEmpty()) << checked.out.toStdString();
    // With its header page intact the file still passes for a database, so the message is about
    // damage and differs from the one for random bytes.
    EXPECT_TRUE(checked.err.contains(QString::fromUtf8("está danificado"))) << checked.err.toStdString();
}

} // namespace
