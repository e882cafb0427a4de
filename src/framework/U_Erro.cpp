/*
 * Shows an escaped error to the user in a small frameless modal window. Translate first picks the
 * window to centre over, then looks for the accounting marker in the message. Ordinary text goes
 * through a database query that supplies the user's wording; marked text leads to statements that
 * record and later clear the inconsistencies, with their own form shown in between. The raw text
 * stays in sMensagemTecnica and the shown text in the memo, so the clipboard copy can join the
 * two.
 */
#include "framework/U_Erro.h"

#include "ui_U_Erro.h"

#include "framework/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/ui/Application.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/ToolbarButton.h"
#include "routines/U_Rotinas.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPointer>

TF_Erro::TF_Erro(QWidget *parent) : ui::Form(parent), m_ui(std::make_unique<Ui::TF_Erro>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("F_Erro"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    setAutoFillBackground(true);
    ui::setWhiteBackground(this);
    m_ui->Image1->setPixmap(QPixmap(QStringLiteral(":/assets/erro_fundo.svg")));
    m_ui->Image2->setPixmap(QPixmap(QStringLiteral(":/assets/erro_icone.svg")));
    m_ui->Image1->lower();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_ui->Memo1->addAction(Fechar1); // Enter in the memo closes the window
    connect(m_ui->Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(m_ui->Memo1->mapToGlobal(pos)); });

    ui::connectHandler(m_ui->SpeedButton1, &QPushButton::clicked, this, &TF_Erro::SpeedButton1Click);
    ui::connectHandler(Fechar1, &QAction::triggered, this, &TF_Erro::SpeedButton1Click);
    ui::connectHandler(Copiarinformaestcnicas1, &QAction::triggered, this,
                       &TF_Erro::Copiarinformaestcnicas1Click);
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::showEvent(QShowEvent *event)
{
    // Runs at each show, so one instance can serve errors from different windows. m_janela reads
    // null if its window has been destroyed. The memo takes the focus because the Return and Enter
    // shortcuts of Fechar1 are bound to it.
    ui::centreOver(this, m_janela);
    m_ui->Memo1->setFocus();
    ui::Form::showEvent(event);
}

void TF_Erro::Translate(QObject *sender, const std::exception &error)
{
    // Shown over the window the error concerns: the sender's, else the one the user works in.
    QWidget *janela = nullptr;
    // A sender that is no widget, such as an action, is followed through its parents up to the
    // first widget. A null sender skips the loop and leaves the choice to the active window, which
    // may be null too.
    for (QObject *o = sender; o && !janela; o = o->parent())
        janela = qobject_cast<QWidget *>(o);
    m_janela = janela ? janela->window() : QApplication::activeWindow();
    const QString message = ui::Application::messageOf(error);
    if (!message.contains(QLatin1String(kMarcadorContabilizacao)))
        showUserMessage(message);
    else
        showAccountingInconsistencies();
}

void TF_Erro::showUserMessage(const QString &technical)
{
    // Stored before the lookup, so the clipboard copy has the raw text even when the translation
    // fails.
    sMensagemTecnica = technical;
    QString shown;
    try {
        db::Query q(nullptr, kDatabaseName);
        q.setSql(db::statementLines(QStringLiteral("U_Erro/MensagemErro")));
        q.param(QStringLiteral("1")).setAsString(technical);
        q.open();
        shown = q.fieldByName(QStringLiteral("mensagem")).asString();
    } catch (...) {
        // The database cannot translate (a lost connection, for one): the user reads the technical text.
        shown = technical;
    }
    m_ui->Memo1->setPlainText(shown);
    showModal();
}

void TF_Erro::showAccountingInconsistencies()
{
    db::Database &database = db::Database::byName(kDatabaseName);
    // Outside the try block: if this statement fails, the exception leaves at once and neither the
    // form nor the clearing statement is reached.
    database.execute(db::statement(QStringLiteral("U_Erro/GravaInconsistencia")));
    std::exception_ptr failure;
    QPointer<TF_ProcessarContabilizacaoInconsistencia> window;
    try {
        window = ui::Application::instance().createForm<TF_ProcessarContabilizacaoInconsistencia>();
        // The form's constructor has already opened this query. It is closed and opened again so
        // that the emptiness test below works on a fresh read.
        window->Q_Inconsistencia->close();
        window->Q_Inconsistencia->open();
        if (!window->Q_Inconsistencia->isEmpty()) window->showModal();
    } catch (...) {
        // Held rather than thrown on, so that the form is deleted and the clearing statement runs
        // first; the last line then rethrows it.
        failure = std::current_exception();
    }
    delete window.data();
    // The inconsistencies are cleared whatever happened above.
    database.execute(db::statement(QStringLiteral("U_Erro/ZeraInconsistencia")));
    if (failure) std::rethrow_exception(failure);
}

void TF_Erro::SpeedButton1Click()
{
    setModalResult(ui::mrOk);
    close();
}

QString TF_Erro::clipboardText() const
{
    return QStringLiteral("****** Mensagem Exibida ******\n") + m_ui->Memo1->toPlainText() +
           QStringLiteral("\n\n") + QStringLiteral("****** Mensagem Técnica ******\n") + sMensagemTecnica +
           QStringLiteral("\n");
}

void TF_Erro::Copiarinformaestcnicas1Click()
{
    QGuiApplication::clipboard()->setText(clipboardText());
}
