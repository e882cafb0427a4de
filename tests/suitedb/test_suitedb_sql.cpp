// `suitedb sql` answers Oracle-dialect statements on a demo database.
#include "suitedb/SuiteDb.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Outcome
{
    int exitCode;
    QString out;
    QString err;
};

Outcome suitedbSql(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(SUITEDB_PROGRAM), QStringList{QStringLiteral("sql")} + arguments);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QByteArray digest(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class SqlCommand : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        path = dir->filePath(QStringLiteral("demo.db"));
        suitedb::create(path, suitedb::DemoOptions{30, 3}, false);
    }
    static void TearDownTestSuite() { delete dir; }
    static inline QTemporaryDir *dir = nullptr;
    static inline QString path;
};

} // namespace

TEST_F(SqlCommand, PrintsColumnsAndRowsAsPlainText)
{
    const Outcome r = suitedbSql({QStringLiteral("--path"), path, QStringLiteral("--param"), QStringLiteral("c=1"),
                              QStringLiteral("SELECT e.codigo_empresa, NULL vazio, 2.5 meio, TO_DATE('15/12/2026 10:30:00', "
                                             "'DD/MM/YYYY HH24:MI:SS') quando FROM kelvo_fis.empresa e "
                                             "WHERE e.codigo_empresa = :c")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("CODIGO_EMPRESA\tVAZIO\tMEIO\tQUANDO\n1\t\t2.5\t15/12/2026 10:30:00\n"));
}

TEST_F(SqlCommand, SessionUserAndCompanyAreThoseAsked)
{
    const Outcome r = suitedbSql({QStringLiteral("--path"), path, QStringLiteral("--user"), QStringLiteral("consulta"),
                              QStringLiteral("--company"), QStringLiteral("2"),
                              QStringLiteral("SELECT USER u, KELVO.PKG_KELVO.GET_EMPRESA e, "
                                             "NVL(kelvo.pkg_kelvo.get_NO_INSERT, 0) i FROM DUAL")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("U\tE\tI\nCONSULTA\t2\t1\n"));
}

TEST_F(SqlCommand, DmlPrintsNothingAndErrorsExitOne)
{
    const Outcome dml = suitedbSql({QStringLiteral("--path"), path,
                                QStringLiteral("DELETE kelvo_fro.tipo_manutencao WHERE 1 = 0")});
    EXPECT_EQ(dml.exitCode, 0);
    EXPECT_TRUE(dml.out.isEmpty());

    const Outcome bad = suitedbSql({QStringLiteral("--path"), path, QStringLiteral("SELECT nada FROM dual")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_TRUE(bad.err.contains(QStringLiteral("nada"))) << bad.err.toStdString();
}

TEST_F(SqlCommand, MissingOrDamagedFileIsRefusedAndLeftUntouched)
{
    const Outcome missing = suitedbSql({QStringLiteral("--path"), dir->filePath(QStringLiteral("nao-existe.db")),
                                    QStringLiteral("SELECT 1 x FROM dual")});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_FALSE(missing.err.isEmpty());
    EXPECT_FALSE(QFile::exists(dir->filePath(QStringLiteral("nao-existe.db"))));

    const QString junk = dir->filePath(QStringLiteral("lixo.db"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, '\x5a'));
    f.close();
    const QByteArray before = digest(junk);
    const Outcome damaged = suitedbSql({QStringLiteral("--path"), junk, QStringLiteral("SELECT 1 x FROM dual")});
    EXPECT_NE(damaged.exitCode, 0);
    EXPECT_FALSE(damaged.err.isEmpty());
    EXPECT_EQ(digest(junk), before);
}
