#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "decisions/measured_card.h"
#include "decisions/records/loop_records.h"

// The card of one decision system in the page's list: its title, on/off pill, what it does, its
// state and phase, System 2, where it acts, its best score and rounds, its cost and its date, all
// of which opens the system's page; and under it the system's switch, whose write and state the
// page keeps in `flip` (a reload gives the card its new record). Named
// "system.<name>"; the part that opens the page is "learning-loop.<name>".
class LoopRow : public SystemCard
{
    Q_OBJECT
public:
    LoopRow(const LearningLoop &loop, RuxFlip *flip, QWidget *parent = nullptr);

    // A reload's record of the same system; an unchanged one changes nothing.
    void give(const LearningLoop &loop);
    const LearningLoop &loop() const { return m_loop; }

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

private:
    QWidget *build(const LearningLoop &loop);
    void open();

    LearningLoop m_loop;
};
