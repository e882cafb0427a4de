/*
 * Builds the common list screen: toolbar, pop-up menu, a cached-updates list query and a second
 * query that keeps the filter criteria. Showing the window opens the criteria, reads the user's
 * rights and then opens the list. Opening, posting and deleting in the list lead back to
 * Ativa_Desativa_Botoes, which derives the button states from the rights and the presence of
 * records, then copies them to the menu actions. The actions click their buttons, so mouse, menu
 * and shortcut share one path. Creation and destruction steps run once each, guarded by flags.
 */
#include "framework/C_EntryGrid5.h"
#include "framework/U_Listagem5.h"

#include "framework/C_FiltroGlobal2.h"
#include "ui_C_EntryGrid5.h"

#include "framework/StatementClauses.h"
#include "framework/UserRights.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/KeyHandling.h"
#include "platform/ui/ToolbarButton.h"
#include "platform/ui/WaitCursor.h"
#include "routines/U_Rotinas.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QStyle>
#include <QToolButton>

namespace {

// One preview function shared by every screen. Being a local static, it is constructed on first
// use, so it can be set before any screen exists.
TF_EntryGrid5::ListagemPreview &listagemPreview()
{
    static TF_EntryGrid5::ListagemPreview preview;
    return preview;
}

// Focus often sits on a cell editor or viewport inside the grid, so the search climbs the parents.
// The window itself is the last widget tested; a null control gives null.
ui::DataGrid *gridOf(QWidget *control)
{
    for (QWidget *w = control; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (auto *grid = qobject_cast<ui::DataGrid *>(w)) return grid;
    return nullptr;
}

} // namespace

TF_EntryGrid5::TF_EntryGrid5(QWidget *parent) : ui::Form(parent), ui(std::make_unique<Ui::TF_EntryGrid5>())
{
    ui->setupUi(this);
    Template_Panel1 = ui->Template_Panel1;
    Panel_ToolBar = ui->Panel_ToolBar;
    Panel_TopToolBar = ui->Panel_TopToolBar;
    ToolBar1 = ui->ToolBar1;
    Template_Separator1 = ui->Template_Separator1;
    Template_Separator2 = ui->Template_Separator2;
    Template_Separator3 = ui->Template_Separator3;
    Bevel_Panel = ui->Bevel_Panel;
    B_Novo = ui->B_Novo;
    B_Altera = ui->B_Altera;
    B_Exclui = ui->B_Exclui;
    B_Localiza = ui->B_Localiza;
    B_Pesquisa_Principal = ui->B_Pesquisa_Principal;
    B_Filtro = ui->B_Filtro;
    B_Print = ui->B_Print;
    B_Sair = ui->B_Sair;
    Novo1 = ui->Novo1;
    Altera1 = ui->Altera1;
    Exclui1 = ui->Exclui1;
    Filtro1 = ui->Filtro1;
    Imprime1 = ui->Imprime1;
    Sair1 = ui->Sair1;

    // The toolbar: white, buttons packed from the left so that a derived screen can append its own.
    ui::setWhiteBackground(Panel_ToolBar);
    ToolBar1->layout()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const std::pair<QToolButton *, QStyle::StandardPixmap> pictures[] = {
        {B_Novo, QStyle::SP_FileIcon},
        {B_Altera, QStyle::SP_FileDialogDetailedView},
        {B_Exclui, QStyle::SP_TrashIcon},
        {B_Localiza, QStyle::SP_BrowserReload},
        {B_Pesquisa_Principal, QStyle::SP_FileDialogContentsView},
        {B_Filtro, QStyle::SP_FileDialogListView},
        {B_Print, QStyle::SP_FileDialogInfoView},
        {B_Sair, QStyle::SP_DialogCloseButton},
    };
    for (auto [button, picture] : pictures)
        ui::styleToolbarButton(button, picture);

    // The pop-up menu; its shortcuts work anywhere in the window.
    N1 = new QAction(this);
    N1->setObjectName(QStringLiteral("N1"));
    N1->setSeparator(true);
    N2 = new QAction(this);
    N2->setObjectName(QStringLiteral("N2"));
    N2->setSeparator(true);
    Novo1->setShortcut(QKeySequence(Qt::Key_Insert));
    Altera1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    Filtro1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    Imprime1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    Sair1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({Novo1, Altera1, Exclui1, N1, Filtro1, Imprime1, N2, Sair1});
    // Actions held only by a closed pop-up menu would not answer their shortcuts, so the window
    // gets them too. The separators have none and are left out.
    addActions({Novo1, Altera1, Exclui1, Filtro1, Imprime1, Sair1});
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, PopupMenu1,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    // The list and the criteria holder.
    MainTable = new db::Query(this, kDatabaseName);
    MainTable->setObjectName(QStringLiteral("MainTable"));
    // The modal record editors save and cancel through the cached updates of the query they are
    // handed, so a list passed to one depends on this.
    MainTable->setCachedUpdates(true);
    UPD_MainTable = new db::UpdateSql(this);
    UPD_MainTable->setObjectName(QStringLiteral("UPD_MainTable"));
    MainTable->setUpdateObject(UPD_MainTable);
    DS_MainTable = MainTable;
    MainTable->afterOpen = [this](db::Query &) { MainTableAfterOpen(); };
    MainTable->afterPost = [this](db::Query &) { MainTableAfterPost(); };
    MainTable->afterDelete = [this](db::Query &) { MainTableAfterDelete(); };

    Q_Criterio_Filtro2 =
        TF_FiltroGlobal2::criaCriterios(this, QStringLiteral("Q_Criterio_Filtro2"), Upd_Criterio);

    using Self = TF_EntryGrid5;
    ui::connectHandler(B_Altera, &QToolButton::clicked, this, &Self::B_AlteraClick);
    ui::connectHandler(B_Exclui, &QToolButton::clicked, this, &Self::B_ExcluiClick);
    ui::connectHandler(B_Localiza, &QToolButton::clicked, this, &Self::B_LocalizaClick);
    ui::connectHandler(B_Filtro, &QToolButton::clicked, this, &Self::B_FiltroClick);
    ui::connectHandler(B_Print, &QToolButton::clicked, this, &Self::B_PrintClick);
    ui::connectHandler(B_Sair, &QToolButton::clicked, this, &Self::B_SairClick);
    ui::connectHandler(Novo1, &QAction::triggered, this, &Self::Novo1Click);
    ui::connectHandler(Altera1, &QAction::triggered, this, &Self::Altera1Click);
    ui::connectHandler(Exclui1, &QAction::triggered, this, &Self::Exclui1Click);
    ui::connectHandler(Filtro1, &QAction::triggered, this, &Self::Filtro1Click);
    ui::connectHandler(Imprime1, &QAction::triggered, this, &Self::Imprime1Click);
    ui::connectHandler(Sair1, &QAction::triggered, this, &Self::Sair1Click);
}

TF_EntryGrid5::~TF_EntryGrid5()
{
    // The derived part is already gone here, so a derived class's own FormDestroy can no longer be
    // reached. Such a class needs destroyForm() to run from its own destructor; the flag then
    // makes this call do nothing.
    destroyForm();
}

QWidget *TF_EntryGrid5::contentArea() const
{
    return ui->Template_Client;
}

void TF_EntryGrid5::ensureCreated()
{
    if (m_created) return;
    // Set before the call, so that a nested Polish event cannot run FormCreate twice. If
    // FormCreate throws, it is not tried again.
    m_created = true;
    FormCreate();
}

void TF_EntryGrid5::destroyForm()
{
    if (m_destroyed) return;
    m_destroyed = true;
    ui::runHandler(this, [this] { FormDestroy(); });
}

bool TF_EntryGrid5::event(QEvent *event)
{
    // Qt sends Polish before the first show, normally after the whole object is constructed.
    // FormCreate thus runs ahead of FormShow and can reach a derived override, which a call from
    // the constructor could not.
    if (event->type() == QEvent::Polish && !m_created) ui::runHandler(this, [this] { ensureCreated(); });
    return ui::Form::event(event);
}

void TF_EntryGrid5::changeEvent(QEvent *event)
{
    // This writes the form's own texts again, so a text that code has set on one of those widgets
    // is lost and must be set anew afterwards.
    if (event->type() == QEvent::LanguageChange) ui->retranslateUi(this);
    ui::Form::changeEvent(event);
}

void TF_EntryGrid5::formShow()
{
    FormShow();
}

void TF_EntryGrid5::formClose()
{
    FormClose();
}

bool TF_EntryGrid5::formKeyPress(QKeyEvent *event)
{
    return FormKeyPress(event);
}

QString TF_EntryGrid5::textoListagem()
{
    // The trailing space separates the word from the window title in B_PrintClick: "Listagem " and
    // "Clientes" give "Listagem Clientes". Translations must keep it.
    return tr("Listagem ", "IDS_0");
}

void TF_EntryGrid5::setListagemPreview(ListagemPreview preview)
{
    // Passing an empty function brings the TF_Listagem5 preview back.
    listagemPreview() = std::move(preview);
}

// ---------------------------------------------------------------- handlers

void TF_EntryGrid5::FormCreate() {}

void TF_EntryGrid5::FormShow()
{
    Q_Criterio_Filtro2->open();
    QCoreApplication::processEvents(); // let the window paint before the queries run
    // Rights come before the list opens, because its afterOpen hook already uses them to set the
    // buttons.
    const UserRights rights = readUserRights();
    NO_Insert = rights.noInsert;
    NO_Update = rights.noUpdate;
    NO_Delete = rights.noDelete;
    MainTable->open();
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::FormClose()
{
    // Only the criteria close with the window; the list stays open until FormDestroy.
    Q_Criterio_Filtro2->close();
}

void TF_EntryGrid5::FormDestroy()
{
    MainTable->close();
}

bool TF_EntryGrid5::FormKeyPress(QKeyEvent *event)
{
    // Enter with Ctrl or Alt is left alone, since Alt+Enter is the shortcut of Altera1. Shift is
    // not excluded.
    if (!ui::isEnterKey(event) || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // Inside a grid, Enter advances one column and the key still goes on to the grid. Elsewhere it
    // moves the focus and is swallowed.
    if (ui::DataGrid *grid = gridOf(QApplication::focusWidget())) {
        grid->moveToNextColumn();
        return false;
    }
    ui::focusNextControl(this);
    return true;
}

void TF_EntryGrid5::B_AlteraClick() {}

void TF_EntryGrid5::B_ExcluiClick() {}

void TF_EntryGrid5::B_LocalizaClick()
{
    // Leaving a data editor is what writes its value and runs its exit handler, and clicking a
    // tool button need not move the focus.
    if (QWidget *focused = focusWidget()) focused->clearFocus();
}

void TF_EntryGrid5::B_FiltroClick()
{
    // Owned by the screen while it runs, released whatever happens.
    auto dialog = std::make_unique<TF_FiltroGlobal2>(this);
    F_FiltroGlobal2 = dialog.get();
    // Declared after the dialog, so it runs first on exit: the member is null again before the
    // dialog is destroyed, even after an exception.
    const auto forget = qScopeGuard([this] { F_FiltroGlobal2 = nullptr; });
    // The dialog edits its own copy, so leaving it without OK keeps the previous criteria.
    CopiaCriterio(*dialog->Q_Criterio, *Q_Criterio_Filtro2);
    dialog->Filtro(*MainTable);
    if (dialog->OK) CopiaCriterio(*Q_Criterio_Filtro2, *dialog->Q_Criterio);
}

void TF_EntryGrid5::B_PrintClick()
{
    // Grid wins when both are set; with neither there is nothing to print.
    ui::DataGrid *grid = Grid ? Grid : cxGridTV;
    if (!grid) return;
    const QString titulo = textoListagem() + windowTitle();
    if (const ListagemPreview &preview = listagemPreview()) {
        preview(*grid, titulo);
        return;
    }
    // Created for this print and released when the preview closes, also on failure.
    TF_Listagem5 listagem;
    if (Grid)
        listagem.CriaRelatorio(*Grid);
    else
        listagem.CriaRelatorio(TF_Listagem5::TableView{*cxGridTV});
    listagem.setTitulo(titulo);
    listagem.Preview(this);
}

void TF_EntryGrid5::B_SairClick()
{
    close();
}

void TF_EntryGrid5::Novo1Click()
{
    // click() does nothing on a disabled button, so a shortcut cannot bypass the button's state.
    B_Novo->click();
}

void TF_EntryGrid5::Altera1Click()
{
    B_Altera->click();
}

void TF_EntryGrid5::Exclui1Click()
{
    B_Exclui->click();
}

void TF_EntryGrid5::Filtro1Click()
{
    B_Filtro->click();
}

void TF_EntryGrid5::Imprime1Click()
{
    B_Print->click();
}

void TF_EntryGrid5::Sair1Click()
{
    B_Sair->click();
}

void TF_EntryGrid5::MainTableAfterOpen()
{
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::MainTableAfterPost()
{
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::MainTableAfterDelete()
{
    Ativa_Desativa_Botoes();
}

// ---------------------------------------------------------------- operations

void TF_EntryGrid5::Ativa_Desativa_Botoes()
{
    // A hidden button keeps its state: the screen that hid it decides about it.
    const auto enableVisible = [](QToolButton *button, bool enabled) {
        // isHidden() concerns the button itself, not its window, so states are also set while the
        // window is not yet on screen.
        if (!button->isHidden()) button->setEnabled(enabled);
    };
    // Depends on the right alone, even when hidden: an empty list must still accept its first
    // record.
    B_Novo->setEnabled(!NO_Insert);
    const bool temRegistro = MainTable->isActive() && !MainTable->isEmpty();
    // NO_Update is not consulted here; the record editor reads that right itself and turns
    // view-only. With two records and NO_Delete set, Altera and Print are enabled and Exclui is
    // not.
    enableVisible(B_Altera, temRegistro);
    enableVisible(B_Print, temRegistro);
    enableVisible(B_Exclui, temRegistro && !NO_Delete);
    // isEnabledTo(this) ignores whether the window itself is disabled at the moment, so a
    // temporary block is not copied into the actions.
    Novo1->setEnabled(B_Novo->isEnabledTo(this));
    Altera1->setEnabled(B_Altera->isEnabledTo(this));
    Exclui1->setEnabled(B_Exclui->isEnabledTo(this));
    Imprime1->setEnabled(B_Print->isEnabledTo(this));
    Filtro1->setEnabled(true);
    Sair1->setEnabled(true);
}

void TF_EntryGrid5::CopiaCriterio(db::Query &target, db::Query &source)
{
    // Rows are appended to whatever the reopened target holds, so the copy matches the source only
    // if the target opens empty. The source must already be open and is left at its end.
    target.close();
    target.open();
    source.first();
    while (!source.eof()) {
        target.append();
        // Fields pair up by position, not by name, so both queries need the same column order.
        // With 5 target and 7 source fields, the first 5 are copied.
        const int count = std::min(target.fieldCount(), source.fieldCount());
        for (int i = 0; i < count; ++i)
            target.field(i)->setValue(source.field(i)->value());
        source.next();
        target.post();
    }
}

void TF_EntryGrid5::CliqueTitulo(ui::DataGrid *grid, int column)
{
    ui::WaitCursor wait;
    if (!grid || !grid->query()) return;
    clauses::sortBy(*grid->query(), grid->queryModel()->fieldName(column));
}

void TF_EntryGrid5::CliqueTituloCxGrid(ui::DataGrid *view, int column)
{
    Q_UNUSED(column); // the view's focused column decides, as the grid suite reports it
    ui::WaitCursor wait;
    if (!view) return;
    const int focused = view->focusedColumn();
    // Sorted ascending on focused column 2, a click gives DESC. A descending sort, another column
    // or no focused column (below 0) gives ASC.
    const bool ascending =
        focused >= 0 && view->sortColumn() == focused && view->sortOrder() == Qt::AscendingOrder;
    const QString direction = Iif(ascending, QStringLiteral("DESC"), QStringLiteral("ASC")).toString();
    // The grid of the same name in this window supplies the query, with the view itself as
    // fallback. An unnamed view skips the lookup, which could otherwise match an unrelated grid.
    ui::DataGrid *onScreen =
        view->objectName().isEmpty() ? nullptr : findChild<ui::DataGrid *>(view->objectName());
    db::Query *dataSet = (onScreen ? onScreen : view)->query();
    if (!dataSet) return;
    clauses::sortBy(*dataSet, view->focusedFieldName(), QLatin1Char(' ') + direction);
}
