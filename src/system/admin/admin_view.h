#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "core/newest_stamp.h"
#include "net/feed.h"
#include "system/admin/admin_records.h"

class Card;
class QLabel;
class QVBoxLayout;
class LazyRows;
class Screen;
class Tone;
class WorkspacesSection;

// The owner's console: plan usage, workspaces, the landing-page figures, the seats and the
// connections. It only reads. Its three loaders never poll: the pages change when the console
// is shown and when the owner refreshes. The frame follows the overview alone, so a failed
// overview hides every section until an overview load succeeds again.
class AdminView : public QWidget
{
    Q_OBJECT
public:
    using Overview = AdminOverview;

    explicit AdminView(QWidget *parent = nullptr);
    ~AdminView() override;

    static QString title();
    // A seat's two figures, each saying what it is: "Account scope: u_noa", "312 runs".
    static QString seatScope(const QString &scope);
    static QString seatRuns(qint64 runs);
    // The value-over-label figure of the console's rows of figures.
    static QWidget *figure(const QString &value, const QString &label, const Tone &tone);

    // Never throws; any failure leaves the metrics empty.
    QCoro::Task<> loadMetrics();
    // Pull to refresh: overview, usage, metrics and workspaces, one after the other.
    QCoro::Task<> refresh();

    const Feed<Overview> &feed() const { return m_feed; }
    const Feed<WorkspacesFeed> &spaces() const { return m_spaces; }
    const Feed<PlanUsageFeed> &usage() const { return m_usage; }
    const QJsonObject &metrics() const { return m_metrics; }
    bool openCalls() const { return m_openCalls; }
    const std::optional<QString> &openMember() const { return m_openMember; }
    Screen *screen() const { return m_screen; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QCoro::Task<> overviewThenRest(quint64 showing);
    QCoro::Task<> usageTask(quint64 showing);
    void render();
    QWidget *seatRow(const Overview::Seat &seat);
    QWidget *connectionRow(const Connection &connection);
    void renderLanding();
    void pushCalls();
    void pushMember(const QString &scope, const QString &name);

    Feed<Overview> m_feed;
    Feed<WorkspacesFeed> m_spaces;
    Feed<PlanUsageFeed> m_usage;
    QJsonObject m_metrics;
    NewestStamp m_metricsLoads;
    bool m_openCalls;
    bool m_callsPushed = false;
    bool m_memberPushed = false;
    std::optional<QString> m_openMember;
    // Each showing's tasks stop at their next step once the page has gone.
    quint64 m_showing = 0;

    Screen *m_screen;
    WorkspacesSection *m_section = nullptr;
    QWidget *m_landingSlot = nullptr;
    QVBoxLayout *m_landingColumn = nullptr;
    LazyRows *m_seats = nullptr;
    QLabel *m_connectionsHeading = nullptr;
    Card *m_connections = nullptr;
    LazyRows *m_connectionRows = nullptr;
};
