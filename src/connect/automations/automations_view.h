#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "connect/automations/automation_records.h"
#include "connect/automations/automation_rows.h"
#include "connect/automations/automation_writes.h"
#include "net/act.h"
#include "net/feed.h"

class QVBoxLayout;
class Screen;
class SegmentedPicker;

// The agent's automations: the user's own, the scheduled and one-off jobs, suggestions to turn
// on, the archive of retired schedules and, for the accounts the service shows them to, the
// server's own standing jobs, one tab each. Nothing polls: the main reply is read each time the
// page comes on screen, on refresh and after each write; the archive the first time its tab
// opens and on refresh there. Every showing starts on "Mine".
class AutomationsView : public QWidget
{
    Q_OBJECT
public:
    explicit AutomationsView(QWidget *parent = nullptr);
    ~AutomationsView() override;

    static QString title();

    const QString &tab() const { return m_tab; }
    // What a pick in the tab control does.
    void setTab(const QString &tab);
    // The tags of the segments shown, in order.
    const QStringList &tabs() const { return m_segments; }

    // Reloads the main reply, then, on the Archive tab, the archive.
    QCoro::Task<> refresh();

    // What a delete control does: the confirmation opens for this automation.
    void askToDelete(const AutomationDoomed &doomed);
    const std::optional<AutomationDoomed> &doomed() const { return m_doomed; }
    QDialog *confirmation() const { return m_confirmation; }

    Feed<AutomationsFeed> &feed() { return m_feed; }
    Feed<AutomationsArchive> &archive() { return m_archive; }
    Act &act() { return *m_act; }
    AutomationWrites &writes() { return m_writes; }
    Screen *screen() const { return m_screen; }
    SegmentedPicker *picker() const { return m_picker; }
    // What stands above the rows: a tab's empty, loading or failure state, the System header.
    QWidget *states() const { return m_states; }
    AutomationRows *rows() const { return m_rows; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void renderTabs();
    void renderList();
    void loadArchive();
    void closed(bool confirmed);
    const AutomationsFeed &reply() const;

    Feed<AutomationsFeed> m_feed;
    Feed<AutomationsArchive> m_archive;
    Act *m_act;
    AutomationWrites m_writes;
    AutomationRowHost m_host;
    QString m_tab;
    QStringList m_segments;
    std::optional<AutomationDoomed> m_doomed;
    QPointer<QDialog> m_confirmation;
    bool m_archiveAsked = false;

    Screen *m_screen;
    QVBoxLayout *m_column;
    SegmentedPicker *m_picker = nullptr;
    QWidget *m_states;
    QVBoxLayout *m_statesColumn;
    AutomationRows *m_rows;
};
