#pragma once

#include <QDialog>
#include <QList>
#include <QString>

// The sheet "What counts as usage?": fixed text on how the plans are measured, the weights of
// heavy work and the intelligence levels, over the window that opened it.
class TaskRules : public QDialog
{
    Q_OBJECT
public:
    explicit TaskRules(QWidget *parent = nullptr);
    // Window-modal over `parent`'s window, gone once closed.
    static TaskRules *present(QWidget *parent);

    struct Weight
    {
        QString text;
        int weight;
    };
    // The heavy kinds of work and what each counts as, lightest first.
    static QList<Weight> weights();

protected:
    void paintEvent(QPaintEvent *event) override;
};
