#include "platform/db/postgres/PgConnection.h"

#include <algorithm>

#include "platform/db/Error.h"
#include "platform/db/SqlLog.h"

#include <cmath>
#include <libpq-fe.h>
#include <memory>
#include <QDateTime>
#include <QElapsedTimer>

namespace db::postgres {

namespace {

// Type OIDs of pg_type that the layer maps.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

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

[[noreturn]] void fail(PGconn *conn, const PGresult *result, const QString &sql)
{
    if (PQstatus(conn) == CONNECTION_BAD)
        // The session is the host's: it cannot be opened again from here, and what it held (the
        // transaction, the session's rows) is gone with it.
        raise(QStringLiteral("A conexão com o servidor de banco de dados foi perdida: %1. Nada mais pode ser "
                             "lido ou gravado nesta sessão; feche o programa e entre novamente.")
                  .arg(serverMessage(conn, result)),
              sql, Error::Kind::Connection);
    const QByteArray state = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    Error::Kind kind = Error::Kind::General;
    if (state.startsWith("23"))
        kind = Error::Kind::Constraint;
    else if (state.startsWith("42"))
        kind = Error::Kind::Syntax;
    else if (state.startsWith("08") || state.startsWith("57P") || state == "40001" || state == "40P01" ||
             state == "55P03")
        kind = Error::Kind::Connection;
    else if (state.startsWith("22"))
        kind = Error::Kind::Conversion;
    raise(serverMessage(conn, result), sql, kind);
}

ColumnType typeOf(Oid type, int modifier, int *size)
{
    *size = 0;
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
    case kVarchar:
    case kBpchar:
        *size = modifier > 4 ? modifier - 4 : -1;
        return ColumnType::String;
    default:
        *size = -1; // measured from the values
        return ColumnType::String;
    }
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

QVariant readValue(const PGresult *result, int row, int column, Oid type)
{
    if (PQgetisnull(result, row, column)) return {};
    const char *text = PQgetvalue(result, row, column);
    const int length = PQgetlength(result, row, column);
    switch (type) {
    case kBool:
        return text[0] == 't' ? 1.0 : 0.0;
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return QByteArray::fromRawData(text, length).toDouble();
    case kDate:
    case kTimestamp:
    case kTimestampTz: {
        QString value = QString::fromLatin1(text, length);
        const int fraction = value.indexOf(QLatin1Char('.'));
        if (fraction > 0) value.truncate(fraction);
        if (value.size() == 10) value += QLatin1String(" 00:00:00");
        return QDateTime::fromString(value.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case kBytea: {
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
    Bound b;
    if (!value.isValid() || value.isNull()) return b;
    b.null = false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        b.type = kNumeric;
        b.data = value.toBool() ? "1" : "0";
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        b.type = kNumeric;
        b.data = QByteArray::number(value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        b.type = kNumeric;
        if (!std::isfinite(d))
            raise(QStringLiteral("Valor numérico inválido: %1").arg(d), {}, Error::Kind::Conversion);
        b.data = (d == std::trunc(d) && std::fabs(d) < 9.0e15) ? QByteArray::number(qint64(d))
                                                               : QByteArray::number(d, 'g', 17);
        break;
    }
    case QMetaType::QDateTime:
        b.type = kTimestamp;
        b.data = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
        break;
    case QMetaType::QDate:
        b.type = kTimestamp;
        b.data = value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + " 00:00:00";
        break;
    case QMetaType::QByteArray:
        b.data = value.toByteArray();
        if (b.data.isEmpty()) {
            b.null = true;
        } else {
            b.type = kBytea;
            b.binary = true;
        }
        break;
    default:
        b.data = value.toString().toUtf8();
        b.null = b.data.isEmpty(); // Oracle has no empty strings
        break;                     // type 0: the server types the text from where it stands
    }
    return b;
}

} // namespace

PgConnection::PgConnection(pg_conn *conn, bool owned) : m_conn(conn), m_owned(owned) {}

PgConnection::~PgConnection()
{
    if (m_owned) PQfinish(m_conn);
}

void PgConnection::prepareSession(pg_conn *handle, const QString &user)
{
    const char *values[] = {nullptr};
    const QByteArray name = user.trimmed().toUpper().toUtf8();
    values[0] = name.constData();
    Result result(
        PQexecParams(handle,
                     "SELECT pg_catalog.set_config('search_path', 'compat, oracle, pg_catalog, public', "
                     "false), pg_catalog.set_config('kelvo.usuario', $1, false), "
                     "pg_catalog.set_config('DateStyle', 'ISO, YMD', false), "
                     "pg_catalog.set_config('client_encoding', 'UTF8', false)",
                     1, nullptr, values, nullptr, nullptr, 0),
        &PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        raise(QStringLiteral("Não foi possível preparar a sessão do banco de dados: %1")
                  .arg(serverMessage(handle, result.get())),
              {}, Error::Kind::Connection);
    Result cleanup(PQexec(handle, "SELECT compat.limpa_sessoes_encerradas()"), &PQclear);
    if (PQresultStatus(cleanup.get()) != PGRES_TUPLES_OK)
        raise(QStringLiteral("O banco de dados não contém a suíte: %1")
                  .arg(serverMessage(handle, cleanup.get())),
              {}, Error::Kind::Connection);
}

std::unique_ptr<PgConnection> PgConnection::open(const QString &conninfo, const QString &user)
{
    PGconn *conn = PQconnectdb(conninfo.toUtf8().constData());
    std::unique_ptr<PgConnection> connection(new PgConnection(conn, true));
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        raise(QStringLiteral("Não foi possível conectar ao servidor de banco de dados: %1")
                  .arg(conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed()
                            : QStringLiteral("sem memória")),
              {}, Error::Kind::Connection);
    prepareSession(conn, user);
    return connection;
}

std::unique_ptr<PgConnection> PgConnection::adopt(pg_conn *handle)
{
    if (!handle || PQstatus(handle) != CONNECTION_OK)
        raise(QStringLiteral("Sessão do hospedeiro sem conexão."), {}, Error::Kind::Connection);
    return std::unique_ptr<PgConnection>(new PgConnection(handle, false));
}

ResultSet PgConnection::execute(const EngineStatement &statement, const QVector<QVariant> &values)
{
    QElapsedTimer timer;
    timer.start();
    countStatement();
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
    Result result(PQexecParams(m_conn, sql.constData(), count, types.data(), data.data(), lengths.data(),
                               formats.data(), 0),
                  &PQclear);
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
            Result retried(PQexecParams(m_conn, sql.constData(), count, types.data(), data.data(),
                                        lengths.data(), formats.data(), 0),
                           &PQclear);
            const ExecStatusType again = PQresultStatus(retried.get());
            if (again == PGRES_TUPLES_OK || again == PGRES_COMMAND_OK) {
                result = std::move(retried);
                status = again;
                break;
            }
            types[size_t(i)] = 0;
        }
    }
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) fail(m_conn, result.get(), statement.sql);

    ResultSet set;
    const int columns = PQnfields(result.get());
    const int rows = PQntuples(result.get());
    set.columns.resize(columns);
    std::vector<Oid> columnTypes(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        ResultColumn &column = set.columns[c];
        column.name = columnName(PQfname(result.get(), c), statement.sql);
        columnTypes[size_t(c)] = PQftype(result.get(), c);
        column.type = typeOf(columnTypes[size_t(c)], PQfmod(result.get(), c), &column.size);
    }
    set.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QVector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c)
            row[c] = readValue(result.get(), r, c, columnTypes[size_t(c)]);
        set.rows.push_back(std::move(row));
    }
    // Texts without a declared size take the longest value, as a field size must be known to editors.
    for (int c = 0; c < columns; ++c) {
        ResultColumn &column = set.columns[c];
        if (column.size >= 0) continue;
        int longest = 0;
        for (const auto &row : set.rows)
            longest = std::max(longest, int(row[c].toString().size()));
        column.size = longest;
    }
    if (columns == 0) set.rowsAffected = QByteArray(PQcmdTuples(result.get())).toLongLong();
    logStatement(statement.sql, statement.parameters, values, timer.nsecsElapsed());
    return set;
}

void PgConnection::prepare(const EngineStatement &statement)
{
    const QByteArray sql = statement.sql.toUtf8();
    // Unnamed: replaced by the next one, nothing to free.
    Result result(PQprepare(m_conn, "", sql.constData(), 0, nullptr), &PQclear);
    if (PQresultStatus(result.get()) == PGRES_COMMAND_OK) return;
    // A parameter with nothing around it to type it (SELECT :x FROM dual) takes a type when bound.
    if (QByteArray(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE)) == "42P18") {
        std::vector<Oid> text(static_cast<size_t>(statement.parameters.size()), kText);
        Result typed(PQprepare(m_conn, "", sql.constData(), int(text.size()), text.data()), &PQclear);
        if (PQresultStatus(typed.get()) == PGRES_COMMAND_OK) return;
        fail(m_conn, typed.get(), statement.sql);
    }
    fail(m_conn, result.get(), statement.sql);
}

void PgConnection::run(const QString &sql)
{
    QElapsedTimer timer;
    timer.start();
    countStatement();
    Result result(PQexec(m_conn, sql.toUtf8().constData()), &PQclear);
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) fail(m_conn, result.get(), sql);
    logStatement(sql, {}, {}, timer.nsecsElapsed());
}

bool PgConnection::inTransaction() const
{
    // A lost connection (PQTRANS_UNKNOWN) took its transaction with it: there is nothing to end.
    const PGTransactionStatusType status = PQtransactionStatus(m_conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

} // namespace db::postgres
