#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/markup.h"
#include "kit/link_view.h"
#include "kit/text_paint.h"

class QPainter;
class QWheelEvent;

// One Markdown table of an agent's text as a grid whose columns are fitted to the width offered
// to it: every column gets a floor from its longest words, and what is left is shared in
// proportion to how long each column's texts are. When even the floors do not fit, the columns
// take wider fixed widths and the grid scrolls sideways inside its rounded border instead of
// squeezing the text. Lengths are counted in user-perceived characters of what the cells show
// (after the inline step), never in markup.
//
// A layout, not a widget, so that a list delegate painting many tables and a widget holding one
// can both paint and hit-test it. Until a width is offered it lays out for 320. Main thread
// (fonts), except columns(), which is pure.
class ProjectTable
{
public:
    // Turns a cell's text into what the cell shows.
    using Inline = std::function<Markup::Styled(const QString &cell)>;

    struct Columns
    {
        QList<qreal> widths; // one per header cell
        bool fits = false; // false: the grid scrolls sideways
    };

    // The fitting of plain cell texts to `available`.
    static Columns columns(const QStringList &head, const QList<QStringList> &rows, qreal available);

    // The width laid out for before one is offered.
    static constexpr qreal unmeasured = 320;

    ProjectTable(QStringList head, QList<QStringList> rows, Inline render, QString identifier);
    ~ProjectTable();
    ProjectTable(ProjectTable &&) noexcept;
    ProjectTable &operator=(ProjectTable &&) noexcept;

    const QStringList &head() const { return m_head; }
    const QList<QStringList> &rows() const { return m_rows; }
    const QString &identifier() const { return m_identifier; }

    // Right to left puts the first column at the right edge.
    Qt::LayoutDirection direction() const { return m_direction; }
    void setDirection(Qt::LayoutDirection direction);

    // The width last offered, 0 until one is; a change fits the columns again. False when it
    // was already the width.
    qreal width() const { return m_width; }
    bool setWidth(qreal width);
    qreal available() const { return m_width > 0 ? m_width : unmeasured; }

    // The fitting of what the cells show, at a width (0 or less: as before a width is offered).
    Columns fitted(qreal width) const;
    Columns fitted() const { return fitted(m_width); }

    // The height of the whole table laid out at a width (0 or less: as before one is offered).
    qreal heightFor(qreal width) const;
    qreal height() const { return heightFor(m_width); }

    // How far the grid is scrolled from its leading edge, and how far it can be; 0 while it fits.
    qreal scroll() const;
    qreal scrollRange() const;
    // Scrolls the grid by `dx` towards the right edge (negative: the left), as a sideways scroll
    // bar would. False when it did not move: the grid fits, or it stands at that end already.
    bool scrollBy(qreal dx);
    // A wheel's sideways turn, in pixels towards the right: its horizontal turn, or its vertical
    // turn with Shift held; nothing for a plain vertical turn, which belongs to the page.
    static std::optional<qreal> sideways(const QWheelEvent &event);

    // What the cells show, head first, row by row, each cell once, joined by line feeds: what
    // positions count. A head cell counts as written, not in the capitals it is drawn in.
    const QString &selectable() const { return m_selectable; }
    // The cells read as a screen reader reads a grid: cells by tabs, rows by line feeds.
    QString spoken() const;

    // Points are relative to the table's top left corner, at width().
    // The link under a point; empty where there is none or where its address cannot be opened.
    QUrl linkAt(QPointF point) const;
    // The position nearest a point among selectable(), for selection by dragging.
    int positionAt(QPointF point) const;

    using Selection = TextSelection;
    // Draws the table at width() with its top left corner at `origin`, in the skin's colours.
    void paint(
        QPainter &painter, QPointF origin, const std::optional<Selection> &selection = std::nullopt) const;

    // Drops the laid-out lines; the next question lays them out again.
    void release() const;

private:
    struct Cell;
    struct Laid;
    const Laid &laid(qreal width) const;
    std::optional<QPointF> contentPoint(QPointF point) const;

    QStringList m_head;
    QList<QStringList> m_rows;
    QString m_identifier;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    qreal m_width = 0;
    qreal m_scroll = 0;
    std::vector<Cell> m_cells; // head first, each row as wide as the head
    QString m_selectable;
    mutable std::unique_ptr<Laid> m_laid;
};

// A table on its own, as a page shows it: it takes its width from its resize events, scrolls
// sideways under a sideways wheel, hands clicked links to openAddress and follows its own layout
// direction. Its object and accessible names are the table's identifier.
class ProjectTableView : public LinkView
{
    Q_OBJECT
public:
    explicit ProjectTableView(ProjectTable table, QWidget *parent = nullptr);
    ~ProjectTableView() override;

    const ProjectTable &table() const { return m_table; }

    QUrl linkAt(const QPointF &point) const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool scrollAt(QPointF point, qreal dx) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ProjectTable m_table;
};
