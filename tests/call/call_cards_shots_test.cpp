#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QJsonObject>
#include <QPalette>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "app/session.h"
#include "call/call.h"
#include "call/call_card_sections.h"
#include "call/call_card_source.h"
#include "call/call_console.h"
#include "call/call_view.h"
#include "call/voice_card.h"
#include "call/voice_trace_card.h"
#include "call/voice_tuning.h"
#include "kit/motion.h"
#include "kit/page_stack.h"
#include "kit/skin.h"
#include "kit/skins.h"
#include "platform/audio_session.h"
#include "platform/microphone.h"
#include "platform/pcm_player.h"
#include "standin/call_routes.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace callCardsShots {

class CallCardsShots : public testing::TestWithParam<ShotCase>
{
protected:
    void SetUp() override
    {
        VoiceTuning::shared().resetForTesting();
        AudioSession::shared().resetForTesting();
        // Empty device lists are enough here: the test sets the phase by hand and starts no audio.
        AudioSession::shared().setDevicesForTesting({}, {});
        Capture::setFakeForTesting(&m_microphone);
        PcmPlayer::setFakeForTesting(&m_speaker);
        Motion::setReduced(true); // the pulse stands still for the picture
    }
    void TearDown() override
    {
        PcmPlayer::setFakeForTesting(nullptr);
        Capture::setFakeForTesting(nullptr);
        AudioSession::shared().resetForTesting();
        VoiceTuning::shared().resetForTesting();
        Motion::setReduced(false);
        // Language and direction belong to the process; they go back to English and left to right
        // whatever a look has set, or later tests would inherit them.
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    Capture::Fake m_microphone;
    PcmPlayer::Fake m_speaker;
};

// The scripted call played into the engine as its socket would, and a long conversation after it.
void play(Call &call)
{
    call.traceNote(u"AUDIO"_s, u"Opening live conversation"_s, u"open"_s);
    call.absorb({{u"type"_s, u"ready"_s}});
    // Only each cue's event is used, so the frames land one after another without a wait.
    for (const CallLine::Cue &cue : CallLine::liveScript(0))
        call.absorb(cue.event);
    const QStringList turns {u"And the trains from the airport?"_s,
        u"The metro's red line runs from the airport to the centre every few minutes; a ride takes about "
        u"twenty minutes and costs under two euros."_s,
        u"Great, book me the 94 euro flight."_s,
        u"Done: I've asked a task to book it and will tell you when it's confirmed."_s};
    // Five rounds of four turns make twenty: even ones are the user's, odd ones the agent's, each
    // announced by its own frame before its text.
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < turns.size(); ++i) {
            if (i % 2 == 0) {
                call.absorb({{u"type"_s, u"input_activity"_s}, {u"active"_s, true}});
                call.absorb({{u"type"_s, u"user_text"_s}, {u"text"_s, turns.at(i)}});
            } else {
                call.absorb({{u"type"_s, u"turn_started"_s}});
                call.absorb({{u"type"_s, u"bot_text"_s}, {u"text"_s, turns.at(i)}});
            }
        }
    }
}

TEST_P(CallCardsShots, CardsOfALiveCall)
{
    // Checked before a window is built, so an ordinary run costs next to nothing.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "set QV_SHOTS_DIR to look at the pictures";
    const Shots shots(GetParam(), u"call-cards"_s, QString());
    Call call(ChatScope {});
    // Set by hand because nothing connects. In this phase the voice card shows its choices locked.
    call.setPhaseForTesting({Call::Phase::Kind::Listening, {}});
    // 2754.4 of 3600 seconds is just under 46 minutes, about three quarters of the quota.
    call.updateQuota({{u"remaining_seconds"_s, 2754.4}, {u"included_seconds"_s, 3600}});
    play(call);
    // Call, source and scroll area are destroyed in reverse order, so the cards go before the
    // source they were given, and the source before the call.
    CallCardSource source(&call);

    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    // A bare widget would fill itself with the default window colour; this puts the skin's shell
    // colour behind the cards.
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Skins::current().shell.resolve());
    page->setPalette(palette);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 22, 16, 28);
    column->setSpacing(20);
    column->addWidget(new LightningSection(&source));
    column->addWidget(new VoiceCard(&source));
    column->addWidget(new VoiceTraceCard(&source));
    column->addWidget(new FastResponsesSection(&source));
    column->addWidget(new VoiceTasksSection(&source));
    column->addWidget(new CallConsole(&source));
    // True asks for the owner's view; with false the section has no card to picture.
    column->addWidget(new VoiceMemorySection(&source, true));
    column->addStretch(1);
    QScrollArea area;
    area.setWidgetResizable(true);
    area.setFrameShape(QFrame::NoFrame);
    area.setWidget(page);
    area.resize(460, 900);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    // Lets the layouts settle at the width of 460, since the page's height hint is read next to
    // size the full picture.
    QTest::qWait(50);
    // The whole column in one picture.
    area.resize(460, page->sizeHint().height() + 4);
    QTest::qWait(100);
    shots.save(area, u"live"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, CallCardsShots, testing::ValuesIn(everyLook()), shotName);

// The call page itself during a scripted call, on the shell's voice page.
class CallPageLiveShots : public StandinTest, public testing::WithParamInterface<ShotCase>
{
protected:
    void SetUp() override
    {
        Session::shared(); // as in the app: the session's link comes first, the test's over it
        StandinTest::SetUp();
        signIn(u"demo"_s);
        VoiceTuning::shared().resetForTesting();
        AudioSession::shared().resetForTesting();
        // Unlike the suite above, this one starts a call for real, so a microphone and a speaker
        // are listed.
        AudioSession::shared().setDevicesForTesting(
            {{AudioSession::InputPort::BuiltInMic, u"Built-in Audio"_s, "alsa_input.builtin"}},
            {{AudioSession::Port::Speaker, u"Built-in Audio"_s, "alsa_output.builtin"}});
        Capture::setFakeForTesting(&m_microphone);
        PcmPlayer::setFakeForTesting(&m_speaker);
        Motion::setReduced(true);
    }
    void TearDown() override
    {
        PcmPlayer::setFakeForTesting(nullptr);
        Capture::setFakeForTesting(nullptr);
        AudioSession::shared().resetForTesting();
        VoiceTuning::shared().resetForTesting();
        Motion::setReduced(false);
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        StandinTest::TearDown();
    }

    Capture::Fake m_microphone;
    PcmPlayer::Fake m_speaker;
};

TEST_P(CallPageLiveShots, PageOfALiveCall)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "set QV_SHOTS_DIR to look at the pictures";
    const Shots shots(GetParam(), u"call-page"_s, QString());
    QList<CallLine::Cue> script = CallLine::liveScript(1);
    // Twelve more turns follow the script's own lines, which makes the conversation long enough
    // for the wait for 14 lines below.
    for (int turn = 0; turn < 12; ++turn) {
        script.append({1, {{u"type"_s, u"turn_started"_s}}});
        script.append({1,
            {{u"type"_s, u"bot_text"_s},
                {u"text"_s,
                    u"Part "_s + QString::number(turn + 1)
                        + u" of a long answer: the metro's red line runs from the airport to the "
                          u"centre every few minutes."_s}}});
    }
    // In place before the start button is pressed, as that is what opens the call.
    standin().state<CallLine>().setScript({}, script);
    auto *view = new CallView(ChatScope {});
    PageStack stack(view, CallView::pageTitle(), u"voice"_s);
    stack.resize(460, 900);
    stack.show();
    // The view gets its call and learns that calls are available through the event loop; the click
    // waits for both.
    ASSERT_TRUE(waitUntil([&] { return view->call() && view->call()->state().available; }));
    auto *start = view->findChild<QAbstractButton *>(u"voice.start"_s);
    ASSERT_TRUE(start);
    start->click();
    // The size is tested before last(), which needs an element. Together the conditions mean the
    // cards have filled and the newest answer shows its queries.
    ASSERT_TRUE(waitUntil([&] {
        const Call::State &state = view->call()->state();
        return state.fastAnswers.size() == 4 && !state.fastAnswers.last().queries.isEmpty()
            && state.lines.size() >= 14;
    }));
    auto *page = view->findChild<QScrollArea *>(u"voice.page"_s);
    // The widget inside the scroll area gives the height for the second picture, so both pointers
    // are needed.
    ASSERT_TRUE(page && page->widget());
    QTest::qWait(100);
    // First the page as a window of 460 by 900 shows it, then the window grown to the column's
    // full height with 120 to spare for what lies outside the column.
    shots.save(stack, u"top"_s);
    // The whole column in one picture.
    stack.resize(460, page->widget()->sizeHint().height() + 120);
    QTest::qWait(150);
    shots.save(stack, u"whole"_s);
    // Ends the call while the service and the fakes are still up; TearDown takes them away next.
    view->call()->hangUp();
}

INSTANTIATE_TEST_SUITE_P(Looks, CallPageLiveShots, testing::ValuesIn(everyLook()), shotName);

} // namespace callCardsShots
