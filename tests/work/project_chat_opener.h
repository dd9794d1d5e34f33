#pragma once

#include "work/projects/project_chat_view.h"
#include "work/records/project_chat_link.h"

// The project chat opener that work::install() sets, for tests that open a project's chat
// without installing the whole feature.
inline void installProjectChatOpener()
{
    ProjectChatLink::setOpener(&ProjectChatView::openOver);
}
