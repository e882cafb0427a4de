#include "host/HostOptions.h"

#include "platform/db/Connection.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

std::optional<HostOptions> parseHostOptions(const QStringList &arguments, QString *message)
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
    const QCommandLineOption lockTimeout(
        QStringLiteral("lock-timeout"),
        QStringLiteral(
            "Quanto tempo (em milissegundos) um comando espera por um registro ou tabela que outra "
            "estação bloqueia antes de desistir."),
        QStringLiteral("MS"), QStringLiteral("5000"));
    parser.addOptions(
        {db, language, company, user, modeless, screenshot, plugin, printOrders, pdf, lockTimeout});
    if (!parser.parse(arguments)) {
        *message = parser.errorText() + QLatin1Char('\n') + parser.helpText();
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        *message = parser.helpText();
        return std::nullopt;
    }
    HostOptions options;
    options.database = parser.value(db);
    bool ok = false;
    options.language = parser.value(language).toInt(&ok);
    if (!ok || options.language < 1 || options.language > 3) {
        *message = QStringLiteral("Idioma inválido: %1 (use 1, 2 ou 3).").arg(parser.value(language));
        return std::nullopt;
    }
    options.company = parser.value(company).toInt(&ok);
    if (!ok || options.company < 0) {
        *message = QStringLiteral("Empresa inválida: %1.").arg(parser.value(company));
        return std::nullopt;
    }
    options.user = parser.value(user).trimmed();
    if (options.user.isEmpty()) {
        *message = QStringLiteral("Informe o usuário.");
        return std::nullopt;
    }
    options.lockTimeoutMs = parser.value(lockTimeout).toInt(&ok);
    if (!ok || options.lockTimeoutMs <= 0) {
        *message = QStringLiteral("Tempo de espera inválido: %1 (use milissegundos, maior que zero).")
                       .arg(parser.value(lockTimeout));
        return std::nullopt;
    }
    options.modeless = parser.isSet(modeless);
    options.screenshot = parser.value(screenshot);
    options.plugin = parser.value(plugin);
    if (parser.isSet(printOrders) != parser.isSet(pdf)) {
        *message = QStringLiteral("Informe --print-orders e --pdf juntos.");
        return std::nullopt;
    }
    if (parser.isSet(printOrders)) {
        for (const QString &item : parser.value(printOrders).split(QLatin1Char(','))) {
            const qint64 number = item.trimmed().toLongLong(&ok);
            if (!ok || number <= 0) {
                *message = QStringLiteral("Número de Ordem de Serviço inválido: \"%1\".").arg(item.trimmed());
                return std::nullopt;
            }
            options.printOrders << number;
        }
        options.pdf = parser.value(pdf);
        if (options.pdf.trimmed().isEmpty()) {
            *message = QStringLiteral("Informe o arquivo PDF.");
            return std::nullopt;
        }
    }
    return options;
}

namespace {

// The name a path ends at: links followed, also to a name that does not exist yet, and the folder's
// own links resolved.
QString finalName(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    if (info.exists()) return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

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

QString refusedOutput(const HostOptions &options)
{
    if (db::isPostgresServer(options.database)) return {};
    // The engine names its journal, write-ahead log and shared memory after the file as opened and
    // after the file the name leads to.
    QStringList protectedNames;
    for (const QString &base : {QFileInfo(options.database).absoluteFilePath(), finalName(options.database)})
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            protectedNames << base + QLatin1String(suffix);
    const QList<QPair<QString, QString>> outputs = {{QStringLiteral("--pdf"), options.pdf},
                                                    {QStringLiteral("--screenshot"), options.screenshot}};
    for (const auto &[option, output] : outputs) {
        if (output.isEmpty()) continue;
        const QString name = finalName(output);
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
