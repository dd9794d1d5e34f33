/*
 * Turns counts of seconds into spoken-style clock text and compares the result in English, Russian
 * and Hebrew. VoiceClock::read takes no language, so the single test body sets the global one
 * before each read. Hours never roll over into days: 90061 seconds are 25 hours, 1 minute and 1
 * second, and read as "25 h 1 m". A negative count reads like zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/lang.h"
#include "core/voice_clock.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

struct ClockCase
{
    const char *name;
    qint64 seconds;
    QString english;
    QString russian;
    QString hebrew;
};

class VoiceClockRead : public testing::TestWithParam<ClockCase>
{
protected:
    // The test body ends with Hebrew set, and the language outlives the fixture, so later tests
    // expecting English depend on this reset.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(VoiceClockRead, ReadsInEveryLanguage)
{
    const ClockCase &row = GetParam();
    L::setCurrent(L::Language::En);
    EXPECT_EQ(VoiceClock::read(row.seconds), row.english);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(VoiceClock::read(row.seconds), row.russian);
    L::setCurrent(L::Language::He);
    EXPECT_EQ(VoiceClock::read(row.seconds), row.hebrew);
}

// Below an hour the clock form is the same in every language; from an hour on seconds are dropped.
INSTANTIATE_TEST_SUITE_P(Seconds, VoiceClockRead,
    testing::Values(ClockCase {"zero", 0, u"0:00"_s, u"0:00"_s, u"0:00"_s},
        ClockCase {"underAMinute", 59, u"0:59"_s, u"0:59"_s, u"0:59"_s},
        ClockCase {"justOverAMinute", 61, u"1:01"_s, u"1:01"_s, u"1:01"_s},
        ClockCase {"lastSecondOfTheHour", 3599, u"59:59"_s, u"59:59"_s, u"59:59"_s},
        ClockCase {"anHour", 3600, u"1 h 0 m"_s, u"1 ч 0 мин"_s, u"1 שע׳ 0 דק׳"_s},
        ClockCase {"hourAndAHalf", 5400, u"1 h 30 m"_s, u"1 ч 30 мин"_s, u"1 שע׳ 30 דק׳"_s},
        ClockCase {"secondsDropped", 7260, u"2 h 1 m"_s, u"2 ч 1 мин"_s, u"2 שע׳ 1 דק׳"_s},
        ClockCase {"longerThanADay", 90061, u"25 h 1 m"_s, u"25 ч 1 мин"_s, u"25 שע׳ 1 דק׳"_s},
        ClockCase {"negativeIsZero", -5, u"0:00"_s, u"0:00"_s, u"0:00"_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
