#include "serviceorders/U_OrdemServicoEncerramento.h"

#include "ui_U_OrdemServicoEncerramento.h"

#include "platform/db/Query.h"
#include "platform/ui/DataEditors.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolbarButton.h"

#include <algorithm>
#include <QBoxLayout>
#include <QEvent>
#include <QStyle>
#include <QToolButton>

TF_OrdemServicoEncerramento::TF_OrdemServicoEncerramento(const RegrasOrdemServico::OrdemServico &ordem,
                                                         QWidget *parent)
    : TF_Single_Form5(parent), m_conteudo(std::make_unique<Ui::TF_OrdemServicoEncerramento>()), m_ordem(ordem)
{
    setObjectName(QStringLiteral("F_OrdemServicoEncerramento"));
    m_conteudo->setupUi(clientArea());
    txtNumeroOrdemServico = m_conteudo->txtNumeroOrdemServico;
    edtObservacao = m_conteudo->edtObservacao;
    edtDataEncerramento = m_conteudo->edtDataEncerramento;

    ui::setBoldNavyCaption(txtNumeroOrdemServico, QPalette::WindowText);

    B_Encerrar = addToolButton(QStringLiteral("B_Encerrar"), QString(), QString());
    B_Encerrar->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    // "&Encerrar" goes before the base form's "&Sair".
    if (auto *barra = qobject_cast<QBoxLayout *>(B_Sair->parentWidget()->layout())) {
        barra->removeWidget(B_Encerrar);
        barra->insertWidget(barra->indexOf(B_Sair), B_Encerrar);
    }
    retranslate();
    // The remark's column holds so many characters: more is refused while typing, never cut.
    ui::limitTyping(edtObservacao, [this](const QString &texto) {
        return RegrasOrdemServico::recusaObservacao(rotuloObservacao(), texto);
    });
    ui::connectHandler(B_Encerrar, &QToolButton::clicked, this,
                       &TF_OrdemServicoEncerramento::B_EncerrarClick);
}

TF_OrdemServicoEncerramento::~TF_OrdemServicoEncerramento() = default;

void TF_OrdemServicoEncerramento::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_conteudo->retranslateUi(clientArea());
        retranslate();
    }
    TF_Single_Form5::changeEvent(event);
}

void TF_OrdemServicoEncerramento::retranslate()
{
    setWindowTitle(tr("Encerramento Ordem de Serviço  "));
    B_Encerrar->setText(tr("&Encerrar"));
    B_Encerrar->setToolTip(tr("Fechar a tela"));
}

QDateTime TF_OrdemServicoEncerramento::dataEncerramento() const
{
    // The mask leaves blanks where nothing was typed; a date without its time is midnight.
    QString texto = edtDataEncerramento->text();
    texto.replace(QLatin1Char('_'), QLatin1Char(' '));
    const QDate dia = QDate::fromString(texto.left(10), QStringLiteral("dd/MM/yyyy"));
    if (!dia.isValid()) return {};
    QString hora = texto.mid(11);
    if (hora.remove(QLatin1Char(':')).trimmed().isEmpty()) return QDateTime(dia, QTime(0, 0));
    const QTime momento = QTime::fromString(texto.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!momento.isValid()) return {};
    return QDateTime(dia, momento);
}

bool TF_OrdemServicoEncerramento::dataDigitada() const
{
    const QString texto = edtDataEncerramento->text();
    return std::any_of(texto.cbegin(), texto.cend(), [](QChar c) { return c.isDigit(); });
}

QString TF_OrdemServicoEncerramento::observacao() const
{
    return edtObservacao->toPlainText();
}

QString TF_OrdemServicoEncerramento::rotuloObservacao() const
{
    return m_conteudo->lblObservacao->text().remove(QLatin1Char('&')).trimmed();
}

void TF_OrdemServicoEncerramento::FormShow()
{
    TF_Single_Form5::FormShow();
    edtObservacao->clear();
    edtDataEncerramento->clear();
    txtNumeroOrdemServico->setText(QString::number(m_ordem.numero));
    // The cursor waits in the first field, so that nothing typed lands on a button.
    edtObservacao->setFocus();
}

void TF_OrdemServicoEncerramento::B_EncerrarClick()
{
    const QDateTime data = dataEncerramento();
    // A date that does not exist (31/02) is not a missing one.
    QString recusa =
        !data.isValid() && dataDigitada()
            ? QStringLiteral("OPERAÇÃO NÃO PERMITIDA! A Data de Encerramento informada não é uma "
                             "data válida. Por favor verifique.")
            : RegrasOrdemServico::validaDataEncerramento(m_ordem, data);
    if (!recusa.isEmpty()) {
        ui::error(recusa);
        // Before the pre-closing the date is kept in view, not selected again.
        if (!data.isValid() || data > m_ordem.datas.preEncerramento) edtDataEncerramento->setFocus();
        ui::abortSilently();
    }
    if (m_gravar) {
        // Written while the dialog is open: a refusal, of the rules or of the database, leaves it
        // open with what was typed.
        if (const QString motivo = m_gravar(data, observacao()); !motivo.isEmpty()) {
            ui::error(motivo);
            ui::abortSilently();
        }
    }
    setModalResult(ui::mrOk);
}
