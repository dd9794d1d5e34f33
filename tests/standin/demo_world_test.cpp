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
    QJsonObject watched(const QString &id)
    {
        for (const QJsonValue &machine : send("GET", watcherPath).json().value(u"machines"_s).toArray()) {
            if (machine[u"device_id"_s].toString() == id)
                return machine.toObject();
        }
        return {};
    }
    QJsonObject vitalsOf(const QString &id)
    {
        return watched(id).value(u"last_check"_s).toObject().value(u"vitals"_s).toObject();
    }
    QJsonObject listed(const QString &id)
    {
        return send("GET", u"webapi/lodestar/devices/"_s + id).json().value(u"device"_s).toObject();
    }
};

double number(const QJsonValue &value)
{
    return value.isString() ? value.toString().toDouble() : value.toDouble();
}

// The same figures of one computer where the Machines page and the watcher both show them.
void expectAlike(const QJsonObject &device, const QJsonObject &vitals)
{
    EXPECT_EQ(device.value(u"ram_gb"_s).toInteger() * 1024, vitals.value(u"mem_total_mb"_s).toInteger());
    EXPECT_EQ(device.value(u"cores"_s).toInteger(), vitals.value(u"cores"_s).toInteger());
    EXPECT_EQ(device.value(u"os"_s).toString(), vitals.value(u"os"_s).toString());
    if (vitals.contains(u"model"_s)) {
        EXPECT_EQ(device.value(u"model"_s).toString(), vitals.value(u"model"_s).toString());
    }
    const QJsonObject facts = device.value(u"facts"_s).toObject();
    if (facts.contains(u"disk_free_gb"_s)) {
        const double free = number(facts.value(u"disk_free_gb"_s));
        const double total = number(facts.value(u"disk_total_gb"_s));
        ASSERT_GT(total, 0);
        EXPECT_DOUBLE_EQ(free, vitals.value(u"disk_free_gb"_s).toDouble());
        EXPECT_NEAR((total - free) / total * 100, vitals.value(u"disk_used_pct"_s).toDouble(), 0.05);
        EXPECT_EQ(std::lround(vitals.value(u"disk_used_pct"_s).toDouble()),
            number(facts.value(u"disk_used_pct"_s)));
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
    ASSERT_FALSE(device.isEmpty());
    ASSERT_FALSE(vitals.isEmpty());
    expectAlike(device, vitals);
}

INSTANTIATE_TEST_SUITE_P(
    DemoWorld, OneComputer, testing::Values("mac-studio", "linux-home", "win-office"), [](const auto &row) {
        std::string name = row.param;
        std::erase(name, '-');
        return name;
    });

// After "Check now" the disk read 47 % beside the "42 GB free" of the check before.
TEST_F(DemoWorld, ACheckFindsTheSameDisk)
{
    const QString id = u"mac-studio"_s;
    const QString before = watched(id).value(u"last_check"_s).toObject().value(u"id"_s).toString();
    ASSERT_EQ(send("POST", watcherPath + u"/machines/"_s + id + u"/check"_s, u"demo"_s, "{}").status, 200);
    QJsonObject check;
    ASSERT_TRUE(waitUntil([&] {
        check = watched(id).value(u"last_check"_s).toObject();
        return check.value(u"id"_s).toString() != before;
    }));
    expectAlike(listed(id), check.value(u"vitals"_s).toObject());
}

// "1284 turns this week" stood above a chart whose last seven days made 605, and a change of
// +0.4 % read "0%".
TEST_F(DemoWorld, TheCentersWeekIsTheLastSevenDaysOfItsChart)
{
    const QJsonObject page = send("GET", u"webapi/insights"_s).json();
    const QJsonArray series = page.value(u"activity"_s)[u"series"_s].toArray();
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
        if (daily.size() < 7)
            continue;
        for (const QString &figure : {u"messages"_s, u"quota_percent"_s}) {
            double sum = 0;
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
    standin().setLang(u"demo"_s, GetParam().lang);
    const QJsonObject office = watched(u"win-office"_s);
    EXPECT_EQ(office.value(u"last_check"_s)[u"summary"_s].toString(), GetParam().summary);
}

INSTANTIATE_TEST_SUITE_P(DemoWorld, WatcherSummary,
    testing::Values(SummaryCase {"english", u"en"_s, u"All was well at the time of the check."_s},
        SummaryCase {"none", QString(), u"All was well at the time of the check."_s},
        SummaryCase {"hebrew", u"he"_s, u"הכול היה תקין בזמן הבדיקה."_s},
        SummaryCase {"russian", u"ru"_s, u"Всё в порядке на момент проверки."_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace demo_world_test
