#pragma once

#include <QDialog>

#include <functional>

#include "core/project_task.h"

// A task's video with its title and detail, "I did it" (or "Already done · Close") and a link to
// the video's short page. Nothing plays inside the app: the still's play button and the link open
// the short page in the browser. Window-modal.
class WorkoutVideoSheet : public QDialog
{
    Q_OBJECT
public:
    WorkoutVideoSheet(ProjectTask task, bool done, std::function<void()> finish, QWidget *parent = nullptr);

    const ProjectTask &task() const { return m_task; }
    bool done() const { return m_done; }

private:
    ProjectTask m_task;
    bool m_done;
    std::function<void()> m_finish;
};
