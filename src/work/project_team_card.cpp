/*
 * Takes over the page context for the team block, which begins hidden.
 */
#include "work/project_team_card.h"

ProjectTeamCard::ProjectTeamCard(ProjectPageContext context, QWidget *parent)
    : ProjectBlock(parent)
    , m_context(std::move(context))
{
    setObjectName(QStringLiteral("team"));
    hide();
}

void ProjectTeamCard::setProject(const ProjectRow &) { }
