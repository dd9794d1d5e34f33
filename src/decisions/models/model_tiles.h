#pragma once

#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace ModelTiles {

// Figure tiles in as many columns of at least 140 as the width holds, `rowGap` between rows.
QWidget *grid(QList<QWidget *> tiles, int rowGap);

// A count in the device's own digits and grouping, kept left to right; "Not measured" when absent.
QString count(std::optional<qint64> value);

} // namespace ModelTiles
