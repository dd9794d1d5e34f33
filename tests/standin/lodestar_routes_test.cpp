/*
 * Walks machines through their life on the standin server: registering, polling until they check
 * in, showing up in the owner's fleet and answering a probe. The fixture's helpers send the
 * requests and pick the wanted part out of the JSON, so tests read as a sequence of steps. Order
 * matters, because status polls move a machine towards its check-in, and the settings for poll
 * count and next id must be made before the requests they affect. Two parameterized suites cover
 * the refusals of registration and the forms a probe's answer can take.
 */
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

#include "standin/connect/lodestar_routes.h"
#include "standin/route_test.h"
#include "standin/standin.h"
#include "support/json_text.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace lodestar_routes_test {

namespace {

// Only the id is encoded, not the suffix: "a/b" gives "webapi/lodestar/machines/a%2Fb/status".
QString statusPath(const QString &id)
{
    return u"webapi/lodestar/machines/"_s + QString::fromLatin1(QUrl::toPercentEncoding(id)) + u"/status"_s;
}

// The probe lives under "devices" while the status lives under "machines"; both take the same id.
QString probePath(const QString &id)
{
    return u"webapi/lodestar/devices/"_s + QString::fromLatin1(QUrl::toPercentEncoding(id)) + u"/probe"_s;
}

class LodestarRoutes : public RouteTest
{
protected:
    // Reads the list as the given user. A failed status is recorded but does not stop the test,
    // and the result is then likely to be an empty array.
    QJsonArray fleet(const QString &user = u"demo"_s)
    {
        const Answer answer = send("GET", u"webapi/lodestar/fleet"_s, user);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json().value(u"devices"_s).toArray();
    }

    // Fetches the fleet anew on each call, so a result is a snapshot and must be asked for again
    // after a change. An id that is not listed gives an empty object, whose fields read as false,
    // 0 or empty text.
    QJsonObject machineIn(const QString &id, const QString &user = u"demo"_s)
    {
        for (const QJsonValue &row : fleet(user)) {
            if (row.toObject().value(u"id"_s).toString() == id)
                return row.toObject();
        }
        return {};
    }

    // Registers a machine and answers its id; empty when refused.
    QString enrol(const QString &label, const QString &platform = u"linux"_s, const QString &user = u"demo"_s)
    {
        // Expects success, so this helper suits only labels and platforms that the server accepts;
        // refusals are tested by posting directly.
        const Answer answer = send("POST", u"webapi/lodestar/machines"_s, user,
            jsonText({{u"label"_s, label}, {u"platform"_s, platform}}));
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json().value(u"device"_s).toObject().value(u"id"_s).toString();
    }

    // Not a plain read: each call is one status poll and counts towards the machine's check-in, so
    // an extra call in a test can change what later ones return.
    bool connected(const QString &id, const QString &user = u"demo"_s)
    {
        const Answer answer = send("GET", statusPath(id), user);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json().value(u"connected"_s).toBool();
    }
};

TEST_F(LodestarRoutes, OwnerFleetMixesSystemsStatesAndRoles)
{
    const QJsonArray devices = fleet();
    ASSERT_GE(devices.size(), 4);
    QSet<QString> systems;
    int online = 0;
    int notEnrolled = 0;
    int withRole = 0;
    // Taken after the fleet was fetched, so a time the server stamped for that answer should not
    // lie ahead of it; the check below still allows one second.
    const double now = double(QDateTime::currentSecsSinceEpoch());
    for (const QJsonValue &value : devices) {
        const QJsonObject row = value.toObject();
        EXPECT_TRUE(row.value(u"id"_s).isString());
        // Keeps the first word only, so that a text such as "Ubuntu 24" counts as "Ubuntu"
        // whatever version follows.
        systems.insert(row.value(u"os"_s).toString().section(u' ', 0, 0));
        online += row.value(u"online"_s).toBool() ? 1 : 0;
        notEnrolled += row.value(u"enrolled"_s).toBool() ? 0 : 1;
        withRole += row.value(u"role"_s).toString().isEmpty() ? 0 : 1;
        // The field may be absent, as for a machine that was never seen; reading it anyway would
        // give 0 and fail the lower bound.
        if (row.contains(u"last_seen"_s)) {
            const double seen = row.value(u"last_seen"_s).toDouble();
            EXPECT_LE(seen, now + 1);
            EXPECT_GT(seen, now - 7 * 86400); // seconds since 1970, not milliseconds, not an age
        }
    }
    EXPECT_TRUE(
        systems.contains(u"macOS"_s) && systems.contains(u"Windows"_s) && systems.contains(u"Ubuntu"_s))
        << systems.values().join(u", "_s).toStdString();
    EXPECT_GT(online, 0);
    // Together with the line above this asks for at least one machine online and at least one
    // offline.
    EXPECT_LT(online, devices.size());
    EXPECT_EQ(notEnrolled, 1);
    EXPECT_GT(withRole, 0);
    // The demo machines belong to one user; another user starts with an empty list and not with an
    // error.
    EXPECT_TRUE(fleet(u"member"_s).isEmpty());
}

// Polls of an unchanged fleet must find the same page, or every poll would rebuild the list.
TEST_F(LodestarRoutes, UnchangedFleetAnswersTheSameBody)
{
    const Answer first = send("GET", u"webapi/lodestar/fleet"_s);
    const Answer second = send("GET", u"webapi/lodestar/fleet"_s);
    EXPECT_EQ(first.body, second.body);
}

// One registration request and the answer expected for it.
struct CreateCase
{
    const char *name;
    QJsonObject body;
    int status;
    QString detail; // of a refusal; empty for none
};

// Inherits the fixture's helpers and adds the row, so each case runs with the same set-up as the
// plain tests.
class LodestarCreate : public LodestarRoutes, public testing::WithParamInterface<CreateCase>
{
};

TEST_P(LodestarCreate, AnswersOrRefuses)
{
    const CreateCase &row = GetParam();
    const Answer answer = send("POST", u"webapi/lodestar/machines"_s, u"demo"_s, jsonText(row.body));
    EXPECT_EQ(answer.status, row.status) << answer.body.toStdString();
    // Serves accepted rows too: an answer without "detail" reads as empty text, which is what
    // those rows hold.
    EXPECT_EQ(answer.json().value(u"detail"_s).toString(), row.detail);
    // A bare server error carries no JSON at all, so a client cannot count on finding a reason in
    // it.
    if (row.status == 500) {
        EXPECT_TRUE(answer.body.isEmpty());
    }
    // From here on the checks concern a created machine, which a refusal does not return.
    if (row.status != 200)
        return;
    const QString id = answer.json().value(u"device"_s).toObject().value(u"id"_s).toString();
    const QString command = answer.json().value(u"command"_s).toString();
    EXPECT_FALSE(id.isEmpty());
    // The command must stay on one line, and it carries the machine's key as part of its text.
    EXPECT_FALSE(command.contains(u'\n'));
    EXPECT_TRUE(command.contains(u"lsk_"_s)) << command.toStdString();
}

// The label picks the outcome on the server: "full" is refused with a reason and "crash" gives an
// empty 500, while the platform is the same valid "mac" in both. Platform names are matched by
// case, so "Linux" is refused although "linux" is accepted elsewhere in these tests. A label of
// only a space and a tab counts as no name.
INSTANTIATE_TEST_SUITE_P(Rows, LodestarCreate,
    testing::Values(CreateCase {"mac", {{u"label"_s, u"Dana's Mac"_s}, {u"platform"_s, u"mac"_s}}, 200, {}},
        CreateCase {"windows", {{u"label"_s, u"Office"_s}, {u"platform"_s, u"windows"_s}}, 200, {}},
        CreateCase {"blankLabel", {{u"label"_s, u" \t"_s}, {u"platform"_s, u"mac"_s}}, 400,
            u"Give the machine a name."_s},
        CreateCase {"capitalPlatform", {{u"label"_s, u"Box"_s}, {u"platform"_s, u"Linux"_s}}, 400,
            u"platform is mac, windows or linux."_s},
        CreateCase {"refusedWithReason", {{u"label"_s, u"full"_s}, {u"platform"_s, u"mac"_s}}, 403,
            u"Your plan allows no more machines."_s},
        CreateCase {"bare500", {{u"label"_s, u"crash"_s}, {u"platform"_s, u"mac"_s}}, 500, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// Sends the same body twice. A repeated label is allowed and makes a second machine, with another
// id and another command.
TEST_F(LodestarRoutes, EachMachineGetsItsOwnKey)
{
    const QJsonObject body {{u"label"_s, u"A"_s}, {u"platform"_s, u"linux"_s}};
    const Answer first = send("POST", u"webapi/lodestar/machines"_s, u"demo"_s, jsonText(body));
    const Answer second = send("POST", u"webapi/lodestar/machines"_s, u"demo"_s, jsonText(body));
    EXPECT_NE(first.json().value(u"command"_s), second.json().value(u"command"_s));
    EXPECT_NE(first.json().value(u"device"_s).toObject().value(u"id"_s),
        second.json().value(u"device"_s).toObject().value(u"id"_s));
}

TEST_F(LodestarRoutes, NewMachineJoinsTheFleetAndChecksInAtItsThirdPoll)
{
    const QString id = enrol(u"Build box"_s);
    const QJsonObject waiting = machineIn(id);
    // This check also proves that the row was found; the two false values below would read the
    // same from an empty object.
    EXPECT_EQ(waiting.value(u"label"_s).toString(), u"Build box"_s);
    EXPECT_FALSE(waiting.value(u"enrolled"_s).toBool());
    EXPECT_FALSE(waiting.value(u"online"_s).toBool());
    // The first two polls answer false and the third true. The fleet read above does not count as
    // a poll, or the second one here would already answer true.
    EXPECT_FALSE(connected(id));
    EXPECT_FALSE(connected(id));
    EXPECT_TRUE(connected(id));
    EXPECT_TRUE(connected(id)); // stays connected
    // Has to be fetched again, since the earlier object still holds the state from before the
    // check-in.
    const QJsonObject joined = machineIn(id);
    EXPECT_TRUE(joined.value(u"enrolled"_s).toBool());
    EXPECT_TRUE(joined.value(u"online"_s).toBool());
    EXPECT_GT(joined.value(u"last_seen"_s).toDouble(), 0);

    // Its dashboard is the device as the fleet knows it, with nothing done on it yet.
    const Answer dashboard = send("GET", u"webapi/lodestar/devices/"_s + id);
    // Stops here on failure, because the checks below need a body to read.
    ASSERT_EQ(dashboard.status, 200);
    const QJsonObject device = dashboard.json().value(u"device"_s).toObject();
    EXPECT_EQ(device.value(u"id"_s).toString(), id);
    EXPECT_EQ(device.value(u"label"_s).toString(), u"Build box"_s);
    EXPECT_TRUE(device.value(u"online"_s).toBool());
}

TEST_F(LodestarRoutes, MachineChecksInOnATestsWord)
{
    // A thousand polls are far more than this test makes, so the change to connected can only come
    // from the explicit check-in below.
    standin::setCheckInPolls(standin(), 1000);
    const QString id = enrol(u"Slow"_s);
    EXPECT_FALSE(connected(id));
    standin::checkIn(standin(), u"demo"_s, id);
    EXPECT_TRUE(connected(id));
}

TEST_F(LodestarRoutes, OddIdsTravelAsOneEncodedSegment)
{
    // Each id holds a character with a meaning of its own in a URL. "50%" travels as "50%25" and
    // must be decoded exactly once to come back as "50%".
    for (const QString &odd : {u"a b"_s, u"a#b"_s, u"a?b"_s, u"a/b"_s, u"50%"_s}) {
        // Set again for each round, before the registration that is to take this id.
        standin::setNextMachineId(standin(), odd);
        // With zero polls to wait for, the first status request already answers connected.
        standin::setCheckInPolls(standin(), 0);
        EXPECT_EQ(enrol(u"Odd"_s), odd);
        EXPECT_TRUE(connected(odd)) << odd.toStdString();
        const Answer probe = send("POST", probePath(odd), u"demo"_s, "{}");
        EXPECT_EQ(probe.status, 200) << odd.toStdString();
        EXPECT_TRUE(probe.json().value(u"ok"_s).toBool()) << odd.toStdString();
    }
}

TEST_F(LodestarRoutes, OtherUsersMachinesAndUnknownIdsAreNotFound)
{
    const QString id = enrol(u"Mine"_s);
    // The machine exists, but another user gets the same 404 as for an unknown id, so the status
    // does not tell the two apart.
    EXPECT_EQ(send("GET", statusPath(id), u"member"_s).status, 404);
    EXPECT_EQ(send("GET", statusPath(u"nope"_s)).status, 404);
    EXPECT_EQ(send("POST", probePath(u"nope"_s), u"demo"_s, "{}").status, 404);
    // The id without "/status" is no route under "machines", even for the owner of an existing
    // machine.
    EXPECT_EQ(send("GET", u"webapi/lodestar/machines/"_s + id).status, 404);
    EXPECT_EQ(send("GET", u"webapi/lodestar/devices/no-such-machine"_s).status, 404);
    // Here the path is known and only the method is wrong, which gives 405 instead of 404.
    EXPECT_EQ(send("GET", probePath(id)).status, 405);
}

// One machine label and the probe answer it leads to.
struct ProbeCase
{
    const char *name;
    QString label;
    int status;
    // Whether the body is a JSON object. When false, the test returns before it looks at the next
    // two fields.
    bool json;
    bool ok;
    QString error;
};

class LodestarProbe : public LodestarRoutes, public testing::WithParamInterface<ProbeCase>
{
};

TEST_P(LodestarProbe, AnswersAsTheMachineWould)
{
    const ProbeCase &row = GetParam();
    // Must come before the poll below, so that the machine counts as connected at once and the
    // probe is sent to one that has checked in.
    standin::setCheckInPolls(standin(), 0);
    const QString id = enrol(row.label, u"mac"_s);
    ASSERT_TRUE(connected(id));
    const Answer answer = send("POST", probePath(id), u"demo"_s, "{}");
    EXPECT_EQ(answer.status, row.status);
    // fromJson gives a null document for text it cannot parse, so isObject() is false for a proxy
    // page or garbled text and nothing needs to be caught.
    EXPECT_EQ(QJsonDocument::fromJson(answer.body).isObject(), row.json) << answer.body.toStdString();
    if (!row.json || row.status != 200)
        return;
    const QJsonObject reply = answer.json();
    EXPECT_EQ(reply.value(u"ok"_s).toBool(), row.ok);
    // A missing error reads as empty text, which is how the row without a reason passes.
    EXPECT_EQ(reply.value(u"error"_s).toString(), row.error);
    if (!row.ok)
        return;
    // Checks that the keys are present and leaves their values open.
    const QJsonObject facts = reply.value(u"facts"_s).toObject();
    for (const QString &key : {u"os"_s, u"model"_s, u"cpu"_s, u"cores"_s, u"ram_gb"_s, u"disk_free_gb"_s,
             u"disk_total_gb"_s, u"user"_s})
        EXPECT_TRUE(facts.contains(key)) << key.toStdString();
}

// Each row runs the same steps on a "mac", so the label alone decides the answer. The rows
// separate three kinds of failure: a 200 whose body says ok is false, with or without a reason, a
// 502 that is not JSON, and a 200 that is not JSON either.
INSTANTIATE_TEST_SUITE_P(Rows, LodestarProbe,
    testing::Values(ProbeCase {"passes", u"Studio"_s, 200, true, true, {}},
        ProbeCase {
            "errorText", u"Silent Mac"_s, 200, true, false, u"The agent did not answer within 30 seconds."_s},
        ProbeCase {"noError", u"mute box"_s, 200, true, false, {}},
        ProbeCase {"edgeProxy", u"gateway"_s, 502, false, false, {}},
        ProbeCase {"notJson", u"garbled"_s, 200, false, false, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LodestarRoutes, OfflineDemoMachineFailsItsProbeWithAReason)
{
    // This machine belongs to the demo fleet and needs no registration. A failed probe is still a
    // 200; the failure and its reason are in the body.
    const Answer answer = send("POST", probePath(u"win-office"_s), u"demo"_s, "{}");
    EXPECT_EQ(answer.status, 200);
    EXPECT_FALSE(answer.json().value(u"ok"_s).toBool());
    EXPECT_FALSE(answer.json().value(u"error"_s).toString().isEmpty());
}

} // namespace

} // namespace lodestar_routes_test
