#pragma once

#include "platform/ui/Messages.h" // the modal result codes

#include <QPointer>
#include <QWidget>

#include <QEventLoop>
class QKeyEvent;

namespace ui {

// A top-level window of the library with the life of a desktop form: shown modally (a nested event
// loop that returns when the form hides, with its modal result) or modelessly, with show, activate and
// close hooks, a close query, and key preview (the form sees every key of its controls first). Alt with
// a letter that no enabled button or menu item takes (its button is disabled) types nothing in a field.
class Form : public QWidget
{
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr);
    ~Form() override;

    // Shows the form application-modal and returns when it hides; the result is modalResult().
    int showModal();
    bool isShownModal() const { return bool(m_loop); }
    int modalResult() const { return m_modalResult; }
    // Setting a result other than mrNone while shown modally closes the form (through the close query).
    void setModalResult(int result);

    bool keyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on);

protected:
    // Hooks of the form's life. Exceptions are routed to the application's handler.
    virtual void formShow() {}
    virtual void formActivate() {}
    virtual bool formCloseQuery() { return true; } // false keeps the form open
    virtual void formClose() {}
    // With key preview on, every key pressed in the form's controls comes here first; return true to
    // swallow it.
    virtual bool formKeyPress(QKeyEvent *event);

    // A hide asked for while the form is being shown (by its show handler, or by an event that a
    // show handler lets through) waits until the show is complete: hidden half-way, the window would
    // stay on screen, modal, with the form believing it hidden.
    void setVisible(bool visible) override;

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QEventLoop> m_loop;
    int m_modalResult = mrNone;
    bool m_keyPreview = false;
    bool m_showing = false;
    bool m_hidePending = false;
};

// Places the top-level `window` centred over the window of `over` (the window it concerns), whole on
// that window's screen; without one (null, hidden, or `window` itself), centred on the screen.
void centreOver(QWidget *window, const QWidget *over);

} // namespace ui
