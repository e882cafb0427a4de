// A program of the suite started by a test through QProcess, with the suite's environment, ends as it
// would from a shell: in the sanitizer build its leak check at exit neither crashes on a thread block
// the runtime would misread nor stops finding leaks.
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct Outcome
{
    int exitCode;
    QString out, err;
};

Outcome runProbe(const QStringList &extra = {})
{
    QProcess probe;
    probe.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    probe.start(QStringLiteral(PROBE_PROGRAM), QStringList{QStringLiteral(PROBE_MODULE)} + extra);
    EXPECT_TRUE(probe.waitForFinished(300000));
    return {probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1,
            QString::fromLocal8Bit(probe.readAllStandardOutput()),
            QString::fromLocal8Bit(probe.readAllStandardError())};
}

} // namespace

#ifndef __SANITIZE_ADDRESS__
#define SKIP_UNLESS_SANITIZED() GTEST_SKIP() << "not the sanitizer build"
#else
#define SKIP_UNLESS_SANITIZED()
#endif

TEST(SanitizedChild, ALeakCheckOnAThreadBlockAtTheMisreadPlaceEndsCleanly)
{
    SKIP_UNLESS_SANITIZED();
    const Outcome r = runProbe();
    EXPECT_EQ(r.out, QStringLiteral("found\n")) << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("LeakSanitizer has encountered a fatal error")))
        << r.err.toStdString();
}

TEST(SanitizedChild, TheLeakCheckStillReportsALeak)
{
    SKIP_UNLESS_SANITIZED();
    const Outcome r = runProbe({QStringLiteral("--leak")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("77 byte(s) leaked"))) << r.err.toStdString();
}
