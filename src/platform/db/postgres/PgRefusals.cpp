#include "platform/db/postgres/PgRefusals.h"

#include "platform/db/Refusals.h"

#include <libpq-fe.h>
#include <QRegularExpression>
#include <QStringList>
#include <utility>

namespace db::postgres {

namespace {

// What the server refused, by its SQLSTATE, with the column or rule it names.
std::pair<Refusal, QString> refusalOf(const PGresult *result)
{
    const QByteArray state(PQresultErrorField(result, PG_DIAG_SQLSTATE));
    auto field = [result](int code) { return QString::fromUtf8(PQresultErrorField(result, code)); };
    // SCHEMA.TABLE.COLUMN, as the embedded engine names a column (its constraints have no names).
    auto qualified = [&](const QString &columns) {
        QStringList names;
        const QString table =
            (field(PG_DIAG_SCHEMA_NAME) + QLatin1Char('.') + field(PG_DIAG_TABLE_NAME)).toUpper();
        for (const QString &column : columns.split(QLatin1Char(','), Qt::SkipEmptyParts))
            names << table + QLatin1Char('.') + column.trimmed().toUpper();
        return names.join(QStringLiteral(", "));
    };
    if (state == "22001") return {Refusal::ValueTooLong, {}};
    if (state == "22003") return {Refusal::NumericOverflow, {}};
    if (state == "23502") return {Refusal::NotNull, qualified(field(PG_DIAG_COLUMN_NAME))};
    if (state == "23505") {
        static const QRegularExpression key(QStringLiteral(R"(Key \(([^)]+)\)=)"));
        return {Refusal::Unique, qualified(key.match(field(PG_DIAG_MESSAGE_DETAIL)).captured(1))};
    }
    if (state == "23503") return {Refusal::ForeignKey, {}};
    if (state == "23514") return {Refusal::Check, {}};
    if (state == "53100") return {Refusal::DiskFull, {}};
    if (state == "25006") return {Refusal::ReadOnly, {}};
    if (state == "2200H") return {Refusal::SequenceExhausted, {}};
    return {Refusal::None, {}};
}

} // namespace

QString refusalText(const PGresult *result)
{
    if (!result) return {};
    const auto [refusal, object] = refusalOf(result);
    if (refusal == Refusal::None) return {};
    // The server names a too long text's limit only in its message: "character varying(4000)".
    static const QRegularExpression declared(QStringLiteral(R"(\((\d+)\))"));
    const int limit =
        refusal == Refusal::ValueTooLong
            ? declared.match(QString::fromUtf8(PQresultErrorMessage(result))).captured(1).toInt()
            : 0;
    return refusalMessage(refusal, object, limit);
}

} // namespace db::postgres
