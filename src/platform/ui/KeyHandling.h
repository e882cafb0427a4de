#pragma once

#include <functional>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QKeyEvent;

namespace ui {

// Moves the focus to the next control of the window in tab order, skipping controls that are
// disabled, hidden or take no keyboard focus, wrapping from the last to the first. A group of
// exclusive radio buttons counts as one control (its checked button, or its first).
void focusNextControl(QWidget *window);

// The control that Tab or Enter moves to from `from` by the rules above; the parts of a compound
// control (the buttons of a radio group) are passed over. None when no other control can take it.
QWidget *nextControl(QWidget *from);

// Tab and Enter choose their target before the control left runs its exit check. When that check
// shows or enables a control between `from` and the `chosen` target (the meter field that an
// equipment's lookup opens), the focus goes there instead, as the screen's order says. Nothing
// happens when the check moved the focus itself.
void followTabOrder(QWidget *from, QWidget *chosen);

bool isEnterKey(const QKeyEvent *event); // Return or keypad Enter, any modifier

// Controls that keep their own Enter: multi-line text editors and item views (and the cell editors
// inside them).
bool keepsOwnEnter(const QWidget *control);

// Key preview for a window: Enter moves to the next control, except in controls that keep their own
// Enter. The predicate, when given, decides instead: true moves the focus (the key is swallowed),
// false lets the key through. Installs itself when constructed; owned by (and ends with) the window.
class EnterMovesFocus : public QObject
{
    Q_OBJECT
public:
    using Predicate = std::function<bool(QWidget *focused)>;

    explicit EnterMovesFocus(QWidget *window, Predicate predicate = {});
    ~EnterMovesFocus() override;

    void setPredicate(Predicate predicate) { m_predicate = std::move(predicate); }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window; // Not owned: the window owns this filter.
    Predicate m_predicate;
    bool m_enabled = true;
};

} // namespace ui
