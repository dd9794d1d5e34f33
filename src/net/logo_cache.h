#pragma once

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

#include "net/shared_network.h"

// The apps' logos, fetched once per logo address for the whole process and kept in memory. An
// address whose answer is not an image is remembered as dead and never asked again; a fetch that
// got no answer at all (no network, time-out) remembers nothing, so a later icon asks again. The
// address is the service's base with the path: after a switch of service a path is asked of the
// new one, and never waits on a fetch from the old one that may hang until its time-out.
class LogoCache : public QObject
{
    Q_OBJECT
public:
    // Made on first use and never released.
    static LogoCache &shared();

    // The logo at `path` (relative to the service, query included), fetched when it is neither
    // held nor dead; nothing when there is none. Never throws. Callers asking for an address
    // already being fetched wait for that fetch.
    QCoro::Task<std::optional<QImage>> image(QString path);
    // The logo when it is already in memory.
    std::optional<QImage> cached(const QString &path) const;
    bool dead(const QString &path) const { return m_dead.contains(address(path)); }

private:
    LogoCache();
    static QString address(const QString &path);
    QCoro::Task<> fetch(QUrl url, QString address, QPromise<void> done);

    SharedNetwork m_network; // a manager of its own, ended with the application
    // All three by address (see address()).
    QHash<QString, QImage> m_images;
    QSet<QString> m_dead;
    QHash<QString, QFuture<void>> m_fetching; // ends when the address's one fetch has ended
};
