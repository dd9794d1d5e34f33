#include <QAccessible>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/appearance_host.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "net/session_link.h"
#include "app/session.h"
#include "app/shell_hooks.h"
#include "app/surface.h"
#include "chat/store/attachment_cache.h"
#include "chat/timeline/bubble_accessible.h"
#include "chat/timeline/bubble_delegate.h"
#include "chat/timeline/chat_list_model.h"
#include "chat/timeline/remote_image_look.h"
#include "chat/store/chat_store.h"
#include "chat/chat_view.h"
#include "app/files/image_preview.h"
#include "chat/timeline/task_trigger_sheet.h"
#include "chat/timeline/video_links.h"
#include "chat/store/transcript.h"
#include "support/due_now.h"
#include "support/printers.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/standin_test.h"
#include "support/thread_clock.h"
#include "chat/chat_list_fixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace bubble_view_test_file {

namespace {

class BubbleViewTest : public ChatListTest
{
protected:
    // The time under the bubble: always the row's last control.
    QRect footerOf(const QString &id) { return m_view->delegate()->controls(indexOf(id)).last().rect; }
};

// ---- sides

struct SideCase
{
    // Becomes the last part of the test's name through the generator below, so it must be unique
    // in the suite and hold only letters, digits and underscores.
    const char *name;
    L::Language language;
    // Given beside the language because the test sets the two separately: L::setCurrent for the
    // words, setLayoutDirection for the layout.
    Qt::LayoutDirection direction;
};

class BubbleSides : public BubbleViewTest, public testing::WithParamInterface<SideCase>
{
};

// The expectations are the same for all three languages: the sides belong to the speaker and are
// not mirrored under a right-to-left layout.
TEST_P(BubbleSides, OwnMessagesAtTheRightEdgeTheAgentsAtTheLeft)
{
    L::setCurrent(GetParam().language);
    QGuiApplication::setLayoutDirection(GetParam().direction);
    // The user's text starts with a Hebrew word and goes on in English, so even the left-to-right
    // cases hold a bubble whose text begins right to left. The side must not follow the text.
    open({said(1, u"user"_s, u"שלום, what is on today?"_s), said(2, u"assistant"_s, u"Two meetings."_s)});
    const int middle = list().viewport()->width() / 2;
    // Comparing the left edge puts the whole footer in the right half, not just part of it; the
    // next line does the same for the left half with the right edge.
    EXPECT_GT(footerOf(u"seq:1"_s).left(), middle);
    EXPECT_LT(footerOf(u"seq:2"_s).right(), middle);
}

INSTANTIATE_TEST_SUITE_P(Languages, BubbleSides,
    testing::Values(SideCase {"english", L::Language::En, Qt::LeftToRight},
        SideCase {"hebrew", L::Language::He, Qt::RightToLeft},
        SideCase {"russian", L::Language::Ru, Qt::LeftToRight}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- actions

TEST_F(BubbleViewTest, ContinueTaskSetsTheTaskAsReplyTargetAndSavesIt)
{
    // The task number arrives as the string "12" and ends the control's identifier,
    // chat.answer.continue.12. The attachment marker is there to show that it is left out of the
    // reply target.
    open({said(1, u"user"_s, u"Book it"_s),
        said(2, u"assistant"_s, u"Booked the room. [attachment: f-none]"_s, {{u"task_no"_s, u"12"_s}})});
    QAccessibleInterface *button
        = BubbleAccessible::control(list(), u"seq:2"_s, u"chat.answer.continue.12"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), u"Continue task"_s);
    ASSERT_NE(button->actionInterface(), nullptr);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(store().replyTo().has_value());
    // The expected target is built by the same factory from the text without its marker, "Booked
    // the room.", so both the stored text and the reference to task 12 are compared.
    const ChatMessage target = ChatMessage::taskTarget(12, u"Booked the room."_s);
    EXPECT_EQ(store().replyTo()->text, target.text);
    EXPECT_EQ(store().replyTo()->replyRef, target.replyRef);
}

TEST_F(BubbleViewTest, TheTaskTriggerShowsOnlyBehindItsSettingAndOpensTheSheet)
{
    open({said(2, u"assistant"_s, u"Done."_s, {{u"task_no"_s, u"7"_s}})});
    EXPECT_FALSE(control(u"seq:2"_s, u"chat.answer.trigger.7"_s).has_value());

    Defaults::set(u"qv.exp.taskTrigger"_s, true);
    QAccessibleInterface *button = nullptr;
    // The row laid out again reads the setting afresh.
    const QModelIndex index = indexOf(u"seq:2"_s);
    Q_EMIT m_view->model()->dataChanged(index, index);
    // The new layout need not be there when dataChanged returns, so the lookup is repeated. The
    // lambda leaves the found interface in button for the checks after it.
    ASSERT_TRUE(waitUntil([&] {
        button = BubbleAccessible::control(list(), u"seq:2"_s, u"chat.answer.trigger.7"_s);
        return button != nullptr;
    }));
    EXPECT_EQ(button->text(QAccessible::Name), u"The message that started this task"_s);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_NE(m_view->window()->findChild<TaskTriggerSheet *>(), nullptr);
    Defaults::remove(u"qv.exp.taskTrigger"_s);
}

// The answer's trigger was 32 by 32; it is 44 by 44, the label and the continue button stand in
// the middle of its row, and a press at its far corner opens the sheet.
TEST_F(BubbleViewTest, TheAnswersTriggerIsAFingerWideAndHigh)
{
    // Set before the messages are opened, so the first layout already has the trigger and no
    // dataChanged is needed to bring it up.
    Defaults::set(u"qv.exp.taskTrigger"_s, true);
    // A scope guard: the deleter ignores its argument and removes the setting when the test
    // leaves, also when an ASSERT returns early. The address of m_view serves only as a pointer
    // that is not null, since unique_ptr does not call its deleter for null.
    const std::unique_ptr<void, void (*)(void *)> unset(
        &m_view, [](void *) { Defaults::remove(u"qv.exp.taskTrigger"_s); });
    open({said(2, u"assistant"_s, u"Done."_s, {{u"task_no"_s, u"7"_s}})});
    const std::optional<BubbleDelegate::Control> trigger = control(u"seq:2"_s, u"chat.answer.trigger.7"_s);
    const std::optional<BubbleDelegate::Control> resume = control(u"seq:2"_s, u"chat.answer.continue.7"_s);
    ASSERT_TRUE(trigger && resume);
    EXPECT_EQ(trigger->rect.size(), QSize(44, 44));
    EXPECT_EQ(resume->rect.center().y(), trigger->rect.center().y());
    EXPECT_LT(resume->rect.right(), trigger->rect.left());
    // QRect::bottomRight is the last pixel inside the rectangle, so this presses one pixel in from
    // the corner. In a 44 wide rectangle starting at 0 that is pixel 42; a centred 32 wide target
    // would end at 37 and miss the press.
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, trigger->rect.bottomRight() - QPoint(1, 1));
    EXPECT_NE(m_view->window()->findChild<TaskTriggerSheet *>(), nullptr);
}

TEST_F(BubbleViewTest, AClickOnAPaintedButtonActsOnlyOverTheButton)
{
    open({said(2, u"assistant"_s, u"Done."_s, {{u"task_no"_s, u"7"_s}})});
    const std::optional<BubbleDelegate::Control> button = control(u"seq:2"_s, u"chat.answer.continue.7"_s);
    ASSERT_TRUE(button.has_value());
    // The miss comes first, while no reply target is set; after a hit, the empty target could no
    // longer show that nothing happened. The point lies 30 pixels right of and below the button's
    // corner.
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, button->rect.bottomRight() + QPoint(30, 30));
    EXPECT_FALSE(store().replyTo().has_value());
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, button->rect.center());
    ASSERT_TRUE(store().replyTo().has_value());
    EXPECT_EQ(store().replyTo()->replyRef, u"task:7"_s);
}

TEST_F(BubbleViewTest, CopyLeavesMarkersOutAndReplyKeepsTheWholeMessage)
{
    // One text goes two ways. Copying gives "See the plan", without the bold marks, the marker or
    // the space before it; replying keeps the raw text, marks and marker included.
    const QString text = u"See **the plan** [attachment: f1]"_s;
    open({said(3, u"assistant"_s, text)});
    m_view->delegate()->copy(indexOf(u"seq:3"_s));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"See the plan"_s);
    m_view->delegate()->reply(indexOf(u"seq:3"_s));
    ASSERT_TRUE(store().replyTo().has_value());
    EXPECT_EQ(store().replyTo()->text, text);
}

// ---- the quote over a reply

struct QuoteCase
{
    const char *name;
    // The raw text of the message replied to, passed in as reply_to_text with its marks and line
    // breaks still in it.
    QString quoted;
    QStringList shown; // the quote's lines as drawn; "…" ends a cut one
};

class QuoteLines : public BubbleViewTest, public testing::WithParamInterface<QuoteCase>
{
};

// A reply to an answer with a table showed the table's source ("| Milestone | Date |…|---|")
// run together with the line above it, while the answer itself drew the table.
TEST_P(QuoteLines, TheQuoteShowsTheMessagesFirstLinesWithoutMarks)
{
    open({said(1, u"assistant"_s, u"Hello"_s),
        said(2, u"user"_s, u"Can we move it?"_s, {{u"reply_to_text"_s, GetParam().quoted}})});
    QString drawn;
    // Kept apart from drawn so that a quote with an empty label still counts as found. Only the
    // first static text is taken: the quote stands over the reply, and the reply's own text must
    // not replace it.
    bool found = false;
    for (const BubbleDelegate::Control &each : m_view->delegate()->controls(indexOf(u"seq:2"_s))) {
        if (!found && each.role == QAccessible::StaticText) {
            drawn = each.label;
            found = true;
        }
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(drawn.split(u'\n'), GetParam().shown);
}

// The quote takes at most two lines. A cut is marked on the second one: "One, Two, Three" ends in
// "Two…", while a table after the first line leaves "…" alone on the second. Blank lines at the
// end are not a cut, so "Only this" gets no mark, and a Windows break counts as one break.
INSTANTIATE_TEST_SUITE_P(Quotes, QuoteLines,
    testing::Values(QuoteCase {"one_line", u"Payment **plan**"_s, {u"Payment plan"_s}},
        QuoteCase {"two_lines", u"First line\nSecond line"_s, {u"First line"_s, u"Second line"_s}},
        QuoteCase {"text_then_table",
            u"Payment plan from the contract:\n\n| Milestone | Date |\n|---|---|\n| Deposit | 1 Dec |"_s,
            {u"Payment plan from the contract:"_s, u"…"_s}},
        QuoteCase {"three_lines", u"One\nTwo\nThree"_s, {u"One"_s, u"Two…"_s}},
        QuoteCase {"windows_breaks", u"One\r\nTwo"_s, {u"One"_s, u"Two"_s}},
        QuoteCase {"trailing_blank", u"Only this\n\n"_s, {u"Only this"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

// The painted delivery line only asks; a view that did not carry the retry out would leave the
// turn failed for good.
TEST_F(BubbleViewTest, TheRetryOnAFailedTurnDeliversIt)
{
    open({said(1, u"assistant"_s, u"Hello"_s)});
    standin().answer(u"webapi/chat"_s, 500, R"({"detail":"Not now."})", "application/json", 1);
    run(store().send(u"try me"_s));
    ASSERT_EQ(store().outbox().turns.size(), 1);
    ASSERT_FALSE(store().outbox().turns.first().error.isEmpty());
    const QString row = store().messages().last().id();
    std::optional<BubbleDelegate::Control> retry;
    ASSERT_TRUE(waitUntil([&] {
        for (const BubbleDelegate::Control &candidate : m_view->delegate()->controls(indexOf(row))) {
            // A control without a press action is passed over, so a plain text reading "Retry"
            // would not be taken for the button. The label is compared in English, the language
            // this test runs in.
            if (candidate.press && candidate.label == u"Retry"_s)
                retry = candidate;
        }
        return retry.has_value();
    }));
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, retry->rect.center());
    // A delivered turn leaves the outbox, so its emptiness shows that the press reached the store
    // and the message was sent again.
    EXPECT_TRUE(waitUntil([&] { return store().outbox().turns.isEmpty(); }));
}

struct StatusWidthCase
{
    const char *name;
    L::Language language;
    // Width of the opened chat in pixels; the height is fixed at 600 in the test.
    int width;
};

class PendingLineWidths : public BubbleViewTest, public testing::WithParamInterface<StatusWidthCase>
{
};

// The line under a turn on its way was broken at a narrower width than it was measured at, and
// lost its last word ("Sending… Saved on devic").
TEST_P(PendingLineWidths, TheStatusLineShowsItsWholeText)
{
    L::setCurrent(GetParam().language);
    QGuiApplication::setLayoutDirection(
        GetParam().language == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    open({said(1, u"assistant"_s, u"Hello"_s)}, QSize(GetParam().width, 600));
    standin().delay(u"webapi/chat"_s, 3'600'000, 1); // pending until the checks are done
    // Taken before sending, so that the wait near the end can tell this request from earlier ones
    // to the same path.
    const int sent = standin().count(u"webapi/chat"_s);
    // A QCoro task starts running as soon as it is called, so the turn is on its way while the
    // test goes on. The task is kept, to be finished at the end.
    QCoro::Task<> sending = store().send(u"Book North Roofs for Monday"_s);
    std::optional<BubbleDelegate::Control> status;
    ASSERT_TRUE(waitUntil([&] {
        for (const ChatMessage &message : store().messages()) {
            // The turn being sent is the user's message with sequence number 0; the opening
            // "Hello" has number 1 and belongs to the assistant, so it is skipped on both counts.
            if (message.role != u"user"_s || message.seq != 0)
                continue;
            for (const BubbleDelegate::Control &candidate :
                m_view->delegate()->controls(indexOf(message.id()))) {
                // The resend control shares the chat.pending. prefix but is a button with its own
                // text, so it is excluded to leave the status line.
                if (candidate.identifier.startsWith(u"chat.pending."_s)
                    && !candidate.identifier.startsWith(u"chat.pending.resend."_s))
                    status = candidate;
            }
        }
        return status.has_value();
    }));
    const QFont font = TextStyle::caption();
    // Breaks the label again at the width it was given. Joined with spaces, the lines equal the
    // label only if no letter was lost, and the rectangle must be high enough for them all: two
    // lines at a spacing of 15 need at least 30 pixels.
    const QStringList lines = RemoteImageLook::wordLines(font, status->label, status->rect.width(), 4);
    EXPECT_EQ(lines.join(u' '), status->label);
    EXPECT_GE(status->rect.height(), int(lines.size()) * QFontMetrics(font).lineSpacing());
    // The request must have arrived before it is released, so that the release finds it held. The
    // sending is then run to its end, so that it does not outlast the store it works on.
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/chat"_s) == sent + 1; }));
    standin().releaseHeld();
    run(std::move(sending));
}

INSTANTIATE_TEST_SUITE_P(Widths, PendingLineWidths,
    testing::Values(StatusWidthCase {"en_narrow", L::Language::En, 380},
        StatusWidthCase {"en_wide", L::Language::En, 760},
        StatusWidthCase {"he_narrow", L::Language::He, 380},
        StatusWidthCase {"ru_narrow", L::Language::Ru, 380}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(BubbleViewTest, DraggingOverTheTextSelectsItForCopying)
{
    open({said(3, u"assistant"_s, u"Alpha beta gamma"_s)});
    // Yields an empty rectangle if no text control matches, which the assertion below turns into a
    // failure before any point is computed from it.
    const QRect text = [&] {
        for (const BubbleDelegate::Control &c : m_view->delegate()->controls(indexOf(u"seq:3"_s))) {
            if (c.role == QAccessible::StaticText && c.label == u"Alpha beta gamma"_s)
                return c.rect;
        }
        return QRect();
    }();
    ASSERT_FALSE(text.isEmpty());
    const QPoint from(text.left() + 1, text.center().y());
    const QPoint to(text.right() - 1, text.center().y());
    QTest::mousePress(list().viewport(), Qt::LeftButton, {}, from);
    // A move changes no button, hence NoButton, but the left one is still held and has to be among
    // the pressed buttons for the move to count as a drag. Sending it directly has it handled
    // before the release that follows.
    QMouseEvent move(
        QEvent::MouseMove, to, list().viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(list().viewport(), &move);
    QTest::mouseRelease(list().viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(m_view->delegate()->selectedText(), u"Alpha beta gamma"_s);
    QTest::keyClick(&list(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Alpha beta gamma"_s);
}

// ---- files

TEST_F(BubbleViewTest, AFileAlreadyStoredShowsAtOnceWithoutARequest)
{
    // Signing in comes first because the storage key is made from the current user; a picture
    // stored under another account's key would not be the one the chat looks for.
    signIn();
    const QString account = store().scope().storageKey(SessionLink::shared().currentUser());
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    {
        // The inner block ends the buffer's life, so the PNG bytes are complete before they are
        // stored.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    // The stand-in does not know this id: only the cache can show it.
    ASSERT_TRUE(AttachmentCache::store(png, u"sent.png"_s, u"sent-1"_s, account));
    open({said(4, u"user"_s, u"[attachment: sent-1]"_s)});
    QAccessibleInterface *image = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        image = BubbleAccessible::control(list(), u"seq:4"_s, u"chat.image.sent-1"_s);
        return image != nullptr;
    }));
    EXPECT_EQ(image->text(QAccessible::Name), u"Open image"_s);
}

TEST_F(BubbleViewTest, OutsizedMessagesAreDrawnWithoutStalling)
{
    QString markers;
    // Four kinds of excess are built: 500 file markers in one message, a table of 200 columns, a
    // long file name, and, when opened, a single word of 1,048,576 letters.
    for (int i = 0; i < 500; ++i)
        markers += u"[attachment: m%1] "_s.arg(i);
    QString wide = u"|"_s;
    QString rule = u"|"_s;
    QString cells = u"|"_s;
    for (int column = 0; column < 200; ++column) {
        wide += u" c%1 |"_s.arg(column);
        rule += u"---|"_s;
        cells += u" %1 |"_s.arg(column);
    }
    // A name of 300 characters with direction overrides in it.
    const QString name = QString(150, u'n') + QChar(0x202E) + QString(149, u'x');
    // The 90 MB are only the size the message states; no such file is made.
    QJsonArray files {QJsonObject {{u"file_id"_s, u"long-name"_s}, {u"name"_s, name},
        {u"mime"_s, u"application/pdf"_s}, {u"size"_s, 90 * 1024 * 1024}}};
    // Started after the texts are built, so the limit covers the opening, layout and painting and
    // not the preparation.
    const ThreadClock clock;
    open({said(1, u"assistant"_s, QString(1 << 20, u'a')), said(2, u"assistant"_s, markers),
        said(3, u"assistant"_s, wide + u"\n"_s + rule + u"\n"_s + cells),
        said(4, u"assistant"_s, u"A file"_s, {{u"attachments"_s, files}})});
    // The chat opens at its end; going to the top brings the message with the million letters into
    // the part that grab paints.
    list().verticalScrollBar()->setValue(0);
    const QImage shot = m_view->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // The 500 files alone would give exactly 500 controls; the time under the bubble adds at least
    // one more.
    EXPECT_EQ(m_view->delegate()->controls(indexOf(u"seq:2"_s)).size() > 500, true); // a control per file
    EXPECT_LT(clock.elapsed(), 15000);
}

// ---- redraws and resting rows

TEST_F(BubbleViewTest, ARowIsRedrawnOnlyWhenItsValueChanges)
{
    const QString page = u"webapi/messages"_s;
    // Created before the messages are opened, so that it also sees the replies to the first
    // fetches.
    const RepliesReceived replies;
    open({said(1, u"user"_s, u"one"_s), said(2, u"assistant"_s, u"two"_s)});
    // The store fetches the page again as it settles, and a page fetched again is decoded afresh:
    // its rows are new values. Later fetches wait until the check is done; those answered already
    // are handed on first.
    const int answered = standin().count(page);
    standin().delay(page, 3'600'000);
    ASSERT_TRUE(replies.waitFor(page, answered));
    ASSERT_TRUE(waitForWhatIsDueNow());
    // Attached only after the earlier replies have been worked through, so changes from the
    // opening are not counted. The second wait below lets a signal caused by setUnread arrive;
    // without it a count of 0 would prove nothing.
    QSignalSpy changed(m_view->model(), &QAbstractItemModel::dataChanged);
    store().setUnread(3); // a change of the store that no row shows
    ASSERT_TRUE(waitForWhatIsDueNow());
    EXPECT_EQ(changed.size(), 0);
    // The delay is lifted before the held requests are let go, so that fetches sent from then on
    // are not held again.
    standin().clearScripts();
    standin().releaseHeld();
}

TEST_F(BubbleViewTest, FarRowsRestAtTheirHeightAndComeBackNear)
{
    QList<QJsonObject> messages;
    for (int seq = 1; seq <= 60; ++seq)
        messages.append(said(seq, seq % 2 ? u"user"_s : u"assistant"_s,
            u"Message %1 with enough words to take a couple of lines in a narrow chat."_s.arg(seq)));
    // Never resting, whatever its distance: a message with a file.
    messages[1] = said(2, u"assistant"_s, u"[attachment: kept-file]"_s);
    open(messages, {360, 500});
    QScrollBar *bar = list().verticalScrollBar();
    const int range = bar->maximum();
    // More than 2000 pixels of scrolling is over four times the 500 pixel height of the view,
    // which leaves the first messages far from the visible end.
    ASSERT_GT(range, 2000);
    ASSERT_EQ(bar->value(), range); // opened at the end
    // The first row after the one called "earlier", the farthest message row from the end where
    // the chat opened.
    const QString top = m_view->model()->ids().at(m_view->model()->rowOf(u"earlier"_s) + 1);
    EXPECT_TRUE(m_view->delegate()->resting(top)) << top.toStdString();
    EXPECT_FALSE(m_view->delegate()->resting(u"seq:2"_s));
    EXPECT_EQ(bar->maximum(), range); // resting rows keep their height

    // Coming near wakes the row. The range must still be the same afterwards, or the content would
    // jump under the reader while scrolling.
    bar->setValue(0);
    EXPECT_TRUE(waitUntil([&] { return !m_view->delegate()->resting(top); }));
    EXPECT_EQ(bar->maximum(), range);
}

// ---- how it looks

class BubbleShots : public BubbleViewTest, public testing::WithParamInterface<ShotCase>
{
protected:
    void SetUp() override
    {
        // Skipping leaves SetUp before the base fixture is prepared. GoogleTest still calls
        // TearDown, which recognises this case by the empty m_shots.
        SKIP_UNLESS_SHOTS();
        BubbleViewTest::SetUp();
        m_shots.emplace(GetParam(), u"bubbles"_s, dataFolder() + u"/shots"_s);
        // Video thumbnails come from the stand-in, as every address of a test does.
        Defaults::set(VideoLinks::thumbnailKey.toString(), standin().base().toString());
    }
    void TearDown() override
    {
        if (!m_shots)
            return; // skipped before the fixture was set up
        // Undone in the reverse order of SetUp, with the base fixture last.
        Defaults::remove(VideoLinks::thumbnailKey.toString());
        m_shots.reset();
        BubbleViewTest::TearDown();
    }

    void shoot(QWidget &page, const QString &what) { m_shots->save(page, what); }

    // Empty until SetUp has got past the skip, so it also tells TearDown whether there is anything
    // to take down.
    std::optional<Shots> m_shots;
};

// Takes three pictures in a row: the demo chat, a refused turn above one still uploading, and the
// image preview. The later steps build on the state the earlier ones leave in the store.
TEST_P(BubbleShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    signIn(); // the demo chat, which ends with a message of every kind
    ChatView page(store());
    page.resize(760, 3000); // tall enough for the last cycle of the demo
    page.show();
    run(store().open());
    // Files, previews and thumbnails arrive from the stand-in.
    QTest::qWait(1500);
    shoot(page, u"demo"_s);
    page.resize(760, 900);

    // A turn the service refused, then one whose files are still on their way.
    standin().answer(u"webapi/chat"_s, 422, R"({"ok":false,"error":"The message could not be processed"})",
        "application/json", 1);
    run(store().send(u"Please summarise the roof quotes"_s));
    // The first file is held on its way until the pictures are taken; the files go one at a time.
    standin().delay(u"webapi/upload"_s, 3'600'000, 1);
    const int uploads = standin().count(u"webapi/upload"_s);
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(0x3b, 0x82, 0xf6));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    store().attach(png, u"plan.png"_s, u"image/png"_s);
    // The content is 96 KiB of one repeated letter; the name and the type alone make it a PDF for
    // the chat.
    store().attach(QByteArray(96 * 1024, 'r'), u"quote-B.pdf"_s, u"application/pdf"_s);
    QCoro::Task<> sending = store().send(u"Here are the plan and the quote"_s);
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/upload"_s) > uploads; }));
    ASSERT_TRUE(waitForWhatIsDueNow());
    shoot(page, u"pending"_s);

    const QString account = store().scope().storageKey(SessionLink::shared().currentUser());
    // Stores the same picture under an id of its own, so the preview opens from a file at hand
    // while the upload is still held.
    const std::optional<QString> stored = AttachmentCache::store(png, u"plan.png"_s, u"shot-plan"_s, account);
    ASSERT_TRUE(stored);
    ChatImagePreview *preview = ChatImagePreview::present(&page, *stored);
    ASSERT_NE(preview, nullptr);
    shoot(page, u"preview"_s);
    preview->close();
    standin().releaseHeld();
    // The held turn is finished while page and the store still exist, since the coroutine goes on
    // using the store.
    run(std::move(sending));
}

INSTANTIATE_TEST_SUITE_P(Looks, BubbleShots,
    testing::Values(ShotCase {"en_day", L::Language::En, false}, ShotCase {"he_day", L::Language::He, false},
        ShotCase {"en_night", L::Language::En, true}, ShotCase {"he_night", L::Language::He, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace bubble_view_test_file
