#pragma once

#include "work/project_page.h"

// The links card: the project's workspace, and the ways to its linked automations, its linked
// people and groups and its two notes pages. The page leaves it out for a member.
class ProjectLinks : public ProjectBlock
{
    Q_OBJECT
public:
    explicit ProjectLinks(ProjectPageContext context, QWidget *parent = nullptr);
    void setProject(const ProjectRow &project) override;

private:
    ProjectPageContext m_context;
};
