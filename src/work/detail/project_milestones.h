#pragma once

#include <QList>
#include <QStringList>

#include "work/records/project_page.h"

class ThinBar;
class ProjectSection;

// The milestones ("milestones"), titled with the progress; each status menu writes by position.
// Hidden when the project has none.
class ProjectMilestones : public ProjectBlock
{
    Q_OBJECT
public:
    explicit ProjectMilestones(ProjectPageContext context, QWidget *parent = nullptr);
    void setProject(const ProjectRow &project) override;

    // Sets the status of the milestone at `position` on the service, then reloads the page; a
    // choice while that milestone's write runs is dropped.
    void setMilestone(qsizetype position, const QString &status);

    // The states the menu offers, in its order; any other word can be replaced by one of them.
    static const QStringList &vocabulary();
    // The symbol beside a milestone in this state.
    static QString stateSymbol(const QString &status);
    // The block's title: the word for milestones, " · ", the progress and "%".
    static QString title(qint64 progress);
    // The service knows a milestone only by its position in the list.
    static QString writeKey(qsizetype position);

private:
    class Row;

    void refreshBusy();

    ProjectPageContext m_context;
    ProjectSection *m_section;
    ThinBar *m_bar;
    QList<Row *> m_rows;
    qsizetype m_shown = 0;
    bool m_member = false;
};
