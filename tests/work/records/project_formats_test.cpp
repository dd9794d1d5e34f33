/*
 * Checks the exact texts that projectCountdown, projectDate and projectFileSize give for ordinary,
 * boundary and impossible values. Each table row carries an input, the expected text and a name
 * that becomes part of the test's name. The interface language is shared state, so Speaking sets
 * it for one scope and returns it to English, which the plain countdown and size rows count on.
 */
#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "core/lang.h"
#include "work/records/project_formats.h"
#include "support/printers.h"
#include "support/in_zone.h"

using namespace Qt::StringLiterals;

namespace project_formats_test_file {

namespace {

// Runs with the interface in `language`, and back in English afterwards.
struct Speaking
{
    explicit Speaking(L::Language language) { L::setCurrent(language); }
    // Goes back to English, not to the language before, so an inner Speaking would leave the rest
    // of an outer one's scope in English. Being a destructor, it also runs when an ASSERT returns
    // early.
    ~Speaking() { L::setCurrent(L::Language::En); }
};

// 2^63 is one more than the largest qint64, and a double holds it exactly. It is the smallest
// positive value that no longer fits a signed 64-bit count, so the rows probe it and its neighbour
// below.
const double twoTo63 = std::ldexp(1.0, 63);
const double infinity = std::numeric_limits<double>::infinity();

// ---- countdown

struct CountdownCase
{
    const char *name;
    std::optional<double> seconds;
    QString en;
};
class ProjectCountdown : public testing::TestWithParam<CountdownCase>
{
};
TEST_P(ProjectCountdown, ReadsInEnglish)
{
    EXPECT_EQ(projectCountdown(GetParam().seconds), GetParam().en);
}
// At most two units are shown, the rest is cut: 90060 s is 1 day, 1 hour and 1 minute and reads
// "1d 1h", and 3599 s reads "59m". The sign picks the sentence, so -0.5 is overdue "by 0m", while
// -0.0 is not below zero and stays "Next update". Huge magnitudes level off near 2^63 seconds,
// which is 106751991167300 days and 15 hours.
INSTANTIATE_TEST_SUITE_P(Rows, ProjectCountdown,
    testing::Values(CountdownCase {"none", std::nullopt, u"Not scheduled"_s},
        CountdownCase {"zero", 0.0, u"Next update in 0m"_s},
        CountdownCase {"negativeZero", -0.0, u"Next update in 0m"_s},
        CountdownCase {"underAMinute", 59.9, u"Next update in 0m"_s},
        CountdownCase {"lastMinuteOfAnHour", 3599.0, u"Next update in 59m"_s},
        CountdownCase {"hour", 3600.0, u"Next update in 1h 0m"_s},
        CountdownCase {"lastSecondOfADay", 86399.0, u"Next update in 23h 59m"_s},
        CountdownCase {"dayHourMinute", 86400.0 + 3600.0 + 60.0, u"Next update in 1d 1h"_s},
        CountdownCase {"halfSecondOverdue", -0.5, u"Update overdue by 0m"_s},
        CountdownCase {"twoHoursOverdue", -7200.0, u"Update overdue by 2h 0m"_s},
        CountdownCase {"weekOverdue", -7 * 86400.0 - 1, u"Update overdue by 7d 0h"_s},
        // Values no count of seconds can hold read as a clear state instead of failing.
        CountdownCase {"notANumber", std::nan(""), u"Not scheduled"_s},
        CountdownCase {"infinity", infinity, u"Next update in 106751991167300d 15h"_s},
        CountdownCase {"minusInfinity", -infinity, u"Update overdue by 106751991167300d 15h"_s},
        CountdownCase {"twoTo63", twoTo63, u"Next update in 106751991167300d 15h"_s},
        CountdownCase {"minusTwoTo63", -twoTo63, u"Update overdue by 106751991167300d 15h"_s},
        CountdownCase {
            "justBelowTwoTo63", std::nextafter(twoTo63, 0.0), u"Next update in 106751991167300d 15h"_s},
        CountdownCase {
            "largestDouble", std::numeric_limits<double>::max(), u"Next update in 106751991167300d 15h"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Both the sentence and the unit letters change with the language. 5400 s is 1 hour 30 minutes,
// and -90000 s is 86400 + 3600, so one day and one hour overdue.
TEST(ProjectCountdownLanguages, PiecesFollowTheInterfaceLanguage)
{
    {
        const Speaking hebrew(L::Language::He);
        EXPECT_EQ(projectCountdown(5400.0), u"עדכון הבא בעוד 1ש 30ד"_s);
        EXPECT_EQ(projectCountdown(-2 * 86400.0 - 3 * 3600.0), u"עדכון באיחור של 2י 3ש"_s);
        EXPECT_EQ(projectCountdown(std::nullopt), u"לא מתוזמן"_s);
    }
    {
        const Speaking russian(L::Language::Ru);
        EXPECT_EQ(projectCountdown(5400.0), u"Следующее обновление через 1ч 30м"_s);
        EXPECT_EQ(projectCountdown(-90000.0), u"Обновление просрочено на 1д 1ч"_s);
        EXPECT_EQ(projectCountdown(std::nullopt), u"Не запланировано"_s);
    }
}

// ---- date

// The first second of 15 March 2024, UTC.
const double ides
    = double(QDateTime(QDate(2024, 3, 15), QTime(0, 0, 1), QTimeZone::utc()).toSecsSinceEpoch());

struct DateCase
{
    const char *name;
    std::optional<double> seconds;
    // A zone id. The "Etc/GMT" names carry the opposite sign to everyday use: "Etc/GMT+5" lies
    // five hours west of UTC.
    const char *zone;
    L::Language language;
    QString shown;
};
class ProjectDate : public testing::TestWithParam<DateCase>
{
};
TEST_P(ProjectDate, IsTheDayInTheDevicesZone)
{
    const InZone zone(GetParam().zone);
    const Speaking speaking(GetParam().language);
    EXPECT_EQ(projectDate(GetParam().seconds), GetParam().shown);
}
// `ides` is 00:00:01 on 15 March in UTC, so five hours west it is still 19:00:01 on the 14th. Two
// seconds earlier is 23:59:59 on the 14th in UTC but 04:59:59 on the 15th five hours east. Absent,
// zero, negative and non-finite times show nothing.
INSTANTIATE_TEST_SUITE_P(Rows, ProjectDate,
    testing::Values(DateCase {"none", std::nullopt, "UTC", L::Language::En, QString()},
        DateCase {"zero", 0.0, "UTC", L::Language::En, QString()},
        DateCase {"negative", -86400.0, "UTC", L::Language::En, QString()},
        DateCase {"notANumber", std::nan(""), "UTC", L::Language::En, QString()},
        DateCase {"infinity", infinity, "UTC", L::Language::En, QString()},
        DateCase {"utc", ides, "UTC", L::Language::En, u"15 Mar 2024"_s},
        DateCase {"fiveHoursWest", ides, "Etc/GMT+5", L::Language::En, u"14 Mar 2024"_s},
        DateCase {"fiveHoursEast", ides - 2, "Etc/GMT-5", L::Language::En, u"15 Mar 2024"_s},
        DateCase {"earlyInMay", ides + 52 * 86400.0, "UTC", L::Language::En, u"6 May 2024"_s},
        DateCase {"hebrew", ides, "UTC", L::Language::He, u"15 מרץ 2024"_s},
        DateCase {"russian", ides, "UTC", L::Language::Ru, u"15 мар. 2024"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- file size

struct SizeCase
{
    const char *name;
    qint64 bytes;
    QString shown;
};
class ProjectFileSize : public testing::TestWithParam<SizeCase>
{
};
TEST_P(ProjectFileSize, UsesOneUnit)
{
    EXPECT_EQ(projectFileSize(GetParam().bytes), GetParam().shown);
    // The units and the decimal point are the same in every language.
    const Speaking russian(L::Language::Ru);
    EXPECT_EQ(projectFileSize(GetParam().bytes), GetParam().shown);
}
// Kilobytes are cut to a whole number, so 1048575 bytes read "1023 KB" and not "1024 KB".
// Megabytes are rounded to one decimal: 1258291 bytes are 1.19999 MB and read "1.2 MB". There is
// no larger unit, so 2^63 - 1 bytes come out as 2^43 MB.
INSTANTIATE_TEST_SUITE_P(Rows, ProjectFileSize,
    testing::Values(SizeCase {"negative", -5, u"-5 B"_s}, SizeCase {"zero", 0, u"0 B"_s},
        SizeCase {"lastByte", 1023, u"1023 B"_s}, SizeCase {"kilobyte", 1024, u"1 KB"_s},
        SizeCase {"lastKilobyte", 1048575, u"1023 KB"_s}, SizeCase {"megabyte", 1048576, u"1.0 MB"_s},
        SizeCase {"megabyteAndAHalf", 1572864, u"1.5 MB"_s},
        SizeCase {"roundsToNearest", 1048576 + 104858 * 2 - 1, u"1.2 MB"_s},
        SizeCase {"beyondTwoTo53", (qint64(1) << 53) + 1, u"8589934592.0 MB"_s},
        SizeCase {"largest", std::numeric_limits<qint64>::max(), u"8796093022208.0 MB"_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace project_formats_test_file
