/*
 * Switches between a plain titled frame and a project chat, driven by one feed. Each feed change
 * runs render(), which reads the project id and creates, replaces or deletes the chat. Showing the
 * page loads once and then starts polling; hiding it stops polling. A counter bumped by both
 * events lets a late load recognise that its showing is over.
 */
#include "system/calls/voice_agent_view.h"

#include <QVBoxLayout>

#include "net/screen.h"
#include "system/calls/voice_agent_chat.h"
#include "system/calls/voice_agent_text.h"

using namespace Qt::StringLiterals;

VoiceAgentView::VoiceAgentView(QWidget *parent)
    : QWidget(parent)
    , m_feed(u"webapi/calls"_s, pollEvery)
    , m_frame(new Screen)
{
    setObjectName(u"page.agent"_s);
    m_frame->setObjectName(u"agent.frame"_s);
    m_frame->setTitle(VoiceAgentText::title());
    m_frame->follow(m_feed);
    // Members are destroyed before child widgets, so the frame can outlive the feed; the guarded
    // pointer turns a late refresh into a no-op.
    QPointer<FeedBase> feed(&m_feed);
    m_frame->setRefresh([feed]() -> QCoro::Task<> {
        if (feed)
            co_await feed->load();
    });
    m_frame->setContent(new QWidget);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_frame);
    connect(&m_feed, &FeedBase::changed, this, &VoiceAgentView::render);
    render();
}

void VoiceAgentView::render()
{
    const CallsPayload *page = m_feed.value();
    const qint64 project = page ? page->agentProjectId : 0;
    // A chat is tied to one project: going from id 7 to 9 replaces it, while another 7 keeps the
    // widget and what is typed in it.
    if (project > 0 && (!m_chat || m_chat->projectId() != project)) {
        delete m_chat;
        m_chat = new VoiceAgentChat(project, m_feed);
        layout()->addWidget(m_chat);
    } else if (project <= 0 && m_chat) {
        delete m_chat;
    }
    m_frame->setVisible(!m_chat);
}

void VoiceAgentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const int shown = ++m_shows;
    QCoro::connect(m_feed.load(), this, [this, shown] {
        if (shown == m_shows && isVisible())
            m_feed.watch();
    });
}

void VoiceAgentView::hideEvent(QHideEvent *event)
{
    ++m_shows;
    m_feed.stopWatching();
    QWidget::hideEvent(event);
}
