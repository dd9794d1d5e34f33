/*
 * Checks short ages, "ago" phrases, read marks and durations in English, Russian and Hebrew. Most
 * tests walk a table and hand each row to expectIn, which switches the current language and asks
 * for the phrase again. The language, the device's languages, the default locale and the app clock
 * are shared by the whole process, so a test that changes one must have it put back, either itself
 * or through TearDown.
 */
#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "core/since.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

// Each row: the input and the phrase in English, Russian and Hebrew.
struct Three
{
    QString en, ru, he;
};

class SinceTest : public testing::Test
{
protected:
    // Runs after each test, also a failed one; expectIn leaves Hebrew current, which would
    // otherwise leak into the next test.
    void TearDown() override
    {
        L::setDeviceLanguagesForTesting(std::nullopt);
        L::setCurrent(L::Language::En);
    }

    // Takes a callable and not a finished text, because the phrase is made in the language current
    // at the time of the call. The row's name goes into the message, as a failure inside a loop
    // would not say which row it was.
    template <typename F> static void expectIn(const Three &expected, F phrase, const std::string &row)
    {
        L::setCurrent(L::Language::En);
        EXPECT_EQ(phrase(), expected.en) << row << " (en)";
        L::setCurrent(L::Language::Ru);
        EXPECT_EQ(phrase(), expected.ru) << row << " (ru)";
        L::setCurrent(L::Language::He);
        EXPECT_EQ(phrase(), expected.he) << row << " (he)";
    }
};

// A fixed "now" with a fraction, so that the whole-second rules show.
constexpr double now = 1'760'000'000.25;

TEST_F(SinceTest, ShortPicksTheUnitAndTheHebrewSingularWord)
{
    struct Row
    {
        qint64 seconds;
        Three expected;
    };
    // The unit is the largest that fits and the rest is cut: 119 seconds is 1m and 86399 is 23h.
    // Hebrew replaces a count of one with the bare word, while English and Russian keep the digit.
    const Row rows[] = {
        {0, {u"0s"_s, u"0 с"_s, u"0 שניות"_s}},
        {1, {u"1s"_s, u"1 с"_s, u"שנייה"_s}},
        {59, {u"59s"_s, u"59 с"_s, u"59 שניות"_s}},
        {60, {u"1m"_s, u"1 м"_s, u"דקה"_s}},
        {119, {u"1m"_s, u"1 м"_s, u"דקה"_s}},
        {120, {u"2m"_s, u"2 м"_s, u"2 דקות"_s}},
        {3599, {u"59m"_s, u"59 м"_s, u"59 דקות"_s}},
        {3600, {u"1h"_s, u"1 ч"_s, u"שעה"_s}},
        {86399, {u"23h"_s, u"23 ч"_s, u"23 שעות"_s}},
        {86400, {u"1d"_s, u"1 дн"_s, u"יום"_s}},
        {172800, {u"2d"_s, u"2 дн"_s, u"2 ימים"_s}},
        // A negative age stays in seconds with its sign, and -1 is no singular.
        {-1, {u"-1s"_s, u"-1 с"_s, u"-1 שניות"_s}},
        {-5, {u"-5s"_s, u"-5 с"_s, u"-5 שניות"_s}},
        {std::numeric_limits<qint64>::min(),
            {u"-9223372036854775808s"_s, u"-9223372036854775808 с"_s, u"-9223372036854775808 שניות"_s}},
    };
    for (const Row &row : rows)
        expectIn(
            row.expected, [&] { return Since::short_(row.seconds); }, std::to_string(row.seconds));
}

TEST_F(SinceTest, WhenAndSeenDropTheFractionAndTakeTheFutureAsNow)
{
    struct Row
    {
        const char *name;
        // Seconds before now; a negative age lies in the future.
        double age;
        Three when, seen;
    };
    // The first counted age is 90 seconds. 89.9 is cut to 89 and so still reads as just now, while
    // 90 divided by 60 gives 1m. Below that limit when and seen differ in wording; from it on they
    // agree.
    const Row rows[] = {
        {"89.9 s", 89.9, {u"just now"_s, u"только что"_s, u"לפני רגע"_s},
            {u"seen just now"_s, u"виден сейчас"_s, u"נראה עכשיו"_s}},
        {"30 s", 30, {u"just now"_s, u"только что"_s, u"לפני רגע"_s},
            {u"seen just now"_s, u"виден сейчас"_s, u"נראה עכשיו"_s}},
        {"90 s", 90, {u"1m ago"_s, u"1 м назад"_s, u"לפני דקה"_s},
            {u"1m ago"_s, u"1 м назад"_s, u"לפני דקה"_s}},
        {"3 h", 3 * 3600, {u"3h ago"_s, u"3 ч назад"_s, u"לפני 3 שעות"_s},
            {u"3h ago"_s, u"3 ч назад"_s, u"לפני 3 שעות"_s}},
        {"2 days", 2 * 86400, {u"2d ago"_s, u"2 дн назад"_s, u"לפני 2 ימים"_s},
            {u"2d ago"_s, u"2 дн назад"_s, u"לפני 2 ימים"_s}},
        {"10 s in the future", -10, {u"just now"_s, u"только что"_s, u"לפני רגע"_s},
            {u"seen just now"_s, u"виден сейчас"_s, u"נראה עכשיו"_s}},
        {"a year in the future", -365.0 * 86400, {u"just now"_s, u"только что"_s, u"לפני רגע"_s},
            {u"seen just now"_s, u"виден сейчас"_s, u"נראה עכשיו"_s}},
    };
    for (const Row &row : rows) {
        expectIn(
            row.when, [&] { return Since::when(now - row.age, now); }, row.name);
        expectIn(
            row.seen, [&] { return Since::seen(now - row.age, now); }, row.name);
    }
}

// An age no 64-bit count can hold has no phrase rather than a wrapped one.
TEST_F(SinceTest, AnAgeBeyondAnyCountReadsAsNothing)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // -1e300 is finite, but the age it gives does not fit in 64 bits, so a check for infinity and
    // NaN alone would miss it.
    for (const double instant : {-inf, std::numeric_limits<double>::quiet_NaN(), -1e300}) {
        // QString() equals any empty text, so this accepts an empty result as well as a null one.
        EXPECT_EQ(Since::when(instant, now), QString()) << instant;
        EXPECT_EQ(Since::seen(instant, now), QString()) << instant;
    }
    // Taking the lowest 64-bit number from now would overflow, which must also end in no phrase.
    EXPECT_EQ(Since::read(std::numeric_limits<qint64>::min(), now), QString());
    // Far in the future is still "now", not a failure.
    EXPECT_EQ(Since::when(inf, now), u"just now"_s);
}

TEST_F(SinceTest, ReadIsNotClampedAndDropsTheFractionOfNow)
{
    // The value of now without its quarter second, so each row's age is a whole number: whole - 90
    // is exactly the first age that is counted.
    const qint64 whole = 1'760'000'000;
    struct Row
    {
        const char *name;
        // A whole number of seconds here, where when and seen take a double.
        qint64 instant;
        Three expected;
    };
    const Row rows[] = {
        {"60 s in the future", whole + 60, {u"read just now"_s, u"прочитано только что"_s, u"נקרא עכשיו"_s}},
        {"89 s", whole - 89, {u"read just now"_s, u"прочитано только что"_s, u"נקרא עכשיו"_s}},
        {"90 s", whole - 90, {u"read 1m ago"_s, u"прочитано 1 м назад"_s, u"נקרא לפני דקה"_s}},
        {"10 min", whole - 600, {u"read 10m ago"_s, u"прочитано 10 м назад"_s, u"נקרא לפני 10 דקות"_s}},
    };
    for (const Row &row : rows)
        expectIn(
            row.expected, [&] { return Since::read(row.instant, now); }, row.name);
}

TEST_F(SinceTest, LastedInMillisecondsSecondsAndMinutes)
{
    struct Row
    {
        qint64 milliseconds;
        Three expected;
    };
    // The unit is picked before rounding, so 59999 stays in seconds and shows as 60.0s instead of
    // 1m 0s. From a minute on, whole minutes and seconds are shown: 125000 is 2 times 60 plus 5.
    // There is no hour unit, so an hour reads 60m 0s. Milliseconds look the same in each language,
    // and a negative duration stays in them.
    const Row rows[] = {
        {-20, {u"-20ms"_s, u"-20ms"_s, u"-20ms"_s}},
        {0, {u"0ms"_s, u"0ms"_s, u"0ms"_s}},
        {999, {u"999ms"_s, u"999ms"_s, u"999ms"_s}},
        {1000, {u"1.0s"_s, u"1.0 с"_s, u"1.0 שנ"_s}},
        {1049, {u"1.0s"_s, u"1.0 с"_s, u"1.0 שנ"_s}},
        {1500, {u"1.5s"_s, u"1.5 с"_s, u"1.5 שנ"_s}},
        {59999, {u"60.0s"_s, u"60.0 с"_s, u"60.0 שנ"_s}},
        {60000, {u"1m 0s"_s, u"1 м 0 с"_s, u"1 דק 0 שנ"_s}},
        {125000, {u"2m 5s"_s, u"2 м 5 с"_s, u"2 דק 5 שנ"_s}},
        {3600000, {u"60m 0s"_s, u"60 м 0 с"_s, u"60 דק 0 שנ"_s}},
    };
    for (const Row &row : rows)
        expectIn(
            row.expected, [&] { return Since::lasted(row.milliseconds); }, std::to_string(row.milliseconds));
}

// A decimal comma in the device's locale must not reach "1.5s".
TEST_F(SinceTest, LastedPrintsAPointUnderARussianLocale)
{
    const QLocale saved;
    // Copied into a string at once, because the next setlocale call may overwrite the text behind
    // the returned pointer.
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Covers C formatting, which ignores the QLocale default set above. If the system lacks this
    // locale, the call changes nothing and the QLocale default alone is put to the test.
    std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
    L::setCurrent(L::Language::Ru);
    const QString shown = Since::lasted(1500);
    // Both locales go back before the check; the text was already made while the comma was in
    // force.
    QLocale::setDefault(saved);
    std::setlocale(LC_NUMERIC, numeric.c_str());
    EXPECT_EQ(shown, u"1.5 с"_s);
}

TEST_F(SinceTest, AnyOtherLanguageCodeIsEnglishAndNoCodeTakesTheDevice)
{
    Defaults::set(u"qv.lang"_s, u"fr"_s);
    EXPECT_EQ(Since::short_(300), u"5m"_s);
    // With the stored code gone, the device's list decides; the two codes tried below carry a
    // region, and the language part is enough.
    Defaults::remove(u"qv.lang"_s);
    L::setDeviceLanguagesForTesting(QStringList {u"ru-RU"_s});
    EXPECT_EQ(Since::short_(300), u"5 м"_s);
    L::setDeviceLanguagesForTesting(QStringList {u"he-IL"_s});
    EXPECT_EQ(Since::when(now - 300, now), u"לפני 5 דקות"_s);
}

// Callers pass no "now": the app clock's is used, so a shifted clock ages every phrase.
TEST_F(SinceTest, TheAppClockIsNowByDefault)
{
    const double instant = Clock::shared().now();
    EXPECT_EQ(Since::seen(instant), u"seen just now"_s);
    Clock::shared().shift(3 * 3600);
    const QString later = Since::seen(instant);
    // The clock is shared, so the shift is undone before the check; later tests would otherwise
    // run three hours ahead.
    Clock::shared().shift(-3 * 3600);
    EXPECT_EQ(later, u"3h ago"_s);
}

} // namespace
