#pragma once

#include "platform/db/ServerWait.h"

#include <memory>
#include <QDialog>

namespace Ui {
class ServerWaitWindow;
}

namespace ui {

// The small window a wait on the database server shows: the server is slow to answer, or a lost
// session is being opened again. "Cancelar" (Esc, closing it) gives the wait up: a statement is
// cancelled on the server and writes nothing. Installed as the layer's ServerWaitUi while it lives.
class ServerWaitWindow final : public QDialog, public db::ServerWaitUi
{
    Q_OBJECT
public:
    explicit ServerWaitWindow(QWidget *parent = nullptr);
    ~ServerWaitWindow() override;

    bool waiting(Reason reason, const QString &server) override;
    void finished() override;
    void tell(const QString &text) override;

protected:
    void reject() override;

private:
    std::unique_ptr<Ui::ServerWaitWindow> m_ui;
    bool m_cancelled = false;
};

} // namespace ui
