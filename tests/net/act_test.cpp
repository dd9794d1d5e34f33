#include <QSignalSpy>

#include <memory>

#include <gtest/gtest.h>

#include "core/lang.h"
#include "net/act.h"
#include "net/api.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace act_test {

// In this file's namespace, not an anonymous one: API's coroutine templates hold it in their
// frames, and g++ warns of an anonymous type there once a unity batch includes this file.
struct Needs
{
    QString id;
    static constexpr const char *decodeName = "Needs";
    static Needs decode(const Json &json)
    {
        Fields<Needs> f(json);
        return {f.req<QString>(u"id"_s)};
    }
};

// Marks the end of a write's work when its frame goes, whichever way the work ended.
struct Ended
{
    bool &ended;
    ~Ended() { ended = true; }
};

namespace {

using ActTest = StandinTest;

Act::Work post()
{
    return []() -> QCoro::Task<> { co_await API::post(u"webapi/echo"_s, {}); };
}

TEST_F(ActTest, SecondTapWhileRunningIsDropped)
{
    signIn();
    standin().delay(u"webapi/echo"_s, 100, 1);
    Act act;
    act.run(u"save"_s, post());
    act.run(u"save"_s, post());
    act.run(u"guard"_s, post());
    EXPECT_EQ(act.busy(), (QSet<QString> {u"save"_s, u"guard"_s}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return act.busy().isEmpty(); }, 5000));
    EXPECT_EQ(standin().count(u"webapi/echo"_s), 2);
}

struct FailureCase
{
    const char *name;
    int status;
    QByteArray body;
    bool say;
    QString text;
};
class ActFailures : public StandinTest, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(ActFailures, FailureText)
{
    signIn();
    standin().answer(u"webapi/echo"_s, GetParam().status, GetParam().body, "application/json", 1);
    Act act(
        GetParam().say ? Act::Say([](const std::exception &) { return u"Could not save"_s; }) : Act::Say());
    act.run(u"save"_s, post());
    ASSERT_TRUE(QTest::qWaitFor([&] { return act.busy().isEmpty(); }, 5000));
    EXPECT_EQ(act.failure(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Rows, ActFailures,
    testing::Values(FailureCase {"reason", 409, R"({"detail":"Already taken"})", false, u"Already taken"_s},
        FailureCase {"noReason", 409, "", false, u"HTTP 409"_s},
        FailureCase {"sayDecides", 409, R"({"detail":"Already taken"})", true, u"Could not save"_s},
        FailureCase {"expiredSaysNothing", 401, "", false, u""_s},
        FailureCase {"edgeDown", 502, "", false, u"HTTP 502"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// An answer of the wrong shape reads as such, as on every page; only a lost connection cannot
// reach the server.
TEST_F(ActTest, DecodingFailureSaysTheShapeAndNetworkFailureCannotReachTheServer)
{
    signIn();
    Act act;
    act.run(u"a"_s, []() -> QCoro::Task<> { co_await API::postAs<Needs>(u"webapi/echo"_s, {}); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return act.busy().isEmpty(); }, 5000));
    EXPECT_TRUE(act.failure().startsWith(u"The server answered in an unexpected shape: "_s))
        << act.failure().toStdString();

    standin().drop(u"webapi/echo"_s, 1);
    act.run(u"c"_s, post());
    ASSERT_TRUE(QTest::qWaitFor([&] { return act.busy().isEmpty(); }, 5000));
    EXPECT_EQ(act.failure(), u"Cannot reach the server."_s);

    // A new action clears the older failure at its start.
    act.run(u"b"_s, post());
    EXPECT_TRUE(act.failure().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return act.busy().isEmpty(); }, 5000));
    EXPECT_TRUE(act.failure().isEmpty());
}

TEST_F(ActTest, WorkRunsToItsEndWhenTheScreenGoes)
{
    signIn();
    standin().delay(u"webapi/echo"_s, 100, 1);
    bool finished = false;
    {
        Act act;
        act.run(u"save"_s, [&finished]() -> QCoro::Task<> {
            co_await API::post(u"webapi/echo"_s, {});
            finished = true;
        });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 5000));
}

// A write that fails once its screen is gone reads nothing of the gone Act, its wording included.
TEST_F(ActTest, FailureAfterTheScreenWentTouchesNothingOfIt)
{
    signIn();
    standin().delay(u"webapi/echo"_s, 100, 1);
    standin().answer(u"webapi/echo"_s, 409, R"({"detail":"Already taken"})", "application/json", 1);
    bool said = false;
    bool ended = false;
    // On the heap, as a screen's Act is: its memory is freed, not merely out of scope.
    auto act = std::make_unique<Act>(Act::Say([&said](const std::exception &) {
        said = true;
        return u"Could not save"_s;
    }));
    act->run(u"save"_s, [&ended]() -> QCoro::Task<> {
        const Ended mark {ended};
        co_await API::post(u"webapi/echo"_s, {});
    });
    act.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));
    EXPECT_FALSE(said);
}

} // namespace

} // namespace act_test
