#pragma once

#include <memory>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <unistd.h>

namespace test {

// A throw-away PostgreSQL server for one test program: a new cluster in a temporary folder, reached
// only through a Unix socket in that folder, stopped and removed at the end. PostgreSQL refuses to run
// as root, so as root the server runs as the `postgres` user. available() is false, with a reason, where
// PostgreSQL is not installed.
class PgTestServer
{
public:
    PgTestServer()
    {
        const QString bin = binFolder();
        if (bin.isEmpty()) {
            m_reason = QStringLiteral("PostgreSQL is not installed (no initdb under /usr/lib/postgresql)");
            return;
        }
        m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pgtest-XXXXXX"));
        if (!m_folder->isValid()) {
            m_reason = QStringLiteral("no temporary folder");
            return;
        }
        m_root = getuid() == 0;
        if (m_root &&
            !runAs(QStringLiteral("chown"), {QStringLiteral("postgres"), m_folder->path()}, false)) {
            m_reason = QStringLiteral("cannot give the temporary folder to the postgres user");
            return;
        }
        const QString data = m_folder->filePath(QStringLiteral("data"));
        if (!runAs(bin + QStringLiteral("/initdb"),
                   {QStringLiteral("-D"), data, QStringLiteral("-A"), QStringLiteral("trust"),
                    QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-E"),
                    QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")},
                   m_root)) {
            m_reason = QStringLiteral("initdb failed: ") + m_output;
            return;
        }
        m_bin = bin;
        if (!start()) {
            m_reason = QStringLiteral("pg_ctl start failed: ") + m_output;
            return;
        }
    }

    // The server goes as an administrator or a power cut takes it (fast: its sessions are ended), and
    // comes back; false (with the message in output()) when pg_ctl failed.
    bool stop() { return control(QStringLiteral("stop"), false); }
    bool start() { return control(QStringLiteral("start"), true); }
    bool restart() { return control(QStringLiteral("restart"), true); }
    // The server's main process (postmaster), 0 when it is not running.
    qint64 postmasterPid() const
    {
        QFile file(m_folder->filePath(QStringLiteral("data/postmaster.pid")));
        return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed().toLongLong() : 0;
    }

    ~PgTestServer()
    {
        if (m_running)
            runAs(m_bin + QStringLiteral("/pg_ctl"),
                  {QStringLiteral("-D"), m_folder->filePath(QStringLiteral("data")), QStringLiteral("-m"),
                   QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
                  m_root);
    }

    bool available() const { return m_running; }
    // Whether PostgreSQL is installed here at all (tests are skipped only where it is not).
    static bool installed() { return !binFolder().isEmpty(); }
    const QString &reason() const { return m_reason; }

    // libpq connection string for a database of this server.
    QString conninfo(const QString &database = QStringLiteral("postgres")) const
    {
        return QStringLiteral("host=%1 port=5432 user=postgres dbname=%2").arg(m_folder->path(), database);
    }

    // Creates an empty database; false (with the message in output()) when the server refused.
    bool createDatabase(const QString &name)
    {
        return runAs(m_bin + QStringLiteral("/createdb"),
                     {QStringLiteral("-h"), m_folder->path(), QStringLiteral("-p"), QStringLiteral("5432"),
                      QStringLiteral("-U"), QStringLiteral("postgres"), name},
                     false);
    }
    const QString &output() const { return m_output; }

private:
    bool control(const QString &action, bool running)
    {
        const QString options = QStringLiteral("-k %1 -p 5432 -c listen_addresses='' -c fsync=off "
                                               "-c full_page_writes=off -c max_connections=40")
                                    .arg(m_folder->path());
        QStringList arguments{QStringLiteral("-D"), m_folder->filePath(QStringLiteral("data")),
                              QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("120")};
        if (action != QLatin1String("stop"))
            arguments << QStringLiteral("-o") << options << QStringLiteral("-l")
                      << m_folder->filePath(QStringLiteral("server.log"));
        if (action != QLatin1String("start")) arguments << QStringLiteral("-m") << QStringLiteral("fast");
        const bool done = runAs(m_bin + QStringLiteral("/pg_ctl"), arguments << action, m_root);
        if (done) m_running = running;
        return done;
    }

    static QString binFolder()
    {
        const QDir versions(QStringLiteral("/usr/lib/postgresql"));
        QStringList entries = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
            const QString bin = versions.filePath(*it + QStringLiteral("/bin"));
            if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable()) return bin;
        }
        return {};
    }

    bool runAs(const QString &program, const QStringList &arguments, bool asPostgres)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(m_folder ? m_folder->path() : QDir::tempPath());
        if (asPostgres)
            process.start(
                QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} +
                    arguments);
        else
            process.start(program, arguments);
        // Bounded: a server that does not come up in time fails the test instead of hanging it.
        const bool finished = process.waitForFinished(180000);
        m_output = QString::fromLocal8Bit(process.readAll());
        return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_bin;
    QString m_reason;
    QString m_output;
    bool m_root = false;
    bool m_running = false;
};

} // namespace test
