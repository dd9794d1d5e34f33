#include "system/admin/admin_records.h"
#include "system/admin/workspace_text.h"
#include "fuzz_records.h"

// The admin page's replies (the overview, the workspaces, a workspace's transcript, the plan's
// usage), and the lines the workspaces section writes from a feed, whose counts may be any
// whole numbers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<Json> root
        = decodeAsEach<AdminOverview, WorkspacesFeed, WorkspaceTranscript, PlanUsageFeed>(data, size);
    if (!root)
        return 0;
    try {
        const auto feed = root->as<WorkspacesFeed>();
        for (const WorkspacesFeed::Space &space : feed.workspaces) {
            (void)WorkspaceText::pill(space);
            if (space.subagents) {
                (void)WorkspaceText::sinceLine(*space.subagents);
                (void)WorkspaceText::memberSaving(space.subagents->all);
            }
            for (const WorkspacesFeed::Member &member : space.members) {
                (void)WorkspaceText::memberId(member);
                (void)WorkspaceText::messages(member.messages);
                (void)WorkspaceText::activity(member.lastActive);
                (void)WorkspaceText::usageLine(member.usage7d);
                (void)WorkspaceText::focusLine(member.focus);
            }
        }
    } catch (const Decode::Error &error) {
        (void)Decode::describe(error);
    }
    return 0;
}
