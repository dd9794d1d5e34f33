// A separate process for the exactly-once tests: it signs in from the session key in its own
// data folder, sends or just delivers what is queued, and says what it does on standard output,
// one line at a time, so that the test can kill it at a chosen moment.
//
//   send_child <base url> <data folder> send <count> [files]   queue <count> turns, then deliver
//   send_child <base url> <data folder> voice [typed]          queue a voice note, then deliver
//   send_child <base url> <data folder> drain                  deliver what is queued, then quit
//
// Lines: "ready", "saved <turn>" (the turn is in the outbox on disk), "settled <turn> <seq>"
// (the service's answer reached the store), "pending <turn>" (still queued at start or end),
// "idle" (nothing left to deliver), "failed <turn> <text>", "error <text>" (the run itself
// stopped on an exception; the process then exits with 1).

#include <QApplication>
#include <QSet>
#include <QUrl>

#include <QCoroTask>
#include <QCoroTimer>

#include <cstdio>
#include <optional>

#include "core/app_paths.h"
#include "core/defaults.h"
#include "net/api.h"
#include "app/session.h"
#include "chat/chat.h"
#include "chat/store/chat_store.h"
#include "support/sandbox.h"

using namespace Qt::StringLiterals;

namespace {

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QCoro::Task<> steps(QString command, int count, bool files)
{
    co_await Session::shared().boot();
    ChatStore &store = ChatStore::shared();
    store.activate();
    for (const ChatOutbox::Turn &turn : store.outbox().turns)
        say(u"pending "_s + turn.id);
    say(u"ready"_s);

    QSet<QString> told;
    QObject::connect(&store, &ChatStore::changed, &store, [&store, &told] {
        for (const ChatOutbox::Turn &turn : store.outbox().turns) {
            if (!turn.error.isEmpty() && !told.contains(u"failed:"_s + turn.id)) {
                told.insert(u"failed:"_s + turn.id);
                say(u"failed "_s + turn.id + u' ' + turn.error);
            }
        }
        for (const ChatMessage &message : store.messages()) {
            if (message.role != u"user"_s || !message.clientRequestId || message.seq <= 0)
                continue;
            const QString key = u"settled:"_s + *message.clientRequestId;
            if (!told.contains(key)) {
                told.insert(key);
                say(u"settled "_s + *message.clientRequestId + u' ' + QString::number(message.seq));
            }
        }
    });

    if (command == u"send"_s) {
        for (int i = 0; i < count; ++i) {
            if (files) {
                store.attach(QByteArray(300 * 1024, char('a' + i % 26)), u"plan-%1.pdf"_s.arg(i),
                    u"application/pdf"_s);
                store.attach(QByteArray(40 * 1024, 'z'), u"note-%1.txt"_s.arg(i), u"text/plain"_s);
            }
            const int before = int(store.outbox().turns.size());
            QCoro::Task<> sending = store.send(u"Turn %1 of the burst"_s.arg(i + 1));
            if (store.outbox().turns.size() > before)
                say(u"saved "_s + store.outbox().turns.last().id);
            QCoro::connect(std::move(sending), &store, [] {});
        }
    }
    if (command == u"voice"_s) {
        // A recorded note, alone or (with "typed") beside words typed in the composer.
        if (files)
            store.draft().setText(u"Words typed beside the note"_s);
        const int before = int(store.outbox().turns.size());
        QCoro::Task<> submitting = store.submitVoice(QByteArray(16000, 'w'), 0.4f);
        if (store.outbox().turns.size() > before)
            say(u"saved "_s + store.outbox().turns.last().id);
        QCoro::connect(std::move(submitting), &store, [] {});
    }
    // Load the chat (its messages tell what the service holds), then deliver until nothing is
    // queued or in flight.
    co_await store.open();
    while (!store.outbox().turns.isEmpty() || !store.inFlight().isEmpty()) {
        co_await store.drain();
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
        const bool stuck = std::all_of(store.outbox().turns.cbegin(), store.outbox().turns.cend(),
            [](const ChatOutbox::Turn &turn) { return !turn.error.isEmpty(); });
        if (stuck && store.inFlight().isEmpty())
            break;
    }
    for (const ChatOutbox::Turn &turn : store.outbox().turns)
        say(u"pending "_s + turn.id);
    say(u"idle"_s);
    QCoreApplication::exit(0);
}

// An exception would otherwise end the run unheard and leave the process waiting forever, so
// that the test could only time out without knowing why.
QCoro::Task<> work(QString command, int count, bool files)
{
    std::optional<QString> failure;
    try {
        co_await steps(std::move(command), count, files);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = u"an exception of no standard type"_s;
    }
    if (failure) {
        say(u"error "_s + *failure);
        QCoreApplication::exit(1);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc < 4)
        return 2;
    // Home, XDG folders and settings live beside the data folder the test gave, in its own
    // temporary folder, as the test's own do.
    const QString data = QString::fromLocal8Bit(argv[2]);
    enterSandbox(data + u"-sandbox"_s);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    Defaults::useFileForTesting(data + u"-sandbox/settings.ini"_s);
    API::setBaseForTesting(QUrl(args[1]));
    AppPaths::setDataForTesting(data);
    chat::install();
    const QString command = args[3];
    const int count = args.size() > 4 ? args[4].toInt() : 0;
    const bool files
        = (args.size() > 5 && args[5] == u"files"_s) || (args.size() > 4 && args[4] == u"typed"_s);
    QCoro::connect(work(command, count, files), &app, [] {});
    return app.exec();
}
