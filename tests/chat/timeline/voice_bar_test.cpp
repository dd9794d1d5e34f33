/*
 * Tests the strip that plays a message's sound in the chat list, at three levels: the static text
 * and status functions by tables of cases, the bar as a live widget, and pictures of it. One
 * shared player drives the widget tests. Typically a test opens a chat, sets numbers through
 * progress(), puts the player into a phase with showForTesting(), waits for the list to swap the
 * painted control for a VoiceBar, and reads the bar's children. Voice controls are found by names
 * ending in the player's key, such as "seq:42" for a message or "file:" plus an id for an
 * attachment. The player outlives each test, so the fixture resets it before and after.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/appearance_host.h"
#include "kit/skins.h"
#include "app/session.h"
#include "app/shell_hooks.h"
#include "app/surface.h"
#include "chat/timeline/bubble_accessible.h"
#include "chat/timeline/bubble_delegate.h"
#include "chat/timeline/chat_list_model.h"
#include "chat/store/chat_store.h"
#include "chat/chat_view.h"
#include "chat/timeline/scroll_phases.h"
#include "chat/store/transcript.h"
#include "chat/timeline/voice_bar.h"
#include "chat/store/voice_player.h"
#include "support/due_now.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/standin_test.h"
#include "chat/chat_list_fixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace voice_bar_test_file {

namespace {

using Phase = VoicePlayer::Phase;
using Stage = std::optional<std::pair<int, int>>;

// A reference to the one player of the process, not a fresh object: whatever a test leaves in it,
// the next test in the same run would see.
VoicePlayer &player()
{
    return VoicePlayer::shared();
}

// The player back at rest, as every test finds it.
void resetPlayer()
{
    // Playback is ended first, then the message, scope and phase are emptied. The progress has to
    // be cleared by hand below, because showForTesting() takes only a key, a scope and a phase; a
    // duration or stage set by one test would otherwise show up in the next test's bar.
    player().stop();
    player().showForTesting({}, {}, Phase::Idle);
    player().setScrubbing(false);
    VoiceProgress &progress = player().progress();
    progress.setTime(0);
    progress.setDuration(0);
    progress.setStage(std::nullopt);
    progress.setWaiting(false);
}

// Messages 1 to `count` in order, odd numbers from the user and even ones from the assistant, so
// numbered(30) ends with an assistant message whose key is "seq:30". The texts are long enough to
// wrap, which makes a few dozen rows overflow the small views the scrolling tests open.
QList<QJsonObject> numbered(int count)
{
    // A count of zero or less gives an empty list, since the loop starts at 1.
    QList<QJsonObject> messages;
    for (int seq = 1; seq <= count; ++seq)
        messages.append(said(seq, seq % 2 ? u"user"_s : u"assistant"_s,
            u"Message %1 with enough words to take a couple of lines in a narrow chat."_s.arg(seq)));
    return messages;
}

// The audio file the stand-in serves with its demo.
const QString chime = u"demo-chime-ogg"_s;

// A user message whose only content is the audio file. The id appears twice, in the text marker
// and in the attachment entry, and both come from `chime`, so they cannot drift apart. The same
// constant builds the names the tests look up, such as "chat.voice.file:" plus the id.
QJsonObject withChime(qint64 seq)
{
    const QJsonArray files {QJsonObject {{u"file_id"_s, chime}, {u"name"_s, u"voice note.ogg"_s},
        {u"mime"_s, u"audio/ogg"_s}, {u"size"_s, 236}}};
    return said(seq, u"user"_s, u"[attachment: "_s + chime + u"]"_s, {{u"attachments"_s, files}});
}

// ---- what the bar writes

struct StampCase
{
    // Becomes the last part of the test's name. GoogleTest accepts only letters, digits and
    // underscores there, and each name must be unique within its table.
    const char *name;
    double seconds;
    QString text;
};

class VoiceBarStamp : public testing::TestWithParam<StampCase>
{
};

// stamp() is static and depends on its argument alone, so these cases need no player, list or
// widget.
TEST_P(VoiceBarStamp, WholeMinutesAndSeconds)
{
    EXPECT_EQ(VoiceBar::stamp(GetParam().seconds), GetParam().text);
}

// The fraction is dropped, not rounded: 75.9 becomes 75 whole seconds, which is 1 minute and 15
// seconds. Minutes are never carried into hours, so 3600 reads 60:00. Negative, infinite and
// not-a-number input all read 0:00, without a minus sign. The absurdly long case equals
// 16666666666 × 60 + 40 = 1,000,000,000,000 seconds, so the expected text is that of a count held
// at 10^12.
INSTANTIATE_TEST_SUITE_P(VoiceBar, VoiceBarStamp,
    testing::Values(StampCase {"zero", 0, u"0:00"_s}, StampCase {"just_under_a_minute", 59.99, u"0:59"_s},
        StampCase {"a_fraction_is_dropped", 75.9, u"1:15"_s}, StampCase {"ten_minutes", 600, u"10:00"_s},
        StampCase {"an_hour_in_minutes", 3600, u"60:00"_s}, StampCase {"negative", -4.5, u"0:00"_s},
        StampCase {"just_below_zero", -0.001, u"0:00"_s},
        StampCase {"not_a_number", std::numeric_limits<double>::quiet_NaN(), u"0:00"_s},
        StampCase {"infinity", std::numeric_limits<double>::infinity(), u"0:00"_s},
        StampCase {"minus_infinity", -std::numeric_limits<double>::infinity(), u"0:00"_s},
        // Beyond any recording: still digits, never a wrapped-around negative count.
        StampCase {"absurdly_long", 1e300, u"16666666666:40"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// One combination of the three inputs that decide the status line, with the single line it must
// give.
struct StatusCase
{
    const char *name;
    Phase phase;
    bool waiting;
    // The part being made and the number of parts, in that order. An empty optional means no stage
    // at all, which differs from a stage of {0, 0}: the latter still asks for the preparing line.
    Stage stage;
    VoiceBar::Status status;
};

class VoiceBarStatus : public testing::TestWithParam<StatusCase>
{
};

// The order checked is Failed, then Waiting, then Preparing, then None. Each of the "wins over"
// rows turns on two or more conditions at once, so swapping two checks in status() makes one of
// them fail.
TEST_P(VoiceBarStatus, AtMostOneLineInItsOrder)
{
    EXPECT_EQ(VoiceBar::status(GetParam().phase, GetParam().waiting, GetParam().stage), GetParam().status);
}

// Preparing has two separate causes: the Loading phase, or a stage being present in another phase.
// That is why "playing_parts" and "paused_with_no_count" expect it although nothing is loading,
// while plain playing and paused expect no line.
INSTANTIATE_TEST_SUITE_P(VoiceBar, VoiceBarStatus,
    testing::Values(StatusCase {"idle", Phase::Idle, false, std::nullopt, VoiceBar::Status::None},
        StatusCase {"playing", Phase::Playing, false, std::nullopt, VoiceBar::Status::None},
        StatusCase {"paused", Phase::Paused, false, std::nullopt, VoiceBar::Status::None},
        StatusCase {"loading", Phase::Loading, false, std::nullopt, VoiceBar::Status::Preparing},
        StatusCase {"playing_parts", Phase::Playing, false, Stage {{2, 5}}, VoiceBar::Status::Preparing},
        StatusCase {
            "paused_with_no_count", Phase::Paused, false, Stage {{0, 0}}, VoiceBar::Status::Preparing},
        StatusCase {
            "waiting_wins_over_loading", Phase::Loading, true, std::nullopt, VoiceBar::Status::Waiting},
        StatusCase {
            "waiting_wins_over_parts", Phase::Playing, true, Stage {{2, 5}}, VoiceBar::Status::Waiting},
        StatusCase {"failed", Phase::Failed, false, std::nullopt, VoiceBar::Status::Failed},
        StatusCase {"failed_wins_over_waiting", Phase::Failed, true, std::nullopt, VoiceBar::Status::Failed},
        StatusCase {"failed_wins_over_parts", Phase::Failed, false, Stage {{2, 5}}, VoiceBar::Status::Failed},
        StatusCase {"failed_wins_over_both", Phase::Failed, true, Stage {{1, 3}}, VoiceBar::Status::Failed}),
    [](const auto &row) { return std::string(row.param.name); });

struct PreparingCase
{
    const char *name;
    // The outer braces build the optional and the inner ones the pair, so Stage {{2, 5}} is part 2
    // of 5.
    Stage stage;
    QString text;
};

class VoiceBarPreparing : public testing::TestWithParam<PreparingCase>
{
};

TEST_P(VoiceBarPreparing, CountsThePartsOnceTheirNumberIsKnown)
{
    EXPECT_EQ(VoiceBar::statusText(VoiceBar::Status::Preparing, GetParam().stage), GetParam().text);
}

// The total decides whether a count is written, not the current part: {0, 0} gives the bare
// sentence, while {0, 1} already adds 0/1. These are the English texts; the other languages are
// covered by VoiceBarTexts.
INSTANTIATE_TEST_SUITE_P(VoiceBar, VoiceBarPreparing,
    testing::Values(PreparingCase {"no_stage", std::nullopt, u"Preparing the recording…"_s},
        PreparingCase {"none_of_none", Stage {{0, 0}}, u"Preparing the recording…"_s},
        PreparingCase {"second_of_five", Stage {{2, 5}}, u"Preparing the recording… 2/5"_s},
        PreparingCase {"third_of_seven", Stage {{3, 7}}, u"Preparing the recording… 3/7"_s},
        PreparingCase {"none_of_one", Stage {{0, 1}}, u"Preparing the recording… 0/1"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct RateCase
{
    const char *name;
    float rate;
    QString label;
};

class VoiceBarRate : public testing::TestWithParam<RateCase>
{
};

TEST_P(VoiceBarRate, ReadsTheSpeed)
{
    EXPECT_EQ(VoiceBar::rateLabel(GetParam().rate), GetParam().label);
}

// Only 1 and 1.5 have labels of their own here. The row with 1.25 pins the fallback: a rate that
// is neither of the two reads 2×.
INSTANTIATE_TEST_SUITE_P(VoiceBar, VoiceBarRate,
    testing::Values(RateCase {"normal", 1.0F, u"1×"_s}, RateCase {"one_and_a_half", 1.5F, u"1.5×"_s},
        RateCase {"double", 2.0F, u"2×"_s}, RateCase {"any_other_reads_double", 1.25F, u"2×"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the bar and the control in the chat list

class VoiceBarTest : public ChatListTest
{
protected:
    // The base fixture goes first, since the tests' chat, list and store come from it. The player
    // is reset here as well as in TearDown(), so that a test does not depend on what ran before
    // it.
    void SetUp() override
    {
        ChatListTest::SetUp();
        resetPlayer();
        // A picture left on the clipboard would grow the composer by its paste offer.
        QGuiApplication::clipboard()->clear();
    }
    // The view is destroyed before the player is reset, so that no list or bar is left to react to
    // the player going idle. The base fixture is taken down last, after everything built on top of
    // it.
    void TearDown() override
    {
        m_view.reset();
        resetPlayer();
        ChatListTest::TearDown();
    }
    // Shortens the time without scrolling after which the phases count as idle to 10 ms. wheelUp()
    // waits for that state, so a longer time would be added to every test that uses it.
    void shaping(ChatView &view) override { view.phases()->setIdleMs(10); }

    // The row's rectangle in viewport coordinates, so it moves with scrolling: a row above the
    // visible span has a negative bottom, one below it a top at or past the viewport's height.
    QRect rowRect(const QString &id) { return list().visualRect(indexOf(id)); }

    // The bar of `id` shown in the list, once it is there.
    VoiceBar *barOf(const QString &id)
    {
        // Looked up afresh at each poll, because the list creates the bar some time after the
        // player changes. A bar that exists but is still hidden counts as not there, and when the
        // wait runs out the result is null, so callers assert on it before using it.
        VoiceBar *bar = nullptr;
        waitUntil([&] {
            bar = list().viewport()->findChild<VoiceBar *>(u"chat.voice.bar."_s + id);
            return bar && bar->isVisible();
        });
        return bar && bar->isVisible() ? bar : nullptr;
    }

    // Polls until no bar of any message is left, and returns false if the wait runs out. A single
    // look could come too early, before the list has dealt with the player's change.
    bool noBar()
    {
        return waitUntil([&] { return list().viewport()->findChildren<VoiceBar *>().isEmpty(); });
    }

    // The reader turns the wheel up by `notches` and lets go.
    void wheelUp(int notches)
    {
        for (int i = 0; i < notches; ++i) {
            const QPointF at(50, 50);
            // A vertical angle delta of +120 is one notch of an ordinary wheel, turned away from
            // the user, and NoScrollPhase marks it as a mouse wheel rather than a touchpad
            // gesture.
            QWheelEvent event(at, list().viewport()->mapToGlobal(at), QPoint(0, 0), QPoint(0, 120),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(list().viewport(), &event);
        }
        EXPECT_TRUE(waitUntil([&] { return m_view->phases()->phase() == ScrollPhase::Idle; }));
        EXPECT_TRUE(waitForWhatIsDueNow()); // scrolls asked for on the next turn
    }
};

TEST_F(VoiceBarTest, EveryMessageThatCanBeHeardCarriesItsOwnControl)
{
    // One message for each case: plain text, a voice file without text, an error, nothing at all,
    // and an audio attachment. The control's name is "chat.voice." followed by the row's key, so
    // its absence can be checked row by row.
    open({said(1, u"assistant"_s, u"The roof quote is in."_s),
        said(2, u"user"_s, QString(), {{u"voice_file"_s, u"note-2.m4a"_s}}),
        said(3, u"assistant"_s, u"Something broke."_s, {{u"kind"_s, u"error"_s}}),
        said(4, u"assistant"_s, QString()), withChime(5)});

    const std::optional<BubbleDelegate::Control> listen = control(u"seq:1"_s, u"chat.voice.seq:1"_s);
    ASSERT_TRUE(listen.has_value());
    EXPECT_EQ(listen->label, u"Listen"_s);
    EXPECT_EQ(listen->role, QAccessible::Button);
    const std::optional<BubbleDelegate::Control> voiced = control(u"seq:2"_s, u"chat.voice.seq:2"_s);
    ASSERT_TRUE(voiced.has_value());
    EXPECT_EQ(voiced->label, u"Voice message"_s);
    EXPECT_FALSE(control(u"seq:3"_s, u"chat.voice.seq:3"_s).has_value()); // an error is not read out
    EXPECT_FALSE(control(u"seq:4"_s, u"chat.voice.seq:4"_s).has_value()); // nothing to hear

    // An audio file is played by its own control, not by the message's.
    EXPECT_FALSE(control(u"seq:5"_s, u"chat.voice.seq:5"_s).has_value());
    // Asked for through the accessibility tree as well as through control() below, so the
    // attachment's button is checked both as a screen reader finds it and by its place in the row.
    QAccessibleInterface *file = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        file = BubbleAccessible::control(list(), u"seq:5"_s, u"chat.voice.file:"_s + chime);
        return file != nullptr;
    }));
    EXPECT_EQ(file->text(QAccessible::Name), u"Voice message"_s);
    const std::optional<BubbleDelegate::Control> chip = control(u"seq:5"_s, u"chat.file."_s + chime);
    ASSERT_TRUE(chip.has_value());
    const std::optional<BubbleDelegate::Control> under = control(u"seq:5"_s, u"chat.voice.file:"_s + chime);
    ASSERT_TRUE(under.has_value());
    EXPECT_GE(under->rect.top(), chip->rect.bottom()); // under the chip's row, inside the chip
}

TEST_F(VoiceBarTest, TheBarTakesTheControlsPlaceAsALiveWidgetOfTheRowWhileThePlayerServesIt)
{
    open({said(41, u"assistant"_s, u"First answer."_s), said(42, u"assistant"_s, u"Second answer."_s)});
    // Height of the row while it still shows the small button. It is the yardstick for both
    // directions: the row must grow beyond it with the bar and come back to exactly this value at
    // the end.
    const int buttonHeight = rowRect(u"seq:42"_s).height();
    ASSERT_TRUE(control(u"seq:42"_s, u"chat.voice.seq:42"_s).has_value());

    // Puts the player into the state directly, without fetching or playing a sound, so the test
    // controls when each phase begins.
    player().showForTesting(u"seq:42"_s, store().scope(), Phase::Loading);
    VoiceBar *bar = barOf(u"seq:42"_s);
    ASSERT_NE(bar, nullptr);
    // The bar is a persistent editor of the row: a real widget parented to the viewport, while the
    // button is a control of the delegate. The two must not be there together, hence the check
    // that the button is gone.
    EXPECT_EQ(bar->parentWidget(), list().viewport());
    EXPECT_TRUE(list().isPersistentEditorOpen(indexOf(u"seq:42"_s)));
    EXPECT_FALSE(control(u"seq:42"_s, u"chat.voice.seq:42"_s).has_value());
    ASSERT_TRUE(waitUntil([&] { return rowRect(u"seq:42"_s).height() > buttonHeight; }));
    EXPECT_TRUE(rowRect(u"seq:42"_s).contains(bar->geometry()));
    EXPECT_GE(bar->width(), VoiceBar::minimumWidth);
    // A screen reader finds the bar's controls under the row.
    QAccessibleInterface *toggle
        = BubbleAccessible::control(list(), u"seq:42"_s, u"chat.voice.toggle.seq:42"_s);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(QAccessible::Name), u"Preparing"_s);

    // Another message taken up: its row shows the bar, the first turns back into its button.
    player().showForTesting(u"seq:41"_s, store().scope(), Phase::Playing);
    ASSERT_NE(barOf(u"seq:41"_s), nullptr);
    EXPECT_TRUE(
        waitUntil([&] { return !list().viewport()->findChild<VoiceBar *>(u"chat.voice.bar.seq:42"_s); }));
    EXPECT_TRUE(control(u"seq:42"_s, u"chat.voice.seq:42"_s).has_value());
    // The player serves one message at a time, so taking up 41 has to leave exactly one bar in the
    // list, not one for each message that ever played.
    EXPECT_EQ(list().viewport()->findChildren<VoiceBar *>().size(), 1);

    player().showForTesting({}, {}, Phase::Idle);
    EXPECT_TRUE(noBar());
    // Both messages are one short line from the same side, so their rows are equally high when
    // neither has a bar. Comparing them shows that row 41 has shrunk back as well.
    EXPECT_TRUE(waitUntil([&] { return rowRect(u"seq:41"_s).height() == rowRect(u"seq:42"_s).height(); }));
    EXPECT_EQ(rowRect(u"seq:42"_s).height(), buttonHeight);
    EXPECT_TRUE(control(u"seq:41"_s, u"chat.voice.seq:41"_s).has_value());
}

TEST_F(VoiceBarTest, TheSameMessageOfAnotherChatShowsNoBar)
{
    open({said(42, u"assistant"_s, u"An answer."_s)});
    // Message numbers repeat from chat to chat, so "seq:42" alone does not identify a message. The
    // player's scope has to match the list's too, and here only the scope differs.
    ChatScope project;
    project.projectID = 7;
    player().showForTesting(u"seq:42"_s, project, Phase::Playing);
    // A bar that never appears cannot be waited for. Letting the pending work run first gives a
    // wrongly created bar its chance to show up before the list is checked for it.
    ASSERT_TRUE(waitForWhatIsDueNow());
    EXPECT_TRUE(list().viewport()->findChildren<VoiceBar *>().isEmpty());
    EXPECT_TRUE(control(u"seq:42"_s, u"chat.voice.seq:42"_s).has_value());
    // The same message of this chat, told the same way, does show one.
    player().showForTesting(u"seq:42"_s, store().scope(), Phase::Playing);
    EXPECT_NE(barOf(u"seq:42"_s), nullptr);
}

TEST_F(VoiceBarTest, TheMessageThatPlaysNeverRests)
{
    open(numbered(60), {360, 500});
    // The row right after the one with the id "earlier", which makes it the topmost message in the
    // model. With 60 messages in a 500-pixel view it lies far above the visible end, so it is
    // resting before the player takes it up.
    const QString top = m_view->model()->ids().at(m_view->model()->rowOf(u"earlier"_s) + 1);
    ASSERT_TRUE(m_view->delegate()->resting(top)) << top.toStdString();

    player().showForTesting(top, store().scope(), Phase::Playing);
    EXPECT_TRUE(waitUntil([&] { return !m_view->delegate()->resting(top); }));
    EXPECT_NE(barOf(top), nullptr);
    // Scrolling keeps it awake while it plays.
    list().verticalScrollBar()->setValue(list().verticalScrollBar()->maximum() - 1);
    ASSERT_TRUE(waitForWhatIsDueNow());
    EXPECT_FALSE(m_view->delegate()->resting(top));

    // Going idle removes the reason to stay awake, and the scroll after it gives the list an
    // occasion to put the row back to rest.
    player().showForTesting({}, {}, Phase::Idle);
    list().verticalScrollBar()->setValue(list().verticalScrollBar()->maximum());
    EXPECT_TRUE(waitUntil([&] { return m_view->delegate()->resting(top); }));
}

TEST_F(VoiceBarTest, AnAudioAttachmentBecomesTheBarInsideItsChip)
{
    open({said(1, u"assistant"_s, u"Here it is."_s), withChime(2)});
    ASSERT_TRUE(waitUntil([&] { return control(u"seq:2"_s, u"chat.voice.file:"_s + chime).has_value(); }));
    const int before = rowRect(u"seq:2"_s).height();

    // The player's key for an attachment is "file:" plus its id, not the key of the row that holds
    // it. The bar is therefore looked up by the file's key, while the heights and controls are
    // still read from row "seq:2".
    player().showForTesting(u"file:"_s + chime, store().scope(), Phase::Paused);
    VoiceBar *bar = barOf(u"file:"_s + chime);
    ASSERT_NE(bar, nullptr);
    // The bar is handed a message made up for the file: its voice file is "attachment:" plus the
    // id, and its seq is 0 because it stands for no chat message of its own.
    EXPECT_EQ(bar->message().voiceFile, u"attachment:"_s + chime);
    EXPECT_EQ(bar->message().seq, 0);
    EXPECT_TRUE(waitUntil([&] { return rowRect(u"seq:2"_s).height() > before; }));
    EXPECT_FALSE(control(u"seq:2"_s, u"chat.voice.file:"_s + chime).has_value());
    const std::optional<BubbleDelegate::Control> chip = control(u"seq:2"_s, u"chat.file."_s + chime);
    ASSERT_TRUE(chip.has_value());
    EXPECT_GE(bar->geometry().top(), chip->rect.bottom());
    EXPECT_TRUE(rowRect(u"seq:2"_s).contains(bar->geometry()));
    // The message itself has no listen control of its own to show a bar for.
    EXPECT_EQ(list().viewport()->findChildren<VoiceBar *>().size(), 1);
}

TEST_F(VoiceBarTest, AMessageThatStartsPlayingComesIntoViewUnlessTheListFollowsTheEnd)
{
    open(numbered(30), {420, 420});
    QScrollBar *bar = list().verticalScrollBar();
    // The list must overflow and have settled at its end first. With a maximum of 0 the checks
    // below would hold without any scrolling having been decided.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));

    // At the end: it stays there, even for a message far above.
    player().showForTesting(u"seq:12"_s, store().scope(), Phase::Loading);
    // The scroll is asked for on the next turn and glides to where it goes.
    ASSERT_TRUE(waitForWhatIsDueNow());
    // The animation that moves the scroll bar, found by type among the view's direct children.
    // Waiting for it to stop matters: a value read in mid-glide would say nothing about where the
    // list ends up.
    const auto *glide = m_view->findChild<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(glide && glide->targetObject() == bar);
    ASSERT_TRUE(waitUntil([&] { return glide->state() != QAbstractAnimation::Running; }));
    EXPECT_EQ(bar->value(), bar->maximum());
    // Row 12 really is out of sight above, so staying at the end was a choice and not the result
    // of the row being visible anyway.
    EXPECT_LT(rowRect(u"seq:12"_s).bottom(), 0);
    player().showForTesting({}, {}, Phase::Idle);
    ASSERT_TRUE(noBar());

    // Reading further up: the newest message, below the visible span, is brought into view.
    wheelUp(6);
    ASSERT_FALSE(m_view->chatWindow().atEnd());
    ASSERT_GE(rowRect(u"seq:30"_s).top(), list().viewport()->height());
    player().showForTesting(u"seq:30"_s, store().scope(), Phase::Loading);
    // The whole row has to fit between the top and bottom of the viewport, bar included; a row
    // peeking in at the edge does not pass.
    EXPECT_TRUE(waitUntil([&] {
        const QRect row = rowRect(u"seq:30"_s);
        return row.top() >= 0 && row.bottom() < list().viewport()->height();
    }));
}

// ---- the bar itself

TEST_F(VoiceBarTest, TheSliderTheTimeAndTheStatusFollowThePlayer)
{
    open({said(42, u"assistant"_s, u"An answer to hear."_s)});
    player().showForTesting(u"seq:42"_s, store().scope(), Phase::Loading);
    VoiceBar *bar = barOf(u"seq:42"_s);
    ASSERT_NE(bar, nullptr);
    // The three status lines are separate labels that are shown and hidden, so the test keeps
    // pointers to all of them and can check that at most one is visible.
    auto *slider = bar->findChild<QSlider *>(u"chat.voice.slider.seq:42"_s);
    auto *time = bar->findChild<QLabel *>(u"chat.voice.time.seq:42"_s);
    auto *preparing = bar->findChild<QLabel *>(u"chat.voice.preparing.seq:42"_s);
    auto *waiting = bar->findChild<QLabel *>(u"chat.voice.waiting.seq:42"_s);
    auto *failed = bar->findChild<QLabel *>(u"chat.voice.failed.seq:42"_s);
    ASSERT_TRUE(slider && time && preparing && waiting && failed);

    // Loading, nothing known yet: the smallest range, a disabled slider, the preparing line.
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 100); // 0.1 s
    EXPECT_EQ(time->text(), u"0:00 / 0:00"_s);
    EXPECT_TRUE(preparing->isVisible());
    EXPECT_EQ(preparing->text(), u"Preparing the recording…"_s);
    EXPECT_FALSE(waiting->isVisible() || failed->isVisible());

    // The second fetch failed: the waiting line takes the preparing line's place.
    player().progress().setWaiting(true);
    EXPECT_TRUE(waiting->isVisible());
    EXPECT_EQ(waiting->text(), u"Waiting for the connection… it carries on by itself"_s);
    EXPECT_FALSE(preparing->isVisible());

    // Playing the second of five parts.
    player().progress().setWaiting(false);
    // The slider counts in milliseconds: 92 s gives a maximum of 92000 and 7.4 s a value of 7400.
    // The label shows whole seconds, so 7.4 reads 0:07 and 92 reads 1:32. The checks come without
    // a wait, so the bar has to update within these calls.
    player().progress().setDuration(92);
    player().progress().setTime(7.4);
    player().progress().setStage(Stage {{2, 5}});
    player().showForTesting(u"seq:42"_s, store().scope(), Phase::Playing);
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(slider->maximum(), 92000);
    EXPECT_EQ(slider->value(), 7400);
    EXPECT_EQ(time->text(), u"0:07 / 1:32"_s);
    EXPECT_EQ(preparing->text(), u"Preparing the recording… 2/5"_s);
    EXPECT_EQ(bar->findChild<QAbstractButton *>(u"chat.voice.toggle.seq:42"_s)->accessibleName(), u"Pause"_s);

    // Failed: the pink line alone, the slider disabled again.
    player().showForTesting(u"seq:42"_s, store().scope(), Phase::Failed);
    EXPECT_TRUE(failed->isVisible());
    EXPECT_EQ(failed->text(), u"Playback failed. Tap again."_s);
    EXPECT_FALSE(preparing->isVisible() || waiting->isVisible());
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_EQ(bar->findChild<QAbstractButton *>(u"chat.voice.toggle.seq:42"_s)->accessibleName(), u"Retry"_s);

    // Without this the paused bar would still show the preparing line, since a present stage asks
    // for it in the Paused phase too.
    player().progress().setStage(std::nullopt);
    player().showForTesting(u"seq:42"_s, store().scope(), Phase::Paused);
    EXPECT_FALSE(preparing->isVisible() || waiting->isVisible() || failed->isVisible());
}

TEST_F(VoiceBarTest, DraggingTheSliderMovesTheTimeAndHoldsThePlayersTicks)
{
    open({said(42, u"assistant"_s, u"An answer to hear."_s)});
    // The duration comes before the phase, so the bar already knows its range when it appears.
    // With 60 seconds the middle of the slider stands for about 30.
    player().progress().setDuration(60);
    player().showForTesting(u"seq:42"_s, store().scope(), Phase::Paused);
    VoiceBar *bar = barOf(u"seq:42"_s);
    ASSERT_NE(bar, nullptr);
    auto *slider = bar->findChild<QSlider *>(u"chat.voice.slider.seq:42"_s);
    auto *time = bar->findChild<QLabel *>(u"chat.voice.time.seq:42"_s);
    ASSERT_TRUE(slider && time);
    ASSERT_TRUE(slider->isEnabled());

    const QPoint from(8, slider->height() / 2); // the knob at the start
    const QPoint to(slider->width() / 2, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    EXPECT_TRUE(player().scrubbing());
    // A move has no button that caused it, but the left one is held: that pair is what makes the
    // slider treat the event as a drag and not as hovering.
    QMouseEvent move(QEvent::MouseMove, to, slider->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(slider, &move);
    EXPECT_TRUE(player().scrubbing());
    // The knob has a width and the groove has margins, so the middle pixel does not map to exactly
    // 30 seconds; 6 either way allows for different styles.
    EXPECT_NEAR(player().progress().time(), 30, 6);
    // The expected text is built from the player's own time, so the label is compared with where
    // the drag really ended, whatever the tolerance above let through.
    EXPECT_EQ(time->text(), VoiceBar::clock(player().progress().time(), 60));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, to);
    EXPECT_FALSE(player().scrubbing());

    // A wheel turned over the bar scrolls the chat; it does not move the position.
    const int value = slider->value();
    const QPointF at(slider->width() / 2.0, slider->height() / 2.0);
    QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(0, 0), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(slider, &wheel);
    EXPECT_EQ(slider->value(), value);
}

TEST_F(VoiceBarTest, ATapOnTheToggleWhileTheAudioIsFetchedChangesNothing)
{
    open({said(42, u"assistant"_s, u"An answer to hear."_s)});
    player().showForTesting(u"seq:42"_s, store().scope(), Phase::Loading);
    VoiceBar *bar = barOf(u"seq:42"_s);
    ASSERT_NE(bar, nullptr);
    auto *toggle = bar->findChild<QAbstractButton *>(u"chat.voice.toggle.seq:42"_s);
    ASSERT_NE(toggle, nullptr);
    // Two clicks, because a toggle that did react could return to its starting state after an even
    // number only if the first had changed it; the phase must still be Loading and the message
    // still active.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(player().active(), u"seq:42"_s);
    EXPECT_EQ(player().phase(), Phase::Loading);
    // Compares the pointers: the bar must be the same widget as before, not a new one built after
    // the clicks.
    EXPECT_EQ(bar, barOf(u"seq:42"_s));
}

TEST_F(VoiceBarTest, ATapOnListenStartsThePlayerAndTheBarTakesTheButtonsPlace)
{
    open({said(42, u"assistant"_s, u"An answer to hear."_s)});
    // Pressed through the accessibility action, the way a screen reader does it. Unlike most tests
    // here, this one lets the player start for real instead of setting a phase.
    QAccessibleInterface *listen = BubbleAccessible::control(list(), u"seq:42"_s, u"chat.voice.seq:42"_s);
    ASSERT_NE(listen, nullptr);
    listen->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(player().active(), u"seq:42"_s);
    EXPECT_EQ(player().activeScope(), store().scope());
    // How far the fetch has got by now depends on timing, so any phase other than Idle counts as
    // started.
    EXPECT_NE(player().phase(), Phase::Idle);
    EXPECT_NE(barOf(u"seq:42"_s), nullptr);
}

TEST_F(VoiceBarTest, TheToggleFollowsThePhaseAndCloseLetsTheMessageGo)
{
    open({said(42, u"assistant"_s, u"An answer to hear."_s)});
    player().showForTesting(u"seq:42"_s, store().scope(), Phase::Playing);
    VoiceBar *bar = barOf(u"seq:42"_s);
    ASSERT_NE(bar, nullptr);
    auto *toggle = bar->findChild<QAbstractButton *>(u"chat.voice.toggle.seq:42"_s);
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(player().phase(), Phase::Paused);
    EXPECT_EQ(toggle->accessibleName(), u"Play"_s);

    // After a failure the toggle starts the whole playback again.
    player().showForTesting(u"seq:42"_s, store().scope(), Phase::Failed);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(player().active(), u"seq:42"_s);
    // The restarted playback may be in any phase but Failed at this point; what matters is that
    // the same message is still active and is being tried again.
    EXPECT_NE(player().phase(), Phase::Failed);

    // Fetched again rather than reusing the old pointer, since the restart went through the real
    // player and the list may have replaced the widget meanwhile.
    bar = barOf(u"seq:42"_s);
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar->findChild<QAbstractButton *>(u"chat.voice.close.seq:42"_s), Qt::LeftButton);
    EXPECT_TRUE(player().active().isEmpty());
    EXPECT_TRUE(noBar());
    EXPECT_TRUE(control(u"seq:42"_s, u"chat.voice.seq:42"_s).has_value());
}

// The round is 1, 1.5, 2 and back to 1. It also leaves the shared player at normal speed, which
// the next test relies on because resetPlayer() sets no rate itself.
TEST_F(VoiceBarTest, ThreeTapsOnTheSpeedComeBackToNormal)
{
    open({said(42, u"assistant"_s, u"An answer to hear."_s)});
    player().showForTesting(u"seq:42"_s, store().scope(), Phase::Playing);
    VoiceBar *bar = barOf(u"seq:42"_s);
    ASSERT_NE(bar, nullptr);
    auto *rate = bar->findChild<QAbstractButton *>(u"chat.voice.rate.seq:42"_s);
    ASSERT_NE(rate, nullptr);
    QTest::mouseClick(rate, Qt::LeftButton);
    EXPECT_EQ(rate->text(), u"1.5×"_s);
    QTest::mouseClick(rate, Qt::LeftButton);
    EXPECT_EQ(rate->text(), u"2×"_s);
    QTest::mouseClick(rate, Qt::LeftButton);
    EXPECT_EQ(rate->text(), u"1×"_s);
    EXPECT_EQ(player().rate(), 1.0F);
}

struct DirectionCase
{
    const char *name;
    L::Language language;
    Qt::LayoutDirection direction;
};

// WithParamInterface adds only the parameter. The fixture already derives from testing::Test, and
// TestWithParam would bring in that base a second time.
class VoiceBarDirection : public VoiceBarTest, public testing::WithParamInterface<DirectionCase>
{
};

TEST_P(VoiceBarDirection, RunsLeftToRightInEveryLanguage)
{
    // Both settings belong to the whole application, so they are made before the view and the bar
    // exist. The message starts with Hebrew text as well, so the layout is tested against
    // right-to-left content in all three languages.
    L::setCurrent(GetParam().language);
    QGuiApplication::setLayoutDirection(GetParam().direction);
    open({said(42, u"user"_s, u"שלום, read this back to me"_s)});
    // A stage is set so that the preparing line is there to be placed between the time and the
    // speed.
    player().progress().setStage(Stage {{1, 4}});
    player().showForTesting(u"seq:42"_s, store().scope(), Phase::Playing);
    VoiceBar *bar = barOf(u"seq:42"_s);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->layoutDirection(), Qt::LeftToRight);
    // Left edge of a child inside the bar, or -1 if it is missing. Once the toggle is known to be
    // at 0 or more, the chain of strict comparisons also catches a missing back, slider or forward
    // button, because -1 cannot be greater than the one before it.
    const auto x = [&](const QString &prefix) {
        QWidget *child = bar->findChild<QWidget *>(prefix + u"seq:42"_s);
        return child ? child->geometry().left() : -1;
    };
    const int toggle = x(u"chat.voice.toggle."_s);
    const int back = x(u"chat.voice.back."_s);
    const int slider = x(u"chat.voice.slider."_s);
    const int forward = x(u"chat.voice.forward."_s);
    EXPECT_GE(toggle, 0);
    EXPECT_LT(toggle, back);
    EXPECT_LT(back, slider);
    EXPECT_LT(slider, forward);
    // The time at the left of the second row, the speed and close at its right.
    const int time = x(u"chat.voice.time."_s);
    EXPECT_EQ(time, toggle);
    EXPECT_LT(time, x(u"chat.voice.preparing."_s));
    EXPECT_LT(x(u"chat.voice.preparing."_s), x(u"chat.voice.rate."_s));
    EXPECT_LT(x(u"chat.voice.rate."_s), x(u"chat.voice.close."_s));
}

INSTANTIATE_TEST_SUITE_P(VoiceBar, VoiceBarDirection,
    testing::Values(DirectionCase {"english", L::Language::En, Qt::LeftToRight},
        DirectionCase {"hebrew", L::Language::He, Qt::RightToLeft},
        DirectionCase {"russian", L::Language::Ru, Qt::LeftToRight}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- texts

struct TextsCase
{
    // The rows below fill these fields by position, and all the texts are QStrings, so two swapped
    // entries still compile. A new field needs its text at the same place in every language's row.
    const char *name;
    L::Language language;
    QString listen;
    QString voiceMessage;
    QString play;
    QString pause;
    QString retry;
    QString preparingLabel;
    QString back;
    QString forward;
    QString close;
    QString waitingLine;
    QString preparingLine;
    QString failedLine;
};

class VoiceBarTexts : public VoiceBarTest, public testing::WithParamInterface<TextsCase>
{
};

TEST_P(VoiceBarTexts, InTheInterfaceLanguage)
{
    const TextsCase &want = GetParam();
    // The language is chosen before the labels are asked for and the bar is built, so that the
    // texts are made in it from the start.
    L::setCurrent(want.language);
    signIn();
    ChatMessage plain;
    plain.seq = 42;
    plain.text = u"An answer."_s;
    // A copy that differs only in its voice file, so the changes in label, symbol and colour can
    // come from nothing else.
    ChatMessage voiced = plain;
    voiced.voiceFile = u"reply-42.m4a"_s;
    EXPECT_EQ(VoiceControl::label(plain), want.listen);
    EXPECT_EQ(VoiceControl::symbol(plain), u"speaker.wave.2.fill"_s);
    EXPECT_EQ(VoiceControl::tone(plain), Skins::current().dim);
    EXPECT_EQ(VoiceControl::label(voiced), want.voiceMessage);
    EXPECT_EQ(VoiceControl::symbol(voiced), u"play.fill"_s);
    EXPECT_EQ(VoiceControl::tone(voiced), Skins::current().accent);

    player().showForTesting(u"seq:42"_s, store().scope(), Phase::Paused);
    // Built directly, outside any list, and never shown. The bar still follows the player, because
    // its message and store match the key and scope given to showForTesting().
    VoiceBar bar(plain, store());
    const auto named = [&](const QString &prefix) {
        auto *child = bar.findChild<QWidget *>(prefix + u"seq:42"_s);
        // A visible marker instead of an empty string, so a renamed or absent child reads
        // differently in the failure from one without an accessible name.
        return child ? child->accessibleName() : u"(missing)"_s;
    };
    const auto line = [&](const QString &prefix) {
        auto *label = bar.findChild<QLabel *>(prefix + u"seq:42"_s);
        // isVisible() would be false for every label, since the bar itself is never shown.
        // isVisibleTo() asks whether the label would be visible if the bar were. A hidden or
        // missing line gives an empty text, which matches none of the expected ones.
        return label && label->isVisibleTo(&bar) ? label->text() : QString();
    };
    EXPECT_EQ(named(u"chat.voice.toggle."_s), want.play);
    EXPECT_EQ(named(u"chat.voice.back."_s), want.back);
    EXPECT_EQ(named(u"chat.voice.forward."_s), want.forward);
    EXPECT_EQ(named(u"chat.voice.close."_s), want.close);
    player().showForTesting(u"seq:42"_s, store().scope(), Phase::Playing);
    EXPECT_EQ(named(u"chat.voice.toggle."_s), want.pause);
    player().showForTesting(u"seq:42"_s, store().scope(), Phase::Loading);
    EXPECT_EQ(named(u"chat.voice.toggle."_s), want.preparingLabel);
    EXPECT_EQ(line(u"chat.voice.preparing."_s), want.preparingLine);
    // Stays set for the rest of the test, so the failed line at the end must also win over a wait
    // that is still on.
    player().progress().setWaiting(true);
    EXPECT_EQ(line(u"chat.voice.waiting."_s), want.waitingLine);
    player().showForTesting(u"seq:42"_s, store().scope(), Phase::Failed);
    EXPECT_EQ(named(u"chat.voice.toggle."_s), want.retry);
    EXPECT_EQ(line(u"chat.voice.failed."_s), want.failedLine);
}

INSTANTIATE_TEST_SUITE_P(VoiceBar, VoiceBarTexts,
    testing::Values(
        TextsCase {"english", L::Language::En, u"Listen"_s, u"Voice message"_s, u"Play"_s, u"Pause"_s,
            u"Retry"_s, u"Preparing"_s, u"Back ten seconds"_s, u"Forward ten seconds"_s, u"Close"_s,
            u"Waiting for the connection… it carries on by itself"_s, u"Preparing the recording…"_s,
            u"Playback failed. Tap again."_s},
        TextsCase {"hebrew", L::Language::He, u"השמע"_s, u"הודעה קולית"_s, u"נגן"_s, u"השהה"_s, u"נסה שוב"_s,
            u"מכין"_s, u"עשר שניות אחורה"_s, u"עשר שניות קדימה"_s, u"סגור"_s, u"ממתין לחיבור… ימשיך לבד"_s,
            u"מכין את ההקלטה…"_s, u"ההשמעה לא הצליחה. הקש שוב."_s},
        TextsCase {"russian", L::Language::Ru, u"Прослушать"_s, u"Голосовое сообщение"_s, u"Воспроизвести"_s,
            u"Пауза"_s, u"Повторить"_s, u"Готовлю"_s, u"Назад на десять секунд"_s,
            u"Вперёд на десять секунд"_s, u"Закрыть"_s, u"Жду связь… продолжу сам"_s, u"Готовлю запись…"_s,
            u"Не удалось воспроизвести. Нажмите ещё раз."_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- how it looks

class VoiceShots : public VoiceBarTest, public testing::WithParamInterface<ShotCase>
{
protected:
    void SetUp() override
    {
        // Skipping leaves SetUp() at this point, before the base fixture is set up and before
        // `m_shots` has a value.
        SKIP_UNLESS_SHOTS();
        VoiceBarTest::SetUp();
        // Created after the base fixture, whose data folder holds the pictures.
        m_shots.emplace(GetParam(), u"voice"_s, dataFolder() + u"/shots"_s);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown() even after a skip in SetUp(). An empty `m_shots` is the sign
        // that the base was never set up and must not be taken down.
        if (!m_shots)
            return; // skipped before the fixture was set up
        m_shots.reset();
        VoiceBarTest::TearDown();
    }

    void shoot(QWidget &page, const QString &what) { m_shots->save(page, what); }

    // Empty until SetUp() has run through; shoot() dereferences it without checking, so it may be
    // called from a test body only.
    std::optional<Shots> m_shots;
};

TEST_P(VoiceShots, Grab)
{
    const bool hebrew = GetParam().language == L::Language::He;
    open({said(1, u"user"_s, hebrew ? u"מה עם הצעת המחיר לגג?"_s : u"What about the roof quote?"_s),
             said(2, u"assistant"_s,
                 hebrew ? u"הצעת המחיר הגיעה: 18,400 ₪ כולל פירוק הרעפים הישנים ובידוד חדש."_s
                        : u"The quote is in: 18,400 including removing the old tiles and new insulation."_s),
             said(3, u"user"_s, QString(), {{u"voice_file"_s, u"note-3.m4a"_s}}),
             said(4, u"assistant"_s, hebrew ? u"קיבלתי, אבדוק מחר."_s : u"Got it, I will check tomorrow."_s),
             withChime(5)},
        {560, 760});

    // A spoken reply playing its second part while the service makes the rest.
    player().progress().setDuration(21.4);
    player().progress().setTime(7.2);
    player().progress().setStage(Stage {{2, 5}});
    player().showForTesting(u"seq:2"_s, store().scope(), Phase::Playing);
    ASSERT_NE(barOf(u"seq:2"_s), nullptr);
    shoot(*m_view, u"preparing"_s);

    // A voice note whose audio could not be played.
    player().progress().setStage(std::nullopt);
    player().progress().setTime(0);
    player().progress().setDuration(0);
    player().showForTesting(u"seq:3"_s, store().scope(), Phase::Failed);
    ASSERT_NE(barOf(u"seq:3"_s), nullptr);
    shoot(*m_view, u"failed"_s);

    // An audio file: its control under the chip, then its bar inside the chip.
    player().showForTesting({}, {}, Phase::Idle);
    ASSERT_TRUE(waitUntil([&] { return control(u"seq:5"_s, u"chat.voice.file:"_s + chime).has_value(); }));
    shoot(*m_view, u"file"_s);
    player().progress().setDuration(4.8);
    player().progress().setTime(1.3);
    player().showForTesting(u"file:"_s + chime, store().scope(), Phase::Playing);
    ASSERT_NE(barOf(u"file:"_s + chime), nullptr);
    shoot(*m_view, u"file-playing"_s);
}

INSTANTIATE_TEST_SUITE_P(VoiceShots, VoiceShots,
    testing::Values(ShotCase {"en_day", L::Language::En, false}, ShotCase {"he_day", L::Language::He, false},
        ShotCase {"en_night", L::Language::En, true}, ShotCase {"he_night", L::Language::He, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace voice_bar_test_file
