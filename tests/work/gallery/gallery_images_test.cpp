#include <QBuffer>
#include <QHBoxLayout>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <QCoroTask>

#include <cmath>
#include <limits>

#include "core/clock.h"
#include "app/session.h"
#include "support/signed_in_test.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "net/gallery_images.h"
#include "work/gallery/gallery_picture.h"
#include "work/gallery/status_badge.h"

using namespace Qt::StringLiterals;

namespace gallery_images_test_file {

namespace {

const QString fullPath = u"webapi/projects/7/media/3"_s;
const QString thumbPath = u"webapi/projects/7/media/3?thumb=1"_s;

// Makes a real PNG of one flat colour in memory. The buffer writes straight into bytes, so the
// encoded picture is complete once save() returns.
QByteArray png(QSize size, QColor colour = Qt::darkCyan)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The outcome of one load, read in the test body once it has arrived.
struct Outcome
{
    // Kept apart from the image because a failed load also arrives, just with no picture. Waiting
    // on the image alone would never end for a failure.
    bool arrived = false;
    std::optional<QImage> image;
};

// The callback shares ownership of the outcome, so a load that finishes after a test has returned
// early still writes to live memory. Passing images as the context ties the callback to that
// object's lifetime.
std::shared_ptr<Outcome> start(GalleryImages &images, const QString &path)
{
    auto outcome = std::make_shared<Outcome>();
    QCoro::connect(images.load(path), &images, [outcome](std::optional<QImage> image) {
        outcome->image = std::move(image);
        outcome->arrived = true;
    });
    return outcome;
}

// ---- duration text

struct TimeRow
{
    const char *name;
    double seconds;
    QString text;
};

class GalleryTimeTest : public testing::TestWithParam<TimeRow>
{
};

TEST_P(GalleryTimeTest, ReadsAsMinutesAndSeconds)
{
    EXPECT_EQ(galleryTime(GetParam().seconds), GetParam().text);
}

// Seconds are rounded to the nearest whole before being split: 59.5 becomes 60 and reads 1:00.
// Minutes don't roll over into hours, so 7200 reads 120:00. Values that are negative, not finite
// or too big for a signed 64-bit integer give no text; the last row is 2 to the power 63, the
// first value past that range.
INSTANTIATE_TEST_SUITE_P(Rows, GalleryTimeTest,
    testing::Values(TimeRow {"under_half", 0.4, u"0:00"_s}, TimeRow {"half_rounds_up", 0.5, u"0:01"_s},
        TimeRow {"five", 5, u"0:05"_s}, TimeRow {"just_under_minute", 59.4, u"0:59"_s},
        TimeRow {"half_to_minute", 59.5, u"1:00"_s}, TimeRow {"two_oh_five", 125, u"2:05"_s},
        TimeRow {"ten_minutes", 600, u"10:00"_s}, TimeRow {"two_hours", 7200, u"120:00"_s},
        TimeRow {"nan", std::numeric_limits<double>::quiet_NaN(), QString()},
        TimeRow {"infinite", std::numeric_limits<double>::infinity(), QString()},
        TimeRow {"negative", -1, QString()}, TimeRow {"huge", 1e300, QString()},
        TimeRow {"past_64_bits", 9223372036854775808.0, QString()}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- decoding

struct DecodeRow
{
    const char *name;
    QSize picture;
    QSize shown;
    QSize decoded;
};

class GalleryDecodeTest : public testing::TestWithParam<DecodeRow>
{
};

TEST_P(GalleryDecodeTest, ScalesDownToCoverTheShownSizeNeverUp)
{
    const QImage image = GalleryImages::decode(png(GetParam().picture), GetParam().shown);
    EXPECT_EQ(image.size(), GetParam().decoded);
}

// The larger of the two ratios decides, so the result covers the frame on both sides. For 400x200
// in 100x100 they are 0.25 and 0.5, which gives 200x100; for 50x150 they are 0.125 and 0.75, which
// gives 300x150. A picture smaller than the frame, or a frame with no size, leaves the picture as
// it is.
INSTANTIATE_TEST_SUITE_P(Rows, GalleryDecodeTest,
    testing::Values(DecodeRow {"covers_a_square", {400, 200}, {100, 100}, {200, 100}},
        DecodeRow {"tall_frame", {400, 200}, {50, 150}, {300, 150}},
        DecodeRow {"never_up", {40, 20}, {100, 100}, {40, 20}},
        DecodeRow {"no_size_given", {400, 200}, {}, {400, 200}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(GalleryDecode, BytesThatAreNoPictureGiveNothing)
{
    // A PNG's signature and header chunk take 33 bytes, so 30 bytes end inside the header and not
    // even the picture's size can be read reliably.
    const QByteArray rows[] = {QByteArray(), QByteArray("not a picture"), png({8, 8}).left(30)};
    for (const QByteArray &bytes : rows)
        EXPECT_TRUE(GalleryImages::decode(bytes, {}).isNull()) << bytes.size();
}

// ---- the memory and the picture view, against the stand-in

class GalleryImagesTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        images().clear();
        images().setCapacity(GalleryImages::defaultCapacity);
    }
    void TearDown() override
    {
        // The views go first, so none of them is left using the shared memory while it is emptied
        // and the session is taken down.
        m_views.clear();
        images().clear();
        images().setCapacity(GalleryImages::defaultCapacity);
        SignedInTest::TearDown();
    }
    static GalleryImages &images() { return GalleryImages::shared(); }

    // The fixture owns the view, and the pointer stays valid until TearDown. The view comes back
    // not yet shown, so the test decides when that happens.
    GalleryPicture *view(const QString &path)
    {
        m_views.push_back(std::make_unique<GalleryPicture>(path, true));
        m_views.back()->resize(120, 90);
        return m_views.back().get();
    }

    std::vector<std::unique_ptr<GalleryPicture>> m_views;
};

TEST_F(GalleryImagesTest, OverlappingLoadsOfOnePathShareOneFetchAndOneEntry)
{
    standin().answer(fullPath, 200, png({16, 12}), "image/png", -1);
    // The delay holds the first reply back, so the second load and the view both ask while the
    // fetch is still running. Otherwise they might find the finished entry and the sharing would
    // go untested.
    standin().delay(fullPath, 150);
    auto first = start(images(), fullPath);
    auto second = start(images(), fullPath);
    GalleryPicture *picture = view(fullPath);
    picture->show();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return first->arrived && second->arrived && picture->hasImage(); }, patientMs));
    ASSERT_TRUE(first->image && second->image);
    EXPECT_EQ(first->image->size(), QSize(16, 12));
    EXPECT_EQ(standin().count(fullPath), 1);
    EXPECT_EQ(images().count(), 1);
}

TEST_F(GalleryImagesTest, AThumbnailAndTheFullPictureAreEntriesApart)
{
    standin().answer(fullPath, 200, png({16, 12}), "image/png", -1);
    auto full = start(images(), fullPath);
    ASSERT_TRUE(QTest::qWaitFor([&] { return full->arrived; }, patientMs));
    EXPECT_TRUE(images().cached(fullPath));
    // The query is part of the entry's key: having the full picture in memory must not answer for
    // the thumbnail, which needs a fetch of its own.
    EXPECT_FALSE(images().cached(thumbPath));
    auto thumb = start(images(), thumbPath);
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumb->arrived; }, patientMs));
    EXPECT_EQ(standin().count(fullPath), 2); // the stand-in counts both forms as one path
    EXPECT_EQ(images().count(), 2);
}

TEST_F(GalleryImagesTest, APictureInMemoryIsDrawnAtOnceWithoutAFetch)
{
    standin().answer(fullPath, 200, png({16, 12}), "image/png", -1);
    auto first = start(images(), fullPath);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->arrived; }, patientMs));
    ASSERT_EQ(standin().count(fullPath), 1);

    GalleryPicture *picture = view(fullPath);
    EXPECT_TRUE(picture->hasImage()); // before it is even shown
    picture->show();
    auto again = start(images(), fullPath);
    ASSERT_TRUE(QTest::qWaitFor([&] { return again->arrived; }, patientMs));
    EXPECT_TRUE(again->image);
    EXPECT_EQ(standin().count(fullPath), 1);
}

struct FailureRow
{
    const char *name;
    int status;
    QByteArray body;
};

class GalleryPictureFailureTest : public GalleryImagesTest, public testing::WithParamInterface<FailureRow>
{
};

TEST_P(GalleryPictureFailureTest, KeepsThePlaceholderUntilShownAgain)
{
    standin().answer(fullPath, GetParam().status, GetParam().body, "image/png", 1);
    GalleryPicture *picture = view(fullPath);
    // The spy is attached before show(), so a failure that comes quickly can't be missed.
    QSignalSpy failed(picture, &GalleryPicture::failed);
    picture->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.count() == 1; }, patientMs));
    // One request and no entry: the view doesn't retry by itself, and a failure isn't remembered
    // in a way that would block the next attempt.
    EXPECT_EQ(standin().count(fullPath), 1);
    EXPECT_FALSE(picture->hasImage());
    EXPECT_EQ(images().count(), 0);

    // Shown again, it tries again, and this time the service has the picture.
    standin().answer(fullPath, 200, png({10, 10}), "image/png", 1);
    picture->hide();
    picture->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picture->hasImage(); }, patientMs));
    EXPECT_EQ(standin().count(fullPath), 2);
}

// A 200 reply fails just like a 500 when its body can't be decoded. The last row keeps 40 bytes,
// enough for the complete PNG header but not for the pixels, so a readable size alone must not
// count as a picture.
INSTANTIATE_TEST_SUITE_P(Rows, GalleryPictureFailureTest,
    testing::Values(FailureRow {"not_a_picture", 200, "<html>no</html>"},
        FailureRow {"server_error", 500, "{}"}, FailureRow {"cut_in_half", 200, png({8, 8}).left(40)}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(GalleryImagesTest, SigningOutEmptiesTheMemory)
{
    standin().answer(fullPath, 200, png({16, 12}), "image/png", -1);
    auto first = start(images(), fullPath);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->arrived; }, patientMs));
    ASSERT_EQ(images().count(), 1);

    // A load still in flight at sign-out stores nothing for the next account either.
    standin().delay(thumbPath, 200);
    auto late = start(images(), thumbPath);
    Session::shared().forget(Session::Exit::SignedOut);
    EXPECT_EQ(images().count(), 0);
    EXPECT_FALSE(images().cached(fullPath));
    // The late load has to finish before the last checks, because its arrival is the moment when
    // it could wrongly store a picture. It must arrive empty-handed and leave the count at zero.
    ASSERT_TRUE(QTest::qWaitFor([&] { return late->arrived; }, patientMs));
    EXPECT_FALSE(late->image);
    EXPECT_EQ(images().count(), 0);
}

TEST_F(GalleryImagesTest, TheByteCapBoundsTheMemoryAcrossManyPictures)
{
    // Time-outs out of the way: two hundred pictures on a busy machine are slow, not stuck.
    Clock::shared().setScale(1.0);
    const QByteArray picture = png({32, 32});
    // A decoded 32x32 picture takes four bytes per pixel, 4096 bytes in all. The capacity of 16
    // entries is therefore 65,536 bytes, far less than 200 pictures need.
    const qsizetype entry = 32 * 32 * 4;
    images().setCapacity(16 * entry);
    standin().answer(fullPath, 200, picture, "image/png", -1);
    std::vector<std::shared_ptr<Outcome>> loads;
    const auto allArrived = [&loads] {
        return std::all_of(loads.begin(), loads.end(), [](const auto &load) { return load->arrived; });
    };
    // In waves, as a scrolling grid asks for them; each wave is waited for until it has arrived.
    for (int i = 0; i < 200; ++i) {
        // A different query each time makes 200 separate keys from one served path, so no load can
        // share another's fetch or entry.
        loads.push_back(start(images(), fullPath + u"?n="_s + QString::number(i)));
        // A wave of 20 is larger than the 16 entries that fit, so pictures are already being
        // dropped during the first wave.
        if (loads.size() % 20 == 0) {
            ASSERT_TRUE(waitUntil(allArrived)) << i;
            EXPECT_LE(images().bytes(), images().capacity()) << i;
        }
    }
    // Dropping an entry from memory must not cost its caller the picture: all 200 loads still
    // deliver one.
    EXPECT_TRUE(
        std::all_of(loads.begin(), loads.end(), [](const auto &load) { return load->image.has_value(); }));
    EXPECT_LE(images().bytes(), images().capacity());
    // Exactly 16 remain, so the memory is filled up to its limit and not emptied wholesale when it
    // overflows. The picture asked for last must be among them.
    EXPECT_EQ(images().count(), 16);
    EXPECT_TRUE(images().cached(fullPath + u"?n=199"_s));
}

// ---- badges and direction

struct BadgeRow
{
    const char *name;
    QString status;
    L::Language language;
    QString label; // empty: no badge
};

class StatusBadgeTest : public testing::TestWithParam<BadgeRow>
{
protected:
    // The language is global, so it is put back to English for the tests that run later.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(StatusBadgeTest, MarksOnlyApprovedAndRejected)
{
    L::setCurrent(GetParam().language);
    QWidget tile;
    auto *row = new QHBoxLayout(&tile);
    auto *badge = new StatusBadge(GetParam().status);
    row->addWidget(badge);
    tile.show();
    const bool marks = !GetParam().label.isEmpty();
    EXPECT_EQ(badge->marks(), marks);
    EXPECT_EQ(badge->isVisible(), marks);
    EXPECT_EQ(badge->accessibleName(), GetParam().label);
    // A status without a mark hides the badge and also gives it a zero size, so it asks for no
    // room in the tile.
    EXPECT_EQ(badge->sizeHint(), marks ? QSize(30, 30) : QSize(0, 0));
}

// Statuses match exactly, in lower case: "Approved" with a capital gets no badge, just like "new"
// or an empty status. The label follows the language and is what assistive tools read.
INSTANTIATE_TEST_SUITE_P(Rows, StatusBadgeTest,
    testing::Values(BadgeRow {"approved", u"approved"_s, L::Language::En, u"Approved"_s},
        BadgeRow {"rejected", u"rejected"_s, L::Language::En, u"Rejected"_s},
        BadgeRow {"approved_he", u"approved"_s, L::Language::He, u"אושר"_s},
        BadgeRow {"rejected_ru", u"rejected"_s, L::Language::Ru, u"Отклонено"_s},
        BadgeRow {"new", u"new"_s, L::Language::En, QString()},
        BadgeRow {"empty", QString(), L::Language::En, QString()},
        BadgeRow {"capitalised", u"Approved"_s, L::Language::En, QString()}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(GalleryContentDirection, FollowsTheLeanOfTheText)
{
    const struct
    {
        QString text;
        Qt::LayoutDirection direction;
    } rows[] = {{u"שלום עולם"_s, Qt::RightToLeft}, {u"Hello"_s, Qt::LeftToRight},
        {u"123 - !"_s, Qt::LeftToRight}, {QString(), Qt::LeftToRight}};
    for (const auto &row : rows) {
        QWidget view;
        // The view starts right-to-left, so the left-to-right rows pass only if the call really
        // sets the direction. Text with no letters, or no text at all, counts as left-to-right.
        view.setLayoutDirection(Qt::RightToLeft);
        contentDirection(&view, row.text);
        EXPECT_EQ(view.layoutDirection(), row.direction) << row.text.toStdString();
    }
}

// ---- screenshots, for people to look at

class GalleryPictureShots : public GalleryImagesTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(GalleryPictureShots, PlaceholderPicturesAndBadges)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    Shots shots(GetParam(), u"gallery-images"_s, dataFolder());
    standin().answer(fullPath, 200, png({160, 90}, QColor(0x3a7bd5)), "image/png", -1);
    QWidget page;
    page.resize(420, 140);
    auto *row = new QHBoxLayout(&page);
    auto *waiting = new GalleryPicture(u"webapi/projects/7/media/404"_s, true);
    auto *fit = new GalleryPicture(fullPath, true);
    // The extra query gives this view a key of its own, so it is fetched separately from the
    // fitted one.
    auto *fill = new GalleryPicture(fullPath + u"?fill"_s, false);
    for (GalleryPicture *picture : {waiting, fit, fill}) {
        picture->setMinimumSize(100, 100);
        row->addWidget(picture);
    }
    row->addWidget(new StatusBadge(u"approved"_s));
    row->addWidget(new StatusBadge(u"rejected"_s));
    row->addWidget(new StatusBadge(u"new"_s));
    // The reply is held for five seconds so that this view still shows its placeholder when the
    // picture is taken. The wait below leaves it out for the same reason. The 404 in its path is a
    // media id, not a status.
    standin().delay(u"webapi/projects/7/media/404"_s, 5000);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fit->hasImage() && fill->hasImage(); }, patientMs));
    shots.save(page, u"row"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, GalleryPictureShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace gallery_images_test_file
