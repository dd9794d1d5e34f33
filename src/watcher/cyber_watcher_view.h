#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>
#include <stop_token>

#include "net/act.h"
#include "net/feed.h"
#include "watcher/actions/cyber_page.h"
#include "watcher/actions/cyber_command.h"
#include "watcher/records/cyber_phrases.h"
#include "watcher/records/cyber_records.h"

class CyberAutonomyWorld;
class CyberCommandSheet;
class CyberConnectCard;
class CyberGuardWorld;
class CyberMachineCard;
class CyberMachineList;
class CyberServerWorld;
class CyberThreatsWorld;
class CyberTowerWorld;
class CyberWorldHeader;
class CyberSkyView;
class CyberWatcherView;
class QLabel;
class QMessageBox;
class QScrollArea;
class QVBoxLayout;

namespace cyber_watcher_view {
// One write of the page: the note is emptied as it starts and takes the refusal when it fails, a
// success may put its words in the done line, and the feed reloads after every outcome, so that
// the Act key stays busy until the reload has returned. Without a path nothing is sent.
QCoro::Task<> write(QPointer<CyberWatcherView> view, std::optional<QString> path, QJsonObject body,
    std::optional<QString> started);
// The command sheet's success: the note emptied, the done line showing `text`, then a reload.
QCoro::Task<> commanded(QPointer<CyberWatcherView> view, QString text);
} // namespace cyber_watcher_view

// The security watcher's page: one dark scrolling page of sections over a sky that follows the
// section being read. It loads the watcher feed when it comes on screen, polls it every 10 s and,
// while a machine works or ideas are being made, every 3 s too; both stop when it leaves.
class CyberWatcherView : public CyberPage
{
    Q_OBJECT
public:
    explicit CyberWatcherView(QWidget *parent = nullptr);
    ~CyberWatcherView() override;

    // The page's title, the same in every language.
    static QString title();

    // The sections a feed value shows, in page order; only the tower without a value.
    static QList<CyberWorld> worlds(const CyberFeed *feed);

    // Which section's sky shows and how far it has turned into the next one's.
    struct Blend
    {
        CyberWorld from = CyberWorld::Tower;
        CyberWorld to = CyberWorld::Tower;
        double t = 0;

        bool operator==(const Blend &) const = default;
    };
    static Blend blend(const QList<CyberWorld> &worlds, const QMap<QString, double> &tops, double viewport);

    // The confirmation's text: the machine's name (or id), the risk and the command, which
    // reads left to right inside any language.
    static QString confirmText(const Pending &pending);
    static QString confirmButton(const Pending &pending);
    // Whether the feed still offers the fix the user was asked about, with the same command: the
    // request names only the finding, and the feed may have moved on while the question stood.
    static bool stillOffered(const CyberFeed *feed, const Pending &pending);

    Feed<CyberFeed> &feed() override { return m_feed; }
    Act &act() override { return m_act; }
    const QString &note() const { return m_note; }
    void setNote(const QString &note) override;
    const QString &done() const { return m_done; }
    void setDone(const QString &done);
    const std::optional<Pending> &confirm() const { return m_confirm; }
    void setConfirm(std::optional<Pending> pending) override;
    const std::optional<CyberCommand> &command() const { return m_command; }
    void setCommand(std::optional<CyberCommand> command) override;
    CyberCommandSheet *commandSheet() const;
    bool adding() const { return m_adding; }
    void setAdding(bool adding) override;
    QDialog *enrolmentSheet() const { return m_enrolment; }
    // The machine that needs the user most in the current feed value, if any.
    std::optional<CyberMachine> neediest() const;
    void newRule() override;
    QSet<QString> &openedEvidence() override { return m_openedEvidence; }
    const QMap<QString, double> &tops() const { return m_tops; }
    double viewport() const { return m_viewport; }
    Blend sky() const;
    // The machine cards that exist now (those in or near view), in feed order.
    QList<CyberMachineCard *> cards() const;
    // The machines world's list, while the page has the world.
    CyberMachineList *machineList() const { return m_machineList; }
    CyberTowerWorld *tower() const { return m_tower; }
    CyberThreatsWorld *threatsWorld() const { return m_threats; }
    CyberGuardWorld *guardWorld() const { return m_guard; }
    CyberAutonomyWorld *autonomyWorld() const { return m_autonomy; }
    CyberConnectCard *connectCard() const { return m_connect; }

    void watch(const CyberMachine &machine, bool on) override;
    void check(const CyberMachine &machine) override;
    void fix(const CyberMachine &machine, const CyberFinding &finding) override;
    void treat(const CyberFinding &finding, const CyberOption &option, const CyberMachine &machine) override;

Q_SIGNALS:
    // The section tops or the visible height moved: the sky's inputs changed.
    void skyMoved();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void confirmFix(const Pending &asked);
    void start();
    void stop();
    QCoro::Task<> openFromShelf(std::stop_token stop);
    // Joins a user who has not added the Watcher yet, and opens the enrolment sheet by itself
    // when there is still no machine after that.
    QCoro::Task<> join(std::stop_token stop);
    void render();
    void showLines();
    void measure();
    QWidget *section(CyberWorld world);

    Feed<CyberFeed> m_feed;
    Act m_act;
    QString m_note;
    QString m_done;
    std::optional<Pending> m_confirm;
    std::optional<CyberCommand> m_command;
    bool m_adding = false;
    QSet<QString> m_openedEvidence;
    QMap<QString, double> m_tops;
    double m_viewport = 800;
    std::stop_source m_stop;
    bool m_started = false;

    CyberSkyView *m_sky;
    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    QWidget *m_noteLine;
    QLabel *m_noteText;
    QWidget *m_doneLine;
    QLabel *m_doneText;
    QWidget *m_loading;
    QWidget *m_failure;
    QWidget *m_sections;
    QVBoxLayout *m_sectionColumn;
    QList<CyberWorld> m_shown;
    QMap<CyberWorld, QWidget *> m_worlds;
    CyberServerWorld *m_server = nullptr;
    CyberWorldHeader *m_machinesHeader = nullptr;
    CyberMachineList *m_machineList = nullptr;
    CyberTowerWorld *m_tower = nullptr;
    CyberThreatsWorld *m_threats = nullptr;
    CyberGuardWorld *m_guard = nullptr;
    CyberAutonomyWorld *m_autonomy = nullptr;
    CyberConnectCard *m_connect = nullptr;
    QPointer<QDialog> m_enrolment;
    QPointer<QMessageBox> m_confirmBox;
    QPointer<CyberCommandSheet> m_commandSheet;
};
