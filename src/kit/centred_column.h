#pragma once

#include <QMargins>
#include <QWidget>

class QScrollArea;

// Holds one child at most `limit` wide, centred, inside margins; its height follows its width.
class CentredColumn : public QWidget
{
public:
    CentredColumn(QWidget *column, int limit, QMargins margins, QWidget *parent = nullptr);

    QWidget *column() const { return m_column; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int innerWidth(int width) const;
    void place();

    QWidget *m_column;
    int m_limit;
    QMargins m_margins;
};

// A frameless area that scrolls `content` up and down at the area's width, over the page's own
// background.
QScrollArea *verticalScroller(QWidget *content);
