// A separate process for the kill tests: it rewrites one of the app's stores on disk round after
// round, as the app does, and says "saved <round>" on standard output once a round's write has
// returned, so that the test can kill it at any moment and then check what the disk holds.
//
//   write_child <data folder> settings|outbox|transcript|cache <service address>
//
// "load" is a long load of a chat into a chat history, page after page, as the app takes one in
// from the service: it says "paged <n>" once it holds n messages.
//
// Each run goes on from the round it finds on disk. What a round writes is made from its number
// alone (roundText, roundMessages), so the test can tell a whole round from a torn one.

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include <QCoroTask>
#include <QCoroTimer>

#include <cstdio>

#include "core/app_paths.h"
#include "core/defaults.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "net/session_link.h"
#include "chat/store/chat_history.h"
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

// Pages of 200 messages, without end, taken in with the event loop turning between them so that
// the transcript's writes come and go as they do in the app.
QCoro::Task<> loadRounds()
{
    static const QString account = WriteRounds::loadAccount;
    SessionLink::shared().user = [] { return account; };
    static const ChatScope scope;
    static ChatOutbox::State outbox;
    static const QList<ChatLane> none;
    auto *history = new ChatHistory(ChatHistory::Host {
        .scope = scope,
        .account = account,
        .outbox = outbox,
        .history = []() -> const QList<ChatLane> & { return none; },
        .lanes = []() -> const QList<ChatLane> & { return none; },
        .renumber = [](qint64, qint64) { return false; },
    });
    const qint64 held = history->takeCached(Transcript::read(WriteRounds::loadTranscriptFile()));
    history->raiseCursor(held);
    history->raiseCachedSeq(held);
    history->setPaging(true);
    for (qint64 from = held + 1;; from += 200) {
        QList<ChatMessage> page;
        for (qint64 seq = from; seq < from + 200; ++seq) {
            ChatMessage message;
            message.seq = seq;
            message.role = seq % 2 ? u"user"_s : u"assistant"_s;
            message.text = WriteRounds::roundText(seq, 600);
            page.append(message);
        }
        history->absorb(page, false);
        history->raiseCursor(from + 199);
        history->persist();
        std::printf("paged %lld\n", static_cast<long long>(from + 199));
        std::fflush(stdout);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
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
    if (store == u"load"_s) {
        QTimer::singleShot(0, &app, [] { QCoro::connect(loadRounds(), qApp, [] {}); });
        return app.exec();
    }
    return 2;
}
