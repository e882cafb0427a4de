// The service order print written to a PDF file through the library, as the host's --print-orders
// runs it: orders that carry check-lists for equipment with coupled units (tractors with trailers),
// so every order prints its tyre pages per unit. Each case runs in a process of its own, so its peak
// memory is its own. Prints one line per case:
//   ORDERS pages=... seconds=... pages_per_s=... peak_mb=...
// Memory should not grow with the orders: pages are produced and written one by one.
//
//   bench_print FILE [ORDERS...]     FILE: a suite database (generated with 4000 orders, seed 5, when
//                                    missing); ORDERS: the cases, 20 and 200 by default

#include "data/U_Rotinas.h"
#include "library/Library.h"
#include "platform/db/Database.h"
#include "platform/db/HostSession.h"
#include "platform/db/sqlite/SqliteSession.h"
#include "printing/U_RelatorioOrdemServico.h"
#include "suitedb/Routines.h"
#include "suitedb/SuiteDb.h"

#include <cstdio>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/resource.h>

namespace {

double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Orders with check-list plans whose equipment has units coupled to it, lowest numbers first.
const char kOrdens[] = R"SQL(
select os.sequencial_ordem_servico
  from kelvo_fro.ordem_servico os
 where exists (select 1 from kelvo_fro.equipamento_vinculado v where v.codigo_equipamento = os.codigo_equipamento)
   and exists (select 1
                 from kelvo_fro.item_ordem_servico i
                 join kelvo_fro.preventiva_tipo pt on pt.codigo_preventiva = i.codigo_preventiva
                where i.sequencial_ordem_servico = os.sequencial_ordem_servico
                  and pt.checklist in (1, 2, 3))
 order by os.sequencial_ordem_servico
)SQL";

int runCase(const QString &file, int count, const QString &pdf)
{
    suitedb::installRoutines();
    suitedb::Handle handle = suitedb::open(file);
    db::sqlite::session(handle.get()).user = QStringLiteral("DEMO");
    HostSession session{"sqlite", handle.get()};
    QVector<qint64> ordens;
    {
        db::Database host(QStringLiteral("Host"));
        host.attach(session);
        for (const auto &row : host.execute(QString::fromLatin1(kOrdens)).rows) {
            if (ordens.size() == count) break;
            ordens << row.at(0).toLongLong();
        }
        host.detach();
    }
    if (ordens.size() < count)
        std::fprintf(stderr, "only %lld orders with check-lists and coupled units in %s\n",
                     static_cast<long long>(ordens.size()), qPrintable(file));

    library::load();
    DBSync(nullptr, &session, nullptr);
    QElapsedTimer clock;
    clock.start();
    const int pages = imprimeOrdensServicoPdf(ordens, pdf);
    const double seconds = clock.nsecsElapsed() / 1e9;
    LibExit();
    library::unload();
    std::printf("%lld pages=%d seconds=%.2f pages_per_s=%.1f peak_mb=%.1f\n",
                static_cast<long long>(ordens.size()), pages, seconds, pages / seconds, peakMb());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 4 && args[0] == QLatin1String("--case"))
        return runCase(args[1], args[2].toInt(), args[3]);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_print FILE [ORDERS...]\n");
        return 2;
    }
    const QString file = args[0];
    if (!QFileInfo::exists(file)) {
        std::fprintf(stderr, "generating %s (4000 orders, seed 5)\n", qPrintable(file));
        suitedb::installRoutines();
        suitedb::create(file, suitedb::DemoOptions{4000, 5}, false);
    }
    QStringList cases = args.mid(1);
    if (cases.isEmpty()) cases = {QStringLiteral("20"), QStringLiteral("200")};
    QTemporaryDir dir;
    for (const QString &n : cases) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--case"), file, n, dir.filePath(QStringLiteral("ordens_%1.pdf").arg(n))});
        child.waitForFinished(-1);
        std::fputs(child.readAllStandardOutput().constData(), stdout);
        std::fflush(stdout);
        if (child.exitCode() != 0) return child.exitCode();
    }
    return 0;
}
