#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include "kit/tone.h"

class QGridLayout;

// Figure tiles in as many columns of at least 140 as the width holds, `rowGap` between rows.
class ModelTileGrid : public QWidget
{
    Q_OBJECT
public:
    ModelTileGrid(QList<QWidget *> tiles, int rowGap, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int columnsFor(int width) const;
    void place(int columns);

    QList<QWidget *> m_tiles;
    int m_rowGap;
    int m_columns = 0;
    QGridLayout *m_grid;
};

namespace ModelTiles {

// A count in the device's own digits and grouping, kept left to right; "Not measured" when absent.
QString count(std::optional<qint64> value);

} // namespace ModelTiles
