/*
 * Edits one service order: its header fields, its requested services, and read-only lists of
 * service bulletins and used materials. AlteraOrdem claims the order and opens the editor;
 * FormShow binds the fields to MainTable, loads the three grids and sets which fields may be
 * changed. Leaving a code field looks up its name, and leaving the equipment or the service type
 * can also consult the gate passages. The old_ and new_ values of equipment and type decide
 * whether that consultation runs, so they must be set before it. Grava saves and, if a new order's
 * number was taken meanwhile, retries with the next one.
 */
#include "editing/U_OrdemServicoDetalhe.h"

#include "ui_U_OrdemServicoDetalhe.h"

#include "editing/U_OrdemServicoDetalheComum.h"
#include "editing/U_OrdemServicoDetalheServicosSolicitados.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/Globais.h"
#include "orders/U_RegrasOrdemServico.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataEditors.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/GridColumns.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Messages.h"
#include "routines/U_Rotinas.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

using namespace detalhe;

namespace {

void preparaGrade(ui::DataGrid *grade)
{
    grade->setReadOnly(true);
    grade->setRowColors(Qt::white, QColor(241, 240, 237));
    grade->setSelectionColors(QColor(10, 36, 106), Qt::white);
    grade->setHeaderColor(QColor(222, 222, 188));
}

} // namespace

// A date of the order counts as set when it is greater than zero; null reads as zero.
bool dataInformada(const db::Query &query, const QString &campo)
{
    const db::Field *f = query.findField(campo);
    return f && !f->isNull() && f->asDateTime().isValid();
}

TF_OrdemServicoDetalhe::TF_OrdemServicoDetalhe(QWidget *parent)
    : TF_DetailGrid5(parent), m_conteudo(std::make_unique<Ui::TF_OrdemServicoDetalhe>()),
      m_ordemAberta(std::make_unique<RegrasOrdemServico::OrdemEmAlteracao>())
{
    setObjectName(QStringLiteral("F_OrdemServicoDetalhe"));
    auto *pagina = new QWidget;
    m_conteudo->setupUi(pagina);
    setContent(pagina);
    // Copies the page's widgets into the members that the rest of the class uses, so setupUi has
    // to run before this and nothing may touch those members earlier.
    const auto &c = *m_conteudo;
    txtEmpresa = c.txtEmpresa;
    txtNumeroOrdemServico = c.txtNumeroOrdemServico;
    rgTipoServico = c.rgTipoServico;
    edtDataAbertura = c.edtDataAbertura;
    edtSolicitante = c.edtSolicitante;
    btnSolicitante = c.btnSolicitante;
    txtSolicitante = c.txtSolicitante;
    edtEquipamento = c.edtEquipamento;
    btnEquipamento = c.btnEquipamento;
    txtEquipamento = c.txtEquipamento;
    txtMotorista = c.txtMotorista;
    txtDescricaoMedidor = c.txtDescricaoMedidor;
    edtUltimoOdometroHorimetro = c.edtUltimoOdometroHorimetro;
    edtTipoManutencao = c.edtTipoManutencao;
    btnTipoManutencao = c.btnTipoManutencao;
    txtTipoManutencao = c.txtTipoManutencao;
    edtResponsavelManutencao = c.edtResponsavelManutencao;
    btnResponsavelManutencao = c.btnResponsavelManutencao;
    txtResponsavelManutencao = c.txtResponsavelManutencao;
    pgItensOrdemServico = c.pgItensOrdemServico;
    cxGridServicosSolicitadosDBTV = c.cxGridServicosSolicitadosDBTV;
    cxGridBoletimServicoDBTV = c.cxGridBoletimServicoDBTV;
    cxGridMateriaisUtilizadosDBTV = c.cxGridMateriaisUtilizadosDBTV;
    B_AdicionaServico = c.B_AdicionaServico;
    B_AlteraServico = c.B_AlteraServico;
    B_ExcluiServico = c.B_ExcluiServico;
    btnAdiantarOrdem = c.btnAdiantarOrdem;
    btnRetardarOrdem = c.btnRetardarOrdem;

    // The captions follow the language; the values "I" and "E" are what TIPO_SERVICO holds and
    // what the code compares, so they stay untranslated.
    rgTipoServico->setItems({tr("Interno"), tr("Externo")}, {QStringLiteral("I"), QStringLiteral("E")});
    for (QToolButton *b : {btnSolicitante, btnEquipamento, btnTipoManutencao, btnResponsavelManutencao})
        b->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    const std::pair<QToolButton *, QStyle::StandardPixmap> botoes[] = {
        {B_AdicionaServico, QStyle::SP_FileDialogNewFolder},
        {B_AlteraServico, QStyle::SP_FileDialogDetailedView},
        {B_ExcluiServico, QStyle::SP_TrashIcon},
        {btnAdiantarOrdem, QStyle::SP_ArrowUp},
        {btnRetardarOrdem, QStyle::SP_ArrowDown}};
    for (const auto &[botao, figura] : botoes)
        botao->setIcon(style()->standardIcon(figura));
    edtUltimoOdometroHorimetro->setMaximumWidth(110);
    QFont negrito = txtDescricaoMedidor->font();
    negrito.setBold(true);
    txtDescricaoMedidor->setFont(negrito);
    txtDescricaoMedidor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The requested services, written one by one as they are posted.
    Q_ServicosSolicitados = db::statementQuery(this, kUnidade, QStringLiteral("Q_ServicosSolicitados"));
    // With cached updates, row changes go through the update object below, which has one statement
    // each for insert, change and delete. UpdateSql keeps a statement as a list of lines, hence
    // the split.
    Q_ServicosSolicitados->setCachedUpdates(true);
    UPD_ServicosSolicitados = new db::UpdateSql(this);
    UPD_ServicosSolicitados->setObjectName(QStringLiteral("UPD_ServicosSolicitados"));
    UPD_ServicosSolicitados->insertSql = sql("UPD_ServicosSolicitados_Insert").split(QLatin1Char('\n'));
    UPD_ServicosSolicitados->modifySql = sql("UPD_ServicosSolicitados_Modify").split(QLatin1Char('\n'));
    UPD_ServicosSolicitados->deleteSql = sql("UPD_ServicosSolicitados_Delete").split(QLatin1Char('\n'));
    Q_ServicosSolicitados->setUpdateObject(UPD_ServicosSolicitados);
    Q_ServicosSolicitados->afterOpen = [this](db::Query &) { Q_ServicosSolicitadosAfterOpen(); };
    Q_ServicosSolicitados->afterInsert = [this](db::Query &) { Q_ServicosSolicitadosAfterInsert(); };
    Q_ServicosSolicitados->beforePost = [this](db::Query &) { Q_ServicosSolicitadosBeforePost(); };
    Q_ServicosSolicitados->afterPost = [this](db::Query &) { Q_ServicosSolicitadosAfterPost(); };
    Q_BoletimServico = db::statementQuery(this, kUnidade, QStringLiteral("Q_BoletimServico"));
    Q_MateriaisUtilizados = db::statementQuery(this, kUnidade, QStringLiteral("Q_MateriaisUtilizados"));

    for (ui::DataGrid *grade :
         {cxGridServicosSolicitadosDBTV, cxGridBoletimServicoDBTV, cxGridMateriaisUtilizadosDBTV})
        preparaGrade(grade);
    // The grids get their queries here and their columns from retranslate; the rows come when
    // FormShow opens the queries with an order's number.
    cxGridServicosSolicitadosDBTV->setQuery(Q_ServicosSolicitados);
    cxGridBoletimServicoDBTV->setQuery(Q_BoletimServico);
    cxGridMateriaisUtilizadosDBTV->setQuery(Q_MateriaisUtilizados);
    retranslate();
    setPopupMenu2Control(cxGridServicosSolicitadosDBTV);
    FirstTabField = edtSolicitante;

    // FormCreate: the dialog of one requested service, reused for every item.
    m_servicos = std::make_unique<TF_OrdemServicoDetalheServicosSolicitados>(Q_ServicosSolicitados, this);
    m_servicos->setWindowFlag(Qt::Window);
    // The lambda reads MainTable when it runs, so it works with the table in use at that time and
    // not with the one present at construction.
    OnRegistroAlterado = [this] { return registroAlterado(RegrasOrdemServico::conflitoOrdem(*MainTable)); };

    using Self = TF_OrdemServicoDetalhe;
    ui::connectHandler(btnSolicitante, &QToolButton::clicked, this, &Self::btnSolicitanteClick);
    ui::connectHandler(btnEquipamento, &QToolButton::clicked, this, &Self::btnEquipamentoClick);
    ui::connectHandler(btnTipoManutencao, &QToolButton::clicked, this, &Self::btnTipoManutencaoClick);
    ui::connectHandler(btnResponsavelManutencao, &QToolButton::clicked, this,
                       &Self::btnResponsavelManutencaoClick);
    ui::connectHandler(B_AdicionaServico, &QToolButton::clicked, this, &Self::B_AdicionaServicoClick);
    ui::connectHandler(B_AlteraServico, &QToolButton::clicked, this, &Self::B_AlteraServicoClick);
    ui::connectHandler(B_ExcluiServico, &QToolButton::clicked, this, &Self::B_ExcluiServicoClick);
    ui::connectHandler(Adiciona1, &QAction::triggered, this, &Self::B_AdicionaServicoClick);
    ui::connectHandler(Modifica1, &QAction::triggered, this, &Self::B_AlteraServicoClick);
    ui::connectHandler(Exclui1, &QAction::triggered, this, &Self::B_ExcluiServicoClick);
    ui::connectHandler(cxGridServicosSolicitadosDBTV, &ui::DataGrid::cellDoubleClicked, this,
                       &Self::B_AlteraServicoClick);
    ui::connectHandler(btnAdiantarOrdem, &QToolButton::clicked, this, &Self::btnAdiantarOrdemClick);
    ui::connectHandler(btnRetardarOrdem, &QToolButton::clicked, this, &Self::btnRetardarOrdemClick);
    // Wraps a member function for setExitHandler. The handlers can run with no table or with a
    // record that is not being edited, so they test for that themselves.
    const auto saida = [this](ui::DataEditor *editor, void (Self::*handler)()) {
        editor->setExitHandler([this, handler] { (this->*handler)(); });
    };
    saida(edtSolicitante, &Self::edtSolicitanteExit);
    saida(edtEquipamento, &Self::edtEquipamentoExit);
    saida(edtTipoManutencao, &Self::edtTipoManutencaoExit);
    saida(edtResponsavelManutencao, &Self::edtResponsavelManutencaoExit);
    saida(edtUltimoOdometroHorimetro, &Self::edtUltimoOdometroHorimetroExit);
    saida(rgTipoServico, &Self::rgTipoServicoExit);
    for (QWidget *w :
         {static_cast<QWidget *>(edtSolicitante), static_cast<QWidget *>(edtEquipamento),
          static_cast<QWidget *>(edtTipoManutencao), static_cast<QWidget *>(edtResponsavelManutencao)})
        w->installEventFilter(this);
    // Entering a control: the choice of service type and the equipment remember what they held.
    m_entradaNoControle =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *antes, QWidget *agora) {
            // The service type is a group of buttons and the focus lands on one of them, so a
            // descendant counts as inside. Switching from Interno to Externo within the group is
            // therefore no new entry: old_tipo_servico keeps "I" and the exit sees the change to
            // "E".
            const auto dentro = [](QWidget *w, QWidget *controle) {
                return w && (w == controle || controle->isAncestorOf(w));
            };
            if (dentro(agora, rgTipoServico) && !dentro(antes, rgTipoServico))
                ui::runHandler(rgTipoServico, [this] { rgTipoServicoEnter(); });
            if (agora == edtEquipamento && antes != edtEquipamento)
                ui::runHandler(edtEquipamento, [this] { edtEquipamentoEnter(); });
        });
}

TF_OrdemServicoDetalhe::~TF_OrdemServicoDetalhe()
{
    // The controls let the focus go as the base class destroys them: this part is gone by then.
    disconnect(m_entradaNoControle);
}

void TF_OrdemServicoDetalhe::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // setupUi names the page after the form when it has no name, which is how it is found
        // here. retranslate must come after, because it sets texts in code that retranslateUi may
        // put back to the form's own.
        m_conteudo->retranslateUi(
            contentArea()->findChild<QWidget *>(QStringLiteral("TF_OrdemServicoDetalhe")));
        retranslate();
    }
    TF_DetailGrid5::changeEvent(event);
}

void TF_OrdemServicoDetalhe::retranslate()
{
    setWindowTitle(tr("Ordem Serviço Detalhe"));
    rgTipoServico->setCaptions({tr("Interno"), tr("Externo")});
    Adiciona1->setText(tr("&Adiciona"));
    Modifica1->setText(tr("&Modifica"));
    Exclui1->setText(tr("&Exclui"));
    // Column titles are part of the column definitions, so a language change builds the columns
    // again. The format pads the item number: 7 shows as 0007.
    ui::GridColumn ordem = ui::column("NUMERO_ITEM", tr("Ordem"), 60);
    ordem.displayFormat = QStringLiteral("0000");
    cxGridServicosSolicitadosDBTV->setColumns({
        ordem,
        ui::column("TIPO_SERVICO", tr("Tipo Serviço"), 130),
        ui::memoColumn("DESCRICAO_SERVICO", tr("Descrição Serviço"), 420),
        ui::hiddenColumn("ID_ITEM_ORDEM_SERVICO"),
        ui::hiddenColumn("SEQUENCIAL_ORDEM_SERVICO"),
        ui::hiddenColumn("SERVICO"),
        ui::hiddenColumn("TIPO"),
        ui::hiddenColumn("CODIGO_PREVENTIVA"),
        ui::hiddenColumn("DESCRICAO_PREVENTIVA"),
        ui::hiddenColumn("KM_ATUAL"),
        ui::hiddenColumn("APONTAMENTO"),
    });
    cxGridBoletimServicoDBTV->setColumns({
        ui::column("SEQUENCIAL_BIS", tr("BIS"), 60),
        ui::column("DATA_BIS", tr("Data"), 140),
        ui::column("CODIGO_FUNCIONARIO", tr("Funcionário"), 80),
        ui::column("NOME", tr("Nome"), 180),
        ui::column("HORAS_TRABALHADAS", tr("Horas Trabalhadas"), 125),
        ui::column("HORAS_PARADAS", tr("Horas Paradas"), 90),
        ui::column("MOTIVO_PARADA", tr("Motivo Parada"), 140),
        ui::column("SERVICO_EXECUTADO", tr("Serviço Executado"), 160),
        ui::memoColumn("OBSERVACAO", tr("Observações"), 200),
    });
    cxGridMateriaisUtilizadosDBTV->setColumns({
        ui::column("CODIGO_MATERIAL", tr("Código"), 70),
        ui::column("DESCRICAO_MATERIAL", tr("Material"), 260),
        ui::column("QUANTIDADE", tr("Quantidade"), 90),
        ui::column("UNIDADE_MEDIDA", tr("Und"), 50),
        ui::column("DOCUMENTO", tr("Documento"), 100),
        ui::column("TIPO", tr("Tipo"), 140),
    });
}

void TF_OrdemServicoDetalhe::vinculaCampos()
{
    // Binding is done once per MainTable, so showing the form again for another order of the same
    // query skips it.
    if (m_vinculada == MainTable) return;
    m_vinculada = MainTable;
    // Codes and the names beside them are fields of the same record, so the exit handlers write a
    // name to MainTable and not to the label.
    const std::pair<ui::DataEditor *, const char *> campos[] = {
        {txtEmpresa, "DESCRICAO_EMPRESA"},
        {txtNumeroOrdemServico, "SEQUENCIAL_ORDEM_SERVICO"},
        {rgTipoServico, "TIPO_SERVICO"},
        {edtDataAbertura, "DATA_ABERTURA"},
        {edtSolicitante, "CODIGO_SOLICITANTE"},
        {txtSolicitante, "NOME_SOLICITANTE"},
        {edtEquipamento, "CODIGO_EQUIPAMENTO"},
        {txtEquipamento, "DESCRICAO_EQUIPAMENTO"},
        {txtMotorista, "DESCRICAO_MOTORISTA"},
        {txtDescricaoMedidor, "DESCRICAO_MEDIDOR"},
        {edtUltimoOdometroHorimetro, "ULTIMO_ODOMETRO_HORIMETRO"},
        {edtTipoManutencao, "CODIGO_TIPO_MANUTENCAO"},
        {txtTipoManutencao, "DESCRICAO_TIPO_MANUTENCAO"},
        {edtResponsavelManutencao, "CODIGO_FUNCIONARIO"},
        {txtResponsavelManutencao, "NOME_FUNCIONARIO"},
    };
    for (const auto &[editor, campo] : campos)
        editor->setDataSource(MainTable, QLatin1String(campo));
}

QVariant TF_OrdemServicoDetalhe::numeroOrdem() const
{
    return MainTable ? MainTable->fieldByName(kSequencial).value() : QVariant();
}

// ---------------------------------------------------------------- show and field enabling

void TF_OrdemServicoDetalhe::FormShow()
{
    // The choices are this order's before anything below moves the focus: a field the last order left
    // with the focus runs its exit check when the focus goes, and must not compare this order with
    // the last one's equipment or service type.
    if (MainTable && MainTable->isActive()) {
        // An order without equipment counts as 0, the value that edtEquipamentoExit reads as none.
        const db::Field &equipamento = MainTable->fieldByName(kEquipamento);
        old_equipamento = new_equipamento = equipamento.isNull() ? 0 : equipamento.asFloat();
        old_tipo_servico = new_tipo_servico = MainTable->fieldByName(kTipoServico).asString();
    }
    vinculaCampos();
    TF_DetailGrid5::FormShow();
    if (!MainTable) return;
    pgItensOrdemServico->setCurrentIndex(0);
    reabreItens();
    // Each query is closed first so that it runs again with this order's number instead of showing
    // the last order's rows.
    for (db::Query *q : {Q_BoletimServico, Q_MateriaisUtilizados}) {
        q->close();
        q->param(QStringLiteral("sequencial_ordem_servico")).setValue(numeroOrdem());
        q->open();
    }
    // An order with either date set opens with its fields locked; both must be missing for it to
    // be edited.
    habilitaDesabilitaCampos(!dataInformada(*MainTable, QStringLiteral("DATA_PRE_ENCERRAMENTO")) &&
                             !dataInformada(*MainTable, QStringLiteral("DATA_ENCERRAMENTO")));
    if (edtDataAbertura->isEnabled() && edtDataAbertura->isVisible()) edtDataAbertura->setFocus();
    // Taken again because the base class's FormShow and the focus moves above can run enter and
    // exit handlers that change these values.
    const db::Field &equipamento = MainTable->fieldByName(kEquipamento);
    old_equipamento = new_equipamento = equipamento.isNull() ? 0 : equipamento.asFloat();
    old_tipo_servico = new_tipo_servico = MainTable->fieldByName(kTipoServico).asString();
    // While this is false the exit handlers of equipment and service type drop the order's pending
    // changes, so each opening starts with it true.
    alteraTipoServico = true;
    ultimoodometrohorimetro();
}

// Closing and opening again makes the query run with the current number, and
// Q_ServicosSolicitadosAfterOpen follows through the afterOpen hook.
void TF_OrdemServicoDetalhe::reabreItens()
{
    Q_ServicosSolicitados->close();
    Q_ServicosSolicitados->param(QStringLiteral("sequencial_ordem_servico")).setValue(numeroOrdem());
    Q_ServicosSolicitados->open();
}

void TF_OrdemServicoDetalhe::B_NovoClick()
{
    TF_DetailGrid5::B_NovoClick();
    // The order shown before may have been closed and its fields locked, so a new one unlocks
    // them.
    habilitaDesabilitaCampos(true);
}

void TF_OrdemServicoDetalhe::habilitaDesabilitaCampos(bool habilita)
{
    edtDataAbertura->setReadOnlyLook(!habilita);
    for (ui::DBEdit *edit : {edtSolicitante, edtTipoManutencao, edtResponsavelManutencao})
        edit->setReadOnlyLook(!habilita);
    for (QToolButton *botao : {btnSolicitante, btnTipoManutencao, btnResponsavelManutencao})
        botao->setEnabled(habilita);
    // A console that opens the editor fixes the equipment.
    const bool equipamento = habilita && !vAbrindoTelaConsole;
    edtEquipamento->setReadOnlyLook(!equipamento);
    btnEquipamento->setEnabled(equipamento);
    for (QToolButton *botao :
         {B_AdicionaServico, B_AlteraServico, B_ExcluiServico, btnAdiantarOrdem, btnRetardarOrdem})
        botao->setEnabled(habilita);
    for (QAction *acao : {Adiciona1, Modifica1, Exclui1})
        acao->setEnabled(habilita);
    rgTipoServico->setEnabled(habilita);
    if (habilita) {
        // The reading of an internal order comes from consultaPortaria, so it can be typed only
        // for another service type. With no table the type counts as not internal.
        const bool interno =
            MainTable && MainTable->fieldByName(kTipoServico).asString() == QLatin1String("I");
        edtUltimoOdometroHorimetro->setEnabled(!interno);
        edtUltimoOdometroHorimetro->setReadOnlyLook(interno);
    } else {
        edtUltimoOdometroHorimetro->setReadOnlyLook(true);
    }
}

// ---------------------------------------------------------------- code fields

bool TF_OrdemServicoDetalhe::eventFilter(QObject *watched, QEvent *event)
{
    // F3 in a code field presses the search button beside it. The key is used up even when that
    // button is disabled, and F3 elsewhere goes on to the base class.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F3) {
        QToolButton *botao = watched == edtSolicitante             ? btnSolicitante
                             : watched == edtEquipamento           ? btnEquipamento
                             : watched == edtTipoManutencao        ? btnTipoManutencao
                             : watched == edtResponsavelManutencao ? btnResponsavelManutencao
                                                                   : nullptr;
        if (botao) {
            botao->click(); // a disabled button does nothing
            return true;
        }
    }
    return TF_DetailGrid5::eventFilter(watched, event);
}

// Shared by the four search buttons: opens the search window, writes the chosen code to the field
// bound to the editor and runs that editor's exit handler.
void TF_OrdemServicoDetalhe::pesquisa(ui::DBEdit *edit, QToolButton *botao, const char *statement,
                                      void (TF_OrdemServicoDetalhe::*saida)())
{
    if (!botao->isEnabled() || !MainTable) return;
    // Moving the focus first lets the field being left run its exit check, and for the equipment
    // records the old value, before the search window opens.
    edit->setFocus();
    if (!F_PesquisaGlobal5) return;
    const QVariant codigo = F_PesquisaGlobal5->Open(sql(statement), 1, 2, 3, pgWordSearch, {});
    // No choice was made: the record is left as it was and is not put into edit state.
    if (codigo.isNull()) return;
    if (!emEdicao(*MainTable)) MainTable->edit();
    // A value set by code does not make the editor lose the focus, so the exit handler is called
    // directly afterwards to fill in the name.
    MainTable->fieldByName(edit->dataField()).setValue(codigo);
    (this->*saida)();
}

void TF_OrdemServicoDetalhe::btnSolicitanteClick()
{
    pesquisa(edtSolicitante, btnSolicitante, "PesquisaSolicitante",
             &TF_OrdemServicoDetalhe::edtSolicitanteExit);
}

void TF_OrdemServicoDetalhe::btnEquipamentoClick()
{
    pesquisa(edtEquipamento, btnEquipamento, "PesquisaEquipamento",
             &TF_OrdemServicoDetalhe::edtEquipamentoExit);
}

void TF_OrdemServicoDetalhe::btnTipoManutencaoClick()
{
    pesquisa(edtTipoManutencao, btnTipoManutencao, "PesquisaTipoManutencao",
             &TF_OrdemServicoDetalhe::edtTipoManutencaoExit);
}

void TF_OrdemServicoDetalhe::btnResponsavelManutencaoClick()
{
    pesquisa(edtResponsavelManutencao, btnResponsavelManutencao, "PesquisaResponsavel",
             &TF_OrdemServicoDetalhe::edtResponsavelManutencaoExit);
}

// Fills campoNome with the name found in tabela for the code in the editor. An empty editor clears
// the name without a message; a code that is not found leaves the name null and warns, while the
// code stays as typed so that the user can correct it.
void TF_OrdemServicoDetalhe::verificaCodigo(ui::DBEdit *edit, const QString &tabela, const QString &valor,
                                            const QString &chave, const QString &campoNome,
                                            const QString &texto)
{
    // Leaving a field of an order that is only being viewed must not write to the record.
    if (!MainTable || !emEdicao(*MainTable)) return;
    db::Field &nome = MainTable->fieldByName(campoNome);
    if (edit->text().trimmed().isEmpty()) {
        nome.clear();
        return;
    }
    nome.setValue(
        BuscaValor(tabela, valor, chave, QString(), MainTable->fieldByName(edit->dataField()).value()));
    if (nome.isNull()) ui::warning(texto);
}

void TF_OrdemServicoDetalhe::edtSolicitanteExit()
{
    verificaCodigo(edtSolicitante, QStringLiteral("KELVO_RH.V_FUNCIONARIO_ATIVO"), QStringLiteral("NOME"),
                   QStringLiteral("CODIGO_FUNCIONARIO"), QStringLiteral("NOME_SOLICITANTE"),
                   QStringLiteral("ATENÇÃO! Solicitante não localizado. Por favor verifique."));
}

void TF_OrdemServicoDetalhe::edtTipoManutencaoExit()
{
    verificaCodigo(edtTipoManutencao, QStringLiteral("KELVO_FRO.TIPO_MANUTENCAO"),
                   QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_TIPO_MANUTENCAO"),
                   QStringLiteral("DESCRICAO_TIPO_MANUTENCAO"),
                   QStringLiteral("ATENÇÃO! Tipo Manutenção não localizado. Por favor verifique."));
}

void TF_OrdemServicoDetalhe::edtResponsavelManutencaoExit()
{
    verificaCodigo(edtResponsavelManutencao, QStringLiteral("KELVO_RH.FUNCIONARIO"), QStringLiteral("NOME"),
                   QStringLiteral("CODIGO_FUNCIONARIO"), QStringLiteral("NOME_FUNCIONARIO"),
                   QStringLiteral("ATENÇÃO! Responsável Manutenção não localizado. Por favor verifique."));
}

void TF_OrdemServicoDetalhe::edtEquipamentoEnter()
{
    if (!MainTable) return;
    const db::Field &equipamento = MainTable->fieldByName(kEquipamento);
    // Only the old value is noted here; new_equipamento goes on holding the last equipment loaded
    // or found, which the exit handler compares with.
    old_equipamento = equipamento.isNull() ? 0 : equipamento.asFloat();
}

// Checks a changed equipment in three steps: a stored order with services keeps its equipment, the
// code must be found in EQUIPAMENTO, and buscarUltimaEntradaPortaria must accept it. Failing the
// last clears both code and description; a code that is not found clears only the description.
void TF_OrdemServicoDetalhe::edtEquipamentoExit()
{
    if (!MainTable || !emEdicao(*MainTable)) return;
    db::Query &ordem = *MainTable;
    db::Field &equipamento = ordem.fieldByName(kEquipamento);
    db::Field &descricao = ordem.fieldByName(kDescricaoEquipamento);
    const bool informado = !edtEquipamento->text().trimmed().isEmpty();
    // A new order has no stored services; the services stored under its number are another
    // workstation's order, saved meanwhile, and the save will take the next number.
    const bool gravada = ordem.state() != db::Query::State::Insert;
    // With equipment 120, stored services and 250 typed, the count is above zero, so the field
    // goes back to 120. A new_equipamento of 0 stands for none, so the field is then cleared
    // instead of being given a 0.
    if (informado && gravada && equipamento.asFloat() != new_equipamento) {
        db::Query itens(nullptr, kDatabaseName);
        itens.setSql(sql("ContaItens"));
        itens.param(kSequencial).setValue(numeroOrdem());
        itens.open();
        if (itens.fieldByName(QStringLiteral("ITEM")).asInteger() > 0) {
            if (new_equipamento > 0)
                equipamento.setValue(new_equipamento);
            else
                equipamento.clear();
            edtEquipamento->setFocus();
            aviso(QStringLiteral("ATENÇÃO! Por favor excluir os serviços solicitados."));
        }
    }
    if (informado) {
        // An unchanged code is not looked up again unless its description is missing.
        if (equipamento.asFloat() != new_equipamento || descricao.asString().isEmpty()) {
            const QVariant achado = BuscaValor(
                QStringLiteral("KELVO_FRO.EQUIPAMENTO"),
                QStringLiteral("SUBSTR(KELVO_FRO.DESCRICAO_EQUIPAMENTO(CODIGO_EQUIPAMENTO),01,30)"),
                QStringLiteral("CODIGO_EQUIPAMENTO"),
                QStringLiteral("CONDICAO_EQUIPAMENTO = 'P' and DATA_BAIXA IS NULL"), equipamento.value());
            if (!achado.isNull()) {
                descricao.setValue(achado);
                // Set before the gate is consulted, because in edit state
                // buscarUltimaEntradaPortaria queries it only if an old and a new value differ:
                // 120 against 250 runs the query.
                new_equipamento = equipamento.asFloat();
                if (!buscarUltimaEntradaPortaria(equipamento.value(),
                                                 ordem.fieldByName(kTipoServico).asString())) {
                    descricao.clear();
                    equipamento.clear();
                }
            } else {
                descricao.clear();
                ui::warning(QStringLiteral("ATENÇÃO! Equipamento não localizado. Por favor verifique."));
            }
        }
    } else {
        descricao.clear();
    }
    if (alteraTipoServico) {
        new_tipo_servico = ordem.fieldByName(kTipoServico).asString();
        if (new_tipo_servico != old_tipo_servico) ordem.fieldByName(kLeitura).clear();
    } else {
        ordem.cancelUpdates();
    }
}

// ---------------------------------------------------------------- service type and meter reading

void TF_OrdemServicoDetalhe::rgTipoServicoEnter()
{
    if (MainTable) old_tipo_servico = MainTable->fieldByName(kTipoServico).asString();
}

void TF_OrdemServicoDetalhe::rgTipoServicoExit()
{
    if (!MainTable) return;
    db::Query &ordem = *MainTable;
    if (!alteraTipoServico) {
        ordem.cancelUpdates();
        return;
    }
    new_tipo_servico = ordem.fieldByName(kTipoServico).asString();
    // The clearing must come before the gate is consulted. From "E" to "I" the typed reading is
    // emptied and consultaPortaria, if it finds a passage, then writes the gate's own; in the
    // other order that value would be lost. From "I" to "E" the field stays empty for typing.
    if (new_tipo_servico != old_tipo_servico && emEdicao(ordem)) ordem.fieldByName(kLeitura).clear();
    buscarUltimaEntradaPortaria(ordem.fieldByName(kEquipamento).value(), new_tipo_servico);
}

// Returns false only when a consultation finds no passage; an order that needs no consultation
// counts as accepted.
bool TF_OrdemServicoDetalhe::buscarUltimaEntradaPortaria(const QVariant &codigoEquipamento,
                                                         const QString &tipoServico)
{
    // A new order consults the gate every time. One in edit state does so only when equipment or
    // type changed, so that merely passing through the fields does not replace its driver, plate
    // and reading with those of a later passage.
    const bool procura =
        MainTable && (MainTable->state() == db::Query::State::Insert ||
                      (MainTable->state() == db::Query::State::Edit &&
                       (old_equipamento != new_equipamento || old_tipo_servico != new_tipo_servico)));
    if (procura) return consultaPortaria(codigoEquipamento, tipoServico);
    ultimoodometrohorimetro();
    return true;
}

bool TF_OrdemServicoDetalhe::consultaPortaria(const QVariant &codigoEquipamento, const QString &tipoServico)
{
    bool resposta = true;
    if (MainTable) {
        db::Query &ordem = *MainTable;
        const bool interno = tipoServico == QLatin1String("I");
        db::Query passagem(nullptr, kDatabaseName);
        passagem.setSql(sql("UltimaEntradaPortaria"));
        passagem.param(QStringLiteral("codigo_equipamento")).setValue(codigoEquipamento);
        passagem.param(QStringLiteral("tipo_servico")).setAsString(tipoServico);
        passagem.open();
        if (!passagem.isEmpty()) {
            if (emEdicao(ordem)) {
                const auto campo = [&passagem](const char *nome) {
                    return passagem.fieldByName(QLatin1String(nome)).value();
                };
                ordem.fieldByName(QStringLiteral("ID_PORTARIA")).setValue(campo("ID_PORTARIA"));
                ordem.fieldByName(QStringLiteral("CODIGO_MOTORISTA")).setValue(campo("CODIGO_FUNCIONARIO"));
                ordem.fieldByName(QStringLiteral("NOME_MOTORISTA")).setValue(campo("NOME"));
                ordem.fieldByName(QStringLiteral("NUMERO_PLACA")).setValue(campo("NUMERO_PLACA"));
                ordem.fieldByName(QStringLiteral("DESCRICAO_TIPO_SERVICO"))
                    .setAsString(interno ? QStringLiteral("Interno") : QStringLiteral("Externo"));
                ordem.fieldByName(QStringLiteral("DESCRICAO_MOTORISTA"))
                    .setAsString(passagem.fieldByName(QStringLiteral("CODIGO_FUNCIONARIO")).asString() +
                                 QStringLiteral(" - ") +
                                 passagem.fieldByName(QStringLiteral("NOME")).asString());
                // The reading of an internal service is the equipment's own: it is not typed.
                if (interno) ordem.fieldByName(kLeitura).setValue(campo("LEITURA_KM"));
                // Matches habilitaDesabilitaCampos: an internal reading is locked, another is open
                // for typing. Repeated here because the type may have changed since the form was
                // shown.
                edtUltimoOdometroHorimetro->setEnabled(!interno);
                edtUltimoOdometroHorimetro->setReadOnlyLook(interno);
                ordem.fieldByName(QStringLiteral("DESCRICAO_MEDIDOR")).setValue(campo("DESCRICAO_MEDIDOR"));
            }
        } else {
            resposta = false;
            // An empty equipment converts to 0, so leaving the service type with no equipment
            // chosen returns false without a message.
            if (codigoEquipamento.toDouble() > 0) {
                ui::warning(interno ? QStringLiteral("Equipamento não se encontra no pátio!")
                                    : QStringLiteral("Não foi encontrado passagem na portaria deste "
                                                     "equipamento, por favor verifique!"));
                // The order must not keep an equipment without a passage, so the field is emptied
                // and gets the focus back for another code.
                if (emEdicao(ordem)) ordem.fieldByName(kEquipamento).clear();
                if (edtEquipamento->isVisible() && edtEquipamento->isEnabled()) edtEquipamento->setFocus();
                alteraTipoServico = true;
            }
        }
    }
    // Run after the fields are written, since DESCRICAO_MEDIDOR decides whether the reading is
    // visible.
    ultimoodometrohorimetro();
    return resposta;
}

void TF_OrdemServicoDetalhe::ultimoodometrohorimetro()
{
    // Copes with no table, a closed one and a query without the field; each of these hides the
    // reading and its label. They show only when there is a meter name to put beside the reading.
    const db::Field *medidor = MainTable && MainTable->isActive()
                                   ? MainTable->findField(QStringLiteral("DESCRICAO_MEDIDOR"))
                                   : nullptr;
    const bool visivel = medidor && !medidor->isNull() && !medidor->asString().isEmpty();
    edtUltimoOdometroHorimetro->setVisible(visivel);
    txtDescricaoMedidor->setVisible(visivel);
}

// Compares a typed reading with the equipment's gate passages and warns if it does not fit. The
// value is kept and the save is not stopped here; the user only gets the focus back.
void TF_OrdemServicoDetalhe::edtUltimoOdometroHorimetroExit()
{
    if (!MainTable || !emEdicao(*MainTable)) return;
    db::Query &ordem = *MainTable;
    const double leitura = ordem.fieldByName(kLeitura).asFloat();
    // Nothing to compare: an internal reading is not typed, and an empty one reads as zero.
    if (ordem.fieldByName(kTipoServico).asString() == QLatin1String("I") || leitura <= 0) return;
    const QVariant equipamento = ordem.fieldByName(kEquipamento).value();
    db::Query passagens(nullptr, kDatabaseName);
    passagens.setSql(sql("UltimasPassagens"));
    passagens.param(QStringLiteral("codigo_equipamento")).setValue(equipamento);
    passagens.open();
    if (passagens.isEmpty()) return;
    const double kmEntrada = passagens.fieldByName(QStringLiteral("KM_ENTRADA")).asFloat();
    const QVariant idEntrada = passagens.fieldByName(QStringLiteral("ID_ENTRADA")).value();
    QString final;
    std::optional<qint64> penultima; // the previous entry, when the reading was compared with it
    // The higher id is taken as the later passage. With entry 500 at km 80000 and exit 510, the
    // vehicle left after it came in, so 80000 or less draws the warning and 80001 passes.
    if (idEntrada.toDouble() < passagens.fieldByName(QStringLiteral("ID_SAIDA")).asFloat()) {
        // The vehicle comes from outside: it ran since it last came in.
        if (kmEntrada >= leitura) final = QStringLiteral(" não pode ser inferior a passagem na portaria!");
    } else if (leitura > kmEntrada) {
        // The entry is the last passage, so the vehicle has not been out since and cannot have run
        // further: with km 80000 at the entry, 80100 draws the warning.
        final = QStringLiteral(" não pode ser superior a passagem na portaria!");
    } else {
        // At or below the last entry, the reading still has to reach the one before: with 78000
        // there and 80000 at the last, 77900 warns and 78000 passes. Without an earlier entry
        // there is no lower limit.
        db::Query anterior(nullptr, kDatabaseName);
        anterior.setSql(sql("PenultimaEntrada"));
        anterior.param(QStringLiteral("codigo_equipamento")).setValue(equipamento);
        anterior.param(QStringLiteral("id_portaria")).setValue(idEntrada);
        anterior.open();
        if (!anterior.isEmpty() && anterior.fieldByName(QStringLiteral("KM_ANTERIOR")).asFloat() > leitura) {
            final = QStringLiteral(" não pode ser inferior a penúltima passagem na portaria!");
            penultima = anterior.fieldByName(QStringLiteral("ID_ANTERIOR")).asInteger();
        }
    }
    if (final.isEmpty()) return;
    const QString medidor = ordem.fieldByName(QStringLiteral("DESCRICAO_MEDIDOR")).asString();
    // The second part is built from the passages compared; penultima is empty unless that entry
    // caused the warning.
    ui::warning(QStringLiteral("O ") + medidor + final + QLatin1Char('\n') +
                RegrasOrdemServico::passagensComparadas(penultima, idEntrada.toLongLong(), medidor));
    if (edtUltimoOdometroHorimetro->isVisible()) edtUltimoOdometroHorimetro->setFocus();
}

// ---------------------------------------------------------------- open

void TF_OrdemServicoDetalhe::AlteraOrdem(db::Query &query)
{
    // The text returned by abre is empty when no other workstation has the order. Otherwise the
    // user chooses whether to go on, and declining leaves without opening the editor.
    const QString outraEstacao = m_ordemAberta->abre(query.fieldByName(kSequencial).asInteger());
    // Releases the claim on each way out: after the editor, on declining and when something
    // throws.
    const auto fecha = qScopeGuard([this] { m_ordemAberta->fecha(); });
    if (!outraEstacao.isEmpty() && !ui::continueAfter(outraEstacao)) return;
    AlteraRegistro(query);
}

void TF_OrdemServicoDetalhe::Novo()
{
    // A new order has nothing stored to claim, so the claim on an order opened before is given up
    // first.
    m_ordemAberta->fecha();
    TF_DetailGrid5::Novo();
}

// ---------------------------------------------------------------- save

void TF_OrdemServicoDetalhe::Grava()
{
    if (!MainTable) return;
    // New also when an earlier save of it failed at the commit: the cache still holds it inserted.
    const bool novo = MainTable->state() == db::Query::State::Insert || MainTable->currentRowInserted();
    // Kept apart because the loop below can overwrite the field; the message at the end compares
    // it with the number actually stored.
    const QVariant numeroDigitado = novo ? MainTable->fieldByName(kSequencial).value() : QVariant();
    // Two workstations draw the same number when both create an order before either saves. The later
    // save then takes the next free number instead of failing. Many workstations saving at once take
    // it in turns: a round is lost only to an order another one stored, so the rounds end; the bound
    // only stops a database that keeps refusing.
    constexpr int kTentativas = 100;
    for (int tentativa = 1;; ++tentativa) {
        try {
            TF_DetailGrid5::Grava();
            break;
        } catch (const db::Error &e) {
            // Only a constraint error on a new order can mean a taken number; anything else, or
            // the hundredth failure, goes to the caller unchanged.
            if (!novo || e.kind() != db::Error::Kind::Constraint || tentativa == kTentativas) throw;
            const QVariant numero = MainTable->fieldByName(kSequencial).value();
            // A constraint can fail for other reasons. If no stored order has this number, a new
            // one would not help and the original error goes on.
            if (BuscaValor(kTabelaOrdem, kSequencial, kSequencial, QString(), numero).isNull()) throw;
            // The template left the record in edit state with everything the user typed.
            if (!emEdicao(*MainTable)) MainTable->edit();
            // Say two workstations both hold 1500 and the other saves first: this save fails,
            // finds 1500 stored, takes the number ProximoCodigo gives, such as 1501, and tries
            // again.
            MainTable->fieldByName(kSequencial).setValue(ProximoCodigo(kSequencial, kTabelaOrdem));
        }
    }
    const QVariant numeroGravado = MainTable->fieldByName(kSequencial).value();
    // The user saw the first number on the screen, so a replacement is announced. Both are
    // compared as integers, whatever type the field's value has.
    if (novo && numeroGravado.toLongLong() != numeroDigitado.toLongLong())
        ui::information(QStringLiteral("O número %1 já foi utilizado por outra Ordem de Serviço. "
                                       "A Ordem de Serviço foi gravada com o número %2.")
                            .arg(numeroDigitado.toLongLong())
                            .arg(numeroGravado.toLongLong()));
}
