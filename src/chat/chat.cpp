#include "chat/chat.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>
#include <stop_token>

#include "net/api.h"
#include "core/lang.h"
#include "app/mac_commands.h"
#include "app/session.h"
#include "app/shell_hooks.h"
#include "app/surface.h"
#include "chat/chat_background_transfer.h"
#include "chat/chat_view.h"
#include "chat/chat_store.h"
#include "chat/note_recorder.h"
#include "chat/transcript.h"
#include "chat/voice_pilot.h"

using namespace Qt::StringLiterals;

namespace {

using Foreground = std::function<QCoro::Task<>(QString user, bool active, std::stop_token stop)>;

// The foreground work of the features installed before, and the opening of the main chat beside
// it: both start at once, since the other work may be a watcher that runs until it is stopped.
QCoro::Task<> foreground(Foreground previous, QString user, bool active, std::stop_token stop)
{
    std::optional<QCoro::Task<>> before;
    if (previous)
        before.emplace(previous(user, active, stop));
    if (!user.isEmpty()) {
        try {
            co_await ChatStore::shared().open();
        } catch (const std::exception &) {
            // the store shows its own trouble; the other work still runs to its end
        }
    }
    if (before)
        co_await std::move(*before);
}

} // namespace

namespace chat {

void install()
{
    Surface::install(Surface::Chat,
        [](QWidget *parent) -> QWidget * { return new ChatView(ChatStore::shared(), std::nullopt, parent); });

    // The composer's microphone records voice notes.
    NoteRecorder::install();

    // The hands-free pilot is switched on and off from the menu.
    MacCommands::addCommand(
        {u"menu.go.pilot"_s, [] { return L::t(u"טייס קולי"_s, u"Voice pilot"_s, u"Голосовой пилот"_s); },
            [] { VoicePilot::shared().toggle(); },
            [] { return VoicePilot::shared().phase().kind != VoicePilot::Phase::Kind::Off; }});
    // Signing out ends the pilot's line with the session that opened it.
    QObject::connect(&Session::shared(), &Session::gateChanged, &VoicePilot::shared(), [] {
        VoicePilot &pilot = VoicePilot::shared();
        if (Session::shared().gate().kind != Session::Gate::Kind::Inside
            && pilot.phase().kind != VoicePilot::Phase::Kind::Off)
            pilot.stop();
    });

    ShellHooks &hooks = ShellHooks::shared();
    hooks.badge = [previous = hooks.badge](Surface surface) {
        if (surface == Surface::Chat)
            return ChatStore::shared().unread();
        return previous ? previous(surface) : 0;
    };
    hooks.jumpToNewest = [] { ChatStore::shared().jumpToNewest(); };
    hooks.foreground = [previous = hooks.foreground](QString user, bool active, std::stop_token stop) {
        return foreground(previous, std::move(user), active, std::move(stop));
    };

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
    QObject::connect(&Session::shared(), &Session::gateChanged, &hooks, [resumed = QString()]() mutable {
        const Session &session = Session::shared();
        if (session.gate().kind != Session::Gate::Kind::Inside || session.user().isEmpty()
            || session.user() == resumed)
            return;
        resumed = session.user();
        ChatStore::resumeAllBackgroundTransfers();
    });

    Session::shared().addForgetStep([] {
        ChatStore::resetAll();
        Transcript::clear();
    });
}

} // namespace chat
