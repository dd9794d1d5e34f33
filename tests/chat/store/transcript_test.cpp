#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "chat/store/chat_outbox.h"
#include "chat/store/transcript.h"
#include "core/app_paths.h"
#include "core/chat_scope.h"
#include "core/digest.h"
#include "support/files.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace transcript_test_file {

namespace {

ChatMessage message(qint64 seq, const QString &text)
{
    ChatMessage m;
    m.seq = seq;
    m.role = seq % 2 ? u"user"_s : u"assistant"_s;
    m.text = text;
    m.createdAt = 1700000000.0 + double(seq) / 4;
    return m;
}

// Local ids are made afresh on reading; the rest must come back as written.
QList<ChatMessage> withoutLocalIds(QList<ChatMessage> messages)
{
    for (ChatMessage &m : messages)
        m.localID.clear();
    return messages;
}

class TranscriptTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        AppPaths::setDataForTesting(m_data.path());
    }
    void TearDown() override { AppPaths::setDataForTesting({}); }

    QString data() const { return m_data.path(); }
    QString folder() const { return m_data.path() + u"/transcript"_s; }

private:
    QTemporaryDir m_data;
};

QString hashed(const QString &key, int version)
{
    return u"chat-+"_s + sha256Hex(key.toUtf8()) + u"-feed-v"_s + QString::number(version) + u".json"_s;
}

struct NameCase
{
    const char *name;
    QString key;
    int version;
    QString file; // empty: the key has no file
};
class FileNames : public TranscriptTest, public testing::WithParamInterface<NameCase>
{
};

TEST_P(FileNames, FollowTheKeyRule)
{
    const QString file = Transcript::file(GetParam().key, GetParam().version);
    if (GetParam().file.isEmpty()) {
        EXPECT_EQ(file, QString());
        return;
    }
    EXPECT_EQ(file, folder() + u'/' + GetParam().file);
    EXPECT_EQ(modeOf(folder()), 0700);
}

INSTANTIATE_TEST_SUITE_P(Rows, FileNames,
    testing::Values(
        NameCase {"ownerMainChat", u"owner"_s, 5, u"chat-owner-voice-separated-v1-feed-v5.json"_s},
        NameCase {"ownerProject3", u"owner-project-3"_s, 5, u"chat-owner-project-3-feed-v5.json"_s},
        NameCase {"otherCaseIsNotOwner", u"Owner"_s, 5, u"chat-Owner-feed-v5.json"_s},
        NameCase {"ownerActivity", u"owner"_s, 2, u"chat-owner-voice-separated-v1-feed-v2.json"_s},
        // A key that cleaning would change is named by its digest: "a.b c" and "abc" used to
        // share a file, and "./../" had none.
        NameCase {"spaceAndDotByDigest", u"a.b c"_s, 5, hashed(u"a.b c"_s, 5)},
        NameCase {"cleanLookalikeKeepsItsName", u"abc"_s, 5, u"chat-abc-feed-v5.json"_s},
        NameCase {"underscoreKept", u"ann_b-project-12"_s, 5, u"chat-ann_b-project-12-feed-v5.json"_s},
        NameCase {"onlyDotsAndSlashes", u"./../"_s, 5, hashed(u"./../"_s, 5)},
        NameCase {"hebrewUser", u"דנה כהן"_s, 5, hashed(u"דנה כהן"_s, 5)},
        NameCase {"hebrewWithoutSpace", u"דנהכהן"_s, 5, u"chat-דנהכהן-feed-v5.json"_s},
        NameCase {"tooLongForAFileName", QString(121, u'x'), 5, hashed(QString(121, u'x'), 5)},
        NameCase {"projectKey", ChatScope {3}.storageKey(u"ann"_s), 5,
            hashed(ChatScope {3}.storageKey(u"ann"_s), 5)},
        NameCase {"arabicDigits", u"user٣"_s, 5, u"chat-user٣-feed-v5.json"_s},
        NameCase {"lettersBeyondTheFirstPlane", u"𝐀𝐛-𠀀"_s, 5, u"chat-𝐀𝐛-𠀀-feed-v5.json"_s},
        NameCase {"emojiOnly", u"😀🎉"_s, 5, hashed(u"😀🎉"_s, 5)}, NameCase {"empty", QString(), 5, QString()}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(TranscriptTest, NoDataFolderNoFile)
{
    put(data() + u"/plain-file"_s, "x");
    AppPaths::setDataForTesting(data() + u"/plain-file/below"_s);
    EXPECT_EQ(Transcript::file(u"ann"_s, 5), QString());
}

TEST_F(TranscriptTest, KeepsServerMessagesInTheirOrder)
{
    ChatMessage full = message(7, u"with everything"_s);
    full.runId = u"run-1"_s;
    full.clientRequestId = u"C1"_s;
    full.attachments = QList<ChatAttachment> {{u"f-1"_s, u"a.png"_s, u"image/png"_s, 10, {}, {}}};
    full.replyToId = u"seq:3"_s;
    full.routeVote = u"up"_s;
    const QList<ChatMessage> shown {message(9, u"nine"_s), message(0, u"queued turn"_s), full,
        message(3, u"three"_s), message(0, u"error note"_s)};

    const QByteArray bytes = Transcript::encode(shown);
    EXPECT_FALSE(bytes.contains('\n'));
    const QString file = Transcript::file(u"ann"_s, 5);
    run(Transcript::write(file, bytes));
    EXPECT_EQ(modeOf(file), 0600);
    EXPECT_EQ(withoutLocalIds(Transcript::read(file)),
        withoutLocalIds({message(9, u"nine"_s), full, message(3, u"three"_s)}));
}

// A long chat's messages repeat a few words in every one (role, kind): read back, each message
// holds the one shared copy of such a word, not a copy of its own.
TEST_F(TranscriptTest, MessagesReadBackShareTheirCommonWords)
{
    const QString file = Transcript::file(u"ann"_s, 5);
    run(Transcript::write(file,
        Transcript::encode(
            {message(1, u"one"_s), message(2, u"two"_s), message(3, u"three"_s), message(4, u"four"_s)})));
    const QList<ChatMessage> read = Transcript::read(file);
    ASSERT_EQ(read.size(), 4);
    EXPECT_EQ(read[0].role, u"user"_s);
    EXPECT_EQ(read[1].role, u"assistant"_s);
    EXPECT_EQ(read[0].role.constData(), read[2].role.constData());
    EXPECT_EQ(read[1].role.constData(), read[3].role.constData());
    EXPECT_EQ(read[0].kind.constData(), read[3].kind.constData());
    EXPECT_EQ(read[1].text, u"two"_s); // and the rest as written
}

struct DamageCase
{
    const char *name;
    QByteArray bytes;
};
class DamagedCache : public TranscriptTest, public testing::WithParamInterface<DamageCase>
{
};

TEST_P(DamagedCache, ReadsAsEmpty)
{
    const QString file = Transcript::file(u"ann"_s, 5);
    put(file, GetParam().bytes);
    EXPECT_TRUE(Transcript::read(file).isEmpty());
}

const QByteArray twoMessages = Transcript::encode({message(1, u"one"_s), message(2, u"two"_s)});

INSTANTIATE_TEST_SUITE_P(Rows, DamagedCache,
    testing::Values(DamageCase {"empty", QByteArray()}, DamageCase {"emptyList", "[]"},
        DamageCase {"torn", twoMessages.left(twoMessages.size() / 2)}, DamageCase {"object", R"({"seq":1})"},
        DamageCase {"junk", "\x01\x02\x03"},
        // One message of the wrong shape: reading the others would leave a hole the cursor skips.
        DamageCase {"oneWrongKind", R"([{"seq":1,"text":"one"},{"seq":"2","text":"two"}])"},
        DamageCase {"oneNull", R"([{"seq":1,"text":"one"},null])"}),
    [](const auto &row) { return std::string(row.param.name); });

// A long transcript is decoded in runs of messages: every run comes back, in order, blanks between
// the messages or not, and one damaged message in the last run still makes the whole file none.
TEST_F(TranscriptTest, ALongTranscriptReadsBackWholeOrNotAtAll)
{
    QList<ChatMessage> written;
    for (qint64 seq = 1; seq <= 2500; ++seq)
        written.append(message(seq, u"message "_s + QString::number(seq)));
    QByteArray bytes = Transcript::encode(written);
    bytes.replace("},{", "},\n\t {");
    const QString file = Transcript::file(u"ann"_s, 5);
    put(file, bytes);
    EXPECT_EQ(withoutLocalIds(Transcript::read(file)), withoutLocalIds(written));

    bytes.replace(R"("seq":2499,)", R"("seq":"2499",)");
    put(file, bytes);
    EXPECT_TRUE(Transcript::read(file).isEmpty());
}

TEST_F(TranscriptTest, MissingFileReadsAsEmpty)
{
    EXPECT_TRUE(Transcript::read(folder() + u"/chat-nobody-feed-v5.json"_s).isEmpty());
    EXPECT_TRUE(Transcript::read(QString()).isEmpty());
}

// Overlapping writes of one file once finished in any order, leaving an older transcript behind.
TEST_F(TranscriptTest, TheLastStartedWriteIsWhatStays)
{
    const QString file = Transcript::file(u"ann"_s, 5);
    std::vector<QCoro::Task<>> writes;
    for (int i = 0; i < 10; ++i) {
        // The first is by far the largest, so writes running side by side would finish out of order.
        const QByteArray bytes = QByteArray::number(i) + QByteArray(i == 0 ? 4'000'000 : 100'000, 'x');
        writes.push_back(Transcript::write(file, bytes));
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(writes.begin(), writes.end(), [](const auto &w) { return w.isReady(); }); },
        5000));
    EXPECT_EQ(contentOf(file), QByteArray::number(9) + QByteArray(100'000, 'x'));
}

TEST_F(TranscriptTest, AFailedWriteEndsQuietly)
{
    put(data() + u"/plain-file"_s, "x");
    EXPECT_NO_THROW(run(Transcript::write(data() + u"/plain-file/below/chat-ann-feed-v5.json"_s, "[]")));
    EXPECT_NO_THROW(run(Transcript::write(QString(), "[]")));
}

TEST_F(TranscriptTest, ClearRemovesEveryUsersFilesAndNothingElse)
{
    const QList<QString> files {Transcript::file(u"ann"_s, 5), Transcript::file(u"ann-project-3"_s, 5),
        Transcript::file(u"bob"_s, 5), Transcript::file(u"bob"_s, 2) + u".activity"_s};
    for (const QString &file : files)
        run(Transcript::write(file, twoMessages));
    ChatOutbox::write(u"ann"_s, {});

    Transcript::clear();
    EXPECT_FALSE(QFileInfo::exists(folder()));
    EXPECT_TRUE(QFileInfo::exists(ChatOutbox::directory(u"ann"_s) + u"/state.json"_s));
    // A later account's cache is written as usual.
    const QString next = Transcript::file(u"cat"_s, 5);
    run(Transcript::write(next, twoMessages));
    EXPECT_EQ(Transcript::read(next).size(), 2);
}

// A write still waiting when the user signs out must not bring that user's transcript back.
TEST_F(TranscriptTest, ClearOutlastsWritesStartedBeforeIt)
{
    const QString old = Transcript::file(u"ann"_s, 5);
    std::vector<QCoro::Task<>> writes;
    for (int i = 0; i < 3; ++i)
        writes.push_back(Transcript::write(old, QByteArray(2'000'000, 'x')));
    Transcript::clear();
    const QString next = Transcript::file(u"bob"_s, 5);
    writes.push_back(Transcript::write(next, twoMessages));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(writes.begin(), writes.end(), [](const auto &w) { return w.isReady(); }); },
        5000));
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_EQ(Transcript::read(next).size(), 2);
}

TEST_F(TranscriptTest, ClearNeverFollowsLinksOutOfTheFolder)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    put(outside.filePath(u"precious"_s), "keep me");

    run(Transcript::write(Transcript::file(u"ann"_s, 5), twoMessages));
    ASSERT_TRUE(QFile::link(outside.path(), folder() + u"/linked-folder"_s));
    ASSERT_TRUE(QFile::link(outside.filePath(u"precious"_s), folder() + u"/linked-file"_s));
    Transcript::clear();
    EXPECT_FALSE(QFileInfo::exists(folder()));
    EXPECT_EQ(contentOf(outside.filePath(u"precious"_s)), QByteArray("keep me"));

    // The folder itself a link: the link goes, what it points at stays.
    ASSERT_TRUE(QFile::link(outside.path(), folder()));
    Transcript::clear();
    EXPECT_FALSE(QFileInfo(folder()).isSymLink());
    EXPECT_EQ(contentOf(outside.filePath(u"precious"_s)), QByteArray("keep me"));
}

} // namespace

} // namespace transcript_test_file
