#pragma once

#include <QWidget>

class Card;
class QPropertyAnimation;
class QPushButton;

// The card that explains the machines feature: its name and summary, and five points on how it
// works, what stays where and how to remove it. Expanded, the points always show; otherwise they
// stay behind a "How it works" toggle, closed each time the card is made. Self-contained, so any
// screen that explains machines can show it.
class LodestarExplainer : public QWidget
{
    Q_OBJECT
public:
    explicit LodestarExplainer(bool expanded, QWidget *parent = nullptr);

    bool expanded() const { return m_expanded; }
    // The points are showing.
    bool pointsShown() const;

private:
    void flip();

    bool m_expanded;
    bool m_open = false;
    Card *m_card;
    QWidget *m_points;
    QPushButton *m_toggle = nullptr;
    QPropertyAnimation *m_reveal = nullptr;
};
