/*
 * Builds a project page block that keeps its page context and starts out hidden.
 */
#include "work/project_knowledge_card.h"

ProjectKnowledgeCard::ProjectKnowledgeCard(ProjectPageContext context, QWidget *parent)
    : ProjectBlock(parent)
    , m_context(std::move(context))
{
    setObjectName(QStringLiteral("knowledge"));
    hide();
}

void ProjectKnowledgeCard::setProject(const ProjectRow &) { }
