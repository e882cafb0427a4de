// `suitedb sql` answers Oracle-dialect statements on a demo database.
#include "suitedb_support.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

// The fixture hands this text to the database's creation and the role test types it into its
// statements, so both must use the same value. It holds only letters and digits, so it can follow
// IDENTIFIED BY unquoted or sit inside a quoted literal without escaping.
const char kRolePassword[] = "R7E4O9Z4O8A9C8U4A4C7M5T8T4F6H";

struct Outcome
{
    int exitCode;
    QString out;
    QString err;
};

// asUser: run the program as that user id (a read-only file means nothing to root).
Outcome suitedbSql(const QStringList &arguments, int asUser = -1)
{
    QProcess process;
    // The modifier runs in the child between fork and exec, so only the child changes user and the
    // test keeps its own rights. With the default of -1 no modifier is set and the program runs as
    // the caller.
    if (asUser >= 0)
        process.setChildProcessModifier([asUser] {
            // The order matters: once setuid has given up root, the process may no longer change
            // its groups. A failed step ends the child with 127, which no test here expects, so
            // the program never runs with more rights than asked.
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(asUser)) != 0 || ::setuid(uid_t(asUser)) != 0)
                ::_exit(127);
        });
    process.start(QStringLiteral(SUITEDB_PROGRAM), QStringList{QStringLiteral("sql")} + arguments);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Compared before and after a run, the hash shows a changed byte even where the file's size stays
// the same.
QByteArray digest(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// One demo database is built for the whole suite and shared by its tests, so a test that writes
// must work on a copy or match no rows. Other files go into the same folder under names that
// differ from test to test.
class SqlCommand : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        path = dir->filePath(QStringLiteral("demo.db"));
        qputenv("KELVO_ROLE_PASSWORD", kRolePassword);
        suitedb::create(path, suitedb::DemoOptions{30, 3}, false);
        // The variable is set only around create(). Programs started later inherit this
        // environment and so do not receive the password through it.
        qunsetenv("KELVO_ROLE_PASSWORD");
    }
    static void TearDownTestSuite() { delete dir; }
    static inline QTemporaryDir *dir = nullptr;
    static inline QString path;
};

} // namespace

// Headings come out in upper case and fields are separated by tabs. The NULL is an empty field,
// which is why two tabs stand between 1 and 2.5.
TEST_F(SqlCommand, PrintsColumnsAndRowsAsPlainText)
{
    const Outcome r = suitedbSql(
        {QStringLiteral("--path"), path, QStringLiteral("--param"), QStringLiteral("c=1"),
         QStringLiteral("SELECT e.codigo_empresa, NULL vazio, 2.5 meio, TO_DATE('15/12/2026 10:30:00', "
                        "'DD/MM/YYYY HH24:MI:SS') quando FROM kelvo_fis.empresa e "
                        "WHERE e.codigo_empresa = :c")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("CODIGO_EMPRESA\tVAZIO\tMEIO\tQUANDO\n1\t\t2.5\t15/12/2026 10:30:00\n"));
}

// A parameter selected back is printed as what was given: a date as a date, not as the engine's
// day count; a number and a text as they are.
TEST_F(SqlCommand, ParametersSelectedBackKeepTheirKind)
{
    // Adding 1 to :d moves it by one day, from 15/12/2026 to 16/12/2026 at the same time, so the
    // parameter also counts as a date in arithmetic.
    const Outcome r =
        suitedbSql({QStringLiteral("--path"), path, QStringLiteral("--param"),
                    QStringLiteral("d=15/12/2026 10:30:00"), QStringLiteral("--param"),
                    QStringLiteral("n=42"), QStringLiteral("--param"), QStringLiteral("t=abc"),
                    QStringLiteral("SELECT :d quando, :n numero, :t texto, :d + 1 depois FROM DUAL")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(
        r.out,
        QStringLiteral("QUANDO\tNUMERO\tTEXTO\tDEPOIS\n15/12/2026 10:30:00\t42\tabc\t16/12/2026 10:30:00\n"));
}

// The user is given in lower case and comes back as CONSULTA. NVL would turn a null into 0, so the
// 1 in the last column must come from the package itself.
TEST_F(SqlCommand, SessionUserAndCompanyAreThoseAsked)
{
    const Outcome r =
        suitedbSql({QStringLiteral("--path"), path, QStringLiteral("--user"), QStringLiteral("consulta"),
                    QStringLiteral("--company"), QStringLiteral("2"),
                    QStringLiteral("SELECT USER u, KELVO.PKG_KELVO.GET_EMPRESA e, "
                                   "NVL(kelvo.pkg_kelvo.get_NO_INSERT, 0) i FROM DUAL")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("U\tE\tI\nCONSULTA\t2\t1\n"));
}

TEST_F(SqlCommand, DmlPrintsNothingAndErrorsExitOne)
{
    // The condition 1 = 0 matches no row, so the shared database keeps its contents for the other
    // tests.
    const Outcome dml = suitedbSql(
        {QStringLiteral("--path"), path, QStringLiteral("DELETE kelvo_fro.tipo_manutencao WHERE 1 = 0")});
    EXPECT_EQ(dml.exitCode, 0);
    EXPECT_TRUE(dml.out.isEmpty());

    const Outcome bad = suitedbSql({QStringLiteral("--path"), path, QStringLiteral("SELECT nada FROM dual")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_TRUE(bad.err.contains(QStringLiteral("nada"))) << bad.err.toStdString();
}

TEST_F(SqlCommand, MissingOrDamagedFileIsRefusedAndLeftUntouched)
{
    const Outcome missing =
        suitedbSql({QStringLiteral("--path"), dir->filePath(QStringLiteral("nao-existe.db")),
                    QStringLiteral("SELECT 1 x FROM dual")});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_FALSE(missing.err.isEmpty());
    EXPECT_FALSE(QFile::exists(dir->filePath(QStringLiteral("nao-existe.db"))));

    const QString junk = dir->filePath(QStringLiteral("lixo.db"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, '\x5a'));
    // Closing writes out what QFile still buffers. Without it the digest below could be taken of
    // an incomplete file.
    f.close();
    const QByteArray before = digest(junk);
    const Outcome damaged =
        suitedbSql({QStringLiteral("--path"), junk, QStringLiteral("SELECT 1 x FROM dual")});
    EXPECT_NE(damaged.exitCode, 0);
    EXPECT_FALSE(damaged.err.isEmpty());
    EXPECT_EQ(digest(junk), before);
}

TEST_F(SqlCommand, APathThatIsNotTheSuitesDatabaseIsNamedForWhatItIs)
{
    const QString empty = dir->filePath(QStringLiteral("vazio.db"));
    // Opening for writing is enough to create a file of zero bytes, and the temporary QFile closes
    // it at the end of the statement. The size check at the end of the test shows that the program
    // wrote nothing into it.
    QFile(empty).open(QIODevice::WriteOnly);
    const QString foreign = dir->filePath(QStringLiteral("outro.db"));
    {
        // The inner scope releases this handle before the program opens the same file.
        const suitedb::Handle other = suitedb::test::openFile(foreign);
        suitedb::test::rows(other.get(), QStringLiteral("CREATE TABLE t(x)"));
    }
    const QString junk = dir->filePath(QStringLiteral("lixo2.db"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, '\x5a'));
    }
    // A read-only copy of the database in a read-only folder; a user other than root finds it so.
    const QString lockedFolder = dir->filePath(QStringLiteral("protegida"));
    const QString locked = lockedFolder + QStringLiteral("/demo.db");
    ASSERT_TRUE(QDir().mkdir(lockedFolder));
    ASSERT_TRUE(QFile::copy(path, locked));
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    // The execute bits let a user reach the file inside the folder. Without write permission on
    // the folder, nothing can be created beside the database.
    const auto traversable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(locked, readOnly));
    ASSERT_TRUE(QFile::setPermissions(lockedFolder, readOnly | traversable));
    // QTemporaryDir gives access to its owner alone, so another user could not reach the copy
    // until others may read and enter the parent folder.
    QFile::setPermissions(dir->path(), QFile::permissions(dir->path()) | QFile::ReadOther | QFile::ExeOther);
    // Root ignores permission bits, so under root the program runs as another user. Otherwise -1
    // keeps the current user, for whom the read-only bits already count.
    const int user = ::geteuid() == 0 ? 65534 : -1; // nobody

    struct Case
    {
        QString path;
        int user;
        const char *message;
    };
    // The empty file and the foreign database share one message, since neither holds the suite's
    // data, while the junk file is reported as invalid or damaged.
    const Case cases[] = {
        {dir->path(), -1, "é uma pasta, não um arquivo"},
        {dir->filePath(QStringLiteral("nao-existe.db")), -1, "não existe"},
        {empty, -1, "não contém o banco de dados da suíte"},
        {foreign, -1, "não contém o banco de dados da suíte"},
        {junk, -1, "não é um banco de dados válido ou está danificado"},
        {locked, user, "são somente leitura"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Outcome r =
            suitedbSql({QStringLiteral("--path"), c.path, QStringLiteral("SELECT 1 x FROM dual")}, c.user);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    // The owner needs write permission on the folder again, or the temporary directory could not
    // delete the copy inside it when the suite ends.
    QFile::setPermissions(lockedFolder, readOnly | traversable | QFile::WriteOwner);
}

// A database file the user may read but not write, in a folder where the engine keeps its log: a
// change is refused with one Portuguese sentence that names the file, not the engine's words.
TEST_F(SqlCommand, AChangeToAReadOnlyFileSaysSoInPortuguese)
{
    const QString folder = dir->filePath(QStringLiteral("aberta"));
    const QString readOnly = folder + QStringLiteral("/demo.db");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::copy(path, readOnly));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Here the folder is writable for others too, so the refusal comes from the file's own
    // permissions and not from the folder, unlike the locked copy in the previous test.
    QFile::setPermissions(folder, QFile::permissions(folder) | QFile::WriteOther | QFile::ReadOther |
                                      QFile::ExeOther | QFile::WriteGroup);
    QFile::setPermissions(dir->path(), QFile::permissions(dir->path()) | QFile::ReadOther | QFile::ExeOther);
    const QByteArray before = digest(readOnly);
    const int user = ::geteuid() == 0 ? 65534 : -1; // nobody
    const Outcome r = suitedbSql({QStringLiteral("--path"), readOnly,
                                  QStringLiteral("UPDATE kelvo_fro.tipo_manutencao SET descricao = 'X'")},
                                 user);
    EXPECT_EQ(r.exitCode, 1);
    // The message carries the canonical path, so the expected text is resolved the same way.
    // Otherwise a symbolic link in the temporary path would make the two differ.
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("O banco de dados %1 é somente leitura e nada foi gravado nele.")
                           .arg(QFileInfo(readOnly).canonicalFilePath())))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("readonly"))) << r.err.toStdString();
    EXPECT_EQ(digest(readOnly), before);
}

TEST_F(SqlCommand, ARolePasswordIsNeverPrinted)
{
    struct Case
    {
        QString statement;
        int exitCode;
    };
    const QString right = QLatin1String(kRolePassword);
    // The statements vary case, quoting, line breaks and comments, so hiding the password cannot
    // depend on one spelling. The wrong password is the right one with an X added, so echoing it
    // would still be caught by the search for the right one. The last case passes it as a function
    // argument instead.
    const Case cases[] = {
        {QStringLiteral("SET ROLE KELVO_USER IDENTIFIED BY ") + right, 0},
        {QStringLiteral("set role \"KELVO_USER\"\n identified /* senha */ by ") + right, 0},
        {QStringLiteral("SET ROLE KELVO_USER IDENTIFIED BY ") + right + QLatin1Char('X'), 1},
        {QStringLiteral("SET ROLE \"KELVO'USER\" IDENTIFIED BY ") + right, 1},
        {QStringLiteral("SELECT ora_set_role('KELVO_USER', '") + right + QStringLiteral("') FROM dual"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statement.toStdString());
        const Outcome r = suitedbSql({QStringLiteral("--path"), path, c.statement});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains(right)) << r.out.toStdString();
        EXPECT_FALSE(r.err.contains(right)) << r.err.toStdString();
        // A refused statement must still explain itself with an ORA- error, so silence does not
        // pass as keeping the password hidden.
        if (c.exitCode == 1) {
            EXPECT_TRUE(r.err.startsWith(QLatin1String("ORA-"))) << r.err.toStdString();
        }
    }
}
