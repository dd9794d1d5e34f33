/*
 * Formats one weekly figure in several independent ways: its value by unit, the shade of its
 * change and the line that describes the change. The shade and the line both take the delta
 * through one filter and compare it with one threshold, so a dim shade goes with the level arrow.
 * When no usable delta exists, the line falls back to the previous value, written by the same
 * formatter as the current one. The model name and the day of a date are plain text splits that
 * keep no state.
 */
#include "core/rux_perf.h"

#include <QStringList>

#include <cmath>

#include "core/bidi.h"
#include "core/decode/lenient.h"
#include "core/device_region.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "core/numbers.h"
#include "core/rux_kind.h"

using namespace Qt::StringLiterals;

namespace {

// A fraction, like the delta it is compared with: 0.005 is half a per cent. The comparisons are
// strict, so a change of exactly this size already counts as one.
constexpr double smallestChange = 0.005;

QString perfIsolated(const QString &text)
{
    return Bidi::isolated(text, false);
}

// The first letter of each blank-separated word upper case, the rest lower case.
QString capitalized(const QString &word)
{
    QString out;
    out.reserve(word.size());
    bool wordStart = true;
    for (qsizetype at = 0; at < word.size();) {
        // A character beyond the basic plane is a pair of units and changes case as one.
        const qsizetype length = word[at].isHighSurrogate() && at + 1 < word.size() ? 2 : 1;
        const QString character = word.mid(at, length);
        out += wordStart ? character.toUpper() : character.toLower();
        // The blank itself is copied and marks the next character as a word start. Other
        // characters, digits included, end the start, so "4x" stays "4x".
        wordStart = character.front().isSpace();
        at += length;
    }
    return out;
}

// Returns nothing when the number cannot be written, which leaves the choice of a fallback text to
// the caller. An absent unit becomes an empty string, matches no named unit and ends up as a
// count.
std::optional<QString> figureText(const RuxPerf::Figure &figure, double v)
{
    const QString unit = figure.unit.value_or(QString());
    if (unit == "usd"_L1)
        return RuxKind::dollars(v);
    if (unit == "percent"_L1) {
        // The value is a fraction, so 0.873 is multiplied to 87.3 before it is rounded to one
        // digit.
        const std::optional<QString> digits = Numbers::usFixed(v * 100, 1);
        return digits ? std::optional(perfIsolated(*digits + u'%')) : std::nullopt;
    }
    if (unit == "seconds"_L1) {
        const std::optional<QString> digits = Numbers::usFixed(v, 2);
        // The unit word stays outside the isolate, so it follows the direction of the surrounding
        // text while the digits keep theirs.
        return digits ? std::optional(perfIsolated(*digits) + L::t(u" שנ׳"_s, u" s"_s, u" с"_s))
                      : std::nullopt;
    }
    if (unit == "points"_L1) {
        const std::optional<QString> digits = Numbers::usFixed(v, 1);
        // Only the plus is added here, zero included; a negative number brings its own minus from
        // the formatter.
        return digits ? std::optional(perfIsolated((v >= 0 ? u"+"_s : QString()) + *digits)) : std::nullopt;
    }
    const std::optional<qint64> count = Lenient::truncatedWithin(v);
    if (!count)
        return std::nullopt;
    // Without a total this figure is written as an ordinary count below.
    if (figure.id == "automations"_L1 && figure.of)
        return perfIsolated(QString::number(*count) + u'/' + QString::number(*figure.of));
    return Numbers::regionInteger(*count, DeviceRegion::locale());
}

// A delta whose percentage cannot be written (not a number, or past the largest real once
// multiplied) counts as absent.
std::optional<double> deltaOf(const RuxPerf::Figure &figure)
{
    if (figure.delta && std::isfinite(*figure.delta * 100))
        return figure.delta;
    return std::nullopt;
}

} // namespace

namespace RuxPerf {

QString model(const std::optional<QString> &id)
{
    if (!id)
        return u"Claude Haiku 5.5"_s;
    const QLatin1StringView prefix("claude-");
    if (!id->startsWith(prefix))
        return *id;
    // With "claude-haiku-4-5" the pieces are haiku, 4 and 5: the first is capitalized and the rest
    // are joined by points to "4.5". Empty pieces are skipped, so doubled hyphens add no extra
    // points.
    QStringList pieces = id->mid(prefix.size()).split(u'-', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return *id;
    const QString first = pieces.takeFirst();
    return u"Claude "_s + capitalized(first) + u' ' + pieces.join(u'.');
}

QString value(const Figure &figure, std::optional<double> value)
{
    if (!value)
        return LoopText::unknown();
    return figureText(figure, *value).value_or(LoopText::unknown());
}

Shade tone(const Figure &figure)
{
    const std::optional<double> delta = deltaOf(figure);
    if (!delta || std::abs(*delta) < smallestChange)
        return Shade::Dim;
    // An absent direction compares unequal to "down", so a figure without one is better when it
    // rises.
    const bool better = figure.good == u"down"_s ? *delta < 0 : *delta > 0;
    return better ? Shade::Green : Shade::Amber;
}

std::optional<QString> change(const Figure &figure)
{
    if (const std::optional<double> delta = deltaOf(figure)) {
        const char16_t arrow = std::abs(*delta) < smallestChange ? u'\u2192'
            : *delta > 0                                         ? u'\u2191'
                                                                 : u'\u2193';
        // The arrow carries the direction, so the percentage is written without a sign: -0.126
        // gives a down arrow and 13%.
        const QString percent = Numbers::usFixed(std::abs(*delta) * 100, 0).value_or(QString());
        const QString shown = perfIsolated(QChar(arrow) + u' ' + percent + u'%');
        return L::t(
            u"לעומת שבוע שעבר: "_s + shown, shown + u" on last week"_s, shown + u" к прошлой неделе"_s);
    }
    // Reached also when a delta is present but not writable, not only when it is absent.
    if (figure.prev) {
        const QString before = value(figure, figure.prev);
        return L::t(u"שבוע שעבר: "_s + before, u"Last week: "_s + before, u"Прошлая неделя: "_s + before);
    }
    return std::nullopt;
}

QString dayOf(const QString &date)
{
    // Skipping empty pieces means a trailing hyphen does not give an empty day: "2025-06-" gives
    // "06".
    const QStringList pieces = date.split(u'-', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? date : pieces.last();
}

} // namespace RuxPerf
