#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "chat/timeline/video_card.h"
#include "chat/timeline/video_links.h"
#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "standin/chat/video_routes.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace video_card_test_file {

namespace {

const QString video = u"qvDemo0roof"_s;
const QString previewPath = u"webapi/youtube/"_s + video;
const QString thumbnailPath = u"vi/"_s + video + u"/hqdefault.jpg"_s;
constexpr QSize filled(2 * VideoCard::width, 2 * VideoCard::mediaHeight);
constexpr qint64 limit = 4 * 1024 * 1024;

// Cards against the test's stand-in, which also plays the video service's picture host.
class VideoCardTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        standin::videoRoutes(standin()); // registering twice replaces the route: harmless
        // The card's only wait on the clock is its time-out, which must not fire on a slow machine.
        Clock::shared().setScale(1.0);
        Defaults::set(VideoLinks::thumbnailKey.toString(), standin().base().toString());
        L::setCurrent(L::Language::En);
        signIn();
    }
    void TearDown() override
    {
        Defaults::remove(VideoLinks::thumbnailKey.toString());
        Defaults::remove(u"qv.lang"_s);
        StandinTest::TearDown();
    }

    // The preview of the video as the service tells it.
    void setPreview(const QByteArray &json) { standin().setPage(previewPath, json); }
};

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// 300×100 in three upright bands, red, green and blue: filling the card's area keeps the middle.
QByteArray threeBands()
{
    QImage image(300, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 100, 100, Qt::red);
    painter.fillRect(100, 0, 100, 100, Qt::green);
    painter.fillRect(200, 0, 100, 100, Qt::blue);
    painter.end();
    return encoded(image, "PNG");
}

// A real picture followed by filler up to `size` bytes: it decodes whatever its length.
QByteArray paddedTo(qint64 size)
{
    QByteArray bytes = threeBands();
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// ---- the preview

struct PreviewCase
{
    const char *name;
    int status;
    QByteArray body;
    QString title;
    QString channel;
    bool rtl;
    friend void PrintTo(const PreviewCase &row, std::ostream *out) { *out << row.name; }
};
class PreviewRows : public VideoCardTest, public testing::WithParamInterface<PreviewCase>
{
};

TEST_P(PreviewRows, TitleAndChannelFollowTheServiceOrFallBack)
{
    const PreviewCase &row = GetParam();
    // A preview first, so that the row's answer shows as a change whatever it is.
    setPreview(R"({"title":"Earlier title","author":"Earlier channel"})");
    VideoCard card(video, {});
    card.appear();
    ASSERT_TRUE(waitUntil([&] { return card.preview().has_value(); }));
    card.disappear();

    if (row.status == 200)
        setPreview(row.body);
    else
        standin().answer(previewPath, row.status, row.body);
    card.appear();
    ASSERT_TRUE(waitUntil([&] { return card.title() == row.title; })) << card.title().toStdString();
    EXPECT_EQ(card.channel(), row.channel);
    EXPECT_EQ(card.titleRtl(), row.rtl);
}

INSTANTIATE_TEST_SUITE_P(Rows, PreviewRows,
    testing::Values(PreviewCase {"titleAndChannel", 200,
                        R"({"title":"How to read a roofing quote","author":"Home Repair Notes"})",
                        u"How to read a roofing quote"_s, u"Home Repair Notes"_s, false},
        // Hebrew leans right even when the interface is English; an empty channel shows no line.
        PreviewCase {"hebrewTitleEmptyChannel", 200, R"({"title":"איך לבחור קבלן גגות","author":""})",
            u"איך לבחור קבלן גגות"_s, u""_s, true},
        PreviewCase {
            "authorMissing", 200, R"({"title":"איך לבחור קבלן גגות"})", u"YouTube video"_s, u""_s, false},
        PreviewCase {"serverFailure", 500, R"({"error":"broken"})", u"YouTube video"_s, u""_s, false},
        PreviewCase {"unknownVideo", 404, R"({"error":"not_found"})", u"YouTube video"_s, {}, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(VideoCardTest, AFailedFetchIsForgottenOnTheNextAppearance)
{
    standin().answer(previewPath, 500, R"({"error":"broken"})", "application/json", 1);
    setPreview(R"({"title":"How to read a roofing quote","author":"Home Repair Notes"})");
    VideoCard card(video, {});
    card.appear();
    ASSERT_TRUE(waitUntil([&] { return standin().count(previewPath) == 1; }));
    card.disappear();
    card.appear();
    ASSERT_TRUE(waitUntil([&] { return card.preview().has_value(); }));
    EXPECT_EQ(card.channel(), u"Home Repair Notes"_s);
    EXPECT_EQ(standin().count(previewPath), 2);
}

TEST_F(VideoCardTest, APreviewThatArrivesAfterTheCardLeftIsDropped)
{
    setPreview(R"({"title":"How to read a roofing quote","author":"Home Repair Notes"})");
    standin().delay(previewPath, 300, 1);
    VideoCard card(video, {});
    card.appear();
    ASSERT_TRUE(waitUntil([&] { return standin().count(previewPath) == 1; }));
    card.disappear();
    // Back on screen while the first answer is still on its way: only the second one counts.
    standin().setPage(previewPath, R"({"title":"Tile roof in ten minutes","author":""})");
    card.appear();
    ASSERT_TRUE(waitUntil([&] { return card.preview().has_value(); }));
    EXPECT_EQ(card.title(), u"Tile roof in ten minutes"_s);

    // A probe answered well after the first answer was written: by the time it is in, so is that.
    const QString other = u"qvDemo1tile"_s;
    standin().setPage(u"webapi/youtube/"_s + other, R"({"title":"Probe","author":""})");
    standin().delay(u"webapi/youtube/"_s + other, 600, 1);
    VideoCard probe(other, {});
    probe.appear();
    ASSERT_TRUE(waitUntil([&] { return probe.preview().has_value(); }));
    EXPECT_EQ(card.title(), u"Tile roof in ten minutes"_s) << "the older answer won";
}

// ---- the thumbnail

TEST_F(VideoCardTest, ThumbnailComesFromThePictureHostWithoutAnyCookieAndOnlyOnce)
{
    setPreview(R"({"title":"How to read a roofing quote","author":""})");
    // A host that tries to set a cookie of its own must not get it back either.
    standin().addHeader(thumbnailPath, "Set-Cookie", "tracker=1; Path=/");
    VideoCard card(video, {});
    card.appear();
    ASSERT_TRUE(waitUntil([&] { return !card.thumbnail().isNull(); }));
    EXPECT_EQ(card.thumbnail().size(), filled);
    ASSERT_FALSE(session().cookie.isEmpty());
    EXPECT_TRUE(standin().last(thumbnailPath).header("cookie").isEmpty())
        << "the session went to the picture host";

    // Off screen and back: the preview is fetched again, the picture is kept.
    card.disappear();
    card.appear();
    ASSERT_TRUE(waitUntil([&] { return standin().count(previewPath) == 2; }));
    ASSERT_TRUE(waitUntil([&] { return card.preview().has_value(); }));
    EXPECT_EQ(standin().count(thumbnailPath), 1);
    EXPECT_FALSE(card.thumbnail().isNull());

    VideoCard again(video, {});
    again.appear();
    ASSERT_TRUE(waitUntil([&] { return !again.thumbnail().isNull(); }));
    EXPECT_EQ(standin().count(thumbnailPath), 2);
    EXPECT_TRUE(standin().last(thumbnailPath).header("cookie").isEmpty())
        << "the host's own cookie came back";
}

TEST_F(VideoCardTest, ThumbnailFillsTheAreaAndKeepsItsMiddle)
{
    standin().answer(thumbnailPath, 200, threeBands(), "image/png");
    VideoCard card(video, {});
    card.appear();
    ASSERT_TRUE(waitUntil([&] { return !card.thumbnail().isNull(); }));
    const QImage &image = card.thumbnail();
    ASSERT_EQ(image.size(), filled);
    // 300×100 scaled to 1260×420 and cut to 680 around the middle: the bands' borders fall at
    // 130 and 550 (a squeeze would put them at 227 and 453, a cut from the left at 420 only).
    const auto at = [&](int x) { return QColor(image.pixel(x, filled.height() / 2)); };
    EXPECT_EQ(at(60), QColor(Qt::red));
    EXPECT_EQ(at(200), QColor(Qt::green));
    EXPECT_EQ(at(480), QColor(Qt::green));
    EXPECT_EQ(at(620), QColor(Qt::blue));
}

// What the picture host answers, and whether the card shows a picture for it.
struct ThumbnailCase
{
    const char *name;
    int status;
    std::function<QByteArray()> body;
    QByteArray type;
    bool shown;
    friend void PrintTo(const ThumbnailCase &row, std::ostream *out) { *out << row.name; }
};
class ThumbnailRows : public VideoCardTest, public testing::WithParamInterface<ThumbnailCase>
{
};

TEST_P(ThumbnailRows, OnlyAPictureWithinTheLimitIsShown)
{
    const ThumbnailCase &row = GetParam();
    standin().answer(thumbnailPath, row.status, row.body(), row.type);
    // The preview comes a little later than the picture, so a picture that was going to be shown
    // is there by then.
    setPreview(R"({"title":"How to read a roofing quote","author":""})");
    standin().delay(previewPath, 300);
    VideoCard card(video, {});
    card.appear();
    if (row.shown) {
        ASSERT_TRUE(waitUntil([&] { return !card.thumbnail().isNull(); }));
        EXPECT_EQ(card.thumbnail().size(), filled);
    } else {
        ASSERT_TRUE(
            waitUntil([&] { return standin().count(thumbnailPath) == 1 && card.preview().has_value(); }));
        EXPECT_TRUE(card.thumbnail().isNull());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ThumbnailRows,
    testing::Values(ThumbnailCase {"png", 200, threeBands, "image/png", true},
        ThumbnailCase {"notAPicture", 200, [] { return QByteArray("<html><body>Sorry</body></html>"); },
            "text/html", false},
        ThumbnailCase {"emptyBody", 200, [] { return QByteArray(); }, "image/jpeg", false},
        // An error page is not the video's picture, even when it is a picture.
        ThumbnailCase {"pictureOnAnError", 404, threeBands, "image/png", false},
        ThumbnailCase {"exactlyTheLimit", 200, [] { return paddedTo(limit); }, "image/png", true},
        ThumbnailCase {"oneByteOverTheLimit", 200, [] { return paddedTo(limit + 1); }, "image/png", false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(VideoCardTest, LeavingTheScreenCancelsTheThumbnailAndComingBackTriesAgain)
{
    standin().delay(thumbnailPath, 1500, 1);
    VideoCard card(video, {});
    card.appear();
    ASSERT_TRUE(waitUntil([&] { return standin().count(thumbnailPath) == 1; }));
    card.disappear();
    card.appear();
    ASSERT_TRUE(waitUntil([&] { return !card.thumbnail().isNull(); })) << "waited on the cancelled load";
    EXPECT_EQ(standin().count(thumbnailPath), 2);
}

TEST_F(VideoCardTest, ACardGoneMidLoadIsNotTouched)
{
    standin().delay(thumbnailPath, 200, 1);
    standin().delay(previewPath, 200, 1);
    auto card = std::make_unique<VideoCard>(video, ChatScope {});
    card->appear();
    ASSERT_TRUE(
        waitUntil([&] { return standin().count(thumbnailPath) == 1 && standin().count(previewPath) == 1; }));
    card.reset();
    // The delayed answers arrive for nobody; a write into the gone card would crash here.
    VideoCard next(video, {});
    next.appear();
    ASSERT_TRUE(waitUntil([&] { return !next.thumbnail().isNull() && next.preview().has_value(); }));
}

} // namespace

} // namespace video_card_test_file
