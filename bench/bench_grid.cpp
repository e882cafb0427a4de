// The data grid over 100,000 rows: model reset, client-side sort and filter, the filter
// drop-down's values, and scrolling through the rows on the offscreen platform. Sort and filter
// are compared with the embedded engine running the same ORDER BY / WHERE over the same rows.

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

constexpr int Rows = 100000;

// Positions of the columns in the grid, in the order the constructor adds them. The query's fields
// are ordered differently: its SELECIONADO comes last, so NUMERO is 1 here and 0 there.
enum Column { Selecionado, Numero, Cliente, Situacao, Valor, Abertura };

// One database file, one open query and one shown grid for every benchmark.
struct World
{
    // Declared first so that it is destroyed last: the grid, the query and the database go before
    // the directory that holds their file.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::Query> query;
    std::unique_ptr<ui::DataGrid> grid;

    World()
    {
        path = dir.filePath(QStringLiteral("bench.db"));
        sqlite3 *raw = nullptr;
        sqlite3_open(path.toUtf8().constData(), &raw);
        // The engine's table is named kelvo_fro__pedido; the library's query below reaches it as
        // kelvo_fro.pedido, while the raw statements must use the engine's name.
        sqlite3_exec(raw,
                     "CREATE TABLE kelvo_fro__pedido (NUMERO NUMBER PRIMARY KEY, CLIENTE VARCHAR2(30),"
                     " SITUACAO VARCHAR2(1), VALOR NUMBER, ABERTURA DATE)",
                     nullptr, nullptr, nullptr);
        // One transaction around all the inserts; otherwise SQLite would commit each row by itself
        // and the setup would take far longer.
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(raw, "INSERT INTO kelvo_fro__pedido VALUES (?1, ?2, ?3, ?4, ?5)", -1, &insert,
                           nullptr);
        const char *status = "NAPE";
        for (int i = 1; i <= Rows; ++i) {
            // 997 is prime and does not divide 7919, so any 997 consecutive rows carry 997
            // different names in scattered order: row 1 gives Cliente 940, row 2 Cliente 883. Zero
            // padding to three digits makes text order agree with number order.
            const QByteArray name =
                QStringLiteral("Cliente %1").arg((i * 7919) % 997, 3, 10, QLatin1Char('0')).toUtf8();
            // The four letters take turns, so a quarter of the rows, 25,000, have A, the value the
            // filter benchmarks look for.
            const char s[2] = {status[i % 4], 0};
            sqlite3_bind_int(insert, 1, i);
            // Every fiftieth row has no client, which puts nulls into the text sort and the filter
            // values. Bindings survive sqlite3_reset, so the null has to be bound explicitly.
            if (i % 50 == 0)
                sqlite3_bind_null(insert, 2);
            else
                sqlite3_bind_text(insert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, s, 1, SQLITE_TRANSIENT);
            // 37 shares no factor with 100000, so each value from 0.0 to 9999.9 occurs exactly
            // once and the numeric sort meets no ties.
            sqlite3_bind_double(insert, 4, double((i * 37) % 100000) / 10.0);
            // i / 100 is an integer division: the day advances every 100 rows and the remainder by
            // 24 gives the hour. Row 250 becomes 45002 plus 10/24, ten in the morning.
            sqlite3_bind_double(insert, 5, 45000.0 + i / 100 + (i % 24) / 24.0);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(raw);

        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->setParams({QStringLiteral("SERVER NAME=") + path});
        query = std::make_unique<db::Query>();
        // The table has no mark column, so the statement supplies a constant 0, the unchecked
        // value of the check box column. Keeping p.* in front leaves the table's fields at
        // positions 0 to 4.
        query->setSql(
            QStringLiteral("SELECT p.*, '0' selecionado FROM kelvo_fro.pedido p ORDER BY p.numero"));
        query->setCachedUpdates(true);

        grid = std::make_unique<ui::DataGrid>();
        auto column = [](const char *field, const char *caption, int width, const char *format = "") {
            ui::GridColumn c;
            c.fieldName = QString::fromLatin1(field);
            c.caption = QString::fromLatin1(caption);
            c.width = width;
            c.displayFormat = QString::fromLatin1(format);
            return c;
        };
        ui::GridColumn check = column("SELECIONADO", "", 24);
        check.checkBox = true;
        check.readOnly = false;
        check.checkedValue = QStringLiteral("1");
        check.uncheckedValue = QStringLiteral("0");
        grid->addColumn(check);
        // These calls must keep the order of Column, since the benchmarks address the grid's
        // columns by that enum.
        grid->addColumn(column("NUMERO", "Ordem", 80));
        grid->addColumn(column("CLIENTE", "Cliente", 160));
        grid->addColumn(column("SITUACAO", "Situação", 60));
        grid->addColumn(column("VALOR", "Valor", 90, "#,###,##0.0"));
        grid->addColumn(column("ABERTURA", "Abertura", 130, "dd/mm/yyyy hh:nn"));
        grid->setFooterVisible(true);
        grid->setFooterCount(Numero, QStringLiteral("Total:,0"));
        grid->setRowColors(Qt::white, QColor(241, 240, 237));
        // The field's position in the query, not the grid's Situacao, which is 3.
        const int situacao = 2;
        // The row is looked up by its query position, which stays right when sorting or filtering
        // moves it on screen. The hook captures this, so the World must stay where it was built.
        grid->setCellPaintHook([this, situacao](const ui::CellPaintInfo &info, ui::CellStyle &style) {
            if (info.focusedRow) return;
            const QString s = query->value(info.queryRow, situacao).toString();
            style.textColor = s == QLatin1String("E")   ? QColor(0, 128, 0)
                              : s == QLatin1String("P") ? QColor(128, 0, 128)
                              : s == QLatin1String("A") ? QColor(0, 0, 255)
                                                        : QColor(255, 0, 0);
        });
        grid->resize(1000, 600);
        grid->setQuery(query.get());
        query->open();
        grid->show();
        // Lets the pending show and paint events run now, so that they do not fall into the first
        // benchmark.
        QApplication::processEvents();
    }
};

// The registered benchmarks are plain functions without a place for their own data, so main sets
// this before running them.
World *world = nullptr;

// Raw engine: the same statement stepped through all its rows, reading every column.
void stepAll(const char *sql)
{
    // A separate read-only connection is opened and the statement prepared on each call, so both
    // count towards the engine's time. The table name must be the engine's own.
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(world->path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(raw, sql, -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
    sqlite3_finalize(statement);
    sqlite3_close(raw);
}

void BM_ModelReset(benchmark::State &state)
{
    // Enabling the controls tells the model, the proxy and the view that every row changed.
    for (auto _ : state) {
        // The two calls must stay paired, or the controls would remain disabled for the benchmarks
        // that follow.
        world->query->disableControls();
        world->query->enableControls();
        benchmark::DoNotOptimize(world->grid->shownRowCount());
    }
    state.counters["rows"] = world->grid->shownRowCount();
}

void BM_QueryOpen(benchmark::State &state)
{
    for (auto _ : state) {
        // The grid stays attached, so its response to closing and opening is part of the measured
        // time.
        world->query->close();
        world->query->open();
    }
    state.counters["rows"] = world->query->rowCount();
}

void BM_SortByText(benchmark::State &state)
{
    // The direction alternates so that each iteration asks for an order different from the last
    // one.
    bool ascending = true;
    for (auto _ : state) {
        world->grid->sortByColumn(Cliente, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        ascending = !ascending;
    }
    // The grid is shared, so the sort is removed before another benchmark uses it.
    world->grid->clearSort();
}

void BM_SortByNumber(benchmark::State &state)
{
    bool ascending = true;
    for (auto _ : state) {
        world->grid->sortByColumn(Valor, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        ascending = !ascending;
    }
    world->grid->clearSort();
}

void BM_EngineOrderByText(benchmark::State &state)
{
    for (auto _ : state)
        stepAll("SELECT p.*, '0' selecionado FROM kelvo_fro__pedido p ORDER BY p.cliente");
}

void BM_FilterByValue(benchmark::State &state)
{
    for (auto _ : state) {
        world->grid->setColumnFilter(Situacao, ui::GridFilter::equalTo(QStringLiteral("A")));
        // Asking for the footer's count makes the filtered result be used inside the timed part.
        benchmark::DoNotOptimize(world->grid->footerText(Numero));
        // Removing the filter is left out of the time; it only ensures that the next iteration
        // filters the full list again.
        state.PauseTiming();
        world->grid->clearFilters();
        state.ResumeTiming();
    }
}

void BM_ClearFilter(benchmark::State &state)
{
    for (auto _ : state) {
        // The reverse of BM_FilterByValue: setting the filter is preparation, and only its removal
        // and the new footer count are timed.
        state.PauseTiming();
        world->grid->setColumnFilter(Situacao, ui::GridFilter::equalTo(QStringLiteral("A")));
        state.ResumeTiming();
        world->grid->clearFilters();
        benchmark::DoNotOptimize(world->grid->footerText(Numero));
    }
}

void BM_EngineWhere(benchmark::State &state)
{
    for (auto _ : state)
        stepAll(
            "SELECT p.*, '0' selecionado FROM kelvo_fro__pedido p WHERE p.situacao = 'A' ORDER BY p.numero");
}

void BM_FilterValues(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(world->grid->filterValues(Cliente));
    // Computed once more after the loop, outside the measured time, just to report how many values
    // there are.
    state.counters["values"] = double(world->grid->filterValues(Cliente).size());
}

// Scrolling by the scroll bar, one page at a time, painting each page.
void BM_ScrollPages(benchmark::State &state)
{
    QTableView *view = world->grid->tableView();
    QScrollBar *bar = view->verticalScrollBar();
    // At least 1, because a step of 0 would keep the loop below from ending.
    const int page = std::max(1, bar->pageStep());
    int pages = 0;
    for (auto _ : state) {
        // Each step skips 50 pages, so the run samples the whole list: with a page of 20 the bar
        // goes to 0, 1000, 2000 and so on.
        for (int value = 0; value <= bar->maximum(); value += page * 50) {
            bar->setValue(value);
            // repaint() paints at once, whereas update() would let several positions merge into
            // one paint.
            view->viewport()->repaint();
            ++pages;
        }
    }
    // An inverted rate is time divided by count: 2 seconds for 400 pages shows as 5 ms per page.
    state.counters["per_page"] =
        benchmark::Counter(pages, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    bar->setValue(0);
}

// Page Down as a user presses it: the focused row moves, the query follows (afterScroll).
void BM_PageDownWithQuery(benchmark::State &state)
{
    QTableView *view = world->grid->tableView();
    int scrolls = 0;
    // The handler refers to a local counter, so it must be removed before this function returns.
    world->query->afterScroll = [&](db::Query &) { ++scrolls; };
    int keys = 0;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        view->viewport()->repaint();
        ++keys;
        // Rows count from 0, so 99,999 is the last. Going back to the top keeps later key presses
        // moving, and the return trip is not timed.
        if (world->query->currentRow() >= Rows - 1) {
            state.PauseTiming();
            world->query->first();
            state.ResumeTiming();
        }
    }
    world->query->afterScroll = nullptr;
    state.counters["per_key"] =
        benchmark::Counter(keys, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["query_moves"] = scrolls;
}

// Keeps each benchmark's time per iteration so that the ratios can be printed at the end.
class Reporter : public benchmark::ConsoleReporter
{
public:
    Reporter() : ConsoleReporter(OO_Tabular) {} // plain text: the figures end up in logs
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Aggregates such as means are passed over. If a benchmark is repeated, its last run
        // replaces the earlier ones.
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        // The base class does the printing; without this call the table would be lost.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

// The count is fixed at three instead of being chosen by the library, which bounds the time spent
// reopening the full list.
BENCHMARK(BM_QueryOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ModelReset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineOrderByText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterByValue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineWhere)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageDownWithQuery)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Must come before the QApplication, which picks its platform when constructed. A platform set
    // by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Built after the application, because widgets need one, and therefore also destroyed before
    // it.
    World shared;
    world = &shared;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Prints nothing when either benchmark did not run, for example under a name filter. Both
    // times are in milliseconds, so 30 against 20 prints 1.50x.
    auto ratio = [&](const char *grid, const char *engine, const char *what) {
        const auto g = reporter.times.find(grid), e = reporter.times.find(engine);
        if (g != reporter.times.end() && e != reporter.times.end() && e->second > 0)
            std::printf("%-44s %6.2fx the engine\n", what, g->second / e->second);
    };
    std::printf("\n%d rows\n", Rows);
    ratio("BM_SortByText", "BM_EngineOrderByText", "sort by a text column (grid / ORDER BY)");
    ratio("BM_FilterByValue", "BM_EngineWhere", "filter by a value (grid / WHERE)");
    benchmark::Shutdown();
    world = nullptr;
    return 0;
}
