#pragma once

#include "work/project_page.h"

// The project's shared knowledge: entries every member and every chat of the project sees, with
// a form to add one. Shown while the project has a team.
class ProjectKnowledgeCard : public ProjectBlock
{
    Q_OBJECT
public:
    explicit ProjectKnowledgeCard(ProjectPageContext context, QWidget *parent = nullptr);
    void setProject(const ProjectRow &project) override;

private:
    ProjectPageContext m_context;
};
