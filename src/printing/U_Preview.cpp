/*
 * Shows a report in a window before it is printed. The handler set by InstalaVisualizacao() builds
 * one TF_Preview per report and calls Execute(), which wraps the report in a report::Document,
 * gives it to the viewer and shows the window modally. The buttons, menu, zoom list and page field
 * drive the viewer, whose signals in turn update the page number, status text and cancel button.
 * The form owns the document while the viewer only points to it, so the viewer is detached before
 * the document is replaced or destroyed.
 */
#include "printing/U_Preview.h"

#include "ui_U_Preview.h"

#include "framework/NumEdit.h"
#include "platform/report/Document.h"
#include "platform/report/Output.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Handlers.h"

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QStyle>
#include <QToolButton>

#include <utility>

namespace {

// The zoom list, in its order.
enum ZoomChoice { LarguraPagina, PaginaInteira, TamanhoNormal, Z10, Z25, Z50, Z75, Z100, Z150 };

} // namespace

void InstalaVisualizacao()
{
    report::setPreviewHandler([](report::Report &report, QWidget *owner) {
        // Created for the one report and released when it closes, also on failure.
        TF_Preview preview(owner);
        // Must precede Execute(), because FormShow() applies the initial zoom when the window
        // appears.
        if (report.previewWholePage) preview.setInitialZoom(PaginaInteira);
        preview.Execute(report);
    });
}

TF_Preview::TF_Preview(QWidget *parent) : ui::Form(parent), m_ui(std::make_unique<Ui::TF_Preview>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Window);
    B_Sair = m_ui->B_Sair;
    B_Imprime = m_ui->B_Imprime;
    SpeedButton3 = m_ui->SpeedButton3;
    SpeedButton4 = m_ui->SpeedButton4;
    NumEdit1 = m_ui->NumEdit1;
    SpeedButton5 = m_ui->SpeedButton5;
    SpeedButton6 = m_ui->SpeedButton6;
    AdrockComboBox1 = m_ui->AdrockComboBox1;
    ppViewer1 = m_ui->ppViewer1;
    L_Status = m_ui->L_Status;
    B_Cancelar = m_ui->B_Cancelar;

    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    // A printer in full colour: the style's blank sheet looked like a disabled button.
    B_Imprime->setIcon(QIcon(QStringLiteral(":/assets/imprime.svg")));
    SpeedButton3->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    SpeedButton4->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    SpeedButton5->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    SpeedButton6->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    NumEdit1->setTextAlignment(TNumEdit::TextAlignment::Center);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(1);
    // Lets eventFilter() see the field's focus and key events before the field does.
    NumEdit1->installEventFilter(this);
    B_Cancelar->hide();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto addItem = [this](const QString &name, const QString &caption, const QKeySequence &key) {
        QAction *action = PopupMenu1->addAction(caption);
        action->setObjectName(name);
        action->setShortcut(key);
        // The shortcuts work anywhere in the window, not only while the menu is open.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        return action;
    };
    Imprime1 = addItem(QStringLiteral("Imprime1"), tr("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator();
    IrParaPagina1 = addItem(QStringLiteral("IrParaPagina1"), tr("Ir para página ..."),
                            QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = addItem(QStringLiteral("Zoom1"), tr("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparator();
    Sair1 = addItem(QStringLiteral("Sair1"), tr("Sair"), QKeySequence(Qt::Key_Escape));
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(mapToGlobal(at)); });
    ppViewer1->setContextMenuPolicy(Qt::NoContextMenu); // the window's menu serves the page too

    using Self = TF_Preview;
    ui::connectHandler(B_Sair, &QToolButton::clicked, this, &Self::B_SairClick);
    ui::connectHandler(Sair1, &QAction::triggered, this, &Self::B_SairClick);
    ui::connectHandler(B_Imprime, &QToolButton::clicked, this, &Self::B_ImprimeClick);
    ui::connectHandler(Imprime1, &QAction::triggered, this, &Self::B_ImprimeClick);
    // Focusing the field also runs NumEdit1Enter() through the event filter, so this shortcut
    // produces all pages if that has not been done yet.
    ui::connectHandler(IrParaPagina1, &QAction::triggered, this,
                       [this] { NumEdit1->setFocus(Qt::ShortcutFocusReason); });
    ui::connectHandler(Zoom1, &QAction::triggered, this,
                       [this] { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); });
    ui::connectHandler(SpeedButton3, &QToolButton::clicked, this, [this] { ppViewer1->firstPage(); });
    ui::connectHandler(SpeedButton4, &QToolButton::clicked, this, [this] { ppViewer1->priorPage(); });
    ui::connectHandler(SpeedButton5, &QToolButton::clicked, this, [this] { ppViewer1->nextPage(); });
    ui::connectHandler(SpeedButton6, &QToolButton::clicked, this, [this] { ppViewer1->lastPage(); });
    // activated() comes only from a choice by the user, so setCurrentIndex() in FormShow() does
    // not trigger it and does not move the focus to the page field.
    ui::connectHandler(AdrockComboBox1, &QComboBox::activated, this, &Self::AdrockComboBox1Change);
    ui::connectHandler(NumEdit1, &TNumEdit::exited, this, &Self::NumEdit1Exit);
    ui::connectHandler(ppViewer1, &report::Viewer::pageChanged, this, &Self::ppViewer1PageChange);
    ui::connectHandler(ppViewer1, &report::Viewer::statusChanged, this, &Self::ppViewer1StatusChange);
    ui::connectHandler(B_Cancelar, &QToolButton::clicked, this, [this] {
        if (m_document) m_document->cancel();
    });
}

TF_Preview::~TF_Preview()
{
    // The viewer must let go of the document before it goes.
    ppViewer1->setDocument(nullptr);
}

void TF_Preview::setReport(report::Report &Report)
{
    // Assigning m_document destroys the previous document, which the viewer may still point to.
    ppViewer1->setDocument(nullptr);
    m_document = std::make_unique<report::Document>(Report);
    // Errors from producing pages arrive here. Outside Execute() there is no caller to receive
    // them, so they are handled at once; during Execute() the error is kept in m_error for it to
    // rethrow.
    m_document->errorHandler = [this](std::exception_ptr error) {
        if (!m_executing) {
            ui::Application::instance().handleException(this, error);
            return;
        }
        // The error leaves Execute; the window closes once the event that met it is over.
        m_error = error;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    };
    ppViewer1->setDocument(m_document.get());
}

void TF_Preview::Execute(report::Report &Report)
{
    m_error = nullptr;
    m_executing = true;
    // Clears the flag on every way out, the rethrow below included.
    const auto done = qScopeGuard([this] { m_executing = false; });
    setReport(Report);
    setWindowState(windowState() | Qt::WindowMaximized);
    // Handing over the document may already have met an error; the window is then not shown and
    // the error goes straight to the caller.
    if (!m_error) showModal();
    // Nothing more is produced for a closed window.
    m_document->cancel();
    // Empties m_error before throwing, so the form does not hold on to an error that has been
    // passed on.
    if (m_error) std::rethrow_exception(std::exchange(m_error, nullptr));
}

void TF_Preview::FormShow()
{
    Executed = false;
    // Only moves the list's selection; the zoom itself is applied by the next call.
    AdrockComboBox1->setCurrentIndex(m_initialZoom);
    applyZoom(m_initialZoom);
    // The focus starts on the viewer because focusing the page field would produce the whole
    // report at opening.
    ppViewer1->setFocus();
}

void TF_Preview::B_SairClick()
{
    close();
}

void TF_Preview::B_ImprimeClick()
{
    ppViewer1->print();
}

void TF_Preview::AdrockComboBox1Change(int index)
{
    applyZoom(index);
    // The first visit of the page field produces every page, so any page can then be reached.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::applyZoom(int index)
{
    // Indexed by ZoomChoice, so both must keep the same order: Z25 is 4 and percents[4] is 25. The
    // first two entries are fillers, since page width and whole page have cases of their own.
    static const int percents[] = {0, 0, 100, 10, 25, 50, 75, 100, 150};
    switch (index) {
    case LarguraPagina:
        ppViewer1->setZoom(report::Viewer::Zoom::PageWidth);
        break;
    case PaginaInteira:
        ppViewer1->setZoom(report::Viewer::Zoom::WholePage);
        break;
    default:
        // An index outside the list, such as -1 for no selection, leaves the zoom as it is.
        if (index > 0 && index < int(std::size(percents))) ppViewer1->setZoomPercent(percents[index]);
        break;
    }
}

void TF_Preview::NumEdit1Enter()
{
    if (Executed || !m_document) return;
    // Set before producing, so that a focus event arriving in the meantime does not start the
    // production again. FormShow() clears it.
    Executed = true;
    m_document->produceAll();
}

void TF_Preview::NumEdit1Exit()
{
    gotoTypedPage();
}

void TF_Preview::gotoTypedPage()
{
    // Below the first page goes to the first, beyond the last to the last.
    const double typed = NumEdit1->value();
    // The field counts from 1 and gotoPage() from 0: a typed 3 gives 2, and a typed 0 is raised to
    // 1 and gives 0. The upper bound of 1e9 keeps the conversion within int, as converting a
    // larger double would be undefined.
    ppViewer1->gotoPage(int(std::max(1.0, std::min(typed, 1e9))) - 1);
    // Shows the page the viewer really reached, which may differ from the number typed.
    NumEdit1->setValue(ppViewer1->pageNumber());
}

// Returns true when the key has been used, and eventFilter() then keeps it from the field. Digits
// and other keys return false and are edited as usual.
bool TF_Preview::NumEdit1KeyDown(QKeyEvent *event)
{
    // Other modifiers, such as the one Qt sets for keypad keys, are masked out, so Ctrl with Home
    // on the keypad still counts as Ctrl alone.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool ctrlAlone = mods == Qt::ControlModifier;
    // The arrows scroll the page one step.
    static const struct
    {
        int key;
        int across;
        int down;
    } arrows[] = {{Qt::Key_Up, 0, -1}, {Qt::Key_Down, 0, 1}, {Qt::Key_Left, -1, 0}, {Qt::Key_Right, 1, 0}};
    // Modifiers are not looked at here: an arrow with Ctrl or Shift scrolls the page as well.
    for (const auto &arrow : arrows) {
        if (event->key() != arrow.key) continue;
        if (arrow.down != 0)
            ppViewer1->scrollVertically(arrow.down);
        else
            ppViewer1->scrollHorizontally(arrow.across);
        return true;
    }
    // Home and End go to the first or last page with Ctrl alone, otherwise to the page's top or bottom.
    using Move = void (report::Viewer::*)();
    static const struct
    {
        int key;
        Move withCtrl;
        Move alone;
    } ends[] = {{Qt::Key_Home, &report::Viewer::firstPage, &report::Viewer::toTop},
                {Qt::Key_End, &report::Viewer::lastPage, &report::Viewer::toBottom}};
    // Picks the viewer method by the modifiers: Ctrl+End goes to the last page, while End or
    // Ctrl+Shift+End goes to the bottom of the current one.
    for (const auto &end : ends) {
        if (event->key() != end.key) continue;
        (ppViewer1->*(ctrlAlone ? end.withCtrl : end.alone))();
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        gotoTypedPage();
        return true;
    case Qt::Key_PageUp:
        // Scrolls within the page first. From its top it moves to the bottom of the page before,
        // so reading backwards goes on without a gap; at the top of the first page nothing moves,
        // but the key is still used up.
        if (!ppViewer1->atTop()) {
            ppViewer1->scrollVertically(-10);
        } else if (ppViewer1->currentPage() > 0) {
            ppViewer1->priorPage();
            ppViewer1->toBottom();
        }
        return true;
    case Qt::Key_PageDown:
        if (!ppViewer1->atBottom()) {
            ppViewer1->scrollVertically(10);
        } else {
            // On the last page nextPage() may change nothing. Without this comparison, Page Down
            // at its bottom would throw the view back to the top of the same page.
            const int before = ppViewer1->currentPage();
            ppViewer1->nextPage();
            if (ppViewer1->currentPage() != before) ppViewer1->toTop();
        }
        return true;
    default:
        return false;
    }
}

void TF_Preview::ppViewer1PageChange(int number)
{
    NumEdit1->setValue(number);
}

void TF_Preview::ppViewer1StatusChange(const QString &text)
{
    L_Status->setText(text);
    // The cancel button shows only while pages are being produced, so its visibility is worked out
    // anew with each status change.
    B_Cancelar->setVisible(m_document && m_document->isProducing());
}

bool TF_Preview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == NumEdit1) {
        if (event->type() == QEvent::FocusIn) {
            // The focus event is not consumed: it goes on to the base class and the field still
            // takes the focus.
            ui::runHandler(this, [this] { NumEdit1Enter(); });
        } else if (event->type() == QEvent::KeyPress) {
            // Starts as false, so a key whose handler does not finish is passed on as unhandled.
            bool handled = false;
            ui::runHandler(this, [&] { handled = NumEdit1KeyDown(static_cast<QKeyEvent *>(event)); });
            if (handled) return true;
        }
    }
    return ui::Form::eventFilter(watched, event);
}

void TF_Preview::changeEvent(QEvent *event)
{
    // The caption stays "Visualização" whatever report is shown; the report's title names the printout.
    if (event->type() == QEvent::LanguageChange) m_ui->retranslateUi(this);
    ui::Form::changeEvent(event);
}
