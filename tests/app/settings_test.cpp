#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/look_store.h"
#include "kit/motion.h"
#include "app/session.h"
#include "app/settings_view.h"
#include "standin/account_routes.h"
#include "support/replies_received.h"
#include "support/shell_styled.h"
#include "support/shots.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace {

using Gate = Session::Gate;
using Exit = Session::Exit;

// Owns the page under test and wipes the process-wide state the page writes. The helpers find(),
// visible(), value() and click() go through page(), so the first of them to run builds the page;
// what the page must find at its start has to be set before that.
class SettingsTest : public StandinTest
{
protected:
    void SetUp() override
    {
        // The base is set up first here and torn down last below, so what it provides is there for
        // the whole life of the page and for both session resets.
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        // Removed, not set to false: the switch tests expect an unchecked row from a device that
        // never stored a choice.
        Defaults::remove(u"qv.exp.taskTrigger"_s);
        Defaults::remove(u"qv.reduceMotion"_s);
        Session::resetForTesting();
    }
    void TearDown() override
    {
        // The page goes first, so no live widget is left to follow the session, the defaults and
        // the language as they are put back.
        m_page.reset();
        Session::resetForTesting();
        Defaults::remove(u"qv.exp.taskTrigger"_s);
        Defaults::remove(u"qv.reduceMotion"_s);
        // Takes back the device languages that the deviceWhenUnset case puts in.
        L::setDeviceLanguagesForTesting(std::nullopt);
        L::setCurrent(L::Language::En);
        StandinTest::TearDown();
    }

    // Runs the sign-in to its end and checks that the gate opened. A failed ASSERT leaves only
    // this helper, not the test that called it, so the test goes on and its own checks fail after
    // this one.
    void signInAs(const QString &user, const QString &password)
    {
        run(Session::shared().signIn(user, password));
        ASSERT_EQ(Session::shared().gate(), Gate::inside());
        // Set again after the sign-in, so the texts compared in the tests don't depend on a
        // language that came with the account. A test that wants another language has to choose it
        // after this call.
        L::setCurrent(L::Language::En);
    }
    // A user of the stand-in with this role, granted pages and live voice.
    void signInNew(const QString &role, const QStringList &pages = {}, bool voiceLive = false)
    {
        // The user, its pages and its voice grant are in place before the sign-in, so the session
        // has no moment without them.
        standin().addUser(u"pat"_s, u"pass"_s, role);
        standin().setAccount(u"pat"_s, pages, u"pat@example.com"_s, voiceLive);
        signInAs(u"pat"_s, u"pass"_s);
    }

    // Turns spoken replies off and waits until the service has stored it: what the page sent
    // before has reached the service by then.
    void turnSpokenRepliesOff()
    {
        const QString user = Session::shared().user();
        click(u"settings.voice.off"_s);
        // Polls what the service stored and not the button, which can look switched before the
        // request has arrived.
        ASSERT_TRUE(waitUntil([&] { return standin().prefsOf(user).value(u"voice_mode"_s) == u"off"_s; }));
    }
    // Builds the page on the first call and hands out the same one until m_page is reset. After a
    // reset the next call builds a new page, which is how tests tell a stored setting from one the
    // old widgets merely remembered.
    SettingsView &page()
    {
        if (!m_page) {
            m_page = std::make_unique<SettingsView>();
            m_page->resize(720, 1400);
            // Shown because isVisible() is false for the children of a hidden window, and
            // visible() rests on it.
            m_page->show();
        }
        return *m_page;
    }
    // Looks a child up by both type and name, so a widget of the right name but another type
    // counts as missing. A miss is recorded with the name and null is returned; an ASSERT can't
    // stand here, since it returns without a value.
    template <typename T = QWidget> T *find(const QString &name)
    {
        T *found = page().findChild<T *>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    // False for a hidden widget and for one that was never built, without recording a failure.
    // That suits parts the page may create late, unlike find(), which takes a miss as an error.
    bool visible(const QString &name)
    {
        auto *widget = page().findChild<QWidget *>(name);
        return widget && widget->isVisible();
    }
    // Reads the label named "value" inside a row. A missing row gives "<no row>", which no case
    // expects, so the comparison fails with a readable text and nothing is read through a null
    // pointer.
    QString value(const QString &row)
    {
        auto *line = page().findChild<QWidget *>(row);
        if (!line)
            return u"<no row>"_s;
        return line->findChild<QLabel *>(u"value"_s)->text();
    }
    // Presses and releases in the middle of the button, where QTest aims when given no point, so
    // the widget handles the mouse events itself.
    void click(const QString &name) { QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton); }

    std::unique_ptr<SettingsView> m_page;
};

// ---- the account section

struct AccountCase
{
    // Becomes the end of the test's name, so it has to be unique in the suite and made of letters
    // and digits only, as gtest demands.
    const char *name;
    QByteArray entitlements;
    QString plan; // empty: no row
    // Compared in each case, so this row is expected even when the service reports no credits:
    // "dailyLimit" has none and still shows "0".
    QString month;
    QString daily; // empty: no row
};

class SettingsAccount : public SettingsTest, public testing::WithParamInterface<AccountCase>
{
};

TEST_P(SettingsAccount, ShowsThePlanAndUsageAsReported)
{
    // Planted before the sign-in, so the body is ready whether the sign-in or the page asks for
    // it.
    standin().answer(u"webapi/entitlements"_s, 200, GetParam().entitlements);
    signInAs(u"member"_s, u"member-pass"_s);
    EXPECT_EQ(value(u"settings.user"_s), u"member"_s);
    EXPECT_EQ(value(u"settings.role"_s), u"user"_s);
    if (GetParam().plan.isEmpty()) {
        // Asks for the widget itself and not for visible(): the row must not exist, and a hidden
        // one would fail here.
        EXPECT_FALSE(page().findChild<QWidget *>(u"settings.plan"_s));
    } else {
        EXPECT_EQ(value(u"settings.plan"_s), GetParam().plan);
    }
    EXPECT_EQ(value(u"settings.month"_s), GetParam().month);
    if (GetParam().daily.isEmpty()) {
        EXPECT_FALSE(page().findChild<QWidget *>(u"settings.daily"_s));
    } else {
        EXPECT_EQ(value(u"settings.daily"_s), GetParam().daily);
    }
}

// A limit adds the second number: used 12 with limit 500 shows "12/500", used 12 alone shows "12".
// The daily row needs its limit: used 3 of 40 shows "3/40", used 3 alone gives no row. A label
// that is empty or absent falls back to the plan, "pro".
INSTANTIATE_TEST_SUITE_P(Values, SettingsAccount,
    testing::Values(AccountCase {"unlimited", R"({"plan":"pro","label":"Pro","credits":{"used":12}})",
                        u"Pro"_s, u"12"_s, {}},
        AccountCase {"limited", R"({"plan":"pro","label":"Pro","credits":{"used":12,"limit":500}})", u"Pro"_s,
            u"12/500"_s, {}},
        AccountCase {"emptyLabelShowsThePlan", R"({"plan":"pro","label":"","credits":{"used":0}})", u"pro"_s,
            u"0"_s, {}},
        AccountCase {"noPlanNoRow", R"({"credits":{"used":5}})", {}, u"5"_s, {}},
        AccountCase {
            "dailyLimit", R"({"plan":"pro","daily":{"used":3,"limit":40}})", u"pro"_s, u"0"_s, u"3/40"_s},
        AccountCase {"dailyWithoutLimit", R"({"plan":"pro","daily":{"used":3}})", u"pro"_s, u"0"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SettingsTest, AnEmptyLabelShowsNoUserRow)
{
    standin().addUser(u"tt_guest"_s, u"pass"_s);
    signInAs(u"tt_guest"_s, u"pass"_s); // a "tt_" account goes by its e-mail, and it has none
    EXPECT_FALSE(page().findChild<QWidget *>(u"settings.user"_s));
    // Shows that the section was built, so the user row is absent by choice and not for want of a
    // page.
    EXPECT_TRUE(page().findChild<QWidget *>(u"settings.role"_s));
}

// ---- deletion is offered to plain accounts only

struct DeletionCase
{
    const char *name;
    QString user;
    QString role;
    bool offered;
};

class SettingsDeletionOffer : public SettingsTest, public testing::WithParamInterface<DeletionCase>
{
};

TEST_P(SettingsDeletionOffer, FollowsTheRole)
{
    standin().addUser(GetParam().user, u"pass"_s, GetParam().role);
    signInAs(GetParam().user, u"pass"_s);
    // Passes for a plain false whether the section is hidden or was not built.
    EXPECT_EQ(visible(u"settings.deletion"_s), GetParam().offered);
}

// The three cases named "pat" differ only in the role. The last has the plain role but the name
// "owner" and gets no offer, so the role alone doesn't decide.
INSTANTIATE_TEST_SUITE_P(Values, SettingsDeletionOffer,
    testing::Values(DeletionCase {"plainUser", u"pat"_s, u"user"_s, true},
        DeletionCase {"owner", u"pat"_s, u"owner"_s, false},
        DeletionCase {"admin", u"pat"_s, u"admin"_s, false},
        DeletionCase {"userNamedOwner", u"owner"_s, u"user"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SettingsTest, ConfirmedDeletionEndsTheSession)
{
    signInAs(u"member"_s, u"member-pass"_s);
    click(u"settings.deleteAccount"_s);
    // The click has returned while the question is still open, so it must be opened without a
    // nested event loop; one run by exec() would hold the test in the click above.
    auto *dialog = find<QMessageBox>(u"settings.deleteAccount.dialog"_s);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->text(), u"Delete your account?"_s);
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"settings.deleteAccount.confirm"_s), Qt::LeftButton);
    // The request is answered later, so the gate is polled while events run. The exit reason is
    // compared too: ending as SignedOut would not do.
    ASSERT_TRUE(
        QTest::qWaitFor([] { return Session::shared().gate() == Gate::out(Exit::Deleted); }, patientMs));
    // Asks the service's own records, so a session that closed without the account being removed
    // would fail here.
    EXPECT_FALSE(standin().hasUser(u"member"_s));
}

TEST_F(SettingsTest, AFailedDeletionSaysSoAndCanBeTriedAgain)
{
    signInAs(u"member"_s, u"member-pass"_s);
    // The last argument limits the failure to one request; the second attempt further down meets
    // the ordinary answer and succeeds.
    standin().answer(u"webapi/auth/delete-account"_s, 500, R"({"detail":"busy"})", "application/json", 1);
    // Holds that one answer back, so the checks of the resting button and the turning wheel run
    // while the request is still open.
    standin().delay(u"webapi/auth/delete-account"_s, 150, 1);
    EXPECT_FALSE(visible(u"settings.deleteAccount.failed"_s));
    click(u"settings.deleteAccount"_s);
    QTest::mouseClick(page().findChild<QPushButton *>(u"settings.deleteAccount.confirm"_s), Qt::LeftButton);
    // While it runs the button rests and the wheel turns.
    EXPECT_FALSE(find<QPushButton>(u"settings.deleteAccount"_s)->isEnabled());
    EXPECT_TRUE(visible(u"settings.deleteAccount.busy"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(u"settings.deleteAccount.failed"_s); }, patientMs));
    EXPECT_TRUE(find<QPushButton>(u"settings.deleteAccount"_s)->isEnabled());
    EXPECT_FALSE(visible(u"settings.deleteAccount.busy"_s));
    // A failed deletion leaves the user signed in, which the second attempt needs.
    EXPECT_EQ(Session::shared().gate(), Gate::inside());

    // A new attempt clears the failure and succeeds.
    click(u"settings.deleteAccount"_s);
    QTest::mouseClick(page().findChild<QPushButton *>(u"settings.deleteAccount.confirm"_s), Qt::LeftButton);
    // Checked without a wait: the old failure has to be gone as soon as the confirming click is
    // handled, not when the new answer arrives.
    EXPECT_FALSE(visible(u"settings.deleteAccount.failed"_s));
    EXPECT_TRUE(
        QTest::qWaitFor([] { return Session::shared().gate() == Gate::out(Exit::Deleted); }, patientMs));
}

TEST_F(SettingsTest, CancellingTheDeletionChangesNothing)
{
    signInAs(u"member"_s, u"member-pass"_s);
    click(u"settings.deleteAccount"_s);
    auto *cancel = page().findChild<QPushButton *>(u"settings.deleteAccount.cancel"_s);
    ASSERT_TRUE(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    // A change made after the cancel reaches the service after a deletion the cancel sent.
    turnSpokenRepliesOff();
    EXPECT_EQ(standin().count(u"webapi/auth/delete-account"_s), 0);
    EXPECT_EQ(Session::shared().gate(), Gate::inside());
    EXPECT_FALSE(visible(u"settings.deleteAccount.failed"_s));
}

// ---- sign-out

TEST_F(SettingsTest, SignOutEndsTheSession)
{
    signInAs(u"member"_s, u"member-pass"_s);
    click(u"settings.signOut"_s);
    EXPECT_TRUE(
        QTest::qWaitFor([] { return Session::shared().gate() == Gate::out(Exit::SignedOut); }, patientMs));
    // By the time the gate reports SignedOut the service has already been told, and just once.
    EXPECT_EQ(standin().count(u"webapi/auth/logout"_s), 1);
}

// ---- language

TEST_F(SettingsTest, PickingALanguageStoresItHereAndOnTheServiceAndRebuildsTheWindow)
{
    signInAs(u"member"_s, u"member-pass"_s);
    EXPECT_TRUE(find<QAbstractButton>(u"settings.lang.en"_s)->isChecked());
    // Attached before the click, as a spy counts only what is emitted after it was made.
    QSignalSpy rebuilt(&LookStore::shared(), &LookStore::languageChanged);
    click(u"settings.lang.ru"_s);
    // Once the service has the language, the device and the session are expected to have it too,
    // so they are compared below without another wait.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return standin().prefsOf(u"member"_s).value(u"lang"_s) == u"ru"_s; }, patientMs));
    EXPECT_EQ(Defaults::text(u"qv.lang"_s), u"ru"_s);
    EXPECT_EQ(Session::shared().prefs().value(u"lang"_s), u"ru"_s);
    EXPECT_EQ(rebuilt.count(), 1);
}

TEST_F(SettingsTest, PickingTheShownLanguageSendsNothing)
{
    signInAs(u"member"_s, u"member-pass"_s);
    // Counted after the sign-in, so requests the sign-in makes to the same route don't matter.
    const int before = standin().count(u"webapi/prefs"_s);
    click(u"settings.lang.en"_s);
    turnSpokenRepliesOff(); // stored after what the click would have stored
    // The one request more belongs to turning spoken replies off. Had the click on the shown
    // language stored anything, the count would be before + 2.
    EXPECT_EQ(standin().count(u"webapi/prefs"_s), before + 1);
    EXPECT_EQ(Defaults::text(u"qv.lang"_s), u"en"_s);
}

// ---- spoken replies and live voice

TEST_F(SettingsTest, SpokenRepliesAreOnUntilTurnedOff)
{
    signInAs(u"member"_s, u"member-pass"_s);
    EXPECT_TRUE(find<QAbstractButton>(u"settings.voice.on"_s)->isChecked());
    click(u"settings.voice.off"_s);
    // Read before the wait: the session takes the change at once and doesn't hold it back until
    // the service has answered.
    EXPECT_EQ(Session::shared().prefs().value(u"voice_mode"_s), u"off"_s);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return standin().prefsOf(u"member"_s).value(u"voice_mode"_s) == u"off"_s; }, patientMs));
    EXPECT_EQ(Defaults::text(u"qv.lang"_s), u"en"_s); // the language is not touched
    EXPECT_TRUE(find<QAbstractButton>(u"settings.voice.off"_s)->isChecked());
}

TEST_F(SettingsTest, AnAccountWithoutLiveVoiceIsToldAndNothingIsAsked)
{
    signInAs(u"member"_s, u"member-pass"_s);
    // Called only to build and show the page, which starts the live voice part; the result isn't
    // needed.
    page();
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(u"settings.voice.note"_s); }, patientMs));
    // The status is asked as the page shows: a change made after that reaches the service later.
    turnSpokenRepliesOff();
    EXPECT_FALSE(visible(u"settings.voice.reason"_s));
    EXPECT_EQ(standin().count(u"webapi/voice-live/status"_s), 0);
}

TEST_F(SettingsTest, TheLiveVoiceReasonIsShown)
{
    standin().setPage(u"webapi/voice-live/status"_s,
        R"({"ok":true,"available":false,"reason":"Live calls are paused tonight."})");
    // Voice is granted here, so the status is asked and its reason shown. The member of the test
    // above has no grant and gets the note in its place.
    signInNew(u"user"_s, {}, true);
    page();
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(u"settings.voice.reason"_s); }, patientMs));
    EXPECT_EQ(find<QLabel>(u"settings.voice.reason"_s)->text(), u"Live calls are paused tonight."_s);
    EXPECT_FALSE(visible(u"settings.voice.note"_s));
}

TEST_F(SettingsTest, AStatusThatCannotBeReadShowsNoReason)
{
    standin().answer(u"webapi/voice-live/status"_s, 500, R"({"detail":"down"})");
    signInAs(u"demo"_s, u"demo-pass"_s); // the owner may use voice
    // Made before the page, so the reply to the page's first request can't slip by unrecorded.
    const RepliesReceived replies;
    page();
    // Waits for the reply and not just for the request: until the failure has come back, a missing
    // reason would prove nothing.
    ASSERT_TRUE(replies.waitFor(u"webapi/voice-live/status"_s));
    EXPECT_EQ(standin().count(u"webapi/voice-live/status"_s), 1);
    EXPECT_FALSE(visible(u"settings.voice.reason"_s));
    EXPECT_FALSE(visible(u"settings.voice.note"_s));
}

// ---- the experimental switch

TEST_F(SettingsTest, TheTaskTriggerSwitchIsADeviceSetting)
{
    signInAs(u"member"_s, u"member-pass"_s);
    auto *toggle = find<QAbstractButton>(u"settings.exp.taskTrigger"_s);
    EXPECT_FALSE(toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(Defaults::flag(u"qv.exp.taskTrigger"_s));
    // Drops the page, so the next find() builds another one, whose checked state can only come
    // from what was stored.
    m_page.reset();
    EXPECT_TRUE(find<QAbstractButton>(u"settings.exp.taskTrigger"_s)->isChecked());
}

// The reduce-motion row writes the switch every animation reads and tells running ones once per
// turn; a later page shows the stored state.
TEST_F(SettingsTest, TheReduceMotionRowTurnsTheSwitchAndTellsItsFollowers)
{
    signInAs(u"member"_s, u"member-pass"_s);
    // The announcing object belongs to Motion and not to the page, so this spy stays attached
    // across the page's reset below.
    QSignalSpy turns(&Motion::changes(), &Motion::Changes::changed);
    auto *row = find<QAbstractButton>(u"settings.reduceMotion"_s);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(), u"Reduce motion"_s);
    EXPECT_FALSE(row->isChecked());
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_TRUE(Motion::reduced());
    // An ASSERT, because the next line reads the first recorded signal and there has to be one.
    ASSERT_EQ(turns.count(), 1);
    EXPECT_TRUE(turns.at(0).at(0).toBool());
    Motion::setReduced(true); // no turn, no word
    EXPECT_EQ(turns.count(), 1);
    m_page.reset();
    EXPECT_TRUE(find<QAbstractButton>(u"settings.reduceMotion"_s)->isChecked());
    QTest::mouseClick(find<QAbstractButton>(u"settings.reduceMotion"_s), Qt::LeftButton);
    EXPECT_FALSE(Motion::reduced());
    // Two turns in all, on and off again; the repeated setReduced(true) and the rebuilt page added
    // none.
    EXPECT_EQ(turns.count(), 2);
}

struct ExperimentalCase
{
    const char *name;
    QString lang; // empty: unset, the device prefers Russian
    QString header;
};

class SettingsExperimental : public SettingsTest, public testing::WithParamInterface<ExperimentalCase>
{
};

TEST_P(SettingsExperimental, HeaderFollowsTheStoredLanguage)
{
    signInAs(u"member"_s, u"member-pass"_s);
    // Changed after signInAs(), which ends by setting English, and before find(), which builds the
    // page. The other order would lose the language or leave the header built without it.
    if (GetParam().lang.isEmpty()) {
        Defaults::remove(u"qv.lang"_s);
        L::setDeviceLanguagesForTesting(QStringList {u"ru-RU"_s});
    } else {
        Defaults::set(u"qv.lang"_s, GetParam().lang);
    }
    EXPECT_EQ(find<QLabel>(u"settings.exp.header"_s)->text(), GetParam().header);
}

// A stored "de" gives the English header, so an unknown code isn't handed on to another language.
// With nothing stored the device's "ru-RU" gives the Russian one, region and all.
INSTANTIATE_TEST_SUITE_P(Values, SettingsExperimental,
    testing::Values(ExperimentalCase {"russian", u"ru"_s, u"Эксперимент"_s},
        ExperimentalCase {"hebrew", u"he"_s, u"ניסיוני"_s},
        ExperimentalCase {"unknownIsEnglish", u"de"_s, u"Experimental"_s},
        ExperimentalCase {"deviceWhenUnset", QString(), u"Эксперимент"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- links to other pages

TEST_F(SettingsTest, TheDesignRowAndTheTourLeadOn)
{
    signInAs(u"member"_s, u"member-pass"_s);
    // Builds the page, and the clicks below reach this same object; a reset in between would leave
    // the spies without a sender.
    QSignalSpy design(&page(), &SettingsView::designRequested);
    QSignalSpy tour(&page(), &SettingsView::tourRequested);
    click(u"settings.design"_s);
    click(u"settings.tour"_s);
    EXPECT_EQ(design.count(), 1);
    EXPECT_EQ(tour.count(), 1);
}

// ---- the way out

// The text of a button the style centres its label in, from the page's side: where it starts,
// and where it ends.
std::pair<int, int> labelSpan(const QPushButton &button, const QWidget &page)
{
    // A button 100 wide at x 20 with a text 60 wide gives left = 20 + (100 - 60) / 2 = 40 and
    // right = 100. The halving drops an odd pixel, which is why the test allows a difference of 1.
    const int advance = button.fontMetrics().horizontalAdvance(button.text());
    const int left = button.mapTo(&page, QPoint(0, 0)).x() + (button.width() - advance) / 2;
    return {left, left + advance};
}

class SettingsWayOut : public SettingsTest, public testing::WithParamInterface<L::Language>
{
protected:
    void TearDown() override
    {
        // The direction belongs to the application, so the Hebrew case would otherwise mirror the
        // tests that run after it.
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        SettingsTest::TearDown();
    }
};

// "Sign out" stood in a button widened to the style's least width, so its text sat further in
// than "Delete account" in the card under it.
TEST_P(SettingsWayOut, SignOutAndDeleteAccountStartAtOneEdge)
{
    // In place before the page is built, so the buttons get their sizes from the shell's style.
    const ShellStyled styled;
    signInAs(u"member"_s, u"member-pass"_s);
    // Follows signInAs(), which would set English over it, and comes before the first find(),
    // which builds the page.
    L::setCurrent(GetParam());
    const bool rtl = GetParam() == L::Language::He;
    QGuiApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    auto *signOut = find<QPushButton>(u"settings.signOut"_s);
    auto *remove = find<QPushButton>(u"settings.deleteAccount"_s);
    ASSERT_TRUE(signOut && remove);
    // A hidden button may not have been laid out, and its position would then say nothing.
    ASSERT_TRUE(remove->isVisible());
    const auto out = labelSpan(*signOut, page());
    const auto gone = labelSpan(*remove, page());
    // Lines start at the right in Hebrew, so the right ends are compared there and the left ends
    // in English. The two texts differ in length, so their other ends don't meet.
    if (rtl)
        EXPECT_NEAR(out.second, gone.second, 1);
    else
        EXPECT_NEAR(out.first, gone.first, 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsWayOut, testing::Values(L::Language::En, L::Language::He),
    [](const auto &row) { return std::string(row.param == L::Language::He ? "hebrew" : "english"); });

class SettingsShots : public SettingsTest, public testing::WithParamInterface<ShotCase>
{
protected:
    void TearDown() override
    {
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        SettingsTest::TearDown();
    }
};

// The end of the page as a member sees it: signing out, deleting the account and its question.
TEST_P(SettingsShots, TheWayOut)
{
    // Leaves the body before the sign-in, so an ordinary run reports the case as skipped and
    // writes no picture.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const ShellStyled styled;
    signInAs(u"member"_s, u"member-pass"_s);
    // Made after signInAs(), which sets English at its end, and before page(), so the look is
    // settled when the widgets are built.
    const Shots shots(GetParam(), u"settings"_s, dataFolder() + u"/shots"_s);
    SettingsView &view = page();
    view.resize(640, 520);
    auto *scroll = view.findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    // Lets the layout follow the resize first. The scroll bar's maximum depends on it, and an old
    // maximum would stop short of the page's end.
    QCoreApplication::processEvents();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    shots.save(view, u"end"_s);
    click(u"settings.deleteAccount"_s);
    auto *dialog = find<QMessageBox>(u"settings.deleteAccount.dialog"_s);
    ASSERT_TRUE(dialog);
    shots.save(*dialog, u"delete"_s);
    // Ends the question as Escape would, without confirming, so the account is not deleted.
    dialog->reject();
}

INSTANTIATE_TEST_SUITE_P(Looks, SettingsShots, testing::ValuesIn(everyLook()), shotName);

} // namespace
