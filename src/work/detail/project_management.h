#pragma once

#include <QPointer>
#include <QString>

#include "work/records/project_page.h"

class ProjectDeleteDialog;
class QLabel;
class QWidget;

namespace project_management {
class ManageButton;
}

// Archive, restore and delete ("manage"); deletion waits for the confirmation. A successful
// run awaits the opener's `changed` and closes the page. The page leaves it out for a member.
class ProjectManagement : public ProjectBlock
{
    Q_OBJECT
public:
    explicit ProjectManagement(ProjectPageContext context, QWidget *parent = nullptr);
    void setProject(const ProjectRow &project) override;

    // Archives ("archive"), restores ("restore") or deletes ("delete") the shown project under
    // the page's write runner, keyed by the word; on success the page tells its opener and closes.
    void manage(const QString &action);

    // The delete confirmation while it is open.
    ProjectDeleteDialog *confirmation() const;

private:
    void confirmDeletion();
    void follow();

    ProjectPageContext m_context;
    ProjectRow m_project;
    ProjectSection *m_section;
    project_management::ManageButton *m_keep;
    project_management::ManageButton *m_delete;
    QPointer<ProjectDeleteDialog> m_confirmation;
};
