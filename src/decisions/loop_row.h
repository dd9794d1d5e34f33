#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "decisions/records/loop_records.h"

class Card;
class RuxListSwitch;

// The card of one decision system in the page's list: its title, on/off pill, what it does, its
// state and phase, System 2, where it acts, its best score and rounds, its cost and its date, all
// of which opens the system's page; and under it the system's switch, which lives as long as the
// card (a reload gives the card its new record and keeps the switch's state). Named
// "system.<name>"; the part that opens the page is "learning-loop.<name>".
class LoopRow : public QWidget
{
    Q_OBJECT
public:
    LoopRow(const LearningLoop &loop, std::function<void()> reload, QWidget *parent = nullptr);

    // A reload's record of the same system; an unchanged one changes nothing.
    void give(const LearningLoop &loop);
    const LearningLoop &loop() const { return m_loop; }
    RuxListSwitch *onOff() const { return m_switch; }

    // The title when not empty, else the name.
    static QString title(const LearningLoop &loop);
    // What it does now, in an isolate of its own direction; none when absent or empty.
    static std::optional<QString> activity(const LearningLoop &loop);
    // "eye" while monitoring, else "arrow.triangle.2.circlepath".
    static QString stateIcon(const LearningLoop &loop);
    // The phase's phrase when it differs from the state's.
    static std::optional<QString> phaseLine(const LearningLoop &loop);
    // "System 2", the model, and improving or resting; none without a model or a System 2 flag.
    static std::optional<QStringList> system2Line(const LearningLoop &loop);
    // "1,500 decisions in 7 days · 2 automations on", for a live system only.
    static std::optional<QString> decisionsLine(const RuxImpactBrief &impact);
    static QString bestScoreLabel();
    static QString roundsLabel();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *build(const LearningLoop &loop);
    void open();

    LearningLoop m_loop;
    Card *m_card;
    QWidget *m_link = nullptr;
    RuxListSwitch *m_switch;
    // The height at one width, until the card's content changes: a reorder of the list lays the
    // column out anew, and a card's own layout is the costly part. The card is placed by hand, not
    // by a layout, so that the column asks this row and not the card's layout.
    mutable QList<std::pair<int, int>> m_heights;
};
