#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QGridLayout;

// Figure tiles in as many columns as fit, each at least `least` wide, `rowGap` between rows, each
// placed in its cell by `align`; the columns change with the width offered.
class FigureGrid : public QWidget
{
    Q_OBJECT
public:
    FigureGrid(QList<QWidget *> tiles, int least, int rowGap, Qt::Alignment align, QWidget *parent = nullptr);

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
    int m_rowGap;
    Qt::Alignment m_align;
    int m_columns = 0;
    QGridLayout *m_grid;
};
