#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <algorithm>
#include <utility>

#include "bench/bench_service.h"
#include "feature_list.h"
#include "net/api.h"
#include "net/page_reads.h"
#include "tests/support/thread_clock.h"

// What the benchmarks that open the app's pages on the demo stand-in and leave them alone share:
// the main thread's processor time (threadCpuMs) and its longest turn of the event loop in that
// time (LongestStall), whether a page still waits on the service, and the demo's own replies.

// Whether the service client still waits on a reply or a page read is still under way.
inline bool serviceInFlight()
{
    if (!PageReads::underWay().isEmpty())
        return true;
    const auto replies = API::network().findChildren<QNetworkReply *>();
    return std::any_of(
        replies.begin(), replies.end(), [](QNetworkReply *reply) { return !reply->isFinished(); });
}

// What the service answers a GET of `path` with, empty when it has not answered in ten seconds.
inline QByteArray demoReply(const QString &path)
{
    QByteArray body;
    bool done = false;
    QObject anchor;
    QCoro::connect(API::fetch(path), &anchor, [&](QByteArray bytes) {
        body = std::move(bytes);
        done = true;
    });
    waitFor([&] { return done; }, 10000);
    return body;
}

// The app's features installed, once for the whole run.
inline void installFeaturesOnce()
{
    static const bool installed = [] {
        installFeatures();
        return true;
    }();
    (void)installed;
}
