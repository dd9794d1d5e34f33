#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

#include "app/session.h"
#include "core/decode.h"
#include "core/lang.h"
#include "net/api.h"
#include "support/run_task.h"
#include "support/standin_test.h"
#include "welcome/plans_catalogue.h"

using namespace Qt::StringLiterals;

namespace plans_catalogue_test {

struct DecodeCase
{
    const char *name;
    QByteArray body;
    // Null when the reply must fail to decode.
    std::function<void(const Catalogue::Feed &)> check;
};

class PlansDecoding : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(PlansDecoding, ReadsTheReplyAsSent)
{
    const DecodeCase &row = GetParam();
    // An empty std::function tests as false, which marks the rows whose reply has to be refused as
    // a whole.
    if (!row.check) {
        EXPECT_THROW(decodeReply<Catalogue::Feed>(row.body), Decode::Error);
        return;
    }
    row.check(decodeReply<Catalogue::Feed>(row.body));
}

// Returns the single plan of a feed. It uses EXPECT because ASSERT cannot be used in a function
// that returns a value; for an empty feed it records the failure and hands out a default plan.
// That plan is static so the returned reference stays valid.
const Plan &only(const Catalogue::Feed &feed)
{
    static const Plan none;
    EXPECT_EQ(feed.plans.size(), 1);
    return feed.plans.isEmpty() ? none : feed.plans.first();
}

// A missing or null field counts as not sent, but a field of the wrong type, or a null in place of
// a plan, refuses the entire reply. The daily value 4611686018427387904 is 2 to the power 62 and
// has to arrive unchanged as a 64-bit integer.
INSTANTIATE_TEST_SUITE_P(Rows, PlansDecoding,
    testing::Values(DecodeCase {"emptyList", R"({"ok": true, "plans": []})",
                        [](const Catalogue::Feed &feed) { EXPECT_TRUE(feed.plans.isEmpty()); }},
        DecodeCase {
            "emptyObject", "{}", [](const Catalogue::Feed &feed) { EXPECT_TRUE(feed.plans.isEmpty()); }},
        DecodeCase {"bareKey", R"({"plans": [{"key": "x"}]})",
            [](const Catalogue::Feed &feed) {
                // Compared with a default plan that differs in its key alone, so a field filled in
                // by mistake shows up here without being listed.
                Plan expected;
                expected.key = u"x"_s;
                EXPECT_EQ(only(feed), expected);
                EXPECT_EQ(only(feed).id(), u"x"_s);
                EXPECT_FALSE(only(feed).tasks || only(feed).daily || only(feed).usage_multiple
                    || only(feed).lanes || only(feed).links);
            }},
        DecodeCase {"monthlyNull", R"({"plans": [{"key": "x", "monthly": null, "yearly": 90}]})",
            [](const Catalogue::Feed &feed) {
                // A null price becomes 0, while the yearly price beside it is still read.
                EXPECT_EQ(only(feed).monthly, 0);
                EXPECT_EQ(only(feed).yearly, 90);
            }},
        DecodeCase {"monthlyAsText", R"({"plans": [{"key": "x", "monthly": "9"}]})", nullptr},
        DecodeCase {"labelAsNumber", R"({"plans": [{"label": 3}]})", nullptr},
        DecodeCase {"linksNotAnObject", R"({"plans": [{"links": "x"}]})", nullptr},
        DecodeCase {"lanesNull", R"({"plans": [{"lanes": null, "daily": 0}]})",
            [](const Catalogue::Feed &feed) {
                EXPECT_FALSE(only(feed).lanes);
                // A 0 that was sent is a value and differs from an absent one: lanes, sent as
                // null, is empty, whereas daily holds 0.
                EXPECT_EQ(only(feed).daily, 0);
            }},
        DecodeCase {"linksEmpty", R"({"plans": [{"links": {}}]})",
            [](const Catalogue::Feed &feed) {
                // An empty object is present with default contents, unlike null or a missing key.
                // The ASSERT guards the dereference that follows.
                ASSERT_TRUE(only(feed).links);
                EXPECT_EQ(*only(feed).links, Plan::Links {});
            }},
        DecodeCase {"aNullPlan", R"({"plans": [{"key": "x"}, null]})", nullptr},
        DecodeCase {"dailyBeyondDoubles", R"({"plans": [{"daily": 4611686018427387904}]})",
            [](const Catalogue::Feed &feed) { EXPECT_EQ(only(feed).daily, qint64(1) << 62); }},
        DecodeCase {"orderKept", R"({"plans": [{"key": "b"}, {"key": "a"}, {"key": "c"}]})",
            [](const Catalogue::Feed &feed) {
                ASSERT_EQ(feed.plans.size(), 3);
                // Joining the keys checks the order in one comparison; sorted plans would give
                // "abc".
                EXPECT_EQ(feed.plans[0].key + feed.plans[1].key + feed.plans[2].key, u"bac"_s);
            }}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Degrees, NameOnlyTheFourLevelsInLadderOrder)
{
    L::setCurrent(L::Language::En);
    EXPECT_EQ(Degree::ladder(), (QStringList {u"standard"_s, u"advanced"_s, u"frontier"_s, u"opus"_s}));
    EXPECT_EQ(Degree::name(u"standard"_s), u"Standard intelligence"_s);
    // The lookup is case-sensitive: "Standard" is as unknown as "galactic", and both yield an
    // empty text rather than the raw key.
    EXPECT_EQ(Degree::name(u"Standard"_s), QString());
    EXPECT_EQ(Degree::detail(u"Standard"_s), QString());
    EXPECT_EQ(Degree::name(u"galactic"_s), QString());
    L::setCurrent(L::Language::He);
    EXPECT_EQ(Degree::name(u"frontier"_s), u"בינת שיא"_s);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(Degree::name(u"opus"_s), u"Opus, твой аккаунт"_s);
    // There is no fixture here to restore the language. The checks above are EXPECTs, so this line
    // is reached even when one fails.
    L::setCurrent(L::Language::En);
}

// The catalogue against the stand-in.
class PlansCatalogue : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        // A list held from an earlier test would be reused, and the request counts below would
        // come out too low.
        Catalogue::shared().resetForTesting();
    }
    void TearDown() override
    {
        Catalogue::shared().resetForTesting();
        StandinTest::TearDown();
    }
    static const QString path;
};

const QString PlansCatalogue::path = u"webapi/plans"_s;

struct FailureCase
{
    const char *name;
    int status; // 0: the connection drops
    QByteArray body;
    QString failure;
};

class PlansFailure : public PlansCatalogue, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(PlansFailure, ShowsItsTextKeepsNoPlansAndTriesAgainNextTime)
{
    const FailureCase &row = GetParam();
    // Signed in on purpose, so the later check on expired has a session that could have been
    // ended.
    signIn(u"member"_s);
    if (row.status == 0)
        standin().drop(path, 1);
    else
        standin().answer(path, row.status, row.body, "application/json", 1);
    Catalogue &catalogue = Catalogue::shared();
    run(catalogue.load());
    EXPECT_TRUE(catalogue.plans().isEmpty());
    EXPECT_EQ(catalogue.failure(), row.failure);
    EXPECT_FALSE(catalogue.loading());
    // Nothing the request met signs anybody out: it carried no cookie.
    EXPECT_EQ(session().expired, 0);

    run(catalogue.load());
    // Two requests show the failure was not held, even where the reply was a 200 with no plans in
    // it.
    EXPECT_EQ(standin().count(path), 2);
    EXPECT_EQ(catalogue.plans().size(), 3);
    EXPECT_EQ(catalogue.failure(), QString());
}

// A 500 shows the server's own reason, or "HTTP 500" when the body is empty. A 401 does not pass
// its reason on: "sign in" turns into the general text, as do undecodable replies and a dropped
// connection. A well-formed reply without plans gets a text of its own.
INSTANTIATE_TEST_SUITE_P(Rows, PlansFailure,
    testing::Values(
        FailureCase {"emptyList", 200, R"({"ok": true, "plans": []})", u"No plans to show right now."_s},
        FailureCase {"nothingAtAll", 200, "{}", u"No plans to show right now."_s},
        FailureCase {"refusedWithAReason", 500, R"({"error": "The plans are being updated"})",
            u"The plans are being updated"_s},
        FailureCase {"refusedWithoutAReason", 500, "", u"HTTP 500"_s},
        FailureCase {"unauthorized", 401, R"({"error": "sign in"})", u"Could not load the plans."_s},
        FailureCase {"priceAsText", 200, R"({"plans": [{"key": "a", "monthly": "9"}]})",
            u"Could not load the plans."_s},
        FailureCase {"notJson", 200, "<html>", u"Could not load the plans."_s},
        FailureCase {"noNetwork", 0, {}, u"Could not load the plans."_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(PlansCatalogue, AskWithoutTheCookieAndKeepTheOrderSent)
{
    // Signing in first gives the request a cookie it could have sent; without one the checks below
    // would prove little.
    signIn(u"member"_s);
    run(Catalogue::shared().load());
    const Standin::Seen seen = standin().last(path);
    bool agent = false;
    for (const auto &[name, value] : seen.headers) {
        // HTTP header names ignore case, so they are lowered before comparing.
        EXPECT_NE(name.toLower(), "cookie");
        EXPECT_NE(name.toLower(), "x-qv-have");
        if (name.toLower() == "user-agent") {
            agent = true;
            EXPECT_EQ(QString::fromUtf8(value), API::userAgent());
        }
    }
    // The loop by itself would pass if the header were absent, so the flag proves it was seen.
    EXPECT_TRUE(agent);
    EXPECT_TRUE(seen.cookie.isEmpty());
    const QList<Plan> &plans = Catalogue::shared().plans();
    ASSERT_EQ(plans.size(), 3);
    EXPECT_EQ(plans[0].key, u"app_starter"_s);
    EXPECT_EQ(plans[1].key, u"app_pro"_s);
    EXPECT_EQ(plans[2].key, u"app_max"_s);
    EXPECT_EQ(plans[1].usage_multiple, 10);
    EXPECT_EQ(plans[2].lanes, 5);
    EXPECT_EQ(plans[2].intelligence, u"frontier"_s);
}

TEST_F(PlansCatalogue, OverlappingLoadsShareOneRequest)
{
    // Holds the reply back for 150 ms so the first request is still under way when the second
    // load() is called.
    standin().delay(path, 150, 1);
    Catalogue &catalogue = Catalogue::shared();
    int changes = 0;
    QObject::connect(&catalogue, &Catalogue::changed, &catalogue, [&] { ++changes; });
    // Shared ownership keeps the flags alive for the coroutines, which may still be running if the
    // wait gives up and the test returns.
    auto first = std::make_shared<bool>(false);
    auto second = std::make_shared<bool>(false);
    // Captures nothing, because a coroutine lambda's captures live in the lambda object and not in
    // the coroutine's frame. The task and the flag are parameters, which are moved into the frame
    // and last as long as it does.
    const auto mark = [](QCoro::Task<> task, std::shared_ptr<bool> done) -> QCoro::Task<> {
        co_await std::move(task);
        *done = true;
    };
    mark(catalogue.load(), first);
    // A QCoro task starts running when called, so load() has reached its first suspension and
    // already reports loading, before anything awaits it.
    EXPECT_TRUE(catalogue.loading());
    mark(catalogue.load(), second);
    ASSERT_TRUE(waitUntil([&] { return *first && *second; }));
    EXPECT_EQ(standin().count(path), 1);
    EXPECT_EQ(catalogue.plans().size(), 3);
    // One publication for the start and one for the end: the second caller publishes nothing.
    EXPECT_EQ(changes, 2);
    // The catalogue outlives the test, and the connected lambda writes to the local counter; left
    // connected, the next change would write to a dead variable.
    QObject::disconnect(&catalogue, &Catalogue::changed, &catalogue, nullptr);
}

TEST_F(PlansCatalogue, AHeldListIsNotFetchedAgainAcrossSignOutAndIn)
{
    run(Catalogue::shared().load());
    signIn(u"member"_s);
    run(Catalogue::shared().load());
    // Signs out by clearing the session's fields directly. The held list is not tied to them: four
    // loads, before sign-in, as member, signed out and as demo, make one request.
    session().inside = false;
    session().cookie.clear();
    run(Catalogue::shared().load());
    signIn(u"demo"_s);
    run(Catalogue::shared().load());
    EXPECT_EQ(standin().count(path), 1);
    EXPECT_EQ(Catalogue::shared().plans().size(), 3);
}

TEST_F(PlansCatalogue, ABadReplyOfEveryKindNeitherHangsNorCrashes)
{
    // A hundred plans with labels of 10000 characters and a daily value of 2 to the power 62. The
    // odd ones name a level that does not exist, which must not get the plan rejected.
    QJsonArray many;
    for (int i = 0; i < 100; ++i)
        many.append(QJsonObject {{u"key"_s, u"k%1"_s.arg(i)}, {u"label"_s, QString(10000, u'x')},
            {u"daily"_s, qint64(1) << 62}, {u"intelligence"_s, i % 2 ? u"galactic"_s : QString()}});
    standin().answer(path, 200,
        QJsonDocument(QJsonObject {{u"plans"_s, many}}).toJson(QJsonDocument::Compact), "application/json",
        1);
    run(Catalogue::shared().load());
    EXPECT_EQ(Catalogue::shared().plans().size(), 100);

    // Without this the hundred plans would still be held and the second reply would never be
    // requested.
    Catalogue::shared().resetForTesting();
    // The reply is joined from raw text: the first piece leaves the description's quote open, the
    // filler adds 2097152 letters and the last piece closes it. The size check below shows that
    // nothing was cut.
    QByteArray huge = R"({"plans": [{"key": "big", "description": ")";
    huge += QByteArray(2 * 1024 * 1024, 'a');
    huge += R"("}]})";
    standin().answer(path, 200, huge, "application/json", 1);
    run(Catalogue::shared().load());
    ASSERT_EQ(Catalogue::shared().plans().size(), 1);
    EXPECT_EQ(Catalogue::shared().plans().first().description.size(), 2 * 1024 * 1024);
}

} // namespace plans_catalogue_test
