#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class LoopMetric;
class QGridLayout;

// Figure tiles in as many columns as fit, each at least `least` wide, 16 between rows; the
// columns change with the width offered.
class LoopTileGrid : public QWidget
{
    Q_OBJECT
public:
    LoopTileGrid(QList<QWidget *> tiles, int least, QWidget *parent = nullptr);

    int columns() const { return m_columns; }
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
    int m_least;
    int m_columns = 0;
    QGridLayout *m_grid;
};

namespace LoopTiles {

QWidget *grid(const QList<LoopMetric *> &tiles, int least, const QString &id);

} // namespace LoopTiles
