#pragma once

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <memory>
#include <optional>

#include "core/newest_stamp.h"

class ClipPlayer;
class GalleryModel;

// The player of a browser's voice items: one recording at a time, streamed from the service as
// the item's copy in the private folder, with the share of it played so far for the rows. A
// second press on the item playing stops it (no resume: the next press starts it over); another
// item's press replaces it. Main thread.
class GalleryVoice : public QObject
{
    Q_OBJECT
public:
    explicit GalleryVoice(QObject *parent = nullptr);
    ~GalleryVoice() override;

    // The item playing; none when idle.
    const std::optional<qint64> &playing() const { return m_playing; }
    // 0 to 1: how much of the recording playing has been heard.
    double progress() const { return m_progress; }

    // Starts item `id` (from its beginning), or stops it when it is the one playing. Without a
    // session (no media request can be made) nothing happens.
    void toggle(qint64 id, GalleryModel *model);
    // What the browser does when it leaves the screen: pauses, nothing playing, progress 0.
    void stop();

    ClipPlayer &player() const { return *m_player; }

    // Seconds between two looks at the player's position.
    static constexpr double tickSeconds = 0.2;
    // A recording this close to its end has ended.
    static constexpr double endSlack = 0.05;

Q_SIGNALS:
    // `playing` or `progress` changed.
    void changed();

private:
    QCoro::Task<> start(qint64 id, QPointer<GalleryModel> model, NewestStamp::Ticket ticket);
    QCoro::Task<> ticks();
    void tick();

    std::unique_ptr<ClipPlayer> m_player;
    std::optional<qint64> m_playing;
    double m_progress = 0;
    NewestStamp m_presses; // a start or a ticker of an earlier press no longer counts
    bool m_ticking = false;
};
