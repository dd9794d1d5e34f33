/*
 * Holds what the explorer shows and how: the day, zoom, offset, selection, search and playback,
 * together with the pure functions that derive lists and texts from the store's map. The visible
 * nodes, edges, picked node and neighbours are not stored but worked out from the map on each
 * request, so they follow a reload by themselves. User actions change the fields first and then
 * emit changed(), on which views read the state again; a store change is passed on through the
 * same signal. Moving the day also queues dayChanged(), which drops a selection that the new day
 * hides.
 */
#include "knowledge/explorer/explorer_state.h"

#include <QMetaObject>
#include <QSet>

#include <QCoroTask>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/lang.h"
#include "kit/motion.h"
#include "knowledge/explorer/explorer_timeline.h"
#include "knowledge/graph/knowledge_canvas.h"
#include "knowledge/graph/knowledge_store.h"
#include "platform/app_phase.h"

using namespace Qt::StringLiterals;

namespace {

// Brings canonically equal spellings to one form: "é" as a single character and "e" followed by a
// combining accent become the same text. The comparisons below count on this having been done.
QString composed(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

// UTF-16 units to an order that agrees with code points: surrogates (the code points above the
// first plane) after the units from U+E000 up.
int codePointOrder(char16_t unit)
{
    // Shifts U+E000..U+FFFF down to 0xD800..0xF7FF, into the room that the surrogates leave.
    if (unit >= 0xE000)
        return int(unit) - 0x800;
    // Surrogates move to the top, 0xD800 to 0xF800 and 0xDFFF to 0xFFFF, so an emoji sorts after
    // U+FF5E, as its code point demands, although its first unit is smaller.
    if (unit >= 0xD800)
        return int(unit) + 0x2000;
    return int(unit);
}

// Two already composed texts in code point order.
int compareComposed(const QString &a, const QString &b)
{
    // The first differing unit decides. If there is none, the shorter text comes first, so "ab"
    // stands before "abc".
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x != y)
            return codePointOrder(x) < codePointOrder(y) ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// At or before a composed day: not greater in the plain order; an undated item never is.
bool dated(const QString &created, const QString &composedDay)
{
    // Dates are compared as text, which follows the calendar for forms such as 2024-05-01 before
    // 2024-11-02. With an empty day nothing counts as dated, because any text is greater than an
    // empty one.
    return !created.isEmpty() && compareComposed(composed(created), composedDay) <= 0;
}

} // namespace

// ---- the derived lists

int ExplorerLists::compare(const QString &a, const QString &b)
{
    return compareComposed(composed(a), composed(b));
}

// The steps of the timeline, in ascending order and without repeats. Memory graphs take them from
// the edges, other sources from the nodes; items without a date add no step.
QStringList ExplorerLists::dates(const KnowledgeMap &map, KnowledgeSource source)
{
    // Each distinct text is composed once; texts that differ only in composition are one date.
    QSet<QString> seen;
    // Pairs of the composed text, used for comparing, and the text as received, which is what the
    // caller gets.
    QList<std::pair<QString, QString>> distinct;
    const auto add = [&](const QString &created) {
        if (created.isEmpty() || seen.contains(created))
            return;
        seen.insert(created);
        distinct.append({composed(created), created});
    };
    if (source == KnowledgeSource::Memory) {
        for (const KnowledgeEdge &edge : map.edges)
            add(edge.created);
    } else {
        for (const KnowledgeNode &node : map.nodes)
            add(node.created);
    }
    // After sorting, equal composed texts are neighbours, so the loop below needs to look only one
    // back. The stable sort keeps them in the order they were met, so the first spelling is the
    // one kept.
    std::stable_sort(distinct.begin(), distinct.end(),
        [](const auto &a, const auto &b) { return compareComposed(a.first, b.first) < 0; });
    QStringList sorted;
    sorted.reserve(distinct.size());
    for (qsizetype i = 0; i < distinct.size(); ++i) {
        if (i > 0 && distinct.at(i).first == distinct.at(i - 1).first)
            continue;
        sorted.append(distinct.at(i).second);
    }
    return sorted;
}

// Turns a position on the timeline into its date, pulling the position into range. With three
// dates, 1.7 gives the second, 5 the last, and -1 or NaN the first.
QString ExplorerLists::day(const QStringList &dates, double index)
{
    if (dates.isEmpty())
        return {};
    // A whole number from 0 up by design; anything else still names a date.
    const double whole = std::isfinite(index) ? std::trunc(index) : 0;
    // The bounds are checked while the value is still a double, since converting one too large for
    // qsizetype would be undefined.
    const qsizetype at = whole <= 0         ? 0
        : whole >= double(dates.size() - 1) ? dates.size() - 1
                                            : qsizetype(whole);
    return dates.at(at);
}

// The latest view takes the whole map, undated nodes included, and ignores `day`. For a chosen day
// an undated node is left out.
QList<KnowledgeNode> ExplorerLists::nodes(const KnowledgeMap &map, bool latest, const QString &day)
{
    if (latest)
        return map.nodes;
    const QString until = composed(day);
    QList<KnowledgeNode> shown;
    for (const KnowledgeNode &node : map.nodes) {
        if (dated(node.created, until))
            shown.append(node);
    }
    return shown;
}

// An edge shows only when both of its ends are in `nodes`, so the caller passes the nodes of the
// same day. Memory edges must also be dated by that day themselves; for other sources the ends
// alone decide.
QList<KnowledgeEdge> ExplorerLists::edges(const KnowledgeMap &map, KnowledgeSource source,
    const QList<KnowledgeNode> &nodes, bool latest, const QString &day)
{
    QSet<QString> ids;
    ids.reserve(nodes.size());
    for (const KnowledgeNode &node : nodes)
        ids.insert(node.id);
    const bool byDate = !latest && source == KnowledgeSource::Memory;
    const QString until = composed(day);
    QList<KnowledgeEdge> shown;
    for (const KnowledgeEdge &edge : map.edges) {
        if (!ids.contains(edge.source) || !ids.contains(edge.target))
            continue;
        if (byDate && !dated(edge.created, until))
            continue;
        shown.append(edge);
    }
    return shown;
}

// Returns nothing for an empty selection and also for an id that is not among the given nodes,
// such as one the current day hides.
std::optional<KnowledgeNode> ExplorerLists::picked(const QList<KnowledgeNode> &nodes, const QString &selected)
{
    if (selected.isEmpty())
        return std::nullopt;
    for (const KnowledgeNode &node : nodes) {
        if (node.id == selected)
            return node;
    }
    return std::nullopt;
}

QList<KnowledgeNode> ExplorerLists::neighbors(
    const QList<KnowledgeNode> &nodes, const QList<KnowledgeEdge> &edges, const QString &selected)
{
    // Edges count in both directions. The set keeps a node joined by several edges from being
    // listed more than once.
    QSet<QString> joined;
    for (const KnowledgeEdge &edge : edges) {
        if (edge.source == selected)
            joined.insert(edge.target);
        else if (edge.target == selected)
            joined.insert(edge.source);
    }
    QList<KnowledgeNode> found;
    for (const KnowledgeNode &node : nodes) {
        if (joined.contains(node.id))
            found.append(node);
    }
    return byLabel(std::move(found));
}

// Sorts positions beside their composed labels instead of whole nodes; nodes with equal labels
// keep their order.
QList<KnowledgeNode> ExplorerLists::byLabel(QList<KnowledgeNode> nodes)
{
    // Each label composed once, not once per comparison.
    QList<std::pair<QString, qsizetype>> keys;
    keys.reserve(nodes.size());
    for (qsizetype i = 0; i < nodes.size(); ++i)
        keys.append({composed(nodes.at(i).label), i});
    std::stable_sort(keys.begin(), keys.end(),
        [](const auto &a, const auto &b) { return compareComposed(a.first, b.first) < 0; });
    QList<KnowledgeNode> sorted;
    sorted.reserve(nodes.size());
    // Each position occurs exactly once among the keys, so no node is moved from twice.
    for (const auto &key : std::as_const(keys))
        sorted.append(std::move(nodes[key.second]));
    return sorted;
}

// Direction does not matter, and the first matching edge in list order gives the text when two
// nodes share several. Empty when there is no such edge or it has no label.
QString ExplorerLists::relation(
    const QList<KnowledgeEdge> &edges, const QString &selected, const QString &neighbor)
{
    for (const KnowledgeEdge &edge : edges) {
        if ((edge.source == selected && edge.target == neighbor)
            || (edge.target == selected && edge.source == neighbor))
            return edge.label;
    }
    return {};
}

// ---- the graph view

double ExplorerView::clampZoom(double zoom)
{
    // NaN would slip through both min and max, as each comparison with it is false, so it is
    // caught first.
    if (std::isnan(zoom))
        return 1;
    return std::min(std::max(zoom, minZoom), maxZoom);
}

// Steps multiply rather than add, so zooming in and then out returns to the same zoom, up to
// rounding, unless a limit cut one of the steps.
double ExplorerView::zoomedIn(double zoom)
{
    return clampZoom(zoom * zoomStep);
}

double ExplorerView::zoomedOut(double zoom)
{
    return clampZoom(zoom / zoomStep);
}

// Finds the node nearest to `at` and returns its index in `nodes`. Zoom and offset must be those
// being shown, or the places measured here would not be the ones the user sees.
std::optional<qsizetype> ExplorerView::hit(const QList<KnowledgeNode> &nodes,
    const KnowledgeGeometry::Positions &positions, const QSizeF &area, double zoom, const QPointF &offset,
    const QPointF &at)
{
    std::optional<qsizetype> nearest;
    double best = 0;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const QPointF point = KnowledgeCanvas::place(positions, nodes.at(i).id, area, zoom, offset);
        const double distance = std::hypot(point.x() - at.x(), point.y() - at.y());
        // Strictly nearer: on equal distances the earlier node stays.
        if (!nearest || distance < best) {
            nearest = i;
            best = distance;
        }
    }
    // A distance of exactly hitRadius is a miss. Written with the negation, the test refuses NaN
    // as well.
    if (!nearest || !(best < hitRadius))
        return std::nullopt;
    return nearest;
}

// In English, 12 and 30 give "12 nodes · 30 links".
QString ExplorerView::countsLine(qsizetype nodes, qsizetype edges)
{
    return QString::number(nodes) + u' ' + L::t(u"צמתים"_s, u"nodes"_s, u"узлов"_s) + u" · "_s
        + QString::number(edges) + u' ' + L::t(u"קשרים"_s, u"links"_s, u"связей"_s);
}

// Present only for a truncated map. The number is the map's totalNodes, not the count of nodes
// loaded: a total of 5000 gives "Overview of 5000. Search reaches the full graph."
std::optional<QString> ExplorerView::overviewLine(const KnowledgeMap &map)
{
    if (!map.truncated)
        return std::nullopt;
    return L::t(u"תצוגה חלקית מתוך "_s, u"Overview of "_s, u"Обзор из "_s) + QString::number(map.totalNodes)
        + L::t(u". חיפוש בכל הגרף."_s, u". Search reaches the full graph."_s, u". Поиск по всему графу."_s);
}

// In a memory graph every node offers its connections, whatever its kind; the kind matters only
// for other sources.
ExplorerView::Action ExplorerView::action(KnowledgeSource source, const KnowledgeNode &node)
{
    if (source == KnowledgeSource::Memory)
        return Action::ExploreConnections;
    // Exactly "skill": a "Skill" is some other kind.
    if (node.kind == u"skill"_s)
        return Action::OpenSkill;
    return Action::None;
}

QString ExplorerView::actionText(Action action)
{
    switch (action) {
    case Action::OpenSkill:
        return L::t(u"פתח כישור"_s, u"Open skill"_s, u"Открыть навык"_s);
    case Action::ExploreConnections:
        return L::t(u"חקור את הקשרים"_s, u"Explore connections"_s, u"Исследовать связи"_s);
    case Action::None:
        break;
    }
    return {};
}

QString ExplorerView::connectionMap()
{
    return L::t(u"מפת קשרים. השתמש ברשימה או בחיפוש לבחירת צומת."_s,
        u"Connection map. Use Browse nodes or search to select a node."_s,
        u"Карта связей. Выберите узел через список или поиск."_s);
}

QString ExplorerView::wholeGraph()
{
    return L::t(u"כל הגרף"_s, u"Whole graph"_s, u"Весь граф"_s);
}

QString ExplorerView::zoomIn()
{
    return L::t(u"הגדל"_s, u"Zoom in"_s, u"Приблизить"_s);
}

QString ExplorerView::zoomOut()
{
    return L::t(u"הקטן"_s, u"Zoom out"_s, u"Отдалить"_s);
}

QString ExplorerView::fitGraph()
{
    return L::t(u"התאם למסך"_s, u"Fit graph"_s, u"Вписать граф"_s);
}

QString ExplorerView::clearSelection()
{
    return L::t(u"בטל בחירה"_s, u"Clear selection"_s, u"Снять выбор"_s);
}

QString ExplorerView::arranging()
{
    return L::t(u"מסדר את הקשרים…"_s, u"Arranging connections…"_s, u"Размещаем связи…"_s);
}

QString ExplorerView::tryAgain()
{
    return L::t(u"נסה שוב"_s, u"Try again"_s, u"Повторить"_s);
}

QString ExplorerView::noGraph()
{
    return L::t(u"עדיין אין גרף"_s, u"No graph yet"_s, u"Графа пока нет"_s);
}

QString ExplorerView::emptyDescription(std::optional<bool> graphAvailable)
{
    // An unset optional is not equal to false, so as long as availability is unknown the general
    // text below is used.
    if (graphAvailable == false)
        return L::t(u"החשבון הזה משתמש בחיפוש זיכרון. הוא זמין בעמוד הזיכרון."_s,
            u"This account uses memory search, available on the Memory page."_s,
            u"Этот аккаунт использует поиск на странице памяти."_s);
    return L::t(u"קשרים יופיעו כאן ככל שהחשבון ילמד."_s, u"Connections appear as this account learns."_s,
        u"Связи появятся по мере обучения аккаунта."_s);
}

QString ExplorerView::done()
{
    return L::t(u"סגור"_s, u"Done"_s, u"Готово"_s);
}

QString ExplorerView::browseNodes()
{
    return L::t(u"רשימת הצמתים"_s, u"Browse nodes"_s, u"Список узлов"_s);
}

QString ExplorerView::nodesTitle()
{
    return L::t(u"צמתים"_s, u"Nodes"_s, u"Узлы"_s);
}

// ---- the state

ExplorerState::ExplorerState(KnowledgeStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clock(new ExplorerTimeline(this))
{
    // Passes the store's signal straight on, so views need to listen to the state alone.
    if (m_store)
        connect(m_store, &KnowledgeStore::changed, this, &ExplorerState::changed);
    connect(m_clock, &ExplorerTimeline::ticked, this, &ExplorerState::tick);
    // After whatever changed the phase has finished.
    connect(
        &AppPhase::shared(), &AppPhase::changed, this, &ExplorerState::phaseChanged, Qt::QueuedConnection);
    // The clock starts at once rather than with playback; tick() ignores it while nothing is
    // playing.
    m_clock->start();
}

ExplorerState::~ExplorerState() = default;

bool ExplorerState::reduceMotion() const
{
    return Motion::reduced();
}

// Read from the map at each call, so a reload may change the number of dates under an unchanged
// m_dayIndex. The functions that use the index bring it into range for that reason.
QStringList ExplorerState::dates() const
{
    if (!m_store)
        return {};
    return ExplorerLists::dates(m_store->map(), m_store->source());
}

QString ExplorerState::day() const
{
    return ExplorerLists::day(dates(), m_dayIndex);
}

QList<KnowledgeNode> ExplorerState::nodes() const
{
    if (!m_store)
        return {};
    return ExplorerLists::nodes(m_store->map(), m_latest, m_latest ? QString() : day());
}

// Nodes and edges are cut by the same day, so no edge points at a node that nodes() leaves out.
QList<KnowledgeEdge> ExplorerState::edges() const
{
    if (!m_store)
        return {};
    const QString shownDay = m_latest ? QString() : day();
    return ExplorerLists::edges(m_store->map(), m_store->source(),
        ExplorerLists::nodes(m_store->map(), m_latest, shownDay), m_latest, shownDay);
}

// m_selected may name a node that is not visible now. The id is kept and this returns nothing, so
// the selection can come back with the node.
std::optional<KnowledgeNode> ExplorerState::picked() const
{
    return ExplorerLists::picked(nodes(), m_selected);
}

QList<KnowledgeNode> ExplorerState::neighbors() const
{
    return ExplorerLists::neighbors(nodes(), edges(), m_selected);
}

QList<KnowledgeNode> ExplorerState::listed() const
{
    return ExplorerLists::byLabel(nodes());
}

// The order of the checks is the priority: a running load hides an earlier failure, and a failure
// hides a graph that is still in the map.
ExplorerState::Content ExplorerState::content() const
{
    if (!m_store)
        return Content::Empty;
    if (m_store->loading())
        return Content::Loading;
    if (!m_store->failure().isEmpty())
        return Content::Failed;
    if (!m_store->map().nodes.isEmpty())
        return Content::Graph;
    return Content::Empty;
}

double ExplorerState::shownZoom() const
{
    return ExplorerView::clampZoom(m_zoom * m_pinch);
}

QPointF ExplorerState::shownOffset() const
{
    return m_offset + m_drag;
}

void ExplorerState::load(const QString &label)
{
    if (!m_store)
        return;
    // Not kept or awaited: the store's newest load decides what is shown, and it outlives us.
    QCoro::connect(m_store->load(label), m_store.data(), [] {});
}

void ExplorerState::retry()
{
    // Loads again with the store's present focus, so a centred graph is tried again as such.
    if (m_store)
        load(m_store->focus());
}

void ExplorerState::done()
{
    // Playback stops before either signal goes out, so whoever handles the dismissal finds the
    // state at rest.
    m_playing = false;
    Q_EMIT changed();
    Q_EMIT dismissRequested();
}

void ExplorerState::browseNodes()
{
    m_showList = true;
    m_searching = false;
    Q_EMIT changed();
}

void ExplorerState::closeList()
{
    m_showList = false;
    Q_EMIT changed();
}

void ExplorerState::chooseListed(const QString &id)
{
    m_selected = id;
    m_playing = false;
    m_showList = false;
    Q_EMIT changed();
}

void ExplorerState::closeSkill()
{
    m_skill.reset();
    Q_EMIT changed();
}

void ExplorerState::disappear()
{
    m_playing = false;
    m_clock->stop();
    Q_EMIT changed();
}

void ExplorerState::dragMoved(const QPointF &translation)
{
    m_drag = translation;
    Q_EMIT changed();
}

// `translation` is the whole way since the drag began, not the last step. It moves into the offset
// and m_drag is zeroed before changed(): an offset of 10 with a drag of 5 shows 15 before and
// after, never 20.
void ExplorerState::dragEnded(const QPointF &translation)
{
    m_offset.setX(m_offset.x() + translation.x());
    m_offset.setY(m_offset.y() + translation.y());
    m_drag = QPointF();
    Q_EMIT changed();
}

void ExplorerState::pinchMoved(double factor)
{
    m_pinch = factor;
    Q_EMIT changed();
}

void ExplorerState::pinchEnded(double factor)
{
    // The clamped product is what is kept, so pinching far beyond a limit leaves nothing to undo
    // before the next pinch takes effect.
    m_zoom = ExplorerView::clampZoom(m_zoom * factor);
    m_pinch = 1;
    Q_EMIT changed();
}

// The hit is tested with the zoom and offset on screen, including a gesture under way. A hit
// selects the node and stops playback; a miss clears the selection and lets playback go on.
void ExplorerState::tap(const QPointF &at, const QSizeF &area)
{
    m_searching = false;
    const QList<KnowledgeNode> shown = nodes();
    const std::optional<qsizetype> index = m_store
        ? ExplorerView::hit(shown, m_store->positions(), area, shownZoom(), shownOffset(), at)
        : std::nullopt;
    if (index) {
        m_selected = shown.at(*index).id;
        m_playing = false;
    } else {
        m_selected.clear();
    }
    Q_EMIT changed();
}

void ExplorerState::zoomIn()
{
    m_zoom = ExplorerView::zoomedIn(m_zoom);
    Q_EMIT changed();
}

void ExplorerState::zoomOut()
{
    m_zoom = ExplorerView::zoomedOut(m_zoom);
    Q_EMIT changed();
}

// Resets only the view; the day and the selection stay.
void ExplorerState::fit()
{
    m_zoom = 1;
    m_offset = QPointF();
    Q_EMIT changed();
}

// True while the store has a non-empty focus, the state that wholeGraph() leaves by loading with
// an empty one.
bool ExplorerState::wholeGraphShown() const
{
    return m_store && !m_store->focus().isEmpty();
}

void ExplorerState::wholeGraph()
{
    reset();
    load(QString());
}

void ExplorerState::clearSelection()
{
    m_selected.clear();
    Q_EMIT changed();
}

void ExplorerState::selectNeighbor(const QString &id)
{
    m_selected = id;
    Q_EMIT changed();
}

ExplorerView::Action ExplorerState::action() const
{
    const std::optional<KnowledgeNode> node = picked();
    if (!node || !m_store)
        return ExplorerView::Action::None;
    return ExplorerView::action(m_store->source(), *node);
}

void ExplorerState::exploreConnections()
{
    // Taken as a copy before reset(), which clears the selection that picked() depends on.
    const std::optional<KnowledgeNode> node = picked();
    if (!node || !m_store || m_store->source() != KnowledgeSource::Memory)
        return;
    reset();
    // Set again after reset(), so the node is selected in the graph that is about to load.
    m_selected = node->id;
    Q_EMIT changed();
    // The node's id, not its label, is what the graph is centred on.
    load(node->id);
}

void ExplorerState::openSkill()
{
    const std::optional<KnowledgeNode> node = picked();
    // Checked again here rather than trusting the button, because the node or the source may have
    // changed since it was drawn.
    if (!node || action() != ExplorerView::Action::OpenSkill)
        return;
    m_skill = node->id;
    m_playing = false;
    Q_EMIT changed();
}

// Returns timeline, view and selection to their starting values but leaves the search and the
// store alone. It emits changed() with nothing selected, so callers that want a selection set it
// afterwards and emit again.
void ExplorerState::reset()
{
    m_latest = true;
    m_playing = false;
    setDayIndex(0);
    m_zoom = 1;
    m_offset = QPointF();
    m_selected.clear();
    Q_EMIT changed();
}

// Reduced motion takes away playback only: sliderShown() does not ask for it, so the days can
// still be reached by hand.
bool ExplorerState::canPlay() const
{
    return dates().size() >= 2 && !reduceMotion();
}

bool ExplorerState::sliderShown() const
{
    return dates().size() >= 2;
}

// With five dates the latest view gives 4 whatever m_dayIndex holds; otherwise an index of 2 gives
// 2 and one of 9 gives 4.
int ExplorerState::sliderValue() const
{
    const qsizetype count = dates().size();
    if (count == 0)
        return 0;
    if (m_latest)
        return int(count - 1);
    return int(std::clamp<double>(std::trunc(m_dayIndex), 0, double(count - 1)));
}

QString ExplorerState::dateLabel() const
{
    return m_latest ? ExplorerTimeline::latestLabel() : day();
}

void ExplorerState::playPause()
{
    if (!canPlay())
        return; // the button is disabled
    m_searching = false;
    m_selected.clear();
    if (m_playing) {
        m_playing = false;
    } else {
        // Starting from the latest view or the last date begins again at the first; from anywhere
        // between, playback resumes where it was. With five dates, index 4 goes to 0 and index 2
        // stays.
        if (m_latest || std::trunc(m_dayIndex) >= double(dates().size() - 1))
            setDayIndex(0);
        m_latest = false;
        m_playing = true;
    }
    Q_EMIT changed();
}

void ExplorerState::tick()
{
    if (!m_playing)
        return;
    const qsizetype count = dates().size();
    if (count == 0)
        return;
    // With three dates the ticks lead from 0 to 1 to 2, and the next one ends playback because 2 +
    // 1 is not below 3.
    if (std::trunc(m_dayIndex) + 1 < double(count)) {
        setDayIndex(m_dayIndex + 1);
    } else {
        // The end of playback shows the whole graph; the day stays on the last date.
        m_playing = false;
        m_latest = true;
    }
    Q_EMIT changed();
}

void ExplorerState::showLatest()
{
    m_playing = false;
    m_latest = true;
    // Leaves the index on the last date, in step with the slider. The max turns the -1 of an empty
    // list into 0.
    setDayIndex(double(std::max<qsizetype>(dates().size() - 1, 0)));
    Q_EMIT changed();
}

void ExplorerState::slide(int index)
{
    // Only the lower end is held here; day() and sliderValue() bring an index past the last date
    // back into range.
    setDayIndex(double(std::max(index, 0)));
    m_latest = false;
    m_playing = false;
    Q_EMIT changed();
}

void ExplorerState::setQuery(const QString &query)
{
    // An unchanged text emits nothing, so queryChanged() stands for a real change of the query.
    // Views hear changed() first and already show the new text when queryChanged() follows.
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT changed();
    Q_EMIT queryChanged();
}

void ExplorerState::setSearching(bool searching)
{
    // Ends the circle between flag and focus: the search bar focuses its field when the flag is
    // set, and the focus event calls back here with the value already in place.
    if (searching == m_searching)
        return;
    m_searching = searching;
    Q_EMIT changed();
}

void ExplorerState::setResults(const QStringList &results, bool failure)
{
    // Results and failure are replaced together before the one signal, so a view does not see new
    // results beside an old failure.
    m_results = results;
    m_searchFailure = failure;
    Q_EMIT changed();
}

// `result` is a node id and is read again after several signals. Callers pass a string of their
// own, as the results panel does, not a reference into m_results, which a listener may replace
// meanwhile.
void ExplorerState::choose(const QString &result)
{
    m_searching = false;
    setQuery(QString());
    reset();
    m_selected = result;
    Q_EMIT changed();
    if (!m_store || m_store->source() != KnowledgeSource::Memory)
        return;
    const QList<KnowledgeNode> &loaded = m_store->map().nodes;
    // A memory result may lie outside the loaded part of the graph; only then is a graph centred
    // on it loaded. Otherwise selecting it is enough.
    const bool known = std::any_of(
        loaded.cbegin(), loaded.cend(), [&](const KnowledgeNode &node) { return node.id == result; });
    if (!known)
        load(result);
}

// Changes the index without emitting changed(); the calling action does that once all its fields
// are set.
void ExplorerState::setDayIndex(double index)
{
    if (index == m_dayIndex)
        return;
    // One reaction per action, judged by the value the action leaves.
    if (!m_dayBefore) {
        // Keeps the value from before the first change until dayChanged() has run. An action that
        // goes from 3 to 0 and back to 3 thus ends with equal values and causes no reaction.
        m_dayBefore = m_dayIndex;
        QMetaObject::invokeMethod(this, &ExplorerState::dayChanged, Qt::QueuedConnection);
    }
    m_dayIndex = index;
}

void ExplorerState::dayChanged()
{
    // Emptied while being read, also on the early return, so that the next change of day queues a
    // new call.
    const std::optional<double> before = std::exchange(m_dayBefore, std::nullopt);
    if (!before || *before == m_dayIndex)
        return;
    // A selection the new day hides is dropped; one hidden by a reload is kept.
    if (!m_selected.isEmpty() && !picked()) {
        m_selected.clear();
        Q_EMIT changed();
    }
}

// Leaving the active phase stops playback on the day it has reached. Coming back does not resume
// it; that takes another playPause().
void ExplorerState::phaseChanged(bool active)
{
    if (active || !m_playing)
        return;
    m_playing = false;
    Q_EMIT changed();
}
