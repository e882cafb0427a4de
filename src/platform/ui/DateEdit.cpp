/*
 * Joins a masked line edit and a drop-down calendar into one date field. The text in the line edit
 * is the only state: date() parses it on each call, while setDate() and a click in the calendar
 * write to it, so dateChanged follows typing, code and calendar alike. The popup is built on first
 * use and then kept.
 */
#include "platform/ui/DateEdit.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace ui {

namespace {

const QString kFormat = QStringLiteral("dd/MM/yyyy");

} // namespace

DateEdit::DateEdit(QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit->setObjectName(QStringLiteral("data"));
    // The mask keeps the slashes in place and lets only digits in, but it does not check the date:
    // 31/02/2024 can be typed, and date() then returns an invalid QDate.
    m_edit->setInputMask(QStringLiteral("99/99/9999;_"));
    m_edit->setMaximumWidth(m_edit->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    m_button->setObjectName(QStringLiteral("calendario"));
    m_button->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    // Without focus of its own, the button leaves the cursor in the line edit when clicked.
    m_button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_edit);
    layout->addWidget(m_button);
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, &DateEdit::dateChanged);
    connect(m_button, &QToolButton::clicked, this, &DateEdit::showCalendar);
}

QDate DateEdit::date() const
{
    return QDate::fromString(m_edit->text(), kFormat);
}

void DateEdit::setDate(const QDate &date)
{
    // An invalid date formats as an empty string, which clears the digits.
    m_edit->setText(date.toString(kFormat));
}

QString DateEdit::text() const
{
    return m_edit->text();
}

bool DateEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
            showCalendar();
            // Returning true keeps the key from the line edit.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DateEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) m_button->setEnabled(isEnabled());
    QWidget::changeEvent(event);
}

void DateEdit::showCalendar()
{
    if (!isEnabled()) return;
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setObjectName(QStringLiteral("calendarioPopup"));
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate &chosen) {
            setDate(chosen);
            m_calendar->hide();
            m_edit->setFocus();
        });
    }
    // With an incomplete or impossible date, the calendar keeps its earlier selection.
    if (date().isValid()) m_calendar->setSelectedDate(date());
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus();
}

} // namespace ui
