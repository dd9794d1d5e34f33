#pragma once

#include <QWidget>

// The automations linked to one project: link, unlink, run now, pause and resume, the way to the
// project chat where results land, and the editor for a new automation or a new schedule.
class ProjectAutomationsView : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectAutomationsView(qint64 id, QWidget *parent = nullptr);

    static QString title();

private:
    qint64 m_id;
};
