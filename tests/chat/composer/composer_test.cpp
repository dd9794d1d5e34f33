/*
 * Drives ComposerBar against the shared ChatStore, with a scripted recorder in place of a
 * microphone and a deliverer that reports Offline, so a sent message stays in the outbox where a
 * test can read it. The Composer fixture sets this up; its tests then make their own bars, act
 * through keys, clicks, the store's draft or direct calls, and check widgets found by object name
 * together with the store's state. Calls that return a task go through run(), while effects that
 * arrive later are awaited with waitUntil(). The store, the language, the clipboard and the
 * recorder maker are shared by the whole process, so SetUp puts them into a known state before a
 * bar exists. The ComposerWords tests need no fixture, since they check static text and number
 * helpers only.
 */
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QMenu>
#include <QUrl>

#include <gtest/gtest.h>

#include "core/app_paths.h"
#include "core/clock.h"
#include "core/lang.h"
#include "core/project_draft.h"
#include "app/session.h"
#include "chat/store/chat_store.h"
#include "chat/composer/composer_bar.h"
#include "app/recorder.h"
#include "chat/store/transcript.h"
#include "platform/first_paint.h"
#include "standin/chat/chat_send.h"
#include "standin/chat/chat_state.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace composer_test_file {

namespace {

// A recorder the test drives: it starts when told to, and stops with the bytes it is given.
class FakeRecorder final : public Recorder
{
public:
    // These are static because the maker builds the recorder out of the test's sight: a test sets
    // the answers and reads the counts without holding the instance. They outlive each test, so
    // the fixture's SetUp has to reset them.
    static inline int starts = 0;
    static inline bool grant = true;
    static inline std::optional<Take> take;
    static inline int cancels = 0;

    QCoro::Task<bool> start() override
    {
        // Counted before the wait, so a second start shows up even while the first is still
        // pending.
        ++starts;
        // The short sleep leaves the start unfinished for a moment. Without it start() would
        // complete inside the call, and a second press could never arrive while the first is being
        // handled.
        co_await Clock::shared().sleep(0.02);
        if (grant)
            setRecording(true);
        co_return grant;
    }
    // The take is copied out, not used up: every later stop returns the same bytes until the test
    // changes them. While it is empty, a stop reports that nothing was kept.
    std::optional<Take> stop() override
    {
        setRecording(false);
        setLevel(0);
        return take;
    }
    void cancel() override
    {
        ++cancels;
        setRecording(false);
        setLevel(0);
    }
    // Lets a test move the level meter from outside, as sound arriving at a real device would.
    void hear(float level) { setLevel(level); }
};

class Composer : public StandinTest
{
protected:
    void SetUp() override
    {
        // The composer asks the session who is signed in; made first, the session installs its
        // own link to the server layer, which the fixture's sign-in then replaces.
        Session::shared();
        StandinTest::SetUp();
        // Drops whatever an earlier test left in the shared store, before anyone signs in.
        ChatStore::resetForTesting();
        L::setCurrent(L::Language::En);
        signIn(u"demo"_s);
        standin().state<ChatState>().clear(u"demo"_s, u"main"_s);
        standin().state<ChatSend>().startRuns = false;
        store().activate();
        // Turns stay queued; what was sent is what the delivery was handed.
        store().setDelivererForTesting([this](ChatOutbox::Turn turn) -> QCoro::Task<ChatStore::Delivery> {
            // The lambda holds `this`, so it must not run once the fixture is gone. TearDown
            // resets the store while the fixture still exists.
            m_sent.append(turn.text);
            co_return ChatStore::Delivery::Offline;
        });
        FakeRecorder::starts = 0;
        FakeRecorder::grant = true;
        FakeRecorder::take.reset();
        FakeRecorder::cancels = 0;
        // The maker must be in place before a test constructs its ComposerBar and starts a
        // recording, because it decides which recorder the bar works with.
        Recorder::setMaker([] { return std::make_unique<FakeRecorder>(); });
        // The clipboard belongs to the application, not the test. An image left there by another
        // test could raise the paste offer in this one.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        // An empty maker means that there is no recorder at all, which is the state
        // WithoutARecorderTheMicrophoneSaysSo sets up on purpose.
        Recorder::setMaker({});
        ChatStore::resetForTesting();
        Transcript::settleForTesting();
        L::setCurrent(L::Language::En);
        StandinTest::TearDown();
    }
    static ChatStore &store() { return ChatStore::shared(); }
    // Joins the queued texts with '|', so one comparison covers both the number of turns and their
    // order: two turns "a" and "b" give "a|b", a single turn gives its bare text.
    static QString queuedTexts()
    {
        QStringList texts;
        for (const ChatOutbox::Turn &turn : store().outbox().turns)
            texts.append(turn.text);
        return texts.join(u'|');
    }
    // A file of `bytes` bytes in the scratch folder (sparse: nothing is written).
    QString fileOf(qint64 bytes, const QString &name)
    {
        const QString path = QDir(AppPaths::scratch()).filePath(name);
        QFile file(path);
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions can only be used in
        // functions that return void. The path is therefore returned even when a step failed.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(bytes));
        return path;
    }
    QStringList m_sent;
};

// ---- words and numbers

TEST(ComposerWords, TheProjectSuggestionListensForWholeWords)
{
    struct Case
    {
        QString text;
        bool suggested;
    };
    // The match ignores case and needs a word boundary on both sides. Punctuation is a boundary,
    // so "(project)" counts, while a letter, digit or underscore is not, so "projector",
    // "project2" and "project_x" do not. The accepted forms are fixed per language: the Hebrew
    // plural counts but its singular does not, and the Russian genitive "проекта" is refused
    // although "проект" and "Проекты" pass.
    const Case cases[] = {{u"add this project"_s, true}, {u"Projects for the roof"_s, true},
        {u"PROJEC"_s, true}, {u"one projec."_s, true}, {u"(project)"_s, true}, {u"פרויקטים חדשים"_s, true},
        {u"новый проект"_s, true}, {u"Проекты"_s, true}, {u"a subproject"_s, false},
        {u"the projector"_s, false}, {u"פרויקט אחד"_s, false}, {u"для проекта"_s, false},
        {u"project_x"_s, false}, {u"project2"_s, false}, {u""_s, false}};
    // The text is streamed into the message so that a failure names the row of the table that
    // caused it.
    for (const Case &c : cases)
        EXPECT_EQ(ComposerBar::mentionsProject(c.text), c.suggested) << c.text.toStdString();
}

TEST(ComposerWords, CompressionAndSizeTexts)
{
    L::setCurrent(L::Language::En);
    // The percentage is cut, not rounded: 45.67 shows as 45. For the same reason 0.999 shows 99
    // below, so 100% appears only when the work is really complete.
    EXPECT_EQ(ComposerBar::compressionText(0.4567), u"Compressing the video before sending 45%"_s);
    EXPECT_EQ(ComposerBar::compressionText(0.999), u"Compressing the video before sending 99%"_s);
    EXPECT_EQ(ComposerBar::compressionText(1.0), u"Compressing the video before sending 100%"_s);
    // A megabyte here is 1024 × 1024 bytes: 150000000 / 1048576 is about 143.05, shown with one
    // decimal as 143.1.
    EXPECT_EQ(ComposerBar::tooLargeText(150000000), u"File too large (143.1 MB). Attach up to 90 MB."_s);
    // One byte above 90 × 1048576 = 94371840. The file is refused even though its size, rounded to
    // one decimal, reads the same as the limit.
    EXPECT_EQ(ComposerBar::tooLargeText(94371841), u"File too large (90.0 MB). Attach up to 90 MB."_s);
    L::setCurrent(L::Language::He);
    EXPECT_EQ(ComposerBar::tooLargeText(150000000), u"הקובץ גדול מדי (143.1 MB). אפשר לצרף עד 90 MB."_s);
    // Russian also translates the unit to МБ, while Hebrew keeps MB. The decimal point stays a
    // point in all three languages.
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(ComposerBar::tooLargeText(150000000),
        u"Файл слишком большой (143.1 МБ). Можно прикрепить до 90 МБ."_s);
    EXPECT_EQ(ComposerBar::compressionText(0.5), u"Сжимаю видео перед отправкой 50%"_s);
    // There is no fixture here to restore the language, and it is shared by the whole process, so
    // the test puts English back itself.
    L::setCurrent(L::Language::En);
}

TEST(ComposerWords, TheProjectRequestCarriesTheTrimmedText)
{
    L::setCurrent(L::Language::En);
    // Spaces and line breaks are trimmed at the two ends only; the break between the two lines of
    // the request has to survive.
    const QString request = ProjectDraft::creationRequest(u"   Build a shed\nwith a door\n"_s);
    EXPECT_TRUE(request.startsWith(u"Add the following request as a new project on the Projects page."_s));
    EXPECT_TRUE(request.endsWith(u"workspace.\n\nRequirements:\nBuild a shed\nwith a door"_s));
    // Blank text still gives a well-formed request, with nothing after the heading. Refusing blank
    // input is not this function's job.
    EXPECT_TRUE(ProjectDraft::creationRequest(u"  \n"_s).endsWith(u"\n\nRequirements:\n"_s));
    L::setCurrent(L::Language::Ru);
    EXPECT_TRUE(ProjectDraft::creationRequest(u"x"_s).endsWith(u"Требования:\nx"_s));
    L::setCurrent(L::Language::He);
    EXPECT_TRUE(ProjectDraft::creationRequest(u"x"_s).endsWith(u"הדרישות:\nx"_s));
    L::setCurrent(L::Language::En);
}

TEST(ComposerWords, TheMeterNeverVanishes)
{
    // The width is level × full width, held between 4 pixels and the full width: 0.5 of 200 gives
    // 100, and a level of 7 is cut to 200. NaN has to end at the minimum too, although it compares
    // false with every bound.
    EXPECT_EQ(RecordingBar::meterWidth(0, 200), 4);
    EXPECT_EQ(RecordingBar::meterWidth(0.5f, 200), 100);
    EXPECT_EQ(RecordingBar::meterWidth(1, 200), 200);
    EXPECT_EQ(RecordingBar::meterWidth(7, 200), 200);
    EXPECT_EQ(RecordingBar::meterWidth(std::nanf(""), 200), 4);
}

// ---- writing and sending

TEST_F(Composer, SendingEmptiesTheFieldAtOnceAndQueuesTheText)
{
    ComposerBar bar(store());
    // isVisible() is true only when the parents are shown as well, so without show() every
    // visibility check below would read false.
    bar.show();
    auto *field = bar.findChild<QPlainTextEdit *>(u"chat.composer"_s);
    auto *send = bar.findChild<QWidget *>(u"chat.send"_s);
    ASSERT_TRUE(field && send);
    EXPECT_FALSE(send->isVisible());
    QTest::keyClicks(field, u"  hello there  "_s);
    // The draft keeps the spaces exactly as typed; trimming happens on sending, as the queued text
    // shows further down.
    EXPECT_EQ(store().draft().text(), u"  hello there  "_s);
    EXPECT_TRUE(send->isVisible());

    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
    // Checked without waiting: the field, the draft and the button must change within the key
    // press itself. Only the outbox is allowed to follow later, hence the waitUntil() for it.
    EXPECT_TRUE(field->toPlainText().isEmpty());
    EXPECT_TRUE(store().draft().text().isEmpty());
    EXPECT_FALSE(send->isVisible());
    ASSERT_TRUE(waitUntil([] { return !store().outbox().turns.isEmpty(); }));
    EXPECT_EQ(queuedTexts(), u"hello there"_s);

    // Blank text: Ctrl+Return does nothing.
    QTest::keyClicks(field, u"   "_s);
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(store().outbox().turns.size(), 1);
}

// One language and the whole tip expected in it. The name becomes part of the test's name, so it
// may hold only letters, digits and underscores.
struct ShortcutCase
{
    const char *name;
    L::Language language;
    QString tip;
};

class SendTip : public Composer, public testing::WithParamInterface<ShortcutCase>
{
};

// The send button's only keyboard way is its shortcut; a pointer user learns it from the tip.
TEST_P(SendTip, TheSendButtonNamesItsShortcut)
{
    // Set before the bar is made, so that its texts are built in this language from the start.
    L::setCurrent(GetParam().language);
    ComposerBar bar(store());
    bar.show();
    auto *send = bar.findChild<QWidget *>(u"chat.send"_s);
    ASSERT_TRUE(send);
    EXPECT_EQ(send->toolTip(), GetParam().tip);
}

INSTANTIATE_TEST_SUITE_P(Languages, SendTip,
    testing::Values(ShortcutCase {"en", L::Language::En, u"Send message (Ctrl+Return)"_s},
        ShortcutCase {"he", L::Language::He, u"שליחת הודעה (Ctrl+Return)"_s},
        ShortcutCase {"ru", L::Language::Ru, u"Отправить сообщение (Ctrl+Return)"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// "+" kept a square frame once its menu had closed: a click must leave the button as it was
// drawn before, while Tab still shows where the focus is.
TEST_F(Composer, AClickOnPlusLeavesNoFrameAndTabStillShowsOne)
{
    ComposerBar bar(store());
    bar.show();
    QApplication::setActiveWindow(&bar);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    auto *attach = bar.findChild<QAbstractButton *>(u"chat.attach"_s);
    auto *menu = bar.findChild<QMenu *>(u"chat.attach.menu"_s);
    ASSERT_TRUE(attach && menu);
    // The reference picture has to be taken before the pointer or the focus reaches the button;
    // the later comparisons are pixel by pixel against it.
    const QImage untouched = attach->grab().toImage();

    QTest::mouseMove(attach, attach->rect().center());
    EXPECT_EQ(attach->grab().toImage(), untouched); // no panel under the pointer
    QTest::mouseClick(attach, Qt::LeftButton, {}, attach->rect().center());
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    EXPECT_EQ(menu->actions().size(), 3);
    menu->close();
    // The pointer is moved off the button first, so the next grab shows what the click left behind
    // and nothing that depends on hovering.
    QTest::mouseMove(&bar, QPoint(bar.width() / 2, 4));
    ASSERT_TRUE(waitUntil([&] { return !menu->isVisible(); }));
    EXPECT_EQ(attach->grab().toImage(), untouched);

    // Closing a popup can leave the window inactive, and a widget in an inactive window does not
    // have the keyboard focus that the rest of the test relies on.
    QApplication::setActiveWindow(&bar);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    auto *field = bar.findChild<QPlainTextEdit *>(u"chat.composer"_s);
    ASSERT_TRUE(field);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Backtab, Qt::ShiftModifier); // the button before the field
    ASSERT_TRUE(attach->hasFocus());
    // The opposite check: focus reached by keyboard must change the picture, otherwise hiding the
    // frame altogether would pass the test.
    EXPECT_NE(attach->grab().toImage(), untouched);
}

// Before the window's first paint the "+" menu is not made yet; a press on "+" makes it on the
// spot, in the language of the moment, and otherwise it is there once the paint has passed.
TEST_F(Composer, PlusMenuIsMadeAfterTheFirstPaintOrWhenPressed)
{
    L::setCurrent(L::Language::He);
    FirstPaint::hold();
    // Two bars under the same hold: one is pressed before the first paint, the other is left alone
    // to get its menu after it.
    ComposerBar pressed(store());
    ComposerBar waiting(store());
    EXPECT_EQ(pressed.findChild<QMenu *>(u"chat.attach.menu"_s), nullptr);
    pressed.openAttachMenu();
    auto *menu = pressed.findChild<QMenu *>(u"chat.attach.menu"_s);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions().at(0)->text(), u"תמונות וסרטונים"_s);
    EXPECT_EQ(menu->layoutDirection(), Qt::RightToLeft);
    menu->close();

    // Gives pending events a chance to run. Without this the next check would hold trivially, as
    // nothing could have made the menu yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(waiting.findChild<QMenu *>(u"chat.attach.menu"_s), nullptr);
    FirstPaint::reached();
    ASSERT_TRUE(waitUntil([&] { return waiting.findChild<QMenu *>(u"chat.attach.menu"_s) != nullptr; }));
    EXPECT_EQ(waiting.findChild<QMenu *>(u"chat.attach.menu"_s)->actions().at(2)->text(), u"קובץ"_s);
}

TEST_F(Composer, AttachmentsBringTheirChipsAndSendAttachmentOnly)
{
    ComposerBar bar(store());
    bar.show();
    auto *field = bar.findChild<QPlainTextEdit *>(u"chat.composer"_s);
    auto *only = bar.findChild<QPushButton *>(u"chat.send.attachment"_s);
    EXPECT_EQ(field->placeholderText(), u"Write a message"_s);
    EXPECT_FALSE(only->isVisible());
    // Attached through the store and not the bar, so the chips and the placeholder must follow the
    // store's own change.
    store().attach(QByteArray("%PDF-1.4"), u"quote.pdf"_s, u"application/pdf"_s);
    EXPECT_EQ(field->placeholderText(), u"Add a message or record"_s);
    EXPECT_TRUE(only->isVisible());
    ASSERT_EQ(bar.findChildren<QWidget *>(u"chat.attachment"_s).size(), 1);
    auto *remove = bar.findChild<QAbstractButton *>(u"chat.attachment.remove"_s);
    EXPECT_EQ(remove->accessibleName(), u"Remove attachment quote.pdf"_s);

    QTest::keyClicks(field, u"with words"_s);
    EXPECT_FALSE(only->isVisible()); // the send button takes over
    // Emptying the draft through the store stands for deleting the words: the attachment is then
    // alone again, and the click sends a turn with one file. Sending also has to clear the store's
    // attachment list.
    store().draft().setText(QString());
    only->click();
    ASSERT_TRUE(waitUntil([] { return !store().outbox().turns.isEmpty(); }));
    EXPECT_EQ(store().outbox().turns.first().files.size(), 1);
    EXPECT_TRUE(store().attachments().isEmpty());
}

TEST_F(Composer, TheReplyChipNamesItsAuthorInOneLineAndCancelsAtOnce)
{
    struct Case
    {
        QString role;
        QString author;
    };
    ComposerBar bar(store());
    bar.resize(400, 200);
    bar.show();
    // "user" reads as "You" and "task" has its own label. "system" shares the assistant's name, so
    // a role without a label of its own never shows its raw key.
    for (const Case &c : {Case {u"task"_s, u"Continue task"_s}, Case {u"user"_s, u"You"_s},
             Case {u"assistant"_s, u"Palivondra"_s}, Case {u"system"_s, u"Palivondra"_s}}) {
        ChatMessage message;
        message.seq = 7;
        message.role = c.role;
        message.text = u"**Bold** and a [link](https://example.com)\nsecond line"_s;
        store().setReplyTo(message);
        EXPECT_EQ(bar.findChild<QLabel *>(u"chat.reply.author"_s)->text(), c.author);
        // The tooltip is read instead of the label's text, so the check does not depend on how
        // much fits into a bar 400 pixels wide. Markdown marks and the link target are dropped,
        // and the line break becomes a space.
        const QString quoted = bar.findChild<QLabel *>(u"chat.reply.text"_s)->toolTip();
        EXPECT_EQ(quoted, u"Bold and a link second line"_s);
    }
    bar.cancelReply();
    EXPECT_FALSE(store().replyTo());
    EXPECT_FALSE(bar.findChild<QWidget *>(u"chat.reply"_s)->isVisible());
}

TEST_F(Composer, TheProjectSuggestionSendsTheRequestAndStaysDismissedWhileTheWordStays)
{
    ComposerBar bar(store());
    bar.show();
    store().draft().setText(u"new project: a garden shed"_s);
    EXPECT_TRUE(bar.projectSuggested());
    bar.dismissProjectSuggestion();
    EXPECT_FALSE(bar.projectSuggested());
    // Editing around the word does not bring the suggestion back. The dismissal ends only when a
    // draft without the word has been seen, which is why the next two drafts first remove the word
    // and then add it again.
    store().draft().setText(u"new project: a garden shed, red"_s);
    EXPECT_FALSE(bar.projectSuggested());
    store().draft().setText(u"a garden shed"_s);
    store().draft().setText(u"a garden shed project"_s);
    EXPECT_TRUE(bar.projectSuggested());

    bar.addAsProject();
    EXPECT_TRUE(store().draft().text().isEmpty());
    ASSERT_TRUE(waitUntil([] { return !store().outbox().turns.isEmpty(); }));
    // What goes out is the full creation request with the draft as its requirements, not the bare
    // draft.
    EXPECT_TRUE(store().outbox().turns.first().text.endsWith(u"Requirements:\na garden shed project"_s));
}

TEST_F(Composer, SlashCommandsFillTheDraftOrSend)
{
    ComposerBar bar(store());
    bar.show();
    store().draft().setText(u"/eff"_s);
    EXPECT_TRUE(bar.menuOpen());
    const Cmd effort = Cmd::groups().first().items.first();
    // The test relies on "effort" being the first command of the first group. This stops it at
    // once when the list is reordered, before options of another command are used.
    ASSERT_EQ(effort.name, u"effort"_s);
    // Picking a command that has options sends nothing: it writes the name and a space, and the
    // menu stays open for the option. Running it with an option sends both as "/effort high" and
    // clears the draft.
    bar.pick(effort);
    EXPECT_EQ(store().draft().text(), u"/effort "_s);
    EXPECT_TRUE(bar.menuOpen());
    bar.run(effort, effort.options.at(3));
    EXPECT_TRUE(store().draft().text().isEmpty());
    EXPECT_FALSE(bar.menuOpen());
    ASSERT_TRUE(waitUntil([] { return !store().outbox().turns.isEmpty(); }));
    EXPECT_EQ(queuedTexts(), u"/effort high"_s);
}

// ---- recording

TEST_F(Composer, TwoQuickPressesStartOneRecordingAndCancelLeavesNothing)
{
    ComposerBar bar(store());
    bar.show();
    store().setSendError(u"an old error"_s);
    // A QCoro task starts running when it is called, so the first press is already waiting inside
    // the fake's start() when the second one comes. Running the tasks one after the other from the
    // beginning would not test the overlap.
    QCoro::Task<> first = bar.toggleRecording();
    QCoro::Task<> second = bar.toggleRecording(); // dropped while the first is handled
    EXPECT_TRUE(bar.handlingRecording());
    EXPECT_FALSE(bar.findChild<QWidget *>(u"chat.record.start"_s)->isEnabled());
    run(std::move(first));
    run(std::move(second));
    EXPECT_EQ(FakeRecorder::starts, 1);
    EXPECT_TRUE(bar.recorder().recording());
    EXPECT_TRUE(store().sendError().isEmpty()); // a start clears an earlier error
    EXPECT_FALSE(bar.findChild<QPlainTextEdit *>(u"chat.composer"_s)->isVisible());
    EXPECT_TRUE(bar.findChild<QWidget *>(u"chat.record.bar"_s)->isVisible());
    EXPECT_TRUE(bar.findChild<QWidget *>(u"chat.record.stop"_s));

    bar.findChild<QAbstractButton *>(u"chat.record.cancel"_s)->click();
    EXPECT_EQ(FakeRecorder::cancels, 1);
    EXPECT_FALSE(bar.recorder().recording());
    // A cancel is the user's choice, so it must leave neither an error nor a queued turn.
    EXPECT_TRUE(store().sendError().isEmpty());
    EXPECT_TRUE(store().outbox().turns.isEmpty());
}

TEST_F(Composer, AStoppedRecordingIsSentOrSaidTooShort)
{
    ComposerBar bar(store());
    bar.show();
    run(bar.toggleRecording());
    run(bar.toggleRecording()); // the recorder kept nothing: 4,000 bytes or fewer
    EXPECT_EQ(store().sendError(), u"That recording was too short."_s);
    EXPECT_TRUE(store().outbox().turns.isEmpty());

    run(bar.toggleRecording());
    // Set between start and stop, because the fake hands over whatever is stored at the moment of
    // the stop. 4001 bytes is the shortest note that the real recorder keeps.
    FakeRecorder::take = Recorder::Take {QByteArray(4001, 'w'), 0.4f};
    run(bar.toggleRecording());
    EXPECT_FALSE(bar.handlingRecording());
    // No wait is needed: the turn has to be queued by the time the task of the second press has
    // finished.
    ASSERT_EQ(store().outbox().turns.size(), 1);
    EXPECT_TRUE(store().outbox().turns.first().voiceNote.has_value());

    FakeRecorder::grant = false;
    run(bar.toggleRecording());
    EXPECT_EQ(store().sendError(), u"No microphone permission."_s);
    EXPECT_FALSE(bar.recorder().recording());
}

TEST_F(Composer, WithoutARecorderTheMicrophoneSaysSo)
{
    // SetUp has already installed the fake, so it is taken out again before the bar is made. The
    // user sees the same message as for a refused permission.
    Recorder::setMaker({});
    ComposerBar bar(store());
    run(bar.toggleRecording());
    EXPECT_EQ(store().sendError(), u"No microphone permission."_s);
}

// ---- intake

TEST_F(Composer, TheSizeGateIsInclusiveAndComesBeforeAnyRead)
{
    ComposerBar bar(store());
    // Exactly 90 × 1048576 bytes, the largest size accepted. This file really is read in full, so
    // the task is given 20 seconds.
    run(bar.stage(fileOf(94371840, u"exact.bin"_s), u"exact.bin"_s, u"application/octet-stream"_s),
        std::chrono::seconds(20));
    EXPECT_TRUE(store().sendError().isEmpty());
    ASSERT_EQ(store().attachments().size(), 1);

    run(bar.stage(fileOf(94371841, u"over.bin"_s), u"over.bin"_s, u"application/octet-stream"_s));
    EXPECT_EQ(store().sendError(), u"File too large (90.0 MB). Attach up to 90 MB."_s);
    EXPECT_EQ(store().attachments().size(), 1);

    // A link to a device is not a file to read.
    const QString device = QDir(AppPaths::scratch()).filePath(u"zero"_s);
    // /dev/zero reports no size but never ends, so the size gate alone would let it through and
    // reading it would not finish. The kind of file must be checked before the content.
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, device));
    run(bar.stage(device, u"zero"_s, u"application/octet-stream"_s));
    EXPECT_EQ(store().sendError(), u"Could not open this file."_s);
    run(bar.stage(QDir(AppPaths::scratch()).filePath(u"missing"_s), u"missing"_s, u"text/plain"_s));
    EXPECT_EQ(store().sendError(), u"Could not open this file."_s);

    // An empty file is a file.
    store().setSendError(QString());
    run(bar.stage(fileOf(0, u"empty.txt"_s), u"empty.txt"_s, u"text/plain"_s));
    EXPECT_TRUE(store().sendError().isEmpty());
    EXPECT_EQ(store().attachments().size(), 2);
}

TEST_F(Composer, PastedTextsJoinTheDraftAndFilesBecomeChipsInOrder)
{
    ComposerBar bar(store());
    store().draft().setText(u"hello"_s);
    auto *data = new QMimeData;
    data->setText(u"world"_s);
    // The clipboard takes ownership of the mime data, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(data);
    run(bar.paste());
    // One space is put between the old draft and the pasted text.
    EXPECT_EQ(store().draft().text(), u"hello world"_s);
    EXPECT_FALSE(bar.importingMedia());

    // Kept outside the scratch folder, so that the check for an empty scratch folder at the end
    // concerns only what the paste itself put there. The inner block closes the file, which
    // flushes it before it is read.
    const QString file = QDir(dataFolder()).filePath(u"notes.txt"_s);
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("some notes");
    }
    auto *files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(file)});
    QGuiApplication::clipboard()->setMimeData(files);
    run(bar.paste());
    ASSERT_EQ(store().attachments().size(), 1);
    EXPECT_EQ(store().attachments().first().name, u"notes.txt"_s);
    EXPECT_TRUE(QFile::exists(file)); // the user's own file stays
    // Nothing of the paste is left in the scratch folder.
    EXPECT_TRUE(QDir(AppPaths::scratch()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(Composer, TheClipboardOfferComesOncePerContent)
{
    ComposerBar bar(store());
    bar.show();
    auto *image = new QMimeData;
    image->setImageData(QImage(8, 8, QImage::Format_RGB32));
    QGuiApplication::clipboard()->setMimeData(image);
    ASSERT_TRUE(waitUntil([&] { return bar.clipboardHasFile(); }));
    EXPECT_TRUE(bar.findChild<QWidget *>(u"chat.paste.offer"_s)->isVisible());
    bar.dismissClipboardOffer();
    EXPECT_FALSE(bar.clipboardHasFile());
    // Reading the same clipboard content again must not undo the dismissal.
    bar.readClipboard(); // the timer, or the app coming back
    EXPECT_FALSE(bar.clipboardHasFile());

    // An image of the same size and format, set anew, counts as new content: the offer goes by the
    // clipboard change and not by what the image looks like.
    auto *again = new QMimeData;
    again->setImageData(QImage(8, 8, QImage::Format_RGB32));
    QGuiApplication::clipboard()->setMimeData(again);
    ASSERT_TRUE(waitUntil([&] { return bar.clipboardHasFile(); }));
    run(bar.paste());
    EXPECT_FALSE(bar.clipboardHasFile());
    EXPECT_EQ(store().attachments().size(), 1);
}

// ---- screenshots, for people to look at

class ComposerShots : public Composer, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(ComposerShots, Grab)
{
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"composer"_s);
    const bool hebrew = GetParam().language == L::Language::He;
    const auto shoot = [&](QWidget &widget, const QString &what) { shots.save(widget, what); };
    {
        ComposerBar bar(store());
        bar.resize(620, 260);
        bar.show();
        ChatMessage message;
        message.seq = 3;
        message.role = u"assistant"_s;
        message.text = hebrew ? u"**הצעת מחיר** מקבלן ב׳: 41,200 ₪ כולל מע״מ"_s
                              : u"**Roofer B** quotes 41,200 with VAT"_s;
        store().setReplyTo(message);
        // A real PNG is encoded in memory, so that the chip has a picture it can decode, unlike
        // the PDF, whose few bytes only need a name and a type.
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(QColor(u"#6b8e23"_s));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "PNG");
        store().attach(png, u"roof.png"_s, u"image/png"_s);
        store().attach(QByteArray("%PDF-1.4"), u"quote-north-roofs.pdf"_s, u"application/pdf"_s);
        store().draft().setText(hebrew ? u"מה דעתך על ההצעה?"_s : u"What do you think of this quote?"_s);
        shoot(bar, u"chips"_s);

        // A lone slash opens the command menu, which needs the taller bar. The bar goes back to
        // its first height for the recording shot.
        store().draft().setText(u"/"_s);
        bar.resize(620, 520);
        shoot(bar, u"slash"_s);

        store().draft().setText(QString());
        store().setReplyTo(std::nullopt);
        run(bar.toggleRecording());
        // The cast holds because SetUp installed a maker that builds nothing but FakeRecorder. The
        // level is set after the start, so the meter is drawn partly filled.
        static_cast<FakeRecorder &>(bar.recorder()).hear(0.6f);
        bar.resize(620, 260);
        shoot(bar, u"recording"_s);
        // Ends the recording before the bar goes out of scope.
        bar.recorder().cancel();
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, ComposerShots,
    testing::Values(ShotCase {"en_day", L::Language::En, false}, ShotCase {"he_day", L::Language::He, false}),
    shotName);

} // namespace

} // namespace composer_test_file
