#pragma once

#include "platform/ui/Form.h"

#include <exception>
#include <memory>
#include <QPointer>

class QAction;
class QMenu;

namespace Ui {
class TF_Erro;
}

// The one place where an error that escapes a handler is shown: the database turns the technical
// message into the user's message; errors of the online accounting check list the inconsistencies.
class TF_Erro : public ui::Form
{
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);
    ~TF_Erro() override;

    // The exception hook.
    void Translate(QObject *sender, const std::exception &error);

    QString sMensagemTecnica;
    QMenu *PopupMenu1 = nullptr;
    QAction *Copiarinformaestcnicas1 = nullptr;
    QAction *Fechar1 = nullptr;

    // What "Copiar informações técnicas" puts on the clipboard.
    QString clipboardText() const;

protected:
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();
    void showEvent(QShowEvent *event) override;

private:
    void showUserMessage(const QString &technical);
    void showAccountingInconsistencies();

    std::unique_ptr<Ui::TF_Erro> m_ui;
    QPointer<QWidget> m_janela; // the window the error shown concerns
};

inline constexpr char kMarcadorContabilizacao[] = "CTB_ONLINE";
