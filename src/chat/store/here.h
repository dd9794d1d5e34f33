#pragma once

#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

#include "platform/location.h"

// Decides whether a message asks about the user's surroundings and, when it does, gives the
// place to send along with it: a position, the refusal marker, or nothing. Main thread only.
class Here final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool denied READ denied NOTIFY changed)
public:
    static Here &shared();

    static bool asksAboutPlace(const QString &text);

    // {"lat", "lon", "accuracy_m"}, or {"denied": true} when access is refused; nothing when
    // the text asks about no place or no position came in time. Never throws.
    QCoro::Task<std::optional<QJsonObject>> geo(QString text);

    // Location access is known to be refused.
    bool denied() const { return m_denied; }

    // At a chat's opening: learns a refusal early, so the first place question answers at once.
    void checkAuthorization();

    // Tests: forgets the position and the refusal, lets every waiting question go without a
    // position, and listens to the shared source as it is now.
    void resetForTesting();

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void locationsUpdated(QList<LocationSource::Fix> fixes);
    void locationFailed(bool refused);
    void authorizationChanged();

private:
    struct Waiter;
    using Next = std::optional<LocationSource::Fix>;

    Here();
    LocationSource &source();
    QFuture<Next> nextFix();
    static QCoro::Task<> endAtLimit(std::shared_ptr<Waiter> waiter);
    void settle(Next fix);
    static QJsonObject snapshot(const LocationSource::Fix &fix);
    void setDenied(bool denied);

    QPointer<LocationSource> m_source;
    std::optional<LocationSource::Fix> m_fix;
    std::vector<std::shared_ptr<Waiter>> m_waiting;
    bool m_denied = false;
};
