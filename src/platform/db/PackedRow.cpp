/*
 * Packs a row's values into one byte block and converts them back on demand. The builder fills a
 * reusable buffer in column order and finish() copies it into a row; from then on the readers find
 * a value through cell(), which turns a column number into a tag, a pointer and a length.
 * Conversion depends on two things, the tag stored with the value and the column type the caller
 * passes, so the same bytes can be read as a number, a text or a date.
 */
#include "platform/db/PackedRow.h"

#include "platform/db/DayCount.h"
#include "platform/db/Format.h"

#include <cstring>

namespace db {

namespace {
constexpr int kHeader = int(sizeof(quint32));

quint32 readWord(const char *p)
{
    quint32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void writeWord(char *p, quint32 v)
{
    std::memcpy(p, &v, sizeof v);
}

// The engine's own text of a number, for a number read into a text column.
QString numberText(PackedRow::Tag tag, const char *p)
{
    // The bytes are copied out because a number follows its one-byte tag and so need not be
    // aligned for a direct read.
    if (tag == PackedRow::Integer) {
        qint64 i;
        std::memcpy(&i, p, sizeof i);
        return QString::number(i);
    }
    double d;
    std::memcpy(&d, p, sizeof d);
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3". The decimal point is
    // a dot here whatever the locale, unlike floatToText().
    return QString::number(d, 'g', 15);
}

double numberOf(PackedRow::Tag tag, const char *p)
{
    if (tag == PackedRow::Integer) {
        qint64 i;
        std::memcpy(&i, p, sizeof i);
        // Integers beyond 2^53 in magnitude can lose their last digits here.
        return double(i);
    }
    double d;
    std::memcpy(&d, p, sizeof d);
    return d;
}
} // namespace

int PackedRow::count() const
{
    return m_data.isNull() ? 0 : int(readWord(m_data.constData()));
}

PackedRow::Cell PackedRow::cell(int column) const
{
    const int columns = count();
    // A column outside the row reads as Null, so the public readers need no range check of their
    // own.
    if (column < 0 || column >= columns) return {};
    const char *offsets = m_data.constData() + kHeader;
    const char *payload = offsets + (columns + 1) * kHeader;
    // Offsets count from the payload start and include the tag byte. An integer followed by the
    // text "ab" has offsets 0, 9, 12: column 1 has its tag at 9, its data at 10 and 12 - 9 - 1 = 2
    // bytes.
    const quint32 from = readWord(offsets + column * kHeader);
    const quint32 to = readWord(offsets + (column + 1) * kHeader);
    return {Tag(payload[from]), payload + from + 1, int(to - from) - 1};
}

PackedRow::Tag PackedRow::tag(int column) const
{
    return cell(column).tag;
}

int PackedRow::textBytes(int column) const
{
    const Cell c = cell(column);
    return c.tag == Text ? c.bytes : 0;
}

QVariant PackedRow::value(int column, ColumnType type) const
{
    const Cell c = cell(column);
    switch (c.tag) {
    case Null:
        return {};
    case Integer:
    case Real:
        if (type == ColumnType::DateTime) return fromDayCount(numberOf(c.tag, c.data));
        if (type == ColumnType::String || type == ColumnType::Memo) return numberText(c.tag, c.data);
        // An integer leaves as a double too, so a number column holds one C++ type whichever way
        // the engine stored the value.
        return numberOf(c.tag, c.data);
    case Text: {
        const QString text = QString::fromUtf8(c.data, c.bytes);
        // Only a dot is read as the decimal point here. Text that is no number is returned
        // unchanged instead of becoming null or zero.
        if (type == ColumnType::Float) {
            bool ok = false;
            const double d = text.toDouble(&ok);
            return ok ? QVariant(d) : QVariant(text);
        }
        return text;
    }
    case Bytes:
        return QByteArray(c.data, c.bytes);
    }
    return {};
}

QString PackedRow::text(int column, ColumnType type) const
{
    const Cell c = cell(column);
    if (c.tag == Null) return {};
    // Text in a number column is left to the last line, since "1.5" must first become a number to
    // be shown with the user's decimal separator.
    if (c.tag == Bytes || (c.tag == Text && type != ColumnType::Float))
        return QString::fromUtf8(c.data, c.bytes);
    if (c.tag == Integer || c.tag == Real) {
        switch (type) {
        case ColumnType::Float:
            return floatToText(numberOf(c.tag, c.data));
        case ColumnType::DateTime:
            return dayCountToText(numberOf(c.tag, c.data));
        case ColumnType::String:
        case ColumnType::Memo:
            return numberText(c.tag, c.data);
        default:
            break;
        }
    }
    return plainText(value(column, type), type);
}

QString plainText(const QVariant &value, ColumnType type)
{
    if (!value.isValid() || value.isNull()) return {};
    switch (type) {
    case ColumnType::Float:
        // A value that is not a double in a number column is text that did not read as a number,
        // and is shown as it stands.
        return value.typeId() == QMetaType::Double ? floatToText(value.toDouble()) : value.toString();
    case ColumnType::DateTime:
        return value.typeId() == QMetaType::QDateTime ? dateTimeToText(value.toDateTime()) : value.toString();
    case ColumnType::Blob:
    case ColumnType::Memo:
        return value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray())
                                                       : value.toString();
    default:
        return value.toString();
    }
}

QVector<QVariant> PackedRow::values(const QVector<ColumnType> &types) const
{
    const int n = count();
    QVector<QVariant> result(n);
    for (int c = 0; c < n; ++c)
        result[c] = value(c, types.value(c));
    return result;
}

void PackedRow::Builder::start(int columns)
{
    m_columns = columns;
    m_next = 0;
    // Room for the count and columns + 1 offsets: two columns take 16 bytes. The resize drops the
    // previous row's payload, but later offsets may still hold that row's numbers until add()
    // overwrites them.
    m_data.resize(size_t(kHeader * (columns + 2)));
    writeWord(m_data.data(), quint32(columns));
    writeWord(m_data.data() + kHeader, 0);
}

void PackedRow::Builder::add(Tag tag, const char *payload, int bytes)
{
    // Appended, not resized and then written: a list's rows are packed value by value.
    m_data.push_back(tag);
    m_data.insert(m_data.end(), payload, payload + bytes);
    // Advanced first, because a value's end is stored in the slot after its start. The first value
    // writes word 2 of the block, which is also where the second value begins. The table has room
    // for m_columns values, so no more may be added before the next start().
    ++m_next;
    const int payloadStart = kHeader * (m_columns + 2);
    writeWord(m_data.data() + kHeader * (m_next + 1), quint32(int(m_data.size()) - payloadStart));
}

void PackedRow::Builder::addNull()
{
    add(Null, nullptr, 0);
}

void PackedRow::Builder::addInteger(qint64 value)
{
    add(Integer, reinterpret_cast<const char *>(&value), sizeof value);
}

void PackedRow::Builder::addReal(double value)
{
    add(Real, reinterpret_cast<const char *>(&value), sizeof value);
}

void PackedRow::Builder::addText(const char *utf8, int bytes)
{
    add(Text, utf8, bytes);
}

void PackedRow::Builder::addBytes(const char *data, int bytes)
{
    add(Bytes, data, bytes);
}

PackedRow PackedRow::Builder::finish()
{
    // Columns not supplied become nulls, which also replaces any offset left from the row before.
    while (m_next < m_columns)
        addNull();
    PackedRow row;
    // The copy leaves the builder's buffer free for the next start(). Even a row of no columns has
    // 8 bytes, so isNull() is true only for a row that was never built.
    row.m_data = QByteArray(m_data.data(), qsizetype(m_data.size()));
    return row;
}

} // namespace db
