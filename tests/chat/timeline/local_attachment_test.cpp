/*
 * Checks how a file still waiting in the outbox is shown and opened. Each test writes bytes under
 * a chat's storage key, builds a LocalAttachment from that chat's store and the file record, and
 * looks at its picture, shown size and opened copy. The key and the store must belong to the same
 * chat, or the bytes are not found. Opening puts a copy in the attachment cache, under the file's
 * id and the chat's key.
 */
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include "core/lang.h"
#include "app/session.h"
#include "chat/store/attachment_cache.h"
#include "chat/store/chat_outbox.h"
#include "chat/store/chat_store.h"
#include "chat/timeline/local_attachment.h"
#include "chat/store/transcript.h"
#include "support/printers.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace local_attachment_test_file {

namespace {

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A file that cannot be opened reads as empty, so a comparison with real contents fails instead of
// stopping the test.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray pdf = "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n";

class LocalAttachmentTest : public StandinTest
{
protected:
    void SetUp() override
    {
        Session::shared();
        StandinTest::SetUp();
        // The store is reached through a static accessor, so it is reset here and again in
        // TearDown to keep one test's state from the next. Signing in comes before activate(),
        // which then finds an account.
        ChatStore::resetForTesting();
        signIn();
        store().activate();
    }
    void TearDown() override
    {
        ChatStore::resetForTesting();
        Transcript::settleForTesting();
        StandinTest::TearDown();
    }

    static ChatStore &store() { return ChatStore::shared(); }
    // Read from the session at each call, so the result changes when a test clears the user or
    // signs in again.
    QString account() { return session().user; }

    // A file of a queued turn, its bytes in the outbox of `key`.
    static ChatOutbox::File queued(const QString &key, const QString &name, const QByteArray &bytes)
    {
        // A new id for each call keeps files of the same name apart. The record returned holds no
        // bytes; they are found only through the key and the id.
        const ChatOutbox::File file {ChatOutbox::newId(), name, {}, {}};
        ChatOutbox::writeBytes(key, file.id, bytes);
        return file;
    }
};

TEST_F(LocalAttachmentTest, APendingPdfOpensAsACopyNamedLikeTheFile)
{
    const ChatOutbox::File file = queued(account(), u"roof quotes.pdf"_s, pdf);
    const LocalAttachment attachment(store(), file);
    EXPECT_TRUE(attachment.picture().isNull());
    EXPECT_TRUE(attachment.shownSize().isEmpty());

    const auto target = attachment.open();
    // ASSERT, because the lines below dereference the target.
    ASSERT_TRUE(target);
    EXPECT_FALSE(target->image);
    EXPECT_EQ(QFileInfo(target->file).fileName(), u"roof quotes.pdf"_s);
    EXPECT_EQ(AttachmentCache::cached(u"pending-"_s + file.id, account()), target->file);
    EXPECT_EQ(contents(target->file), pdf);
    EXPECT_NE(target->file, *attachment.source()); // never the outbox's own bytes

    // Each tap copies again, so what opens is what the outbox holds now.
    ChatOutbox::writeBytes(account(), file.id, pdf + "% edited\n");
    const auto again = attachment.open();
    ASSERT_TRUE(again);
    // The path is the same as before, so the second copy has replaced the first one's contents.
    EXPECT_EQ(again->file, target->file);
    EXPECT_EQ(contents(again->file), pdf + "% edited\n");
}

TEST_F(LocalAttachmentTest, APhotoWithoutExtensionIsStoredAsPngAndOpensAsAnImage)
{
    const ChatOutbox::File file = queued(account(), u"photo"_s, png(3000, 2000));
    const LocalAttachment attachment(store(), file);
    // Decoded small, never at the photo's own size.
    EXPECT_LE(attachment.picture().width(), 440);
    EXPECT_LE(attachment.picture().height(), 440);
    // The longer side becomes 220 and the other follows, rounded down: 2000 * 220 / 3000 is
    // 146.67, so 146.
    EXPECT_EQ(attachment.shownSize(), QSize(220, 146));

    const auto target = attachment.open();
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->image);
    EXPECT_EQ(QFileInfo(target->file).fileName(), u"photo.png"_s);
}

TEST_F(LocalAttachmentTest, ProjectChatReadsItsOwnOutbox)
{
    // The key for project 4 has to match the store for project 4 used below.
    const QString projectKey = ChatScope {4}.storageKey(account());
    const ChatOutbox::File file = queued(projectKey, u"plan.png"_s, png(20, 40));
    const LocalAttachment inProject(ChatStore::project(4), file);
    // Small pictures are enlarged by the same rule: 40 becomes 220, a factor of 5.5, and 20
    // becomes 110.
    EXPECT_EQ(inProject.shownSize(), QSize(110, 220));
    const auto target = inProject.open();
    ASSERT_TRUE(target);
    EXPECT_EQ(AttachmentCache::cached(u"pending-"_s + file.id, projectKey), target->file);

    // The main chat's outbox has no such bytes.
    const LocalAttachment inMain(store(), file);
    EXPECT_TRUE(inMain.picture().isNull());
    EXPECT_FALSE(inMain.open());
}

TEST_F(LocalAttachmentTest, WithoutSourceNothingShowsOrOpens)
{
    // Queued before the session is cleared, because account() would then give an empty key.
    const ChatOutbox::File file = queued(account(), u"photo.png"_s, png(10, 10));
    session().user.clear();
    session().cookie.clear();
    const LocalAttachment signedOut(ChatStore::project(4), file);
    EXPECT_FALSE(signedOut.source());
    EXPECT_TRUE(signedOut.picture().isNull());
    EXPECT_FALSE(signedOut.open());

    signIn();
    const LocalAttachment missing(store(), {u"never-written"_s, u"gone.pdf"_s, {}, {}});
    // A source is named even though nothing was written there; the absence shows only when the
    // bytes are needed, in picture() and open().
    EXPECT_TRUE(missing.source());
    EXPECT_TRUE(missing.picture().isNull());
    EXPECT_FALSE(missing.open());
    // A failed open leaves no entry in the cache that a later lookup could take for the file.
    EXPECT_FALSE(AttachmentCache::cached(u"pending-never-written"_s, account()));
}

} // namespace

} // namespace local_attachment_test_file
