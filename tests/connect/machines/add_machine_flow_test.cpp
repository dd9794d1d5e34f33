#include "connect/machines/add_machine_flow.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "platform/share.h"
#include "connect/machines/machine_enrolment.h"
#include "core/bidi.h"
#include "core/lang.h"
#include "standin/connect/lodestar_routes.h"
#include "support/clock_watch.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace add_machine_flow_test {

namespace {

using Step = MachineEnrolment::Step;
using State = MachineEnrolment::Test::State;

const QString createPath = u"webapi/lodestar/machines"_s;
// Has to equal the pause the enrolment wait asks the clock for. The close test counts pauses of
// this length, so with another value it would count its own two sleeps and notice nothing of the
// wait.
constexpr double checkInPollEvery = 3; // app seconds between the check-in polls

// Builds the expected line with the same isolation helper the sheet's text is compared through, so
// whatever marks the helper puts round a name are part of the comparison.
QString hint(const QString &name)
{
    return u"This is what you call it in chat: \"on my "_s + Bidi::isolated(name) + u", ...\""_s;
}

class AddMachineFlowTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        if (sheet)
            delete sheet.data();
        // These hooks are static and outlive the test, and some tests install lambdas that hold
        // references to their own locals. Emptying the hooks keeps a later test from calling into
        // a stack frame that has ended.
        Share::setTextChoiceForTesting({});
        Share::setChooserForTesting({});
        Share::setMailerForTesting({});
        standin().clearScripts();
        SignedInTest::TearDown();
    }

    // Meant to be called once in a test: a second call would overwrite the pointer, and TearDown
    // would no longer reach the first sheet.
    AddMachineFlow &open()
    {
        sheet = new AddMachineFlow([this] {
            ++done;
            // Read when the callback runs, not when it is made. If the sheet has already been
            // destroyed the guarded pointer is null, and the result is false instead of a read
            // through a dead pointer.
            doneWhileShown = sheet && sheet->isVisible();
        });
        sheet->open();
        return *sheet;
    }

    // The sheet deletes itself when it closes; its deletion is posted.
    bool gone()
    {
        // Qt holds deferred deletions back until control returns to a suitable event loop, which a
        // test body may not do. Sending them by hand lets a wait on gone() end.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return sheet.isNull();
    }

    // Gives null when no descendant has both the type and the name. shown() and text() turn that
    // into a plain answer; button() hands the null on to its caller.
    template <typename T = QWidget> T *find(const QString &name) const { return sheet->findChild<T *>(name); }
    QAbstractButton *button(const QString &name) const { return find<QAbstractButton>(name); }
    // Visibility in Qt depends on the ancestors too: a widget on a hidden step reads as not shown
    // even if it was never hidden itself.
    bool shown(const QString &name) const
    {
        auto *widget = find<QWidget>(name);
        return widget && widget->isVisible();
    }
    QString text(const QString &name) const
    {
        auto *label = find<QLabel>(name);
        // The marker keeps a missing label apart from one that is there with empty text.
        return label ? label->text() : u"<none>"_s;
    }
    // Reaches the enrolment through the sheet, so it can be called only while the sheet lives.
    // What a test needs after closing, such as the status path, has to be copied out before.
    MachineEnrolment &state() const { return *sheet->enrolment(); }

    void type(const QString &name)
    {
        QLineEdit *field = find<QLineEdit>(u"machines.name"_s);
        field->setFocus();
        // The committed text replaces the selection. Without this, typing "full again" over "full"
        // would leave both texts in the field.
        field->selectAll();
        // As a keyboard or an input method would: any script, and textEdited fires.
        QInputMethodEvent typed;
        typed.setCommitString(name);
        QCoreApplication::sendEvent(field, &typed);
    }

    // Named and sent: the install step is up.
    void toInstall(const QString &name = u"Studio"_s)
    {
        open();
        type(name);
        button(u"machines.continue"_s)->click();
        // A failed assertion here returns from this helper alone; the calling test carries on with
        // its next line.
        ASSERT_TRUE(waitUntil([&] { return state().step() == Step::Install; }));
    }

    // Turns null by itself when the sheet is destroyed, which is what gone() tests and what stops
    // TearDown from deleting it twice.
    QPointer<AddMachineFlow> sheet;
    // A count and not a flag, so that a callback run twice on one close shows up as 2.
    int done = 0;
    bool doneWhileShown = false;
};

TEST_F(AddMachineFlowTest, FormFollowsTheKindUntilANameIsTyped)
{
    open();
    QLineEdit *field = find<QLineEdit>(u"machines.name"_s);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->placeholderText(), u"MacBook Pro"_s);
    EXPECT_EQ(text(u"machines.hint"_s), hint(u"MacBook Pro"_s));
    EXPECT_FALSE(button(u"machines.continue"_s)->isEnabled());

    button(u"machines.kind.windows"_s)->click();
    EXPECT_EQ(field->placeholderText(), u"Office PC"_s);
    EXPECT_EQ(text(u"machines.hint"_s), hint(u"Office PC"_s));
    EXPECT_EQ(state().kind(), MachineKind(MachineKind::Windows));

    // Three spaces count as no name. Return is tried as well as the button, because it reaches the
    // sheet through the field and is not stopped by the button being disabled.
    type(u"   "_s);
    EXPECT_FALSE(button(u"machines.continue"_s)->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(state().step(), Step::Form) << "return in a blank field sends nothing";

    // The outer spaces are dropped in the hint but stay in the field: "  Dana's PC " is hinted as
    // "Dana's PC" while the text being edited is left alone.
    type(u"  Dana's PC "_s);
    EXPECT_TRUE(button(u"machines.continue"_s)->isEnabled());
    EXPECT_EQ(text(u"machines.hint"_s), hint(u"Dana's PC"_s));
    button(u"machines.kind.linux"_s)->click();
    EXPECT_EQ(field->text(), u"  Dana's PC "_s) << "picking a kind keeps the name";

    // The named create, sent after the blank return, is the first the service sees.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return state().step() == Step::Install; }));
    EXPECT_EQ(standin().count(createPath), 1) << "return in a blank field sends nothing";
}

TEST_F(AddMachineFlowTest, ContinueShowsItsSpinnerAndRefusesASecondPress)
{
    // Holds the answer back so that the state between sending and the reply lasts long enough to
    // be tested.
    standin().delay(createPath, 200, 1);
    open();
    type(u"Box"_s);
    QTest::keyClick(find<QLineEdit>(u"machines.name"_s), Qt::Key_Return);
    EXPECT_TRUE(state().creating());
    EXPECT_FALSE(button(u"machines.continue"_s)->isEnabled());
    // Qt ignores click() on a disabled button, so Return is the press that the sheet has to refuse
    // for itself. Either one getting through would make the count 2.
    QTest::keyClick(find<QLineEdit>(u"machines.name"_s), Qt::Key_Return);
    button(u"machines.continue"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return state().step() == Step::Install; }));
    EXPECT_EQ(standin().count(createPath), 1);
}

TEST_F(AddMachineFlowTest, RefusalStaysOnTheFormWithItsReason)
{
    open();
    type(u"full"_s);
    button(u"machines.continue"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return shown(u"machines.failure"_s); }));
    EXPECT_EQ(text(u"machines.failure"_s), u"Your plan allows no more machines."_s);
    EXPECT_TRUE(shown(u"machines.name"_s));
    type(u"full again"_s);
    EXPECT_TRUE(shown(u"machines.failure"_s)) << "editing keeps the failure until the next send";
}

TEST_F(AddMachineFlowTest, InstallStepShowsTheCommandCopiesAndWaits)
{
    // With so many polls needed before the machine checks in, the sheet stays on its waiting line
    // while the test reads it.
    standin::setCheckInPolls(standin(), 1000);
    toInstall(u"  Studio  "_s);
    auto *command = find<QTextEdit>(u"machines.command"_s);
    ASSERT_TRUE(command && command->isVisible());
    EXPECT_EQ(command->toPlainText(), state().command());
    EXPECT_EQ(command->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(
        text(u"machines.waiting"_s), u"Waiting for "_s + Bidi::isolated(u"Studio"_s) + u" to connect..."_s);
    EXPECT_EQ(button(u"machines.copy"_s)->text(), u"Copy"_s);
    // Emptied first, so that a command found there afterwards came from the copy button. The
    // second press checks that the caption stays "Copied" and does not switch back.
    QGuiApplication::clipboard()->clear();
    button(u"machines.copy"_s)->click();
    button(u"machines.copy"_s)->click();
    EXPECT_EQ(button(u"machines.copy"_s)->text(), u"Copied"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), state().command());
    EXPECT_EQ(button(u"machines.close"_s)->text(), u"Close"_s);
}

TEST_F(AddMachineFlowTest, SendOffersMailAndAFile)
{
    standin::setCheckInPolls(standin(), 1000);
    toInstall();
    // Found by its English caption, so this test depends on the wording and on the language in
    // use.
    QAbstractButton *send = nullptr;
    for (auto *candidate : sheet->findChildren<QAbstractButton *>()) {
        if (candidate->text() == u"Send to computer"_s)
            send = candidate;
    }
    ASSERT_TRUE(send);
    QUrl mailed;
    Share::setMailerForTesting([&](const QUrl &url) { mailed = url; });
    Share::setTextChoiceForTesting([] { return u"mail"_s; });
    send->click();
    EXPECT_EQ(mailed.scheme(), u"mailto"_s);
    EXPECT_TRUE(mailed.path().isEmpty()) << "no recipient";
    // The body travels percent-encoded in the mail link; only the fully decoded form can be
    // compared with the plain command.
    EXPECT_EQ(QUrlQuery(mailed).queryItemValue(u"body"_s, QUrl::FullyDecoded), state().command());

    const QString file = dataFolder() + u"/line.txt"_s;
    Share::setTextChoiceForTesting([] { return u"save"_s; });
    QString suggested;
    // Takes the place of the file dialog: it notes the path offered and returns another, so the
    // test sees both the suggested name and that the file is written where the user chose.
    Share::setChooserForTesting([file, &suggested](QWidget *, const QString &offered) {
        suggested = offered;
        return file;
    });
    send->click();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(file); }));
    EXPECT_TRUE(suggested.endsWith(u"/install-line.txt"_s));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Trimming lets the saved file end in a line break, which the command itself lacks.
    EXPECT_EQ(QString::fromUtf8(saved.readAll()).trimmed(), state().command());
}

TEST_F(AddMachineFlowTest, EndToEndTheTestPassesAndDoneClosesAfterOnDone)
{
    toInstall(u"Studio"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"machines.test.passed"_s); }));
    EXPECT_EQ(standin().count(MachineEnrolment::statusPath(state().deviceId())), 3);
    EXPECT_EQ(text(u"machines.test.passed"_s), u"Connection test passed"_s);
    EXPECT_EQ(text(u"machines.chat-hint"_s),
        u"From now on, just ask in chat: \"on my "_s + Bidi::isolated(u"Studio"_s) + u", ...\""_s);
    const QList<QLabel *> labels = sheet->findChildren<QLabel *>(u"machines.row.label"_s);
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.first()->text(), u"System"_s);
    EXPECT_EQ(labels.first()->width(), 92);
    EXPECT_EQ(button(u"machines.close"_s)->text(), u"Done"_s);
    button(u"machines.done"_s)->click();
    // Checked straight after the click, so the callback has to run within it. The second check,
    // once the sheet is gone, shows that its destruction does not run the callback again.
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(doneWhileShown) << "onDone runs before the sheet goes";
    ASSERT_TRUE(waitUntil([&] { return gone(); }));
    EXPECT_EQ(done, 1);
}

TEST_F(AddMachineFlowTest, FailedTestOffersTryAgainAndKeepsTheConnectedLine)
{
    standin::setCheckInPolls(standin(), 0);
    standin::setNextMachineId(standin(), u"m-5"_s);
    standin().answer(u"webapi/lodestar/devices/m-5/probe"_s, 200, R"({"ok":false,"error":"Agent busy"})",
        "application/json", 1);
    toInstall();
    ASSERT_TRUE(waitUntil([&] { return shown(u"machines.retry"_s); }));
    EXPECT_EQ(text(u"machines.test.message"_s), u"Agent busy"_s);
    EXPECT_FALSE(shown(u"machines.done"_s));
    EXPECT_FALSE(shown(u"machines.chat-hint"_s));
    button(u"machines.retry"_s)->click();
    EXPECT_FALSE(shown(u"machines.retry"_s)) << "the running line replaces the failure at once";
    ASSERT_TRUE(waitUntil([&] { return shown(u"machines.done"_s); }));
}

// A reply that lands after the sheet has gone must find nothing to change.
TEST_F(AddMachineFlowTest, CreateAnsweredAfterCloseChangesNothing)
{
    const RepliesReceived replies;
    // Far longer than the test runs: the reply leaves when releaseHeld() is called, not when the
    // delay is over.
    standin().delay(createPath, 3'600'000, 1);
    open();
    type(u"Box"_s);
    button(u"machines.continue"_s)->click();
    button(u"machines.close"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return gone(); }));
    // Closing can overtake the request. Releasing before it has arrived would find nothing to
    // release.
    ASSERT_TRUE(waitUntil([&] { return standin().count(createPath) == 1; }));
    standin().releaseHeld();
    ASSERT_TRUE(replies.waitFor(createPath));
    EXPECT_EQ(done, 1);
    // A read of the status of the test's own, sent after the reply was handed on, reaches the
    // service after a poll the reply would have started.
    const QString status = u"webapi/lodestar/machines/m-0001/status"_s;
    run(API::raw(status, "GET", 10));
    EXPECT_EQ(standin().count(status), 1) << "no wait without a sheet: the test's read only";
}

struct CloseCase
{
    // Becomes the end of the test's name, so it has to be unique among the rows and made of
    // letters, digits or underscores.
    const char *name;
    Step step;
    bool escape; // Escape instead of the Close button
};

class AddMachineFlowCloses : public AddMachineFlowTest, public testing::WithParamInterface<CloseCase>
{
};

TEST_P(AddMachineFlowCloses, CallsOnDoneOnceAndEndsTheWait)
{
    const CloseCase &row = GetParam();
    standin::setCheckInPolls(standin(), 1000);
    const ClockWatch waits;
    if (row.step == Step::Form)
        open();
    else
        toInstall();
    // Stays empty for the form rows, which have no machine to poll for; the test returns early on
    // that. For the install rows it is taken now, as the sheet is gone by the time it is used.
    QString status;
    if (row.step == Step::Install) {
        status = MachineEnrolment::statusPath(state().deviceId());
        // Two polls prove that the wait is going round before the sheet is closed; after one it
        // might not yet have come to its pause.
        ASSERT_TRUE(waitUntil([&] { return standin().count(status) >= 2; }));
    }
    if (row.escape)
        QTest::keyClick(sheet.data(), Qt::Key_Escape);
    else
        button(u"machines.close"_s)->click();
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(doneWhileShown);
    ASSERT_TRUE(waitUntil([&] { return gone(); }));
    if (status.isEmpty())
        return;
    const int polls = standin().count(status);
    // The wait asks the clock for its pause after each poll. Two pauses as long, one after the
    // other, begun after the close: one that was under way has ended, and the next poll has had
    // its turn.
    const int paused = waits.of(checkInPollEvery);
    // If 4 pauses were counted so far, these two make 6. A wait that had gone on would add its own
    // and give 7 or more.
    run(Clock::shared().sleep(checkInPollEvery));
    run(Clock::shared().sleep(checkInPollEvery));
    EXPECT_EQ(waits.of(checkInPollEvery), paused + 2) << "the wait went on";
    EXPECT_LE(standin().count(status), polls + 1) << "at most the poll already under way";
    EXPECT_EQ(done, 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, AddMachineFlowCloses,
    testing::Values(CloseCase {"formClose", Step::Form, false}, CloseCase {"formEscape", Step::Form, true},
        CloseCase {"installClose", Step::Install, false}, CloseCase {"installEscape", Step::Install, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(AddMachineFlowTest, HebrewSheetRunsRightToLeftButTheCommandDoesNot)
{
    // Set before the sheet is opened, so that its texts and direction are Hebrew from the start.
    L::setCurrent(L::Language::He);
    standin::setCheckInPolls(standin(), 1000);
    toInstall(u"המחשב שלי"_s);
    EXPECT_EQ(sheet->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(find<QTextEdit>(u"machines.command"_s)->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(text(u"machines.waiting"_s), u"מחכים ש-"_s + Bidi::isolated(u"המחשב שלי"_s) + u" יתחבר..."_s);
}

TEST_F(AddMachineFlowTest, HugeNameAndCommandShowWhole)
{
    // 64 * 1024 gives a key of 65,536 characters without a space, which has to break inside the
    // word to fit the box.
    const QString command
        = u"curl -fsSL https://example.invalid/i.sh | KEY="_s + QString(64 * 1024, u'k') + u" sh"_s;
    QJsonObject device {{u"id"_s, u"m-big"_s}};
    standin().answer(createPath, 200,
        QJsonDocument(QJsonObject {{u"device"_s, device}, {u"command"_s, command}})
            .toJson(QJsonDocument::Compact));
    standin::setCheckInPolls(standin(), 1000);
    toInstall(QString(1000, u'n'));
    auto *box = find<QTextEdit>(u"machines.command"_s);
    EXPECT_EQ(box->toPlainText(), command);
    EXPECT_GT(box->height(), 200) << "the command wraps instead of being cut";
    // Zero-width spaces let the long name wrap. They are taken out of this copy of the text, or
    // the run of 1000 letters would be found broken.
    EXPECT_TRUE(text(u"machines.waiting"_s).remove(QChar(0x200B)).contains(QString(1000, u'n')));
    EXPECT_LE(sheet->findChild<QWidget *>(u"machines.waiting"_s)->width(), sheet->width())
        << "the name wraps";
}

// Screenshots of the three steps.
class AddMachineFlowShots : public AddMachineFlowTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(AddMachineFlowShots, ThreeSteps)
{
    // Checked before anything is opened, so an ordinary run spends no time on these cases.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"add-machine"_s, dataFolder() + u"/shots"_s);
    standin::setCheckInPolls(standin(), 1000);
    open();
    button(u"machines.kind.windows"_s)->click();
    shots.save(*sheet, u"form"_s);
    type(u"full"_s);
    button(u"machines.continue"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return shown(u"machines.failure"_s); }));
    shots.save(*sheet, u"form-refused"_s);
    type(u"Office PC"_s);
    button(u"machines.continue"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return state().step() == Step::Install; }));
    button(u"machines.copy"_s)->click();
    shots.save(*sheet, u"install"_s);
    // Lets the machine in by hand once the install step is saved. The polls alone would not get
    // there in time, which keeps the earlier picture from changing under the camera.
    standin::checkIn(standin(), u"demo"_s, state().deviceId());
    ASSERT_TRUE(waitUntil([&] { return shown(u"machines.done"_s); }));
    shots.save(*sheet, u"test-passed"_s);
}

TEST_P(AddMachineFlowShots, LongNameAndFailedTest)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"add-machine"_s, dataFolder() + u"/shots"_s);
    standin::setCheckInPolls(standin(), 1000);
    standin::setNextMachineId(standin(), u"m-long"_s);
    // Scripted without a limit on its uses, unlike the single failure in the retry test, so the
    // sheet rests on the failed state while it is saved.
    standin().answer(u"webapi/lodestar/devices/m-long/probe"_s, 200,
        R"({"ok":false,"error":"The agent answered, but its clock is 9 minutes off, so its signature was refused. Fix the time on that computer and try again."})");
    toInstall(QString(1000, u'n'));
    shots.save(*sheet, u"install-long-name"_s);
    standin::checkIn(standin(), u"demo"_s, state().deviceId());
    ASSERT_TRUE(waitUntil([&] { return shown(u"machines.retry"_s); }));
    shots.save(*sheet, u"test-failed-long-name"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, AddMachineFlowShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace add_machine_flow_test
