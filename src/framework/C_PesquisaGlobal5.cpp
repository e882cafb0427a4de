#include "framework/C_PesquisaGlobal5.h"

#include "ui_C_PesquisaGlobal5.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/Handlers.h"

#include <QTimer>

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : PesquisaPalavra(parent,
                      {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo")}),
      m_ui(std::make_unique<Ui::TF_PesquisaGlobal5>())
{
    m_ui->setupUi(this);
    pesquisa::estiloBotao(m_ui->B_Localiza, QStyle::SP_FileDialogContentsView);

    ligaComandos(
        comandosDe(m_ui.get(), m_ui->B_Localiza, m_ui->Localizar1, m_ui->Localizar2, m_ui->Word_Search));

    ligaControles(controlesDe(m_ui.get(), m_ui->Localizar1));

    ui::connectHandler(m_ui->Word_Search, &QLineEdit::textChanged, this,
                       &TF_PesquisaGlobal5::Word_SearchChange);
    Word_SearchChange();
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField)
{
    return abre({SQL, ResultField, DefaultField, DefaultOperator, Style, OrderField, true});
}

void TF_PesquisaGlobal5::preparaEstilo(pgStyle estilo)
{
    m_ui->B_Localiza->setVisible(estilo == pgWordSearch);
}

void TF_PesquisaGlobal5::formShow()
{
    if (pesquisaPorPalavra()) {
        // The word of the former search is there, ready to be typed over.
        m_ui->Word_Search->setFocus();
        // Selected once the window has settled: selecting now is undone while it is being shown.
        QTimer::singleShot(0, m_ui->Word_Search, &QLineEdit::selectAll);
    } else {
        m_ui->DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) m_ui->retranslateUi(this);
    PesquisaPalavra::changeEvent(event);
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    // A single row is the one the user was looking for.
    if (executaPesquisa() == 1) B_OKClick();
}

void TF_PesquisaGlobal5::Word_SearchChange()
{
    m_ui->B_Localiza->setEnabled(!m_ui->Word_Search->text().isEmpty());
}
