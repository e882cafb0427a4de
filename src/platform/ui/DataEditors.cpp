#include "platform/ui/DataEditors.h"

#include "platform/db/ColumnLimits.h"
#include "platform/db/DayCount.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/KeyHandling.h"

#include <algorithm>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace ui {

namespace {

// While an editor writes its content and runs its exit handler, focus moves caused by what that shows
// (a message box taking and giving back the focus) are not the user entering another editor.
int exitDepth = 0;

bool isWindowFocusChange(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

// ---------------------------------------------------------------- DataEditor

DataEditor::DataEditor(QWidget *self) : m_widget(self) {}

DataEditor::~DataEditor()
{
    for (const auto &c : std::as_const(m_connections))
        QObject::disconnect(c);
    if (m_query && m_updateRecordHandler) m_query->removeUpdateRecordHandler(m_updateRecordHandler);
}

DataEditor *DataEditor::of(QWidget *w)
{
    for (; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (auto *editor = dynamic_cast<DataEditor *>(w)) return editor;
    return nullptr;
}

void DataEditor::setDataSource(db::Query *query, const QString &fieldName)
{
    for (const auto &c : std::as_const(m_connections))
        QObject::disconnect(c);
    m_connections.clear();
    if (m_query && m_updateRecordHandler) m_query->removeUpdateRecordHandler(m_updateRecordHandler);
    m_updateRecordHandler = 0;
    m_query = query;
    m_fieldName = fieldName;
    connectQuery();
    reload();
}

db::Field *DataEditor::field() const
{
    if (!m_query || !m_query->isActive() || m_fieldName.isEmpty()) return nullptr;
    return m_query->findField(m_fieldName);
}

bool DataEditor::canModify() const
{
    const db::Field *f = field();
    return f && !f->isReadOnly() && !m_locked;
}

void DataEditor::connectQuery()
{
    if (!m_query) return;
    db::Query *q = m_query;
    // A save that does not move the focus still takes what is typed here.
    m_updateRecordHandler = q->addUpdateRecordHandler([this] { commitPending(); });
    m_connections << QObject::connect(q, &db::Query::activeChanged, m_widget, [this] { reload(); })
                  << QObject::connect(q, &db::Query::rowsReset, m_widget, [this] { reload(); })
                  << QObject::connect(q, &db::Query::currentRowChanged, m_widget, [this] { reload(); })
                  << QObject::connect(q, &db::Query::rowChanged, m_widget,
                                      [this](int row) { onRowChanged(row); })
                  << QObject::connect(q, &db::Query::stateChanged, m_widget, [this] { onStateChanged(); })
                  << QObject::connect(q, &db::Query::fieldChanged, m_widget,
                                      [this](db::Field *changed) {
                                          if (changed &&
                                              changed->name().compare(m_fieldName, Qt::CaseInsensitive) == 0)
                                              reload();
                                      })
                  << QObject::connect(q, &QObject::destroyed, m_widget, [this] {
                         m_connections.clear();
                         m_updateRecordHandler = 0;
                         reload();
                     });
}

void DataEditor::onRowChanged(int row)
{
    // Another field's change leaves what the user is typing here alone.
    if (m_query && row == m_query->currentRow() && !m_pending) reload();
}

void DataEditor::onStateChanged()
{
    if (!m_query) return;
    const db::Query::State state = m_query->state();
    // Back in browse (posted or cancelled) or closed: what was typed is gone with the record buffer.
    if (state == db::Query::State::Browse || state == db::Query::State::Inactive || !m_pending) reload();
}

void DataEditor::reload()
{
    if (m_startingEdit) return;
    m_pending = false;
    ++m_loading;
    showValue(field());
    --m_loading;
    m_accepted = typedText();
    m_acceptedCursor = typingCursor();
}

QString DataEditor::caption() const
{
    if (QWidget *window = m_widget->window()) {
        const auto labels = window->findChildren<QLabel *>();
        for (const QLabel *label : labels) {
            if (label->buddy() != m_widget || label->text().trimmed().isEmpty()) continue;
            QString text = label->text().trimmed();
            text.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(QLatin1Char('&'));
            text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
            while (text.endsWith(QLatin1Char(':')))
                text.chop(1);
            return text.trimmed();
        }
    }
    if (!m_widget->accessibleName().isEmpty()) return m_widget->accessibleName();
    const db::Field *f = field();
    return f ? f->displayLabel() : m_fieldName;
}

QString DataEditor::typingRefusal(const QString &text) const
{
    const db::Field *f = field();
    return f ? db::typedRefusal(*f, caption(), text, allowsLineBreaks()) : QString();
}

void DataEditor::userChanged()
{
    if (m_loading) return;
    if (!canModify()) {
        reload();
        return;
    }
    if (holdsTyping()) {
        // A change that takes a text the column holds beyond it is undone, whole, while the user is
        // still here; a stored text already beyond it (older data) may still be shortened.
        const QString typed = typedText();
        const QString refusal = typingRefusal(typed);
        if (!refusal.isEmpty() && typingRefusal(m_accepted).isEmpty()) {
            ++m_loading;
            restoreTyped(m_accepted, m_acceptedCursor);
            --m_loading;
            runHandler(m_widget, [refusal] { throw db::ConversionError(refusal); });
            return;
        }
        m_accepted = typed;
        m_acceptedCursor = typingCursor();
    }
    m_pending = true;
    db::Query *q = m_query;
    if (q->state() == db::Query::State::Browse) {
        // Like a data-aware control: typing into a browsed record starts editing it. An empty query
        // inserts instead, which must not wipe the first key the user typed.
        m_startingEdit = true;
        runHandler(m_widget, [q] { q->edit(); });
        m_startingEdit = false;
        if (!m_query || (q->state() != db::Query::State::Edit && q->state() != db::Query::State::Insert))
            reload();
    }
}

void DataEditor::commitPending()
{
    if (!m_pending) return;
    db::Field *f = field();
    if (!f) {
        reload();
        return;
    }
    // Nothing the column cannot hold reaches the field: the typing stays for the user to mend.
    if (holdsTyping())
        if (const QString refusal = typingRefusal(typedText()); !refusal.isEmpty())
            throw db::ConversionError(refusal);
    writeValue(*f);
    m_pending = false;
    // Show what the field made of it (formatting, a value it refused to keep as typed).
    reload();
}

void DataEditor::focusEntered()
{
    if (exitDepth == 0) m_entered = true;
}

void DataEditor::focusLeft(Qt::FocusReason reason)
{
    if (isWindowFocusChange(reason) || !m_entered) return;
    m_entered = false;
    // Qt names the control the focus goes to before it tells this one that it lost it. Tab and Enter
    // go to the next control in tab order; any other move is the program's and is left alone.
    const QPointer<QWidget> chosen = QApplication::focusWidget();
    const QPointer<QWidget> self = m_widget;
    const bool byTab = reason == Qt::TabFocusReason && chosen && nextControl(m_widget) == chosen;
    ++exitDepth;
    bool ok = runHandler(m_widget, [this] { commitPending(); });
    if (ok && m_exitHandler) {
        const std::function<void()> handler = m_exitHandler; // it may replace itself
        ok = runHandler(m_widget, handler);
    }
    if (!ok && m_widget->isVisible() && m_widget->isEnabled()) {
        QWidget *target = m_widget->focusProxy() ? m_widget->focusProxy() : m_widget;
        if (auto *group = qobject_cast<QGroupBox *>(m_widget)) {
            // A radio group takes the focus back on its checked button, or its first.
            const auto buttons = group->findChildren<QRadioButton *>();
            for (QRadioButton *b : buttons)
                if (b->isChecked() || target == m_widget) target = b;
        }
        target->setFocus(Qt::OtherFocusReason);
        selectContent();
        m_entered = true;
    }
    --exitDepth;
    if (ok && exitDepth == 0 && byTab && self) followTabOrder(self, chosen);
}

void DataEditor::setReadOnlyLook(bool locked)
{
    m_locked = locked;
    applyReadOnly(locked);
    QPalette palette = m_widget->palette();
    const QPalette standard = QApplication::palette(m_widget);
    palette.setColor(QPalette::Base,
                     locked ? standard.color(QPalette::Button) : standard.color(QPalette::Base));
    m_widget->setPalette(palette);
}

void commitPendingEditors(QWidget *root)
{
    if (!root) return;
    if (DataEditor *self = dynamic_cast<DataEditor *>(root)) self->commitPending();
    const auto children = root->findChildren<QWidget *>();
    for (QWidget *w : children)
        if (auto *editor = dynamic_cast<DataEditor *>(w)) editor->commitPending();
}

void runPendingExit(QWidget *window)
{
    QPointer<QWidget> active = window ? window->window()->focusWidget() : nullptr;
    DataEditor *editor = DataEditor::of(active);
    const std::function<void()> handler = editor ? editor->exitHandler() : nullptr;
    if (editor) editor->setExitHandler(nullptr);
    const auto restore = qScopeGuard([&] {
        if (!active) return;
        if (editor) editor->setExitHandler(handler);
        if (active->isVisible() && active->isEnabled()) active->setFocus(Qt::OtherFocusReason);
    });
    // Written here rather than by the focus leaving, so that a failure reaches the caller.
    if (editor) editor->commitPending();
    if (active) active->clearFocus();
    if (handler) handler();
}

void DataEditor::applyReadOnly(bool readOnly)
{
    if (m_widget->metaObject()->indexOfProperty("readOnly") >= 0) m_widget->setProperty("readOnly", readOnly);
}

// ---------------------------------------------------------------- DBEdit

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent), DataEditor(this)
{
    connect(this, &QLineEdit::textEdited, this, [this] { userChanged(); });
    reload();
}

void DBEdit::focusInEvent(QFocusEvent *event)
{
    focusEntered();
    // Edit text while focused, display text otherwise; before the base class selects it.
    if (!hasPendingChange()) reload();
    QLineEdit::focusInEvent(event);
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    focusLeft(event->reason());
    if (!hasFocus() && !hasPendingChange()) reload();
}

void DBEdit::showValue(const db::Field *field)
{
    // The column's limit counts characters, which the line edit's own limit does not (it counts
    // halves of a character and cuts a paste in silence): the data editor checks it instead.
    setMaxLength(32767);
    const QString shown = !field ? QString() : hasFocus() ? field->asString() : field->displayText();
    if (shown != text()) setText(shown);
}

void DBEdit::writeValue(db::Field &field)
{
    field.setAsString(text());
}

void DBEdit::restoreTyped(const QString &typed, int cursor)
{
    setText(typed);
    setCursorPosition(cursor);
}

// ---------------------------------------------------------------- DBMemo

DBMemo::DBMemo(QWidget *parent) : FocusFollowingEditor(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] { userChanged(); });
    reload();
}

void DBMemo::showValue(const db::Field *field)
{
    const QString text = field ? field->asString() : QString();
    if (text != toPlainText()) setPlainText(text);
}

void DBMemo::writeValue(db::Field &field)
{
    field.setAsString(toPlainText());
}

namespace {

void restorePlainText(QPlainTextEdit *edit, const QString &typed, int cursor)
{
    const QSignalBlocker blocker(edit);
    edit->setPlainText(typed);
    QTextCursor position = edit->textCursor();
    position.setPosition(std::clamp(cursor, 0, int(typed.size())));
    edit->setTextCursor(position);
}

} // namespace

void DBMemo::restoreTyped(const QString &typed, int cursor)
{
    restorePlainText(this, typed, cursor);
}

void limitTyping(QPlainTextEdit *edit, std::function<QString(const QString &)> refusal)
{
    struct Accepted
    {
        QString text;
        int cursor = 0;
    };
    auto accepted = std::make_shared<Accepted>(Accepted{edit->toPlainText(), 0});
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, refusal, accepted] {
        const QString typed = edit->toPlainText();
        const QString refused = refusal(typed);
        if (!refused.isEmpty() && refusal(accepted->text).isEmpty()) {
            restorePlainText(edit, accepted->text, accepted->cursor);
            runHandler(edit, [refused] { throw db::ConversionError(refused); });
            return;
        }
        accepted->text = typed;
        accepted->cursor = edit->textCursor().position();
    });
}

// ---------------------------------------------------------------- DBRadioGroup

DBRadioGroup::DBRadioGroup(QWidget *parent) : QGroupBox(parent), DataEditor(this)
{
    new QVBoxLayout(this);
}

void DBRadioGroup::setItems(const QStringList &captions, const QStringList &values)
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_values = values;
    for (int i = m_values.size(); i < captions.size(); ++i)
        m_values << captions[i];
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions[i], this);
        b->setObjectName(objectName() + QStringLiteral("_%1").arg(i));
        b->installEventFilter(this);
        // The user's click only: a programmatic check while showing the field is not a change.
        connect(b, &QAbstractButton::clicked, this, [this, i] { buttonClicked(i); });
        layout()->addWidget(b);
        m_buttons << b;
    }
    reload();
}

QStringList DBRadioGroup::captions() const
{
    QStringList result;
    for (const QRadioButton *b : m_buttons)
        result << b->text();
    return result;
}

int DBRadioGroup::itemIndex() const
{
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->isChecked()) return i;
    return -1;
}

void DBRadioGroup::setCaptions(const QStringList &captions)
{
    for (int i = 0; i < std::min(int(captions.size()), int(m_buttons.size())); ++i)
        m_buttons[i]->setText(captions[i]);
}

QRadioButton *DBRadioGroup::button(int index) const
{
    return m_buttons.value(index);
}

void DBRadioGroup::buttonClicked(int index)
{
    if (isLoading() || index == m_shown) return;
    userChanged();
    if (!hasPendingChange()) {
        reload(); // refused: read-only, or the record could not be edited
        return;
    }
    runHandler(this, [this] { commitPending(); });
    if (hasPendingChange()) reload();
}

bool DBRadioGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        focusEntered();
    } else if (event->type() == QEvent::FocusOut) {
        // Moving between the group's own buttons is not leaving it. Qt names the new focus widget
        // before it tells the old one.
        QWidget *now = QApplication::focusWidget();
        if (!now || !isAncestorOf(now)) focusLeft(static_cast<QFocusEvent *>(event)->reason());
    }
    return QGroupBox::eventFilter(watched, event);
}

void DBRadioGroup::showValue(const db::Field *field)
{
    m_shown = -1;
    if (field && !field->isNull()) m_shown = int(m_values.indexOf(field->asString()));
    for (int i = 0; i < m_buttons.size(); ++i) {
        // Exclusivity would keep one button checked; showing "none" needs it off for a moment.
        m_buttons[i]->setAutoExclusive(false);
        m_buttons[i]->setChecked(i == m_shown);
        m_buttons[i]->setAutoExclusive(true);
    }
}

void DBRadioGroup::writeValue(db::Field &field)
{
    const int index = itemIndex();
    field.setAsString(index >= 0 ? m_values.value(index) : QString());
}

// ---------------------------------------------------------------- DBDateTimeEdit

DBDateTimeEdit::DBDateTimeEdit(QWidget *parent) : QDateTimeEdit(parent), DataEditor(this)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { userChanged(); });
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] { userChanged(); });
    reload();
}

bool DBDateTimeEdit::isNull() const
{
    return dateTime() == minimumDateTime();
}

QString DBDateTimeEdit::textFromDateTime(const QDateTime &dateTime) const
{
    // The lowest date stands for null and shows nothing.
    return dateTime == minimumDateTime() ? QString() : QDateTimeEdit::textFromDateTime(dateTime);
}

QValidator::State DBDateTimeEdit::validate(QString &input, int &pos) const
{
    if (input.trimmed().isEmpty()) return QValidator::Acceptable;
    return QDateTimeEdit::validate(input, pos);
}

void DBDateTimeEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    if (typed.size() == 1 && !isReadOnly()) {
        QLineEdit *edit = lineEdit();
        const QChar c = typed.front();
        if (c.isDigit() && edit->text().isEmpty()) {
            // An empty box has no sections to type into.
            setDateTime(QDateTime(db::ServerClock::now().date(), QTime(0, 0)));
            setSelectedSection(sectionAt(0));
        } else if (!c.isLetterOrNumber()) {
            const int pos = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
            if (pos > 0 && edit->text().at(pos - 1) == c) {
                event->accept();
                return; // the previous section was complete and the editor already moved past it
            }
        }
    }
    QDateTimeEdit::keyPressEvent(event);
}

bool DBDateTimeEdit::focusNextPrevChild(bool next)
{
    // Skip the date-time edit's section stepping: Tab goes to the next field.
    return QWidget::focusNextPrevChild(next);
}

void DBDateTimeEdit::focusInEvent(QFocusEvent *event)
{
    // An empty box has no section for the date-time edit to select.
    if (lineEdit()->text().isEmpty())
        QAbstractSpinBox::focusInEvent(event);
    else
        QDateTimeEdit::focusInEvent(event);
    focusEntered();
}

void DBDateTimeEdit::focusOutEvent(QFocusEvent *event)
{
    // Write before the base class settles the text, so an emptied box still reads as empty.
    focusLeft(event->reason());
    QDateTimeEdit::focusOutEvent(event);
}

void DBDateTimeEdit::showValue(const db::Field *field)
{
    const QDateTime value = field ? field->asDateTime() : QDateTime();
    setDateTime(value.isValid() ? value : minimumDateTime());
}

void DBDateTimeEdit::writeValue(db::Field &field)
{
    const QString typed = lineEdit()->text().trimmed();
    if (typed.isEmpty()) {
        field.clear();
        return;
    }
    const QDateTime value = QDateTime::fromString(typed, displayFormat());
    if (!value.isValid()) throw db::ConversionError(QStringLiteral("'%1' não é uma data válida.").arg(typed));
    field.setAsDateTime(value);
}

// ---------------------------------------------------------------- DBLabel

DBLabel::DBLabel(QWidget *parent) : QLabel(parent), DataEditor(this)
{
    reload();
}

void DBLabel::showValue(const db::Field *field)
{
    setText(field ? field->displayText() : QString());
}

} // namespace ui
