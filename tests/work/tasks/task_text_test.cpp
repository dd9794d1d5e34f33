/*
 * Checks the short texts shown for a task: durations, names of engines, efforts and sources, ages
 * and time stamps, in English, Hebrew and Russian. The functions get their input, and for ages the
 * present time too, as arguments, so no clock or server is needed. The language is a setting of
 * the whole process, so a test that changes it does so through a scoped guard and is back in
 * English when the scope ends.
 */
#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/lang.h"
#include "work/tasks/task_text.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace task_text_test_file {

namespace {

// Runs with the interface in `language`, and back in English afterwards.
struct Speaking
{
    explicit Speaking(L::Language language) { L::setCurrent(language); }
    // Goes back to English, not to the language set before, so two of these must not be nested:
    // the inner one would end the outer one's language early.
    ~Speaking() { L::setCurrent(L::Language::En); }
};

struct DurationCase
{
    const char *name;
    // Absent and zero are different cases: no value shows a dash, 0 shows "0s".
    std::optional<qint64> seconds;
    QString shown;
};
class TaskTextDuration : public testing::TestWithParam<DurationCase>
{
};
TEST_P(TaskTextDuration, IsCompact)
{
    EXPECT_EQ(TaskText::duration(GetParam().seconds), GetParam().shown);
}
// Parts are cut off, not rounded: 3599 s is 59 whole minutes and stays "59m". From an hour on the
// minutes are written even when they are 0. The largest qint64 leaves 1807 s after its whole
// hours, which gives 30m.
INSTANTIATE_TEST_SUITE_P(Rows, TaskTextDuration,
    testing::Values(DurationCase {"absent", std::nullopt, u"—"_s}, DurationCase {"negative", -5, u"-5s"_s},
        DurationCase {"zero", 0, u"0s"_s}, DurationCase {"fiftyNine", 59, u"59s"_s},
        DurationCase {"sixty", 60, u"1m"_s}, DurationCase {"lastMinute", 3599, u"59m"_s},
        DurationCase {"hour", 3600, u"1h 0m"_s}, DurationCase {"hourAndMinute", 3660, u"1h 1m"_s},
        DurationCase {"twoHours", 7200, u"2h 0m"_s},
        DurationCase {"huge", std::numeric_limits<qint64>::max(), u"2562047788015215h 30m"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The median time read "7m" and "8m неделей раньше" in Russian: an English unit in a Russian line.
class TaskTextDurationInRussian : public testing::TestWithParam<DurationCase>
{
};
TEST_P(TaskTextDurationInRussian, WritesRussianUnits)
{
    // Has to be a named variable: an unnamed one would be destroyed at the end of this line, and
    // the check would run in English.
    const Speaking russian(L::Language::Ru);
    EXPECT_EQ(TaskText::duration(GetParam().seconds), GetParam().shown);
}
INSTANTIATE_TEST_SUITE_P(Rows, TaskTextDurationInRussian,
    testing::Values(DurationCase {"absent", std::nullopt, u"—"_s}, DurationCase {"seconds", 42, u"42 с"_s},
        DurationCase {"minutes", 420, u"7 мин"_s}, DurationCase {"hourAndMinute", 3660, u"1 ч 1 мин"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(TaskTextNames, EnginesEffortsAndSources)
{
    EXPECT_EQ(TaskText::engine(u"Claude"_s), u"Claude"_s);
    EXPECT_EQ(TaskText::engine(u"CLAUDE"_s), u"Claude"_s);
    EXPECT_EQ(TaskText::engine(u"opus55"_s), u"Opus 5.5"_s);
    // Known names are matched without regard to case and get their own spelling, while an unknown
    // one comes back as it was given.
    EXPECT_EQ(TaskText::engine(u"Zephyr"_s), u"Zephyr"_s);
    EXPECT_EQ(TaskText::effort(u"XHIGH"_s, false), u"Extra high effort"_s);
    // With true as the second argument the word for "effort" is left out, giving "High" where
    // false gives a phrase such as "Extra high effort".
    EXPECT_EQ(TaskText::effort(u"high"_s, true), u"High"_s);
    EXPECT_EQ(TaskText::effort(u"turbo"_s, false), u"turbo"_s);
    EXPECT_EQ(TaskText::source(u"Chat"_s), u"Chat"_s);
    EXPECT_EQ(TaskText::source(u"auto"_s), u"Automatic (repair or resume)"_s);
    {
        const Speaking hebrew(L::Language::He);
        EXPECT_EQ(TaskText::effort(u"max"_s, false), u"מאמץ מרבי"_s);
        EXPECT_EQ(TaskText::effort(u"max"_s, true), u"מרבי"_s);
        EXPECT_EQ(TaskText::source(u"chat"_s), u"מהצ׳אט"_s);
    }
    {
        const Speaking russian(L::Language::Ru);
        EXPECT_EQ(TaskText::effort(u"medium"_s, false), u"Среднее усилие"_s);
        EXPECT_EQ(TaskText::source(u"schedule"_s), u"По расписанию"_s);
    }
}

struct AgoCase
{
    const char *name;
    double passed; // seconds between the time and now
    QString en, he, ru;
};
class TaskTextAgo : public testing::TestWithParam<AgoCase>
{
};
TEST_P(TaskTextAgo, SaysHowLongAgo)
{
    const double time = 1760000000;
    const AgoCase &row = GetParam();
    EXPECT_EQ(TaskText::ago(time, time + row.passed), row.en);
    {
        const Speaking hebrew(L::Language::He);
        EXPECT_EQ(TaskText::ago(time, time + row.passed), row.he);
    }
    {
        const Speaking russian(L::Language::Ru);
        EXPECT_EQ(TaskText::ago(time, time + row.passed), row.ru);
    }
}
// Less than a minute, or a time still to come, is "just now". Larger spans are cut down to whole
// units: 86399 s is 23 hours, and 90000 s is 1 day.
INSTANTIATE_TEST_SUITE_P(Rows, TaskTextAgo,
    testing::Values(AgoCase {"future", -300, u"just now"_s, u"עכשיו"_s, u"только что"_s},
        AgoCase {"fiftyNine", 59.9, u"just now"_s, u"עכשיו"_s, u"только что"_s},
        AgoCase {"minute", 60, u"1m ago"_s, u"לפני 1 דק׳"_s, u"1 мин назад"_s},
        AgoCase {"lastHour", 86399, u"23h ago"_s, u"לפני 23 שע׳"_s, u"23 ч назад"_s},
        AgoCase {"day", 90000, u"1d ago"_s, u"לפני 1 ימים"_s, u"1 дн назад"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(TaskTextAgoEdges, NoTimeOrNoClockGivesNothing)
{
    EXPECT_EQ(TaskText::ago(0, 1760000000), QString());
    EXPECT_EQ(TaskText::ago(-5, 1760000000), QString());
    // An infinite present has no whole number of days to show, while a huge finite one, as below,
    // is still counted out in days.
    EXPECT_EQ(TaskText::ago(1, std::numeric_limits<double>::infinity()), QString());
    EXPECT_EQ(
        TaskText::ago(1, 1e300), u"%1d ago"_s.arg(QString::number(std::floor((1e300 - 1) / 86400), 'f', 0)));
}

TEST(TaskTextStamp, DayMonthAndTimeInTheDevicesZone)
{
    // Built from local time and turned into seconds, so the expected text holds in whatever zone
    // the test runs.
    const double time = double(QDateTime(QDate(2026, 3, 5), QTime(14, 7), Qt::LocalTime).toSecsSinceEpoch());
    EXPECT_EQ(TaskText::stamp(time), u"5/3 14:07"_s);
    {
        const Speaking hebrew(L::Language::He); // the pattern and its digits do not follow the language
        EXPECT_EQ(TaskText::stamp(time), u"5/3 14:07"_s);
    }
    EXPECT_EQ(TaskText::stamp(0), u"—"_s);
    EXPECT_EQ(TaskText::stamp(std::nan("")), u"—"_s);
    // A finite number too large for a date gets the same dash as no time and as not-a-number.
    EXPECT_EQ(TaskText::stamp(1e300), u"—"_s);
}

} // namespace

} // namespace task_text_test_file
