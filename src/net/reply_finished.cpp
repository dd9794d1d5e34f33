#include "net/reply_finished.h"

#include <QNetworkReply>
#include <QPointer>

#include <QCoroSignal>

// Awaited on the finished signal alone: the app links no coroutine library for the network beside
// the core one, which every start would load and relocate.
QCoro::Task<> replyFinished(QNetworkReply *reply)
{
    const QPointer<QNetworkReply> live(reply);
    if (live && !live->isFinished())
        co_await qCoro(live.data(), &QNetworkReply::finished);
}
