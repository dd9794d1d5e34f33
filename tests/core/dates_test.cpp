/*
 * Checks the texts made from moments: the short stamp, the day with its month, and the full form
 * of a date received as text. Some tests pass the current moment and a locale directly; the others
 * set the interface language and the process's zone, which are shared state and have to be put
 * back for the tests that follow.
 */
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "core/dates.h"
#include "core/lang.h"
#include "support/in_zone.h"

using namespace Qt::StringLiterals;

namespace {

// Gives seconds since the epoch as a double, the form the stamp takes. Milliseconds are divided as
// a double, so a fraction of a second survives.
double secondsOf(const QDateTime &moment)
{
    return double(moment.toMSecsSinceEpoch()) / 1000;
}

// Only the calendar day decides the form: the same day as now shows the time alone, another day
// gets its day and month in front. One second before midnight is already the day before, and a
// moment from 2025 shows no year.
TEST(Dates, StampIsTheTimeTodayAndTheDayBefore)
{
    const QTimeZone utc = QTimeZone::utc();
    // Every moment and now share UTC, so no row depends on the zone of the machine that runs the
    // test.
    const QDateTime now(QDate(2026, 12, 17), QTime(15, 0), utc);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case
    {
        QDateTime moment;
        QString shown;
    };
    const Case cases[] = {
        {QDateTime(QDate(2026, 12, 17), QTime(9, 5), utc), u"09:05"_s},
        {QDateTime(QDate(2026, 12, 17), QTime(0, 0), utc), u"00:00"_s},
        {QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59), utc), u"16 Dec 23:59"_s},
        {QDateTime(QDate(2025, 1, 2), QTime(7, 30), utc), u"2 Jan 07:30"_s},
        {QDateTime(QDate(2026, 12, 18), QTime(1, 0), utc), u"18 Dec 01:00"_s}, // a clock ahead
    };
    for (const Case &c : cases)
        EXPECT_EQ(Dates::stamp(secondsOf(c.moment), now, english), c.shown) << c.shown.toStdString();
}

TEST(Dates, TodayIsTodayInTheDevicesZoneAndMonthsInItsLanguage)
{
    // 22:30 UTC on the 16th is 00:30 on the 17th two hours east.
    const QTimeZone east(2 * 3600);
    // The zone of now settles which day a moment belongs to. In UTC the late moment would fall on
    // the 16th and carry a date; here it is today and shows the time alone.
    const QDateTime now(QDate(2026, 12, 17), QTime(10, 0), east);
    const double late = secondsOf(QDateTime(QDate(2026, 12, 16), QTime(22, 30), QTimeZone::utc()));
    EXPECT_EQ(Dates::stamp(late, now, QLocale(QLocale::English)), u"00:30"_s);

    const double earlier = secondsOf(QDateTime(QDate(2026, 12, 3), QTime(8, 15), east));
    const QString russian = Dates::stamp(earlier, now, QLocale(QLocale::Russian, QLocale::Russia));
    const QString hebrew = Dates::stamp(earlier, now, QLocale(QLocale::Hebrew, QLocale::Israel));
    // Only the day, the time and a piece of the month's name are pinned, so the test does not hang
    // on how the locale data abbreviates the month.
    EXPECT_TRUE(russian.startsWith(u"3 "_s) && russian.endsWith(u" 08:15"_s)) << russian.toStdString();
    EXPECT_TRUE(russian.contains(u"дек"_s)) << russian.toStdString();
    EXPECT_TRUE(hebrew.startsWith(u"3 "_s) && hebrew.endsWith(u" 08:15"_s)) << hebrew.toStdString();
    EXPECT_NE(hebrew, Dates::stamp(earlier, now, QLocale(QLocale::English)));

    // A moment that is not a number gives an empty text instead of some made-up date.
    EXPECT_TRUE(Dates::stamp(std::nan(""), now).isEmpty());
}

// ---- a date the service sent, as every page shows it

struct ServiceDate
{
    const char *name;
    L::Language language;
    QString sent;
    std::optional<QString> shown; // none: the page's sign of a missing value
};

// Each row gets a fresh fixture. The zone is a member, so it is built before SetUp runs and
// destroyed after TearDown.
class DatesOfService : public testing::TestWithParam<ServiceDate>
{
protected:
    void SetUp() override { L::setCurrent(GetParam().language); }
    // The language is global: without this a Hebrew or Russian row would leave its language to
    // later tests.
    void TearDown() override { L::setCurrent(L::Language::En); }
    // UTC+3 all year: a moment sent in UTC or another offset moves by whole hours.
    InZone zone {"Europe/Moscow"};
};

TEST_P(DatesOfService, ReadsInTheInterfaceLanguageOrGivesNone)
{
    // Both sides are optionals, so a text that cannot be read must give no value; an empty string
    // would fail the row.
    EXPECT_EQ(Dates::ofService(GetParam().sent), GetParam().shown);
}

// A time without a zone is taken as local and not moved, while one with an offset goes through UTC
// to UTC+3. For 03:10 at -01:30 that is 04:40 UTC, shown as 07:40; for 03:10 at +05 it is 22:10
// UTC of the day before, shown as 01:10 on the 24th. Seconds are cut and not rounded: 03:10:59
// shows 03:10. Eight digits read as a day, but the ten of "1766100000" give none.
INSTANTIATE_TEST_SUITE_P(Forms, DatesOfService,
    testing::Values(
        // Every calendar form of ISO 8601 the service may write.
        ServiceDate {"DayAlone", L::Language::En, u"2026-12-29"_s, u"29 Dec 2026"_s},
        ServiceDate {"DayBasic", L::Language::En, u"20261229"_s, u"29 Dec 2026"_s},
        ServiceDate {
            "ZonelessMinutesWithASpace", L::Language::En, u"2026-12-27 04:10"_s, u"27 Dec 2026, 04:10"_s},
        ServiceDate {"ZonelessMinutes", L::Language::En, u"2026-12-27T04:10"_s, u"27 Dec 2026, 04:10"_s},
        ServiceDate {"ZonelessSeconds", L::Language::En, u"2026-12-24T03:10:59"_s, u"24 Dec 2026, 03:10"_s},
        ServiceDate {"Utc", L::Language::En, u"2026-12-24T03:10:00Z"_s, u"24 Dec 2026, 06:10"_s},
        ServiceDate {
            "UtcFraction", L::Language::En, u"2026-12-24T03:10:00.123456Z"_s, u"24 Dec 2026, 06:10"_s},
        ServiceDate {"CommaFraction", L::Language::En, u"2026-12-24T03:10:00,5Z"_s, u"24 Dec 2026, 06:10"_s},
        ServiceDate {"UtcMinutes", L::Language::En, u"2026-12-24T03:10Z"_s, u"24 Dec 2026, 06:10"_s},
        ServiceDate {
            "OffsetWithColon", L::Language::En, u"2026-12-24T03:10:00+02:00"_s, u"24 Dec 2026, 04:10"_s},
        ServiceDate {
            "OffsetWithoutColon", L::Language::En, u"2026-12-24T03:10:00-0130"_s, u"24 Dec 2026, 07:40"_s},
        ServiceDate {"OffsetHoursOnly", L::Language::En, u"2026-12-24T03:10+05"_s, u"24 Dec 2026, 01:10"_s},
        ServiceDate {
            "OffsetIntoTheNextYear", L::Language::En, u"2026-12-31T22:30:00Z"_s, u"1 Jan 2027, 01:30"_s},
        ServiceDate {"Basic", L::Language::En, u"20261224T031000Z"_s, u"24 Dec 2026, 06:10"_s},
        // Month names in the interface's language, not the device's.
        ServiceDate {"HebrewDay", L::Language::He, u"2026-12-28"_s, u"28 בדצמ׳ 2026"_s},
        ServiceDate {"HebrewMoment", L::Language::He, u"2026-12-24T03:10:00Z"_s, u"24 בדצמ׳ 2026, 6:10"_s},
        ServiceDate {"RussianDay", L::Language::Ru, u"2026-12-28"_s, u"28 дек. 2026 г."_s},
        ServiceDate {"RussianMoment", L::Language::Ru, u"2026-12-24 03:10"_s, u"24 дек. 2026 г., 03:10"_s},
        // Not a date at all, or not a date the calendar has.
        ServiceDate {"Empty", L::Language::En, QString(), std::nullopt},
        ServiceDate {"Word", L::Language::Ru, u"yesterday"_s, std::nullopt},
        ServiceDate {"DayTheCalendarLacks", L::Language::He, u"2026-02-30"_s, std::nullopt},
        ServiceDate {"HourPastTheDay", L::Language::En, u"2026-12-24T25:10:00Z"_s, std::nullopt},
        ServiceDate {"SlashedDay", L::Language::En, u"12/24/2026"_s, std::nullopt},
        ServiceDate {"OtherScriptsDigits", L::Language::En, u"٢٠٢٦-١٢-٢٤"_s, std::nullopt},
        ServiceDate {"TrailingWords", L::Language::En, u"2026-12-24 and later"_s, std::nullopt},
        ServiceDate {"OffsetPastADay", L::Language::En, u"2026-12-24T03:10:00+25:00"_s, std::nullopt},
        ServiceDate {"SecondsAlone", L::Language::En, u"1766100000"_s, std::nullopt}),
    [](const testing::TestParamInfo<ServiceDate> &info) { return std::string(info.param.name); });

// The month of a message's stamp and of a day are named in the interface language, whatever the
// device's own.
TEST(Dates, MonthsAreNamedInTheInterfaceLanguage)
{
    // In UTC noon of the 28th stays on the 28th, so the expected day holds on any machine.
    const InZone zone("UTC");
    const double seconds = secondsOf(QDateTime(QDate(2026, 12, 28), QTime(12, 0), QTimeZone::utc()));
    // The stamp needs a now on another day, or it would show the time alone and no month to check.
    const QDateTime later(QDate(2027, 1, 5), QTime(9, 0), QTimeZone::utc());
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(Dates::dayAndMonth(seconds), u"28 дек."_s);
    EXPECT_EQ(Dates::stamp(seconds, later), u"28 дек. 12:00"_s);
    L::setCurrent(L::Language::He);
    // Here the Hebrew month stands without the prefix letter that it carries in the full date with
    // a year.
    EXPECT_EQ(Dates::dayAndMonth(seconds), u"28 דצמ׳"_s);
    EXPECT_EQ(Dates::stamp(seconds, later), u"28 דצמ׳ 12:00"_s);
    L::setCurrent(L::Language::En);
    EXPECT_EQ(Dates::dayAndMonth(seconds), u"28 Dec"_s);
}

} // namespace
