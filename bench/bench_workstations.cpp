// Many workstations on one database: each a process of its own with its own session, opening the
// workbench through the library's entry points and working in it as a clerk does, in a seeded random
// mix with short pauses: list refreshes (today, the month, one equipment), an order opened, changed
// and saved, new orders with two requested services, pre-closing, closing and their undo, five
// marked orders printed to a PDF. Each records what it did and what it was told; at the end the
// database is read and checked against those records. Prints
//   workstations sessions=... seconds=... actions=... lost=... duplicated=... silent_overwrites=...
//       errors=... refused_stale=... refused_busy=... kept_after_refusal=...
//   ACTION p50_ms=... p95_ms=... p99_ms=... count=...
// and, on the error output, every fault found and the machine's load average before and after.
//
//   bench_workstations --pg CONNINFO --sessions N --seconds S [--seed K] [--pause MIN-MAX]
//   BENCH_WORKSTATIONS_PG=CONNINFO bench_workstations --pg-env --sessions N --seconds S ...
//   bench_workstations --path FILE --sessions N --seconds S [--seed K] [--orders M] [--pause MIN-MAX]
//
// --logs DIR keeps each workstation's records there (worker_N.jsonl, one JSON object per action).
// --skip KIND,... leaves actions out of the mix (refresh_today, refresh_month, refresh_equipment, edit,
// create, preclose, undo_preclose, close, reopen, print), to see what the others cost without them.
//
// A server must hold the suite already (suitedb create --pg, or scripts/pg-demo.sh); a missing file is
// created with M orders (2000 unless given). The exit status is 1 when anything was lost, duplicated,
// silently overwritten or ended in an error, or when a workstation hung.

#include "WorkstationAudit.h"
#include "WorkstationWorker.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Statements.h"
#include "suitedb/Routines.h"
#include "suitedb/SuiteDb.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/resource.h>

using namespace workstations;

namespace {

struct Options
{
    QString server; // "postgresql:CONNINFO" or a SQLite file
    bool pg = false;
    int sessions = 4;
    int seconds = 20;
    quint64 seed = 1;
    qint64 orders = 2000;
    int pauseMin = 200;
    int pauseMax = 1000;
    int run = 0;
    QStringList skip; // actions left out of the mix
    QString logs;     // where the workstations' records are kept (a temporary folder unless given)
    // A workstation's own.
    int worker = -1;
    QString log, pdf;
    QVector<qint64> equipment, people, types;
};

void say(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

QVector<qint64> numbers(const QString &list)
{
    QVector<qint64> out;
    for (const QString &n : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << n.toLongLong();
    return out;
}

QString joined(const QVector<qint64> &list)
{
    QStringList texts;
    for (qint64 n : list)
        texts << QString::number(n);
    return texts.join(QLatin1Char(','));
}

// Where a workstation finds the server's connection: its environment, which the parent sets for it
// alone, never its command line (any user of the machine reads those).
constexpr char kServerVariable[] = "BENCH_WORKSTATIONS_PG";

std::optional<Options> parse(const QStringList &args)
{
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool more = i + 1 < args.size();
        const QString v = more ? args[i + 1] : QString();
        bool ok = true;
        if (a == QLatin1String("--pg") && more) {
            o.server = db::postgresServerName(v);
            o.pg = true;
        } else if (a == QLatin1String("--pg-env")) {
            // The connection from the environment: a password in it stays out of every process list.
            o.server = db::postgresServerName(qEnvironmentVariable(kServerVariable));
            o.pg = true;
            --i; // no value follows
        } else if (a == QLatin1String("--path") && more) {
            o.server = v;
        } else if (a == QLatin1String("--sessions") && more) {
            o.sessions = v.toInt(&ok);
            ok = ok && o.sessions > 0;
        } else if (a == QLatin1String("--seconds") && more) {
            o.seconds = v.toInt(&ok);
            ok = ok && o.seconds > 0;
        } else if (a == QLatin1String("--seed") && more) {
            o.seed = v.toULongLong(&ok);
        } else if (a == QLatin1String("--orders") && more) {
            o.orders = v.toLongLong(&ok);
        } else if (a == QLatin1String("--pause") && more) {
            const QStringList p = v.split(QLatin1Char('-'));
            bool ok2 = false;
            o.pauseMin = p.value(0).toInt(&ok);
            o.pauseMax = p.value(1, p.value(0)).toInt(&ok2);
            ok = ok && ok2 && o.pauseMin >= 0 && o.pauseMax >= o.pauseMin;
        } else if (a == QLatin1String("--skip") && more) {
            o.skip = v.split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (a == QLatin1String("--run") && more) {
            o.run = v.toInt(&ok);
        } else if (a == QLatin1String("--logs") && more) {
            o.logs = v;
        } else if (a == QLatin1String("--worker") && more) {
            o.worker = v.toInt(&ok);
        } else if (a == QLatin1String("--log") && more) {
            o.log = v;
        } else if (a == QLatin1String("--pdf") && more) {
            o.pdf = v;
        } else if (a == QLatin1String("--equipment") && more) {
            o.equipment = numbers(v);
        } else if (a == QLatin1String("--people") && more) {
            o.people = numbers(v);
        } else if (a == QLatin1String("--types") && more) {
            o.types = numbers(v);
        } else {
            return std::nullopt;
        }
        if (!ok) return std::nullopt;
        ++i;
    }
    if (o.server.isEmpty()) return std::nullopt;
    return o;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

QString sql(const char *name)
{
    return db::statement(QStringLiteral("bench_workstations/") + QLatin1String(name));
}

db::ResultSet run(db::Database &database, const char *name, const QHash<QString, QVariant> &values = {})
{
    return database.execute(sql(name), [&values](const QString &p) { return values.value(p.toUpper()); });
}

QVector<qint64> column(const db::ResultSet &rows, int limit)
{
    QVector<qint64> out;
    for (const auto &row : rows.rows) {
        if (out.size() == limit) break;
        out << row.at(0).toLongLong();
    }
    return out;
}

int level(const QVariant &pre, const QVariant &enc)
{
    return !enc.isNull() ? Encerrada : !pre.isNull() ? PreEncerrada : Aberta;
}

// How far each order within the workstations' reach is closed: the company's orders of this month and
// those of the equipment they filter by.
QHash<qint64, int> initialLevels(db::Database &database, const QVector<qint64> &equipment)
{
    QHash<qint64, int> levels;
    const auto take = [&levels](const db::ResultSet &rows) {
        for (const auto &row : rows.rows)
            levels.insert(row.at(0).toLongLong(), level(row.at(1), row.at(2)));
    };
    const QDate today = run(database, "Hoje").rows.at(0).at(0).toDate();
    take(run(
        database, "OrdensDoPeriodo",
        {{QStringLiteral("CODIGO_EMPRESA"), 1},
         {QStringLiteral("DATA_INICIAL"), QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0))}}));
    for (qint64 e : equipment)
        take(run(database, "OrdensDoEquipamento",
                 {{QStringLiteral("CODIGO_EMPRESA"), 1}, {QStringLiteral("CODIGO_EQUIPAMENTO"), e}}));
    return levels;
}

// This run's number on the database: one more than the last run's whose marks it holds.
int nextRun(db::Database &database)
{
    const db::ResultSet last =
        run(database, "UltimaLeituraMarcada", {{QStringLiteral("LEITURA_MINIMA"), leituraMinima(0)}});
    const QVariant leitura = last.rows.isEmpty() ? QVariant() : last.rows.at(0).at(0);
    const auto autor = autorDaLeitura(leitura);
    return autor ? autor->run + 1 : 1;
}

Facts finalFacts(db::Database &database, int runNumber, const QVector<Record> &records,
                 QHash<qint64, int> initial)
{
    Facts facts;
    facts.initialLevel = std::move(initial);
    QList<qint64> orders = ordersNamed(records);
    const QHash<QString, QVariant> faixa = {{QStringLiteral("LEITURA_MINIMA"), leituraMinima(runNumber)},
                                            {QStringLiteral("LEITURA_MAXIMA"), leituraMinima(runNumber + 1)}};
    for (const auto &row : run(database, "OrdensMarcadas", faixa).rows)
        orders << row.at(0).toLongLong();
    for (const auto &row :
         run(database, "ServicosMarcados", {{QStringLiteral("PADRAO"), padraoTextos(runNumber)}}).rows) {
        facts.items.insert(row.at(0).toLongLong(), {row.at(1).toLongLong(), row.at(2).toString()});
        orders << row.at(1).toLongLong();
    }
    for (qint64 item : itemsNamed(records)) {
        if (facts.items.contains(item)) continue;
        const db::ResultSet r = run(database, "Servico", {{QStringLiteral("ID_ITEM_ORDEM_SERVICO"), item}});
        if (!r.rows.isEmpty())
            facts.items.insert(item, {r.rows[0].at(0).toLongLong(), r.rows[0].at(1).toString()});
    }
    std::sort(orders.begin(), orders.end());
    orders.erase(std::unique(orders.begin(), orders.end()), orders.end());
    for (qint64 order : std::as_const(orders)) {
        const db::ResultSet r = run(database, "Ordem", {{QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), order}});
        if (r.rows.isEmpty()) continue;
        const auto &row = r.rows[0];
        facts.orders.insert(order, {level(row.at(0), row.at(1)), row.at(2), row.at(3).toString()});
    }
    return facts;
}

QVector<Record> readLog(const QString &path, QStringList &problems)
{
    QVector<Record> records;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        problems << QStringLiteral("no records in %1").arg(path);
        return records;
    }
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.isEmpty()) continue;
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (!doc.isObject()) {
            problems << QStringLiteral("unreadable record in %1").arg(path);
            continue;
        }
        records << fromJson(doc.object());
    }
    return records;
}

int runParent(const Options &o)
{
    suitedb::installRoutines();
    if (!o.pg && !QFileInfo::exists(o.server)) {
        say(QStringLiteral("generating %1 (%2 orders, seed 3)").arg(o.server).arg(o.orders));
        suitedb::create(o.server, suitedb::DemoOptions{o.orders, 3}, false);
    }
    db::Database database(QStringLiteral("Bench"));
    database.setParams(
        {QStringLiteral("SERVER NAME=") +
             (o.pg ? o.server : QStringLiteral("sqlite:") + QFileInfo(o.server).absoluteFilePath()),
         QStringLiteral("USER NAME=DEMO")});
    database.open();

    // What the clerks type, the same for all: equipment in the yard, active employees, maintenance types.
    const QVector<qint64> equipment = column(run(database, "EquipamentosNoPatio"), 12);
    const QVector<qint64> people = column(run(database, "FuncionariosAtivos"), 20);
    const QVector<qint64> types = column(run(database, "TiposManutencao"), 20);
    if (equipment.isEmpty() || people.isEmpty() || types.isEmpty()) {
        say(QStringLiteral(
            "the database has no equipment in the yard, no active employee or no maintenance type"));
        return 2;
    }
    const QHash<qint64, int> initial = initialLevels(database, equipment);
    const int runNumber = nextRun(database);
    if (runNumber > 99) {
        say(QStringLiteral("the database holds the marks of 99 runs already: make a fresh one"));
        return 2;
    }

    QTemporaryDir temporary;
    const QDir dir(o.logs.isEmpty() ? temporary.path() : o.logs);
    if (!o.logs.isEmpty()) QDir().mkpath(o.logs);
    const QString loadBefore = loadAverage();
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < o.sessions; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList a = {QStringLiteral("--seconds"),
                         QString::number(o.seconds),
                         QStringLiteral("--seed"),
                         QString::number(o.seed * 1000 + quint64(i)),
                         QStringLiteral("--pause"),
                         QStringLiteral("%1-%2").arg(o.pauseMin).arg(o.pauseMax),
                         QStringLiteral("--run"),
                         QString::number(runNumber),
                         QStringLiteral("--skip"),
                         o.skip.isEmpty() ? QStringLiteral(",") : o.skip.join(QLatin1Char(',')),
                         QStringLiteral("--worker"),
                         QString::number(i + 1),
                         QStringLiteral("--log"),
                         dir.filePath(QStringLiteral("worker_%1.jsonl").arg(i + 1)),
                         QStringLiteral("--pdf"),
                         dir.filePath(QStringLiteral("print_%1.pdf").arg(i + 1)),
                         QStringLiteral("--equipment"),
                         joined(equipment),
                         QStringLiteral("--people"),
                         joined(people),
                         QStringLiteral("--types"),
                         joined(types)};
        if (o.pg) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kServerVariable), o.server);
            p->setProcessEnvironment(environment);
            a.prepend(QStringLiteral("--pg-env"));
        } else {
            a = QStringList{QStringLiteral("--path"), o.server} + a;
        }
        p->start(QCoreApplication::applicationFilePath(), a);
        workers.push_back(std::move(p));
    }
    const auto stopAll = [&workers] {
        for (auto &p : workers)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    };
    // Every workstation opens its workbench first; then they all begin at once.
    QElapsedTimer clock;
    clock.start();
    const qint64 startLimitMs = 120000 + qint64(o.sessions) * 15000;
    for (size_t i = 0; i < workers.size(); ++i) {
        QProcess &p = *workers[i];
        while (!p.canReadLine() && p.state() != QProcess::NotRunning && clock.elapsed() < startLimitMs)
            p.waitForReadyRead(1000);
        if (p.readLine().trimmed() != "ready") {
            say(QStringLiteral("workstation %1 did not open its workbench").arg(i + 1));
            stopAll();
            return 2;
        }
    }
    say(QStringLiteral("# %1 workstations ready in %2 s")
            .arg(o.sessions)
            .arg(clock.elapsed() / 1000.0, 0, 'f', 1));
    for (auto &p : workers) {
        p->write("go\n");
        p->waitForBytesWritten(5000);
        p->closeWriteChannel();
    }
    // A workstation still busy long after its time is hung (an endless lock wait, a window nobody closes).
    clock.restart();
    const qint64 endLimitMs = qint64(o.seconds) * 1000 + 180000;
    QStringList problems;
    qint64 hung = 0;
    for (size_t i = 0; i < workers.size(); ++i) {
        QProcess &p = *workers[i];
        if (!p.waitForFinished(int(std::max<qint64>(1000, endLimitMs - clock.elapsed())))) {
            ++hung;
            problems << QStringLiteral("error workstation %1 hung: still working %2 s after its time")
                            .arg(i + 1)
                            .arg(endLimitMs / 1000 - o.seconds);
            p.kill();
            p.waitForFinished(5000);
        } else if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            ++hung;
            problems << QStringLiteral("error workstation %1 ended abnormally (status %2)")
                            .arg(i + 1)
                            .arg(p.exitCode());
        }
    }
    const QString loadAfter = loadAverage();
    // What the workstations themselves used of the machine's processors.
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    const double workstationsCpu = double(children.ru_utime.tv_sec + children.ru_stime.tv_sec) +
                                   double(children.ru_utime.tv_usec + children.ru_stime.tv_usec) / 1e6;

    QVector<Record> records;
    for (int i = 0; i < o.sessions; ++i)
        records += readLog(dir.filePath(QStringLiteral("worker_%1.jsonl").arg(i + 1)), problems);
    if (hung) {
        // What each hung workstation did last, to find where it stopped.
        QHash<int, const Record *> last;
        for (const Record &r : records)
            if (!last.value(r.worker) || last.value(r.worker)->seq < r.seq) last.insert(r.worker, &r);
        for (auto it = last.cbegin(); it != last.cend(); ++it)
            problems << QStringLiteral("# workstation %1 last recorded %2 (%3)")
                            .arg(it.key())
                            .arg((*it)->kind, outcomeName((*it)->outcome));
    }
    AuditResult result = audit(records, finalFacts(database, runNumber, records, initial));
    result.counts.errors += hung;
    result.findings = problems + result.findings;

    const Counts &c = result.counts;
    std::printf(
        "workstations sessions=%d seconds=%d actions=%lld lost=%lld duplicated=%lld silent_overwrites=%lld "
        "errors=%lld refused_stale=%lld refused_busy=%lld kept_after_refusal=%lld\n",
        o.sessions, o.seconds, c.actions, c.lost, c.duplicated, c.silentOverwrites, c.errors, c.refusedStale,
        c.refusedBusy, c.keptAfterRefusal);
    std::map<QString, QVector<double>> times;
    for (const Record &r : records)
        times[r.kind] << r.ms;
    for (auto &[kind, ms] : times) {
        std::sort(ms.begin(), ms.end());
        std::printf("%s p50_ms=%.1f p95_ms=%.1f p99_ms=%.1f count=%lld\n", qPrintable(kind),
                    percentile(ms, 0.50), percentile(ms, 0.95), percentile(ms, 0.99),
                    static_cast<long long>(ms.size()));
    }
    std::fflush(stdout);
    say(QStringLiteral("# other refusals: %1; told another workstation had the order open: %5; load "
                       "average before: %2, after: %3; workstations' processor time %4 s")
            .arg(c.refusedOther)
            .arg(loadBefore, loadAfter)
            .arg(workstationsCpu, 0, 'f', 1)
            .arg(c.openElsewhere));
    for (const QString &f : std::as_const(result.findings))
        say(f);
    const bool clean = !c.lost && !c.duplicated && !c.silentOverwrites && !c.errors;
    return clean ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const std::optional<Options> options = parse(args);
    if (!options) {
        say(QStringLiteral(
            "usage: bench_workstations --pg CONNINFO | --pg-env | --path FILE --sessions N "
            "--seconds S [--seed K] [--orders M] [--pause MIN-MAX] [--skip KIND,...] [--logs DIR]\n"
            "  --pg-env takes the connection from BENCH_WORKSTATIONS_PG; a password is best given "
            "through PGPASSWORD, ~/.pgpass (PGPASSFILE) or a service file: one written in --pg "
            "shows in the process list"));
        return 2;
    }
    if (options->worker < 0) {
        QCoreApplication app(argc, argv);
        try {
            return runParent(*options);
        } catch (const db::Error &e) {
            say(e.message());
            return 2;
        }
    }
    // A workstation draws its windows off screen; that the off-screen platform cannot raise a window
    // or hint its size, or that no runtime folder is set, is no news.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (!text.startsWith(QLatin1String("This plugin does not support")) &&
            !text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
            previous(type, context, text);
    });
    QApplication app(argc, argv);
    WorkerOptions w;
    w.id = options->worker;
    w.run = options->run;
    w.skip = options->skip;
    w.server = options->server;
    w.seconds = options->seconds;
    w.seed = options->seed;
    w.log = options->log;
    w.pdf = options->pdf;
    w.pauseMinMs = options->pauseMin;
    w.pauseMaxMs = options->pauseMax;
    w.equipment = options->equipment;
    w.people = options->people;
    w.types = options->types;
    return runWorker(w);
}
