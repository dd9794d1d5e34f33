/*
 * Turns the dashboard reply into plain value structs and derives what the reply does not state:
 * the used disk share and identities for list rows. MachineDetail::decode is the outermost step,
 * and the nested types have a decode of the same form for their own part of the JSON. The id()
 * methods build a row's identity from its content, and distinctKeys() then separates the rows
 * whose identities coincide.
 */
#include "connect/machines/machine_detail.h"

#include <QHash>

#include <charconv>
#include <cmath>

#include "core/graphemes.h"

using namespace Qt::StringLiterals;

namespace {

// How many characters of a title or text an identity keeps.
constexpr qsizetype identityLength = 40;

// A figure the agent sent as text: the whole text must be one plain decimal number, read the
// same whatever the locale; a leading blank or anything after the number gives none.
std::optional<double> figure(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    QByteArray bytes = text->toUtf8();
    // A leading plus sign is a number too.
    if (bytes.startsWith('+'))
        bytes.remove(0, 1);
    // A lone plus sign leaves nothing to read, and "+-5" would otherwise pass as -5 once its plus
    // is removed.
    if (bytes.isEmpty() || (bytes.startsWith('-') && text->startsWith(u'+')))
        return std::nullopt;
    double value = 0;
    const char *end = bytes.constData() + bytes.size();
    // from_chars skips no blanks and knows no locale. It stops at the first character that does
    // not belong to the number, so "12 GB" ends before the end of the text and is refused.
    const auto [stop, error] = std::from_chars(bytes.constData(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// The whole part of an instant, fraction dropped.
QString whole(double ts)
{
    // Within the range of qint64 the cast drops the fraction, so 1700000000.9 gives "1700000000";
    // beyond it the cast would be undefined, so the double itself is printed without decimals.
    if (std::isfinite(ts) && std::fabs(ts) < 9.2e18)
        return QString::number(qint64(ts));
    return QString::number(std::trunc(ts), 'f', 0);
}

} // namespace

std::optional<qint64> MachineDetail::Facts::usedPct() const
{
    const std::optional<double> free = figure(diskFreeGb);
    const std::optional<double> total = figure(diskTotalGb);
    // Written as a negated comparison so that a NaN total is refused together with zero and
    // negative ones.
    if (!free || !total || !(*total > 0))
        return std::nullopt;
    // 120 free of 500 gives 100 - 24 = 76; 600 free of 500 gives -20, which is passed on as it is.
    const double used = std::round(100.0 - *free * 100.0 / *total);
    // Figures too large to give a share say nothing.
    if (!std::isfinite(used) || std::fabs(used) > 9.0e18)
        return std::nullopt;
    return qint64(used);
}

MachineDetail::Facts MachineDetail::Facts::decode(const Json &json)
{
    // The values are matched to the members by position, here and in the decoders below, so this
    // list must follow the declaration order: two swapped fields of one type would compile and
    // silently trade places.
    Fields<Facts> f(json);
    return {f.opt<QString>(u"battery"_s), f.opt<QString>(u"load"_s), f.opt<QString>(u"power"_s),
        f.opt<QString>(u"disk_free_gb"_s), f.opt<QString>(u"disk_total_gb"_s),
        f.opt<QString>(u"disk_used_pct"_s), f.opt<qint64>(u"uptime_s"_s), f.opt<QStringList>(u"tools"_s),
        f.opt<qint64>(u"_ts"_s)};
}

MachineDetail::Device MachineDetail::Device::decode(const Json &json)
{
    Fields<Device> f(json);
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"label"_s), f.lax<QString>(u"os"_s),
        f.lax<QString>(u"model"_s), f.lax<QString>(u"cpu"_s), f.lax<QString>(u"arch"_s),
        f.lax<QString>(u"host"_s), f.lax<QString>(u"ssh_user"_s), f.lax<qint64>(u"cores"_s),
        f.lax<qint64>(u"ram_gb"_s), f.lax<qint64>(u"shell"_s), f.lax<bool>(u"online"_s),
        f.opt<QString>(u"role"_s), f.opt<QString>(u"transport"_s), f.opt<double>(u"last_seen"_s),
        f.opt<double>(u"enrolled_at"_s), f.opt<Facts>(u"facts"_s)};
}

MachineDetail::Work MachineDetail::Work::decode(const Json &json)
{
    Fields<Work> f(json);
    return {f.lax<qint64>(u"today"_s), f.lax<qint64>(u"week"_s), f.lax<qint64>(u"avg_ms"_s),
        f.opt<qint64>(u"success_rate"_s)};
}

MachineDetail::Life MachineDetail::Life::decode(const Json &json)
{
    Fields<Life> f(json);
    return {f.lax<qint64>(u"events"_s), f.lax<qint64>(u"busy_ms"_s), f.lax<qint64>(u"first_ts"_s),
        f.lax<qint64>(u"last_ts"_s)};
}

MachineDetail::Day MachineDetail::Day::decode(const Json &json)
{
    Fields<Day> f(json);
    return {f.lax<QString>(u"day"_s), f.lax<qint64>(u"runs"_s), f.lax<qint64>(u"failed"_s),
        f.lax<qint64>(u"ms"_s)};
}

MachineDetail::Kind MachineDetail::Kind::decode(const Json &json)
{
    Fields<Kind> f(json);
    return {
        f.lax<QString>(u"kind"_s), f.lax<qint64>(u"n"_s), f.lax<qint64>(u"ok"_s), f.lax<qint64>(u"avg_ms"_s)};
}

QString MachineDetail::Action::id() const
{
    // A run at 1700000000.9 that took 250 ms and is titled "build" becomes "1700000000-250-build".
    return whole(ts) + u'-' + QString::number(ms) + u'-' + Graphemes::left(title, identityLength);
}

MachineDetail::Action MachineDetail::Action::decode(const Json &json)
{
    Fields<Action> f(json);
    return {f.lax<double>(u"ts"_s), f.lax<QString>(u"kind"_s), f.lax<QString>(u"title"_s),
        f.lax<qint64>(u"ok"_s), f.lax<qint64>(u"ms"_s), f.opt<qint64>(u"exit_code"_s)};
}

QString MachineDetail::Note::id() const
{
    return whole(ts) + u'-' + Graphemes::left(text, identityLength);
}

MachineDetail::Note MachineDetail::Note::decode(const Json &json)
{
    Fields<Note> f(json);
    return {f.lax<double>(u"ts"_s), f.lax<QString>(u"text"_s)};
}

MachineDetail::SkillRow MachineDetail::SkillRow::decode(const Json &json)
{
    Fields<SkillRow> f(json);
    return {f.lax<QString>(u"name"_s)};
}

QString MachineDetail::Turn::id() const
{
    // The role keeps apart a question and an answer with the same opening text in the same second.
    return whole(ts) + u'-' + role + u'-' + Graphemes::left(text, identityLength);
}

MachineDetail::Turn MachineDetail::Turn::decode(const Json &json)
{
    Fields<Turn> f(json);
    return {f.lax<double>(u"ts"_s), f.lax<QString>(u"role"_s), f.lax<QString>(u"text"_s)};
}

MachineDetail MachineDetail::decode(const Json &json)
{
    Fields<MachineDetail> f(json);
    // The device is the one part a reply must have. An absent list stays absent rather than empty,
    // so callers can tell the two apart.
    return {f.req<Device>(u"device"_s), f.opt<Work>(u"work"_s), f.lax<qint64>(u"memories"_s),
        f.lax<qint64>(u"skills"_s), f.lax<qint64>(u"turns"_s), f.opt<qint64>(u"busiest_hour"_s),
        f.opt<Life>(u"lifetime"_s), f.opt<QList<Day>>(u"history"_s), f.opt<QList<Kind>>(u"kinds"_s),
        f.opt<QList<Action>>(u"recent"_s), f.opt<QList<Action>>(u"failures"_s),
        f.opt<QList<Note>>(u"memory_list"_s), f.opt<QList<SkillRow>>(u"skill_list"_s),
        f.opt<QList<Turn>>(u"session"_s)};
}

QStringList distinctKeys(const QStringList &identities)
{
    QStringList keys;
    keys.reserve(identities.size());
    QHash<QString, int> seen;
    for (const QString &identity : identities) {
        // A new entry starts at 0, so the first sighting counts 1 and keeps its plain identity: a,
        // b, a, a gives a, b, a#2, a#3. Keys keep the order and number of the input, so they can
        // be matched to rows by index.
        const int count = ++seen[identity];
        keys.append(count == 1 ? identity : identity + u'#' + QString::number(count));
    }
    return keys;
}
