/*
 * Checks the sheet that starts a sign-in or follows one handed to it. The sheet asks the service
 * about the sign-in, pauses two seconds after each reply and asks again, until the sign-in is
 * connected, expired, failed or cancelled, or a request fails. Tests queue the replies first, then
 * call open(), and watch request counts, the sheet's state and the done counter that its callback
 * raises. The app phase and the sign-in host are process-wide, so the fixture sets them before a
 * sheet exists and clears them only after the sheet is gone.
 */
#include "connect/accounts/codex_sheet.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/lang.h"
#include "platform/app_phase.h"
#include "support/address_catcher.h"
#include "connect/accounts/sign_in_host.h"
#include "support/clock_watch.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace codex_sheet_test {

namespace {

const QString linkPath = u"webapi/codex-accounts/link"_s;
const QString loginPrefix = u"webapi/codex-accounts/login/"_s;
const QString testHost = u"signin.example"_s;

QString loginPath(const QString &segment)
{
    return loginPrefix + segment;
}

// The slot is always 4, as in pending(). All five values go in through one arg() call, so a "%1"
// inside a value is not replaced in turn. They are inserted without JSON escaping, so a quote or a
// backslash in one would break the reply.
QByteArray loginJson(
    const QString &id, const QString &status, const QString &error = {}, const QString &code = u"WXYZ-4821"_s)
{
    return QStringLiteral(
        R"({"id":"%1","slot":4,"status":"%2","error":"%3","code":"%4","url":"https://%5/device"})")
        .arg(id, status, error, code, testHost)
        .toUtf8();
}

CodexLogin pending(const QString &id, const QString &code = u"WXYZ-4821"_s, const QString &url = {})
{
    CodexLogin login;
    login.id = id;
    login.slot = 4;
    login.status = u"pending"_s;
    login.code = code;
    // An empty url means the device page on the test host, which "Open OpenAI" accepts. The tests
    // of that button pass their own.
    login.url = url.isEmpty() ? u"https://"_s + testHost + u"/device"_s : url;
    return login;
}

// A free coroutine with a pointer parameter: the pointer is copied into the coroutine's frame, so
// the count does not depend on how long the sheet keeps the lambda that called it.
QCoro::Task<> counted(int *count)
{
    ++*count;
    co_return;
}

class CodexSheetTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // Forced to active, because the sheet polls only while the app is active and a test run
        // may never have the foreground.
        AppPhase::shared().setActiveForTesting(true);
        SignInHost::setOpenAiForTesting(testHost);
    }
    void TearDown() override
    {
        // The sheet goes first. Were it still alive when the phase is given back, that change
        // could set it polling again while the fixture is being taken down.
        sheet.reset();
        AppPhase::shared().setActiveForTesting(std::nullopt);
        SignInHost::setOpenAiForTesting({});
        SignedInTest::TearDown();
    }

    CodexConnect &open(int slot, std::optional<CodexLogin> existing = std::nullopt)
    {
        // The sheet is shown without exec(), so the test keeps control. The callback writes to the
        // fixture's counter, which outlives the sheet because TearDown destroys the sheet. A
        // second open() in one test would replace the sheet but not reset the counter.
        sheet = std::make_unique<CodexConnect>(slot, std::move(existing), [this] { return counted(&done); });
        sheet->show();
        return *sheet;
    }
    QAbstractButton *button(const QString &name) const { return sheet->findChild<QAbstractButton *>(name); }
    QLabel *label(const QString &name) const { return sheet->findChild<QLabel *>(name); }
    // Two of the sign-in poll's pauses, one after the other, begun now: a pause under way ends
    // within the first, and a poll that went on would ask for its next pause within the second.
    static void quietFor(double every)
    {
        // The watch begins before the two pauses, so it counts them and any other pause of the
        // same length asked for after this point. Exactly 2 means the test's own; a loop that went
        // on would add a third. A pause already under way was asked for earlier and is not
        // counted.
        const ClockWatch waits;
        run(Clock::shared().sleep(every));
        run(Clock::shared().sleep(every));
        EXPECT_EQ(waits.of(every), 2) << "the polling went on";
    }
    bool shown(const QString &name) const
    {
        auto *widget = sheet->findChild<QWidget *>(name);
        return widget && widget->isVisible();
    }
    QString code() const
    {
        auto *shown = sheet->findChild<QTextEdit *>(u"codex-login-code"_s);
        // The marker tells a missing code field from one that is there but empty.
        return shown ? shown->toPlainText() : u"<none>"_s;
    }
    QString failureShown() const
    {
        // A hidden label counts as no failure, even if it still holds an old text.
        return shown(u"codex-login-error"_s) ? label(u"codex-login-error"_s)->text() : QString();
    }

    std::unique_ptr<CodexConnect> sheet;
    int done = 0;
};

TEST_F(CodexSheetTest, AsksAgainTwoSecondsAfterEachReplyUntilConnected)
{
    const QString path = loginPath(u"L1"_s);
    // Each reply is used once, in this order. "mystery" is no known status and shows that the
    // sheet keeps asking on a word it does not know.
    for (const char *status : {"starting", "pending", "ready", "mystery", "connected"})
        standin().answer(path, 200, loginJson(u"L1"_s, QString::fromLatin1(status)), "application/json", 1);
    QStringList events;
    QObject::connect(&standin(), &Standin::requestSeen, &standin(), [&events](const QString &seen) {
        if (seen.startsWith(loginPrefix))
            events << u"get"_s;
    });
    const ClockWatch clockWatch([&events, this](double seconds) {
        // The status is read when the pause begins, so each event shows which reply the sheet had
        // taken in by then. The dash covers a pause begun before there is a sheet or a sign-in.
        events << u"sleep %1 after %2"_s.arg(seconds).arg(
            sheet && sheet->login() ? sheet->login()->status : u"-"_s);
    });
    open(4, pending(u"L1"_s));
    ASSERT_TRUE(waitUntil([&] { return done == 1; }));
    // Five reads and four pauses. The list starts with a read, so the first question is not
    // delayed, and it ends with one, so nothing is waited for after connected.
    EXPECT_EQ(events,
        QStringList({u"get"_s, u"sleep 2 after starting"_s, u"get"_s, u"sleep 2 after pending"_s, u"get"_s,
            u"sleep 2 after ready"_s, u"get"_s, u"sleep 2 after mystery"_s, u"get"_s}));
    EXPECT_FALSE(sheet->busy());
    EXPECT_EQ(standin().count(linkPath), 0) << "a sign-in handed over is followed, not started";
    // Two pauses as long as the loop's, one after the other, begun after the connected reply: a
    // pause of the loop's would have ended, and its next read gone out.
    const qsizetype told = events.size();
    run(Clock::shared().sleep(2));
    run(Clock::shared().sleep(2));
    // The watch also records the test's own two pauses, so the 9 events become 11. One more read
    // or pause of the sheet's would make it 12 or more.
    EXPECT_EQ(events.size(), told + 2)
        << "the test's own pauses only: " << events.join(u", "_s).toStdString();
    EXPECT_EQ(standin().count(path), 5) << "connected ends the loop";
    EXPECT_EQ(done, 1);
}

TEST_F(CodexSheetTest, FollowsTheOriginalIdAsOneEncodedSegment)
{
    // What the stand-in sees of ".../login/a%2Fb%20c": the escaped "/" stays inside the segment.
    const QString encoded = loginPath(u"a%2Fb c"_s);
    // Two pending replies and one connected one, all naming another id. All three reads have to
    // arrive under the first id, hence the count of 3 below.
    standin().answer(encoded, 200, loginJson(u"other"_s, u"pending"_s), "application/json", 2);
    standin().answer(encoded, 200, loginJson(u"other"_s, u"connected"_s), "application/json", 1);
    open(4, pending(u"a/b c"_s));
    ASSERT_TRUE(waitUntil([&] { return done == 1; }));
    EXPECT_EQ(standin().count(encoded), 3);
    EXPECT_EQ(standin().count(loginPath(u"other"_s)), 0) << "a reply's id never changes what is asked";
    EXPECT_EQ(standin().count(loginPath(u"a/b c"_s)), 0);
}

// The app leaving the foreground pauses the loop; coming back resumes it for a waiting sign-in only.
struct PhaseCase
{
    const char *name;
    const char *status;
    bool resumes;
};

class CodexSheetPhase : public CodexSheetTest, public testing::WithParamInterface<PhaseCase>
{
};

TEST_P(CodexSheetPhase, PausesWhileInactiveAndResumesOnlyWhileWaiting)
{
    const QString path = loginPath(u"L1"_s);
    const QString status = QString::fromLatin1(GetParam().status);
    // Given without a number of uses, so the same reply answers every read, before the pause and
    // after it.
    standin().answer(path, 200, loginJson(u"L1"_s, status, u"Ended."_s));
    open(4, pending(u"L1"_s));
    // For a waiting sign-in a second read proves that the loop is running. For an ended one, busy
    // turning false is the only sign that the reply was handled.
    if (GetParam().resumes)
        ASSERT_TRUE(waitUntil([&] { return standin().count(path) >= 2; }));
    else
        ASSERT_TRUE(waitUntil([&] { return !sheet->busy(); })) << "the first reply ends the loop";
    const bool busy = sheet->busy();
    AppPhase::shared().setActiveForTesting(false);
    const int paused = standin().count(path);
    quietFor(2);
    // One more is allowed because a read sent just before the pause may be counted only after it.
    EXPECT_LE(standin().count(path), paused + 1) << "nothing is asked while the app is inactive";
    EXPECT_EQ(sheet->busy(), busy) << "pausing leaves busy as it was";
    EXPECT_EQ(shown(u"codex-login-waiting"_s), busy);

    AppPhase::shared().setActiveForTesting(true);
    if (GetParam().resumes) {
        EXPECT_TRUE(waitUntil([&] { return standin().count(path) > paused; }));
    } else {
        const int asked = standin().count(path);
        quietFor(2);
        // Exact this time: an ended loop has no read under way that could still arrive.
        EXPECT_EQ(standin().count(path), asked);
    }
}

// "ready" sounds final but is still followed; the four rows that do not resume are the statuses
// that end a sign-in.
const PhaseCase phaseCases[] = {
    {"Starting", "starting", true},
    {"Pending", "pending", true},
    {"Ready", "ready", true},
    {"Connected", "connected", false},
    {"Expired", "expired", false},
    {"Error", "error", false},
    {"Cancelled", "cancelled", false},
};
// The row's name becomes part of the test's name. gtest accepts only letters, digits and
// underscores there and refuses duplicates.
INSTANTIATE_TEST_SUITE_P(Rows, CodexSheetPhase, testing::ValuesIn(phaseCases),
    [](const testing::TestParamInfo<PhaseCase> &row) { return std::string(row.param.name); });

TEST_F(CodexSheetTest, GoingToTheBackgroundDuringARequestDropsItsReply)
{
    const QString path = loginPath(u"L1"_s);
    const RepliesReceived replies;
    // Holds the first reply back until releaseHeld(), so that the app can go inactive while the
    // request is open.
    standin().delay(path, 600000, 1);
    // The held reply says expired on purpose. If it were used, the sheet would stop being busy and
    // show a failure, which the checks below would notice; another pending reply would leave no
    // trace.
    standin().answer(path, 200, loginJson(u"L1"_s, u"expired"_s), "application/json", 1);
    standin().answer(path, 200, loginJson(u"L1"_s, u"pending"_s));
    open(4, pending(u"L1"_s));
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) == 1; }));
    AppPhase::shared().setActiveForTesting(false);
    standin().releaseHeld();
    // Without this wait the checks below would pass simply because the reply had not arrived yet.
    ASSERT_TRUE(replies.waitFor(path));
    EXPECT_EQ(sheet->login()->status, u"pending"_s) << "the reply that came while paused is not used";
    EXPECT_TRUE(sheet->busy());
    EXPECT_TRUE(failureShown().isEmpty());
    AppPhase::shared().setActiveForTesting(true);
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) >= 2; }));
}

TEST_F(CodexSheetTest, ClosingStopsFollowing)
{
    const QString path = loginPath(u"L1"_s);
    standin().answer(path, 200, loginJson(u"L1"_s, u"pending"_s));
    open(4, pending(u"L1"_s));
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) >= 2; }));
    // Closing does not destroy this sheet, as the fixture still owns it. It has to stop by itself,
    // and the later return of the app must not wake it.
    sheet->reject();
    const int closed = standin().count(path);
    quietFor(2);
    EXPECT_LE(standin().count(path), closed + 1) << "at most the poll under way";
    // Counted again once things are quiet, so a read that was under way at closing is already
    // included and the last check can be exact.
    const int after = standin().count(path);
    AppPhase::shared().setActiveForTesting(false);
    AppPhase::shared().setActiveForTesting(true);
    quietFor(2);
    EXPECT_EQ(standin().count(path), after) << "a closed sheet does not come back with the app";
}

TEST_F(CodexSheetTest, CheckConnectionFollowsAgainWithoutANewSignIn)
{
    const QString path = loginPath(u"L1"_s);
    standin().answer(path, 503, R"({"detail":"Sign-in service is resting."})", "application/json", 2);
    standin().answer(path, 200, loginJson(u"L1"_s, u"pending"_s));
    open(4, pending(u"L1"_s));
    EXPECT_FALSE(shown(u"codex-start-login"_s)) << "a sign-in handed over offers no start";
    ASSERT_TRUE(waitUntil([&] { return !failureShown().isEmpty(); }));
    EXPECT_EQ(failureShown(), u"Sign-in service is resting."_s);
    EXPECT_FALSE(sheet->busy());
    ASSERT_TRUE(shown(u"codex-start-login"_s));
    // A failed request says nothing about the sign-in itself, so the sheet keeps it and offers to
    // go on asking. After a sign-in that ended, the same button reads "Start sign-in".
    EXPECT_EQ(button(u"codex-start-login"_s)->text(), u"Check connection"_s);
    EXPECT_TRUE(button(u"codex-start-login"_s)->isEnabled());
    // Read and not assumed, so the test does not depend on how many requests the failure took.
    const int asked = standin().count(path);
    button(u"codex-start-login"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) > asked; }));
    EXPECT_TRUE(failureShown().isEmpty());
    EXPECT_TRUE(sheet->busy());
    EXPECT_FALSE(shown(u"codex-start-login"_s));
    EXPECT_EQ(standin().count(linkPath), 0);
}

// A sign-in the service ends: its reason, or the ending word when it gave none, and a new start.
struct EndingCase
{
    const char *name;
    const char *status;
    QString error;
    L::Language language;
    QString shown;
    QString start;
};

class CodexSheetEnding : public CodexSheetTest, public testing::WithParamInterface<EndingCase>
{
};

TEST_P(CodexSheetEnding, ShowsWhyAndOffersANewStart)
{
    // Set before open(), so that the sheet is built with its texts in this language.
    L::setCurrent(GetParam().language);
    const QString path = loginPath(u"L1"_s);
    standin().answer(path, 200, loginJson(u"L1"_s, QString::fromLatin1(GetParam().status), GetParam().error));
    open(4, pending(u"L1"_s));
    ASSERT_TRUE(waitUntil([&] { return !sheet->busy(); }));
    EXPECT_EQ(failureShown(), GetParam().shown);
    ASSERT_TRUE(shown(u"codex-start-login"_s));
    EXPECT_EQ(button(u"codex-start-login"_s)->text(), GetParam().start);
    EXPECT_TRUE(shown(u"codex-login-code"_s)) << "the code stays";
}

// Without a reason the status word is shown in the current language: "expired" in English looks
// just like the service's word, while the Hebrew row shows that it is translated. A reason from
// the service is shown as it came.
const EndingCase endingCases[] = {
    {"ExpiredWithoutReason", "expired", QString(), L::Language::En, u"expired"_s, u"Start sign-in"_s},
    {"CancelledWithoutReason", "cancelled", QString(), L::Language::En, u"cancelled"_s, u"Start sign-in"_s},
    {"ErrorWithoutReasonInHebrew", "error", QString(), L::Language::He, u"שגיאה"_s, u"התחלת חיבור"_s},
    {"ErrorWithReason", "error", u"Device code was rejected."_s, L::Language::En,
        u"Device code was rejected."_s, u"Start sign-in"_s},
};
INSTANTIATE_TEST_SUITE_P(Rows, CodexSheetEnding, testing::ValuesIn(endingCases),
    [](const testing::TestParamInfo<EndingCase> &row) { return std::string(row.param.name); });

// "Open OpenAI" hands over the provider's own web page and nothing else.
struct OpenCase
{
    const char *name;
    QString url;
    bool opens;
};

class CodexSheetOpen : public CodexSheetTest, public testing::WithParamInterface<OpenCase>
{
};

TEST_P(CodexSheetOpen, OpensOnlyTheSignInHost)
{
    AddressCatcher addresses;
    standin().answer(loginPath(u"L1"_s), 200, loginJson(u"L1"_s, u"pending"_s, {}, u"WXYZ-4821"_s));
    open(4, pending(u"L1"_s, u"WXYZ-4821"_s, GetParam().url));
    ASSERT_TRUE(shown(u"codex-open-provider"_s));
    // Pressed before the first reply replaces the login with the service's own.
    button(u"codex-open-provider"_s)->click();
    // Lets anything the click posted arrive before an empty list is taken to mean that nothing was
    // opened.
    QCoreApplication::processEvents();
    if (GetParam().opens) {
        ASSERT_EQ(addresses.taken.size(), 1);
        EXPECT_EQ(addresses.taken.first(), QUrl(GetParam().url));
    } else {
        EXPECT_TRUE(addresses.taken.isEmpty()) << addresses.taken.value(0).toString().toStdString();
    }
}

// The host has to match as a whole and the scheme has to be http or https; port, path and query
// are free. HostAsPrefix would get past a check of how the host begins. The script and file rows
// carry the right host under a wrong scheme. Without a scheme the text parses as a relative path
// with no host, and the space in the last row makes the address invalid.
const OpenCase openCases[] = {
    {"TheHost", u"https://signin.example/device"_s, true},
    {"TheHostWithAPort", u"http://signin.example:8443/device?x=1"_s, true},
    {"AnotherHost", u"https://evil.example/device"_s, false},
    {"HostAsPrefix", u"https://signin.example.evil.example/device"_s, false},
    {"ScriptScheme", u"javascript://signin.example/%0Aalert(1)"_s, false},
    {"FileScheme", u"file://signin.example/etc/passwd"_s, false},
    {"NoScheme", u"signin.example/device"_s, false},
    {"NotAnAddress", u"http://sign in.example/"_s, false},
};
INSTANTIATE_TEST_SUITE_P(Rows, CodexSheetOpen, testing::ValuesIn(openCases),
    [](const testing::TestParamInfo<OpenCase> &row) { return std::string(row.param.name); });

TEST_F(CodexSheetTest, CopyPutsTheCodeOnTheClipboardUntilANewStart)
{
    const QString path = loginPath(u"L1"_s);
    // One pending reply and then an error, so the sheet takes in two replies after the press and
    // the button can be seen to keep "Copied" through both.
    standin().answer(path, 200, loginJson(u"L1"_s, u"pending"_s, {}, u"WXYZ-4821"_s), "application/json", 1);
    standin().answer(path, 200, loginJson(u"L1"_s, u"error"_s, u"Nope."_s, u"WXYZ-4821"_s));
    // Emptied first, so that a code left by an earlier test cannot pass for this one.
    QGuiApplication::clipboard()->clear();
    open(4, pending(u"L1"_s));
    ASSERT_TRUE(shown(u"codex-copy-code"_s));
    EXPECT_EQ(button(u"codex-copy-code"_s)->text(), u"Copy code"_s);
    button(u"codex-copy-code"_s)->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"WXYZ-4821"_s);
    EXPECT_EQ(button(u"codex-copy-code"_s)->text(), u"Copied"_s);
    ASSERT_TRUE(waitUntil([&] { return failureShown() == u"Nope."_s; }));
    EXPECT_EQ(button(u"codex-copy-code"_s)->text(), u"Copied"_s) << "replies leave it";
    button(u"codex-start-login"_s)->click();
    // Checked right after the click, with no turn of the event loop between, so the label goes
    // back when the start is pressed and not when the service answers.
    EXPECT_EQ(button(u"codex-copy-code"_s)->text(), u"Copy code"_s) << "a new start brings it back";
}

TEST_F(CodexSheetTest, StartSendsTheSlotAndFollowsTheNewSignIn)
{
    open(0);
    EXPECT_FALSE(shown(u"codex-login-code"_s));
    ASSERT_TRUE(shown(u"codex-start-login"_s));
    EXPECT_EQ(button(u"codex-start-login"_s)->text(), u"Start sign-in"_s);
    button(u"codex-start-login"_s)->click();
    // Both checks come before any reply: the press itself makes the sheet busy and disables the
    // button, so a second press cannot start a second sign-in.
    EXPECT_TRUE(sheet->busy());
    EXPECT_FALSE(button(u"codex-start-login"_s)->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return sheet->login().has_value(); }));
    EXPECT_EQ(standin().count(linkPath), 1) << "the sheet never starts a sign-in by itself";
    EXPECT_EQ(standin().last(linkPath).body, QByteArray(R"({"slot":0})"));
    EXPECT_TRUE(shown(u"codex-login-code"_s));
    EXPECT_EQ(code(), sheet->login()->code);
    EXPECT_FALSE(sheet->login()->code.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return done == 1; }));
    EXPECT_EQ(sheet->login()->status, u"connected"_s);
}

struct StartFailureCase
{
    const char *name;
    int status;
    QByteArray body;
    QString shown;
};

class CodexSheetStartFailure : public CodexSheetTest, public testing::WithParamInterface<StartFailureCase>
{
};

TEST_P(CodexSheetStartFailure, ShowsWhyAndLetsTheUserStartAgain)
{
    // Set before the press; opening the sheet without a sign-in sends nothing.
    standin().answer(linkPath, GetParam().status, GetParam().body);
    open(2);
    button(u"codex-start-login"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->busy(); }));
    EXPECT_EQ(failureShown(), GetParam().shown);
    // With no sign-in kept there is nothing to check on, so the button reads "Start sign-in" and
    // not "Check connection".
    EXPECT_FALSE(sheet->login());
    ASSERT_TRUE(shown(u"codex-start-login"_s));
    EXPECT_EQ(button(u"codex-start-login"_s)->text(), u"Start sign-in"_s);
    EXPECT_TRUE(button(u"codex-start-login"_s)->isEnabled());
}

// UnexpectedShape succeeds over HTTP, but its id is a number where text is needed. It has to end
// as a shown failure, not as a sign-in with an empty id.
const StartFailureCase startFailureCases[] = {
    {"Reason", 403, R"({"error":"forbidden","detail":"Codex accounts are not offered."})",
        u"Codex accounts are not offered."_s},
    {"EmptyReasonSaysTheStatus", 500, "", u"HTTP 500"_s},
    {"UnexpectedShape", 200, R"({"id":12})",
        u"The server answered in an unexpected shape: id is not String"_s},
};
INSTANTIATE_TEST_SUITE_P(Rows, CodexSheetStartFailure, testing::ValuesIn(startFailureCases),
    [](const testing::TestParamInfo<StartFailureCase> &row) { return std::string(row.param.name); });

TEST_F(CodexSheetTest, LongCodeWrapsWithinTheSheet)
{
    QString code;
    // The letters run A to Z and begin again at index 26, with no space anywhere, so wrapping at
    // word ends alone would leave one very long line.
    for (int i = 0; i < 2048; ++i)
        code += QChar(u'A' + i % 26);
    // The reply carries the same code as the sign-in handed over, so the text is the same whether
    // or not a reply has been taken in.
    standin().answer(loginPath(u"L1"_s), 200, loginJson(u"L1"_s, u"pending"_s, {}, code));
    open(4, pending(u"L1"_s, code));
    // Taken before events are processed and compared after painting, so a code that pushed the
    // sheet wider would show.
    const int width = sheet->width();
    QCoreApplication::processEvents();
    EXPECT_EQ(this->code(), code);
    const QImage painted = sheet->grab().toImage();
    EXPECT_FALSE(painted.isNull());
    EXPECT_EQ(sheet->width(), width);
    auto *shown = sheet->findChild<QTextEdit *>(u"codex-login-code"_s);
    EXPECT_LE(shown->width(), width);
    // More than ten lines high means that the field grew with its text instead of keeping a small
    // height and scrolling.
    EXPECT_GT(shown->height(), 10 * shown->fontMetrics().lineSpacing())
        << "wrapped onto many lines, all shown";
}

class CodexSheetShots : public CodexSheetTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(CodexSheetShots, WithACode)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"codex"_s, dataFolder() + u"/shots"_s);
    standin().answer(loginPath(u"L1"_s), 200, loginJson(u"L1"_s, u"pending"_s, {}, u"WXYZ-4821"_s));
    // Saved without waiting for a reply: the sign-in handed over already has the code and the
    // address.
    open(4, pending(u"L1"_s));
    shots.save(*sheet, u"sheet"_s);
}

TEST_P(CodexSheetShots, EndedWithALongCode)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"codex"_s, dataFolder() + u"/shots"_s);
    QString code;
    for (int i = 0; i < 300; ++i)
        code += QChar(u'A' + i % 26);
    standin().answer(loginPath(u"L1"_s), 200, loginJson(u"L1"_s, u"expired"_s, {}, code));
    open(4, pending(u"L1"_s, code));
    // Waits until the expired reply has been handled, so that the picture holds the ending word
    // and the start button along with the long code.
    ASSERT_TRUE(waitUntil([&] { return !sheet->busy(); }));
    shots.save(*sheet, u"sheet-ended"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, CodexSheetShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace codex_sheet_test
