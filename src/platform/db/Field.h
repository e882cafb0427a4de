#pragma once

#include "platform/db/Types.h"

#include <QDateTime>
#include <QObject>
#include <QVariant>

namespace db {

class Query;

// A column of an open query, read and written through the query's current record.
class Field : public QObject
{
    Q_OBJECT
public:
    Field(Query *query, const QString &name);

    const QString &name() const { return m_name; } // also its object name
    ColumnType type() const { return m_type; }
    int size() const { return m_size; }
    // A number column's declared digits and decimals; 0 where it declares none.
    int precision() const { return m_precision; }
    int scale() const { return m_scale; }
    int index() const { return m_index; }
    Query *query() const { return m_query; }
    bool isBlob() const { return m_type == ColumnType::Blob || m_type == ColumnType::Memo; }
    bool isNumeric() const { return m_type == ColumnType::Float; }

    QVariant value() const;    // of the current record (the edit buffer while editing)
    QVariant oldValue() const; // as it was read, or as the last committed cache left it
    bool isNull() const;
    QString asString() const; // plain text: numbers with the decimal separator, dates dd/mm/yyyy [time]
    double asFloat() const;   // null reads as 0
    qint64 asInteger() const;
    QDateTime asDateTime() const; // null reads as invalid
    QString displayText() const;  // with the display format

    // Writing needs the query in edit or insert state. An empty text is stored as null.
    void setValue(const QVariant &value);
    void setAsString(const QString &text); // parsed by the field's type
    void setAsFloat(double value) { setValue(value); }
    void setAsDateTime(const QDateTime &value) { setValue(value); }
    void clear() { setValue(QVariant()); }

    QString displayLabel() const { return m_displayLabel.isEmpty() ? name() : m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }
    const QString &displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Large objects: set when the content was assigned since the record was entered.
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

private:
    friend class Query;
    Query *m_query; // Not owned: the query owns its fields.
    ColumnType m_type = ColumnType::Unknown;
    int m_size = 0;
    int m_precision = 0;
    int m_scale = 0;
    int m_index = -1;
    QString m_displayLabel;
    QString m_name;
    QString m_displayFormat;
    bool m_readOnly = false;
    bool m_modified = false;
};

} // namespace db
