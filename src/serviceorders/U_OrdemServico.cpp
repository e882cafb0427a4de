/*
 * Lists the service orders of one company under the chosen filters and starts the work on them:
 * new, edit, delete, pre-closing, closing and reopening. MainTable is what everything shares: the
 * grid shows it, the detail editor works on its current record, and its events fill a new order,
 * check a save and refuse a delete. B_LocalizaClick turns the filters into parameters and reopens
 * it, and moving to another row sets the closing buttons from that order's dates. Status changes
 * hand RegrasOrdemServico a copy of the row and then reload the list on the same order. FormCreate
 * has to come before any command, since it makes the editor, and FormShow does the first reading.
 */
#include "serviceorders/U_OrdemServico.h"

#include "ui_U_OrdemServico.h"

#include "editing/U_OrdemServicoDetalhe.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/Globais.h"
#include "framework/NumEdit.h"
#include "orders/U_RegrasOrdemServico.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/UpdateSql.h"
#include "platform/db/Value.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/GridColumns.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Messages.h"
#include "platform/ui/RowMarks.h"
#include "printing/U_RelatorioOrdemServico.h" // the print kept with the form
#include "routines/U_Rotinas.h"
#include "serviceorders/U_OrdemServicoEncerramento.h"

#include <algorithm>
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

// A QPointer becomes null by itself when the form is destroyed, so test it before use.
QPointer<TF_OrdemServico> F_OrdemServico;

namespace {

// The order's key throughout the form: it ties marks to rows, finds an order again after a reload
// and names the column for the next number.
const QString kSequencial = QStringLiteral("SEQUENCIAL_ORDEM_SERVICO");
const QString kTabelaOrdem = QStringLiteral("KELVO_FRO.ORDEM_SERVICO");
const QString kSemServico = QStringLiteral("Serviço não informado");

// The status colours, which the status check boxes show as the list's legend.
const QColor kCorNova(255, 0, 0);
const QColor kCorAberta(0, 0, 255);
const QColor kCorPreEncerrada(128, 0, 128);
const QColor kCorEncerrada(0, 128, 0);

const QString kUnidade = QStringLiteral("U_OrdemServico");

// Adds the unit's prefix to the name: sql("MainTable") reads the statement
// "U_OrdemServico/MainTable".
QString sql(const char *nome)
{
    return db::statement(kUnidade + QLatin1Char('/') + QLatin1String(nome));
}

// Sets three palette roles because labels, check boxes, buttons and edits do not all draw their
// text with the same one. pintaCelula later reads WindowText back from the status check boxes, so
// that role has to stay among them.
void pintaTexto(QWidget *controle, const QColor &cor, bool negrito)
{
    QPalette p = controle->palette();
    p.setColor(QPalette::WindowText, cor);
    p.setColor(QPalette::ButtonText, cor);
    p.setColor(QPalette::Text, cor);
    controle->setPalette(p);
    if (negrito) {
        QFont f = controle->font();
        f.setBold(true);
        controle->setFont(f);
    }
}

// Each button is added at the end of the bar's layout, so the order of the calls is the order on
// screen. The caption is left empty here and comes from retranslate or mostraModosDosBotoes.
QToolButton *botaoBarra(QWidget *barra, const char *nome, QStyle::StandardPixmap figura)
{
    auto *b = new QToolButton(barra);
    b->setObjectName(QLatin1String(nome));
    b->setIcon(barra->style()->standardIcon(figura));
    b->setIconSize(QSize(16, 16));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    // Without focus of its own, a click on the button leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    QFont negrito = b->font();
    negrito.setPointSize(8);
    negrito.setBold(true);
    b->setFont(negrito);
    pintaTexto(b, QColor(0, 0, 128), false);
    barra->layout()->addWidget(b);
    return b;
}

} // namespace

// The order of the steps matters: setupUi makes the controls that the members point to, the
// toolbar buttons and grid columns follow, and retranslate comes last because it writes captions
// on all of them. No order is read here; that waits for FormShow.
TF_OrdemServico::TF_OrdemServico(QWidget *parent)
    : TF_EntryGrid5(parent), m_conteudo(std::make_unique<Ui::TF_OrdemServico>())
{
    setObjectName(QStringLiteral("F_OrdemServico"));
    setWindowState(Qt::WindowMaximized);
    resize(1024, 700);
    m_conteudo->setupUi(contentArea());
    // These members are shortcuts to controls that setupUi has just made, so none of them may be
    // used before that call.
    cbEmpresas = m_conteudo->cbEmpresas;
    chkPeriodo = m_conteudo->chkPeriodo;
    edtDataIni = m_conteudo->edtDataIni;
    edtDataFim = m_conteudo->edtDataFim;
    edtPlaca = m_conteudo->edtPlaca;
    btnVeiculo = m_conteudo->btnVeiculo;
    lblPlaca = m_conteudo->lblPlaca;
    ckbNovas = m_conteudo->ckbNovas;
    ckbAbertas = m_conteudo->ckbAbertas;
    ckbPreEncerradas = m_conteudo->ckbPreEncerradas;
    ckbEncerradas = m_conteudo->ckbEncerradas;
    cxGridOrdemServicoDBTV = m_conteudo->cxGridOrdemServicoDBTV;
    btnMarcarTodos = m_conteudo->btnMarcarTodos;
    btnDesmarcarTodos = m_conteudo->btnDesmarcarTodos;
    btnInverterTodos = m_conteudo->btnInverterTodos;

    // Filters.
    pintaTexto(ckbNovas, kCorNova, true);
    pintaTexto(ckbAbertas, kCorAberta, true);
    pintaTexto(ckbPreEncerradas, kCorPreEncerrada, true);
    pintaTexto(ckbEncerradas, kCorEncerrada, true);
    pintaTexto(lblPlaca, QColor(0, 0, 128), true);
    edtPlaca->setDecimals(0);
    edtPlaca->setShowSeparator(true);
    edtPlaca->setTextAlignment(TNumEdit::TextAlignment::Right);
    // Zero stands for no vehicle filter; edtPlacaExit and MainTableAfterInsert test for it.
    edtPlaca->setValue(0);
    // Needed for F3 in this field, which eventFilter turns into a click on the vehicle search.
    edtPlaca->installEventFilter(this);
    btnVeiculo->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    btnMarcarTodos->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    btnDesmarcarTodos->setIcon(style()->standardIcon(QStyle::SP_DialogNoButton));
    btnInverterTodos->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));

    // Toolbar: the template's filter and print are not used here, nor their shortcuts.
    B_Filtro->hide();
    B_Print->hide();
    Filtro1->setVisible(false);
    Imprime1->setVisible(false);
    Filtro1->setShortcut(QKeySequence());
    Imprime1->setShortcut(QKeySequence());
    // The divider is also a position mark: mostraModosDosBotoes keeps B_PreEncerramento right
    // after it.
    Separador_Encerramento = new QFrame(ToolBar1);
    Separador_Encerramento->setObjectName(QStringLiteral("Separador_Encerramento"));
    static_cast<QFrame *>(Separador_Encerramento)->setFrameShape(QFrame::VLine);
    static_cast<QFrame *>(Separador_Encerramento)->setFrameShadow(QFrame::Sunken);
    ToolBar1->layout()->addWidget(Separador_Encerramento);
    B_PreEncerramento = botaoBarra(ToolBar1, "B_PreEncerramento", QStyle::SP_DialogApplyButton);
    B_Encerramento = botaoBarra(ToolBar1, "B_Encerramento", QStyle::SP_DialogOkButton);
    B_ImprimirOS = botaoBarra(ToolBar1, "B_ImprimirOS", QStyle::SP_FileDialogInfoView);
    B_ImprimirOS->setMinimumWidth(90);

    // "&Localiza" of the pop-up menu refreshes the list like the button.
    Localiza1 = new QAction(this);
    Localiza1->setObjectName(QStringLiteral("Localiza1"));
    Localiza1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    PopupMenu1->insertAction(N1, Localiza1);
    // Added to the form as well as to the menu, so that Ctrl+L works while the menu is closed.
    addAction(Localiza1);

    // The list. Its marks are kept by order number, beside the rows.
    m_marcas = new ui::RowMarks(this);
    // The marks are attached to the first column, so colunasDaLista has to keep the check box
    // column in front.
    QVector<ui::GridColumn> colunas = colunasDaLista();
    colunas.first().marks = m_marcas;
    colunas.first().marksKey = kSequencial;
    cxGridOrdemServicoDBTV->setColumns(colunas);
    cxGridOrdemServicoDBTV->setQuery(DS_MainTable);
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSize(8);
    cxGridOrdemServicoDBTV->setFont(verdana);
    cxGridOrdemServicoDBTV->setRowColors(Qt::white, QColor(241, 240, 237));
    cxGridOrdemServicoDBTV->setTextColor(Qt::black);
    cxGridOrdemServicoDBTV->setSelectionColors(QColor(10, 36, 106), Qt::white);
    cxGridOrdemServicoDBTV->setHeaderColor(QColor(222, 222, 188));
    cxGridOrdemServicoDBTV->setFooterColor(QColor(212, 208, 200));
    cxGridOrdemServicoDBTV->setFooterVisible(true);
    cxGridOrdemServicoDBTV->setFooterCount(cxGridOrdemServicoDBTV->columnByName(kSequencial));
    // The focused row is left out so that it keeps the selection colours set above instead of its
    // status colour.
    cxGridOrdemServicoDBTV->setCellPaintHook([this](const ui::CellPaintInfo &cell, ui::CellStyle &style) {
        if (!cell.focusedRow) pintaCelula(cell.queryRow, style);
    });
    cxGridTV = cxGridOrdemServicoDBTV;

    MainTable->setSql(sql("MainTable"));
    MainTable->setFetchOnDemand(true); // every order of every period is hundreds of thousands of rows
    // UpdateSql holds its statements as lists of lines, hence the split.
    UPD_MainTable->insertSql = sql("UPD_MainTable_Insert").split(QLatin1Char('\n'));
    UPD_MainTable->modifySql = sql("UPD_MainTable_Modify").split(QLatin1Char('\n'));
    UPD_MainTable->deleteSql = sql("UPD_MainTable_Delete").split(QLatin1Char('\n'));
    Q_Empresa = db::statementQuery(this, kUnidade, QStringLiteral("Q_Empresa"));

    // The two "before" handlers refuse by aborting, which stops the save or the delete that called
    // them. The other two react after the event, filling the new row and updating the closing
    // buttons.
    MainTable->afterInsert = [this](db::Query &) { MainTableAfterInsert(); };
    MainTable->beforePost = [this](db::Query &) { MainTableBeforePost(); };
    MainTable->beforeDelete = [this](db::Query &) { MainTableBeforeDelete(); };
    MainTable->afterScroll = [this](db::Query &) { MainTableAfterScroll(); };

    using Self = TF_OrdemServico;
    ui::connectHandler(B_Novo, &QToolButton::clicked, this, &Self::B_NovoClick);
    ui::connectHandler(B_PreEncerramento, &QToolButton::clicked, this, &Self::B_PreEncerramentoClick);
    ui::connectHandler(B_Encerramento, &QToolButton::clicked, this, &Self::B_EncerramentoClick);
    ui::connectHandler(B_ImprimirOS, &QToolButton::clicked, this, &Self::B_ImprimirOSClick);
    // Clicks the button rather than calling its handler, so the menu, the shortcut and the button
    // do the same and a disabled button blocks all three.
    ui::connectHandler(Localiza1, &QAction::triggered, this, [this] { B_Localiza->click(); });
    ui::connectHandler(chkPeriodo, &QCheckBox::toggled, this, &Self::chkPeriodoClick);
    ui::connectHandler(edtPlaca, &TNumEdit::exited, this, &Self::edtPlacaExit);
    ui::connectHandler(btnVeiculo, &QToolButton::clicked, this, &Self::btnVeiculoClick);
    ui::connectHandler(btnMarcarTodos, &QToolButton::clicked, this, [this] { marcarTodos(1); });
    ui::connectHandler(btnDesmarcarTodos, &QToolButton::clicked, this, [this] { marcarTodos(0); });
    ui::connectHandler(btnInverterTodos, &QToolButton::clicked, this, &Self::inverterSelecao);
    ui::connectHandler(cxGridOrdemServicoDBTV, &ui::DataGrid::cellDoubleClicked, this,
                       [this] { B_AlteraClick(); });
    ui::connectHandler(cbEmpresas, &QComboBox::currentIndexChanged, this, &Self::cbEmpresasChange);
    // After a command, whatever its end, the keys go on in the list, on the order it then focuses (a
    // refresh focuses the list itself, or the date it refused); the closing buttons show that order as
    // the command left it (a new order saved while it stays focused, its services added).
    for (QToolButton *botao : ToolBar1->findChildren<QToolButton *>())
        if (botao != B_Localiza && botao != B_Sair)
            ui::connectHandler(botao, &QToolButton::clicked, this, &Self::depoisDoComando);

    setKeyPreview(true);
    // Comes last because it reads the columns back from the grid and writes on buttons made above.
    retranslate();
}

// Matched by position with the captions in retranslate, 20 entries in each: index 3, for example,
// is NUMERO_PLACA here and "Placa" there. A column added, moved or removed here needs the same
// change in that list.
QVector<ui::GridColumn> TF_OrdemServico::colunasDaLista()
{
    ui::GridColumn marca = ui::column("SELECIONADO", QString(), 24);
    marca.checkBox = true;
    marca.readOnly = false;
    marca.checkedValue = QStringLiteral("1");
    marca.uncheckedValue = QStringLiteral("0");
    marca.filterable = false;
    ui::GridColumn situacao = ui::column("SITUACAO", QString());
    // The status takes no column on screen; it shows as the text colour of the row, which
    // pintaCelula sets.
    situacao.visible = false;
    situacao.objectName = QStringLiteral("cxGridSituacao");
    return {
        marca,
        ui::column("CODIGO_EMPRESA", QString(), 76),
        ui::column("SEQUENCIAL_ORDEM_SERVICO", QString(), 113),
        ui::column("NUMERO_PLACA", QString()),
        ui::column("CODIGO_MOTORISTA", QString(), 77),
        ui::column("NOME_MOTORISTA", QString(), 312),
        ui::column("DATA_DIGITACAO", QString(), 128),
        ui::column("DESCRICAO_TIPO_SERVICO", QString(), 108),
        ui::column("DATA_ABERTURA", QString(), 128),
        ui::column("DATA_PRE_ENCERRAMENTO", QString(), 130),
        ui::column("DATA_ENCERRAMENTO", QString(), 109),
        ui::column("CODIGO_SOLICITANTE", QString(), 91),
        ui::column("NOME_SOLICITANTE", QString(), 308),
        ui::column("CODIGO_EQUIPAMENTO", QString(), 103),
        ui::column("DESCRICAO_EQUIPAMENTO", QString(), 224),
        ui::column("CODIGO_TIPO_MANUTENCAO", QString(), 123),
        ui::column("DESCRICAO_TIPO_MANUTENCAO", QString(), 254),
        ui::column("CODIGO_FUNCIONARIO", QString(), 105),
        ui::column("NOME_FUNCIONARIO", QString()),
        situacao,
    };
}

TF_OrdemServico::~TF_OrdemServico()
{
    // Called here because, once this destructor has ended, the form's own members are gone and a
    // virtual call no longer reaches this class.
    destroyForm();
}

void TF_OrdemServico::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The generated texts come first, and then retranslate sets those of the controls and
        // columns made in code, which the generated function does not know.
        m_conteudo->retranslateUi(contentArea());
        retranslate();
    }
    TF_EntryGrid5::changeEvent(event);
}

void TF_OrdemServico::retranslate()
{
    setWindowTitle(tr("Ordem Serviço"));
    B_ImprimirOS->setText(tr("&Imprimir O.S."));
    B_ImprimirOS->setToolTip(tr("Impressão da(s) Ordem(s) de Serviço Selecionada(s)"));
    Localiza1->setText(tr("&Localiza"));
    const QStringList titulos{QString(),           tr("Empresa"),
                              tr("Ordem Serviço"), tr("Placa"),
                              tr("Motorista"),     tr("Nome"),
                              tr("Data Criação"),  tr("Serviço"),
                              tr("Data Abertura"), tr("Pré-Encerramento"),
                              tr("Encerramento"),  tr("Solicitante"),
                              tr("Nome"),          tr("Equipamento"),
                              tr("Descrição"),     tr("Tipo Manutenção"),
                              tr("Descrição"),     tr("Responsável"),
                              tr("Nome"),          QString()};
    QVector<ui::GridColumn> colunas;
    // Each column is read back from the grid and only its caption is replaced, so its marks, key
    // and other settings go back unchanged. An index beyond the captions gives an empty one.
    for (int i = 0; i < cxGridOrdemServicoDBTV->columnCount(); ++i) {
        ui::GridColumn c = cxGridOrdemServicoDBTV->column(i);
        c.caption = titulos.value(i);
        colunas << c;
    }
    cxGridOrdemServicoDBTV->setColumns(colunas);
    // The modes follow the focused order; before the first one the design-time captions show.
    if (!temOrdemFocada()) {
        B_PreEncerramento->setText(tr("Desfaz P&ré-Encerramento"));
        B_PreEncerramento->setMinimumWidth(159);
        B_Encerramento->setText(tr("Desfaz Encerrament&o"));
        B_Encerramento->setMinimumWidth(133);
    } else {
        mostraModosDosBotoes();
    }
}

// ---------------------------------------------------------------- life

void TF_OrdemServico::FormCreate()
{
    // The base class prepares its part first. One editor is then made and used again for every
    // new, edit and delete until FormDestroy.
    TF_EntryGrid5::FormCreate();
    m_detalhe = std::make_unique<TF_OrdemServicoDetalhe>(this);
    // The editor is a child of this form, and without this flag it would be drawn inside the list
    // instead of in a window of its own.
    m_detalhe->setWindowFlag(Qt::Window);
    // The editor works on this list's current record, also when the save validation asks it.
    m_detalhe->MainTable = MainTable;
    vAbrindoTelaConsole = false;
}

void TF_OrdemServico::FormShow()
{
    // The companies and dates have to be in place before B_LocalizaClick, which reads both. The
    // period starts as a single day, today by the database's clock and not the workstation's.
    TF_EntryGrid5::FormShow();
    carregaEmpresas();
    const QDate hoje = DataHoraServidor().date();
    edtDataIni->setDate(hoje);
    edtDataFim->setDate(hoje);
    B_LocalizaClick();
    // While this flag is true, MainTableBeforePost lets every save through unchecked.
    vSelecionandoRegistros = false;
}

void TF_OrdemServico::FormDestroy()
{
    // The editor is dropped here, while MainTable, to which it holds a pointer, still belongs to a
    // living form.
    TF_EntryGrid5::FormDestroy();
    m_detalhe.reset();
}

// Item i of the box is row i of Q_Empresa. cbEmpresasChange moves the query by the box's index and
// MainTableAfterInsert reads the company names from its current row, so neither side may be sorted
// or filtered alone.
void TF_OrdemServico::carregaEmpresas()
{
    Q_Empresa->close();
    Q_Empresa->open();
    // Emptying and filling the box would otherwise fire cbEmpresasChange for each change of index.
    // The query's current row is therefore set by hand at the end.
    const QSignalBlocker quieto(cbEmpresas);
    cbEmpresas->clear();
    for (int i = 0; i < Q_Empresa->rowCount(); ++i)
        cbEmpresas->addItem(
            Q_Empresa->value(i, Q_Empresa->fieldByName(QStringLiteral("RAZAO_SOCIAL")).index()).toString(),
            Q_Empresa->value(i, Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).index()));
    // A company the user may not see is never chosen: the first permitted one stands in for it.
    const int atual = cbEmpresas->findData(EmpresaAtual().toDouble());
    // findData gives -1 for a company that is not in the box. With three companies listed the
    // choice then falls on index 0, and with none it stays -1, for which B_LocalizaClick binds no
    // company.
    const int escolhida = atual >= 0 ? atual : (cbEmpresas->count() > 0 ? 0 : -1);
    cbEmpresas->setCurrentIndex(escolhida);
    if (escolhida >= 0) Q_Empresa->setCurrentRow(escolhida);
}

// The 0 for "nothing chosen" must not reach the list's query, where it means every company, so
// callers test the box's index first.
double TF_OrdemServico::empresaEscolhida() const
{
    return cbEmpresas->currentIndex() >= 0 ? cbEmpresas->currentData().toDouble() : 0;
}

// The guard for whatever reads the current row: the list has to be open, hold rows and have one of
// them current.
bool TF_OrdemServico::temOrdemFocada() const
{
    return MainTable->isActive() && !MainTable->isEmpty() && MainTable->currentRow() >= 0;
}

// ---------------------------------------------------------------- filters

void TF_OrdemServico::B_LocalizaClick()
{
    // Reads the list again under the present filters. The checks come before the close, so a
    // refusal keeps rows, marks and the remembered company together; after it come the parameters,
    // the reopening and the focus.
    TF_EntryGrid5::B_LocalizaClick();
    // A day that does not exist is refused, not turned into another one; the list stays as it is.
    if (chkPeriodo->isChecked())
        for (ui::DateEdit *data : {edtDataIni, edtDataFim})
            if (!data->date().isValid()) {
                ui::warning(data == edtDataIni
                                ? QStringLiteral(
                                      "ATENÇÃO! A Data Inicial do Período é inválida. Por favor verifique.")
                                : QStringLiteral(
                                      "ATENÇÃO! A Data Final do Período é inválida. Por favor verifique."));
                // The cursor goes to the wrong date before the abort, which also ends the caller:
                // cbEmpresasChange relies on that to put its box back.
                data->setFocus();
                ui::abortSilently();
            }
    MainTable->close();
    // Without a company the list stays empty: 0 would list every company.
    QVariant empresa;
    if (cbEmpresas->currentIndex() >= 0)
        empresa = empresaEscolhida();
    else
        ui::warning(QStringLiteral("ATENÇÃO! O usuário não tem permissão para nenhuma empresa. "
                                   "Por favor verifique."));
    MainTable->param(QStringLiteral("codigo_empresa")).setValue(empresa);
    MainTable->param(QStringLiteral("encerrada")).setAsInteger(ckbEncerradas->isChecked() ? 1 : 0);
    MainTable->param(QStringLiteral("aberta")).setAsInteger(ckbAbertas->isChecked() ? 1 : 0);
    MainTable->param(QStringLiteral("nova")).setAsInteger(ckbNovas->isChecked() ? 1 : 0);
    MainTable->param(QStringLiteral("pre_encerrada")).setAsInteger(ckbPreEncerradas->isChecked() ? 1 : 0);
    // The two dates are bound whether or not the period box is ticked; this flag carries the
    // choice to the statement.
    MainTable->param(QStringLiteral("filtrar_data")).setAsInteger(chkPeriodo->isChecked() ? 1 : 0);
    MainTable->param(QStringLiteral("codigo_equipamento")).setAsFloat(edtPlaca->value());
    MainTable->param(QStringLiteral("data_inicial")).setAsDate(edtDataIni->date());
    MainTable->param(QStringLiteral("data_final")).setAsDate(edtDataFim->date());
    // Marks are kept by order number, not by row, so they would outlive the reopening and could
    // stay on orders that the new filters leave out.
    m_marcas->clear();
    // Remembers which company the rows belong to. cbEmpresasChange compares the box with it and
    // goes back to it after a refusal.
    m_empresaDaLista = empresa;
    MainTable->open();
    focaLista();
}

void TF_OrdemServico::focaLista()
{
    cxGridOrdemServicoDBTV->setFocus(Qt::OtherFocusReason);
}

// Calls the scroll handler directly because a command can change the focused order without moving
// to another row, and the closing buttons would then keep their old state.
void TF_OrdemServico::depoisDoComando()
{
    if (MainTable->isActive()) MainTableAfterScroll();
    focaLista();
}

// The drop-down's current entry is Q_Empresa's current row, and the list shows that company's orders:
// a company chosen by keys or mouse reads the list again at once, the focus staying on the drop-down.
void TF_OrdemServico::cbEmpresasChange(int index)
{
    // An index below 0 means that the box has no current item, so there is no company row to move
    // to.
    if (!Q_Empresa->isActive() || index < 0) return;
    // Done even when the list is not read again, because a new order takes its company names from
    // this row.
    Q_Empresa->setCurrentRow(index);
    // The first reading of the list is the show's.
    if (!MainTable->isActive() || empresaEscolhida() == m_empresaDaLista.toDouble()) return;
    // Noted beforehand, since the refresh ends by giving the focus to the list.
    const bool noControle = cbEmpresas->hasFocus();
    // A refresh refused leaves the list as it was, and the company it shows with it.
    auto volta = qScopeGuard([this] { cbEmpresas->setCurrentIndex(cbEmpresas->findData(m_empresaDaLista)); });
    // If this is refused, the guard sets the box back, which fires this handler once more. That
    // second call returns the query to the old row and stops at the comparison, because box and
    // list then agree, so there is no endless loop.
    B_LocalizaClick();
    volta.dismiss();
    if (noControle) cbEmpresas->setFocus(Qt::OtherFocusReason);
}

void TF_OrdemServico::chkPeriodoClick()
{
    // The colours are taken from the form's palette and not from the field's own, which may
    // already hold the grey of an earlier call.
    for (ui::DateEdit *data : {edtDataIni, edtDataFim}) {
        data->setEnabled(chkPeriodo->isChecked());
        QPalette cores = data->lineEdit()->palette();
        cores.setColor(QPalette::Base, chkPeriodo->isChecked() ? palette().color(QPalette::Base)
                                                               : palette().color(QPalette::Button));
        data->lineEdit()->setPalette(cores);
    }
}

bool TF_OrdemServico::eventFilter(QObject *watched, QEvent *event)
{
    // F3 is used up here and does not reach the field; all other events go on to the base class.
    if (watched == edtPlaca) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F3) {
            btnVeiculo->click();
            return true;
        }
    }
    return TF_EntryGrid5::eventFilter(watched, event);
}

// Shows the description, cut to 30 characters, of the vehicle whose code was typed, with zero
// standing for all vehicles. The lookup accepts only equipment whose CONDICAO_EQUIPAMENTO is 'P',
// so a code that exists under another condition is also answered with the warning.
void TF_OrdemServico::edtPlacaExit()
{
    if (edtPlaca->text().trimmed() == QLatin1String("0") || edtPlaca->value() == 0) {
        lblPlaca->setText(tr("<Todos>"));
        return;
    }
    const QVariant descricao =
        BuscaValor(QStringLiteral("KELVO_FRO.EQUIPAMENTO"),
                   QStringLiteral("SUBSTR(KELVO_FRO.DESCRICAO_EQUIPAMENTO(CODIGO_EQUIPAMENTO),01,30)"),
                   QStringLiteral("CODIGO_EQUIPAMENTO"), QStringLiteral("CONDICAO_EQUIPAMENTO = 'P'"),
                   edtPlaca->value());
    if (descricao.isNull()) {
        lblPlaca->setText(tr("<Todos>"));
        ui::warning(QStringLiteral("Veículo inválido ou não Cadastrado."));
        return;
    }
    lblPlaca->setText(descricao.toString());
}

void TF_OrdemServico::btnVeiculoClick()
{
    edtPlaca->setFocus();
    if (!F_PesquisaGlobal5) return;
    const QVariant codigo = F_PesquisaGlobal5->Open(sql("PesquisaEquipamento"), 1, 2, 3, pgWordSearch, {});
    // A null result means that nothing was picked, and the field keeps its earlier code.
    if (codigo.isNull()) return;
    edtPlaca->setValue(codigo.toDouble());
    // Setting the value from code does not count as leaving the field, so the description is
    // brought up to date by hand.
    edtPlacaExit();
}

// ---------------------------------------------------------------- new, edit, delete

void TF_OrdemServico::B_NovoClick()
{
    // The same editor serves every call, so the flag is copied again before each opening and never
    // left over from an earlier one.
    m_detalhe->vAbrindoTelaConsole = vAbrindoTelaConsole;
    m_detalhe->NovoRegistro(*MainTable);
}

// Also runs on a double click in the grid, which can happen with no order under it; the test for a
// focused order covers that case.
void TF_OrdemServico::B_AlteraClick()
{
    TF_EntryGrid5::B_AlteraClick();
    if (!temOrdemFocada()) return;
    m_detalhe->vAbrindoTelaConsole = vAbrindoTelaConsole;
    m_detalhe->AlteraOrdem(*MainTable);
}

void TF_OrdemServico::B_ExcluiClick()
{
    TF_EntryGrid5::B_ExcluiClick();
    if (!temOrdemFocada()) return;
    qint32 resposta = 0;
    // The answer comes back through the last argument and is not used here. Orders already closed
    // or pre-closed are refused by MainTableBeforeDelete, when the row is about to be deleted.
    m_detalhe->ExcluiRegistro(*MainTable, true, resposta);
}

// Fills the new row with what the form already knows, so the editor opens on a prepared order.
// Under RegistroAlterado's rule for inserts, these values alone already count as a change.
void TF_OrdemServico::MainTableAfterInsert()
{
    db::Query &q = *MainTable;
    q.fieldByName(kSequencial).setValue(ProximoCodigo(kSequencial, kTabelaOrdem));
    // The names come from Q_Empresa's current row and the code from the box, which is why the two
    // have to move together. With no company chosen, all three fields stay empty.
    if (Q_Empresa->isActive() && cbEmpresas->currentIndex() >= 0) {
        q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(empresaEscolhida());
        q.fieldByName(QStringLiteral("DESCRICAO_EMPRESA"))
            .setValue(Q_Empresa->fieldByName(QStringLiteral("RAZAO_SOCIAL")).value());
        q.fieldByName(QStringLiteral("RAZAO_SOCIAL_EMPRESA"))
            .setValue(Q_Empresa->fieldByName(QStringLiteral("RAZAO_SOCIAL_DESCRICAO")).value());
    }
    q.fieldByName(QStringLiteral("TIPO_SERVICO")).setAsString(QStringLiteral("I"));
    q.fieldByName(QStringLiteral("DATA_DIGITACAO")).setAsDateTime(DataHoraServidor());
    // The server is asked a second time, so the opening and creation dates may differ by a moment.
    q.fieldByName(QStringLiteral("DATA_ABERTURA")).setAsDateTime(DataHoraServidor());
    q.fieldByName(QStringLiteral("SELECIONADO")).setValue(0);
    // A list filtered by vehicle passes that vehicle on to the new order. If the lookup finds no
    // description, the code is still set and the text stays empty.
    if (edtPlaca->value() != 0) {
        q.fieldByName(QStringLiteral("CODIGO_EQUIPAMENTO")).setValue(edtPlaca->value());
        q.fieldByName(QStringLiteral("DESCRICAO_EQUIPAMENTO"))
            .setAsString(BuscaValor(QStringLiteral("KELVO_FRO.EQUIPAMENTO"),
                                    QStringLiteral(
                                        "SUBSTR(KELVO_FRO.DESCRICAO_EQUIPAMENTO(CODIGO_EQUIPAMENTO),01,30)"),
                                    QStringLiteral("CODIGO_EQUIPAMENTO"),
                                    QStringLiteral("CONDICAO_EQUIPAMENTO = 'P'"), edtPlaca->value())
                             .toString());
    }
}

// The last check before an order is written, whichever screen started the save. A refusal shows
// its message and aborts, so the post does not go ahead.
void TF_OrdemServico::MainTableBeforePost()
{
    if (vSelecionandoRegistros) return;
    db::Query &q = *MainTable;
    // What this edit changed, against the row as it was before it.
    const auto alterado = [&q](const char *campo) {
        // Compared with the value before this edit, so a field that was changed and then changed
        // back counts as unchanged.
        const db::Field &f = q.fieldByName(QLatin1String(campo));
        return !db::sameValue(f.oldValue(), f.value());
    };
    RegrasOrdemServico::Alteracao alteracao;
    // An insert is told apart by this flag alone; the two "changed" flags below are set only in an
    // edit, where an earlier value exists.
    alteracao.nova = q.state() == db::Query::State::Insert;
    alteracao.equipamentoAlterado = q.state() == db::Query::State::Edit && alterado("CODIGO_EQUIPAMENTO");
    alteracao.tipoServicoAlterado = q.state() == db::Query::State::Edit && alterado("TIPO_SERVICO");
    // Kept as a variable and not passed as a temporary, because the callback below overwrites it
    // through its reference while the validation is running.
    RegrasOrdemServico::OrdemServico ordem = ordemFocada();
    const QString recusa =
        RegrasOrdemServico::validaGravacao(ordem, alteracao, [this, &q](RegrasOrdemServico::OrdemServico &o) {
            // The editor's search may write into MainTable, so the copy is read again afterwards;
            // otherwise the validation would go on judging the values from before the search.
            const bool achou =
                m_detalhe->consultaPortaria(q.fieldByName(QStringLiteral("CODIGO_EQUIPAMENTO")).value(),
                                            q.fieldByName(QStringLiteral("TIPO_SERVICO")).asString());
            o = ordemFocada(); // the passage fills the driver and the reading
            return achou;
        });
    if (!recusa.isEmpty()) {
        ui::error(recusa);
        ui::abortSilently();
    }
}

void TF_OrdemServico::MainTableBeforeDelete()
{
    // Aborting inside the helper means that only one message can appear. An order with both dates
    // is therefore reported as closed, the first case tested.
    const auto recusa = [](const QString &texto) {
        ui::warning(texto);
        ui::abortSilently();
    };
    if (!MainTable->fieldByName(QStringLiteral("DATA_ENCERRAMENTO")).isNull())
        recusa(QStringLiteral("Atenção! Não é Permitido Excluir uma Ordem Encerrada."));
    if (!MainTable->fieldByName(QStringLiteral("DATA_PRE_ENCERRAMENTO")).isNull())
        recusa(QStringLiteral("Atenção! Não é Permitido Excluir uma Ordem Pré-Encerrada."));
}

// ---------------------------------------------------------------- list look and button modes

void TF_OrdemServico::MainTableAfterOpen()
{
    TF_EntryGrid5::MainTableAfterOpen();
    // findField gives null when the list's query has no such column, and the format is then
    // skipped.
    if (db::Field *leitura = MainTable->findField(QStringLiteral("ULTIMO_ODOMETRO_HORIMETRO")))
        leitura->setDisplayFormat(QStringLiteral("#,###,##0.0"));
    // With no order listed there is nothing to pre-close or close.
    if (MainTable->isEmpty()) {
        B_PreEncerramento->setEnabled(false);
        B_Encerramento->setEnabled(false);
    }
}

// Asks the database once per move whether the order has a service, and not at all when no order is
// focused. The result has to be stored before mostraModosDosBotoes, which reads it to decide
// whether the buttons stay disabled.
void TF_OrdemServico::MainTableAfterScroll()
{
    // The answer changes only with the focused order and the data: it is asked here, where the focus
    // moves and where the list is read again, never while the list paints.
    m_semServico = temOrdemFocada() && !servicoInformado();
    mostraModosDosBotoes();
}

// Sets captions, widths, hints and enabled state from the focused order's dates alone:
// estadoBotoes decides whether a button can be used, and the two mode functions decide its
// direction. The missing service is applied last, because it overrides whatever the dates allow.
void TF_OrdemServico::mostraModosDosBotoes()
{
    const RegrasOrdemServico::DatasOrdem datas = ordemFocada().datas;
    const RegrasOrdemServico::EstadoBotoes estado = RegrasOrdemServico::estadoBotoes(datas);
    // The captions show what the buttons will do for this order.
    const bool desfazPre =
        estado.preEncerramentoHabilitado &&
        RegrasOrdemServico::modoPreEncerramento(datas) == RegrasOrdemServico::ModoPreEncerramento::Desfazer;
    B_PreEncerramento->setEnabled(estado.preEncerramentoHabilitado);
    B_PreEncerramento->setText(desfazPre ? tr("Desfaz P&ré-Encerramento") : tr("P&ré-Encerramento"));
    B_PreEncerramento->setMinimumWidth(desfazPre ? 159 : 116);
    B_PreEncerramento->setToolTip(desfazPre ? tr("Desfaz Pré Encerramento da Ordem de Serviço Selecionada")
                                            : tr("Pré Encerramento da Ordem de Serviço Selecionada"));

    // The undo caption needs both conditions: a disabled button shows the plain one even if the
    // mode is to reopen.
    const bool desfazEnc = estado.encerramentoHabilitado && RegrasOrdemServico::modoEncerramento(datas) ==
                                                                RegrasOrdemServico::ModoEncerramento::Reabrir;
    B_Encerramento->setEnabled(estado.encerramentoHabilitado);
    B_Encerramento->setText(desfazEnc ? tr("Desfaz Encerrament&o") : tr("Encerrament&o"));
    B_Encerramento->setMinimumWidth(desfazEnc ? 133 : 90);
    B_Encerramento->setToolTip(desfazEnc ? tr("Desfaz Encerramento da Ordem de Serviço Selecionada")
                                         : tr("Encerramento da Ordem de Serviço Selecionada"));

    // Right after the divider.
    auto *barra = qobject_cast<QBoxLayout *>(ToolBar1->layout());
    // Tested first so that the layout is touched only when the button is out of place, and not at
    // every move in the list.
    if (barra && barra->indexOf(B_PreEncerramento) != barra->indexOf(Separador_Encerramento) + 1) {
        barra->removeWidget(B_PreEncerramento);
        // The divider's index is asked again after the removal because it may have shifted. With
        // the button at 3 and the divider at 5, the removal leaves the divider at 4 and the button
        // goes in at 5.
        barra->insertWidget(barra->indexOf(Separador_Encerramento) + 1, B_PreEncerramento);
    }
    // Both hints were written afresh above, so the reason is added to them once and does not pile
    // up from call to call.
    if (!m_semServico) return;
    for (QToolButton *botao : {B_PreEncerramento, B_Encerramento}) {
        botao->setEnabled(false);
        botao->setToolTip(botao->toolTip() + QStringLiteral(" - ") + kSemServico);
    }
}

// Takes the colour from the status check boxes, so the rows match the legend even if its colours
// change. E, P and A have their own box; any other status, an empty one included, gets the colour
// of the new orders.
void TF_OrdemServico::pintaCelula(int queryRow, ui::CellStyle &style) const
{
    const db::Field *situacao = MainTable->findField(QStringLiteral("SITUACAO"));
    if (!situacao) return;
    // Reads the row by its number instead of making it current, so painting neither moves the
    // focus nor fires the scroll handler.
    const QString s = MainTable->value(queryRow, situacao->index()).toString();
    const QCheckBox *legenda = s == QLatin1String("E")   ? ckbEncerradas
                               : s == QLatin1String("P") ? ckbPreEncerradas
                               : s == QLatin1String("A") ? ckbAbertas
                                                         : ckbNovas;
    style.textColor = legenda->palette().color(QPalette::WindowText);
}

// One row in the result is enough for a yes. It reads the key from the current row, so the caller
// first makes sure that an order is focused.
bool TF_OrdemServico::servicoInformado() const
{
    db::Query servico(nullptr, kDatabaseName);
    servico.setSql(sql("ServicoInformado"));
    servico.param(QStringLiteral("sequencial_ordem_servico"))
        .setValue(MainTable->fieldByName(kSequencial).value());
    servico.open();
    return !servico.isEmpty();
}

// ---------------------------------------------------------------- pre-closing and closing

RegrasOrdemServico::OrdemServico TF_OrdemServico::ordemFocada() const
{
    // Returned by value: the copy keeps the number and dates as they were read, even after
    // MainTable has been reloaded or has moved to another row.
    return RegrasOrdemServico::OrdemServico::daLinha(*MainTable);
}

// The right is asked for the company of the order itself, not for the one in the box. With no
// order focused the answer is no, and the row is not read.
bool TF_OrdemServico::usuarioPodePreEncerrar()
{
    return temOrdemFocada() && RegrasOrdemServico::usuarioPodePreEncerrar(ordemFocada().empresa);
}

bool TF_OrdemServico::usuarioPodeEncerrar()
{
    return temOrdemFocada() && RegrasOrdemServico::usuarioPodeEncerrar(ordemFocada().empresa);
}

// Reloads with the filters as they stand, which also clears the marks. The order may no longer
// pass them, for instance one just closed while the box for closed orders is unticked, so it is
// not certain to be focused afterwards.
void TF_OrdemServico::atualizaFocando(qint64 numero)
{
    B_LocalizaClick();
    if (MainTable->isActive() && !MainTable->isEmpty()) MainTable->locate(kSequencial, numero);
}

// An empty text means there is nothing to warn about. Otherwise the user may still go on;
// declining aborts before anything is written.
void TF_OrdemServico::confirmaOrdemLivre(qint64 numero)
{
    const QString outraEstacao = RegrasOrdemServico::avisoOrdemAberta(numero);
    if (!outraEstacao.isEmpty() && !ui::continueAfter(outraEstacao)) ui::abortSilently();
}

// Common frame for changes of status: warn, run, report, reload. The operation returns an empty
// text on success or the reason for its refusal, and the order it receives lives only until this
// call ends, so it must not keep the reference.
void TF_OrdemServico::executaOperacao(
    const std::function<QString(const RegrasOrdemServico::OrdemServico &)> &operacao)
{
    const RegrasOrdemServico::OrdemServico lida = ordemFocada();
    confirmaOrdemLivre(lida.numero);
    QString recusa;
    try {
        recusa = operacao(lida);
    } catch (const db::StaleRow &e) {
        // Changed by another workstation since it was read: nothing was written.
        recusa = e.message();
    } catch (...) {
        // The list is reloaded before the error goes on, so that it shows the order as the
        // database has it when the message appears.
        atualizaFocando(lida.numero);
        throw;
    }
    // The message comes before the reload, which then follows whether the operation was refused or
    // not.
    if (!recusa.isEmpty()) ui::error(recusa);
    atualizaFocando(lida.numero);
}

// The permission is checked ahead of executaOperacao, so a user without it is not asked about
// other workstations and the list, with its marks, stays as it is.
void TF_OrdemServico::B_PreEncerramentoClick()
{
    if (!temOrdemFocada()) return;
    if (!usuarioPodePreEncerrar()) {
        ui::error(RegrasOrdemServico::mensagemSemPermissao(QStringLiteral("Pré Encerramento")));
        ui::abortSilently();
    }
    // The mode is the focused order's, as the list read it; the write checks it is still so.
    executaOperacao([](const RegrasOrdemServico::OrdemServico &lida) {
        return RegrasOrdemServico::modoPreEncerramento(lida.datas) ==
                       RegrasOrdemServico::ModoPreEncerramento::Desfazer
                   ? RegrasOrdemServico::desfazerPreEncerramento(lida)
                   : RegrasOrdemServico::preEncerrar(lida);
    });
}

// Closing goes through executaOperacao, while reopening is handled below because its refusal must
// end without a refresh, which that frame would always do. The enabled state is tested here too,
// since it is where a missing service has been recorded.
void TF_OrdemServico::B_EncerramentoClick()
{
    if (!B_Encerramento->isEnabled() || !temOrdemFocada()) return;
    if (!usuarioPodeEncerrar()) {
        ui::error(RegrasOrdemServico::mensagemSemPermissao(QStringLiteral("Encerramento")));
        ui::abortSilently();
    }
    const RegrasOrdemServico::OrdemServico lida = ordemFocada();
    if (RegrasOrdemServico::modoEncerramento(lida.datas) == RegrasOrdemServico::ModoEncerramento::Encerrar) {
        // Closed with OK or not, the list is read again.
        executaOperacao([this](const RegrasOrdemServico::OrdemServico &ordem) {
            // Made inside the operation, so the warning about another workstation comes before the
            // dialog opens. The pointer destroys it when the operation ends, and the form is its
            // parent only for display.
            auto dialogo = std::make_unique<TF_OrdemServicoEncerramento>(ordem, this);
            dialogo->setWindowFlag(Qt::Window);
            // Holding the order by reference works because showModal has to return before the
            // operation can end. A changed row is turned into text here and handed to the dialog,
            // so it does not reach the handler in executaOperacao.
            dialogo->setGravacao([&ordem](const QDateTime &data, const QString &observacao) {
                try {
                    return RegrasOrdemServico::encerrar(ordem, data, observacao);
                } catch (const db::StaleRow &e) {
                    return e.message(); // nothing was written
                }
            });
            dialogo->showModal();
            // Refusals have already gone to the dialog through its callback, so the frame gets an
            // empty text and only reloads the list.
            return QString();
        });
        return;
    }
    // A refused reopening stops after its message, without a refresh; an order changed meanwhile is
    // shown as it now is.
    confirmaOrdemLivre(lida.numero);
    QString recusa;
    try {
        // Receives the copy read before the warning was answered. If the row has changed since,
        // StaleRow arrives and nothing has been written; other errors go to the caller without a
        // reload.
        recusa = RegrasOrdemServico::reabrir(lida);
    } catch (const db::StaleRow &e) {
        ui::error(e.message());
        atualizaFocando(lida.numero);
        return;
    }
    if (!recusa.isEmpty()) {
        ui::error(recusa);
        // Leaves before the reload below, so the list keeps its rows, its marks and the focused
        // order.
        ui::abortSilently();
    }
    atualizaFocando(lida.numero);
}
