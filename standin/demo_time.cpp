/*
 * Moves the demo's fixed dates by one shared number of days, so that they keep their distances
 * from each other. The shift and the "now" are each worked out on first use and then kept, so a
 * run that passes midnight does not change its dates halfway.
 */
#include "standin/demo_time.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace standin {

// Counts in local calendar days: 5 on 2026-12-24, and negative before the demo's day.
qint64 demoShiftDays()
{
    static const qint64 days = QDate(2026, 12, 19).daysTo(QDate::currentDate());
    return days;
}

QString demoStamp(const QString &written)
{
    // The date is the first ten characters of every form the demo writes; the rest stays as written.
    const QDate day = QDate::fromString(written.left(10), u"yyyy-MM-dd"_s);
    // With a shift of 5, "2026-12-18T05:00:00Z" becomes "2026-12-23T05:00:00Z".
    if (written.size() < 10 || !day.isValid())
        return written;
    return day.addDays(demoShiftDays()).toString(u"yyyy-MM-dd"_s) + written.mid(10);
}

double demoSeconds(double written)
{
    return written + double(demoShiftDays()) * 86400.0;
}

double demoNow()
{
    static const double started = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    return started;
}

QString demoWeek(int weeksBefore)
{
    const QDate day = QDate(2026, 12, 19).addDays(demoShiftDays() - 7 * qint64(weeksBefore));
    int year = 0;
    // The year comes from the week, not the date: 2027-01-01 lies in 2026-W53.
    const int week = day.weekNumber(&year);
    return u"%1-W%2"_s.arg(year).arg(week, 2, 10, QChar(u'0'));
}

QString offsetStamp(double seconds)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0));
    // A plain local time would print without its offset in this format, hence the conversion to a
    // fixed one.
    return at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODate);
}

} // namespace standin
