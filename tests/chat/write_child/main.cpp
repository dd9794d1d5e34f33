// A separate process for the kill tests: it rewrites one of the app's stores on disk round after
// round, as the app does, and says "saved <round>" on standard output once a round's write has
// returned, so that the test can kill it at any moment and then check what the disk holds.
//
//   write_child <data folder> settings|outbox|transcript|cache <service address>
//
// Each run goes on from the round it finds on disk. What a round writes is made from its number
// alone (roundText, roundMessages), so the test can tell a whole round from a torn one.

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include <QCoroTask>

#include <cstdio>

#include "core/app_paths.h"
#include "core/defaults.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "chat/store/chat_outbox.h"
#include "chat/store/transcript.h"
#include "chat/write_child/write_rounds.h"

using namespace Qt::StringLiterals;

namespace {

void say(qint64 round)
{
    std::printf("saved %lld\n", static_cast<long long>(round));
    std::fflush(stdout);
}

QCoro::Task<> transcriptRounds()
{
    const QString file = WriteRounds::transcriptFile();
    const QList<ChatMessage> held = Transcript::read(file);
    for (qint64 round = held.size() + 1;; ++round) {
        co_await Transcript::write(file, WriteRounds::roundMessages(round), round);
        say(round);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    AppPaths::setDataForTesting(args[1]);
    // The page cache names its files after the service's address too.
    API::setBaseForTesting(QUrl(args[3]));
    const QString store = args[2];
    if (store == u"settings"_s) {
        Defaults::useFileForTesting(WriteRounds::settingsFile());
        for (auto round = qint64(Defaults::number(WriteRounds::roundKey).value_or(0)) + 1;; ++round) {
            Defaults::set(WriteRounds::roundKey, round);
            Defaults::set(WriteRounds::bodyKey, WriteRounds::roundText(round));
            // Writes the file out at once; nothing starts with this prefix.
            Defaults::removeStartingWith(u"kill.nothing."_s);
            say(round);
        }
    }
    if (store == u"outbox"_s) {
        for (qint64 round = ChatOutbox::read(WriteRounds::outboxKey).turns.size() + 1;; ++round) {
            ChatOutbox::write(WriteRounds::outboxKey, WriteRounds::roundOutbox(round));
            say(round);
        }
    }
    if (store == u"cache"_s) {
        const auto held = ProjectCache::read(WriteRounds::cachePath, WriteRounds::cacheUser);
        for (qint64 round = held ? WriteRounds::roundOfPage(*held).value_or(0) + 1 : 1;; ++round) {
            ProjectCache::write(
                WriteRounds::roundPage(round), WriteRounds::cachePath, WriteRounds::cacheUser);
            say(round);
        }
    }
    if (store == u"transcript"_s) {
        QTimer::singleShot(0, &app, [] { QCoro::connect(transcriptRounds(), qApp, [] {}); });
        return app.exec();
    }
    return 2;
}
