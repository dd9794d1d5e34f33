#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class Card;
class QLabel;
class QVBoxLayout;
class RuxFlip;
class RuxListSwitch;
class WholeButton;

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
    // The card's content changed: its heights are measured again.
    void forgetHeights();

private:
    Card *m_card;
    mutable QList<std::pair<int, int>> m_heights;
};

// The card of one decision system in the page's lists: the part that opens the system's page,
// and under it the system's switch, whose write and state live in `flip`, which the page holds
// (a reload gives the card its new record; a card made again finds the switch's state).
class SystemCard : public MeasuredCard
{
    Q_OBJECT
public:
    RuxListSwitch *onOff() const { return m_switch; }

protected:
    SystemCard(const QString &name, bool enabled, RuxFlip *flip, QWidget *parent);

    // Puts the part that opens the page above the switch, in the place of the one before it.
    void showLink(QWidget *link, bool enabled);
    // The frame of that part: `button` around the lines, which open with `title` and a chevron
    // at the far side; the caller adds the rest to the lines it gets back.
    static QVBoxLayout *linkLines(WholeButton *button, QLabel *title);

private:
    QWidget *m_link = nullptr;
    RuxListSwitch *m_switch;
};
