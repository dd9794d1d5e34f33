#pragma once

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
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
    const auto inFlight = [&held] {
        QList<QPointer<QNetworkReply>> waiting;
        for (QNetworkReply *reply : API::network().findChildren<QNetworkReply *>()) {
            if (!reply->isFinished() && !held.contains(reply->url().path().mid(1)))
                waiting.append(reply);
        }
        return waiting;
    };
    // A reply taken in may send the next request (a refresh after a poll): asked again after each
    // turn until a turn starts with nothing in flight. Each turn waits for the replies in flight
    // as it starts, not for every request there is: a page that keeps asking (a poll or a retry on
    // the tests' fast clock) sends new ones while the old ones land, and once fifty turns have
    // landed what the page had sent before the call certainly has, which is what the caller needs.
    for (int turn = 0; turn < 50; ++turn) {
        const QList<QPointer<QNetworkReply>> waiting = inFlight();
        if (turn > 0 && waiting.isEmpty())
            return true;
        const bool landed = waitUntil([&waiting] {
            return std::all_of(waiting.cbegin(), waiting.cend(),
                [](const QPointer<QNetworkReply> &reply) { return !reply || reply->isFinished(); });
        });
        if (!landed)
            return false; // a reply that never came
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return true;
}
