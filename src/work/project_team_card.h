#pragma once

#include "work/project_page.h"

// Who shares the project: members, invitations, teammates to add, an invitation by user name or
// e-mail, leaving, and the user's own user name. Shown while the project has a team.
class ProjectTeamCard : public ProjectBlock
{
    Q_OBJECT
public:
    explicit ProjectTeamCard(ProjectPageContext context, QWidget *parent = nullptr);
    void setProject(const ProjectRow &project) override;

private:
    ProjectPageContext m_context;
};
