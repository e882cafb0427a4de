// ordemservico-host: creates the demo database on first use, opens the workbench, saves a screenshot.
#include "suitedb/SuiteDb.h"
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {
struct Outcome
{
    int exitCode;
    QString err;
};

Outcome runProgram(const QString &program, const QStringList &arguments,
                   const QProcessEnvironment &environment)
{
    QProcess host;
    host.setProcessEnvironment(environment);
    host.start(program, arguments);
    host.waitForFinished(120000);
    return {host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1,
            QString::fromLocal8Bit(host.readAllStandardError())};
}

Outcome runHost(const QStringList &arguments, const QProcessEnvironment &environment)
{
    return runProgram(QStringLiteral(HOST_PROGRAM), arguments, environment);
}

QProcessEnvironment offscreen()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

// The plug-in reads "traducaodevexpress.ini" (and "ordemservico.ini") beside the host executable: a
// copy of the program and of the plug-in in a folder of their own, with the file as a case wants it
// (null: no file; "<folder>": a folder by that name, which exists but cannot be opened; "<fifo>": a
// named pipe, which nobody writes to).
QString programBesideIni(const QTemporaryDir &dir, const QString &program, const QByteArray &ini,
                         const char *iniName = nullptr)
{
    const QString copy = dir.filePath(QFileInfo(program).fileName());
    QFile::copy(program, copy);
    QFile::setPermissions(copy, QFile::permissions(program));
    QFile::copy(QStringLiteral(PLUGIN_PATH), dir.filePath(QStringLiteral("libordemservico.so")));
    const QString name = QString::fromLatin1(iniName ? iniName : "traducaodevexpress.ini");
    const QString iniPath = dir.filePath(name);
    if (ini == "<folder>") {
        QDir(dir.path()).mkdir(name);
    } else if (ini == "<fifo>") {
        ::mkfifo(QFile::encodeName(iniPath).constData(), 0644);
    } else if (!ini.isNull()) {
        QFile file(iniPath);
        if (file.open(QIODevice::WriteOnly)) file.write(ini);
    }
    return copy;
}
} // namespace

TEST(Host, OpensTheWorkbenchOnANewDemoDatabaseAndSavesItsPicture)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("demo.db"));
    const QString png = dir.filePath(QStringLiteral("tela.png"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Outcome r = runHost({QStringLiteral("--db"), db, QStringLiteral("--screenshot"), png}, environment);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(db));
    const QImage picture(png);
    ASSERT_FALSE(picture.isNull()) << r.err.toStdString();
    EXPECT_GT(picture.width(), 200);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Tela exibida em"))) << r.err.toStdString();
}

// A host with no plug-in beside it loads the one --plugin names, in either spelling of the option
// (Qt has a "-plugin" of its own that would take it away).
TEST(Host, LoadsThePluginItIsGiven)
{
    for (const bool joined : {false, true}) {
        SCOPED_TRACE(joined ? "--plugin=FILE" : "--plugin FILE");
        QTemporaryDir dir;
        const QString alone = dir.filePath(QStringLiteral("ordemservico-host"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(HOST_PROGRAM), alone));
        QFile::setPermissions(alone, QFile::permissions(QStringLiteral(HOST_PROGRAM)));
        const QString png = dir.filePath(QStringLiteral("tela.png"));
        const QStringList plugin =
            joined ? QStringList{QStringLiteral("--plugin=") + QStringLiteral(PLUGIN_PATH)}
                   : QStringList{QStringLiteral("--plugin"), QStringLiteral(PLUGIN_PATH)};
        const Outcome r =
            runProgram(alone,
                       plugin + QStringList{QStringLiteral("--db"), dir.filePath(QStringLiteral("demo.db")),
                                            QStringLiteral("--screenshot"), png},
                       offscreen());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_FALSE(QImage(png).isNull()) << r.err.toStdString();
    }
}

// Nobody answers a message in a picture run: one shown instead of the screen or over it is written
// out and closed, and the run fails at once instead of waiting for an answer.
TEST(Host, APictureRunWritesOutTheMessagesItClosesAndFails)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("demo.db"));
    suitedb::create(db, suitedb::DemoOptions{5, 7}, false);
    {
        const suitedb::Handle handle = suitedb::open(db);
        ASSERT_EQ(sqlite3_exec(handle.get(),
                               "PRAGMA foreign_keys = OFF; DROP TABLE kelvo_fro__tipo_manutencao;", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
    }
    const Outcome r = runHost({QStringLiteral("--db"), db, QStringLiteral("--screenshot"),
                               dir.filePath(QStringLiteral("tela.png"))},
                              offscreen());
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Mensagem exibida (fechada sem resposta): ")) &&
                r.err.contains(QStringLiteral("kelvo_fro__tipo_manutencao")))
        << r.err.toStdString();
}

TEST(Host, WithoutADisplaySaysHowToRunIt)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const Outcome r = runHost({}, environment);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("QT_QPA_PLATFORM=offscreen"))) << r.err.toStdString();
}

// A wrong command line is told apart from a run that failed: its reason and the usage, status 2, and
// nothing done (no database created, nothing printed). --help alone is no error.
TEST(Host, AWrongCommandLineEndsWithTheUsageAndStatusTwo)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("novo.db"));
    const QString pdf = dir.filePath(QStringLiteral("x.pdf"));
    const struct
    {
        QStringList arguments;
        const char *reason;
    } cases[] = {
        {{"--print-orders", "5", "--impressora", "X", "--pdf", pdf}, "Opção desconhecida: --impressora."},
        {{"--print-orders", "5", "--printer", "X", "--pdf", pdf}, "Informe --pdf ou --printer, não os dois."},
        {{"-x"}, "Opção desconhecida: -x."},
        {{"--language", "4"}, "Idioma inválido: 4"},
        {{"--language", "pt"}, "Idioma inválido: pt"},
        {{"--company", "-1"}, "Empresa inválida: -1."},
        {{"--user", " "}, "Informe o usuário."},
        {{"--lock-timeout", "0"}, "Tempo de espera inválido: 0"},
        {{"--print-orders", "5"}, "Informe --print-orders e --pdf (ou --printer) juntos."},
        {{"--print-orders", "5,", "--pdf", pdf}, "Número de Ordem de Serviço inválido: \"\"."},
        {{"--print-orders", "5", "--pdf", " "}, "Informe o arquivo PDF."},
        {{"--screenshot"}, "Falta o valor da opção --screenshot."},
        {{"tela.png"}, "Argumento inesperado: tela.png."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Outcome r = runHost(QStringList{QStringLiteral("--db"), db} + c.arguments, offscreen());
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        // The reason, then the usage.
        const qsizetype reason = r.err.indexOf(QString::fromUtf8(c.reason));
        EXPECT_TRUE(reason >= 0 && reason < r.err.indexOf(QStringLiteral("--lock-timeout <MS>")))
            << r.err.toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    const Outcome help = runHost({QStringLiteral("--help")}, offscreen());
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.err.contains(QStringLiteral("--print-orders <N,N,...>"))) << help.err.toStdString();
}

// A translation file the host's administrator wrote badly keeps the built-in texts for what cannot be
// read; the workbench opens as usual.
TEST(Host, OpensWithATranslationFileItCannotRead)
{
    const struct
    {
        const char *name;
        QByteArray ini;
    } cases[] = {
        {"Latin-1", "[Language1]\ngrid.sortAscending=Ordena\xE7\xE3o crescente\n"},
        {"no section header", "grid.sortAscending=Ordenar\nbutton.ok=Aceitar\n"},
        {"binary", QByteArray("\x00\xFF\xFE[[[\n=\n\x01", 10)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString host = programBesideIni(dir, QStringLiteral(HOST_PROGRAM), c.ini);
        const QString png = dir.filePath(QStringLiteral("tela.png"));
        const Outcome r = runProgram(host,
                                     {QStringLiteral("--db"), dir.filePath(QStringLiteral("demo.db")),
                                      QStringLiteral("--screenshot"), png},
                                     offscreen());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_FALSE(QImage(png).isNull()) << r.err.toStdString();
    }
}

// The workstation's settings: the section [Host] of ordemservico.ini gives the host's option defaults
// (a comment after a value is no part of it); an option on the command line wins; a key the host does
// not know, or a value it refuses, stops it with a message.
TEST(Host, TheWorkstationsSettingsGiveTheOptionsDefaults)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("oficina.db"));
    suitedb::create(db, suitedb::DemoOptions{5, 7}, false);
    const QString pdf = dir.filePath(QStringLiteral("ordens.pdf"));
    const QStringList print = {QStringLiteral("--print-orders"), QStringLiteral("1"), QStringLiteral("--pdf"),
                               pdf};
    const struct
    {
        const char *name;
        QByteArray ini;
        QStringList options;
        int exitCode;
        QString message;
    } cases[] = {
        {"database from the settings", "[Host]\nDatabase=" + db.toUtf8() + "   ; --db\nUser=DEMO\n", print, 0,
         QStringLiteral("Ordens de Serviço impressas em")},
        {"the command line wins", "[Host]\nDatabase=/nao/existe/banco.db\n",
         QStringList{QStringLiteral("--db"), db} + print, 0,
         QStringLiteral("Ordens de Serviço impressas em")},
        {"a key the host does not know", "[Host]\nBanco=" + db.toUtf8() + "\n", print, 1,
         QStringLiteral(
             "ordemservico.ini: [Host] Banco (use Database, User, Company, Language ou LockTimeout).")},
        {"a value the host refuses", "[Host]\nDatabase=" + db.toUtf8() + "\nLanguage=7\n", print, 1,
         QStringLiteral("Idioma inválido: 7")},
        {"no section for the host", "[Database]\nServerName=sqlite:" + db.toUtf8() + "\n",
         QStringList{QStringLiteral("--db"), db} + print, 0,
         QStringLiteral("Ordens de Serviço impressas em")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pdf);
        QTemporaryDir folder;
        const QString host =
            programBesideIni(folder, QStringLiteral(HOST_PROGRAM), c.ini, "ordemservico.ini");
        const Outcome r = runProgram(host, c.options, offscreen());
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_EQ(QFile::exists(pdf), c.exitCode == 0);
    }
}

// Hosts that do less than they should: whatever goes wrong is shown to the user and the host
// carries on to a normal exit, with no error crossing an entry point and no crash at exit.
TEST(Host, CarelessHostsStillEndNormally)
{
    const struct
    {
        const char *name;
        QByteArray ini;
        QStringList options;
        QStringList shown; // lines the probe printed
        QStringList notShown;
        const char *iniName = nullptr; // the translation file by default
    } cases[] = {
        {"translation file that cannot be opened",
         "<folder>",
         {},
         {"modal: A biblioteca Ordem Serviço não pôde ser iniciada: Não foi possível ler o arquivo de "
          "tradução"},
         {"screen shown"}},
        // A pipe would hold the start for ever, waiting for someone to write to it.
        {"translation file that is a pipe",
         "<fifo>",
         {},
         {"modal: A biblioteca Ordem Serviço não pôde ser iniciada: Não foi possível ler o arquivo de "
          "tradução",
          "traducaodevexpress.ini: não é um arquivo comum."},
         {"screen shown"}},
        {"settings file that is a pipe",
         "<fifo>",
         {},
         {"modal: A biblioteca Ordem Serviço não pôde ser iniciada: Não foi possível ler o arquivo de "
          "configuração",
          "ordemservico.ini: não é um arquivo comum."},
         {"screen shown"},
         "ordemservico.ini"},
        {"translation file larger than such a file is",
         QByteArray("[Language1]\n") + QByteArray(5 * 1024 * 1024, ';'),
         {},
         {"traducaodevexpress.ini: tem mais de 4 MB."},
         {"screen shown"}},
        {"the same, never unloaded", "<folder>", {"--no-unload"}, {"modal: A biblioteca Ordem Serviço"}, {}},
        {"DBSync without a session",
         {},
         {"--no-session"},
         {"modal: Sessão do banco de dados não informada."},
         {}},
        {"exits after LibExit without unloading", {}, {"--no-unload"}, {"screen shown"}, {"modal:"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString probe = programBesideIni(dir, QStringLiteral(PROBE_PROGRAM), c.ini, c.iniName);
        const Outcome r = runProgram(probe,
                                     QStringList{dir.filePath(QStringLiteral("libordemservico.so")),
                                                 dir.filePath(QStringLiteral("suite.db"))} +
                                         c.options,
                                     offscreen());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("returned"))) << r.err.toStdString();
        for (const QString &line : c.shown)
            EXPECT_TRUE(r.err.contains(line)) << line.toStdString() << "\n" << r.err.toStdString();
        for (const QString &line : c.notShown)
            EXPECT_FALSE(r.err.contains(line)) << line.toStdString() << "\n" << r.err.toStdString();
    }
}

// --print-orders writes the orders' document to a PDF file without the screen; an order that cannot
// be printed or a file that cannot be written ends it with a message and a failure status.
TEST(Host, PrintsOrdersToAPdfFile)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("demo.db"));
    suitedb::create(db, suitedb::DemoOptions{30, 7}, false);
    const QString pdf = dir.filePath(QStringLiteral("ordens.pdf"));
    struct Case
    {
        QString orders;
        QString file;
        int exitCode;
        QString message; // in the program's error output
    } cases[] = {
        {QStringLiteral("3,1,2"), pdf, 0, QStringLiteral("Ordens de Serviço impressas em")},
        {QStringLiteral("1,999999"), dir.filePath(QStringLiteral("x.pdf")), 1,
         QStringLiteral("999999: ordem de serviço não encontrada")},
        {QStringLiteral("1"), QStringLiteral("/nao/existe/pasta/x.pdf"), 1,
         QStringLiteral("Não foi possível gravar o arquivo \"/nao/existe/pasta/x.pdf\"")},
        {QStringLiteral("1,dois"), dir.filePath(QStringLiteral("x.pdf")), 2,
         QStringLiteral("Número de Ordem de Serviço inválido: \"dois\".")},
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // a print needs no screen
    environment.remove(QStringLiteral("DISPLAY"));
    for (const Case &c : cases) {
        const Outcome r = runHost({QStringLiteral("--db"), db, QStringLiteral("--print-orders"), c.orders,
                                   QStringLiteral("--pdf"), c.file},
                                  environment);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.orders.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        if (c.exitCode != 0) {
            EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.pdf"))));
        }
    }
    // The three orders, ascending, each from its own first page.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    const QString all = QString::fromUtf8(text.readAllStandardOutput());
    const qsizetype first = all.indexOf(QStringLiteral("Ordem de Serviço: 1\n"));
    const qsizetype second = all.indexOf(QStringLiteral("Ordem de Serviço: 2\n"));
    const qsizetype third = all.indexOf(QStringLiteral("Ordem de Serviço: 3\n"));
    EXPECT_TRUE(first >= 0 && first < second && second < third) << all.left(400).toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Página 1 de")));
}

// The print takes only orders of companies the user may see, as the list does: an order of another
// company is named, and nothing is written.
TEST(Host, PrintRefusesOrdersOfCompaniesTheUserMayNotSee)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("demo.db"));
    suitedb::create(db, suitedb::DemoOptions{30, 7}, false);
    // CONSULTA sees companies 1 and 2 only.
    const auto firstOrderOf = [&db](const char *companies) {
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(db.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql =
            QByteArray("SELECT MIN(SEQUENCIAL_ORDEM_SERVICO) FROM kelvo_fro__ordem_servico "
                       "WHERE CODIGO_EMPRESA IN (") +
            companies + ")";
        sqlite3_prepare_v2(raw, sql.constData(), -1, &stmt, nullptr);
        const qint64 order = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
        sqlite3_finalize(stmt);
        sqlite3_close(raw);
        return order;
    };
    const qint64 seen = firstOrderOf("1, 2");
    const qint64 hidden = firstOrderOf("3, 4");
    ASSERT_GT(seen, 0);
    ASSERT_GT(hidden, 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const QString pdf = dir.filePath(QStringLiteral("consulta.pdf"));
    const QStringList printAs{
        QStringLiteral("--db"),  db,  QStringLiteral("--user"),        QStringLiteral("CONSULTA"),
        QStringLiteral("--pdf"), pdf, QStringLiteral("--print-orders")};

    const Outcome refused =
        runHost(printAs + QStringList{QStringLiteral("%1,%2").arg(seen).arg(hidden)}, environment);
    EXPECT_EQ(refused.exitCode, 1) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(
        QStringLiteral("não possui permissão para a empresa da Ordem de Serviço %1.").arg(hidden)))
        << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));

    const Outcome printed = runHost(printAs + QStringList{QString::number(seen)}, environment);
    EXPECT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
}

namespace {

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// An output that would land on the database (its name, a link to it, a second name of the same file,
// the engine's files beside it, also through a linked folder) is refused before anything is written.
// A device that takes no more bytes (a full disk) fails the print instead of reporting it done. The
// database stays as it was, and nothing half-written is left.
TEST(Host, RefusesAnOutputOnTheDatabaseAndReportsAWriteThatFails)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("demo.db"));
    suitedb::create(db, suitedb::DemoOptions{10, 7}, false);
    const QByteArray before = contentsOf(db);
    ASSERT_FALSE(before.isEmpty());
    QFile::link(db, dir.filePath(QStringLiteral("atalho.pdf")));
    ASSERT_EQ(::link(QFile::encodeName(db).constData(),
                     QFile::encodeName(dir.filePath(QStringLiteral("segundo-nome.png"))).constData()),
              0);
    QDir(dir.path()).mkdir(QStringLiteral("pasta"));
    QFile::link(dir.path(), dir.filePath(QStringLiteral("pasta/volta")));
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);

    const QString refused = QStringLiteral("é o próprio banco de dados");
    const struct
    {
        const char *option;
        QString file;
    } cases[] = {
        {"--pdf", db},
        {"--pdf", dir.filePath(QStringLiteral("atalho.pdf"))},
        {"--pdf", db + QStringLiteral("-wal")},
        {"--pdf", dir.filePath(QStringLiteral("pasta/volta/demo.db-journal"))},
        {"--screenshot", db},
        {"--screenshot", dir.filePath(QStringLiteral("segundo-nome.png"))},
        {"--screenshot", dir.filePath(QStringLiteral("pasta/volta/demo.db-shm"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.file.toStdString());
        QStringList arguments{QStringLiteral("--db"), db, QString::fromLatin1(c.option), c.file};
        if (arguments.contains(QStringLiteral("--pdf"))) arguments << QStringLiteral("--print-orders") << "1";
        const Outcome r = runHost(arguments, offscreen());
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(refused) && r.err.contains(QStringLiteral("Nada foi gravado")))
            << r.err.toStdString();
        EXPECT_EQ(contentsOf(db), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), files);
    }

    // A device of the test's own that behaves as a full disk.
    const QString full = dir.filePath(QStringLiteral("cheio"));
    if (::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "no device node can be made here";
    const Outcome r = runHost({QStringLiteral("--db"), db, QStringLiteral("--print-orders"),
                               QStringLiteral("1"), QStringLiteral("--pdf"), full},
                              offscreen());
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(
        QStringLiteral("Não foi possível gravar o arquivo \"%1\": não há espaço livre no disco.").arg(full)))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("impressas"))) << r.err.toStdString();
    struct stat node
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(full).constData(), &node), 0);
    EXPECT_TRUE(S_ISCHR(node.st_mode)); // written to, not replaced
    EXPECT_EQ(contentsOf(db), before);
}

// A database that cannot be written or read is named in one Portuguese sentence that says what is
// wrong: a read-only folder (where the engine cannot keep its log), a damaged page that a print
// reaches (with the command that checks the file).
TEST(Host, SaysInOneSentenceWhyTheDatabaseCannotBeUsed)
{
    QTemporaryDir dir;
    // Read-only for everybody, the owner too: a folder that may not be changed.
    const QString locked = dir.filePath(QStringLiteral("somente-leitura"));
    QDir(dir.path()).mkdir(QStringLiteral("somente-leitura"));
    suitedb::create(locked + QStringLiteral("/demo.db"), suitedb::DemoOptions{5, 7}, false);
    auto chattr = [&](const char *flag) {
        return QProcess::execute(QStringLiteral("chattr"), {QString::fromLatin1(flag), locked}) == 0;
    };
    if (!chattr("+i")) GTEST_SKIP() << "chattr cannot make a folder read-only here";
    const Outcome readOnly =
        runHost({QStringLiteral("--db"), locked + QStringLiteral("/demo.db"), QStringLiteral("--screenshot"),
                 dir.filePath(QStringLiteral("tela.png"))},
                offscreen());
    chattr("-i");
    EXPECT_EQ(readOnly.exitCode, 1) << readOnly.err.toStdString();
    EXPECT_TRUE(readOnly.err.contains(
        QStringLiteral(
            "A pasta %1 é somente leitura: o banco de dados %1/demo.db precisa gravar o seu diário "
            "ao lado do arquivo.")
            .arg(locked)))
        << readOnly.err.toStdString();
    EXPECT_FALSE(readOnly.err.contains(QStringLiteral("automatic extension"))) << readOnly.err.toStdString();

    // The orders' own table, its first page overwritten: the file opens, the print reaches the page.
    const QString damaged = dir.filePath(QStringLiteral("danificado.db"));
    suitedb::create(damaged, suitedb::DemoOptions{10, 7}, false);
    qint64 root = 0;
    {
        const suitedb::Handle handle = suitedb::open(damaged);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(handle.get(),
                           "SELECT rootpage FROM sqlite_master WHERE name = 'kelvo_fro__ordem_servico'", -1,
                           &stmt, nullptr);
        if (sqlite3_step(stmt) == SQLITE_ROW) root = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    ASSERT_GT(root, 1);
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek((root - 1) * 4096));
        file.write(QByteArray(64, '\xFF'));
    }
    const Outcome print =
        runHost({QStringLiteral("--db"), damaged, QStringLiteral("--print-orders"), QStringLiteral("1"),
                 QStringLiteral("--pdf"), dir.filePath(QStringLiteral("os.pdf"))},
                offscreen());
    EXPECT_EQ(print.exitCode, 1) << print.err.toStdString();
    EXPECT_TRUE(print.err.contains(
        QStringLiteral("O arquivo do banco de dados %1 está danificado: uma parte dele não pôde ser lida. "
                       "Confira-o com \"suitedb check --path %1\".")
            .arg(QFileInfo(damaged).canonicalFilePath())))
        << print.err.toStdString();
    EXPECT_FALSE(print.err.contains(QStringLiteral("malformed"))) << print.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("os.pdf"))));
}

// Opened without waiting for it (--modeless), the workbench is the host's only window: closing it, as
// its "&Sair" does, ends the host.
TEST(Host, AModelessWorkbenchEndsTheHostWhenItCloses)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("tela.png"));
    const Outcome r = runHost({QStringLiteral("--db"), dir.filePath(QStringLiteral("demo.db")),
                               QStringLiteral("--modeless"), QStringLiteral("--screenshot"), png},
                              offscreen());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(QImage(png).isNull()) << r.err.toStdString();
}

// The workbench opens only on a company that exists and that the user may work with; otherwise the
// host says so and ends with status 1, nothing shown.
TEST(Host, RefusesACompanyThatDoesNotExistOrThatTheUserMayNotSee)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("demo.db"));
    suitedb::create(db, suitedb::DemoOptions{0, 1}, false);
    struct Case
    {
        QStringList arguments;
        const char *message;
    };
    const Case cases[] = {
        {{"--company", "99"}, "A empresa 99 não existe."},
        {{"--company", "0"}, "A empresa 0 não existe."},
        {{"--user", "CONSULTA", "--company", "3"}, "O usuário CONSULTA não tem permissão para a empresa 3."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const QString png = dir.filePath(QStringLiteral("tela.png"));
        const Outcome r = runHost(
            QStringList{QStringLiteral("--db"), db, QStringLiteral("--screenshot"), png} + c.arguments,
            offscreen());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(png));
    }
    const Outcome allowed =
        runHost({QStringLiteral("--db"), db, QStringLiteral("--user"), QStringLiteral("CONSULTA"),
                 QStringLiteral("--company"), QStringLiteral("2"), QStringLiteral("--screenshot"),
                 dir.filePath(QStringLiteral("ok.png"))},
                offscreen());
    EXPECT_EQ(allowed.exitCode, 0) << allowed.err.toStdString();
}

// The help names libpq's own ways of giving the server's password and warns about --db.
TEST(Host, HelpDocumentsThePasswordWays)
{
    QProcess host;
    host.setProcessEnvironment(offscreen());
    host.start(QStringLiteral(HOST_PROGRAM), {QStringLiteral("--help")});
    ASSERT_TRUE(host.waitForFinished(60000));
    const QString help =
        QString::fromLocal8Bit(host.readAllStandardOutput() + host.readAllStandardError()).simplified();
    for (const char *word : {"PGPASSWORD", "PGPASSFILE", "service=NOME", "aparece na lista de processos"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(word))) << word << "\n" << help.toStdString();
}
