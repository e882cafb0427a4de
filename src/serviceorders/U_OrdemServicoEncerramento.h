#pragma once

#include "framework/C_Form5.h"
#include "orders/U_RegrasOrdemServico.h"

#include <functional>
#include <memory>
#include <QDateTime>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace Ui {
class TF_OrdemServicoEncerramento;
}

// Asks the closing date-time and remarks of an order (the browser's focused one, as the browser read
// it). Shown modally; "&Encerrar" accepts a date-time from the order's pre-closing up to one day
// after it, both ends included.
class TF_OrdemServicoEncerramento : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_OrdemServicoEncerramento(const RegrasOrdemServico::OrdemServico &ordem,
                                         QWidget *parent = nullptr);
    ~TF_OrdemServicoEncerramento() override;

    QLabel *txtNumeroOrdemServico;
    QPlainTextEdit *edtObservacao;
    QLineEdit *edtDataEncerramento;
    QToolButton *B_Encerrar;

    // The typed date-time; invalid when the field is empty or holds no date.
    QDateTime dataEncerramento() const;
    // Whether anything was typed into the date field.
    bool dataDigitada() const;
    QString observacao() const;
    // What "&Encerrar" writes once the date is accepted: the refusal text, or empty when written.
    // What it throws is shown and keeps the dialog open.
    void setGravacao(std::function<QString(const QDateTime &, const QString &)> gravar)
    {
        m_gravar = std::move(gravar);
    }

protected:
    void FormShow() override;
    virtual void B_EncerrarClick();
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    QString rotuloObservacao() const;

    std::unique_ptr<Ui::TF_OrdemServicoEncerramento> m_conteudo;
    RegrasOrdemServico::OrdemServico m_ordem;
    std::function<QString(const QDateTime &, const QString &)> m_gravar;
};
