/*
 * Wires up the chain that push tests run through: a change of PendingRoute calls
 * PushRouting::apply, and a change of the session's gate calls PushRouting::follow with the
 * fixture's window. A click or a sign-in thus opens its sheet with no further call from the test.
 * Tests use enter() and showWindow() in the order they need, then look for sheets with openSheet()
 * or openSheets().
 */
#pragma once

#include <QApplication>
#include <QWidget>

#include <memory>

#include "app/mac_nav.h"
#include "app/session.h"
#include "chat/store/chat_store.h"
#include "inbox/inbox_fixture.h"
#include "inbox/push_center.h"
#include "inbox/push_route.h"
#include "inbox/push_routing.h"
#include "platform/notifications.h"
#include "platform/push_registry.h"

// The inbox's fixture with the push layers faked, the push center fresh and a window to open
// sheets over that follows the gate as the root view does.
class PushTest : public InboxTest
{
protected:
    void SetUp() override
    {
        InboxTest::SetUp();
        PushRegistry::setFakeForTesting(&registry);
        Notifications::setFakeForTesting(&notifications);
        PushCenter::shared().resetForTesting();
        PushRouting::resetForTesting();
        ChatStore::resetForTesting();
        MacNav::resetForTesting();
        // Armed once the fakes are in place, so that it meets them and not the desktop's own
        // layers.
        PushCenter::shared().arm();
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        // The window is the context of both connections, so Qt drops them when TearDown destroys
        // it.
        QObject::connect(&PendingRoute::shared(), &PendingRoute::changed, window.get(), &PushRouting::apply);
        QObject::connect(&Session::shared(), &Session::gateChanged, window.get(),
            [this] { PushRouting::follow(window.get()); });
    }
    void TearDown() override
    {
        // Routing is reset while the window it follows still exists.
        PushRouting::resetForTesting();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PushCenter::shared().resetForTesting();
        PushRegistry::setFakeForTesting(nullptr);
        Notifications::setFakeForTesting(nullptr);
        ChatStore::resetForTesting();
        MacNav::resetForTesting();
        Session::resetForTesting();
        InboxTest::TearDown();
    }

public:
    // The session's own sign-in, so that the gate turns inside for `user`.
    void enter(const QString &user = QStringLiteral("demo"))
    {
        signIn(user);
        run(Session::shared().signIn(user, user + QStringLiteral("-pass")));
    }
    // The window on screen, following the gate.
    void showWindow()
    {
        window->show();
        // A gate that turned earlier has already sent its signal, so the window is brought up to
        // date by hand.
        PushRouting::follow(window.get());
    }
    template <typename T> T *openSheet() const
    {
        // A closed sheet can remain in this list until it is deleted, hence the check for
        // visibility. Null means that none is on screen.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *sheet = qobject_cast<T *>(top); sheet && sheet->isVisible())
                return sheet;
        }
        return nullptr;
    }
    template <typename T> int openSheets() const
    {
        int count = 0;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *sheet = qobject_cast<T *>(top); sheet && sheet->isVisible())
                ++count;
        }
        return count;
    }

    PushRegistry::Fake registry;
    Notifications::Fake notifications;
    std::unique_ptr<QWidget> window;
};
