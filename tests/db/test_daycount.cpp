#include "platform/db/DayCount.h"
#include "platform/db/Format.h"

#include <gtest/gtest.h>
#include <QTimeZone>

// ctest runs this under several TZ values (see CMakeLists.txt): dates read from the database must
// be the same local date-times, instants included, as the C library builds, also on the days the
// clocks change.
TEST(DayCount, SameLocalDateTimesAsTheCLibraryAcrossClockChanges)
{
    const QDate days[] = {
        QDate(2018, 11, 4),  // America/Sao_Paulo: 00:00 skipped
        QDate(2019, 2, 16),  // America/Sao_Paulo: 23:00 to 24:00 twice
        QDate(2026, 3, 29),  // Europe/Berlin: 02:00 skipped
        QDate(2026, 10, 25), // Europe/Berlin: 02:00 to 03:00 twice
        QDate(2026, 12, 15), QDate(1950, 6, 1),
    };
    for (const QDate &day : days) {
        for (int minute = 0; minute < 24 * 60; minute += 5) {
            const QTime time = QTime(0, 0).addSecs(minute * 60);
            const QDateTime expected(day, time);
            const double count = db::toDayCount(day) + minute / 1440.0;
            const QDateTime actual = db::fromDayCount(count);
            ASSERT_EQ(actual.date(), expected.date()) << qPrintable(day.toString()) << " " << minute;
            ASSERT_EQ(actual.time(), expected.time()) << qPrintable(day.toString()) << " " << minute;
            ASSERT_EQ(actual.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch())
                << qPrintable(day.toString()) << " " << minute;
            // A grid shows the day count without building the date-time: the same text.
            ASSERT_EQ(db::dayCountToText(count), db::dateTimeToText(actual))
                << qPrintable(day.toString()) << " " << minute;
            if (expected.isValid()) { // a time the clocks skip is no local date-time
                ASSERT_DOUBLE_EQ(db::toDayCount(actual), count);
            }
        }
    }
}

TEST(DayCount, FractionsRoundToTheMillisecond)
{
    const struct
    {
        double days;
        QDateTime expected;
    } cases[] = {
        {0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {46371.5, QDateTime(QDate(2026, 12, 15), QTime(12, 0))},
        {46371.99999999999, QDateTime(QDate(2026, 12, 16), QTime(0, 0))},
        {-1.25, QDateTime(QDate(1899, 12, 28), QTime(18, 0))},
        {2958465.5, QDateTime(QDate(9999, 12, 31), QTime(12, 0))},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(db::fromDayCount(c.days), c.expected) << c.days;
        EXPECT_EQ(db::dayCountToText(c.days), db::dateTimeToText(c.expected)) << c.days;
    }
}

// The grid's text of a day count works out the calendar date itself: every day of the years the
// zone's offsets cover, leap days and century years included, reads as QDate reads it.
TEST(DayCount, EveryDayReadsAsTheCalendarReadsIt)
{
    const double first = db::toDayCount(QDate(1900, 1, 1)), last = db::toDayCount(QDate(2100, 12, 31));
    for (double day = first; day <= last; ++day) {
        const double count = day + (int(day) % 3) * 0.375; // midnight, 09:00 and 18:00 in turn
        ASSERT_EQ(db::dayCountToText(count), db::dateTimeToText(db::fromDayCount(count))) << day;
    }
}
