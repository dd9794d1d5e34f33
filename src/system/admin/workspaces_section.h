#pragma once

#include <QString>
#include <QWidget>

#include "net/feed.h"
#include "system/admin/admin_records.h"

class LazyRows;
class QVBoxLayout;

// The console's workspaces: per workspace its name, host and model, what its sub-agents saved
// and its members. It draws the console's workspaces loader and keeps nothing of its own; a
// member's row asks for that member's messages through memberOpened.
class WorkspacesSection : public QWidget
{
    Q_OBJECT
public:
    explicit WorkspacesSection(const Feed<WorkspacesFeed> &spaces, QWidget *parent = nullptr);

    // The savings block of one workspace.
    static QWidget *savings(const WorkspacesFeed::Subagents &subagents);
    // One member's row, a flat button.
    static QWidget *memberRow(const WorkspacesFeed::Member &member);
    // The work-focus line, or null when nothing was judged or is pending.
    static QWidget *focusLine(const WorkspacesFeed::Focus &focus);

    void render();

Q_SIGNALS:
    void memberOpened(const QString &scope, const QString &name);

private:
    QWidget *card(const WorkspacesFeed::Space &space);

    const Feed<WorkspacesFeed> &m_spaces;
    QVBoxLayout *m_body;
    LazyRows *m_list;
};
