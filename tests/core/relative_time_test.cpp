/*
 * Checks how a moment is worded relative to another: table rows compare whole phrases in English,
 * Russian and Hebrew, and plain tests check the unit and signed count that RelativeTime::span
 * returns. Both functions take the moment first and "now" second, in seconds since the epoch, and
 * a past moment gives a negative count. Where local dates matter, a test holds an InZone before it
 * computes a moment, because Qt::LocalTime is resolved in the zone in force at that point.
 */
#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/relative_time.h"
#include "support/in_zone.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace relative_time_test {

namespace {

// Noon of 15 March 2026 in the zone in force.
double noon()
{
    return double(QDateTime(QDate(2026, 3, 15), QTime(12, 0), Qt::LocalTime).toSecsSinceEpoch());
}

struct PhraseCase
{
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores and
    // must not repeat.
    const char *name;
    const char *locale;
    double offset; // seconds from now; negative in the past
    QString phrase;
};

class RelativePhrase : public testing::TestWithParam<PhraseCase>
{
};

TEST_P(RelativePhrase, NamedWhereTheLanguageHasANameElseCounted)
{
    // Must come before noon(), which would otherwise give noon in the machine's own zone.
    const InZone zone("Asia/Jerusalem");
    const double now = noon();
    EXPECT_EQ(
        RelativeTime::phrase(now + GetParam().offset, now, QLocale(QString::fromLatin1(GetParam().locale))),
        GetParam().phrase);
}

constexpr double minute = 60;
constexpr double hour = 3600;
constexpr double day = 86400;

// Counts are cut, not rounded: 90 seconds is 1 minute and 13 days is one week. From noon on 15
// March, 36 hours back is midnight on 14 March, one whole day, so "yesterday"; 31 days ahead is 15
// April, one whole month.
INSTANTIATE_TEST_SUITE_P(Rows, RelativePhrase,
    testing::Values(PhraseCase {"zero", "en_US", 0, u"now"_s},
        PhraseCase {"fifty_nine_seconds", "en_US", -59, u"59 seconds ago"_s},
        PhraseCase {"ninety_seconds", "en_US", -90, u"1 minute ago"_s},
        PhraseCase {"thirty_six_hours", "en_US", -36 * hour, u"yesterday"_s},
        PhraseCase {"a_day_ahead", "en_US", day, u"tomorrow"_s},
        PhraseCase {"thirteen_days", "en_US", -13 * day, u"last week"_s},
        PhraseCase {"four_hundred_days", "en_US", -400 * day, u"last year"_s},
        PhraseCase {"two_hours_ahead", "en_US", 2 * hour, u"in 2 hours"_s},
        PhraseCase {"a_month_ahead", "en_US", 31 * day, u"next month"_s},
        PhraseCase {"russian_one_minute", "ru_RU", -minute, u"1 минуту назад"_s},
        PhraseCase {"russian_two_minutes", "ru_RU", -2 * minute, u"2 минуты назад"_s},
        PhraseCase {"russian_five_minutes", "ru_RU", -5 * minute, u"5 минут назад"_s},
        PhraseCase {"russian_twenty_one_minutes", "ru_RU", -21 * minute, u"21 минуту назад"_s},
        PhraseCase {"russian_yesterday", "ru_RU", -day, u"вчера"_s},
        PhraseCase {"hebrew_two_hours", "he_IL", -2 * hour, u"לפני שעתיים"_s},
        PhraseCase {"hebrew_two_days", "he_IL", -2 * day, u"שלשום"_s},
        PhraseCase {"hebrew_now", "he_IL", 0, u"עכשיו"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The unit follows the calendar of the device's zone, not a fixed day length: 23 hours across
// the night the clocks go forward are a whole day.
TEST(RelativeTime, DaysFollowTheZonesCalendar)
{
    const InZone zone("Europe/Berlin");
    const double before
        = double(QDateTime(QDate(2026, 3, 28), QTime(12, 0), Qt::LocalTime).toSecsSinceEpoch());
    const double after
        = double(QDateTime(QDate(2026, 3, 29), QTime(12, 0), Qt::LocalTime).toSecsSinceEpoch());
    // Guards the premise: without the clock change the gap would be 24 hours and the next check
    // would prove nothing.
    ASSERT_EQ(after - before, 23 * hour);
    EXPECT_EQ(RelativeTime::span(before, after), (RelativeTime::Span {RelativeTime::Unit::Day, -1}));
    // Not day boundaries: from 23:00 to 01:00 is two hours, not "yesterday".
    const double late = double(QDateTime(QDate(2026, 3, 27), QTime(23, 0), Qt::LocalTime).toSecsSinceEpoch());
    // The date changes from 27 to 28 March, but no whole day has passed, so the unit stays hours.
    EXPECT_EQ(RelativeTime::span(late, late + 2 * hour), (RelativeTime::Span {RelativeTime::Unit::Hour, -2}));
}

TEST(RelativeTime, MonthsAndYearsAreCalendarMonthsAndYears)
{
    const InZone zone("UTC");
    const double jan31 = double(QDateTime(QDate(2026, 1, 31), QTime(9, 0), Qt::UTC).toSecsSinceEpoch());
    const double mar1 = double(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).toSecsSinceEpoch());
    // These 29 days pass the end of February but not 31 March: one whole month, not two.
    EXPECT_EQ(RelativeTime::span(jan31, mar1), (RelativeTime::Span {RelativeTime::Unit::Month, -1}));
    const double feb1 = double(QDateTime(QDate(2025, 2, 1), QTime(9, 0), Qt::UTC).toSecsSinceEpoch());
    // 364 days, one short of a year, so the count stays at 11 months.
    EXPECT_EQ(RelativeTime::span(feb1, jan31), (RelativeTime::Span {RelativeTime::Unit::Month, -11}));
}

// Moments no calendar holds still give a phrase.
TEST(RelativeTime, FarAndBrokenMomentsGiveAPhrase)
{
    const double now = 1766000000;
    const QLocale english(u"en_US"_s);
    EXPECT_EQ(RelativeTime::phrase(std::nan(""), now, english), u"now"_s);
    EXPECT_EQ(RelativeTime::phrase(std::numeric_limits<double>::infinity(), now, english), u"now"_s);
    // Only the ends of the phrase are pinned for such distances; the number in it is left open.
    EXPECT_TRUE(RelativeTime::phrase(1e300, now, english).startsWith(u"in "_s));
    EXPECT_TRUE(RelativeTime::phrase(-1e300, now, english).endsWith(u" years ago"_s));
}

} // namespace

} // namespace relative_time_test
