/*
 * Reads the plan catalogue and a member's entitlements through the route fixture and checks the
 * JSON that comes back. The two are tied together by the plan keys: the entitlements answer names
 * its plan by a key that the catalogue lists first.
 */
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "standin/route_test.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace welcome_routes_test {

class WelcomeRoutes : public RouteTest
{
};

// The catalogue is public: a visitor with no cookie gets the same three plans as anyone.
TEST_F(WelcomeRoutes, ThePlansAreServedToAnyoneInOrder)
{
    // A null QString stands for the visitor with no cookie, so one body of checks covers
    // signed-out and signed-in callers alike.
    for (const QString &user : {QString(), u"member"_s, u"demo"_s}) {
        const Answer answer = send("GET", u"webapi/plans"_s, user);
        ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
        EXPECT_TRUE(answer.json().value(u"ok"_s).toBool());
        const QJsonArray plans = answer.json().value(u"plans"_s).toArray();
        ASSERT_EQ(plans.size(), 3);
        struct Expected
        {
            QString key;
            int multiple;
            int daily;
            int lanes;
            QString intelligence;
        };
        // Rows are compared by index, so the order of the plans is part of the contract. The size
        // assertion above keeps plans[i] within range.
        const QList<Expected> expected {{u"app_starter"_s, 1, 40, 1, u"standard"_s},
            {u"app_pro"_s, 10, 400, 3, u"advanced"_s}, {u"app_max"_s, 20, 800, 5, u"frontier"_s}};
        for (int i = 0; i < 3; ++i) {
            const QJsonObject plan = plans[i].toObject();
            EXPECT_EQ(plan.value(u"key"_s).toString(), expected[i].key);
            EXPECT_EQ(plan.value(u"usage_multiple"_s).toInt(), expected[i].multiple);
            EXPECT_EQ(plan.value(u"daily"_s).toInt(), expected[i].daily);
            EXPECT_EQ(plan.value(u"lanes"_s).toInt(), expected[i].lanes);
            EXPECT_EQ(plan.value(u"intelligence"_s).toString(), expected[i].intelligence);
            for (const QString &field :
                {u"label"_s, u"name"_s, u"monthly"_s, u"yearly"_s, u"tasks"_s, u"description"_s, u"links"_s})
                EXPECT_TRUE(plan.contains(field)) << field.toStdString();
            EXPECT_TRUE(plan.value(u"links"_s).toObject().contains(u"month"_s));
        }
    }
    // The path exists but takes no POST, hence 405 and not 404, even for a signed-out caller.
    EXPECT_EQ(send("POST", u"webapi/plans"_s, QString(), "{}").status, 405);
}

TEST_F(WelcomeRoutes, TheMemberIsOnTheFirstPlan)
{
    const Answer me = send("GET", u"webapi/entitlements"_s, u"member"_s);
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(me.json().value(u"plan"_s).toString(), u"app_starter"_s) << me.body.toStdString();
}

} // namespace welcome_routes_test
