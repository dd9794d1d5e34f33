#include "standin/work_project_links.h"

namespace standin {

Reply projectDetails(Standin &, const Standin::Seen &, WorkProjects::Project &)
{
    return Reply::wrongMethod();
}

void workProjectLinksRoutes(Standin &) { }

} // namespace standin
