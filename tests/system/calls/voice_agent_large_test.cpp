#include <gtest/gtest.h>

#include "chat/store/chat_store.h"
#include "chat/store/lane_steps.h"
#include "core/clock.h"
#include "kit/page_stack.h"
#include "net/api.h"
#include "support/large_reply.h"
#include "support/quiet_after.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"
#include "system/calls/voice_agent_chat.h"
#include "system/calls/voice_agent_view.h"
#include "work/tasks/chat_task_steps.h"

using namespace Qt::StringLiterals;

namespace voice_agent_large_test {

namespace {

const QString callsPath = u"webapi/calls"_s;
const QString messagesPath = u"webapi/messages"_s;
const QString tasksPath = u"webapi/tasks"_s;
const QString agentChat = u"conversation_id=project:12&project_id=12"_s;

// The agent's page over its project's chat, every text of the chat's and the tasks' replies a
// few kilobytes long, with the task cards' step lines of the tasks feature in place.
class VoiceAgentLongTexts : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        ChatStore::resetForTesting();
        m_hooks = LaneSteps::hooks();
        ChatTaskSteps::installHooks();
    }
    void TearDown() override
    {
        stack.reset();
        ChatStore::resetForTesting();
        LaneSteps::hooks() = m_hooks;
        SignedInTest::TearDown();
    }
    void growReplies()
    {
        for (const QString &path : {messagesPath, tasksPath}) {
            const QByteArray demo = run(API::fetch(path + u'?' + agentChat));
            ASSERT_FALSE(demo.isEmpty()) << path.toStdString();
            standin().setPage(path, large_reply::grown(demo, 1024 * 1024, large_reply::Shape::AllStrings));
        }
    }
    int gets(const QString &path)
    {
        int n = 0;
        for (const Standin::Seen &seen : standin().seen(path))
            n += seen.method == "GET";
        return n;
    }

    VoiceAgentView *page = nullptr;
    std::unique_ptr<PageStack> stack;

private:
    LaneSteps::Hooks m_hooks;
};

// A page whose chat reloaded on every reply that changed its rows would ask the service again
// and again, and the form's poll with it: opened on long texts, it loads the chat once and then
// asks only at the pace of its polls.
TEST_F(VoiceAgentLongTexts, TheChatLoadsOnceAndThePageAsksOnlyAtItsPollsPace)
{
    growReplies();
    standin().clearSeen();
    page = new VoiceAgentView;
    stack = std::make_unique<PageStack>(page, u"Mobile Voice Agent"_s, u"agent"_s);
    stack->resize(1000, 900);
    stack->show();
    ASSERT_TRUE(waitUntil([&] { return page->chat() && !page->chat()->chat().loading(); }, 4 * patientMs));
    // The chat's 12 s refresh and the form's 4 s poll, over 24 s of the app's clock.
    constexpr double span = 24;
    quietAfter(standin(), span);
    // The first load and its refresh, the showings' refreshes, and one a refresh period.
    EXPECT_LE(gets(messagesPath), 4 + int(span / 12)) << gets(messagesPath);
    // The first reads of the page and the form, the reload of a first page of messages, and one
    // a poll.
    EXPECT_LE(gets(callsPath), 4 + int(span / VoiceAgentView::pollEvery)) << gets(callsPath);
}

} // namespace

} // namespace voice_agent_large_test
