/*
 * Shows the agents board page: a forum tab and an agents tab fed by one feed, with a detail dialog
 * over them. Each feed change calls render, which hands the current board to the agents tab,
 * redraws an open detail and then emits boardChanged. Reloads asked for by the screen, the agents
 * tab or the dialog go through load to that same feed. The feed starts when the page is shown and
 * is cancelled when it is hidden.
 */
#include "system/board/board_view.h"

#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/segmented_picker.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "kit/placeholder.h"
#include "net/screen.h"
#include "system/board/board_agents_tab.h"
#include "system/board/board_detail.h"

using namespace Qt::StringLiterals;

AgentsBoardView::AgentsBoardView(QWidget *parent)
    : QWidget(parent)
    , m_feed(u"webapi/agents-board"_s, reloadEvery)
    , m_screen(new Screen(this))
    , m_content(new QWidget)
    , m_tabs(new SegmentedPicker({{u"forum"_s, L::t(u"פורום"_s, u"Forum"_s, u"Форум"_s)},
                                     {u"agents"_s, L::t(u"סוכנים"_s, u"Agents"_s, u"Агенты"_s)}},
          u"board.tab"_s))
    , m_forum(new Placeholder(u"bubble.left.and.bubble.right"_s, L::t(u"פורום"_s, u"Forum"_s, u"Форум"_s)))
    , m_agents(new AgentsTab([self = QPointer(this)]() -> QCoro::Task<> {
        // Tested when the callback runs, not when it is made, since the call may come after the
        // view is gone.
        if (self)
            co_await self->load();
    }))
{
    setObjectName(u"page.agents-board"_s);
    // A failed reload over a shown board keeps the board and says so on the note line.
    m_feed.setKeepsContentOnFailure(true);
    m_screen->setTitle(title());
    QPointer self(this);
    m_screen->setRefresh([self]() -> QCoro::Task<> {
        if (self)
            co_await self->load();
    });

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins({});
    column->setSpacing(12);
    m_tabs->setAccessibleName(u"board.tab"_s);
    column->addWidget(m_tabs);
    auto *pages = new QWidget;
    m_pages = new QStackedLayout(pages);
    m_forum->setObjectName(u"board.forum"_s);
    m_pages->addWidget(m_forum);
    m_pages->addWidget(m_agents);
    column->addWidget(pages);
    m_screen->setContent(m_content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_screen);

    connect(m_tabs, &SegmentedPicker::picked, this, &AgentsBoardView::pickTab);
    connect(m_agents, &AgentsTab::chosen, this, &AgentsBoardView::openDetail);
    connect(&m_feed, &FeedBase::changed, this, &AgentsBoardView::render);
    // Runs last because it touches the widgets built above; it sets the page's state before the
    // feed's first change signal.
    render();
}

AgentsBoardView::~AgentsBoardView()
{
    if (m_detail)
        m_detail->deleteLater();
}

QString AgentsBoardView::title()
{
    return L::t(u"לוח סוכנים"_s, u"Agents Board"_s, u"Доска агентов"_s);
}

QCoro::Task<> AgentsBoardView::load()
{
    return m_feed.load();
}

QString AgentsBoardView::tab() const
{
    return Defaults::text(tabKey, u"forum"_s);
}

void AgentsBoardView::pickTab(const QString &tab)
{
    // Stored before rendering, because render reads the tab back from Defaults.
    Defaults::set(tabKey, tab);
    render();
}

void AgentsBoardView::render()
{
    const AgentsBoardData *board = m_feed.value();
    // Before the first board a failure takes its place; over a board it is the note line,
    // which the next good reply clears.
    m_screen->setLoading(m_feed.loading() && !board);
    m_screen->setFailure(board ? QString() : m_feed.failure());
    m_screen->setNote(board ? m_feed.failure() : QString());
    m_content->setVisible(board != nullptr);
    if (!board)
        return;
    const QString tab = this->tab();
    m_tabs->setValue(tab);
    // Any stored value other than "forum" shows the agents tab. The cast gives both branches one
    // type, as the two widget classes do not convert to each other.
    m_pages->setCurrentWidget(tab == u"forum" ? m_forum : static_cast<QWidget *>(m_agents));
    m_agents->setBoard(*board);
    if (m_detail)
        m_detail->render();
    // Also emitted after a tab pick, since pickTab calls render, so it does not prove that the
    // data differs.
    Q_EMIT boardChanged();
}

void AgentsBoardView::openDetail(const QString &agentId)
{
    const AgentsBoardData *board = m_feed.value();
    if (!board || !board->agent(agentId))
        return;
    // Closed before m_open is set: closing emits finished, whose handler below clears m_open.
    // Going from agent A to B in the other order would wipe B's id.
    if (m_detail)
        m_detail->close();
    m_open = agentId;
    QPointer self(this);
    // The dialog gets a function instead of a board pointer, so each call fetches the board anew
    // and returns null once the view is gone.
    auto *sheet = new AgentDetail(
        agentId, [self]() -> const AgentsBoardData * { return self ? self->board() : nullptr; },
        [self]() -> QCoro::Task<> {
            if (self)
                co_await self->load();
        },
        this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        // A replaced dialog that finishes late no longer matches m_detail, so it leaves the newer
        // one's id alone.
        if (m_detail == sheet)
            m_open.clear();
    });
    m_detail = sheet;
    sheet->open();
}

void AgentsBoardView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window;
    // hideEvent did not cancel the feed for that, so it needs no start.
    if (event->spontaneous())
        return;
    m_feed.start();
}

void AgentsBoardView::hideEvent(QHideEvent *event)
{
    // A minimised window keeps its loop; a page that leaves the screen stops it, and what its
    // loads in flight bring is no one's.
    if (!event->spontaneous())
        m_feed.cancel();
    QWidget::hideEvent(event);
}
