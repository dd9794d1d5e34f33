#include "chat/timeline/video_card.h"

#include <QNetworkReply>
#include <QPointer>
#include <QSize>

#include "core/lang.h"
#include "core/markup.h"
#include "core/open_address.h"
#include "net/picture_fetch.h"

using namespace Qt::StringLiterals;

namespace {

// Twice the media area, so the picture stays sharp on a high-density screen.
constexpr QSize thumbnailArea(2 * VideoCard::width, 2 * VideoCard::mediaHeight);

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
    const NewestStamp::Ticket previewTicket = m_previewLoads.next();
    // loadPreview never throws: every failure comes back as no preview.
    QCoro::connect(VideoLinks::loadPreview(m_videoID, m_scope), this,
        [this, previewTicket](std::optional<VideoLinks::Preview> preview) {
            if (!m_previewLoads.isNewest(previewTicket))
                return; // left the screen meanwhile, or a newer load is under way
            if (m_preview == preview)
                return;
            m_preview = std::move(preview);
            Q_EMIT changed();
        });

    if (m_thumbnailState != ThumbnailState::Untried)
        return;
    m_thumbnailState = ThumbnailState::Loading;
    const NewestStamp::Ticket thumbnailTicket = m_thumbnailLoads.next();
    QPointer<VideoCard> self(this);
    QCoro::connect(
        PictureFetch::fetch(VideoLinks::thumbnailAddress(m_videoID), thumbnailArea, QPointer<QObject>(this),
            [self](QNetworkReply *reply) {
                if (self)
                    self->m_thumbnailReply = reply;
            }),
        this, [this, thumbnailTicket](PictureFetch::Fetched fetched) {
            if (!m_thumbnailLoads.isNewest(thumbnailTicket))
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
    m_previewLoads.drop();
    if (m_thumbnailState == ThumbnailState::Loading) {
        m_thumbnailLoads.drop();
        m_thumbnailState = ThumbnailState::Untried;
        PictureFetch::stop(m_thumbnailReply);
        m_thumbnailReply.clear();
    }
}

bool VideoCard::play() const
{
    return openAddress(VideoLinks::watchAddress(m_videoID));
}
