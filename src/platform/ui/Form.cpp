#include "platform/ui/Form.h"

#include "platform/ui/Handlers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScreen>

#include <algorithm>

namespace ui {

namespace {

// Alt with a letter or a digit is a command key: a button's or a menu item's underlined letter. One that
// reaches a control was taken by no enabled command (its button is disabled, or there is none), and
// typing its letter into the field would only spoil it.
bool isUnclaimedCommandKey(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return modifiers == Qt::AltModifier && !event->text().isEmpty() && event->text().at(0).isPrint();
}

} // namespace

Form::Form(QWidget *parent) : QWidget(parent, Qt::Window)
{
    // Every key of the form's controls passes here first (key preview and the command keys).
    qApp->installEventFilter(this);
}

Form::~Form()
{
    if (m_loop) m_loop->quit();
}

int Form::showModal()
{
    if (m_loop) return m_modalResult;
    m_modalResult = mrNone;
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    m_loop = &loop;
    QPointer<Form> self(this);
    show();
    // Closed or hidden while it was being shown: its quit came before the loop could hear it.
    if (self && isVisible()) {
        raise();
        activateWindow();
        loop.exec(QEventLoop::DialogExec);
    }
    if (!self) return mrCancel;
    m_loop = nullptr;
    setWindowModality(Qt::NonModal);
    if (m_modalResult == mrNone) m_modalResult = mrCancel;
    return m_modalResult;
}

void Form::setModalResult(int result)
{
    m_modalResult = result;
    if (result != mrNone && m_loop) close();
}

void Form::setKeyPreview(bool on)
{
    m_keyPreview = on;
}

void Form::setVisible(bool visible)
{
    if (!visible && m_showing) {
        m_hidePending = true;
        return;
    }
    if (!visible) {
        QWidget::setVisible(false);
        return;
    }
    const bool outer = !m_showing;
    QPointer<Form> self(this);
    m_showing = true;
    QWidget::setVisible(true);
    if (!self || !outer) return;
    m_showing = false;
    if (m_hidePending) {
        m_hidePending = false;
        QWidget::setVisible(false);
    }
}

bool Form::formKeyPress(QKeyEvent *)
{
    return false;
}

void Form::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) runHandler(this, [this] { formShow(); });
}

void Form::closeEvent(QCloseEvent *event)
{
    bool accept = true;
    runHandler(this, [&] { accept = formCloseQuery(); });
    if (!accept) {
        if (m_loop) m_modalResult = mrNone;
        event->ignore();
        return;
    }
    runHandler(this, [this] { formClose(); });
    event->accept();
    QWidget::closeEvent(event);
}

bool Form::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Hide && m_loop) m_loop->quit();
    if (event->type() == QEvent::WindowActivate) runHandler(this, [this] { formActivate(); });
    return handled;
}

bool Form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // A key that a control ignores travels up to its parents; only its first delivery counts.
        QWidget *focus = QApplication::focusWidget();
        const bool firstDelivery = widget && (widget == focus || (!focus && widget == this));
        if (firstDelivery && widget->window() == this && isVisible() &&
            isUnclaimedCommandKey(static_cast<QKeyEvent *>(event)))
            return true;
        if (m_keyPreview && firstDelivery && widget->window() == this && isVisible()) {
            bool swallow = false;
            runHandler(this, [&] { swallow = formKeyPress(static_cast<QKeyEvent *>(event)); });
            if (swallow) return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void centreOver(QWidget *window, const QWidget *over)
{
    const QWidget *anchor = over ? over->window() : nullptr;
    if (anchor == window || (anchor && !anchor->isVisible())) anchor = nullptr;
    QScreen *screen = anchor ? anchor->screen() : window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    frame.moveCenter(anchor ? anchor->frameGeometry().center() : area.center());
    frame.moveLeft(
        std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width() + 1)));
    frame.moveTop(
        std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height() + 1)));
    window->move(frame.topLeft());
}

} // namespace ui
