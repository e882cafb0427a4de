#include "platform/db/DayCount.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <QTimeZone>
#include <vector>

namespace db {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
constexpr qint64 kDay = 86400000;
constexpr qint64 kEpochToUnixDays = 25569; // 1899-12-30 to 1970-01-01

// The local zone's offsets, resolved once. A local date-time built through the C library costs a
// look at the zone file per value when TZ is not set (glibc checks it again on every mktime), which
// made reading dates the larger part of reading a list. Values are built with the offset the zone
// has at that instant: the same date, time and instant as a local date-time, and on a repeated hour
// (clocks going back) the earlier instant, as the C library chooses.
class LocalOffsets
{
public:
    LocalOffsets()
    {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        if (!zone.isValid()) return;
        const QDateTime from(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
        const QDateTime to(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC);
        m_from = from.toMSecsSinceEpoch();
        m_to = to.toMSecsSinceEpoch();
        m_initial = zone.offsetFromUtc(from) * 1000LL;
        for (const QTimeZone::OffsetData &t : zone.transitions(from, to))
            m_transitions.push_back({t.atUtc.toMSecsSinceEpoch(), t.offsetFromUtc * 1000LL});
        // Qt's zone data and the C library's must agree, or every value would be off: checked on
        // a few instants; on disagreement local date-times are built as before.
        const int year = QDate::currentDate().year();
        for (int y : {1990, 2000, 2010, 2019, year - 1, year, year + 1})
            for (int month : {1, 7}) {
                const QDateTime local(QDate(y, month, 15), QTime(12, 0));
                if (offsetAt(local.toMSecsSinceEpoch()) != local.offsetFromUtc() * 1000LL) return;
            }
        m_valid = true;
    }

    // From a wall-clock time counted as if it were UTC to the date-time it is in the local zone.
    QDateTime dateTime(const QDate &date, const QTime &time) const
    {
        qint64 instant;
        if (!instantOf(date, time, &instant))
            return QDateTime(date, time); // a skipped hour: whatever Qt makes of it, as before
        return QDateTime::fromMSecsSinceEpoch(instant, Qt::OffsetFromUTC, int(offsetAt(instant) / 1000));
    }

    // Whether the local zone shows this wall-clock time (milliseconds since 1970-01-01 00:00 on
    // the wall clock) as it is, not in an hour the clocks skip, as far as the resolved offsets tell.
    bool shows(qint64 wall) const
    {
        qint64 instant;
        return instantOf(wall, &instant);
    }

private:
    static constexpr qint64 kUnixEpochJulianDay = 2440588;

    bool instantOf(const QDate &date, const QTime &time, qint64 *instant) const
    {
        return instantOf((date.toJulianDay() - kUnixEpochJulianDay) * kDay + time.msecsSinceStartOfDay(),
                         instant);
    }

    bool instantOf(qint64 wall, qint64 *instant) const
    {
        if (!m_valid || wall < m_from + kDay || wall > m_to - kDay) return false;
        // At most one change of offset lies within a day of any instant.
        const qint64 before = offsetAt(wall - kDay), after = offsetAt(wall + kDay);
        const qint64 early = wall - std::max(before, after), late = wall - std::min(before, after);
        if (offsetAt(early) == wall - early)
            *instant = early; // also the earlier of a repeated hour
        else if (offsetAt(late) == wall - late)
            *instant = late;
        else
            return false;
        return true;
    }

    qint64 offsetAt(qint64 utc) const
    {
        const auto next = std::upper_bound(m_transitions.begin(), m_transitions.end(), utc,
                                           [](qint64 t, const Transition &x) { return t < x.at; });
        return next == m_transitions.begin() ? m_initial : std::prev(next)->offset;
    }

    struct Transition
    {
        qint64 at;     // UTC milliseconds
        qint64 offset; // milliseconds from then on
    };
    std::vector<Transition> m_transitions;
    qint64 m_initial = 0;
    qint64 m_from = 0;
    qint64 m_to = 0;
    bool m_valid = false;
};

const LocalOffsets &localOffsets()
{
    static const LocalOffsets offsets;
    return offsets;
}

std::mutex clockMutex;
QDateTime fixedNow;
qint64 offsetSeconds = 0;
} // namespace

double toDayCount(const QDate &date)
{
    return double(kEpoch.daysTo(date));
}

double toDayCount(const QDateTime &dateTime)
{
    return double(kEpoch.daysTo(dateTime.date())) + dateTime.time().msecsSinceStartOfDay() / kMsPerDay;
}

namespace {
// Whole days since the epoch and milliseconds into the last one, rounded to the millisecond.
void split(double days, qint64 *day, qint64 *ms)
{
    const double whole = std::floor(days);
    *ms = std::llround((days - whole) * kMsPerDay);
    *day = qint64(whole);
    if (*ms >= kDay) {
        ++*day;
        *ms -= kDay;
    }
}

void split(double days, QDate *date, QTime *time)
{
    qint64 day, ms;
    split(days, &day, &ms);
    *date = kEpoch.addDays(day);
    *time = QTime::fromMSecsSinceStartOfDay(int(ms));
}
} // namespace

QDateTime fromDayCount(double days)
{
    QDate date;
    QTime time;
    split(days, &date, &time);
    return localOffsets().dateTime(date, time);
}

bool wallClockOfDayCount(double days, WallClock *clock)
{
    // Years 1 to 9999 only (the calendar below has a year 0, QDate has none).
    if (!(days >= -693593.0 && days < 2958466.0)) return false;
    qint64 day, ms;
    split(days, &day, &ms);
    const qint64 unixDay = day - kEpochToUnixDays;
    if (!localOffsets().shows(unixDay * kDay + ms)) return false;
    // The proleptic Gregorian date of a count of days since 1970-01-01, by whole eras of 400 years
    // counted from 0000-03-01 (H. Hinnant's civil_from_days): integers only, no QDate.
    const qint64 z = unixDay + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153; // 0 is March
    clock->day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    clock->month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    clock->year = int(yearOfEra + era * 400 + (clock->month <= 2 ? 1 : 0));
    if (clock->year > 9999) return false; // the last day's last half millisecond, rounded up
    clock->hour = int(ms / 3600000);
    clock->minute = int(ms / 60000 % 60);
    clock->second = int(ms / 1000 % 60);
    clock->msec = int(ms % 1000);
    return true;
}

QDateTime ServerClock::now()
{
    std::lock_guard lock(clockMutex);
    if (fixedNow.isValid()) return fixedNow;
    QDateTime now = QDateTime::currentDateTime();
    // Oracle's SYSDATE has whole seconds.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return now.addSecs(offsetSeconds);
}

void ServerClock::setFixed(const QDateTime &fixed)
{
    std::lock_guard lock(clockMutex);
    fixedNow = fixed;
}

void ServerClock::setOffsetSeconds(qint64 seconds)
{
    std::lock_guard lock(clockMutex);
    offsetSeconds = seconds;
}

} // namespace db
