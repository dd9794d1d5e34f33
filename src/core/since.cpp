/*
 * Words ages and durations in the interface language. The instant-based functions first reduce
 * their two times to a whole number of seconds, answer with a fixed text while that is small, and
 * otherwise wrap the compact age phrase in a sentence. An age that does not fit 64 bits gives an
 * empty string, so a caller must be ready to show nothing. Durations take a separate path with
 * units of their own.
 */
#include "since.h"

#include <cmath>
#include <optional>

#include "core/decode/lenient.h"
#include "core/lang.h"
#include "core/numbers.h"

using namespace Qt::StringLiterals;

namespace Since {

namespace {

// Inclusive: the first age worded with a number is 90 seconds, which whole division turns into one
// minute.
constexpr qint64 justNowUpTo = 89;

QString count(qint64 value)
{
    return QString::number(value);
}

// The age frame shared by when() and seen(), past their just-now texts.
QString ago(qint64 age)
{
    const QString phrase = short_(age);
    return L::t(u"לפני "_s + phrase, phrase + u" ago"_s, phrase + u" назад"_s);
}

// An instant in the future, however far, is now.
std::optional<qint64> ageOf(double instant, double now)
{
    const double age = now - instant;
    if (age < 0)
        return 0;
    // None when the age does not fit a signed 64-bit count (an instant of minus infinity, NaN):
    // no phrase is better than a wrong one.
    return Lenient::truncatedWithin(age);
}

} // namespace

QString short_(qint64 seconds)
{
    struct Unit
    {
        qint64 size;
        QString en, ru, heOne, heMany;
    };
    // The order matters: the search below takes the first unit that fits, so sizes must run from
    // largest to smallest.
    static const Unit units[] = {
        {86400, u"d"_s, u"дн"_s, u"יום"_s, u"ימים"_s},
        {3600, u"h"_s, u"ч"_s, u"שעה"_s, u"שעות"_s},
        {60, u"m"_s, u"м"_s, u"דקה"_s, u"דקות"_s},
        {1, u"s"_s, u"с"_s, u"שנייה"_s, u"שניות"_s},
    };
    // Zero and negative ages match no row, and this default keeps them in seconds.
    const Unit *unit = &units[3];
    for (const Unit &candidate : units) {
        if (seconds >= candidate.size) {
            unit = &candidate;
            break;
        }
    }
    // Division drops the remainder, so an age never rounds up: 7199 seconds is 1 hour, not 2.
    const qint64 n = seconds / unit->size;
    const QString digits = count(n);
    return L::t(
        n == 1 ? unit->heOne : digits + u' ' + unit->heMany, digits + unit->en, digits + u' ' + unit->ru);
}

QString when(double instant, double now)
{
    const auto age = ageOf(instant, now);
    if (!age)
        return {};
    if (*age <= justNowUpTo)
        return L::t(u"לפני רגע"_s, u"just now"_s, u"только что"_s);
    return ago(*age);
}

QString seen(double instant, double now)
{
    const auto age = ageOf(instant, now);
    if (!age)
        return {};
    if (*age <= justNowUpTo)
        return L::t(u"נראה עכשיו"_s, u"seen just now"_s);
    return ago(*age);
}

QString read(qint64 instant, double now)
{
    const auto whole = Lenient::truncatedWithin(now);
    qint64 age = 0;
    // Both times are whole seconds here, and their difference can exceed 64 bits when the signs
    // differ; the checked subtraction turns that into an empty text instead of undefined
    // behaviour.
    if (!whole || __builtin_sub_overflow(*whole, instant, &age))
        return {};
    // A negative age, from a reading later than now, passes this test too, so the phrase below is
    // asked for only from 90 seconds up.
    if (age <= justNowUpTo)
        return L::t(u"נקרא עכשיו"_s, u"read just now"_s, u"прочитано только что"_s);
    const QString phrase = short_(age);
    return L::t(
        u"נקרא לפני "_s + phrase, u"read "_s + phrase + u" ago"_s, u"прочитано "_s + phrase + u" назад"_s);
}

QString lasted(qint64 milliseconds)
{
    if (milliseconds <= 999) {
        return count(milliseconds) + u"ms"_s;
    }
    const auto seconds = [](const QString &n) { return L::t(n + u" שנ"_s, n + u"s"_s, n + u" с"_s); };
    if (milliseconds <= 59999)
        return seconds(Numbers::format("%.1f", static_cast<double>(milliseconds) / 1000.0));
    const qint64 minutes = milliseconds / 60000;
    // Leftover milliseconds are dropped: 125900 is 2 minutes and 5900 ms, written as "2m 5s".
    const qint64 rest = (milliseconds - minutes * 60000) / 1000;
    const QString m = count(minutes);
    return L::t(m + u" דק"_s, m + u"m"_s, m + u" м"_s) + u' ' + seconds(count(rest));
}

} // namespace Since
