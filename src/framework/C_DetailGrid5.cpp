#include "framework/C_DetailGrid5.h"

#include "ui_C_DetailGrid5.h"

#include "framework/StatementClauses.h"
#include "framework/UserRights.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/db/Value.h"
#include "platform/ui/DataEditors.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/KeyHandling.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ToolbarButton.h"
#include "platform/ui/WaitCursor.h"
#include "routines/U_Rotinas.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

namespace {

const char kSpeedButton[] = "TSpeedButton";
const char kMenuItem[] = "TMenuItem";
const char kDataGrid[] = "TDBGrid";
const char kDataEditor[] = "TDBEdit";

const char *kKeyedTexts[][2] = {
    {"IDS_0", QT_TRANSLATE_NOOP("TF_DetailGrid5", "Deseja excluir registro?")},
    {"IDS_1", QT_TRANSLATE_NOOP("TF_DetailGrid5", "Dados alterados. Deseja gravar o registro?")},
};

// The class name the view-only switch knows a component by. Only the exact classes count, so a
// grid of a class derived from the data grid keeps its own behaviour. Qt's inner parts of its own
// widgets (tab scroll arrows, calendar buttons, a line edit's clear action) are no controls of the
// form: they carry no name or a reserved one.
const char *savedClassOf(const QObject *object)
{
    const QString name = object->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || name.startsWith(QLatin1String("_q_")))
        return nullptr;
    const QMetaObject *meta = object->metaObject();
    if (meta == &QToolButton::staticMetaObject)
        return qobject_cast<const QTabBar *>(object->parent()) ? nullptr : kSpeedButton;
    if (meta == &QAction::staticMetaObject) return kMenuItem;
    if (meta == &ui::DataGrid::staticMetaObject) return kDataGrid;
    // A data editor that edits (a data label only shows).
    if (dynamic_cast<const ui::DataEditor *>(object) && !qobject_cast<const QLabel *>(object))
        return kDataEditor;
    return nullptr;
}

// The components of the window in the order they were made, without descending into windows it
// owns (another form's controls belong to that form); its pop-up menus are its own.
void collectComponents(QObject *object, QObject *window, QList<QObject *> &out)
{
    for (QObject *child : object->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && widget != window && widget->isWindow() && !qobject_cast<QMenu *>(widget)) continue;
        out << child;
        collectComponents(child, window, out);
    }
}

// A grid's read-only state lives in its "readOnly" property.
bool gridReadOnly(const QObject *grid)
{
    return grid->property("readOnly").toBool();
}

void setGridReadOnly(QObject *grid, bool readOnly)
{
    grid->setProperty("readOnly", readOnly);
}

bool isEditingState(const db::Query &query)
{
    return query.state() == db::Query::State::Edit || query.state() == db::Query::State::Insert;
}

bool canTakeFocus(const QWidget *w)
{
    return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

ui::DataGrid *gridOf(QWidget *w)
{
    for (; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (auto *grid = qobject_cast<ui::DataGrid *>(w)) return grid;
    return nullptr;
}

// Puts the form back after a failed save or delete. The first failure is the one the user must
// read, so a second one here is dropped.
template <typename Step> void restoreQuietly(Step step) noexcept
{
    try {
        step();
    } catch (...) {
    }
}

// Writes one change of the query (a post or a delete) in a transaction of its own: the change, its
// cached update, the form's commit hook (told whether it is a delete), the commit. When any of it fails,
// `restore` puts the form back and the error goes on.
template <typename Change, typename Restore>
void writeChange(db::Query &query, Change change, const std::function<void(bool)> &onCommit, bool deleting,
                 Restore restore)
{
    try {
        db::Transaction transaction(query.database());
        change();
        query.applyUpdates();
        if (onCommit) onCommit(deleting);
        transaction.commit();
    } catch (...) {
        restoreQuietly(restore);
        throw;
    }
    query.commitUpdates();
}

} // namespace

TF_DetailGrid5::TF_DetailGrid5(QWidget *parent)
    : ui::Form(parent), m_ui(std::make_unique<Ui::TF_DetailGrid5>())
{
    m_ui->setupUi(this);
    B_Novo = m_ui->B_Novo;
    B_Grava = m_ui->B_Grava;
    B_Sair = m_ui->B_Sair;
    Novo1 = m_ui->Novo1;
    Grava1 = m_ui->Grava1;
    Sair1 = m_ui->Sair1;
    Adiciona1 = m_ui->Adiciona1;
    Modifica1 = m_ui->Modifica1;
    Exclui1 = m_ui->Exclui1;

    // Single border with the system menu and the minimise box; the size follows the content.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    m_ui->Layout_Form->setSizeConstraint(QLayout::SetFixedSize);
    setKeyPreview(true);

    ui::setWhiteBackground(m_ui->Panel_ToolBar);
    const std::pair<QToolButton *, QStyle::StandardPixmap> buttons[] = {
        {B_Novo, QStyle::SP_FileIcon},
        {B_Grava, QStyle::SP_DialogSaveButton},
        {B_Sair, QStyle::SP_DialogCloseButton}};
    for (const auto &[button, pixmap] : buttons) {
        button->setIcon(style()->standardIcon(pixmap));
        ui::setBoldNavyCaption(button);
    }

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = new QAction(this);
    N1->setObjectName(QStringLiteral("N1"));
    N1->setSeparator(true);
    PopupMenu1->addActions({Novo1, Grava1, N1, Sair1});
    // The window's menu: its keys work anywhere in the window.
    addActions(PopupMenu1->actions());
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addActions({Adiciona1, Modifica1, Exclui1});

    ui::connectHandler(B_Novo, &QToolButton::clicked, this, &TF_DetailGrid5::B_NovoClick);
    ui::connectHandler(B_Grava, &QToolButton::clicked, this, &TF_DetailGrid5::B_GravaClick);
    ui::connectHandler(B_Sair, &QToolButton::clicked, this, &TF_DetailGrid5::B_SairClick);
    ui::connectHandler(Novo1, &QAction::triggered, this, &TF_DetailGrid5::Novo1Click);
    ui::connectHandler(Grava1, &QAction::triggered, this, &TF_DetailGrid5::Grava1Click);
    ui::connectHandler(Sair1, &QAction::triggered, this, &TF_DetailGrid5::Sair1Click);

    OnShow = [this] { FormShow(); };
    FormCreate();
}

TF_DetailGrid5::~TF_DetailGrid5() = default;

QString TF_DetailGrid5::keyedText(const QString &key)
{
    for (const auto &[name, text] : kKeyedTexts)
        if (key == QLatin1String(name)) return tr(text);
    return {};
}

QWidget *TF_DetailGrid5::contentArea() const
{
    return m_ui->Panel_Content;
}

void TF_DetailGrid5::setContent(QWidget *page)
{
    m_ui->Layout_Content->addWidget(page);
}

void TF_DetailGrid5::setPopupMenu2Control(QWidget *control)
{
    if (m_popupMenu2Control) m_popupMenu2Control->disconnect(this);
    m_popupMenu2Control = control;
    if (!control) return;
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(control, &QWidget::customContextMenuRequested, this,
            [this, control](const QPoint &pos) { PopupMenu2->popup(control->mapToGlobal(pos)); });
}

// ------------------------------------------------------------------------------ entry operations

void TF_DetailGrid5::readRights()
{
    const UserRights rights = readUserRights();
    NO_Insert = rights.noInsert;
    NO_Update = rights.noUpdate;
    NO_Delete = rights.noDelete;
}

void TF_DetailGrid5::NovoRegistro(db::Query &query)
{
    marcaCampos({});
    MainTable = &query;
    readRights();
    restoreSavedObjects();
    SavedObjectsCount = 0;
    SaveObjectsNow = false;
    Novo();
    showModal();
    if (isEditingState(query)) query.cancel();
}

void TF_DetailGrid5::AlteraRegistro(db::Query &query)
{
    marcaCampos({});
    MainTable = &query;
    readRights();
    if (!OnShow && SavedObjectsCount > 0) OnShow = SavedObjects[0].OnShow;
    SaveObjectsNow = NO_Update;
    Altera();
    showModal();
    if (isEditingState(query)) query.cancel();
}

void TF_DetailGrid5::ExcluiRegistro(db::Query &query, bool Pergunta, qint32 &Retorno)
{
    if (Pergunta) Retorno = ui::confirm(keyedText(QStringLiteral("IDS_0")));
    if (Retorno != ui::mrYes) return;
    MainTable = &query;
    // On failure the deleted record comes back.
    writeChange(
        query, [&query] { query.remove(); }, OnCommit, true, [this] { Cancela(); });
}

void TF_DetailGrid5::ConsultaRegistro(db::Query &query)
{
    MainTable = &query;
    const bool grava = Grava1->isEnabled();
    const bool novo = Novo1->isEnabled();
    for (QToolButton *button : {B_Grava, B_Novo})
        button->setEnabled(false);
    for (QAction *action : {Grava1, Novo1})
        action->setEnabled(false);
    showModal();
    B_Grava->setEnabled(grava);
    Grava1->setEnabled(grava);
    B_Novo->setEnabled(novo);
    Novo1->setEnabled(novo);
}

// ------------------------------------------------------------------------------ steps

void TF_DetailGrid5::Novo()
{
    if (MainTable) MainTable->append();
}

void TF_DetailGrid5::Altera()
{
    if (MainTable) MainTable->edit();
}

void TF_DetailGrid5::Grava()
{
    if (!MainTable) return;
    db::Query &query = *MainTable;
    // On failure the user corrects the record and saves again.
    try {
        writeChange(
            query, [&query] { query.post(); }, OnCommit, false, [this] { Altera(); });
    } catch (const db::StaleRow &) {
        if (!OnRegistroAlterado) throw;
        registroAlteradoPorOutro();
    }
    marcaCampos({});
}

void TF_DetailGrid5::registroAlteradoPorOutro()
{
    const RegistroAlteradoPorOutro conflito = OnRegistroAlterado();
    TF_RegistroAlterado dialogo(this);
    const int resposta =
        dialogo.pergunta(conflito.mensagem, conflito.estacao, conflito.linhas, conflito.excluido);
    if (MainTable &&
        (resposta == TF_RegistroAlterado::mrManter || resposta == TF_RegistroAlterado::mrDescartar)) {
        db::Query &query = *MainTable;
        if (!isEditingState(query)) query.edit();
        // The record as stored now is what the next save is checked against.
        query.takeAsRead(conflito.armazenado);
        const QHash<QString, QVariant> &valores =
            resposta == TF_RegistroAlterado::mrManter ? conflito.mesclado : conflito.armazenado;
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            if (db::Field *f = query.findField(it.key()); f && !db::sameValue(f->value(), it.value()))
                f->setValue(it.value());
        if (OnShow) OnShow();
        marcaCampos(resposta == TF_RegistroAlterado::mrManter ? conflito.nosDois : QStringList());
    }
    ui::abortSilently();
}

bool TF_DetailGrid5::campoMarcado(const QWidget *control)
{
    return control && control->property("alteradoPorOutro").toBool();
}

void TF_DetailGrid5::marcaCampos(const QStringList &campos)
{
    for (const Marca &m : m_marcas) {
        if (!m.controle) continue;
        m.controle->setPalette(m.paleta);
        m.controle->setAutoFillBackground(m.preenche);
        m.controle->setProperty("alteradoPorOutro", false);
    }
    m_marcas.clear();
    if (campos.isEmpty() || !MainTable) return;
    for (QWidget *w : findChildren<QWidget *>()) {
        const auto *editor = dynamic_cast<ui::DataEditor *>(w);
        if (!editor || editor->dataSource() != MainTable ||
            !campos.contains(editor->dataField(), Qt::CaseInsensitive))
            continue;
        m_marcas.push_back({w, w->palette(), w->autoFillBackground()});
        QPalette paleta = w->palette();
        paleta.setColor(QPalette::Base, TF_RegistroAlterado::corDaMarca());
        paleta.setColor(QPalette::Window, TF_RegistroAlterado::corDaMarca());
        w->setPalette(paleta);
        w->setAutoFillBackground(true);
        w->setProperty("alteradoPorOutro", true);
    }
}

void TF_DetailGrid5::Cancela()
{
    if (MainTable) MainTable->cancelUpdates();
}

void TF_DetailGrid5::ExecutaOnExit()
{
    const QPointer<QWidget> active = focusWidget();
    ui::DataEditor *editor = active ? ui::DataEditor::of(active) : nullptr;
    const QPointer<QWidget> editorWidget = editor ? editor->editorWidget() : nullptr;
    std::function<void()> handler;
    if (editor) {
        handler = editor->exitHandler();
        editor->setExitHandler({});
    }
    const auto giveBack = qScopeGuard([&] {
        if (editorWidget) editor->setExitHandler(handler);
        if (canTakeFocus(active)) active->setFocus(Qt::OtherFocusReason);
    });
    // Written here rather than on losing the focus, so that a value the field refuses stops the
    // save with one message, and so that it is written also while the window is not active.
    if (editor) editor->commitPending();
    if (active) active->clearFocus();
    if (handler) handler();
}

void TF_DetailGrid5::CliqueTitulo(ui::DataGrid *grid, int column)
{
    db::Query *query = grid ? grid->query() : nullptr;
    if (!query) return;
    ui::WaitCursor wait;
    clauses::sortBy(*query, grid->queryModel()->fieldName(column));
}

// ------------------------------------------------------------------------------ view-only switch

void TF_DetailGrid5::switchToViewOnly()
{
    if (!isVisible()) show();
    // A second switch before a new record undid the first keeps what the first recorded: those are
    // the states from before any switch, and the ones the next new record must give back.
    const bool firstSwitch = SavedObjectsCount == 0;
    if (firstSwitch) {
        SavedObjects[0] = TSavedObject();
        SavedObjects[0].SavedObject = this;
        SavedObjects[0].OnShow = OnShow;
        SavedObjectsCount = 1;
    } else if (OnShow) {
        SavedObjects[0].OnShow = OnShow;
    }
    OnShow = nullptr;

    auto recorded = [this](QObject *object) {
        for (int i = 1; i < SavedObjectsCount; ++i)
            if (SavedObjects[size_t(i)].SavedObject == object) return true;
        return false;
    };
    QList<QObject *> components;
    collectComponents(this, this, components);
    for (QObject *object : components) {
        const char *savedClass = savedClassOf(object);
        if (!savedClass || object == B_Sair || object == Sair1) continue;
        if (!recorded(object)) {
            if (SavedObjectsCount >= qint32(SavedObjects.size())) {
                qWarning("TF_DetailGrid5: more controls than the view-only switch can keep");
            } else {
                TSavedObject &entry = SavedObjects[size_t(SavedObjectsCount++)];
                entry = TSavedObject();
                entry.SavedObject = object;
                entry.SavedClass = QLatin1String(savedClass);
                if (savedClass == kDataGrid)
                    entry.ReadOnly = gridReadOnly(object);
                else if (savedClass == kDataEditor)
                    entry.ReadOnly = dynamic_cast<ui::DataEditor *>(object)->readOnlyLook();
                else if (auto *action = qobject_cast<QAction *>(object))
                    entry.Enabled = action->isEnabled();
                else
                    entry.Enabled = !static_cast<QWidget *>(object)->testAttribute(Qt::WA_ForceDisabled);
            }
        }
        if (savedClass == kDataGrid)
            setGridReadOnly(object, true);
        else if (savedClass == kDataEditor)
            dynamic_cast<ui::DataEditor *>(object)->setReadOnlyLook(true);
        else if (auto *action = qobject_cast<QAction *>(object))
            action->setEnabled(false);
        else
            static_cast<QWidget *>(object)->setEnabled(false);
    }
    SaveObjectsNow = false;
}

void TF_DetailGrid5::restoreSavedObjects()
{
    for (int i = 0; i < SavedObjectsCount; ++i) {
        TSavedObject &entry = SavedObjects[size_t(i)];
        if (i == 0) {
            OnShow = entry.OnShow;
        } else if (QObject *object = entry.SavedObject) {
            if (entry.SavedClass == QLatin1String(kDataGrid))
                setGridReadOnly(object, entry.ReadOnly);
            else if (entry.SavedClass == QLatin1String(kDataEditor))
                dynamic_cast<ui::DataEditor *>(object)->setReadOnlyLook(entry.ReadOnly);
            else if (auto *action = qobject_cast<QAction *>(object))
                action->setEnabled(entry.Enabled);
            else if (auto *widget = qobject_cast<QWidget *>(object))
                widget->setEnabled(entry.Enabled);
        }
        entry = TSavedObject();
    }
}

// ------------------------------------------------------------------------------ handlers

void TF_DetailGrid5::B_NovoClick()
{
    ExecutaOnExit();
    Grava();
    Novo();
    // The window prepares itself for the new record as when it is shown.
    if (OnShow) OnShow();
}

void TF_DetailGrid5::B_GravaClick()
{
    ExecutaOnExit();
    Grava();
    close();
}

void TF_DetailGrid5::B_SairClick()
{
    close();
}

void TF_DetailGrid5::Novo1Click()
{
    B_Novo->click();
}

void TF_DetailGrid5::Grava1Click()
{
    B_Grava->click();
}

void TF_DetailGrid5::Sair1Click()
{
    B_Sair->click();
}

void TF_DetailGrid5::FormCreate()
{
    OnCommit = [](bool) {};
    OnCancel = [] {};
    FirstTabField = focusWidget();
}

void TF_DetailGrid5::FormShow()
{
    if (canTakeFocus(FirstTabField)) FirstTabField->setFocus(Qt::OtherFocusReason);
}

void TF_DetailGrid5::FormActivate()
{
    if (SaveObjectsNow) switchToViewOnly();
}

bool TF_DetailGrid5::FormClose()
{
    if (!MainTable || NO_Update) return true;
    if (isEditingState(*MainTable)) ExecutaOnExit();
    if ((MainTable->cachedUpdates() && MainTable->updatesPending()) || RegistroAlterado(MainTable)) {
        switch (ui::confirm(keyedText(QStringLiteral("IDS_1")), true)) {
        case ui::mrYes:
            Grava();
            break;
        case ui::mrNo:
            Cancela();
            break;
        default:
            return false; // the changes stay pending
        }
    }
    return true;
}

bool TF_DetailGrid5::FormKeyPress(QKeyEvent *event)
{
    if (!ui::isEnterKey(event)) return false;
    QWidget *active = QApplication::focusWidget();
    if (ui::DataGrid *grid = gridOf(active)) {
        QTableView *view = grid->tableView();
        if (active != grid && active != view && active != view->viewport())
            return false; // a cell editor finishes its own edit
        grid->moveToNextColumn();
        return true;
    }
    if (qobject_cast<QPlainTextEdit *>(active) || qobject_cast<QTextEdit *>(active))
        return false; // a new line
    ui::focusNextControl(this);
    return true;
}

// ------------------------------------------------------------------------------ window events

void TF_DetailGrid5::formShow()
{
    if (OnShow) OnShow();
    // The switch belongs to the first activation; it is applied here as well, since a window that
    // is shown but never activated (another program keeps the focus) must not stay editable.
    FormActivate();
}

void TF_DetailGrid5::formActivate()
{
    FormActivate();
}

bool TF_DetailGrid5::formCloseQuery()
{
    bool canClose = true;
    bool connectionLost = false;
    // A refused exit validation or a failed save is shown and keeps the window open. Without the
    // database nothing can be checked or saved any more: after saying so the window closes, and what it
    // held unsaved is dropped (it could never be written), so the user is not held in it.
    const bool ran = ui::runHandler(this, [&] {
        try {
            canClose = FormClose();
        } catch (const db::ConnectionLost &) {
            connectionLost = true;
            throw;
        }
    });
    if (ran) return canClose;
    if (!connectionLost) return false;
    if (MainTable) ui::runHandler(this, [this] { Cancela(); });
    return true;
}

bool TF_DetailGrid5::formKeyPress(QKeyEvent *event)
{
    return FormKeyPress(event);
}

void TF_DetailGrid5::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    ui::Form::showEvent(event);
}

void TF_DetailGrid5::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) m_ui->retranslateUi(this);
    ui::Form::changeEvent(event);
}

bool TF_DetailGrid5::popupMenu2Key(QKeyEvent *event, bool trigger)
{
    QWidget *focus = QApplication::focusWidget();
    if (!m_popupMenu2Control || !focus || focus->window() != this ||
        (focus != m_popupMenu2Control && !m_popupMenu2Control->isAncestorOf(focus)))
        return false;
    const QKeySequence pressed(event->keyCombination());
    for (QAction *action : PopupMenu2->actions()) {
        if (action->isSeparator() || !action->isEnabled() || action->shortcut() != pressed) continue;
        if (trigger) action->trigger();
        return true;
    }
    return false;
}

bool TF_DetailGrid5::eventFilter(QObject *watched, QEvent *event)
{
    // PopupMenu2's keys belong to its control: they go before the window's own (Insert adds to the
    // grid rather than starting a new record) and before key preview (Enter modifies the row).
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        watched == QApplication::focusWidget() && isVisible()) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::ShortcutOverride && popupMenu2Key(key, false)) {
            event->accept(); // delivered as a key press, not as the window's shortcut
            return true;
        }
        if (event->type() == QEvent::KeyPress && popupMenu2Key(key, true)) return true;
    }
    return ui::Form::eventFilter(watched, event);
}
