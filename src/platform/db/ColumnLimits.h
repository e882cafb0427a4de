#pragma once

#include <QString>

namespace db {

class Field;

// What a column can hold, as its declaration tells (the engine's description of a result column):
// a text's length in characters, a number's precision and scale. Zero where nothing is declared.
struct ColumnLimit
{
    int characters = 0;
    int precision = 0;
    int scale = 0;
};

// Digits a number keeps exactly where the column declares no precision: what a double holds.
inline constexpr int kUndeclaredPrecision = 15;

// Characters as the user counts them (code points): a character outside the basic plane is one,
// never two halves.
int characterCount(const QString &text);

// Why a column cannot keep `text` as typed, in one Portuguese sentence naming the field by
// `label`; empty when it can. Refused: more characters than the column holds, a NUL or any other
// control character (line breaks and tabs are kept where `lineBreaks`).
QString textRefusal(const QString &label, const QString &text, int maxCharacters, bool lineBreaks);

// The same for a number typed as text: more whole digits than the precision leaves before the
// decimal separator, or more decimals than the scale. Text that is no number is left to the
// conversion (empty answer).
QString numberRefusal(const QString &label, const QString &typed, int precision, int scale);

// The refusal for what the user typed into a field of a query, by the field's type and limits.
QString typedRefusal(const Field &field, const QString &label, const QString &typed, bool lineBreaks);

} // namespace db
