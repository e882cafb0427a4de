#pragma once

#include <QList>
#include <QObject>
#include <QSet>

namespace ui {

// Marks that a grid's check-box column shows by the key of each row (an order number, say). They
// live beside the rows, not in them: marking writes nothing, posts nothing and can refuse nothing.
class RowMarks : public QObject
{
    Q_OBJECT
public:
    enum class Action { Mark, Unmark, Invert };

    using QObject::QObject;

    bool contains(qint64 key) const { return m_keys.contains(key); }
    bool isEmpty() const { return m_keys.isEmpty(); }
    int count() const { return int(m_keys.size()); }

    void toggle(qint64 key);
    // One action over many keys, announced once.
    void apply(const QList<qint64> &keys, Action action);
    void clear();
    // The marked keys in ascending order.
    QList<qint64> sorted() const;

signals:
    void changed();

private:
    QSet<qint64> m_keys;
};

} // namespace ui
