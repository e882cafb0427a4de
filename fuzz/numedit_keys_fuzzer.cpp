// Drives the numeric edit's key filter with arbitrary sequences of keys, caret moves, selections and
// settings, and checks after every step what the filter promises:
//  - it never crashes and keeps the caret and the selection inside the text;
//  - the sign toggles the value and keeps the caret's distance from the end (for text not pasted);
//  - a refused key leaves the edit exactly as it was;
//  - the text always reads back as a finite number;
//  - a key never leaves more characters after the decimal separator than Decimals, unless there were
//    already more before the key. Only a paste is exempt: pasted text is not filtered.
//  - the same for digits, as long as the text was typed under the current separator: the filter counts
//    characters, so a foreign character after the separator (pasted, or a separator of the settings
//    before a change) can be pushed out in favour of one more digit.
// Built with libFuzzer by fuzz/CMakeLists.txt; replayed on fixed inputs by numedit_keys_replay.

#include "framework/NumEdit.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using numedit::KeyFilter;

namespace {

// The characters the filter knows, then some it must refuse (letters, space, Ctrl+A, Ctrl+Z, Delete,
// an accented letter, the Arabic decimal separator).
constexpr char16_t Keys[] = {u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u'-', u',', u'.',
                             0x08, 0x03, 0x16, 0x18, u'a', u' ', u'+', u'e', 0x01, 0x1a, 0x7f, 0xe9, 0x66b};
constexpr int KeyCount = int(sizeof(Keys) / sizeof(Keys[0]));

class Input
{
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool atEnd() const { return m_size == 0; }
    uint8_t next()
    {
        if (m_size == 0) return 0;
        --m_size;
        return *m_data++;
    }
    double nextDouble()
    {
        uint8_t bytes[sizeof(double)] = {};
        for (uint8_t &b : bytes)
            b = next();
        double value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
};

QByteArray describe(const KeyFilter::State &s)
{
    return QStringLiteral("'%1' caret %2 selection %3+%4")
        .arg(s.text)
        .arg(s.caret)
        .arg(s.selectionStart)
        .arg(s.selectionLength)
        .toUtf8();
}

[[noreturn]] void fail(const char *what, const KeyFilter::State &before, QChar key,
                       const KeyFilter::State &after)
{
    std::fprintf(stderr, "numedit key filter: %s\n  before %s\n  key U+%04X\n  after  %s\n", what,
                 describe(before).constData(), unsigned(key.unicode()), describe(after).constData());
    std::abort();
}

// Characters after the first separator, and how many of them are digits; -1 without a separator.
int charsAfter(const QString &text, QChar separator)
{
    const qsizetype at = text.indexOf(separator);
    return at < 0 ? -1 : int(text.size() - at - 1);
}

int digitsAfter(const QString &text, QChar separator)
{
    const qsizetype at = text.indexOf(separator);
    if (at < 0) return -1;
    int digits = 0;
    for (qsizetype i = at + 1; i < text.size(); ++i)
        digits += text.at(i) >= u'0' && text.at(i) <= u'9';
    return digits;
}

bool consistent(const KeyFilter::State &s)
{
    const int length = int(s.text.size());
    return s.caret >= 0 && s.caret <= length && s.selectionStart >= 0 && s.selectionLength >= 0 &&
           s.selectionStart + s.selectionLength <= length;
}

// The text as the widget writes it for a value, and the painted form, must read back alike.
void checkWritten(double value, int decimals, QChar separator)
{
    const QChar group = separator == u',' ? QChar(u'.') : QChar(u',');
    const QString fixed = numedit::fixedText(value, decimals, separator);
    const double read = numedit::parseValue(fixed, separator);
    const KeyFilter::State shown{fixed, 0, 0, 0};
    if (!std::isfinite(read)) fail("written value does not read back as a number", shown, QChar(), shown);
    // Below a billion a double has digits to spare for four places; above, rounding may drift by one.
    if (std::abs(read) < 1e9 && numedit::fixedText(read, decimals, separator) != fixed)
        fail("written value changes when written again", shown, QChar(), shown);
    if (numedit::parseValue(numedit::groupedText(value, decimals, separator, group), separator) != read)
        fail("grouped text reads differently", shown, QChar(), shown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in(data, size);
    int decimals = 2;
    QChar separator = u',';
    // As the widget starts when entered: zero in fixed notation, wholly selected.
    KeyFilter::State state;
    state.text = numedit::fixedText(0, decimals, separator);
    state.caret = int(state.text.size());
    state.selectionLength = int(state.text.size());
    QString clipboard;
    bool foreign = false; // the text holds pasted text or an old separator

    while (!in.atEnd()) {
        const uint8_t op = in.next();
        const int length = int(state.text.size());
        switch (op % 16) {
        case 10: // caret move
            state.caret = in.next() % (length + 1);
            state.selectionStart = state.caret;
            state.selectionLength = 0;
            continue;
        case 11: { // selection, with the caret at either end
            state.selectionStart = in.next() % (length + 1);
            state.selectionLength = in.next() % (length - state.selectionStart + 1);
            state.caret = (op & 0x80) ? state.selectionStart : state.selectionStart + state.selectionLength;
            continue;
        }
        case 12: // select all
            state.selectionStart = 0;
            state.selectionLength = length;
            state.caret = length;
            continue;
        case 13: // Decimals changed: the widget rewrites the text from the value
            decimals = in.next() % 5;
            state = {numedit::fixedText(numedit::parseValue(state.text, separator), decimals, separator), 0,
                     0, 0};
            checkWritten(numedit::parseValue(state.text, separator), decimals, separator);
            foreign = false;
            continue;
        case 14: // the user's settings changed while editing: the text keeps its old separator
            separator = separator == u',' ? QChar(u'.') : QChar(u',');
            foreign = true;
            continue;
        case 15: { // Value written
            const double value = in.nextDouble();
            checkWritten(value, decimals, separator);
            state = {numedit::fixedText(value, decimals, separator), 0, 0, 0};
            foreign = false;
            continue;
        }
        default:
            break;
        }

        const QChar key = QChar(Keys[in.next() % KeyCount]);
        const KeyFilter::State before = state;
        const KeyFilter::Result result = KeyFilter::press(before, decimals, separator, key, clipboard);
        const KeyFilter::State &after = result.state;

        if (!consistent(after)) fail("caret or selection outside the text", before, key, after);
        if (result.outcome == KeyFilter::Outcome::Refused && after != before)
            fail("refused key changed the edit", before, key, after);
        if (!std::isfinite(numedit::parseValue(after.text, separator)))
            fail("text does not read as a finite number", before, key, after);

        const QChar typed = result.key;
        const bool pastes =
            typed == numedit::CtrlV && !clipboard.isEmpty() && result.outcome == KeyFilter::Outcome::Passed;
        if (!pastes) {
            const int limit = std::max(decimals, charsAfter(before.text, separator));
            if (charsAfter(after.text, separator) > limit)
                fail("more characters after the separator than Decimals", before, key, after);
        }
        foreign = foreign || pastes;
        if (!foreign && digitsAfter(after.text, separator) > decimals &&
            digitsAfter(before.text, separator) <= decimals)
            fail("more digits after the separator than Decimals", before, key, after);

        // The sign is only ever the first character of typed text; pasted text may hold several.
        if (typed == u'-' && result.outcome == KeyFilter::Outcome::Discarded && !foreign) {
            const double was = numedit::parseValue(before.text, separator);
            if (numedit::parseValue(after.text, separator) != -was && was != 0)
                fail("the sign did not toggle", before, key, after);
            if (was != 0 &&
                after.text.size() - after.caret !=
                    std::min<qsizetype>(before.text.size() - before.position(), after.text.size()))
                fail("the caret moved against the end of the text", before, key, after);
        }

        if ((typed == numedit::CtrlC || typed == numedit::CtrlX) &&
            result.outcome == KeyFilter::Outcome::Passed && before.selectionLength > 0)
            clipboard = before.text.mid(before.selectionStart, before.selectionLength);
        state = after;
    }
    return 0;
}
