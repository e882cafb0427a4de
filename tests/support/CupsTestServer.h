#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <memory>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

// A throw-away print server (CUPS) for one test program: its configuration, spool and logs in a
// temporary folder, listening on 127.0.0.1 on a free port of its own, with the queue "Oficina" (the
// default) whose device writes each job's document into jobs/ as JOB.pdf with JOB.txt beside it
// (scripts/cups-test-server.sh writes the configuration). The environment of this process points at
// it (CUPS_SERVER, IPP_PORT), so Qt's printing, the library and the programs the test starts use it
// and never the machine's own server. It ends with the test program, also when that is killed.
// available() is false, with a reason, where CUPS is not installed.
class CupsTestServer
{
public:
    CupsTestServer()
    {
        if (!installed()) {
            m_reason = QStringLiteral("CUPS is not installed (no /usr/sbin/cupsd)");
            return;
        }
        m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/cupstest-XXXXXX"));
        if (!m_folder->isValid()) {
            m_reason = QStringLiteral("no temporary folder");
            return;
        }
        // A port found free may be taken by another test's server before this one binds it: then
        // another port.
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_port = freePort();
            if (!run(QStringLiteral("bash"),
                     {QStringLiteral(CUPS_TEST_SERVER_SCRIPT), QStringLiteral("config"), m_folder->path(),
                      QString::number(m_port)})) {
                m_reason = QStringLiteral("cannot write the configuration: ") + m_output;
                return;
            }
            qputenv("CUPS_SERVER", address().toUtf8());
            qputenv("IPP_PORT", QByteArray::number(m_port));
            if (start()) break;
        }
        // The user's own default printer would win over the server's.
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
        if (!running()) return;
        m_reason.clear();
        if (!addQueue(QStringLiteral("Oficina")) ||
            !lp(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("Oficina")}))
            m_reason = QStringLiteral("cannot add the queue: ") + m_output;
    }

    ~CupsTestServer() { stop(); }

    static bool installed() { return QFileInfo(QStringLiteral("/usr/sbin/cupsd")).isExecutable(); }
    bool available() const { return m_reason.isEmpty() && running(); }
    const QString &reason() const { return m_reason; }
    bool running() const { return m_process && m_process->state() == QProcess::Running; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString jobsFolder() const { return m_folder->filePath(QStringLiteral("jobs")); }
    const QString &output() const { return m_output; }

    // Starts the server (again, with the queues it had); false, with the reason, when it does not
    // answer within two minutes.
    bool start()
    {
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        // The server goes with the test program, however that ends.
        m_process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process->start(QStringLiteral("/usr/sbin/cupsd"),
                         {QStringLiteral("-f"), QStringLiteral("-c"),
                          m_folder->filePath(QStringLiteral("cupsd.conf")), QStringLiteral("-s"),
                          m_folder->filePath(QStringLiteral("cups-files.conf"))});
        if (!m_process->waitForStarted(60000)) {
            m_reason = QStringLiteral("cupsd did not start");
            return false;
        }
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 120000) {
            if (m_process->state() != QProcess::Running) break;
            if (lp(QStringLiteral("lpstat"), {QStringLiteral("-r")}) &&
                m_output.contains(QLatin1String("is running")))
                return true;
            QThread::msleep(100);
        }
        m_reason =
            QStringLiteral("cupsd does not answer: ") + QString::fromLocal8Bit(m_process->readAll()) + log();
        return false;
    }

    void stop()
    {
        if (!running()) return;
        m_process->terminate();
        if (!m_process->waitForFinished(60000)) m_process->kill();
        m_process->waitForFinished(10000);
    }

    // A queue that writes its jobs into jobsFolder().
    bool addQueue(const QString &name)
    {
        return lp(QStringLiteral("lpadmin"),
                  {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                   QStringLiteral("pdffile:") + jobsFolder()});
    }

    // Runs a client command of CUPS (lpadmin, cupsreject, cupsdisable, lpstat...) on this server.
    bool lp(const QString &program, const QStringList &arguments)
    {
        const QString path = QFileInfo::exists(QStringLiteral("/usr/sbin/") + program)
                                 ? QStringLiteral("/usr/sbin/") + program
                                 : QStringLiteral("/usr/bin/") + program;
        return run(path, QStringList{QStringLiteral("-h"), address()} + arguments);
    }

    // The document of job `id` as the queue wrote it, once it is there (empty after two minutes).
    QString waitForJob(int id) const
    {
        const QString pdf = QDir(jobsFolder()).filePath(QStringLiteral("%1.pdf").arg(id));
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(pdf)) {
            if (waited.elapsed() > 120000) return {};
            QCoreApplication::processEvents();
            QThread::msleep(50);
        }
        return pdf;
    }

    // What job `id` said of itself to the queue: title, user, copies, options.
    QMap<QString, QString> jobInfo(int id) const
    {
        QMap<QString, QString> info;
        QFile file(QDir(jobsFolder()).filePath(QStringLiteral("%1.txt").arg(id)));
        if (!file.open(QIODevice::ReadOnly)) return info;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const qsizetype at = line.indexOf('=');
            if (at > 0) info.insert(QString::fromUtf8(line.left(at)), QString::fromUtf8(line.mid(at + 1)));
        }
        return info;
    }

    // The newest job once the queues have written more than `before` documents: its number (0 after
    // two minutes).
    int waitForJobAfter(int before) const
    {
        QElapsedTimer waited;
        waited.start();
        while (jobCount() <= before) {
            if (waited.elapsed() > 120000) return 0;
            QCoreApplication::processEvents();
            QThread::msleep(50);
        }
        int newest = 0;
        for (const QString &name : QDir(jobsFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files))
            newest = std::max(newest, name.section(QLatin1Char('.'), 0, 0).toInt());
        return newest;
    }

    // The jobs the server has taken so far, in any state (printed, waiting, cancelled); -1 when it
    // does not answer.
    int jobsKnown()
    {
        if (!lp(QStringLiteral("lpstat"),
                {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")}))
            return -1;
        return int(m_output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
    }

    // The documents the queues wrote so far.
    int jobCount() const
    {
        return int(QDir(jobsFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
    }

    QString log() const
    {
        QFile file(m_folder->filePath(QStringLiteral("log/error_log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

private:
    static int freePort()
    {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        int port = 0;
        if (::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
            ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::close(socket);
        return port;
    }

    bool run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        // Bounded: a server that does not answer fails the test instead of hanging it.
        const bool finished = process.waitForFinished(120000);
        m_output = QString::fromLocal8Bit(process.readAll());
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QProcess> m_process;
    QString m_reason;
    QString m_output;
    int m_port = 0;
};

} // namespace test
