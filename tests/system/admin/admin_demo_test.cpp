#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "standin/route_test.h"
#include "support/printers.h"
#include "system/admin/admin_records.h"

using namespace Qt::StringLiterals;

namespace admin_demo_test {

namespace {

class AdminRoutes : public RouteTest
{
protected:
    // A status other than 200 is recorded as a failure but does not stop the test: the caller
    // still gets whatever JSON the body held.
    QJsonObject read(const QString &path)
    {
        const Answer answer = send("GET", path);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json();
    }
};

TEST_F(AdminRoutes, DemoDecodesAsTheConsoleReadsIt)
{
    const AdminOverview overview
        = decodeReply<AdminOverview>(QJsonDocument(read(u"webapi/admin/overview"_s)).toJson());
    ASSERT_EQ(overview.seats.size(), 3);
    EXPECT_EQ(overview.seats[0].role, u"owner"_s);
    // The demo has to hold both an app connection with no name at all and a connection whose name
    // is an empty text. The flags gather over the whole list, so the order of the connections does
    // not matter.
    bool nullName = false;
    bool emptyName = false;
    for (const Connection &c : overview.connections) {
        nullName |= !c.name && c.app;
        emptyName |= c.name && c.name->isEmpty();
    }
    EXPECT_TRUE(nullName && emptyName);

    EXPECT_TRUE(AdminLanding::of(read(u"webapi/admin/metrics"_s)));

    const WorkspacesFeed spaces
        = decodeReply<WorkspacesFeed>(QJsonDocument(read(u"webapi/admin/workspaces"_s)).toJson());
    ASSERT_FALSE(spaces.workspaces.isEmpty());
    const WorkspacesFeed::Space &main = spaces.workspaces[0];
    ASSERT_TRUE(main.subagents && main.subagents->members);
    ASSERT_EQ(main.members.size(), 3);
    EXPECT_TRUE(main.members[2].accountScope.isEmpty());

    const PlanUsageFeed usage
        = decodeReply<PlanUsageFeed>(QJsonDocument(read(u"webapi/admin/usage"_s)).toJson());
    ASSERT_EQ(usage.accounts.size(), 5);
    EXPECT_EQ(*usage.accounts[0].engine, u"claude"_s);
    EXPECT_EQ(*usage.accounts[1].engine, u"codex"_s);
    EXPECT_EQ(*usage.accounts[1].weekly->status, u"reconnect"_s);
    EXPECT_EQ(*usage.accounts[2].weekly->status, u"unavailable"_s);
    EXPECT_FALSE(usage.accounts[3].weekly.has_value());
    EXPECT_EQ(*usage.accounts[4].weekly->remainingPercent, 20);
    // Both lists are filled in the order of the users, so one index is one person in each: the
    // fourth is a "design" with 10 days, the fifth a "Test" with none.
    QStringList kinds;
    QList<qsizetype> days;
    for (const PlanUsageFeed::User &user : usage.users) {
        kinds.append(user.kind.value_or(QString()));
        days.append(user.daily.size());
    }
    EXPECT_EQ(kinds,
        (QStringList {u"owner"_s, u"swe"_s, u"test"_s, u"design"_s, u"Test"_s, u"design"_s, u"design"_s,
            u"test"_s, u"test"_s}));
    EXPECT_EQ(days, (QList<qsizetype> {7, 7, 7, 10, 0, 0, 0, 7, 7}));
    // Every person of the demo is listed once: two rows without a scope have names of their own.
    EXPECT_NE(usage.users[5].identity(), usage.users[6].identity());
    EXPECT_FALSE(usage.meteredSince->claudeSeats.has_value());

    // One member's messages page by page, newest first, and the files they name.
    const QJsonObject newest = read(u"webapi/admin/workspaces/members/u_noa/messages?limit=50"_s);
    EXPECT_TRUE(newest[u"has_more"_s].toBool());
    const WorkspaceTranscript first = decodeReply<WorkspaceTranscript>(QJsonDocument(newest).toJson());
    ASSERT_EQ(first.messages.size(), 50);
    EXPECT_EQ(first.member->username, u"noa"_s);
    // Within a page the messages run from older to newer, so the first one's seq is where the next
    // older page has to stop.
    qint64 before = first.messages.first().seq;
    int total = 50;
    bool more = true;
    while (more) {
        const WorkspaceTranscript older = decodeReply<WorkspaceTranscript>(
            QJsonDocument(read(u"webapi/admin/workspaces/members/u_noa/messages?limit=50&before="_s
                              + QString::number(before)))
                .toJson());
        // Stops the test here, since first() and last() below need a message to read.
        ASSERT_FALSE(older.messages.isEmpty());
        EXPECT_LT(older.messages.last().seq, before);
        before = older.messages.first().seq;
        total += int(older.messages.size());
        more = older.hasMore;
    }
    EXPECT_EQ(total, 180);
    EXPECT_EQ(send("GET", u"webapi/admin/files/adm-photo"_s).status, 200);
    EXPECT_EQ(send("GET", u"webapi/admin/files/adm-quote"_s).status, 200);
    EXPECT_EQ(send("GET", u"webapi/admin/workspaces/members/u_noa/messages?limit=x"_s).status, 400);
    // The request that succeeded above is refused when it is sent as `member`.
    EXPECT_EQ(
        send("GET", u"webapi/admin/workspaces/members/u_noa/messages?limit=50"_s, u"member"_s).status, 403);
    EXPECT_EQ(send("GET", u"webapi/admin/files/adm-photo"_s, u"member"_s).status, 403);
    EXPECT_EQ(send("POST", u"webapi/admin/files/adm-photo"_s).status, 405);
}

} // namespace

} // namespace admin_demo_test
