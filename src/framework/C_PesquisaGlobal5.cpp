#include "framework/C_PesquisaGlobal5.h"

#include "ui_C_PesquisaGlobal5.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/KeyHandling.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>
#include <QTimer>

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : PesquisaPalavra(parent,
                      {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                       QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                       QStringLiteral(">="), QStringLiteral("<>")}),
      m_ui(std::make_unique<Ui::TF_PesquisaGlobal5>())
{
    m_ui->setupUi(this);
    setKeyPreview(true);

    pesquisa::estiloBotao(m_ui->B_OK, QStyle::SP_DialogApplyButton);
    pesquisa::estiloBotao(m_ui->B_Cancela, QStyle::SP_DialogCancelButton);
    pesquisa::estiloBotao(m_ui->B_Localiza, QStyle::SP_FileDialogContentsView);
    pesquisa::estiloBotao(m_ui->B_Tabela, QStyle::SP_FileDialogDetailedView);
    m_ui->B_Tabela->hide();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({m_ui->Localizar1, m_ui->OK1, m_ui->Cancela1});
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(m_ui->Localizar2);
    // The form's menu serves every control but the word field, which has its own.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    m_ui->Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui->Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu2->popup(m_ui->Word_Search->mapToGlobal(pos)); });

    Controles controles;
    controles.grade = m_ui->DBGrid1;
    controles.painel = m_ui->Panel1;
    controles.colunas = m_ui->ComboBox1;
    controles.operadores = m_ui->ComboBox2;
    controles.palavra = m_ui->Word_Search;
    controles.maiuscula = m_ui->RadioMaiuscula;
    controles.minuscula = m_ui->RadioMinuscula;
    controles.identico = m_ui->RadioIdentico;
    controles.pesquisar = m_ui->Localizar1;
    ligaControles(controles);

    ui::connectHandler(m_ui->B_OK, &QToolButton::clicked, this, &TF_PesquisaGlobal5::B_OKClick);
    ui::connectHandler(m_ui->B_Cancela, &QToolButton::clicked, this, &TF_PesquisaGlobal5::B_CancelaClick);
    ui::connectHandler(m_ui->B_Localiza, &QToolButton::clicked, this, &TF_PesquisaGlobal5::B_LocalizaClick);
    ui::connectHandler(m_ui->Localizar1, &QAction::triggered, this, &TF_PesquisaGlobal5::B_LocalizaClick);
    ui::connectHandler(m_ui->OK1, &QAction::triggered, this, &TF_PesquisaGlobal5::B_OKClick);
    ui::connectHandler(m_ui->Cancela1, &QAction::triggered, this, &TF_PesquisaGlobal5::B_CancelaClick);
    ui::connectHandler(m_ui->Localizar2, &QAction::triggered, this, &TF_PesquisaGlobal5::Localizar2Click);
    ui::connectHandler(m_ui->DBGrid1, &ui::DataGrid::cellDoubleClicked, this,
                       &TF_PesquisaGlobal5::DBGrid1DblClick);
    ui::connectHandler(m_ui->DBGrid1->tableView()->horizontalHeader(), &QHeaderView::sectionClicked, this,
                       &TF_PesquisaGlobal5::DBGrid1TitleClick);
    ui::connectHandler(m_ui->Word_Search, &QLineEdit::textChanged, this,
                       &TF_PesquisaGlobal5::Word_SearchChange);
    Word_SearchChange();
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField)
{
    Opcoes opcoes;
    opcoes.sql = SQL;
    opcoes.resultField = ResultField;
    opcoes.defaultField = DefaultField;
    opcoes.defaultOperator = DefaultOperator;
    opcoes.style = Style;
    opcoes.orderField = OrderField;
    opcoes.removeRowid = true;
    return abre(opcoes);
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

bool TF_PesquisaGlobal5::formKeyPress(QKeyEvent *event)
{
    // The keys of the popup menus: the word field's Enter searches, everywhere else Enter confirms.
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        if (m_ui->Localizar1->isEnabled()) m_ui->Localizar1->trigger();
        return true;
    }
    if (ui::isEnterKey(event)) {
        if (focusWidget() == m_ui->Word_Search)
            m_ui->Localizar2->trigger();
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

void TF_PesquisaGlobal5::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) m_ui->retranslateUi(this);
    PesquisaPalavra::changeEvent(event);
}

void TF_PesquisaGlobal5::B_OKClick()
{
    setModalResult(ui::mrOk);
}

void TF_PesquisaGlobal5::B_CancelaClick()
{
    setModalResult(ui::mrCancel);
}

void TF_PesquisaGlobal5::B_LocalizaClick()
{
    // A single row is the one the user was looking for.
    if (executaPesquisa() == 1) B_OKClick();
}

void TF_PesquisaGlobal5::Localizar2Click()
{
    B_LocalizaClick();
    m_ui->DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::DBGrid1DblClick()
{
    B_OKClick();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int column)
{
    ordenaPorTitulo(column);
}

void TF_PesquisaGlobal5::Word_SearchChange()
{
    m_ui->B_Localiza->setEnabled(!m_ui->Word_Search->text().isEmpty());
}
