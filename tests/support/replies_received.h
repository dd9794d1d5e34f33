#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QString>

#include <functional>

#include "core/clock.h"
#include "support/clock_watch.h"
#include "net/api.h"
#include "support/run_task.h"

// The replies the service client has been handed, by path, each counted once what waited on it
// has run: the client's network tells of a reply before the reply's own waiters hear of it, so
// the count moves at the next turn of the event loop. A test that checks nothing came of a reply
// waits for the reply here first. Only replies from the service the client speaks to now count:
// one an earlier test left in flight to its own stand-in may end in the middle of this test.
class RepliesReceived
{
public:
    RepliesReceived()
    {
        QObject::connect(
            &API::network(), &QNetworkAccessManager::finished, &m_context, [this](QNetworkReply *reply) {
                const QUrl asked = reply->url();
                const QUrl service = API::base();
                if (asked.host() != service.host() || asked.port() != service.port())
                    return;
                const QString path = asked.path().mid(1);
                QMetaObject::invokeMethod(
                    &m_context,
                    [this, path, round = m_round] {
                        if (round == m_round)
                            ++m_counts[path];
                    },
                    Qt::QueuedConnection);
            });
    }
    RepliesReceived(const RepliesReceived &) = delete;
    RepliesReceived &operator=(const RepliesReceived &) = delete;

    int count(const QString &path) const { return m_counts.value(path); }
    // Starts the counts again from nought; a reply the client had before this is not counted even
    // when it is handed on after.
    void clear()
    {
        ++m_round;
        m_counts.clear();
    }
    // Waits until `path` has had at least `replies` replies handed on and their waiters have run.
    bool waitFor(const QString &path, int replies = 1) const
    {
        return waitUntil([&] { return count(path) >= replies; });
    }

private:
    QObject m_context;
    QHash<QString, int> m_counts;
    int m_round = 0;
};
