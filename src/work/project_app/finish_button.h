#pragma once

#include <QAbstractButton>

#include <functional>

#include "core/project_checklist.h"

// "Finish the day" (the checklist's own label) on green with a chequered flag, or "Update the log"
// on a faint fill once the day is saved. Named "project.app.finish".
class FinishButton : public QAbstractButton
{
    Q_OBJECT
public:
    FinishButton(ProjectChecklist list, std::function<void()> action, QWidget *parent = nullptr);

    void setList(ProjectChecklist list);
    bool saved() const { return m_list.finished.has_value(); }
    // What the button says now.
    QString label() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    ProjectChecklist m_list;
    std::function<void()> m_action;
};
