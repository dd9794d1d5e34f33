#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QtTest/qtestspontaneevent.h>

#include <memory>
#include <string>

#include "app/session.h"
#include "app/settings_view.h"
#include "app/surface.h"
#include "call/call.h"
#include "call/call_audio.h"
#include "call/call_command_card.h"
#include "call/call_route_picker.h"
#include "call/call_settings_sheet.h"
#include "call/call_status.h"
#include "call/call_view.h"
#include "call/voice_interruption_controls.h"
#include "call/voice_tuning.h"
#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "net/api.h"
#include "platform/audio_session.h"
#include "platform/microphone.h"
#include "platform/pcm_player.h"
#include "standin/call_routes.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/standin_test.h"
#include "work/projects/project_chat_view.h"

using namespace Qt::StringLiterals;

namespace {

using Kind = Call::Phase::Kind;
using Input = AudioSession::Input;
using Output = AudioSession::Output;

// The ids are what the tests compare with the call's input and output devices. The display names
// cannot tell devices apart: this microphone and the speaker below share one.
const Input pageMic {AudioSession::InputPort::BuiltInMic, u"Built-in Audio"_s, "alsa_input.builtin"};
const Output pageSpeaker {AudioSession::Port::Speaker, u"Built-in Audio"_s, "alsa_output.builtin"};
const Input pageDeskMic {AudioSession::InputPort::Other, u"Desk Microphone"_s, "alsa_input.usb-desk"};
// The headset is two devices, an input and an output, with one name and two ids, so the device
// menu lists Ann's Buds twice.
const Input pageHeadsetMic {AudioSession::InputPort::BluetoothHfp, u"Ann's Buds"_s, "bluez_input.AA_BB.0"};
const Output pageHeadset {AudioSession::Port::BluetoothHfp, u"Ann's Buds"_s, "bluez_output.AA_BB.1"};

// The fixture owns the window and the window owns both pages. m_view and m_other are plain
// pointers into it and must not be used after m_window is reset.
class CallPageTest : public StandinTest
{
protected:
    void SetUp() override
    {
        // As in the app, the session exists before any page asks it: made later, it would put
        // its own link in place of the test's.
        Session::shared();
        StandinTest::SetUp();
        // On the fast test clock the status check gives up after 250 ms, which a loaded machine can
        // take: the page then says it could not check the connection and never listens.
        Clock::shared().setScale(1.0);
        // The threshold is stored per account, so a known user is signed in before a page reads
        // it; the tests look the value up under demo.
        signIn(u"demo"_s);
        L::setCurrent(L::Language::En);
        VoiceTuning::shared().resetForTesting();
        AudioSession::shared().resetForTesting();
        // Given before a page opens, so a test starts with the same two devices whatever the
        // machine has.
        AudioSession::shared().setDevicesForTesting({pageMic}, {pageSpeaker});
        // The fakes are members of this fixture and the classes hold pointers to them, so TearDown
        // has to take the pointers back before the fixture dies.
        Capture::setFakeForTesting(&m_microphone);
        PcmPlayer::setFakeForTesting(&m_speaker);
    }
    void TearDown() override
    {
        // The window goes first: destroying the page ends its call while the fakes and the session
        // it runs on are still in place.
        m_window.reset();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        // The tests that run call::install() leave process-wide hooks behind. The surface, the
        // project chat's page and the settings controls are emptied here whether or not this test
        // installed them, so the next one starts without them.
        Surface::uninstall(Surface::Voice);
        ProjectChatView::setCallPage({});
        SettingsView::installVoiceControls({});
        PcmPlayer::setFakeForTesting(nullptr);
        Capture::setFakeForTesting(nullptr);
        AudioSession::shared().resetForTesting();
        VoiceTuning::shared().resetForTesting();
        L::setCurrent(L::Language::En);
        StandinTest::TearDown();
    }

    // The service's side of the call. It is a reference, so a test can change the script or the
    // account's values before a start, or send frames while a call runs.
    CallLine &line() { return standin().state<CallLine>(); }

    // The page beside another shell page, in a window of its own; shown and checked.
    CallView &open(ChatScope scope = {}, std::optional<QString> title = std::nullopt)
    {
        // A second open() in one test would destroy the first window, and with it the page an
        // earlier reference points to.
        m_window = std::make_unique<QStackedWidget>();
        // addWidget hands the page to the stack. The first widget added becomes the current one,
        // so this page is on screen when the window shows and m_other is the hidden one.
        m_view = new CallView(std::move(scope), std::move(title));
        m_window->addWidget(m_view);
        m_other = new QWidget;
        m_window->addWidget(m_other);
        m_window->resize(420, 1500);
        m_window->show();
        // Waits until the status check has ended, whatever its answer: the tests with bad replies
        // come through here too. It is an EXPECT because an ASSERT needs a function that returns
        // void.
        EXPECT_TRUE(waitUntil([&] { return m_view->call() && m_view->call()->state().availabilityChecked; }));
        return *m_view;
    }
    Call &call() { return *m_view->call(); }
    // Searches the page unless another root is given. T is part of the match: with QLabel a button
    // of the same name is not found, and the failure prints the name that was asked for.
    template <typename T = QWidget> T *find(const QString &name, QWidget *within = nullptr)
    {
        T *found = (within ? within : m_view)->findChild<T *>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    QString text(const QString &name) { return find<QLabel>(name)->text(); }
    // Unlike find(), a widget that does not exist just counts as not shown, so a test can ask for
    // parts the page may not have built. isVisible() also needs the ancestors to be visible, so
    // this is false for the whole page while m_other is in front.
    bool shown(const QString &name)
    {
        auto *widget = m_view->findChild<QWidget *>(name);
        return widget && widget->isVisible();
    }
    // Sends a mouse press and release through the widget's own event handling instead of calling
    // its click() slot.
    void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    void press(const QString &name) { click(find<QAbstractButton>(name)); }
    bool live() { return call().state().phase.live(); }
    // The expected text comes from callStatus() and not from an English literal, so the Hebrew
    // test can use this helper as well.
    void startListening()
    {
        press(u"voice.start"_s);
        // The line opens over the stand-in's socket: two busy cores can take more than two seconds.
        ASSERT_TRUE(waitUntil([&] { return text(u"voice.status"_s) == callStatus({Kind::Listening, {}}); }));
    }
    // Opens the sheet by its button, as a user does. The page reports no sheet once it has been
    // closed, so the reference is good just while the sheet is open.
    CallSettingsSheet &sheet()
    {
        press(u"voice.settings"_s);
        EXPECT_TRUE(
            waitUntil([&] { return m_view->settingsSheet() && m_view->settingsSheet()->isVisible(); }));
        return *m_view->settingsSheet();
    }

    // Members are destroyed in reverse order, so with the fakes declared before m_window a page
    // still alive at that point goes before the audio it uses.
    Capture::Fake m_microphone;
    PcmPlayer::Fake m_speaker;
    std::unique_ptr<QStackedWidget> m_window;
    CallView *m_view = nullptr;
    QWidget *m_other = nullptr;
};

// Goes through the installed surface instead of open(), because the wrapping is what is checked: a
// PageStack with the call page as its root and nothing pushed on it, hence depth 0.
TEST_F(CallPageTest, TheVoicePageIsTheMainChatsCallUnderTheProductsNameWithNoBar)
{
    call::install();
    std::unique_ptr<QWidget> page(Surface(Surface::Voice).view());
    auto *stack = qobject_cast<PageStack *>(page.get());
    ASSERT_TRUE(stack);
    auto *view = qobject_cast<CallView *>(stack->root());
    ASSERT_TRUE(view);
    EXPECT_EQ(stack->depth(), 0);
    EXPECT_EQ(view->findChild<QLabel *>(u"voice.title.small"_s)->text(), u"Palivondra"_s);
    EXPECT_EQ(view->findChild<QLabel *>(u"voice.title"_s)->text(), u"Voice"_s);
    page->resize(420, 900);
    page->show();
    ASSERT_TRUE(waitUntil([&] { return view->call() && view->call()->state().availabilityChecked; }));
    // The main chat's scope has no project id, which is what sets this call apart from a
    // project's.
    EXPECT_FALSE(view->call()->scope().projectID);
    // One showing makes one request. A page that checked while being built and again when shown
    // would count 2.
    EXPECT_EQ(standin().count(u"webapi/voice-live/status"_s), 1);
    EXPECT_TRUE(view->findChild<QAbstractButton *>(u"voice.start"_s)->isEnabled());
}

// Follows the scope to the wire: ChatScope {7} must come out as project_id=7 in the status query,
// and the small title is the chat's name instead of the product's.
TEST_F(CallPageTest, TheProjectChatsLinkPushesTheProjectsCallWithAWayBack)
{
    call::install();
    PageStack stack(new QWidget, u"Garden"_s, u"project"_s);
    // As the project chat's link does it.
    stack.push(new CallView(ChatScope {7}, u"Garden plans"_s), u"Garden plans"_s, u"project-call.7"_s);
    stack.resize(420, 900);
    stack.show();
    auto *view = qobject_cast<CallView *>(stack.current());
    ASSERT_TRUE(view);
    EXPECT_TRUE(stack.findChild<QWidget *>(u"project.back"_s));
    EXPECT_EQ(view->findChild<QLabel *>(u"voice.title.small"_s)->text(), u"Garden plans"_s);
    ASSERT_TRUE(waitUntil([&] { return view->call() && view->call()->state().availabilityChecked; }));
    EXPECT_EQ(view->call()->scope(), ChatScope {7});
    EXPECT_TRUE(standin().seen(u"webapi/voice-live/status"_s).last().query.contains(u"project_id=7"_s));
}

// An available account is not enough to start, there must be seconds left too. At 0 the button is
// disabled and dimmed to 0.4, but the amber note stays hidden, since the account itself is not
// refused.
TEST_F(CallPageTest, StartWaitsForAvailabilityWithTimeLeft)
{
    line().desk().remainingSeconds = 0;
    open();
    auto *start = find<CallTileButton>(u"voice.start"_s);
    EXPECT_FALSE(start->isEnabled());
    EXPECT_DOUBLE_EQ(start->look().opacity, 0.4);
    EXPECT_FALSE(shown(u"voice.unavailable"_s));

    line().desk().remainingSeconds = 90;
    // Switching away and back hides and shows the page, and the showing asks for the status again.
    // Together with the request made by open() that gives the count of 2 below.
    m_window->setCurrentWidget(m_other);
    m_window->setCurrentWidget(m_view); // back on screen: checked again
    ASSERT_TRUE(waitUntil([&] { return start->isEnabled(); }));
    EXPECT_DOUBLE_EQ(start->look().opacity, 1);
    EXPECT_EQ(standin().count(u"webapi/voice-live/status"_s), 2);
}

TEST_F(CallPageTest, AScriptedCallWalksThePhasesAndShowsWhatWasHeard)
{
    // The frames step through the phases: activity gives "Hearing you", the text fills the box,
    // and after the activity ends and a turn starts the phase is Thinking. The web search starts
    // before that, so its mark and the heard text can be seen together.
    line().setScript({},
        {{20, {{u"type"_s, u"input_activity"_s}, {u"active"_s, true}}},
            {20, {{u"type"_s, u"user_text"_s}, {u"text"_s, u"Book a table for two"_s}}},
            {20, {{u"type"_s, u"web_search_started"_s}, {u"call_id"_s, u"w1"_s}}},
            {20, {{u"type"_s, u"input_activity"_s}, {u"active"_s, false}}},
            {20, {{u"type"_s, u"turn_started"_s}}}});
    open();
    QStringList statuses;
    // Statuses are gathered from the change signal because a short phase could come and go between
    // two polls of waitUntil. The connection is made before the start is pressed, so that
    // "Connecting…" is caught as the first entry, and repeats of the same text are dropped.
    QObject::connect(&call(), &Call::changed, m_view, [&] {
        const QString now = text(u"voice.status"_s);
        if (statuses.isEmpty() || statuses.last() != now)
            statuses.append(now);
    });
    EXPECT_FALSE(shown(u"voice.input"_s));
    press(u"voice.start"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"voice.webSearch"_s) && shown(u"voice.input"_s); }));
    ASSERT_TRUE(waitUntil([&] { return call().state().phase.kind == Kind::Thinking; }));
    EXPECT_EQ(find<ClampedText>(u"voice.input.text"_s)->text(), u"Book a table for two"_s);
    ASSERT_GE(statuses.size(), 4);
    // The first three statuses have a fixed order. The reply status is looked up with contains(),
    // which leaves open what may lie between it and "Hearing you".
    EXPECT_EQ(statuses.mid(0, 3), (QStringList {u"Connecting…"_s, u"Listening to you"_s, u"Hearing you"_s}));
    EXPECT_TRUE(statuses.contains(u"Preparing a reply…"_s));
    EXPECT_EQ(text(u"voice.subtitle"_s), u"Speak naturally, take your time"_s);
    EXPECT_EQ(find<QAbstractButton>(u"voice.end"_s)->text(), u"End call"_s);

    press(u"voice.end"_s);
    EXPECT_EQ(text(u"voice.status"_s), u"Ready to talk"_s);
    // What was heard stays in the engine, but the box only shows during a call.
    EXPECT_FALSE(shown(u"voice.input"_s));
}

TEST_F(CallPageTest, AnotherShellPageHangsTheCallUp)
{
    open();
    startListening();
    m_window->setCurrentWidget(m_other);
    EXPECT_EQ(call().state().phase.kind, Kind::Idle);
    EXPECT_TRUE(waitUntil([&] { return line().open() == 0; }));
    EXPECT_EQ(call().state().trace.last().text, u"Call ended. Background tasks keep running."_s);
}

TEST_F(CallPageTest, MinimisingKeepsTheCallAndClosingTheWindowEndsIt)
{
    open();
    startListening();
    // Qt marks a hide event from the window system as spontaneous and one caused by the app, such
    // as the stack switching pages, as not. That mark is the difference between keeping the call
    // here and ending it in the test above.
    QHideEvent minimised;
    QSpontaneKeyEvent::setSpontaneous(&minimised);
    // Delivered as the window system delivers it; sendEvent would mark it as the app's own.
    static_cast<QObject *>(m_view)->event(&minimised);
    EXPECT_TRUE(live());
    // close() hides the window from inside the app, so the page gets an ordinary hide event and
    // the call ends at once.
    m_window->close();
    EXPECT_EQ(call().state().phase.kind, Kind::Idle);
}

TEST_F(CallPageTest, ThePagesEndHangsUp)
{
    open();
    startListening();
    ASSERT_EQ(line().open(), 1);
    m_window.reset();
    EXPECT_TRUE(waitUntil([&] { return line().open() == 0; }));
}

// The trace is the witness: a hang-up writes a line to it, so an empty trace after leaving means
// no hang-up ran. A failed call must also stay Failed instead of turning Idle when the page is
// left.
TEST_F(CallPageTest, LeavingAnIdleOrFailedPageCallsNothing)
{
    open();
    m_window->setCurrentWidget(m_other);
    EXPECT_TRUE(call().state().trace.isEmpty()); // no hang-up wrote its line
    m_window->setCurrentWidget(m_view);
    // Puts the failure in place without going through a start, so nothing else has written to the
    // trace.
    call().setPhaseForTesting({Kind::Failed, u"Could not open the call"_s});
    m_window->setCurrentWidget(m_other);
    EXPECT_TRUE(call().state().trace.isEmpty());
    EXPECT_EQ(call().state().phase.kind, Kind::Failed);
}

TEST_F(CallPageTest, AFailedStartCanBeStartedAgain)
{
    open();
    // With no microphone the start fails before it returns, so the status and the reason can be
    // read straight after the press.
    AudioSession::shared().setDevicesForTesting({}, {pageSpeaker});
    press(u"voice.start"_s);
    EXPECT_EQ(text(u"voice.status"_s), u"Call paused"_s);
    EXPECT_TRUE(shown(u"voice.failure"_s));
    EXPECT_EQ(text(u"voice.failure"_s), u"No microphone was found."_s);
    EXPECT_FALSE(shown(u"voice.mute"_s)); // no microphone to switch on
    EXPECT_TRUE(find<QLabel>(u"voice.failure"_s)->textInteractionFlags() & Qt::TextSelectableByMouse);
    AudioSession::shared().setDevicesForTesting({pageMic}, {pageSpeaker});
    startListening();
    EXPECT_FALSE(shown(u"voice.failure"_s));
    // One hello for two starts: the failed one stopped before it reached the service.
    EXPECT_EQ(line().hellos().size(), 1);
}

TEST_F(CallPageTest, TenQuickPressesOpenOneCall)
{
    open();
    // Ten presses that reach the start action before the card could redraw: the engine is live
    // after the first and the other nine start nothing.
    for (int i = 0; i < 10; ++i)
        call().start();
    ASSERT_TRUE(waitUntil([&] { return text(u"voice.status"_s) == u"Listening to you"_s; }));
    // hellos() counts the openings over the whole test and open() the lines open now. Both are
    // needed: a second line that opened and closed again would show in the first alone.
    EXPECT_EQ(line().hellos().size(), 1);
    EXPECT_EQ(line().open(), 1);
}

TEST_F(CallPageTest, PressingTheMainButtonWhileConnectingHangsUp)
{
    // Holds the call in "Connecting…", so the hang-up below cannot race with the line becoming
    // ready.
    line().neverReady = true;
    open();
    press(u"voice.start"_s);
    EXPECT_EQ(text(u"voice.status"_s), u"Connecting…"_s);
    // The main button answers to voice.end from the moment the start is pressed, and to
    // voice.start again after the hang-up, so finding it by name also checks which role it has.
    press(u"voice.end"_s);
    EXPECT_EQ(call().state().phase.kind, Kind::Idle);
    EXPECT_TRUE(find<QAbstractButton>(u"voice.start"_s)->isEnabled());
}

TEST_F(CallPageTest, MuteFlipsTurnsAmberAndQuietsTheThresholdGauge)
{
    open();
    startListening();
    auto *mute = find<CallTileButton>(u"voice.mute"_s);
    auto *controls = find<VoiceInterruptionControls>(u"voice.interruption"_s);
    EXPECT_TRUE(controls->reading().active);
    // The accessible name says what a press will do, while the visible text says how things stand.
    // They therefore read as opposites: "Muted" goes with "Unmute microphone".
    EXPECT_EQ(mute->accessibleName(), u"Mute microphone"_s);
    click(mute);
    EXPECT_TRUE(call().state().muted);
    EXPECT_EQ(mute->text(), u"Muted"_s);
    EXPECT_EQ(mute->accessibleName(), u"Unmute microphone"_s);
    EXPECT_EQ(mute->look().ink().day(), Ink::amber().day());
    // A live call is not enough for an active gauge. Muting makes the reading inactive although
    // the call goes on.
    EXPECT_FALSE(controls->reading().active);
    EXPECT_EQ(text(u"voice.interruption.status"_s), u"Microphone inactive"_s);
    click(mute);
    EXPECT_FALSE(call().state().muted);
    EXPECT_EQ(mute->text(), u"Mic on"_s);
}

// Muting belongs to the engine and not to the line, so it flips with no call running and nothing
// sent first.
TEST_F(CallPageTest, MutingWhileIdleFlipsToo)
{
    open();
    press(u"voice.mute"_s);
    EXPECT_TRUE(call().state().muted);
    EXPECT_EQ(find<QAbstractButton>(u"voice.mute"_s)->text(), u"Muted"_s);
}

TEST_F(CallPageTest, TheRouteTraySelectsExactlyTheEnginesRoute)
{
    open();
    auto *picker = find<CallRoutePicker>(u"voice.routes"_s);
    // Gathers the checked buttons instead of stopping at the first, so two routes checked at once
    // would fail the comparison.
    const auto checked = [&] {
        QStringList on;
        for (Call::Route route : {Call::Route::Speaker, Call::Route::Receiver, Call::Route::Bluetooth})
            if (picker->routeButton(route)->isChecked())
                on.append(picker->routeButton(route)->objectName());
        return on;
    };
    EXPECT_EQ(checked(), QStringList {u"voice.route.speaker"_s});
    EXPECT_EQ(text(u"voice.route.readback"_s), u"Mac · Mac speaker"_s);
    // Before a call a pick is just remembered. Bluetooth can therefore be chosen with no headset
    // present, and the readback says when it will connect.
    click(picker->routeButton(Call::Route::Bluetooth));
    EXPECT_EQ(checked(), QStringList {u"voice.route.bluetooth"_s});
    EXPECT_EQ(text(u"voice.route.readback"_s), u"Mac · Bluetooth connects when the call starts"_s);
    // Speaker and Receiver read back the same here, since the built-in speaker is the one output
    // there is. The checked button is what tells them apart.
    click(picker->routeButton(Call::Route::Receiver));
    EXPECT_EQ(checked(), QStringList {u"voice.route.receiver"_s});
    EXPECT_EQ(text(u"voice.route.readback"_s), u"Mac · Mac speaker"_s);

    // During a call a headset that is not there leaves the route as it was, with the reason.
    startListening();
    // Read after the start, because applying the route may settle on another button than the one
    // picked before. The refused pick is compared with what the call really had.
    const QStringList before = checked();
    click(picker->routeButton(Call::Route::Bluetooth));
    EXPECT_EQ(checked(), before);
    EXPECT_EQ(text(u"voice.notice"_s), u"Connect a Bluetooth headset, then choose Bluetooth."_s);
    EXPECT_TRUE(shown(u"voice.notice"_s));
}

TEST_F(CallPageTest, TheDeviceMenuListsTheDesktopsDevicesAndTheRouteFollowsAChoice)
{
    AudioSession::shared().setDevicesForTesting(
        {pageMic, pageDeskMic, pageHeadsetMic}, {pageSpeaker, pageHeadset});
    open();
    startListening();
    auto *picker = find<CallRoutePicker>(u"voice.routes"_s);
    EXPECT_EQ(picker->systemRoute()->accessibleName(), u"Choose an audio device"_s);
    // The menu is never popped up here, so it is filled by hand before its actions are read.
    picker->fillDeviceMenu();
    QMenu *menu = picker->systemRoute()->menu();
    QStringList names;
    QAction *desk = nullptr;
    QAction *headset = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        names.append(action->text() + (action->isChecked() ? u" ✓"_s : QString()));
        // An action carries its device's id as data. Matching by id is needed because names
        // repeat.
        if (action->data().toByteArray() == pageDeskMic.id)
            desk = action;
        // Compared with the output's id, so the headset's microphone entry, which has the same
        // name, is passed over.
        if (action->data().toByteArray() == pageHeadset.id)
            headset = action;
    }
    // Separators were skipped, so the list runs straight from the three inputs into the two
    // outputs. A tick stands once in each part.
    EXPECT_EQ(names,
        (QStringList {u"Built-in Audio"_s, u"Desk Microphone"_s, u"Ann's Buds ✓"_s, u"Built-in Audio"_s,
            u"Ann's Buds ✓"_s})); // the call took the headset by itself
    ASSERT_TRUE(desk && headset);
    // The two choices are not symmetrical. Taking the desk microphone also moves the output from
    // the headset to the Mac speaker, while taking the headset's output afterwards keeps the desk
    // microphone. Swapping the triggers would change both readbacks.
    desk->trigger();
    EXPECT_EQ(text(u"voice.route.readback"_s), u"Desk Microphone · Mac speaker"_s);
    EXPECT_EQ(call().audio().inputDevice(), pageDeskMic.id);
    headset->trigger();
    EXPECT_EQ(text(u"voice.route.readback"_s), u"Desk Microphone · Ann's Buds"_s);
    EXPECT_TRUE(picker->routeButton(Call::Route::Bluetooth)->isChecked());
    EXPECT_EQ(call().audio().outputDevice(), pageHeadset.id);
}

TEST_F(CallPageTest, ATrayRouteOutranksAMenuOutputAndAGoneDeviceChangesNothing)
{
    const Output usbOut {AudioSession::Port::Usb, u"Desk Speakers"_s, "alsa_output.usb-desk"};
    AudioSession::shared().setDevicesForTesting({pageMic}, {pageSpeaker, usbOut});
    open();
    startListening();
    call().chooseOutput(usbOut.id);
    EXPECT_EQ(text(u"voice.route.readback"_s), u"Mac · Desk Speakers"_s);
    EXPECT_EQ(call().audio().outputDevice(), usbOut.id);
    // Ids that are in no list leave the devices and the readback as they were. No notice appears
    // either, unlike a Bluetooth pick in the tray with no headset.
    call().chooseOutput("alsa_output.gone");
    call().chooseInput("alsa_input.gone");
    EXPECT_EQ(text(u"voice.route.readback"_s), u"Mac · Desk Speakers"_s);
    EXPECT_TRUE(call().state().notice.isEmpty());
    // The tray pick replaces the output chosen by id: sound goes from the desk speakers back to
    // pageSpeaker, the first output in the list.
    press(u"voice.route.receiver"_s);
    EXPECT_EQ(text(u"voice.route.readback"_s), u"Mac · Mac speaker"_s);
    EXPECT_EQ(call().audio().outputDevice(), pageSpeaker.id);
}

TEST_F(CallPageTest, TheThresholdIsTheAccountsAndTheSettingsPageShowsTheSameOne)
{
    // The settings page gets its voice controls through this installation, so it has to come
    // before the SettingsView below is built.
    call::install();
    open();
    auto *slider = find<QSlider>(u"voice.interruption.threshold"_s);
    EXPECT_EQ(slider->value(), -33);
    slider->setValue(-40);
    EXPECT_EQ(VoiceTuning::shared().threshold(), -40);
    // The slider's change is stored under the account's own key at once, with no save step.
    EXPECT_EQ(Defaults::value(VoiceTuning::accountKey(u"demo"_s)).toDouble(), -40);
    EXPECT_EQ(text(u"voice.interruption.value"_s), u"-40 dB"_s);

    SettingsView settings;
    settings.resize(720, 1400);
    settings.show();
    auto *controls = settings.findChild<VoiceInterruptionControls *>(u"voice.interruption"_s);
    ASSERT_TRUE(controls);
    // No call feeds the controls on the settings page, so they keep the default reading: inactive,
    // with a level of -80 dB. The threshold is still the account's -40.
    EXPECT_EQ(controls->reading(), VoiceInterruptionControls::Reading {});
    EXPECT_EQ(controls->findChild<QLabel *>(u"voice.interruption.value"_s)->text(), u"-40 dB"_s);
    EXPECT_EQ(
        controls->findChild<QLabel *>(u"voice.interruption.status"_s)->text(), u"Microphone inactive"_s);
    EXPECT_TRUE(controls->findChild<QWidget *>(u"voice.interruption.gauge"_s)
                    ->accessibleDescription()
                    .startsWith(u"-80 dB; threshold -40 dB; applied -40 dB"_s));
    // Set there, seen here: one store.
    QTest::mouseClick(controls->findChild<QAbstractButton *>(u"voice.interruption.reset"_s), Qt::LeftButton);
    // Resetting in the settings window moves the slider on the call page, because both follow
    // VoiceTuning::shared(), and the default of -33 is what the store then holds.
    EXPECT_EQ(slider->value(), -33);
    EXPECT_EQ(Defaults::value(VoiceTuning::accountKey(u"demo"_s)).toDouble(), -33);
}

TEST_F(CallPageTest, AThresholdStoredAsTextFallsBackToTheDefault)
{
    Defaults::set(VoiceTuning::accountKey(u"demo"_s), u"loud"_s);
    open();
    EXPECT_EQ(text(u"voice.interruption.value"_s), u"-33 dB"_s);
    EXPECT_EQ(find<QSlider>(u"voice.interruption.threshold"_s)->value(), -33);
}

TEST_F(CallPageTest, TheSettingsSheetPicksTheLanguageBetweenCallsOnly)
{
    open();
    CallSettingsSheet &settings = sheet();
    EXPECT_EQ(settings.windowModality(), Qt::WindowModal);
    EXPECT_EQ(settings.findChild<QLabel *>(u"voice.settings.voice"_s)->text(), u"Orus"_s);
    auto *label = settings.findChild<QLabel *>(u"voice.language.label"_s);
    EXPECT_EQ(label->text(), u"עברית"_s); // "auto" with the first provider
    // The index used below depends on this menu: fourteen entries with "Follow app language"
    // first. A language added before German would shift at(7).
    EXPECT_EQ(settings.languageMenu()->actions().size(), 14);
    EXPECT_EQ(settings.languageMenu()->actions().first()->text(), u"Follow app language"_s);

    settings.languageMenu()->actions().at(7)->trigger(); // Deutsch
    ASSERT_TRUE(waitUntil([&] { return label->text() == u"Deutsch"_s; }));
    EXPECT_EQ(line().desk().language, u"de"_s);

    startListening();
    const int posted = standin().count(u"webapi/voice-live/preferences"_s);
    // Calls the sheet directly instead of using a menu entry, so the refusal during a call is
    // checked even if the menu would not offer the choice.
    settings.chooseLanguage(u"ru"_s);
    // A read of the test's own, sent after the choice, reaches the service after a post of it.
    run(API::raw(u"webapi/voice-live/journal"_s, "GET", 10));
    EXPECT_EQ(standin().count(u"webapi/voice-live/preferences"_s), posted);
    EXPECT_EQ(label->text(), u"Deutsch"_s);

    QTest::mouseClick(settings.findChild<QAbstractButton *>(u"voice.settings.done"_s), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !m_view->settingsSheet(); }));
    EXPECT_TRUE(live()); // closing the sheet is not leaving the page
}

TEST_F(CallPageTest, TheVolumeSliderSetsTheGainAndFollowsTheService)
{
    open();
    CallSettingsSheet &settings = sheet();
    QSlider *volume = settings.volumeSlider();
    auto *shown = settings.findChild<QLabel *>(u"voice.volume.value"_s);
    EXPECT_EQ(shown->text(), u"100%"_s);
    volume->setValue(300);
    EXPECT_EQ(shown->text(), u"300%"_s);
    // The slider's percent divided by 100 is the gain, so 300 gives 3.0 and 0 gives silence.
    EXPECT_FLOAT_EQ(call().audio().speakerGain(), 3.0F);
    volume->setValue(0);
    EXPECT_EQ(shown->text(), u"0%"_s);
    EXPECT_FLOAT_EQ(call().audio().speakerGain(), 0.0F);
    // The engine holds a rounded level and not the raw slider position: 148 becomes 150.
    volume->setValue(148);
    EXPECT_EQ(call().state().speaker, 150);

    startListening();
    // The service can change the volume too. Its frame moves the slider, the label and the gain
    // together, 250 giving 2.5.
    line().send({{u"type"_s, u"volume"_s}, {u"level"_s, 250}});
    ASSERT_TRUE(waitUntil([&] { return volume->value() == 250; }));
    EXPECT_EQ(shown->text(), u"250%"_s);
    EXPECT_FLOAT_EQ(call().audio().speakerGain(), 2.5F);
}

// The frame is kept as raw text, so a row can hold what a JSON writer would not produce, such as
// NaN.
struct BadVolumeCase
{
    // Used as the suffix of the test's name, where gtest accepts letters, digits and underscores,
    // and must differ between the rows.
    const char *name;
    QString frame;
    // What the slider and the gain must be after the frame. The values 100 and 1.0 mean that the
    // frame changed nothing.
    int slider;
    float gain;
};

class CallPageBadVolume : public CallPageTest, public testing::WithParamInterface<BadVolumeCase>
{
};

TEST_P(CallPageBadVolume, TheSliderStaysInRange)
{
    open();
    CallSettingsSheet &settings = sheet();
    startListening();
    line().sendText(GetParam().frame);
    // An ignored frame gives nothing to wait for, so a resume handle is sent behind it. Frames
    // arrive in order, so once the handle is in the engine the bad frame has been dealt with.
    line().send({{u"type"_s, u"resume_handle"_s}, {u"handle"_s, u"after"_s}});
    ASSERT_TRUE(waitUntil([&] { return call().resumeHandle() == u"after"_s; }));
    EXPECT_EQ(settings.volumeSlider()->value(), GetParam().slider);
    EXPECT_FLOAT_EQ(call().audio().speakerGain(), GetParam().gain);
    EXPECT_TRUE(live());
}

// Numbers out of range are clamped, 1000 to 300 and -5 to 0, while a frame without a usable number
// is ignored. NaN is not valid JSON, so that frame cannot even be parsed. In each row the call
// must stay live.
INSTANTIATE_TEST_SUITE_P(Frames, CallPageBadVolume,
    testing::Values(BadVolumeCase {"tooLoud", uR"({"type":"volume","level":1000})"_s, 300, 3.0F},
        BadVolumeCase {"belowZero", uR"({"type":"volume","level":-5})"_s, 0, 0.0F},
        BadVolumeCase {"notANumber", uR"({"type":"volume","level":NaN})"_s, 100, 1.0F},
        BadVolumeCase {"text", uR"({"type":"volume","level":"loud"})"_s, 100, 1.0F}),
    [](const auto &row) { return std::string(row.param.name); });

struct BadStatusCase
{
    const char *name;
    int status;
    QByteArray body;
    QString note;
};

class CallPageBadStatus : public CallPageTest, public testing::WithParamInterface<BadStatusCase>
{
};

TEST_P(CallPageBadStatus, TheAmberNoteShowsAndThePageStaysResponsive)
{
    // The reply is replaced before open(), because showing the page is what sends the request.
    standin().answer(u"webapi/voice-live/status"_s, GetParam().status, GetParam().body);
    open();
    EXPECT_TRUE(shown(u"voice.unavailable"_s));
    EXPECT_EQ(text(u"voice.unavailable"_s), GetParam().note);
    EXPECT_FALSE(find<QAbstractButton>(u"voice.start"_s)->isEnabled());
    // Muting needs nothing from the service, so it shows that the page still reacts after a bad
    // reply.
    press(u"voice.mute"_s);
    EXPECT_TRUE(call().state().muted);
}

// There are two notes for two kinds of trouble. A failed request says that the check could not be
// made; a reply that arrives without a clear yes counts as a refusal. The last row shows that
// available alone is not enough, enabled must be true as well.
INSTANTIATE_TEST_SUITE_P(Replies, CallPageBadStatus,
    testing::Values(BadStatusCase {"serverError", 500, R"({"detail":"down"})",
                        u"Could not check the connection. Reopen Voice to try again."_s},
        // A key of another kind reads as false or empty.
        BadStatusCase {"notAnObject", 200, "[1,2]", u"Live calling is unavailable for this account."_s},
        BadStatusCase {"wrongKinds", 200, R"({"available":"yes","enabled":1,"reason":7,"quota":[]})",
            u"Live calling is unavailable for this account."_s},
        BadStatusCase {"switchedOff", 200, R"({"available":true,"enabled":false})",
            u"Live calling is unavailable for this account."_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CallPageTest, HebrewLaysThePageRightToLeftButTheGaugeFillsFromTheLeft)
{
    L::setCurrent(L::Language::He);
    // Changing the language does not stand in for this: the direction is set separately and before
    // the page is built. TearDown puts it back to left-to-right.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    open();
    EXPECT_EQ(m_view->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(find<QWidget>(u"voice.interruption.gauge"_s)->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(text(u"voice.status"_s), u"מוכן לשיחה"_s);
    // The readback mixes directions, so it starts with a right-to-left mark (U+200F) and wraps
    // each name in an isolate: U+2066 for the left-to-right "Mac", U+2067 for the Hebrew name,
    // each closed by U+2069. Without them the names and the dot could change places on screen.
    EXPECT_EQ(text(u"voice.route.readback"_s), u"\u200F\u2066Mac\u2069 · \u2067רמקול ה-Mac\u2069"_s);
    startListening();
    EXPECT_EQ(find<QAbstractButton>(u"voice.end"_s)->text(), u"סיום שיחה"_s);
}

TEST_F(CallPageTest, RussianRunsAgainstTheStandIn)
{
    L::setCurrent(L::Language::Ru);
    open();
    EXPECT_EQ(text(u"voice.status"_s), u"Готов к разговору"_s);
    EXPECT_EQ(find<QAbstractButton>(u"voice.start"_s)->text(), u"Начать разговор"_s);
    press(u"voice.start"_s);
    // Literals are used here instead of startListening(), so the Russian words themselves are
    // checked and not just that the page agrees with callStatus().
    ASSERT_TRUE(waitUntil([&] { return text(u"voice.status"_s) == u"Слушаю вас"_s; }));
    EXPECT_EQ(find<QAbstractButton>(u"voice.mute"_s)->text(), u"Микр."_s);
}

class CallPageShots : public CallPageTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(CallPageShots, IdleLiveAndSettings)
{
    // Checked before a page is opened, so an ordinary run reports these tests as skipped and does
    // no work for them.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"callpage"_s, dataFolder() + u"/shots"_s);
    open();
    m_window->resize(420, 1100);
    shots.save(*m_view, u"idle"_s);
    // In place before the start, so the live picture has something heard to show.
    line().setScript(
        {}, {{10, {{u"type"_s, u"user_text"_s}, {u"text"_s, u"Remind me to water the garden"_s}}}});
    press(u"voice.start"_s);
    // Waits for the heard text and not for the status, since the box with that text belongs in the
    // picture.
    ASSERT_TRUE(waitUntil([&] { return !call().state().heard.isEmpty(); }));
    shots.save(*m_view, u"live"_s);
    CallSettingsSheet &settings = sheet();
    shots.save(settings, u"settings"_s);
    // The sheet is window-modal, so it is closed before the page behind it is used again.
    settings.close();
    press(u"voice.end"_s);
    ASSERT_TRUE(waitUntil([&] { return !call().state().phase.live(); }));
    // No microphone: the reason under the headline, no microphone switch.
    AudioSession::shared().setDevicesForTesting({}, {pageSpeaker});
    press(u"voice.start"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"voice.failure"_s); }));
    shots.save(*m_view, u"no-microphone"_s);
}

// The lambda is called on the spot and returns a list: the shared looks plus Russian by day and by
// night.
INSTANTIATE_TEST_SUITE_P(Looks, CallPageShots, testing::ValuesIn([] {
    std::vector<ShotCase> looks = everyLook();
    looks.push_back({"ru_day", L::Language::Ru, false});
    looks.push_back({"ru_night", L::Language::Ru, true});
    return looks;
}()),
    shotName);

} // namespace
