#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "chat/store/chat_outbox.h"
#include "chat/store/chat_store.h"
#include "chat/store/transcript.h"
#include "core/app_paths.h"
#include "core/chat_scope.h"
#include "core/defaults.h"
#include "support/printers.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace chat_store_key_test {

namespace {

const QString separator = QString(QChar(0x1f));

// Names a user may have that once met another account's files, or a path.
QList<QString> awkwardNames()
{
    return {u"alice"_s, u"alice-project-3"_s, u"a/b"_s, u"ab"_s, u".."_s, QString(300, u'x'), u"דנה כהן"_s,
        u"דנהכהן"_s, u"a"_s + separator + u"project-3"_s, u"a"_s + separator};
}

// Every file below `folder`, as canonical paths.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QFileInfo(it.next()).canonicalFilePath());
    return files;
}

} // namespace

// "alice-project-3" used to be both that user's main chat and alice's project 3.
TEST(ChatScopeKeys, NoNameReadsAsAnotherAccountsChat)
{
    QSet<QString> keys;
    int made = 0;
    for (const QString &name : awkwardNames()) {
        for (const ChatScope scope : {ChatScope {}, ChatScope {3}, ChatScope {30}}) {
            keys.insert(scope.storageKey(name));
            ++made;
        }
    }
    EXPECT_EQ(keys.size(), made);
    EXPECT_EQ(ChatScope {}.storageKey(u"alice"_s), u"alice"_s); // the main chat keeps its files
    EXPECT_EQ(ChatScope {3}.legacyStorageKey(u"alice"_s), u"alice-project-3"_s);
}

class StoreKeys : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        ChatStore::resetForTesting();
    }
    void TearDown() override
    {
        ChatStore::resetForTesting();
        Transcript::settleForTesting();
        StandinTest::TearDown();
    }
    static ChatOutbox::State draftOf(const QString &text)
    {
        ChatOutbox::State state;
        state.composerText = text;
        return state;
    }
};

// Each awkward name keeps its outbox and transcript of each chat to itself, inside the app's folder.
TEST_F(StoreKeys, EveryNameKeepsItsOwnFilesInsideTheAppFolder)
{
    const QString data = QFileInfo(dataFolder()).canonicalFilePath();
    QSet<QString> transcripts;
    for (const QString &name : awkwardNames()) {
        for (const ChatScope scope : {ChatScope {}, ChatScope {3}}) {
            const QString key = scope.storageKey(name);
            const QString mark = name + u'|' + QString::number(scope.projectID.value_or(0));
            ASSERT_NO_THROW(ChatOutbox::write(key, draftOf(mark)));
            const QString transcript = Transcript::file(key, 5);
            ASSERT_FALSE(transcript.isEmpty()) << mark.toStdString();
            QFile file(transcript);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << mark.toStdString();
            file.write(mark.toUtf8());
            file.close();
            transcripts.insert(transcript);
            // Named inside the app's folder, whatever the name holds.
            EXPECT_TRUE(QFileInfo(transcript).canonicalFilePath().startsWith(data + u'/'))
                << mark.toStdString();
            EXPECT_TRUE(QFileInfo(ChatOutbox::directory(key)).canonicalFilePath().startsWith(data + u'/'))
                << mark.toStdString();
        }
    }
    EXPECT_EQ(transcripts.size(), 2 * awkwardNames().size());
    for (const QString &name : awkwardNames()) {
        for (const ChatScope scope : {ChatScope {}, ChatScope {3}}) {
            const QString key = scope.storageKey(name);
            const QString mark = name + u'|' + QString::number(scope.projectID.value_or(0));
            EXPECT_EQ(ChatOutbox::read(key).composerText, mark);
            QFile file(Transcript::file(key, 5));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(file.readAll()), mark);
        }
    }
    // Two files for each chat (the outbox state and the transcript), all below the app's folder.
    const QStringList files = filesBelow(data);
    for (const QString &file : files)
        EXPECT_TRUE(file.startsWith(data + u'/')) << file.toStdString();
    EXPECT_GE(files.size(), 4 * awkwardNames().size());
}

// The files of alice's project 3, kept under the old shared key, move to the project's own key
// the first time alice opens it, and the user named "alice-project-3" never reads them.
TEST_F(StoreKeys, AProjectChatsOldFilesMoveOnceToItsOwnKey)
{
    const QString legacy = u"alice-project-3"_s;
    const QString key = ChatScope {3}.storageKey(u"alice"_s);
    ChatOutbox::write(legacy, draftOf(u"alice's draft"_s));
    const QString oldTranscript = Transcript::file(legacy, 5);
    {
        QFile file(oldTranscript);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[]");
    }
    Defaults::set(u"chat.laneAnchors."_s + legacy, QVariantMap {{u"run-1"_s, 7}});

    signIn(u"alice"_s);
    ChatStore::project(3).activate();
    EXPECT_EQ(ChatStore::project(3).draft().text(), u"alice's draft"_s);
    EXPECT_EQ(ChatOutbox::read(key).composerText, u"alice's draft"_s);
    EXPECT_TRUE(QFile::exists(Transcript::file(key, 5)));
    EXPECT_FALSE(QFile::exists(oldTranscript));
    EXPECT_EQ(Defaults::value(u"chat.laneAnchors."_s + key).toMap().value(u"run-1"_s).toInt(), 7);
    EXPECT_FALSE(Defaults::contains(u"chat.laneAnchors."_s + legacy));

    ChatStore::resetForTesting();
    signIn(legacy);
    ChatStore::shared().activate();
    EXPECT_TRUE(ChatStore::shared().draft().text().isEmpty());
    ChatOutbox::write(legacy, draftOf(u"their own draft"_s));

    // Once moved, never again: alice's project keeps hers, the other user keeps theirs.
    ChatStore::resetForTesting();
    signIn(u"alice"_s);
    ChatStore::project(3).activate();
    EXPECT_EQ(ChatStore::project(3).draft().text(), u"alice's draft"_s);
    EXPECT_EQ(ChatOutbox::read(legacy).composerText, u"their own draft"_s);
    Defaults::remove(u"chat.laneAnchors."_s + key);
    Defaults::remove(u"chat.projects.alice"_s);
}

} // namespace chat_store_key_test
