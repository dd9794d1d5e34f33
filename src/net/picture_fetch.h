#pragma once

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QUrl>

#include <QCoroTask>

#include <functional>

class QNetworkReply;

// Pictures from hosts that are not the service (video stills, task photos): fetched through a
// network manager of their own that neither sends nor keeps cookies, so the session never leaves
// for another host; at most a few megabytes and a few tens of seconds per picture; decoded off the
// main thread at the size they are shown, so a huge picture is never held at full size.
namespace PictureFetch {

// How a load ended: with a picture (null when the host gave none that decodes), or cancelled
// (the owner is gone, or the reply was aborted by its owner), to be tried again later.
struct Fetched
{
    bool cancelled = false;
    QImage image;
};

// The picture at `url` scaled to fill `area` and cut to it around its centre. `started` is told
// the reply, so that its owner can stop() it; `owner` tells whether anyone still wants the picture.
QCoro::Task<Fetched> fetch(
    QUrl url, QSize area, QPointer<QObject> owner, std::function<void(QNetworkReply *)> started = {});

// Stops a fetch whose picture nobody waits for any more, failing its reply at most once: only a
// reply the host has begun to answer is aborted. Until then the connection's own failure (a host
// that is not found, a refused connection) may already be on its way, and an abort on top of it
// fails the reply twice; such a reply ends by itself within the fetch's time-out instead, and the
// owner drops its outcome.
void stop(QNetworkReply *reply);

} // namespace PictureFetch
