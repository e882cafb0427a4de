#pragma once

#include <QString>
#include <QVariant>
#include <QHash>
#include <memory>

struct sqlite3;

namespace db::sqlite {

// State that an Oracle session keeps on the server and that the embedded engine keeps beside each
// connection: the user, the national-language formats and the package variables of the suite's
// stored routines (current company, enabled roles, ...).
struct Session
{
    QString user;                                          // what USER answers
    QString nlsDateFormat = QStringLiteral("DD/MM/YYYY HH24:MI:SS");
    QChar nlsDecimal = QLatin1Char(',');
    QChar nlsGroup = QLatin1Char('.');
    QHash<QString, QVariant> packageState;                 // keys like "PKG_KELVO.EMPRESA"
    QHash<QString, qint64> sequenceValues;                 // CURRVAL: last NEXTVAL by lower-case name
    // A second connection to the same file that draws sequence numbers in write transactions of
    // its own (see ora_nextval); opened on first use, closed with the session.
    std::shared_ptr<sqlite3> sequenceConnection;
    bool sequenceConnectionUnusable = false; // no file, or a journal mode that would deadlock
};

// How long a statement waits for another connection's lock before it fails.
inline constexpr int kBusyTimeoutMs = 5000;

// The table behind Oracle sequences on the embedded engine (seq.NEXTVAL becomes ora_nextval('seq')).
// The suite database creates it; names are compared without case.
inline constexpr const char *kSequenceTableDdl =
    "CREATE TABLE IF NOT EXISTS ora__sequences(name TEXT PRIMARY KEY COLLATE NOCASE, "
    "last_value INTEGER NOT NULL, increment INTEGER NOT NULL DEFAULT 1)";

// The session of a connection; created on first use, dropped by forgetSession() when the
// connection that owns it is closed.
Session &session(sqlite3 *connection);
void forgetSession(sqlite3 *connection);

// Registers the Oracle built-ins that the bridge's rewrites call (ora_decode, ora_substr, ora_rpad,
// ora_lpad, ora_to_char, ora_to_date, ora_to_number, ora_trunc, ora_sysdate, ora_user, ora_nextval,
// Unicode upper/lower) and turns on case-sensitive LIKE, as Oracle has it.
void registerOracleFunctions(sqlite3 *connection);

// Functions registered by other modules on every connection the engine opens (the suite's stored
// routines). Called after registerOracleFunctions.
using ConnectionInitializer = void (*)(sqlite3 *connection);
void addConnectionInitializer(ConnectionInitializer initializer);
void runConnectionInitializers(sqlite3 *connection);

} // namespace db::sqlite
