// The service order print written to a PDF file through the library, as the host's --print-orders
// runs it: orders that carry check-lists for equipment with coupled units (tractors with trailers),
// so every order prints its tyre pages per unit. Each run is a process of its own, so its peak
// memory is its own. Prints one line per case:
//   ORDERS pages=... seconds=... pages_per_s=... peak_mb=... statements_per_order=...
// Memory should not grow with the orders: pages are produced and written one by one.
//
//   bench_print FILE [OPTIONS] [ORDERS...]               FILE: a suite database (generated with
//                                                        4000 orders, seed 5, when missing)
//   bench_print --pg CONNINFO [OPTIONS] [ORDERS...]      a PostgreSQL server holding the suite
//                                                        (PrintBenchPg.cpp)
//   bench_print FILE --pg CONNINFO [OPTIONS] [ORDERS...] both, in turns: lines prefixed "file " and
//                                                        "server ", then "ORDERS server_to_file=..."
//                                                        (the server's seconds over the file's)
// ORDERS: the cases, 20 and 200 by default, the lowest order numbers. Options:
//   --latest    the highest order numbers instead: orders with a long history, whose last
//               interventions take the five-order path
//   --repeat N  each case N times per engine, after one run each that warms the caches; the engines
//               take turns, each first every other time, so a change of the machine's load falls on
//               both alike; seconds are medians
// With a server on this machine the last line also gives cpu_server_to_file=, the same in CPU time:
// of the print's process and the session's server process against the print's process on the file,
// which the machine's other work disturbs less than the wall clock. On stderr, the CPU medians.

#include "library/Library.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/sqlite/SqliteSession.h"
#include "PrintBench.h"
#include "printing/U_RelatorioOrdemServico.h"
#include "suitedb/Routines.h"
#include "suitedb/SuiteDb.h"

#include <algorithm>
#include <cstdio>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <vector>

namespace {

double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Orders with check-list plans whose equipment has units coupled to it, lowest numbers first (%1:
// "desc" for the highest).
const char kOrdens[] = R"SQL(
select os.sequencial_ordem_servico
  from kelvo_fro.ordem_servico os
 where exists (select 1 from kelvo_fro.equipamento_vinculado v where v.codigo_equipamento = os.codigo_equipamento)
   and exists (select 1
                 from kelvo_fro.item_ordem_servico i
                 join kelvo_fro.preventiva_tipo pt on pt.codigo_preventiva = i.codigo_preventiva
                where i.sequencial_ordem_servico = os.sequencial_ordem_servico
                  and pt.checklist in (1, 2, 3))
 order by os.sequencial_ordem_servico %1
)SQL";

} // namespace

namespace printbench {

Run printOrders(HostSession &session, int count, bool latest, const QString &pdf, const QString &where,
                const ServerCpu &serverCpu)
{
    QVector<qint64> ordens;
    {
        db::Database host(QStringLiteral("Host"));
        host.attach(session);
        for (const auto &row : host.execute(QString::fromLatin1(kOrdens).arg(latest ? "desc" : "")).rows) {
            if (ordens.size() == count) break;
            ordens << row.at(0).toLongLong();
        }
        host.detach();
    }
    if (ordens.size() < count)
        std::fprintf(stderr, "only %lld orders with check-lists and coupled units in %s\n",
                     static_cast<long long>(ordens.size()), qPrintable(where));

    library::load();
    DBSync(nullptr, &session, nullptr);
    const double serverStart = serverCpu ? serverCpu() : -1;
    const double cpuStart = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    const quint64 before = db::statementCount();
    Run run;
    run.orders = int(ordens.size());
    run.pages = imprimeOrdensServicoPdf(ordens, pdf);
    run.statements = db::statementCount() - before;
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.cpuSeconds = cpuSeconds() - cpuStart;
    if (serverStart >= 0) run.serverCpuSeconds = serverCpu() - serverStart;
    LibExit();
    library::unload();
    run.peakMb = peakMb();
    return run;
}

} // namespace printbench

namespace {

using printbench::Run;

// One run in this process: prints the figures for the parent to read.
int runCase(const QString &engine, const QString &target, int count, bool latest, const QString &pdf)
{
    suitedb::installRoutines();
    HostSession session{};
    suitedb::Handle handle;
    printbench::ServerSession server;
    if (engine == QLatin1String("server")) {
        server = printbench::openServerSession(target, &session);
    } else {
        handle = suitedb::open(target);
        db::sqlite::session(handle.get()).user = QStringLiteral("DEMO");
        session = HostSession{"sqlite", handle.get()};
    }
    const Run run = printbench::printOrders(session, count, latest, pdf, target, server.cpu);
    std::printf("orders=%d pages=%d seconds=%.6f statements=%llu peak_mb=%.1f cpu_s=%.6f server_cpu_s=%.6f\n",
                run.orders, run.pages, run.seconds, static_cast<unsigned long long>(run.statements),
                run.peakMb, run.cpuSeconds, run.serverCpuSeconds);
    return 0;
}

struct Engine
{
    QString name; // "file" or "server"
    QString target;
    std::vector<double> seconds;
    std::vector<double> cpu; // of the print's process and the server's, when known
    bool serverCpuKnown = false;
    Run last;
};

// Runs one case on one engine in a child process; false when it failed.
bool runChild(Engine &engine, int count, bool latest, const QString &pdf, bool counted)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--case"), engine.name, engine.target, QString::number(count),
                 latest ? QStringLiteral("latest") : QStringLiteral("first"), pdf});
    child.waitForFinished(-1);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return false;
    QHash<QString, QString> values;
    for (const QString &pair : QString::fromLatin1(child.readAllStandardOutput()).simplified().split(' ')) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals > 0) values.insert(pair.left(equals), pair.mid(equals + 1));
    }
    Run &run = engine.last;
    run.orders = values.value(QStringLiteral("orders")).toInt();
    run.pages = values.value(QStringLiteral("pages")).toInt();
    run.seconds = values.value(QStringLiteral("seconds")).toDouble();
    run.statements = values.value(QStringLiteral("statements")).toULongLong();
    run.peakMb = values.value(QStringLiteral("peak_mb")).toDouble();
    if (counted) {
        engine.seconds.push_back(run.seconds);
        const double server = values.value(QStringLiteral("server_cpu_s")).toDouble();
        engine.cpu.push_back(values.value(QStringLiteral("cpu_s")).toDouble() + std::max(0.0, server));
        engine.serverCpuKnown = server >= 0;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 6 && args[0] == QLatin1String("--case"))
        return runCase(args[1], args[2], args[3].toInt(), args[4] == QLatin1String("latest"), args[5]);

    QString file, server;
    QStringList cases;
    int repeat = 1;
    bool usage = false;
    bool latest = false;
    for (int i = 0; i < args.size(); ++i) {
        bool number = false;
        args[i].toInt(&number);
        if (args[i] == QLatin1String("--pg") && i + 1 < args.size())
            server = args[++i];
        else if (args[i] == QLatin1String("--repeat") && i + 1 < args.size())
            repeat = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--latest"))
            latest = true;
        else if (number)
            cases << args[i];
        else if (file.isEmpty() && !args[i].startsWith(QLatin1String("--")))
            file = args[i];
        else
            usage = true;
    }
    if (usage || (file.isEmpty() && server.isEmpty())) {
        std::fprintf(stderr, "usage: bench_print FILE [--repeat N] [--latest] [ORDERS...]\n"
                             "       bench_print --pg CONNINFO [--repeat N] [--latest] [ORDERS...]\n"
                             "       bench_print FILE --pg CONNINFO [--repeat N] [--latest] [ORDERS...]\n");
        return 2;
    }
    if (!file.isEmpty() && !QFileInfo::exists(file)) {
        std::fprintf(stderr, "generating %s (4000 orders, seed 5)\n", qPrintable(file));
        suitedb::installRoutines();
        suitedb::create(file, suitedb::DemoOptions{4000, 5}, false);
    }
    if (cases.isEmpty()) cases = {QStringLiteral("20"), QStringLiteral("200")};

    std::vector<Engine> engines;
    const auto engine = [](const char *name, const QString &target) {
        Engine e;
        e.name = QLatin1String(name);
        e.target = target;
        return e;
    };
    if (!file.isEmpty()) engines.push_back(engine("file", file));
    if (!server.isEmpty()) engines.push_back(engine("server", server));
    const bool both = engines.size() == 2;
    QTemporaryDir dir;
    for (const QString &n : cases) {
        const int count = n.toInt();
        const QString pdf = dir.filePath(QStringLiteral("ordens_%1.pdf").arg(n));
        for (Engine &e : engines) {
            e.seconds.clear();
            e.cpu.clear();
        }
        // One run each to warm the caches (the file's pages, the server's buffers), not counted.
        if (repeat > 1)
            for (Engine &e : engines)
                if (!runChild(e, count, latest, pdf, false)) return 1;
        for (int i = 0; i < repeat; ++i)
            for (size_t k = 0; k < engines.size(); ++k)
                if (!runChild(engines[(k + size_t(i)) % engines.size()], count, latest, pdf, true)) return 1;
        for (const Engine &e : engines) {
            const Run &r = e.last;
            const double seconds = median(e.seconds);
            std::printf(
                "%s%d pages=%d seconds=%.2f pages_per_s=%.1f peak_mb=%.1f statements_per_order=%.1f\n",
                both ? qPrintable(e.name + QLatin1Char(' ')) : "", r.orders, r.pages, seconds,
                r.pages / seconds, r.peakMb, r.orders ? double(r.statements) / r.orders : 0.0);
            std::fprintf(stderr, "%s %d: %d runs, CPU time (median) %.2f s%s\n", qPrintable(e.name), r.orders,
                         int(e.seconds.size()), median(e.cpu),
                         e.serverCpuKnown ? ", the print's process and the server's" : "");
        }
        if (both) {
            const Run &f = engines[0].last, &s = engines[1].last;
            if (f.pages != s.pages || f.orders != s.orders) {
                std::fprintf(stderr,
                             "the engines printed different documents: %d orders, %d pages from the "
                             "file; %d orders, %d pages from the server\n",
                             f.orders, f.pages, s.orders, s.pages);
                return 1;
            }
            // How many times the file's pages per second the server's are short of; with a server on
            // this machine, also in CPU time of both sides, which the machine's other work disturbs less.
            std::printf("%d server_to_file=%.2f", f.orders,
                        median(engines[1].seconds) / median(engines[0].seconds));
            if (engines[1].serverCpuKnown)
                std::printf(" cpu_server_to_file=%.2f", median(engines[1].cpu) / median(engines[0].cpu));
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    return 0;
}
