// Opening a list through the database layer against the raw engine running the same SQL.
//   bench_query [ORDERS]   (default 100000)
// Prints the time of each, the ratio, and the statements the layer ran.

#include "platform/db/Database.h"
#include "platform/db/OracleBridge.h"
#include "platform/db/Query.h"
#include "suitedb/Routines.h"
#include "suitedb/SuiteDb.h"

#include <cstdio>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

// Both sides run this one text, so the ratio compares like with like. Its only parameter is
// :codigo_empresa, and it calls kelvo_fro.descricao_equipamento for the rows it returns, so that
// routine's cost falls on both timings.
const char *kList =
    R"(SELECT os.sequencial_ordem_servico, os.codigo_empresa, os.data_abertura, os.data_digitacao,
       os.data_pre_encerramento, os.data_encerramento, os.tipo_servico, os.codigo_solicitante,
       os.codigo_equipamento, os.codigo_tipo_manutencao, os.codigo_funcionario, os.codigo_motorista,
       os.ultimo_odometro_horimetro, e.razao_social razao_social_empresa, eq.numero_placa,
       SUBSTR(kelvo_fro.descricao_equipamento(os.codigo_equipamento), 01, 30) descricao_equipamento,
       tm.descricao descricao_tipo_manutencao, fu.nome nome_funcionario, sl.nome nome_solicitante
  FROM kelvo_fro.ordem_servico os
  JOIN kelvo_fis.empresa e ON e.codigo_empresa = os.codigo_empresa
  JOIN kelvo_fro.equipamento eq ON eq.codigo_equipamento = os.codigo_equipamento
  JOIN kelvo_fro.tipo_manutencao tm ON tm.codigo_tipo_manutencao = os.codigo_tipo_manutencao
  JOIN kelvo_rh.funcionario fu ON fu.codigo_funcionario = os.codigo_funcionario
  LEFT JOIN kelvo_rh.funcionario sl ON sl.codigo_funcionario = os.codigo_solicitante
 WHERE os.codigo_empresa = :codigo_empresa
 ORDER BY os.sequencial_ordem_servico DESC)";

// The baseline: translating the SQL and opening the file come before the timer starts, so the
// figure covers preparing, stepping, reading the texts and finalizing.
double rawMs(const QString &path, int *rows)
{
    const db::Translation t = db::translate(QString::fromUtf8(kList), db::Dialect::SQLite);
    auto handle = suitedb::open(path);
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = t.statements.front().sql.toUtf8();
    sqlite3_prepare_v2(handle.get(), sql.constData(), -1, &stmt, nullptr);
    // SQLite numbers parameters from 1. The value is company 1, the same one layerMs sets; a
    // different one here would make the row counts differ.
    sqlite3_bind_int(stmt, 1, 1);
    *rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Text columns are fetched as well as stepped over, so that the baseline includes getting
        // at the strings. The pointers are dropped at once, because SQLite keeps them valid only
        // until the next step.
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT) sqlite3_column_text(stmt, c);
        ++*rows;
    }
    sqlite3_finalize(stmt);
    return timer.nsecsElapsed() / 1e6;
}

double layerMs(db::Database &database, int *rows, quint64 *statements)
{
    Q_UNUSED(database);
    QElapsedTimer timer;
    timer.start();
    // The counter is a running total, so the difference taken after open and rowCount is what this
    // one list cost in statements.
    const quint64 before = db::statementCount();
    db::Query q;
    q.setSql(QString::fromUtf8(kList));
    q.param(QStringLiteral("codigo_empresa")).setAsFloat(1);
    q.open();
    *rows = q.rowCount();
    *statements = db::statementCount() - before;
    // The time is taken while q still exists, so destroying it is not counted.
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number gives 0 orders.
    const qint64 orders = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    std::printf("generating %lld orders...\n", static_cast<long long>(orders));
    suitedb::create(path, suitedb::DemoOptions{orders, 1}, false);
    suitedb::installRoutines();
    db::Database database(QStringLiteral("Data_Base"));
    database.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=DEMO")});

    int rawRows = 0, layerRows = 0;
    quint64 statements = 0;
    rawMs(path, &rawRows); // warm the page cache
    const double raw = rawMs(path, &rawRows);
    // A first run to warm up, as for the raw engine; the next call overwrites its row and
    // statement counts.
    layerMs(database, &layerRows, &statements);
    const double layer = layerMs(database, &layerRows, &statements);
    std::printf("list of company 1: %d rows\n", layerRows);
    std::printf("raw engine   %9.1f ms\n", raw);
    std::printf("db::Query    %9.1f ms  (ratio %.2f, %llu statement(s))\n", layer, layer / raw,
                static_cast<unsigned long long>(statements));
    // The ratio means something only when both sides read the same number of rows, so a difference
    // makes the process exit with 1. Only the counts are compared, not the values.
    return rawRows == layerRows ? 0 : 1;
}
