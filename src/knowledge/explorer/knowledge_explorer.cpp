/*
 * Assembles the full-window explorer and shows whichever of its pages the ExplorerState calls for.
 * The buttons call the state, and its changed signal runs refresh(), which picks the content page
 * and the visible panels and then lets follow() open the node list or move the skill's page on and
 * off the stack. Search, graph, selection and timeline are built on that same state object, so
 * they share it instead of calling one another here. When the overlay closes, closed() stops this
 * activity and gives up the night tones without waiting for the destructor.
 */
#include "knowledge/explorer/knowledge_explorer.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

#include "kit/spinner.h"
#include "kit/page_stack.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/title_bar.h"
#include "knowledge/explorer/explorer_graph.h"
#include "knowledge/explorer/explorer_node_list.h"
#include "knowledge/explorer/explorer_search.h"
#include "knowledge/explorer/explorer_search_bar.h"
#include "knowledge/explorer/explorer_selection.h"
#include "knowledge/explorer/explorer_state.h"
#include "knowledge/explorer/explorer_timeline_panel.h"
#include "knowledge/graph/knowledge_store.h"
#include "knowledge/skills/skill_detail.h"
#include "kit/sheet_bar.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int spinnerSize = 28;
constexpr int listSymbol = 18;

// A flexible space, the middle piece and another flexible space: the loading and failed states.
QWidget *centred(QList<QWidget *> pieces, const QString &id, QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(id);
    auto *column = new QVBoxLayout(page);
    column->setSpacing(12);
    column->addStretch(1);
    // The pieces arrive without a parent; adding them to the page's layout makes the page their
    // owner.
    for (QWidget *piece : pieces)
        column->addWidget(piece, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

} // namespace

// Members are initialised in the order the header declares them, and this list relies on it:
// m_night comes first, so the night cover exists before any child is built, and m_page,
// m_content's parent, and m_graphArea come before the widgets that take them as parent. The store
// may be null, which leaves the title empty.
KnowledgeExplorer::KnowledgeExplorer(KnowledgeStore *store, QWidget *window)
    : WindowOverlay(window)
    , m_night(std::in_place)
    , m_state(new ExplorerState(store, this))
    , m_search(new ExplorerSearch(store, this))
    , m_page(new QWidget)
    , m_bar(new TitleBar(store ? store->source().title() : QString(), m_page))
    , m_done(sheetBarButton(u"graph.done"_s, ExplorerView::done()))
    , m_listButton(new SymbolButton(u"list.bullet"_s, listSymbol, [] { return Skins::current().accent; }))
    , m_searchBar(new ExplorerSearchBar(m_state, m_page))
    , m_results(new ExplorerResults(m_state, m_page))
    , m_content(new QStackedWidget(m_page))
    , m_failureText(new QLabel)
    , m_retry(sheetBarButton(u"graph.retry"_s, ExplorerView::tryAgain()))
    , m_graphArea(new QWidget)
    , m_graph(new ExplorerGraph(m_state, m_graphArea))
    , m_selection(new ExplorerSelection(m_state, m_graphArea))
    , m_timeline(new ExplorerTimelinePanel(m_state, m_graphArea))
    , m_empty(new Placeholder(u"point.3.connected.trianglepath.dotted"_s, ExplorerView::noGraph()))
{
    setObjectName(u"graph.explorer"_s);
    // The overlay lies over the window's own contents, so it paints its background to keep them
    // from showing through.
    setAutoFillBackground(true);
    m_search->follow(m_state);

    m_listButton->setObjectName(u"graph.list"_s);
    m_listButton->setAccessibleName(ExplorerView::browseNodes());
    m_listButton->setToolTip(ExplorerView::browseNodes());
    m_bar->addLeading(m_done);
    m_bar->addTrailing(m_listButton);
    connect(m_done, &QAbstractButton::clicked, m_state, &ExplorerState::done);
    connect(m_listButton, &QAbstractButton::clicked, m_state, &ExplorerState::browseNodes);
    // The overlay closes on the state's request, not on the button's click, so whatever makes the
    // state emit this signal closes it the same way.
    connect(m_state, &ExplorerState::dismissRequested, this, &WindowOverlay::dismiss);

    auto *label = new QLabel(ExplorerView::arranging());
    label->setFont(TextStyle::subheadline());
    Tint::text(label, &Skin::dim);
    m_loading = centred(
        {new Spinner(spinnerSize, [] { return Skins::current().dim; }), label}, loadingId(), m_content);

    m_failureText->setWordWrap(true);
    m_failureText->setAlignment(Qt::AlignCenter);
    m_failureText->setContentsMargins(16, 16, 16, 16);
    Tint::text(m_failureText, &Skin::text);
    m_failed = centred({m_failureText, m_retry}, failedId(), m_content);
    connect(m_retry, &QAbstractButton::clicked, m_state, &ExplorerState::retry);

    m_graphArea->setObjectName(graphId());
    auto *area = new QVBoxLayout(m_graphArea);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    area->addWidget(m_graph, 1);
    area->addWidget(m_selection);
    area->addWidget(m_timeline);

    m_empty->setObjectName(u"graph.empty"_s);
    // The cast gives the braced list a single element type, without which it can't be deduced.
    // QStackedWidget makes its first page current, so loading is in front until refresh() chooses.
    for (QWidget *page : {m_loading, m_failed, m_graphArea, static_cast<QWidget *>(m_empty)})
        m_content->addWidget(page);

    auto *column = new QVBoxLayout(m_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bar);
    column->addWidget(m_searchBar);
    column->addWidget(m_results);
    column->addWidget(m_content, 1);

    m_stack = new PageStack(m_page, store ? store->source().title() : QString(), u"graph"_s, this);
    auto *whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(m_stack);
    // Depth 0 is the explorer's own page. When follow() pops the stack itself, the skill is
    // already cleared, so this handler does nothing and the two don't chase each other.
    connect(m_stack, &PageStack::currentChanged, this, [this] {
        // Back from the skill's page.
        if (m_stack->depth() == 0 && m_state->skill())
            m_state->closeSkill();
    });

    // The signal has to be qualified, because this class's own closed() hides the base's name.
    connect(this, &WindowOverlay::closed, this, &KnowledgeExplorer::closed);
    if (store)
        connect(store, &QObject::destroyed, this, &WindowOverlay::dismiss);
    connect(m_state, &ExplorerState::changed, this, &KnowledgeExplorer::refresh);
    // Runs once all pages and the stack exist, since refresh() and follow() use them.
    refresh();
    m_search->start();
}

KnowledgeExplorer::~KnowledgeExplorer() = default;

// Defined here because turning the QPointer into a plain pointer needs the full class, which the
// header only declares.
ExplorerNodeList *KnowledgeExplorer::nodeList() const
{
    return m_list;
}

KnowledgeExplorer *KnowledgeExplorer::present(KnowledgeStore *store, QWidget *from)
{
    auto *explorer = new KnowledgeExplorer(store, from ? from->window() : nullptr);
    explorer->show();
    return explorer;
}

// Brings the whole view in line with the state after any change. It may run repeatedly with
// nothing new: the page and visibility calls then change nothing, and follow() guards against
// opening things twice.
void KnowledgeExplorer::refresh()
{
    const KnowledgeStore *store = m_state->store();
    m_results->setVisible(!m_state->query().isEmpty());
    switch (m_state->content()) {
    case ExplorerState::Content::Loading:
        m_content->setCurrentWidget(m_loading);
        break;
    case ExplorerState::Content::Failed:
        m_failureText->setText(store ? store->failure() : QString());
        m_content->setCurrentWidget(m_failed);
        break;
    case ExplorerState::Content::Graph:
        m_content->setCurrentWidget(m_graphArea);
        break;
    case ExplorerState::Content::Empty:
        // Without a store the description is given nullopt, which is distinct from a known "not
        // available".
        m_empty->setDetail(
            ExplorerView::emptyDescription(store ? store->map().graphAvailable : std::nullopt));
        m_content->setCurrentWidget(m_empty);
        break;
    }
    // While the search has the keyboard the graph takes the whole height.
    const bool searching = m_state->searching();
    // With a node picked, both panels show, and starting a search hides both; with none picked,
    // only the timeline comes and goes.
    m_selection->setVisible(!searching && m_state->picked().has_value());
    m_timeline->setVisible(!searching);
    follow();
}

void KnowledgeExplorer::follow()
{
    // The call from the constructor comes before show(), so isVisible() keeps a list from opening
    // over an explorer not yet on screen. m_list empties itself when the closed list is deleted,
    // which allows the next one.
    if (m_state->showList() && !m_list && isVisible()) {
        m_list = new ExplorerNodeList(m_state, this);
        m_list->setAttribute(Qt::WA_DeleteOnClose);
        m_list->open();
    }
    const std::optional<QString> skill = m_state->skill();
    if (skill && !m_skillPage) {
        m_skillPage = new SkillDetailView(*skill);
        m_stack->push(m_skillPage, QString(), u"skill"_s);
    } else if (!skill && m_skillPage && m_stack->depth() > 0) {
        // Checking the depth keeps this from popping again after the user has gone back, when the
        // stack is already at its root but the page object may still exist.
        m_stack->popToRoot();
    }
}

void KnowledgeExplorer::closed()
{
    m_state->disappear();
    m_search->stop();
    if (m_list)
        m_list->close();
    // Released here because the object can outlive its time on screen; the destructor then finds
    // the optional empty.
    m_night.reset();
}

// Walks the window's focus chain, a ring, from the explorer until it comes round again.
QList<QWidget *> KnowledgeExplorer::focusOrder() const
{
    // Whatever takes Tab on the page in front, in the order the page set up its controls.
    QList<QWidget *> order;
    // For a pushed page the search starts one level up, so controls placed beside the page count
    // too.
    const QWidget *front = m_stack->depth() > 0 ? m_stack->current()->parentWidget() : m_page;
    for (QWidget *next = nextInFocusChain(); next && next != this; next = next->nextInFocusChain()) {
        // Visibility is judged relative to the front page, so a hidden timeline is left out even
        // if the explorer itself isn't shown yet. The mask accepts TabFocus and StrongFocus but
        // not ClickFocus.
        if (front->isAncestorOf(next) && next->isVisibleTo(front) && next->isEnabled()
            && (next->focusPolicy() & Qt::TabFocus))
            order.append(next);
    }
    return order;
}

QWidget *KnowledgeExplorer::initialFocus()
{
    // Not the search field: the panels under the graph stay until the user goes to it.
    return m_done;
}
