/*
 * Passes metric tiles to a FigureGrid as plain widgets and names the grid with the caller's id.
 */
#include "decisions/system/loop_tiles.h"

#include "kit/figure_grid.h"
#include "kit/loop_metric.h"

namespace LoopTiles {

QWidget *grid(const QList<LoopMetric *> &tiles, int least, const QString &id)
{
    // Converting the pointers needs LoopMetric's full definition, not only the forward
    // declaration.
    QList<QWidget *> widgets(tiles.cbegin(), tiles.cend());
    auto *grid = new FigureGrid(std::move(widgets), least, 16, Qt::AlignLeading | Qt::AlignTop);
    grid->setObjectName(id);
    return grid;
}

} // namespace LoopTiles
