#pragma once

#include <QWidget>

class Placeholder;
class ProjectInbox;
class Screen;

// "Project messages": the projects whose chats hold messages the user has not read, newest
// first, each with its last message as plain text (3 lines at most), opening that project's
// chat. Refreshes the inbox once when shown; opening the page marks nothing read.
class ProjectNotificationsView : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectNotificationsView(ProjectInbox &inbox, QWidget *parent = nullptr);

    static QString title();
    static QString emptyText();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();

    ProjectInbox &m_inbox;
    class Body;
    Body *m_body;
    Screen *m_screen = nullptr;
    Placeholder *m_empty = nullptr;
};
