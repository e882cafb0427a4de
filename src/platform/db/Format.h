#pragma once

#include <QDateTime>
#include <QString>

namespace db {

// The process-wide formatting settings that turn dates and numbers into text and back when no
// explicit format is given. Separators follow the user's locale unless set.
struct FormatSettings
{
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QChar decimalSeparator;  // null: from the locale
    QChar thousandSeparator; // null: from the locale

    QChar decimal() const;
    QChar thousands() const;

    static FormatSettings &global();
};

// Number masks as the forms write them: "#,###,##0.0", "0000", "#,000;-#,000", "Total:,0".
// Sections by ';' (positive;negative;zero), 0 a required digit, # an optional one, '.' the decimal
// point, ',' thousands grouping, quoted or other characters literal.
QString formatFloat(double value, const QString &mask,
                    const FormatSettings &settings = FormatSettings::global());
// Date masks: d dd m mm yy yyyy h hh n nn s ss z zzz, '/' and ':' literal, quoted text literal.
QString formatDateTime(const QDateTime &value, const QString &mask,
                       const FormatSettings &settings = FormatSettings::global());
// Plain texts without a mask: numbers with the decimal separator and no grouping (integral values
// without decimals); date-times as short date plus time, the time left out at midnight.
QString floatToText(double value, const FormatSettings &settings = FormatSettings::global());
QString dateTimeToText(const QDateTime &value, const FormatSettings &settings = FormatSettings::global());
// dateTimeToText(fromDayCount(days)), without building the local date-time where it need not.
QString dayCountToText(double days, const FormatSettings &settings = FormatSettings::global());
// Reads a number typed with the decimal separator (a dot is accepted too); ok false when it is none.
double textToFloat(const QString &text, bool *ok, const FormatSettings &settings = FormatSettings::global());
// Reads a date in the short date format, optionally followed by a time.
QDateTime textToDateTime(const QString &text, const FormatSettings &settings = FormatSettings::global());

} // namespace db
