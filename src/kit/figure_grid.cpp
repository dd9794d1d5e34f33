/*
 * Spreads a fixed list of widgets over equal columns whose number follows the width. columnsFor()
 * is the one rule for that number: heightForWidth() applies it to a width that is only proposed
 * and leaves the grid alone, while place(), called by the constructor and resizeEvent(), moves the
 * tiles.
 */
#include "kit/figure_grid.h"

#include <QGridLayout>
#include <QLayout>
#include <QResizeEvent>

#include <algorithm>

namespace {

constexpr int figureColumnGap = 12;

} // namespace

FigureGrid::FigureGrid(QList<QWidget *> tiles, int least, int rowGap, Qt::Alignment align, QWidget *parent)
    : QWidget(parent)
    , m_tiles(std::move(tiles))
    , m_least(least)
    , m_rowGap(rowGap)
    , m_align(align)
    , m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins({});
    m_grid->setHorizontalSpacing(figureColumnGap);
    m_grid->setVerticalSpacing(rowGap);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The same width sizeHint() reports, so the grid starts with two columns, or one when there
    // are fewer than two tiles.
    place(columnsFor(2 * least + figureColumnGap));
}

int FigureGrid::columnsFor(int width) const
{
    // n columns have n - 1 gaps, so one gap is added before dividing: with a least of 100, a width
    // of 324 gives 336 / 112 = 3 columns, and 323 gives 2.
    const int fit = (width + figureColumnGap) / (m_least + figureColumnGap);
    return std::clamp(fit, 1, int(std::max<qsizetype>(1, m_tiles.size())));
}

void FigureGrid::place(int columns)
{
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QWidget *tile : std::as_const(m_tiles))
        m_grid->removeWidget(tile);
    // QGridLayout keeps its column count after tiles leave; an old stretch would go on reserving
    // width for an empty column.
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnStretch(c, 0);
    for (qsizetype i = 0; i < m_tiles.size(); ++i)
        m_grid->addWidget(m_tiles.at(i), int(i / columns), int(i % columns), m_align);
    for (int c = 0; c < columns; ++c)
        m_grid->setColumnStretch(c, 1);
}

int FigureGrid::heightForWidth(int width) const
{
    const int columns = columnsFor(width);
    // At 324 wide with three columns, (324 - 24) / 3 = 100 for each tile.
    const int tileWidth = std::max(1, (width - (columns - 1) * figureColumnGap) / columns);
    int height = 0;
    for (qsizetype row = 0; row * columns < m_tiles.size(); ++row) {
        int tallest = 0;
        for (qsizetype i = row * columns; i < std::min<qsizetype>(m_tiles.size(), (row + 1) * columns); ++i) {
            const QWidget *tile = m_tiles.at(i);
            // A caption that wraps makes its tile taller: ask the tile's own lines.
            int h = tile->sizeHint().height();
            if (tile->hasHeightForWidth())
                h = tile->heightForWidth(tileWidth);
            else if (tile->layout() && tile->layout()->hasHeightForWidth())
                h = tile->layout()->totalHeightForWidth(tileWidth);
            tallest = std::max(tallest, h);
        }
        height += tallest + (row > 0 ? m_rowGap : 0);
    }
    return height;
}

QSize FigureGrid::sizeHint() const
{
    const int width = 2 * m_least + figureColumnGap;
    return {width, heightForWidth(width)};
}

QSize FigureGrid::minimumSizeHint() const
{
    return {m_least, 0};
}

void FigureGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int columns = columnsFor(event->size().width());
    if (columns != m_columns) {
        place(columns);
        // Another column count means another height, so the parent layout has to ask again.
        updateGeometry();
    }
}
