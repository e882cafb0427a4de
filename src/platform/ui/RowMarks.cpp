/*
 * Keeps the set of marked row keys, on which each edit works directly before it emits changed().
 * One apply() call announces once however many keys it is given.
 */
#include "platform/ui/RowMarks.h"

#include <algorithm>

namespace ui {

void RowMarks::toggle(qint64 key)
{
    if (!m_keys.remove(key)) m_keys.insert(key);
    emit changed();
}

void RowMarks::apply(const QList<qint64> &keys, Action action)
{
    switch (action) {
    case Action::Mark:
        m_keys.reserve(m_keys.size() + keys.size());
        for (qint64 key : keys)
            m_keys.insert(key);
        break;
    case Action::Unmark:
        for (qint64 key : keys)
            m_keys.remove(key);
        break;
    case Action::Invert:
        // Keys are flipped one after another, so a key listed twice ends as it began.
        for (qint64 key : keys)
            if (!m_keys.remove(key)) m_keys.insert(key);
        break;
    }
    emit changed();
}

void RowMarks::clear()
{
    if (m_keys.isEmpty()) return;
    m_keys.clear();
    emit changed();
}

QList<qint64> RowMarks::sorted() const
{
    QList<qint64> keys(m_keys.begin(), m_keys.end());
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace ui
