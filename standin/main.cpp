#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <utility>

#include "standin/chat/chat_state.h"
#include "standin/standin.h"
#include "standin/watcher/watcher_routes.h"

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"hollowquay-standin"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Local stand-in of the service for the demo and for tests."_s);
    parser.addHelpOption();
    const QCommandLineOption port(u"port"_s, u"Port on 127.0.0.1 (0 picks a free one)."_s, u"N"_s, u"8765"_s);
    const QCommandLineOption user(
        u"user"_s, u"Name of the demo owner."_s, u"name"_s, Standin::defaultOwner.toString());
    const QCommandLineOption password(
        u"password"_s, u"Password of the demo owner."_s, u"password"_s, Standin::defaultPassword.toString());
    const QCommandLineOption chatMessages(u"chat-messages"_s,
        u"Messages in the demo owner's main chat (for benchmarks); 0 keeps the usual demo."_s, u"N"_s,
        u"0"_s);
    const QCommandLineOption cyberMachines(u"cyber-machines"_s,
        u"Watched computers of the demo owner's security watcher, in place of the demo's (for benchmarks); 0 keeps the usual demo."_s,
        u"N"_s, u"0"_s);
    const QCommandLineOption cyberFindings(u"cyber-findings"_s,
        u"Findings of each of those computers: N, or FROM-TO spread over them."_s, u"N"_s, u"0-3"_s);
    const QCommandLineOption state(u"state"_s,
        u"File that keeps sessions and sign-in links across runs, with the chats beside it (default: in the user's cache)."_s,
        u"file"_s,
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
            + u"/hollowquay-standin/state.json"_s);
    const QCommandLineOption noState(
        u"no-state"_s, u"Keep sessions, sign-in links and chats in memory only."_s);
    parser.addOptions({port, user, password, chatMessages, cyberMachines, cyberFindings, state, noState});
    parser.process(app);

    bool valid = false;
    const uint wanted = parser.value(port).toUInt(&valid);
    if (!valid || wanted > 65535) {
        std::fprintf(stderr, "hollowquay-standin: --port takes a number from 0 to 65535\n");
        return 2;
    }
    if (parser.value(user).isEmpty()) {
        std::fprintf(stderr, "hollowquay-standin: --user must not be empty\n");
        return 2;
    }

    const int messages = parser.value(chatMessages).toInt(&valid);
    if (!valid || messages < 0 || messages > 1000000) {
        std::fprintf(stderr, "hollowquay-standin: --chat-messages takes a number from 0 to 1000000\n");
        return 2;
    }

    const int machines = parser.value(cyberMachines).toInt(&valid);
    if (!valid || machines < 0 || machines > 10000) {
        std::fprintf(stderr, "hollowquay-standin: --cyber-machines takes a number from 0 to 10000\n");
        return 2;
    }
    const QStringList findings = parser.value(cyberFindings).split(u'-');
    bool fromValid = false;
    bool toValid = false;
    const int findingsFrom = findings.constFirst().toInt(&fromValid);
    const int findingsTo = findings.constLast().toInt(&toValid);
    if (findings.size() > 2 || !fromValid || !toValid || findingsFrom < 0 || findingsTo < findingsFrom
        || findingsTo > 1000) {
        std::fprintf(stderr, "hollowquay-standin: --cyber-findings takes N or FROM-TO, from 0 to 1000\n");
        return 2;
    }

    Standin::Demo demo {parser.value(user), parser.value(password), messages};
    demo.liveRun = true;
    Standin standin(demo);
    if (machines > 0)
        standin::setWatcherFleet(standin, machines, findingsFrom, findingsTo);
    // A kept file that could not be read was set aside, and the note says where.
    const auto tell = [](const QString &note) {
        if (!note.isEmpty())
            std::fprintf(stderr, "hollowquay-standin: %s\n", note.toUtf8().constData());
    };
    QString setAside;
    if (!parser.isSet(noState) && !standin.accounts().keepIn(parser.value(state), &setAside))
        std::fprintf(stderr, "hollowquay-standin: cannot keep sessions in %s; they last this run only\n",
            qPrintable(parser.value(state)));
    tell(std::exchange(setAside, {}));
    // What users write is kept beside the sessions: a restart forgets no message the app holds,
    // and no task, note, setting or decision either. The writes go first: the chats file then
    // puts back the very messages those writes made.
    const QString writes = QFileInfo(parser.value(state)).absolutePath() + u"/writes.json"_s;
    if (!parser.isSet(noState) && !standin.keepWritesIn(writes, &setAside))
        std::fprintf(stderr,
            "hollowquay-standin: cannot keep what users write in %s; it lasts this run only\n",
            qPrintable(writes));
    tell(std::exchange(setAside, {}));
    const QString chats = QFileInfo(parser.value(state)).absolutePath() + u"/chats.json"_s;
    if (!parser.isSet(noState) && !standin.state<ChatState>().keepIn(chats, &setAside))
        std::fprintf(stderr, "hollowquay-standin: cannot keep chats in %s; they last this run only\n",
            qPrintable(chats));
    tell(setAside);
    if (standin.start(quint16(wanted)) == 0) {
        std::fprintf(stderr, "hollowquay-standin: cannot listen on 127.0.0.1:%u\n", wanted);
        return 1;
    }
    const QString line = u"Stand-in service at %1 — sign in as %2 / %3 (owner) or %4 / %5 (member)"_s.arg(
        standin.base().toString(), parser.value(user), parser.value(password), Standin::memberName.toString(),
        Standin::memberPassword.toString());
    std::printf("%s\n", line.toUtf8().constData());
    // A single-use sign-in link for the demo owner: pass it to the app (tools/run <link>) or
    // paste it into the login page's link field.
    const QString link = standin.base().toString() + u"/signin?t="_s + standin.mintToken(parser.value(user));
    std::printf("Sign-in link (single use): %s\n", link.toUtf8().constData());
    std::fflush(stdout);
    return app.exec();
}
