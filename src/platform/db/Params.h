#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

#include "platform/db/OracleBridge.h"

namespace db {

// A named statement parameter. The value's type is the bound type: text, number, date-time...
class Param
{
public:
    explicit Param(QString name = {}) : m_name(std::move(name)) {}

    const QString &name() const { return m_name; }
    const QVariant &value() const { return m_value; }
    bool isNull() const { return !m_value.isValid() || m_value.isNull(); }

    void setValue(const QVariant &value) { m_value = value; }
    void clear() { m_value = QVariant(); }
    void setAsString(const QString &text) { m_value = text; }
    void setAsFloat(double value) { m_value = value; }
    void setAsInteger(qint64 value) { m_value = value; }
    void setAsDateTime(const QDateTime &value) { m_value = value; }
    void setAsDate(const QDate &value) { m_value = value; }
    ColumnType dataType() const { return m_dataType; }
    void setDataType(ColumnType type) { m_dataType = type; }

private:
    QString m_name;
    QVariant m_value;
    ColumnType m_dataType = ColumnType::Unknown;
};

// The parameters of a statement, found by name without regard to case.
class Params
{
public:
    int count() const { return int(m_items.size()); }
    Param &operator[](int index) { return m_items[index]; }
    const Param &operator[](int index) const { return m_items[index]; }
    Param *find(const QString &name);
    const Param *find(const QString &name) const;
    Param &byName(const QString &name); // throws db::Error when missing
    // Rebuilds the list for new names, keeping the values of names that stay.
    void reset(const QStringList &names);
    QVector<Param>::iterator begin() { return m_items.begin(); }
    QVector<Param>::iterator end() { return m_items.end(); }
    QVector<Param>::const_iterator begin() const { return m_items.begin(); }
    QVector<Param>::const_iterator end() const { return m_items.end(); }

private:
    QVector<Param> m_items;
};

} // namespace db
