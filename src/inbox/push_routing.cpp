#include "inbox/push_routing.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "app/mac_nav.h"
#include "app/session.h"
#include "chat/store/chat_store.h"
#include "inbox/push_destination.h"
#include "inbox/push_route.h"

namespace PushRouting {

namespace {

struct Routing
{
    QPointer<QWidget> root;
    QPointer<PushDestination> sheet;
    // The project message last revealed, so that a change of the gate does not scroll again.
    QString revealed;
};

Routing &routing()
{
    static Routing state;
    return state;
}

void closeSheet()
{
    Routing &state = routing();
    if (PushDestination *sheet = state.sheet) {
        // Replaced or put away by the code, not closed by the user: the route is not cleared.
        QObject::disconnect(sheet, &QDialog::finished, nullptr, nullptr);
        state.sheet = nullptr;
        sheet->close();
    }
}

} // namespace

void follow(QWidget *root)
{
    routing().root = root;
    // The root may not be on screen yet: a sheet waits for the turn of the event loop.
    QTimer::singleShot(0, root, [] { apply(); });
}

void apply()
{
    Routing &state = routing();
    const std::optional<PushRoute> route = PendingRoute::shared().route();
    const bool inside = Session::shared().gate().kind == Session::Gate::Kind::Inside;
    if (!route || !inside || !state.root) {
        closeSheet();
        if (!route)
            state.revealed.clear();
        return;
    }
    if (route->inMainChat()) {
        closeSheet();
        ChatStore::shared().reveal(route->seq);
        MacNav::shared().setPick(MacPage::surface(Surface::Chat));
        state.revealed.clear();
        PendingRoute::shared().setRoute(std::nullopt);
        return;
    }
    if (route->kind == PushRoute::Kind::Message && state.revealed != route->id()) {
        state.revealed = route->id();
        ChatStore::project(route->project).reveal(route->seq);
    }
    if (state.sheet && state.sheet->route() == *route)
        return;
    closeSheet();
    auto *sheet = new PushDestination(*route, state.root->window());
    state.sheet = sheet;
    const PushRoute shown = *route;
    QObject::connect(sheet, &QDialog::finished, &PendingRoute::shared(), [shown] {
        routing().sheet = nullptr;
        if (PendingRoute::shared().route() == shown)
            PendingRoute::shared().setRoute(std::nullopt);
    });
    sheet->open();
}

void resetForTesting()
{
    closeSheet();
    routing() = {};
    PendingRoute::shared().setRoute(std::nullopt);
}

} // namespace PushRouting
