#include "framework/NumEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace numedit {

namespace {

// More places than a double carries are noise; the old control capped them the same way.
constexpr int MaxDecimals = 18;

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

KeyFilter::State clamped(KeyFilter::State s)
{
    const int length = int(s.text.size());
    s.caret = std::clamp(s.caret, 0, length);
    s.selectionStart = std::clamp(s.selectionStart, 0, length);
    s.selectionLength = std::clamp(s.selectionLength, 0, length - s.selectionStart);
    if (s.selectionLength == 0) s.selectionStart = s.caret;
    return s;
}

void placeCaret(KeyFilter::State &s, int caret)
{
    s.caret = caret;
    s.selectionStart = caret;
    s.selectionLength = 0;
}

void removeSelection(KeyFilter::State &s)
{
    if (s.selectionLength > 0) {
        s.text.remove(s.selectionStart, s.selectionLength);
        placeCaret(s, s.selectionStart);
    }
}

} // namespace

double parseValue(const QString &text, QChar decimalSeparator)
{
    std::string number = "0";
    bool separatorSeen = false;
    bool integerDigits = false; // a nonzero digit before the separator
    for (const QChar c : text) {
        if (isAsciiDigit(c)) {
            number += char(c.unicode());
            if (!separatorSeen && c != u'0') integerDigits = true;
        } else if (c == decimalSeparator && !separatorSeen) {
            number += '.';
            separatorSeen = true;
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    Q_UNUSED(end);
    // Out of range is either hundreds of integer digits (saturate, the caller still gets a number to
    // compare against the range) or a fraction too small to tell from 0.
    if (error == std::errc::result_out_of_range)
        value = integerDigits ? std::numeric_limits<double>::max() : 0.0;
    if (number.size() > 1 && text.startsWith(u'-')) value = -value;
    return value;
}

QString fixedText(double value, int decimals, QChar decimalSeparator)
{
    if (std::isnan(value))
        value = 0;
    else if (std::isinf(value))
        value = std::copysign(std::numeric_limits<double>::max(), value);
    QString text = QString::number(value, 'f', std::clamp(decimals, 0, MaxDecimals));
    // A negative value that rounds to zero is shown as zero, not "-0,00".
    if (text.startsWith(u'-') &&
        std::all_of(text.cbegin() + 1, text.cend(), [](QChar c) { return c == u'0' || c == u'.'; }))
        text.remove(0, 1);
    text.replace(u'.', decimalSeparator);
    return text;
}

QString groupedText(double value, int decimals, QChar decimalSeparator, QChar groupSeparator)
{
    QString text = fixedText(value, decimals, decimalSeparator);
    if (groupSeparator.isNull()) return text;
    const int first = text.startsWith(u'-') ? 1 : 0;
    int end = int(text.indexOf(decimalSeparator, first));
    if (end < 0) end = int(text.size());
    for (int at = end - 3; at > first; at -= 3)
        text.insert(at, groupSeparator);
    return text;
}

KeyFilter::Result KeyFilter::filter(State state, int decimals, QChar decimalSeparator, QChar key)
{
    const QChar D = decimalSeparator;
    State s = clamped(std::move(state));
    const Result refused{s, Outcome::Refused, key};

    // Accept check.
    if (key == u',' || key == u'.') key = D;
    const bool known = isAsciiDigit(key) || key == u'-' || key == D || key == Backspace || key == CtrlC ||
                       key == CtrlV || key == CtrlX;
    if (!known) return refused;
    const double value = parseValue(s.text, D);
    const int position = s.position();
    // Nothing may be typed in front of the sign.
    if (key != u'-' && value < 0 && position == 0 && s.selectionLength == 0) return refused;
    if (key == D && decimals <= 0) return refused;

    const int length = int(s.text.size());
    // An empty text counts as wholly selected: "-" then starts a negative number.
    const bool wholeSelected = s.selectionLength == length;

    // The sign toggles instead of being typed, unless it replaces the whole text.
    if (key == u'-' && !wholeSelected) {
        if (value == 0) return {s, Outcome::Discarded, key};
        const int fromEnd = length - position;
        if (value > 0)
            s.text.prepend(u'-');
        else
            s.text.remove(0, 1);
        placeCaret(s, std::clamp(int(s.text.size()) - fromEnd, 0, int(s.text.size())));
        return {s, Outcome::Discarded, key};
    }

    // A second separator jumps behind the first; a new one keeps at most `decimals` digits after it.
    if (key == D && !wholeSelected) {
        const int at = int(s.text.indexOf(D));
        if (at >= 0) {
            placeCaret(s, at + 1);
            return {s, Outcome::Discarded, key};
        }
        if (position + decimals < length) {
            s.text.truncate(position + decimals);
            placeCaret(s, position);
        }
    }

    // With the decimals full, typing inside them pushes the last one out; at the end it is refused.
    const int at = int(s.text.indexOf(D));
    if (at >= 0 && s.selectionLength == 0 && s.caret > at && s.text.size() - at - 1 >= decimals) {
        if (s.caret < s.text.size())
            s.text.chop(1);
        else if (key != Backspace)
            return refused;
    }
    return {s, Outcome::Passed, key};
}

KeyFilter::Result KeyFilter::press(const State &state, int decimals, QChar decimalSeparator, QChar key,
                                   const QString &clipboard)
{
    Result result = filter(state, decimals, decimalSeparator, key);
    if (result.outcome != Outcome::Passed) return result;
    State &s = result.state;
    if (result.key == Backspace) {
        if (s.selectionLength > 0)
            removeSelection(s);
        else if (s.caret > 0) {
            s.text.remove(s.caret - 1, 1);
            placeCaret(s, s.caret - 1);
        }
    } else if (result.key == CtrlX) {
        removeSelection(s);
    } else if (result.key == CtrlV) {
        if (!clipboard.isEmpty() || s.selectionLength > 0) {
            removeSelection(s);
            s.text.insert(s.caret, clipboard);
            placeCaret(s, s.caret + int(clipboard.size()));
        }
    } else if (result.key != CtrlC) {
        removeSelection(s);
        s.text.insert(s.caret, result.key);
        placeCaret(s, s.caret + 1);
    }
    return result;
}

} // namespace numedit

using numedit::KeyFilter;

namespace {

// The character a key event types, as the filter knows it; a null character for keys that type nothing
// (arrows, Delete, function keys) and for Enter, Escape and Tab, which belong to the edit and the form.
QChar typedCharacter(const QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace) return numedit::Backspace;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    if (ctrl && !alt) {
        if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
            return QChar(event->key() - Qt::Key_A + 1);
        return {};
    }
    if (alt && !ctrl) // menu accelerators; Ctrl+Alt is AltGr and types a character
        return {};
    const QString text = event->text();
    if (text.size() != 1) return {};
    const QChar c = text.at(0);
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return {};
    return c;
}

Qt::Alignment qtAlignment(TNumEdit::TextAlignment alignment)
{
    switch (alignment) {
    case TNumEdit::TextAlignment::Left:
        return Qt::AlignLeft;
    case TNumEdit::TextAlignment::Center:
        return Qt::AlignHCenter;
    case TNumEdit::TextAlignment::Right:
        break;
    }
    return Qt::AlignRight;
}

} // namespace

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent)
{
    QLineEdit::setAlignment(qtAlignment(m_alignment) | Qt::AlignVCenter);
    setText(numedit::fixedText(0, m_decimals, decimalSeparator()));
    connect(this, &QLineEdit::textChanged, this, [this] {
        const double v = value();
        if (v != m_lastValue) {
            m_lastValue = v;
            emit valueChanged(v);
        }
    });
}

QChar TNumEdit::decimalSeparator()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}

QChar TNumEdit::groupSeparator()
{
    const QString group = QLocale().groupSeparator();
    return group.isEmpty() ? QChar() : group.at(0);
}

double TNumEdit::value() const
{
    // A layout shows the control's name as its text; that is no number.
    if (!objectName().isEmpty() && text() == objectName()) return 0;
    return numedit::parseValue(text(), decimalSeparator());
}

void TNumEdit::setValue(double value)
{
    setText(numedit::fixedText(value, m_decimals, decimalSeparator()));
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::setDecimals(int decimals)
{
    m_decimals = std::clamp(decimals, 0, numedit::MaxDecimals);
    setValue(value());
}

void TNumEdit::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    QLineEdit::setAlignment(qtAlignment(alignment) | Qt::AlignVCenter);
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::setShowSeparator(bool show)
{
    if (show == m_showSeparator) return;
    m_showSeparator = show;
    update();
}

QString TNumEdit::formattedText() const
{
    const double v = value();
    return m_showSeparator ? numedit::groupedText(v, m_decimals, decimalSeparator(), groupSeparator())
                           : numedit::fixedText(v, m_decimals, decimalSeparator());
}

void TNumEdit::beep()
{
    QApplication::beep();
}

KeyFilter::State TNumEdit::editState() const
{
    KeyFilter::State s;
    s.text = text();
    s.caret = cursorPosition();
    if (hasSelectedText()) {
        s.selectionStart = selectionStart();
        s.selectionLength = selectionLength();
    } else {
        s.selectionStart = s.caret;
    }
    return s;
}

void TNumEdit::applyState(const KeyFilter::State &state)
{
    if (state == editState()) return;
    if (state.text != text()) {
        // Through the edit rather than setText, so that the change is undoable and reported as an edit.
        selectAll();
        insert(state.text);
    }
    if (state.selectionLength > 0)
        setSelection(state.selectionStart, state.selectionLength);
    else
        setCursorPosition(state.caret);
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // An input method may hand over several characters at once; each goes through the filter.
    if (event->text().size() > 1 && !event->modifiers().testFlag(Qt::ControlModifier)) {
        for (const QChar c : event->text()) {
            QKeyEvent one(QEvent::KeyPress, 0, event->modifiers(), QString(c));
            keyPressEvent(&one);
        }
        event->accept();
        return;
    }
    const QChar key = typedCharacter(event);
    if (key.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }

    const KeyFilter::Result result = KeyFilter::filter(editState(), m_decimals, decimalSeparator(), key);
    switch (result.outcome) {
    case KeyFilter::Outcome::Refused:
        beep();
        event->accept();
        return;
    case KeyFilter::Outcome::Discarded:
        applyState(result.state);
        event->accept();
        return;
    case KeyFilter::Outcome::Passed:
        applyState(result.state);
        if (result.key == key) {
            QLineEdit::keyPressEvent(event);
        } else {
            // "," or "." typed as the user's decimal separator.
            QKeyEvent typed(QEvent::KeyPress, int(result.key.toUpper().unicode()), event->modifiers(),
                            QString(result.key), event->isAutoRepeat());
            QLineEdit::keyPressEvent(&typed);
            event->setAccepted(typed.isAccepted());
        }
        return;
    }
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    // Back from a context menu, another window or a refused exit: still the same edit, leave it alone.
    const bool reentry = m_editing;
    if (!reentry) {
        m_editing = true;
        setText(numedit::fixedText(value(), m_decimals, decimalSeparator()));
    }
    QLineEdit::focusInEvent(event);
    if (!reentry) {
        selectAll();
        // Qt gives the focus before it delivers the click; the click must not undo the selection.
        m_selectAllOnPress = event->reason() == Qt::MouseFocusReason;
    }
    update();
}

bool TNumEdit::inRange(double v) const
{
    return (m_minValue == 0 && m_maxValue == 0) || (m_minValue <= v && v <= m_maxValue);
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (!m_editing || reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    // A hidden or disabled control cannot hold the focus; that leave cannot be refused.
    if (!inRange(value()) && isVisible() && isEnabled()) {
        refuseExit();
        return;
    }
    m_editing = false;
    m_selectAllOnPress = false;
    QLineEdit::focusOutEvent(event);
    update();
    emit exited();
}

void TNumEdit::refuseExit()
{
    // Take the focus back first: the control that was about to get it then never sees it, and a
    // handler that opens a message box returns the focus here when the box closes.
    setFocus(Qt::OtherFocusReason);
    selectAll();
    const bool notified =
        bool(m_onOutOfRange) || isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::outOfRange));
    if (m_onOutOfRange) m_onOutOfRange(this);
    emit outOfRange();
    if (!notified) beep();
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (m_selectAllOnPress) {
        m_selectAllOnPress = false;
        selectAll();
    }
}

void TNumEdit::paintEvent(QPaintEvent *event)
{
    if (m_editing) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

    // The same inner margins as the edit's own text (2 across, 1 down), so nothing moves on entering.
    QRect area =
        style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    area.adjust(2, 1, -2, -1);
    painter.setClipRect(area);
    painter.setFont(font());
    painter.setPen(
        palette().color(QPalette::Text)); // the widget's palette is in the disabled group when disabled
    // Centred vertically as the edit centres its text.
    painter.drawText(area, int(qtAlignment(m_alignment) | Qt::AlignVCenter), formattedText());
}
