// The service order list on a PostgreSQL server: the browser's refresh through the library against
// raw libpq running the statement the bridge wrote for the server, with the same values bound with
// the same types, on a warm connection of its own prepared as the library prepares its sessions, and
// copying every column into a C++ value of its type.

#include "BrowserBench.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/OracleBridge.h"
#include "platform/db/postgres/PgConnection.h"
#include "platform/db/postgres/PgTypes.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/ui/QueryModel.h"

#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <memory>
#include <QDateTime>
#include <QElapsedTimer>
#include <string>

namespace browserbench {

namespace {

using namespace db::postgres; // the type OIDs the library binds and reads

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

[[noreturn]] void die(PGconn *conn, const char *what)
{
    std::fprintf(stderr, "%s: %s\n", what, PQerrorMessage(conn));
    std::exit(1);
}

// Days since 1899-12-30 plus the fraction of the day, from the server's "yyyy-mm-dd hh:mm:ss".
double dayCount(const char *text, int length)
{
    auto digits = [text](int at, int count) {
        int value = 0;
        for (int i = 0; i < count; ++i)
            value = value * 10 + (text[at + i] - '0');
        return value;
    };
    const qint64 day = QDate(digits(0, 4), digits(5, 2), digits(8, 2)).toJulianDay() - 2415019;
    const int seconds = length >= 19 ? digits(11, 2) * 3600 + digits(14, 2) * 60 + digits(17, 2) : 0;
    return double(day) + seconds / 86400.0;
}

struct Cell
{
    bool null = true;
    double number = 0;
    std::string text;
};

struct Raw
{
    PGconn *conn = nullptr;
    std::vector<Oid> types;
    std::vector<QString> names;
};

// The values as the library binds them: numbers as numeric in text, date-times as timestamp.
std::vector<QByteArray> parameterTexts(const Raw &raw, const Case &c)
{
    std::vector<QByteArray> texts;
    for (const QString &name : raw.names) {
        const QVariant v = parameterValue(c, name);
        texts.push_back(v.typeId() == QMetaType::QDateTime
                            ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1()
                            : QByteArray::number(qint64(v.toDouble())));
    }
    return texts;
}

// One turn of the raw side: the values bound, the prepared statement run, every column of every row
// copied.
RawRun runRaw(const Raw &raw, const Case &c)
{
    const double cpuStart = cpuMs();
    QElapsedTimer timer;
    timer.start();
    const size_t count = raw.names.size();
    const std::vector<QByteArray> texts = parameterTexts(raw, c);
    std::vector<const char *> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = texts[i].constData();
    Result result(PQexecPrepared(raw.conn, "browser_list", int(count), values.data(), nullptr, nullptr, 0),
                  &PQclear);
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) die(raw.conn, "raw");
    const int columns = PQnfields(result.get());
    const int rows = PQntuples(result.get());
    std::vector<Oid> types(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i)
        types[size_t(i)] = PQftype(result.get(), i);
    std::vector<Cell> row(static_cast<size_t>(columns));
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < columns; ++i) {
            Cell &cell = row[size_t(i)];
            cell.null = PQgetisnull(result.get(), r, i);
            if (cell.null) continue;
            const char *text = PQgetvalue(result.get(), r, i);
            switch (types[size_t(i)]) {
            case kBool:
                cell.number = text[0] == 't';
                break;
            case kInt2:
            case kInt4:
            case kInt8:
            case kFloat4:
            case kFloat8:
            case kNumeric:
                cell.number = std::strtod(text, nullptr);
                break;
            case kDate:
            case kTimestamp:
            case kTimestampTz:
                cell.number = dayCount(text, PQgetlength(result.get(), r, i));
                break;
            default:
                cell.text.assign(text, size_t(PQgetlength(result.get(), r, i)));
                break;
            }
        }
    }
    RawRun run;
    run.rows = rows;
    run.ms = timer.nsecsElapsed() / 1e6;
    run.cpuMs = cpuMs() - cpuStart;
    return run;
}

// The rewritten statement and the server's plan for each case, run, so that a slow case can be told
// from a slow layer.
void explainCases(const Raw &raw, const QString &sql, const Case (&cases)[2], const QStringList &only)
{
    std::printf("%s\n", qPrintable(sql));
    const QByteArray text = "EXPLAIN (ANALYZE, BUFFERS) " + sql.toUtf8();
    for (const Case &c : cases) {
        if (!only.isEmpty() && !only.contains(QString::fromLatin1(c.name))) continue;
        const std::vector<QByteArray> texts = parameterTexts(raw, c);
        std::vector<const char *> values;
        for (const QByteArray &t : texts)
            values.push_back(t.constData());
        Result result(PQexecParams(raw.conn, text.constData(), int(values.size()), raw.types.data(),
                                   values.data(), nullptr, nullptr, 0),
                      &PQclear);
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) die(raw.conn, "explain");
        std::printf("-- %s\n", c.name);
        for (int r = 0; r < PQntuples(result.get()); ++r)
            std::printf("%s\n", PQgetvalue(result.get(), r, 0));
    }
}

int measureServer(const QString &conninfo, int repeat, const QStringList &only, bool explain,
                  bool throughView)
{
    const QString sql = db::statement(QStringLiteral("U_OrdemServico/MainTable"));
    db::Database database(QStringLiteral("Data_Base"));
    database.setParams({QStringLiteral("SERVER NAME=") + db::postgresServerName(conninfo),
                        QStringLiteral("USER NAME=DEMO")});
    const QVariant latest =
        database
            .execute(QStringLiteral(
                "select max(data_abertura) from kelvo_fro.ordem_servico where codigo_empresa = 1"))
            .rows.value(0)
            .value(0);
    if (!latest.isValid()) {
        std::fprintf(stderr, "the server holds no orders of company 1\n");
        return 1;
    }
    const QDate day = latest.toDateTime().date();
    std::fprintf(stderr, "day %s\n", qPrintable(day.toString(Qt::ISODate)));
    const QDate monthStart = QDate(day.year(), day.month(), 1).addMonths(-1);
    const Case cases[] = {
        {"day", true, day, day},
        {"month", true, monthStart, monthStart.addMonths(1).addDays(-1)},
    };

    // The raw side's own session, set up as the library sets up every session of the suite.
    const db::Translation translation = db::translate(sql, db::Dialect::PostgreSQL);
    const db::EngineStatement &statement = translation.statements.front();
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(db::postgresConninfo(conninfo).toUtf8()),
                                                      &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK) die(conn.get(), "connect");
    db::postgres::PgConnection::prepareSession(conn.get(), QStringLiteral("DEMO"));
    Raw raw;
    raw.conn = conn.get();
    for (const QString &name : statement.parameters) {
        raw.names.push_back(name);
        raw.types.push_back(parameterValue(cases[0], name).typeId() == QMetaType::QDateTime ? kTimestamp
                                                                                            : kNumeric);
    }
    if (explain) {
        explainCases(raw, statement.sql, cases, only);
        return 0;
    }
    Result prepared(PQprepare(conn.get(), "browser_list", statement.sql.toUtf8().constData(),
                              int(raw.types.size()), raw.types.data()),
                    &PQclear);
    if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) die(conn.get(), "prepare");

    return measureCases(
        {std::begin(cases), std::end(cases)}, only, repeat, sql,
        [&](const Case &c) { return runRaw(raw, c); }, throughView);
}

} // namespace

int runServer(const QString &conninfo, int repeat, const QStringList &only, bool explain, bool throughView)
{
    try {
        return measureServer(conninfo, repeat, only, explain, throughView);
    } catch (const db::Error &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

} // namespace browserbench
