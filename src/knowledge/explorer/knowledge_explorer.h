#pragma once

#include <QPointer>
#include <QStackedWidget>

#include <optional>

#include "kit/appearance.h"
#include "kit/window_overlay.h"

class ExplorerGraph;
class ExplorerNodeList;
class ExplorerResults;
class ExplorerSearch;
class ExplorerSearchBar;
class ExplorerSelection;
class ExplorerState;
class ExplorerTimelinePanel;
class KnowledgeStore;
class PageStack;
class Placeholder;
class QAbstractButton;
class QLabel;
class TitleBar;

// The whole window given to one knowledge graph, always in night tones: a search over it, the
// graph itself with the selected node and the growth timeline beneath, a list of its nodes and,
// for a skill, the skill's page pushed over it. It is given the store of the page that opens it
// and loads nothing by itself: it shows what the store holds and reloads only when asked. Each
// opening starts afresh; what it loads stays in the store after it closes.
class KnowledgeExplorer final : public WindowOverlay
{
    Q_OBJECT
public:
    KnowledgeExplorer(KnowledgeStore *store, QWidget *window);
    ~KnowledgeExplorer() override;

    // Lays a new explorer over the window that holds `from` and shows it.
    static KnowledgeExplorer *present(KnowledgeStore *store, QWidget *from);

    ExplorerState *state() const { return m_state; }
    ExplorerSearch *search() const { return m_search; }
    PageStack *stack() const { return m_stack; }
    TitleBar *bar() const { return m_bar; }
    ExplorerSearchBar *searchBar() const { return m_searchBar; }
    ExplorerResults *results() const { return m_results; }
    ExplorerGraph *graph() const { return m_graph; }
    ExplorerSelection *selection() const { return m_selection; }
    ExplorerTimelinePanel *timeline() const { return m_timeline; }
    // The open node list, if any.
    ExplorerNodeList *nodeList() const;
    // The content area's page in force: loading, failed, graph or empty.
    QWidget *content() const { return m_content->currentWidget(); }

    static QString loadingId() { return QStringLiteral("graph.loading"); }
    static QString failedId() { return QStringLiteral("graph.failed"); }
    static QString graphId() { return QStringLiteral("graph.area"); }

protected:
    QList<QWidget *> focusOrder() const override;
    QWidget *initialFocus() override;

private:
    void refresh();
    // Opens or closes the node list and the skill's page as the state says.
    void follow();
    void closed();

    // Night tones for as long as the explorer is up.
    std::optional<Appearance::NightCover> m_night;
    ExplorerState *m_state;
    ExplorerSearch *m_search;
    PageStack *m_stack;
    QWidget *m_page;
    TitleBar *m_bar;
    QAbstractButton *m_done;
    QAbstractButton *m_listButton;
    ExplorerSearchBar *m_searchBar;
    ExplorerResults *m_results;
    QStackedWidget *m_content;
    QWidget *m_loading;
    QWidget *m_failed;
    QLabel *m_failureText;
    QAbstractButton *m_retry;
    QWidget *m_graphArea;
    ExplorerGraph *m_graph;
    ExplorerSelection *m_selection;
    ExplorerTimelinePanel *m_timeline;
    Placeholder *m_empty;
    QPointer<ExplorerNodeList> m_list;
    QPointer<QWidget> m_skillPage;
};
