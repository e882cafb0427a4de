#include "platform/db/sqlite/SqliteConnection.h"

#include "platform/db/DayCount.h"
#include "platform/db/Error.h"
#include "platform/db/HostSession.h"
#include "platform/db/Refusals.h"
#include "platform/db/Secrets.h"
#include "platform/db/sqlite/SqliteSession.h"
#include "platform/db/SqlLog.h"
#include "platform/db/Value.h"

#include <cmath>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

namespace db::sqlite {

class SqliteCursor;

namespace {
constexpr size_t kCacheSize = 64;

ColumnType typeFromDeclaration(const char *declared, int *size)
{
    *size = 0;
    if (!declared) return ColumnType::Unknown;
    const QString decl = QString::fromUtf8(declared).toUpper();
    if (decl.contains(QLatin1String("DATE")) || decl.contains(QLatin1String("TIME")))
        return ColumnType::DateTime;
    if (decl.contains(QLatin1String("CLOB")) || decl.contains(QLatin1String("LONG"))) return ColumnType::Memo;
    if (decl.contains(QLatin1String("CHAR")) || decl.contains(QLatin1String("TEXT"))) {
        const int open = decl.indexOf(QLatin1Char('('));
        if (open > 0) *size = decl.mid(open + 1, decl.indexOf(QLatin1Char(')')) - open - 1).toInt();
        return ColumnType::String;
    }
    if (decl.contains(QLatin1String("BLOB")) || decl.contains(QLatin1String("RAW"))) return ColumnType::Blob;
    return ColumnType::Float;
}

// NUMBER(p) or NUMBER(p,s): the digits and decimals the column declares.
void numberDeclaration(const char *declared, int *precision, int *scale)
{
    static const QRegularExpression pattern(QStringLiteral(R"(\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))"));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(declared ? declared : ""));
    if (!match.hasMatch()) return;
    *precision = match.captured(1).toInt();
    *scale = match.captured(2).toInt();
}

Error::Kind kindOf(int code)
{
    switch (code & 0xff) {
    case SQLITE_CONSTRAINT:
        return Error::Kind::Constraint;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Error::Kind::Busy;
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_IOERR:
        return Error::Kind::Connection;
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
        return Error::Kind::Conversion;
    default:
        return Error::Kind::General;
    }
}

// The engine's message, except for a damaged or read-only file, whose message names the file and
// says what to do: the engine's own ("database disk image is malformed") says neither.
QString engineMessage(sqlite3 *db, int code, const QString &message)
{
    const char *file = sqlite3_db_filename(db, "main");
    const QString path = file ? QString::fromUtf8(file) : QString();
    if (path.isEmpty()) return message; // a database in memory
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral(
                   "O arquivo do banco de dados %1 está danificado: uma parte dele não pôde ser lida. "
                   "Confira-o com \"suitedb check --path %1\".")
            .arg(path);
    case SQLITE_READONLY:
        return QStringLiteral("O banco de dados %1 é somente leitura e nada foi gravado nele.").arg(path);
    default:
        return message;
    }
}

QString engineMessage(sqlite3 *db, int code)
{
    return engineMessage(db, code, QString::fromUtf8(sqlite3_errmsg(db)));
}

struct Refused
{
    Refusal refusal = Refusal::None;
    QString object;
    int limit = 0;
};

// What the engine refused, from its code and the message its constraints give. The suite's text and
// number columns carry checks of their declared size, length(COL) <= N and abs(COL) < 1eN.
Refused refusalOf(int code, const QString &message)
{
    if ((code & 0xff) == SQLITE_FULL) return {Refusal::DiskFull, {}, 0};
    if ((code & 0xff) != SQLITE_CONSTRAINT) return {};
    const QString detail = message.section(QLatin1Char(':'), 1).trimmed();
    if (message.startsWith(QLatin1String("NOT NULL"))) return {Refusal::NotNull, oracleObjectName(detail), 0};
    if (message.startsWith(QLatin1String("UNIQUE"))) return {Refusal::Unique, oracleObjectName(detail), 0};
    if (message.startsWith(QLatin1String("FOREIGN KEY"))) return {Refusal::ForeignKey, {}, 0};
    if (!message.startsWith(QLatin1String("CHECK"))) return {};
    // The server names neither the column of a too long value nor a check's table: the same
    // sentence on both engines, the limit where it is known.
    static const QRegularExpression length(QStringLiteral(R"(^length\((\w+)\)\s*<=\s*(\d+)$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression magnitude(QStringLiteral(R"(^abs\((\w+)\)\s*<)"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = length.match(detail); m.hasMatch())
        return {Refusal::ValueTooLong, {}, m.captured(2).toInt()};
    if (magnitude.match(detail).hasMatch()) return {Refusal::NumericOverflow, {}, 0};
    return {Refusal::Check, {}, 0};
}

// Oracle reports unquoted names in upper case; a name that the statement writes in double quotes
// keeps its case ("Data", "Código").
QString columnName(const char *raw, const QString &sql)
{
    const QString name = QString::fromUtf8(raw);
    // Oracle's pseudo-columns that the bridge turned into calls keep their own names.
    if (name.compare(QLatin1String("ora_user()"), Qt::CaseInsensitive) == 0) return QStringLiteral("USER");
    if (name.compare(QLatin1String("ora_sysdate()"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("SYSDATE");
    if (name != name.toUpper() && sql.contains(QLatin1Char('"')) &&
        sql.contains(QLatin1Char('"') + name + QLatin1Char('"')))
        return name;
    // An unnamed expression is named by its text, which may hold a role's password.
    return maskSecrets(name.toUpper());
}

void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    const BindValue b = bindValueOf(value);
    switch (b.kind) {
    case BindValue::Null:
        sqlite3_bind_null(stmt, index);
        return;
    case BindValue::Integer:
        sqlite3_bind_int64(stmt, index, b.integer);
        return;
    case BindValue::Real:
        sqlite3_bind_double(stmt, index, b.real);
        return;
    case BindValue::DateTime:
        sqlite3_bind_double(stmt, index, toDayCount(b.dateTime));
        return;
    case BindValue::Date:
        sqlite3_bind_double(stmt, index, toDayCount(b.date));
        return;
    case BindValue::Bytes:
        sqlite3_bind_blob64(stmt, index, b.bytes.constData(), sqlite3_uint64(b.bytes.size()),
                            SQLITE_TRANSIENT);
        return;
    case BindValue::Text:
        sqlite3_bind_text64(stmt, index, b.bytes.constData(), sqlite3_uint64(b.bytes.size()),
                            SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
}

QVariant readValue(sqlite3_stmt *stmt, int column, ColumnType type)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(stmt, column);
        if (type == ColumnType::DateTime) return fromDayCount(d);
        if (type == ColumnType::String || type == ColumnType::Memo)
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)));
        return d;
    }
    case SQLITE_TEXT: {
        const int bytes = sqlite3_column_bytes(stmt, column);
        if (bytes == 0) return {};
        const QString text =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)), bytes);
        if (type == ColumnType::Float) {
            bool ok = false;
            const double d = text.toDouble(&ok);
            return ok ? QVariant(d) : QVariant(text);
        }
        return text;
    }
    default: {
        const int bytes = sqlite3_column_bytes(stmt, column);
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, column)), bytes);
    }
    }
}

// Column names and the types that the declarations tell.
QVector<ResultColumn> declaredColumns(sqlite3_stmt *stmt, const QString &sql)
{
    const int columnCount = sqlite3_column_count(stmt);
    QVector<ResultColumn> columns(columnCount);
    for (int c = 0; c < columnCount; ++c) {
        ResultColumn &column = columns[c];
        column.name = columnName(sqlite3_column_name(stmt, c), sql);
        column.type = typeFromDeclaration(sqlite3_column_decltype(stmt, c), &column.size);
        if (column.type == ColumnType::Float)
            numberDeclaration(sqlite3_column_decltype(stmt, c), &column.precision, &column.scale);
    }
    return columns;
}

// The declared columns with the types that the bridge's hints and the bound values tell. What the
// statement declares is read once per prepared statement, and again after the engine recompiled
// it (a changed schema may name or type its columns otherwise).
QVector<ResultColumn> describeColumns(SqliteConnection::Prepared &prepared, const EngineStatement &statement,
                                      const QVector<QVariant> &values)
{
    sqlite3_stmt *stmt = prepared.stmt;
    const int reprepared = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (prepared.reprepared != reprepared || prepared.columns.size() != sqlite3_column_count(stmt)) {
        prepared.columns = declaredColumns(stmt, statement.sql);
        prepared.reprepared = reprepared;
    }
    QVector<ResultColumn> columns = prepared.columns;
    for (int c = 0; c < columns.size(); ++c) {
        if (columns[c].type == ColumnType::Unknown && c < statement.columnHints.size()) {
            ResultColumn &column = columns[c];
            const ColumnHint &hint = statement.columnHints[c];
            column.type = hint.type;
            column.size = hint.size;
            // The engine stores a bound date as its day count; selected back, it is a date again.
            const qsizetype bound =
                hint.parameter.isEmpty() ? -1 : statement.parameters.indexOf(hint.parameter);
            if (bound >= 0 && bound < values.size()) {
                const int typeId = values[bound].typeId();
                if (typeId == QMetaType::QDateTime || typeId == QMetaType::QDate)
                    column.type = ColumnType::DateTime;
            }
        }
    }
    return columns;
}

// The length of a UTF-8 text as QString counts it; plain ASCII without converting.
int utf16Length(const char *utf8, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        if (static_cast<unsigned char>(utf8[i]) >= 0x80) return int(QString::fromUtf8(utf8, bytes).size());
    return bytes;
}

// The value as readValue would give it, packed: numbers of a text column as the engine's text.
// With `length`, a text packed raises it to its own length, as QString counts it.
void packValue(sqlite3_stmt *stmt, int column, ColumnType type, PackedRow::Builder &row, int *length)
{
    // The value once, then its parts: each sqlite3_column_ call would take the connection's lock.
    sqlite3_value *value = sqlite3_column_value(stmt, column);
    const int storage = sqlite3_value_type(value);
    const bool textColumn = type == ColumnType::String || type == ColumnType::Memo;
    switch (storage) {
    case SQLITE_NULL:
        row.addNull();
        return;
    case SQLITE_INTEGER:
        if (!textColumn) {
            row.addInteger(sqlite3_value_int64(value));
            return;
        }
        break;
    case SQLITE_FLOAT:
        if (!textColumn) {
            row.addReal(sqlite3_value_double(value));
            return;
        }
        break;
    case SQLITE_BLOB:
        row.addBytes(static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
        return;
    default:
        break;
    }
    const char *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    const int bytes = sqlite3_value_bytes(value);
    if (bytes == 0) {
        row.addNull(); // Oracle has no empty texts
        return;
    }
    row.addText(text, bytes);
    if (length) *length = std::max(*length, utf16Length(text, bytes));
}

ColumnType typeOfStorage(int storage)
{
    switch (storage) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return ColumnType::Float;
    case SQLITE_TEXT:
        return ColumnType::String;
    case SQLITE_BLOB:
        return ColumnType::Blob;
    default:
        return ColumnType::Unknown;
    }
}
} // namespace

SqliteConnection::SqliteConnection(sqlite3 *db, bool owned) : Connection(owned), m_db(db) {}

QString unreadableFileMessage(const QString &path, int code, const QString &engineMessage)
{
    switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return QStringLiteral("O arquivo %1 não é um banco de dados válido ou está danificado.").arg(path);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("O arquivo %1 está bloqueado por outro programa. Tente novamente.").arg(path);
    default:
        break;
    }
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    const QString folderName = QDir::toNativeSeparators(folder.absoluteFilePath());
    if (!file.isReadable()) return QStringLiteral("Sem permissão de leitura no arquivo %1.").arg(path);
    if (!folder.isWritable() && !file.isWritable())
        return QStringLiteral(
                   "O arquivo %1 e a pasta %2 são somente leitura: o banco de dados precisa gravar "
                   "o seu diário ao lado do arquivo.")
            .arg(path, folderName);
    if (!folder.isWritable())
        return QStringLiteral("A pasta %1 é somente leitura: o banco de dados %2 precisa gravar o seu diário "
                              "ao lado do arquivo.")
            .arg(folderName, path);
    if ((code & 0xff) == SQLITE_READONLY)
        return QStringLiteral(
                   "O banco de dados %1 está num local somente leitura: o programa precisa gravar no "
                   "arquivo e no diário ao lado dele.")
            .arg(path);
    return QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(path, engineMessage);
}

std::unique_ptr<SqliteConnection> SqliteConnection::open(const QString &path, const QString &user)
{
    const QFileInfo info(path);
    if (!info.exists()) throw ConnectionLost(QStringLiteral("Banco de dados não encontrado: %1").arg(path));
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("sem memória");
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close(db);
        throw ConnectionLost(unreadableFileMessage(path, code, message));
    }
    std::unique_ptr<SqliteConnection> connection(new SqliteConnection(db, true));
    connection->lockWaitChanged();
    sqlite3_extended_result_codes(db, 1);
    // Reading the schema proves the file is a database before anything else runs on it.
    char *error = nullptr;
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw ConnectionLost(unreadableFileMessage(path, sqlite3_extended_errcode(db), message));
    }
    session(db).user = user.trimmed().toUpper();
    configureConnection(db);
    // The suite's routines, where the process has them, came with the open (the engine's
    // auto-extensions); the built-ins are ours, so this image's copy answers them.
    registerOracleFunctions(db);
    return connection;
}

std::unique_ptr<SqliteConnection> SqliteConnection::adopt(sqlite3 *handle)
{
    if (!handle) throw ConnectionLost(QStringLiteral("Sessão do hospedeiro sem conexão."));
    return std::unique_ptr<SqliteConnection>(new SqliteConnection(handle, false));
}

SqliteConnection::~SqliteConnection()
{
    for (Prepared &entry : m_cache)
        sqlite3_finalize(entry.stmt);
    m_cache.clear();
    if (ownsHandle()) {
        finalizeRoutineStatements(m_db);
        sqlite3_close_v2(m_db); // the session goes with it
    }
}

void SqliteConnection::fail(const QString &sql, int code)
{
    fail(sql, code, engineMessage(m_db, code));
}

void SqliteConnection::fail(const QString &sql, int code, const QString &message)
{
    // "database is locked": another connection kept the file locked for all of the busy timeout.
    // The engine cannot tell which one.
    if ((code & 0xff) == SQLITE_BUSY) raiseLockTimeout(sql, {});
    if (const Refused refused = refusalOf(code, message); refused.refusal != Refusal::None) {
        logEngineRefusal(message, sql);
        raise(refusalMessage(refused.refusal, refused.object, refused.limit), sql, kindOf(code));
    }
    raise(message, sql, kindOf(code));
}

void SqliteConnection::lockWaitChanged()
{
    // A host's session keeps the busy timeout the host gave it.
    if (ownsHandle())
        sqlite3_busy_timeout(m_db, lockWait().timeoutMs > 0 ? lockWait().timeoutMs : kBusyTimeoutMs);
}

SqliteConnection::Prepared *SqliteConnection::statementFor(const QString &sql)
{
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->sql == sql) {
            if (it != m_cache.begin()) m_cache.splice(m_cache.begin(), m_cache, it);
            Prepared &prepared = m_cache.front();
            sqlite3_reset(prepared.stmt);
            sqlite3_clear_bindings(prepared.stmt);
            return &prepared;
        }
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                      &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        // What the engine refuses to prepare is a statement it cannot read or whose names it lacks.
        if (rc == SQLITE_ERROR) raise(QString::fromUtf8(sqlite3_errmsg(m_db)), sql, Error::Kind::Syntax);
        fail(sql, rc);
    }
    if (!stmt) return nullptr; // only comments
    Prepared prepared;
    prepared.sql = sql;
    prepared.stmt = stmt;
    cache(std::move(prepared));
    return &m_cache.front();
}

ResultSet SqliteConnection::execute(const EngineStatement &statement, const QVector<QVariant> &values)
{
    QElapsedTimer timer;
    timer.start();
    countStatement();
    ResultSet result;
    Prepared *prepared = statementFor(statement.sql);
    if (!prepared) return result;
    sqlite3_stmt *stmt = prepared->stmt;
    struct Resetter
    {
        sqlite3_stmt *s;
        ~Resetter() { sqlite3_reset(s); }
    } resetter{stmt};

    const int parameterCount = sqlite3_bind_parameter_count(stmt);
    for (int i = 0; i < parameterCount; ++i)
        bindValue(stmt, i + 1, i < values.size() ? values[i] : QVariant());

    const int columnCount = sqlite3_column_count(stmt);
    result.columns = describeColumns(*prepared, statement, values);
    QVector<bool> typeKnown(columnCount, false);
    for (int c = 0; c < columnCount; ++c)
        typeKnown[c] = result.columns[c].type != ColumnType::Unknown;

    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVector<QVariant> row(columnCount);
        for (int c = 0; c < columnCount; ++c) {
            ResultColumn &column = result.columns[c];
            if (!typeKnown[c]) {
                const ColumnType seen = typeOfStorage(sqlite3_column_type(stmt, c));
                if (seen != ColumnType::Unknown) {
                    column.type = seen;
                    typeKnown[c] = true;
                }
            }
            row[c] = readValue(stmt, c, column.type);
            if (column.type == ColumnType::String && row[c].typeId() == QMetaType::QString &&
                column.size == 0)
                column.size = -1; // size unknown: measured below
        }
        result.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) fail(statement.sql, rc);
    // Texts without a declared size take the longest value, as a field size must be known to editors.
    for (int c = 0; c < columnCount; ++c) {
        ResultColumn &column = result.columns[c];
        if (column.type == ColumnType::Unknown) column.type = ColumnType::String;
        if (column.size < 0) {
            int longest = 0;
            for (const auto &row : result.rows)
                longest = std::max(longest, int(row[c].toString().size()));
            column.size = longest;
        }
    }
    if (columnCount == 0) result.rowsAffected = sqlite3_changes64(m_db);
    // A procedure call answers nothing, as on Oracle; the engine's one-row select that runs it is
    // not a result (its column would be named after the call and its arguments).
    if (statement.kind == EngineStatement::Kind::Call) result = ResultSet{};
    logStatement(statement.sql, statement.parameters, values, timer.nsecsElapsed());
    return result;
}

// Steps its own statement as rows are asked for. Types that only the values tell, and the sizes of
// texts without a declared one, come from the rows of the first batch.
class SqliteCursor final : public Cursor
{
public:
    SqliteCursor(SqliteConnection *connection, const EngineStatement &statement,
                 const QVector<QVariant> &values)
        : m_connection(connection), m_sql(statement.sql), m_names(statement.parameters), m_values(values)
    {
        m_prepared = connection->takeStatement(m_sql);
        m_stmt = m_prepared.stmt;
        if (!m_stmt) return;
        const int parameterCount = sqlite3_bind_parameter_count(m_stmt);
        for (int i = 0; i < parameterCount; ++i)
            bindValue(m_stmt, i + 1, i < values.size() ? values[i] : QVariant());
        m_columns = describeColumns(m_prepared, statement, values);
        m_types.resize(m_columns.size());
        m_longest.assign(size_t(m_columns.size()), 0);
        for (int c = 0; c < m_columns.size(); ++c)
            m_types[c] = m_columns[c].type;
    }

    ~SqliteCursor() override { release(); }

    bool fetch(int count, std::vector<CursorRow> &rows) override
    {
        if (!m_stmt) return false;
        QElapsedTimer timer;
        timer.start();
        const int columnCount = int(m_columns.size());
        int rc = SQLITE_ROW;
        PackedRow::Builder row(columnCount);
        for (; count > 0 && (rc = sqlite3_step(m_stmt)) == SQLITE_ROW; --count) {
            row.start(columnCount);
            for (int c = 0; c < columnCount; ++c) {
                if (m_first && m_types[c] == ColumnType::Unknown) {
                    const ColumnType seen = typeOfStorage(sqlite3_column_type(m_stmt, c));
                    if (seen != ColumnType::Unknown) m_columns[c].type = m_types[c] = seen;
                }
                // The first rows measure the texts of columns whose size nothing declares.
                packValue(m_stmt, c, m_types[c], row,
                          m_first && m_columns[c].size == 0 ? &m_longest[size_t(c)] : nullptr);
            }
            CursorRow fetched;
            fetched.packed = row.finish();
            rows.push_back(std::move(fetched));
        }
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            const QString message = engineMessage(m_connection->m_db, rc);
            release();
            m_connection->fail(m_sql, rc, message);
        }
        if (m_first) settleColumns();
        if (rc == SQLITE_DONE) release();
        logStatement(m_sql, m_names, m_values, timer.nsecsElapsed());
        return m_stmt != nullptr;
    }

    bool atEnd() const override { return !m_stmt; }

private:
    // Texts without a declared size take the longest of the first rows, as a field size must be
    // known to editors.
    void settleColumns()
    {
        m_first = false;
        for (int c = 0; c < m_columns.size(); ++c) {
            ResultColumn &column = m_columns[c];
            if (column.type == ColumnType::Unknown) column.type = m_types[c] = ColumnType::String;
            if (column.type == ColumnType::String && column.size == 0) column.size = m_longest[c];
        }
        m_longest.clear();
    }

    void release()
    {
        if (m_stmt) m_connection->returnStatement(std::move(m_prepared));
        m_stmt = nullptr;
    }

    SqliteConnection *m_connection; // Not owned: the connection outlives its cursors.
    QString m_sql;
    QStringList m_names;
    QVector<QVariant> m_values;
    SqliteConnection::Prepared m_prepared; // while the cursor reads
    sqlite3_stmt *m_stmt = nullptr;
    QVector<ColumnType> m_types;
    std::vector<int> m_longest; // per column, while the first rows are read
    bool m_first = true;
};

std::unique_ptr<Cursor> SqliteConnection::openCursor(const EngineStatement &statement,
                                                     const QVector<QVariant> &values)
{
    if (statement.kind != EngineStatement::Kind::Select) return Connection::openCursor(statement, values);
    countStatement();
    return std::make_unique<SqliteCursor>(this, statement, values);
}

SqliteConnection::Prepared SqliteConnection::takeStatement(const QString &sql)
{
    Prepared taken;
    if (statementFor(sql)) { // it is first now
        taken = std::move(m_cache.front());
        m_cache.pop_front();
    }
    return taken;
}

void SqliteConnection::returnStatement(Prepared &&prepared)
{
    sqlite3_reset(prepared.stmt);
    sqlite3_clear_bindings(prepared.stmt);
    for (const Prepared &entry : m_cache) {
        if (entry.sql == prepared.sql) { // prepared again while the cursor read
            sqlite3_finalize(prepared.stmt);
            return;
        }
    }
    cache(std::move(prepared));
}

void SqliteConnection::cache(Prepared &&prepared)
{
    m_cache.push_front(std::move(prepared));
    if (m_cache.size() > kCacheSize) {
        sqlite3_finalize(m_cache.back().stmt);
        m_cache.pop_back();
    }
}

void SqliteConnection::prepare(const EngineStatement &statement)
{
    statementFor(statement.sql);
}

void SqliteConnection::run(const QString &sql)
{
    QElapsedTimer timer;
    timer.start();
    countStatement();
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message =
            engineMessage(m_db, rc, QString::fromUtf8(error ? error : sqlite3_errmsg(m_db)));
        sqlite3_free(error);
        fail(sql, rc, message);
    }
    logStatement(sql, {}, {}, timer.nsecsElapsed());
}

void SqliteConnection::begin()
{
    run(QStringLiteral("BEGIN IMMEDIATE"));
}

bool SqliteConnection::inTransaction() const
{
    return !sqlite3_get_autocommit(m_db);
}

} // namespace db::sqlite
