#include "decisions/models/model_tiles.h"

#include <QLocale>

#include "core/bidi.h"
#include "core/loop_text.h"
#include "kit/figure_grid.h"

namespace ModelTiles {

QWidget *grid(QList<QWidget *> tiles, int rowGap)
{
    // Each tile takes its column's whole width, so its captions wrap inside the column.
    return new FigureGrid(std::move(tiles), 140, rowGap, Qt::AlignTop);
}

QString count(std::optional<qint64> value)
{
    if (!value)
        return LoopText::unknown();
    return Bidi::isolated(QLocale().toString(*value), false);
}

} // namespace ModelTiles
