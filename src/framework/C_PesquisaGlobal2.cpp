/*
 * Binds the second-generation form to the search logic inherited from PesquisaPalavra. The
 * constructor builds the widgets and hands them to the base, Open packs its arguments into a
 * single request for abre, and pesquisa passes the search on to executaPesquisa.
 */
#include "framework/C_PesquisaGlobal2.h"

#include "ui_C_PesquisaGlobal2.h"

#include "platform/ui/DataGrid.h"

#include <QScreen>

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : PesquisaPalavra(parent,
                      {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado")}),
      m_ui(std::make_unique<Ui::TF_PesquisaGlobal2>())
{
    // Must come first: the m_ui pointers passed on below are set only by this call.
    m_ui->setupUi(this);
    m_ui->B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

    ligaComandos(comandosDe(m_ui.get(), m_ui->B_Pesquisa, m_ui->Pesquisar1, m_ui->Localizar1, m_ui->Panel1));
    // The panel's menu serves the word field too.
    m_ui->Word_Search->setContextMenuPolicy(Qt::NoContextMenu);

    ligaControles(controlesDe(m_ui.get(), m_ui->Pesquisar1));
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    return abre({SQL, ResultField, DefaultField, DefaultOperator, Style, QString(), false});
}

void TF_PesquisaGlobal2::preparaEstilo(pgStyle)
{
    // The search button lives in the panel, which comes and goes with it.
}

void TF_PesquisaGlobal2::formShow()
{
    // Subtracting the dialog's own centre gives the top-left corner that move expects: a screen
    // centre of (960, 520) and a rect centre of (200, 150) give (760, 370).
    if (QScreen *tela = screen()) move(tela->availableGeometry().center() - rect().center());
    // A hidden or disabled word field cannot take the typing, so the grid gets the focus instead.
    if (m_ui->Word_Search->isVisible() && m_ui->Word_Search->isEnabled())
        m_ui->Word_Search->setFocus();
    else
        m_ui->DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) m_ui->retranslateUi(this);
    PesquisaPalavra::changeEvent(event);
}

void TF_PesquisaGlobal2::pesquisa()
{
    executaPesquisa();
}
