#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

#include "core/dates.h"

using namespace Qt::StringLiterals;

namespace {

double secondsOf(const QDateTime &moment)
{
    return double(moment.toMSecsSinceEpoch()) / 1000;
}

TEST(Dates, StampIsTheTimeTodayAndTheDayBefore)
{
    const QTimeZone utc = QTimeZone::utc();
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
    const QDateTime now(QDate(2026, 12, 17), QTime(10, 0), east);
    const double late = secondsOf(QDateTime(QDate(2026, 12, 16), QTime(22, 30), QTimeZone::utc()));
    EXPECT_EQ(Dates::stamp(late, now, QLocale(QLocale::English)), u"00:30"_s);

    const double earlier = secondsOf(QDateTime(QDate(2026, 12, 3), QTime(8, 15), east));
    const QString russian = Dates::stamp(earlier, now, QLocale(QLocale::Russian, QLocale::Russia));
    const QString hebrew = Dates::stamp(earlier, now, QLocale(QLocale::Hebrew, QLocale::Israel));
    EXPECT_TRUE(russian.startsWith(u"3 "_s) && russian.endsWith(u" 08:15"_s)) << russian.toStdString();
    EXPECT_TRUE(russian.contains(u"дек"_s)) << russian.toStdString();
    EXPECT_TRUE(hebrew.startsWith(u"3 "_s) && hebrew.endsWith(u" 08:15"_s)) << hebrew.toStdString();
    EXPECT_NE(hebrew, Dates::stamp(earlier, now, QLocale(QLocale::English)));

    EXPECT_TRUE(Dates::stamp(std::nan(""), now).isEmpty());
}

} // namespace
