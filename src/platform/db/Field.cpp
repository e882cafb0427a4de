/*
 * Reads and writes one column of a query's current record and converts its value to text, number
 * or date. The field stores no value itself: reads go through value() to the query's
 * currentValue(), writes through setValue() to its setCurrentValue(). The conversions deal with
 * null first and then look at the type the value holds, which need not be the one the column
 * declares.
 */
#include "platform/db/Field.h"

#include "platform/db/DayCount.h"
#include "platform/db/Error.h"
#include "platform/db/Format.h"
#include "platform/db/Query.h"
#include "platform/db/Value.h"

#include <cmath>

namespace db {

Field::Field(Query *query, const QString &name) : QObject(query), m_query(query), m_name(name)
{
    setObjectName(name);
}

QVariant Field::value() const
{
    return m_query->currentValue(m_index);
}

QVariant Field::oldValue() const
{
    const int row = m_query->m_current;
    // An inactive query or a position outside its rows gives an invalid QVariant, so
    // originalValue() is asked only for a row in range.
    if (m_query->m_state == Query::State::Inactive || row < 0 || row >= m_query->rowCount()) return {};
    return m_query->originalValue(row, m_index);
}

bool Field::isNull() const
{
    return isNullValue(value());
}

QString Field::asString() const
{
    const QVariant v = value();
    if (isNullValue(v)) return {};
    switch (m_type) {
    case ColumnType::Float:
        return v.typeId() == QMetaType::Double ? floatToText(v.toDouble()) : v.toString();
    case ColumnType::DateTime:
        return dateTimeToText(v.toDateTime());
    case ColumnType::Blob:
    case ColumnType::Memo:
        return v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
    default:
        return v.toString();
    }
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (isNullValue(v)) return 0.0;
    if (v.typeId() == QMetaType::QDateTime) return toDayCount(v.toDateTime());
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = textToFloat(v.toString(), &ok);
        // Text that is no number throws here, while in asDateTime() text that is no date gives an
        // invalid date-time.
        if (!ok)
            throw ConversionError(QStringLiteral("'%1' não é um valor numérico válido.").arg(v.toString()));
        return d;
    }
    return v.toDouble();
}

qint64 Field::asInteger() const
{
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. A date-time is rounded as a day
    // count, so one at 18:00 gives the number of the next day.
    return std::llround(asFloat());
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (isNullValue(v)) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::Double) return fromDayCount(v.toDouble());
    return textToDateTime(v.toString());
}

QString Field::displayText() const
{
    const QVariant v = value();
    if (isNullValue(v)) return {};
    if (!m_displayFormat.isEmpty()) {
        if (m_type == ColumnType::Float && v.typeId() == QMetaType::Double)
            return formatFloat(v.toDouble(), m_displayFormat);
        if (m_type == ColumnType::DateTime) return formatDateTime(v.toDateTime(), m_displayFormat);
    }
    return asString();
}

void Field::setValue(const QVariant &value)
{
    m_query->setCurrentValue(this, value);
}

void Field::setAsString(const QString &text)
{
    setValue(text);
}

void Field::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    // Announces the new format through the query's rowsReset signal, except while its controls are
    // disabled.
    if (!m_query->controlsDisabled()) emit m_query->rowsReset();
}

} // namespace db
