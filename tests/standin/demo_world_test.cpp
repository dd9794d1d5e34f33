#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

#include "standin/route_test.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace demo_world_test {

namespace {

const QString watcherPath = u"webapi/cyber-watcher"_s;

class DemoWorld : public RouteTest
{
protected:
    // Sends a fresh request on each call, so a polling loop sees a check as soon as the watcher
    // lists it. An unknown id gives an empty object, which callers must rule out where emptiness
    // would matter.
    QJsonObject watched(const QString &id)
    {
        for (const QJsonValue &machine : send("GET", watcherPath).json().value(u"machines"_s).toArray()) {
            if (machine[u"device_id"_s].toString() == id)
                return machine.toObject();
        }
        return {};
    }
    // Missing steps along the way turn into empty objects, so a machine without a check yields
    // empty vitals and not an error.
    QJsonObject vitalsOf(const QString &id)
    {
        return watched(id).value(u"last_check"_s).toObject().value(u"vitals"_s).toObject();
    }
    QJsonObject listed(const QString &id)
    {
        return send("GET", u"webapi/lodestar/devices/"_s + id).json().value(u"device"_s).toObject();
    }
};

// Facts may hold a figure as text or as a JSON number, and this reads both: "58" and 58 give 58.
// Text that is no number gives 0.
double number(const QJsonValue &value)
{
    return value.isString() ? value.toString().toDouble() : value.toDouble();
}

// The same figures of one computer where the Machines page and the watcher both show them.
void expectAlike(const QJsonObject &device, const QJsonObject &vitals)
{
    // The device counts memory in GB and the watcher in MB, so 64 on one side must meet 65536 on
    // the other.
    EXPECT_EQ(device.value(u"ram_gb"_s).toInteger() * 1024, vitals.value(u"mem_total_mb"_s).toInteger());
    EXPECT_EQ(device.value(u"cores"_s).toInteger(), vitals.value(u"cores"_s).toInteger());
    EXPECT_EQ(device.value(u"os"_s).toString(), vitals.value(u"os"_s).toString());
    // The model is compared only where the watcher reports one; its absence there is accepted.
    if (vitals.contains(u"model"_s)) {
        EXPECT_EQ(device.value(u"model"_s).toString(), vitals.value(u"model"_s).toString());
    }
    const QJsonObject facts = device.value(u"facts"_s).toObject();
    if (facts.contains(u"disk_free_gb"_s)) {
        const double free = number(facts.value(u"disk_free_gb"_s));
        const double total = number(facts.value(u"disk_total_gb"_s));
        // Guards the division below. A failed assertion here leaves only this helper, and the
        // calling test goes on.
        ASSERT_GT(total, 0);
        EXPECT_DOUBLE_EQ(free, vitals.value(u"disk_free_gb"_s).toDouble());
        // With 412 GB free of 1000 the used share is 58.8 %. The tolerance allows for vitals
        // rounded to one decimal.
        EXPECT_NEAR((total - free) / total * 100, vitals.value(u"disk_used_pct"_s).toDouble(), 0.05);
        // Facts hold the whole percent, rounded to the nearest: 58.8 in the vitals must be 59
        // there.
        EXPECT_EQ(std::lround(vitals.value(u"disk_used_pct"_s).toDouble()),
            number(facts.value(u"disk_used_pct"_s)));
    }
    // The Studio Mac's battery read 85 % on one page and "76 % · charging" on the other, its
    // uptime 4 days against "Up 5 days".
    EXPECT_EQ(facts.contains(u"battery"_s), vitals.contains(u"battery_pct"_s));
    if (facts.contains(u"battery"_s)) {
        EXPECT_EQ(number(facts.value(u"battery"_s)), vitals.value(u"battery_pct"_s).toDouble());
        // Both sides are reduced to a yes or no: power "ac" must go with charging 1, and any other
        // power with any other value.
        EXPECT_EQ(facts.value(u"power"_s).toString() == u"ac"_s, vitals.value(u"charging"_s).toInt() == 1);
    }
    if (facts.contains(u"uptime_s"_s)) {
        EXPECT_EQ(number(facts.value(u"uptime_s"_s)), vitals.value(u"uptime_s"_s).toDouble());
    }
}

class OneComputer : public DemoWorld, public testing::WithParamInterface<const char *>
{
};

// The Studio Mac read "64GB, 412.5GB free of 1000GB" on one page and "32 GB memory, 42 GB free,
// disk 91 %" on the other.
TEST_P(OneComputer, ReadsAlikeOnTheMachinesPageAndInTheWatcher)
{
    const QString id = QString::fromLatin1(GetParam());
    const QJsonObject device = listed(id);
    const QJsonObject vitals = vitalsOf(id);
    // Two empty objects would pass the comparison, since zeros and empty strings match each other,
    // so both must be known to hold data first.
    ASSERT_FALSE(device.isEmpty());
    ASSERT_FALSE(vitals.isEmpty());
    expectAlike(device, vitals);
}

INSTANTIATE_TEST_SUITE_P(
    DemoWorld, OneComputer, testing::Values("mac-studio", "linux-home", "win-office"), [](const auto &row) {
        // GoogleTest takes only letters, digits and underscores in a parameter's name, so
        // "mac-studio" becomes "macstudio".
        std::string name = row.param;
        std::erase(name, '-');
        return name;
    });

// After "Check now" the disk read 47 % beside the "42 GB free" of the check before.
TEST_F(DemoWorld, ACheckFindsTheSameDisk)
{
    const QString id = u"mac-studio"_s;
    // Must be read before the request is posted, or the new check could already be taken for the
    // old one.
    const QString before = watched(id).value(u"last_check"_s).toObject().value(u"id"_s).toString();
    ASSERT_EQ(send("POST", watcherPath + u"/machines/"_s + id + u"/check"_s, u"demo"_s, "{}").status, 200);
    QJsonObject check;
    // The lambda fills the outer variable on each poll, so after the wait it holds the very check
    // that ended it.
    ASSERT_TRUE(waitUntil([&] {
        check = watched(id).value(u"last_check"_s).toObject();
        return check.value(u"id"_s).toString() != before;
    }));
    expectAlike(listed(id), check.value(u"vitals"_s).toObject());
}

struct VerdictCase
{
    // Becomes part of the test's name, so it must be unique and free of spaces and dashes.
    const char *name;
    QString machine;
    QString status;
};

class CheckVerdict : public DemoWorld, public testing::WithParamInterface<VerdictCase>
{
};

// "Check now" on the Studio Mac answered "All clear · Nothing unusual found" beside its disk at
// 91 % and its open findings: a check says what its own figures and findings say.
TEST_P(CheckVerdict, AgreesWithWhatTheCheckFound)
{
    const QString id = GetParam().machine;
    const QJsonObject before = watched(id).value(u"last_check"_s).toObject();
    ASSERT_EQ(send("POST", watcherPath + u"/machines/"_s + id + u"/check"_s, u"demo"_s, "{}").status, 200);
    QJsonObject check;
    // A machine never checked before has no id to differ from, so the first check with an id ends
    // the wait. The test for emptiness keeps a missing check from counting as a new one.
    ASSERT_TRUE(waitUntil([&] {
        check = watched(id).value(u"last_check"_s).toObject();
        return !check.isEmpty() && check.value(u"id"_s) != before.value(u"id"_s);
    }));
    EXPECT_EQ(check.value(u"status"_s).toString(), GetParam().status);
    // Holds both ways: a healthy check has no summary, and any other status must explain itself
    // with one.
    EXPECT_EQ(check.value(u"status"_s) == u"healthy"_s, check.value(u"summary"_s).toString().isEmpty())
        << qPrintable(check.value(u"summary"_s).toString());
    const QJsonArray findings = check.value(u"findings"_s).toArray();
    // A new check neither drops nor adds findings. For a machine without an earlier check the
    // expected number is 0.
    EXPECT_EQ(findings.size(), before.value(u"findings"_s).toArray().size());
    const QJsonObject vitals = check.value(u"vitals"_s).toObject();
    if (vitals.value(u"disk_used_pct"_s).toDouble() >= 90) {
        EXPECT_NE(check.value(u"status"_s).toString(), u"healthy"_s);
    }
}

INSTANTIATE_TEST_SUITE_P(DemoWorld, CheckVerdict,
    testing::Values(VerdictCase {"fullDiskWithFindings", u"mac-studio"_s, u"attention"_s},
        VerdictCase {"urgentFinding", u"linux-home"_s, u"urgent"_s},
        VerdictCase {"neverCheckedPhone", u"phone-watcher"_s, u"healthy"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Tasks' "Today 3 · 1 done, 1 open" left out its third task, one waiting for attention, and the
// member saw attention bars in its chart while its tasks list held none.
TEST_F(DemoWorld, TodaysTileAddsUpAndAttentionIsWhereTheListHasIt)
{
    for (const QString &user : {u"demo"_s, u"member"_s}) {
        const QJsonObject page = send("GET", u"webapi/tasks/analytics?tz=UTC"_s, user).json();
        const QJsonObject today = page.value(u"today"_s).toObject();
        // Without tasks today the sum below would hold trivially as 0 + 0 = 0.
        ASSERT_GT(today.value(u"total"_s).toInteger(), 0) << qPrintable(user);
        // Each of today's tasks must fall under one of the two figures: of 3 tasks with 1
        // completed, 2 must count as running.
        EXPECT_EQ(today.value(u"completed"_s).toInteger() + today.value(u"running"_s).toInteger(),
            today.value(u"total"_s).toInteger())
            << qPrintable(user);
        const QJsonObject stats = send("GET", u"webapi/tasks"_s, user).json().value(u"stats"_s).toObject();
        qint64 charted = 0;
        for (const QJsonValue &day : page.value(u"days"_s).toArray())
            charted += day[u"attention"_s].toInteger();
        // Compares only whether there is any attention, not how much, between the chart's days and
        // the list's stats.
        EXPECT_EQ(charted > 0, stats.value(u"attention"_s).toInteger() > 0) << qPrintable(user);
    }
}

// "Roof repair: 1 running now" on its card while its Tasks page said "0 Running".
TEST_F(DemoWorld, AProjectCardRunsWhatItsTasksPageRuns)
{
    const QString query = u"conversation_id=project:12&project_id=12"_s;
    const QJsonObject stats = send("GET", u"webapi/tasks?"_s + query).json().value(u"stats"_s).toObject();
    QJsonObject roof;
    for (const QJsonValue &project :
        send("GET", u"webapi/projects"_s).json().value(u"projects"_s).toArray()) {
        if (project[u"id"_s].toInteger() == 12)
            roof = project.toObject();
    }
    // A missing project would give counts of 0, which could match an idle tasks page.
    ASSERT_FALSE(roof.isEmpty());
    const QJsonObject counts = roof.value(u"action_counts"_s).toObject();
    EXPECT_EQ(counts.value(u"running"_s).toInteger(), stats.value(u"running"_s).toInteger());
    EXPECT_LE(counts.value(u"running"_s).toInteger(), counts.value(u"agent_open"_s).toInteger())
        << "what runs is on the agent";
}

// The board's banner said the curator opened a topic 58 minutes ago, the topic a day old.
TEST_F(DemoWorld, TheCuratorsTopicOpenedWhenItsRunEnded)
{
    const QJsonObject board = send("GET", u"webapi/agents-board"_s).json();
    const QJsonObject curator = board.value(u"curator"_s).toObject();
    const QJsonArray opened = curator.value(u"opened"_s).toArray();
    // With nothing opened the loops below would check nothing and pass.
    ASSERT_FALSE(opened.isEmpty());
    for (const QJsonValue &one : opened) {
        for (const QJsonValue &topic : board.value(u"topics"_s).toArray()) {
            if (topic[u"id"_s] != one[u"id"_s])
                continue;
            // The two entries are joined by id; the topic's creation may differ from the run's end
            // by at most 60 seconds.
            EXPECT_NEAR(topic[u"created_at"_s].toDouble(), curator.value(u"finished_at"_s).toDouble(), 60);
            EXPECT_GE(topic[u"last_at"_s].toDouble(), topic[u"created_at"_s].toDouble());
        }
    }
}

// "1284 turns this week" stood above a chart whose last seven days made 605, and a change of
// +0.4 % read "0%".
TEST_F(DemoWorld, TheCentersWeekIsTheLastSevenDaysOfItsChart)
{
    const QJsonObject page = send("GET", u"webapi/insights"_s).json();
    const QJsonArray series = page.value(u"activity"_s)[u"series"_s].toArray();
    // Fourteen days make two full weeks: indexes 0 to 6 are the week before, 7 to 13 the latest
    // one. Another length would shift that split.
    ASSERT_EQ(series.size(), 14);
    double all = 0;
    double week = 0;
    double before = 0;
    for (qsizetype day = 0; day < series.size(); ++day) {
        const double turns = series.at(day)[u"turns"_s].toDouble();
        all += turns;
        (day >= 7 ? week : before) += turns;
    }
    QJsonObject turns;
    for (const QJsonValue &kpi : page.value(u"kpis"_s).toArray()) {
        if (kpi[u"id"_s].toString() == u"turns"_s)
            turns = kpi.toObject();
    }
    EXPECT_EQ(turns.value(u"value"_s).toDouble(), week);
    EXPECT_EQ(page.value(u"activity"_s)[u"total_turns"_s].toDouble(), all);
    const double change = turns.value(u"delta_pct"_s).toDouble();
    // A week of 605 turns after one of 590 gives 15 / 590 * 100 = 2.54, so a tile value of 2.5
    // passes.
    EXPECT_NEAR(change, (week - before) / before * 100, 0.05);
    EXPECT_EQ(page.value(u"activity"_s)[u"trend"_s][u"change_pct"_s].toDouble(), change);
    // The tile shows the whole percent toward zero: the demo's change must read as one.
    EXPECT_NE(std::trunc(change), 0);
}

// A person's share read "113%", and the people's shares added up to more than the whole.
TEST_F(DemoWorld, AdminsSharesAddUpToNoMoreThanTheWhole)
{
    const QJsonObject page = send("GET", u"webapi/admin/usage"_s).json();
    double today = 0;
    double week = 0;
    for (const QJsonValue &person : page.value(u"users"_s).toArray()) {
        const QString name = person[u"username"_s].toString();
        today += person[u"today"_s][u"quota_percent"_s].toDouble();
        week += person[u"week"_s][u"quota_percent"_s].toDouble();
        const QJsonArray daily = person[u"daily"_s].toArray();
        // Too short a history cannot be summed over a week, but this person's shares have already
        // gone into the totals.
        if (daily.size() < 7)
            continue;
        for (const QString &figure : {u"messages"_s, u"quota_percent"_s}) {
            double sum = 0;
            // Days run from oldest to newest, so the week is the last seven entries and today is
            // the final one.
            for (qsizetype day = daily.size() - 7; day < daily.size(); ++day)
                sum += daily.at(day)[figure].toDouble();
            EXPECT_NEAR(person[u"week"_s][figure].toDouble(), sum, 0.05) << qPrintable(name + u' ' + figure);
        }
        EXPECT_NEAR(
            person[u"today"_s][u"messages"_s].toDouble(), daily.last()[u"messages"_s].toDouble(), 0.05)
            << qPrintable(name);
    }
    EXPECT_LE(today, 100);
    EXPECT_LE(week, 100);
    // The same limit holds within each account, over the users who share it.
    for (const QJsonValue &account : page.value(u"accounts"_s).toArray()) {
        double shares = 0;
        for (const QJsonValue &user : account[u"users"_s].toArray())
            shares += user[u"share_percent"_s].toDouble();
        EXPECT_LE(shares, 100) << qPrintable(account[u"id"_s].toString());
    }
}

struct SummaryCase
{
    const char *name;
    QString lang;
    QString summary;
};

// GoogleTest finds this through the type's namespace and prints the row's name in place of its raw
// contents.
void PrintTo(const SummaryCase &row, std::ostream *out)
{
    *out << row.name;
}

class WatcherSummary : public DemoWorld, public testing::WithParamInterface<SummaryCase>
{
};

// The Office PC's summary was Russian under every language.
TEST_P(WatcherSummary, IsInTheAccountsLanguage)
{
    // The language is set before the request, so the summary read next is the one for that
    // language.
    standin().setLang(u"demo"_s, GetParam().lang);
    const QJsonObject office = watched(u"win-office"_s);
    EXPECT_EQ(office.value(u"last_check"_s)[u"summary"_s].toString(), GetParam().summary);
}

// An account with no language set, the null string, expects the same text as English.
INSTANTIATE_TEST_SUITE_P(DemoWorld, WatcherSummary,
    testing::Values(SummaryCase {"english", u"en"_s, u"All was well at the time of the check."_s},
        SummaryCase {"none", QString(), u"All was well at the time of the check."_s},
        SummaryCase {"hebrew", u"he"_s, u"הכול היה תקין בזמן הבדיקה."_s},
        SummaryCase {"russian", u"ru"_s, u"Всё в порядке на момент проверки."_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace demo_world_test
