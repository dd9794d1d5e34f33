#include "core/run_records.h"
#include "work/records/project_app_records.h"
#include "work/records/project_records.h"
#include "fuzz_records.h"

// The replies of the projects, a project, its app page and the task list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)decodeAsEach<ProjectsFeed, ProjectResponse, ProjectReply, ProjectWorkspace, WorkspaceCreated,
        ProjectAppResponse, TasksFeed>(data, size);
    return 0;
}
