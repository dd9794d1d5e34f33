#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <QCoroTask>

#include <memory>
#include <optional>

#include "core/newest_stamp.h"
#include "kit/window_overlay.h"
#include "work/records/project_app_records.h"

class ClipPlayer;
class GalleryModel;

// What a tile hands the viewer: the items of its grid and where to start. Each opening is new.
struct GalleryOpen
{
    QUuid id;
    QList<ProjectGallery::Item> items;
    int start = 0;
};

class GalleryViewerPage;

// The gallery's full-window viewer: one item at a time over black, paged up and down (wheel,
// arrow keys, Page Up and Page Down); pictures whole, shorts filling the page, videos whole, the
// video on screen playing in a loop from its start; title and note at the bottom; approve, reject
// and share ("Save a copy…") on a rail; a close button and "3 / 5" at the top. Laid over the
// main window; Esc or the close button closes it.
class GalleryViewer : public WindowOverlay
{
    Q_OBJECT
public:
    GalleryViewer(QWidget *window, GalleryModel *model, GalleryOpen open);
    ~GalleryViewer() override;

    // Shows a new viewer over `from`'s window; the viewer, or null without a window.
    static GalleryViewer *present(
        QWidget *from, GalleryModel *model, QList<ProjectGallery::Item> items, int start);

    const QList<ProjectGallery::Item> &items() const { return m_items; }
    // The id of the item on screen; none before the viewer first shows, or when `start` was not
    // a place in the list.
    const std::optional<qint64> &current() const { return m_current; }
    // 1-based place of the item on screen; 1 when there is none.
    int index() const;
    // Shows the item at `place` (0-based), as paging there does.
    void showPlace(int place);
    // Pages down (+1) or up (-1) from the item on screen.
    void step(int by);

    // Puts the video of item `id` into the player and plays it from the start, or empties the
    // player (no id, no such item, not a video, no session).
    void play(std::optional<qint64> id);
    bool paused() const { return m_paused; }
    // What a click on the video does.
    void togglePause();
    // The item whose file is being prepared for sharing; none when no share runs.
    const std::optional<qint64> &sharing() const { return m_sharing; }
    const QString &shareFailure() const { return m_shareFailure; }
    void share(const ProjectGallery::Item &item);
    // The item the player holds now; none when it is empty.
    const std::optional<qint64> &loaded() const { return m_loaded; }

    // Its frame() carries the video's pictures.
    ClipPlayer &player() const { return *m_player; }
    GalleryViewerPage *page() const { return m_page; }

    static QString shareFailureText();
    // How long a share failure stays on show.
    static constexpr double failureSeconds = 4;

Q_SIGNALS:
    // Anything the page shows changed.
    void changed();

protected:
    QList<QWidget *> focusOrder() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setCurrent(std::optional<qint64> id);
    // The page fills the viewer; the close button and the counter stand over it at the top.
    void placeTopBar();
    // The item of the page on screen: the current one, or the first page while there is none.
    const ProjectGallery::Item *shownItem() const;
    QCoro::Task<> startVideo(ProjectGallery::Item item, NewestStamp::Ticket ticket);
    QCoro::Task<> prepareShare(ProjectGallery::Item item);
    QCoro::Task<> clearFailureLater(QString text);

    QPointer<GalleryModel> m_model;
    QList<ProjectGallery::Item> m_items;
    int m_start;
    std::optional<qint64> m_current;
    std::optional<qint64> m_loaded;
    bool m_paused = false;
    std::optional<qint64> m_sharing;
    QString m_shareFailure;
    quint64 m_failureCount = 0; // only the latest failure's timer may clear it
    NewestStamp m_plays; // a video still loading for a page left behind does not play
    std::unique_ptr<ClipPlayer> m_player;
    GalleryViewerPage *m_page;
    QWidget *m_close;
    QWidget *m_counter;
    qint64 m_lastWheelStep = 0;
    int m_wheel = 0;
};
