#pragma once

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <cstdio>

#include "net/api.h"
#include "net/page_reads.h"
#include "support/run_task.h"

namespace none_in_flight {

// Waits until every request the service client has sent has had its reply, and what waited on
// each reply has run: the client's network keeps a reply under it until the reply is done, and
// its waiters hear of it at the next turn of the event loop. With `pageReads`, a page read counts
// from its start to its return: it sends its request only after looking up the device's copy off
// the main thread, and decodes the reply there too.
// Replies to `held` paths (as the stand-in names them: no leading slash, no query), which a test
// holds on purpose, are not waited for.
inline bool settled(const QStringList &held, bool pageReads)
{
    const auto inFlight = [&held] {
        QList<QPointer<QNetworkReply>> waiting;
        for (QNetworkReply *reply : API::network().findChildren<QNetworkReply *>()) {
            if (!reply->isFinished() && !held.contains(reply->url().path().mid(1)))
                waiting.append(reply);
        }
        return waiting;
    };
    const auto readsUnderWay = [&held, pageReads] {
        QList<PageReads::Id> reading;
        if (!pageReads)
            return reading;
        const QHash<PageReads::Id, QString> &reads = PageReads::underWay();
        for (auto read = reads.cbegin(); read != reads.cend(); ++read) {
            if (!held.contains(read.value()))
                reading.append(read.key());
        }
        return reading;
    };
    // A reply taken in may send the next request (a refresh after a poll): asked again after each
    // turn until a turn starts with nothing in flight. Each turn waits for the replies in flight
    // as it starts, not for every request there is: a page that keeps asking (a poll or a retry on
    // the tests' fast clock) sends new ones while the old ones land, and once fifty turns have
    // landed what the page had sent before the call certainly has, which is what the caller needs.
    for (int turn = 0; turn < 50; ++turn) {
        const QList<QPointer<QNetworkReply>> waiting = inFlight();
        const QList<PageReads::Id> reading = readsUnderWay();
        if (turn > 0 && waiting.isEmpty() && reading.isEmpty())
            return true;
        const bool landed = waitUntil([&waiting, &reading] {
            const auto done
                = [](const QPointer<QNetworkReply> &reply) { return !reply || reply->isFinished(); };
            const auto ended = [](PageReads::Id id) { return !PageReads::underWay().contains(id); };
            return std::all_of(waiting.cbegin(), waiting.cend(), done)
                && std::all_of(reading.cbegin(), reading.cend(), ended);
        });
        if (!landed) { // a reply that never came: which, so a failure says where to look
            QStringList still;
            for (const QPointer<QNetworkReply> &reply : waiting) {
                if (reply && !reply->isFinished())
                    still.append(reply->url().toString());
            }
            for (PageReads::Id id : reading) {
                if (PageReads::underWay().contains(id))
                    still.append(QStringLiteral("page read of ") + PageReads::underWay().value(id));
            }
            std::fprintf(stderr, "still in flight: %s\n", qPrintable(still.join(QStringLiteral(", "))));
            return false;
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return true;
}

} // namespace none_in_flight

// For a check that nothing came of the requests a page had sent: it comes after this, not after a
// quiet spell of some length. A page read that has not sent its request yet is not waited for.
// The bad-reply table keeps to this wait for now: with the stricter one below, its 5 MB rows also
// measure the reply's landing, which several pages cannot yet take without a long stall.
inline bool noneInFlight(const QStringList &held = {})
{
    return none_in_flight::settled(held, false);
}

// The same, and every page read under way has returned, so a load that a page began before the
// check has sent its request and been answered, or has ended.
inline bool noneUnderWay(const QStringList &held = {})
{
    return none_in_flight::settled(held, true);
}
