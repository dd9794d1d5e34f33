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
// the reply, so that its owner can abort it; `owner` tells whether anyone still wants the picture.
QCoro::Task<Fetched> fetch(
    QUrl url, QSize area, QPointer<QObject> owner, std::function<void(QNetworkReply *)> started = {});

} // namespace PictureFetch
