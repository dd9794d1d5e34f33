#include "chat/chat.h"

#include <QCoroTask>

#include <exception>
#include <memory>
#include <stop_token>

#include "net/api.h"
#include "core/lang.h"
#include "kit/page_stack.h"
#include "platform/first_paint.h"
#include "app/mac_commands.h"
#include "app/session.h"
#include "app/shell_hooks.h"
#include "app/surface.h"
#include "chat/store/chat_background_transfer.h"
#include "chat/chat_view.h"
#include "chat/store/chat_store.h"
#include "chat/composer/note_recorder.h"
#include "chat/store/transcript.h"
#include "chat/pilot/voice_pilot.h"

using namespace Qt::StringLiterals;

namespace {

// Opening the main chat is the chat's part of the shell's foreground work.
QCoro::Task<> openMainChat(QString user)
{
    if (user.isEmpty())
        co_return;
    try {
        co_await ChatStore::shared().open();
    } catch (const std::exception &) {
        // the store shows its own trouble
    }
}

} // namespace

namespace chat {

void install()
{
    // Pages the chat opens (the favourite projects, a project's page) go over it.
    Surface::install(Surface::Chat, [](QWidget *parent) -> QWidget * {
        return new PageStack(
            new ChatView(ChatStore::shared(), std::nullopt), L::t(u"שיחה"_s, u"Chat"_s), u"chat"_s, parent);
    });

    // The composer's microphone records voice notes.
    NoteRecorder::install();

    // The hands-free pilot is switched on and off from the menu.
    MacCommands::addCommand(
        {u"menu.go.pilot"_s, [] { return L::t(u"טייס קולי"_s, u"Voice pilot"_s, u"Голосовой пилот"_s); },
            [] { VoicePilot::shared().toggle(); },
            [] {
                const VoicePilot *pilot = VoicePilot::ifMade();
                return pilot && pilot->phase().kind != VoicePilot::Phase::Kind::Off;
            },
            {}});
    // Signing out ends the pilot's line with the session that opened it.
    QObject::connect(&Session::shared(), &Session::gateChanged, &Session::shared(), [] {
        VoicePilot *pilot = VoicePilot::ifMade();
        if (pilot && Session::shared().gate().kind != Session::Gate::Kind::Inside
            && pilot->phase().kind != VoicePilot::Phase::Kind::Off)
            pilot->stop();
    });

    ShellHooks &hooks = ShellHooks::shared();
    hooks.addBadge(
        [](Surface surface) { return surface == Surface::Chat ? ChatStore::shared().unread() : 0; });
    hooks.jumpToNewest = [] { ChatStore::shared().jumpToNewest(); };
    hooks.addForeground([](QString user, bool, std::stop_token) { return openMainChat(std::move(user)); });

    ChatStore &store = ChatStore::shared();
    QObject::connect(&store, &ChatStore::changed, &hooks, [&store, shown = store.unread()]() mutable {
        if (store.unread() == shown)
            return;
        shown = store.unread();
        Q_EMIT ShellHooks::shared().badgesChanged();
    });

    // Chat requests that name a transfer go through the background sender: stored, copied by
    // couriers, answered from a receipt after a restart.
    API::setBackgroundSender([](API::Outgoing request, QString id) {
        return ChatBackgroundTransfer::shared().perform(std::move(request), std::move(id));
    });
    // Once per signed-in user and process, the chats deliver what an earlier run left queued.
    // Reading every chat's queue waits for the first page to paint.
    auto resumed = std::make_shared<QString>();
    const auto insideAs = [](const QString &user) {
        const Session &session = Session::shared();
        return session.gate().kind == Session::Gate::Kind::Inside && !user.isEmpty()
            && session.user() == user;
    };
    QObject::connect(&Session::shared(), &Session::gateChanged, &hooks, [resumed, insideAs] {
        const QString user = Session::shared().user();
        if (!insideAs(user) || user == *resumed)
            return;
        FirstPaint::after(&ShellHooks::shared(), [resumed, insideAs, user] {
            if (!insideAs(user) || user == *resumed)
                return;
            *resumed = user;
            ChatStore::resumeAllBackgroundTransfers();
        });
    });

    Session::shared().addForgetStep(&forgetAccount);
}

void forgetAccount()
{
    ChatStore::resetAll();
    Transcript::clear();
}

} // namespace chat
