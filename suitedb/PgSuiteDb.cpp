/*
 * Builds or upgrades the suite in a PostgreSQL database from DDL written for SQLite. Text rules
 * rewrite names and types, and a depth-first walk puts the tables in reference order. Creation
 * first generates the demo into a temporary SQLite file, then streams it table by table through
 * COPY; an upgrade only replays the DDL. Both work through one connection and one transaction, in
 * the order compatibility schema, schemas, tables and views, routines, indexes, commit,
 * statistics. Creation copies rows, sequences and roles between the routines and the indexes.
 */
#include "suitedb/PgSuiteDb.h"

#include "platform/db/DayCount.h"
#include "platform/db/Error.h"
#include "platform/db/postgres/PgWait.h"
#include "platform/db/Secrets.h"
#include "suitedb/SuiteDb.h"

#include <libpq-fe.h>
#include <memory>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace suitedb::pg {

namespace {

// The same five names are spelled out in the first pattern of convertTypes and in the counting
// query of upgrade; a new schema has to be added in all three places.
const char *const kSchemas[] = {"kelvo", "kelvo_fis", "kelvo_rh", "kelvo_fro", "kelvo_mat"};

QString resourceText(const QString &name)
{
    QFile file(QStringLiteral(":/suitedb/sql/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("Recurso interno ausente: %1").arg(name));
    return QString::fromUtf8(file.readAll());
}

// Statements of a DDL text without its comments, split at the semicolons that end them.
QStringList statements(QString ddl)
{
    // Comments go before the split, because a semicolon inside one would cut a statement in two.
    // Quotes are not looked at, so the DDL must keep "--" and ";" out of its string literals.
    static const QRegularExpression comment(QStringLiteral("--[^\\n]*"));
    ddl.remove(comment);
    QStringList list;
    for (const QString &part : ddl.split(QLatin1Char(';'))) {
        const QString statement = part.trimmed();
        if (!statement.isEmpty()) list << statement;
    }
    return list;
}

// Rewrites one statement, which must come trimmed and without its semicolon because two rules are
// anchored to its ends. NUMBER(10,2) becomes numeric(10,2), and "CREATE VIEW IF NOT EXISTS
// kelvo__v" becomes "CREATE OR REPLACE VIEW kelvo.v". The word boundaries leave a column such as
// DATE_X alone, since the underscore counts as a word character.
QString convertTypes(QString text)
{
    static const QList<std::pair<QRegularExpression, QString>> rules = {
        {QRegularExpression(QStringLiteral("\\b(kelvo(?:_fro|_fis|_rh|_mat)?)__(\\w+)")),
         QStringLiteral("\\1.\\2")},
        {QRegularExpression(QStringLiteral("\\bVARCHAR2\\b")), QStringLiteral("varchar")},
        {QRegularExpression(QStringLiteral("\\bNUMBER\\b")), QStringLiteral("numeric")},
        {QRegularExpression(QStringLiteral("\\bDATE\\b")), QStringLiteral("timestamp(0)")},
        {QRegularExpression(QStringLiteral("\\bBLOB\\b")), QStringLiteral("bytea")},
        {QRegularExpression(QStringLiteral("\\s+COLLATE\\s+NOCASE\\b")), QString()},
        {QRegularExpression(QStringLiteral("\\)\\s*WITHOUT\\s+ROWID\\s*$")), QStringLiteral(")")},
        {QRegularExpression(QStringLiteral("^CREATE\\s+VIEW\\s+IF\\s+NOT\\s+EXISTS\\b")),
         QStringLiteral("CREATE OR REPLACE VIEW")},
    };
    for (const auto &[pattern, replacement] : rules)
        text.replace(pattern, replacement);
    return text;
}

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

// Owns one libpq connection for its lifetime. A failed command becomes a db::Error carrying the
// server's message, and destroying the object closes the connection, which makes PostgreSQL roll
// back a transaction still open.
class Server
{
public:
    // The connection is bounded; the building statements are not: a large demo takes its time.
    explicit Server(const QString &conninfo) : m_conn(db::postgres::connectBounded(conninfo), &PQfinish)
    {
        // m_conn is already constructed here, so the throw still releases the connection, and
        // message() can read the reason from it.
        if (!m_conn || PQstatus(m_conn.get()) != CONNECTION_OK)
            // libpq may quote a malformed password on its own.
            throw db::Error(
                db::maskSecrets(
                    QStringLiteral("Não foi possível conectar ao servidor PostgreSQL: %1").arg(message()),
                    db::connectionSecrets(conninfo)),
                {}, db::Error::Kind::Connection);
        // Silences the notices that IF EXISTS and IF NOT EXISTS raise for each object they skip;
        // warnings still come through.
        run(QStringLiteral("SET client_min_messages = warning"));
    }

    // The text may hold several statements, which is how whole script files are run without
    // splitting them at semicolons inside routine bodies. PostgreSQL stops at the first one that
    // fails. A null result from PQexec reads as a fatal error in PQresultStatus and so throws too.
    void run(const QString &sql)
    {
        std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(m_conn.get(), sql.toUtf8().constData()),
                                                             &PQclear);
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw db::Error(message(), sql);
    }

    bool exists(const QString &sql)
    {
        std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(m_conn.get(), sql.toUtf8().constData()),
                                                             &PQclear);
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) throw db::Error(message(), sql);
        return PQntuples(result.get()) > 0;
    }

    // Statistics for every table: a role that owns the database but is no superuser is told, table by
    // table, that it may not analyze the server's catalogs; those warnings say nothing to an administrator.
    void analyze()
    {
        run(QStringLiteral("SET client_min_messages = error"));
        run(QStringLiteral("ANALYZE"));
        run(QStringLiteral("SET client_min_messages = warning"));
    }

    int count(const QString &sql)
    {
        std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(m_conn.get(), sql.toUtf8().constData()),
                                                             &PQclear);
        // Exactly one row is expected, as COUNT(*) gives; its first column arrives as text and is
        // parsed.
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) != 1)
            throw db::Error(message(), sql);
        return QByteArray(PQgetvalue(result.get(), 0, 0)).toInt();
    }

    // COPY ... FROM STDIN in text format; rows are sent as they come.
    void copyIn(const QString &sql, const std::function<bool(QByteArray &)> &nextRow)
    {
        std::unique_ptr<PGresult, decltype(&PQclear)> start(PQexec(m_conn.get(), sql.toUtf8().constData()),
                                                            &PQclear);
        if (PQresultStatus(start.get()) != PGRES_COPY_IN) throw db::Error(message(), sql);
        QByteArray buffer;
        QByteArray row;
        while (nextRow(row)) {
            buffer += row;
            // Rows are gathered into chunks of a little over 1 MiB (1 << 20 = 1048576 bytes),
            // which spares a libpq call per row and keeps a large table out of memory.
            if (buffer.size() > (1 << 20)) flush(buffer, sql);
        }
        flush(buffer, sql);
        if (PQputCopyEnd(m_conn.get(), nullptr) != 1) throw db::Error(message(), sql);
        // The outcome of the COPY is known only now: a row that breaks a constraint or has a
        // malformed value surfaces in this result, not while sending.
        std::unique_ptr<PGresult, decltype(&PQclear)> end(PQgetResult(m_conn.get()), &PQclear);
        if (PQresultStatus(end.get()) != PGRES_COMMAND_OK) throw db::Error(message(), sql);
        // libpq accepts no new command until PQgetResult has returned null, so the remaining
        // results are drained.
        while (PGresult *more = PQgetResult(m_conn.get()))
            PQclear(more);
    }

private:
    void flush(QByteArray &buffer, const QString &sql)
    {
        // An empty buffer sends nothing, so a table without rows goes straight from the start of
        // the COPY to its end.
        if (!buffer.isEmpty() && PQputCopyData(m_conn.get(), buffer.constData(), int(buffer.size())) != 1)
            throw db::Error(message(), sql);
        buffer.clear();
    }
    QString message() const
    {
        return m_conn ? QString::fromUtf8(PQerrorMessage(m_conn.get())).trimmed()
                      : QStringLiteral("sem memória");
    }

    Connection m_conn;
};

QString pgName(const QString &sqliteTable)
{
    return QString(sqliteTable).replace(QLatin1String("__"), QLatin1String("."));
}

// One value in COPY's text format.
void appendCopyValue(QByteArray &row, sqlite3_stmt *stmt, int column, bool isDate)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        // The stream gets \N, COPY's mark for null. A text value that reads \N cannot be mistaken
        // for it, because its backslash is doubled below.
        row += "\\N";
        return;
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt, column));
        // Two backslashes reach the stream: COPY reads them as one, leaving the \x prefix of
        // bytea's hex form. The bytes 01 FF travel as \\x01ff.
        row += "\\\\x" + QByteArray(data, sqlite3_column_bytes(stmt, column)).toHex();
        return;
    }
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        // A number in a date column is a day count and is written as a timestamp; one in another
        // column falls through and is sent as SQLite's text for it. A date stored as text also
        // takes the text path.
        if (isDate) {
            row += db::fromDayCount(sqlite3_column_double(stmt, column))
                       .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                       .toLatin1();
            return;
        }
        [[fallthrough]];
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
        // Asked for after sqlite3_column_text, which may convert the value: only then is this the
        // length of the UTF-8 text.
        const int size = sqlite3_column_bytes(stmt, column);
        for (int i = 0; i < size; ++i) {
            // Tab and newline separate columns and rows in the stream and the backslash starts an
            // escape, so inside a value they have to be escaped, as is the carriage return.
            switch (text[i]) {
            case '\\':
                row += "\\\\";
                break;
            case '\t':
                row += "\\t";
                break;
            case '\n':
                row += "\\n";
                break;
            case '\r':
                row += "\\r";
                break;
            default:
                row += text[i];
            }
        }
    }
    }
}

// Holds a prepared SQLite statement and finalizes it on destruction. It must not be copied, as
// both copies would finalize the same handle.
class Statement
{
public:
    Statement(sqlite3 *db, const QString &sql)
    {
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_stmt, nullptr) != SQLITE_OK) {
            // The message is copied before the finalize, which could replace it. The finalize is
            // explicit because a destructor does not run when its constructor throws.
            const QString message = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(m_stmt);
            throw db::Error(message, sql);
        }
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    sqlite3_stmt *get() const { return m_stmt; }
    bool step() { return sqlite3_step(m_stmt) == SQLITE_ROW; }
    QString text(int column) const
    {
        // SQLite's buffer lasts only until the next step, so the text is copied; a null column
        // gives an empty string.
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)));
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// Streams one table, given by its SQLite name. The same column list goes into the SELECT and the
// COPY, so values line up even if the two tables order their columns differently.
void copyTable(sqlite3 *source, Server &server, const QString &table)
{
    QStringList columns;
    QVector<bool> dates;
    {
        Statement info(source, QStringLiteral("PRAGMA table_info(%1)").arg(table));
        while (info.step()) {
            columns << info.text(1);
            // Columns 1 and 2 of table_info are the name and the declared type. SQLite has no date
            // storage class, so the declared type is what tells a day count from an ordinary
            // number.
            dates << info.text(2).toUpper().contains(QLatin1String("DATE"));
        }
    }
    Statement rows(source, QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1String(", ")), table));
    server.copyIn(
        QStringLiteral("COPY %1 (%2) FROM STDIN").arg(pgName(table), columns.join(QLatin1String(", "))),
        [&](QByteArray &row) {
            if (!rows.step()) return false;
            row.clear();
            for (int c = 0; c < columns.size(); ++c) {
                // Tabs stand between values, not after the last one, which COPY would read as an
                // extra column.
                if (c) row += '\t';
                appendCopyValue(row, rows.get(), c, dates[c]);
            }
            row += '\n';
            return true;
        });
}

} // namespace

// Works in two passes: the first converts the statements and files them by name, the second emits
// each after the tables and views it mentions. If A references B and A comes first in the source,
// visiting A visits B before appending A, giving B, A.
QStringList convertSchema(const QString &sqliteDdl)
{
    static const QRegularExpression created(
        QStringLiteral("^CREATE\\s+(?:TABLE\\s+IF\\s+NOT\\s+EXISTS|OR\\s+REPLACE\\s+VIEW)\\s+([\\w.]+)"));
    static const QRegularExpression referenced(QStringLiteral("\\b(?:REFERENCES|FROM|JOIN)\\s+([\\w.]+)"));
    QStringList names;
    QHash<QString, QString> byName;
    for (const QString &statement : statements(sqliteDdl)) {
        const QString converted = convertTypes(statement);
        const QRegularExpressionMatch match = created.match(converted);
        if (!match.hasMatch()) continue; // rows of the embedded engine's own tables
        // Tables with this prefix stay in SQLite; create reads the sequences and roles from them
        // directly.
        if (match.captured(1).startsWith(QLatin1String("ora__"))) continue;
        names << match.captured(1);
        byName.insert(match.captured(1), converted);
    }
    // PostgreSQL checks a reference when the table is created: referenced tables come first.
    QStringList ordered;
    QSet<QString> visited;
    std::function<void(const QString &)> visit = [&](const QString &name) {
        if (visited.contains(name)) return;
        // Marked on entry, not on exit, so that tables referencing each other in a circle do not
        // recurse forever.
        visited.insert(name);
        for (auto it = referenced.globalMatch(byName.value(name)); it.hasNext();) {
            const QString dependency = it.next().captured(1);
            // Names that this DDL does not define are passed over, as there is no statement to
            // move ahead.
            if (dependency != name && byName.contains(dependency)) visit(dependency);
        }
        ordered << byName.value(name);
    };
    for (const QString &name : names)
        visit(name);
    return ordered;
}

// convertTypes also splits the index's own name, but PostgreSQL takes no schema there. flatName
// joins that one again: "INDEX IF NOT EXISTS kelvo_fro__ix ON kelvo_fro__t" ends as "kelvo_fro__ix
// ON kelvo_fro.t".
QStringList convertIndexes(const QString &sqliteDdl)
{
    static const QRegularExpression flatName(
        QStringLiteral("^(CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+IF\\s+NOT\\s+EXISTS\\s+)"
                       "(kelvo\\w*)\\.(\\w+)"));
    QStringList list;
    for (const QString &statement : statements(sqliteDdl))
        list << convertTypes(statement).replace(flatName, QStringLiteral("\\1\\2__\\3"));
    return list;
}

DemoSummary create(const QString &conninfo, const DemoOptions &options, bool overwrite)
{
    // The demo is generated once, by the embedded engine's generator, and copied: the same seed gives
    // the same rows on both engines.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw db::Error(
            QStringLiteral("Não foi possível criar uma pasta temporária: %1").arg(folder.errorString()));
    const QString file = folder.filePath(QStringLiteral("demo.db"));
    const DemoSummary summary = suitedb::create(file, options, false);
    // Declared after folder and so closed before it, which lets the temporary file be removed with
    // the folder.
    Handle source = suitedb::open(file);

    Server server(conninfo);
    // The schema kelvo_fro stands for the whole suite, here and in upgrade. The check comes before
    // BEGIN, so a refusal has changed nothing.
    if (server.exists(QStringLiteral("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = 'kelvo_fro'"))) {
        if (!overwrite)
            throw db::Error(QStringLiteral("O banco de dados já contém a suíte e não foi alterado."), {},
                            db::Error::Kind::Connection);
    }
    // An exception from here on destroys server without a COMMIT, and PostgreSQL undoes schemas
    // and tables along with rows.
    server.run(QStringLiteral("BEGIN"));
    if (overwrite) {
        for (const char *schema : kSchemas)
            server.run(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(QLatin1String(schema)));
        server.run(QStringLiteral("DROP SCHEMA IF EXISTS compat CASCADE"));
    }
    server.run(resourceText(QStringLiteral("pg/compat.sql")));
    for (const char *schema : kSchemas)
        server.run(QStringLiteral("CREATE SCHEMA %1").arg(QLatin1String(schema)));
    const QStringList tables = convertSchema(resourceText(QStringLiteral("schema.sql")));
    for (const QString &statement : tables)
        server.run(statement);
    server.run(resourceText(QStringLiteral("pg/routines.sql")));

    // Tables in the order they were created, so every reference finds its row.
    static const QRegularExpression tableName(
        QStringLiteral("^CREATE\\s+TABLE\\s+IF\\s+NOT\\s+EXISTS\\s+([\\w.]+)"));
    for (const QString &statement : tables) {
        const QRegularExpressionMatch match = tableName.match(statement);
        // The list also holds views, which fail this pattern and have no rows to copy. The name is
        // turned back into its SQLite form, kelvo_fro.t into kelvo_fro__t, for reading the source.
        if (match.hasMatch())
            copyTable(source.get(), server,
                      QString(match.captured(1)).replace(QLatin1Char('.'), QLatin1String("__")));
    }
    {
        Statement sequences(source.get(),
                            QStringLiteral("SELECT name, last_value, increment FROM ora__sequences"));
        // Starts one step past the last value used: last_value 120 with increment 10 gives
        // INCREMENT BY 10 START WITH 130. The arguments fill %1, %2, %3 by number, not by their
        // place in the text.
        while (sequences.step())
            server.run(
                QStringLiteral("CREATE SEQUENCE %1 INCREMENT BY %3 START WITH %2")
                    .arg(sequences.text(0))
                    .arg(sqlite3_column_int64(sequences.get(), 1) + sqlite3_column_int64(sequences.get(), 2))
                    .arg(sqlite3_column_int64(sequences.get(), 2)));
    }
    {
        Statement roles(source.get(),
                        QStringLiteral("SELECT ROLE_NAME, SALT, PASSWORD_HASH FROM ora__roles"));
        while (roles.step()) {
            // Hex and upper-case names only: the values are written into the statement as they stand.
            static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
            const QString role = roles.text(0), salt = roles.text(1), hash = roles.text(2);
            // An empty value fails as well, since the pattern wants at least one character; a
            // single bad role abandons the whole creation.
            if (!plain.match(role).hasMatch() || !plain.match(salt).hasMatch() ||
                !plain.match(hash).hasMatch())
                throw db::Error(QStringLiteral("Função do banco de dados inválida: %1").arg(role));
            server.run(QStringLiteral("INSERT INTO compat.ora_roles VALUES ('%1', '%2', '%3')")
                           .arg(role, salt, hash));
        }
    }
    // Indexes come after the rows, so each is built once over the full table instead of being
    // updated row by row.
    for (const QString &statement : convertIndexes(resourceText(QStringLiteral("indexes.sql"))))
        server.run(statement);
    server.run(QStringLiteral("COMMIT"));
    server.analyze();
    return summary;
}

UpgradeSummary upgrade(const QString &conninfo)
{
    Server server(conninfo);
    if (!server.exists(QStringLiteral("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = 'kelvo_fro'")))
        throw db::Error(
            QStringLiteral("O banco de dados não contém a suíte: crie-a com suitedb create --pg."), {},
            db::Error::Kind::Connection);
    // Counts relations of one kind in the suite's schemas: 'r' is an ordinary table, 'i' an index.
    // Indexes behind primary keys and unique constraints count too, so a new table can raise both
    // figures.
    const auto relations = [&server](char kind) {
        return server.count(
            QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n "
                           "ON n.oid = c.relnamespace WHERE c.relkind = '%1' AND n.nspname IN "
                           "('kelvo', 'kelvo_fis', 'kelvo_rh', 'kelvo_fro', 'kelvo_mat')")
                .arg(QLatin1Char(kind)));
    };
    const int tablesBefore = relations('r'), indexesBefore = relations('i');
    server.run(QStringLiteral("BEGIN"));
    server.run(resourceText(QStringLiteral("pg/compat.sql")));
    for (const char *schema : kSchemas)
        server.run(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(QLatin1String(schema)));
    // IF NOT EXISTS compares names only: a table already there keeps its columns and constraints
    // even where the DDL now differs.
    for (const QString &statement : convertSchema(resourceText(QStringLiteral("schema.sql"))))
        server.run(statement);
    server.run(resourceText(QStringLiteral("pg/routines.sql")));
    for (const QString &statement : convertIndexes(resourceText(QStringLiteral("indexes.sql"))))
        server.run(statement);
    server.run(QStringLiteral("COMMIT"));
    server.analyze();
    // Counted again after the commit, so the difference is what was added: 40 tables before and 42
    // now give 2. Replaced views and routines do not show in it.
    return {relations('r') - tablesBefore, relations('i') - indexesBefore};
}

} // namespace suitedb::pg
