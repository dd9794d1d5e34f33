#include "standin/work_project_knowledge.h"

namespace standin {

Reply projectKnowledge(Standin &, const Standin::Seen &, WorkProjects::Project &, const QString &)
{
    return Reply::wrongMethod();
}

} // namespace standin
