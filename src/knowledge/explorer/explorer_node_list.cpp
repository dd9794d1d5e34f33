/*
 * Shows the state's listed nodes as rows in a dialog and reports a pressed row back to the state.
 * The model holds a copy of the nodes, which the delegate reads directly to paint, and refresh()
 * renews it on each change while the sheet is visible. Closing runs both ways: the state can drop
 * the list, which closes the dialog, or the dialog can end first and tell the state. The
 * visibility and showList() checks keep the two from calling each other in circles.
 */
#include "knowledge/explorer/explorer_node_list.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "knowledge/explorer/explorer_state.h"
#include "knowledge/graph/knowledge_geometry.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int rowHeight = 40;
constexpr int rowPadding = 16;
constexpr int dotSize = 8;
constexpr int dotSpacing = 8;

// One row: the node's colour in a small circle, then its label on one line.
class NodeDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The width is left at 0 because the list view stretches its rows to the viewport; only
        // the height counts.
        return {0, rowHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Holds only while the view uses ExplorerNodeModel directly. A proxy model in between
        // would make this cast invalid.
        const auto *model = static_cast<const ExplorerNodeModel *>(index.model());
        const KnowledgeNode &node = model->nodes().at(index.row());
        const Skin &skin = Skins::current();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect row = option.rect;
        // The keyboard's row is marked only once the keyboard moves, not on opening.
        const bool keyboard
            = (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange);
        if ((option.state & QStyle::State_MouseOver) || keyboard)
            painter->fillRect(row, skin.raised.resolve());
        // Laid out left to right, then mirrored for a right-to-left interface.
        const QRect dot(row.left() + rowPadding, row.center().y() - dotSize / 2 + 1, dotSize, dotSize);
        painter->setPen(Qt::NoPen);
        painter->setBrush(KnowledgeGeometry::tone(node).resolve());
        painter->drawEllipse(QStyle::visualRect(option.direction, row, dot));
        // QRect::right() is the last pixel inside, hence the + 1. In a row 360 wide starting at 0
        // the dot covers 16 to 23, the text starts at 32 and is 359 - 16 - 32 + 1 = 312 wide,
        // which leaves 16 pixels free at the end.
        const int textLeft = dot.right() + 1 + dotSpacing;
        const QRect text(textLeft, row.top(), row.right() - rowPadding - textLeft + 1, row.height());
        const QRect placed = QStyle::visualRect(option.direction, row, text);
        painter->setFont(TextStyle::body());
        painter->setPen(skin.text.resolve());
        // Measured with the font set just above, so the cut matches what is drawn.
        const QString shown
            = QFontMetrics(painter->font()).elidedText(node.label, Qt::ElideRight, placed.width());
        painter->drawText(placed, int(Qt::AlignLeading | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
        // The separator starts under the label, as the platform's lists draw it.
        const QRect rule = QStyle::visualRect(
            option.direction, row, QRect(textLeft, row.bottom(), row.right() - textLeft + 1, 1));
        painter->fillRect(rule, skin.line.resolve());
        painter->restore();
    }
};

// Compares position by position, so the same nodes in another order count as a change. A
// difference in any other field does not, and the model then keeps its earlier copies.
bool sameRows(const QList<KnowledgeNode> &a, const QList<KnowledgeNode> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype k = 0; k < a.size(); ++k) {
        const KnowledgeNode &x = a.at(k);
        const KnowledgeNode &y = b.at(k);
        if (x.id != y.id || x.label != y.label || x.kind != y.kind || x.status != y.status)
            return false;
    }
    return true;
}

} // namespace

// ---- the model

void ExplorerNodeModel::setNodes(const QList<KnowledgeNode> &nodes)
{
    // A reset makes the view forget its current row, so a state change that leaves the rows alone
    // must not cause one.
    if (sameRows(nodes, m_nodes))
        return;
    beginResetModel();
    m_nodes = nodes;
    endResetModel();
}

int ExplorerNodeModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_nodes.size());
}

QVariant ExplorerNodeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_nodes.size())
        return {};
    const KnowledgeNode &node = m_nodes.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return node.label;
    case IdRole:
        return node.id;
    default:
        return {};
    }
}

// ---- the sheet

ExplorerNodeList::ExplorerNodeList(ExplorerState *state, QWidget *parent)
    : QDialog(parent)
    , m_state(state)
    , m_model(new ExplorerNodeModel(this))
    , m_list(new QListView(this))
{
    setObjectName(u"graph.nodeList"_s);
    setWindowTitle(ExplorerView::nodesTitle());
    setWindowModality(Qt::WindowModal);
    resize(360, 480);
    Tint::repaint(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(rowPadding, 10, 10, 10);
    auto *title = new QLabel(ExplorerView::nodesTitle(), this);
    title->setFont(TextStyle::headline());
    Tint::text(title, &Skin::text);
    top->addWidget(title, 1);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *done = buttons->addButton(ExplorerView::done(), QDialogButtonBox::AcceptRole);
    done->setObjectName(u"graph.listDone"_s);
    done->setAccessibleName(ExplorerView::done());
    done->setDefault(false);
    done->setAutoDefault(false);
    connect(done, &QAbstractButton::clicked, this, [this] {
        // closeList() may already close the sheet by way of changed() and refresh(), which is why
        // visibility is checked again afterwards.
        if (m_state)
            m_state->closeList();
        // Without a state to follow, the sheet still closes.
        if (isVisible())
            QDialog::done(Accepted);
    });
    top->addWidget(buttons);
    layout->addLayout(top);

    m_list->setObjectName(u"graph.listNodes"_s);
    m_list->setAccessibleName(ExplorerView::nodesTitle());
    m_list->setModel(m_model);
    m_list->setItemDelegate(new NodeDelegate(m_list));
    // Lets the view measure one row for all; true as long as the delegate gives every row the same
    // height.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // The chosen node lives in the state, so the view keeps no selection of its own.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(true);
    m_list->setCursor(Qt::PointingHandCursor);
    // Neither the viewport nor the list fills its background, so the colour painted by
    // paintEvent() shows through behind the rows.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    layout->addWidget(m_list, 1);
    connect(m_list, &QAbstractItemView::clicked, this, &ExplorerNodeList::press);
    connect(m_list, &QAbstractItemView::activated, this, &ExplorerNodeList::press);

    // No rows are read here; the first ones come with showEvent().
    if (m_state)
        connect(m_state, &ExplorerState::changed, this, &ExplorerNodeList::refresh);
}

// Searches from the top, so the first row with that id is returned.
QModelIndex ExplorerNodeList::row(const QString &id) const
{
    const QList<KnowledgeNode> &nodes = m_model->nodes();
    for (qsizetype k = 0; k < nodes.size(); ++k)
        if (nodes.at(k).id == id)
            return m_model->index(int(k));
    return {};
}

void ExplorerNodeList::press(const QModelIndex &index)
{
    // A style that activates on a single click reports one press twice: the first closes us.
    if (!isVisible() || !index.isValid() || !m_state)
        return;
    // The id is copied out before the state runs, because the change it makes can reset the model
    // and leave the index stale.
    m_state->chooseListed(index.data(ExplorerNodeModel::IdRole).toString());
}

void ExplorerNodeList::showEvent(QShowEvent *event)
{
    // Read before the base class handles the event, to catch up on changes that refresh() skipped
    // while hidden.
    if (m_state)
        m_model->setNodes(m_state->listed());
    QDialog::showEvent(event);
}

void ExplorerNodeList::refresh()
{
    // Hidden, the sheet follows nothing: it reads the rows again when it is shown.
    if (!m_state || !isVisible())
        return;
    // The base class's done() is enough: the state has already dropped the list and needs no
    // telling.
    if (!m_state->showList())
        QDialog::done(Accepted);
    else
        m_model->setNodes(m_state->listed());
}

void ExplorerNodeList::done(int result)
{
    // Hides the sheet before the state is told, so the changed() that may follow finds it
    // invisible and refresh() returns. A close begun by the state has showList() false already and
    // ends here.
    QDialog::done(result);
    // Escape, the window's close button, or anything else that ends the sheet.
    if (m_state && m_state->showList())
        m_state->closeList();
}

void ExplorerNodeList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Skins::current().shell.resolve());
}
