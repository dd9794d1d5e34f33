#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

#include "core/clock.h"
#include "core/lang.h"
#include "platform/clip_player.h"
#include "platform/share.h"
#include "work/gallery/gallery_model.h"
#include "work/gallery/gallery_picture.h"
#include "work/gallery/gallery_viewer.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "work/gallery_items.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace gallery_viewer_test_file {

namespace {

// The demo roof project's media: pictures, a video and a short the stand-in serves.
const QList<ProjectGallery::Item> &roofItems()
{
    // The order matters, since tests open by place: 0, 2 and 4 are pictures, 1 is the video 1205
    // and 3 is the short 1209. Places count from 0 and the counter on screen from 1.
    static const QList<ProjectGallery::Item> items {
        galleryItem(1201, u"before"_s, u"image"_s, u"approved"_s, u"Attic leak"_s),
        galleryItem(1205, u"before"_s, u"video"_s, u"new"_s, u"Builder's walkthrough"_s, 312),
        galleryItem(1202, u"before"_s, u"image"_s, u"new"_s, u"Ceiling stain"_s),
        galleryItem(1209, u"repair"_s, u"short"_s, u"new"_s, u"Tiles going up"_s, 27),
        galleryItem(1203, u"before"_s, u"image"_s, u"approved"_s, u"Drone: north side"_s)};
    return items;
}

// Holds what every viewer test shares: the fakes and what they recorded, the model, a host window
// and a weak pointer to the open viewer.
class GalleryViewerTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // Every clip the stand-in sends lasts ten seconds here.
        fake.decode = [](const QByteArray &bytes) -> std::optional<double> {
            // Empty content counts as a clip that cannot be decoded.
            if (bytes.isEmpty())
                return std::nullopt;
            return 10.0;
        };
        ClipPlayer::setFakeForTesting(&fake);
        // Stands for the save dialog: it notes the suggested name and answers with `chosen`. An
        // empty `chosen` acts as the user cancelling, and a test may change it at any time before
        // the dialog is asked.
        Share::setChooserForTesting([this](QWidget *, const QString &suggested) {
            suggestions << suggested;
            return chosen;
        });
        Share::setMessageForTesting([this](const QString &text) { told << text; });
        ProjectGallery gallery;
        gallery.items = roofItems();
        model.setGallery(gallery);
        window.resize(800, 700);
        window.show();
    }
    void TearDown() override
    {
        // The viewer goes first, while the model and the fake player it uses still exist. A test
        // that closed it itself leaves the QPointer null.
        if (viewer)
            delete viewer;
        // Objects released with deleteLater() are destroyed here, before the fakes are taken away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Share::setChooserForTesting({});
        Share::setMessageForTesting({});
        // The clock is shared by the whole process, and TearDown runs even when an ASSERT ends a
        // test early, so a changed scale does not reach the next test.
        Clock::shared().setScale(1.0);
        ClipPlayer::setFakeForTesting(nullptr);
        SignedInTest::TearDown();
    }

    // Remembers the viewer in the fixture, where the helpers below find it; they read through
    // `viewer` and need an open one.
    GalleryViewer &open(int start, QList<ProjectGallery::Item> items = roofItems())
    {
        viewer = GalleryViewer::present(&window, &model, std::move(items), start);
        return *viewer;
    }
    QString counter() const { return viewer->findChild<QLabel *>(u"gallery.viewer.counter"_s)->text(); }
    // Waits until the player holds the video of `id` and plays it.
    bool playsVideo(qint64 id)
    {
        return waitUntil([&] { return viewer->loaded() == id && viewer->player().playing(); });
    }
    QAbstractButton *button(const QString &name) const { return viewer->findChild<QAbstractButton *>(name); }
    // Gives null both for a hidden widget and for a missing one. isVisibleTo() leaves the state of
    // the viewer itself out of the answer.
    QWidget *visible(const QString &name) const
    {
        QWidget *widget = viewer->findChild<QWidget *>(name);
        return widget && widget->isVisibleTo(viewer) ? widget : nullptr;
    }

    ClipPlayer::Fake fake;
    GalleryModel model {12};
    QWidget window;
    // Turns null by itself when the viewer is destroyed, which is how the closing tests see the
    // end.
    QPointer<GalleryViewer> viewer;
    QString chosen;
    QStringList suggestions;
    QStringList told;
};

struct OpenCase
{
    const char *name;
    int count; // the first `count` demo items
    int start;
    QString counter;
    // Empty when the start lies outside the list: place 5 of 3 items shows "1 / 3", yet no item is
    // current.
    std::optional<qint64> current;
};

class GalleryViewerOpening : public GalleryViewerTest, public testing::WithParamInterface<OpenCase>
{
};

TEST_P(GalleryViewerOpening, StartsOnItsPlace)
{
    const OpenCase &row = GetParam();
    GalleryViewer &shown = open(row.start, roofItems().mid(0, row.count));
    EXPECT_EQ(counter(), row.counter);
    EXPECT_EQ(shown.current(), row.current);
    // 1205 is the only clip among the rows. On any other start the player must hold nothing.
    if (row.current == 1205)
        EXPECT_TRUE(playsVideo(1205));
    else
        EXPECT_FALSE(shown.loaded().has_value());
}

INSTANTIATE_TEST_SUITE_P(Rows, GalleryViewerOpening,
    testing::Values(OpenCase {"secondOfFive", 5, 1, u"2 / 5"_s, 1205},
        OpenCase {"thirdOfFive", 5, 2, u"3 / 5"_s, 1202},
        OpenCase {"startPastTheEnd", 3, 5, u"1 / 3"_s, std::nullopt},
        OpenCase {"negativeStart", 3, -1, u"1 / 3"_s, std::nullopt},
        OpenCase {"empty", 0, 0, u"1 / 0"_s, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

struct PagingKeyCase
{
    const char *name;
    Qt::LayoutDirection direction;
    Qt::Key key;
    // Pages moved, +1 or -1.
    int by;
};
class GalleryPagingKeys : public GalleryViewerTest, public testing::WithParamInterface<PagingKeyCase>
{
};

// As in a desktop viewer, the arrows across page too: towards the reading direction is on.
TEST_P(GalleryPagingKeys, MoveByOnePage)
{
    window.setLayoutDirection(GetParam().direction);
    // Place 2 reads "3 / 5" and has neighbours on both sides, so a step either way shows in the
    // counter as 4 or 2.
    GalleryViewer &shown = open(2);
    shown.setLayoutDirection(GetParam().direction);
    QTest::keyClick(&shown, GetParam().key);
    EXPECT_EQ(counter(), u"%1 / 5"_s.arg(3 + GetParam().by));
}

INSTANTIATE_TEST_SUITE_P(Keys, GalleryPagingKeys,
    testing::Values(PagingKeyCase {"down", Qt::LeftToRight, Qt::Key_Down, 1},
        PagingKeyCase {"up", Qt::LeftToRight, Qt::Key_Up, -1},
        PagingKeyCase {"rightOn", Qt::LeftToRight, Qt::Key_Right, 1},
        PagingKeyCase {"leftBack", Qt::LeftToRight, Qt::Key_Left, -1},
        PagingKeyCase {"hebrewLeftOn", Qt::RightToLeft, Qt::Key_Left, 1},
        PagingKeyCase {"hebrewRightBack", Qt::RightToLeft, Qt::Key_Right, -1}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(GalleryViewerTest, OnlyThePageOnScreenPlaysAndComingBackStartsOver)
{
    GalleryViewer &shown = open(1);
    ASSERT_TRUE(playsVideo(1205));
    fake.advance(3);
    EXPECT_DOUBLE_EQ(shown.player().position(), 3.0);

    // To a picture: the player is emptied.
    QTest::keyClick(&shown, Qt::Key_Down);
    // The player's state is read right after the key, with no wait: leaving the page must empty it
    // within the key press.
    EXPECT_EQ(shown.current(), 1202);
    EXPECT_EQ(counter(), u"3 / 5"_s);
    EXPECT_FALSE(shown.loaded().has_value());
    EXPECT_FALSE(shown.player().playing());

    // Back: from the beginning, not paused.
    shown.togglePause(); // a pause on a picture page is forgotten by the next video
    QTest::keyClick(&shown, Qt::Key_PageUp);
    ASSERT_TRUE(playsVideo(1205));
    EXPECT_FALSE(shown.paused());
    // Zero and not the 3 seconds reached before: the position is not kept across pages.
    EXPECT_DOUBLE_EQ(shown.player().position(), 0.0);

    // The end starts it again from zero, with no pause mark.
    fake.finish();
    ASSERT_TRUE(waitUntil([&] { return shown.player().playing(); }));
    EXPECT_DOUBLE_EQ(shown.player().position(), 0.0);
    EXPECT_FALSE(shown.paused());
}

TEST_F(GalleryViewerTest, AClickOnTheVideoPausesAndShowsThePlayMark)
{
    GalleryViewer &shown = open(3);
    ASSERT_TRUE(playsVideo(1209));
    QWidget *video = shown.findChild<QWidget *>(u"gallery.viewer.video"_s);
    ASSERT_TRUE(video && video->isVisibleTo(&shown));
    QTest::mouseClick(video, Qt::LeftButton, {}, video->rect().center());
    EXPECT_TRUE(shown.paused());
    EXPECT_FALSE(shown.player().playing());
    fake.finish(); // a paused video does not loop
    // A call posted after the end's report runs after it.
    bool after = false;
    // Without this wait the check below would pass merely because the report of the end had not
    // been handled yet.
    QMetaObject::invokeMethod(
        &shown, [&after] { after = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return after; }));
    EXPECT_FALSE(shown.player().playing());
    // The next click resumes the clip, even though its end was reported during the pause.
    QTest::mouseClick(video, Qt::LeftButton, {}, video->rect().center());
    EXPECT_FALSE(shown.paused());
    EXPECT_TRUE(shown.player().playing());
}

TEST_F(GalleryViewerTest, PagesWithTheWheelOnePerFlick)
{
    GalleryViewer &shown = open(0);
    const QPoint middle = shown.rect().center();
    auto wheel = [&](int delta) {
        // An angle delta of 120 is one notch of a common wheel. Negative turns towards the user,
        // which pages on; positive pages back.
        QWheelEvent event(middle, shown.mapToGlobal(middle), QPoint(), QPoint(0, delta), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&shown, &event);
    };
    wheel(-120);
    EXPECT_EQ(shown.current(), 1205);
    wheel(-120); // the same flick
    EXPECT_EQ(shown.current(), 1205);
    // Shifting the app clock by 0.3 s stands in for a real pause, so the test does not sleep.
    Clock::shared().shift(0.3); // the pause between two flicks
    wheel(120);
    EXPECT_EQ(shown.current(), 1201);
    QTest::keyClick(&shown, Qt::Key_Up); // the first page stays
    EXPECT_EQ(counter(), u"1 / 5"_s);
    // Takes the shift back, as the clock is shared with the tests that follow.
    Clock::shared().shift(-0.3);
}

TEST_F(GalleryViewerTest, TheRailFollowsTheStatusAtOnce)
{
    GalleryViewer &shown = open(0);
    QAbstractButton *approve = button(u"gallery.viewer.approve"_s);
    EXPECT_EQ(approve->accessibleName(), u"Approve"_s);
    approve->click();
    // Read straight after the click, so the status must change before any reply can arrive.
    EXPECT_EQ(model.status(1201), u"new"_s); // it was approved: a second press withdraws it
    button(u"gallery.viewer.reject"_s)->click();
    EXPECT_EQ(model.status(1201), u"rejected"_s);
    // The same button names now act on item 1205: the rail belongs to the page on screen.
    QTest::keyClick(&shown, Qt::Key_Down);
    button(u"gallery.viewer.approve"_s)->click();
    EXPECT_EQ(model.status(1205), u"approved"_s);
    // The verdict must also reach the service, under the fixture's project 12.
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/projects/12/media/1205/status"_s) == 1; }));
}

TEST_F(GalleryViewerTest, AShareSavesACopyAndPausesTheVideo)
{
    QTemporaryDir target;
    // The name differs from the one suggested on purpose: the copy must go where the user chose.
    chosen = target.filePath(u"walkthrough.mp4"_s);
    GalleryViewer &shown = open(1);
    ASSERT_TRUE(playsVideo(1205));
    // Holds one reply for 200 ms, so the loading state can be seen. It is set once the video
    // plays, so that a request made while the page loaded does not use it up.
    standin().delay(u"webapi/projects/12/media/1205"_s, 200, 1);
    button(u"gallery.viewer.share"_s)->click();
    // sharing() holds the id of the item being prepared. On that item's page the loading mark
    // takes the place of the share button.
    EXPECT_EQ(shown.sharing(), 1205);
    EXPECT_NE(visible(u"gallery.viewer.share.loading"_s), nullptr);
    EXPECT_EQ(visible(u"gallery.viewer.share"_s), nullptr);
    // Another page's share does nothing while this one runs.
    QTest::keyClick(&shown, Qt::Key_Down);
    // The mark belongs to the shared item, so the next page shows its button again; a click there
    // must leave 1205 as the one being prepared.
    EXPECT_EQ(visible(u"gallery.viewer.share.loading"_s), nullptr);
    button(u"gallery.viewer.share"_s)->click();
    EXPECT_EQ(shown.sharing(), 1205);
    QTest::keyClick(&shown, Qt::Key_Up);
    // Back on the page the video plays again, which gives the end of the share something to pause.
    ASSERT_TRUE(playsVideo(1205));

    ASSERT_TRUE(waitUntil([&] { return QFile::exists(chosen); }))
        << shown.shareFailure().toStdString() << " sharing " << shown.sharing().value_or(0) << " asked "
        << suggestions.join(u',').toStdString() << " told " << told.join(u',').toStdString();
    // These are read as soon as the file exists, with no more waiting: the share has to be over
    // and the video paused by then.
    EXPECT_FALSE(shown.sharing().has_value());
    EXPECT_TRUE(shown.paused());
    EXPECT_FALSE(shown.player().playing());
    EXPECT_TRUE(suggestions.first().endsWith(u"Builder's walkthrough.avi"_s));
    EXPECT_TRUE(shown.shareFailure().isEmpty());
    EXPECT_TRUE(told.isEmpty());
}

TEST_F(GalleryViewerTest, ACancelledSaveIsNoFailure)
{
    // An empty choice is the cancelled dialog. The dialog must have been asked first, otherwise
    // the wait below could end before the share had started.
    chosen.clear();
    GalleryViewer &shown = open(0);
    button(u"gallery.viewer.share"_s)->click();
    // The share has ended: a failure is set in the step that ends it.
    ASSERT_TRUE(waitUntil([&] { return !suggestions.isEmpty() && !shown.sharing(); }));
    EXPECT_TRUE(shown.shareFailure().isEmpty());
    EXPECT_TRUE(told.isEmpty());
}

TEST_F(GalleryViewerTest, AFailedShareShowsOnEveryPageForFourSeconds)
{
    // Four app seconds are 200 ms here. (Not much faster: a download's stall limit runs on the
    // app clock too.)
    Clock::shared().setScale(0.05);
    GalleryViewer &shown = open(0);
    // Every fetch of the file fails, not a number of them: the page's own fetch of the picture
    // asks the same path, whenever it comes.
    standin().answer(u"webapi/projects/12/media/1201"_s, 500, "{}", "application/json");
    button(u"gallery.viewer.share"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !shown.shareFailure().isEmpty(); }));
    // The body has no reason to show, and the user gets this general text.
    EXPECT_EQ(shown.shareFailure(), u"Could not prepare the file. Try again."_s);
    EXPECT_FALSE(shown.sharing().has_value());
    ASSERT_NE(visible(u"gallery.viewer.share.failure"_s), nullptr);
    // The failure belongs to the viewer and not to one page, so it stays after paging from 1201 to
    // 1205.
    QTest::keyClick(&shown, Qt::Key_Down);
    EXPECT_NE(visible(u"gallery.viewer.share.failure"_s), nullptr);
    ASSERT_TRUE(waitUntil([&] { return shown.shareFailure().isEmpty(); }));
    EXPECT_EQ(visible(u"gallery.viewer.share.failure"_s), nullptr);

    // A share started while a failure shows empties it at once.
    standin().answer(u"webapi/projects/12/media/1205"_s, 500, "{}", "application/json");
    button(u"gallery.viewer.share"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !shown.shareFailure().isEmpty(); }));
    // The failure of 1205 still shows here, and the next click must clear it. The check follows
    // the click without a wait, so only clearing within the click itself passes.
    chosen.clear();
    button(u"gallery.viewer.share"_s)->click();
    EXPECT_TRUE(shown.shareFailure().isEmpty());
}

TEST_F(GalleryViewerTest, AnotherFailureGetsItsOwnFullTime)
{
    // The first failure's four seconds last 40 ms, the second's 40 s: the first's time runs out
    // while the second still shows, whatever pace the machine keeps.
    Clock::shared().setScale(0.01);
    GalleryViewer &shown = open(0);
    // Every fetch fails: the page's own fetch of the picture asks the same path, whenever it comes.
    standin().answer(u"webapi/projects/12/media/1201"_s, 500, "{}", "application/json");
    button(u"gallery.viewer.share"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !shown.shareFailure().isEmpty(); }));
    // Changed only once the first failure shows, so its four seconds were already set going at the
    // fast pace.
    Clock::shared().setScale(10);
    button(u"gallery.viewer.share"_s)->click();
    // The second click empties the first text, so a text with no share running can only be the
    // second failure.
    ASSERT_TRUE(waitUntil([&] { return !shown.shareFailure().isEmpty() && !shown.sharing(); }));
    // Here the wait is meant to run out: 500 ms is more than twelve times the first failure's 40
    // ms and far below the second's 40 s.
    EXPECT_FALSE(waitUntil([&] { return shown.shareFailure().isEmpty(); }, 500))
        << "the first failure's time took the second away";
}

struct DirectionCase
{
    const char *name;
    QString title;
    QString note;
    // Comes from the title and the note together. The title "12" has no letters, so the Hebrew
    // note turns it right to left; with no letters in either, left to right is used.
    Qt::LayoutDirection direction;
};

class GalleryViewerInfo : public GalleryViewerTest, public testing::WithParamInterface<DirectionCase>
{
};

TEST_P(GalleryViewerInfo, FollowsTheLeanOfTitleAndNote)
{
    ProjectGallery::Item item = galleryItem(1201, {}, u"image"_s, {}, GetParam().title);
    item.note = GetParam().note;
    // One item is enough, since the direction is read from the page that opens.
    GalleryViewer &shown = open(0, {item});
    QLabel *title = shown.findChild<QLabel *>(u"gallery.viewer.title"_s);
    EXPECT_EQ(title->text(), GetParam().title);
    EXPECT_EQ(title->layoutDirection(), GetParam().direction);
}

INSTANTIATE_TEST_SUITE_P(Rows, GalleryViewerInfo,
    testing::Values(DirectionCase {"hebrew", u"תום על הארובה"_s, u"מה צריך לתקן"_s, Qt::RightToLeft},
        DirectionCase {"latin", u"Attic leak"_s, u"After the rain"_s, Qt::LeftToRight},
        DirectionCase {"noLetters", u"2026 / 3"_s, QString(), Qt::LeftToRight},
        DirectionCase {"hebrewNoteOnly", u"12"_s, u"אחרי הגשם"_s, Qt::RightToLeft}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(GalleryViewerTest, CloseAndEscapeCloseItAndSilenceIt)
{
    GalleryViewer &first = open(1);
    ASSERT_TRUE(playsVideo(1205));
    QTest::keyClick(&first, Qt::Key_Escape);
    // The viewer may be destroyed later than the key press, so the test waits for the weak pointer
    // to turn null before it asks the player.
    ASSERT_TRUE(waitUntil([&] { return viewer.isNull(); }));
    EXPECT_EQ(fake.playing(), 0);

    // A second viewer opens on the same window after the first has gone, this time to be closed by
    // its button.
    GalleryViewer &second = open(3);
    ASSERT_TRUE(playsVideo(1209));
    EXPECT_EQ(button(u"gallery.viewer.close"_s)->accessibleName(), u"Close"_s);
    button(u"gallery.viewer.close"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return viewer.isNull(); }));
    EXPECT_EQ(fake.playing(), 0);
    // The viewer behind this reference is gone by now; Q_UNUSED does not read it, it only keeps
    // the compiler quiet.
    Q_UNUSED(second);
}

TEST_F(GalleryViewerTest, ClosingWhileASharePreparesLeavesNothingBehind)
{
    // A real path is chosen, so a save that went ahead after the closing would leave a file to
    // find.
    chosen = QDir::temp().filePath(u"never-written.png"_s);
    open(0);
    const RepliesReceived replies;
    // An hour's hold means the reply cannot arrive before releaseHeld(), so the viewer surely
    // closes while the share waits.
    standin().delay(u"webapi/projects/12/media/1201"_s, 3'600'000, 1);
    button(u"gallery.viewer.share"_s)->click();
    viewer->dismiss();
    ASSERT_TRUE(waitUntil([&] { return viewer.isNull(); }));
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/projects/12/media/1201"_s) >= 1; }));
    standin().releaseHeld();
    // The page's own fetch of the picture asks the same path, so the number of requests is not
    // known beforehand. Every one that arrived must have been answered before the absence of a
    // dialog means anything.
    ASSERT_TRUE(waitUntil([&] {
        return replies.count(u"webapi/projects/12/media/1201"_s)
            >= standin().count(u"webapi/projects/12/media/1201"_s);
    }));
    EXPECT_TRUE(suggestions.isEmpty());
    EXPECT_FALSE(QFile::exists(chosen));
}

TEST_F(GalleryViewerTest, FiveHundredPagesPagedQuicklyHoldOnlyThePageOnScreen)
{
    QList<ProjectGallery::Item> many;
    // Odd ids are shorts and even ones pictures, so the last page, 500, is a picture and the
    // player must end up empty.
    for (qint64 id = 1; id <= 500; ++id)
        many << galleryItem(id, {}, id % 2 ? u"short"_s : u"image"_s);
    const RepliesReceived replies;
    GalleryViewer &shown = open(0, many);
    // 499 steps lead from page 1 to page 500 without a return to the event loop in this loop, as
    // when a key is held down.
    for (int page = 0; page < 499; ++page)
        shown.step(1);
    EXPECT_EQ(counter(), u"500 / 500"_s);
    EXPECT_FALSE(shown.loaded().has_value());
    // Whatever the paging asked of the service has been handed on, and a zero timer started after
    // that has fired after a load the replies started.
    ASSERT_TRUE(waitUntil([&] {
        // Compares replies with requests path by path; pages that asked for nothing stand at 0 and
        // 0 and pass.
        for (qint64 id = 1; id <= 500; ++id) {
            const QString path = u"webapi/projects/12/media/"_s + QString::number(id);
            if (replies.count(path) < standin().count(path))
                return false;
        }
        return true;
    }));
    bool after = false;
    QTimer::singleShot(0, [&after] { after = true; });
    ASSERT_TRUE(waitUntil([&] { return after; }));
    EXPECT_EQ(fake.playing(), 0);
    // Of the 250 picture pages passed, only the last one's widget may still be alive.
    EXPECT_EQ(shown.findChildren<GalleryPicture *>().size(), 1);
}

class GalleryViewerShots : public GalleryViewerTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(GalleryViewerShots, PictureAndShort)
{
    // Skipped in ordinary runs, as it writes pictures to look at and compares nothing by itself.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"gallery-viewer"_s, dataFolder() + u"/shots"_s);
    window.resize(520, 820);
    // A copy, so the notes and the title changed below stay out of the list the other tests share.
    QList<ProjectGallery::Item> items = roofItems();
    items[0].note = u"After two days of rain"_s;
    items[3].title = u"תום על הארובה"_s;
    items[3].note = u"מה צריך לתקן סביב הארובה"_s;
    GalleryViewer &shown = open(0, items);
    // A real wait that keeps the event loop going, so the picture can arrive and be painted before
    // the shot.
    QTest::qWait(600);
    shots.save(window, u"picture"_s);
    shown.showPlace(3);
    ASSERT_TRUE(playsVideo(1209));
    // Paused, so the play mark is on screen and the clip stands still for the shot.
    shown.togglePause();
    QTest::qWait(600);
    shots.save(window, u"short"_s);
    // Set after the short has loaded: the single failing reply is meant for the share and not for
    // the player.
    standin().answer(u"webapi/projects/12/media/1209"_s, 500, "{}", "application/json", 1);
    button(u"gallery.viewer.share"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !shown.shareFailure().isEmpty(); }));
    shots.save(window, u"share-failed"_s);
}

// Runs the scene once for each look that everyLook() gives.
INSTANTIATE_TEST_SUITE_P(Looks, GalleryViewerShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace gallery_viewer_test_file
