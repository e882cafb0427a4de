#include "platform/db/postgres/PgConnection.h"
#include "platform/db/postgres/PgRefusals.h"
#include "platform/db/Refusals.h"

#include "platform/db/Error.h"
#include "platform/db/postgres/PgTypes.h"
#include "platform/db/Secrets.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlLog.h"
#include "platform/db/Value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <utility>

namespace db::postgres {

namespace {

using Result = PgConnection::Result;

QString serverMessage(const PGconn *conn, const PGresult *result)
{
    const char *text = result ? PQresultErrorMessage(result) : nullptr;
    if (!text || !*text) text = PQerrorMessage(conn);
    return QString::fromUtf8(text).trimmed();
}

// A failed statement inside a transaction block leaves it unusable until it ends.
bool inFailedTransaction(const PGconn *conn)
{
    return PQtransactionStatus(conn) == PQTRANS_INERROR;
}

// Runs a statement of the layer's own with the server bound: one that ran past it was cancelled
// and says so (a user's cancel stops silently).
Result bounded(PGconn *conn, const std::function<int(PGconn *)> &send, const QString &sql = {})
{
    AnswerWait wait;
    Result result(execBounded(conn, send, wait), &PQclear);
    if (wait.end == AnswerWait::Cancelled) throw Abort();
    if (wait.end == AnswerWait::TimedOut) raise(cancelMessage(conn, wait), sql, Error::Kind::Busy);
    return result;
}

bool succeeded(const PGresult *result)
{
    const ExecStatusType status = PQresultStatus(result);
    return result && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK);
}

QByteArray sqlState(const PGresult *result)
{
    return result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
}

// lock_not_available: a wait on another session's lock reached lock_timeout (or NOWAIT found it taken).
bool isLockTimeout(const PGresult *result)
{
    return sqlState(result) == "55P03";
}

// The user and the machine of a session the host named "USER@MACHINE" (its application_name).
std::optional<std::pair<QString, QString>> hostSessionName(const QString &application)
{
    const int at = application.indexOf(QLatin1Char('@'));
    if (at <= 0 || at >= application.size() - 1) return std::nullopt;
    return std::make_pair(application.left(at), application.mid(at + 1));
}

// Who the host's sessions are: "USER@MACHINE" as application_name, the login role, the address.
QString describeHolders(const PGresult *result)
{
    QStringList holders;
    for (int row = 0; row < PQntuples(result); ++row) {
        const QString user = QString::fromUtf8(PQgetvalue(result, row, 0));
        const QString application = QString::fromUtf8(PQgetvalue(result, row, 1)).trimmed();
        const QString address = QString::fromUtf8(PQgetvalue(result, row, 2));
        QString who;
        if (const auto named = hostSessionName(application))
            who = QStringLiteral("%1 na estação %2").arg(named->first, named->second);
        else if (!application.isEmpty())
            who = application;
        else if (!address.isEmpty())
            who = QStringLiteral("estação %1").arg(address);
        const QString login = QStringLiteral("usuário do banco %1").arg(user);
        holders << (who.isEmpty() ? login : who + QStringLiteral(", ") + login);
    }
    holders.removeDuplicates();
    return holders.join(QStringLiteral("; "));
}

// Other sessions with a lock on a table of this database: on `table` any lock but a reader's, or,
// with no table, a lock that keeps others from reading or writing a whole table.
QString holdersOf(PGconn *conn, const QString &table)
{
    static const QByteArray sql = PgConnection::serverStatement(QStringLiteral("LockHolders")).toUtf8();
    const QByteArray name = table.toUtf8();
    const char *values[] = {name.constData()};
    const Result result = bounded(conn, [&](PGconn *c) {
        return PQsendQueryParams(c, sql.constData(), 1, nullptr, values, nullptr, nullptr, 0);
    });
    return PQresultStatus(result.get()) == PGRES_TUPLES_OK ? describeHolders(result.get()) : QString();
}

// The sessions that hold what a statement gave up waiting for, from the server's lock and activity
// views. A wait on a row names the row's table in the failure's context: whoever locks or changes
// rows of it. A wait on a whole table names nothing. Empty when the server cannot tell.
QString lockHolders(PGconn *conn, const PGresult *failed)
{
    const QString context = QString::fromUtf8(failed ? PQresultErrorField(failed, PG_DIAG_CONTEXT) : nullptr);
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    QString table;
    for (auto it = quoted.globalMatch(context); it.hasNext();)
        table = it.next().captured(1);
    const QString holders = table.isEmpty() ? QString() : holdersOf(conn, table);
    return holders.isEmpty() ? holdersOf(conn, {}) : holders;
}

[[noreturn]] void fail(PGconn *conn, const PGresult *result, const QString &sql)
{
    if (PQstatus(conn) == CONNECTION_BAD)
        // The session is the host's: it cannot be opened again from here, and what it held (the
        // transaction, the session's rows) is gone with it. The text is read in the error window's
        // small box and on a command line alike, so it is short and names no window.
        raise(lostSessionMessage(lossReasonText(conn, result, false)), sql, Error::Kind::Connection);
    const QByteArray state = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    Error::Kind kind = Error::Kind::General;
    if (state.startsWith("23"))
        kind = Error::Kind::Constraint;
    else if (state.startsWith("42"))
        kind = Error::Kind::Syntax;
    else if (state.startsWith("08") || state.startsWith("57P"))
        kind = Error::Kind::Connection;
    else if (state == "40001" || state == "40P01" || state == "55P03")
        kind = Error::Kind::Busy; // serialization failure, deadlock, lock not available: may succeed again
    else if (state.startsWith("22"))
        kind = Error::Kind::Conversion;
    if (const QString refused = refusalText(result); !refused.isEmpty()) {
        logEngineRefusal(serverMessage(conn, result), sql);
        raise(refused, sql, kind);
    }
    raise(serverMessage(conn, result), sql, kind);
}

// The field type that holds a server type's values.
ColumnType typeOf(Oid type)
{
    switch (type) {
    case kBool:
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return ColumnType::Float;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return ColumnType::DateTime;
    case kBytea:
        return ColumnType::Blob;
    default:
        return ColumnType::String;
    }
}

// The same, with the size of a text column: declared, or -1 to be measured from the values.
ColumnType typeOf(Oid type, int modifier, int *size)
{
    const ColumnType kind = typeOf(type);
    *size = 0;
    if (kind == ColumnType::String)
        *size = (type == kVarchar || type == kBpchar) && modifier > 4 ? modifier - 4 : -1;
    return kind;
}

// Oracle reports unquoted names in upper case; a name the statement writes in double quotes keeps its case.
QString columnName(const char *raw, const QString &sql)
{
    const QString name = QString::fromUtf8(raw);
    if (name == QLatin1String("ora_user")) return QStringLiteral("USER");
    if (name == QLatin1String("ora_sysdate")) return QStringLiteral("SYSDATE");
    if (name != name.toLower() && sql.contains(QLatin1Char('"') + name + QLatin1Char('"'))) return name;
    if (name != name.toUpper() && name != name.toLower()) return name;
    return name.toUpper();
}

// The server's text of a number (NaN and Infinity included, a boolean as 1 or 0), read the same in
// any locale.
double numberOf(Oid type, const char *text, int length)
{
    if (type == kBool) return text[0] == 't' ? 1.0 : 0.0;
    double number = 0;
    std::from_chars(text, text + length, number);
    return number;
}

QVariant readValue(const PGresult *result, int row, int column, Oid type)
{
    if (PQgetisnull(result, row, column)) return {};
    const char *text = PQgetvalue(result, row, column);
    const int length = PQgetlength(result, row, column);
    switch (typeOf(type)) {
    case ColumnType::Float:
        return numberOf(type, text, length);
    case ColumnType::DateTime: {
        QString value = QString::fromLatin1(text, length);
        const int fraction = value.indexOf(QLatin1Char('.'));
        if (fraction > 0) value.truncate(fraction);
        if (value.size() == 10) value += QLatin1String(" 00:00:00");
        return QDateTime::fromString(value.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case ColumnType::Blob: {
        size_t size = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
        QByteArray value(reinterpret_cast<const char *>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return value.isEmpty() ? QVariant() : QVariant(value);
    }
    default:
        if (length == 0) return {}; // Oracle has no empty strings
        return QString::fromUtf8(text, length);
    }
}

// Days since 1899-12-30 and the fraction of the day, as dates travel through the layer's packed
// rows, from the server's "yyyy-mm-dd[ hh:mm:ss[.f][+zz]]" (the fraction and the zone are dropped,
// as readValue drops them). False for a text of another form (BC, infinity).
bool dayCountOf(const char *text, int length, double *days)
{
    auto digits = [text](int at, int count, int *value) {
        *value = 0;
        for (int i = at; i < at + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            *value = *value * 10 + (text[i] - '0');
        }
        return true;
    };
    int year, month, day, hour = 0, minute = 0, second = 0;
    if (length < 10 || text[4] != '-' || text[7] != '-' || !digits(0, 4, &year) || !digits(5, 2, &month) ||
        !digits(8, 2, &day))
        return false;
    if (length > 10 &&
        (length < 19 || text[10] != ' ' || !digits(11, 2, &hour) || !digits(14, 2, &minute) ||
         !digits(17, 2, &second) || (length > 19 && text[19] != '.' && text[19] != '+' && text[19] != '-')))
        return false;
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59) return false;
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    *days = double(date.toJulianDay() - epoch) + (hour * 3600 + minute * 60 + second) / 86400.0;
    return true;
}

// The value as readValue gives it, packed: numbers as doubles, dates as day counts, texts as the
// server's UTF-8.
void packValue(const PGresult *result, int row, int column, Oid type, PackedRow::Builder &packed)
{
    if (PQgetisnull(result, row, column)) return packed.addNull();
    const char *text = PQgetvalue(result, row, column);
    const int length = PQgetlength(result, row, column);
    switch (typeOf(type)) {
    case ColumnType::Float:
        return packed.addReal(numberOf(type, text, length));
    case ColumnType::DateTime: {
        double days;
        if (dayCountOf(text, length, &days)) return packed.addReal(days);
        return packed.addNull();
    }
    case ColumnType::Blob: {
        size_t size = 0;
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
        if (size == 0)
            packed.addNull();
        else
            packed.addBytes(reinterpret_cast<const char *>(bytes), int(size));
        PQfreemem(bytes);
        return;
    }
    default:
        if (length == 0) return packed.addNull(); // Oracle has no empty strings
        return packed.addText(text, length);
    }
}

// Names and types of a result's columns, with the server's type of each. Texts without a declared
// size take the longest value, as a field size must be known to editors: measured in UTF-16 units
// as a QString counts them, which are never more than the UTF-8 bytes, so only a value longer in
// bytes than the longest so far is decoded.
QVector<ResultColumn> describeColumns(const PGresult *result, const QString &sql, std::vector<Oid> *types)
{
    const int columns = PQnfields(result);
    const int rows = PQntuples(result);
    QVector<ResultColumn> list(columns);
    types->assign(size_t(columns), 0);
    for (int c = 0; c < columns; ++c) {
        ResultColumn &column = list[c];
        column.name = columnName(PQfname(result, c), sql);
        (*types)[size_t(c)] = PQftype(result, c);
        column.type = typeOf((*types)[size_t(c)], PQfmod(result, c), &column.size);
        if ((*types)[size_t(c)] == kNumeric && PQfmod(result, c) >= 4) {
            // numeric(p,s) as the server packs it: ((p << 16) | s) + 4.
            column.precision = ((PQfmod(result, c) - 4) >> 16) & 0xffff;
            column.scale = (PQfmod(result, c) - 4) & 0xffff;
        }
        if (column.size >= 0) continue;
        int longest = 0;
        for (int r = 0; r < rows; ++r) {
            const int bytes = PQgetlength(result, r, c);
            if (bytes > longest)
                longest = std::max(longest, int(QString::fromUtf8(PQgetvalue(result, r, c), bytes).size()));
        }
        column.size = longest;
    }
    return list;
}

// One bound value: its type for the server and its text (or bytes, for bytea).
struct Bound
{
    Oid type = 0;
    QByteArray data;
    bool null = true;
    bool binary = false;
};

Bound bind(const QVariant &value)
{
    const BindValue v = bindValueOf(value);
    Bound b;
    b.null = v.kind == BindValue::Null;
    switch (v.kind) {
    case BindValue::Null:
        break;
    case BindValue::Integer:
        b.type = kNumeric;
        b.data = QByteArray::number(v.integer);
        break;
    case BindValue::Real:
        if (!std::isfinite(v.real))
            raise(QStringLiteral("Valor numérico inválido: %1").arg(v.real), {}, Error::Kind::Conversion);
        b.type = kNumeric;
        b.data = QByteArray::number(v.real, 'g', 17);
        break;
    case BindValue::DateTime:
        b.type = kTimestamp;
        b.data = v.dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
        break;
    case BindValue::Date:
        b.type = kTimestamp;
        b.data = v.date.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + " 00:00:00";
        break;
    case BindValue::Bytes:
        b.type = kBytea;
        b.binary = true;
        b.data = v.bytes;
        break;
    case BindValue::Text:
        b.data = v.bytes; // type 0: the server types the text from where it stands
        break;
    }
    return b;
}

} // namespace

PgConnection::PgConnection(pg_conn *conn, bool owned) : Connection(owned), m_conn(conn)
{
    // Statement names are the session's: the host and the library may each wrap the same session,
    // and a library loaded again finds the names of its earlier load still there.
    m_preparedPrefix =
        "ordemservico_" + QByteArray::number(QRandomGenerator::system()->generate64(), 16) + '_';
}

PgConnection::~PgConnection()
{
    // A session the host owns may already be gone: it is not touched here.
    if (ownsHandle()) PQfinish(m_conn);
}

void PgConnection::prepareSession(pg_conn *handle, const QString &user, int lockTimeoutMs)
{
    const char *values[] = {nullptr};
    const QByteArray name = user.trimmed().toUpper().toUtf8();
    values[0] = name.constData();
    const Result result = bounded(handle, [&](PGconn *c) {
        return PQsendQueryParams(c,
                                 "SELECT pg_catalog.set_config('search_path', 'compat, oracle, pg_catalog, "
                                 "public', false), pg_catalog.set_config('kelvo.usuario', $1, false), "
                                 "pg_catalog.set_config('DateStyle', 'ISO, YMD', false), "
                                 "pg_catalog.set_config('client_encoding', 'UTF8', false)",
                                 1, nullptr, values, nullptr, nullptr, 0);
    });
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        raise(QStringLiteral("Não foi possível preparar a sessão do banco de dados: %1")
                  .arg(serverMessage(handle, result.get())),
              {}, Error::Kind::Connection);
    // The clean-up deletes other sessions' rows and so may wait for their locks: as long as the bound.
    const QByteArray clear = serverStatement(QStringLiteral("EndedSessionsCleared")).toUtf8();
    const QByteArray cleanup = lockTimeoutMs > 0
                                   ? "BEGIN; SET LOCAL lock_timeout = " + QByteArray::number(lockTimeoutMs) +
                                         ";\n" + clear + ";\nCOMMIT"
                                   : clear;
    const Result cleaned = bounded(handle, [&](PGconn *c) { return PQsendQuery(c, cleanup.constData()); });
    if (succeeded(cleaned.get())) return;
    if (inFailedTransaction(handle)) bounded(handle, [](PGconn *c) { return PQsendQuery(c, "ROLLBACK"); });
    const QByteArray state = sqlState(cleaned.get());
    const QString message = serverMessage(handle, cleaned.get());
    if (isLockTimeout(cleaned.get())) {
        const QString holders = lockHolders(handle, cleaned.get());
        raise(
            QStringLiteral("Não foi possível preparar a sessão do banco de dados: outra sessão%1 bloqueia as "
                           "tabelas de sessão da suíte e a espera passou do limite. Nada foi gravado. Tente "
                           "novamente em alguns instantes.")
                .arg(holders.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(holders)),
            {}, Error::Kind::Busy);
    }
    if (state == "57014") // query_canceled: the server's statement_timeout, or a cancel
        raise(QStringLiteral(
                  "Não foi possível preparar a sessão do banco de dados: o servidor cancelou a limpeza "
                  "das sessões encerradas antes do fim (tempo limite de comando do servidor). Nada "
                  "foi gravado. Tente novamente em alguns instantes."),
              {}, Error::Kind::Busy);
    // A schema, table or function the suite would have is missing.
    if (state == "3F000" || state == "42P01" || state == "42883")
        raise(QStringLiteral("O banco de dados não contém a suíte: %1").arg(message), {},
              Error::Kind::Connection);
    raise(QStringLiteral("Não foi possível preparar a sessão do banco de dados: %1").arg(message), {},
          Error::Kind::Connection);
}

void PgConnection::nameSession(pg_conn *handle, const QString &name)
{
    // The server keeps printable ASCII of it only, up to 63 bytes.
    const QByteArray text = name.toUtf8();
    const char *values[] = {text.constData()};
    static const QByteArray sql = serverStatement(QStringLiteral("SessionName")).toUtf8();
    const Result result = bounded(handle, [&](PGconn *c) {
        return PQsendQueryParams(c, sql.constData(), 1, nullptr, values, nullptr, nullptr, 0);
    });
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        raise(QStringLiteral("Não foi possível identificar a sessão do banco de dados: %1")
                  .arg(serverMessage(handle, result.get())),
              {}, Error::Kind::Connection);
}

QString PgConnection::serverStatement(const QString &name)
{
    QFile file(QStringLiteral(":/postgres/%1.sql").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Instrução SQL não encontrada: %1").arg(name));
    return QString::fromUtf8(file.readAll());
}

QStringList PgConnection::serverStatementNames()
{
    QStringList names = QDir(QStringLiteral(":/postgres")).entryList({QStringLiteral("*.sql")}, QDir::Files);
    for (QString &name : names)
        name.chop(4);
    return names;
}

std::optional<Presence> PgConnection::presence(qint32 space, qint32 key, bool take)
{
    EngineStatement lookup;
    lookup.sql = serverStatement(QStringLiteral("Presence"));
    lookup.parameters = {QStringLiteral("ESPACO"), QStringLiteral("CHAVE"), QStringLiteral("TOMA")};
    const ResultSet result = execute(lookup, {QVariant(space), QVariant(key), QVariant(take ? 1 : 0)});
    if (result.rows.isEmpty()) return std::nullopt;
    const QVector<QVariant> &row = result.rows.first();
    const QString application = row.value(1).toString().trimmed();
    if (const auto named = hostSessionName(application)) return Presence{named->first, named->second};
    const QString address = row.value(2).toString();
    return Presence{row.value(0).toString(), !address.isEmpty() ? address
                                             : !application.isEmpty()
                                                 ? application
                                                 : QStringLiteral("do próprio servidor")};
}

std::optional<Presence> PgConnection::announcePresence(qint32 space, qint32 key)
{
    std::optional<Presence> other = presence(space, key, true);
    if (!m_presences.contains(qMakePair(space, key))) m_presences.append(qMakePair(space, key));
    return other;
}

void PgConnection::withdrawPresence(qint32 space, qint32 key)
{
    m_presences.removeAll(qMakePair(space, key));
    // A session given up took its locks with it.
    if (m_givenUp) return;
    EngineStatement letGo;
    letGo.sql = serverStatement(QStringLiteral("PresenceWithdrawn"));
    letGo.parameters = {QStringLiteral("ESPACO"), QStringLiteral("CHAVE")};
    execute(letGo, {QVariant(space), QVariant(key)});
}

std::optional<Presence> PgConnection::presenceOf(qint32 space, qint32 key)
{
    return presence(space, key, false);
}

std::unique_ptr<PgConnection> PgConnection::open(const QString &conninfo, const QString &user,
                                                 int lockTimeoutMs)
{
    PGconn *conn = connectBounded(conninfo);
    std::unique_ptr<PgConnection> connection(new PgConnection(conn, true));
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        // libpq may quote a malformed password on its own.
        raise(maskSecrets(QStringLiteral("Não foi possível conectar ao servidor de banco de dados: %1")
                              .arg(conn ? connectFailure(conn) : QStringLiteral("sem memória")),
                          connectionSecrets(conninfo)),
              {}, Error::Kind::Connection);
    prepareSession(conn, user, lockTimeoutMs);
    connection->setLockWait({lockTimeoutMs, {}});
    connection->rememberSession();
    return connection;
}

std::unique_ptr<PgConnection> PgConnection::adopt(pg_conn *handle)
{
    if (!handle || PQstatus(handle) != CONNECTION_OK)
        raise(QStringLiteral("Sessão do hospedeiro sem conexão."), {}, Error::Kind::Connection);
    std::unique_ptr<PgConnection> connection(new PgConnection(handle, false));
    connection->rememberSession();
    return connection;
}

PgConnection::Result PgConnection::exec(const EngineStatement &statement, const QVector<QVariant> &values)
{
    const int count = int(statement.parameters.size());
    std::vector<Bound> bound;
    bound.reserve(size_t(count));
    std::vector<Oid> types(static_cast<size_t>(count));
    std::vector<const char *> data(static_cast<size_t>(count));
    std::vector<int> lengths(static_cast<size_t>(count)), formats(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        bound.push_back(bind(i < values.size() ? values[i] : QVariant()));
        const Bound &b = bound.back();
        types[size_t(i)] = b.type;
        data[size_t(i)] = b.null ? nullptr : b.data.constData();
        lengths[size_t(i)] = int(b.data.size());
        formats[size_t(i)] = b.binary ? 1 : 0;
    }
    const QByteArray sql = statement.sql.toUtf8();
    const bool reuse = statement.kind == EngineStatement::Kind::Select;
    // A read outside a transaction is run again, once, on a session opened anew after a loss.
    const bool retryable = reuse && !inTransaction();
    auto send = [&]() {
        if (reuse) return runPrepared(sql, types, data.data(), lengths.data(), formats.data());
        return std::move(submit({{Step::Params, nullptr, sql.constData(), count, types.data(), data.data(),
                                  lengths.data(), formats.data()}})
                             .front());
    };
    Result result = send();
    if (PQstatus(m_conn) == CONNECTION_BAD && m_wait.end == AnswerWait::Answered &&
        recoverSession(result.get(), statement.sql, retryable))
        result = send();
    ExecStatusType status = PQresultStatus(result.get());
    const bool untypedNull =
        std::any_of(bound.begin(), bound.end(), [](const Bound &b) { return b.null && b.type == 0; });
    if (status == PGRES_FATAL_ERROR && untypedNull &&
        QByteArray(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE)) == "42883" &&
        !inFailedTransaction(m_conn)) {
        // A NULL has no type of its own: the server types it from where it stands, and ":data + 0.99999"
        // then reads as a number that no date compares with. Arithmetic that finds no operator for a
        // number takes a date, so each NULL is tried as a date-time in turn (only on this failure).
        for (int i = 0; i < count; ++i) {
            if (!bound[size_t(i)].null || bound[size_t(i)].type != 0) continue;
            types[size_t(i)] = kTimestamp;
            Result retried = send();
            const ExecStatusType again = PQresultStatus(retried.get());
            if (again == PGRES_TUPLES_OK || again == PGRES_COMMAND_OK) {
                result = std::move(retried);
                status = again;
                break;
            }
            types[size_t(i)] = 0;
        }
    }
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) failed(result.get(), statement.sql);
    return result;
}

PgConnection::Result PgConnection::runPrepared(const QByteArray &sql, const std::vector<Oid> &types,
                                               const char *const *values, const int *lengths,
                                               const int *formats)
{
    QByteArray key = sql;
    key.append(reinterpret_cast<const char *>(types.data()), qsizetype(types.size() * sizeof(Oid)));
    const int count = int(types.size());
    auto forget = [this](const QByteArray &known) {
        const QByteArray name = m_prepared.take(known);
        m_preparedOrder.removeOne(known);
        if (!name.isEmpty() && !inFailedTransaction(m_conn) && PQstatus(m_conn) == CONNECTION_OK) {
            const QByteArray deallocate = "DEALLOCATE " + name;
            bounded(m_conn, [&](PGconn *c) { return PQsendQuery(c, deallocate.constData()); });
        }
    };
    for (int attempt = 0;; ++attempt) {
        const auto found = m_prepared.constFind(key);
        if (found == m_prepared.constEnd()) {
            // Seen for the first time: run as it is, and prepared when it comes again, so that a
            // statement run once costs no more than before.
            if (m_preparedOrder.size() >= kPreparedLimit) forget(m_preparedOrder.first());
            m_prepared.insert(key, QByteArray());
            m_preparedOrder << key;
            return std::move(submit({{Step::Params, nullptr, sql.constData(), count, types.data(), values,
                                      lengths, formats}})
                                 .front());
        }
        QByteArray name = *found;
        Result result(nullptr, &PQclear);
        if (name.isEmpty()) {
            name = m_preparedPrefix + QByteArray::number(++m_preparedCount);
            std::vector<Result> results = submit(
                {{Step::Prepare, name.constData(), sql.constData(), count, types.data()},
                 {Step::Prepared, name.constData(), nullptr, count, nullptr, values, lengths, formats}});
            if (PQresultStatus(results[0].get()) != PGRES_COMMAND_OK) return std::move(results[0]);
            m_prepared.insert(key, name);
            result = std::move(results[1]);
        } else {
            result = std::move(submit({{Step::Prepared, name.constData(), nullptr, count, nullptr, values,
                                        lengths, formats}})
                                   .front());
        }
        const QByteArray state = sqlState(result.get());
        // Gone with a new session, or planned for tables that have since changed their columns: run
        // again, once, where the failure has not spoilt a transaction.
        if (state == "26000" || state == "0A000") {
            forget(key);
            if (attempt == 0 && !inFailedTransaction(m_conn) && PQstatus(m_conn) == CONNECTION_OK) continue;
        }
        return result;
    }
}

namespace {

int queue(PGconn *conn, const PgConnection::Step &step)
{
    switch (step.kind) {
    case PgConnection::Step::Params:
        return PQsendQueryParams(conn, step.sql, step.count, step.types, step.values, step.lengths,
                                 step.formats, 0);
    case PgConnection::Step::Prepare:
        return PQsendPrepare(conn, step.name, step.sql, step.count, step.types);
    case PgConnection::Step::Prepared:
        break;
    }
    return PQsendQueryPrepared(conn, step.name, step.count, step.values, step.lengths, step.formats, 0);
}

// A failure of the session itself (nothing came back): the connection's own message.
Result sessionFailure(PGconn *conn)
{
    return Result(PQmakeEmptyPGresult(conn, PGRES_FATAL_ERROR), &PQclear);
}

} // namespace

std::vector<PgConnection::Result> PgConnection::submit(std::initializer_list<Step> steps)
{
    std::vector<Result> results;
    results.reserve(steps.size());
    m_wait = {};
    const int bound = lockWait().timeoutMs;
    if (bound <= 0 || PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
        // Inside a transaction the bound, where it is ours, was set when it began.
        bool ok = true;
        for (const Step &step : steps) {
            results.emplace_back(ok ? execBounded(
                                          m_conn, [&step](PGconn *c) { return queue(c, step); }, m_wait)
                                    : nullptr,
                                 &PQclear);
            ok = ok && succeeded(results.back().get());
        }
        return results;
    }
    // Outside a transaction each statement is a transaction of its own. The bound goes local to it:
    // sent in a pipeline with the steps, up to one Sync, they are one implicit transaction on the
    // server and cost one round trip.
    if (PQenterPipelineMode(m_conn) != 1) {
        for (size_t i = 0; i < steps.size(); ++i)
            results.push_back(sessionFailure(m_conn));
        return results;
    }
    const QByteArray milliseconds = QByteArray::number(bound);
    const char *boundValue[] = {milliseconds.constData()};
    bool sent = PQsendQueryParams(m_conn, "SELECT pg_catalog.set_config('lock_timeout', $1, true)", 1,
                                  nullptr, boundValue, nullptr, nullptr, 0) == 1;
    int queued = sent ? 1 : 0;
    for (const Step &step : steps)
        if (sent && (sent = queue(m_conn, step) == 1)) ++queued;
    const bool synced = PQpipelineSync(m_conn) == 1;
    // Every answer is read, up to the Sync, before the session leaves the pipeline: the bound's, then
    // one per step (none for a step skipped after an earlier one failed).
    std::vector<Result> answers;
    for (int nulls = 0; synced && nulls <= queued;) {
        awaitAnswer(m_conn, m_wait);
        PGresult *raw = PQgetResult(m_conn);
        if (!raw) {
            if (PQstatus(m_conn) == CONNECTION_BAD) break;
            ++nulls;
            continue;
        }
        Result answer(raw, &PQclear);
        const ExecStatusType status = PQresultStatus(raw);
        if (status == PGRES_PIPELINE_SYNC) break;
        answers.push_back(status == PGRES_PIPELINE_ABORTED ? Result(nullptr, &PQclear) : std::move(answer));
    }
    if (PQexitPipelineMode(m_conn) != 1) {
        // Whatever is still on its way is read, so that the session can leave the pipeline.
        for (awaitAnswer(m_conn, m_wait); PGresult *rest = PQgetResult(m_conn); awaitAnswer(m_conn, m_wait))
            PQclear(rest);
        PQexitPipelineMode(m_conn);
    }
    // A step left without an answer of its own failed with the bound or with the session, or was
    // skipped after an earlier step failed.
    Result boundAnswer = answers.empty() ? Result(nullptr, &PQclear) : std::move(answers.front());
    for (size_t i = 0; i < steps.size(); ++i) {
        Result answer = i + 1 < answers.size() ? std::move(answers[i + 1]) : Result(nullptr, &PQclear);
        const bool earlierFailed = i > 0 && !succeeded(results.back().get());
        if (!answer && !earlierFailed)
            answer = boundAnswer && !succeeded(boundAnswer.get()) ? std::move(boundAnswer)
                                                                  : sessionFailure(m_conn);
        results.push_back(std::move(answer));
    }
    return results;
}

void PgConnection::failed(const PGresult *result, const QString &sql)
{
    // Cancelled by the wait: by the user (a silent stop) or past the server bound.
    if (const AnswerWait wait = std::exchange(m_wait, {}); wait.end == AnswerWait::Cancelled)
        throw Abort();
    else if (wait.end == AnswerWait::TimedOut)
        raise(cancelMessage(m_conn, wait), sql, Error::Kind::Busy);
    if (PQstatus(m_conn) == CONNECTION_BAD) recoverSession(result, sql, false);
    if (isLockTimeout(result) && PQstatus(m_conn) == CONNECTION_OK) {
        // The failure spoilt the transaction it stood in, which can only be rolled back: that happens
        // now, so that nothing of it is kept and the server can be asked who holds the lock.
        if (inFailedTransaction(m_conn)) {
            try {
                run(QStringLiteral("ROLLBACK"));
            } catch (const Error &) {
            }
        }
        raiseLockTimeout(sql, lockHolders(m_conn, result));
    }
    fail(m_conn, result, sql);
}

void PgConnection::begin()
{
    const int bound = lockWait().timeoutMs;
    if (bound <= 0)
        run(QStringLiteral("BEGIN"));
    else
        run(QStringLiteral("BEGIN; SET LOCAL lock_timeout = %1").arg(bound));
}

ResultSet PgConnection::execute(const EngineStatement &statement, const QVector<QVariant> &values)
{
    QElapsedTimer timer;
    timer.start();
    countStatement();
    const Result result = exec(statement, values);
    std::vector<Oid> columnTypes;
    ResultSet set;
    set.columns = describeColumns(result.get(), statement.sql, &columnTypes);
    const int columns = int(set.columns.size());
    const int rows = PQntuples(result.get());
    set.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QVector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c)
            row[c] = readValue(result.get(), r, c, columnTypes[size_t(c)]);
        set.rows.push_back(std::move(row));
    }
    if (columns == 0) set.rowsAffected = QByteArray(PQcmdTuples(result.get())).toLongLong();
    logStatement(statement.sql, statement.parameters, values, timer.nsecsElapsed());
    return set;
}

namespace {

// The rows of a SELECT as the server sent them, all in one result: each batch is packed from the
// server's texts as it is asked for, without a QVariant per value.
class PgCursor final : public Cursor
{
public:
    PgCursor(PgConnection::Result result, const QString &sql) : m_result(std::move(result))
    {
        m_columns = describeColumns(m_result.get(), sql, &m_types);
        m_rows = PQntuples(m_result.get());
        if (atEnd()) m_result.reset();
    }

    bool fetch(int count, std::vector<CursorRow> &rows) override
    {
        const int columns = int(m_types.size());
        PackedRow::Builder row(columns);
        for (; count > 0 && m_next < m_rows; --count, ++m_next) {
            row.start(columns);
            for (int c = 0; c < columns; ++c)
                packValue(m_result.get(), m_next, c, m_types[size_t(c)], row);
            CursorRow fetched;
            fetched.packed = row.finish();
            rows.push_back(std::move(fetched));
        }
        if (atEnd()) m_result.reset();
        return !atEnd();
    }

    bool atEnd() const override { return m_next >= m_rows; }

private:
    PgConnection::Result m_result;
    std::vector<Oid> m_types;
    int m_rows = 0;
    int m_next = 0;
};

} // namespace

std::unique_ptr<Cursor> PgConnection::openCursor(const EngineStatement &statement,
                                                 const QVector<QVariant> &values)
{
    if (statement.kind != EngineStatement::Kind::Select) return Connection::openCursor(statement, values);
    QElapsedTimer timer;
    timer.start();
    countStatement();
    auto cursor = std::make_unique<PgCursor>(exec(statement, values), statement.sql);
    logStatement(statement.sql, statement.parameters, values, timer.nsecsElapsed());
    return cursor;
}

void PgConnection::prepare(const EngineStatement &statement)
{
    const QByteArray sql = statement.sql.toUtf8();
    // Unnamed: replaced by the next one, nothing to free.
    m_wait = {};
    Result result(
        execBounded(
            m_conn, [&](PGconn *c) { return PQsendPrepare(c, "", sql.constData(), 0, nullptr); }, m_wait),
        &PQclear);
    if (PQresultStatus(result.get()) == PGRES_COMMAND_OK) return;
    // A parameter with nothing around it to type it (SELECT :x FROM dual) takes a type when bound.
    if (QByteArray(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE)) == "42P18") {
        std::vector<Oid> text(static_cast<size_t>(statement.parameters.size()), kText);
        Result typed(execBounded(
                         m_conn,
                         [&](PGconn *c) {
                             return PQsendPrepare(c, "", sql.constData(), int(text.size()), text.data());
                         },
                         m_wait),
                     &PQclear);
        if (PQresultStatus(typed.get()) == PGRES_COMMAND_OK) return;
        failed(typed.get(), statement.sql);
    }
    failed(result.get(), statement.sql);
}

void PgConnection::run(const QString &sql)
{
    QElapsedTimer timer;
    timer.start();
    if (m_transactionLost) {
        // What a lost session held is gone: there is nothing to roll back or release.
        if (sql.startsWith(QLatin1String("ROLLBACK")) || sql.startsWith(QLatin1String("RELEASE"))) return;
        if (sql.startsWith(QLatin1String("BEGIN"))) m_transactionLost = false;
    }
    countStatement();
    m_wait = {};
    const QByteArray text = sql.toUtf8();
    Result result(execBounded(
                      m_conn, [&](PGconn *c) { return PQsendQuery(c, text.constData()); }, m_wait),
                  &PQclear);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) failed(result.get(), sql);
    logStatement(sql, {}, {}, timer.nsecsElapsed());
}

bool PgConnection::inTransaction() const
{
    // A lost connection (PQTRANS_UNKNOWN) took its transaction with it: there is nothing to end.
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

} // namespace db::postgres
