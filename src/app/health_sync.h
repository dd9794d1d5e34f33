#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <stop_token>

#include "core/health_view.h"

class QWidget;

namespace health {
struct StoreWorkout;
} // namespace health

// The Health link of this device: which account linked the device's health data
// (`qv.health.user`), the workout observer that wakes an upload, the coalescing upload passes and
// the service's summary (`view`). It sits below the features because the shell's foreground work
// and the project app pages use it too. Main thread, for the life of the process.
class HealthSync : public QObject
{
    Q_OBJECT
public:
    static HealthSync &shared();

    const std::optional<HealthView> &view() const { return m_view; }
    bool syncing() const { return m_syncing; }
    const QString &failure() const { return m_failure; }
    bool linked() const { return m_linked; }

    // At launch and on each activation: observes for the linked user, or unlinks when another
    // account is signed in.
    void arm();
    QCoro::Task<> connect();
    // Uploads until no request is left, then reads the summary; a call during a pass asks it
    // for one more.
    QCoro::Task<> sync();
    QCoro::Task<> disconnect(bool forget);
    // Reads the service's summary into `view`; a failure or an absent `health` keeps it.
    QCoro::Task<> refresh();
    // The same read, publishing nothing once `stop` is requested: for work tied to a view.
    QCoro::Task<> refresh(std::stop_token stop);

    // The upload's pieces, for the tests and the benchmark.
    static QJsonObject row(const health::StoreWorkout &workout);
    static QCoro::Task<QJsonArray> dailyTotals(int days);
    static QString anchorKey();
    static QString deviceName();

    // The Health page; a page saying it is not available yet until one is installed.
    using PageMaker = std::function<QWidget *(QWidget *parent)>;
    static void installPage(PageMaker make);
    static QWidget *page(QWidget *parent);
    // The Health panel over a summary of the caller's (shown while this service holds none);
    // `explain` adds the line above Connect. None until one is installed.
    using PanelMaker
        = std::function<QWidget *(std::optional<HealthView> seed, bool explain, QWidget *parent)>;
    static void installPanel(PanelMaker make);
    static bool hasPanel();
    static QWidget *panel(std::optional<HealthView> seed, bool explain, QWidget *parent);

    static constexpr const char *userKey = "qv.health.user";
    static constexpr const char *anchorPrefix = "qv.health.anchor.";
    static constexpr int pageLimit = 500;

Q_SIGNALS:
    void changed();

private:
    HealthSync();
    QCoro::Task<> syncOnce();
    void unlinkLocally();
    void startObserving();
    // False (and unlinked) when another non-empty account than the linked one is signed in.
    bool sameAccount();
    void setFailure(const QString &failure);

    std::optional<HealthView> m_view;
    QString m_failure;
    bool m_syncing = false;
    bool m_again = false;
    bool m_linked = false;
    bool m_observing = false;
};
