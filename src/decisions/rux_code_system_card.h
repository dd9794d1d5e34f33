#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "decisions/records/loop_records.h"
#include "decisions/measured_card.h"
#include "kit/tone.h"

// The card of one code system (installed from the store, inside a project, or a System 2
// system): its title, on/off and kind pills, its project, what it does, its connection and its
// usage, all of which opens the system's page; under it the system's switch, which stays outside
// that part and whose write and state the page keeps in `flip`. Named
// "learning-loops.system.<name>".
class RuxCodeSystemCard : public SystemCard
{
    Q_OBJECT
public:
    RuxCodeSystemCard(const LearningLoop &system, RuxFlip *flip, QWidget *parent = nullptr);

    // A reload's record of the same system; an unchanged one changes nothing.
    void give(const LearningLoop &system);
    const LearningLoop &system() const { return m_system; }

    // The title when not empty, else the name, in an isolate of its own direction.
    static QString title(const LearningLoop &system);
    // "In project: " and the project in its isolate; none without a project or with an empty one.
    static std::optional<QString> projectLine(const LearningLoop &system);
    static QString projectPrefix();
    // The tone of the kind pill: green for savings, accent2 for decision, else accent.
    static Tone kindTone(const std::optional<QString> &kind);

private:
    QWidget *build(const LearningLoop &system);
    void open();

    LearningLoop m_system;
};
