#pragma once

#include <QDateTime>

namespace db {

// Dates travel through the embedded engine as day counts: whole days since 1899-12-30 plus the
// fraction of the day, so that date + days and date - date keep their Oracle meaning.
double toDayCount(const QDateTime &dateTime);
double toDayCount(const QDate &date);
QDateTime fromDayCount(double days);
// The date and time of a day count without building a local date-time: true when they are what
// fromDayCount(days).date() and .time() give (false in an hour the local clocks skip, outside the
// years 1 to 9999, or where the zone could not be resolved: then ask fromDayCount).
struct WallClock
{
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, msec = 0;
};
bool wallClockOfDayCount(double days, WallClock *clock);

// The database server's clock. Tests fix it; otherwise it is the machine's local time.
class ServerClock
{
public:
    static QDateTime now();
    static void setFixed(const QDateTime &fixed); // an invalid value returns to the real clock
    static void setOffsetSeconds(qint64 seconds); // added to the real clock when not fixed
};

} // namespace db
