#pragma once

#include "suitedb/Demo.h"

#include <memory>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace suitedb {

// Closes a connection (and with it its session state).
struct SqliteCloser
{
    void operator()(sqlite3 *db) const;
};
using Handle = std::unique_ptr<sqlite3, SqliteCloser>;

// Builds a suite database with demo data at path. An existing file is refused unless overwrite
// is set. The database is written to a temporary file beside the target and renamed at the end,
// so a failure leaves neither a half-written database nor a changed existing file. The role
// KELVO_USER gets the password of the environment variable KELVO_ROLE_PASSWORD when it is set
// (and no password otherwise). Throws db::Error with a Portuguese message.
// Temporary files that killed runs for the same target left behind are removed first; their names
// go to removedLeftovers when given.
DemoSummary create(const QString &path, const DemoOptions &options, bool overwrite,
                   QStringList *removedLeftovers = nullptr);

// Opens an existing suite database with the routines registered, as the database user `user`
// (what USER answers; upper case). A missing, damaged or foreign file throws db::Error with a
// Portuguese message.
Handle open(const QString &path, const QString &user = {});

// Runs the engine's own integrity check over the whole file; any problem throws db::Error with a
// Portuguese message that names the file and the first problems found.
void checkIntegrity(sqlite3 *db, const QString &path);

} // namespace suitedb
