#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <functional>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/app_paths.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "platform/first_paint.h"
#include "chat/store/chat_outbox.h"
#include "chat/store/chat_store.h"
#include "chat/store/transcript.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

// A long transcript on the device: its newest messages are on screen before the first paint,
// the rest joins from a worker, and the cursor moves only once the whole file is in.
namespace transcript_tail_test_file {

namespace {

// One message as the transcript holds it, with `size` characters of text.
QByteArray messageJson(qint64 seq, qsizetype size = 40)
{
    QByteArray text = "message " + QByteArray::number(seq) + ' ';
    text.append(QByteArray(std::max<qsizetype>(size - text.size(), 0), 'x'));
    return R"({"seq":)" + QByteArray::number(seq) + R"(,"role":")" + (seq % 2 ? "user" : "assistant")
        + R"(","kind":"text","text":")" + text + R"(","created_at":)" + QByteArray::number(1700000000 + seq)
        + '}';
}

// Messages `first` to `last`, the newest one `newestSize` characters long when given.
QByteArray transcriptOf(qint64 first, qint64 last, qsizetype size = 40, qsizetype newestSize = 0)
{
    QByteArray bytes("[");
    bytes.reserve((last - first + 1) * (size + 90) + newestSize + 2);
    for (qint64 seq = first; seq <= last; ++seq) {
        if (seq > first)
            bytes.append(',');
        bytes.append(messageJson(seq, seq == last && newestSize > 0 ? newestSize : size));
    }
    bytes.append(']');
    return bytes;
}

QStringList seqIds(qint64 first, qint64 last)
{
    QStringList ids;
    for (qint64 seq = first; seq <= last; ++seq)
        ids.append(u"seq:"_s + QString::number(seq));
    return ids;
}

QStringList idsOf(const QList<ChatMessage> &messages)
{
    QStringList ids;
    for (const ChatMessage &message : messages)
        ids.append(message.id());
    return ids;
}

// ---- reading the end of a file

struct TailCase
{
    const char *name;
    QByteArray bytes;
    qsizetype window;
    int count;
    QStringList ids;
    bool partial;
};
class TranscriptTail : public testing::TestWithParam<TailCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        AppPaths::setDataForTesting(m_data.path());
    }
    void TearDown() override { AppPaths::setDataForTesting({}); }

private:
    QTemporaryDir m_data;
};

TEST_P(TranscriptTail, ReadsTheNewestWholeMessagesOfTheWindow)
{
    const TailCase &row = GetParam();
    const QString file = Transcript::file(u"ann"_s, 5);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(row.bytes);
    out.close();
    const Transcript::Tail tail = Transcript::readTail(file, row.window, row.count);
    EXPECT_EQ(idsOf(tail.messages), row.ids);
    EXPECT_EQ(tail.partial, row.partial);
}

const QByteArray hundred = transcriptOf(1, 100);
// Texts that hold every character the scanners look for, escaped as JSON escapes them.
const QByteArray tricky = R"([{"seq":1,"role":"user","kind":"text","text":"a \"}] [{ ,\\","created_at":1},)"
                          R"( {"seq":2,"role":"user","kind":"text","text":"\\\\\"{","created_at":2} ,)"
                          "\n"
                          R"({"seq":3,"role":"user","kind":"text","text":"end\\","created_at":3}] )";

INSTANTIATE_TEST_SUITE_P(Rows, TranscriptTail,
    testing::Values(TailCase {"wholeFileInTheWindow", hundred, 1 << 20, 1000, seqIds(1, 100), false},
        TailCase {"newestByCount", hundred, 1 << 20, 30, seqIds(71, 100), true},
        TailCase {"newestWhollyInTheWindow", hundred, 10 * messageJson(100).size() + 5, 1000, seqIds(91, 100),
            true},
        TailCase {"escapesAndBracketsInTexts", tricky, 1 << 20, 1000, seqIds(1, 3), false},
        TailCase {"windowEdgeInsideAString", tricky, tricky.size() - tricky.indexOf("[{ ,"), 1000,
            seqIds(2, 3), true},
        TailCase {"emptyList", " [ ] ", 1 << 20, 10, {}, false},
        TailCase {"tornAtTheEnd", hundred.left(hundred.size() - 20), 1 << 20, 10, {}, false},
        TailCase {"tornAfterAComma", hundred.left(hundred.lastIndexOf(',') + 1), 1 << 20, 10, {}, false},
        TailCase {"newestOfTheWrongKind", transcriptOf(1, 3).replace(R"("seq":3)", R"("seq":"3")"), 1 << 20,
            10, {}, false},
        TailCase {"nullAtTheEnd", "[" + messageJson(1) + ",null]", 1 << 20, 10, {}, false},
        TailCase {"notAList", messageJson(1), 1 << 20, 10, {}, false},
        TailCase {"newestLargerThanTheWindow", transcriptOf(1, 5, 40, 300'000), 128 * 1024, 120, {}, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(TranscriptTailFile, MissingOrUnnamedFileReadsAsNothing)
{
    const Transcript::Tail missing = Transcript::readTail(u"/nonexistent/chat-ann-feed-v5.json"_s, 1024, 10);
    EXPECT_TRUE(missing.messages.isEmpty());
    EXPECT_FALSE(missing.partial);
    EXPECT_FALSE(Transcript::readTail(QString(), 1024, 10).partial);
}

// ---- the store opening a long transcript

class TranscriptTailStore : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        ChatStore::resetForTesting();
        Defaults::remove(u"chat.projects.demo"_s);
        L::setCurrent(L::Language::En);
        signIn(u"demo"_s);
    }
    void TearDown() override
    {
        ChatStore::resetForTesting();
        Transcript::settleForTesting(); // before the data folder goes
        StandinTest::TearDown();
    }

    static void keep(const QByteArray &bytes)
    {
        QFile out(Transcript::file(u"demo"_s, 5));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    // AddressSanitizer's build decodes a hundred thousand messages in about three seconds: its deadline
    // is longer, and still ends a read that never finishes. Two busy cores take the plain build's
    // worker past two seconds.
#ifdef __SANITIZE_ADDRESS__
    static constexpr int readDeadline = 8000;
#else
    static constexpr int readDeadline = 5000;
#endif
    static bool waitFor(const std::function<bool()> &condition)
    {
        return QTest::qWaitFor(condition, readDeadline);
    }
    // Until the reads on workers have ended and what they handed back has been taken in.
    static void drainWorkers()
    {
        QThreadPool::globalInstance()->waitForDone(10000);
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
    }
    // The outbox file of the demo's main chat.
    static QString outboxFile()
    {
        QDirIterator found(AppPaths::data() + u"/chat-outbox"_s, {u"state.json"_s}, QDir::Files,
            QDirIterator::Subdirectories);
        return found.hasNext() ? found.next() : QString();
    }
};

TEST_F(TranscriptTailStore, NewestShowAtOnceAndTheRestJoinsInOrder)
{
    // A queued turn written after message 1,990: it stays there when the rest joins.
    ChatOutbox::State state;
    ChatOutbox::Turn turn;
    turn.id = u"T1"_s;
    turn.text = u"queued"_s;
    turn.afterSeq = 1990;
    state.turns.append(turn);
    ChatOutbox::write(u"demo"_s, state);
    keep(transcriptOf(1, 2000, 100));

    ChatStore &store = ChatStore::shared();
    store.activate();
    QStringList newest = seqIds(1881, 2000);
    newest.insert(newest.indexOf(u"seq:1990"_s) + 1, u"T1"_s);
    EXPECT_EQ(idsOf(store.messages()), newest);
    EXPECT_FALSE(store.loading());
    // Not the whole file yet: a load now would skip what is still being read.
    EXPECT_EQ(store.cursor(), 0);

    ASSERT_TRUE(waitFor([&] { return store.cursor() == 2000; }));
    QStringList all = seqIds(1, 2000);
    all.insert(all.indexOf(u"seq:1990"_s) + 1, u"T1"_s);
    EXPECT_EQ(idsOf(store.messages()), all);
    EXPECT_EQ(store.cachedSeq(), 2000);
}

// A refresh asked for while the rest is read waits for it, and asks from the file's newest.
TEST_F(TranscriptTailStore, RefreshWaitsForTheWholeFile)
{
    keep(transcriptOf(1, 3000, 100));
    standin().answer(u"webapi/messages"_s, 200, R"({"ok":true,"messages":[],"cursor":3000})");
    ChatStore &store = ChatStore::shared();
    store.activate();
    ASSERT_EQ(store.cursor(), 0);
    run(store.refresh());
    EXPECT_EQ(store.messages().size(), 3000);
    EXPECT_EQ(standin().last(u"webapi/messages"_s).query, u"since=3000&tasks=&activity_since=0"_s);
}

// Damage above the newest messages shows only once the whole file is read: what is on screen
// stays, but the cursor does not move, so the next load takes the whole chat again.
TEST_F(TranscriptTailStore, DamageFurtherUpKeepsTheNewestAndLoadsEverything)
{
    QByteArray bytes = transcriptOf(1, 2000, 100);
    bytes.replace(R"("seq":5,)", R"("seq":"5",)");
    keep(bytes);
    standin().answer(u"webapi/messages"_s, 200, R"({"ok":true,"messages":[],"cursor":0})");
    ChatStore &store = ChatStore::shared();
    store.activate();
    ASSERT_EQ(store.messages().size(), 120);
    run(store.refresh());
    EXPECT_EQ(store.cursor(), 0);
    EXPECT_EQ(idsOf(store.messages()), seqIds(1881, 2000));
    EXPECT_EQ(standin().last(u"webapi/messages"_s).query.section(u'&', 0, 0), u"since=0"_s);
}

// As before a torn file shows nothing, and opening loads the whole chat.
TEST_F(TranscriptTailStore, TornFileShowsNothingAndLoadsTheWholeChat)
{
    const QByteArray bytes = transcriptOf(1, 2000, 100);
    keep(bytes.left(bytes.size() / 2));
    ChatStore &store = ChatStore::shared();
    store.activate();
    EXPECT_TRUE(store.messages().isEmpty());
    EXPECT_TRUE(store.loading());
    run(store.open());
    EXPECT_EQ(standin().seen(u"webapi/messages"_s).at(0).query, u"since=0&activity_since=0"_s);
}

// A sign-out while the rest is read: nothing of the old account comes back.
TEST_F(TranscriptTailStore, ResetDropsTheRestStillBeingRead)
{
    keep(transcriptOf(1, 5000, 100));
    ChatStore &store = ChatStore::shared();
    store.activate();
    ASSERT_FALSE(store.messages().isEmpty());
    store.reset();
    drainWorkers();
    EXPECT_TRUE(store.messages().isEmpty());
    EXPECT_EQ(store.cursor(), 0);
}

// The rest of a long file joins only once the app's first page has painted: ordering the whole
// chat and building its rows would delay that picture.
TEST_F(TranscriptTailStore, TheRestJoinsAfterTheFirstPaint)
{
    keep(transcriptOf(1, 2000, 100));
    FirstPaint::hold();
    ChatStore &store = ChatStore::shared();
    store.activate();
    EXPECT_EQ(store.messages().size(), 120);
    drainWorkers(); // the worker is done with the 2,000 messages
    const qsizetype beforePaint = store.messages().size();
    const qint64 cursorBeforePaint = store.cursor();
    FirstPaint::reached();
    EXPECT_EQ(beforePaint, 120);
    EXPECT_EQ(cursorBeforePaint, 0);
    ASSERT_TRUE(waitFor([&] { return store.cursor() == 2000; }));
    EXPECT_EQ(idsOf(store.messages()), seqIds(1, 2000));
}

// Opening a chat whose composer is as the file holds it writes nothing: a synced write of the
// outbox at every start only delayed the first paint.
TEST_F(TranscriptTailStore, ActivationLeavesAnUnchangedOutboxAlone)
{
    ChatOutbox::State state;
    state.composerText = u"half a thought"_s;
    ChatOutbox::write(u"demo"_s, state);
    const QString file = outboxFile();
    ASSERT_FALSE(file.isEmpty());
    struct stat before
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    ChatStore &store = ChatStore::shared();
    store.activate();
    EXPECT_EQ(store.draft().text(), u"half a thought"_s);
    struct stat after
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino); // a whole write replaces the file
    // An edit is still saved.
    store.draft().setText(u"a whole thought"_s);
    store.saveComposer();
    EXPECT_EQ(ChatOutbox::read(u"demo"_s).composerText, u"a whole thought"_s);
}

// A save of the composer (a quit, a lost focus, the pause after typing) writes the outbox only when
// the composer or its reply target differs from what the file holds: the same bytes again cost
// every quit a synced write.
struct ComposerSaveCase
{
    const char *name;
    std::function<void(ChatStore &)> change;
    bool written;
};
class ComposerSave : public TranscriptTailStore, public testing::WithParamInterface<ComposerSaveCase>
{
};

TEST_P(ComposerSave, WritesTheOutboxOnlyForAChangedComposer)
{
    ChatOutbox::State state;
    state.composerText = u"half a thought"_s;
    ChatOutbox::write(u"demo"_s, state);
    ChatStore &store = ChatStore::shared();
    store.activate();
    const QString file = outboxFile();
    ASSERT_FALSE(file.isEmpty());
    struct stat before
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    GetParam().change(store);
    store.saveComposer();
    struct stat after
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
    EXPECT_EQ(after.st_ino != before.st_ino, GetParam().written); // a whole write replaces the file
    const ChatOutbox::State stored = ChatOutbox::read(u"demo"_s);
    EXPECT_EQ(stored.composerText.value_or(QString()), store.draft().text());
    EXPECT_EQ(stored.replyTo.has_value(), store.replyTo().has_value());
    // Saved once, the same composer is not written again.
    store.saveComposer();
    struct stat again
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &again), 0);
    EXPECT_EQ(again.st_ino, after.st_ino);
}

INSTANTIATE_TEST_SUITE_P(Changes, ComposerSave,
    testing::Values(ComposerSaveCase {"nothing", [](ChatStore &) {}, false},
        ComposerSaveCase {
            "theSameTextAgain", [](ChatStore &store) { store.draft().setText(u"half a thought"_s); }, false},
        ComposerSaveCase {
            "anEdit", [](ChatStore &store) { store.draft().setText(u"a whole thought"_s); }, true},
        ComposerSaveCase {"anEditUndone",
            [](ChatStore &store) {
                store.draft().setText(u"a whole thought"_s);
                store.draft().setText(u"half a thought"_s);
            },
            false},
        ComposerSaveCase {"aReplyTarget",
            [](ChatStore &store) { store.setReplyTo(ChatMessage::taskTarget(12, u"Book the car"_s)); },
            true}),
    [](const auto &row) { return std::string(row.param.name); });

// A reset while the worker decodes a long file stops the decoding rather than letting it run on.
TEST(TranscriptRead, GivesNothingOnceStopped)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString file = data.filePath(u"chat-ann-feed-v5.json"_s);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(transcriptOf(1, 1000));
    out.close();
    std::atomic_bool stop = false;
    EXPECT_EQ(Transcript::read(file, &stop).size(), 1000);
    stop = true;
    EXPECT_TRUE(Transcript::read(file, &stop).isEmpty());
}

// Files no screen should wait for: the main thread reads only the end of each, then the whole
// file joins from a worker.
struct BadCase
{
    const char *name;
    std::function<QByteArray()> bytes;
    qint64 newest;
    bool shownAtOnce; // the newest message fits the part read at once
};
class TranscriptBadInput : public TranscriptTailStore, public testing::WithParamInterface<BadCase>
{
};

TEST_P(TranscriptBadInput, ShowsTheNewestAtOnceAndTheRestLater)
{
    const BadCase &row = GetParam();
    keep(row.bytes());
    ChatStore &store = ChatStore::shared();
    store.activate();
    const QList<ChatMessage> &shown = store.messages();
    if (row.shownAtOnce) {
        // A screenful and more, the newest ones, in order.
        ASSERT_GE(shown.size(), 20);
        ASSERT_LE(shown.size(), 120);
        EXPECT_EQ(idsOf(shown), seqIds(row.newest - shown.size() + 1, row.newest));
    } else {
        EXPECT_TRUE(shown.isEmpty());
    }
    EXPECT_EQ(store.cursor(), 0);
    ASSERT_TRUE(waitFor([&] { return store.cursor() == row.newest; }));
    EXPECT_EQ(store.messages().size(), row.newest);
    EXPECT_EQ(store.messages().constFirst().seq, 1);
    EXPECT_EQ(store.messages().constLast().seq, row.newest);
}

INSTANTIATE_TEST_SUITE_P(Rows, TranscriptBadInput,
    testing::Values(
        BadCase {"hundredThousandMessages", [] { return transcriptOf(1, 100'000); }, 100'000, true},
        BadCase {"fiftyMegabytes", [] { return transcriptOf(1, 10'000, 5000); }, 10'000, true},
        BadCase {"newestOfFiveMegabytes", [] { return transcriptOf(1, 1000, 100, 5'000'000); }, 1000, false}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace transcript_tail_test_file
