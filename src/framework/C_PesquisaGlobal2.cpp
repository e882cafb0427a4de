#include "framework/C_PesquisaGlobal2.h"

#include "ui_C_PesquisaGlobal2.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/KeyHandling.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QTableView>

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : PesquisaPalavra(parent,
                      {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                       QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                       QStringLiteral(">="), QStringLiteral("<>")}),
      m_ui(std::make_unique<Ui::TF_PesquisaGlobal2>())
{
    m_ui->setupUi(this);
    setKeyPreview(true);

    pesquisa::estiloBotao(m_ui->B_OK, QStyle::SP_DialogApplyButton);
    pesquisa::estiloBotao(m_ui->B_Cancela, QStyle::SP_DialogCancelButton);
    pesquisa::estiloBotao(m_ui->B_Tabela, QStyle::SP_FileDialogDetailedView);
    m_ui->B_Tabela->hide();
    m_ui->B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({m_ui->Pesquisar1, m_ui->OK1, m_ui->Cancela1});
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(m_ui->Localizar1);
    // The panel has a menu of its own; the word field defers to it.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    m_ui->Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui->Panel1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu2->popup(m_ui->Panel1->mapToGlobal(pos)); });
    m_ui->Word_Search->setContextMenuPolicy(Qt::NoContextMenu);

    Controles controles;
    controles.grade = m_ui->DBGrid1;
    controles.painel = m_ui->Panel1;
    controles.colunas = m_ui->ComboBox1;
    controles.operadores = m_ui->ComboBox2;
    controles.palavra = m_ui->Word_Search;
    controles.maiuscula = m_ui->RadioMaiuscula;
    controles.minuscula = m_ui->RadioMinuscula;
    controles.identico = m_ui->RadioIdentico;
    controles.pesquisar = m_ui->Pesquisar1;
    ligaControles(controles);

    ui::connectHandler(m_ui->B_OK, &QToolButton::clicked, this, &TF_PesquisaGlobal2::B_OKClick);
    ui::connectHandler(m_ui->B_Cancela, &QToolButton::clicked, this, &TF_PesquisaGlobal2::B_CancelaClick);
    ui::connectHandler(m_ui->B_Pesquisa, &QPushButton::clicked, this, &TF_PesquisaGlobal2::B_PesquisaClick);
    ui::connectHandler(m_ui->Pesquisar1, &QAction::triggered, this, &TF_PesquisaGlobal2::B_PesquisaClick);
    ui::connectHandler(m_ui->OK1, &QAction::triggered, this, &TF_PesquisaGlobal2::B_OKClick);
    ui::connectHandler(m_ui->Cancela1, &QAction::triggered, this, &TF_PesquisaGlobal2::B_CancelaClick);
    ui::connectHandler(m_ui->Localizar1, &QAction::triggered, this, &TF_PesquisaGlobal2::Localizar1Click);
    ui::connectHandler(m_ui->DBGrid1, &ui::DataGrid::cellDoubleClicked, this,
                       &TF_PesquisaGlobal2::DBGrid1DblClick);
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

bool TF_PesquisaGlobal2::formKeyPress(QKeyEvent *event)
{
    // The keys of the popup menus: Enter in the panel searches, Enter elsewhere confirms.
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        if (m_ui->Pesquisar1->isEnabled()) m_ui->Pesquisar1->trigger();
        return true;
    }
    if (ui::isEnterKey(event)) {
        if (m_ui->Panel1->isAncestorOf(focusWidget()))
            m_ui->Localizar1->trigger();
        else
            m_ui->OK1->trigger();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        m_ui->Cancela1->trigger();
        return true;
    }
    return false;
}

void TF_PesquisaGlobal2::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) m_ui->retranslateUi(this);
    PesquisaPalavra::changeEvent(event);
}

void TF_PesquisaGlobal2::B_OKClick()
{
    setModalResult(ui::mrOk);
}

void TF_PesquisaGlobal2::B_CancelaClick()
{
    setModalResult(ui::mrCancel);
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

void TF_PesquisaGlobal2::DBGrid1DblClick()
{
    B_OKClick();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(int column)
{
    ordenaPorTitulo(column);
}
