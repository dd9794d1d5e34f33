#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "standin/route_test.h"
#include "standin/system/marketing_routes.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace marketing_routes_test {

namespace {

const QString platformsPath = u"webapi/marketing/platforms"_s;

QByteArray jsonText(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

class MarketingRoutes : public RouteTest
{
protected:
    QJsonArray platforms(const QString &user = u"demo"_s)
    {
        const Answer answer = send("GET", platformsPath, user);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json().value(u"platforms"_s).toArray();
    }
};

// The demo shows each look of a card: a served logo, a letter tile, nothing running.
TEST_F(MarketingRoutes, DemoHoldsThreePlatformsOfEveryLook)
{
    const QJsonArray list = platforms();
    ASSERT_EQ(list.size(), 3);
    bool logo = false;
    bool letter = false;
    bool idle = false;
    bool hebrew = false;
    for (const QJsonValue &one : list) {
        logo = logo || !one[u"logo"_s].toString().isEmpty();
        letter = letter || one[u"logo"_s].toString().isEmpty();
        idle = idle || (one[u"running"_s].toInt() == 0 && one[u"devices_he"_s].toArray().isEmpty());
        hebrew = hebrew || one[u"name"_s].toString().contains(QChar(0x05D8));
        EXPECT_FALSE(one[u"id"_s].toString().isEmpty());
    }
    EXPECT_TRUE(logo && letter && idle && hebrew);
    const QString slug = list.at(0)[u"logo"_s].toString();
    ASSERT_FALSE(slug.isEmpty());
    EXPECT_EQ(send("GET", u"logo/"_s + slug + u".png"_s, QString()).status, 200);
}

TEST_F(MarketingRoutes, AnAddedPlatformIsInTheNextList)
{
    const Answer added = send("POST", platformsPath, u"demo"_s,
        jsonText({{u"name"_s, u"Threads"_s}, {u"url"_s, u"https://threads.example/@orvane"_s}}));
    ASSERT_EQ(added.status, 200);
    EXPECT_TRUE(added.json().value(u"ok"_s).toBool());
    const QJsonArray list = platforms();
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list.last()[u"name"_s].toString(), u"Threads"_s);
    // Another account's list is its own.
    standin().addUser(u"boss"_s, u"pw"_s, u"owner"_s);
    EXPECT_EQ(platforms(u"boss"_s).size(), 3);
}

struct RefusedCase
{
    const char *name;
    QByteArray method;
    QString user;
    QByteArray body;
    int status;
};

class MarketingRefusals : public MarketingRoutes, public testing::WithParamInterface<RefusedCase>
{
};

TEST_P(MarketingRefusals, AnswerWithTheirStatus)
{
    const RefusedCase &row = GetParam();
    EXPECT_EQ(send(row.method, platformsPath, row.user, row.body).status, row.status);
    EXPECT_EQ(platforms().size(), 3); // nothing was added
}

INSTANTIATE_TEST_SUITE_P(Rows, MarketingRefusals,
    testing::Values(RefusedCase {"memberReads", "GET", u"member"_s, {}, 403},
        RefusedCase {"memberAdds", "POST", u"member"_s, R"({"name":"X","url":""})", 403},
        RefusedCase {"signedOut", "GET", QString(), {}, 401},
        RefusedCase {"blankName", "POST", u"demo"_s, R"({"name":" \t","url":""})", 400},
        RefusedCase {"numberName", "POST", u"demo"_s, R"({"name":5})", 400},
        RefusedCase {"notJson", "POST", u"demo"_s, "name=X", 400},
        RefusedCase {"wrongMethod", "DELETE", u"demo"_s, {}, 405}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace marketing_routes_test
