#include "video_card.h"

#include <QBuffer>
#include <QFuture>
#include <QImageReader>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroNetworkReply>

#include <algorithm>
#include <memory>

#include "core/clock.h"
#include "core/lang.h"
#include "core/markup.h"
#include "core/open_address.h"

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcVideo, "qv.chat.video")

// A thumbnail is a picture of a few tens of kilobytes; anything this large is not one, and
// reading on would only fill memory.
constexpr qint64 thumbnailLimit = 4 * 1024 * 1024;
constexpr double thumbnailTimeout = 20.0; // app seconds, for the whole transfer
// Twice the media area, so the picture stays sharp on a high-density screen.
constexpr QSize thumbnailArea(2 * VideoCard::width, 2 * VideoCard::mediaHeight);

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// The picture host is not our service: the session cookie and everything else the service's own
// manager carries must never reach it, so thumbnails go through a manager of their own that
// neither sends nor keeps cookies. One for every card, so connections to the host are shared.
QNetworkAccessManager &thumbnailNetwork()
{
    static QNetworkAccessManager *manager = new QNetworkAccessManager;
    return *manager;
}

// Off the main thread: the picture scaled to fill the area and cut to it around its centre, asked
// of the decoder at that size so that a large picture is never held at full size.
QImage decodeThumbnail(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty())
        return {};
    const QSize scaled = full.scaled(thumbnailArea, Qt::KeepAspectRatioByExpanding).expandedTo(thumbnailArea);
    reader.setScaledSize(scaled);
    reader.setScaledClipRect(QRect(
        QPoint((scaled.width() - thumbnailArea.width()) / 2, (scaled.height() - thumbnailArea.height()) / 2),
        thumbnailArea));
    QImage image = reader.read();
    if (image.isNull())
        qCDebug(lcVideo) << "thumbnail does not decode:" << reader.errorString();
    return image;
}

// How a thumbnail load ended: with a picture (null when the host gave none that decodes), or
// cancelled, which leaves it to be tried again when the card is next on screen.
struct Fetched
{
    bool cancelled = false;
    QImage image;
};

// `started` is told the reply, so that the card can abort it; `card` tells whether the card
// still lives when the decoding is done.
QCoro::Task<Fetched> fetchThumbnail(
    QUrl url, QPointer<QObject> card, std::function<void(QNetworkReply *)> started)
{
    if (url.isEmpty() || !card)
        co_return Fetched {};
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    // Declared before the reply: the reply's connections use them until it is gone.
    bool timedOut = false;
    bool tooLarge = false;
    QTimer total;
    total.setSingleShot(true);
    total.setInterval(int(std::clamp(thumbnailTimeout * 1000 * Clock::shared().scale(), 1.0, 2e9)));

    std::unique_ptr<QNetworkReply, DeleteLater> reply(thumbnailNetwork().get(request));
    QNetworkReply *live = reply.get();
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
              if (length.isValid() && length.toLongLong() > thumbnailLimit) {
                  tooLarge = true;
                  live->abort();
              }
          });
    const QMetaObject::Connection arriving = QObject::connect(
        live, &QNetworkReply::downloadProgress, live, [&tooLarge, live](qint64 received, qint64) {
            if (received > thumbnailLimit && !tooLarge) {
                tooLarge = true;
                live->abort();
            }
        });
    total.start();
    co_await qCoro(live).waitForFinished();
    total.stop();
    // The reply outlives this frame by a turn of the event loop; its watchers hold references into it.
    QObject::disconnect(announced);
    QObject::disconnect(arriving);

    const QNetworkReply::NetworkError error = live->error();
    if (error == QNetworkReply::OperationCanceledError && !timedOut && !tooLarge)
        co_return Fetched {true, {}}; // the card left the screen, or is gone
    if (error != QNetworkReply::NoError || tooLarge) {
        qCDebug(lcVideo) << "thumbnail not loaded:"
                         << (tooLarge          ? "too large"
                                    : timedOut ? "timed out"
                                               : "failed")
                         << int(error);
        co_return Fetched {};
    }
    QByteArray bytes = live->read(thumbnailLimit + 1);
    if (bytes.size() > thumbnailLimit)
        co_return Fetched {};
    reply.reset();

    QFuture<QImage> decoding = QtConcurrent::run(&decodeThumbnail, std::move(bytes));
    QImage image = co_await decoding;
    if (!card)
        co_return Fetched {true, {}};
    co_return Fetched {false, std::move(image)};
}

} // namespace

VideoCard::VideoCard(QString videoID, ChatScope scope, QObject *parent)
    : QObject(parent)
    , m_videoID(std::move(videoID))
    , m_scope(std::move(scope))
{ }

VideoCard::~VideoCard()
{
    // A load cut short here resumes at once; the stale tickets keep it from touching this card.
    disappear();
}

QString VideoCard::title() const
{
    if (m_preview)
        return m_preview->title;
    return L::t(u"סרטון YouTube"_s, u"YouTube video"_s, u"Видео YouTube"_s);
}

bool VideoCard::titleRtl() const
{
    return m_preview && Markup::lean(m_preview->title).value_or(false);
}

QString VideoCard::channel() const
{
    return m_preview ? m_preview->author : QString();
}

void VideoCard::appear()
{
    const int previewTicket = ++m_previewTicket;
    // loadPreview never throws: every failure comes back as no preview.
    QCoro::connect(VideoLinks::loadPreview(m_videoID, m_scope), this,
        [this, previewTicket](std::optional<VideoLinks::Preview> preview) {
            if (m_previewTicket != previewTicket)
                return; // left the screen meanwhile, or a newer load is under way
            if (m_preview == preview)
                return;
            m_preview = std::move(preview);
            Q_EMIT changed();
        });

    if (m_thumbnailState != ThumbnailState::Untried)
        return;
    m_thumbnailState = ThumbnailState::Loading;
    const int thumbnailTicket = ++m_thumbnailTicket;
    QPointer<VideoCard> self(this);
    QCoro::connect(fetchThumbnail(VideoLinks::thumbnailAddress(m_videoID), QPointer<QObject>(this),
                       [self](QNetworkReply *reply) {
                           if (self)
                               self->m_thumbnailReply = reply;
                       }),
        this, [this, thumbnailTicket](Fetched fetched) {
            if (m_thumbnailTicket != thumbnailTicket)
                return;
            m_thumbnailReply.clear();
            if (fetched.cancelled) {
                m_thumbnailState = ThumbnailState::Untried;
                return;
            }
            m_thumbnailState = ThumbnailState::Settled;
            if (fetched.image.isNull())
                return; // the area stays black, as it was
            m_thumbnail = std::move(fetched.image);
            Q_EMIT changed();
        });
}

void VideoCard::disappear()
{
    ++m_previewTicket;
    if (m_thumbnailState == ThumbnailState::Loading) {
        ++m_thumbnailTicket;
        m_thumbnailState = ThumbnailState::Untried;
        if (QNetworkReply *reply = m_thumbnailReply)
            reply->abort();
        m_thumbnailReply.clear();
    }
}

bool VideoCard::play() const
{
    return openAddress(VideoLinks::watchAddress(m_videoID));
}
