#pragma once

#include <memory>
#include <QHash>
#include <QString>
#include <QVariant>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace db::sqlite {

// State that an Oracle session keeps on the server and that the embedded engine keeps beside each
// connection: the user, the national-language formats and the package variables of the suite's
// stored routines (current company, enabled roles, ...).
struct Session
{
    Session() = default;
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;
    ~Session(); // finalizes what finalizeRoutineStatements() left

    QString user; // what USER answers
    QString nlsDateFormat = QStringLiteral("DD/MM/YYYY HH24:MI:SS");
    QChar nlsDecimal = QLatin1Char(',');
    QChar nlsGroup = QLatin1Char('.');
    QHash<QString, QVariant> packageState; // keys like "PKG_KELVO.EMPRESA"
    QHash<QString, qint64> sequenceValues; // CURRVAL: last NEXTVAL by lower-case name
    // Statements of the stored routines, prepared once per connection: a routine that a list calls
    // for every row must not compile its query every time. By the address of the text (literals).
    std::unordered_map<const char *, sqlite3_stmt *> routineStatements;
    // A second connection to the same file that draws sequence numbers in write transactions of
    // its own (see ora_nextval); opened on first use, closed with the session.
    std::shared_ptr<sqlite3> sequenceConnection;
    bool sequenceConnectionUnusable = false; // no file, or a journal mode that would deadlock
};

// The statement a stored routine runs for one call: the session's prepared one, or a statement of
// its own when the prepared one is running further up the stack. Reset or finalized at the end of
// the call. `sql` must be a literal (it is the key). Null when the text does not compile.
class RoutineStatement
{
public:
    RoutineStatement(sqlite3 *connection, const char *sql);
    ~RoutineStatement();
    RoutineStatement(const RoutineStatement &) = delete;
    RoutineStatement &operator=(const RoutineStatement &) = delete;
    sqlite3_stmt *get() const { return m_statement; }

private:
    sqlite3_stmt *m_statement = nullptr;
    bool m_owned = false;
};

// How long a statement waits for another connection's lock before it fails.
inline constexpr int kBusyTimeoutMs = 5000;

// The table behind Oracle sequences on the embedded engine (seq.NEXTVAL becomes ora_nextval('seq')).
// The suite database creates it; names are compared without case.
inline constexpr const char *kSequenceTableDdl =
    "CREATE TABLE IF NOT EXISTS ora__sequences(name TEXT PRIMARY KEY COLLATE NOCASE, "
    "last_value INTEGER NOT NULL, increment INTEGER NOT NULL DEFAULT 1)";

// The session of a connection; created on first use and kept with the connection, which frees it
// when it closes. Every module that registers functions on the connection sees the same session,
// even one linked into another image of the process (the host program and the plug-in).
Session &session(sqlite3 *connection);

// Finalizes the routines' prepared statements of a connection: whoever closes a connection calls it
// first, since SQLite keeps a connection with unfinalized statements open (and the session with it).
void finalizeRoutineStatements(sqlite3 *connection);

// What every connection of the program gets, also a host's: a page cache sized for the file.
void configureConnection(sqlite3 *connection);

// Registers the Oracle built-ins that the bridge's rewrites call (ora_decode, ora_substr, ora_rpad,
// ora_lpad, ora_to_char, ora_to_date, ora_to_number, ora_trunc, ora_sysdate, ora_user, ora_nextval,
// Unicode upper/lower) and turns on case-sensitive LIKE, as Oracle has it.
void registerOracleFunctions(sqlite3 *connection);

} // namespace db::sqlite
