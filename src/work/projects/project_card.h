#pragma once

#include <QString>

#include "kit/card.h"
#include "work/records/project_records.h"

class ThinBar;
class DirectedText;
class Pill;
class QLabel;
class QWidget;

// The summary card of one project, as the projects list and the favourites show it: title and
// status, summary, team, milestone progress with the next-update countdown, a stalled warning,
// the latest update and the open actions. Rows whose field is empty take no room. The card
// has no actions of its own; the list that holds it opens the project and lays its star over
// the top-trailing corner, which the header leaves free.
class ProjectCard : public Card
{
    Q_OBJECT
public:
    explicit ProjectCard(ProjectRow project, QWidget *parent = nullptr);

    const ProjectRow &project() const { return m_project; }
    // Shows another value in place; an equal value changes nothing.
    void setProject(ProjectRow project);

    // The pill under a project's summary: who shared it with the user, or the size of its team;
    // empty when there is none to show.
    static QString teamText(const ProjectRow &project);
    // What a screen reader hears of the whole card.
    QString spoken() const;

private:
    void render();

    ProjectRow m_project;
    QLabel *m_title;
    Pill *m_status;
    DirectedText *m_summary;
    Pill *m_team;
    ThinBar *m_bar;
    QLabel *m_milestones;
    QLabel *m_countdown;
    QWidget *m_stalled;
    QLabel *m_stalledText;
    DirectedText *m_update;
    QWidget *m_counts;
    Pill *m_running;
    Pill *m_onUs;
    Pill *m_onYou;
};
