/*
 * Runs the subcommand named by the first argument and hands it the remaining ones. The names,
 * usage texts and functions sit in one table, which the lookup, the general help and the hint
 * after a wrong command line all read. The status a subcommand returns becomes the exit code of
 * the process, and 2 stands for a wrong command line here as well.
 */
#include "suitedb/Commands.h"

#include <QCoreApplication>

using suitedb::cli::Command;

// The subcommands, by name. A new one is a line here and a function beside the others.
static const Command kCommands[] = {
    {"create",
     "create (--path ARQUIVO | --pg CONEXÃO) [--orders N] [--seed S] [--force]   cria um banco com dados de "
     "demonstração",
     suitedb::cli::create},
    {"check",
     "check --path ARQUIVO                                        confere um banco e mostra o que ele contém",
     suitedb::cli::check},
    {"upgrade",
     "upgrade --pg CONEXÃO                                        atualiza a suíte que uma versão anterior "
     "criou "
     "no servidor",
     suitedb::cli::upgrade},
    {"sql",
     "sql (--path ARQUIVO | --pg CONEXÃO) [--user NOME] [--company N] [--param NOME=VALOR]... INSTRUÇÃO\n"
     "                                                              executa uma instrução no dialeto Oracle",
     suitedb::cli::sql},
};

static void printUsage()
{
    QString text = QStringLiteral("Uso: suitedb COMANDO [OPÇÕES]\nComandos:\n");
    for (const Command &command : kCommands)
        text += QStringLiteral("  suitedb %1\n").arg(QString::fromUtf8(command.usage));
    suitedb::cli::printError(text.trimmed());
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // The program's own name is dropped, so an empty list means that nothing was typed.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty() || arguments.first() == QLatin1String("--help") ||
        arguments.first() == QLatin1String("-h")) {
        printUsage();
        // Help that was asked for is a success, while a call without arguments counts as a wrong
        // command line.
        return arguments.isEmpty() ? 2 : 0;
    }
    // The name leaves the list here, so the subcommand receives just its own options.
    const QString name = arguments.takeFirst();
    for (const Command &command : kCommands) {
        if (name != QLatin1String(command.name)) continue;
        const int status = command.run(arguments);
        // A wrong command line: after its reason, how the command is written.
        if (status == 2)
            suitedb::cli::printError(QStringLiteral("Uso: suitedb %1").arg(QString::fromUtf8(command.usage)));
        return status;
    }
    suitedb::cli::printError(QStringLiteral("Comando desconhecido: %1").arg(name));
    printUsage();
    return 2;
}
