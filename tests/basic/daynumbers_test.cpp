/*
 * Tests the day-number, clock-text and twips helpers of basic. Dates are checked as whole days
 * counted from 1899-12-30 as day 0, and times as fractions of a day. One timestamp must split into
 * a day number and a fraction without crossing midnight. Non-finite or out-of-range values must
 * give no date. Clock texts must be month-first and 24-hour, and twips must convert fifteen to a
 * pixel.
 */
#include "platform/basic/daynumbers.h"
#include "platform/basic/twips.h"

#include <gtest/gtest.h>
#include <limits>

using namespace basic;

TEST(DayNumbers, DatesCountFromTheEndOf1899)
{
    EXPECT_EQ(DayNumber(QDate(1899, 12, 30)), 0);
    EXPECT_EQ(DayNumber(QDate(1899, 12, 31)), 1);
    // Worked count: 1899-12-31 is 1, so 1900-01-01 is 2, 01-31 is 32, 02-28 is 60 and 03-01 is 61,
    // which shows that no 29 February 1900 is counted.
    EXPECT_EQ(DayNumber(QDate(1900, 3, 1)), 61);
    EXPECT_EQ(DayNumber(QDate(2000, 1, 1)), 36526);
    EXPECT_EQ(DayNumber(QDate(2026, 12, 10)), 46366);
    EXPECT_EQ(DateFromDayNumber(46366), QDate(2026, 12, 10));
}

TEST(DayNumbers, TimeIsTheFractionOfTheDay)
{
    EXPECT_DOUBLE_EQ(TimeOfDayNumber(QTime(0, 0)), 0.0);
    EXPECT_DOUBLE_EQ(TimeOfDayNumber(QTime(12, 0)), 0.5);
    EXPECT_DOUBLE_EQ(TimeOfDayNumber(QTime(6, 0)), 0.25);
    EXPECT_LT(TimeOfDayNumber(QTime(23, 59, 59, 999)), 1.0);
    EXPECT_EQ(TimeFromDayNumber(0.75), QTime(18, 0));
}

// A value read from a file may be no day at all: it has no date or time,
// and converting it to a whole number would be undefined.
TEST(DayNumbers, AValueThatIsNoDayHasNoDateOrTime)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Besides the non-finite values, 1e300 and -1e19 are finite but lie beyond the 64-bit integer
    // range, so they must also yield an invalid date rather than a converted one.
    for (double v : {inf, -inf, std::numeric_limits<double>::quiet_NaN(), 1e300, -1e19}) {
        EXPECT_FALSE(DateFromDayNumber(v).isValid()) << v;
        EXPECT_TRUE(DateFromDayNumber(v).toString(QStringLiteral("yyyy-M-d")).isEmpty()) << v;
    }
    for (double v : {inf, -inf, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(TimeFromDayNumber(v).isValid()) << v;
}

TEST(DayNumbers, OneReadingSplitsIntoDateAndTimeOfTheSameDay)
{
    const QDateTime justBefore(QDate(2026, 12, 10), QTime(23, 59, 59, 999));
    const DayStamp s = SplitDayStamp(justBefore);
    EXPECT_EQ(s.date, 46366);
    EXPECT_GT(s.time, 0.9999);
    EXPECT_LT(s.time, 1.0);

    // One millisecond later crosses midnight: the day moves to 46367 and the fraction restarts at
    // exactly 0.0, and joining the two gives back the same instant.
    const DayStamp m = SplitDayStamp(justBefore.addMSecs(1));
    EXPECT_EQ(m.date, 46367);
    EXPECT_EQ(m.time, 0.0);
    EXPECT_EQ(DateTimeFromDayNumbers(m.date, m.time), justBefore.addMSecs(1));
}

TEST(DayNumbers, ClockTextsAreMonthFirstAnd24Hour)
{
    struct Case {
        QDateTime now;
        const char* date;
        const char* time;
    };
    // Leading zeros kept, the afternoon not folded to 12 hours, the
    // milliseconds cut rather than rounded into the next second (or day).
    const Case cases[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)), "03-05-2024", "07:08:09"},
        {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999)), "12-31-2026", "23:59:59"},
        {QDateTime(QDate(2000, 1, 1), QTime(0, 0)), "01-01-2000", "00:00:00"},
        {QDateTime(QDate(2018, 10, 20), QTime(13, 0, 5)), "10-20-2018", "13:00:05"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClockDateText(c.now), QString::fromLatin1(c.date)) << c.date;
        EXPECT_EQ(ClockTimeText(c.now), QString::fromLatin1(c.time)) << c.time;
    }
}

TEST(Twips, FifteenToAPixelRoundedHalfToEven)
{
    // Each value is divided by 15, and halves go to the even neighbour: 22.5 gives 1.5 and becomes
    // 2, 37.5 gives 2.5 and becomes 2, 52.5 gives 3.5 and becomes 4, and -22.5 becomes -2. Seven
    // and eight (about 0.47 and 0.53) fall on either side of a half.
    const struct { double twips; int px; } cases[] = {
        {0, 0}, {15, 1}, {19440, 1296}, {11430, 762}, {22.5, 2}, {37.5, 2},
        {52.5, 4}, {7, 0}, {8, 1}, {-22.5, -2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TwipsToPixels(c.twips), c.px) << c.twips;
}
