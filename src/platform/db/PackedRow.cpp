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
    if (tag == PackedRow::Integer) {
        qint64 i;
        std::memcpy(&i, p, sizeof i);
        return QString::number(i);
    }
    double d;
    std::memcpy(&d, p, sizeof d);
    return QString::number(d, 'g', 15);
}

double numberOf(PackedRow::Tag tag, const char *p)
{
    if (tag == PackedRow::Integer) {
        qint64 i;
        std::memcpy(&i, p, sizeof i);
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

const char *PackedRow::entry(int column, int *bytes) const
{
    if (column < 0 || column >= count()) {
        *bytes = 0;
        return nullptr;
    }
    const char *base = m_data.constData();
    const int columns = count();
    const char *offsets = base + kHeader;
    const char *payload = offsets + (columns + 1) * kHeader;
    const quint32 from = readWord(offsets + column * kHeader);
    const quint32 to = readWord(offsets + (column + 1) * kHeader);
    *bytes = int(to - from) - 1;
    return payload + from;
}

PackedRow::Tag PackedRow::tag(int column) const
{
    int bytes;
    const char *p = entry(column, &bytes);
    return p ? Tag(*p) : Null;
}

int PackedRow::textBytes(int column) const
{
    int bytes;
    const char *p = entry(column, &bytes);
    return p && *p == Text ? bytes : 0;
}

QVariant PackedRow::value(int column, ColumnType type) const
{
    int bytes;
    const char *p = entry(column, &bytes);
    if (!p) return {};
    const Tag t = Tag(*p++);
    switch (t) {
    case Null:
        return {};
    case Integer:
    case Real:
        if (type == ColumnType::DateTime) return fromDayCount(numberOf(t, p));
        if (type == ColumnType::String || type == ColumnType::Memo) return numberText(t, p);
        return numberOf(t, p);
    case Text: {
        const QString text = QString::fromUtf8(p, bytes);
        if (type == ColumnType::Float) {
            bool ok = false;
            const double d = text.toDouble(&ok);
            return ok ? QVariant(d) : QVariant(text);
        }
        return text;
    }
    case Bytes:
        return QByteArray(p, bytes);
    }
    return {};
}

QString PackedRow::text(int column, ColumnType type) const
{
    int bytes;
    const char *p = entry(column, &bytes);
    if (!p) return {};
    const Tag t = Tag(*p++);
    switch (t) {
    case Null:
        return {};
    case Integer:
    case Real:
        switch (type) {
        case ColumnType::Float:
            return floatToText(numberOf(t, p));
        case ColumnType::DateTime:
            return dayCountToText(numberOf(t, p));
        case ColumnType::String:
        case ColumnType::Memo:
            return numberText(t, p);
        default:
            break;
        }
        break;
    case Text:
        if (type != ColumnType::Float) return QString::fromUtf8(p, bytes);
        break;
    case Bytes:
        return QString::fromUtf8(p, bytes);
    }
    return plainText(value(column, type), type);
}

QString plainText(const QVariant &value, ColumnType type)
{
    if (!value.isValid() || value.isNull()) return {};
    switch (type) {
    case ColumnType::Float:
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
    m_data.resize(size_t(kHeader * (columns + 2)));
    writeWord(m_data.data(), quint32(columns));
    writeWord(m_data.data() + kHeader, 0);
}

void PackedRow::Builder::begin(Tag tag, int payload)
{
    const int start = int(m_data.size());
    m_data.resize(size_t(start + 1 + payload));
    m_data.data()[start] = tag;
    ++m_next;
    const int payloadStart = kHeader * (m_columns + 2);
    writeWord(m_data.data() + kHeader * (m_next + 1), quint32(start + 1 + payload - payloadStart));
}

void PackedRow::Builder::addNull()
{
    begin(Null, 0);
}

void PackedRow::Builder::addInteger(qint64 value)
{
    begin(Integer, sizeof value);
    std::memcpy(m_data.data() + m_data.size() - sizeof value, &value, sizeof value);
}

void PackedRow::Builder::addReal(double value)
{
    begin(Real, sizeof value);
    std::memcpy(m_data.data() + m_data.size() - sizeof value, &value, sizeof value);
}

void PackedRow::Builder::addText(const char *utf8, int bytes)
{
    begin(Text, bytes);
    if (bytes > 0) std::memcpy(m_data.data() + m_data.size() - bytes, utf8, size_t(bytes));
}

void PackedRow::Builder::addBytes(const char *data, int bytes)
{
    begin(Bytes, bytes);
    if (bytes > 0) std::memcpy(m_data.data() + m_data.size() - bytes, data, size_t(bytes));
}

PackedRow PackedRow::Builder::finish()
{
    while (m_next < m_columns)
        addNull();
    PackedRow row;
    row.m_data = QByteArray(m_data.data(), qsizetype(m_data.size()));
    return row;
}

} // namespace db
