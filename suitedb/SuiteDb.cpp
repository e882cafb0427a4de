#include "suitedb/SuiteDb.h"

#include "platform/db/Error.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/db/sqlite/SqliteSession.h"
#include "suitedb/Routines.h"
#include "suitedb/Schema.h"

#include <algorithm>
#include <cstdio>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace suitedb {

void SqliteCloser::operator()(sqlite3 *db) const
{
    db::sqlite::finalizeRoutineStatements(db);
    sqlite3_close_v2(db); // the session goes with it
}

namespace {

db::Error fileError(const QString &message)
{
    return db::Error(message, {}, db::Error::Kind::Connection);
}

void removeSideFiles(const QString &path)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// The temporary files of create() for a target: ".NAME.XXXXXX.tmp" and the engine's side files.
QString temporaryTemplate(const QString &fileName)
{
    return QStringLiteral(".%1.XXXXXX.tmp").arg(fileName);
}

// A create() that is running holds this lock on its temporary file, so that another one for the
// same target leaves the file alone.
bool lockExclusively(int descriptor)
{
    return descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
}

// Removes what killed runs of create() for this target left behind: temporary files that no
// running create() holds, with their side files. Returns the names removed.
QStringList removeLeftovers(const QDir &folder, const QString &fileName)
{
    const QRegularExpression ours(QStringLiteral("^\\.%1\\.[A-Za-z0-9]{6}\\.tmp(-journal|-wal|-shm)?$")
                                      .arg(QRegularExpression::escape(fileName)));
    const QStringList candidates = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QStringList removed;
    for (const QString &name : candidates) {
        const QRegularExpressionMatch match = ours.match(name);
        if (!match.hasMatch() || !match.captured(1).isEmpty()) continue;
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly) || !lockExclusively(file.handle())) continue; // in use
        for (const char *suffix : {"-journal", "-wal", "-shm"}) {
            const QString side = name + QLatin1String(suffix);
            if (candidates.contains(side) && QFile::remove(folder.filePath(side))) removed << side;
        }
        if (QFile::remove(file.fileName())) removed << name;
    }
    // Side files whose temporary file is gone.
    for (const QString &name : candidates) {
        const QRegularExpressionMatch match = ours.match(name);
        if (!match.hasMatch() || match.captured(1).isEmpty() || removed.contains(name)) continue;
        const QString main = name.left(name.size() - match.captured(1).size());
        if (!QFile::exists(folder.filePath(main)) && QFile::remove(folder.filePath(name))) removed << name;
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

// Whether another connection, of any process, has the database open: the engine's own locks tell.
// In the exclusive locking mode the first transaction takes the file's exclusive lock, which a
// shared lock of another connection refuses; in write-ahead-log mode (the suite's) every connection
// holds one for as long as it is open. A file that is no database is nobody's.
bool heldByAnotherConnection(const QString &path)
{
    sqlite3 *raw = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    Handle db(raw);
    if (opened != SQLITE_OK) return false;
    sqlite3_busy_timeout(db.get(), 0);
    const int rc = sqlite3_exec(db.get(), "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; ROLLBACK;",
                                nullptr, nullptr, nullptr);
    const int code = rc & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

void refuseWhileInUse(const QString &path)
{
    if (heldByAnotherConnection(path))
        throw db::Error(
            QStringLiteral("O arquivo %1 está aberto por outra conexão (uma estação de trabalho ou "
                           "outro programa) e não foi substituído. Feche-a e tente novamente.")
                .arg(path),
            {}, db::Error::Kind::Busy);
}

// What stands at `path` when it is no regular file (a link is not followed: replacing it would
// replace the link, and reading through it might reach a device); empty for a regular file or none.
QString nonRegularKind(const QString &path)
{
    struct stat status
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return {};
    if (S_ISREG(status.st_mode)) return {};
    if (S_ISLNK(status.st_mode)) return QStringLiteral("um link simbólico");
    if (S_ISDIR(status.st_mode)) return QStringLiteral("uma pasta");
    if (S_ISFIFO(status.st_mode)) return QStringLiteral("um FIFO (pipe com nome)");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return QStringLiteral("um dispositivo");
    if (S_ISSOCK(status.st_mode)) return QStringLiteral("um socket");
    return QStringLiteral("um arquivo especial");
}

} // namespace

DemoSummary create(const QString &path, const DemoOptions &options, bool overwrite,
                   QStringList *removedLeftovers)
{
    if (path.trimmed().isEmpty())
        throw fileError(QStringLiteral("Informe o caminho do arquivo do banco de dados."));
    const QFileInfo target(path);
    // Only a regular file is ever replaced, with --force too: anything else is named and left alone.
    if (const QString kind = nonRegularKind(path); !kind.isEmpty())
        throw fileError(QStringLiteral("O caminho %1 é %2, não um arquivo comum, e foi deixado como está.")
                            .arg(path, kind));
    if (target.exists() && !overwrite)
        throw fileError(QStringLiteral("O arquivo %1 já existe e não foi alterado.").arg(path));
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        throw fileError(
            QStringLiteral("A pasta %1 não existe.").arg(QDir::toNativeSeparators(folder.path())));

    // A workstation that has the file open would go on working in the replaced file, unseen.
    if (target.exists()) refuseWhileInUse(path);

    const QStringList leftovers = removeLeftovers(folder, target.fileName());
    if (removedLeftovers) *removedLeftovers = leftovers;

    // Written beside the target so that the final rename stays on one file system. The file stays
    // open and locked until the end: the mark of a create() that is still running.
    QTemporaryFile temporary(folder.filePath(temporaryTemplate(target.fileName())));
    if (!temporary.open())
        throw fileError(QStringLiteral("Não foi possível criar um arquivo na pasta %1: %2")
                            .arg(QDir::toNativeSeparators(folder.path()), temporary.errorString()));
    lockExclusively(temporary.handle());
    const QString temporaryPath = temporary.fileName();

    DemoSummary summary;
    try {
        sqlite3 *raw = nullptr;
        const int rc =
            sqlite3_open_v2(temporaryPath.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        Handle db(raw);
        if (rc != SQLITE_OK)
            throw fileError(QStringLiteral("Não foi possível criar o banco de dados: %1")
                                .arg(QString::fromUtf8(raw ? sqlite3_errmsg(raw) : "sem memória")));
        registerRoutines(db.get());
        createSchema(db.get());
        // The role password is a deployment setting, taken from the environment only here.
        const QString rolePassword = qEnvironmentVariable("KELVO_ROLE_PASSWORD");
        if (!rolePassword.isEmpty()) setRolePassword(db.get(), QString::fromLatin1(kRoleName), rolePassword);
        summary = generateDemo(db.get(), options);
        exec(db.get(), "PRAGMA journal_mode = WAL;");
        db::sqlite::finalizeRoutineStatements(db.get());
        if (sqlite3_close(db.release()) != SQLITE_OK)
            throw fileError(QStringLiteral("Não foi possível concluir a gravação do banco de dados."));
    } catch (...) {
        removeSideFiles(temporaryPath);
        throw; // the temporary file goes with its QTemporaryFile
    }

    // Once more at the end: the generation takes a while.
    if (QFileInfo::exists(path)) refuseWhileInUse(path);
    removeSideFiles(path); // an old write-ahead log must not be replayed into the new file
    if (std::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(path).constData()) != 0)
        throw fileError(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(path));
    temporary.setAutoRemove(false);
    return summary;
}

Handle open(const QString &path, const QString &user)
{
    const QFileInfo info(path);
    if (path.trimmed().isEmpty())
        throw fileError(QStringLiteral("Informe o caminho do arquivo do banco de dados."));
    if (!info.exists()) throw fileError(QStringLiteral("O arquivo %1 não existe.").arg(path));
    if (info.isDir()) throw fileError(QStringLiteral("O caminho %1 é uma pasta, não um arquivo.").arg(path));
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    Handle db(raw);
    if (rc != SQLITE_OK)
        throw fileError(
            db::sqlite::unreadableFileMessage(path, raw ? sqlite3_extended_errcode(raw) : rc,
                                              QString::fromUtf8(raw ? sqlite3_errmsg(raw) : "sem memória")));
    sqlite3_busy_timeout(db.get(), db::sqlite::kBusyTimeoutMs);
    // Reading the schema proves the file is a database; the order table proves it is the suite's.
    sqlite3_stmt *stmt = nullptr;
    const int prepared = sqlite3_prepare_v2(
        db.get(),
        "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'kelvo_fro__ordem_servico'", -1,
        &stmt, nullptr);
    const int stepped = prepared == SQLITE_OK ? sqlite3_step(stmt) : prepared;
    const bool suite = stepped == SQLITE_ROW && sqlite3_column_int(stmt, 0) == 1;
    sqlite3_finalize(stmt);
    if (stepped != SQLITE_ROW)
        throw fileError(db::sqlite::unreadableFileMessage(path, sqlite3_extended_errcode(db.get()),
                                                          QString::fromUtf8(sqlite3_errmsg(db.get()))));
    if (!suite)
        throw fileError(QStringLiteral("O arquivo %1 não contém o banco de dados da suíte.").arg(path));
    db::sqlite::session(db.get()).user = user.trimmed().toUpper();
    db::sqlite::configureConnection(db.get());
    registerRoutines(db.get());
    return db;
}

void checkIntegrity(sqlite3 *db, const QString &path)
{
    constexpr int kShown = 5; // the first problems are enough to tell what is wrong
    sqlite3_stmt *stmt = nullptr;
    QStringList problems;
    int found = 0;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        if ((rc = sqlite3_step(stmt)) != SQLITE_ROW) break;
        const QString line = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        if (line == QLatin1String("ok")) continue;
        if (++found <= kShown) problems << line;
    }
    if (rc != SQLITE_DONE) problems << QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    if (problems.isEmpty()) return;
    QString message =
        QStringLiteral("O arquivo %1 está danificado: %2").arg(path, problems.join(QStringLiteral("; ")));
    if (found > kShown) message += QStringLiteral(" (e mais %1 problemas)").arg(found - kShown);
    throw fileError(message + QLatin1Char('.'));
}

} // namespace suitedb
