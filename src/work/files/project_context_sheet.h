#pragma once

#include <QDialog>

class ProjectContextState;
class QScrollArea;

// "Project context": the state line with its notes, summary and last error, "Check again", the
// project's files (status, detail, limitations, "Open file") and its other records. Follows the
// state while open. Window-modal over its parent.
class ProjectContextSheet : public QDialog
{
    Q_OBJECT
public:
    ProjectContextSheet(ProjectContextState &state, QWidget *parent = nullptr);

    static QString title();

private:
    void render();
    QWidget *firstSection();
    QWidget *filesSection();
    QWidget *recordsSection();

    ProjectContextState &m_state;
    QScrollArea *m_scroll = nullptr;
};
