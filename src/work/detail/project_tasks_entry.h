#pragma once

#include <QAbstractButton>
#include <QString>

#include <optional>

#include "core/run_records.h"
#include "net/feed.h"

class QLabel;
class TaskStepsLine;

// The card that leads to a project's tasks: how many are active out of how many, and the step
// line of the task working through tracked steps; polled every 10 s while shown. A click opens
// the project's tasks list.
class ProjectTasksEntry : public QAbstractButton
{
    Q_OBJECT
public:
    ProjectTasksEntry(qint64 projectId, QString title, QWidget *parent = nullptr);
    ~ProjectTasksEntry() override;

    // The summary line for a page, "Loading…" while there is none.
    static QString summaryOf(const TasksFeed *page);
    // The first run, in the server's order, that is running, queued or starting with a tracker
    // of one step or more: the one whose steps the card shows.
    static std::optional<Run> currentOf(const TasksFeed &page);

    const Feed<TasksFeed> &feed() const { return m_feed; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    void follow();
    void open();

    qint64 m_projectId;
    QString m_title;
    Feed<TasksFeed> m_feed;
    QLabel *m_heading;
    QLabel *m_summary;
    TaskStepsLine *m_steps;
};
