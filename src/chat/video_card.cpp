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

// The loads of one card. They live in a child object so that the card's header carries no
// network types into every file that draws a bubble.
class CardLoads final : public QObject
{
public:
    enum class Thumbnail { Untried, Loading, Settled };

    explicit CardLoads(QObject *parent)
        : QObject(parent)
    {
        setObjectName(name);
    }

    static constexpr QStringView name = u"videoCard.loads";

    int previewTicket = 0;
    int thumbnailTicket = 0;
    Thumbnail thumbnail = Thumbnail::Untried;
    QPointer<QNetworkReply> thumbnailReply;
};

CardLoads *loadsOf(const QObject *card)
{
    // The card makes exactly one, in its constructor, and nothing else takes that name.
    for (QObject *child : card->children()) {
        if (child->objectName() == CardLoads::name)
            return static_cast<CardLoads *>(child);
    }
    return nullptr;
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

QCoro::Task<Fetched> fetchThumbnail(QUrl url, QPointer<CardLoads> loads)
{
    if (url.isEmpty() || !loads)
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
    loads->thumbnailReply = live;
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
    if (!loads)
        co_return Fetched {true, {}};
    co_return Fetched {false, std::move(image)};
}

} // namespace

VideoCard::VideoCard(QString videoID, ChatScope scope, QObject *parent)
    : QObject(parent)
    , m_videoID(std::move(videoID))
    , m_scope(std::move(scope))
{
    new CardLoads(this);
}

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
    CardLoads *loads = loadsOf(this);
    if (!loads)
        return;

    const int previewTicket = ++loads->previewTicket;
    // loadPreview never throws: every failure comes back as no preview.
    QCoro::connect(VideoLinks::loadPreview(m_videoID, m_scope), this,
        [this, previewTicket](std::optional<VideoLinks::Preview> preview) {
            CardLoads *current = loadsOf(this);
            if (!current || current->previewTicket != previewTicket)
                return; // left the screen meanwhile, or a newer load is under way
            if (m_preview == preview)
                return;
            m_preview = std::move(preview);
            Q_EMIT changed();
        });

    if (loads->thumbnail != CardLoads::Thumbnail::Untried)
        return;
    loads->thumbnail = CardLoads::Thumbnail::Loading;
    const int thumbnailTicket = ++loads->thumbnailTicket;
    QCoro::connect(fetchThumbnail(VideoLinks::thumbnailAddress(m_videoID), QPointer<CardLoads>(loads)), this,
        [this, thumbnailTicket](Fetched fetched) {
            CardLoads *current = loadsOf(this);
            if (!current || current->thumbnailTicket != thumbnailTicket)
                return;
            current->thumbnailReply.clear();
            if (fetched.cancelled) {
                current->thumbnail = CardLoads::Thumbnail::Untried;
                return;
            }
            current->thumbnail = CardLoads::Thumbnail::Settled;
            if (fetched.image.isNull())
                return; // the area stays black, as it was
            m_thumbnail = std::move(fetched.image);
            Q_EMIT changed();
        });
}

void VideoCard::disappear()
{
    CardLoads *loads = loadsOf(this);
    if (!loads)
        return;
    ++loads->previewTicket;
    if (loads->thumbnail == CardLoads::Thumbnail::Loading) {
        ++loads->thumbnailTicket;
        loads->thumbnail = CardLoads::Thumbnail::Untried;
        if (QNetworkReply *reply = loads->thumbnailReply)
            reply->abort();
        loads->thumbnailReply.clear();
    }
}

bool VideoCard::play() const
{
    return openAddress(VideoLinks::watchAddress(m_videoID));
}
