#include "framework/C_PesquisaGlobal2.h"

#include "ui_C_PesquisaGlobal2.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/Handlers.h"

#include <QHeaderView>
#include <QScreen>
#include <QTableView>

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : PesquisaPalavra(parent,
                      {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado")}),
      m_ui(std::make_unique<Ui::TF_PesquisaGlobal2>())
{
    m_ui->setupUi(this);
    pesquisa::estiloBotao(m_ui->B_Tabela, QStyle::SP_FileDialogDetailedView);
    m_ui->B_Tabela->hide();
    m_ui->B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

    ligaComandos(comandosDe(m_ui.get(), m_ui->Pesquisar1, m_ui->Localizar1, m_ui->Panel1));
    // The panel's menu serves the word field too.
    m_ui->Word_Search->setContextMenuPolicy(Qt::NoContextMenu);

    ligaControles(controlesDe(m_ui.get(), m_ui->Pesquisar1));

    ui::connectHandler(m_ui->B_Pesquisa, &QPushButton::clicked, this, &TF_PesquisaGlobal2::B_PesquisaClick);
    ui::connectHandler(m_ui->Pesquisar1, &QAction::triggered, this, &TF_PesquisaGlobal2::B_PesquisaClick);
    ui::connectHandler(m_ui->Localizar1, &QAction::triggered, this, &TF_PesquisaGlobal2::Localizar1Click);
    ui::connectHandler(m_ui->DBGrid1->tableView()->horizontalHeader(), &QHeaderView::sectionClicked, this,
                       &TF_PesquisaGlobal2::DBGrid1TitleClick);
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    Opcoes opcoes;
    opcoes.sql = SQL;
    opcoes.resultField = ResultField;
    opcoes.defaultField = DefaultField;
    opcoes.defaultOperator = DefaultOperator;
    opcoes.style = Style;
    return abre(opcoes);
}

void TF_PesquisaGlobal2::preparaEstilo(pgStyle)
{
    // The search button lives in the panel, which comes and goes with it.
}

void TF_PesquisaGlobal2::formShow()
{
    if (QScreen *tela = screen()) move(tela->availableGeometry().center() - rect().center());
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

void TF_PesquisaGlobal2::B_PesquisaClick()
{
    executaPesquisa();
}

void TF_PesquisaGlobal2::Localizar1Click()
{
    B_PesquisaClick();
    m_ui->DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int column)
{
    ordenaPorTitulo(column);
}
