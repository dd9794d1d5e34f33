#pragma once

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringList>

#include <algorithm>

#include "net/api.h"
#include "support/run_task.h"

// Waits until every request the service client has sent has had its reply, and what waited on
// each reply has run: the client's network keeps a reply under it until the reply is done, and
// its waiters hear of it at the next turn of the event loop. For a check that nothing came of the
// requests a page had sent: it comes after this, not after a quiet spell of some length.
// Replies to `held` paths (as the stand-in names them: no leading slash, no query), which a test
// holds on purpose, are not waited for.
inline bool noneInFlight(const QStringList &held = {})
{
    const auto ended = [&held] {
        const QList<QNetworkReply *> replies = API::network().findChildren<QNetworkReply *>();
        return std::all_of(replies.cbegin(), replies.cend(), [&held](const QNetworkReply *reply) {
            return reply->isFinished() || held.contains(reply->url().path().mid(1));
        });
    };
    // A reply taken in may send the next request (a refresh after a poll): asked again after each
    // turn until a turn sends nothing.
    for (int turn = 0; turn < 50; ++turn) {
        if (!waitUntil(ended))
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (ended())
            return true;
    }
    return false;
}
