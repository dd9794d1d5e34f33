#include "net/reply_finished.h"

#include <QNetworkReply>
#include <QPointer>

#include <QCoroSignal>

// Awaited on the finished signal alone, so the app needs no coroutine library for the network
// beside the core one: that one more library was loaded and relocated at every start.
QCoro::Task<> replyFinished(QNetworkReply *reply)
{
    const QPointer<QNetworkReply> live(reply);
    if (live && !live->isFinished())
        co_await qCoro(live.data(), &QNetworkReply::finished);
}
