#pragma once

#include <QFuture>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/newest_stamp.h"
#include "net/api.h"

class QNetworkReply;

// Makes a chat request arrive through a lost network, a sleeping laptop or an edge proxy that
// answers with its own error page. The body is written once to disk; courier copies of the
// request are booked to start at growing delays, and a direct copy goes out at once and again
// while the app is in front and nothing moves. The first usable answer of any copy wins: it is
// kept on disk as a receipt (so that performing the same id after a restart answers without
// sending), every other courier is cancelled and every caller waiting for the transfer is
// resumed with it. The caller removes the transfer's files once it has used the answer.
//
// Main thread only, except that the waiting, nudged and registration bookkeeping sits behind a
// lock (never held while callers are resumed, files are touched or the meter is called).
class ChatBackgroundTransfer final : public QObject
{
    Q_OBJECT
public:
    // The transfer's folder or its body could not be written; nothing was booked.
    class WriteFailed : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    enum class State { Suspended, Running, Done, Cancelled };
    // A courier copy as booked: its start delay in seconds and where it stands.
    struct Booked
    {
        double delay = 0;
        State state = State::Suspended;
        bool operator==(const Booked &) const = default;
    };

    // Courier start delays in seconds; a body larger than heavyBody gets fewer and later ones,
    // so that it first travels through the direct copy alone.
    static constexpr std::array<double, 11> spares {0, 60, 180, 420, 660, 900, 1200, 1500, 1800, 2700, 3600};
    static constexpr std::array<double, 4> heavySpares {300, 900, 1800, 3600};
    static constexpr qint64 heavyBody = 8 * 1024 * 1024;

    static ChatBackgroundTransfer &shared();
    // Names the transfer's folder, its couriers and its upload meter readings.
    static QString key(const QString &id);

    // Sends the request as the transfer `id` and answers the first usable answer of any copy,
    // or the stored answer of an earlier run. Never answers an edge proxy's page. Throws
    // WriteFailed when nothing could be booked, API::TransportError when a courier failed.
    QCoro::Task<API::Reply> perform(API::Outgoing request, QString id);
    // Forgets the id's receipt, so that the next perform sends again.
    void discard(const QString &id);
    // The caller has used the answer: the transfer's files, couriers and readings go.
    void acknowledged(const QString &id);
    // The watchers of these transfers stop waiting and try a direct copy now.
    void nudge(const QStringList &ids);
    // The same for every transfer someone waits for (the network came back).
    void nudgeWaiting();
    bool hasWaiters(const QString &key) const;

    // A start-up re-drive: `done` is called once, from the event loop, when every one of
    // `scopes` has completed its registration. Replaces a re-drive still open.
    void expectRegistrations(QSet<QString> scopes, std::function<void()> done);
    void completeRegistration(std::optional<QString> scope);
    // Completes the scope when any courier is still scheduled or running.
    void confirmRegisteredTransfer(const QString &scope);

    // Tests: what is booked for a key, the direct copies in flight, the application state.
    QList<Booked> couriers(const QString &key) const;
    int directCopies(const QString &key) const;
    void setActiveForTesting(std::optional<bool> active);
    // Tests: cancels every copy, resumes every waiter with a cancellation, forgets the rest.
    void resetForTesting();

private:
    struct Waiter;
    struct Courier;

    ChatBackgroundTransfer() = default;

    static QString folderOf(const QString &key);
    QString folder(const QString &key) const;
    std::optional<API::Reply> stored(const QString &folder) const;
    void keep(const API::Reply &answer, const QUrl &url, const QString &key) const;

    QCoro::Task<> book(API::Outgoing request, QString key, QString folder);
    void bookCouriers(const API::Outgoing &request, const QString &key, const QString &file);
    QCoro::Task<> rebook(API::Outgoing request, QString key, QString folder);
    QCoro::Task<> watch(API::Outgoing request, QString key, NewestStamp::Ticket ticket);
    QCoro::Task<> directCopy(API::Outgoing request, QString key);
    QCoro::Task<std::optional<API::Reply>> direct(API::Outgoing request, QString key);

    void followDirect(QNetworkReply *reply, const QString &key);
    void start(const std::shared_ptr<Courier> &courier);
    void progressed(const std::shared_ptr<Courier> &courier, qint64 sent, qint64 total);
    void completed(const std::shared_ptr<Courier> &courier);
    void cancel(Courier &courier);
    void cancelCouriers(const QString &key, const Courier *except);
    bool anyLive(const QString &key, const Courier *except) const;

    // Takes the key's waiters and resumes each with the answer or the error, exactly once.
    void settle(const QString &key, std::optional<API::Reply> answer, std::exception_ptr error);
    bool active() const;

    mutable QMutex m_lock;
    QHash<QString, QList<std::shared_ptr<Waiter>>> m_waiters;
    QSet<QString> m_nudged;
    QHash<QString, double> m_directMoved; // app-clock time of the direct copy's last progress
    std::function<void()> m_registration;
    QSet<QString> m_registrationScopes;

    QHash<QString, QList<std::shared_ptr<Courier>>> m_couriers;
    QHash<QString, QFuture<bool>> m_booking; // body writes under way
    QHash<QString, QList<QPointer<QNetworkReply>>> m_directs;
    // The ticket of the one watcher a key may have; a watcher whose ticket is no longer its key's
    // has been replaced and ends. Tickets come from one stamp, so no two watchers share one.
    QHash<QString, NewestStamp::Ticket> m_watchers;
    NewestStamp m_watcherTickets;
    NewestStamp m_generation; // dropped by resetForTesting: older work touches nothing
    std::optional<bool> m_activeOverride;
};
