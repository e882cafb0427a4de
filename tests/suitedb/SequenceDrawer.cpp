// A workstation drawing sequence numbers on a suite database, for the test of two at once: each
// round saves (a write transaction that draws a number and holds the lock over another statement)
// and reads (a SELECT over a table that draws a number per row). Prints each number on a line;
// stops with exit code 1 and the message on stderr at the first error.
//
//   sequence_drawer FILE ROUNDS

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "suitedb/Routines.h"

#include <cstdio>
#include <QCoreApplication>

namespace {

void print(const db::ResultSet &result)
{
    for (const auto &row : result.rows)
        std::printf("%lld\n", static_cast<long long>(row.at(0).toDouble()));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool ok = false;
    const int rounds = arguments.value(2).toInt(&ok);
    if (arguments.size() != 3 || !ok || rounds < 0) {
        std::fputs("uso: sequence_drawer ARQUIVO RODADAS\n", stderr);
        return 2;
    }
    suitedb::installRoutines();
    db::Database database(QStringLiteral("Data_Base"));
    database.setParams({QStringLiteral("SERVER NAME=") + arguments[1], QStringLiteral("USER NAME=DEMO")});
    try {
        for (int i = 0; i < rounds; ++i) {
            database.startTransaction();
            print(database.execute(
                QStringLiteral("SELECT kelvo_fro.sq_item_ordem_servico.NEXTVAL n FROM dual")));
            database.execute(QStringLiteral("UPDATE kelvo_fro.tipo_manutencao SET descricao = descricao"));
            database.commit();
            print(database.execute(
                QStringLiteral("SELECT kelvo_fro.sq_item_ordem_servico.NEXTVAL n, e.codigo_empresa "
                               "FROM kelvo_fis.empresa e")));
        }
    } catch (const db::Error &error) {
        std::fputs(error.message().toUtf8().constData(), stderr);
        std::fputc('\n', stderr);
        return 1;
    }
    return 0;
}
