/*
 * Turns the numbers of a benchmark record into the short texts the pages show, in the app's
 * language through L::t. A number is formatted first and wrapped by benchLtr, and a translated
 * unit is added after it; costLine is put together from two usd texts. The functions keep no
 * state, so the order of calls does not matter.
 */
#include "plugins/benchmark/bench_text.h"

#include <QLocale>

#include <cmath>
#include <limits>

#include "core/bidi.h"
#include "core/dates.h"
#include "core/lang.h"
#include "core/numbers.h"

using namespace Qt::StringLiterals;

namespace {

// Returned bare, with no isolate and no unit, for a percentage, duration or price that is absent
// or cannot be formatted.
const QString benchDash = u"\u2014"_s;

QString benchLtr(const QString &figure)
{
    return Bidi::isolated(figure, false);
}

} // namespace

namespace BenchText {

QString percent(std::optional<double> fraction)
{
    if (!fraction)
        return benchDash;
    const double x = *fraction;
    // 0.873 gives 87.3%, while 0.997 and 0 take no decimal and give 100% and 0%.
    const int digits = x != 0 && x < 0.995 ? 1 : 0;
    const std::optional<QString> figure = Numbers::usFixed(100 * x, digits);
    return figure ? benchLtr(*figure + u'%') : benchDash;
}

QString seconds(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return benchDash;
    const double x = *value;
    if (x < 60) {
        const std::optional<QString> figure = Numbers::usFixed(x, x < 10 ? 1 : 0);
        return figure ? benchLtr(*figure) + L::t(u" שנ׳"_s, u" s"_s, u" с"_s) : benchDash;
    }
    // Past what 64 bits of seconds hold there is no minutes-and-seconds form to write.
    const double whole = std::round(x);
    // Checked before the cast: qint64 ends near 9.22e18, and converting a larger double to it is
    // undefined. 125.4 rounds to 125 and gives 2:05.
    if (whole >= 9.2e18)
        return benchDash;
    const qint64 total = qint64(whole);
    return benchLtr(Numbers::format("%lld:%02lld", total / 60, total % 60))
        + L::t(u" דק׳"_s, u" min"_s, u" мин"_s);
}

QString usd(std::optional<double> dollars)
{
    if (!dollars)
        return benchDash;
    const double x = *dollars;
    if (x == 0)
        return benchLtr(u"$0"_s);
    const std::optional<QString> figure = x < 1 ? Numbers::usSignificant(x, 2) : Numbers::usFixed(x, 2);
    return figure ? benchLtr(u'$' + *figure) : benchDash;
}

std::optional<QString> costLine(std::optional<double> api, std::optional<double> max)
{
    if (!api)
        return std::nullopt;
    const QString a = usd(api);
    // A missing Max price still leaves a line, with a dash in its place.
    const QString m = usd(max);
    return L::t(u"לתוצאה: "_s + a + u" ב-API · "_s + m + u" בפועל ב-Max"_s,
        u"Per result: "_s + a + u" API · "_s + m + u" real on Max"_s,
        u"За результат: "_s + a + u" API · "_s + m + u" реально на Max"_s);
}

QString count(std::optional<qint64> value)
{
    return benchLtr(
        Numbers::regionInteger(value.value_or(0), QLocale(QLocale::English, QLocale::UnitedStates)));
}

QString when(std::optional<double> seconds)
{
    // Empty instead of a dash, so a caller joining several parts can leave it out.
    if (!seconds)
        return {};
    return Dates::fixed(*seconds, u"d MMM · HH:mm"_s, L::locale());
}

QString levelNote(const std::optional<QString> &level)
{
    if (level && *level == u"step"_s)
        return L::t(u"נמדד לכל פקודה"_s, u"Measured per command"_s, u"Замер на каждую команду"_s);
    return L::t(u"נמדד לכל תוצאה"_s, u"Measured per result"_s, u"Замер на каждый результат"_s);
}

QString success()
{
    return L::t(u"הצלחה"_s, u"Success"_s, u"Успех"_s);
}

QString failure()
{
    return L::t(u"כישלון"_s, u"Failure"_s, u"Сбой"_s);
}

QString time()
{
    return L::t(u"זמן עד תוצאה"_s, u"Time to result"_s, u"Время до результата"_s);
}

QString attempts()
{
    return L::t(u"ניסיונות"_s, u"Attempts"_s, u"Попытки"_s);
}

QString untimed()
{
    return L::t(u"הזמן עוד לא נמדד"_s, u"Time not measured yet"_s, u"Время ещё не измерено"_s);
}

} // namespace BenchText
