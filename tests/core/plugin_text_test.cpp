/*
 * Pins down the exact texts PluginText gives for counts, money, times, fixed words, seats, task
 * states and automation stories in English, Russian and Hebrew. Most groups are tables: a row
 * holds an input and its expected text, the TEST_P body makes the call and compares, and the
 * closing lambda turns the row's name into the test's name. The interface language is state shared
 * between tests, so bodies that need a certain language set it first, and the fixtures whose cases
 * change it put English back in TearDown. Tests that expect a clock time also hold an InZone
 * object, so the result does not depend on the machine's own zone.
 */
#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <optional>

#include "core/defaults.h"
#include "core/lang.h"
#include "core/plugin_text.h"
#include "support/printers.h"
#include "support/in_zone.h"

using namespace Qt::StringLiterals;

namespace {

// U+200F, the right-to-left mark. It has no visible shape, so it gets a name here instead of being
// typed unseen into the expected texts. Hebrew seconds, complexity and plural automation counts
// must start with it; Hebrew dates must not.
const QString rlm = QString(QChar(0x200F));
// The en dash stands for a missing or unreadable value in seconds(), when() and the automation
// stories.
const QString enDash = QString(QChar(0x2013));
// The em dash is what usd() gives for an absent amount. It looks much like the en dash but is
// another character, so swapping the two fails the comparison.
const QString emDash = QString(QChar(0x2014));
// Used as an input, never as an expected number. Results are compared as text, so it does not
// matter that NaN is unequal to itself.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

// Each case speaks its own language and leaves English behind.
class PluginTextTest : public testing::Test
{
protected:
    // Runs after each test of this fixture, also when an expectation in it failed, so a failure
    // does not hand its language on to the next test.
    void TearDown() override
    {
        // Takes back the he-IL list that LanguageIsReadAtEveryCall puts in; the other tests on
        // this fixture do not touch the device languages.
        L::setDeviceLanguagesForTesting(std::nullopt);
        L::setCurrent(L::Language::En);
    }
};

// ---- tokens

struct TokensCase
{
    // Becomes the last part of the test's name, so it must be unique within its table and hold
    // only letters, digits and underscores; GoogleTest rejects other names. The same goes for the
    // name field of the other tables.
    const char *name;
    // std::nullopt means that no count is known, which is shown just like a real zero.
    std::optional<qint64> count;
    QString shown;
};

class PluginTextTokens : public testing::TestWithParam<TokensCase>
{
};

TEST_P(PluginTextTokens, ReadsInAFewCharacters)
{
    EXPECT_EQ(PluginText::tokens(GetParam().count), GetParam().shown);
}

// The unit follows from the raw count and the rounding comes after, so a value just under a limit
// keeps the smaller unit: 999999 is 999.999 thousand and reads 1000K, not 1.0M. Thousands have no
// decimals, millions one, billions two. Ties go to the even digit: 2500 gives 2K but 3500 gives
// 4K. Negative counts are never shortened, so -5000 stays -5000, and the smallest qint64 is
// written in full without being negated, which would overflow.
INSTANTIATE_TEST_SUITE_P(Rows, PluginTextTokens,
    testing::Values(TokensCase {"absent", std::nullopt, u"0"_s}, TokensCase {"zero", 0, u"0"_s},
        TokensCase {"negativeAsIs", -1500, u"-1500"_s}, TokensCase {"negativeThousands", -5000, u"-5000"_s},
        TokensCase {"lastPlain", 999, u"999"_s}, TokensCase {"firstThousand", 1000, u"1K"_s},
        TokensCase {"fifteenHundred", 1500, u"2K"_s}, TokensCase {"tieDownToEven", 2500, u"2K"_s},
        TokensCase {"tieUpToEven", 3500, u"4K"_s}, TokensCase {"lastThousandsRoundsUp", 999999, u"1000K"_s},
        TokensCase {"firstMillion", 1000000, u"1.0M"_s}, TokensCase {"millionAndHalf", 1500000, u"1.5M"_s},
        TokensCase {"millions", 3450001, u"3.5M"_s},
        // 1,250,000 / 1e6 is exactly 1.25: the tie goes to the even tenth.
        TokensCase {"millionsTieToEven", 1250000, u"1.2M"_s},
        TokensCase {"lastMillions", 999999999, u"1000.0M"_s},
        TokensCase {"firstBillion", 1000000000, u"1.00B"_s},
        TokensCase {"twoBillion", 2000000000, u"2.00B"_s}, TokensCase {"billions", 12345678901, u"12.35B"_s},
        TokensCase {"largest", std::numeric_limits<qint64>::max(), u"9223372036.85B"_s},
        TokensCase {"smallest", std::numeric_limits<qint64>::min(), u"-9223372036854775808"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- dollars

struct UsdCase
{
    const char *name;
    // Unlike a token count, an absent amount differs from zero: std::nullopt gives the em dash and
    // 0 gives $0.00000.
    std::optional<double> amount;
    QString shown;
};

class PluginTextUsd : public testing::TestWithParam<UsdCase>
{
};

TEST_P(PluginTextUsd, MoreDigitsForSmallerAmounts)
{
    EXPECT_EQ(PluginText::usd(GetParam().amount), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Rows, PluginTextUsd,
    testing::Values(UsdCase {"absent", std::nullopt, emDash}, UsdCase {"hundreds", 250, u"$250"_s},
        UsdCase {"firstWhole", 100, u"$100"_s}, UsdCase {"wholeTieToEven", 100.5, u"$100"_s},
        UsdCase {"lastCentsRoundsUp", 99.999, u"$100.00"_s}, UsdCase {"cents", 3.5, u"$3.50"_s},
        UsdCase {"firstCents", 1, u"$1.00"_s}, UsdCase {"tenths", 0.25, u"$0.250"_s},
        UsdCase {"firstTenths", 0.01, u"$0.010"_s}, UsdCase {"tiny", 0.004, u"$0.00400"_s},
        UsdCase {"zero", 0, u"$0.00000"_s}, UsdCase {"negative", -2, u"$-2.00000"_s},
        UsdCase {"notANumber", nan, u"$nan"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- seconds

struct SecondsCase
{
    const char *name;
    L::Language language;
    // A double, so it can hold values that no whole number of seconds can: NaN, the infinities and
    // anything beyond the qint64 range.
    std::optional<double> value;
    QString shown;
};

class PluginTextSeconds : public testing::TestWithParam<SecondsCase>
{
protected:
    // Needed because the Russian and Hebrew rows change the shared language. Tests such as
    // OnlyTheExactLeadKeyIsRenamed and StoryWithoutTimesSaysDash expect English text without
    // setting it themselves.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(PluginTextSeconds, WholeSecondsHalvesAwayFromZero)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(PluginText::seconds(GetParam().value), GetParam().shown);
}

// The last three rows guard the step from double to integer. NaN, an infinity and 1e19, which is
// above the qint64 maximum of about 9.22e18, have no integer value to convert to, and in C++ such
// a conversion is undefined. They must give the dash instead.
INSTANTIATE_TEST_SUITE_P(Rows, PluginTextSeconds,
    testing::Values(SecondsCase {"absent", L::Language::En, std::nullopt, enDash},
        SecondsCase {"halfUp", L::Language::En, 2.5, u"3s"_s},
        SecondsCase {"negativeHalfAway", L::Language::En, -2.5, u"-3s"_s},
        SecondsCase {"belowHalf", L::Language::En, 0.4, u"0s"_s},
        SecondsCase {"russian", L::Language::Ru, 12, u"12 с"_s},
        SecondsCase {"hebrewStartsRightToLeft", L::Language::He, 12, rlm + u"12 שנ׳"_s},
        SecondsCase {"notANumber", L::Language::En, nan, enDash},
        SecondsCase {"infinite", L::Language::En, -infinity, enDash},
        SecondsCase {"pastSixtyFourBits", L::Language::En, 1e19, enDash}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- dates

struct DateCase
{
    const char *name;
    L::Language language;
    // Seconds since the start of 1970 in UTC. Zero and negative values count as no date at all, so
    // they give an empty text and not a day in 1970 or earlier.
    std::optional<double> seconds;
    // An empty text for the unusable inputs, where when() would give a dash. QString treats null
    // and empty as equal, so the comparison accepts either.
    QString shown;
};

class PluginTextDate : public testing::TestWithParam<DateCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

// The first stamp is 14:07 UTC and must read 16:07, the second is 05:05 UTC and must read 07:05.
// The morning rows show how each language writes an hour below ten: English and Russian pad it to
// 07:05, Hebrew writes 7:05. The Hebrew month also differs in form, whole in March and shortened
// in January.
TEST_P(PluginTextDate, DayMonthYearAndTimeInTheDeviceZone)
{
    // Two hours east of UTC all year, so no summer time moves the hour.
    const InZone zone("Etc/GMT-2");
    // The language has to be set before the call, because the month name and the order of the
    // parts are chosen while the text is built.
    L::setCurrent(GetParam().language);
    EXPECT_EQ(PluginText::date(GetParam().seconds), GetParam().shown);
}

// 1772719620 is 2026-03-05 14:07 UTC; 1767935100 is 2026-01-09 05:05 UTC.
INSTANTIATE_TEST_SUITE_P(Rows, PluginTextDate,
    testing::Values(DateCase {"absent", L::Language::En, std::nullopt, QString()},
        DateCase {"zero", L::Language::En, 0, QString()},
        DateCase {"negative", L::Language::En, -1, QString()},
        DateCase {"notANumber", L::Language::En, nan, QString()},
        DateCase {"infinite", L::Language::En, infinity, QString()},
        DateCase {"english", L::Language::En, 1772719620, u"5 Mar 2026, 16:07"_s},
        DateCase {"englishMorning", L::Language::En, 1767935100, u"9 Jan 2026, 07:05"_s},
        DateCase {"russian", L::Language::Ru, 1772719620, u"5 мар. 2026 г., 16:07"_s},
        DateCase {"russianMorning", L::Language::Ru, 1767935100, u"9 янв. 2026 г., 07:05"_s},
        DateCase {"hebrew", L::Language::He, 1772719620, u"5 במרץ 2026, 16:07"_s},
        DateCase {"hebrewMorning", L::Language::He, 1767935100, u"9 בינו׳ 2026, 7:05"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct WhenCase
{
    const char *name;
    L::Language language;
    // Two kinds of nothing are possible: std::nullopt for no stamp, and a present but empty
    // string. Each has its own row, and both give the dash.
    std::optional<QString> stamp;
    QString shown;
};

class PluginTextWhen : public testing::TestWithParam<WhenCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

// Strict means that the stamp needs a date, a time and a zone, either Z or an offset. A stamp
// without a zone could mean a different moment on each device, so it gives the dash instead of a
// guess. The result has the weekday but no year, whereas date() has the year but no weekday.
TEST_P(PluginTextWhen, WeekdayDayMonthAndTimeOfAStrictStamp)
{
    // Names in the Etc area have their sign turned round, so GMT-2 lies two hours ahead of UTC.
    // The object needs a name: an unnamed temporary would be destroyed at the end of this line,
    // before when() is called.
    const InZone zone("Etc/GMT-2");
    L::setCurrent(GetParam().language);
    EXPECT_EQ(PluginText::when(GetParam().stamp), GetParam().shown);
}

// The offset row crosses midnight twice over: 23:30 at -03:00 is 02:30 UTC on the next day and
// 04:30 on the device, so both the weekday and the date move from Thursday the 5th to Friday the
// 6th. The fraction row shows that seconds are cut and not rounded, since 14:07:59.750 stays at
// minute 07.
INSTANTIATE_TEST_SUITE_P(Rows, PluginTextWhen,
    testing::Values(WhenCase {"absent", L::Language::En, std::nullopt, enDash},
        WhenCase {"empty", L::Language::En, QString(), enDash},
        WhenCase {"noZone", L::Language::En, u"2026-03-05T14:07:00"_s, enDash},
        WhenCase {"dateOnly", L::Language::En, u"2026-03-05"_s, enDash},
        WhenCase {"words", L::Language::En, u"yesterday"_s, enDash},
        WhenCase {"utc", L::Language::En, u"2026-03-05T14:07:00Z"_s, u"Thu, 5 Mar, 16:07"_s},
        WhenCase {"fraction", L::Language::En, u"2026-03-05T14:07:59.750Z"_s, u"Thu, 5 Mar, 16:07"_s},
        WhenCase {"offset", L::Language::En, u"2026-03-05T23:30:00-03:00"_s, u"Fri, 6 Mar, 04:30"_s},
        WhenCase {"russian", L::Language::Ru, u"2026-03-05T14:07:00Z"_s, u"чт, 5 мар., 16:07"_s},
        WhenCase {"hebrew", L::Language::He, u"2026-03-05T05:07:00.5Z"_s, u"יום ה׳, 5 במרץ, 7:07"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- numbers never take the locale's decimal comma

TEST_F(PluginTextTest, NumbersKeepThePointUnderEveryLocale)
{
    // A default-built QLocale is a copy of the current default, kept so that the last line can put
    // it back. The expectations in the loop do not end the test when they fail, so that line is
    // still reached.
    const QLocale saved;
    for (const QLocale &locale : {QLocale(QLocale::German, QLocale::Germany),
             QLocale(QLocale::Russian, QLocale::Russia), QLocale(QLocale::Hebrew, QLocale::Israel)}) {
        // German and Russian write a decimal comma, so number formatting that followed the default
        // locale would give 1,5M in the first check.
        QLocale::setDefault(locale);
        // Adds the locale's name to a failure message; without it, the three rounds of the loop
        // could not be told apart.
        SCOPED_TRACE(locale.name().toStdString());
        EXPECT_EQ(PluginText::tokens(1500000), u"1.5M"_s);
        EXPECT_EQ(PluginText::tokens(1234567890), u"1.23B"_s);
        EXPECT_EQ(PluginText::usd(3.5), u"$3.50"_s);
        // Also shows that no thousands separator is put in: a German locale would otherwise write
        // 12.345, which reads as a much smaller sum.
        EXPECT_EQ(PluginText::usd(12345.0), u"$12345"_s);
    }
    QLocale::setDefault(saved);
}

// ---- words

struct WordsCase
{
    const char *name;
    L::Language language;
    // The function itself is stored and not its text. The rows are built before any test body
    // runs, so a text taken there would be in the language of that moment and not in the row's
    // own.
    QString (*member)();
    QString shown;
};

class PluginTextWords : public testing::TestWithParam<WordsCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(PluginTextWords, InTheInterfaceLanguage)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(GetParam().member(), GetParam().shown);
}

// The Russian and Hebrew names are not always word for word: ranker is a code context in English
// and Russian but a code ranking in Hebrew. Compare watcherRu with the Russian health seat further
// down, which has another name for the same thing.
INSTANTIATE_TEST_SUITE_P(Rows, PluginTextWords,
    testing::Values(WordsCase {"onEn", L::Language::En, PluginText::on, u"On"_s},
        WordsCase {"onRu", L::Language::Ru, PluginText::on, u"Вкл"_s},
        WordsCase {"onHe", L::Language::He, PluginText::on, u"פעיל"_s},
        WordsCase {"offEn", L::Language::En, PluginText::off, u"Off"_s},
        WordsCase {"offRu", L::Language::Ru, PluginText::off, u"Выкл"_s},
        WordsCase {"offHe", L::Language::He, PluginText::off, u"כבוי"_s},
        WordsCase {"watcherRu", L::Language::Ru, PluginText::watcher, u"Монитор состояния системы"_s},
        WordsCase {"watcherHe", L::Language::He, PluginText::watcher, u"שומר תקינות המערכת"_s},
        WordsCase {"rankerEn", L::Language::En, PluginText::ranker, u"Rux code context"_s},
        WordsCase {"rankerRu", L::Language::Ru, PluginText::ranker, u"Контекст кода Rux"_s},
        WordsCase {"rankerHe", L::Language::He, PluginText::ranker, u"דירוג קוד Rux"_s},
        WordsCase {
            "reliabilityEn", L::Language::En, PluginText::reliability, u"Request Reliability: Software"_s},
        WordsCase {
            "reliabilityRu", L::Language::Ru, PluginText::reliability, u"Надёжность запросов: разработка"_s},
        WordsCase {"reliabilityHe", L::Language::He, PluginText::reliability, u"אמינות בקשות: פיתוח תוכנה"_s},
        WordsCase {
            "designEn", L::Language::En, PluginText::reliabilityDesign, u"Request Reliability: Design"_s},
        WordsCase {"meterRu", L::Language::Ru, PluginText::meter, u"Счётчик токенов по задачам"_s},
        WordsCase {"meterHe", L::Language::He, PluginText::meter, u"מונה טוקנים למשימה"_s},
        WordsCase {"aliveEn", L::Language::En, PluginText::alive, u"Alive design prompt"_s},
        WordsCase {
            "healthyEn", L::Language::En, PluginText::automationsHealthy, u"Every automation is healthy"_s},
        WordsCase {
            "healthyRu", L::Language::Ru, PluginText::automationsHealthy, u"Все автоматизации в порядке"_s},
        WordsCase {"healthyHe", L::Language::He, PluginText::automationsHealthy, u"כל האוטומציות תקינות"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Changes the stored choice and the device languages between calls, so a text or language kept
// from an earlier call would fail here.
TEST_F(PluginTextTest, LanguageIsReadAtEveryCall)
{
    // French has no texts here, so an unsupported stored choice gives English.
    Defaults::set(u"qv.lang"_s, u"fr"_s);
    EXPECT_EQ(PluginText::on(), u"On"_s);
    EXPECT_EQ(PluginText::complexity(2), u"Complexity 2/4"_s);
    Defaults::remove(u"qv.lang"_s);
    // With the stored choice removed, the device list decides, and the region in he-IL does not
    // stop it from matching Hebrew.
    L::setDeviceLanguagesForTesting(QStringList {u"he-IL"_s});
    EXPECT_EQ(PluginText::on(), u"פעיל"_s);
    // A stored choice wins over the device list, which still says Hebrew at this point.
    Defaults::set(u"qv.lang"_s, u"ru"_s);
    EXPECT_EQ(PluginText::on(), u"Вкл"_s);
}

struct LevelCase
{
    const char *name;
    L::Language language;
    // An absent level reads as 0. The value is not limited to the scale, so 7 is written as 7/4.
    std::optional<qint64> level;
    QString shown;
};

class PluginTextComplexity : public testing::TestWithParam<LevelCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(PluginTextComplexity, OutOfFour)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(PluginText::complexity(GetParam().level), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Rows, PluginTextComplexity,
    testing::Values(LevelCase {"absentIsZero", L::Language::En, std::nullopt, u"Complexity 0/4"_s},
        LevelCase {"english", L::Language::En, 3, u"Complexity 3/4"_s},
        LevelCase {"aboveFourStaysOutOfFour", L::Language::En, 7, u"Complexity 7/4"_s},
        LevelCase {"russian", L::Language::Ru, 3, u"Сложность 3/4"_s},
        LevelCase {"hebrew", L::Language::He, 3, rlm + u"מורכבות 3/4"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The key is matched by case and as a whole; any other name comes back unchanged. In English the
// key lead and the name Lead give the same text, so it takes the Russian part to show that LEAD is
// passed through and not translated.
TEST_F(PluginTextTest, OnlyTheExactLeadKeyIsRenamed)
{
    EXPECT_EQ(PluginText::agentName(u"lead"_s), u"Lead"_s);
    EXPECT_EQ(PluginText::agentName(u"Lead"_s), u"Lead"_s);
    EXPECT_EQ(PluginText::agentName(u"coder"_s), u"coder"_s);
    // An empty name stays empty and gets no placeholder.
    EXPECT_EQ(PluginText::agentName(QString()), QString());
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(PluginText::agentName(u"lead"_s), u"Ведущий"_s);
    EXPECT_EQ(PluginText::agentName(u"LEAD"_s), u"LEAD"_s);
    L::setCurrent(L::Language::He);
    EXPECT_EQ(PluginText::agentName(u"lead"_s), u"הסוכן הראשי"_s);
}

// ---- seats

struct SeatCase
{
    const char *name;
    L::Language language;
    // The plugin's key, matched by case: Health with a capital is not health and falls to the last
    // case, the alive design seat, as any unknown id would.
    QString id;
    QString title;
    QString icon;
};

class PluginTextSeat : public testing::TestWithParam<SeatCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(PluginTextSeat, TitleLineAndSymbol)
{
    L::setCurrent(GetParam().language);
    const PluginText::Seat seat = PluginText::seat(GetParam().id);
    EXPECT_EQ(seat.name, GetParam().title);
    EXPECT_EQ(seat.icon, GetParam().icon);
    // The wording of the line is not fixed by this test; it must only not be empty, for the
    // unknown id too.
    EXPECT_FALSE(seat.line.isEmpty());
}

// Title and icon are checked together so that a seat cannot get its neighbour's symbol. The icon
// is a name that stays the same in all languages, as the three health rows and the three restart
// rows show.
INSTANTIATE_TEST_SUITE_P(Rows, PluginTextSeat,
    testing::Values(SeatCase {"reliability", L::Language::En, u"reliability"_s,
                        u"Request Reliability: Software"_s, u"checkmark.shield.fill"_s},
        SeatCase {"health", L::Language::En, u"health"_s, u"System Health Watcher"_s, u"waveform.path.ecg"_s},
        SeatCase {"healthHasItsOwnRussianName", L::Language::Ru, u"health"_s, u"Страж здоровья системы"_s,
            u"waveform.path.ecg"_s},
        SeatCase {"healthHebrewIsTheWatcher", L::Language::He, u"health"_s, u"שומר תקינות המערכת"_s,
            u"waveform.path.ecg"_s},
        SeatCase {"meter", L::Language::En, u"token-meter"_s, u"Task Token Meter"_s,
            u"gauge.with.dots.needle.50percent"_s},
        SeatCase {"restart", L::Language::En, u"restart-after-fix"_s, u"Restart after system fix"_s,
            u"arrow.clockwise.circle.fill"_s},
        SeatCase {"restartRussian", L::Language::Ru, u"restart-after-fix"_s,
            u"Перезапуск после исправления"_s, u"arrow.clockwise.circle.fill"_s},
        SeatCase {"restartHebrew", L::Language::He, u"restart-after-fix"_s, u"הפעלה מחדש אחרי תיקון"_s,
            u"arrow.clockwise.circle.fill"_s},
        SeatCase {"alive", L::Language::En, u"alive-design"_s, u"Alive design prompt"_s, u"wand.and.stars"_s},
        SeatCase {
            "unknownIsAlive", L::Language::En, u"Health"_s, u"Alive design prompt"_s, u"wand.and.stars"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- task states

struct StateCase
{
    const char *name;
    // The raw status word. Absent and empty both read as unknown, while a word that is not
    // recognised is shown as it came.
    std::optional<QString> status;
    QString en;
    QString ru;
    QString he;
};

class PluginTextTaskState : public testing::TestWithParam<StateCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

// One row checks all three languages in a single test, so the language changes twice in the body
// and a failure in one language does not hide the others.
TEST_P(PluginTextTaskState, WordInEachLanguage)
{
    // No language is set for this first check; it relies on English being current, which the
    // TearDown of the earlier fixtures sees to.
    EXPECT_EQ(PluginText::taskState(GetParam().status), GetParam().en);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(PluginText::taskState(GetParam().status), GetParam().ru);
    L::setCurrent(L::Language::He);
    EXPECT_EQ(PluginText::taskState(GetParam().status), GetParam().he);
}

// Several raw words share one shown word: delivery_pending counts as running,
// waiting_capacity_retry as queued, and interrupted and both spellings of cancelled as stopped.
// Words outside the set, such as paused, complete without its last letter or Running with a
// capital, appear unchanged in every language, so a new status is shown raw until it gets a
// translation.
INSTANTIATE_TEST_SUITE_P(Rows, PluginTextTaskState,
    testing::Values(StateCase {"running", u"running"_s, u"running"_s, u"выполнялась"_s, u"רצה"_s},
        StateCase {"deliveryPending", u"delivery_pending"_s, u"running"_s, u"выполнялась"_s, u"רצה"_s},
        StateCase {"queued", u"queued"_s, u"queued"_s, u"в очереди"_s, u"בתור"_s},
        StateCase {"pending", u"pending"_s, u"queued"_s, u"в очереди"_s, u"בתור"_s},
        StateCase {"capacityRetry", u"waiting_capacity_retry"_s, u"queued"_s, u"в очереди"_s, u"בתור"_s},
        StateCase {"completed", u"completed"_s, u"completed"_s, u"завершена"_s, u"הושלמה"_s},
        StateCase {"completeIsNotAWord", u"complete"_s, u"complete"_s, u"complete"_s, u"complete"_s},
        StateCase {"failed", u"failed"_s, u"failed"_s, u"не удалась"_s, u"נכשלה"_s},
        StateCase {"blocked", u"blocked"_s, u"blocked"_s, u"заблокирована"_s, u"חסומה"_s},
        StateCase {"interrupted", u"interrupted"_s, u"stopped"_s, u"остановлена"_s, u"נעצרה"_s},
        StateCase {"cancelled", u"cancelled"_s, u"stopped"_s, u"остановлена"_s, u"נעצרה"_s},
        StateCase {"canceled", u"canceled"_s, u"stopped"_s, u"остановлена"_s, u"נעצרה"_s},
        StateCase {"absent", std::nullopt, u"unknown"_s, u"неизвестно"_s, u"לא ידוע"_s},
        StateCase {"empty", QString(), u"unknown"_s, u"неизвестно"_s, u"לא ידוע"_s},
        StateCase {"pausedUnchanged", u"paused"_s, u"paused"_s, u"paused"_s, u"paused"_s},
        StateCase {"caseMatters", u"Running"_s, u"Running"_s, u"Running"_s, u"Running"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- automation counts

struct CountCase
{
    const char *name;
    L::Language language;
    qint64 count;
    QString alerts;
    QString fixing;
};

class PluginTextAutomationCounts : public testing::TestWithParam<CountCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

// Only a count of exactly 1 takes the singular; 0 and -2 take the plural.
TEST_P(PluginTextAutomationCounts, OneAndMany)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(PluginText::automationAlerts(GetParam().count), GetParam().alerts);
    EXPECT_EQ(PluginText::automationFixing(GetParam().count), GetParam().fixing);
}

// Russian puts larger counts after a colon, so the noun need not change its ending with the
// number. Hebrew writes one as a word and needs no direction mark there, but 4 opens the text with
// a digit and gets the mark first.
INSTANTIATE_TEST_SUITE_P(Rows, PluginTextAutomationCounts,
    testing::Values(CountCase {"one", L::Language::En, 1, u"1 automation needs attention"_s,
                        u"1 automation is being fixed"_s},
        CountCase {"zeroIsMany", L::Language::En, 0, u"0 automations need attention"_s,
            u"0 automations are being fixed"_s},
        CountCase {"negative", L::Language::En, -2, u"-2 automations need attention"_s,
            u"-2 automations are being fixed"_s},
        CountCase {"three", L::Language::En, 3, u"3 automations need attention"_s,
            u"3 automations are being fixed"_s},
        CountCase {"russianOne", L::Language::Ru, 1, u"1 автоматизация требует внимания"_s,
            u"1 автоматизация исправляется"_s},
        CountCase {"russianCountLast", L::Language::Ru, 5, u"Автоматизаций требуют внимания: 5"_s,
            u"Исправляются автоматизации: 5"_s},
        CountCase {"hebrewOne", L::Language::He, 1, u"אוטומציה אחת צריכה תשומת לב"_s,
            u"אוטומציה אחת בתיקון עכשיו"_s},
        CountCase {"hebrewStartsRightToLeft", L::Language::He, 4, rlm + u"4 אוטומציות צריכות תשומת לב"_s,
            rlm + u"4 אוטומציות בתיקון עכשיו"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- automation stories

struct StoryCase
{
    const char *name;
    L::Language language;
    std::optional<QString> reason;
    // Minutes spent waiting, used by the queue_busy story; absent reads as 0 min.
    std::optional<qint64> waited;
    // Told only when the reason is absent or not recognised. The repaired row passes one and it
    // must not show.
    std::optional<QString> fallback;
    QString shown;
};

class PluginTextAutomationStory : public testing::TestWithParam<StoryCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

// Every row gets the same three times, so the expected text shows which of them a reason uses:
// missed and too_late name the due and the next run, queue_busy and too_close the due run,
// limit_reset the next run, and recovered the clean run. The outward and repaired stories name
// none.
TEST_P(PluginTextAutomationStory, ByReason)
{
    const InZone zone("Etc/GMT-2");
    L::setCurrent(GetParam().language);
    // Due Thu 5 Mar 16:07, next Fri 6 Mar 16:07, clean run Thu 5 Mar 17:00 (device time); the
    // outward text never shows.
    const QString shown = PluginText::automationStory(GetParam().reason, u"2026-03-05T14:07:00Z"_s,
        u"2026-03-06T14:07:00.000Z"_s, u"2026-03-05T15:00:00Z"_s, GetParam().waited, u"posted to X"_s,
        GetParam().fallback);
    EXPECT_EQ(shown, GetParam().shown);
}

// Reasons are matched by case, so Missed with a capital is unknown and tells the fallback. With
// neither a known reason nor a fallback, the story is empty.
INSTANTIATE_TEST_SUITE_P(Rows, PluginTextAutomationStory,
    testing::Values(
        StoryCase {"missed", L::Language::En, u"missed"_s, std::nullopt, std::nullopt,
            u"The Thu, 5 Mar, 16:07 run never started. The next run is set for Fri, 6 Mar, 16:07."_s},
        StoryCase {"queueBusy", L::Language::En, u"queue_busy"_s, 7, std::nullopt,
            u"The queue was busy for 7 min, so the Thu, 5 Mar, 16:07 run started on its own."_s},
        StoryCase {"queueBusyAbsentWaitIsZero", L::Language::En, u"queue_busy"_s, std::nullopt, std::nullopt,
            u"The queue was busy for 0 min, so the Thu, 5 Mar, 16:07 run started on its own."_s},
        StoryCase {"queueBusyRussian", L::Language::Ru, u"queue_busy"_s, 7, std::nullopt,
            u"Очередь была занята 7 мин, поэтому запуск чт, 5 мар., 16:07 стартовал сам."_s},
        StoryCase {"queueBusyHebrew", L::Language::He, u"queue_busy"_s, 7, std::nullopt,
            u"התור היה עמוס 7 דק׳, אז ההרצה של יום ה׳, 5 במרץ, 16:07 הופעלה לבד."_s},
        StoryCase {"tooLate", L::Language::En, u"too_late"_s, std::nullopt, std::nullopt,
            u"The Thu, 5 Mar, 16:07 run failed and it is too late to run it again. The next run is set for Fri, 6 Mar, 16:07."_s},
        StoryCase {"outwardIgnoresTheText", L::Language::En, u"outward"_s, std::nullopt, std::nullopt,
            u"The failed run had already acted outside, so it is not run again and nothing goes out twice."_s},
        StoryCase {"tooClose", L::Language::En, u"too_close"_s, std::nullopt, std::nullopt,
            u"The Thu, 5 Mar, 16:07 run failed and the next run is close, so it carries on from there."_s},
        StoryCase {"recovered", L::Language::En, u"recovered"_s, std::nullopt, std::nullopt,
            u"It ran clean at Thu, 5 Mar, 17:00."_s},
        StoryCase {"limitReset", L::Language::En, u"limit_reset"_s, std::nullopt, std::nullopt,
            u"The provider limit lifted and the automation is running again. The next run: Fri, 6 Mar, 16:07."_s},
        StoryCase {"repaired", L::Language::En, u"repaired"_s, std::nullopt, u"ignored"_s,
            u"The automatic repair finished. The full report is in Updates."_s},
        StoryCase {"unknownTellsTheFallback", L::Language::En, u"Missed"_s, std::nullopt, u"Server words."_s,
            u"Server words."_s},
        StoryCase {"absentWithoutFallbackIsEmpty", L::Language::En, std::nullopt, std::nullopt, std::nullopt,
            QString()}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(PluginTextTest, StoryWithoutTimesSaysDash)
{
    // The due time is absent and the next time is a word that is no stamp. Both go the way of
    // when() and become dashes inside the sentence, so the story is still told.
    const QString shown = PluginText::automationStory(
        u"missed"_s, std::nullopt, u"soon"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(shown, u"The – run never started. The next run is set for –."_s);
}

} // namespace
