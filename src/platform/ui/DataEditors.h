#pragma once

#include "platform/db/Query.h"

#include <functional>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>

class QRadioButton;

namespace ui {

// What every data-aware editor shares: the binding to a field of a query, the pending user change,
// writing back on leaving and the exit handler.
//
// The editor shows the field of the query's current row and follows the query (row moves, changes,
// open and close, state). Changing the content while the record is browsed puts the query into edit
// state; leaving the editor writes the content into the field and then runs the exit handler. When
// either fails the error is shown (db::Abort silently) and the focus returns to the editor.
class DataEditor
{
public:
    virtual ~DataEditor();
    DataEditor(const DataEditor &) = delete;
    DataEditor &operator=(const DataEditor &) = delete;

    void setDataSource(db::Query *query, const QString &fieldName);
    db::Query *dataSource() const { return m_query; }
    QString dataField() const { return m_fieldName; }
    db::Field *field() const; // null while the query is closed or has no such field

    // Writes a pending change into the field; throws what the field throws (a conversion error).
    void commitPending();
    bool hasPendingChange() const { return m_pending; }

    // Runs after the editor wrote its content on leaving. Callers detach it and put it back: a form
    // that must validate before saving runs the pending exit handler itself.
    std::function<void()> exitHandler() const { return m_exitHandler; }
    void setExitHandler(std::function<void()> handler) { m_exitHandler = std::move(handler); }

    // Locked: read-only, with the button-face colour. Otherwise editable, with the window colour.
    void setReadOnlyLook(bool locked);
    bool readOnlyLook() const { return m_locked; }

    QWidget *editorWidget() const { return m_widget; }
    // The field's name as the user reads it: the label that names this editor (its buddy), else
    // the editor's accessible name, else the field's display label.
    QString caption() const;
    // The data editor that `w` is or belongs to (a radio button of a radio group), or null.
    static DataEditor *of(QWidget *w);

protected:
    explicit DataEditor(QWidget *self);

    // Shows the field's value (field may be null: show nothing).
    virtual void showValue(const db::Field *field) = 0;
    virtual void writeValue(db::Field &field) = 0;
    // By default sets the widget's readOnly property, where it has one.
    virtual void applyReadOnly(bool readOnly);
    virtual void selectContent() {}
    // What the user typed, as a text input holds it; editors without one have no typing to check.
    virtual bool holdsTyping() const { return false; }
    virtual QString typedText() const { return {}; }
    // Puts back a text the column can hold, the cursor at `cursor`.
    virtual void restoreTyped(const QString &, int) {}
    virtual int typingCursor() const { return 0; }
    virtual bool allowsLineBreaks() const { return false; }

    // Called by the editor when the user changed its content.
    void userChanged();
    void focusEntered();
    void focusLeft(Qt::FocusReason reason);
    // Shows the field again, forgetting a pending change.
    void reload();
    bool isLoading() const { return m_loading > 0; }
    bool canModify() const;

private:
    void connectQuery();
    void onRowChanged(int row);
    void onStateChanged();
    // Why the field's column cannot hold `text`; empty when it can.
    QString typingRefusal(const QString &text) const;

    QWidget *m_widget; // Not owned: this is the widget.
    QPointer<db::Query> m_query;
    QString m_fieldName;
    QList<QMetaObject::Connection> m_connections;
    quint64 m_updateRecordHandler = 0;
    std::function<void()> m_exitHandler;
    bool m_pending = false;
    bool m_locked = false;
    bool m_entered = false;
    bool m_startingEdit = false;
    int m_loading = 0;
    // The last typing the column can hold, and where the cursor stood: a change that goes beyond
    // the column (a key, a paste) is undone to it, never cut.
    QString m_accepted;
    int m_acceptedCursor = 0;
};

// Writes the pending change of every data editor inside `root` (the templates call it before saving).
void commitPendingEditors(QWidget *root);

// Finishes the field that has the window's focus before a save: its data editor writes what is typed,
// the focus leaves it (so other controls finish too), then its exit handler runs, detached meanwhile so
// that it runs once. Whatever the write or the handler throws reaches the caller, which stops its save.
// The focus goes back to the control in any case.
void runPendingExit(QWidget *window);

// A data editor on a Qt input that handles the focus first: the editor is entered and left after it.
template <class Input> class FocusFollowingEditor : public Input, public DataEditor
{
protected:
    explicit FocusFollowingEditor(QWidget *parent) : Input(parent), DataEditor(this) {}

    void focusInEvent(QFocusEvent *event) override
    {
        Input::focusInEvent(event);
        focusEntered();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        Input::focusOutEvent(event);
        focusLeft(event->reason());
    }
};

class DBEdit : public QLineEdit, public DataEditor
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showValue(const db::Field *field) override;
    void writeValue(db::Field &field) override;
    void selectContent() override { selectAll(); }
    bool holdsTyping() const override { return true; }
    QString typedText() const override { return text(); }
    void restoreTyped(const QString &typed, int cursor) override;
    int typingCursor() const override { return cursorPosition(); }
};

class DBMemo : public FocusFollowingEditor<QPlainTextEdit>
{
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);

protected:
    void showValue(const db::Field *field) override;
    void writeValue(db::Field &field) override;
    bool holdsTyping() const override { return true; }
    QString typedText() const override { return toPlainText(); }
    void restoreTyped(const QString &typed, int cursor) override;
    int typingCursor() const override { return textCursor().position(); }
    bool allowsLineBreaks() const override { return true; }
};

// Keeps a plain text input that is bound to no field to what `refusal` accepts: a change it
// refuses (a key, a paste) is undone, never cut, and its sentence goes the error route.
void limitTyping(QPlainTextEdit *edit, std::function<QString(const QString &)> refusal);

// A group of exclusive radio buttons; the checked button's value is the field's value. A choice has no
// half-typed state, so a click writes the field at once; the exit handler runs when the focus leaves
// the group.
class DBRadioGroup : public QGroupBox, public DataEditor
{
    Q_OBJECT
public:
    explicit DBRadioGroup(QWidget *parent = nullptr);

    // One button per caption. Without values the captions are the values.
    void setItems(const QStringList &captions, const QStringList &values = {});
    QStringList captions() const;
    void setCaptions(const QStringList &captions); // the same buttons in another language
    QStringList values() const { return m_values; }
    int itemIndex() const; // the checked button, -1 for none
    QRadioButton *button(int index) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showValue(const db::Field *field) override;
    void writeValue(db::Field &field) override;

private:
    void buttonClicked(int index);

    QList<QRadioButton *> m_buttons;
    QStringList m_values;
    int m_shown = -1; // the index the field holds
};

// Date and time as dd/MM/yyyy HH:mm:ss, typed as digits section by section (a typed separator where the
// editor already moved on is skipped); Tab leaves the editor as it leaves any other field. A null field shows
// an empty box; a digit typed there starts from today at midnight; emptying the box writes null.
class DBDateTimeEdit : public QDateTimeEdit, public DataEditor
{
    Q_OBJECT
public:
    explicit DBDateTimeEdit(QWidget *parent = nullptr);

    bool isNull() const;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    QString textFromDateTime(const QDateTime &dateTime) const override;
    QValidator::State validate(QString &input, int &pos) const override;
    void showValue(const db::Field *field) override;
    void writeValue(db::Field &field) override;
    void selectContent() override { selectAll(); }
};

// Shows the field's display text; never edits.
class DBLabel : public QLabel, public DataEditor
{
    Q_OBJECT
public:
    explicit DBLabel(QWidget *parent = nullptr);

protected:
    void showValue(const db::Field *field) override;
    void writeValue(db::Field &) override {}
};

} // namespace ui
