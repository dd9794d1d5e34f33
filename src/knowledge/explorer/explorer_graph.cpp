/*
 * Turns mouse, wheel and trackpad input into calls on the explorer's state, and redraws from that
 * state. The input handlers leave the canvas alone: the state's changed() signal runs refresh(),
 * which builds a new scene, updates the counts and buttons and ends in place(). The children are
 * positioned by hand there, so place() also runs on a resize and on a change of layout direction.
 * A press ends as a drag or a tap, depending on how far the pointer went before the release.
 */
#include "knowledge/explorer/explorer_graph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "knowledge/explorer/explorer_state.h"
#include "knowledge/graph/knowledge_canvas.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int countsPadding = 10;
constexpr int countsSpacing = 3;
constexpr double countsRadius = 10;
constexpr double countsOpacity = 0.92;
constexpr int toolsSpacing = 2;
constexpr int toolsPadding = 6;
constexpr int toolsMargin = 10;
// The row of buttons sits on a capsule.
constexpr double toolsRadius = (GraphToolButton::frame + 2 * toolsPadding) / 2.0;

// The buttons show only a symbol, so the label serves both as tooltip and as the name read by
// assistive tools. An empty id leaves the object name unset, as for zooming out.
GraphToolButton *toolButton(const QString &symbol, const QString &label, const QString &id, QWidget *parent)
{
    auto *button = new GraphToolButton(symbol, parent);
    button->setAccessibleName(label);
    button->setToolTip(label);
    if (!id.isEmpty())
        button->setObjectName(id);
    return button;
}

} // namespace

// Members are initialised in the order the header declares them: each panel must stay declared
// before the labels or button that take it as parent. The canvas is created first, so it stacks
// beneath both panels.
ExplorerGraph::ExplorerGraph(ExplorerState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_canvas(new KnowledgeCanvas(this))
    , m_counts(
          new RoundedPanel([] { return Skins::current().shell.opacity(countsOpacity); }, countsRadius, this))
    , m_countLine(new QLabel(m_counts))
    , m_overview(new QLabel(m_counts))
    , m_tools(new RoundedPanel([] { return Skins::current().raised; }, toolsRadius, this))
    , m_whole(toolButton(u"globe"_s, ExplorerView::wholeGraph(), u"graph.overview"_s, m_tools))
{
    setObjectName(u"graph.canvas"_s);
    setAccessibleName(ExplorerView::connectionMap());
    setMinimumHeight(leastHeight);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    setCursor(Qt::OpenHandCursor);
    // The canvas only draws; clicks, drags and pinches are taken here, over the whole area.
    m_canvas->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Taps and drags on the counts go through to the graph beneath.
    m_counts->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *counts = new QVBoxLayout(m_counts);
    counts->setContentsMargins(countsPadding, countsPadding, countsPadding, countsPadding);
    counts->setSpacing(countsSpacing);
    m_countLine->setObjectName(u"graph.count"_s);
    m_countLine->setFont(TextStyle::caption());
    Tint::text(m_countLine, &Skin::text);
    m_overview->setFont(TextStyle::caption2());
    m_overview->setWordWrap(true);
    Tint::text(m_overview, &Skin::dim);
    counts->addWidget(m_countLine);
    counts->addWidget(m_overview);

    auto *tools = new QHBoxLayout(m_tools);
    tools->setContentsMargins(toolsPadding, toolsPadding, toolsPadding, toolsPadding);
    tools->setSpacing(toolsSpacing);
    GraphToolButton *zoomIn
        = toolButton(u"plus.magnifyingglass"_s, ExplorerView::zoomIn(), u"graph.zoomIn"_s, m_tools);
    GraphToolButton *zoomOut = toolButton(u"minus.magnifyingglass"_s, ExplorerView::zoomOut(), {}, m_tools);
    GraphToolButton *fit = toolButton(
        u"arrow.up.left.and.arrow.down.right"_s, ExplorerView::fitGraph(), u"graph.fit"_s, m_tools);
    for (GraphToolButton *button : {m_whole, zoomIn, zoomOut, fit})
        tools->addWidget(button);
    connect(m_whole, &QAbstractButton::clicked, this, [this] {
        if (m_state)
            m_state->wholeGraph();
    });
    connect(zoomIn, &QAbstractButton::clicked, this, [this] {
        if (m_state)
            m_state->zoomIn();
    });
    connect(zoomOut, &QAbstractButton::clicked, this, [this] {
        if (m_state)
            m_state->zoomOut();
    });
    connect(fit, &QAbstractButton::clicked, this, [this] {
        if (m_state)
            m_state->fit();
    });

    if (m_state)
        connect(m_state, &ExplorerState::changed, this, &ExplorerGraph::refresh);
    // Fills the widget at once, since changed() reports only later changes.
    refresh();
}

void ExplorerGraph::refresh()
{
    // With the state or its store gone, the last scene stays on the canvas.
    if (!m_state || !m_state->store())
        return;
    const KnowledgeStore *store = m_state->store();
    KnowledgeCanvas::Scene scene;
    scene.nodes = m_state->nodes();
    scene.edges = m_state->edges();
    scene.positions = store->positions();
    scene.selected = m_state->selected();
    scene.zoom = m_state->shownZoom();
    scene.offset = m_state->shownOffset();

    m_countLine->setText(ExplorerView::countsLine(scene.nodes.size(), scene.edges.size()));
    const std::optional<QString> overview = ExplorerView::overviewLine(store->map());
    m_overview->setText(overview.value_or(QString()));
    // A hidden label takes no room in the layout, so the counts panel shrinks to its first line.
    m_overview->setVisible(overview.has_value());
    const bool whole = m_state->wholeGraphShown();
    // Asks about the button's own visibility within the row; isVisible() would be false for as
    // long as the window itself is not shown.
    if (m_whole->isVisibleTo(m_tools) != whole) {
        m_whole->setVisible(whole);
        m_tools->adjustSize();
    }
    m_canvas->setScene(std::move(scene));
    // Comes after the texts and the button are set, because their size hints decide where the
    // panels go.
    place();
}

void ExplorerGraph::place()
{
    m_canvas->setGeometry(rect());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The counts keep to the leading corner on one line each, and wrap only rather than run
    // under the tools.
    const int widest = std::max(0, width() - m_tools->sizeHint().width() - 2 * toolsMargin);
    // The one-line width has to be measured with wrapping off. For a width of 480 and tools 150
    // wide, widest is 480 - 150 - 20 = 310: a natural width of 200 stays on one line, while 360
    // turns wrapping on and is cut to 310.
    m_overview->setWordWrap(false);
    const int natural = m_counts->sizeHint().width();
    m_overview->setWordWrap(natural > widest);
    const int shown = std::min(natural, widest);
    // A wrapped label grows taller as it gets narrower, so the height is asked for the width just
    // chosen, not taken from the size hint.
    m_counts->resize(shown,
        m_counts->layout()->hasHeightForWidth() ? m_counts->layout()->heightForWidth(shown)
                                                : m_counts->sizeHint().height());
    m_counts->move(rtl ? width() - m_counts->width() : 0, 0);
    m_tools->adjustSize();
    m_tools->move(rtl ? toolsMargin : width() - m_tools->width() - toolsMargin,
        height() - m_tools->height() - toolsMargin);
}

void ExplorerGraph::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

bool ExplorerGraph::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        pinch(event);
        return true;
    }
    // No layout manages the two panels, so they have to be moved to the opposite corners here.
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
    return QWidget::event(event);
}

void ExplorerGraph::pinch(QEvent *event)
{
    auto *gesture = static_cast<QNativeGestureEvent *>(event);
    if (!m_state)
        return;
    switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
        m_pinchFactor = 1;
        m_pinching = false;
        break;
    case Qt::ZoomNativeGesture:
        // Each event carries the change since the one before.
        m_pinchFactor *= 1 + gesture->value();
        // The threshold only starts the pinch. Once begun it stays on, so the fingers can come
        // back to a factor near 1 and still be followed.
        if (!m_pinching && std::abs(m_pinchFactor - 1) >= ExplorerView::pinchStart)
            m_pinching = true;
        // The state gets the factor since the gesture began: two events of 0.05 give 1.05 * 1.05 =
        // 1.1025, not 1.05 twice.
        if (m_pinching)
            m_state->pinchMoved(m_pinchFactor);
        break;
    case Qt::EndNativeGesture:
        // A pinch that never reached the threshold was never reported, so its end is not reported
        // either.
        if (m_pinching)
            m_state->pinchEnded(m_pinchFactor);
        m_pinchFactor = 1;
        m_pinching = false;
        break;
    default:
        break;
    }
}

void ExplorerGraph::wheelEvent(QWheelEvent *event)
{
    // Only with Ctrl: the wheel alone does not zoom the graph.
    const int delta = event->angleDelta().y();
    // A wheel step during a trackpad pinch would end that pinch in the state, so it is passed on
    // instead.
    if (!(event->modifiers() & Qt::ControlModifier) || delta == 0 || !m_state || m_pinching) {
        QWidget::wheelEvent(event);
        return;
    }
    // Each step of the wheel is a whole pinch, begun and ended.
    const double factor = std::pow(wheelNotchFactor, delta / 120.0);
    // One notch is a delta of 120 and gives 1.1; a notch back gives 1 / 1.1, about 0.91, so the
    // two cancel out. Half a notch, 60, gives about 1.05.
    if (std::abs(factor - 1) >= ExplorerView::pinchStart) {
        m_state->pinchMoved(factor);
        m_state->pinchEnded(factor);
    }
    event->accept();
}

void ExplorerGraph::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_press = event->position();
    m_dragging = false;
    event->accept();
}

void ExplorerGraph::mouseMoveEvent(QMouseEvent *event)
{
    // A move event carries no button of its own, so the held ones are read from buttons(). Without
    // a recorded press the movement began elsewhere and is not a pan.
    if (!m_press || !(event->buttons() & Qt::LeftButton) || !m_state) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF moved = event->position() - *m_press;
    // Distance is measured straight from the press: 3 across and 4 down count as 5. Once passed,
    // the drag goes on even if the pointer returns to its start.
    if (!m_dragging && std::hypot(moved.x(), moved.y()) >= ExplorerView::dragStart) {
        m_dragging = true;
        setCursor(Qt::ClosedHandCursor);
    }
    // The whole offset since the press is passed, not the step since the last move.
    if (m_dragging)
        m_state->dragMoved(moved);
    event->accept();
}

void ExplorerGraph::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_press) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPointF moved = event->position() - *m_press;
    const QPointF at = event->position();
    const bool dragged = m_dragging;
    // The gesture is cleared before the state is called, so whatever the state sets off finds no
    // press under way. The values still needed were copied above.
    m_press.reset();
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    event->accept();
    if (!m_state)
        return;
    if (dragged)
        m_state->dragEnded(moved);
    else
        m_state->tap(at, QSizeF(size()));
}
