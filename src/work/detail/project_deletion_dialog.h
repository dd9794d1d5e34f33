#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

#include "work/records/project_records.h"

class QWidget;

// The confirmation between "Delete project" and the deletion: it names the project, warns that
// nothing comes back, and offers to archive an active project instead. It runs nothing itself;
// the embedding view's actions do. The view keeps the project being confirmed and forgets it
// when the dialog finishes (any button, Escape, closing the window); to withdraw the question
// from outside, the view rejects the dialog.
class ProjectDeleteDialog : public QMessageBox
{
    Q_OBJECT
public:
    using Action = std::function<void(const ProjectRow &)>;

    ProjectDeleteDialog(ProjectRow project, Action archive, Action remove, QWidget *parent = nullptr);

    // A dialog modal to `parent`'s window, opened without a nested event loop; it deletes itself
    // once closed.
    static ProjectDeleteDialog *present(ProjectRow project, Action archive, Action remove, QWidget *parent);

    const ProjectRow &project() const { return m_project; }

    // 'Delete "<title>"?' in the interface language, « » in Russian; the title as it is.
    static QString title(const QString &projectTitle);
    static QString message();

private:
    ProjectRow m_project;
};
