#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

#include "knowledge/graph/knowledge_geometry.h"
#include "knowledge/graph/knowledge_records.h"
#include "knowledge/graph/knowledge_store.h"

class ExplorerTimeline;

// What the explorer shows of a graph on the timeline's day. Pure functions of the map and the
// day, recomputed on every read: nothing is cached, so a reload or a step is never shown stale.
namespace ExplorerLists {

// The order of plain texts: code points after canonical composition, capitals before small
// letters, no case folding.
int compare(const QString &a, const QString &b);

// The sorted distinct non-empty creation dates: of the links for memory, of the nodes for skills.
QStringList dates(const KnowledgeMap &map, KnowledgeSource source);
// The date at the whole part of `index`, the last one past the end; empty without dates.
QString day(const QStringList &dates, double index);
// The nodes shown, in map order: all at Latest, else those dated up to `day` (undated ones hidden).
QList<KnowledgeNode> nodes(const KnowledgeMap &map, bool latest, const QString &day);
// The links between two shown nodes, in map order; on a day a memory link must be dated up to it.
QList<KnowledgeEdge> edges(const KnowledgeMap &map, KnowledgeSource source, const QList<KnowledgeNode> &nodes,
    bool latest, const QString &day);
// The first shown node with the selected id; none for an empty id.
std::optional<KnowledgeNode> picked(const QList<KnowledgeNode> &nodes, const QString &selected);
// The shown nodes joined to the selected one by a shown link (itself too, through a self-link),
// ordered by label with equal labels in map order.
QList<KnowledgeNode> neighbors(
    const QList<KnowledgeNode> &nodes, const QList<KnowledgeEdge> &edges, const QString &selected);
// Nodes ordered by label, equal labels in their given order: the node list.
QList<KnowledgeNode> byLabel(QList<KnowledgeNode> nodes);
// The label of the first link joining two nodes either way; empty when it has none.
QString relation(const QList<KnowledgeEdge> &edges, const QString &selected, const QString &neighbor);

} // namespace ExplorerLists

// The explorer's graph view as plain functions: zoom bounds, the hit test and the texts of the
// view, its counts box, its tool buttons and the selection panel.
namespace ExplorerView {

inline constexpr double minZoom = 0.5;
inline constexpr double maxZoom = 8;
inline constexpr double zoomStep = 1.5;
// A tap selects the nearest node closer than this, in screen points.
inline constexpr double hitRadius = 24;
// A drag begins after this much movement; a pinch after this change of scale.
inline constexpr double dragStart = 5;
inline constexpr double pinchStart = 0.01;
inline constexpr int neighborsShown = 12;
// The selection panel's height limit: a node with a description or neighbours, and one without.
inline constexpr double panelLimit = 195;
inline constexpr double barePanelLimit = 95;

double clampZoom(double zoom);
double zoomedIn(double zoom);
double zoomedOut(double zoom);

// The index in `nodes` of the node a tap at `at` selects: the nearest screen point closer than
// the hit radius, the earlier node on equal distances. Nodes outside the area take part too.
std::optional<qsizetype> hit(const QList<KnowledgeNode> &nodes, const KnowledgeGeometry::Positions &positions,
    const QSizeF &area, double zoom, const QPointF &offset, const QPointF &at);

// "12 nodes · 30 links".
QString countsLine(qsizetype nodes, qsizetype edges);
// The second line of a truncated map: "Overview of 731. Search reaches the full graph."; none
// when the map is whole.
std::optional<QString> overviewLine(const KnowledgeMap &map);

// The one action the selection panel offers for a node.
enum class Action { None, OpenSkill, ExploreConnections };
Action action(KnowledgeSource source, const KnowledgeNode &node);
QString actionText(Action action);

QString connectionMap();
QString wholeGraph();
QString zoomIn();
QString zoomOut();
QString fitGraph();
QString clearSelection();

// The frame's texts.
QString arranging();
QString tryAgain();
QString noGraph();
// The empty state's description: memory search on the Memory page when the account has no
// graph view (`graph_available` false).
QString emptyDescription(std::optional<bool> graphAvailable);
QString done();
QString browseNodes();
QString nodesTitle();

} // namespace ExplorerView

// The whole state of one knowledge explorer, bound to a store owned by the page that presents
// it. It lives as long as the explorer is shown, starts from the initial values and keeps
// nothing. Views read it and call its operations; it says `changed()` after each of them and
// after every change of the store. Reactions to a change of day or of the app's phase run
// after the action that caused them, with the state that action left. Main thread only.
class ExplorerState final : public QObject
{
    Q_OBJECT
public:
    explicit ExplorerState(KnowledgeStore *store, QObject *parent = nullptr);
    ~ExplorerState() override;

    KnowledgeStore *store() const { return m_store; }

    const QString &selected() const { return m_selected; }
    const QString &query() const { return m_query; }
    const QStringList &results() const { return m_results; }
    bool searchFailure() const { return m_searchFailure; }
    bool showList() const { return m_showList; }
    const std::optional<QString> &skill() const { return m_skill; }
    double dayIndex() const { return m_dayIndex; }
    bool latest() const { return m_latest; }
    bool playing() const { return m_playing; }
    double zoom() const { return m_zoom; }
    QPointF offset() const { return m_offset; }
    QPointF drag() const { return m_drag; }
    double pinch() const { return m_pinch; }
    bool searching() const { return m_searching; }
    // The app's reduce-motion setting, read now.
    bool reduceMotion() const;

    // Derived from the state and the store's map at every read.
    QStringList dates() const;
    QString day() const;
    QList<KnowledgeNode> nodes() const;
    QList<KnowledgeEdge> edges() const;
    std::optional<KnowledgeNode> picked() const;
    QList<KnowledgeNode> neighbors() const;
    // The node list: the shown nodes by label.
    QList<KnowledgeNode> listed() const;

    // What the content area shows, the first that applies.
    enum class Content { Loading, Failed, Graph, Empty };
    Content content() const;
    // The zoom and pan on screen, gestures in progress included.
    double shownZoom() const;
    QPointF shownOffset() const;

    // The frame.
    void retry();
    // Stops playback and asks the presenter to close the explorer.
    void done();
    void browseNodes();
    void closeList();
    // A row of the node list.
    void chooseListed(const QString &id);
    // The pushed skill page went back.
    void closeSkill();
    // The explorer went away: playback and the clock stop.
    void disappear();

    // The graph view.
    void dragMoved(const QPointF &translation);
    void dragEnded(const QPointF &translation);
    void pinchMoved(double factor);
    void pinchEnded(double factor);
    void tap(const QPointF &at, const QSizeF &area);
    void zoomIn();
    void zoomOut();
    void fit();
    // "Whole graph" exists only while a focused graph is shown.
    bool wholeGraphShown() const;
    void wholeGraph();
    // The selection panel.
    void clearSelection();
    void selectNeighbor(const QString &id);
    ExplorerView::Action action() const;
    void exploreConnections();
    void openSkill();
    // Back to the starting view: Latest, paused, first day, zoom 1, no pan, nothing selected.
    void reset();

    // The timeline.
    bool canPlay() const;
    bool sliderShown() const;
    int sliderValue() const;
    QString dateLabel() const;
    void playPause();
    // One step of the clock; does nothing unless playing.
    void tick();
    void showLatest();
    void slide(int index);

    // The search's pieces of the state.
    void setQuery(const QString &query);
    void setSearching(bool searching);
    void setResults(const QStringList &results, bool failure);
    // A chosen search result: the view starts over on it, loading the graph around a memory
    // label that is not loaded.
    void choose(const QString &result);

Q_SIGNALS:
    void changed();
    // The query was edited; the search starts over.
    void queryChanged();
    // "Done": the presenter closes the explorer.
    void dismissRequested();

private:
    void setDayIndex(double index);
    void dayChanged();
    void phaseChanged(bool active);
    void load(const QString &label);

    QPointer<KnowledgeStore> m_store;
    ExplorerTimeline *m_clock;
    QString m_selected;
    QString m_query;
    QStringList m_results;
    bool m_searchFailure = false;
    bool m_showList = false;
    std::optional<QString> m_skill;
    double m_dayIndex = 0;
    bool m_latest = true;
    bool m_playing = false;
    double m_zoom = 1;
    QPointF m_offset;
    QPointF m_drag;
    double m_pinch = 1;
    bool m_searching = false;
    // The day before the current action changed it, while its reaction waits.
    std::optional<double> m_dayBefore;
};
