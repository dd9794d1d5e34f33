/*
 * Turns stamp texts and archive reason words into text for display. A stamp goes through
 * QVDate::parse first, and the label functions hand an unreadable one straight back, so their
 * callers have no error to handle. The language is looked up at call time, so a finished text must
 * be asked for again after a switch.
 */
#include "connect/automations/automation_phrases.h"

#include <QLocale>

#include "core/clock.h"
#include "core/dates.h"
#include "core/lang.h"
#include "core/qv_date.h"
#include "core/word.h"

using namespace Qt::StringLiterals;

namespace AutomationPhrases {

QString day(const QString &stamp)
{
    const std::optional<QDateTime> moment = QVDate::parse(stamp);
    if (!moment)
        return stamp;
    const QLocale locale(L::code());
    // The zone is changed before the time is dropped, since the day can differ: 23:30 UTC is
    // already the next day at UTC+2.
    return locale.toString(moment->toLocalTime().date(), Dates::abbreviatedDateFormat(locale));
}

QString dayTime(const QString &stamp)
{
    const std::optional<QDateTime> moment = QVDate::parse(stamp);
    if (!moment)
        return stamp;
    return Dates::abbreviatedMoment(moment->toLocalTime(), QLocale(L::code()));
}

QString runTime(const QString &stamp)
{
    const std::optional<QDateTime> moment = QVDate::parse(stamp);
    if (!moment)
        return stamp;
    return Dates::abbreviatedMoment(moment->toLocalTime(), QLocale::system());
}

QString expiryLine(const QString &stamp)
{
    // An unreadable stamp such as "soon" comes back as it is, giving "Expires soon".
    const QString date = day(stamp);
    // Read every time, as the page redraws in the language just chosen.
    const QString language = L::code();
    if (language == "he"_L1)
        return u"פג תוקף ב־"_s + date;
    if (language == "ru"_L1)
        return u"Истекает "_s + date;
    return u"Expires "_s + date;
}

bool ahead(const std::optional<QString> &runAt, double now)
{
    if (!runAt || runAt->isEmpty())
        return false;
    const std::optional<QDateTime> moment = QVDate::parse(*runAt);
    // Dividing as a double keeps the milliseconds: 1500 ms is 1.5, ahead of 1.4 but not of 1.5.
    return moment && double(moment->toMSecsSinceEpoch()) / 1000.0 > now;
}

bool ahead(const std::optional<QString> &runAt)
{
    return ahead(runAt, Clock::shared().now());
}

QString reasonLabel(const QString &word)
{
    if (word == "expired"_L1)
        return L::t(u"פג תוקף"_s, u"Expired"_s);
    if (word == "deleted"_L1)
        return L::t(u"נמחק"_s, u"Deleted"_s);
    if (word == "finished"_L1)
        return L::t(u"הסתיים"_s, u"Finished"_s);
    return Word::of(word);
}

} // namespace AutomationPhrases
