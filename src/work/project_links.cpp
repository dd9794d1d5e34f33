/*
 * Sets up the links block with its page context, named and hidden from construction.
 */
#include "work/project_links.h"

ProjectLinks::ProjectLinks(ProjectPageContext context, QWidget *parent)
    : ProjectBlock(parent)
    , m_context(std::move(context))
{
    setObjectName(QStringLiteral("links"));
    hide();
}

void ProjectLinks::setProject(const ProjectRow &) { }
