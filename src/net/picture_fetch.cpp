#include "net/picture_fetch.h"

#include <QBuffer>
#include <QFuture>
#include <QImageReader>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRect>
#include <QTimer>
#include <QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>
#include <memory>

#include "core/clock.h"
#include "net/delete_later.h"
#include "net/reply_finished.h"
#include "net/shared_network.h"

namespace PictureFetch {

namespace {

Q_LOGGING_CATEGORY(lcPicture, "qv.chat.picture")

// A still or a photo is a picture of a few tens of kilobytes; anything this large is not one, and
// reading on would only fill memory.
constexpr qint64 sizeLimit = 4 * 1024 * 1024;
constexpr double timeout = 20.0; // app seconds, for the whole transfer

// The picture hosts are not our service: the session cookie and everything else the service's own
// manager carries must never reach them, so pictures go through a manager of their own that
// neither sends nor keeps cookies. One for every picture, so connections to a host are shared.
QNetworkAccessManager &network()
{
    static auto *const shared = new SharedNetwork;
    return shared->get();
}

// Off the main thread: the picture scaled to fill the area and cut to it around its centre, asked
// of the decoder at that size so that a large picture is never held at full size. A picture whose
// full size would pass the reader's allocation limit is refused before anything is allocated.
QImage decode(QByteArray bytes, QSize area)
{
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty())
        return {};
    const QSize scaled = full.scaled(area, Qt::KeepAspectRatioByExpanding).expandedTo(area);
    reader.setScaledSize(scaled);
    reader.setScaledClipRect(
        QRect(QPoint((scaled.width() - area.width()) / 2, (scaled.height() - area.height()) / 2), area));
    QImage image = reader.read();
    if (image.isNull())
        qCDebug(lcPicture) << "picture does not decode:" << reader.errorString();
    return image;
}

// Logged from a plain function: a logging macro leaves a value of Qt's own anonymous type in a
// coroutine frame, which g++ warns of once a unity batch includes this file.
void logNotLoaded(bool tooLarge, bool timedOut, QNetworkReply::NetworkError error)
{
    qCDebug(lcPicture) << "picture not loaded:"
                       << (tooLarge          ? "too large"
                                  : timedOut ? "timed out"
                                             : "failed")
                       << int(error);
}

} // namespace

QCoro::Task<Fetched> fetch(
    QUrl url, QSize area, QPointer<QObject> owner, std::function<void(QNetworkReply *)> started)
{
    if (!owner)
        co_return Fetched {true, {}};
    if (url.isEmpty() || area.isEmpty())
        co_return Fetched {};
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    // Declared before the reply: the reply's connections use them until it is gone.
    bool timedOut = false;
    bool tooLarge = false;
    QTimer total;
    total.setSingleShot(true);
    total.setInterval(int(std::clamp(timeout * 1000 * Clock::shared().deadlineScale(), 1.0, 2e9)));

    std::unique_ptr<QNetworkReply, DeleteLater> reply(network().get(request));
    QNetworkReply *live = reply.get();
    if (started)
        started(live);
    QObject::connect(&total, &QTimer::timeout, live, [&timedOut, live] {
        timedOut = true;
        live->abort();
    });
    // An announced length over the limit stops the load before its body; a body that grows past
    // it (no length, or a false one) stops as soon as it does.
    const QMetaObject::Connection announced
        = QObject::connect(live, &QNetworkReply::metaDataChanged, live, [&tooLarge, live] {
              const QVariant length = live->header(QNetworkRequest::ContentLengthHeader);
              if (length.isValid() && length.toLongLong() > sizeLimit) {
                  tooLarge = true;
                  live->abort();
              }
          });
    const QMetaObject::Connection arriving = QObject::connect(
        live, &QNetworkReply::downloadProgress, live, [&tooLarge, live](qint64 received, qint64) {
            if (received > sizeLimit && !tooLarge) {
                tooLarge = true;
                live->abort();
            }
        });
    total.start();
    co_await replyFinished(live);
    total.stop();
    // The reply outlives this frame by a turn of the event loop; its watchers hold references into it.
    QObject::disconnect(announced);
    QObject::disconnect(arriving);

    const QNetworkReply::NetworkError error = live->error();
    if (error == QNetworkReply::OperationCanceledError && !timedOut && !tooLarge)
        co_return Fetched {true, {}}; // its owner aborted it: the picture is no longer on screen
    if (error != QNetworkReply::NoError || tooLarge) {
        logNotLoaded(tooLarge, timedOut, error);
        co_return Fetched {};
    }
    QByteArray bytes = live->read(sizeLimit + 1);
    if (bytes.size() > sizeLimit)
        co_return Fetched {};
    reply.reset();

    QFuture<QImage> decoding = QtConcurrent::run(&decode, std::move(bytes), area);
    QImage image = co_await decoding;
    if (!owner)
        co_return Fetched {true, {}};
    co_return Fetched {false, std::move(image)};
}

void stop(QNetworkReply *reply)
{
    if (!reply || reply->isFinished() || reply->error() != QNetworkReply::NoError)
        return;
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        reply->abort();
}

} // namespace PictureFetch
