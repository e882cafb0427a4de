/*
 * Shows the user that the database layer is waiting and lets them give up. The window registers
 * itself as the layer's wait UI when built; the layer then calls waiting() repeatedly, which shows
 * the window, lets events run and answers whether to go on, and finished() once the wait ends. The
 * cancel button only sets m_cancelled, which the next return from waiting() reports.
 */
#include "platform/ui/ServerWaitWindow.h"

#include "ui_ServerWaitWindow.h"

#include "platform/ui/Messages.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace ui {

ServerWaitWindow::ServerWaitWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      m_ui(std::make_unique<Ui::ServerWaitWindow>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("F_EsperaServidor"));
    // Nothing else is touched while the server is awaited: the other windows wait with it.
    setWindowModality(Qt::ApplicationModal);
    connect(m_ui->btnCancelar, &QPushButton::clicked, this, &ServerWaitWindow::reject);
    db::setServerWaitUi(this);
}

ServerWaitWindow::~ServerWaitWindow()
{
    // Another object may have been registered since; only this window's own registration is
    // withdrawn.
    if (db::serverWaitUi() == this) db::setServerWaitUi(nullptr);
}

bool ServerWaitWindow::waiting(Reason reason, const QString &server)
{
    const QString text =
        reason == Reason::SlowAnswer
            ? QStringLiteral("O servidor de banco de dados %1 está demorando a responder. Aguarde, ou "
                             "clique em Cancelar para desistir: nada será gravado.")
                  .arg(server)
            : QStringLiteral("A conexão com o servidor de banco de dados %1 foi perdida. Conectando "
                             "novamente...")
                  .arg(server);
    if (!isVisible()) {
        // Reset only when the window comes up, so a cancel made during this wait survives later
        // calls while it is visible.
        m_cancelled = false;
        m_ui->lblEspera->setText(text);
        if (QWidget *over = QApplication::activeWindow(); over && over != this)
            move(over->frameGeometry().center() - rect().center());
        show();
        raise();
        activateWindow();
    } else if (m_ui->lblEspera->text() != text) {
        m_ui->lblEspera->setText(text);
    }
    // Delivers the click on the cancel button and repaints, for about 50 ms at most, before the
    // flag is read.
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    return !m_cancelled;
}

void ServerWaitWindow::finished()
{
    hide();
    m_cancelled = false;
}

void ServerWaitWindow::tell(const QString &text)
{
    // Once the work that found the loss is over: not from inside a statement. A responder (tests)
    // records it at once.
    if (MessageResponder::current()) return information(text);
    QTimer::singleShot(0, qApp, [text] { information(text); });
}

void ServerWaitWindow::reject()
{
    // The base reject() is not called, so the window stays up until finished() hides it.
    m_cancelled = true;
    m_ui->lblEspera->setText(QStringLiteral("Cancelando..."));
}

} // namespace ui
