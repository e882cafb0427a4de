#pragma once

#include "platform/db/OracleBridge.h"

#include <QByteArray>
#include <QVariant>
#include <QVector>
#include <vector>

namespace db {

// A row as the engine gave it, its values packed into one block: numbers as they are, texts as
// UTF-8. A list of hundreds of thousands of rows keeps them this way and converts a value only when
// it is read, so memory holds the texts once and no row pays for conversions nobody asks for.
class PackedRow
{
public:
    enum Tag : char { Null, Integer, Real, Text, Bytes };

    bool isNull() const { return m_data.isNull(); }
    int count() const;
    Tag tag(int column) const;
    // The value as a field of `type` holds it (dates from day counts, numbers of a text column as
    // text, texts of a number column as numbers where they read as one).
    QVariant value(int column, ColumnType type) const;
    QVector<QVariant> values(const QVector<ColumnType> &types) const;
    // plainText(value(column, type), type), straight from the packed bytes: a grid asks this of
    // every cell it shows.
    QString text(int column, ColumnType type) const;
    int textBytes(int column) const; // UTF-8 length of a text value, 0 for any other

    // Appends values in column order, then finish() seals the row. One builder serves row after
    // row (start), so a row costs one allocation of its exact size.
    class Builder
    {
    public:
        explicit Builder(int columns) { start(columns); }
        void start(int columns);
        void addNull();
        void addInteger(qint64 value);
        void addReal(double value);
        void addText(const char *utf8, int bytes);
        void addBytes(const char *data, int bytes);
        PackedRow finish();

    private:
        void add(Tag tag, const char *payload, int bytes);
        std::vector<char> m_data;
        int m_columns;
        int m_next = 0;
    };

private:
    // count, then count + 1 offsets (quint32) into the payload, then per value its tag and bytes.
    struct Cell
    {
        Tag tag = Null; // also for a column the row does not have
        const char *data = nullptr;
        int bytes = 0;
    };
    Cell cell(int column) const;
    QByteArray m_data;
};

// A value as a field of `type` shows it without a display format: numbers with the decimal
// separator, dates as short date and time, null as empty.
QString plainText(const QVariant &value, ColumnType type);

} // namespace db
