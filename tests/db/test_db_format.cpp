#include "platform/db/Format.h"
#include "platform/db/PackedRow.h"

#include <gtest/gtest.h>

namespace {
db::FormatSettings brazil()
{
    db::FormatSettings s;
    s.decimalSeparator = QLatin1Char(',');
    s.thousandSeparator = QLatin1Char('.');
    return s;
}
} // namespace

TEST(Format, NumberMasks)
{
    struct Case
    {
        double value;
        const char *mask;
        const char *expected;
    } cases[] = {
        {1234567.5, "#,###,##0.0", "1.234.567,5"},
        {0, "#,###,##0.0", "0,0"},
        {-1234.56, "#,###,##0.0", "-1.234,6"},
        {7, "0000", "0007"},
        {12345, "0000", "12345"},
        {7, "#,000;-#,000", "007"},
        {-7, "#,000;-#,000", "-007"},
        {1234, "#,000;-#,000", "1.234"},
        {1234, "Total:,0", "Total:1.234"},
        {3, "Total:,0", "Total:3"},
        {2.5, "0.##", "2,5"},
        {-0.01, "0.0", "0,0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(db::formatFloat(c.value, QString::fromUtf8(c.mask), brazil()),
                  QString::fromUtf8(c.expected))
            << c.mask << " " << c.value;
}

TEST(Format, DatesAndPlainTexts)
{
    const auto s = brazil();
    const QDateTime dt(QDate(2026, 3, 5), QTime(9, 7, 4));
    EXPECT_EQ(db::formatDateTime(dt, QStringLiteral("dd/mm/yyyy h:nn"), s),
              QStringLiteral("05/03/2026 9:07"));
    EXPECT_EQ(db::dateTimeToText(dt, s), QStringLiteral("05/03/2026 09:07:04"));
    EXPECT_EQ(db::dateTimeToText(QDateTime(QDate(2026, 3, 5), QTime(0, 0)), s), QStringLiteral("05/03/2026"));
    EXPECT_EQ(db::floatToText(3.5, s), QStringLiteral("3,5"));
    EXPECT_EQ(db::floatToText(42, s), QStringLiteral("42"));
    bool ok = false;
    EXPECT_DOUBLE_EQ(db::textToFloat(QStringLiteral("3,5"), &ok, s), 3.5);
    EXPECT_TRUE(ok);
    db::textToFloat(QStringLiteral("ABC"), &ok, s);
    EXPECT_FALSE(ok);
    EXPECT_EQ(db::textToDateTime(QStringLiteral("15/12/2026 10:30:00"), s),
              QDateTime(QDate(2026, 12, 15), QTime(10, 30)));
    EXPECT_FALSE(db::textToDateTime(QStringLiteral("31/02/2026"), s).isValid());
}

// A grid reads the text of a cell straight from the row as the engine gave it: for every kind of
// value under every column type, the same text as the value read and then shown.
TEST(Format, TextOfAPackedValueIsTheTextOfItsValue)
{
    db::PackedRow::Builder builder(9);
    builder.addNull();
    builder.addInteger(3);
    builder.addReal(2.5);
    builder.addReal(46371.5); // a day count with a time
    builder.addInteger(46371);
    builder.addText("12.5", 4);
    builder.addText("Odômetro", int(qstrlen("Odômetro")));
    builder.addBytes("xy", 2);
    builder.addReal(-0.000001);
    const db::PackedRow row = builder.finish();
    const db::ColumnType types[] = {db::ColumnType::Unknown,  db::ColumnType::String, db::ColumnType::Float,
                                    db::ColumnType::DateTime, db::ColumnType::Blob,   db::ColumnType::Memo};
    for (db::ColumnType type : types)
        for (int column = 0; column < row.count(); ++column)
            EXPECT_EQ(row.text(column, type), db::plainText(row.value(column, type), type))
                << "type " << int(type) << " column " << column;
    EXPECT_EQ(row.text(3, db::ColumnType::DateTime), QStringLiteral("15/12/2026 12:00:00"));
    EXPECT_EQ(row.text(4, db::ColumnType::DateTime), QStringLiteral("15/12/2026"));
    EXPECT_EQ(row.text(6, db::ColumnType::String), QStringLiteral("Odômetro"));
    EXPECT_EQ(row.text(0, db::ColumnType::String), QString());
}
