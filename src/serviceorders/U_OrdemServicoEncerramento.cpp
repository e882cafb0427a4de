#include "serviceorders/U_OrdemServicoEncerramento.h"

#include "ui_U_OrdemServicoEncerramento.h"

#include "platform/db/Query.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolbarButton.h"
#include "serviceorders/U_OrdemServico.h"

#include <QBoxLayout>
#include <QEvent>
#include <QStyle>
#include <QToolButton>

namespace {

// The pre-closing date-time of the browser's focused order; invalid when it has none.
QDateTime preEncerramentoDaOrdem()
{
    if (!F_OrdemServico || !F_OrdemServico->MainTable->isActive()) return {};
    return F_OrdemServico->MainTable->fieldByName(QStringLiteral("DATA_PRE_ENCERRAMENTO")).asDateTime();
}

} // namespace

TF_OrdemServicoEncerramento::TF_OrdemServicoEncerramento(QWidget *parent)
    : TF_Single_Form5(parent), m_conteudo(std::make_unique<Ui::TF_OrdemServicoEncerramento>())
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

QString TF_OrdemServicoEncerramento::observacao() const
{
    return edtObservacao->toPlainText();
}

void TF_OrdemServicoEncerramento::FormShow()
{
    TF_Single_Form5::FormShow();
    edtObservacao->clear();
    edtDataEncerramento->clear();
    if (F_OrdemServico && F_OrdemServico->MainTable->isActive())
        txtNumeroOrdemServico->setText(
            F_OrdemServico->MainTable->fieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).displayText());
}

void TF_OrdemServicoEncerramento::B_EncerrarClick()
{
    const QDateTime data = dataEncerramento();
    const QDateTime preEncerramento = preEncerramentoDaOrdem();
    const auto recusa = [this](const QString &texto, bool focaData) {
        ui::error(texto);
        if (focaData) edtDataEncerramento->setFocus();
        ui::abortSilently();
    };
    if (!data.isValid())
        recusa(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É necessário informar a Data de Encerramento. "
                              "Por favor verifique."),
               true);
    if (preEncerramento.isValid() && data > preEncerramento.addSecs(24 * 60 * 60))
        recusa(QStringLiteral("Operação não permitida! Data de encerramento futura ! Por favor verifique."),
               true);
    if (preEncerramento.isValid() && data < preEncerramento)
        recusa(
            QStringLiteral("Operação não permitida! A Data de Encerramento deverá ser maior ou igual a Data "
                           "de Pré-Encerramento. Por favor verifique."),
            false);
    setModalResult(ui::mrOk);
}
