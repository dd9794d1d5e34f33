/*
 * Shows the node that the explorer state reports as picked, with its colour, description, one
 * action and a button per neighbour. Each changed() from the state leads to render(), which takes
 * a fresh snapshot through shownNow(), compares it with the one on screen and touches the widgets
 * only when they differ. Clicks never change the widgets directly: they call the state, whose next
 * changed() brings the new selection back here. The wanted height depends on the width, because
 * the texts wrap, so resizing and drawing both keep the remembered height hint up to date.
 */
#include "knowledge/explorer/explorer_selection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_dot.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"
#include "knowledge/graph/knowledge_geometry.h"
#include "knowledge/graph/knowledge_store.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int selectionPadding = 14;
constexpr int selectionSpacing = 8;
constexpr int selectionDotSize = 9;
constexpr int dotAbove = 6;
constexpr int clearFrame = 32;
constexpr int clearSymbol = 20;
constexpr int selectionRowPad = 6;
constexpr int rowSymbol = 13;
constexpr int rowLines = 2;

// The panel's ground, under the whole content however far it scrolls.
class Ground : public QWidget
{
public:
    // Tint::repaint is set up here because paintEvent reads the skin anew at each paint instead of
    // keeping a colour.
    explicit Ground(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        Tint::repaint(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Skins::current().raised.resolve());
    }
};

// Gives back the same pointer with its own type, so it can wrap a construction in place. The
// symbol and labels inside a neighbour row need it: the press has to reach the WholeButton beneath
// them.
template <typename W> W *passMouseThrough(W *widget)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}

// Plain text is forced because labels and descriptions are data: a name such as "<b>x</b>" must
// show as written, not as markup. Word wrap makes the height depend on the width, which sizeHint()
// and resizeEvent() take into account.
QLabel *textLabel(const QFont &font, Tone Skin::*tone, QWidget *parent = nullptr)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    // Leading in the interface's direction, whatever the direction of the text itself.
    label->setAlignment(WrittenText::edge() | Qt::AlignTop);
    Tint::text(label, tone);
    return label;
}

} // namespace

// The initialisers rely on the order of the members in the class: m_content comes before m_header,
// and m_rows before m_rowsLayout, because each serves as the parent of what follows. Moving a
// declaration in the header would hand an unset pointer to a child.
ExplorerSelection::ExplorerSelection(ExplorerState *state, QWidget *parent)
    : QScrollArea(parent)
    , m_state(state)
    , m_content(new Ground(this))
    , m_header(new QWidget(m_content))
    , m_dot(new ToneDot(selectionDotSize, {}, dotAbove, m_header))
    , m_label(textLabel(TextStyle::headline(), &Skin::text, m_header))
    , m_clear(new SymbolButton(
          u"xmark.circle.fill"_s, clearSymbol, [] { return Skins::current().dim; }, m_header))
    , m_description(textLabel(TextStyle::footnote(), &Skin::dim, m_content))
    , m_action(new QPushButton(m_content))
    , m_rows(new QWidget(m_content))
    , m_rowsLayout(new QVBoxLayout(m_rows))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Maximum makes the height hint an upper bound: the panel may be squeezed, and then scrolls,
    // but does not grow past its content.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins({});
    header->setSpacing(selectionSpacing);
    header->addWidget(m_dot, 0, Qt::AlignTop);
    m_label->setObjectName(u"graph.selected"_s);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    header->addWidget(m_label, 1, Qt::AlignTop);
    m_clear->setFrame(QSize(clearFrame, clearFrame));
    m_clear->setAccessibleName(ExplorerView::clearSelection());
    header->addWidget(m_clear, 0, Qt::AlignTop);
    connect(m_clear, &SymbolButton::clicked, this, [this] {
        if (m_state)
            m_state->clearSelection();
    });

    m_action->setFlat(true);
    // A plain text button: no frame or inset, lined up with the text above it.
    m_action->setStyleSheet(u"QPushButton { border: none; padding: 0; }"_s);
    m_action->setCursor(Qt::PointingHandCursor);
    m_action->setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold));
    m_action->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    Tint::text(m_action, &Skin::accent);
    connect(m_action, &QPushButton::clicked, this, &ExplorerSelection::act);

    m_rowsLayout->setContentsMargins({});
    m_rowsLayout->setSpacing(selectionSpacing);

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(selectionPadding, selectionPadding, selectionPadding, selectionPadding);
    column->setSpacing(selectionSpacing);
    column->addWidget(m_header);
    column->addWidget(m_description);
    column->addWidget(m_action, 0, Qt::AlignLeading);
    column->addWidget(m_rows);
    // Takes up spare height, so that short content stays at the top instead of being spread out.
    column->addStretch(1);
    setWidget(m_content);

    if (m_state)
        connect(m_state, &ExplorerState::changed, this, &ExplorerSelection::render);
    // The first drawing does not wait for a signal: a node may already be picked when the panel is
    // made.
    render();
}

// The content is measured at the viewport's present width and then cut to m_limit. With a limit of
// 200, content 150 tall asks for 150 and content 500 tall asks for 200 and scrolls.
QSize ExplorerSelection::sizeHint() const
{
    const int width = viewport()->width();
    const int height
        = m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
    return {m_content->sizeHint().width(), std::min(height + 2 * frameWidth(), m_limit)};
}

// Only the height is capped; the width stays the scroll area's own minimum.
QSize ExplorerSelection::minimumSizeHint() const
{
    const QSize least = QScrollArea::minimumSizeHint();
    return {least.width(), std::min(least.height(), sizeHint().height())};
}

void ExplorerSelection::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Wrapped text takes more lines when narrower: the wanted height follows the width.
    const int hint = sizeHint().height();
    // updateGeometry() makes the parent layout run again, which may resize the panel and lead back
    // here. Asking only when the hint really moved lets that settle.
    if (hint != m_hintHeight) {
        m_hintHeight = hint;
        updateGeometry();
    }
}

// Collects everything render() needs in one value. The early returns leave the remaining fields at
// their defaults, so without a picked node two snapshots of the same source compare equal.
ExplorerSelection::Shown ExplorerSelection::shownNow() const
{
    Shown shown;
    if (!m_state)
        return shown;
    if (const KnowledgeStore *store = m_state->store())
        shown.source = store->source();
    shown.node = m_state->picked();
    if (!shown.node)
        return shown;
    shown.action = m_state->action();
    // The state works out its edges again on every call, so they are fetched once, outside the
    // loop.
    const QList<KnowledgeEdge> edges = m_state->edges();
    const QList<KnowledgeNode> neighbors = m_state->neighbors();
    // The neighbours arrive sorted by label, so the cut keeps the first ones in that order: with
    // twenty neighbours and room for twelve, the last eight labels are left out.
    const qsizetype count = std::min<qsizetype>(neighbors.size(), ExplorerView::neighborsShown);
    for (qsizetype i = 0; i < count; ++i) {
        const KnowledgeNode &neighbor = neighbors.at(i);
        shown.rows.append(
            Row {neighbor.id, neighbor.label, ExplorerLists::relation(edges, shown.node->id, neighbor.id)});
    }
    return shown;
}

// Brings the widgets in line with the state. It may run as often as the state likes, since an
// unchanged snapshot ends it early.
void ExplorerSelection::render()
{
    Shown now = shownNow();
    // A playing timeline says changed() twice a second; most of those change nothing here.
    if (m_shown && *m_shown == now)
        return;
    // Must be worked out before the move below replaces the old snapshot. An absent snapshot
    // counts as changed, so the first drawing goes through renderRows() and hides the empty rows
    // widget.
    const bool rowsChanged = !m_shown || m_shown->rows != now.rows;
    m_shown = std::move(now);
    const std::optional<KnowledgeNode> &node = m_shown->node;

    m_header->setVisible(bool(node));
    if (node) {
        m_dot->setTone(KnowledgeGeometry::tone(*node));
        m_label->setText(node->label);
        m_label->setAccessibleName(node->label);
    }
    // A node without a description hides the label altogether; an empty but visible label would
    // still take its place and spacing in the column.
    const bool described = node && !node->description.isEmpty();
    m_description->setText(described ? node->description : QString());
    m_description->setVisible(described);

    const ExplorerView::Action action = m_shown->action;
    if (action == ExplorerView::Action::None) {
        // The name goes together with the button, so a lookup by name does not find an action that
        // is not offered.
        m_action->setObjectName(QString());
        m_action->hide();
    } else {
        m_action->setObjectName(
            action == ExplorerView::Action::OpenSkill ? u"graph.openSkill"_s : u"graph.expand"_s);
        m_action->setText(ExplorerView::actionText(action));
        m_action->setAccessibleName(m_action->text());
        m_action->show();
    }

    // Rows that are still right are left standing, so a change elsewhere in the panel does not
    // take the keyboard focus from one of them.
    if (rowsChanged)
        renderRows();

    // The limit has to be set before sizeHint() is called below, because sizeHint() cuts the
    // height to it.
    m_limit = int(
        described || !m_shown->rows.isEmpty() ? ExplorerView::panelLimit : ExplorerView::barePanelLimit);
    setMaximumHeight(m_limit);
    // Remembered so that the next resizeEvent() compares with the height just announced.
    m_hintHeight = sizeHint().height();
    updateGeometry();
}

void ExplorerSelection::renderRows()
{
    // A row may be the sender of the click that brought us here: it goes later, and nameless
    // meanwhile so that nothing finds it in place of its successor.
    const QList<QWidget *> old = m_rows->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *row : old) {
        // Leaving the layout and hiding take effect at once, while the deletion waits for the
        // event loop. A row still waiting from an earlier pass may be met here again; repeating
        // these calls on it does no harm.
        m_rowsLayout->removeWidget(row);
        row->setObjectName(QString());
        row->hide();
        row->deleteLater();
    }

    for (const Row &shown : std::as_const(m_shown->rows)) {
        auto *row = new WholeButton(m_rows);
        row->setObjectName(u"graph.neighbor."_s + shown.id);
        // The row is announced as one phrase: label "Tea" with relation "likes" becomes "Tea,
        // likes", and without a relation just "Tea".
        row->setAccessibleName(
            shown.relation.isEmpty() ? shown.label : shown.label + u", "_s + shown.relation);
        row->setFocusPolicy(Qt::TabFocus);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, selectionRowPad, 0, selectionRowPad);
        line->setSpacing(selectionSpacing);
        line->addWidget(passMouseThrough(new SymbolView(
                            u"arrow.turn.down.right"_s, rowSymbol, [] { return Skins::current().dim; })),
            0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setContentsMargins({});
        texts->setSpacing(rowLines);
        auto *label = passMouseThrough(textLabel(TextStyle::footnote(), &Skin::text));
        label->setText(shown.label);
        texts->addWidget(label);
        if (!shown.relation.isEmpty()) {
            auto *relation = passMouseThrough(textLabel(TextStyle::caption2(), &Skin::dim));
            relation->setText(shown.relation);
            texts->addWidget(relation);
        }
        line->addLayout(texts, 1);
        // Copied for the lambda: `shown` refers into m_shown, which is replaced as soon as the
        // click moves the selection.
        const QString id = shown.id;
        connect(row, &WholeButton::clicked, this, [this, id] {
            if (m_state)
                m_state->selectNeighbor(id);
        });
        m_rowsLayout->addWidget(row);
    }
    m_rows->setVisible(!m_shown->rows.isEmpty());
}

// Follows the action that the button shows, taken from the snapshot. The state checks the action
// against its current node again before it does anything.
void ExplorerSelection::act()
{
    if (!m_state || !m_shown)
        return;
    switch (m_shown->action) {
    case ExplorerView::Action::OpenSkill:
        m_state->openSkill();
        break;
    case ExplorerView::Action::ExploreConnections:
        m_state->exploreConnections();
        break;
    case ExplorerView::Action::None:
        break;
    }
}
