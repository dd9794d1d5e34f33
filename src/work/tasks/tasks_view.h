#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/chat_scope.h"
#include "core/run_records.h"
#include "net/feed.h"
#include "work/records/project_chat_link.h"

class Placeholder;
class QLabel;
class RunList;
class RunListModel;
class Screen;
class SegmentedPicker;

// The agent's tasks in one scope (the main chat or one project): four counts, a filter and one
// row per task, kept current every 3 s while the page is shown and the window is active. A row
// opens its task page; its continue action hands the task back to the main chat, or in a project
// opens the project chat with the task to continue.
class TasksView : public QWidget
{
    Q_OBJECT
public:
    TasksView(ChatScope scope, QString projectTitle, QWidget *parent = nullptr);
    ~TasksView() override;

    // The runs a filter lists, in the server's order: "active" the runs exactly running, queued
    // or starting; "attention" those that need it; anything else every run.
    static QList<Run> shown(const QList<Run> &tasks, const QString &filter);
    static QString title(const ChatScope &scope);
    // What a project's continue action hands to the project chat; none for a run without a
    // number of 1 or more.
    static std::optional<ProjectChatLink::Continuing> continuing(const Run &run);

    const ChatScope &scope() const { return m_scope; }
    const QString &filter() const { return m_filter; }
    const Feed<TasksFeed> &feed() const { return m_feed; }
    RunListModel *model() const { return m_model; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    void follow();
    void open(const QString &id);
    void continueInProject(const Run &run);

    ChatScope m_scope;
    QString m_projectTitle;
    Feed<TasksFeed> m_feed;
    QString m_filter = QStringLiteral("active");
    bool m_active;
    Screen *m_screen;
    QList<QLabel *> m_counts;
    SegmentedPicker *m_picker;
    Placeholder *m_empty;
    RunListModel *m_model;
    RunList *m_list;
};
