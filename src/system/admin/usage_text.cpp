/*
 * Turns raw usage values into the short texts shown in the console. The functions keep no data
 * between calls and follow two habits for bad input: those that return a string fall back to "—"
 * or to the text as received, while those that return an optional give nothing, so the caller can
 * leave the whole label out.
 */
#include "system/admin/usage_text.h"

#include <QLocale>

#include <cmath>

#include "core/dates.h"
#include "core/decode/lenient.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "core/qv_date.h"

using namespace Qt::StringLiterals;

namespace UsageText {

namespace {

// Gives nothing at three points: no text, text that does not parse, and a moment that formats to
// an empty string. `Dates::fixed` is given seconds, hence the division.
std::optional<QString> instant(const std::optional<QString> &text, const QString &pattern)
{
    if (!text)
        return std::nullopt;
    const std::optional<QDateTime> moment = QVDate::parse(*text);
    if (!moment)
        return std::nullopt;
    const QString shown = Dates::fixed(double(moment->toMSecsSinceEpoch()) / 1000, pattern, L::locale());
    if (shown.isEmpty())
        return std::nullopt;
    return shown;
}

} // namespace

QString percent(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return u"—"_s;
    const double v = *value;
    // Small but real use must not read as zero: 0.03 shows "<0.1%", while 0.05 rounds up to
    // "0.1%". Below 10 one decimal is kept, so 4.26 gives "4.3%"; 37.6 gives "38%", and an exact 0
    // gives "0%".
    if (v > 0 && v < 0.05)
        return u"<0.1%"_s;
    if (v != 0 && v < 10)
        return Numbers::format("%.1f%%", std::round(v * 10) / 10);
    return Numbers::format("%.0f%%", std::round(v) + 0.0);
}

QString count(std::optional<double> value)
{
    if (!value)
        return u"—"_s;
    // Rounding comes before the cut to a whole number, so 2.6 counts as 3.
    const std::optional<qint64> whole = Lenient::truncatedWithin(std::round(*value));
    if (!whole)
        return u"—"_s;
    return QString::number(*whole);
}

std::optional<QString> when(const std::optional<QString> &text)
{
    return instant(text, u"ddd HH:mm"_s);
}

std::optional<QString> date(const std::optional<QString> &text)
{
    return instant(text, u"d MMM"_s);
}

std::optional<QDate> calendarDay(const QString &text)
{
    static const QString pattern = u"yyyy-MM-dd"_s;
    // The length check turns away most other forms before any parsing is done.
    if (text.size() != pattern.size())
        return std::nullopt;
    const QDate read = QDate::fromString(text, pattern);
    // Qt reads some near misses ("2025-3-03 "); only the exact form counts.
    if (!read.isValid() || read.toString(pattern) != text)
        return std::nullopt;
    return read;
}

QString day(const std::optional<QString> &text)
{
    if (!text)
        return u"—"_s;
    const std::optional<QDate> read = calendarDay(*text);
    // A day that is not in the exact form is shown as received, not hidden.
    if (!read)
        return *text;
    // A calendar date has no zone, so no device zone moves its weekday.
    return L::locale().toString(*read, u"ddd d"_s);
}

QString engine(const std::optional<QString> &engine)
{
    if (!engine)
        return u"—"_s;
    if (*engine == u"claude")
        return u"Claude"_s;
    if (*engine == u"codex")
        return u"Codex"_s;
    // An unknown engine keeps its own name, unlike an unknown kind or status, which yields
    // nothing.
    return *engine;
}

std::optional<QString> kind(const std::optional<QString> &kind)
{
    if (!kind)
        return std::nullopt;
    if (*kind == u"owner")
        return L::t(u"בעלים"_s, u"Owner"_s, u"Владелец"_s);
    if (*kind == u"swe")
        return u"SWE"_s;
    if (*kind == u"design")
        return L::t(u"עיצוב"_s, u"Design"_s, u"Дизайн"_s);
    if (*kind == u"test")
        return L::t(u"בדיקה"_s, u"Test"_s, u"Тест"_s);
    return std::nullopt;
}

std::optional<QString> status(const std::optional<QString> &status)
{
    if (!status)
        return std::nullopt;
    if (*status == u"reconnect")
        return L::t(u"צריך לחבר מחדש"_s, u"Needs reconnecting"_s, u"Нужно переподключить"_s);
    if (*status == u"unavailable")
        return L::t(
            u"המכסה לא נקראת כרגע"_s, u"Quota not readable right now"_s, u"Квота сейчас недоступна"_s);
    // Any other status counts as nothing to report, so a new status word needs an entry here
    // before it can be seen.
    return std::nullopt;
}

} // namespace UsageText
