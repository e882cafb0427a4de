/*
 * Looks parameters up by name, the first match winning, and rebuilds the list when the statement
 * changes.
 */
#include "platform/db/Params.h"

#include "platform/db/Error.h"

namespace db {

Param *Params::find(const QString &name)
{
    for (Param &p : m_items)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

const Param *Params::find(const QString &name) const
{
    return const_cast<Params *>(this)->find(name);
}

Param &Params::byName(const QString &name)
{
    if (Param *p = find(name)) return *p;
    throw Error(QStringLiteral("Parâmetro '%1' não encontrado.").arg(name));
}

void Params::reset(const QStringList &names)
{
    // The new list is built beside the old one, which must survive until its values are copied.
    // The final move invalidates pointers obtained from find() or byName().
    QVector<Param> items;
    items.reserve(names.size());
    for (const QString &name : names) {
        Param p(name);
        if (const Param *old = find(name)) p.setValue(old->value());
        items.push_back(p);
    }
    m_items = std::move(items);
}

} // namespace db
