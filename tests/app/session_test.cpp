#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "core/app_paths.h"
#include "core/lang.h"
#include "net/project_cache.h"
#include "net/session_link.h"
#include "app/keys.h"
#include "app/session.h"
#include "support/clock_watch.h"
#include "support/replies_received.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace {

using Gate = Session::Gate;
using Exit = Session::Exit;

class SessionTest : public StandinTest
{
protected:
    // Session and the language outlive a single test, so both are put back to a known start here
    // and again in TearDown. The closer is registered after the reset because it belongs to the
    // session, and it captures this fixture, which is why TearDown resets the session before the
    // fixture goes away.
    void SetUp() override
    {
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        Session::resetForTesting();
        Session::shared().setCoachCloser([this] { ++coachClosed; });
    }
    void TearDown() override
    {
        Session::resetForTesting();
        L::setCurrent(L::Language::En);
        StandinTest::TearDown();
    }
    Session &session() { return Session::shared(); }
    // A new process: the session is read again from the key store.
    void relaunch()
    {
        Session::resetForTesting();
        Session::shared().setCoachCloser([this] { ++coachClosed; });
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the test's later
    // checks still run and may fail as well.
    void signInAs(const QString &user = u"demo"_s, const QString &password = u"demo-pass"_s)
    {
        run(session().signIn(user, password));
        ASSERT_EQ(session().gate(), Gate::inside());
    }
    // The event loop keeps running while the gate is polled, and false means the time ran out. A
    // gate that is held only briefly can be missed between polls; a test that cares about the
    // steps in between has to listen to gateChanged.
    bool waitForGate(const Gate &gate)
    {
        return QTest::qWaitFor([&] { return session().gate() == gate; }, patientMs);
    }
    QString profile() const { return Session::offlineProfileFile(); }

    // Runs on across relaunch(), so a test that needs an exact count sets it to zero after signing
    // in.
    int coachClosed = 0;
};

TEST_F(SessionTest, WithoutAKeyFileTheGateGoesOutAtOnce)
{
    // Before boot() the gate is neither in nor out; the key store alone then decides, with no
    // request sent.
    EXPECT_EQ(session().gate(), Gate::checking());
    run(session().boot());
    EXPECT_EQ(session().gate(), Gate::out(Exit::Fresh));
    EXPECT_EQ(standin().count(u"webapi/me"_s), 0);
}

TEST_F(SessionTest, PasswordSignInStoresTheCookiePrivatelyAndReadsTheAccount)
{
    // The fixture starts in English, so Hebrew after the sign-in can only have come from the
    // account.
    standin().setLang(u"member"_s, u"he"_s);
    signInAs(u"member"_s, u"member-pass"_s);
    EXPECT_EQ(session().user(), u"member"_s);
    EXPECT_EQ(session().role(), u"user"_s);
    EXPECT_TRUE(session().pages().contains(u"tasks"_s));
    EXPECT_EQ(session().email(), u"member@example.com"_s);
    EXPECT_EQ(session().credits().limit, std::optional<qint64>(500));
    EXPECT_EQ(L::current(), L::Language::He); // the account's language wins

    const QString key = Keys::fileOf(u"session"_s);
    // Qt reports permissions as four hex digits: owner, current user, group, others. The mask
    // 0x7077 drops the second one, which repeats the rights of whoever runs the test. The file
    // must then give 0x6000 and its folder 0x7000, so a single group or other bit fails the check.
    EXPECT_EQ(QFile::permissions(key) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QFile::permissions(QFileInfo(key).path()) & 0x7077,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(Keys::read(u"session"_s), session().cookie());
    EXPECT_TRUE(QFile::exists(profile()));
}

TEST_F(SessionTest, UserNameIsSentAsTypedHere)
{
    // Caught by hand rather than with EXPECT_THROW, because the message shown to the user is
    // checked too.
    try {
        run(session().signIn(u"nobody"_s, u"x"_s));
        FAIL() << "signed in";
    } catch (const API::Failed &failed) {
        EXPECT_EQ(failed.text(), u"Wrong user name or password"_s);
    }
    // A refused sign-in leaves the gate where it was; here boot() has never run, so that is still
    // checking.
    EXPECT_TRUE(session().gate() == Gate::checking());
    EXPECT_FALSE(Keys::read(u"session"_s));
}

TEST_F(SessionTest, RestoredProfileOpensAtOnceOfflineAndKeepsTrying)
{
    signInAs();
    relaunch();
    // Without a count the drop stays in force until clearScripts(), so every try below fails.
    standin().drop(u"webapi/me"_s);
    auto booting = session().boot();
    EXPECT_EQ(session().gate(), Gate::inside()); // before the service has answered
    EXPECT_EQ(session().user(), u"demo"_s);
    // Three tries, then the re-run five seconds later tries again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin().count(u"webapi/me"_s) >= 4; }, patientMs));
    EXPECT_EQ(session().gate(), Gate::inside());

    standin().clearScripts();
    // Taken before the wait so that requests made by the sign-in and the failed tries are not
    // mistaken for a new one.
    const int before = standin().count(u"webapi/entitlements"_s);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return standin().count(u"webapi/entitlements"_s) > before; }, patientMs));
    EXPECT_EQ(session().gate(), Gate::inside());
}

TEST_F(SessionTest, WithoutAProfileOfflineItReconnectsThenComesIn)
{
    signInAs();
    // The key file stays, so there is a cookie to try but no account to show, and the gate cannot
    // open before the service answers.
    QFile::remove(profile());
    relaunch();
    standin().drop(u"webapi/me"_s, 6); // three tries, each sent twice on a lost connection
    // Collects each gate as it is announced. The starting one, checking, is not in the list
    // because it was never a change.
    QList<Gate> seen;
    QObject::connect(
        &session(), &Session::gateChanged, &session(), [&seen] { seen << Session::shared().gate(); });
    auto booting = session().boot();
    EXPECT_EQ(session().gate(), Gate::checking());
    ASSERT_TRUE(waitForGate(Gate::inside()));
    EXPECT_EQ(seen, (QList<Gate> {Gate::reconnecting(), Gate::inside()}));
    EXPECT_EQ(session().user(), u"demo"_s);
}

// The service can reject a cookie in two ways: with a 401, or with a 200 whose body says nobody is
// authenticated. Both must end the session alike.
struct EndCase
{
    const char *name;
    int status;
    QByteArray body;
};
class SessionEnds : public SessionTest, public testing::WithParamInterface<EndCase>
{
};

TEST_P(SessionEnds, RejectedCookieEndsTheRestoredSessionWithoutRetrying)
{
    signInAs();
    relaunch();
    standin().answer(u"webapi/me"_s, GetParam().status, GetParam().body);
    // Started after the sign-in, so only waits asked for by the boot are counted.
    const ClockWatch waits;
    const int asked = standin().count(u"webapi/me"_s);
    run(session().boot());
    EXPECT_EQ(session().gate(), Gate::out(Exit::Expired));
    EXPECT_FALSE(Keys::read(u"session"_s));
    EXPECT_FALSE(QFile::exists(profile()));
    EXPECT_FALSE(QDir(dataFolder() + u"/project-cache"_s).exists());
    // A retry waits before it asks again, and a re-run of the start-up waits as it is set: neither
    // asked the clock for its wait.
    EXPECT_EQ(waits.of(0.5), 0);
    EXPECT_EQ(waits.of(5), 0);
    // The sign-in's own requests are in "asked"; one more means the rejection was taken as final
    // at the first answer.
    EXPECT_EQ(standin().count(u"webapi/me"_s), asked + 1);
    EXPECT_EQ(Session::words(session().gate().exit), u"Your session ended. Sign in to continue."_s);
}

INSTANTIATE_TEST_SUITE_P(Rows, SessionEnds,
    testing::Values(EndCase {"unauthorized", 401, R"({"error":"unauthorized"})"},
        EndCase {"notAuthenticated", 200, R"({"ok":true,"authenticated":false})"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SessionTest, UnauthorizedPreferencesEndTheSessionMidBoot)
{
    signInAs();
    relaunch();
    // webapi/me still answers normally and the profile has already been restored, so this single
    // 401 comes to a session that was on its way in. Any of the boot's reads, not just the
    // account, can end it.
    standin().answer(u"webapi/prefs"_s, 401, "{}", "application/json", 1);
    run(session().boot());
    EXPECT_EQ(session().gate(), Gate::out(Exit::Expired));
}

struct ProfileCase
{
    const char *name;
    QByteArray json; // %1 stands for the current session hash
    bool applied;
};
class Profiles : public SessionTest, public testing::WithParamInterface<ProfileCase>
{
};

TEST_P(Profiles, OnlyAWholeProfileForThisCookieIsApplied)
{
    signInAs();
    relaunch();
    // The hash is available after relaunch() without a boot, since it depends on the cookie in the
    // key store. Rows without %1 pass through unchanged, which is how "otherCookie" keeps a hash
    // that does not match.
    QByteArray json = GetParam().json;
    json.replace("%1", session().sessionHash().toLatin1());
    ASSERT_TRUE(AppPaths::writeWhole(profile(), json));
    // With the account unreachable, the profile is the only place a user name could come from.
    standin().drop(u"webapi/me"_s);
    auto booting = session().boot();
    // Checked right after the boot has started: an applied profile opens the gate at once, while a
    // rejected one leaves it anywhere but inside.
    EXPECT_EQ(session().gate() == Gate::inside(), GetParam().applied);
    if (GetParam().applied) {
        EXPECT_EQ(session().user(), u"ann"_s);
    } else {
        EXPECT_TRUE(session().user().isEmpty()); // never another account's data
    }
}

// Most rejected rows differ from "whole" in one point, so each shows that this point alone is
// enough: another hash, an empty user, no pages, text cut off inside a name, or pages given as a
// string instead of a list.
INSTANTIATE_TEST_SUITE_P(Rows, Profiles,
    testing::Values(
        ProfileCase {"whole",
            R"({"sessionHash":"%1","user":"ann","role":"user","pages":[],"voiceLive":false,"prefs":{}})",
            true},
        ProfileCase {"otherCookie",
            R"({"sessionHash":"00","user":"ann","role":"user","pages":[],"voiceLive":false,"prefs":{}})",
            false},
        ProfileCase {"emptyUser",
            R"({"sessionHash":"%1","user":"","role":"user","pages":[],"voiceLive":false,"prefs":{}})", false},
        ProfileCase {"noPages",
            R"({"sessionHash":"%1","user":"ann","role":"user","voiceLive":false,"prefs":{}})", false},
        ProfileCase {"torn", R"({"sessionHash":"%1","user":"ann","ro)", false},
        ProfileCase {"foreign", "\x89PNG\r\n\x1a\n", false},
        ProfileCase {"wrongKind",
            R"({"sessionHash":"%1","user":"ann","role":"user","pages":"all","voiceLive":false,"prefs":{}})",
            false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SessionTest, ProfileLanguageAppliesOnRestore)
{
    signInAs();
    relaunch();
    const QByteArray json = R"({"sessionHash":")" + session().sessionHash().toLatin1()
        + R"(","user":"demo","role":"owner","pages":[],"voiceLive":true,"prefs":{"lang":"ru"}})";
    ASSERT_TRUE(AppPaths::writeWhole(profile(), json));
    standin().drop(u"webapi/me"_s);
    auto booting = session().boot();
    EXPECT_EQ(L::current(), L::Language::Ru);
}

TEST_F(SessionTest, AccountWithoutALanguageGetsTheDevicesWritten)
{
    standin().setLang(u"demo"_s, {});
    signInAs();
    // The default has to land in both places, or the service and the session would disagree until
    // the next refresh.
    EXPECT_EQ(standin().prefsOf(u"demo"_s).value(u"lang"_s).toString(), L::deviceDefault());
    EXPECT_EQ(session().prefs().value(u"lang"_s), L::deviceDefault());
}

struct KeyCase
{
    const char *name;
    QByteArray bytes;
};
class JunkKeys : public SessionTest, public testing::WithParamInterface<KeyCase>
{
};

TEST_F(SessionTest, KeyFileOthersCanReadIsNotTrusted)
{
    signInAs();
    // Adds the read bit for others to an otherwise private file whose cookie is still good, so the
    // permissions alone cause the rejection.
    QFile::setPermissions(
        Keys::fileOf(u"session"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    relaunch();
    run(session().boot());
    EXPECT_EQ(session().gate(), Gate::out(Exit::Fresh));
    // The file is deleted, not just passed over, so the next start does not meet it again.
    EXPECT_FALSE(QFile::exists(Keys::fileOf(u"session"_s)));
}

TEST_P(JunkKeys, DamagedKeyFileMeansSignedOut)
{
    // Writing a proper key first creates the file with its private permissions. Opening it again
    // replaces only the content, so a rejection below is due to the bytes and not to the mode.
    Keys::write(u"session"_s, u"x"_s);
    QFile file(Keys::fileOf(u"session"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GetParam().bytes);
    file.close();
    relaunch();
    run(session().boot());
    EXPECT_EQ(session().gate(), Gate::out(Exit::Fresh));
}

// The last two rows are readable text, but put unchanged into a Cookie header they would add a
// header line or a second cookie.
INSTANTIATE_TEST_SUITE_P(Rows, JunkKeys,
    testing::Values(KeyCase {"notUtf8", "\xff\xfe\xfd"}, KeyCase {"empty", ""},
        KeyCase {"headerLine", "abc\r\nX-Evil: 1"}, KeyCase {"secondCookie", "abc; admin=1"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SessionTest, SignOutWithoutNetworkStillEndsEverythingLocally)
{
    signInAs();
    // Gives the sign-out a cached answer to remove; without it the ProjectCache check below would
    // pass whatever the sign-out did.
    ProjectCache::write("{}", u"webapi/tasks"_s, u"demo"_s);
    bool chatsReset = false;
    session().addForgetStep([&chatsReset] { chatsReset = true; });
    standin().drop(u"webapi/auth/logout"_s);
    run(session().signOut());
    EXPECT_EQ(session().gate(), Gate::out(Exit::SignedOut));
    EXPECT_FALSE(session().cookie());
    EXPECT_FALSE(Keys::read(u"session"_s));
    EXPECT_FALSE(QFile::exists(profile()));
    EXPECT_FALSE(ProjectCache::read(u"webapi/tasks"_s, u"demo"_s));
    EXPECT_TRUE(chatsReset);
    // At least one, because the count is not set to zero after the sign-in.
    EXPECT_GE(coachClosed, 1);
    EXPECT_EQ(Session::words(Exit::SignedOut), u"Signed out."_s);

    // A late 401 keeps the reason the session already has.
    SessionLink::shared().expire();
    EXPECT_EQ(session().gate(), Gate::out(Exit::SignedOut));
}

TEST_F(SessionTest, AccountDeletionNeedsTheServicesTrue)
{
    signInAs();
    standin().answer(u"webapi/auth/delete-account"_s, 200, R"({"deleted":"true"})", "application/json", 1);
    EXPECT_FALSE(run(session().deleteAccount()));
    EXPECT_EQ(session().gate(), Gate::inside());
    EXPECT_TRUE(run(session().deleteAccount()));
    EXPECT_EQ(session().gate(), Gate::out(Exit::Deleted));
    EXPECT_FALSE(standin().hasUser(u"demo"_s));
}

TEST_F(SessionTest, RussianPreferenceSwitchesTheInterfaceAndReachesTheService)
{
    signInAs();
    run(session().setPref(u"lang"_s, u"ru"_s));
    EXPECT_EQ(L::current(), L::Language::Ru);
    EXPECT_EQ(standin().prefsOf(u"demo"_s).value(u"lang"_s).toString(), u"ru"_s);
    run(session().setPref(u"voice_mode"_s, u"off"_s));
    EXPECT_EQ(session().prefs().value(u"voice_mode"_s), u"off"_s);
}

TEST_F(SessionTest, SignInLinkIsKeptOnlyOnceTheServiceAcceptedIt)
{
    signInAs();
    // A copy, to compare with after the session's own cookie may have been replaced.
    const QString before = *session().cookie();

    EXPECT_THROW(run(session().signInWithToken(u"stale"_s)), API::Failed);
    EXPECT_EQ(session().cookie(), before);

    // The service hands out a cookie but then refuses it: the previous session stays.
    const QString token = standin().mintToken(u"member"_s);
    standin().answer(u"webapi/me"_s, 401, "{}", "application/json", 1);
    // Here the 401 goes to the caller as an exception and does not end the session, unlike a 401
    // during a boot: it speaks about the new cookie, not the one in use.
    EXPECT_THROW(run(session().signInWithToken(token)), API::Unauthorized);
    EXPECT_EQ(session().cookie(), before);
    EXPECT_EQ(Keys::read(u"session"_s), before);
    EXPECT_EQ(session().gate(), Gate::inside());

    run(session().signInWithToken(standin().mintToken(u"member"_s)));
    EXPECT_EQ(session().user(), u"member"_s);
    EXPECT_NE(session().cookie(), before);
    // Memory and key store must change together, or the next start would bring back the previous
    // account.
    EXPECT_EQ(Keys::read(u"session"_s), session().cookie());
}

TEST_F(SessionTest, CoachSurvivesARefreshOnlyForTheSameOwner)
{
    signInAs(); // demo is the owner
    coachClosed = 0;
    run(session().refresh());
    EXPECT_EQ(coachClosed, 0);
    // Both the user and the role differ from demo's, so this answer covers a change of account and
    // the loss of ownership at once.
    standin().answer(u"webapi/me"_s, 200, R"({"authenticated":true,"user":"someone","role":"user"})",
        "application/json", 1);
    run(session().refresh());
    EXPECT_EQ(coachClosed, 1);
}

struct MayCase
{
    const char *name;
    QByteArray me;
    QString key;
    bool may;
    bool owner;
};
class Permissions : public SessionTest, public testing::WithParamInterface<MayCase>
{
};

TEST_P(Permissions, WhatTheAccountMayOpen)
{
    signInAs();
    standin().answer(u"webapi/me"_s, 200, GetParam().me, "application/json", 1);
    run(session().refresh());
    EXPECT_EQ(session().may(GetParam().key), GetParam().may);
    EXPECT_EQ(session().isOwner(), GetParam().owner);
}

// Ownership comes from the role "owner" or the user name "owner", compared with case, and opens
// every key asked for here. For others a key must be in "pages", except voice, which follows
// "voice_live" alone: pages ["voice"] with voice_live false still gives false.
INSTANTIATE_TEST_SUITE_P(Rows, Permissions,
    testing::Values(
        MayCase {"ownerVoiceWithoutGrant",
            R"({"authenticated":true,"user":"a","role":"owner","voice_live":false})", u"voice"_s, true, true},
        MayCase {"voicePageIsNotTheGrant",
            R"({"authenticated":true,"user":"a","role":"user","pages":["voice"],"voice_live":false})",
            u"voice"_s, false, false},
        MayCase {"voiceGrant", R"({"authenticated":true,"user":"a","role":"user","voice_live":true})",
            u"voice"_s, true, false},
        MayCase {
            "ownerMayAll", R"({"authenticated":true,"user":"a","role":"owner"})", u"anything"_s, true, true},
        MayCase {"userNamedOwner", R"({"authenticated":true,"user":"owner","role":"user"})", u"admin"_s, true,
            true},
        MayCase {
            "grantedPage", R"({"authenticated":true,"user":"a","pages":["tasks"]})", u"tasks"_s, true, false},
        MayCase {
            "otherPage", R"({"authenticated":true,"user":"a","pages":["tasks"]})", u"admin"_s, false, false},
        MayCase {"caseMatters", R"({"authenticated":true,"user":"Owner","role":"Owner"})", u"admin"_s, false,
            false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SessionTest, LabelOfOneTimeAccountsIsTheirEmail)
{
    signInAs();
    // A name starting with "tt_" is not shown as a label; with an empty email nothing is left to
    // show. "ttx" below lacks the underscore, so it counts as an ordinary name and is its own
    // label.
    standin().answer(u"webapi/me"_s, 200, R"({"authenticated":true,"user":"tt_12"})", "application/json", 1);
    standin().answer(u"webapi/entitlements"_s, 200, R"({"email":""})", "application/json", 1);
    run(session().refresh());
    EXPECT_TRUE(session().label().isEmpty());
    standin().answer(u"webapi/me"_s, 200, R"({"authenticated":true,"user":"ttx"})", "application/json", 1);
    run(session().refresh());
    EXPECT_EQ(session().label(), u"ttx"_s);
}

TEST(Keys, NamesAreOneFileEachInAPrivateFolder)
{
    // This test has no fixture, so it points the data folder at a temporary one itself before any
    // key is written.
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    Keys::write(u"a/b"_s, u"value"_s);
    const QString file = Keys::fileOf(u"a/b"_s);
    // The slash becomes an underscore, so a key name cannot turn into a subfolder.
    EXPECT_TRUE(file.endsWith(u"/Palivondra/key-a_b"_s));
    EXPECT_EQ(Keys::read(u"a/b"_s), u"value"_s);
    Keys::remove(u"a/b"_s);
    // Removing a key that was never written must pass quietly.
    Keys::remove(u"never"_s);
    EXPECT_FALSE(Keys::read(u"a/b"_s));
}

} // namespace
