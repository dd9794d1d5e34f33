#pragma once

#include <QList>

#include "work/records/project_page.h"

class ProjectWorkspacePicker;
class QLabel;
class QWidget;

namespace project_links {
class Entry;
}

// The links card: the project's workspace, and the ways to its linked automations, its linked
// people and groups and its two notes pages. The page leaves it out for a member.
class ProjectLinks : public ProjectBlock
{
    Q_OBJECT
public:
    explicit ProjectLinks(ProjectPageContext context, QWidget *parent = nullptr);
    void setProject(const ProjectRow &project) override;

    // Moves the project into workspace `id` under the page's "workspace" key, then reloads the page;
    // nothing while a move runs.
    void move(qint64 id);

    ProjectWorkspacePicker *picker() const { return m_picker; }

    // "<title> (<count>)", as the two counted entries read.
    static QString counted(const QString &title, qsizetype count);

private:
    void open(int entry);
    void follow();

    ProjectPageContext m_context;
    ProjectRow m_project;
    ProjectWorkspacePicker *m_picker;
    QList<project_links::Entry *> m_entries;
};
