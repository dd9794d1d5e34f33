#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

#include "core/decode.h"
#include "core/insights_records.h"
#include "net/query_value.h"
#include "standin/demo_world.h"
#include "standin/route_test.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace center_routes_test {

namespace {

const QString repairPath = u"webapi/system/repair"_s;

class CenterRoutes : public RouteTest
{
protected:
    Answer start(const QString &component)
    {
        return send("POST", repairPath, u"demo"_s,
            QJsonDocument(QJsonObject {{u"component"_s, component}}).toJson(QJsonDocument::Compact));
    }
    // The component is escaped, since & would end the value, # would start the fragment and + can
    // be read as a space; the component of the oddId row has all three.
    Answer poll(const QString &component)
    {
        return send("GET", repairPath + u"?component="_s + queryValue(component));
    }
};

// The demo page decodes whole, with the figures the page is built to show.
TEST_F(CenterRoutes, InsightsPageDecodes)
{
    const Answer answer = send("GET", u"webapi/insights"_s);
    ASSERT_EQ(answer.status, 200);
    const InsightsFeed page = decodeReply<InsightsFeed>(answer.body);
    EXPECT_EQ(page.pulse.components.size(), 4);
    int fixable = 0;
    for (const auto &component : page.pulse.components)
        fixable += component.fixable;
    EXPECT_EQ(fixable, 1);
    // Fatal, because at(0) and at(1) below need the entries to exist. The same goes for activity
    // and evolution, which are tested before they are dereferenced.
    ASSERT_EQ(page.kpis.size(), 3);
    EXPECT_EQ(page.kpis.at(0).deltaPct, -3.7);
    EXPECT_EQ(page.kpis.at(1).deltaPct, standin::world::turnsChangePct());
    ASSERT_TRUE(page.activity);
    EXPECT_EQ(page.activity->series.size(), 14);
    EXPECT_TRUE(page.activity->trend);
    EXPECT_EQ(page.insights.size(), 2);
    ASSERT_TRUE(page.evolution);
    EXPECT_EQ(page.evolution->tracks.size(), 2);
}

TEST_F(CenterRoutes, UsageObject)
{
    const QJsonObject usage = send("GET", u"webapi/usage"_s).json();
    EXPECT_EQ(usage.value(u"used"_s).toInteger(), 18250);
    EXPECT_TRUE(usage.value(u"by_class"_s).isObject());
}

struct RunCase
{
    const char *name;
    QString component;
    QStringList statuses; // the start's, then each poll's
};
class CenterRepairRuns : public CenterRoutes, public testing::WithParamInterface<RunCase>
{
};

TEST_P(CenterRepairRuns, MoveThroughTheirStatuses)
{
    // The first status comes from the start, the others from polls until there are as many as
    // expected: four statuses mean one start and three polls. A reply without a status adds an
    // empty string, so the loop still ends.
    QStringList seen {start(GetParam().component).json().value(u"status"_s).toString()};
    while (seen.size() < GetParam().statuses.size())
        seen.append(poll(GetParam().component).json().value(u"status"_s).toString());
    EXPECT_EQ(seen, GetParam().statuses);
}

INSTANTIATE_TEST_SUITE_P(Values, CenterRepairRuns,
    testing::Values(
        RunCase {"resolves", u"memory"_s, {u"running"_s, u"running"_s, u"running"_s, u"resolved"_s}},
        RunCase {"healthy", u"gateway"_s, {u"healthy"_s, u"healthy"_s}},
        RunCase {"fails", u"scheduler"_s, {u"running"_s, u"failed"_s}},
        RunCase {"oddId", u"a&b #c+d e"_s, {u"running"_s, u"running"_s, u"running"_s, u"resolved"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CenterRoutes, PollBeforeAnyStartIsNull)
{
    const Answer answer = poll(u"memory"_s);
    EXPECT_EQ(answer.status, 200);
    // A component with no run behind it answers with JSON null and not with 404. This holds only
    // while no memory run is left over from another test.
    EXPECT_EQ(answer.body.trimmed(), "null");
}

TEST_F(CenterRoutes, StartWithoutComponentIsRefused)
{
    EXPECT_EQ(send("POST", repairPath, u"demo"_s, "{}").status, 400);
}

} // namespace

} // namespace center_routes_test
