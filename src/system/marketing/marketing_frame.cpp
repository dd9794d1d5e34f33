/*
 * Ties a page's feed to the Screen that fills the page: showing starts the feed, hiding stops it,
 * and the feed's state becomes title, spinner and failure. An empty feed path marks a page with
 * nothing to ask for, so loading and starting skip it.
 */
#include "system/marketing/marketing_frame.h"

#include <QHideEvent>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include "kit/page_stack.h"
#include "net/api.h"
#include "net/feed.h"
#include "net/path_segment.h"
#include "net/screen.h"

namespace marketing_frame {

// Taken by value so that the coroutine owns its guarded pointer; with the feed gone or its path
// empty it finishes at once.
QCoro::Task<> loadOf(QPointer<FeedBase> feed)
{
    if (feed && !feed->path().isEmpty())
        co_await feed->load();
}

} // namespace marketing_frame

MarketingFrame::MarketingFrame(QWidget *page, FeedBase &feed)
    : m_page(page)
    , m_feed(feed)
    , m_screen(new Screen(page))
{
    // The screen is the page's child and is deleted after the page's own members, so its callback
    // can outlive the feed; it holds a QPointer instead of this frame.
    QPointer<FeedBase> held(&feed);
    m_screen->setRefresh([held] { return marketing_frame::loadOf(held); });
    auto *frame = new QVBoxLayout(page);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);
}

MarketingFrame::~MarketingFrame()
{
    m_feed.stopWatching();
}

QString MarketingFrame::pagePath(const QString &prefix, const QString &id)
{
    const std::optional<QString> segment = pathSegment(id);
    return segment ? prefix + *segment : QString();
}

void MarketingFrame::setContent(QWidget *content)
{
    m_screen->setContent(content);
}

QCoro::Task<> MarketingFrame::reload()
{
    return marketing_frame::loadOf(&m_feed);
}

void MarketingFrame::showState(bool shown, const QString &title)
{
    m_screen->setTitle(title);
    // A reply that arrives while another page is on top must not touch the bar.
    if (PageStack *stack = PageStack::of(m_page); stack && stack->current() == m_page)
        stack->setTitle(m_page, title);
    if (m_feed.path().isEmpty()) {
        // An id that cannot stand in a path is never sent.
        m_screen->setLoading(false);
        m_screen->setFailure(Say::cannotReach());
        return;
    }
    m_screen->setLoading(!shown && m_feed.loading());
    m_screen->setFailure(shown ? QString() : m_feed.failure());
}

void MarketingFrame::pageShown(QShowEvent *event)
{
    // Spontaneous events come from the window system, such as restoring a minimised window, and do
    // not count as a new showing.
    if (event->spontaneous() || m_feed.path().isEmpty())
        return;
    m_feed.start();
}

void MarketingFrame::pageHidden(QHideEvent *event)
{
    if (!event->spontaneous())
        m_feed.stopWatching();
}
