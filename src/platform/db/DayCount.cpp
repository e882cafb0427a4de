#include "platform/db/DayCount.h"

#include <cmath>
#include <mutex>

namespace db {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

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

QDateTime fromDayCount(double days)
{
    double whole = std::floor(days);
    qint64 ms = std::llround((days - whole) * kMsPerDay);
    qint64 day = qint64(whole);
    if (ms >= qint64(kMsPerDay)) {
        ++day;
        ms -= qint64(kMsPerDay);
    }
    return QDateTime(kEpoch.addDays(day), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QDateTime ServerClock::now()
{
    std::lock_guard lock(clockMutex);
    if (fixedNow.isValid())
        return fixedNow;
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
