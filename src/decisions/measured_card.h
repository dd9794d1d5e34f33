#pragma once

#include <QList>
#include <QWidget>

#include <utility>

class Card;

// A row of the page's lists that holds one Card and remembers the card's height at the widths it
// was asked for, until the card's content changes: the page's column is laid out anew whenever a
// batch of rows arrives, and a card's own layout is the costly part. The card is placed by hand,
// not by a layout, so that the column asks this row and not the card's layout.
class MeasuredCard : public QWidget
{
    Q_OBJECT
public:
    explicit MeasuredCard(QWidget *parent = nullptr);

    Card *card() const { return m_card; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Card *m_card;
    mutable QList<std::pair<int, int>> m_heights;
};
