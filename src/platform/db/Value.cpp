#include "platform/db/Value.h"

#include <QDateTime>

namespace db {

bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool an = isNullValue(a), bn = isNullValue(b);
    if (an || bn) return an == bn;
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double) {
        bool okA = false, okB = false;
        const double x = a.toDouble(&okA), y = b.toDouble(&okB);
        if (okA && okB) return x == y;
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    return a.toString() == b.toString();
}

} // namespace db
