#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include "kit/lazy_column.h"
#include "kit/whole_button.h"
#include "net/feed.h"
#include "plugins/records/plugin_records.h"

class Placeholder;
class QLabel;
class Pill;
class QVBoxLayout;
class Screen;

// One row of the fix log: a message repair or an automation repair as a card; a click opens its
// repair page with the repairs of the same message.
class WatcherLogRowView : public WholeButton
{
    Q_OBJECT
public:
    explicit WatcherLogRowView(QWidget *parent = nullptr);

    const WatcherLogRow &row() const { return m_row; }
    // `fixes` is the watcher's whole list of message repairs, for the same-message group.
    void setRow(const WatcherLogRow &row, const QList<HealthFix> *fixes);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    void open();

    WatcherLogRow m_row;
    const QList<HealthFix> *m_fixes = nullptr;
    QWidget *m_card = nullptr;
};

// The fix log's rows: only those near the visible part exist, so a log of thousands opens at once.
class WatcherLogList : public LazyColumn
{
    Q_OBJECT
public:
    explicit WatcherLogList(QWidget *parent = nullptr);

    void setRows(QList<WatcherLogRow> rows, QList<HealthFix> fixes);
    const QList<WatcherLogRow> &rows() const { return m_rows; }
    QList<WatcherLogRowView *> shownRows() const;

protected:
    int rowCount() const override;
    QString rowKey(int row) const override;
    size_t rowHash(int row) const override;
    QWidget *fillRow(int row, QWidget *reused) override;
    int measureRow(const QWidget *widget, int row, int width) const override;

private:
    QList<WatcherLogRow> m_rows;
    QList<HealthFix> m_fixes;
};

// The system health watcher: how it works, the automation alerts open now and being fixed, the
// task checker and the fix log, newest first. It reads webapi/plugins without a language once each
// time it comes on screen and on refresh, and never polls. The flags cut it down: `logOnly` to the
// fix log (with the task checker when `tasksOnly` is set too), `messagesOnly` leaves automation
// repairs out of the log, `tasksOnly` hides the log.
class HealthWatcherView : public QWidget
{
    Q_OBJECT
public:
    HealthWatcherView(bool logOnly, bool messagesOnly, bool tasksOnly, QWidget *parent = nullptr);

    static QString path();

    // The fix log of a watcher record: message repairs, then automation repairs unless left out,
    // ordered newest first by a stable sort, so rows of one time keep that order.
    static QList<WatcherLogRow> fixLog(
        const std::optional<PluginsPayload::Plugin> &watcher, bool messagesOnly);
    // The repairs of the same message as `fix` among `fixes`: the same `seq` (two missing ones
    // match, a missing one never matches a number) in the same conversation (missing is "main"),
    // oldest first by a stable sort; `fix` itself is among them.
    static QList<HealthFix> sameMessage(const QList<HealthFix> &fixes, const HealthFix &fix);
    // The subject line of a task check: an X reply round by the last six characters of its post,
    // else the row's title, else nothing.
    static QString checkSubject(const TaskCheckRow &row);
    // Rows of the task checker that are shown, in the server's order.
    static constexpr qsizetype checkRows = 8;

    const Feed<PluginsPayload> &feed() const { return m_feed; }
    Screen *screen() const { return m_screen; }
    WatcherLogList *log() const { return m_log; }
    QCoro::Task<> reload();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    QWidget *howItWorks() const;
    QWidget *sectionHeader(const QString &id, const QString &symbol, const QString &title, const Tone &tone,
        qsizetype count) const;
    QWidget *alertRow(const AutomationAlert &alert) const;
    QWidget *taskChecker(const TaskCheck &check) const;
    QWidget *taskCheckRow(const TaskCheckRow &row) const;
    void fill(QWidget *section, const QList<QWidget *> &parts);

    bool m_logOnly;
    bool m_messagesOnly;
    bool m_tasksOnly;
    Feed<PluginsPayload> m_feed;
    Screen *m_screen;
    QWidget *m_how = nullptr;
    QWidget *m_alerts;
    QWidget *m_fixing;
    QWidget *m_tasks;
    QWidget *m_logSection;
    QLabel *m_logTitle = nullptr;
    Pill *m_logCount = nullptr;
    Placeholder *m_empty = nullptr;
    WatcherLogList *m_log = nullptr;
};
