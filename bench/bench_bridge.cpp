// The Oracle dialect bridge on long and deeply nested statements: the time of one translation
// and the process's peak memory after it. Each case doubles its size once, so the ratio shows
// how the cost grows (about 2 for linear growth).
//   bench_bridge

#include "platform/db/Error.h"
#include "platform/db/OracleBridge.h"

#include <cstdio>
#include <functional>
#include <QElapsedTimer>
#include <QString>
#include <sys/resource.h>

namespace {

// On Linux ru_maxrss is in kilobytes and is a high-water mark that never falls, so each printed
// figure also covers the cases before it.
long peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The clock keeps running while a refusal is thrown and caught, so a refused statement yields the
// time taken to refuse it. Exceptions other than db::Error pass through to the caller.
double translateMs(const QString &sql, bool *refused)
{
    QElapsedTimer timer;
    timer.start();
    *refused = false;
    try {
        db::translate(sql, db::Dialect::SQLite);
    } catch (const db::Error &) {
        *refused = true;
    }
    return timer.nsecsElapsed() / 1e6;
}

QString repeated(const char *piece, int times)
{
    return QString::fromLatin1(piece).repeated(times);
}

} // namespace

int main()
{
    struct Case
    {
        const char *name;
        int size;
        std::function<QString(int)> make;
    };
    // The makers take the number of terms or levels. For terms the first is written out and n - 1
    // are appended, so n = 3 gives SELECT 1+1+1 FROM dual.
    const Case cases[] = {
        {"SELECT 1+1+...+1 FROM dual, terms", 60000,
         [](int n) {
             return QStringLiteral("SELECT 1") + repeated("+1", n - 1) + QStringLiteral(" FROM dual");
         }},
        {"a || b || ..., terms", 30000,
         [](int n) {
             return QStringLiteral("SELECT a") + repeated(" || a", n - 1) + QStringLiteral(" FROM t");
         }},
        {"ORDER BY items", 20000,
         [](int n) { return QStringLiteral("SELECT a FROM t ORDER BY a") + repeated(", a DESC", n - 1); }},
        {"nested TRIM(... FROM y), levels", 450,
         [](int n) {
             // Openings and closings are repeated equally often to stay balanced: n = 2 gives
             // SELECT TRIM(' ' FROM TRIM(' ' FROM y)) FROM dual.
             return QStringLiteral("SELECT ") + repeated("TRIM(' ' FROM ", n) + QStringLiteral("y") +
                    repeated(")", n) + QStringLiteral(" FROM dual");
         }},
        {"nested SELECT * FROM (...), levels", 450,
         [](int n) {
             return repeated("SELECT * FROM (", n) + QStringLiteral("SELECT SYSDATE FROM dual") +
                    repeated(")", n);
         }},
        {"nested TRIM, refused past the limit", 9000,
         [](int n) {
             return QStringLiteral("SELECT ") + repeated("TRIM(' ' FROM ", n) + QStringLiteral("y") +
                    repeated(")", n) + QStringLiteral(" FROM dual");
         }},
    };
    std::printf("%-40s %8s %10s %10s %7s %12s\n", "case", "size", "ms", "ms at 2x", "ratio", "peak KB");
    for (const Case &c : cases) {
        bool refused = false;
        // The statement is built as an argument, before translateMs starts its timer, so making
        // the text is not measured.
        const double once = translateMs(c.make(c.size), &refused);
        // This call overwrites the flag of the first, so the mark at the end of the row speaks for
        // the doubled size.
        const double twice = translateMs(c.make(2 * c.size), &refused);
        std::printf("%-40s %8d %10.1f %10.1f %7.2f %12ld%s\n", c.name, c.size, once, twice, twice / once,
                    peakKb(), refused ? "  (refused)" : "");
    }
    return 0;
}
