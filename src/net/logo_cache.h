#pragma once

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <optional>

class QNetworkAccessManager;

// The apps' logos, fetched once per logo path for the whole process and kept in memory. A path
// whose answer is not an image is remembered as dead and never asked again; a fetch that got no
// answer at all (no network, time-out) remembers nothing, so a later icon asks again.
class LogoCache : public QObject
{
    Q_OBJECT
public:
    // Made on first use and never released.
    static LogoCache &shared();

    // The logo at `path` (relative to the service, query included), fetched when it is neither
    // held nor dead; nothing when there is none. Never throws. Callers asking for a path already
    // being fetched wait for that fetch.
    QCoro::Task<std::optional<QImage>> image(QString path);
    // The logo when it is already in memory.
    std::optional<QImage> cached(const QString &path) const;
    bool dead(const QString &path) const { return m_dead.contains(path); }

private:
    LogoCache();
    QCoro::Task<> fetch(QString path, QPromise<void> done);

    QNetworkAccessManager *m_network;
    QHash<QString, QImage> m_images;
    QSet<QString> m_dead;
    QHash<QString, QFuture<void>> m_fetching; // ends when the path's one fetch has ended
};
