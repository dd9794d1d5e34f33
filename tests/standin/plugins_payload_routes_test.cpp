/*
 * Checks the plugin list, the switch that turns a plugin or procedure on and off, and the pages of
 * single runs. The fixture registers these routes on the standin server before each test. Changes
 * are confirmed through the server's own stored state as well as through the list. The tables
 * focus on how one path segment is read and on which bodies the switch accepts.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "standin/plugins/plugins_payload_routes.h"
#include "standin/route_test.h"
#include "support/json_text.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace plugins_payload_routes_test {

namespace {

const QString path = u"webapi/plugins"_s;
// Ends in a slash, so the row with an empty segment asks for this prefix and nothing more.
const QString runs = u"webapi/plugins/request-reliability/runs/"_s;

class PluginsPayloadRoutes : public RouteTest
{
protected:
    // The base set-up comes first, since the routes are then added to the server that standin()
    // returns.
    void SetUp() override
    {
        RouteTest::SetUp();
        standin::pluginsPayloadRoutes(standin(), Standin::Demo());
    }

    // Finds one plugin in a freshly fetched list; an id that is not there gives an empty object.
    QJsonObject plugin(const QString &id)
    {
        const Answer answer = send("GET", path);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        for (const QJsonValue &value : answer.json().value(u"plugins"_s).toArray())
            if (value.toObject().value(u"id"_s).toString() == id)
                return value.toObject();
        return {};
    }
};

TEST_F(PluginsPayloadRoutes, SwitchFlipsTheStoredStateOfPluginsAndProcedures)
{
    // Plugins and procedures share one path and one switch, so both kinds are in this list.
    const QString ids[]
        = {u"system-health-watcher"_s, u"health"_s, u"alive-design-prompt"_s, u"close-finished-task"_s};
    for (const QString &id : ids) {
        // Reads the state first and asks for its opposite, so the test works whether an entry
        // starts on or off.
        const bool before = standin::pluginEnabled(standin(), id);
        const Answer answer
            = send("POST", path + u'/' + id, u"demo"_s, jsonText(QJsonObject {{u"enabled"_s, !before}}));
        EXPECT_EQ(answer.status, 200) << id.toStdString() << answer.body.toStdString();
        // Looks at the stored state and not at the reply, which could claim a change that was not
        // kept.
        EXPECT_EQ(standin::pluginEnabled(standin(), id), !before) << id.toStdString();
    }
    // The list must show the flipped state too. This plugin starts enabled, so one flip leaves it
    // off.
    EXPECT_FALSE(plugin(u"system-health-watcher"_s).value(u"enabled"_s).toBool());
}

// One request that must not flip anything.
struct RefusedSwitch
{
    const char *name;
    // Put into the path as written, so a row that wants an escaped character spells the escape
    // itself.
    const char *segment;
    QByteArray body;
    int status;
};

class PluginsSwitchRefused : public PluginsPayloadRoutes, public testing::WithParamInterface<RefusedSwitch>
{
};

TEST_P(PluginsSwitchRefused, ChangesNothing)
{
    const RefusedSwitch &row = GetParam();
    // Watches the same plugin in each row, including those whose segment names something else, so
    // a loose match on part of an id would show.
    const bool before = standin::pluginEnabled(standin(), u"rux-code-context"_s);
    const Answer answer = send("POST", path + u'/' + QString::fromLatin1(row.segment), u"demo"_s, row.body);
    EXPECT_EQ(answer.status, row.status) << answer.body.toStdString();
    EXPECT_FALSE(answer.json().value(u"detail"_s).toString().isEmpty());
    EXPECT_EQ(standin::pluginEnabled(standin(), u"rux-code-context"_s), before);
}

// "enabled" has to be a JSON boolean: the text "false" is refused and not converted. An id that
// does not exist gives 404, a body of the wrong shape 400.
INSTANTIATE_TEST_SUITE_P(Rows, PluginsSwitchRefused,
    testing::Values(RefusedSwitch {"unknown_id", "no-such-plugin", R"({"enabled":false})", 404},
        RefusedSwitch {"enabled_as_text", "rux-code-context", R"({"enabled":"false"})", 400},
        RefusedSwitch {"no_enabled", "rux-code-context", R"({"on":false})", 400},
        RefusedSwitch {"not_an_object", "rux-code-context", R"([false])", 400},
        // An escaped slash keeps the id one segment, which names no plugin.
        RefusedSwitch {"escaped_slash", "rux-code-context%2Fx", R"({"enabled":false})", 404}),
    [](const auto &row) { return std::string(row.param.name); });

// One path segment and the page or refusal it leads to.
struct RunCase
{
    const char *name;
    const char *segment;
    int status;
    const char *id; // the run id of the page, for a 200
};

class PluginsRunPage : public PluginsPayloadRoutes, public testing::WithParamInterface<RunCase>
{
};

TEST_P(PluginsRunPage, AnswersByOneSegment)
{
    const RunCase &row = GetParam();
    const Answer answer = send("GET", runs + QString::fromLatin1(row.segment));
    // Stops on a wrong status, since the status decides which part of the body is read next.
    ASSERT_EQ(answer.status, row.status) << answer.body.toStdString();
    if (row.status == 200)
        EXPECT_EQ(
            answer.json().value(u"run"_s).toObject().value(u"id"_s).toString(), QString::fromUtf8(row.id));
    else
        EXPECT_FALSE(answer.json().value(u"detail"_s).toString().isEmpty());
}

// "web%2F845" is split off as one segment and only then decoded, which finds the run "web/845".
INSTANTIATE_TEST_SUITE_P(Rows, PluginsRunPage,
    testing::Values(RunCase {"known", "rr-812", 200, "rr-812"},
        RunCase {"escaped_slash", "web%2F845", 200, "web/845"},
        // A plain slash makes a deeper path, never the run "web/845".
        RunCase {"plain_slash", "web/845", 404, ""}, RunCase {"unknown", "rr-1", 404, ""},
        RunCase {"empty", "", 404, ""}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(PluginsPayloadRoutes, BrokenFixtureLosesOneActOnly)
{
    // Fetches on each call, so the same lambda shows the list before, during and after the broken
    // state.
    const auto fixes = [this] { return plugin(u"system-health-watcher"_s).value(u"fixes"_s).toArray(); };
    const QJsonArray whole = fixes();
    standin::setPluginsBroken(standin(), true);
    const QJsonArray broken = fixes();
    // The broken fixture keeps all its rows; one of them just lacks its "act" key.
    ASSERT_EQ(broken.size(), whole.size());
    int withoutAct = 0;
    for (const QJsonValue &row : broken)
        withoutAct += row.toObject().contains(u"act"_s) ? 0 : 1;
    EXPECT_EQ(withoutAct, 1);
    standin::setPluginsBroken(standin(), false);
    // Switching back must restore the list exactly, so the broken form may not overwrite the real
    // data.
    EXPECT_EQ(fixes(), whole);
}

TEST_F(PluginsPayloadRoutes, OnlySignedInReadsThePlugins)
{
    EXPECT_EQ(send("GET", path, QString()).status, 401);
}

} // namespace

} // namespace plugins_payload_routes_test
