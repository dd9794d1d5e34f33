#include <QAbstractButton>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "chat/timeline/video_links.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "work/project_app/workout_video_sheet.h"
#include "support/address_catcher.h"
#include "support/printers.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace workout_video_sheet_test_file {

namespace {

// Mixes upper and lower case, digits, an underscore and a hyphen, so a change of case or escaping
// would show in the address and in the player's object name, which both contain it.
const QString videoId = u"aB3_dE5-gH7"_s;

// Both the still and the short page point at the local stand-in, so nothing reaches out.
class VideoSheetTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        Defaults::set(VideoLinks::thumbnailKey.toString(), standin().base().toString());
        Defaults::set(VideoLinks::watchKey.toString(), standin().base().toString());
    }
    void TearDown() override
    {
        Defaults::remove(VideoLinks::thumbnailKey.toString());
        Defaults::remove(VideoLinks::watchKey.toString());
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        StandinTest::TearDown();
    }

    // Passing nullopt makes a task without a video. Both arguments are taken by value, so they can
    // be moved into the task.
    static ProjectTask task(std::optional<QString> id, QString detail = u"3 sets of 12"_s)
    {
        ProjectTask made;
        made.title = u"**Squats**"_s;
        made.detail = std::move(detail);
        made.videoId = std::move(id);
        return made;
    }

    AddressCatcher m_opened; // no browser opens; the test sees what would have
};

TEST_F(VideoSheetTest, WithoutAVideoOnlyTextAndTheButton)
{
    WorkoutVideoSheet sheet(task(std::nullopt), false, [] {});
    sheet.show();
    // The player's object name ends in the video id, and this task has none, so the check goes by
    // the prefix over all child widgets.
    for (QWidget *child : sheet.findChildren<QWidget *>())
        EXPECT_FALSE(child->objectName().startsWith(u"project.app.player."_s))
            << child->objectName().toStdString();
    EXPECT_EQ(sheet.findChild<QWidget *>(u"project.app.video.link"_s), nullptr);
    EXPECT_NE(sheet.findChild<QAbstractButton *>(u"project.app.video.done"_s), nullptr);
}

struct DoneCase
{
    const char *name;
    L::Language language;
    bool done;
    QString label;
    int finishes;
};
class VideoDone : public VideoSheetTest, public testing::WithParamInterface<DoneCase>
{
};

// The button closes the sheet in either state, but calls the callback only for an exercise not yet
// done, so finishing twice is not reported twice.
TEST_P(VideoDone, FinishesOnlyWhenNotDoneAndCloses)
{
    const DoneCase &row = GetParam();
    // Set before the sheet is built, so that its labels are made in the row's language.
    L::setCurrent(row.language);
    int finishes = 0;
    WorkoutVideoSheet sheet(task(videoId), row.done, [&] { ++finishes; });
    sheet.show();
    auto *done = sheet.findChild<QAbstractButton *>(u"project.app.video.done"_s);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->text(), row.label);
    done->click();
    EXPECT_EQ(finishes, row.finishes);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(m_opened.taken.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, VideoDone,
    testing::Values(DoneCase {"notDone", L::Language::En, false, u"I did it"_s, 1},
        DoneCase {"alreadyDone", L::Language::En, true, u"Already done · Close"_s, 0},
        DoneCase {"notDoneHebrew", L::Language::He, false, u"סיימתי את התרגיל"_s, 1},
        DoneCase {"alreadyDoneRussian", L::Language::Ru, true, u"Уже отмечено · Закрыть"_s, 0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(VideoSheetTest, LinkAndStillOpenTheShortPageAndLeaveTheSheetOpen)
{
    // The expected address is the configured base, then "/shorts/", then the unchanged id.
    const QUrl shorts(standin().base().toString() + u"/shorts/"_s + videoId);
    WorkoutVideoSheet sheet(task(videoId), false, [] {});
    sheet.show();
    auto *link = sheet.findChild<QAbstractButton *>(u"project.app.video.link"_s);
    auto *player = sheet.findChild<QAbstractButton *>(u"project.app.player."_s + videoId);
    ASSERT_TRUE(link && player);
    EXPECT_EQ(link->text(), u"Open in YouTube"_s);
    link->click();
    player->click();
    // Two equal entries: one from the link and one from the picture, each opening the page once.
    EXPECT_EQ(m_opened.taken, (QList<QUrl> {shorts, shorts}));
    EXPECT_TRUE(sheet.isVisible());
}

TEST_F(VideoSheetTest, PlayerKeepsItsPortraitBoundsOnAWideSheet)
{
    WorkoutVideoSheet sheet(task(videoId), false, [] {});
    // Far wider and taller than the bounds below, so a player that simply filled the sheet would
    // fail.
    sheet.resize(1400, 1200);
    sheet.show();
    auto *player = sheet.findChild<QWidget *>(u"project.app.player."_s + videoId);
    ASSERT_TRUE(player);
    EXPECT_LE(player->width(), 340);
    EXPECT_LE(player->height(), 520);
}

struct DirectionCase
{
    const char *name;
    L::Language language;
    QString detail;
    Qt::LayoutDirection expected;
};
class VideoDirection : public VideoSheetTest, public testing::WithParamInterface<DirectionCase>
{
};

TEST_P(VideoDirection, ColumnFollowsTheDetail)
{
    const DirectionCase &row = GetParam();
    L::setCurrent(row.language);
    QGuiApplication::setLayoutDirection(row.language == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    ProjectTask hebrewTitle = task(std::nullopt, row.detail);
    // The title is Hebrew in every row, so it cannot be what decides: a column that followed the
    // title would fail the three left-to-right rows.
    hebrewTitle.title = u"סקוואט"_s;
    WorkoutVideoSheet sheet(hebrewTitle, false, [] {});
    auto *column = sheet.findChild<QWidget *>(u"project.app.video.text"_s);
    ASSERT_TRUE(column);
    EXPECT_EQ(column->layoutDirection(), row.expected);
}

// The first two rows set the detail against the interface language, and the detail wins. Empty
// text, or digits and signs alone, has no letter to give a direction; the column then runs left to
// right even in a Hebrew interface.
INSTANTIATE_TEST_SUITE_P(Rows, VideoDirection,
    testing::Values(
        DirectionCase {"hebrewDetailInEnglish", L::Language::En, u"שלושה סטים של 12"_s, Qt::RightToLeft},
        DirectionCase {"englishDetailInHebrew", L::Language::He, u"3 sets of 12"_s, Qt::LeftToRight},
        DirectionCase {"emptyDetailInHebrew", L::Language::He, {}, Qt::LeftToRight},
        DirectionCase {"digitsOnlyInHebrew", L::Language::He, u"3 × 12"_s, Qt::LeftToRight}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace workout_video_sheet_test_file
