/*
 * Holds one opener for the whole process: setOpener replaces it, and open calls it or does nothing
 * while it is empty.
 */
#include "work/records/project_chat_link.h"

namespace {

ProjectChatLink::Opener &projectChatOpener()
{
    // Built on first use, so it exists however early setOpener runs.
    static ProjectChatLink::Opener installed;
    return installed;
}

} // namespace

void ProjectChatLink::setOpener(Opener opener)
{
    projectChatOpener() = std::move(opener);
}

void ProjectChatLink::open(
    QWidget *from, qint64 projectId, const QString &title, std::optional<Continuing> continuing)
{
    if (const Opener &opener = projectChatOpener())
        opener(from, projectId, title, std::move(continuing));
}
