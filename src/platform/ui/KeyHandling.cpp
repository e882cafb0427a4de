#include "platform/ui/KeyHandling.h"

#include "platform/ui/Handlers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

namespace ui {

namespace {

bool canTakeTabFocus(QWidget *w, QWidget *window)
{
    return w->window() == window && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() &&
           w->isEnabled() && w->isVisibleTo(window);
}

QRadioButton *exclusiveRadio(QWidget *w)
{
    auto *radio = qobject_cast<QRadioButton *>(w);
    return radio && radio->autoExclusive() ? radio : nullptr;
}

// The radio button of the same exclusive group that stands for the group in tab order: the checked
// one, or none when no button is checked (then the first one reached takes the focus).
QRadioButton *checkedSibling(QRadioButton *radio)
{
    const auto siblings = radio->parentWidget()->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
    for (QRadioButton *other : siblings)
        if (other->autoExclusive() && other->isChecked()) return other;
    return nullptr;
}

} // namespace

QWidget *nextControl(QWidget *from)
{
    if (!from) return nullptr;
    QWidget *window = from->window();
    QRadioButton *fromRadio = exclusiveRadio(from);
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (from != window && from->isAncestorOf(w)) continue; // a compound control's own parts
        if (!canTakeTabFocus(w, window)) continue;
        if (QRadioButton *radio = exclusiveRadio(w)) {
            if (fromRadio && radio->parentWidget() == fromRadio->parentWidget())
                continue; // still the same group
            QRadioButton *checked = checkedSibling(radio);
            if (checked && checked != radio) continue; // the group is entered at its checked button
        }
        return w;
    }
    return nullptr;
}

void focusNextControl(QWidget *window)
{
    if (!window) return;
    window = window->window();
    QWidget *start = window->focusWidget();
    if (!start || start->window() != window) start = window;
    if (QWidget *next = nextControl(start)) next->setFocus(Qt::TabFocusReason);
}

void followTabOrder(QWidget *from, QWidget *chosen)
{
    if (!from || !chosen || QApplication::focusWidget() != chosen) return;
    QWidget *next = nextControl(from);
    if (!next || next == chosen) return;
    // Only a control that now stands before the chosen one: Tab went forward from `from`.
    for (QWidget *w = from->nextInFocusChain(); w && w != from && w != chosen; w = w->nextInFocusChain())
        if (w == next) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
}

bool isEnterKey(const QKeyEvent *event)
{
    return event && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
}

bool keepsOwnEnter(const QWidget *control)
{
    for (const QWidget *w = control; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(w)) return true;
        if (w == control && (qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w)))
            return true;
    }
    return false;
}

EnterMovesFocus::EnterMovesFocus(QWidget *window, Predicate predicate)
    : QObject(window), m_window(window), m_predicate(std::move(predicate))
{
    // Key preview: the focused control gets the key first, so the filter watches the application and
    // keeps to the keys of its own window.
    qApp->installEventFilter(this);
}

EnterMovesFocus::~EnterMovesFocus()
{
    if (qApp) qApp->removeEventFilter(this);
}

bool EnterMovesFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_enabled) return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!isEnterKey(key)) return false;
    QWidget *focused = QApplication::focusWidget();
    // Only the focused control's own delivery; a key its control passed on to the parents is not ours.
    if (!focused || watched != focused || focused->window() != m_window) return false;
    bool move = false;
    // A form's predicate is form code: what it throws is shown, and the key is spent.
    if (!runHandler(m_window, [&] { move = m_predicate ? m_predicate(focused) : !keepsOwnEnter(focused); }))
        return true;
    if (!move) return false;
    focusNextControl(m_window);
    return true;
}

} // namespace ui
