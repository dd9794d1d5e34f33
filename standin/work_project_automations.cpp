#include "standin/work_project_automations.h"

namespace standin {

Reply projectAutomations(Standin &, const Standin::Seen &, WorkProjects::Project &, const QString &)
{
    return Reply::wrongMethod();
}

} // namespace standin
