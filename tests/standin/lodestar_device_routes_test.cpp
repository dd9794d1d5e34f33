/*
 * Sends HTTP requests as different users to the standin server's device dashboard route and checks
 * status, shape and ownership of the answers. The fixture builds the path with the id
 * percent-encoded, fetches the record and hands back its JSON. Machine ids come from the fleet
 * list, from the demo data by name, or from a dashboard that a test puts in place before it asks.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

#include "standin/connect/lodestar_device_routes.h"
#include "standin/route_test.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

// Encodes the id so that it stays one path segment: "lab box/2#a?b" becomes
// "lab%20box%2F2%23a%3Fb". The encoded form is plain ASCII, so fromLatin1 loses nothing.
QString dashboardPath(const QString &id)
{
    return u"webapi/lodestar/devices/"_s + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

class LodestarDeviceRoutes : public RouteTest
{
protected:
    // Uses EXPECT because a gtest ASSERT cannot return from a function with a value. After a wrong
    // status the test therefore goes on with whatever JSON the body held.
    QJsonObject dashboard(const QString &id, const QString &user = u"demo"_s)
    {
        const Answer answer = send("GET", dashboardPath(id), user);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json();
    }
};

TEST_F(LodestarDeviceRoutes, EveryEnrolledMachineOfTheFleetOpensItsOwnDashboard)
{
    const QJsonArray fleet = send("GET", u"webapi/lodestar/fleet"_s).json().value(u"devices"_s).toArray();
    // With an empty fleet the loop below would pass without having checked one dashboard.
    ASSERT_FALSE(fleet.isEmpty());
    for (const QJsonValue &row : fleet) {
        const QJsonObject machine = row.toObject();
        const QString id = machine.value(u"id"_s).toString();
        const QJsonObject device = dashboard(id).value(u"device"_s).toObject();
        EXPECT_EQ(device.value(u"id"_s).toString(), id);
        // A record that names the machine names it as the list does.
        if (device.contains(u"label"_s)) {
            EXPECT_EQ(device.value(u"label"_s), machine.value(u"label"_s)) << id.toStdString();
        }
    }
}

TEST_F(LodestarDeviceRoutes, TheFullRecordCarriesEverySectionInTheServiceShapes)
{
    const QJsonObject record = dashboard(u"mac-studio"_s);
    const QJsonObject facts = record.value(u"device"_s).toObject().value(u"facts"_s).toObject();
    for (const char *key : {"battery", "load", "power", "disk_free_gb", "disk_total_gb", "disk_used_pct"})
        EXPECT_TRUE(facts.value(QLatin1String(key)).isString()) << key; // figures come as texts
    // The time stamp is the exception among the facts: a JSON number, where the figures above are
    // strings.
    EXPECT_TRUE(facts.value(u"_ts"_s).isDouble());
    EXPECT_EQ(record.value(u"history"_s).toArray().size(), 14);
    EXPECT_EQ(record.value(u"recent"_s).toArray().size(), 25);
    // The count and the list are separate: 240 memories in total, of which the record carries 15
    // rows.
    EXPECT_EQ(record.value(u"memories"_s).toInt(), 240);
    EXPECT_EQ(record.value(u"memory_list"_s).toArray().size(), 15);
    EXPECT_EQ(record.value(u"session"_s).toArray().size(), 11);
    EXPECT_FALSE(record.value(u"kinds"_s).toArray().isEmpty());
    EXPECT_FALSE(record.value(u"skill_list"_s).toArray().isEmpty());
    EXPECT_TRUE(record.value(u"busiest_hour"_s).isDouble());
    EXPECT_TRUE(record.value(u"lifetime"_s).isObject());
    const QJsonArray failures = record.value(u"failures"_s).toArray();
    // first() must not be called on an empty array, so the test stops here if there are no
    // failures.
    ASSERT_FALSE(failures.isEmpty());
    EXPECT_TRUE(failures.first().toObject().value(u"exit_code"_s).isDouble());
}

TEST_F(LodestarDeviceRoutes, AQuietMachineIsADeviceWithOnlyItsId)
{
    // Compares the whole object, so an extra section fails the test even when it is empty.
    EXPECT_EQ(dashboard(u"mac-air"_s), (QJsonObject {{u"device"_s, QJsonObject {{u"id"_s, u"mac-air"_s}}}}));
}

TEST_F(LodestarDeviceRoutes, AnUnchangedRecordAnswersTheSameBody)
{
    const Answer first = send("GET", dashboardPath(u"mac-studio"_s));
    const Answer again = send("GET", dashboardPath(u"mac-studio"_s));
    EXPECT_EQ(first.body, again.body); // ages are fixed, so the digest holds
}

TEST_F(LodestarDeviceRoutes, TheOwnersMachinesAreNotAnotherUsers)
{
    // A signed-in user who does not own the machine gets 404, as for an id that does not exist; a
    // request with no user gets 401.
    EXPECT_EQ(send("GET", dashboardPath(u"mac-studio"_s), u"member"_s).status, 404);
    EXPECT_EQ(send("GET", dashboardPath(u"mac-studio"_s), QString()).status, 401);
}

TEST_F(LodestarDeviceRoutes, TheDashboardIsReadOnlyAndTheProbeBelowItStillAnswers)
{
    EXPECT_EQ(send("POST", dashboardPath(u"mac-studio"_s), u"demo"_s, "{}").status, 405);
    // The suffix is added after encoding, so its slash does separate segments and leads to another
    // route than the id alone.
    const Answer probe = send("POST", dashboardPath(u"mac-studio"_s) + u"/probe"_s, u"demo"_s, "{}");
    EXPECT_EQ(probe.status, 200);
    EXPECT_TRUE(probe.json().value(u"ok"_s).toBool());
}

// An id is one segment: its "/", "#", "?" and spaces never reach another path.
TEST_F(LodestarDeviceRoutes, ATestDashboardAnswersAtItsEncodedIdOnly)
{
    const QString id = u"lab box/2#a?b"_s;
    // The dashboard has to be set before the request. It is then read as "member", so one set this
    // way is not tied to the demo user.
    standin::setDashboard(standin(), id, standin::sparseDashboard(id));
    EXPECT_EQ(dashboard(id, u"member"_s).value(u"device"_s).toObject().value(u"id"_s).toString(), id);
    // If the server decoded the path before splitting it, the id would break at its slash and "lab
    // box" would be a segment of its own. That shorter id must find nothing.
    EXPECT_EQ(send("GET", u"webapi/lodestar/devices/lab%20box"_s).status, 404);
}

} // namespace
