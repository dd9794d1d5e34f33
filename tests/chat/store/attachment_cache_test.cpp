/*
 * Checks on a real disk how attachments are kept by file id and account. An entry is a folder that
 * holds the data under a cleaned name, beside a file called "name" that says which file that is.
 * The first groups call folder, store and cached directly and compare paths, contents and modes,
 * also after an entry was changed by hand. The last group goes through the chat store's
 * acknowledgement, which hands uploaded outbox files to the cache. Several tests call folder
 * before anything else because it creates the entry they then prepare or measure.
 */
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

#include "core/chat_scope.h"
#include "core/lang.h"
#include "net/api.h"
#include "chat/store/attachment_cache.h"
#include "chat/store/chat_outbox.h"
#include "chat/store/chat_store.h"
#include "chat/store/transcript.h"
#include "support/files.h"
#include "support/printers.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace attachment_cache_test_file {

namespace {

// The kind of content matters to the name: an image stored without an extension gains one, while a
// PDF or plain text keeps the name it was given.
enum class Bytes { Pdf, Png, Text };

// Gives the same bytes on every call, so a test can store one result and compare the file with
// another.
QByteArray bytesOf(Bytes kind)
{
    switch (kind) {
    case Bytes::Pdf:
        return "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";
    case Bytes::Png: {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray png;
        // The buffer writes straight into png, so after save the array holds a complete encoded
        // image that can be recognised by its content.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    }
    case Bytes::Text:
        break;
    }
    return "plain words";
}

// Every path under `root`, links listed as links and never entered.
QSet<QString> everything(const QString &root)
{
    QSet<QString> paths;
    // Hidden is needed to see names that start with a dot, and System to see links whose target is
    // gone. Without them a stray file could escape the before and after comparison.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.insert(it.next());
    return paths;
}

// Takes a string rather than one QChar because an emoji such as those in the long names is two
// UTF-16 units.
QString repeated(const QString &piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

const QString user = u"demo"_s;

// ---- names

struct NameCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold
    // letters, digits or underscores only.
    const char *name;
    QString wanted;
    Bytes bytes;
    // The file name expected on disk, which is also the exact content expected in the "name" file.
    QString stored;
};

class CacheNames : public StandinTest, public testing::WithParamInterface<NameCase>
{
};

TEST_P(CacheNames, StoresInsideTheEntryFolderUnderASafeNameAndReadsItBack)
{
    const NameCase &row = GetParam();
    const QByteArray bytes = bytesOf(row.bytes);
    // Asked for before the snapshot on purpose: folder creates the entry and its parent, so the
    // later difference holds just the two files that store adds.
    const QString entry = AttachmentCache::folder(u"file-1"_s, user);
    const QSet<QString> before = everything(dataFolder());

    const auto stored = AttachmentCache::store(bytes, row.wanted, u"file-1"_s, user);

    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, entry + u'/' + row.stored);
    EXPECT_EQ(contentOf(*stored), bytes);
    // The comparison is byte for byte, so a line break added after the name would fail here.
    EXPECT_EQ(contentOf(entry + u"/name"_s), row.stored.toUtf8());
    EXPECT_EQ(AttachmentCache::cached(u"file-1"_s, user), stored);
    // The limit is 200 bytes of UTF-8, not characters, and a short extension is kept within it.
    // With ".txt" taking 4 bytes, 196 remain: 49 emoji of 4 bytes each. Hebrew letters take 2
    // bytes, so 98 of them fit before ".pdf".
    EXPECT_LE(row.stored.toUtf8().size(), 200);
    // The file and its name, and nothing anywhere else.
    EXPECT_EQ(everything(dataFolder()) - before, (QSet<QString> {*stored, entry + u"/name"_s}));
    // Files are readable and writable by their owner alone, and both the entry and the folder that
    // holds all entries can be entered by the owner alone.
    EXPECT_EQ(modeOf(*stored), 0600);
    EXPECT_EQ(modeOf(entry), 0700);
    EXPECT_EQ(modeOf(QFileInfo(entry).path()), 0700);
}

// The rows fix the order of the cleaning as well as its results. Only the part after the last
// slash counts, so "docs/" leaves nothing and becomes "attachment". Direction marks and control
// characters go before the dots are judged: two dots between such marks are still refused. "name"
// is replaced because the data would otherwise overwrite the entry's own "name" file. A leading
// dot does not count as an extension, so the image ".hidden" becomes ".hidden.png". An extension
// too long to fit is cut like the rest: "a." and 198 letters make 200 bytes.
INSTANTIATE_TEST_SUITE_P(Values, CacheNames,
    testing::Values(NameCase {"plain", u"report.pdf"_s, Bytes::Pdf, u"report.pdf"_s},
        NameCase {"reservedForTheNameFile", u"name"_s, Bytes::Text, u"attachment"_s},
        NameCase {"empty", u""_s, Bytes::Text, u"attachment"_s},
        NameCase {"dot", u"."_s, Bytes::Text, u"attachment"_s},
        NameCase {"dotdot", u".."_s, Bytes::Text, u"attachment"_s},
        NameCase {"climbing", u"../../x.pdf"_s, Bytes::Pdf, u"x.pdf"_s},
        NameCase {"dispositionClimbing", u"../x"_s, Bytes::Text, u"x"_s},
        NameCase {"absolute", u"/etc/passwd"_s, Bytes::Text, u"passwd"_s},
        NameCase {"folders", u"a/b.txt"_s, Bytes::Text, u"b.txt"_s},
        NameCase {"trailingSlash", u"docs/"_s, Bytes::Text, u"attachment"_s},
        NameCase {"onlySlashes", u"//"_s, Bytes::Text, u"attachment"_s},
        NameCase {"imageWithoutExtension", u"photo"_s, Bytes::Png, u"photo.png"_s},
        NameCase {"pdfWithoutExtension", u"doc"_s, Bytes::Pdf, u"doc"_s},
        NameCase {"imageWithExtension", u"photo.jpg"_s, Bytes::Png, u"photo.jpg"_s},
        NameCase {"imageNamedName", u"name"_s, Bytes::Png, u"attachment.png"_s},
        NameCase {"hiddenImage", u".hidden"_s, Bytes::Png, u".hidden.png"_s},
        NameCase {"hebrew", u"חשבונית.pdf"_s, Bytes::Pdf, u"חשבונית.pdf"_s},
        NameCase {"directionOverride", u"invoice\u202Efdp.exe"_s, Bytes::Text, u"invoicefdp.exe"_s},
        NameCase {"controlCharacters", u"a\nb\tc\x7f.txt"_s, Bytes::Text, u"abc.txt"_s},
        NameCase {"overridesAroundDots", u"\u202E..\u202C"_s, Bytes::Text, u"attachment"_s},
        NameCase {"longWithOverrides", u"\u202E"_s + repeated(u"a"_s, 300) + u"\u2066gpj.exe\u2069"_s,
            Bytes::Text, repeated(u"a"_s, 196) + u".exe"_s},
        NameCase {
            "longHebrew", repeated(u"ש"_s, 150) + u".pdf"_s, Bytes::Pdf, repeated(u"ש"_s, 98) + u".pdf"_s},
        NameCase {"longEmojiKeepsWholeCharacters", repeated(u"😀"_s, 60) + u".txt"_s, Bytes::Text,
            repeated(u"😀"_s, 49) + u".txt"_s},
        NameCase {"longExtensionIsNotKept", u"a."_s + repeated(u"b"_s, 250), Bytes::Text,
            u"a."_s + repeated(u"b"_s, 198)}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- entries

class Cache : public StandinTest
{
};

TEST_F(Cache, EachAccountAndScopeKeepsItsOwnEntry)
{
    // Two scopes of one user and the default scope of another, so a key that dropped either the
    // scope or the user would make two of them equal.
    const QStringList accounts {
        ChatScope {}.storageKey(user), ChatScope {7}.storageKey(user), ChatScope {}.storageKey(u"other"_s)};
    QSet<QString> folders;
    for (const QString &account : accounts) {
        folders.insert(AttachmentCache::folder(u"f-1"_s, account));
        // File id and name are the same for all three, and the content is the account key itself,
        // so a mixed-up entry shows in the second loop as the wrong text.
        ASSERT_TRUE(AttachmentCache::store(account.toUtf8(), u"same.txt"_s, u"f-1"_s, account));
    }
    EXPECT_EQ(folders.size(), 3);
    for (const QString &account : accounts) {
        const auto file = AttachmentCache::cached(u"f-1"_s, account);
        ASSERT_TRUE(file) << account.toStdString();
        EXPECT_EQ(contentOf(*file), account.toUtf8());
    }
    EXPECT_FALSE(AttachmentCache::cached(u"f-2"_s, accounts[0]));
}

TEST_F(Cache, NoAccountStoresNothing)
{
    const QSet<QString> before = everything(dataFolder());
    // Without an account folder throws, while store and cached turn the same condition into an
    // empty result. None of them may leave even an empty folder behind.
    EXPECT_THROW(AttachmentCache::folder(u"f-1"_s, {}), API::Unauthorized);
    EXPECT_FALSE(AttachmentCache::store("x", u"x.txt"_s, u"f-1"_s, {}));
    EXPECT_FALSE(AttachmentCache::cached(u"f-1"_s, {}));
    EXPECT_EQ(everything(dataFolder()), before);
}

// Files stored under names the rule does not give ("docs" for "docs/", a backslash in the name)
// are found through their "name" file, never by making the name again.
struct EarlierNameCase
{
    const char *name;
    // The name of the file on disk, written there by hand because store no longer produces it.
    QString stored;
    QString wanted; // what was asked for when it was stored
};

class CacheEarlierNames : public StandinTest, public testing::WithParamInterface<EarlierNameCase>
{
};

TEST_P(CacheEarlierNames, StillOpen)
{
    const EarlierNameCase &row = GetParam();
    const QString entry = AttachmentCache::folder(u"f-1"_s, user);
    // Builds the entry without store: the data first, then a "name" file that points at it.
    put(entry + u'/' + row.stored, "kept");
    put(entry + u"/name"_s, row.stored.toUtf8());

    EXPECT_EQ(AttachmentCache::cached(u"f-1"_s, user), entry + u'/' + row.stored);
    // Stored again, the entry takes today's name and is found under it.
    const auto again = AttachmentCache::store("new", row.wanted, u"f-1"_s, user);
    ASSERT_TRUE(again);
    // The names must differ, or the new data would simply overwrite the old file and the test
    // would not show that the "name" file was rewritten.
    EXPECT_NE(*again, entry + u'/' + row.stored);
    EXPECT_EQ(AttachmentCache::cached(u"f-1"_s, user), again);
    EXPECT_EQ(contentOf(*again), "new");
}

INSTANTIATE_TEST_SUITE_P(Values, CacheEarlierNames,
    testing::Values(EarlierNameCase {"trailingSlash", u"docs"_s, u"docs/"_s},
        EarlierNameCase {"backslash", u"a\\b.pdf"_s, u"a\\b.pdf"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// What a reader finds after the entry was changed behind the cache's back.
struct DamageCase
{
    const char *name;
    // Gets the entry's folder and the path of a real file outside it, which the link cases use as
    // their target.
    std::function<void(const QString &entry, const QString &outside)> damage;
};

class CacheDamage : public StandinTest, public testing::WithParamInterface<DamageCase>
{
};

TEST_P(CacheDamage, ReaderFindsNothing)
{
    ASSERT_TRUE(AttachmentCache::store("bytes", u"a.txt"_s, u"f-1"_s, user));
    const QString entry = AttachmentCache::folder(u"f-1"_s, user);
    const QString outside = dataFolder() + u"/outside.txt"_s;
    // The target exists and has content, so a reader that followed a link would return something
    // instead of nothing.
    put(outside, "secret");
    GetParam().damage(entry, outside);
    EXPECT_EQ(AttachmentCache::cached(u"f-1"_s, user), std::nullopt);
}

// Each row spoils one thing in an entry that was whole. The byte 0xff cannot occur in UTF-8. The
// names ".." and "name" both point at something that exists, so a reader that only checked for
// existence would accept them.
INSTANTIATE_TEST_SUITE_P(Values, CacheDamage,
    testing::Values(DamageCase {"dataDeleted",
                        [](const QString &entry, const QString &) { QFile::remove(entry + u"/a.txt"_s); }},
        DamageCase {
            "nameDeleted", [](const QString &entry, const QString &) { QFile::remove(entry + u"/name"_s); }},
        DamageCase {"nameNotUtf8",
            [](const QString &entry, const QString &) { put(entry + u"/name"_s, "a\xff.txt"); }},
        DamageCase {
            "namePointsUp", [](const QString &entry, const QString &) { put(entry + u"/name"_s, ".."); }},
        DamageCase {"namePointsAtItself",
            [](const QString &entry, const QString &) { put(entry + u"/name"_s, "name"); }},
        DamageCase {"dataIsALink",
            [](const QString &entry, const QString &outside) {
                // The file has to go first, since QFile::link does not replace an existing one.
                QFile::remove(entry + u"/a.txt"_s);
                QFile::link(outside, entry + u"/a.txt"_s);
            }},
        DamageCase {"nameIsALink",
            [](const QString &entry, const QString &outside) {
                // The target holds the right name and a.txt is still in place, so the link itself
                // is the one reason left to find nothing.
                put(outside, "a.txt");
                QFile::remove(entry + u"/name"_s);
                QFile::link(outside, entry + u"/name"_s);
            }}),
    [](const auto &row) { return std::string(row.param.name); });

// Pins the order of the two writes: a store that fails leaves the earlier file findable and whole.
TEST_F(Cache, FailedStoreKeepsTheEarlierFile)
{
    ASSERT_TRUE(AttachmentCache::store("first", u"a.txt"_s, u"f-1"_s, user));
    const QString entry = AttachmentCache::folder(u"f-1"_s, user);
    ASSERT_TRUE(QDir(entry).mkdir(u"b.txt"_s)); // no file can be written there now
    // Writing the data fails before the "name" file is touched, so that file still says "a.txt".
    // Written in the other order, it would already say "b.txt", which is a folder, and the first
    // file would be lost to readers.
    EXPECT_FALSE(AttachmentCache::store("second", u"b.txt"_s, u"f-1"_s, user));
    const auto file = AttachmentCache::cached(u"f-1"_s, user);
    ASSERT_TRUE(file);
    EXPECT_EQ(contentOf(*file), "first");

    // Stored again under another name: the new file is found, the old one stays unreferenced.
    ASSERT_TRUE(AttachmentCache::store("third", u"c.txt"_s, u"f-1"_s, user));
    EXPECT_EQ(AttachmentCache::cached(u"f-1"_s, user), entry + u"/c.txt"_s);
    EXPECT_EQ(contentOf(entry + u"/a.txt"_s), "first");
}

TEST_F(Cache, LinksAreReplacedOrRefusedNeverFollowed)
{
    const QString outside = dataFolder() + u"/outside"_s;
    ASSERT_TRUE(QDir().mkpath(outside));
    put(outside + u"/target.pdf"_s, "keep me");

    // A link where the file goes: the file takes the link's place.
    const QString entry = AttachmentCache::folder(u"f-1"_s, user);
    // The link can be made because the folder call above has already created the entry.
    ASSERT_TRUE(QFile::link(outside + u"/target.pdf"_s, entry + u"/x.pdf"_s));
    const auto stored = AttachmentCache::store("new", u"x.pdf"_s, u"f-1"_s, user);
    ASSERT_TRUE(stored);
    EXPECT_FALSE(QFileInfo(*stored).isSymLink());
    EXPECT_EQ(contentOf(*stored), "new");
    // Had the data been written through the link, this file would now hold "new".
    EXPECT_EQ(contentOf(outside + u"/target.pdf"_s), "keep me");

    // A link in place of the entries' folder: nothing is stored through it.
    const QString received = QFileInfo(entry).path();
    // The real folder must be gone before a link can take its name.
    ASSERT_TRUE(QDir(received).removeRecursively());
    ASSERT_TRUE(QFile::link(outside, received));
    // As with a missing account, store reports the refusal by an empty result and folder by an
    // exception.
    EXPECT_FALSE(AttachmentCache::store("new", u"y.pdf"_s, u"f-2"_s, user));
    EXPECT_THROW(AttachmentCache::folder(u"f-2"_s, user), ChatOutbox::WriteError);
    // Neither call may have created a file or an entry folder behind the link, so the target still
    // lists one name.
    EXPECT_EQ(
        QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {u"target.pdf"_s});
}

// ---- the chat store's acknowledgement

class CacheAcknowledge : public StandinTest
{
protected:
    void SetUp() override
    {
        // The base prepares the data folder first. The chat store is one shared object, so it is
        // reset before signing in and again in TearDown, or a turn queued by one test would show
        // up in the next.
        StandinTest::SetUp();
        ChatStore::resetForTesting();
        L::setCurrent(L::Language::En);
        signIn(user);
    }
    void TearDown() override
    {
        ChatStore::resetForTesting();
        Transcript::settleForTesting();
        StandinTest::TearDown();
    }
    // Queues one turn with an uploaded photo, a file never uploaded and an uploaded PDF.
    static QString queue()
    {
        ChatOutbox::Turn turn;
        turn.id = u"T"_s;
        turn.text = u"look"_s;
        turn.created = 1000;
        // The fields are the outbox id, the name, the type and the server's id, which is empty for
        // a file never uploaded. "photo" and "../d.pdf" are chosen so that the cache has to change
        // both names.
        turn.files = {{u"P"_s, u"photo"_s, u"image/png"_s, u"srv-photo"_s},
            {u"N"_s, u"notes.txt"_s, u"text/plain"_s, {}},
            {u"D"_s, u"../d.pdf"_s, u"application/pdf"_s, u"srv-doc"_s}};
        ChatOutbox::State state;
        state.turns = {turn};
        ChatOutbox::write(user, state);
        const QString folder = ChatOutbox::directory(user);
        put(folder + u"/P.data"_s, bytesOf(Bytes::Png));
        put(folder + u"/N.data"_s, "notes");
        put(folder + u"/D.data"_s, bytesOf(Bytes::Pdf));
        // Comes last because the queue and its "<id>.data" files must be on disk before the store
        // starts to use them.
        ChatStore::shared().activate();
        return folder;
    }
};

TEST_F(CacheAcknowledge, SentFilesMoveIntoTheCacheUnderTheServersId)
{
    const QString folder = queue();
    // For an uploaded file the cache entry goes under the server's id instead of the outbox id,
    // and the outbox copy is removed once stored.
    ChatStore::shared().acknowledge(u"T"_s);

    EXPECT_TRUE(ChatStore::shared().outbox().turns.isEmpty());
    const auto photo = AttachmentCache::cached(u"srv-photo"_s, user);
    ASSERT_TRUE(photo);
    EXPECT_EQ(QFileInfo(*photo).fileName(), u"photo.png"_s);
    EXPECT_EQ(contentOf(*photo), bytesOf(Bytes::Png));
    const auto doc = AttachmentCache::cached(u"srv-doc"_s, user);
    ASSERT_TRUE(doc);
    EXPECT_EQ(QFileInfo(*doc).fileName(), u"d.pdf"_s);
    EXPECT_EQ(contentOf(*doc), bytesOf(Bytes::Pdf));
    EXPECT_FALSE(QFile::exists(folder + u"/P.data"_s));
    EXPECT_FALSE(QFile::exists(folder + u"/D.data"_s));
    EXPECT_TRUE(QFile::exists(folder + u"/N.data"_s)); // never uploaded: no id to keep it under
}

// Pins that the outbox copy survives a store that failed: it is the only copy left.
TEST_F(CacheAcknowledge, OutboxCopyStaysWhenTheCacheRefusesIt)
{
    const QString folder = queue();
    // The cache keeps its entries in "received" inside the outbox folder. A link in that place
    // makes every store fail, and it has to be there before the cache creates the real folder.
    ASSERT_TRUE(QFile::link(dataFolder(), folder + u"/received"_s));
    ChatStore::shared().acknowledge(u"T"_s);

    // The turn leaves the queue even though its files could not be cached, since the server
    // already has it.
    EXPECT_TRUE(ChatStore::shared().outbox().turns.isEmpty());
    EXPECT_FALSE(AttachmentCache::cached(u"srv-photo"_s, user));
    EXPECT_EQ(contentOf(folder + u"/P.data"_s), bytesOf(Bytes::Png));
    EXPECT_EQ(contentOf(folder + u"/D.data"_s), bytesOf(Bytes::Pdf));
}

} // namespace

} // namespace attachment_cache_test_file
