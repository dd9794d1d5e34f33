/*
 * Builds a notifications widget around the inbox its caller passes by reference, starting without
 * a body; being shown takes QWidget's ordinary path.
 */
#include "work/project_notifications_view.h"

#include "work/project_inbox.h"

class ProjectNotificationsView::Body : public QWidget
{
};

ProjectNotificationsView::ProjectNotificationsView(ProjectInbox &inbox, QWidget *parent)
    : QWidget(parent)
    , m_inbox(inbox)
    , m_body(nullptr)
{
}

QString ProjectNotificationsView::title() { return {}; }
QString ProjectNotificationsView::emptyText() { return {}; }
void ProjectNotificationsView::showEvent(QShowEvent *event) { QWidget::showEvent(event); }
void ProjectNotificationsView::render() { }
