// Builds a demo suite database of N service orders (default 1,000,000) in a temporary folder and
// prints how long it took and how large the file is.
//
//   bench_suitedb_generate [N] [seed]

#include "platform/db/Error.h"
#include "suitedb/SuiteDb.h"

#include <cstdio>
#include <ctime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

// Reads an optional order count and seed, times one create call with a wall clock and a processor
// clock, then prints the summary's counts and the file's size. Exit status is 2 for a negative
// count, 1 when the folder or the database fails, 0 otherwise.
int main(int argc, char *argv[])
{
    suitedb::DemoOptions options;
    // Text that is not a number reads as 0, which passes the check below.
    options.orders = argc > 1 ? std::atoll(argv[1]) : 1000000;
    options.seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    if (options.orders < 0) {
        std::fprintf(stderr, "Uso: bench_suitedb_generate [ordens] [semente]\n");
        return 2;
    }
    // Deletes the folder and the database in it when main returns, so the size has to be read
    // before then.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "Não foi possível criar uma pasta temporária.\n");
        return 1;
    }
    const QString path = folder.filePath(QStringLiteral("bench.db"));
    try {
        QElapsedTimer timer;
        timer.start();
        const std::clock_t cpuStart = std::clock();
        const suitedb::DemoSummary summary = suitedb::create(path, options, false);
        // Both clocks are read before the size lookup and the printing, which stay out of the
        // figures.
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        const double megabytes = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
        std::printf("orders: %lld\n", static_cast<long long>(summary.orders));
        std::printf("requested services: %lld, gate passages: %lld, equipment: %lld, tyres: %lld\n",
                    static_cast<long long>(summary.requestedServices),
                    static_cast<long long>(summary.gatePassages), static_cast<long long>(summary.equipment),
                    static_cast<long long>(summary.tyres));
        // 1,000,000 orders in 8 s print as 125000 orders/s.
        std::printf("elapsed: %.2f s (%.0f orders/s), processor time: %.2f s\n", seconds,
                    double(summary.orders) / seconds, cpuSeconds);
        std::printf("file size: %.1f MiB\n", megabytes);
    } catch (const db::Error &error) {
        std::fprintf(stderr, "%s\n", error.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
