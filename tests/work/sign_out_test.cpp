#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "core/defaults.h"
#include "net/api.h"
#include "app/session.h"
#include "chat/chat.h"
#include "chat/store/chat_background_transfer.h"
#include "chat/store/chat_store.h"
#include "chat/store/transcript.h"
#include "work/tasks/task_steps.h"
#include "work/work.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace sign_out_test_file {

namespace {

constexpr int privateFile = int(QFile::ReadUser | QFile::WriteUser);
const QString turnText = u"Please book the roofer for Thursday"_s;

// The whole app's part of a session's end, as main() installs it, against the stand-in: the
// account signs in, uses the chat and the tasks, and is signed out one way or the other.
class SignOut : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        m_settings = dataFolder() + u"/config/Palivondra/Hollowquay.conf"_s;
        Defaults::useFileForTesting(m_settings);
        ChatStore::resetForTesting();
        TaskSteps::resetForTesting();
        Session::resetForTesting();
        Session::shared().setCoachCloser([] {});
        // The steps chat::install() and work::install() add, and the chat's background sender.
        Session::shared().addForgetStep(&chat::forgetAccount);
        Session::shared().addForgetStep(&work::forgetAccount);
        API::setBackgroundSender([](API::Outgoing request, QString id) {
            return ChatBackgroundTransfer::shared().perform(std::move(request), std::move(id));
        });
    }
    void TearDown() override
    {
        TaskSteps::shared().unwatch(u"webapi/tasks"_s);
        ChatStore::resetForTesting();
        TaskSteps::resetForTesting();
        Session::resetForTesting();
        Defaults::useFileForTesting({});
        StandinTest::TearDown();
    }

    // Every file under the data folder (the cache folder lies inside it in tests), relative.
    QStringList filesLeft() const
    {
        QStringList files;
        QDirIterator it(
            dataFolder(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(dataFolder()).relativeFilePath(it.next()));
        files.sort();
        return files;
    }

    QString m_settings;
    QTemporaryDir m_elsewhere; // settings of no account, while the test reads the app's file
};

// What outlives a sign-out: the settings themselves, and the chat's outbox of queued turns and the
// composer (delivered or restored when the same account signs in again).
bool kept(const QString &file)
{
    if (file == u"config/Palivondra/Hollowquay.conf"_s)
        return true;
    const QStringList parts = file.split(u'/');
    return parts.size() == 3 && parts[0] == u"chat-outbox"_s && parts[2] == u"state.json"_s;
}

struct EndCase
{
    const char *name;
    std::function<void(Standin &)> end;
};
using rows::PrintTo; // a failing row prints as its name

class SignOutWays : public SignOut, public testing::WithParamInterface<EndCase>
{
};

TEST_P(SignOutWays, LeavesNothingOfTheAccountOnTheDevice)
{
    run(Session::shared().signIn(u"demo"_s, u"demo-pass"_s));
    ASSERT_EQ(Session::shared().gate(), Session::Gate::inside());

    // The chat: opened, a turn with a file sent and taken, a project chat remembered.
    ChatStore &chat = ChatStore::shared();
    run(chat.open());
    chat.attach(QByteArray(2048, 'r'), u"roof-quote.pdf"_s, u"application/pdf"_s);
    run(chat.send(turnText));
    ASSERT_TRUE(waitUntil([&] { return chat.outbox().turns.isEmpty(); }));
    run(chat.refresh());
    ChatStore::project(7);
    // The tasks: their step lines, and what the projects pages keep for the account.
    TaskSteps::shared().watch(u"webapi/tasks"_s);
    ASSERT_TRUE(waitUntil([] { return !TaskSteps::shared().lines().isEmpty(); }));
    TaskSteps::shared().unwatch(u"webapi/tasks"_s);
    Defaults::set(u"chat.laneAnchors.demo"_s, QVariantMap {{u"run_1"_s, 3}});
    Defaults::set(u"qv.projectFavorites.demo"_s, QVariantList {7});
    Defaults::set(u"project.workspace.demo"_s, 2);
    Defaults::set(u"qv.projectMessages.demo"_s, QVariantMap {{u"7"_s, 4}});
    Transcript::settleForTesting();
    const QStringList before = filesLeft();
    ASSERT_FALSE(before.filter(u"/received/"_s).isEmpty()) << before.join(u'\n').toStdString();
    ASSERT_FALSE(before.filter(u"transcript/"_s).isEmpty()) << before.join(u'\n').toStdString();

    GetParam().end(standin());
    ASSERT_TRUE(waitUntil([] { return Session::shared().gate().isOut(); }));
    Transcript::settleForTesting();

    QStringList left = filesLeft();
    left.removeIf(&kept);
    EXPECT_EQ(left, QStringList {}) << "left of " << before.join(u' ').toStdString();

    // The settings as the next start reads them: private, and nothing of the account.
    EXPECT_EQ(int(QFileInfo(m_settings).permissions() & 0x0777), privateFile);
    Defaults::useFileForTesting(m_elsewhere.filePath(u"elsewhere.ini"_s));
    const QSettings settings(m_settings, QSettings::IniFormat);
    for (const QString &key : settings.allKeys()) {
        EXPECT_FALSE(key.contains(u"demo"_s)) << key.toStdString();
        EXPECT_NE(key, u"qv.tasksteps.lines"_s);
        EXPECT_FALSE(settings.value(key).toString().contains(turnText)) << key.toStdString();
    }
    QFile raw(m_settings);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("demo"));
}

INSTANTIATE_TEST_SUITE_P(Ways, SignOutWays,
    testing::Values(EndCase {"serviceAnswers401",
                        [](Standin &standin) {
                            standin.expire(*Session::shared().cookie());
                            run(ChatStore::shared().refresh());
                        }},
        EndCase {"signOutButton", [](Standin &) { run(Session::shared().signOut()); }}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- bad input on the device

const QByteArray outsideText = "someone else's\n";

struct PlantCase
{
    const char *name;
    // Prepares the device before the app starts; `outside` is a folder that is not the app's.
    std::function<void(const QString &settings, const QString &data, const QString &outside)>
        plant; // The cache refused the sent file, so its outbox copy, the only one, stays beside the outbox.
    bool outboxCopyStays = false;
};
class PlantedInput : public SignOut, public testing::WithParamInterface<PlantCase>
{
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

// Every file under `folder`, with its bytes.
QMap<QString, QByteArray> contentsOf(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile in(path);
        files.insert(path, in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("unreadable"));
    }
    return files;
}

TEST_P(PlantedInput, NothingIsFollowedNothingOfAnotherAccountShowsAndTheAppStarts)
{
    const QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    writeFile(outside.filePath(u"notes.txt"_s), outsideText);
    QFile::setPermissions(outside.filePath(u"notes.txt"_s),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    Defaults::useFileForTesting(m_elsewhere.filePath(u"elsewhere.ini"_s));
    GetParam().plant(m_settings, dataFolder(), outside.path());
    const QMap<QString, QByteArray> outsideBefore = contentsOf(outside.path());
    Defaults::useFileForTesting(m_settings);

    run(Session::shared().signIn(u"demo"_s, u"demo-pass"_s));
    ASSERT_EQ(Session::shared().gate(), Session::Gate::inside());
    ChatStore &chat = ChatStore::shared();
    run(chat.open());
    EXPECT_FALSE(chat.messages().isEmpty());
    chat.attach(QByteArray(1024, 'q'), u"quote.pdf"_s, u"application/pdf"_s);
    run(chat.send(turnText));
    ASSERT_TRUE(waitUntil([&] { return chat.outbox().turns.isEmpty(); }));
    // Nothing another account kept is taken for this one.
    EXPECT_TRUE(ChatStore::rememberedProjects(u"demo"_s).isEmpty());
    EXPECT_FALSE(Defaults::contains(u"qv.projectFavorites.demo"_s));

    run(Session::shared().signOut());
    ASSERT_EQ(Session::shared().gate(), Session::Gate::out(Session::Exit::SignedOut));
    Transcript::settleForTesting();

    EXPECT_EQ(contentsOf(outside.path()), outsideBefore);
    // The received copies are gone, a link in their folder's place removed as a link.
    QDirIterator chats(dataFolder() + u"/chat-outbox"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (chats.hasNext()) {
        const QFileInfo received(chats.next() + u"/received"_s);
        EXPECT_FALSE(received.exists() || received.isSymLink()) << received.filePath().toStdString();
    }
    EXPECT_FALSE(QFileInfo(m_settings).isSymLink());
    EXPECT_EQ(int(QFileInfo(m_settings).permissions() & 0x0777), privateFile);
    QStringList left = filesLeft();
    left.removeIf(&kept);
    if (GetParam().outboxCopyStays)
        left.removeIf([](const QString &file) {
            return file.startsWith(u"chat-outbox/"_s) && file.endsWith(u".data"_s) && file.count(u'/') == 2;
        });
    EXPECT_EQ(left, QStringList {});
    Defaults::useFileForTesting(m_elsewhere.filePath(u"elsewhere.ini"_s));
    const QSettings settings(m_settings, QSettings::IniFormat);
    for (const QString &key : settings.allKeys()) {
        EXPECT_FALSE(key.contains(u"demo"_s) || key.contains(u"bob"_s)) << key.toStdString();
    }
}

// Another account's keys, as an earlier version of the app left them after its sign-out.
const QByteArray bobsKeys = "[General]\n"
                            "chat.laneAnchors.bob=@Variant(\\0\\0\\0\\b\\0\\0\\0\\0)\n"
                            "chat.projects.bob=3\n"
                            "qv.projectFavorites.bob=3\n"
                            "qv.projectMessages.bob=@Variant(\\0\\0\\0\\b\\0\\0\\0\\0)\n"
                            "project.workspace.bob=9\n";

INSTANTIATE_TEST_SUITE_P(Device, PlantedInput,
    testing::Values(PlantCase {"settingsFileIsALink",
                        [](const QString &settings, const QString &, const QString &outside) {
                            QDir().mkpath(QFileInfo(settings).absolutePath());
                            QFile::link(outside + u"/notes.txt"_s, settings);
                        }},
        PlantCase {"settingsFileIsUnreadable",
            [](const QString &settings, const QString &, const QString &) {
                writeFile(settings, "[General]\nqv.lang=en\n");
                QFile::setPermissions(settings, {});
            }},
        PlantCase {"settingsFileHoldsJunk",
            [](const QString &settings, const QString &, const QString &) {
                writeFile(settings, QByteArray("\x00\xff[[[=\n\n==\xc3\x28", 12));
            }},
        PlantCase {"settingsHoldAnotherAccountsKeys",
            [](const QString &settings, const QString &, const QString &) { writeFile(settings, bobsKeys); }},
        PlantCase {"receivedFolderIsALink",
            [](const QString &, const QString &data, const QString &outside) {
                const QString folder = data + u"/chat-outbox/"_s
                    + QString::fromLatin1(
                        QCryptographicHash::hash("demo", QCryptographicHash::Sha256).toHex());
                QDir().mkpath(folder);
                QFile::link(outside, folder + u"/received"_s);
            },
            true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace sign_out_test_file
