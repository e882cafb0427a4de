#pragma once

#include "platform/ui/Form.h"

#include <memory>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace Ui {
class TF_RegistroAlterado;
}

// Asks what to do with a record whose save was refused because another user stored it after it was
// read: the refusal, who has it open now, and the fields that differ, each as read, as stored now and
// as typed here. "&Manter o que digitei", "&Descartar o que digitei" or "&Cancelar" (also Esc). A
// record deleted meanwhile offers only "&Cancelar". It knows nothing of what the record is.
class TF_RegistroAlterado : public ui::Form
{
    Q_OBJECT
public:
    // One field as the screen shows it.
    struct Linha
    {
        QString campo;
        QString lida;
        QString gravada;
        QString digitada;
        bool nosDois = false; // changed here and by the other user: shown in the marking colour
    };
    // The answers besides ui::mrCancel.
    static constexpr int mrManter = 100;
    static constexpr int mrDescartar = 101;

    explicit TF_RegistroAlterado(QWidget *parent = nullptr);
    ~TF_RegistroAlterado() override;

    // Shows the dialog modally; the answer: mrManter, mrDescartar or ui::mrCancel.
    int pergunta(const QString &mensagem, const QString &estacao, const QVector<Linha> &linhas,
                 bool excluido);

    // The colour that marks what was changed on both sides, here and on the screen behind.
    static QColor corDaMarca();

protected:
    bool formKeyPress(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::TF_RegistroAlterado> m_ui;
};

// A save refused as changed by another user, as a form's rules see it: what the dialog shows and what
// each answer puts into the record (field name and value).
struct RegistroAlteradoPorOutro
{
    QString mensagem;
    QString estacao; // another workstation that has the record open now; empty when none
    bool excluido = false;
    QVector<TF_RegistroAlterado::Linha> linhas;
    QHash<QString, QVariant> armazenado; // "Descartar o que digitei", and the record as read from now on
    QHash<QString, QVariant> mesclado;   // "Manter o que digitei"
    QStringList nosDois;                 // fields changed on both sides, marked until the next save
};
