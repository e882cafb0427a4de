// ordemservico-host: creates the demo database on first use, opens the workbench, saves a screenshot.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct Outcome
{
    int exitCode;
    QString err;
};

Outcome runHost(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess host;
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(HOST_PROGRAM), arguments);
    host.waitForFinished(120000);
    return {host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1,
            QString::fromLocal8Bit(host.readAllStandardError())};
}
} // namespace

TEST(Host, OpensTheWorkbenchOnANewDemoDatabaseAndSavesItsPicture)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("demo.db"));
    const QString png = dir.filePath(QStringLiteral("tela.png"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Outcome r = runHost({QStringLiteral("--db"), db, QStringLiteral("--screenshot"), png}, environment);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(db));
    const QImage picture(png);
    ASSERT_FALSE(picture.isNull()) << r.err.toStdString();
    EXPECT_GT(picture.width(), 200);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Tela exibida em"))) << r.err.toStdString();
}

TEST(Host, WithoutADisplaySaysHowToRunIt)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const Outcome r = runHost({}, environment);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("QT_QPA_PLATFORM=offscreen"))) << r.err.toStdString();
}
