#pragma once

#include <QList>
#include <QString>

class LoopMetric;
class QWidget;

namespace LoopTiles {

// The page's figure tiles in a grid of columns at least `least` wide, 16 between rows.
QWidget *grid(const QList<LoopMetric *> &tiles, int least, const QString &id);

} // namespace LoopTiles
