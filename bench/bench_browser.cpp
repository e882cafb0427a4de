// The service order list on a large file: the browser's refresh through the library (its one list
// query closed and opened again with the case's parameters, every row read through the grid's model
// with the browser's columns, as the grid paints them) against the raw engine running the same
// rewritten SQL on the same warm connection and copying every column into a C++ value of its type.
//   bench_browser FILE [--repeat N] [--case day|month|all]... [--view] [--sql STATEMENT_FILE]
//                 [--explain]
// --view reads the rows through the grid's sort and filter layer, as its view does; --explain prints
// the rewritten statement and the engine's plan for it instead.
//   bench_browser --pg CONNINFO [--repeat N] [--case day|month]... [--view] [--explain]
// runs the day and month cases on a PostgreSQL server instead (BrowserBenchPg.cpp).
// FILE is a suite database (suitedb create --path FILE --orders 1000000). Cases, for company 1:
// day (the latest opening date), month (the calendar month before it), all (no period). Prints
//   CASE library_ms=… raw_ms=… ratio=…   (medians of wall time, library and raw runs taking turns),
// and for all also first_screen_ms= and peak_mb=. On stderr, the medians of the thread's CPU time,
// which a machine shared with other work disturbs less.

#include "BrowserBench.h"
#include "platform/db/Database.h"
#include "platform/db/DayCount.h"
#include "platform/db/OracleBridge.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/ui/GridFilterModel.h"
#include "platform/ui/QueryModel.h"
#include "platform/ui/RowMarks.h"
#include "serviceorders/U_OrdemServico.h"
#include "suitedb/Routines.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {
// Rows of a maximised list on a common screen.
constexpr int kScreenRows = 50;
} // namespace

namespace browserbench {

QVariant parameterValue(const Case &c, const QString &name)
{
    const QString n = name.toUpper();
    if (n == QLatin1String("CODIGO_EMPRESA")) return 1.0;
    if (n == QLatin1String("FILTRAR_DATA")) return c.period ? 1.0 : 0.0;
    if (n == QLatin1String("DATA_INICIAL")) return QDateTime(c.from, QTime(0, 0));
    if (n == QLatin1String("DATA_FINAL")) return QDateTime(c.to, QTime(0, 0));
    if (n == QLatin1String("CODIGO_EQUIPAMENTO")) return 0.0;
    return 1.0; // the four status flags
}

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace browserbench

namespace {

// Peak resident memory of the process in MB; resetPeak() starts a new peak (Linux 4.0 and later).
double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

} // namespace

namespace browserbench {

// The grid asks for the first screen first; a model that fetches as the view scrolls is asked for
// more at the end. Of each row it asks what it paints: the mark's state and the text of every other
// column shown.
LibraryRun runLibrary(db::Query &query, QAbstractItemModel &grid, const QVector<ui::GridColumn> &columns,
                      const Case &c)
{
    LibraryRun run;
    const double cpuStart = cpuMs();
    QElapsedTimer timer;
    timer.start();
    query.close();
    for (db::Param &param : query.params())
        param.setValue(parameterValue(c, param.name()));
    query.open();
    for (int row = 0;; ++row) {
        while (row >= grid.rowCount() && grid.canFetchMore({}))
            grid.fetchMore({});
        if (row >= grid.rowCount()) break;
        for (int column = 0; column < columns.size(); ++column) {
            if (!columns[column].visible) continue;
            const QModelIndex cell = grid.index(row, column);
            if (columns[column].checkBox)
                run.characters += grid.data(cell, Qt::CheckStateRole).toInt() == Qt::Checked;
            else
                run.characters += grid.data(cell).toString().size();
        }
        ++run.rows;
        if (row + 1 == kScreenRows) run.firstScreenMs = timer.nsecsElapsed() / 1e6;
    }
    if (run.rows < kScreenRows) run.firstScreenMs = timer.nsecsElapsed() / 1e6;
    run.ms = timer.nsecsElapsed() / 1e6;
    run.cpuMs = cpuMs() - cpuStart;
    return run;
}

bool measureCase(const Case &c, int repeat, bool screenAndPeak, const std::function<RawRun()> &raw,
                 const std::function<LibraryRun()> &library)
{
    raw(); // warm the caches
    library();
    std::vector<double> rawMs, libraryMs, rawCpu, libraryCpu, firstScreen;
    qint64 rawRows = 0, libraryRows = 0;
    // Turns, each side first every other time, so that a change of the machine's load falls on both
    // alike.
    for (int i = 0; i < 2 * repeat; ++i) {
        if ((i + i / 2) % 2 == 0) {
            const RawRun run = raw();
            rawMs.push_back(run.ms);
            rawCpu.push_back(run.cpuMs);
            rawRows = run.rows;
        } else {
            const LibraryRun run = library();
            libraryMs.push_back(run.ms);
            libraryCpu.push_back(run.cpuMs);
            firstScreen.push_back(run.firstScreenMs);
            libraryRows = run.rows;
        }
    }
    if (libraryRows != rawRows) {
        std::fprintf(stderr, "%s: the library read %lld rows, the raw loop %lld\n", c.name,
                     static_cast<long long>(libraryRows), static_cast<long long>(rawRows));
        return false;
    }
    const double l = median(libraryMs), r = median(rawMs);
    std::printf("%s library_ms=%.1f raw_ms=%.1f ratio=%.2f", c.name, l, r, l / r);
    if (screenAndPeak) std::printf(" first_screen_ms=%.1f peak_mb=%.0f", median(firstScreen), peakMb());
    std::printf("\n");
    std::fprintf(stderr, "%s: %lld rows; CPU time library_ms=%.1f raw_ms=%.1f ratio=%.2f\n", c.name,
                 static_cast<long long>(rawRows), median(libraryCpu), median(rawCpu),
                 median(libraryCpu) / median(rawCpu));
    std::fflush(stdout);
    return true;
}

void measureMarks(ui::QueryModel &model, ui::GridFilterModel &view, ui::RowMarks &marks, int repeat);

int measureCases(const std::vector<Case> &cases, const QStringList &only, int repeat, const QString &sql,
                 const std::function<RawRun(const Case &)> &raw, bool throughView)
{
    // The browser's list and its grid's model with the browser's columns: made once, refreshed by
    // every run. The grid's sort and filter layer stands between the model and the view.
    db::Query query;
    query.setSql(sql);
    query.setFetchOnDemand(true);
    ui::QueryModel model;
    // The marks as the browser keeps them: by order number, beside the rows.
    ui::RowMarks marks;
    QVector<ui::GridColumn> columns = TF_OrdemServico::colunasDaLista();
    columns.first().marks = &marks;
    columns.first().marksKey = QStringLiteral("SEQUENCIAL_ORDEM_SERVICO");
    model.setColumns(columns);
    model.setQuery(&query);
    ui::GridFilterModel view(&model);
    QAbstractItemModel &grid = throughView ? static_cast<QAbstractItemModel &>(view) : model;
    for (const Case &c : cases) {
        if (!only.isEmpty() && !only.contains(QString::fromLatin1(c.name))) continue;
        const bool all = !c.period;
        if (all) resetPeak();
        if (!measureCase(
                c, repeat, all, [&] { return raw(c); },
                [&] { return runLibrary(query, grid, model.columns(), c); }))
            return 1;
        if (all) measureMarks(model, view, marks, repeat);
    }
    return 0;
}

// The three mark buttons over every row of the list, its rows already read: the rows the grid shows
// (through its sort and filter layer), their keys, the marks. Prints
//   marks rows=… mark_all_ms=… invert_ms=… unmark_all_ms=…   (medians of wall time)
void measureMarks(ui::QueryModel &model, ui::GridFilterModel &view, ui::RowMarks &marks, int repeat)
{
    const auto apply = [&](ui::RowMarks::Action action) {
        QElapsedTimer timer;
        timer.start();
        const int shown = view.rowCount();
        QList<int> rows;
        rows.reserve(shown);
        for (int r = 0; r < shown; ++r)
            rows << view.mapToSource(view.index(r, 0)).row();
        marks.apply(model.markKeys(0, rows), action);
        return double(timer.nsecsElapsed()) / 1e6;
    };
    std::vector<double> mark, invert, unmark;
    for (int i = 0; i < repeat; ++i) {
        mark.push_back(apply(ui::RowMarks::Action::Mark));
        unmark.push_back(apply(ui::RowMarks::Action::Unmark));
        invert.push_back(apply(ui::RowMarks::Action::Invert));
        marks.clear();
    }
    std::printf("marks rows=%d mark_all_ms=%.1f invert_ms=%.1f unmark_all_ms=%.1f\n", view.rowCount(),
                median(mark), median(invert), median(unmark));
    std::fflush(stdout);
}

} // namespace browserbench

namespace {

using namespace browserbench;

struct Cell
{
    int type = SQLITE_NULL;
    double number = 0;
    std::string text;
};

// The same rewritten statement, prepared once, every column copied into a value of its type.
RawRun runRaw(sqlite3 *handle, const db::EngineStatement &statement, const Case &c)
{
    static sqlite3_stmt *stmt = nullptr;
    if (!stmt) {
        const QByteArray text = statement.sql.toUtf8();
        if (sqlite3_prepare_v3(handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                               nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(handle));
            std::exit(1);
        }
    }
    const double cpuStart = cpuMs();
    QElapsedTimer timer;
    timer.start();
    sqlite3_reset(stmt);
    for (int i = 0; i < statement.parameters.size(); ++i) {
        const QVariant v = parameterValue(c, statement.parameters[i]);
        sqlite3_bind_double(
            stmt, i + 1, v.typeId() == QMetaType::QDateTime ? db::toDayCount(v.toDateTime()) : v.toDouble());
    }
    const int columns = sqlite3_column_count(stmt);
    std::vector<Cell> row(static_cast<size_t>(columns));
    qint64 rows = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            Cell &cell = row[size_t(i)];
            cell.type = sqlite3_column_type(stmt, i);
            switch (cell.type) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                cell.number = sqlite3_column_double(stmt, i);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                cell.text.assign(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                 size_t(sqlite3_column_bytes(stmt, i)));
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(handle));
        std::exit(1);
    }
    RawRun run;
    run.ms = timer.nsecsElapsed() / 1e6;
    run.cpuMs = cpuMs() - cpuStart;
    run.rows = rows;
    return run;
}

// The engine's plan for the rewritten statement, so a slow case can be told from a slow layer.
void explain(sqlite3 *handle, const db::EngineStatement &statement)
{
    std::printf("%s\n", qPrintable(statement.sql));
    const QByteArray text = "EXPLAIN QUERY PLAN " + statement.sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(handle));
        std::exit(1);
    }
    while (sqlite3_step(stmt) == SQLITE_ROW)
        std::printf("%3d %3d %s\n", sqlite3_column_int(stmt, 0), sqlite3_column_int(stmt, 1),
                    reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)));
    sqlite3_finalize(stmt);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString path, sqlFile;
    QStringList only;
    int repeat = 5;
    bool explainOnly = false;
    bool throughView = false;
    QString server;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--pg") && i + 1 < args.size())
            server = args[++i];
        else if (args[i] == QLatin1String("--repeat") && i + 1 < args.size())
            repeat = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--case") && i + 1 < args.size())
            only << args[++i];
        else if (args[i] == QLatin1String("--explain"))
            explainOnly = true;
        else if (args[i] == QLatin1String("--view"))
            throughView = true;
        else if (args[i] == QLatin1String("--sql") && i + 1 < args.size())
            sqlFile = args[++i];
        else
            path = args[i];
    }
    if (!server.isEmpty()) return browserbench::runServer(server, repeat, only, explainOnly, throughView);
    if (path.isEmpty() || !QFile::exists(path)) {
        std::fprintf(stderr,
                     "usage: bench_browser FILE [--repeat N] [--case day|month|all]... [--view] [--sql "
                     "STATEMENT_FILE] [--explain]\n"
                     "       bench_browser --pg CONNINFO [--repeat N] [--case day|month]... [--view] "
                     "[--explain]\n"
                     "FILE: suitedb create --path FILE --orders 1000000\n");
        return 2;
    }
    QString sql;
    if (sqlFile.isEmpty()) {
        sql = db::statement(QStringLiteral("U_OrdemServico/MainTable"));
    } else {
        QFile file(sqlFile);
        if (!file.open(QIODevice::ReadOnly)) return 2;
        sql = QString::fromUtf8(file.readAll());
    }

    suitedb::installRoutines();
    db::Database database(QStringLiteral("Data_Base"));
    database.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=DEMO")});
    auto *handle = static_cast<sqlite3 *>(database.connection().nativeHandle());
    const db::Translation translation = db::translate(sql, db::Dialect::SQLite);
    if (explainOnly) {
        explain(handle, translation.statements.front());
        return 0;
    }

    const db::ResultSet latest = database.execute(
        QStringLiteral("select max(data_abertura) from kelvo_fro.ordem_servico where codigo_empresa = 1"));
    const QVariant latestValue = latest.rows.value(0).value(0);
    const QDate day =
        (latestValue.typeId() == QMetaType::QDateTime ? latestValue.toDateTime()
                                                      : db::fromDayCount(latestValue.toDouble()))
            .date();
    std::fprintf(stderr, "day %s\n", qPrintable(day.toString(Qt::ISODate)));
    const QDate monthStart = QDate(day.year(), day.month(), 1).addMonths(-1);
    const Case cases[] = {
        {"day", true, day, day},
        {"month", true, monthStart, monthStart.addMonths(1).addDays(-1)},
        {"all", false, {}, {}},
    };

    return measureCases(
        {std::begin(cases), std::end(cases)}, only, repeat, sql,
        [&](const Case &c) { return runRaw(handle, translation.statements.front(), c); }, throughView);
}
