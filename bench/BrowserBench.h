#pragma once

// What the list benchmark's engines share: the cases, the parameters the browser binds for them,
// the browser's refresh through the library, and the figures.

#include <functional>
#include <QDate>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace db {
class Query;
}
namespace ui {
struct GridColumn;
}
class QAbstractItemModel;

namespace browserbench {

struct Case
{
    const char *name;
    bool period;
    QDate from;
    QDate to;
};

// The value the browser gives a parameter of the list in this case.
QVariant parameterValue(const Case &c, const QString &name);
// The thread's CPU time, which a machine shared with other work disturbs less than the wall clock.
double cpuMs();
double median(std::vector<double> values);

struct LibraryRun
{
    double ms = 0;
    double cpuMs = 0;
    double firstScreenMs = 0;
    qint64 rows = 0;
    qint64 characters = 0;
};

// What the browser does on a refresh: close its list, set the parameters, open it again, and let
// the grid ask `grid` (its model, or the sort and filter layer over it) for every cell of `columns`
// it shows.
LibraryRun runLibrary(db::Query &query, QAbstractItemModel &grid, const QVector<ui::GridColumn> &columns,
                      const Case &c);

// The same statement straight on the engine, every column copied into a value of its type.
struct RawRun
{
    double ms = 0;
    double cpuMs = 0;
    qint64 rows = 0;
};

// Runs both sides once to warm the caches, then `repeat` times each in turns, and prints the case's
// line (with the first screen and the peak memory when `screenAndPeak`). False when the two sides
// read different row counts.
bool measureCase(const Case &c, int repeat, bool screenAndPeak, const std::function<RawRun()> &raw,
                 const std::function<LibraryRun()> &library);

// Measures the cases named in `only` (all when empty) against the browser's list made once from
// `sql`, the case without a period also with its first screen and peak memory; `throughView` reads
// through the grid's sort and filter layer. 1 when a case failed.
int measureCases(const std::vector<Case> &cases, const QStringList &only, int repeat, const QString &sql,
                 const std::function<RawRun(const Case &)> &raw, bool throughView);

// bench_browser --pg CONNINFO [--repeat N] [--case day|month]... [--view] [--explain]
int runServer(const QString &conninfo, int repeat, const QStringList &only, bool explain, bool throughView);

} // namespace browserbench
