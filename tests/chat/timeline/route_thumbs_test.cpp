#include <QJsonObject>

#include <gtest/gtest.h>

#include "net/api.h"
#include "app/session.h"
#include "chat/timeline/route_thumbs.h"
#include "standin/chat/chat_state.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "chat/chat_list_fixture.h"

using namespace Qt::StringLiterals;

namespace route_thumbs_test {

namespace {

struct HookCase
{
    const char *name;
    QString user;
    QString row;
    bool installed;
    bool thumbs;
};

class RouteThumbsHook : public ChatListTest, public testing::WithParamInterface<HookCase>
{
protected:
    void TearDown() override
    {
        // The hook captures a counter local to the test body, which is gone by now. Emptying the
        // hooks first keeps the fixture's teardown and later tests from calling into it.
        RouteThumbs::hooks() = {};
        ChatListTest::TearDown();
    }
};

TEST_P(RouteThumbsHook, AskedOnlyForARouteCardTheOwnerSees)
{
    const HookCase &row = GetParam();
    int asked = 0;
    if (row.installed) {
        RouteThumbs::hooks().thumbs = [&asked](const ChatMessage &message, ChatStore &, QWidget *) {
            ++asked;
            BubbleDelegate::Control thumb;
            thumb.identifier = u"test.thumb."_s + QString::number(message.seq);
            thumb.rect = QRect(0, 0, RouteThumbs::side, RouteThumbs::side);
            thumb.symbol = u"hand.thumbsup"_s;
            return QList<BubbleDelegate::Control> {thumb};
        };
    }
    // The session takes the account's role from the service, then refuses for want of a cookie
    // of its own (the fixture's link holds it).
    signIn(row.user);
    try {
        run(Session::shared().refresh());
    } catch (const API::Unauthorized &) { }
    ChatState &chats = standin().state<ChatState>();
    // Cleared first so that the chat holds just these three rows and seq:2 is the route card.
    chats.clear(row.user, ChatState::mainChat.toString());
    chats.append(row.user, ChatState::mainChat.toString(), said(1, u"user"_s, u"Split it, please."_s));
    chats.append(
        row.user, ChatState::mainChat.toString(), said(2, u"assistant"_s, u"🧭 ראשי · high"_s));
    chats.append(row.user, ChatState::mainChat.toString(), said(3, u"assistant"_s, u"Done: two tasks."_s));
    run(store().open());
    m_view = std::make_unique<ChatView>(store());
    m_view->resize(520, 700);
    m_view->show();
    QCoreApplication::processEvents();

    bool shown = false;
    for (const BubbleDelegate::Control &each : m_view->delegate()->controls(indexOf(row.row)))
        shown |= each.identifier.startsWith(u"test.thumb."_s);
    EXPECT_EQ(shown, row.thumbs);
    // For a member this proves the installed hook was not called; without a hook the count is zero
    // anyway.
    if (!row.thumbs) {
        // Asked of no other row either: a member's cards and plain answers never reach the hook.
        for (const QString &id : {u"seq:1"_s, u"seq:2"_s, u"seq:3"_s})
            m_view->delegate()->controls(indexOf(id));
        EXPECT_EQ(asked, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RouteThumbsHook,
    testing::Values(HookCase {"ownersCard", u"demo"_s, u"seq:2"_s, true, true},
        HookCase {"ownersCardWithoutTheHook", u"demo"_s, u"seq:2"_s, false, false},
        HookCase {"membersCard", u"member"_s, u"seq:2"_s, true, false}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace route_thumbs_test
