/*
 * Tests the checklist score card at two levels: its static helpers, which turn a checklist into
 * plain values such as chips, tiles and banner parts, and the built widget, whose labels and named
 * children must show those values. Small builders make the checklists, and parameter tables hold
 * one row per band, rounding or language case. Language and reduced motion are settings shared by
 * the whole process, so a test sets them before it builds a card and the fixture puts them back
 * afterwards. The picture tests at the end run only when a folder is named in the environment.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/ink.h"
#include "kit/motion.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "work/project_app/checklist_score.h"
#include "work/project_app/finish_button.h"
#include "support/shown_texts.h"
#include "support/thread_clock.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"

using namespace Qt::StringLiterals;

namespace checklist_score_test_file {

namespace {

using Chip = ChecklistScore::Chip;
using Tile = ChecklistScore::Tile;
using Session = ProjectChecklist::Session;
using Stats = ProjectChecklist::Stats;
using Day = ProjectChecklist::Day;

// The day that chipLabel compares against and that the builders put on each checklist and session.
// Being fixed, it keeps "Today" independent of the machine's clock.
const QString today = u"2025-03-10"_s;
// 14:30 on 10 March 2025, UTC.
constexpr double savedAt = 1741617000;

// Makes keys k0, k1 and so on up to count - 1. Two calls with the same prefix share their first
// entries, which is how checklist() gets done entries that match its keys.
QStringList numbered(int count, const QString &prefix = u"k"_s)
{
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys.append(prefix + QString::number(i));
    return keys;
}

// The done entries are the first ones of the keys, so checklist(4, 1) scores 25. With done larger
// than keys the extra entries match no key: checklist(4, 5) also has k4 done, while the keys end
// at k3.
ProjectChecklist checklist(int keys, int done)
{
    ProjectChecklist list;
    list.day = today;
    list.keys = numbered(keys);
    list.done = numbered(done);
    return list;
}

// A session of 3 out of 4 with score 75. Minutes and volume default to zero and the note to empty,
// which are the values the banner leaves out, so a test passes just what it wants to see.
Session saved(qint64 minutes = 0, qint64 volume = 0, QString note = {})
{
    Session session;
    session.day = today;
    session.done = 3;
    session.total = 4;
    session.score = 75;
    session.minutes = minutes;
    session.volume = volume;
    session.note = std::move(note);
    session.finishedAt = savedAt;
    return session;
}

// The saved time as the card must write it in English.
QString savedTime()
{
    // QDateTime::fromSecsSinceEpoch gives local time, so the text is computed here instead of
    // written as 14:30, which would match only where the local zone is at UTC.
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    return british.toString(QDateTime::fromSecsSinceEpoch(qint64(savedAt)).time(), QLocale::ShortFormat);
}

// Puts back English and full motion after each test. Both are process-wide, so a Hebrew or
// reduced-motion case would otherwise change what later tests in the same run read.
class ScoreTest : public testing::Test
{
protected:
    void TearDown() override
    {
        L::setCurrent(L::Language::En);
        Defaults::set(QString::fromLatin1(Motion::reduceKey), false);
    }
};

// ---- the cheer line

struct CheerCase
{
    const char *name;
    int score;
    QString expected;
};

// Needs no clean-up of its own, since cheer() is called here without a change of language or
// settings.
class ScoreCheer : public testing::TestWithParam<CheerCase>
{
};

// The bands are 0, 1 to 33, 34 to 66, 67 to 99, and 100 upwards. The rows sit on both sides of
// each border, so a border moved by one point fails: 33 is still a good start and 34 is already
// halfway.
TEST_P(ScoreCheer, FollowsTheBands)
{
    EXPECT_EQ(ChecklistScore::cheer(GetParam().score), GetParam().expected);
}

// These English lines serve both the cheer rows and the English rows of the progress table, so a
// changed wording is edited once.
const QString start = u"Let's go! Tick the first one"_s;
const QString good = u"Good start, keep going"_s;
const QString half = u"Halfway there 🔥"_s;
const QString almost = u"Almost there 💪"_s;
const QString perfect = u"Perfect! 🏆"_s;

INSTANTIATE_TEST_SUITE_P(Bands, ScoreCheer,
    testing::Values(CheerCase {"zero", 0, start}, CheerCase {"one", 1, good}, CheerCase {"s33", 33, good},
        CheerCase {"s34", 34, half}, CheerCase {"s66", 66, half}, CheerCase {"s67", 67, almost},
        CheerCase {"s99", 99, almost}, CheerCase {"s100", 100, perfect}, CheerCase {"over", 125, perfect}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the progress row in each language

struct CountCase
{
    const char *name;
    L::Language language;
    int keys;
    int done;
    QString count;
    QString percent;
    QString cheer;
};

// Joins the shared fixture to the parameter through WithParamInterface. TestWithParam would bring
// in a second testing::Test base beside the one from ScoreTest.
class ScoreCount : public ScoreTest, public testing::WithParamInterface<CountCase>
{
};

TEST_P(ScoreCount, ShowsTheCountAndTheCheer)
{
    const CountCase &row = GetParam();
    // Must come before the card is built, because the labels are read straight after construction.
    L::setCurrent(row.language);
    ChecklistScore card(checklist(row.keys, row.done), nullptr);
    const QStringList texts = labelTexts(card);
    EXPECT_TRUE(texts.contains(row.count)) << texts.join(u" | "_s).toStdString();
    EXPECT_TRUE(texts.contains(row.cheer)) << texts.join(u" | "_s).toStdString();
    // Reads the score with no event loop turn in between, so a new card must start at its value
    // and not run up to it from zero. It is rounded first: 3 of 5 gives 60%, and 5 of 4 gives 125%
    // without a cap.
    EXPECT_EQ(QString::number(qRound(card.shownScore())) + u'%', row.percent);
}

// With no keys the score is 0 and not a division by zero, and the card still shows "0 of 0" with
// the opening cheer.
INSTANTIATE_TEST_SUITE_P(Rows, ScoreCount,
    testing::Values(CountCase {"no_keys", L::Language::En, 0, 0, u"0 of 0"_s, u"0%"_s, start},
        CountCase {"english", L::Language::En, 5, 3, u"3 of 5"_s, u"60%"_s, half},
        // More done entries than keys: the number stays as it is, the ring is full.
        CountCase {"over", L::Language::En, 4, 5, u"5 of 4"_s, u"125%"_s, perfect},
        CountCase {"hebrew", L::Language::He, 5, 3, u"3 מתוך 5"_s, u"60%"_s, u"באמצע הדרך 🔥"_s},
        CountCase {"russian", L::Language::Ru, 5, 5, u"5 из 5"_s, u"100%"_s, u"Идеально! 🏆"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- day chips

struct ChipLabelCase
{
    const char *name;
    QString day;
    bool closed;
    L::Language language;
    QString expected;
};

class ScoreChipLabel : public ScoreTest, public testing::WithParamInterface<ChipLabelCase>
{
};

// The label depends on the day, on whether it equals today, and on closed, which adds the tick.
// Other days become day.month without leading zeros, so 2025-03-07 reads 7.3.
TEST_P(ScoreChipLabel, ReadsTheDay)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(ChecklistScore::chipLabel(GetParam().day, today, GetParam().closed), GetParam().expected);
}

// The last rows pin down odd input. Empty pieces between dashes are skipped, so "-2025--03-07-"
// still has three pieces and reads 7.3. Text without exactly three pieces comes back unchanged,
// and a piece that is no number counts as 0, giving 0.3.
INSTANTIATE_TEST_SUITE_P(Rows, ScoreChipLabel,
    testing::Values(ChipLabelCase {"today", today, false, L::Language::En, u"Today"_s},
        ChipLabelCase {"today_saved", today, true, L::Language::En, u"Today ✓"_s},
        ChipLabelCase {"today_hebrew", today, true, L::Language::He, u"היום ✓"_s},
        ChipLabelCase {"today_russian", today, false, L::Language::Ru, u"Сегодня"_s},
        ChipLabelCase {"leading_zeros", u"2025-03-07"_s, false, L::Language::En, u"7.3"_s},
        ChipLabelCase {"december", u"2025-12-01"_s, true, L::Language::En, u"1.12 ✓"_s},
        ChipLabelCase {"weekday", u"Monday"_s, false, L::Language::En, u"Monday"_s},
        ChipLabelCase {"not_a_number", u"2025-03-xx"_s, false, L::Language::En, u"0.3"_s},
        ChipLabelCase {"empty_pieces", u"-2025--03-07-"_s, false, L::Language::En, u"7.3"_s},
        ChipLabelCase {"four_pieces", u"2025-03-07-1"_s, false, L::Language::En, u"2025-03-07-1"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// One history day with its counts, the percentage they must give and the tone that percentage must
// get. Tones are named by an enum and looked up inside the test, so the table holds no resolved
// colours.
struct ChipColourCase
{
    const char *name;
    qint64 done;
    qint64 total;
    int percent;
    enum { Green, Amber, Faint } tone;
};

class ScoreChipColour : public ScoreTest, public testing::WithParamInterface<ChipColourCase>
{
};

// Goes through chips() first and feeds the resulting percentage to chipColour(), so the rounding
// and the colour borders are checked together. A day from the history is never closed here, even
// at a high score.
TEST_P(ScoreChipColour, ColoursTheHistoryDay)
{
    const ChipColourCase &row = GetParam();
    ProjectChecklist list = checklist(3, 1);
    list.history = {Day {u"2025-03-09"_s, row.done, row.total}};
    const QList<Chip> chips = ChecklistScore::chips(list);
    ASSERT_EQ(chips.size(), 1);
    EXPECT_EQ(chips.first().percent, row.percent);
    EXPECT_FALSE(chips.first().closed);
    const Tone &tone = row.tone == ChipColourCase::Green ? Ink::green()
        : row.tone == ChipColourCase::Amber              ? Ink::amber()
                                                         : Skins::current().faint;
    const QColor expected = tone.resolve();
    EXPECT_EQ(ChecklistScore::chipColour(chips.first().percent), expected);
}

// Green starts at 80, amber at 40, and anything lower is faint. A zero or negative total gives 0
// percent whatever was done. In the last row 2^60 times 100 would not fit in 64 bits, and the
// result must stop at the largest int.
INSTANTIATE_TEST_SUITE_P(Rows, ScoreChipColour,
    testing::Values(ChipColourCase {"p80", 4, 5, 80, ChipColourCase::Green},
        ChipColourCase {"p79", 79, 100, 79, ChipColourCase::Amber},
        ChipColourCase {"p40", 2, 5, 40, ChipColourCase::Amber},
        ChipColourCase {"p39", 39, 100, 39, ChipColourCase::Faint},
        ChipColourCase {"no_total", 3, 0, 0, ChipColourCase::Faint},
        ChipColourCase {"negative_total", 3, -2, 0, ChipColourCase::Faint},
        // Halves round away from zero: 1 of 8 is 12.5.
        ChipColourCase {"half", 1, 8, 13, ChipColourCase::Faint},
        // A count far past any day must not wrap round into a negative percentage.
        ChipColourCase {"huge", qint64(1) << 60, 1, std::numeric_limits<int>::max(), ChipColourCase::Green}),
    [](const auto &row) { return std::string(row.param.name); });

// One saved session is enough to set the whole history aside: 8 March has no session and vanishes.
// For 9 March the chip takes the session's own score of 55, not the 100 that 4 of 4 would give,
// and each chip from a session is closed.
TEST_F(ScoreTest, SessionsWinOverHistory)
{
    ProjectChecklist list = checklist(4, 2);
    list.history = {Day {u"2025-03-08"_s, 1, 4}, Day {u"2025-03-09"_s, 4, 4}};
    Session yesterday = saved();
    yesterday.day = u"2025-03-09"_s;
    yesterday.score = 55;
    Session now = saved();
    now.score = 90;
    list.sessions = {yesterday, now};
    // Oldest first, in the order of the sessions. The second chip shows 90 although the session
    // counts 3 of 4, so the stored score is used and not worked out again.
    const QList<Chip> expected {
        Chip {u"2025-03-09"_s, u"9.3 ✓"_s, 55, true},
        Chip {today, u"Today ✓"_s, 90, true},
    };
    EXPECT_EQ(ChecklistScore::chips(list), expected);
}

TEST_F(ScoreTest, NoDaysLeaveOutTheChipsSection)
{
    ProjectChecklist list = checklist(4, 2);
    EXPECT_TRUE(ChecklistScore::chips(list).isEmpty());
    ChecklistScore card(list, nullptr);
    EXPECT_FALSE(labelTexts(card).contains(u"Recent days"_s));

    // The same card gets its first history day, so setList() has to add a section that was absent
    // at construction. The checklist itself stands at 2 of 4, so the 25% looked for below can come
    // only from the chip for 1 of 4.
    list.history = {Day {u"2025-03-08"_s, 1, 4}};
    card.setList(list);
    EXPECT_TRUE(labelTexts(card).contains(u"Recent days"_s));
    EXPECT_TRUE(labelTexts(card).contains(u"25%"_s));
}

// ---- statistics tiles

struct TileCase
{
    const char *name;
    std::optional<Stats> stats;
    QStringList amounts;
    QList<Tile> expected;
};

// Each row is checked twice, as values from tiles() and as panels in the built card, so the two
// cannot drift apart.
class ScoreTiles : public ScoreTest, public testing::WithParamInterface<TileCase>
{
};

TEST_P(ScoreTiles, ShowTheTotals)
{
    const TileCase &row = GetParam();
    ProjectChecklist list = checklist(3, 1);
    list.stats = row.stats;
    list.amounts = row.amounts;
    EXPECT_EQ(ChecklistScore::tiles(list), row.expected);

    ChecklistScore card(list, nullptr);
    auto *stats = card.findChild<QWidget *>(u"project.app.stats"_s);
    // The section must be missing altogether when there are no tiles; an empty container would
    // fail here too.
    ASSERT_EQ(stats != nullptr, !row.expected.isEmpty());
    if (stats) {
        // Counts direct children only, so a panel nested inside a tile would not be taken for
        // another tile.
        EXPECT_EQ(
            stats->findChildren<RoundedPanel *>(Qt::FindDirectChildrenOnly).size(), row.expected.size());
    }
}

// Only count and volume vary, as they decide which tiles appear. The other fields hold fixed,
// distinct numbers, so a value that lands in the wrong tile shows up. Minutes and best score have
// no tile.
Stats stats(qint64 count, qint64 volume)
{
    Stats made;
    made.count = count;
    made.week = 2;
    made.streak = 1;
    made.avgScore = 83;
    made.bestScore = 100;
    made.minutes = 75;
    made.volume = volume;
    return made;
}

const QList<Tile> four {
    {u"3"_s, u"total"_s}, {u"2"_s, u"7 days"_s}, {u"1"_s, u"streak"_s}, {u"83%"_s, u"average"_s}};

QList<Tile> withVolume()
{
    QList<Tile> five = four;
    five.append(Tile {u"250"_s, u"reps"_s});
    return five;
}

// A count of 0 hides all tiles, even with volume and week filled in. The volume tile needs both a
// volume above zero and a unit, and the unit is the first amount name: with reps and rounds it
// reads "250 reps".
INSTANTIATE_TEST_SUITE_P(Rows, ScoreTiles,
    testing::Values(TileCase {"no_stats", std::nullopt, {u"reps"_s}, {}},
        TileCase {"nothing_saved", stats(0, 250), {u"reps"_s}, {}},
        TileCase {"no_volume", stats(3, 0), {u"reps"_s}, four},
        TileCase {"volume", stats(3, 250), {u"reps"_s, u"rounds"_s}, withVolume()},
        TileCase {"volume_without_unit", stats(3, 250), {}, four}),
    [](const auto &row) { return std::string(row.param.name); });

// The labels follow the current language while the numbers and the percent sign stay the same.
// With no volume there are four tiles, as in English.
TEST_F(ScoreTest, TilesSpeakHebrew)
{
    L::setCurrent(L::Language::He);
    ProjectChecklist list = checklist(3, 1);
    list.stats = stats(3, 0);
    const QList<Tile> expected {
        {u"3"_s, u"סה״כ"_s}, {u"2"_s, u"ב-7 ימים"_s}, {u"1"_s, u"ברצף"_s}, {u"83%"_s, u"ממוצע"_s}};
    EXPECT_EQ(ChecklistScore::tiles(list), expected);
}

// ---- the saved-day banner

struct BannerCase
{
    const char *name;
    L::Language language;
    Session session;
    QStringList amounts;
    QStringList rest; // after the time
};

// A row gives only the parts after the time, since the time depends on the local zone and on the
// language's way of writing it.
class ScoreBanner : public ScoreTest, public testing::WithParamInterface<BannerCase>
{
};

TEST_P(ScoreBanner, ListsWhatApplies)
{
    const BannerCase &row = GetParam();
    L::setCurrent(row.language);
    ProjectChecklist list = checklist(4, 3);
    list.amounts = row.amounts;
    list.finished = row.session;
    const QStringList parts = ChecklistScore::bannerParts(list);
    ASSERT_FALSE(parts.isEmpty());
    EXPECT_FALSE(parts.first().isEmpty());
    // The exact time is compared in English alone, because savedTime() formats it with the British
    // locale. For the other languages it only has to be there.
    if (row.language == L::Language::En) {
        EXPECT_EQ(parts.first(), savedTime());
    }
    EXPECT_EQ(parts.mid(1), row.rest);
}

// Minutes and volume each drop out at zero, and volume also drops out when the checklist names no
// amounts: 120 without a unit adds nothing to the line.
INSTANTIATE_TEST_SUITE_P(Rows, ScoreBanner,
    testing::Values(BannerCase {"time_only", L::Language::En, saved(0, 0), {u"reps"_s}, {}},
        BannerCase {"minutes", L::Language::En, saved(25, 0), {u"reps"_s}, {u"25 min"_s}},
        BannerCase {"minutes_hebrew", L::Language::He, saved(25, 0), {}, {u"25 דק׳"_s}},
        BannerCase {"minutes_russian", L::Language::Ru, saved(25, 0), {}, {u"25 мин"_s}},
        BannerCase {"volume", L::Language::En, saved(25, 120), {u"reps"_s}, {u"25 min"_s, u"120 reps"_s}},
        BannerCase {"volume_without_unit", L::Language::En, saved(0, 120), {}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ScoreTest, BannerShowsTheSavedDay)
{
    ProjectChecklist list = checklist(4, 3);
    ChecklistScore card(list, nullptr);
    EXPECT_EQ(card.findChild<QWidget *>(u"project.app.finished"_s), nullptr);

    list.finished = saved(25, 0);
    card.setList(list);
    // Looked up right after setList(), without running the event loop. The banner found by this
    // name must therefore already show the new list; an old one still waiting for deleteLater()
    // could be found in its place.
    auto *banner = card.findChild<QWidget *>(u"project.app.finished"_s);
    ASSERT_NE(banner, nullptr);
    QStringList expected {u"Done for today ✓"_s, savedTime() + u" · 25 min"_s};
    EXPECT_EQ(labelTexts(*banner), expected);

    list.finished = saved(25, 0, u"Knees felt fine"_s);
    card.setList(list);
    banner = card.findChild<QWidget *>(u"project.app.finished"_s);
    ASSERT_NE(banner, nullptr);
    // The note comes as a label of its own after the time line. Without a note there are just two
    // labels, so an empty third one would fail the comparison above.
    expected.append(u"Knees felt fine"_s);
    EXPECT_EQ(labelTexts(*banner), expected);
}

// Feeds a note of 100,000 characters without a single space, and numbers of 2^40, which do not fit
// in an int, to the complete card with banner, tiles, chip and button.
TEST_F(ScoreTest, LongNoteAndHugeNumbersStayDrawable)
{
    ProjectChecklist list = checklist(3, 3);
    list.amounts = {u"reps"_s};
    list.finished = saved(qint64(1) << 40, qint64(1) << 40, QString(100000, u'x'));
    list.stats = stats(qint64(1) << 40, qint64(1) << 40);
    list.sessions = {saved()};
    list.sessions.first().score = qint64(1) << 40;
    // Started before the card is built, so that construction, layout and painting all count
    // towards the limit.
    const ThreadClock timer; // this thread's own time: a crowded machine adds nothing to it
    ChecklistScore card(list, [] {});
    card.resize(400, 600);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    EXPECT_FALSE(card.grab().isNull());
    // A freeze of many seconds showed here once: the whole note was wrapped at every layout.
    EXPECT_LT(timer.elapsed(), 3000);
    // The volume tile comes last and must keep all 64 bits: 2^40 is 1099511627776. The chip's
    // percentage is an int, so the same number stops at the largest int there.
    EXPECT_EQ(ChecklistScore::tiles(list).last().value, u"1099511627776"_s);
    EXPECT_EQ(ChecklistScore::chips(list).first().percent, std::numeric_limits<int>::max());
}

// ---- the finish button at the end of the card

TEST_F(ScoreTest, FinishButtonOnlyWithAnAction)
{
    // An empty action means no button at all, not a disabled one.
    ChecklistScore bare(checklist(3, 1), nullptr);
    EXPECT_EQ(bare.findChild<FinishButton *>(), nullptr);

    int finished = 0;
    ChecklistScore card(checklist(3, 1), [&] { ++finished; });
    auto *button = card.findChild<FinishButton *>(u"project.app.finish"_s);
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(finished, 1);

    // A reply that saves the day turns the card's button into the update.
    ProjectChecklist done = checklist(3, 3);
    done.finished = saved();
    card.setList(done);
    // The very same button must survive setList(). The action may call setList() from inside the
    // click, and a button deleted at that point would still be in the middle of handling it.
    EXPECT_EQ(card.findChild<FinishButton *>(u"project.app.finish"_s), button);
    EXPECT_EQ(button->label(), u"Update the log"_s);
}

// ---- the ring's motion

class ScoreRingMotion : public ScoreTest, public testing::WithParamInterface<bool>
{
};

// Covers both motion settings with one change from 1 of 4 to 3 of 4, that is from 25 to 75.
// Reduced motion has to jump there at once; otherwise the ring has to be on its way.
TEST_P(ScoreRingMotion, ReachesTheNewScore)
{
    const bool reduced = GetParam();
    Defaults::set(QString::fromLatin1(Motion::reduceKey), reduced);
    ChecklistScore card(checklist(4, 1), nullptr);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    EXPECT_DOUBLE_EQ(card.shownScore(), 25);

    card.setList(checklist(4, 3));
    if (reduced) {
        EXPECT_DOUBLE_EQ(card.shownScore(), 75);
    } else {
        // Read before the event loop runs again, so an animation cannot have finished yet. A card
        // that jumps despite full motion fails here.
        EXPECT_LT(card.shownScore(), 75);
    }
    // Compares exactly, so the motion must end on 75 itself and not merely close to it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return card.shownScore() == 75; }, patientMs));
}

INSTANTIATE_TEST_SUITE_P(Motion, ScoreRingMotion, testing::Bool(),
    [](const auto &row) { return std::string(row.param ? "reduced" : "moving"); });

// ---- how it looks

class ChecklistScoreShots : public testing::TestWithParam<ShotCase>
{
protected:
    void TearDown() override
    {
        // The look of a picture lives in stored settings, the language, the layout direction and
        // the application palette. All of these outlast the test, so a dark or right-to-left look
        // would leak into the next one.
        Defaults::remove(u"qv.appearance"_s);
        Defaults::remove(u"qv.lang"_s);
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Appearance::resetForTesting();
        QApplication::setPalette(QPalette());
    }
};

TEST_P(ChecklistScoreShots, MidDayAndSaved)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "set QV_SHOTS_DIR to look at the pictures";
    const Shots shots(GetParam(), u"checklist-score"_s, QString());
    const bool hebrew = GetParam().language == L::Language::He;

    ProjectChecklist midDay = checklist(6, 4);
    midDay.amounts = {hebrew ? u"חזרות"_s : u"reps"_s};
    // The days come to 100, 33, 67, 0 and 67 percent, so green, amber and faint chips all appear
    // in one picture.
    midDay.history = {Day {u"2025-03-06"_s, 6, 6}, Day {u"2025-03-07"_s, 2, 6}, Day {u"2025-03-08"_s, 4, 6},
        Day {u"2025-03-09"_s, 0, 6}, Day {today, 4, 6}};

    ProjectChecklist savedDay = midDay;
    savedDay.done = numbered(6);
    savedDay.finished = saved(42, 180,
        hebrew ? u"הברכיים הרגישו טוב, להוסיף משקל בפעם הבאה"_s : u"Knees felt fine, add weight next time"_s);
    Session before = saved(30, 120);
    before.day = u"2025-03-08"_s;
    before.score = 67;
    Session early = saved(20, 60);
    early.day = u"2025-03-07"_s;
    early.score = 33;
    // These sessions replace the history inherited from midDay, so the saved picture shows three
    // closed chips of 33, 67 and 100 percent.
    savedDay.sessions = {early, before, *savedDay.finished};
    // saved() gives every session a score of 75, so the copy in the list is raised to fit six of
    // six. The session in finished is a separate copy and keeps its 75.
    savedDay.sessions.last().score = 100;
    // Three sessions with volumes of 60, 120 and 180 make 360, so the tiles agree with the chips
    // beside them.
    savedDay.stats = stats(3, 360);

    const std::vector<std::pair<QString, ProjectChecklist>> looks {
        {u"midday"_s, midDay}, {u"saved"_s, savedDay}};
    for (const auto &[what, list] : looks) {
        QWidget page;
        page.setAutoFillBackground(true);
        QPalette palette = page.palette();
        // A bare QWidget would be painted in the default window colour; filling it with the skin's
        // shell colour puts the card on the background of the look being shown.
        palette.setColor(QPalette::Window, Skins::current().shell.resolve());
        page.setPalette(palette);
        auto *layout = new QVBoxLayout(&page);
        // Adding the card to the page's layout makes the page its parent, so it is deleted with
        // the page at the end of each turn.
        layout->addWidget(new ChecklistScore(list, [] {}));
        layout->addStretch();
        page.resize(420, 560);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        shots.save(page, what);
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, ChecklistScoreShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace checklist_score_test_file
