#include "standin/work/work_analytics.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <array>
#include <cmath>

#include "standin/chat/chat_query.h"
#include "standin/work/work_projects.h"
#include "standin/work/work_state.h"

using namespace Qt::StringLiterals;

namespace standin {
namespace {

using Seen = Standin::Seen;

constexpr int shownDays = 14;

// One scope's figures. Per-group totals add up to the week's total, which is the sum of the last
// seven days, so every part of the card agrees with the others.
struct Figures
{
    std::array<qint64, shownDays> days;
    std::array<qint64, 7> engines;
    std::array<qint64, 5> efforts;
    std::array<qint64, 5> sources;
    qint64 medianToday, medianWeek, medianPreviousWeek, medianMonth;
    qint64 monthBeyondTwoWeeks;
    qint64 allTime;
    qint64 busiestHour, busiestHourTasks;
    qint64 verified, verifiable;
    qint64 longestNumber, longestSeconds;
    double usd, medianUsd;
    qint64 usdTasks;
    bool withAttention = true; // whether any of its tasks waits for attention
};

const Figures mainFigures {{2, 4, 3, 0, 5, 6, 2, 3, 1, 4, 7, 3, 2, 3}, {8, 5, 4, 2, 2, 1, 1}, {4, 9, 6, 3, 1},
    {12, 4, 3, 3, 1}, 240, 420, 510, 450, 31, 311, 9, 5, 15, 18, 311, 3600, 37.85, 0.41, 18};
const Figures projectFigures {{0, 1, 0, 0, 2, 1, 0, 1, 0, 0, 2, 1, 0, 1}, {2, 1, 1, 1, 0, 0, 0},
    {1, 2, 1, 1, 0}, {0, 1, 4, 0, 0}, 180, 300, 360, 330, 5, 27, 14, 2, 3, 4, 27, 1260, 4.2, 0.62, 4};
// The member's few tasks of its own, none of which waits for attention (as its tasks list says).
const Figures memberFigures {{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 2}, {3, 0, 0, 1, 0, 0, 0},
    {2, 2, 0, 0, 0}, {3, 0, 0, 1, 0}, 150, 210, 240, 230, 1, 7, 18, 2, 2, 3, 142, 664, 0.38, 0.07, 4, false};
// A scope with no task at all: no busiest hour (-1) and no longest task.
const Figures noFigures {{}, {}, {}, {}, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0};

const std::array<const char16_t *, 7> engineNames {
    u"opus55", u"claude", u"morrow", u"codex", u"steady", u"quick", u"local"};
const std::array<const char16_t *, 5> effortNames {u"low", u"medium", u"high", u"xhigh", u"max"};
const std::array<const char16_t *, 5> sourceNames {u"chat", u"split", u"project", u"schedule", u"auto"};

// Of a day's or a group's tasks: one in four has one waiting for attention.
qint64 attentionOf(qint64 total, int index)
{
    return total > 0 && index % 4 == 1 ? 1 : 0;
}

// Of the chart's days: one in four days has one waiting for attention, but not today, whose tile
// names only what is done and what is open: today's falls on the day before.
qint64 attentionOnDay(const std::array<qint64, shownDays> &days, int index)
{
    constexpr int today = shownDays - 1;
    if (index == today)
        return 0;
    if (index == today - 1 && today % 4 == 1)
        return days[std::size_t(index)] > 0 ? 1 : 0;
    return attentionOf(days[std::size_t(index)], index);
}

qint64 percent(qint64 part, qint64 whole)
{
    return whole > 0 ? qint64(std::lround(100.0 * double(part) / double(whole))) : 0;
}

struct Tally
{
    qint64 total = 0;
    qint64 completed = 0;
    qint64 attention = 0;
};

QJsonObject window(const Tally &tally, qint64 running, qint64 median)
{
    return {{u"total"_s, tally.total}, {u"completed"_s, tally.completed}, {u"attention"_s, tally.attention},
        {u"running"_s, running}, {u"success_pct"_s, percent(tally.completed, tally.total)},
        {u"median_sec"_s, median}};
}

// A group with no task this week has no rate and no median: the service sends null for both.
template <std::size_t N>
QJsonArray groups(const std::array<const char16_t *, N> &names, const std::array<qint64, N> &totals,
    qint64 median, bool withAttention)
{
    QJsonArray list;
    for (std::size_t i = 0; i < N; ++i) {
        const qint64 total = totals[i];
        const qint64 attention = withAttention ? attentionOf(total, int(i)) : 0;
        const qint64 completed = total - attention;
        list.append(QJsonObject {{u"name"_s, QString::fromUtf16(names[i])}, {u"total"_s, total},
            {u"completed"_s, completed}, {u"attention"_s, attention},
            {u"success_pct"_s, total > 0 ? QJsonValue(percent(completed, total)) : QJsonValue()},
            {u"median_sec"_s, total > 0 ? QJsonValue(median + qint64(i) * 45) : QJsonValue()}});
    }
    return list;
}

// A query value read as the service reads its query, as a form: a plain "+" is a space there, and
// only "%2B" stands for a plus.
QString formValue(const QString &query, const QString &name)
{
    for (const QString &pair : query.split(u'&')) {
        const qsizetype equals = pair.indexOf(u'=');
        if (QUrl::fromPercentEncoding(pair.left(equals).toUtf8()) != name)
            continue;
        QString value = equals < 0 ? QString() : pair.mid(equals + 1);
        value.replace(u'+', u' ');
        return QUrl::fromPercentEncoding(value.toUtf8());
    }
    return {};
}

// The zone of an IANA name, else UTC. The system's zone reader opens a file under the name it is
// given, so only the shape of a zone name gets that far: letters, digits, "_", "+" and "-" in
// parts between single slashes, and never a dot.
QTimeZone zoneNamed(const QString &name)
{
    static const QRegularExpression shape(u"^[A-Za-z0-9_+-]+(/[A-Za-z0-9_+-]+)*$"_s);
    if (name.size() > 64 || !shape.match(name).hasMatch())
        return QTimeZone::utc();
    const QTimeZone zone(name.toLatin1());
    return zone.isValid() ? zone : QTimeZone::utc();
}

Reply analytics(Standin &standin, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const std::optional<Conversation> scope = conversationOf(seen);
    if (!scope)
        return Reply::failure(400, u"bad_request"_s, u"conversation_id and project_id must name one chat"_s);
    const QTimeZone zone = zoneNamed(formValue(seen.query, u"tz"_s));
    // The day of the stand-in's clock, which dates the tasks too.
    const auto now = qint64(std::floor(standin.state<WorkState>().now() * 1000));
    const QDate today = QDateTime::fromMSecsSinceEpoch(now, QTimeZone::utc()).toTimeZone(zone).date();
    WorkAnalytics::Of of = WorkAnalytics::Of::Nobody;
    if (scope->project) {
        if (WorkState::hasProjectTasks(*scope->project) && projectSeenBy(standin, *scope->project, seen.user))
            of = WorkAnalytics::Of::Project;
    } else if (seen.user == standin.state<WorkState>().owner()) {
        of = WorkAnalytics::Of::Owner;
    } else if (seen.user == Standin::memberName) {
        of = WorkAnalytics::Of::Member;
    }
    QJsonObject page = WorkAnalytics::page(of, today);

    WorkAnalytics &held = standin.state<WorkAnalytics>();
    if (held.broken > 0) {
        --held.broken;
        QJsonObject week = page.value(u"week"_s).toObject();
        week.insert(u"total"_s, QString::number(week.value(u"total"_s).toInteger()));
        page.insert(u"week"_s, week);
    }
    return Reply::page(QJsonDocument(page).toJson(QJsonDocument::Compact), seen.header("x-qv-have"));
}

} // namespace

QJsonObject WorkAnalytics::page(Of of, QDate today)
{
    const Figures &f = of == Of::Owner ? mainFigures
        : of == Of::Member             ? memberFigures
        : of == Of::Project            ? projectFigures
                                       : noFigures;
    QJsonArray days;
    Tally week, previousWeek, todays;
    for (int i = 0; i < shownDays; ++i) {
        const qint64 total = f.days[std::size_t(i)];
        const qint64 attention = f.withAttention ? attentionOnDay(f.days, i) : 0;
        // Today's last task is still running.
        const qint64 running = i == shownDays - 1 && total > attention ? 1 : 0;
        const qint64 completed = total - attention - running;
        days.append(QJsonObject {{u"day"_s, today.addDays(i - (shownDays - 1)).toString(u"yyyy-MM-dd"_s)},
            {u"total"_s, total}, {u"completed"_s, completed}, {u"attention"_s, attention}});
        Tally &into = i < 7 ? previousWeek : week;
        into.total += total;
        into.completed += completed;
        into.attention += attention;
        if (i == shownDays - 1)
            todays = {total, completed, attention};
    }
    const qint64 runningToday = todays.total - todays.completed - todays.attention;
    const qint64 attentionBeyond = f.withAttention ? 2 : 0;
    const Tally month {week.total + previousWeek.total + f.monthBeyondTwoWeeks,
        week.completed + previousWeek.completed + f.monthBeyondTwoWeeks - attentionBeyond,
        week.attention + previousWeek.attention + attentionBeyond};

    return {{u"today"_s, window(todays, runningToday, f.medianToday)},
        {u"week"_s, window(week, runningToday, f.medianWeek)},
        {u"previous_week"_s, window(previousWeek, 0, f.medianPreviousWeek)},
        {u"month"_s, window(month, runningToday, f.medianMonth)}, {u"all_time"_s, f.allTime},
        {u"days"_s, days}, {u"engines"_s, groups(engineNames, f.engines, f.medianWeek, f.withAttention)},
        {u"efforts"_s, groups(effortNames, f.efforts, f.medianWeek, f.withAttention)},
        {u"sources"_s, groups(sourceNames, f.sources, f.medianWeek, f.withAttention)},
        {u"busiest_hour"_s, f.busiestHour}, {u"busiest_hour_tasks"_s, f.busiestHourTasks},
        {u"verified"_s, QJsonObject {{u"verified"_s, f.verified}, {u"total"_s, f.verifiable}}},
        {u"longest"_s,
            f.longestNumber > 0
                ? QJsonObject {{u"number"_s, f.longestNumber}, {u"elapsed_sec"_s, f.longestSeconds}}
                : QJsonObject {{u"number"_s, QJsonValue::Null}, {u"elapsed_sec"_s, QJsonValue::Null}}},
        {u"cost"_s,
            QJsonObject {{u"usd"_s, f.usd}, {u"tasks"_s, f.usdTasks}, {u"median_usd"_s, f.medianUsd}}}};
}

void workAnalyticsRoutes(Standin &standin)
{
    standin.route(
        u"webapi/tasks/analytics"_s, [&standin](const Seen &seen) { return analytics(standin, seen); });
}

} // namespace standin
