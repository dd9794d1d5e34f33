#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/app_paths.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/appearance_host.h"
#include "kit/look_store.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "app/hollowquay_app.h"
#include "app/keys.h"
#include "app/login_view.h"
#include "app/mac_nav.h"
#include "app/mac_window.h"
#include "app/root_view.h"
#include "app/session.h"
#include "app/session_records.h"
#include "app/sign_in_link_field.h"
#include "app/single_instance.h"
#include "platform/first_paint.h"
#include "welcome/welcome.h"
#include "support/clock_watch.h"
#include "support/due_now.h"
#include "support/replies_received.h"
#include "support/shots.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace {

using Shown = RootView::Shown;
using Gate = Session::Gate;

// The switch has no default label, so a compiler that warns about unhandled enumerators will point
// at a new screen missing here. Shell leaves the switch to reach the last return, which gives the
// function a value on any path.
const char *nameOf(Shown shown)
{
    switch (shown) {
    case Shown::Splash:
        return "splash";
    case Shown::Reconnecting:
        return "reconnecting";
    case Shown::Welcome:
        return "welcome";
    case Shown::Login:
        return "login";
    case Shown::Shell:
        break;
    }
    return "shell";
}

} // namespace

// Readable failures: "login" rather than a number.
inline void PrintTo(Shown shown, std::ostream *out)
{
    *out << nameOf(shown);
}

namespace {

// Longer than any test runs: such a reply goes out when the test releases it.
constexpr int heldUntilReleased = 600000;
// Start-up's wait after it has tried the service three times, in app seconds.
constexpr double bootRerunAfter = 5;

// Holds one window, built on demand, and the list of screens it has shown. Prepare stored state
// and service answers first; the window is built by the first call that needs it.
class RootTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        reset();
        Session::resetForTesting();
        welcome::install();
    }
    void TearDown() override
    {
        // The window works on Session::shared(), so it is destroyed before the session is reset.
        m_window.reset();
        Session::resetForTesting();
        reset();
        StandinTest::TearDown();
    }
    // Runs before and after each test, so neither leftovers from another suite nor a test that
    // stopped halfway decide the outcome. The system's tone is pinned to light, which keeps the
    // machine's own setting out of it.
    static void reset()
    {
        L::setCurrent(L::Language::En);
        for (const QString &key : {u"qv.onboarded"_s, u"qv.skin"_s, u"qv.appearance"_s, u"qv.mac.frame"_s})
            Defaults::remove(key);
        Skins::forgetForTesting();
        Appearance::resetForTesting();
        Appearance::setSystemDarkForTesting(false);
        MacNav::resetForTesting();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // A launch after an earlier sign-in: the key file holds a live cookie of the user.
    QString storeCookie(const QString &user = u"demo"_s)
    {
        // Call this before window(): the session is reset there and reads the key file afresh. The
        // cookie is one the service knows, so start-up succeeds unless the test scripts webapi/me
        // otherwise.
        const QString cookie = standin().sessionFor(user);
        Keys::write(u"session"_s, cookie);
        return cookie;
    }
    // The offline profile as the earlier run left it, written for `cookie`.
    static void writeProfile(const QString &cookie, const QString &user = u"demo"_s)
    {
        SessionProfile profile;
        // The profile is tied to its cookie by the hex SHA-256 of the cookie's bytes. One written
        // for a different cookie doesn't match the stored key, which is what the ProfileOfAnother
        // case relies on.
        profile.sessionHash = QString::fromLatin1(
            QCryptographicHash::hash(cookie.toUtf8(), QCryptographicHash::Sha256).toHex());
        profile.user = user;
        profile.role = user == u"demo"_s ? u"owner"_s : u"user"_s;
        profile.pages = {u"chat"_s, u"tasks"_s};
        // ASSERT_TRUE leaves only this helper; the calling test is marked as failed but runs on.
        ASSERT_TRUE(AppPaths::writeWhole(Session::offlineProfileFile(), profile.encode()));
    }
    static void onboard() { Defaults::set(u"qv.onboarded"_s, true); }

    // shown(), waitFor() and the text helpers come through here as well, so the first of them to
    // be called launches the window. Scripts for the service and files set up after that come too
    // late for start-up.
    MacWindow &window()
    {
        if (!m_window) {
            Session::resetForTesting(); // reads the key store as a new process would
            m_window = std::make_unique<MacWindow>(Session::shared());
            // Connected before show(), so that the screen present from the beginning is noted as
            // well.
            connect(m_window.get());
            m_window->show();
        }
        return *m_window;
    }
    // Each rebuild replaces the root view, and connections to the old one end with it. So `note`
    // runs once now and again on each rebuilt(), recording the current screen and subscribing to
    // the new root. The window is the context object, so the lambdas are disconnected when it
    // goes.
    void connect(MacWindow *window)
    {
        m_seen.clear();
        const auto note = [this, window] {
            m_seen.append(window->root()->shown());
            QObject::connect(window->root(), &RootView::contentChanged, window,
                [this, window] { m_seen.append(window->root()->shown()); });
        };
        note();
        QObject::connect(window, &MacWindow::rebuilt, window, note);
    }
    Shown shown() { return window().root()->shown(); }
    // Polls, so it sees only the state at each look; a screen that came and went in between is
    // found with everShown().
    bool waitFor(Shown wanted, int ms = patientMs)
    {
        return QTest::qWaitFor([&] { return shown() == wanted; }, ms);
    }
    bool everShown(Shown shown) const { return m_seen.contains(shown); }
    QString loginMessage()
    {
        // Without a login page the result is an empty string, so a comparison fails with a
        // readable text where a null pointer would end the run.
        auto *label = window().findChild<QLabel *>(u"login.message"_s);
        return label ? label->text() : QString();
    }
    QString reconnectingTitle()
    {
        auto *notice = window().findChild<Placeholder *>(u"root.reconnecting"_s);
        // Title and detail are joined by " / ", the form in which the expected texts are written.
        return notice ? notice->titleLabel()->text() + u" / "_s + notice->detailLabel()->text() : QString();
    }

    std::unique_ptr<MacWindow> m_window;
    QList<Shown> m_seen;
};

// ---- routing

enum class Start { Nothing, CookieSlowService, CookieOffline, CookieOnline, CookieAndProfile };

struct RouteCase
{
    const char *name;
    Start start;
    bool onboarded;
    Shown shown;
};

class RootRoute : public RootTest, public testing::WithParamInterface<RouteCase>
{
};

// Each row lays down its files and scripts first; the waitFor() at the end builds the window and
// so starts the session.
TEST_P(RootRoute, FollowsTheGateAndTheWelcomeFlag)
{
    const RouteCase &row = GetParam();
    if (row.onboarded)
        onboard();
    if (row.start != Start::Nothing) {
        const QString cookie = storeCookie();
        if (row.start == Start::CookieAndProfile)
            writeProfile(cookie);
    }
    // Only the first request is held, and nothing releases it, so the gate stays undecided and the
    // splash remains.
    if (row.start == Start::CookieSlowService)
        standin().delay(u"webapi/me"_s, heldUntilReleased, 1);
    if (row.start == Start::CookieOffline || row.start == Start::CookieAndProfile)
        standin().drop(u"webapi/me"_s);
    ASSERT_TRUE(waitFor(row.shown)) << "shows " << nameOf(shown());
}

// The two offline rows with a cookie differ only in the profile: without it the notice shows, with
// it the shell. The row inside_from_the_service isn't onboarded, yet shows the shell, since the
// welcome flag matters only while signed out.
INSTANTIATE_TEST_SUITE_P(Gates, RootRoute,
    testing::Values(RouteCase {"checking_splash", Start::CookieSlowService, true, Shown::Splash},
        RouteCase {"reconnecting_notice", Start::CookieOffline, true, Shown::Reconnecting},
        RouteCase {"out_not_onboarded_welcome", Start::Nothing, false, Shown::Welcome},
        RouteCase {"out_onboarded_login", Start::Nothing, true, Shown::Login},
        RouteCase {"inside_from_the_service", Start::CookieOnline, false, Shown::Shell},
        RouteCase {"inside_offline_from_the_profile", Start::CookieAndProfile, true, Shown::Shell}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(RootTest, ReconnectingNoticeSaysSoInTheInterfaceLanguage)
{
    // Set before the window is built by waitFor(), so the notice is made in Hebrew from the start
    // and no rebuild is involved.
    L::setCurrent(L::Language::He);
    storeCookie();
    standin().drop(u"webapi/me"_s);
    ASSERT_TRUE(waitFor(Shown::Reconnecting));
    EXPECT_EQ(reconnectingTitle(), u"מתחבר מחדש… / הסשן בסדר, הרשת עוד לא חזרה."_s);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
}

TEST_F(RootTest, SignOutShowsTheSignInPageWithItsReason)
{
    onboard();
    writeProfile(storeCookie());
    ASSERT_TRUE(waitFor(Shown::Shell));
    run(Session::shared().signOut());
    ASSERT_TRUE(waitFor(Shown::Login));
    EXPECT_EQ(loginMessage(), u"Signed out."_s);
}

TEST_F(RootTest, SignOutBeforeTheTourShowsTheWelcome)
{
    // onboard() is left out here, the one difference from the test above: the same sign-out then
    // leads to the welcome and not to the sign-in page.
    writeProfile(storeCookie());
    ASSERT_TRUE(waitFor(Shown::Shell));
    run(Session::shared().signOut());
    EXPECT_TRUE(waitFor(Shown::Welcome));
}

TEST_F(RootTest, WelcomeLeadsToTheSignInPage)
{
    ASSERT_TRUE(waitFor(Shown::Welcome));
    auto *account = window().findChild<QPushButton *>(u"welcome.account"_s);
    ASSERT_TRUE(account);
    account->click();
    ASSERT_TRUE(waitFor(Shown::Login));
    // The press on the welcome page stores the flag, so a later signed-out launch goes straight to
    // the sign-in page, as in the row out_onboarded_login.
    EXPECT_TRUE(Defaults::flag(u"qv.onboarded"_s));
    EXPECT_EQ(loginMessage(), u"Sign in with your permanent credentials."_s);
}

TEST_F(RootTest, SigningInOnThePageShowsTheShell)
{
    onboard();
    ASSERT_TRUE(waitFor(Shown::Login));
    window().findChild<QLineEdit *>(u"login.user"_s)->setText(u"Member"_s);
    window().findChild<QLineEdit *>(u"login.password"_s)->setText(u"member-pass"_s);
    window().findChild<QPushButton *>(u"login.submit"_s)->click();
    ASSERT_TRUE(waitFor(Shown::Shell));
    EXPECT_EQ(Session::shared().user(), u"member"_s);
}

// ---- damaged state and unexpected answers, through the window

enum class Damage {
    TornProfileOffline,
    JunkKeyFile,
    KeyWithHeaderBreak,
    MeWrongShape,
    Unauthorized,
    ProfileOfAnother
};

struct DamageCase
{
    const char *name;
    Damage damage;
    Shown shown;
    QString text; // the login message or the reconnecting notice
};

class RootDamage : public RootTest, public testing::WithParamInterface<DamageCase>
{
};

TEST_P(RootDamage, EndsOnTheSignInPageOrReconnectingAndNeverOnAnotherAccount)
{
    const DamageCase &row = GetParam();
    // Both counters exist before waitFor() builds the window, so they take in start-up's waits and
    // replies from the first one on.
    const ClockWatch waits;
    const RepliesReceived replies;
    onboard();
    const QString cookie = storeCookie();
    switch (row.damage) {
    case Damage::TornProfileOffline: {
        writeProfile(cookie);
        // The profile matches the cookie and, left whole, would open the shell offline. Cutting
        // the file in half makes the damage the only thing that can keep the shell away.
        QFile file(Session::offlineProfileFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(file.size() / 2));
        standin().drop(u"webapi/me"_s);
        break;
    }
    case Damage::JunkKeyFile:
        // The length is passed because the bytes include a zero, at which a plain C string would
        // end; \xff \xfe \x00 \x80 and the four letters make 8. This replaces the good cookie
        // stored above.
        ASSERT_TRUE(AppPaths::writeWhole(Keys::fileOf(u"session"_s), QByteArray("\xff\xfe\x00\x80junk", 8)));
        break;
    case Damage::KeyWithHeaderBreak:
        // Sent as it stands, the line break would end the Cookie header and begin another one. The
        // key has to be treated as if there were none.
        Keys::write(u"session"_s, cookie + u"\r\nCookie: qv_web_session=other"_s);
        break;
    case Damage::MeWrongShape:
        // An answer that can't be read is no refusal: start-up keeps the session and goes on
        // trying. The sign-in link on the login page does treat such an answer as a refusal,
        // because there nothing has been accepted yet.
        standin().answer(u"webapi/me"_s, 200, R"({"authenticated":"yes","user":["demo"]})");
        break;
    case Damage::Unauthorized:
        writeProfile(cookie);
        standin().answer(u"webapi/me"_s, 401, R"({"error":"expired"})");
        break;
    case Damage::ProfileOfAnother:
        // Written over the same profile file but for another cookie. With the service out of
        // reach, using it would show member's account to the holder of demo's key.
        writeProfile(u"another-cookie"_s, u"member"_s);
        standin().drop(u"webapi/me"_s);
        break;
    }
    ASSERT_TRUE(waitFor(row.shown)) << "shows " << nameOf(shown());
    EXPECT_EQ(row.shown == Shown::Login ? loginMessage() : reconnectingTitle(), row.text);
    EXPECT_NE(Session::shared().user(), u"member"_s);
    // In the Unauthorized case the profile does match the cookie, so the shell may show from it
    // until the 401 arrives.
    if (row.damage != Damage::Unauthorized) {
        EXPECT_FALSE(everShown(Shown::Shell));
    }
    if (row.shown == Shown::Reconnecting) {
        // Start-up keeps trying: a whole further round of tries ends where the first one did.
        ASSERT_TRUE(waitUntil([&] { return waits.of(bootRerunAfter) >= 2; }));
    } else {
        // Every answer start-up asked for has been handed on, and none of them led to a retry.
        ASSERT_TRUE(
            waitUntil([&] { return replies.count(u"webapi/me"_s) == standin().count(u"webapi/me"_s); }));
        // Once as many replies have come in as requests went out, nothing is under way; zero waits
        // of 5 app seconds then shows that no new round is planned either. So the screen checked
        // below is final.
        EXPECT_EQ(waits.of(bootRerunAfter), 0);
    }
    // Checked again because waitFor() returns at the first match; by now start-up has either
    // settled or failed a second round.
    EXPECT_EQ(shown(), row.shown);
}

// Defined ahead of the suite that uses it: objects at namespace scope in one source file are
// initialised in the order they are written.
const QString reconnecting = u"Reconnecting… / The session is fine, the network is not back yet."_s;

// An unreadable key gives the same words as a first launch, while a refused one says that the
// session ended. A missing or foreign profile leaves the cookie valid, so those rows wait for the
// network.
INSTANTIATE_TEST_SUITE_P(Inputs, RootDamage,
    testing::Values(
        DamageCase {"torn_profile_offline", Damage::TornProfileOffline, Shown::Reconnecting, reconnecting},
        DamageCase {"junk_key_file", Damage::JunkKeyFile, Shown::Login,
            u"Sign in with your permanent credentials."_s},
        DamageCase {"key_with_a_header_break", Damage::KeyWithHeaderBreak, Shown::Login,
            u"Sign in with your permanent credentials."_s},
        DamageCase {"me_in_the_wrong_shape", Damage::MeWrongShape, Shown::Reconnecting, reconnecting},
        DamageCase {"unauthorized_mid_boot", Damage::Unauthorized, Shown::Login,
            u"Your session ended. Sign in to continue."_s},
        DamageCase {
            "profile_of_another_account", Damage::ProfileOfAnother, Shown::Reconnecting, reconnecting}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(RootTest, UnauthorizedMidBootDropsTheOfflineProfile)
{
    onboard();
    writeProfile(storeCookie());
    // The empty object carries no reason, so the status alone has to end the session. Key and
    // profile are both removed, or the next launch without a network could still open the shell
    // from them.
    standin().answer(u"webapi/me"_s, 401, "{}");
    ASSERT_TRUE(waitFor(Shown::Login));
    EXPECT_FALSE(QFile::exists(Session::offlineProfileFile()));
    EXPECT_FALSE(Keys::read(u"session"_s).has_value());
}

// ---- rebuilding on a change of language or skin

TEST_F(RootTest, LanguageChangeRebuildsEverythingRightToLeftAndKeepsTheSession)
{
    storeCookie();
    ASSERT_TRUE(waitFor(Shown::Shell));
    MacNav::shared().setPick(MacPage::settings());
    const int reads = standin().count(u"webapi/me"_s);
    // A QPointer turns null when its object is destroyed, so it tells whether the old root has
    // really gone without touching it.
    QPointer<RootView> before = window().root();
    QSignalSpy rebuilt(&window(), &MacWindow::rebuilt);

    LookStore::shared().setLanguage(u"he"_s);
    // wait() counts only a signal emitted after it is called. The rebuild therefore has to come
    // from the event loop; one made inside setLanguage() would run into the timeout here.
    ASSERT_TRUE(rebuilt.wait(patientMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return before.isNull(); }, patientMs)); // the old tree is gone
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(window().root()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(shown(), Shown::Shell);
    EXPECT_EQ(Session::shared().gate(), Gate::inside());
    EXPECT_EQ(Session::shared().user(), u"demo"_s);
    // The picked page is kept in MacNav, outside the widgets, and so outlives the tree that was
    // replaced.
    EXPECT_EQ(MacNav::shared().pick(), std::optional(MacPage::settings()));
    EXPECT_EQ(standin().count(u"webapi/me"_s), reads); // start-up does not run again

    LookStore::shared().setLanguage(u"en"_s);
    ASSERT_TRUE(rebuilt.wait(patientMs));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

TEST_F(RootTest, SkinChangeRebuildsAndNothingElseDoes)
{
    onboard();
    ASSERT_TRUE(waitFor(Shown::Login));
    // The typed text is a marker: it survives for as long as the page is the same object and is
    // lost when the page is built anew.
    window().findChild<QLineEdit *>(u"login.user"_s)->setText(u"typed"_s);
    QSignalSpy rebuilt(&window(), &MacWindow::rebuilt);
    Appearance::pick(Appearance::Night); // a change of tone repaints only
    ASSERT_TRUE(waitForWhatIsDueNow()); // the window's check of the look has run
    EXPECT_EQ(rebuilt.count(), 0);
    EXPECT_EQ(window().findChild<QLineEdit *>(u"login.user"_s)->text(), u"typed"_s);

    // Has to be a skin other than the one in use, or no rebuild would follow and the wait would
    // time out.
    Skins::apply(Skins::all().at(1).id);
    ASSERT_TRUE(rebuilt.wait(patientMs));
    EXPECT_TRUE(window().findChild<QLineEdit *>(u"login.user"_s)->text().isEmpty()); // every page starts over
}

TEST_F(RootTest, AccountsLanguageFromTheServiceTurnsTheWindowRightToLeft)
{
    standin().setLang(u"demo"_s, u"he"_s);
    storeCookie();
    ASSERT_TRUE(waitFor(Shown::Shell));
    // The account's language may be applied after the shell is already up, so the direction is
    // polled. The root is fetched again afterwards, because a rebuild may have replaced it.
    EXPECT_TRUE(
        QTest::qWaitFor([] { return QGuiApplication::layoutDirection() == Qt::RightToLeft; }, patientMs));
    EXPECT_EQ(window().root()->layoutDirection(), Qt::RightToLeft);
}

struct DeviceCase
{
    const char *name;
    QString device;
    Qt::LayoutDirection direction;
};

class RootDevice : public RootTest, public testing::WithParamInterface<DeviceCase>
{
protected:
    void TearDown() override
    {
        // nullopt lifts the override, so later tests see the real device languages again. It goes
        // first, then the base class puts the rest back.
        L::setDeviceLanguagesForTesting(std::nullopt);
        RootTest::TearDown();
    }
};

TEST_P(RootDevice, WithoutAStoredLanguageTheDevicesDecidesFromTheFirstFrame)
{
    Defaults::remove(u"qv.lang"_s);
    L::setDeviceLanguagesForTesting(QStringList {GetParam().device});
    // Starts from left to right, so a right-to-left result can only come from building the window.
    // The checks below don't wait: the direction must be right before anything is painted.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(window().root()->layoutDirection(), GetParam().direction);
    EXPECT_EQ(QGuiApplication::layoutDirection(), GetParam().direction);
}

INSTANTIATE_TEST_SUITE_P(Devices, RootDevice,
    testing::Values(DeviceCase {"hebrew", u"he-IL"_s, Qt::RightToLeft},
        DeviceCase {"russian", u"ru-RU"_s, Qt::LeftToRight},
        DeviceCase {"english", u"en-GB"_s, Qt::LeftToRight}),
    [](const auto &row) { return std::string(row.param.name); });

// Pins: a root rebuilt while start-up was still deciding started a second start-up.
TEST_F(RootTest, RebuildDuringStartUpStartsNoSecondOne)
{
    storeCookie();
    standin().delay(u"webapi/me"_s, heldUntilReleased, 1);
    ASSERT_EQ(shown(), Shown::Splash);
    QSignalSpy rebuilt(&window(), &MacWindow::rebuilt);
    LookStore::shared().setLanguage(u"ru"_s);
    ASSERT_TRUE(rebuilt.wait(patientMs));
    EXPECT_EQ(shown(), Shown::Splash);
    // The rebuild may be over before the first request has arrived. Releasing then would find
    // nothing to let go, and the request would be held afterwards with nobody to release it.
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/me"_s) == 1; })); // held, not unsent
    standin().releaseHeld();
    ASSERT_TRUE(waitFor(Shown::Shell));
    EXPECT_EQ(standin().count(u"webapi/me"_s), 1);
}

// ---- the window

TEST_F(RootTest, FirstWindowEverOpensAtItsFrameAndLaterOnesWhereTheyWereLeft)
{
    // With both the flag and the saved frame gone, the next window counts as the first one ever.
    // The test makes its windows itself, since the fixture keeps only one.
    for (const QString &key : {u"qv.mac.sized"_s, u"qv.mac.frame"_s})
        Defaults::remove(key);
    {
        MacWindow first(Session::shared());
        // The test screen is smaller than the frame; the fitting itself has its own table below.
        EXPECT_EQ(first.geometry(),
            MacWindow::fit(QRect(120, 80, 1280, 820), first.screen()->availableGeometry(), QSize(980, 640)));
        EXPECT_EQ(first.minimumSize(), QSize(980, 640));
        EXPECT_TRUE(Defaults::flag(u"qv.mac.sized"_s));
        first.show();
        // Moved and resized by hand, then closed, so the second window has a frame to restore that
        // differs from the first one's.
        first.setGeometry(200, 150, 1100, 700);
        first.close();
    }
    MacWindow second(Session::shared());
    EXPECT_EQ(second.size(), QSize(1100, 700));
    EXPECT_EQ(second.minimumSize(), QSize(980, 640));
    second.resize(400, 300); // never smaller than the least
    EXPECT_EQ(second.size(), QSize(980, 640));
}

struct FitCase
{
    const char *name;
    QRect available;
    QRect expected;
};
// fit() is a static function of three values, so this fixture needs neither a window nor the
// service.
class FirstFrameFit : public testing::TestWithParam<FitCase>
{
};

// Size is settled before position. On laptopWithPanel the height 820 is cut to 740, so the top
// moves to 28; the width 1280 fits, but 120 + 1280 = 1400 passes the right edge at 1366, so the
// left side moves to 1366 - 1280 = 86.
TEST_P(FirstFrameFit, KeepsTheFrameWhereItFitsElseStaysOnTheScreen)
{
    EXPECT_EQ(MacWindow::fit(QRect(120, 80, 1280, 820), GetParam().available, QSize(980, 640)),
        GetParam().expected);
}

// In tallerThanWide the frame's lower edge, 80 + 820 = 900, just meets the screen's, so nothing
// moves. screenToTheLeft ends at x = 0, which gives 0 - 1280 = -1280 for the left side. An empty
// rectangle stands for no known screen and leaves the frame as it was.
INSTANTIATE_TEST_SUITE_P(Screens, FirstFrameFit,
    testing::Values(FitCase {"roomy", QRect(0, 0, 1920, 1080), QRect(120, 80, 1280, 820)},
        FitCase {"exactlyTheFrame", QRect(120, 80, 1280, 820), QRect(120, 80, 1280, 820)},
        // A 1366 x 768 laptop with a 28-pixel panel along its top.
        FitCase {"laptopWithPanel", QRect(0, 28, 1366, 740), QRect(86, 28, 1280, 740)},
        FitCase {"tallerThanWide", QRect(0, 0, 1400, 900), QRect(120, 80, 1280, 820)},
        FitCase {"shortScreen", QRect(0, 0, 1400, 800), QRect(120, 0, 1280, 800)},
        // Smaller than the least size: the least holds and the title bar stays in reach.
        FitCase {"tinyScreen", QRect(0, 0, 800, 600), QRect(0, 0, 980, 640)},
        FitCase {"screenToTheLeft", QRect(-1920, 0, 1920, 1050), QRect(-1280, 80, 1280, 820)},
        FitCase {"noScreenKnown", QRect(), QRect(120, 80, 1280, 820)}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- sign-in links handed to the app

class AppLinkTest : public RootTest
{
protected:
    void TearDown() override
    {
        if (FirstPaint::holding())
            FirstPaint::reached(); // a test that failed while holding leaves nothing held
        // The app and its window go before the base class resets the session they work on.
        m_app.reset();
        RootTest::TearDown();
    }
    // Takes the place of window(): the app makes its own window in start(), which yields true when
    // this launch stays and false when it has handed its link to a running one.
    HollowquayApp &launch(const QString &argument = {})
    {
        QStringList arguments {u"hollowquay"_s};
        if (!argument.isEmpty())
            arguments << argument;
        Session::resetForTesting();
        m_app = std::make_unique<HollowquayApp>(HollowquayApp::Launch {arguments, instanceName(), false});
        EXPECT_TRUE(run(m_app->start()));
        connect(m_app->window());
        return *m_app;
    }
    // The same for all launches within a test, which is how a second HollowquayApp finds the
    // first, and set apart from other instances by the test's data folder.
    QString instanceName() const { return dataFolder() + u"/instance"_s; }
    QString linkFor(const QString &user)
    {
        return u"https://palivondra.com/in#t="_s + standin().mintToken(user);
    }
    // Hides the base class's version, which isn't virtual and would build a second window beside
    // the app's. waitFor() is repeated below for the same reason.
    Shown shown() { return m_app->window()->root()->shown(); }
    bool waitFor(Shown wanted)
    {
        return QTest::qWaitFor([&] { return shown() == wanted; }, patientMs);
    }
    bool waitQuestion()
    {
        // The question doesn't exist until a link calls for it, so the pointer is tested before
        // its visibility.
        return QTest::qWaitFor(
            [&] { return m_app->switchQuestion() && m_app->switchQuestion()->isVisible(); }, patientMs);
    }
    void answer(const char *button)
    {
        auto *pressed = m_app->switchQuestion()->findChild<QPushButton *>(QString::fromLatin1(button));
        ASSERT_TRUE(pressed);
        pressed->click();
    }

    std::unique_ptr<HollowquayApp> m_app;
};

TEST_F(AppLinkTest, LinkOnTheCommandLineSignsInWhenNobodyIs)
{
    onboard();
    HollowquayApp &app = launch(linkFor(u"member"_s));
    ASSERT_TRUE(waitFor(Shown::Shell));
    EXPECT_EQ(Session::shared().user(), u"member"_s);
    EXPECT_FALSE(app.switchQuestion());
}

TEST_F(AppLinkTest, LinkWithoutATokenDoesNothing)
{
    onboard();
    HollowquayApp &app = launch(u"https://palivondra.com/in?x=1"_s);
    ASSERT_TRUE(waitFor(Shown::Login));
    QSignalSpy tried(&app, &HollowquayApp::linkTried);
    // Must pass without a linkTried signal. The good link after it gives the test something to
    // wait for, and the count of 1 at the end then shows that the first text was never tried.
    app.openLink(u"hello"_s);
    app.openLink(linkFor(u"member"_s)); // a link after it is tried and signs in
    ASSERT_TRUE(waitUntil([&] { return tried.count() > 0; }));
    ASSERT_TRUE(waitFor(Shown::Shell));
    EXPECT_EQ(Session::shared().user(), u"member"_s);
    EXPECT_EQ(tried.count(), 1);
    EXPECT_EQ(standin().count(u"webapi/auth/session"_s), 1);
}

struct SwitchCase
{
    const char *name;
    const char *button;
    bool goodToken;
    QString userAfter;
};

class AppLinkSwitch : public AppLinkTest, public testing::WithParamInterface<SwitchCase>
{
};

TEST_P(AppLinkSwitch, AsksBeforeSwitchingAccounts)
{
    const SwitchCase &row = GetParam();
    const QString cookie = storeCookie(u"demo"_s);
    HollowquayApp &app = launch();
    ASSERT_TRUE(waitFor(Shown::Shell));
    // Points at the shell's own widget, so the test can tell a shell that was replaced from one
    // that merely shows another user.
    QPointer<QWidget> shell = app.window()->root()->content();
    QSignalSpy tried(&app, &HollowquayApp::linkTried);

    app.openLink(row.goodToken ? linkFor(u"member"_s) : u"https://palivondra.com/in#t=pv_refused"_s);
    ASSERT_TRUE(waitQuestion());
    EXPECT_EQ(app.switchQuestion()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(standin().count(u"webapi/auth/session"_s), 0); // nothing is sent before the answer
    EXPECT_EQ(Session::shared().user(), u"demo"_s);

    answer(row.button);
    // linkTried also comes after a cancel, so this one wait serves all the rows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tried.count() > 0; }, patientMs));
    EXPECT_EQ(Session::shared().gate(), Gate::inside());
    EXPECT_EQ(Session::shared().user(), row.userAfter);
    const bool switched = row.userAfter != u"demo"_s;
    // The cookie must be the old one exactly when the account hasn't changed; a new cookie for the
    // same account fails as well.
    EXPECT_EQ(Session::shared().cookie() == cookie, !switched);
    EXPECT_EQ(Keys::read(u"session"_s), Session::shared().cookie()); // kept only once accepted
    // A new account gets a new shell: no page of the previous one stays on screen.
    EXPECT_EQ(shell.isNull(), switched);
    EXPECT_EQ(shown(), Shown::Shell);
}

// The last row accepts the switch with a token the service refuses. The old session must therefore
// stay in place until the new one is granted, and demo remains signed in with the same cookie and
// the same shell.
INSTANTIATE_TEST_SUITE_P(Answers, AppLinkSwitch,
    testing::Values(SwitchCase {"cancel_keeps_the_account", "link.switch.cancel", true, u"demo"_s},
        SwitchCase {"switch_signs_in_the_links_account", "link.switch.accept", true, u"member"_s},
        SwitchCase {"refused_link_leaves_the_session_untouched", "link.switch.accept", false, u"demo"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(AppLinkTest, LinkDuringStartUpWaitsUntilItIsKnownWhoIsSignedIn)
{
    storeCookie(u"demo"_s);
    standin().delay(u"webapi/me"_s, heldUntilReleased, 1);
    HollowquayApp &app = launch(linkFor(u"member"_s));
    // While webapi/me is held, nobody knows yet whether an account would be replaced, so the link
    // is neither used nor asked about.
    EXPECT_EQ(shown(), Shown::Splash);
    EXPECT_FALSE(app.switchQuestion());
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/me"_s) == 1; })); // held, not unsent
    standin().releaseHeld();
    ASSERT_TRUE(waitQuestion()); // demo turned out to be signed in: asked first
    EXPECT_EQ(standin().count(u"webapi/auth/session"_s), 0);
    EXPECT_EQ(Session::shared().user(), u"demo"_s);
}

TEST_F(AppLinkTest, SecondLaunchHandsItsLinkToTheRunningApp)
{
    onboard();
    launch();
    ASSERT_TRUE(waitFor(Shown::Login));
    QCoreApplication::processEvents(); // past the first paint, where the running app takes the socket
    // Both apps live in this one process and share Session::shared(). The proof of the handover is
    // that start() yields false, that no second window exists, and that the first app's window
    // changes.
    HollowquayApp second(
        HollowquayApp::Launch {{u"hollowquay"_s, linkFor(u"member"_s)}, instanceName(), false});
    EXPECT_FALSE(run(second.start())); // handed over: this one quits
    EXPECT_FALSE(second.window());
    ASSERT_TRUE(waitFor(Shown::Shell));
    EXPECT_EQ(Session::shared().user(), u"member"_s);
}

TEST_F(AppLinkTest, SocketIsTakenOnlyAfterTheFirstPaint)
{
    onboard();
    FirstPaint::hold();
    launch();
    // Forwarding an empty text serves as a probe: it yields true only if some instance is
    // listening under that name.
    EXPECT_FALSE(run(SingleInstance(instanceName()).forward({}))); // the window shows first
    FirstPaint::reached();
    // Polled, since the socket may be taken only on a later turn of the event loop after the first
    // paint.
    ASSERT_TRUE(QTest::qWaitFor([&] { return run(SingleInstance(instanceName()).forward({})); }, patientMs));
}

TEST_F(AppLinkTest, LaunchBeforeTheFirstPaintHandsItsLinkOverOnceTheOtherListens)
{
    onboard();
    FirstPaint::hold();
    launch();
    HollowquayApp second(
        HollowquayApp::Launch {{u"hollowquay"_s, linkFor(u"member"_s)}, instanceName(), false});
    EXPECT_TRUE(run(second.start())); // nobody listens yet: this one opens its window as well
    // Set up before the paint is released, as the handover can follow at once and an earlier
    // signal would be missed.
    QSignalSpy quits(&second, &HollowquayApp::handedOver);
    FirstPaint::reached();
    ASSERT_TRUE(QTest::qWaitFor([&] { return quits.count() == 1; }, patientMs));
    ASSERT_TRUE(waitFor(Shown::Shell)); // the first one opened the link
    EXPECT_EQ(Session::shared().user(), u"member"_s);
    // The second app had its own window and the same link. A count of 1 shows that it gave the
    // link away and didn't use it too.
    EXPECT_EQ(standin().count(u"webapi/auth/session"_s), 1); // and only it
    EXPECT_TRUE(run(SingleInstance(instanceName()).forward({})));
}

// ---- screens to look at (no assertions on pixels)

class RootShots : public RootTest, public testing::WithParamInterface<ShotCase>
{
protected:
    void shoot(const QString &what) { m_shots->save(window(), what); }
    // Ends one picture's launch and clears the service's scripts. Key file, profile and defaults
    // stay, so each step below removes or adds only what its screen needs.
    void fresh()
    {
        m_window.reset();
        Session::resetForTesting();
        standin().clearScripts();
    }
    std::optional<Shots> m_shots;
};

TEST_P(RootShots, Grab)
{
    // Comes before m_shots is filled and any window is built, so a skipped run leaves nothing
    // behind.
    SKIP_UNLESS_SHOTS();
    m_shots.emplace(GetParam(), u"root"_s);
    onboard();

    storeCookie();
    standin().delay(u"webapi/me"_s, heldUntilReleased, 1);
    // The first window() call of each step, and so the launch itself: scripts and keys for the
    // step have to be in place above it.
    window().resize(1280, 820);
    ASSERT_EQ(shown(), Shown::Splash);
    shoot(u"splash"_s);
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/me"_s) == 1; })); // held, not unsent
    standin().releaseHeld();

    fresh();
    standin().drop(u"webapi/me"_s);
    window().resize(1280, 820);
    ASSERT_TRUE(waitFor(Shown::Reconnecting));
    shoot(u"reconnecting"_s);

    fresh();
    Keys::remove(u"session"_s);
    window().resize(1280, 820);
    ASSERT_TRUE(waitFor(Shown::Login));
    shoot(u"login"_s);
    window().findChild<QLineEdit *>(u"login.user"_s)->setText(u"demo"_s);
    window().findChild<QLineEdit *>(u"login.password"_s)->setText(u"wrong"_s);
    window().findChild<QPushButton *>(u"login.submit"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().findChild<LoginView *>()->busy(); }, patientMs));
    window().findChild<QLineEdit *>(u"login.link"_s)->setText(u"pv_refused"_s);
    window().findChild<QToolButton *>(u"login.link.go"_s)->click();
    // Both attempts, the refused password and the refused link, have ended before the one picture
    // is taken, so neither part of the page is caught while busy.
    auto *field = window().findChild<SignInLinkField *>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field->busy(); }, patientMs));
    shoot(u"login-failure"_s);

    fresh();
    // The matching profile opens the shell although the service is dropped, so this picture
    // doesn't wait on any reply.
    writeProfile(storeCookie());
    standin().drop(u"webapi/me"_s);
    window().resize(1280, 820);
    ASSERT_TRUE(waitFor(Shown::Shell));
    shoot(u"shell"_s);

    fresh();
    Keys::remove(u"session"_s);
    // The flag was set at the top of the test; with it still there, the signed-out window would
    // show the sign-in page again.
    Defaults::remove(u"qv.onboarded"_s);
    window().resize(1280, 820);
    ASSERT_TRUE(waitFor(Shown::Welcome));
    shoot(u"welcome"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, RootShots, testing::ValuesIn(everyLook()), shotName);

} // namespace
