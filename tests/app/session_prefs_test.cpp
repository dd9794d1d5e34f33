#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/app_paths.h"
#include "core/lang.h"
#include "app/session.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace session_prefs_test {

namespace {

using rows::PrintTo;
using Gate = Session::Gate;

const QString owner = u"demo"_s;

class WaitingPrefs : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        Session::resetForTesting();
        standin().setLang(owner, u"en"_s);
    }
    void TearDown() override
    {
        Session::resetForTesting();
        L::setCurrent(L::Language::En);
        StandinTest::TearDown();
    }
    Session &session() { return Session::shared(); }
    // A new start of the app over the same data folder: the session is read again from disk.
    void relaunch() { Session::resetForTesting(); }
    void signInAsOwner()
    {
        run(session().signIn(owner, u"demo-pass"_s));
        ASSERT_EQ(session().gate(), Gate::inside());
        ASSERT_EQ(L::current(), L::Language::En);
    }
    QString serviceLang() { return standin().prefsOf(owner).value(u"lang"_s).toString(); }
    // The service is reached again, however it was not.
    void serviceBack()
    {
        standin().clearScripts();
        API::setBaseForTesting(standin().base());
    }
    QList<QString> postedLangs()
    {
        QList<QString> langs;
        for (const Standin::Seen &seen : standin().seen(u"webapi/prefs"_s)) {
            if (seen.method == "POST")
                langs << QJsonDocument::fromJson(seen.body).object().value(u"lang"_s).toString();
        }
        return langs;
    }
};

struct OutOfReachCase
{
    const char *name;
    // Makes the service's preferences unreachable, or the whole service.
    std::function<void(Standin &standin)> cut;
};

class PickedOutOfReach : public WaitingPrefs, public testing::WithParamInterface<OutOfReachCase>
{
};

// A language picked while the service could not be reached was posted once and forgotten: the
// service's older "lang" won at the next refresh, and the interface went back at the next start.
TEST_P(PickedOutOfReach, ReachesTheServiceOnceItAnswersAndOutlivesRestarts)
{
    signInAsOwner();
    GetParam().cut(standin());
    run(session().setPref(u"lang"_s, u"he"_s));
    EXPECT_EQ(L::current(), L::Language::He);
    ASSERT_NE(serviceLang(), u"he"_s); // it never got there

    // The app starts again while the service is still out of reach: the pick is still the one shown.
    relaunch();
    auto booting = session().boot();
    EXPECT_EQ(session().gate(), Gate::inside());
    EXPECT_EQ(session().prefs().value(u"lang"_s), u"he"_s);
    EXPECT_EQ(L::current(), L::Language::He);

    serviceBack();
    run(session().refresh());
    ASSERT_TRUE(waitUntil([&] { return serviceLang() == u"he"_s; })) << qPrintable(serviceLang());
    EXPECT_EQ(session().prefs().value(u"lang"_s), u"he"_s);
    EXPECT_EQ(L::current(), L::Language::He);

    relaunch();
    L::setCurrent(L::Language::En);
    run(session().boot());
    EXPECT_EQ(session().gate(), Gate::inside());
    EXPECT_EQ(session().prefs().value(u"lang"_s), u"he"_s);
    EXPECT_EQ(L::current(), L::Language::He);
    EXPECT_EQ(serviceLang(), u"he"_s);
}

INSTANTIATE_TEST_SUITE_P(Rows, PickedOutOfReach,
    testing::Values(OutOfReachCase {"dropped", [](Standin &standin) { standin.drop(u"webapi/prefs"_s); }},
        OutOfReachCase {"refused",
            [](Standin &standin) {
                standin.answer(u"webapi/prefs"_s, 503, R"({"detail":"Preferences are resting"})");
            }},
        OutOfReachCase {"stopped", [](Standin &) { API::setBaseForTesting(nothingAnswers()); }}),
    [](const auto &row) { return std::string(row.param.name); });

// The refresh's answer came before the pick could be sent, and its older "lang" took the pick's place.
TEST_F(WaitingPrefs, ARefreshWhoseWriteFailsAgainStillShowsThePick)
{
    signInAsOwner();
    // The pick and the refresh's first send of it are refused; the refresh's read is answered.
    standin().answer(
        u"webapi/prefs"_s, 503, R"({"detail":"Preferences are resting"})", "application/json", 2);
    run(session().setPref(u"lang"_s, u"he"_s));
    run(session().refresh());
    ASSERT_NE(serviceLang(), u"he"_s); // it never got there
    EXPECT_EQ(session().prefs().value(u"lang"_s), u"he"_s);
    EXPECT_EQ(L::current(), L::Language::He);

    run(session().refresh());
    EXPECT_EQ(serviceLang(), u"he"_s);
    EXPECT_EQ(L::current(), L::Language::He);
}

// A second pick made while the first still waited must win: the first is never sent after it.
TEST_F(WaitingPrefs, ALaterPickTakesTheWaitingOnesPlace)
{
    signInAsOwner();
    standin().drop(u"webapi/prefs"_s);
    run(session().setPref(u"lang"_s, u"he"_s));
    run(session().setPref(u"lang"_s, u"ru"_s));
    serviceBack();
    standin().clearSeen();
    run(session().refresh());
    EXPECT_EQ(serviceLang(), u"ru"_s);
    EXPECT_EQ(postedLangs(), QList<QString> {u"ru"_s});
    EXPECT_EQ(L::current(), L::Language::Ru);

    // Taken: nothing waits any more, and the next start sends nothing again.
    relaunch();
    standin().clearSeen();
    run(session().boot());
    EXPECT_EQ(postedLangs(), QList<QString>());
    EXPECT_EQ(L::current(), L::Language::Ru);
}

// A 401 to the pick ends the session as everywhere, silently, and leaves nothing to send later.
TEST_F(WaitingPrefs, AnUnauthorizedPickEndsTheSessionAndWaitsForNothing)
{
    signInAsOwner();
    standin().answer(u"webapi/prefs"_s, 401, "{}", "application/json", 1);
    run(session().setPref(u"lang"_s, u"he"_s));
    EXPECT_EQ(session().gate(), Gate::out(Session::Exit::Expired));
    EXPECT_FALSE(QFile::exists(Session::offlineProfileFile()));
}

// A profile kept before picks could wait (no "waitingPrefs") reads as it always did.
TEST_F(WaitingPrefs, AnOlderProfileWithoutWaitingPicksStillOpens)
{
    signInAsOwner();
    relaunch();
    const QByteArray json = R"({"sessionHash":")" + session().sessionHash().toLatin1()
        + R"(","user":"demo","role":"owner","pages":[],"voiceLive":true,"prefs":{"lang":"ru"},"workspace":""})";
    ASSERT_TRUE(AppPaths::writeWhole(Session::offlineProfileFile(), json));
    standin().drop(u"webapi/me"_s);
    auto booting = session().boot();
    EXPECT_EQ(session().gate(), Gate::inside());
    EXPECT_EQ(L::current(), L::Language::Ru);
    serviceBack();
    standin().clearSeen();
    run(session().refresh());
    EXPECT_EQ(postedLangs(), QList<QString>());
    EXPECT_EQ(L::current(), L::Language::En); // nothing waited: the service's language wins
}

} // namespace

} // namespace session_prefs_test
