#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "standin/route_test.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace admin_routes_test {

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

const char *const adminPaths[]
    = {"webapi/admin/overview", "webapi/admin/metrics", "webapi/admin/workspaces", "webapi/admin/usage"};

class AdminPaths : public AdminRoutes, public testing::WithParamInterface<const char *>
{
};

TEST_P(AdminPaths, OwnerOnlyAndScriptable)
{
    const QString path = QString::fromLatin1(GetParam());
    EXPECT_EQ(send("GET", path).status, 200);
    EXPECT_EQ(send("GET", path, u"member"_s).status, 403);
    EXPECT_EQ(send("POST", path, u"demo"_s, "{}").status, 405);
    // One-time answers are used up in the order they were queued, one per request, even though all
    // three share a path. The fourth read below gets the route's own 200 again.
    standin().answer(path, 500, R"({"detail":"broken"})", "application/json", 1);
    standin().answer(path, 500, "", "application/json", 1);
    standin().answer(path, 200, "[1]", "application/json", 1);
    const Answer withReason = send("GET", path);
    EXPECT_EQ(withReason.status, 500);
    EXPECT_EQ(withReason.json().value(u"detail"_s).toString(), u"broken"_s);
    EXPECT_EQ(send("GET", path).status, 500);
    EXPECT_EQ(send("GET", path).body, "[1]");
    EXPECT_EQ(send("GET", path).status, 200);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AdminPaths, testing::ValuesIn(adminPaths), [](const testing::TestParamInfo<const char *> &info) {
        // Section 2 onwards of webapi/admin/usage is usage. The whole path could not serve as a
        // test name because of its slashes.
        std::string name = QString::fromLatin1(info.param).section(u'/', 2).toStdString();
        return name;
    });

TEST_F(AdminRoutes, DelaysAndLogOrder)
{
    standin().delay(u"webapi/admin/usage"_s, 200, 1);
    QStringList order;
    QObject::connect(
        &standin(), &Standin::requestSeen, &standin(), [&order](const QString &p) { order.append(p); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(send("GET", u"webapi/admin/usage"_s).status, 200);
    // Asks for 180 of the 200 milliseconds, leaving room for an imprecise timer.
    EXPECT_GE(clock.elapsed(), 180);
    send("GET", u"webapi/admin/overview"_s);
    EXPECT_EQ(order, (QStringList {u"webapi/admin/usage"_s, u"webapi/admin/overview"_s}));
}

} // namespace

} // namespace admin_routes_test
