#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <optional>

#include "core/chat_scope.h"
#include "core/newest_stamp.h"
#include "chat/timeline/video_links.h"

class QNetworkReply;

// The state of one video card under an agent's message: the title and channel from the service,
// loaded each time the card comes on screen, and the thumbnail from the video service's picture
// host, fetched without the session cookie (it is not our service). The painted row reads it;
// "Play" and "Open in YouTube" open the watch page in the browser. Main thread.
class VideoCard : public QObject
{
    Q_OBJECT
public:
    static constexpr int width = 340;
    static constexpr int mediaHeight = 210;

    VideoCard(QString videoID, ChatScope scope, QObject *parent = nullptr);
    ~VideoCard() override;

    const QString &videoID() const { return m_videoID; }
    const std::optional<VideoLinks::Preview> &preview() const { return m_preview; }
    // The preview's title, or "YouTube video" while there is none.
    QString title() const;
    // The preview's title leans right-to-left.
    bool titleRtl() const;
    // The channel; empty without a preview or when the service gave none.
    QString channel() const;
    // The thumbnail scaled to fill twice the media area (cut where it overflows); null while it
    // loads and when it failed (the area stays black).
    const QImage &thumbnail() const { return m_thumbnail; }

    // The card came on screen: loads the preview again, and the thumbnail unless it is there.
    void appear();
    // The card left the screen: loads under way are cancelled.
    void disappear();
    // "Play" and "Open in YouTube": the watch page through openAddress.
    bool play() const;

Q_SIGNALS:
    void changed();

private:
    QString m_videoID;
    ChatScope m_scope;
    std::optional<VideoLinks::Preview> m_preview;
    QImage m_thumbnail;
    // Each load carries its ticket; an answer whose ticket is no longer current lands nowhere
    // (the card left the screen, or a newer load is under way).
    NewestStamp m_previewLoads;
    NewestStamp m_thumbnailLoads;
    // A thumbnail is tried once per card; a load cancelled by leaving the screen is tried again.
    enum class ThumbnailState { Untried, Loading, Settled };
    ThumbnailState m_thumbnailState = ThumbnailState::Untried;
    QPointer<QNetworkReply> m_thumbnailReply;
};
