// The pictures of the workshop guide, made by the program itself: opens the workbench on a suite
// database as the host does, then the order editor, the requested-service dialog, the closing dialog
// and the print preview, each on a real order of that database, and saves a grab of each window as a
// PNG. Nothing is written to the database: every window is left through "&Sair" and every question is
// answered No. A message that shows up (an order the program refuses) is written out and the run
// fails, so that a picture never shows a message by accident.
//
//   ordemservico-pictures --db FILE --out FOLDER

#include "library/Library.h"
#include "platform/db/Database.h"
#include "platform/db/HostSession.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/SqliteSession.h"
#include "platform/ui/RowMarks.h"
#include "serviceorders/U_OrdemServico.h"
#include "suitedb/Routines.h"
#include "suitedb/SuiteDb.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

void say(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// The orders the pictures show, chosen in the database: the newest of each kind.
struct Orders
{
    qint64 editar = 0;   // open, with requested services, a plan among them
    qint64 encerrar = 0; // pre-closed
    qint64 imprimir = 0; // with a tyre check-list
};

qint64 first(db::Database &database, const char *statement)
{
    const db::ResultSet r = database.execute(QString::fromUtf8(statement));
    return r.rows.isEmpty() ? 0 : r.rows.at(0).at(0).toLongLong();
}

Orders chooseOrders(db::Database &database)
{
    Orders orders;
    // Of company 1, the user's.
    orders.editar = first(database, R"SQL(
select os.sequencial_ordem_servico from kelvo_fro.ordem_servico os
 where os.codigo_empresa = 1
   and os.data_pre_encerramento is null and os.data_encerramento is null
   and exists (select 1 from kelvo_fro.item_bis b where b.sequencial_ordem_servico = os.sequencial_ordem_servico)
   and (select count(*) from kelvo_fro.item_ordem_servico i
         where i.sequencial_ordem_servico = os.sequencial_ordem_servico) >= 2
   and exists (select 1 from kelvo_fro.item_ordem_servico i
                where i.sequencial_ordem_servico = os.sequencial_ordem_servico and i.tipo = 'P' and i.numero_item = 1)
 order by os.sequencial_ordem_servico desc)SQL");
    orders.encerrar = first(database, R"SQL(
select os.sequencial_ordem_servico from kelvo_fro.ordem_servico os
 where os.codigo_empresa = 1
   and os.data_pre_encerramento is not null and os.data_encerramento is null
 order by os.sequencial_ordem_servico desc)SQL");
    orders.imprimir = first(database, R"SQL(
select os.sequencial_ordem_servico from kelvo_fro.ordem_servico os
 where os.codigo_empresa = 1
   and exists (select 1 from kelvo_fro.item_ordem_servico i
                 join kelvo_fro.preventiva_tipo pt on pt.codigo_preventiva = i.codigo_preventiva
                where i.sequencial_ordem_servico = os.sequencial_ordem_servico and pt.checklist in (1, 2, 3))
 order by os.sequencial_ordem_servico desc)SQL");
    return orders;
}

// Watches the windows while the steps run: a message box is written out, answered No (or closed)
// and counted; the step waiting for a window of a class gets it once it is the active modal window.
class Watcher
{
public:
    Watcher()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
        m_waiting.start();
    }
    int messages() const { return m_messages; }

    // Runs `action` on the next modal window of class `className` once it is ready for the user.
    void whenShown(const char *className, std::function<void(QWidget *)> action)
    {
        m_className = className;
        m_action = std::move(action);
        m_waiting.restart();
    }

private:
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && answerMessage(modal)) return;
        if (m_action && m_waiting.elapsed() > kGiveUpMs) {
            // A window of another kind holds the screen (a dialog added since): nothing will go on.
            say(QStringLiteral("A janela %1 não apareceu; em vista: %2 \"%3\" %4")
                    .arg(QString::fromLatin1(m_className),
                         modal ? QString::fromLatin1(modal->metaObject()->className())
                               : QStringLiteral("nada"),
                         modal ? modal->windowTitle() : QString(), modal ? textOf(modal) : QString()));
            std::fflush(stderr);
            std::_Exit(1);
        }
        if (!modal || !modal->isVisible() || !m_action || !modal->inherits(m_className)) return;
        if (QApplication::activeWindow() != modal) {
            modal->activateWindow();
            return;
        }
        // Run after this tick: the action opens modal windows of its own, and this timer does not
        // fire again while its own tick is still running.
        QTimer::singleShot(0, modal, [action = std::move(m_action), modal] { action(modal); });
        m_action = nullptr;
    }

    // A message box or the error window: written out, counted and answered No (or closed), so that
    // nothing is written. False for any other window.
    bool answerMessage(QWidget *modal)
    {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            ++m_messages;
            say(QStringLiteral("Mensagem exibida: %1").arg(box->text()));
            QAbstractButton *answer = box->escapeButton();
            for (QAbstractButton *button : box->buttons())
                if (box->buttonRole(button) == QMessageBox::NoRole) answer = button;
            if (answer)
                answer->click();
            else
                box->done(0);
            return true;
        }
        if (modal->objectName() == QLatin1String("F_Erro")) {
            ++m_messages;
            say(QStringLiteral("Erro exibido: %1").arg(textOf(modal)));
            modal->close();
            return true;
        }
        return false;
    }

    static QString textOf(const QWidget *window)
    {
        QStringList texts;
        for (const QLabel *label : window->findChildren<QLabel *>())
            if (label->isVisible() && !label->text().trimmed().isEmpty()) texts << label->text().trimmed();
        for (const QPlainTextEdit *edit : window->findChildren<QPlainTextEdit *>())
            if (edit->isVisible() && !edit->toPlainText().trimmed().isEmpty()) texts << edit->toPlainText();
        return texts.join(QLatin1Char(' '));
    }

    // How long a window may take to show up before the run gives up: far more than any machine needs.
    static constexpr qint64 kGiveUpMs = 120000;
    QTimer m_timer;
    QElapsedTimer m_waiting;
    const char *m_className = "";
    std::function<void(QWidget *)> m_action;
    int m_messages = 0;
};

// Saves what `window` shows. The window paints itself for the grab.
bool save(QWidget *window, const QString &file)
{
    QApplication::processEvents();
    if (!window->grab().toImage().save(file, "PNG")) {
        say(QStringLiteral("Não foi possível gravar %1").arg(file));
        return false;
    }
    say(QStringLiteral("%1 (%2x%3)").arg(file).arg(window->width()).arg(window->height()));
    return true;
}

void click(QWidget *window, const char *button)
{
    if (auto *b = window->findChild<QAbstractButton *>(QString::fromLatin1(button))) b->click();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Grava as imagens do guia a partir de um banco da suíte."));
    parser.addHelpOption();
    const QCommandLineOption dbOption(QStringLiteral("db"), QStringLiteral("Banco de dados (arquivo)."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Pasta das imagens."),
                                       QStringLiteral("FOLDER"));
    parser.addOptions({dbOption, outOption});
    parser.process(app);
    const QString path = parser.value(dbOption);
    const QDir out(parser.value(outOption));
    if (!QFileInfo(path).isFile() || parser.value(outOption).isEmpty() || !out.exists()) {
        say(QStringLiteral("Informe --db com um banco existente e --out com uma pasta existente."));
        return 1;
    }

    suitedb::installRoutines();
    suitedb::Handle handle = suitedb::open(path);
    db::sqlite::session(handle.get()).user = QStringLiteral("DEMO");
    HostSession session{"sqlite", handle.get()};
    Orders orders;
    {
        db::Database host(QStringLiteral("Host"));
        host.attach(session);
        orders = chooseOrders(host);
        host.detach();
    }
    if (!orders.editar || !orders.encerrar || !orders.imprimir) {
        say(QStringLiteral("O banco não tem as ordens que as imagens mostram."));
        return 1;
    }

    library::load();
    DBSync(nullptr, &session, nullptr);
    Ex_F_OrdemServico(nullptr, 0);
    TF_OrdemServico *browser = F_OrdemServico.data();
    bool saved = browser && browser->isVisible();
    Watcher watcher;
    auto picture = [&](QWidget *window, const char *name) {
        saved = save(window, out.filePath(QString::fromLatin1(name))) && saved;
    };

    if (saved) {
        // The list of every date, so that it holds the orders chosen whatever the time of day.
        if (auto *periodo = browser->findChild<QAbstractButton *>(QStringLiteral("chkPeriodo")))
            if (periodo->isChecked()) periodo->click();
        click(browser, "B_Localiza");
        // The editor on an open order, then the requested-service dialog on its first service (a plan).
        browser->MainTable->locate(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), orders.editar);
        watcher.whenShown("TF_OrdemServicoDetalhe", [&](QWidget *editor) {
            picture(editor, "editor.png");
            watcher.whenShown("TF_OrdemServicoDetalheServicosSolicitados", [&](QWidget *dialog) {
                picture(dialog, "servico-solicitado.png");
                click(dialog, "B_Sair");
            });
            click(editor, "B_AlteraServico");
            click(editor, "B_Sair");
        });
        click(browser, "B_Altera");

        // The closing dialog on a pre-closed order, filled in as a clerk fills it in.
        browser->MainTable->locate(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), orders.encerrar);
        const QDateTime preEncerramento =
            browser->MainTable->fieldByName(QStringLiteral("DATA_PRE_ENCERRAMENTO")).value().toDateTime();
        // Now, as a clerk types it, when now is a closing date the order takes.
        QDateTime encerramento = QDateTime::currentDateTime();
        encerramento = encerramento.addMSecs(-encerramento.time().msec());
        if (encerramento < preEncerramento || encerramento > preEncerramento.addDays(1))
            encerramento = preEncerramento.addSecs(3600);
        watcher.whenShown("TF_OrdemServicoEncerramento", [&](QWidget *dialog) {
            if (auto *remarks = dialog->findChild<QPlainTextEdit *>(QStringLiteral("edtObservacao")))
                remarks->setPlainText(QStringLiteral("Serviço concluído e veículo testado."));
            if (auto *date = dialog->findChild<QLineEdit *>(QStringLiteral("edtDataEncerramento")))
                date->setText(encerramento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
            picture(dialog, "encerramento.png");
            click(dialog, "B_Sair");
        });
        click(browser, "B_Encerramento");

        // The preview of an order with a tyre check-list.
        browser->MainTable->locate(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), orders.imprimir);
        browser->marcas()->toggle(orders.imprimir);
        watcher.whenShown("TF_Preview", [&](QWidget *preview) {
            picture(preview, "visualizacao.png");
            click(preview, "B_Sair");
        });
        click(browser, "B_ImprimirOS");
        browser->close();
    }
    delete F_OrdemServico.data();
    LibExit();
    library::unload();
    std::printf("%lld\n", static_cast<long long>(orders.imprimir));
    if (watcher.messages() > 0)
        say(QStringLiteral("Uma mensagem apareceu: as imagens não foram todas feitas."));
    return saved && watcher.messages() == 0 ? 0 : 1;
}
