#include "platform/basic/daynumbers.h"

#include <cmath>

namespace basic {

namespace {
const QDate kDayZero(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
// Far past any date a stamp can mean, and well inside what a qint64 holds.
constexpr double kMaxDays = 1e12;
} // namespace

double DayNumber(const QDate& date)
{
    return static_cast<double>(kDayZero.daysTo(date));
}

double TimeOfDayNumber(const QTime& time)
{
    return time.msecsSinceStartOfDay() / kMsPerDay;
}

DayStamp SplitDayStamp(const QDateTime& local)
{
    return {DayNumber(local.date()), TimeOfDayNumber(local.time())};
}

QDate DateFromDayNumber(double day)
{
    // A whole number of days only where it is one: an infinity, a NaN or a
    // count past any calendar has no date (C++ leaves their conversion to
    // an integer undefined).
    const double whole = std::floor(day);
    if (!(std::fabs(whole) <= kMaxDays))
        return QDate();
    return kDayZero.addDays(static_cast<qint64>(whole));
}

QTime TimeFromDayNumber(double fraction)
{
    if (!std::isfinite(fraction))
        return QTime();
    double f = fraction - std::floor(fraction);
    qint64 ms = std::llround(f * kMsPerDay);
    if (ms >= static_cast<qint64>(kMsPerDay))
        ms = static_cast<qint64>(kMsPerDay) - 1;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

QDateTime DateTimeFromDayNumbers(double day, double fraction)
{
    return QDateTime(DateFromDayNumber(day), TimeFromDayNumber(fraction));
}

QString ClockDateText(const QDateTime& now)
{
    return now.date().toString(QStringLiteral("MM-dd-yyyy"));
}

QString ClockTimeText(const QDateTime& now)
{
    return now.time().toString(QStringLiteral("hh:mm:ss"));
}

} // namespace basic
