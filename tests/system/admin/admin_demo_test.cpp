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
    EXPECT_TRUE(main.members[2].account_scope.isEmpty());

    const PlanUsageFeed usage
        = decodeReply<PlanUsageFeed>(QJsonDocument(read(u"webapi/admin/usage"_s)).toJson());
    ASSERT_EQ(usage.accounts.size(), 2);
    EXPECT_EQ(*usage.accounts[0].engine, u"claude"_s);
    EXPECT_EQ(*usage.accounts[1].engine, u"codex"_s);
    QStringList kinds;
    for (const PlanUsageFeed::User &user : usage.users) {
        kinds.append(user.kind.value_or(QString()));
        EXPECT_EQ(user.daily.size(), 7);
    }
    EXPECT_EQ(kinds, (QStringList {u"owner"_s, u"swe"_s, u"test"_s}));
}

} // namespace

} // namespace admin_demo_test
