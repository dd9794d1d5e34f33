#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/appearance_host.h"
#include "kit/directed_text.h"
#include "kit/skins.h"
#include "app/session.h"
#include "chat/store/chat_store.h"
#include "chat/store/voice_player.h"
#include "chat/timeline/remote_image_view.h"
#include "chat/timeline/task_thread.h"
#include "chat/timeline/task_thread_row.h"
#include "chat/timeline/task_trigger_sheet.h"
#include "chat/timeline/voice_bar.h"
#include "chat/store/transcript.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace task_trigger_sheet_test_file {

namespace {

// Belongs to task 12, the default number of open(). A test that opens another number does not get
// the answers set for this path.
const QString taskPath = u"webapi/tasks/p-12"_s;

// Dates the message 1700000000 plus a minute for each seq, so seq 3 is 180 seconds past the base.
QJsonObject saidMinutesApart(qint64 seq, const QString &role, const QString &text, QJsonObject more = {})
{
    QJsonObject message {{u"seq"_s, seq}, {u"role"_s, role}, {u"kind"_s, u"text"_s}, {u"text"_s, text},
        {u"created_at"_s, 1700000000.0 + double(seq) * 60}};
    // Inserted last, so a field in `more` replaces a standard one of the same name instead of
    // standing beside it.
    for (auto it = more.begin(); it != more.end(); ++it)
        message.insert(it.key(), it.value());
    return message;
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

class TaskTriggerSheetTest : public StandinTest
{
protected:
    void SetUp() override
    {
        Session::shared();
        StandinTest::SetUp();
        ChatStore::resetForTesting();
        L::setCurrent(L::Language::En);
        signIn();
        m_window.resize(700, 800);
        m_window.show();
    }
    void TearDown() override
    {
        // The sheet is built on the shared store and goes before that store is reset. The pointer
        // is null when a test has already closed the sheet, and nothing is deleted twice.
        if (m_sheet)
            delete m_sheet.data();
        ChatStore::resetForTesting();
        Transcript::settleForTesting();
        // Language, layout direction, skin and appearance belong to the process, so they are put
        // back for whatever test runs next.
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Skins::forgetForTesting();
        Appearance::resetForTesting();
        StandinTest::TearDown();
    }

    // The reference is good until the sheet is closed and its deferred deletion has run; after
    // that, m_sheet is what tells.
    TaskTriggerSheet &open(qint64 number = 12)
    {
        m_sheet = TaskTriggerSheet::open(&m_window, ChatStore::shared(), number);
        return *m_sheet;
    }

    // Waits for the load to end either way, Shown or Unavailable, so callers still have to check
    // which. The pointer is tested on each poll because the sheet may be deleted while events run;
    // a sheet that is gone counts as not settled and ends in false.
    bool settled()
    {
        return waitUntil([&] { return m_sheet && m_sheet->thread().state() != TaskThread::State::Loading; });
    }

    // Null when no descendant has both the name and the type, which the tests use to prove a part
    // absent. The sheet itself must still exist.
    template <typename T = QWidget> T *find(const QString &name) { return m_sheet->findChild<T *>(name); }

    QWidget m_window;
    // A guarded pointer, because the sheet deletes itself on closing and the fixture must notice.
    QPointer<TaskTriggerSheet> m_sheet;
};

TEST_F(TaskTriggerSheetTest, ShowsTheStartingMessageThenTheHistory)
{
    standin().setPage(taskPath,
        json({{u"task"_s, QJsonObject {{u"request"_s, u"Compare the roof quotes"_s}}},
            {u"thread"_s,
                QJsonArray {saidMinutesApart(1, u"user"_s, u"Compare the roof quotes"_s),
                    saidMinutesApart(2, u"assistant"_s, u"On it"_s, {{u"task_no"_s, u"12"_s}}),
                    saidMinutesApart(3, u"assistant"_s, u"North Roofs is the best value"_s,
                        {{u"task_no"_s, u"12"_s}})}}}));
    TaskTriggerSheet &sheet = open();
    EXPECT_EQ(sheet.objectName(), u"chat.trigger.sheet"_s);
    EXPECT_TRUE(sheet.isModal());
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    // Checked before the event loop has had a turn, so the reply cannot have been handled yet.
    EXPECT_TRUE(find(u"task.trigger.loading"_s) != nullptr);
    ASSERT_TRUE(settled());

    auto *started = find<TaskThreadRow>(u"task.trigger.text"_s);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->content().text, u"Compare the roof quotes"_s);
    EXPECT_EQ(started->author(), u"You"_s);
    // Dated by the thread's first message of the user.
    ASSERT_TRUE(started->content().when);
    // The user's message is seq 1, hence 1700000000 + 60.
    EXPECT_EQ(*started->content().when, 1700000060.0);

    auto *heading = find<QLabel>(u"task.trigger.history"_s);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), u"Task history · 2"_s); // the repeated request is left out
    const QList<TaskThreadRow *> rows = sheet.findChildren<TaskThreadRow *>();
    // The starting message is a row of the same type and comes first; rows 1 and 2 are the
    // history.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1]->content().text, u"On it"_s);
    EXPECT_EQ(rows[1]->author(), u"The task"_s);
    EXPECT_EQ(find(u"task.trigger.missing"_s), nullptr);
    EXPECT_EQ(find(u"task.trigger.loading"_s), nullptr);

    auto *close = find<QAbstractButton>(u"task.trigger.close"_s);
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_FALSE(sheet.isVisible());
    // Closing merely schedules the deletion, and a test body does not return to the event loop by
    // itself, so the deferred deletes are delivered by hand. The `sheet` reference must not be
    // used past this point.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_sheet.isNull()); // closing drops the sheet with its thread
}

TEST_F(TaskTriggerSheetTest, AnEmptyThreadShowsNoHistoryHeading)
{
    standin().setPage(taskPath, json({{u"task"_s, QJsonObject {{u"title"_s, u"Book a skip"_s}}}}));
    open();
    ASSERT_TRUE(settled());
    auto *started = find<TaskThreadRow>(u"task.trigger.text"_s);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->content().text, u"Book a skip"_s);
    EXPECT_FALSE(started->content().when);
    // The thread object would still offer a heading that counts 0; the sheet leaves it out when
    // the history is empty.
    EXPECT_EQ(find(u"task.trigger.history"_s), nullptr);
}

// ---- nothing to show

struct MissingCase
{
    const char *name;
    int status;
    QByteArray body;
};

class SheetMissing : public TaskTriggerSheetTest, public testing::WithParamInterface<MissingCase>
{
};

TEST_P(SheetMissing, ShowsTheUnavailableText)
{
    standin().answer(taskPath, GetParam().status, GetParam().body);
    open();
    ASSERT_TRUE(settled());
    auto *missing = find<QLabel>(u"task.trigger.missing"_s);
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->isVisible());
    EXPECT_EQ(missing->text(), u"This task's message is no longer available."_s);
    EXPECT_EQ(find(u"task.trigger.text"_s), nullptr);
    EXPECT_EQ(find(u"task.trigger.loading"_s), nullptr);
}

// Two refused requests and two good replies without a starting text. They reach Unavailable by
// different ways, and the reader sees the same label for all four.
INSTANTIATE_TEST_SUITE_P(Answers, SheetMissing,
    testing::Values(MissingCase {"not_found", 404, R"({"error":"not_found","detail":"No such task."})"},
        MissingCase {"server_error", 500, R"({"detail":"broken"})"},
        MissingCase {"no_task", 200, R"({"thread":[]})"},
        MissingCase {"empty_request_and_title", 200, R"({"task":{"request":"","title":""}})"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(TaskTriggerSheetTest, DemoTaskOpensWithItsRequestAndHistory)
{
    // The demo chat's first task, whose thread the stand-in builds from the chat itself.
    TaskTriggerSheet &sheet = open(180);
    ASSERT_TRUE(settled());
    ASSERT_EQ(sheet.thread().state(), TaskThread::State::Shown);
    auto *heading = find<QLabel>(u"task.trigger.history"_s);
    ASSERT_NE(heading, nullptr);
    // Compared with the sheet's own thread instead of fixed texts and counts, so the demo chat can
    // change without breaking this. The extra row is the starting message.
    EXPECT_EQ(heading->text(), sheet.thread().historyHeading());
    EXPECT_EQ(sheet.findChildren<TaskThreadRow *>().size(), 1 + sheet.thread().history().size());
}

// ---- rows

TEST_F(TaskTriggerSheetTest, RowFetchedByAddressTakesItsFilesFromTheirUrls)
{
    // The photo is listed first but its id sorts after the quote's, so the order checked below
    // cannot come from the list. The ids also differ from the names in the urls, which tells a
    // fetch by url from one by id.
    ChatAttachment photo;
    photo.fileId = u"b-photo"_s;
    photo.name = u"roof.jpg"_s;
    photo.mime = u"image/jpeg"_s;
    photo.url = u"webapi/files/demo-photo-jpg"_s;
    ChatAttachment quote;
    quote.fileId = u"a-quote"_s;
    quote.name = u"quote.pdf"_s;
    quote.mime = u"application/pdf"_s;
    quote.url = u"webapi/files/demo-quote-pdf"_s;
    TaskThreadRow::Content content {u"Here they are [attachment: elsewhere]\n[attachment: b-photo]"_s, true,
        std::nullopt, {photo, quote}, std::nullopt, true};
    // Both markers are cut from the text, also the one whose file is not listed, along with the
    // blank and line break left around them.
    EXPECT_EQ(TaskThreadRow::shownText(content), u"Here they are"_s);

    QWidget host;
    auto *row = new TaskThreadRow(ChatStore::shared(), content, &host);
    host.resize(480, 600);
    row->resize(480, 600);
    host.show();
    // One view per listed file, by ascending id; the marker of an unlisted file makes none.
    ASSERT_EQ(row->files().size(), 2);
    EXPECT_EQ(row->files()[0]->remote().source().fileID, u"a-quote"_s);
    EXPECT_EQ(
        row->files()[0]->remote().source().path, std::optional<QString>(u"webapi/files/demo-quote-pdf"_s));
    EXPECT_EQ(
        row->files()[1]->remote().source().path, std::optional<QString>(u"webapi/files/demo-photo-jpg"_s));
    // The views take these names when their files have arrived: the document becomes a file chip,
    // the photo an image.
    EXPECT_TRUE(waitUntil([&] {
        return row->files()[0]->objectName() == u"chat.file.a-quote"_s
            && row->files()[1]->objectName() == u"chat.image.b-photo"_s;
    }));
    // The photo was fetched once by its url and not a single time by its id.
    EXPECT_EQ(standin().count(u"webapi/files/demo-photo-jpg"_s), 1);
    EXPECT_EQ(standin().count(u"webapi/files/b-photo"_s), 0);
}

TEST_F(TaskTriggerSheetTest, RowListsFilesOnceInIdOrderAndCleansItsText)
{
    ChatAttachment listed;
    listed.fileId = u"f-2"_s;
    // f-2 is both marked in the text and listed, f-1 is just marked. Unlike the row above, whose
    // flags are set, this one makes a source for an unlisted marker. Merging must leave one f-2
    // and sort it after f-1, although the text names it first.
    const TaskThreadRow::Content content {
        u"[attachment: f-2]\n[attachment: f-1] "_s, false, std::nullopt, {listed}, std::nullopt, false};
    QStringList ids;
    for (const RemoteImage::Source &source : TaskThreadRow::sources(content))
        ids.append(source.fileID);
    EXPECT_EQ(ids, (QStringList {u"f-1"_s, u"f-2"_s}));
    // A text made of markers alone shows as nothing, with no line break left behind.
    EXPECT_EQ(TaskThreadRow::shownText(content), QString());
    // Without a marker the text is passed through untouched, its leading, double and trailing
    // blanks included.
    const TaskThreadRow::Content plain {u"  keep  me "_s, false, std::nullopt, {}, std::nullopt, false};
    EXPECT_EQ(TaskThreadRow::shownText(plain), u"  keep  me "_s);
}

// ---- one file as a widget

struct FileCase
{
    const char *name;
    QString fileID;
    QString mime;
    QString shownAs; // the object name once settled
};

class RemoteImageViewStates : public TaskTriggerSheetTest, public testing::WithParamInterface<FileCase>
{
};

TEST_P(RemoteImageViewStates, NamesItsStateAndActs)
{
    const FileCase &row = GetParam();
    QWidget host;
    auto *view = new RemoteImageView(
        ChatStore::shared(), {row.fileID, {}, row.mime, std::nullopt, std::nullopt}, &host);
    host.resize(400, 400);
    view->resize(400, 300);
    host.show();
    // The name is the view's visible state, so waiting for it also waits for the fetch; on a
    // timeout the name it got stuck at is printed.
    ASSERT_TRUE(waitUntil([&] { return view->objectName() == row.shownAs; }))
        << view->objectName().toStdString();
    EXPECT_FALSE(view->accessibleName().isEmpty());
    // The prefix matches the settled document alone: a picture is named chat.image and a failed
    // file chat.file.retry, and neither of those may offer a save button.
    EXPECT_EQ(view->saveButton() != nullptr, row.shownAs.startsWith(u"chat.file.demo"_s));
    if (QAbstractButton *save = view->saveButton()) {
        EXPECT_TRUE(save->isVisible());
        EXPECT_EQ(save->objectName(), u"chat.file.share."_s + row.fileID);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RemoteImageViewStates,
    testing::Values(
        FileCase {"picture", u"demo-photo-jpg"_s, u"image/jpeg"_s, u"chat.image.demo-photo-jpg"_s},
        FileCase {"chip", u"demo-quote-pdf"_s, u"application/pdf"_s, u"chat.file.demo-quote-pdf"_s},
        FileCase {"missing", u"no-such-file"_s, u"application/pdf"_s, u"chat.file.retry.no-such-file"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- an audio file in a task's thread

const QString chime = u"demo-chime-ogg"_s;

struct VoiceCase
{
    const char *name;
    QString fileID;
    QString label;
    QString mime;
    bool control;
};

class RemoteImageViewVoice : public TaskTriggerSheetTest, public testing::WithParamInterface<VoiceCase>
{
};

// A file that can be heard gets the voice control the chat's bubbles give it, under its chip.
TEST_P(RemoteImageViewVoice, AnAudioFileHasTheBubblesVoiceControl)
{
    const VoiceCase &row = GetParam();
    QWidget host;
    auto *view = new RemoteImageView(
        ChatStore::shared(), {row.fileID, row.label, row.mime, 236, std::nullopt}, &host);
    host.resize(400, 300);
    host.show();
    ASSERT_TRUE(waitUntil([&] { return view->remote().state() == RemoteImage::State::File; }));
    // Sized after the file has settled, because the height depends on what the view shows by then.
    // The check that the control lies inside the view rests on this.
    view->resize(400, view->heightForWidth(400)); // as the row's layout gives it
    QAbstractButton *voice = view->voiceButton();
    // Asserted, so that the early return below is taken just by a row that expects no control.
    ASSERT_EQ(voice != nullptr, row.control);
    if (!voice)
        return;
    EXPECT_TRUE(voice->isVisible());
    EXPECT_EQ(voice->objectName(), u"chat.voice.file:"_s + row.fileID);
    EXPECT_EQ(voice->accessibleName(), u"Voice message"_s);
    ASSERT_NE(view->saveButton(), nullptr);
    EXPECT_GE(voice->geometry().top(), view->saveButton()->geometry().bottom()); // under the chip's row
    EXPECT_TRUE(view->rect().contains(voice->geometry()));
}

// Either sign is enough for audio: the first row has the type and a label without an extension,
// the second a name ending in .ogg and no type.
INSTANTIATE_TEST_SUITE_P(Files, RemoteImageViewVoice,
    testing::Values(VoiceCase {"audioByType", chime, u"note"_s, u"audio/ogg"_s, true},
        VoiceCase {"audioByName", chime, u"voice note.ogg"_s, QString(), true},
        VoiceCase {"document", u"demo-quote-pdf"_s, u"quote.pdf"_s, u"application/pdf"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(TaskTriggerSheetTest, AnAudioFileOfTheThreadPlaysInTheChatsPlayerAndShowsItsBar)
{
    VoicePlayer &player = VoicePlayer::shared();
    // The player is shared by the process and could still hold a file from an earlier test, which
    // would change what the view shows.
    player.resetForTesting();
    QWidget host;
    auto *view = new RemoteImageView(
        ChatStore::shared(), {chime, u"voice note.ogg"_s, u"audio/ogg"_s, 236, std::nullopt}, &host);
    host.resize(400, 400);
    host.show();
    ASSERT_TRUE(waitUntil([&] { return view->voiceButton() != nullptr; }));
    // Taken while the control is showing, as the measure for both the taller bar and the return to
    // the control.
    const int before = view->heightForWidth(400);

    view->voiceButton()->click();
    // The player knows a file by "file:" and its id, the bar's message by "attachment:" and the
    // same id; the two prefixes are not interchangeable.
    EXPECT_EQ(player.active(), u"file:"_s + chime);
    // Puts the player straight into Paused for this file, so the bar can be checked without
    // waiting for real playback.
    player.showForTesting(u"file:"_s + chime, ChatStore::shared().scope(), VoicePlayer::Phase::Paused);
    VoiceBar *bar = view->voiceBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->message().voiceFile, u"attachment:"_s + chime);
    EXPECT_EQ(view->voiceButton(), nullptr); // the bar stands in the control's place
    EXPECT_GT(view->heightForWidth(400), before);
    // The bar needs more height than the control did, so the view is sized again before its bounds
    // are checked.
    view->resize(400, view->heightForWidth(400));
    EXPECT_TRUE(view->rect().contains(bar->geometry()));

    // The player lets go: the control comes back.
    player.resetForTesting();
    EXPECT_EQ(view->voiceBar(), nullptr);
    ASSERT_NE(view->voiceButton(), nullptr);
    EXPECT_TRUE(view->voiceButton()->isVisible());
    EXPECT_EQ(view->heightForWidth(400), before);
}

TEST_F(TaskTriggerSheetTest, AnAudioFileInTheThreadsHistoryHasItsVoiceControl)
{
    // Attached to the second message, since the first repeats the request and is left out of the
    // history.
    const QJsonArray files {QJsonObject {{u"file_id"_s, chime}, {u"name"_s, u"voice note.ogg"_s},
        {u"mime"_s, u"audio/ogg"_s}, {u"size"_s, 236}}};
    standin().setPage(taskPath,
        json({{u"task"_s, QJsonObject {{u"request"_s, u"Transcribe the note"_s}}},
            {u"thread"_s,
                QJsonArray {saidMinutesApart(1, u"user"_s, u"Transcribe the note"_s),
                    saidMinutesApart(2, u"user"_s, u"Here it is"_s, {{u"attachments"_s, files}})}}}));
    open();
    ASSERT_TRUE(settled());
    QAbstractButton *voice = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Looked up anew on each poll: the control appears some time after the sheet has settled,
        // because its file is fetched separately from the thread.
        voice = find<QAbstractButton>(u"chat.voice.file:"_s + chime);
        return voice && voice->isVisible();
    }));
    EXPECT_EQ(voice->accessibleName(), u"Voice message"_s);
}

TEST_F(TaskTriggerSheetTest, RemoteImageViewRetriesAfterAFailure)
{
    standin().answer(u"webapi/files/demo-quote-pdf"_s, 500, R"({"detail":"broken"})", "application/json", 1);
    QWidget host;
    auto *view = new RemoteImageView(ChatStore::shared(),
        {u"demo-quote-pdf"_s, u"quote.pdf"_s, u"application/pdf"_s, 671, std::nullopt}, &host);
    host.resize(400, 200);
    host.show();
    ASSERT_TRUE(waitUntil([&] { return view->objectName() == u"chat.file.retry.demo-quote-pdf"_s; }));
    EXPECT_EQ(view->saveButton(), nullptr);
    // The click lands on the view itself, not on a button: in its failed state the view has no
    // save button and acts as the retry control.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(waitUntil([&] { return view->objectName() == u"chat.file.demo-quote-pdf"_s; }));
    EXPECT_NE(view->saveButton(), nullptr);
}

// ---- how it looks

class SheetShots : public TaskTriggerSheetTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(SheetShots, Grab)
{
    // Skipped instead of passed, so an ordinary run reports that no pictures were made.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"trigger-sheet"_s, dataFolder() + u"/shots"_s);
    // One thread with the looks worth seeing together: a repeated request that drops out, an
    // attachment with its marker, and bold text in the answer. The history thus shows seq 2 to 4.
    standin().setPage(taskPath,
        json({{u"task"_s, QJsonObject {{u"request"_s, u"Compare the three roof quotes and pick one"_s}}},
            {u"thread"_s,
                QJsonArray {saidMinutesApart(1, u"user"_s, u"Compare the three roof quotes and pick one"_s),
                    saidMinutesApart(2, u"assistant"_s, u"On it: collecting the three quotes."_s),
                    saidMinutesApart(3, u"user"_s, u"Here is the last one [attachment: demo-quote-pdf]"_s,
                        {{u"attachments"_s,
                            QJsonArray {QJsonObject {{u"file_id"_s, u"demo-quote-pdf"_s},
                                {u"name"_s, u"quote-C.pdf"_s}, {u"mime"_s, u"application/pdf"_s},
                                {u"size"_s, 671}}}}}),
                    saidMinutesApart(
                        4, u"assistant"_s, u"North Roofs is the best value: **£4,200**, two weeks."_s)}}}));
    TaskTriggerSheet &sheet = open();
    // A fixed size keeps the pictures comparable between runs.
    sheet.resize(520, 720);
    ASSERT_TRUE(settled());
    QTest::qWait(370); // the attachment's picture settles
    shots.save(sheet, u"thread"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, SheetShots,
    testing::Values(ShotCase {"en", L::Language::En, false}, ShotCase {"he", L::Language::He, false}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace task_trigger_sheet_test_file
