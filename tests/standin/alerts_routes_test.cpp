#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "standin/route_test.h"
#include "standin/system/alerts_routes.h"
#include "support/json_text.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace alerts_routes_test {

namespace {

const QString path = u"webapi/alerts"_s;

class AlertsRoutes : public RouteTest
{
protected:
    QJsonObject read(const QString &user = u"demo"_s)
    {
        const Answer answer = send("GET", path, user);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json();
    }
    // Returns only the status, so callers assert on 200 before trusting a later read. The op is
    // inserted last and replaces one already present in the change.
    int save(const QJsonObject &change, const QString &user = u"demo"_s)
    {
        QJsonObject body = change;
        body.insert(u"op"_s, u"save"_s);
        return send("POST", path, user, jsonText(body)).status;
    }
};

TEST_F(AlertsRoutes, DemoHoldsADozenAlertsOfEveryStatus)
{
    const QJsonArray alerts = read().value(u"alerts"_s).toArray();
    EXPECT_EQ(alerts.size(), 12);
    QSet<QString> statuses;
    QSet<QString> sources;
    for (const QJsonValue &one : alerts) {
        statuses.insert(one[u"status"_s].toString());
        sources.insert(one[u"source"_s].toString());
    }
    for (const QString &status : {u"queued"_s, u"calling"_s, u"answered"_s, u"missed"_s, u"failed"_s,
             u"resolved"_s, u"skipped"_s, u"expired"_s})
        EXPECT_TRUE(statuses.contains(status)) << status.toStdString();
    EXPECT_TRUE(sources.contains(u"webhook:grafana"_s));
}

TEST_F(AlertsRoutes, SavesApplyPerUserForTheNextRead)
{
    ASSERT_EQ(save({{u"hours_from"_s, 9}}), 200);
    ASSERT_EQ(save({{u"triggers"_s, QJsonObject {{u"projects"_s, true}}}}), 200);
    ASSERT_EQ(save({{u"add_case"_s, u"Server on fire"_s}}), 200);
    const QJsonObject config = read().value(u"config"_s).toObject();
    EXPECT_EQ(config.value(u"hours_from"_s).toInt(), 9);
    const QJsonObject triggers = config.value(u"triggers"_s).toObject();
    EXPECT_TRUE(triggers.value(u"projects"_s).toBool());
    EXPECT_TRUE(triggers.value(u"server"_s).toBool()); // one entry merges into the others
    const QJsonArray cases = config.value(u"cases"_s).toArray();
    // The added case plus one that was there before. The new one sits at index 1, and its id is
    // used to remove it again.
    ASSERT_EQ(cases.size(), 2);
    ASSERT_EQ(save({{u"remove_case"_s, cases.at(1)[u"id"_s].toString()}}), 200);
    EXPECT_EQ(read().value(u"config"_s)[u"cases"_s].toArray().size(), 1);
    // The other user still has 8, so the owner's 9 was not stored for everyone.
    EXPECT_EQ(read(u"member"_s).value(u"config"_s)[u"hours_from"_s].toInt(), 8);
}

TEST_F(AlertsRoutes, RotationIssuesANewToken)
{
    const QString before = read().value(u"hook"_s)[u"token"_s].toString();
    ASSERT_EQ(save({{u"rotate_token"_s, true}}), 200);
    const QString after = read().value(u"hook"_s)[u"token"_s].toString();
    EXPECT_FALSE(after.isEmpty());
    EXPECT_NE(after, before);
}

// Each read shows the test call one step further: queued, calling, then answered, where it stays.
TEST_F(AlertsRoutes, TestCallRunsQueuedCallingAnswered)
{
    ASSERT_EQ(send("POST", path, u"demo"_s, jsonText({{u"op"_s, u"test"_s}})).status, 200);
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        const QJsonObject reply = read();
        if (i == 0) {
            // The flag is already true while the newest alert is still queued, and the read after
            // the loop finds it false.
            EXPECT_TRUE(reply.value(u"calling"_s).toBool());
        }
        const QJsonObject first = reply.value(u"alerts"_s).toArray().first().toObject();
        EXPECT_EQ(first.value(u"source"_s).toString(), u"test"_s);
        seen.append(first.value(u"status"_s).toString());
    }
    EXPECT_EQ(seen, (QStringList {u"queued"_s, u"calling"_s, u"answered"_s, u"answered"_s}));
    EXPECT_FALSE(read().value(u"calling"_s).toBool());
}

TEST_F(AlertsRoutes, ReplyCarriesEveryKeyThePageReads)
{
    const Answer answer = send("GET", path);
    ASSERT_EQ(answer.status, 200);
    const QJsonObject reply = answer.json();
    for (const QString &key :
        {u"push"_s, u"inbox_team"_s, u"config"_s, u"hook"_s, u"in_hours"_s, u"calling"_s, u"voice_minutes"_s,
            u"last_tick"_s, u"inbox_error"_s, u"sources_error"_s, u"alerts"_s})
        EXPECT_TRUE(reply.contains(key)) << key.toStdString();
}

TEST_F(AlertsRoutes, UnknownOpIsRefused)
{
    EXPECT_EQ(send("POST", path, u"demo"_s, jsonText({{u"op"_s, u"drop"_s}})).status, 400);
}

} // namespace

} // namespace alerts_routes_test
