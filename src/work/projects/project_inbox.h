#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <stop_token>

#include "core/newest_stamp.h"
#include "work/records/project_records.h"

// Which projects hold chat messages the signed-in user has not read yet: the active projects of
// the projects page, each with the digest of its last chat message, against the per-account read
// marks kept on the device (the highest message number seen, per project). One instance serves
// the shell's badge and watch loop, the projects page's bell, the project messages page and the
// project chat's read marks. Main thread only.
class ProjectInbox : public QObject
{
    Q_OBJECT
public:
    static ProjectInbox &shared();

    // The active projects of the last good page.
    const QList<ProjectRow> &projects() const { return m_projects; }
    // The text of the last failed refresh; empty after a good one or a change of account.
    const QString &failure() const { return m_failure; }
    // The loaded account's marks: project id in decimal → highest message number read.
    const QMap<QString, qint64> &read() const { return m_read; }
    // Whose marks are loaded; empty: nobody's.
    const QString &account() const { return m_account; }
    bool refreshing() const { return m_refreshing; }

    // Worked out on every call: the unread projects, highest message number first, ties in
    // page order.
    QList<ProjectRow> unreadProjects() const;
    // The size of unreadProjects(), without the copies.
    int unreadCount() const;
    // Raises the project's mark to `through`; marks never fall and a mark below 1 is never stored.
    void markRead(qint64 project, qint64 through);
    // False when the fetch failed, or the user changed while it ran; true otherwise, also when
    // it did nothing (nobody signed in, or a refresh already running).
    QCoro::Task<bool> refresh();
    // Refreshes every 20 s while `active` and the account may see projects, until a refresh
    // fails or `stop` is tripped.
    QCoro::Task<> watch(bool active, std::stop_token stop = {});

    static QString failureText();
    // Where an account's marks are kept.
    static QString key(const QString &user);

    // Tests: back to a fresh instance's state.
    void resetForTesting();

Q_SIGNALS:
    // Projects, failure or marks changed.
    void changed();

private:
    ProjectInbox() = default;
    // Follows the signed-in user: another account drops the projects and loads its marks.
    void select();

    QList<ProjectRow> m_projects;
    QString m_failure;
    QMap<QString, qint64> m_read;
    QString m_account;
    bool m_refreshing = false;
    // Bumped by resetForTesting: a fetch started before it publishes nothing.
    NewestStamp m_resets;
};
