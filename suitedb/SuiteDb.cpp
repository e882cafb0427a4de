#include "suitedb/SuiteDb.h"

#include "platform/db/Error.h"
#include "platform/db/sqlite/SqliteSession.h"
#include "suitedb/Routines.h"
#include "suitedb/Schema.h"

#include <cstdio>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <sqlite3.h>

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

} // namespace

DemoSummary create(const QString &path, const DemoOptions &options, bool overwrite)
{
    if (path.trimmed().isEmpty())
        throw fileError(QStringLiteral("Informe o caminho do arquivo do banco de dados."));
    const QFileInfo target(path);
    if (target.exists() && target.isDir())
        throw fileError(QStringLiteral("O caminho %1 é uma pasta, não um arquivo.").arg(path));
    if (target.exists() && !overwrite)
        throw fileError(QStringLiteral("O arquivo %1 já existe e não foi alterado.").arg(path));
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        throw fileError(
            QStringLiteral("A pasta %1 não existe.").arg(QDir::toNativeSeparators(folder.path())));

    // Written beside the target so that the final rename stays on one file system.
    QTemporaryFile temporary(folder.filePath(QStringLiteral(".%1.XXXXXX.tmp").arg(target.fileName())));
    if (!temporary.open())
        throw fileError(QStringLiteral("Não foi possível criar um arquivo na pasta %1: %2")
                            .arg(QDir::toNativeSeparators(folder.path()), temporary.errorString()));
    temporary.close();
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
        throw fileError(QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                            .arg(path, QString::fromUtf8(raw ? sqlite3_errmsg(raw) : "sem memória")));
    sqlite3_busy_timeout(db.get(), 5000);
    // Reading the schema proves the file is a database; the order table proves it is the suite's.
    sqlite3_stmt *stmt = nullptr;
    const int prepared = sqlite3_prepare_v2(
        db.get(),
        "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'kelvo_fro__ordem_servico'", -1,
        &stmt, nullptr);
    const bool suite =
        prepared == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) == 1;
    sqlite3_finalize(stmt);
    if (prepared != SQLITE_OK)
        throw fileError(
            QStringLiteral("O arquivo %1 não é um banco de dados válido ou está danificado.").arg(path));
    if (!suite)
        throw fileError(QStringLiteral("O arquivo %1 não contém o banco de dados da suíte.").arg(path));
    db::sqlite::session(db.get()).user = user.trimmed().toUpper();
    db::sqlite::configureConnection(db.get());
    registerRoutines(db.get());
    return db;
}

} // namespace suitedb
