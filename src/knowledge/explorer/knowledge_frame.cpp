/*
 * Sets up the common layout of a knowledge page in two stages: the constructor builds the screen,
 * graph card and columns, and finish() closes the column and hands it to the screen. Between the
 * two, the page adds its own widgets through column(). Later, pageShown() loads the feed and the
 * card's signal opens the explorer.
 */
#include "knowledge/explorer/knowledge_frame.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include "knowledge/explorer/knowledge_explorer.h"
#include "knowledge/graph/knowledge_entry.h"
#include "net/feed.h"
#include "net/screen.h"

KnowledgeFrame::KnowledgeFrame(QWidget *page, KnowledgeStore *graph, FeedBase &feed, const QString &title,
    std::function<QCoro::Task<>()> refresh)
    : m_page(page)
    , m_graph(graph)
    , m_feed(feed)
    , m_screen(new Screen(page))
    , m_entry(new KnowledgeGraphEntry(graph))
    , m_content(new QWidget)
    , m_column(new QVBoxLayout(m_content))
    , m_sections(new QWidget)
    , m_sectionsColumn(new QVBoxLayout(m_sections))
{
    m_screen->setTitle(title);
    m_screen->follow(feed);
    m_screen->setRefresh(std::move(refresh));
    m_column->setContentsMargins({});
    m_column->setSpacing(sectionSpacing);
    m_column->addWidget(m_entry);
    m_sectionsColumn->setContentsMargins({});
    m_sectionsColumn->setSpacing(sectionSpacing);
    auto *frame = new QVBoxLayout(page);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);
    // The page is the connection's context, but the lambda holds this frame, so the frame must
    // stay in place for as long as the page can emit.
    QObject::connect(m_entry, &KnowledgeGraphEntry::openRequested, page, [this] { openExplorer(); });
}

// Call it once, after the page's own additions: the order becomes graph card, additions, sections,
// then a stretch that takes the spare height.
void KnowledgeFrame::finish()
{
    m_column->addWidget(m_sections);
    m_column->addStretch(1);
    m_screen->setContent(m_content);
}

KnowledgeExplorer *KnowledgeFrame::explorer() const
{
    return m_explorer;
}

void KnowledgeFrame::openExplorer()
{
    // One explorer at a time; it is given this page's graph and leaves it loaded when it closes.
    if (!m_explorer)
        m_explorer = KnowledgeExplorer::present(m_graph, m_page);
}

void KnowledgeFrame::pageShown(QShowEvent *event)
{
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored.
    if (event->spontaneous())
        return;
    QCoro::connect(m_feed.load(), m_page, [] {});
}
