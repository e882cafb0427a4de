/*
 * Turns variants into the few kinds of value the engines bind, and compares variants by the same
 * idea of null. bindValueOf and sameValue both ask isNullValue first, so an empty text and a typed
 * null are treated alike when written and when compared.
 */
#include "platform/db/Value.h"

#include "platform/db/Error.h"

#include <cmath>

namespace db {

BindValue bindValueOf(const QVariant &value)
{
    BindValue b;
    // Kind starts as Null, so returning early here, or leaving it unset for empty bytes or text
    // below, binds a null.
    if (isNullValue(value)) return b;
    switch (value.typeId()) {
    case QMetaType::Bool:
        b.kind = BindValue::Integer;
        b.integer = value.toBool() ? 1 : 0;
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        b.kind = BindValue::Integer;
        b.integer = value.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        b.real = value.toDouble();
        // 3.0 becomes Integer 3 while 2.5 stays Real, as do NaN and the infinities. The limit lies
        // just under 2^53 (about 9.007e15), up to which a double holds every whole number, so the
        // cast is exact.
        if (std::isfinite(b.real) && b.real == std::trunc(b.real) && std::fabs(b.real) < 9.0e15) {
            b.kind = BindValue::Integer;
            b.integer = qint64(b.real);
        } else {
            b.kind = BindValue::Real;
        }
        break;
    case QMetaType::QDateTime:
        b.kind = BindValue::DateTime;
        b.dateTime = value.toDateTime();
        break;
    case QMetaType::QDate:
        b.kind = BindValue::Date;
        b.date = value.toDate();
        break;
    case QMetaType::QByteArray:
        b.bytes = value.toByteArray();
        if (!b.bytes.isEmpty()) b.kind = BindValue::Bytes;
        break;
    default:
        // Types without a case of their own are bound as their text.
        b.bytes = value.toString().toUtf8();
        // The server cannot keep it and the embedded engine's readers stop at it: refused on both.
        if (b.bytes.contains('\0'))
            throw ConversionError(QStringLiteral(
                "Nada foi gravado: um texto contém o caractere nulo (NUL), que o banco de dados "
                "não guarda."));
        if (!b.bytes.isEmpty()) b.kind = BindValue::Text;
        break;
    }
    return b;
}

bool isNullValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) return true;
    return v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool an = isNullValue(a), bn = isNullValue(b);
    if (an || bn) return an == bn;
    // One number is enough to try this: 3 equals the text "3.0". If either side does not convert,
    // as with "abc", the comparison goes on below.
    if (isNumber(a) || isNumber(b)) {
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
