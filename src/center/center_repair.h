#pragma once

#include <QAbstractListModel>
#include <QDialog>
#include <QPointer>

#include <stop_token>

#include "core/insights_records.h"
#include "kit/tone.h"

class QLabel;
class QListView;
class QWidget;
class Spinner;

// The lines of a repair's log, shown as they are; a poll that only adds lines inserts them.
class RepairLogModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { TextRole = Qt::UserRole + 1 };
    // A row shows at most this much of a line; the whole text stays under TextRole.
    static constexpr qsizetype shownChars = 4000;

    using QAbstractListModel::QAbstractListModel;
    void setLines(const QList<RepairJob::Line> &lines);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<RepairJob::Line> m_lines;
};

// The sheet in which the user watches the service repair one layer: it starts the repair when
// first shown, then follows the job every 2 s while it is exactly "running", at most 200 times.
// Closing it stops the run after the current wait and tells the service nothing.
class RepairSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr double pollEvery = 2;
    static constexpr int maxPolls = 200;

    explicit RepairSheet(RepairTarget target, QWidget *parent = nullptr);
    ~RepairSheet() override;

    static QString statusLine(const QString &status);
    // The status line's colour: green for a good end, pink for a failure, else dim.
    static Tone statusTone(const QString &status);
    static QString startPath();
    static QString pollPath(const QString &component);

    const RepairTarget &target() const { return m_target; }
    const RepairJob &job() const { return m_job; }
    // Set once the run has ended, whichever way.
    bool finishedRun() const { return m_finished; }
    // Replaces the job as a poll does (benchmarks and tests of the drawing).
    void setJob(RepairJob job);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> run(std::stop_token stop);
    void render();

    RepairTarget m_target;
    RepairJob m_job;
    std::stop_source m_stop;
    bool m_started = false;
    bool m_finished = false;

    QLabel *m_problem;
    QWidget *m_commandBox;
    QLabel *m_command;
    QLabel *m_waiting;
    QListView *m_log;
    RepairLogModel *m_model;
    Spinner *m_spinner;
    QLabel *m_status;
};
