#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "core/app_paths.h"
#include "core/lang.h"
#include "kit/capsule_chip.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/symbol_button.h"
#include "net/act.h"
#include "platform/desktop_files.h"
#include "app/files/stored_files.h"
#include "work/gallery/gallery_browser.h"
#include "work/gallery/gallery_grid.h"
#include "work/gallery/gallery_home.h"
#include "net/gallery_images.h"
#include "work/gallery/gallery_model.h"
#include "work/gallery/gallery_shelf_view.h"
#include "work/project_app/project_app_view.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "work/gallery_items.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace gallery_views_test_file {

namespace {

// An item belongs to a shelf when its group string equals this key, so a key that differs from the
// items' strings gives a card with no media.
ProjectGallery::Shelf shelf(
    QString key, QString title, QString subtitle = {}, std::optional<qint64> cover = {})
{
    ProjectGallery::Shelf made;
    made.key = std::move(key);
    made.title = std::move(title);
    made.subtitle = std::move(subtitle);
    made.cover = cover;
    return made;
}

// Items come first because nearly every case needs them. Nothing checks that an item's shelf is in
// the list, and several cases use that to build items whose shelf is gone.
ProjectGallery galleryOf(
    QList<ProjectGallery::Item> items, QList<ProjectGallery::Shelf> shelves = {}, QString title = {})
{
    ProjectGallery gallery;
    gallery.title = std::move(title);
    gallery.groups = std::move(shelves);
    gallery.items = std::move(items);
    return gallery;
}

// Writes each chip as object name, equals sign, count, and a star when checked, for example
// "gallery.kind.image=2*". Comparing the whole list tests the order, the counts and the choice at
// once, and an extra chip fails too.
QStringList chipNames(const GalleryBrowser &browser)
{
    QStringList out;
    for (const CapsuleChip *chip : browser.chips())
        out << chip->objectName() + u'=' + chip->look().trailing + (chip->isChecked() ? u"*"_s : QString());
    return out;
}

// The language of a case, put back after it.
class LanguageScope
{
public:
    // The language is global to the process, so the scope must be a named local that lives until
    // the end of the test. The destructor goes to English, not to the language found here, so
    // scopes must not be nested.
    explicit LanguageScope(L::Language language) { L::setCurrent(language); }
    ~LanguageScope() { L::setCurrent(L::Language::En); }
};

// --- the summary line and the shelf's progress, in three languages ---

struct SummaryCase
{
    // Becomes the end of the test's name through the lambda in the instantiation, so it must be
    // unique in its table and hold only letters, digits and underscores. The other case tables
    // follow the same rule.
    const char *name;
    L::Language language;
    QList<ProjectGallery::Item> items;
    QString expected;
};

class GallerySummary : public testing::TestWithParam<SummaryCase>
{
};

// The summary is a static function of the gallery and the current language, so no widget is built.
// The language has to be set before the call.
TEST_P(GallerySummary, ReadsApprovedThenEachKind)
{
    const LanguageScope language(GetParam().language);
    EXPECT_EQ(GalleryHome::summary(galleryOf(GetParam().items)), GetParam().expected);
}

// Items 1 and 2 are approved, giving 2 of 5; the rejected item 5 counts only in the total. Videos
// are 1, 3 and 5, images are 2 and 4. The shelves are mixed on purpose, one item having none and
// one naming a missing shelf, because the summary counts them all alike.
const QList<ProjectGallery::Item> twoOfFive {galleryItem(1, u"a"_s, u"video"_s, u"approved"_s),
    galleryItem(2, u"b"_s, u"image"_s, u"approved"_s), galleryItem(3, {}, u"video"_s),
    galleryItem(4, u"gone"_s, u"image"_s), galleryItem(5, u"a"_s, u"video"_s, u"rejected"_s)};

// The fixedOrder row gives doc, short, voice, image and expects shorts, images, voice, documents,
// so the order comes from the kinds and not from the items. A kind with no items is left out, and
// an empty gallery still reads "0/0 approved".
INSTANTIATE_TEST_SUITE_P(Rows, GallerySummary,
    testing::Values(
        SummaryCase {"english", L::Language::En, twoOfFive, u"2/5 approved · 3 Videos · 2 Images"_s},
        SummaryCase {"hebrew", L::Language::He, twoOfFive, u"2/5 אושרו · 3 סרטונים · 2 תמונות"_s},
        SummaryCase {"russian", L::Language::Ru, twoOfFive, u"2/5 одобрено · 3 Видео · 2 Фото"_s},
        SummaryCase {
            "oneVoice", L::Language::En, {galleryItem(1, {}, u"voice"_s)}, u"0/1 approved · 1 Voice"_s},
        // A kind outside the table counts among all items and has no phrase of its own.
        SummaryCase {"unknownKind", L::Language::En,
            {galleryItem(1, {}, u"scan"_s, u"approved"_s), galleryItem(2, {}, u"doc"_s)},
            u"1/2 approved · 1 Documents"_s},
        SummaryCase {"fixedOrder", L::Language::En,
            {galleryItem(1, {}, u"doc"_s), galleryItem(2, {}, u"short"_s), galleryItem(3, {}, u"voice"_s),
                galleryItem(4, {}, u"image"_s)},
            u"0/4 approved · 1 Shorts · 1 Images · 1 Voice · 1 Documents"_s},
        SummaryCase {"empty", L::Language::En, {}, u"0/0 approved"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct ProgressCase
{
    const char *name;
    L::Language language;
    int approved;
    int total;
    QString text;
    // The approved share from 0 to 1; 2 of 5 gives 0.4.
    double fraction;
};

class ShelfProgress : public testing::TestWithParam<ProgressCase>
{
};

TEST_P(ShelfProgress, ReadsInTheInterfaceLanguage)
{
    const LanguageScope language(GetParam().language);
    EXPECT_EQ(GalleryShelfView::progress(GetParam().approved, GetParam().total), GetParam().text);
    EXPECT_DOUBLE_EQ(GalleryShelfView::fraction(GetParam().approved, GetParam().total), GetParam().fraction);
}

// The emptyShelf row guards the division: with a total of 0 the fraction must be 0.0, not the NaN
// that 0.0 / 0.0 would give. Russian puts the verb first, so the text can't be glued together from
// the English word order.
INSTANTIATE_TEST_SUITE_P(Rows, ShelfProgress,
    testing::Values(ProgressCase {"english", L::Language::En, 2, 5, u"2 of 5 approved"_s, 0.4},
        ProgressCase {"hebrew", L::Language::He, 2, 5, u"2 מתוך 5 אושרו"_s, 0.4},
        ProgressCase {"russian", L::Language::Ru, 2, 5, u"Одобрено 2 из 5"_s, 0.4},
        ProgressCase {"emptyShelf", L::Language::En, 0, 0, u"0 of 0 approved"_s, 0.0}),
    [](const auto &row) { return std::string(row.param.name); });

// --- the browser and its grid, without the service ---

class GalleryBrowserTest : public testing::Test
{
protected:
    // Objects released with deleteLater wait for an event loop that these tests may never return
    // to. Delivering those events here deletes them while the fixture's model still exists, and
    // keeps them from leaking into the next test.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // The project number. It comes back in the media paths and in the names of the download
    // folders.
    GalleryModel model {12};
};

// Two values are kept apart here: kind() is what the user chose and shownKind() is what can be
// shown now. The choice has to survive a refresh in which its kind has no items.
TEST_F(GalleryBrowserTest, AKindThatGoesAwayFallsBackAndComesBackChosen)
{
    model.setGallery(galleryOf({galleryItem(1, u"s"_s, u"image"_s), galleryItem(2, u"s"_s, u"doc"_s),
        galleryItem(3, u"s"_s, u"image"_s)}));
    GalleryBrowser browser(&model, u"s"_s);
    browser.chip(GalleryKind::Doc)->click();
    EXPECT_EQ(browser.shownKind(), GalleryKind(GalleryKind::Doc));
    // Documents are shown as rows, so the tile grid hides. The browser itself is never shown, so
    // isVisible() would be false in either case; isVisibleTo asks whether the grid would appear if
    // its parent did.
    EXPECT_FALSE(browser.grid()->isVisibleTo(&browser));

    // The only document is gone. The browser falls back to images, but kind() still says Doc, and
    // the grid is filled with the two images.
    model.setGallery(galleryOf({galleryItem(1, u"s"_s, u"image"_s), galleryItem(3, u"s"_s, u"image"_s)}));
    EXPECT_EQ(browser.shownKind(), GalleryKind(GalleryKind::Image));
    EXPECT_EQ(browser.kind(), std::optional<GalleryKind>(GalleryKind::Doc));
    EXPECT_EQ(chipNames(browser), QStringList {u"gallery.kind.image=2*"_s});
    EXPECT_EQ(browser.grid()->items().size(), 2);

    // A different document, item 4 and not the old item 2, is enough to bring the choice back: the
    // browser remembers the kind, not the item.
    model.setGallery(galleryOf({galleryItem(1, u"s"_s, u"image"_s), galleryItem(4, u"s"_s, u"doc"_s)}));
    EXPECT_EQ(browser.shownKind(), GalleryKind(GalleryKind::Doc));
    EXPECT_EQ(chipNames(browser), (QStringList {u"gallery.kind.image=1"_s, u"gallery.kind.doc=1*"_s}));
}

TEST_F(GalleryBrowserTest, ChipsFollowTheKindOrderWithTheirCounts)
{
    // The shelf's only voice item, other shelves, the home's own items and an unknown kind.
    model.setGallery(galleryOf({galleryItem(1, u"s"_s, u"doc"_s), galleryItem(2, u"s"_s, u"image"_s),
        galleryItem(3, u"t"_s, u"video"_s), galleryItem(4, u"s"_s, u"short"_s),
        galleryItem(5, u"s"_s, u"image"_s), galleryItem(6, {}, u"voice"_s),
        galleryItem(7, u"s"_s, u"scan"_s)}));
    // Only items 1, 2, 4, 5 and 7 are on shelf "s". Item 7 has an unknown kind and gets no chip,
    // which leaves one short, two images and one document. With nothing chosen, the first chip is
    // the checked one.
    GalleryBrowser browser(&model, u"s"_s);
    EXPECT_EQ(chipNames(browser),
        (QStringList {u"gallery.kind.short=1*"_s, u"gallery.kind.image=2"_s, u"gallery.kind.doc=1"_s}));

    // Built while shelf "t" holds one video, then refreshed to two voice items. The checked chip
    // moves to voice, yet kind() stays empty, because falling back must not count as a choice by
    // the user.
    GalleryBrowser voices(&model, u"t"_s);
    model.setGallery(galleryOf({galleryItem(1, u"t"_s, u"voice"_s), galleryItem(2, u"t"_s, u"voice"_s)}));
    EXPECT_EQ(chipNames(voices), QStringList {u"gallery.kind.voice=2*"_s});
    EXPECT_FALSE(voices.kind().has_value());

    // A shelf with no items has no chips and shows Image by default, with a grid that asks for no
    // height.
    GalleryBrowser empty(&model, u"nothing"_s);
    EXPECT_TRUE(empty.chips().isEmpty());
    EXPECT_EQ(empty.shownKind(), GalleryKind(GalleryKind::Image));
    EXPECT_EQ(empty.grid()->heightForWidth(400), 0);
}

struct TileCase
{
    const char *name;
    QString kind;
    double duration;
    int columns;
    double ratio;
    bool title;
    bool pill;
};

// GalleryBrowserTest already derives from testing::Test, so the parameter comes from
// WithParamInterface. TestWithParam would bring in a second Test base. The later fixtures with
// parameters do the same.
class GalleryTiles : public GalleryBrowserTest, public testing::WithParamInterface<TileCase>
{
};

TEST_P(GalleryTiles, TakeTheShapeOfTheirKind)
{
    const TileCase &row = GetParam();
    model.setGallery(galleryOf({galleryItem(1, u"s"_s, row.kind, {}, u"Tiles going up"_s, row.duration)}));
    GalleryBrowser browser(&model, u"s"_s);
    const GalleryGrid *grid = browser.grid();
    EXPECT_EQ(grid->columns(), row.columns);
    // The tolerance covers the rounded table values: 16 / 9 is 1.77777…, written as 1.7778.
    EXPECT_NEAR(grid->ratio(), row.ratio, 1e-3);
    EXPECT_EQ(grid->showsTitle(0), row.title);
    EXPECT_EQ(grid->showsDuration(0), row.pill);
    EXPECT_EQ(grid->tileName(0), u"gallery.item.1"_s);
}

// The pill needs both a kind that plays and a usable duration. An image with a duration of 40
// shows none, and neither does a short whose duration is NaN, negative or as large as 1e300. Zero
// stands for no known duration. Columns, ratio and title depend on the kind alone.
INSTANTIATE_TEST_SUITE_P(Rows, GalleryTiles,
    testing::Values(TileCase {"short", u"short"_s, 27, 3, 0.5625, true, true},
        TileCase {"video", u"video"_s, 312, 1, 1.7778, true, true},
        TileCase {"videoWithoutDuration", u"video"_s, 0, 1, 1.7778, true, false},
        TileCase {"imageWithDuration", u"image"_s, 40, 3, 1.0, false, false},
        TileCase {"notANumber", u"short"_s, std::numeric_limits<double>::quiet_NaN(), 3, 0.5625, true, false},
        TileCase {"negative", u"short"_s, -1, 3, 0.5625, true, false},
        TileCase {"huge", u"short"_s, 1e300, 3, 0.5625, true, false}),
    [](const auto &row) { return std::string(row.param.name); });

// Seven tiles in three columns fill rows of 3, 3 and 1, so the height is three sides and two gaps.
// Tile 4 is the middle one of the second row, which makes a mix-up of rows and columns visible.
TEST_F(GalleryBrowserTest, TilesStandInRowsAndOpenByTheirPlace)
{
    QList<ProjectGallery::Item> images;
    for (qint64 id = 101; id <= 107; ++id)
        images << galleryItem(id, u"s"_s, u"image"_s);
    model.setGallery(galleryOf(images));
    GalleryGrid grid(&model);
    grid.setItems(images, 3, 1.0);
    grid.resize(300, grid.heightForWidth(300));
    // The same whole-number division as the layout must give; pixels left over by it do not widen
    // the tiles.
    const int side = (300 - 2 * GalleryGrid::columnGap) / 3;
    EXPECT_EQ(grid.height(), 3 * side + 2 * GalleryGrid::rowGap);
    // Column 0 starts at x = 1, so column 1 starts one side and one gap further on.
    EXPECT_EQ(
        grid.tileRect(4).topLeft(), QPoint(1 + side + GalleryGrid::columnGap, side + GalleryGrid::rowGap));
    EXPECT_EQ(grid.tileAt(grid.tileRect(4).center()), 4);
    // Tile 0 covers x from 1 to side, so side + 3 lies just past it. This holds as long as
    // columnGap is more than 2.
    EXPECT_EQ(grid.tileAt(QPoint(1 + side + 2, 5)), -1); // between two tiles
    EXPECT_EQ(grid.tileName(4), u"gallery.item.105"_s);

    grid.setLayoutDirection(Qt::RightToLeft);
    // Mirrored, tile 0 stands at the right. QRect::right() is the last pixel inside, so 298 in a
    // width of 300 leaves one free pixel, matching the free pixel at the left in the other
    // direction.
    EXPECT_EQ(grid.tileRect(0).right(), 300 - 2);
    grid.setLayoutDirection(Qt::LeftToRight);

    grid.show();
    std::optional<int> opened;
    QObject::connect(&grid, &GalleryGrid::opened, [&](int index) { opened = index; });
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.tileRect(4).center());
    EXPECT_EQ(opened, 4);
    opened.reset();
    // A press that ends on another tile opens nothing.
    QTest::mousePress(&grid, Qt::LeftButton, {}, grid.tileRect(0).center());
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, grid.tileRect(1).center());
    EXPECT_FALSE(opened.has_value());
    // Home goes to tile 0, Down to tile 3, Right to tile 4, and Return opens it. The value was
    // reset before the stray press, so a 4 here can only come from the keyboard.
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Home);
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Right);
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(opened, 4);
}

// A video or a short carries a play mark in the middle of its picture; a picture does not. Read
// from the drawn tiles: white where the mark's triangle is, the placeholder elsewhere.
TEST_F(GalleryBrowserTest, VideoTilesCarryAPlayMarkAndPicturesNone)
{
    QList<ProjectGallery::Item> items {galleryItem(201, u"s"_s, u"video"_s),
        galleryItem(202, u"s"_s, u"short"_s), galleryItem(203, u"s"_s, u"image"_s)};
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        GalleryGrid grid(nullptr);
        grid.setLayoutDirection(direction);
        grid.setItems(items, 3, 1.0);
        // Three items in three columns make a single row, so the grab holds all three kinds side
        // by side.
        grid.resize(330, grid.heightForWidth(330));
        const QImage drawn = grid.grab().toImage();
        for (int index = 0; index < items.size(); ++index) {
            // Measured in the picture area, not in the whole tile, because that is where the mark
            // is centred.
            const QPoint middle = grid.pictureRect(index).center();
            const QColor at = drawn.pixelColor(middle);
            // A little below 255 on each channel, so that smoothing or colour rounding does not
            // turn a drawn mark into a miss.
            const bool white = at.red() > 245 && at.green() > 245 && at.blue() > 245;
            // The loops run six checks in one test, so a failure prints the kind, the colour found
            // and the direction to tell which one it was.
            EXPECT_EQ(white, items.at(index).kind != u"image"_s)
                << items.at(index).kind.toStdString() << " " << at.name().toStdString() << " "
                << int(direction);
        }
    }
}

// Each slash becomes a dash, so a title can't add folders to the path the document is saved under.
// An empty title still needs a file name and becomes "file".
TEST(GalleryDocNames, FollowTheTitle)
{
    EXPECT_EQ(GalleryBrowser::docName(u"Plan/final.pdf"_s), u"Plan-final.pdf"_s);
    EXPECT_EQ(GalleryBrowser::docName(QString()), u"file"_s);
    EXPECT_EQ(GalleryBrowser::docName(u"a/b/c"_s), u"a-b-c"_s);
}

// --- the home and the shelf page, without the service ---

class GalleryHomeTest : public GalleryBrowserTest
{
};

struct HeadingCase
{
    const char *name;
    L::Language language;
    QString title;
    QString shown;
    Qt::LayoutDirection direction;
};

class GalleryHeading : public GalleryHomeTest, public testing::WithParamInterface<HeadingCase>
{
};

// The direction comes from the gallery's own title and not from the interface language: a Hebrew
// title runs right to left under English. Without a title the heading is the word for a gallery in
// the current language, and the label stays left to right even in Hebrew.
TEST_P(GalleryHeading, TakesTheTitlesOwnDirection)
{
    const LanguageScope language(GetParam().language);
    model.setGallery(galleryOf({galleryItem(1, {}, u"image"_s)}, {}, GetParam().title));
    GalleryHome home(&model);
    auto *title = home.findChild<QLabel *>(u"gallery.title"_s);
    EXPECT_EQ(title->text(), GetParam().shown);
    EXPECT_EQ(title->layoutDirection(), GetParam().direction);
}

INSTANTIATE_TEST_SUITE_P(Rows, GalleryHeading,
    testing::Values(HeadingCase {"untitled", L::Language::En, {}, u"Gallery"_s, Qt::LeftToRight},
        HeadingCase {"untitledHebrew", L::Language::He, {}, u"גלריה"_s, Qt::LeftToRight},
        HeadingCase {"untitledRussian", L::Language::Ru, {}, u"Галерея"_s, Qt::LeftToRight},
        HeadingCase {"hebrewTitle", L::Language::En, u"תמונות מהגג"_s, u"תמונות מהגג"_s, Qt::RightToLeft}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(GalleryHomeTest, CardsThenMoreThenTheMediaOnNoShelf)
{
    // Items 3 and 5 are on no shelf and form the home's own media. Item 4 names a shelf that is
    // not in the list. The shelves are given as b, a, e, so sorting the cards by key or title
    // would fail, and "e" has no items but still gets a card.
    model.setGallery(galleryOf(
        {galleryItem(1, u"b"_s, u"image"_s, u"approved"_s), galleryItem(2, u"a"_s, u"doc"_s),
            galleryItem(3, {}, u"doc"_s), galleryItem(4, u"gone"_s, u"doc"_s), galleryItem(5, {}, u"image"_s),
            galleryItem(6, u"a"_s, u"short"_s), galleryItem(7, u"a"_s, u"image"_s)},
        {shelf(u"b"_s, u"Before"_s), shelf(u"a"_s, u"After"_s), shelf(u"e"_s, u"Empty"_s)}));
    GalleryHome home(&model);
    home.resize(500, 1600);
    home.show();
    QStringList order;
    for (const QWidget *card : home.cards())
        order << card->objectName();
    EXPECT_EQ(order, (QStringList {u"gallery.shelf.b"_s, u"gallery.shelf.a"_s, u"gallery.shelf.e"_s}));
    auto *more = home.findChild<QLabel *>(u"gallery.more"_s);
    EXPECT_TRUE(more->isVisibleTo(&home));
    EXPECT_EQ(more->text(), u"More"_s);
    // browser() is null when the home has no media of its own, so it is tested before use here and
    // after each refresh.
    ASSERT_NE(home.browser(), nullptr);
    // The item of a shelf that is gone is on no card and not among the home's own.
    home.browser()->choose(GalleryKind::Doc);
    EXPECT_EQ(
        chipNames(*home.browser()), (QStringList {u"gallery.kind.image=1"_s, u"gallery.kind.doc=1*"_s}));
    // The rows appear some time after the choice. Only once row 3 is there does the missing row 4
    // prove anything; checked earlier, it would be missing in any case.
    ASSERT_TRUE(waitUntil([&] { return home.browser()->docRow(3) != nullptr; }));
    EXPECT_EQ(home.browser()->docRow(4), nullptr);

    // A card's kinds in the fixed order; its seal green with one approved, white without.
    QStringList kinds;
    for (const QWidget *chip : home.card(u"a"_s)->findChildren<QWidget *>(Qt::FindChildrenRecursively)) {
        // 19 is the length of "gallery.shelf.kind.", so what remains is the kind's own name. Shelf
        // "a" holds doc, short, image in that order, and the card must show short, image, doc.
        if (chip->objectName().startsWith(u"gallery.shelf.kind."_s))
            kinds << chip->objectName().mid(19);
    }
    EXPECT_EQ(kinds, (QStringList {u"short"_s, u"image"_s, u"doc"_s}));
    // Looks the label up on each call instead of keeping a pointer to it. Shelf "a" has items 2, 6
    // and 7, none approved, which gives "0/3".
    auto seal = [&](const QString &key) {
        return home.card(key)->findChild<QLabel *>(u"gallery.shelf.approved"_s);
    };
    EXPECT_EQ(seal(u"a"_s)->text(), u"0/3"_s);
    EXPECT_EQ(seal(u"a"_s)->palette().color(QPalette::WindowText).alpha(), 179);
    EXPECT_EQ(seal(u"b"_s)->text(), u"1/1"_s);
    EXPECT_EQ(seal(u"b"_s)->palette().color(QPalette::WindowText), Ink::green().resolve());
    EXPECT_EQ(seal(u"e"_s)->text(), u"0/0"_s);

    // Without shelves the home's own media follow the heading with no "More".
    model.setGallery(galleryOf({galleryItem(3, {}, u"doc"_s)}));
    EXPECT_TRUE(home.cards().isEmpty());
    // The label is the same object as before the refresh: the home hides it and does not build a
    // new one, so the pointer stays usable.
    EXPECT_FALSE(more->isVisibleTo(&home));
    ASSERT_NE(home.browser(), nullptr);
    // And with nothing on no shelf, no browser at all.
    model.setGallery(galleryOf({galleryItem(1, u"b"_s, u"image"_s)}, {shelf(u"b"_s, u"Before"_s)}));
    EXPECT_EQ(home.browser(), nullptr);
    EXPECT_FALSE(more->isVisibleTo(&home));
}

TEST_F(GalleryHomeTest, AHebrewShelfLaysItsCardOutRightToLeftInAnyLanguage)
{
    model.setGallery(galleryOf({galleryItem(1, u"h"_s, u"image"_s)},
        {shelf(u"h"_s, u"אחרי העבודה"_s, u"הגג החדש"_s), shelf(u"e"_s, u"After"_s, u"The new roof"_s)}));
    GalleryHome home(&model);
    // Finds a title by its visible text. The cast on the last return gives both returns the type
    // QLabel *, which the lambda needs to deduce its result. A miss yields null, so the test
    // asserts before it uses the label.
    auto titleOf = [&](const QString &key, const QString &text) {
        for (QLabel *label : home.card(key)->findChildren<QLabel *>()) {
            if (label->text() == text)
                return label;
        }
        return static_cast<QLabel *>(nullptr);
    };
    ASSERT_NE(titleOf(u"h"_s, u"אחרי העבודה"_s), nullptr);
    EXPECT_TRUE(titleOf(u"h"_s, u"אחרי העבודה"_s)->isRightToLeft());
    EXPECT_FALSE(titleOf(u"e"_s, u"After"_s)->isRightToLeft());
}

// Follows a shelf page through the loss of its shelf. The page holds the key and not the shelf, so
// it must stay usable when the key no longer matches anything.
TEST_F(GalleryHomeTest, ACardOpensItsShelfAndTheShelfPageOutlivesItsShelf)
{
    model.setGallery(
        galleryOf({galleryItem(1, u"b"_s, u"image"_s, u"approved"_s), galleryItem(2, u"b"_s, u"image"_s)},
            {shelf(u"b"_s, u"Before"_s, u"The leak"_s), shelf(u"e"_s, u"Empty"_s)}));
    // Created with new and handed to the stack; nothing in the test deletes it.
    auto *home = new GalleryHome(&model);
    PageStack stack(home, u"Roof"_s, u"projects"_s);
    stack.resize(500, 700);
    stack.show();
    static_cast<QAbstractButton *>(home->card(u"b"_s))->click();
    // The depth counts the pages above the home, so one opened shelf gives 1 and the bare home
    // gives 0.
    ASSERT_EQ(stack.depth(), 1);
    auto *page = qobject_cast<GalleryShelfView *>(stack.current());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(stack.title(), u"Before"_s);
    EXPECT_EQ(page->findChild<QLabel *>(u"gallery.shelf.progress"_s)->text(), u"1 of 2 approved"_s);
    EXPECT_EQ(page->browser()->group(), u"b"_s);

    // A refresh that takes the shelf away leaves a page with no title and nothing to browse.
    model.setGallery(galleryOf({galleryItem(1, u"x"_s, u"image"_s)}, {shelf(u"x"_s, u"Other"_s)}));
    // The page stays on the stack and follows the refresh: empty title, hidden label, no chips and
    // "0 of 0". Leaving it is up to the user, here through pop().
    EXPECT_EQ(stack.title(), QString());
    EXPECT_FALSE(page->findChild<QLabel *>(u"gallery.shelf.title"_s)->isVisibleTo(page));
    EXPECT_TRUE(page->browser()->chips().isEmpty());
    EXPECT_EQ(page->findChild<QLabel *>(u"gallery.shelf.progress"_s)->text(), u"0 of 0 approved"_s);
    stack.pop();
    // The home was refreshed while it lay under the page, so the card for the new shelf is already
    // there.
    static_cast<QAbstractButton *>(home->card(u"x"_s))->click();
    EXPECT_EQ(stack.title(), u"Other"_s);
}

// --- against the stand-in ---

class GalleryLive : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // Records the path and reports success, so no program starts on the machine that runs the
        // tests.
        DesktopFiles::setOpenerForTesting([this](const QUrl &url) {
            opened << url.toLocalFile();
            return true;
        });
        StoredFiles::setMessageForTesting([this](const QString &text) { told << text; });
        // The picture cache is shared by the whole process. A thumbnail left by an earlier test
        // would save a request and upset the counts.
        GalleryImages::shared().clear();
    }
    void TearDown() override
    {
        // The widgets go first, while the model they point to and the hooks still exist. The hooks
        // are then emptied because they capture this fixture, which is about to be destroyed. The
        // base is torn down last.
        m_widgets.clear();
        DesktopFiles::setOpenerForTesting({});
        StoredFiles::setMessageForTesting({});
        GalleryImages::shared().clear();
        SignedInTest::TearDown();
    }

    // Takes over a widget and returns a reference that is good until TearDown. The reference is
    // taken before the move, which empties the pointer. When the vector grows it moves the
    // pointers and not the widgets, so earlier references stay valid. W must derive from QWidget.
    template <typename W> W &keep(std::unique_ptr<W> widget)
    {
        W &out = *widget;
        m_widgets.push_back(std::move(widget));
        return out;
    }

    static QString media(qint64 id) { return u"webapi/projects/12/media/"_s + QString::number(id); }

    GalleryModel model {12};
    QStringList opened;
    QStringList told;

private:
    std::vector<std::unique_ptr<QWidget>> m_widgets;
};

TEST_F(GalleryLive, TwoQuickTapsDownloadOnceAndOpenTheCopy)
{
    const ProjectGallery::Item permit
        = galleryItem(1211, u"r"_s, u"doc"_s, u"approved"_s, u"Plans/permit.pdf"_s);
    model.setGallery(galleryOf({permit}));
    auto &browser = keep(std::make_unique<GalleryBrowser>(&model, u"r"_s));
    browser.resize(400, 300);
    browser.show();
    // Holds back one answer so that the second click arrives while the first download is still
    // running. With a quick answer the test could pass or fail by timing.
    standin().delay(media(1211), 300, 1);
    ASSERT_TRUE(waitUntil([&] { return browser.docRow(1211) != nullptr; }));
    auto *row = browser.docRow(1211);
    auto *button = row->findChild<QAbstractButton *>();
    button->click();
    button->click();
    // Each document has its own key, "d" and the item's id, so one running download does not mark
    // the others as busy.
    EXPECT_TRUE(browser.act()->isBusy(u"d1211"_s));
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }, patientMs));
    EXPECT_EQ(standin().count(media(1211)), 1);
    // The folder carries the project and item numbers, which keeps equal titles of different items
    // apart. The title "Plans/permit.pdf" loses its slash on the way.
    const QString expected = AppPaths::scratch() + u"/gallery-12-1211/Plans-permit.pdf"_s;
    EXPECT_EQ(opened, QStringList {expected});
    EXPECT_EQ(browser.preview(), expected);
    EXPECT_TRUE(QFile(expected).readAll().isEmpty() || QFileInfo(expected).size() > 0);
    EXPECT_TRUE(QFile::exists(expected));

    // Again: the same file, replaced, and still one file in the folder.
    button->click();
    // Waits for the end of the action as well as for the opener, so the folder is counted when
    // nothing is being written or replaced any more.
    ASSERT_TRUE(
        waitUntil([&] { return opened.size() == 2 && !browser.act()->isBusy(u"d1211"_s); }, patientMs));
    EXPECT_EQ(QDir(AppPaths::scratch() + u"/gallery-12-1211"_s).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(browser.act()->failure().isEmpty());
}

struct DocNameCase
{
    const char *name;
    QString title;
    QString file;
};

class GalleryDocFiles : public GalleryLive, public testing::WithParamInterface<DocNameCase>
{
};

TEST_P(GalleryDocFiles, LandInTheItemsOwnFolder)
{
    // Item 1213 is a text file: it opens in the app's own text view, never on the desktop.
    const ProjectGallery::Item doc = galleryItem(1213, {}, u"doc"_s, {}, GetParam().title);
    model.setGallery(galleryOf({doc}));
    auto &browser = keep(std::make_unique<GalleryBrowser>(&model, QString()));
    // Called directly, without showing the browser or waiting for a row, because only the place
    // and name of the file matter here.
    browser.openDoc(doc);
    ASSERT_TRUE(waitUntil([&] { return !browser.preview().isEmpty(); }, patientMs));
    EXPECT_EQ(browser.preview(), AppPaths::scratch() + u"/gallery-12-1213/"_s + GetParam().file);
    EXPECT_TRUE(QFileInfo(browser.preview()).isFile());
    EXPECT_TRUE(opened.isEmpty());
    // The text view is a window of its own and is not among the kept widgets, so TearDown would
    // not remove it. Closing it keeps it out of the next case.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName().contains(u"preview"_s))
            top->close();
    }
}

// "." and ".." name folders and not files, so they become "file" like an empty title. A lone "/"
// turns into "-", which is a valid name and stays. Control characters are dropped, not replaced:
// a, U+0001, b, newline, c gives "abc".
INSTANTIATE_TEST_SUITE_P(Rows, GalleryDocFiles,
    testing::Values(DocNameCase {"slashes", u"Plan/final.txt"_s, u"Plan-final.txt"_s},
        DocNameCase {"empty", {}, u"file"_s}, DocNameCase {"dot", u"."_s, u"file"_s},
        DocNameCase {"dotDot", u".."_s, u"file"_s}, DocNameCase {"onlySlash", u"/"_s, u"-"_s},
        DocNameCase {"controls", u"a\u0001b\nc"_s, u"abc"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct DocFailureCase
{
    const char *name;
    int status; // 0: the connection drops
    QByteArray body;
    QString text;
};

class GalleryDocFailures : public GalleryLive, public testing::WithParamInterface<DocFailureCase>
{
};

TEST_P(GalleryDocFailures, ShowUnderTheBrowserAndClearOnTheNextTry)
{
    const ProjectGallery::Item doc = galleryItem(1211, {}, u"doc"_s, {}, u"Permit"_s);
    model.setGallery(galleryOf({doc}));
    auto &browser = keep(std::make_unique<GalleryBrowser>(&model, QString()));
    browser.show();
    if (GetParam().status == 0)
        standin().drop(media(1211), 1);
    else
        standin().answer(media(1211), GetParam().status, GetParam().body, "application/json", 1);
    browser.openDoc(doc);
    // Both conditions are needed: the action is also idle before the request goes out, and the
    // request is counted before its failure has been handled.
    ASSERT_TRUE(
        waitUntil([&] { return standin().count(media(1211)) == 1 && !browser.act()->isBusy(u"d1211"_s); }));
    auto *failure = browser.findChild<QLabel *>(u"gallery.browser.failure"_s);
    EXPECT_EQ(failure->text(), GetParam().text);
    EXPECT_TRUE(failure->isVisibleTo(&browser));
    EXPECT_TRUE(opened.isEmpty());
    // A failed download must leave no file behind under the document's name.
    EXPECT_FALSE(QFileInfo::exists(AppPaths::scratch() + u"/gallery-12-1211/Permit"_s));

    browser.openDoc(doc);
    // Checked with no wait in between: the old message goes as soon as a new try starts, not when
    // it succeeds.
    EXPECT_FALSE(failure->isVisibleTo(&browser));
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }, patientMs));
}

// The text is the server's "detail" if there is one, else the status as "HTTP 500", else the
// message for a lost connection.
INSTANTIATE_TEST_SUITE_P(Rows, GalleryDocFailures,
    testing::Values(DocFailureCase {"refusedWithReason", 500, R"({"detail":"The file is being replaced"})",
                        u"The file is being replaced"_s},
        DocFailureCase {"refusedWithoutReason", 500, "{}", u"HTTP 500"_s},
        DocFailureCase {"dropped", 0, {}, u"Cannot reach the server."_s}),
    [](const auto &row) { return std::string(row.param.name); });

// A document row has no "Save a copy…": a file that does not open never points to one.
struct DocRefusalCase
{
    const char *name;
    QByteArray bytes; // empty: the stand-in's own PDF
    QString told;
};

class GalleryDocRefusals : public GalleryLive, public testing::WithParamInterface<DocRefusalCase>
{
};

TEST_P(GalleryDocRefusals, OfferNoCopyTheRowLacks)
{
    // Replaces the fixture's opener for this test. Returning false sends the code down the path
    // where the download worked but nothing could open the file.
    DesktopFiles::setOpenerForTesting([this](const QUrl &url) {
        opened << url.toLocalFile();
        return false; // no program for it on this computer
    });
    const ProjectGallery::Item doc = galleryItem(1211, {}, u"doc"_s, {}, u"Permit"_s);
    model.setGallery(galleryOf({doc}));
    auto &browser = keep(std::make_unique<GalleryBrowser>(&model, QString()));
    browser.show();
    if (!GetParam().bytes.isEmpty())
        standin().answer(media(1211), 200, GetParam().bytes, "application/octet-stream", 1);
    browser.openDoc(doc);
    ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }));
    // The whole list is compared, so a second message for the same file would fail. The action
    // itself must report no failure, because the download succeeded.
    EXPECT_EQ(told, QStringList {GetParam().told});
    EXPECT_FALSE(told.first().contains(StoredFiles::saveCopyText()));
    EXPECT_TRUE(browser.act()->failure().isEmpty());
}

// The byte string is split after \x7f because the E that follows is a hex digit and would be read
// as part of the escape. The length of 16 is given because the data holds zeros, at which a plain
// C string would end.
INSTANTIATE_TEST_SUITE_P(Rows, GalleryDocRefusals,
    testing::Values(
        DocRefusalCase {"pdfWithoutAProgram", {}, u"No program on this computer could open this file."_s},
        DocRefusalCase {"program",
            QByteArray("\x7f"
                       "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                16),
            u"This kind of file can’t be opened here."_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(GalleryLive, VerdictButtonsFollowTheStatusAtOnce)
{
    model.setGallery(galleryOf({galleryItem(1211, {}, u"doc"_s, u"approved"_s, u"Permit"_s)}));
    auto &browser = keep(std::make_unique<GalleryBrowser>(&model, QString()));
    browser.show();
    ASSERT_TRUE(waitUntil([&] { return browser.docRow(1211) != nullptr; }));
    // Searches for the buttons on every call, so the test does not depend on the row surviving a
    // change of status.
    auto verdicts = [&] { return browser.docRow(1211)->findChild<GalleryVerdicts *>(); };
    EXPECT_EQ(verdicts()->approve()->symbol(), u"checkmark.circle.fill"_s);
    EXPECT_EQ(verdicts()->approve()->accessibleName(), u"Approve"_s);
    // Pressing Approve on an approved item takes the verdict back, to "new". The status and the
    // symbol are checked before the server can have answered, so the model must change first and
    // send afterwards.
    verdicts()->approve()->click();
    EXPECT_EQ(model.status(1211), u"new"_s);
    EXPECT_EQ(verdicts()->approve()->symbol(), u"checkmark.circle"_s);
    verdicts()->reject()->click();
    EXPECT_EQ(verdicts()->reject()->symbol(), u"xmark.circle.fill"_s);
    // One request for each click. The second must be sent even though the first may still be under
    // way.
    ASSERT_TRUE(waitUntil([&] { return standin().count(media(1211) + u"/status"_s) == 2; }));
}

TEST_F(GalleryLive, AFailedVerdictShowsOnTheHomeAndTheShelfUntilOneSucceeds)
{
    model.setGallery(
        galleryOf({galleryItem(1208, u"r"_s, u"image"_s, u"approved"_s), galleryItem(1213, {}, u"doc"_s)},
            {shelf(u"r"_s, u"During"_s)}));
    // Both widgets watch the same model, and item 1213 is not on the page's shelf. The failure
    // belongs to the model, so it shows in both places.
    auto &home = keep(std::make_unique<GalleryHome>(&model));
    auto &page = keep(std::make_unique<GalleryShelfView>(&model, u"r"_s));
    standin().answer(
        media(1213) + u"/status"_s, 500, R"({"detail":"Verdicts are closed"})", "application/json", 1);
    model.mark(1213, u"approved"_s);
    ASSERT_TRUE(waitUntil([&] { return !model.failure().isEmpty(); }));
    EXPECT_EQ(home.findChild<QLabel *>(u"gallery.failure"_s)->text(), u"Verdicts are closed"_s);
    EXPECT_TRUE(home.findChild<QLabel *>(u"gallery.failure"_s)->isVisibleTo(&home));
    EXPECT_EQ(page.findChild<QLabel *>(u"gallery.shelf.failure"_s)->text(), u"Verdicts are closed"_s);
    // The refused verdict is rolled back to the empty status the item started with, not left as
    // approved.
    EXPECT_EQ(model.status(1213), QString());
    model.mark(1213, u"approved"_s);
    ASSERT_TRUE(waitUntil([&] { return model.failure().isEmpty(); }));
    EXPECT_FALSE(home.findChild<QLabel *>(u"gallery.failure"_s)->isVisibleTo(&home));
    EXPECT_FALSE(page.findChild<QLabel *>(u"gallery.shelf.failure"_s)->isVisibleTo(&page));
}

TEST_F(GalleryLive, OnlyTilesInViewAskForTheirThumbnails)
{
    QList<ProjectGallery::Item> many;
    for (qint64 id = 1; id <= 2000; ++id)
        many << galleryItem(5000 + id, {}, u"image"_s);
    model.setGallery(galleryOf(many));
    auto &scroll = keep(std::make_unique<QScrollArea>());
    // Makes the browser take the width of the view, so the grid lays out its columns for about 320
    // pixels.
    scroll.setWidgetResizable(true);
    auto *browser = new GalleryBrowser(&model, QString());
    scroll.setWidget(browser);
    scroll.resize(320, 400);
    scroll.show();
    // loading() is also 0 before anything has been asked for, so the request for the first tile is
    // part of the condition.
    ASSERT_TRUE(
        waitUntil([&] { return standin().count(media(5001)) == 1 && browser->grid()->loading() == 0; }));
    int asked = 0;
    for (qint64 id = 5001; id <= 7000; ++id)
        asked += standin().count(media(id));
    // A 400-pixel view holds a few rows of about 100-pixel tiles.
    EXPECT_GE(asked, 9);
    // With three columns, 9 is three rows and 18 is six. Four full rows would be 12 and a fifth
    // cut off by the edge makes 15, so the range allows for the chips above and for partly visible
    // rows.
    EXPECT_LE(asked, 18);
    EXPECT_EQ(standin().count(media(7000)), 0);
    // Thumbnails, never the full medium.
    EXPECT_EQ(standin().last(media(5001)).query, u"thumb=1"_s);
}

TEST_F(GalleryLive, ATileInMemoryIsDrawnWithoutAFetch)
{
    // Puts the thumbnail of 1201 in the shared cache and waits for it. The second argument of
    // path() asks for the thumbnail, so the grid must look under the same path to find it.
    ASSERT_TRUE(run(GalleryImages::shared().load(model.path(1201, true), QSize(90, 90))).has_value());
    // Forgets the request just made; without this the later count for 1201 could not be 0.
    standin().clearSeen();
    model.setGallery(galleryOf({galleryItem(1201, {}, u"image"_s), galleryItem(1202, {}, u"image"_s)}));
    auto &grid = keep(std::make_unique<GalleryGrid>(&model));
    grid.setItems(model.gallery().items, 3, 1.0);
    grid.resize(300, grid.heightForWidth(300));
    grid.show();
    // The request for 1202 shows that the grid has already asked for what it lacks. Only then does
    // a count of 0 for 1201 mean that it was not needed.
    ASSERT_TRUE(waitUntil([&] { return standin().count(media(1202)) == 1; }));
    EXPECT_EQ(standin().count(media(1201)), 0);
    const QImage shot = grid.grab().toImage();
    // tileRect is in widget units and the grabbed image in device pixels, so the point is scaled
    // before it is read.
    const QColor centre = shot.pixelColor(grid.tileRect(0).center() * shot.devicePixelRatio());
    const QColor drawn = GalleryImages::shared().cached(model.path(1201, true))->pixelColor(45, 45);
    // The cached picture may be scaled to fit the tile, so the colours only have to be close.
    EXPECT_NEAR(centre.red(), drawn.red(), 24);
    EXPECT_NEAR(centre.green(), drawn.green(), 24);
}

TEST_F(GalleryLive, TheDemoGalleryOpensFromTheAppAndLeadsToAShelf)
{
    auto *app = new ProjectAppView(12, 0);
    auto &stack = keep(std::make_unique<PageStack>(app, u"Roof repair"_s, u"projects"_s));
    stack.resize(700, 900);
    stack.show();
    ASSERT_TRUE(waitUntil([&] { return app->app().has_value(); }, patientMs));
    app->select(u"__gallery"_s);
    GalleryHome *home = app->findChild<GalleryHome *>();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->cards().size(), 4);
    // Here the gallery's own title replaces the default word "Gallery".
    EXPECT_EQ(home->findChild<QLabel *>(u"gallery.title"_s)->text(), u"Photos"_s);
    // The kinds add up to 1 + 1 + 7 + 2 + 2 = 13 of the 14 items. The remaining one is of a kind
    // without a phrase and appears only in the total.
    EXPECT_EQ(home->findChild<QLabel *>(u"gallery.summary"_s)->text(),
        u"4/14 approved · 1 Shorts · 1 Videos · 7 Images · 2 Voice · 2 Documents"_s);
    static_cast<QAbstractButton *>(home->card(u"repair"_s))->click();
    ASSERT_EQ(stack.depth(), 1);
    auto *page = qobject_cast<GalleryShelfView *>(stack.current());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(stack.title(), u"During the repair"_s);
    EXPECT_EQ(chipNames(*page->browser()),
        (QStringList {u"gallery.kind.short=1*"_s, u"gallery.kind.image=1"_s, u"gallery.kind.voice=1"_s,
            u"gallery.kind.doc=1"_s}));
    stack.pop();
    EXPECT_EQ(stack.depth(), 0);
}

// --- screenshots, for people to look at ---

class GalleryShots : public GalleryLive, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(GalleryShots, HomeShelfAndDocuments)
{
    // Comes before any widget is built, so an ordinary run spends no time on the waits below.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"gallery"_s, dataFolder() + u"/shots"_s);
    auto *app = new ProjectAppView(12, 0);
    auto &stack = keep(std::make_unique<PageStack>(app, u"Roof repair"_s, u"projects"_s));
    stack.resize(640, 1100);
    stack.show();
    ASSERT_TRUE(waitUntil([&] { return app->app().has_value(); }, patientMs));
    app->select(u"__gallery"_s);
    GalleryHome *home = app->findChild<GalleryHome *>();
    ASSERT_NE(home, nullptr);
    // A fixed wait that keeps the event loop running, so thumbnails can arrive and be drawn. The
    // pictures are for people and nothing is compared, so a late tile spoils an image but fails no
    // test.
    QTest::qWait(600);
    shots.save(stack, u"home"_s);
    auto *scroll = app->findChild<QScrollArea *>(u"project.app.page.__gallery"_s);
    // Without the scroll area only this one picture is left out; the shelves are still taken.
    if (scroll) {
        scroll->ensureWidgetVisible(home->findChild<QLabel *>(u"gallery.more"_s));
        QTest::qWait(400);
        shots.save(stack, u"home-more"_s);
    }
    for (const QString &key : {u"repair"_s, u"after"_s}) {
        static_cast<QAbstractButton *>(home->card(key))->click();
        auto *page = qobject_cast<GalleryShelfView *>(stack.current());
        ASSERT_NE(page, nullptr);
        QTest::qWait(600);
        shots.save(stack, u"shelf-"_s + key);
        if (key == u"repair"_s) {
            page->browser()->choose(GalleryKind::Doc);
            QTest::qWait(200);
            shots.save(stack, u"shelf-repair-docs"_s);
        }
        // Returns to the home before the next card is pressed, so each shelf opens directly above
        // it.
        stack.pop();
    }
}

// Runs the whole walk once for each look, with the test's name made from that look.
INSTANTIATE_TEST_SUITE_P(Looks, GalleryShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace gallery_views_test_file
