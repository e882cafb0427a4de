/*
 * Turns the arguments of the create, check and upgrade subcommands into calls on the database
 * code, and the outcome into text and an exit code. Each command parses its arguments with Options
 * first and returns 2 on wrong usage, before a database is touched. The work then runs in a try
 * block: a result line goes to stdout with 0, a db::Error goes to stderr with 1. Exceptions of
 * other types pass through. Both print helpers mask secrets, so new output belongs in them and not
 * in direct writes.
 */
#include "suitedb/Commands.h"

#include "platform/db/Error.h"
#include "platform/db/Secrets.h"
#include "suitedb/PgSuiteDb.h"
#include "suitedb/SuiteDb.h"

#include <cstdio>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace suitedb::cli {

// What the tool writes never carries a connection's password, also when a server quotes it back.
void printError(const QString &message)
{
    // The array from toUtf8() is a temporary that lives until the end of this statement, long
    // enough for the pointer that fputs reads.
    std::fputs(db::maskSecrets(message).toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

void printLine(const QString &message)
{
    std::fputs(db::maskSecrets(message).toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

Options::Options(const QStringList &arguments, const QStringList &valueOptions, const QStringList &flags)
{
    // Stops at the first error, so error() names one problem and later arguments stay unread.
    for (int i = 0; i < arguments.size() && m_error.isEmpty(); ++i) {
        QString name = arguments[i];
        QString value;
        // Splits at the first '=' only: --pg=host=a port=1 gives the name --pg and the value
        // host=a port=1.
        const int equals = name.indexOf(QLatin1Char('='));
        const bool inlineValue = name.startsWith(QLatin1String("--")) && equals > 0;
        if (inlineValue) {
            value = name.mid(equals + 1);
            name = name.left(equals);
        }
        if (valueOptions.contains(name)) {
            if (!inlineValue) {
                if (i + 1 >= arguments.size()) {
                    m_error = QStringLiteral("Falta o valor da opção %1.").arg(name);
                    break;
                }
                // Takes the next argument as the value, whatever it looks like: -5 passes here and
                // is left to readNumber to refuse.
                value = arguments[++i];
            }
            // Both lists grow together, also for a repeated name, because value() uses one index
            // for both.
            m_names << name;
            // A flag written with a value, such as --force=1, ends in the unknown option branch.
            m_values << value;
        } else if (flags.contains(name) && !inlineValue) {
            m_flags << name;
        } else {
            m_error = QStringLiteral("Opção desconhecida: %1").arg(arguments[i]);
        }
    }
}

QString Options::value(const QString &name) const
{
    // The last occurrence wins: --orders 5 --orders 9 gives 9.
    const int index = m_names.lastIndexOf(name);
    return index < 0 ? QString() : m_values[index];
}

bool Options::isSet(const QString &name) const
{
    // True also for an option whose value is empty, so readNumber refuses --orders= instead of
    // keeping the default.
    return m_flags.contains(name) || m_names.contains(name);
}

namespace {

QString summaryText(const DemoSummary &s)
{
    return QStringLiteral(
               "%1 empresas, %2 funcionários, %3 equipamentos, %4 passagens de portaria, %5 pneus, "
               "%6 ordens de serviço (novas: %7, abertas: %8, pré-encerradas: %9, encerradas: %10)")
        .arg(s.companies)
        .arg(s.employees)
        .arg(s.equipment)
        .arg(s.gatePassages)
        .arg(s.tyres)
        .arg(s.orders)
        .arg(s.ordersNew)
        .arg(s.ordersOpen)
        .arg(s.ordersPreClosed)
        .arg(s.ordersClosed);
}

bool readNumber(const Options &options, const QString &name, qint64 minimum, qint64 &target)
{
    // An absent option leaves target alone, so the caller's default stands.
    if (!options.isSet(name)) return true;
    bool ok = false;
    const qint64 value = options.value(name).toLongLong(&ok);
    if (!ok || value < minimum) {
        printError(QStringLiteral("Valor inválido para %1: %2 (esperado um número inteiro a partir de %3).")
                       .arg(name, options.value(name))
                       .arg(minimum));
        return false;
    }
    target = value;
    return true;
}

} // namespace

int create(const QStringList &arguments)
{
    const Options options(arguments,
                          {QStringLiteral("--path"), QStringLiteral("--pg"), QStringLiteral("--orders"),
                           QStringLiteral("--seed")},
                          {QStringLiteral("--force")});
    if (!options.ok()) {
        printError(options.error());
        return 2;
    }
    const QString path = options.value(QStringLiteral("--path"));
    const QString server = options.value(QStringLiteral("--pg"));
    // Equal means that both destinations were given or neither; exactly one is accepted.
    if (path.isEmpty() == server.isEmpty()) {
        printError(
            QStringLiteral("Informe o arquivo do banco de dados com --path ARQUIVO ou o servidor com --pg "
                           "\"CONEXÃO\"."));
        return 2;
    }
    DemoOptions demo;
    // readNumber works on signed numbers, so the seed passes through a qint64 and reaches at most
    // the largest qint64.
    qint64 seed = qint64(demo.seed);
    if (!readNumber(options, QStringLiteral("--orders"), 0, demo.orders) ||
        !readNumber(options, QStringLiteral("--seed"), 0, seed))
        return 2;
    demo.seed = quint64(seed);
    try {
        QElapsedTimer timer;
        timer.start();
        const bool force = options.isSet(QStringLiteral("--force"));
        QStringList leftovers;
        // The create called for a file is not the enclosing function: argument-dependent lookup
        // finds it in suitedb through the DemoOptions argument. Only that branch receives
        // leftovers, so the list stays empty for a server.
        const DemoSummary summary =
            server.isEmpty() ? create(path, demo, force, &leftovers) : pg::create(server, demo, force);
        if (!leftovers.isEmpty())
            printLine(
                QStringLiteral("Arquivos temporários de execuções interrompidas removidos da pasta %1: %2.")
                    .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()),
                         leftovers.join(QStringLiteral(", "))));
        printLine(QStringLiteral("Banco de dados criado em %1 (%2 s): %3.")
                      .arg(server.isEmpty() ? path : QStringLiteral("servidor PostgreSQL"))
                      .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1)
                      .arg(summaryText(summary)));
        return 0;
    } catch (const db::Error &error) {
        // The hint depends on the wording of the error: rewording those phrases where they are
        // thrown would drop it.
        QString message = error.message();
        if (message.contains(QStringLiteral("já existe")) || message.contains(QStringLiteral("já contém")))
            message += QStringLiteral(" Use --force para substituí-lo.");
        printError(message);
        return 1;
    }
}

int check(const QStringList &arguments)
{
    const Options options(arguments, {QStringLiteral("--path")}, {});
    if (!options.ok()) {
        printError(options.error());
        return 2;
    }
    const QString path = options.value(QStringLiteral("--path"));
    if (path.isEmpty()) {
        printError(QStringLiteral("Informe o arquivo do banco de dados com --path ARQUIVO."));
        return 2;
    }
    try {
        const Handle db = open(path);
        // Nothing is returned into a variable here, so only a throw can stop the command before
        // the counts are read.
        checkIntegrity(db.get(), path);
        printLine(QStringLiteral("%1: %2.").arg(path, summaryText(summarize(db.get()))));
        return 0;
    } catch (const db::Error &error) {
        printError(error.message());
        return 1;
    }
}

int upgrade(const QStringList &arguments)
{
    const Options options(arguments, {QStringLiteral("--pg")}, {});
    if (!options.ok()) {
        printError(options.error());
        return 2;
    }
    const QString server = options.value(QStringLiteral("--pg"));
    if (server.isEmpty()) {
        printError(QStringLiteral("Informe o servidor com --pg \"CONEXÃO\"."));
        return 2;
    }
    try {
        const pg::UpgradeSummary added = pg::upgrade(server);
        printLine(QStringLiteral("Suíte do servidor PostgreSQL atualizada: rotinas e visões substituídas, "
                                 "%1 tabela(s) e %2 índice(s) criados; nenhum registro alterado.")
                      .arg(added.tables)
                      .arg(added.indexes));
        return 0;
    } catch (const db::Error &error) {
        printError(error.message());
        return 1;
    }
}

} // namespace suitedb::cli
