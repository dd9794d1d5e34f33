/*
 * Checks the small text helpers of the marketing pages: picking a Hebrew twin, naming a state,
 * writing a time and building a section title. The tables of cases run as parameterised tests, one
 * test per row. A shared fixture puts the language back after a test, and the clock fixture also
 * moves the shared clock to a fixed "now" and undoes that later. The tests on he() work through
 * the stored or the device's language, while those on states and times set the current language
 * directly.
 */
#include <QDateTime>
#include <QLabel>
#include <QTimeZone>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "support/in_zone.h"
#include "support/printers.h"
#include "system/marketing/marketing_text.h"

using namespace Qt::StringLiterals;

namespace marketing_text_test {

namespace {

// The interface language as stored: a code, or none (the device's own).
void storeLanguage(const std::optional<QString> &code)
{
    // Removing the key is not the same as storing an empty code: with no key the device's
    // languages decide, as HeFollowsTheDeviceWithoutAStoredLanguage relies on.
    if (code)
        Defaults::set(u"qv.lang"_s, *code);
    else
        Defaults::remove(u"qv.lang"_s);
}

class MarketingPhrases : public testing::Test
{
protected:
    void TearDown() override
    {
        L::setDeviceLanguagesForTesting(std::nullopt);
        L::setCurrent(L::Language::En);
    }
};

struct HeCase
{
    // Becomes the last part of the test's name, so GoogleTest needs it unique in its table and
    // made of letters, digits and underscores.
    const char *name;
    QString language;
    // nullopt is an absent twin and QString() a present but empty one; both must lead to the plain
    // text.
    std::optional<QString> hebrew;
    QString shown;
};

class MarketingHe : public MarketingPhrases, public testing::WithParamInterface<HeCase>
{
};

TEST_P(MarketingHe, PicksTheTwinInHebrewOnly)
{
    storeLanguage(GetParam().language);
    EXPECT_EQ(Marketing::he(GetParam().hebrew, u"Plain"_s), GetParam().shown);
}

// An absent or empty twin gives way to the plain text, but two spaces count as a text and are
// shown untrimmed. The case of the stored code matters: "HE" gives Plain even with a twin at hand.
INSTANTIATE_TEST_SUITE_P(Rows, MarketingHe,
    testing::Values(HeCase {"absentInHebrew", u"he"_s, std::nullopt, u"Plain"_s},
        HeCase {"absentInEnglish", u"en"_s, std::nullopt, u"Plain"_s},
        HeCase {"emptyInHebrew", u"he"_s, QString(), u"Plain"_s},
        HeCase {"spacesInHebrew", u"he"_s, u"  "_s, u"  "_s},
        HeCase {"twinInHebrew", u"he"_s, u"עברית"_s, u"עברית"_s},
        HeCase {"twinInEnglish", u"en"_s, u"עברית"_s, u"Plain"_s},
        HeCase {"twinInRussian", u"ru"_s, u"עברית"_s, u"Plain"_s},
        HeCase {"upperCaseCode", u"HE"_s, u"עברית"_s, u"Plain"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(MarketingPhrases, HeFollowsTheDeviceWithoutAStoredLanguage)
{
    storeLanguage(std::nullopt);
    L::setDeviceLanguagesForTesting(QStringList {u"he-IL"_s});
    EXPECT_EQ(Marketing::he(u"עברית"_s, u"Plain"_s), u"עברית"_s);
    // The second list replaces the first with no reset between, so the language has to be worked
    // out again and not kept from the first call.
    L::setDeviceLanguagesForTesting(QStringList {u"ru-RU"_s});
    EXPECT_EQ(Marketing::he(u"עברית"_s, u"Plain"_s), u"Plain"_s);
}

struct StateCase
{
    const char *name;
    L::Language language;
    QString state;
    QString shown;
};

class MarketingStateWord : public MarketingPhrases, public testing::WithParamInterface<StateCase>
{
};

TEST_P(MarketingStateWord, MatchesTheWholeWordExactly)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(Marketing::stateWord(GetParam().state), GetParam().shown);
}

// The lower-case word has to match exactly: "Running" comes back unchanged even in Russian. A
// known word with no Russian text falls back to English, as stopped gives "Stopped", and an
// unknown one is returned as it came.
INSTANTIATE_TEST_SUITE_P(Rows, MarketingStateWord,
    testing::Values(StateCase {"runningEnglish", L::Language::En, u"running"_s, u"Running now"_s},
        StateCase {"runningHebrew", L::Language::He, u"running"_s, u"רץ עכשיו"_s},
        StateCase {"runningRussian", L::Language::Ru, u"running"_s, u"Сейчас выполняется"_s},
        StateCase {"capitalRunning", L::Language::Ru, u"Running"_s, u"Running"_s},
        StateCase {"scheduledRussian", L::Language::Ru, u"scheduled"_s, u"Расписание"_s},
        StateCase {"pausedRussian", L::Language::Ru, u"paused"_s, u"На паузе"_s},
        StateCase {"pausedHebrew", L::Language::He, u"paused"_s, u"מושהה"_s},
        StateCase {"stoppedRussianStaysEnglish", L::Language::Ru, u"stopped"_s, u"Stopped"_s},
        StateCase {"stoppedHebrew", L::Language::He, u"stopped"_s, u"עצור"_s},
        StateCase {"unknownWord", L::Language::He, u"warming up"_s, u"warming up"_s},
        StateCase {"empty", L::Language::En, QString(), QString()}),
    [](const auto &row) { return std::string(row.param.name); });

// 2026-03-05 15:30 UTC: "now" for the clock rows.
constexpr qint64 fixedNow = 1772724600;

struct ClockCase
{
    const char *name;
    const char *zone;
    L::Language language;
    qint64 seconds;
    QString shown;
};

class MarketingClock : public MarketingPhrases, public testing::WithParamInterface<ClockCase>
{
protected:
    void SetUp() override
    {
        // The shift is the distance from the clock's present reading to fixedNow. If the clock
        // reads fixedNow + 1000, m_shift is -1000, and TearDown passes +1000 to return it.
        m_shift = double(fixedNow) - Clock::shared().now();
        Clock::shared().shift(m_shift);
    }
    void TearDown() override
    {
        // GoogleTest calls just the most derived TearDown, so the base one has to be called here
        // or the language would leak into later tests.
        Clock::shared().shift(-m_shift);
        MarketingPhrases::TearDown();
    }
    double m_shift = 0;
};

TEST_P(MarketingClock, ShowsTheTimeTodayAndTheDateOtherwise)
{
    const InZone zone(GetParam().zone);
    L::setCurrent(GetParam().language);
    EXPECT_EQ(Marketing::clock(GetParam().seconds), GetParam().shown);
}

// 25 minutes before 15:30 is 15:05, shown as "3:05 PM" with no date on the same day; a day earlier
// the date comes in front. Zero and below show nothing, but second 1 is already a valid time, and
// in New York, five hours behind UTC, it still falls on Dec 31 at 7 PM.
INSTANTIATE_TEST_SUITE_P(Rows, MarketingClock,
    testing::Values(ClockCase {"zero", "UTC", L::Language::En, 0, QString()},
        ClockCase {"negative", "UTC", L::Language::En, -5, QString()},
        ClockCase {"earlierToday", "UTC", L::Language::En, fixedNow - 25 * 60, u"3:05 PM"_s},
        ClockCase {"laterToday", "UTC", L::Language::En, fixedNow + 3 * 3600, u"6:30 PM"_s},
        ClockCase {"yesterday", "UTC", L::Language::En, fixedNow - 86400 - 25 * 60, u"Mar 4, 3:05 PM"_s},
        ClockCase {"tomorrow", "UTC", L::Language::En, fixedNow + 86400, u"Mar 6, 3:30 PM"_s},
        ClockCase {"hebrewToday", "UTC", L::Language::He, fixedNow - 25 * 60, u"15:05"_s},
        ClockCase {"russianToday", "UTC", L::Language::Ru, fixedNow - 25 * 60, u"15:05"_s},
        ClockCase {"oneInUtc", "UTC", L::Language::En, 1, u"Jan 1, 12:00 AM"_s},
        ClockCase {"oneWestOfUtc", "America/New_York", L::Language::En, 1, u"Dec 31, 7:00 PM"_s},
        // Past midnight in Jerusalem while still the 5th in UTC: the device's day decides.
        ClockCase {"zoneDecidesToday", "Asia/Jerusalem", L::Language::En, fixedNow + 7 * 3600,
            u"Mar 6, 12:30 AM"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The other languages write the day before the month in 24 hours.
TEST_F(MarketingPhrases, ClockOfAnotherDayInHebrewAndRussian)
{
    const InZone zone("UTC");
    L::setCurrent(L::Language::He);
    // The month word between the two ends is left open in Hebrew; in Russian its first letters are
    // fixed, so a full and a shortened month both fit.
    const QString hebrew = Marketing::clock(1);
    EXPECT_TRUE(hebrew.startsWith(u"1 "_s)) << hebrew.toStdString();
    EXPECT_TRUE(hebrew.endsWith(u" 00:00"_s)) << hebrew.toStdString();
    L::setCurrent(L::Language::Ru);
    const QString russian = Marketing::clock(1);
    EXPECT_TRUE(russian.startsWith(u"1 янв"_s)) << russian.toStdString();
    EXPECT_TRUE(russian.endsWith(u" 00:00"_s)) << russian.toStdString();
}

TEST_F(MarketingPhrases, SectionTitleShowsTheCountOnlyWhenGiven)
{
    const std::unique_ptr<QWidget> plain(Marketing::sectionTitle(u"Devices"_s, std::nullopt));
    EXPECT_EQ(plain->findChild<QLabel *>(u"marketing.section.title"_s)->text(), u"Devices"_s);
    EXPECT_FALSE(plain->findChild<QLabel *>(u"marketing.section.count"_s));
    const std::unique_ptr<QWidget> counted(Marketing::sectionTitle(u"Devices"_s, 12));
    ASSERT_TRUE(counted->findChild<QLabel *>(u"marketing.section.count"_s));
    EXPECT_EQ(counted->findChild<QLabel *>(u"marketing.section.count"_s)->text(), u"12"_s);
    // Zero is a given count, unlike nullopt, and so has a label that reads 0.
    const std::unique_ptr<QWidget> none(Marketing::sectionTitle(u"Devices"_s, 0));
    ASSERT_TRUE(none->findChild<QLabel *>(u"marketing.section.count"_s));
    EXPECT_EQ(none->findChild<QLabel *>(u"marketing.section.count"_s)->text(), u"0"_s);
}

} // namespace

} // namespace marketing_text_test
