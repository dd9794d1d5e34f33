#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>

#include "core/newest_stamp.h"
#include "net/feed.h"
#include "work/records/project_records.h"

class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class Spinner;

// Chooses one of the account's project workspaces, and creates new ones. The choice belongs to
// the embedding view: the picker only writes the view's selection and tells it. It reads the
// workspaces from a copy of the projects page of its own, loaded each time it is shown and never
// polled.
class ProjectWorkspacePicker : public QWidget
{
    Q_OBJECT
public:
    // The embedding view's workspace id (0: none chosen), read and written through these.
    struct Selection
    {
        std::function<qint64()> read;
        std::function<void(qint64)> write;
    };
    // Told the new id after the user picked a workspace or one was created; may be empty.
    using Changed = std::function<void(qint64)>;

    // `browsing` (the projects list) also offers the workspace -1 of projects others share with
    // the user; a picker that chooses a project's own workspace leaves it out.
    ProjectWorkspacePicker(Selection selection, Changed changed, bool browsing, QWidget *parent = nullptr);
    static constexpr qint64 sharedWithMe = -1; // the workspace of the projects others share with the user
    ~ProjectWorkspacePicker() override;

    // The selection a load leaves: kept when it is among the workspaces the picker may hold,
    // else the first of them, else 0. Without `browsing`, -1 is never kept nor chosen.
    static qint64 repaired(qint64 selection, const QList<ProjectWorkspace> &workspaces, bool browsing);
    // A new workspace's name as typed: something besides blanks, at most 80 user-perceived
    // characters.
    static bool acceptable(const QString &name);
    static QString failureText();

    const Feed<ProjectsFeed> &feed() const { return m_feed; }
    bool browsing() const { return m_browsing; }
    // The naming alert is open.
    bool creating() const { return m_creating; }
    bool busy() const { return m_busy; }
    // The last failed creation's text.
    const QString &failure() const { return m_failure; }
    // The workspaces offered, in page order.
    QList<ProjectWorkspace> offered() const;

    // Shows the selection again after the embedding view changed it.
    void render();
    // Loads the workspaces again (after the page learnt of a new one), then repairs the selection.
    void reload();

protected:
    void showEvent(QShowEvent *event) override;

private:
    qint64 selection() const;
    void pick(int index);
    void repair();
    void openAlert();
    QCoro::Task<> create();

    Selection m_selection;
    Changed m_changed;
    bool m_browsing;
    Feed<ProjectsFeed> m_feed;
    bool m_creating = false;
    NewestStamp m_reloadStamp;
    QString m_name;
    QString m_failure;
    bool m_busy = false;

    QList<ProjectWorkspace> m_items; // what the box lists now
    QComboBox *m_box;
    QPushButton *m_new;
    Spinner *m_spinner;
    QLabel *m_loadFailure;
    QLabel *m_failureLine;
    QPointer<QDialog> m_alert;
};
