/*
 * Serves one process-wide inbox that reports no unread projects and whose refresh completes with
 * true.
 */
#include "work/project_inbox.h"

ProjectInbox &ProjectInbox::shared()
{
    // Created by the first call and never destroyed, so references to it stay valid until the
    // process ends.
    static ProjectInbox *inbox = new ProjectInbox;
    return *inbox;
}

QList<ProjectRow> ProjectInbox::unreadProjects() const { return {}; }
int ProjectInbox::unreadCount() const { return 0; }
void ProjectInbox::markRead(qint64, qint64) { }
QCoro::Task<bool> ProjectInbox::refresh() { co_return true; }
QCoro::Task<> ProjectInbox::watch(bool, std::stop_token) { co_return; }
QString ProjectInbox::failureText() { return {}; }
QString ProjectInbox::key(const QString &user) { return QStringLiteral("qv.projectMessages.") + user; }
void ProjectInbox::resetForTesting() { }
void ProjectInbox::select() { }
