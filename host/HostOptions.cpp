/*
 * Turns the command line into one checked set of options, and separately checks that the files to
 * be written would not land on the database. parseHostOptions describes the options to Qt's
 * parser, then converts and validates the values one after another, stopping at the first that
 * fails and handing back a text for the user. refusedOutput takes the finished options and
 * compares the output paths with the database's own files, using finalName to see through links
 * and sameInode to see through hard links. It has to run before an output file is opened, because
 * its message tells the user that nothing was written.
 */
#include "host/HostOptions.h"

#include "platform/db/Connection.h"
#include "platform/db/ServerWait.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

// An empty result means either a refusal or a request for help, and helpAsked tells the two apart.
// The message pointer is written through without a check, so it must not be null; helpAsked may be
// null. The first argument must be the program's name, as Qt's parser expects. On success the
// message is left untouched.
std::optional<HostOptions> parseHostOptions(const QStringList &arguments, QString *message, bool *helpAsked)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Abre a tela de Ordem Serviço como um programa da suíte."));
    parser.addHelpOption();
    const QCommandLineOption db(
        QStringLiteral("db"),
        QStringLiteral("Arquivo do banco de dados (criado com dados de demonstração quando não existe), ou "
                       "um servidor PostgreSQL: postgresql://... ou uma conexão \"host=... dbname=...\" "
                       "(ou \"service=NOME\" de um arquivo de serviços, PGSERVICEFILE). A senha do servidor "
                       "vem da variável PGPASSWORD, do arquivo de senhas (~/.pgpass, ou o de PGPASSFILE) ou "
                       "do arquivo de serviços; uma senha escrita em --db aparece na lista de processos "
                       "(ps) para qualquer usuário da máquina."),
        QStringLiteral("FILE"), QStringLiteral("demo.db"));
    const QCommandLineOption language(QStringLiteral("language"),
                                      QStringLiteral("Idioma: 1 português, 2 espanhol, 3 inglês."),
                                      QStringLiteral("1|2|3"), QStringLiteral("1"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Empresa padrão."),
                                     QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Usuário do banco de dados."),
                                  QStringLiteral("NAME"), QStringLiteral("DEMO"));
    const QCommandLineOption modeless(QStringLiteral("modeless"),
                                      QStringLiteral("Abre a tela sem esperar que seja fechada."));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Grava uma imagem PNG da tela quando ela aparece e a fecha."), QStringLiteral("FILE"));
    const QCommandLineOption plugin(QStringLiteral("plugin"),
                                    QStringLiteral("Caminho da biblioteca libordemservico.so."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption printOrders(
        QStringLiteral("print-orders"),
        QStringLiteral("Imprime estas Ordens de Serviço (números separados por vírgula) "
                       "no arquivo PDF de --pdf, sem abrir a tela."),
        QStringLiteral("N,N,..."));
    const QCommandLineOption pdf(QStringLiteral("pdf"),
                                 QStringLiteral("Arquivo PDF da impressão de --print-orders."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption printer(
        QStringLiteral("printer"),
        QStringLiteral("Envia a impressão de --print-orders à impressora NAME do servidor de impressão "
                       "(sem nome: a impressora padrão)."),
        QStringLiteral("NAME"));
    const QCommandLineOption lockTimeout(
        QStringLiteral("lock-timeout"),
        QStringLiteral(
            "Quanto tempo (em milissegundos) um comando espera por um registro ou tabela que outra "
            "estação bloqueia antes de desistir."),
        QStringLiteral("MS"), QStringLiteral("5000"));
    // The default comes from the database layer's current setting, so the help shows the real
    // figure. Dividing by 1000.0 keeps fractions: 2500 ms is shown as 2.5.
    const QCommandLineOption serverTimeout(
        QStringLiteral("server-timeout"),
        QStringLiteral("Quanto tempo (em segundos) o programa espera o servidor de banco de dados responder "
                       "a um comando, ou voltar depois de perdida a conexão, antes de desistir."),
        QStringLiteral("S"), QString::number(db::serverTimeoutMs() / 1000.0));
    // This list feeds both the parser and the search for an option that lacks its value, so a new
    // option has to be added here to be recognised.
    const QList<QCommandLineOption> all = {db,       language,    company,       user,
                                           modeless, screenshot,  plugin,        printOrders,
                                           pdf,      lockTimeout, serverTimeout, printer};
    parser.addOptions(all);
    if (helpAsked) *helpAsked = false;
    // A wrong command line is refused with its reason and the usage, whatever else it asks.
    const auto refuse = [&](const QString &reason) {
        *message = reason + QLatin1Char('\n') + parser.helpText();
        // Returning nullopt lets callers write "return refuse(...)", which converts to the empty
        // optional of the outer function.
        return std::nullopt;
    };
    // The printer's name may be left out: "--printer" then stands alone (last, or before an option).
    QStringList given = arguments;
    // Done before parsing, because the parser would take the following option as the printer's
    // name. "--printer --print-orders 5" becomes "--printer= --print-orders 5". A name that itself
    // starts with a dash must therefore be given as "--printer=-name".
    for (qsizetype i = 1; i < given.size(); ++i)
        if (given.at(i) == QLatin1String("--printer") &&
            (i + 1 == given.size() || given.at(i + 1).startsWith(QLatin1Char('-'))))
            given[i] = QStringLiteral("--printer=");
    // Unlike process(), parse() neither prints nor ends the program, so the caller decides what to
    // do with the message.
    if (!parser.parse(given)) {
        if (!parser.unknownOptionNames().isEmpty())
            return refuse(
                QStringLiteral("Opção desconhecida: %1.")
                    .arg(QLatin1String(parser.unknownOptionNames().first().size() == 1 ? "-" : "--") +
                         parser.unknownOptionNames().first()));
        // The parser's only other complaint: an option that takes a value ends the line.
        for (const QCommandLineOption &option : all)
            if (!option.valueName().isEmpty() &&
                arguments.last() == QStringLiteral("--") + option.names().first())
                return refuse(QStringLiteral("Falta o valor da opção %1.").arg(arguments.last()));
        return refuse(parser.errorText());
    }
    // Looking up "help" also finds its short form, as both names belong to one option. This comes
    // before the value checks, so help is shown even next to an invalid language.
    if (parser.isSet(QStringLiteral("help"))) {
        if (helpAsked) *helpAsked = true;
        *message = parser.helpText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("Argumento inesperado: %1.").arg(parser.positionalArguments().first()));
    HostOptions options;
    options.database = parser.value(db);
    // Each conversion overwrites this flag, so it must be tested before the next one. Options not
    // given yield their default text and pass through the same checks.
    bool ok = false;
    options.language = parser.value(language).toInt(&ok);
    if (!ok || options.language < 1 || options.language > 3)
        return refuse(QStringLiteral("Idioma inválido: %1 (use 1, 2 ou 3).").arg(parser.value(language)));
    options.company = parser.value(company).toInt(&ok);
    if (!ok || options.company < 0)
        return refuse(QStringLiteral("Empresa inválida: %1.").arg(parser.value(company)));
    options.user = parser.value(user).trimmed();
    if (options.user.isEmpty()) return refuse(QStringLiteral("Informe o usuário."));
    options.lockTimeoutMs = parser.value(lockTimeout).toInt(&ok);
    if (!ok || options.lockTimeoutMs <= 0)
        return refuse(QStringLiteral("Tempo de espera inválido: %1 (use milissegundos, maior que zero).")
                          .arg(parser.value(lockTimeout)));
    const double seconds = parser.value(serverTimeout).toDouble(&ok);
    // The limit of one day is 86,400,000 ms, which fits an int in the conversion below. The number
    // is read with a decimal point whatever the user's locale, so "2,5" is refused.
    if (!ok || seconds <= 0 || seconds > 24 * 3600)
        return refuse(
            QStringLiteral("Tempo de espera do servidor inválido: %1 (use segundos, maior que zero).")
                .arg(parser.value(serverTimeout)));
    options.serverTimeoutMs = int(seconds * 1000);
    options.modeless = parser.isSet(modeless);
    options.screenshot = parser.value(screenshot);
    options.plugin = parser.value(plugin);
    if (parser.isSet(pdf) && parser.isSet(printer))
        return refuse(QStringLiteral("Informe --pdf ou --printer, não os dois."));
    // Both or neither: the orders need a destination and a destination needs orders. With --pdf
    // alone this compares false with true and refuses.
    if (parser.isSet(printOrders) != (parser.isSet(pdf) || parser.isSet(printer)))
        return refuse(QStringLiteral("Informe --print-orders e --pdf (ou --printer) juntos."));
    if (parser.isSet(printOrders)) {
        // Empty pieces are kept by split, so "12,,15" is refused at its middle piece, while "12,
        // 15" passes thanks to the trimming.
        for (const QString &item : parser.value(printOrders).split(QLatin1Char(','))) {
            const qint64 number = item.trimmed().toLongLong(&ok);
            if (!ok || number <= 0)
                return refuse(
                    QStringLiteral("Número de Ordem de Serviço inválido: \"%1\".").arg(item.trimmed()));
            options.printOrders << number;
        }
        // The flag is kept apart from the name because an empty name is valid and means the
        // default printer.
        options.toPrinter = parser.isSet(printer);
        options.printer = parser.value(printer).trimmed();
        options.pdf = parser.value(pdf);
        // "--pdf=" counts as set, so the earlier pairing test lets it through and the empty path
        // has to be caught here.
        if (!options.toPrinter && options.pdf.trimmed().isEmpty())
            return refuse(QStringLiteral("Informe o arquivo PDF."));
    }
    return options;
}

namespace {

// The name a path ends at: links followed, also to a name that does not exist yet, and the folder's
// own links resolved.
QString finalName(const QString &path)
{
    QFileInfo info(path);
    // The bound ends the walk when links form a circle, such as a to b and back to a.
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    if (info.exists()) return info.canonicalFilePath();
    // A file still to be created has no canonical path, so its folder is resolved instead. If /out
    // links to /data, /out/new.pdf becomes /data/new.pdf. When the folder is missing too, the
    // plain absolute path is used.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

// Recognises hard links, whose names differ though the file is the same. Device and inode must
// both match, since inode numbers repeat across file systems. If either file does not exist the
// answer is false.
bool sameInode(const QString &a, const QString &b)
{
    struct stat first
    {
    }, second{};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

} // namespace

// Returns the reason for refusing, or an empty string when the outputs may be written.
QString refusedOutput(const HostOptions &options)
{
    // A server connection is not a local path, so there are no file names to compare.
    if (db::isPostgresServer(options.database)) return {};
    // The engine names its journal, write-ahead log and shared memory after the file as opened and
    // after the file the name leads to.
    QStringList protectedNames;
    // Two bases with four suffixes give eight names. If /srv/demo.db links to /data/shop.db, both
    // /srv/demo.db-wal and /data/shop.db-wal are protected.
    for (const QString &base : {QFileInfo(options.database).absoluteFilePath(), finalName(options.database)})
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            protectedNames << base + QLatin1String(suffix);
    const QList<QPair<QString, QString>> outputs = {{QStringLiteral("--pdf"), options.pdf},
                                                    {QStringLiteral("--screenshot"), options.screenshot}};
    for (const auto &[option, output] : outputs) {
        if (output.isEmpty()) continue;
        const QString name = finalName(output);
        // The name comparisons also work for a journal or log that does not exist yet, where
        // sameInode cannot help. Resolving the protected name as well covers one that is itself a
        // link.
        for (const QString &file : protectedNames)
            if (name == file || name == finalName(file) || sameInode(output, file))
                return QStringLiteral(
                           "O arquivo de saída %1 (%2) é o próprio banco de dados %3 ou um dos seus "
                           "arquivos auxiliares (-wal, -shm, -journal). Nada foi gravado; informe outro "
                           "arquivo.")
                    .arg(output, option, options.database);
    }
    return {};
}
