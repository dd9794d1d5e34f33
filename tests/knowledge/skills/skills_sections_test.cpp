/*
 * Checks the cards that SkillsSections builds from a SkillsOverview, first through the plain
 * functions behind them (winner, change, wholeChars, top), then through the built widgets. Widget
 * tests fill the struct or decode JSON, build a card, find its children by objectName and compare
 * texts, palette colours or grabbed pixels. Pixels mean something only once the card is laid out
 * and exposed, which Shown takes care of. Language and layout direction are process-wide, so tests
 * that change them sit on a fixture that resets them, and the table-driven suites, which compare
 * English text, depend on that reset. The screenshot suite skips itself unless QV_SHOTS_DIR is
 * set.
 */
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "core/bidi.h"
#include "core/decode.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "knowledge/skills/skill_charts.h"
#include "knowledge/skills/skills_sections.h"
#include "support/printers.h"
#include "support/shots.h"
#include "support/shown_texts.h"

using namespace Qt::StringLiterals;

namespace {

using SkillsSections::Change;

// Puts language and direction back whatever a test set.
class SkillsSectionsTest : public testing::Test
{
protected:
    // gtest runs this after a failed ASSERT as well, which leaves the test body early, so
    // resetting at the end of a body would not be enough. The table suites below expect English
    // strings without choosing a language themselves.
    void TearDown() override
    {
        Defaults::remove(u"qv.lang"_s);
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

// Sets the two fields that decide a winner and leaves the others at the struct's own defaults.
SkillsOverview::Arm arm(qint64 queries, double deadSlotRate)
{
    SkillsOverview::Arm made;
    made.queries = queries;
    made.deadSlotRate = deadSlotRate;
    return made;
}

// Takes the path from JSON text through SkillsOverview::decode, so a test using it also covers how
// absent keys are decoded. The text must end in a null character, because QByteArray measures it
// that way.
SkillsOverview decoded(const char *json)
{
    return SkillsOverview::decode(Json::parse(QByteArray(json)));
}

// Reads the palette rather than pixels, so the widget need not be shown, and antialiased glyph
// edges cannot blur the comparison.
QColor textColour(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}

// Every widget of type T under root, whatever its objectName.
template <typename T> QList<T *> widgetsOf(const QWidget *root)
{
    // findChildren walks the whole subtree but not root itself, and lists the children of a parent
    // in their order. The dynamic_cast then selects by C++ type, so T needs no meta-object of its
    // own.
    QList<T *> found;
    for (QWidget *widget : root->findChildren<QWidget *>())
        if (auto *typed = dynamic_cast<T *>(widget))
            found.append(typed);
    return found;
}

template <typename T> T *widgetOf(const QWidget *root)
{
    // Returns null when nothing matches, so callers assert on the result before using it.
    const QList<T *> found = widgetsOf<T>(root);
    return found.isEmpty() ? nullptr : found.first();
}

// A section laid out at a phone-like width, as the page shows it.
struct Shown
{
    // Takes ownership of the card. Inside the body, card names the raw parameter, which stays
    // valid because the member already owns it. A null card, meaning a section left out, returns
    // early with exposed still false.
    explicit Shown(Card *card)
        : card(card)
    {
        if (!card)
            return;
        // heightForWidth answers -1 for a widget whose height does not depend on its width, and
        // the size hint's height then stands in.
        card->resize(
            420, card->heightForWidth(420) > 0 ? card->heightForWidth(420) : card->sizeHint().height());
        card->show();
        // The result is stored instead of asserted, because gtest's ASSERT macros return from the
        // function and cannot be used in a constructor. Tests assert on exposed before they sample
        // pixels.
        exposed = QTest::qWaitForWindowExposed(card);
    }
    // Deleting the card deletes its children too, so pointers obtained from findChild are good
    // only while the Shown lives.
    std::unique_ptr<Card> card;
    bool exposed = false;
};

// Whether the bar shows its tone at a share of its width from its leading (left) edge.
bool filledAt(ThinBar *bar, double share, const Tone &tone)
{
    // Share is applied to the grabbed image's own width, which follows the screen's pixel ratio.
    // It has to stay below 1, since at 1 the column would lie just outside the image. The colour
    // difference is summed over red, green and blue, and a total under 40 counts as the same tone.
    const QImage image = bar->grab().toImage();
    const QColor seen = image.pixelColor(int(image.width() * share), image.height() / 2);
    const QColor want = tone.resolve();
    return std::abs(seen.red() - want.red()) + std::abs(seen.green() - want.green())
        + std::abs(seen.blue() - want.blue())
        < 40;
}

// ---- the benchmark's winner

struct WinnerCase
{
    // Each row gives the four arms in the order SkillsSections::arms lists them, so the expected
    // winner can be written as a position.
    const char *name;
    SkillsOverview::Arm baseline, gated, mintGated, wiki;
    int winner; // position in the arm list, -1 for none
};

using rows::PrintTo; // a failing row prints as its name

class SkillsBenchmarkWinner : public testing::TestWithParam<WinnerCase>
{
};

// SkillsSections::winner returns the winning arm's label, so the row's position is turned into a
// label through the same list. When no arm qualifies the expected answer is an empty string.
TEST_P(SkillsBenchmarkWinner, FewestDeadSlotsAmongArmsAsked)
{
    const WinnerCase &row = GetParam();
    SkillsOverview::Benchmark run;
    run.baseline = row.baseline;
    run.gated = row.gated;
    run.mintGated = row.mintGated;
    run.wiki = row.wiki;
    const QList<SkillsSections::ArmEntry> arms = SkillsSections::arms(run);
    // Has to stop the test on failure, because the next line indexes the list with a position up
    // to 3.
    ASSERT_EQ(arms.size(), 4);
    EXPECT_EQ(SkillsSections::winner(arms), row.winner < 0 ? QString() : arms[row.winner].label);
}

// An arm takes part only with more than zero queries, and a later arm must be strictly lower to
// win. In the tie row, arms 0 and 3 both stand at 0.1 and position 0 wins. In the negative row,
// 0.01 is the lowest rate but its -5 queries rule it out, so 0.2 at position 2 wins. A lone asked
// arm wins even at 0.9.
INSTANTIATE_TEST_SUITE_P(Rows, SkillsBenchmarkWinner,
    testing::Values(WinnerCase {"fewestWins", arm(40, 0.3), arm(40, 0.2), arm(40, 0.25), arm(40, 0.1), 3},
        WinnerCase {"tieGoesToTheEarlierArm", arm(40, 0.1), arm(40, 0.3), arm(40, 0.3), arm(40, 0.1), 0},
        WinnerCase {"allEqualIsTheBaseline", arm(40, 0.2), arm(40, 0.2), arm(40, 0.2), arm(40, 0.2), 0},
        // Missing from the payload: rate 0, the lowest, yet never asked anything.
        WinnerCase {"unaskedArmIsOut", arm(40, 0.3), arm(0, 0), arm(40, 0.2), arm(40, 0.25), 2},
        WinnerCase {"negativeQueriesAreOut", arm(40, 0.3), arm(-5, 0.01), arm(40, 0.2), arm(40, 0.25), 2},
        WinnerCase {"onlyALaterArmAsked", arm(0, 0), arm(0, 0), arm(0, 0), arm(12, 0.9), 3},
        WinnerCase {"noneAskedNoWinner", arm(0, 0), arm(0, 0), arm(0, 0), arm(0, 0), -1}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- change lines

struct ChangeCase
{
    // Value is the signed change and unit its suffix. lowerIsBetter says which sign is an
    // improvement, and change is the resulting class, which the benchmark card shows as a colour.
    const char *name;
    double value;
    bool lowerIsBetter;
    QString unit;
    std::optional<QString> text; // none: a half, whose rounding is the formatter's
    Change change;
};

class SkillsChangeLine : public testing::TestWithParam<ChangeCase>
{
};

// Text and class are checked separately, because they round differently: the text goes to one
// decimal, while the class compares the raw value with a threshold.
TEST_P(SkillsChangeLine, SignedOneDecimalAndItsColour)
{
    const ChangeCase &row = GetParam();
    if (row.text) {
        EXPECT_EQ(SkillsSections::changeText(row.value, row.unit), *row.text);
    }
    EXPECT_EQ(SkillsSections::change(row.value, row.lowerIsBetter), row.change);
}

// A change counts from 0.05 in size, inclusive: 0.05 is Good and -0.04 is Flat, although the
// latter still prints its sign as "-0.0 pp". For lowerIsBetter rows a drop is Good, so -0.3 is
// Good and 0.3 is Bad. The prompt rows carry the percentage saved, which is why -5 means a longer
// prompt and is Bad.
INSTANTIATE_TEST_SUITE_P(Rows, SkillsChangeLine,
    testing::Values(ChangeCase {"tinyDropIsFlatButSigned", -0.04, true, u"pp"_s, u"-0.0 pp"_s, Change::Flat},
        ChangeCase {"fewerDeadSlotsIsGood", -0.3, true, u"pp"_s, u"-0.3 pp"_s, Change::Good},
        ChangeCase {"moreDeadSlotsIsBad", 0.3, true, u"pp"_s, u"+0.3 pp"_s, Change::Bad},
        ChangeCase {"recallUpIsGood", 3.2, false, u"pp"_s, u"+3.2 pp"_s, Change::Good},
        ChangeCase {"recallDownIsBad", -0.8, false, u"pp"_s, u"-0.8 pp"_s, Change::Bad},
        ChangeCase {"recallQuarterIsGood", 1.25, false, u"pp"_s, std::nullopt, Change::Good},
        ChangeCase {"promptSavedIsGood", 12.5, false, u"%"_s, u"+12.5 %"_s, Change::Good},
        ChangeCase {"promptGrownIsBad", -5, false, u"%"_s, u"-5.0 %"_s, Change::Bad},
        ChangeCase {"zeroIsFlat", 0, false, u"pp"_s, u"+0.0 pp"_s, Change::Flat},
        ChangeCase {"atTheEdgeCounts", 0.05, false, u"pp"_s, u"+0.1 pp"_s, Change::Good}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SkillsSectionsTest, HebrewChangeKeepsItsSignBeforeTheDigits)
{
    // changeText reads the current language, so it must be set before the call. The expected
    // string starts with two direction marks, mark(true) and then mark(false), where the English
    // rows above expect the bare text.
    L::setCurrent(L::Language::He);
    EXPECT_EQ(SkillsSections::changeText(-0.3, u"%"_s),
        QString(Bidi::mark(true)) + Bidi::mark(false) + u"-0.3 %"_s);
}

// ---- numbers of an arm

struct CharsCase
{
    // No value in whole means the number has no 64-bit integer form and wholeChars must say so.
    const char *name;
    double chars;
    std::optional<qint64> whole;
};

class SkillsMeanChars : public testing::TestWithParam<CharsCase>
{
};

// Truncation rather than rounding is the rule: 1830.9 gives 1830, and -3.7 gives -3, not -4.
TEST_P(SkillsMeanChars, TruncatedTowardZeroOrNone)
{
    EXPECT_EQ(SkillsSections::wholeChars(GetParam().chars), GetParam().whole);
}

// Converting a double outside the target's range to an integer is undefined in C++, so wholeChars
// has to refuse such values before the cast. The lowest 64-bit integer, minus two to the 63rd, is
// exactly representable as a double and still passes. 1e19 is above the upper limit of about
// 9.22e18 and gives none, as do NaN and infinity.
INSTANTIATE_TEST_SUITE_P(Rows, SkillsMeanChars,
    testing::Values(CharsCase {"almostNextIsNotRounded", 1830.9, 1830}, CharsCase {"plain", 1830.7, 1830},
        CharsCase {"belowOne", 0.99, 0}, CharsCase {"negativeTowardZero", -3.7, -3},
        CharsCase {"lowestWhole", -9223372036854775808.0, std::numeric_limits<qint64>::min()},
        CharsCase {"pastSixtyFourBits", 1e19, std::nullopt},
        CharsCase {"notANumber", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        CharsCase {"infinite", std::numeric_limits<double>::infinity(), std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

struct DetailCase
{
    const char *name;
    qint64 entries;
    double recall;
    double chars;
    QString detail;
};

class SkillsArmDetail : public testing::TestWithParam<DetailCase>
{
};

// Recall arrives as a fraction and is shown as a percentage with one decimal, while the characters
// go through the truncation tested above.
TEST_P(SkillsArmDetail, EntriesRecallAndCharacters)
{
    SkillsOverview::Arm shown;
    shown.shelfEntries = GetParam().entries;
    shown.recallAt3 = GetParam().recall;
    shown.meanContextChars = GetParam().chars;
    EXPECT_EQ(SkillsSections::armDetail(shown), GetParam().detail);
}

// A recall of 0.635 reads 63.5%, and 1830.7 characters read 1830. An infinite character count has
// no whole number, so a dash takes its place and the rest of the line stays as usual.
INSTANTIATE_TEST_SUITE_P(Rows, SkillsArmDetail,
    testing::Values(DetailCase {"asTheServerSent", 412, 0.635, 1830.7,
                        u"412 on the shelf · recall 63.5% · 1830 chars a question"_s},
        DetailCase {"missingArmIsZeros", 0, 0, 0, u"0 on the shelf · recall 0.0% · 0 chars a question"_s},
        DetailCase {
            "eighthRecall", 7, 0.125, 1830.9, u"7 on the shelf · recall 12.5% · 1830 chars a question"_s},
        DetailCase {"noCountOfCharacters", 3, 1, std::numeric_limits<double>::infinity(),
            u"3 on the shelf · recall 100.0% · — chars a question"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the bars' scale

struct TopCase
{
    // Counts are the values of one section's bars, and top is the value at which a bar is full.
    const char *name;
    QList<qint64> counts;
    double top;
};

class SkillsBarScale : public testing::TestWithParam<TopCase>
{
};

// The floor of 1 keeps the scale positive, so dividing a count by it is defined even when the list
// is empty or holds nothing above zero.
TEST_P(SkillsBarScale, LargestCountNeverBelowOne)
{
    EXPECT_DOUBLE_EQ(SkillsSections::top(GetParam().counts), GetParam().top);
}

// {3, 0, 6} scales to 6, which makes 3 half a bar. {-4, -1} and the empty list both fall back to
// 1.
INSTANTIATE_TEST_SUITE_P(Rows, SkillsBarScale,
    testing::Values(TopCase {"allZero", {0, 0, 0}, 1}, TopCase {"largestOne", {1, 0}, 1},
        TopCase {"largestTwo", {2, 1}, 2}, TopCase {"monthsThreeZeroSix", {3, 0, 6}, 6},
        TopCase {"allNegative", {-4, -1}, 1}, TopCase {"none", {}, 1}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- health

struct HealthCase
{
    // The numbers go into the overview's totals, and the three strings are what the two rings and
    // the note must then say.
    const char *name;
    qint64 skills, injectable, retrieved, gatedOut, strikes, wins;
    QString slot;
    QString everRetrieved;
    QString note;
};

class SkillsHealth : public testing::TestWithParam<HealthCase>
{
};

// Both rings measure against totals.skills: the first shows injectable out of it, the second
// retrievedSkills out of it. Their figures are read from the accessible name, so the card need not
// be shown.
TEST_P(SkillsHealth, TwoRingsAndTheNote)
{
    const HealthCase &row = GetParam();
    SkillsOverview overview;
    overview.totals.skills = row.skills;
    overview.totals.injectable = row.injectable;
    overview.totals.retrievedSkills = row.retrieved;
    overview.totals.gatedOut = row.gatedOut;
    overview.totals.strikes = row.strikes;
    overview.totals.wins = row.wins;
    const std::unique_ptr<Card> card(SkillsSections::health(overview));
    ASSERT_TRUE(card);
    // The children are found by objectName, so renaming one in the section makes the lookup return
    // null and the assertion below fail.
    auto *slot = card->findChild<Donut *>(u"health.slot"_s);
    auto *retrieved = card->findChild<Donut *>(u"health.retrieved"_s);
    auto *note = card->findChild<QLabel *>(u"health.note"_s);
    ASSERT_TRUE(slot && retrieved && note);
    EXPECT_EQ(slot->accessibleName(), row.slot);
    EXPECT_EQ(retrieved->accessibleName(), row.everRetrieved);
    EXPECT_EQ(note->text(), row.note);
}

// Singular and plural are chosen separately for strikes and wins, hence "1 strike against 21
// wins". In the last row 5000000000 and 6000000000 are both capped at 2147483647, so the ring
// reads 100%. The -3 is kept as it is and comes to 0% of that whole.
INSTANTIATE_TEST_SUITE_P(Rows, SkillsHealth,
    testing::Values(
        HealthCase {"noOverviewReadsZeros", 0, 0, 0, 0, 0, 0, u"May take a slot: 0%, 0/0"_s,
            u"Ever retrieved: 0%, 0/0"_s, u"0 held back by the read gate, 0 strikes against 0 wins."_s},
        HealthCase {"sevenAndThreeOfTen", 10, 7, 3, 2, 4, 9, u"May take a slot: 70%, 7/10"_s,
            u"Ever retrieved: 30%, 3/10"_s, u"2 held back by the read gate, 4 strikes against 9 wins."_s},
        HealthCase {"oneStrikeOneWin", 10, 7, 3, 1, 1, 1, u"May take a slot: 70%, 7/10"_s,
            u"Ever retrieved: 30%, 3/10"_s, u"1 held back by the read gate, 1 strike against 1 win."_s},
        HealthCase {"oneStrikeManyWins", 10, 7, 3, 0, 1, 21, u"May take a slot: 70%, 7/10"_s,
            u"Ever retrieved: 30%, 3/10"_s, u"0 held back by the read gate, 1 strike against 21 wins."_s},
        // A counter past the ring's int stays a full ring, not a wrapped negative share.
        HealthCase {"countersPastInt", 5000000000LL, 6000000000LL, -3, 0, 0, 0,
            u"May take a slot: 100%, 2147483647/2147483647"_s, u"Ever retrieved: 0%, -3/2147483647"_s,
            u"0 held back by the read gate, 0 strikes against 0 wins."_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The three counters are distinct two-digit numbers, none contained in another, so searching the
// note for each finds the right one. This catches a translation whose placeholders are filled in a
// different order.
TEST_F(SkillsSectionsTest, HealthNoteKeepsItsNumbersInOrderInEveryLanguage)
{
    SkillsOverview::Totals totals;
    totals.gatedOut = 11;
    totals.strikes = 22;
    totals.wins = 33;
    for (const L::Language language : {L::Language::He, L::Language::En, L::Language::Ru}) {
        L::setCurrent(language);
        const QString note = SkillsSections::healthNote(totals);
        const qsizetype gated = note.indexOf(u"11"_s), strikes = note.indexOf(u"22"_s),
                        wins = note.indexOf(u"33"_s);
        // indexOf gives -1 for a missing number. Requiring gated to be at least 0 and the
        // positions to rise strictly therefore also proves that the other two are present.
        EXPECT_TRUE(gated >= 0 && gated < strikes && strikes < wins) << note.toStdString();
    }
}

// ---- maturity and pace

struct MaturityCase
{
    // accent2 tells where the expected bar colour comes from: the skin's second accent when true,
    // otherwise maturityTone for the key.
    const char *name;
    QString key;
    QString label;
    bool accent2;
};

class SkillsMaturityKey : public testing::TestWithParam<MaturityCase>
{
};

// One level with a count of 5 is its own maximum, so its bar is full and its colour can be sampled
// almost anywhere along it.
TEST_P(SkillsMaturityKey, LabelAndBarColour)
{
    const MaturityCase &row = GetParam();
    SkillsOverview overview;
    SkillsOverview::Maturity level;
    level.key = row.key;
    level.count = 5;
    overview.status = {level};
    const Shown shown(SkillsSections::maturity(overview));
    ASSERT_TRUE(shown.card && shown.exposed);
    const QList<QWidget *> rows = shown.card->findChildren<QWidget *>(u"maturity.row"_s);
    ASSERT_EQ(rows.size(), 1);
    auto *label = rows[0]->findChild<ClampedText *>(u"maturity.label"_s);
    auto *count = rows[0]->findChild<QLabel *>(u"maturity.row.count"_s);
    auto *bar = widgetOf<ThinBar>(rows[0]);
    ASSERT_TRUE(label && count && bar);
    EXPECT_EQ(label->text(), row.label);
    EXPECT_EQ(count->text(), u"5"_s);
    // The only row holds the largest count: its bar is full to the far end.
    const Tone tone = row.accent2 ? Skins::current().accent2 : maturityTone(row.key);
    EXPECT_TRUE(filledAt(bar, 0.95, tone));
}

// Keys match exactly, including case: "Established" with a capital is not recognised and, like the
// empty key, falls back to the Unproven label and the second accent.
INSTANTIATE_TEST_SUITE_P(Rows, SkillsMaturityKey,
    testing::Values(MaturityCase {"established", u"established"_s, u"Established"_s, false},
        MaturityCase {"candidate", u"candidate"_s, u"Candidate"_s, false},
        MaturityCase {"capitalIsUnproven", u"Established"_s, u"Unproven"_s, true},
        MaturityCase {"unproven", u"unproven"_s, u"Unproven"_s, true},
        MaturityCase {"emptyKey", QString(), u"Unproven"_s, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SkillsSectionsTest, PaceRowsInServerOrderMeasuredAgainstTheLargest)
{
    // The months are out of calendar order and one is not in year-month form, so the test fails if
    // the section sorts, parses or reformats what it was sent.
    const SkillsOverview overview = decoded(
        R"({"growth":[{"month":"2026-10","minted":3},{"month":"2026-09","minted":0},{"month":"Nov 26","minted":6}]})");
    const Shown shown(SkillsSections::pace(overview));
    ASSERT_TRUE(shown.card && shown.exposed);
    const QList<QWidget *> rows = shown.card->findChildren<QWidget *>(u"pace.row"_s);
    ASSERT_EQ(rows.size(), 3);
    const QStringList months = {u"2026-10"_s, u"2026-09"_s, u"Nov 26"_s};
    const QStringList counts = {u"3"_s, u"0"_s, u"6"_s};
    const Tone accent = Skins::current().accent;
    for (int i = 0; i < 3; ++i) {
        auto *month = rows[i]->findChild<ClampedText *>(u"pace.month"_s);
        auto *count = rows[i]->findChild<QLabel *>(u"pace.row.count"_s);
        ASSERT_TRUE(month && count);
        EXPECT_EQ(month->text(), months[i]);
        EXPECT_EQ(count->text(), counts[i]);
    }
    // The two numbers act as flags, where above zero means the bar shows the accent at that share
    // of its width.
    struct Fill
    {
        double quarter, threeQuarters;
    };
    // 3 of 6 is half the bar, 0 a stub only, 6 the whole.
    const std::vector<Fill> fills = {{1, 0}, {0, 0}, {1, 1}};
    // Sampling at a quarter and at three quarters tells the cases apart: 3 out of 6 fills the
    // first point but not the second, 0 fills neither and 6 fills both.
    for (int i = 0; i < 3; ++i) {
        auto *bar = widgetOf<ThinBar>(rows[i]);
        ASSERT_TRUE(bar);
        EXPECT_EQ(filledAt(bar, 0.25, accent), fills[i].quarter > 0) << "row " << i;
        EXPECT_EQ(filledAt(bar, 0.75, accent), fills[i].threeQuarters > 0) << "row " << i;
    }
    EXPECT_TRUE(shown.card->findChild<QLabel *>(u"pace.note"_s));
}

// A section without data returns null instead of an empty card, so whoever assembles the page has
// to check before adding it. The lists are independent: growth alone yields the pace card and no
// maturity card.
TEST_F(SkillsSectionsTest, EmptyListsLeaveTheirSectionsOut)
{
    const SkillsOverview onlyGrowth = decoded(R"({"growth":[{"month":"2026-10","minted":1}]})");
    EXPECT_EQ(SkillsSections::maturity(onlyGrowth), nullptr);
    const std::unique_ptr<Card> pace(SkillsSections::pace(onlyGrowth));
    EXPECT_TRUE(pace);
    EXPECT_EQ(SkillsSections::pace(SkillsOverview {}), nullptr);
}

// With every count at 0 the scale is the floor of 1, so each bar stands at 0 of 1. Sampling
// halfway along keeps clear of the short stub that a bar draws at its leading edge even for zero.
TEST_F(SkillsSectionsTest, AllMaturityCountsZeroLeaveEveryBarEmpty)
{
    const SkillsOverview overview
        = decoded(R"({"status":[{"key":"established","count":0},{"key":"candidate","count":0}]})");
    const Shown shown(SkillsSections::maturity(overview));
    ASSERT_TRUE(shown.card && shown.exposed);
    const QList<ThinBar *> bars = widgetsOf<ThinBar>(shown.card.get());
    ASSERT_EQ(bars.size(), 2);
    EXPECT_FALSE(filledAt(bars[0], 0.5, Ink::green()));
    EXPECT_FALSE(filledAt(bars[1], 0.5, Ink::amber()));
}

// ---- the benchmark card

const char *fullRun = R"({"benchmark":{"ts":"2026-12-17 21:40 UTC",
    "baseline":{"shelf_entries":412,"queries":40,"recall_at_3":0.635,"dead_slot_rate":0.3,"mean_context_chars":1830.9},
    "gated":{"shelf_entries":300,"queries":40,"recall_at_3":0.6,"dead_slot_rate":0.2,"mean_context_chars":1500},
    "mint_gated":{"shelf_entries":250,"queries":40,"recall_at_3":0.55,"dead_slot_rate":0.25,"mean_context_chars":1200},
    "wiki":{"shelf_entries":120,"queries":40,"recall_at_3":0.7,"dead_slot_rate":0.125,"mean_context_chars":900.2},
    "delta_wiki_vs_baseline":{"dead_slot_points":-0.04,"recall_at_3_points":1.26,"context_chars_saved_pct":-5,
        "shelf_entries_removed":292}}})";

// Whether a run exists is decided by the baseline's queries alone. Here the baseline is absent and
// decodes to zero, so the 40 queries of the other arms do not count. The exact list of texts also
// proves that no arm or change line is left beside the message.
TEST_F(SkillsSectionsTest, NoBaselineQuestionsIsTheEmptyStateWhateverTheOtherArms)
{
    const SkillsOverview overview = decoded(R"({"benchmark":{"ts":"today",
        "gated":{"queries":40,"dead_slot_rate":0.1},"wiki":{"queries":40,"dead_slot_rate":0.05}}})");
    const std::unique_ptr<Card> card(SkillsSections::benchmark(overview));
    ASSERT_TRUE(card);
    EXPECT_EQ(
        shownTexts(card.get()), (QStringList {u"The held-out benchmark"_s, u"No benchmark has run yet."_s}));
    EXPECT_TRUE(shownPills(card.get()).isEmpty());
}

TEST_F(SkillsSectionsTest, OnlyTheWinnerIsMarkedGreen)
{
    // The decoded overview is a temporary that is gone after this statement, so the card must hold
    // its own copy of whatever it shows.
    const std::unique_ptr<Card> card(SkillsSections::benchmark(decoded(fullRun)));
    ASSERT_TRUE(card);
    EXPECT_EQ(shownPills(card.get()), QStringList {u"Winner"_s});
    const QColor green = Ink::green().resolve();
    struct Row
    {
        QString key, label, rate;
        bool winner;
    };
    // The wiki arm's 0.125 is the lowest of the four rates, and all four arms have 40 queries, so
    // it is the one expected winner. Keys are the payload's names and form the end of each row's
    // objectName.
    const std::vector<Row> rows = {{u"baseline"_s, u"The shelf as it is"_s, u"30.0%"_s, false},
        {u"gated"_s, u"Read gate"_s, u"20.0%"_s, false}, {u"mint_gated"_s, u"Mint gate"_s, u"25.0%"_s, false},
        {u"wiki"_s, u"Wiki"_s, u"12.5%"_s, true}};
    for (const Row &row : rows) {
        auto *arm = card->findChild<QWidget *>(u"benchmark.arm."_s + row.key);
        ASSERT_TRUE(arm) << row.key.toStdString();
        auto *label = arm->findChild<QLabel *>(u"benchmark.label"_s);
        auto *rate = arm->findChild<QLabel *>(u"benchmark.rate"_s);
        ASSERT_TRUE(label && rate);
        EXPECT_EQ(label->text(), row.label);
        EXPECT_EQ(rate->text(), row.rate);
        // The winner differs in four ways: bold label, green label, green rate and a pill. The
        // other arms keep the skin's text colour for the label and its dim colour for the rate.
        EXPECT_EQ(label->font().bold(), row.winner) << row.key.toStdString();
        EXPECT_EQ(textColour(label), row.winner ? green : Skins::current().text.resolve());
        EXPECT_EQ(textColour(rate), row.winner ? green : Skins::current().dim.resolve());
        EXPECT_EQ(arm->findChild<Pill *>() != nullptr, row.winner);
    }
    auto *detail
        = card->findChild<QWidget *>(u"benchmark.arm.baseline"_s)->findChild<QLabel *>(u"benchmark.detail"_s);
    ASSERT_TRUE(detail);
    // The payload says 1830.9 characters, and the card shows 1830 because armDetail truncates.
    EXPECT_EQ(detail->text(), u"412 on the shelf · recall 63.5% · 1830 chars a question"_s);
}

TEST_F(SkillsSectionsTest, ChangeLinesTheirColoursTheRemovedRowsAndTheRunTime)
{
    const std::unique_ptr<Card> card(SkillsSections::benchmark(decoded(fullRun)));
    ASSERT_TRUE(card);
    struct Line
    {
        QString key, value;
        QColor colour;
    };
    // The lines show the deltas as sent and do not recompute them from the arms: the rates alone
    // would give 12.5 - 30 = -17.5 points, but the payload's -0.04 is what appears. It is below
    // the 0.05 threshold, so it is dim. 1.26 rounds to +1.3 and is green, and -5 percent saved is
    // a loss and so pink.
    const std::vector<Line> lines = {{u"dead"_s, u"-0.0 pp"_s, Skins::current().dim.resolve()},
        {u"recall"_s, u"+1.3 pp"_s, Ink::green().resolve()},
        {u"prompt"_s, u"-5.0 %"_s, Ink::pink().resolve()}};
    for (const Line &line : lines) {
        auto *row = card->findChild<QWidget *>(u"benchmark.change."_s + line.key);
        ASSERT_TRUE(row) << line.key.toStdString();
        auto *value = row->findChild<QLabel *>(u"benchmark.value"_s);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->text(), line.value);
        EXPECT_EQ(textColour(value), line.colour) << line.key.toStdString();
    }
    auto *removed = card->findChild<QLabel *>(u"benchmark.removed"_s);
    auto *ran = card->findChild<QLabel *>(u"benchmark.ran"_s);
    ASSERT_TRUE(removed && ran);
    EXPECT_EQ(removed->text(), u"292 rows left the shelf."_s);
    // The timestamp is shown as the server sent it, wrapped by Bidi::isolated, so a comparison
    // with the plain text would fail.
    EXPECT_EQ(ran->text(), u"Run at "_s + Bidi::isolated(u"2026-12-17 21:40 UTC"_s));
}

TEST_F(SkillsSectionsTest, RunWithoutTimeAndAMissingArm)
{
    // With no "ts" the run-time label is not created at all. Two arms are missing as well, yet the
    // intro still speaks of four, since a missing arm keeps its row.
    const SkillsOverview overview = decoded(R"({"benchmark":{
        "baseline":{"shelf_entries":10,"queries":5,"dead_slot_rate":0.4},
        "wiki":{"shelf_entries":8,"queries":5,"dead_slot_rate":0.4}}})");
    const std::unique_ptr<Card> card(SkillsSections::benchmark(overview));
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->findChild<QLabel *>(u"benchmark.ran"_s));
    auto *intro = card->findChild<QLabel *>(u"benchmark.intro"_s);
    ASSERT_TRUE(intro);
    EXPECT_EQ(
        intro->text(), u"5 real questions, the same ones down all four arms. Fewer dead slots is better."_s);
    // The tie of baseline and wiki goes to the baseline; the absent read gate shows its zeros.
    EXPECT_TRUE(card->findChild<QWidget *>(u"benchmark.arm.baseline"_s)->findChild<Pill *>());
    auto *gated = card->findChild<QWidget *>(u"benchmark.arm.gated"_s);
    ASSERT_TRUE(gated);
    EXPECT_FALSE(gated->findChild<Pill *>());
    // Its 0.0% is lower than the 40% of the arms that ran, but with zero queries it gets no pill.
    EXPECT_EQ(gated->findChild<QLabel *>(u"benchmark.rate"_s)->text(), u"0.0%"_s);
    EXPECT_EQ(gated->findChild<QLabel *>(u"benchmark.detail"_s)->text(),
        u"0 on the shelf · recall 0.0% · 0 chars a question"_s);
}

TEST_F(SkillsSectionsTest, HebrewWinnerIsFoundByItsHebrewLabel)
{
    // The arms' labels depend on the language, and winner hands back a label, so both must come
    // from the same language for the mark to land on a row. It has to be set before the card is
    // built.
    L::setCurrent(L::Language::He);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const std::unique_ptr<Card> card(SkillsSections::benchmark(decoded(fullRun)));
    ASSERT_TRUE(card);
    auto *wiki = card->findChild<QWidget *>(u"benchmark.arm.wiki"_s);
    ASSERT_TRUE(wiki);
    EXPECT_EQ(wiki->findChild<QLabel *>(u"benchmark.label"_s)->text(), u"ויקי"_s);
    EXPECT_EQ(shownPills(card.get()).size(), 1);
    EXPECT_TRUE(wiki->findChild<Pill *>());
}

// ---- bad input: every section shows one of its states

TEST_F(SkillsSectionsTest, HugeOverviewWithNegativeCountersAndLongLabelsBuildsEverySection)
{
    // 501 characters without a space, mostly right-to-left with a left-to-right letter at the end,
    // so neither line breaking at spaces nor a single text direction can be relied on.
    const QString longText = QString(500, u'ש') + u"x"_s;
    SkillsOverview overview;
    SkillsOverview::Totals &totals = overview.totals;
    for (qint64 *counter : {&totals.skills, &totals.injectable, &totals.retrievedSkills, &totals.gatedOut,
             &totals.strikes, &totals.wins, &totals.clustered, &totals.unclustered})
        *counter = -7;
    for (int i = 0; i < 5000; ++i) {
        SkillsOverview::Node node;
        node.id = u"s"_s + QString::number(i);
        node.label = longText;
        node.reuse = -1;
        overview.graph.nodes.append(node);
    }
    for (int i = 0; i < 400; ++i) {
        SkillPattern pattern;
        pattern.id = u"p"_s + QString::number(i);
        pattern.title = longText;
        pattern.status = longText;
        // Pattern i claims the twelve ids from i * 12 on. With 400 patterns that is s0 to s4799,
        // so each id exists among the 5000 nodes and none is shared. The remainder would matter
        // only with more patterns.
        for (int m = 0; m < 12; ++m)
            pattern.members.append(u"s"_s + QString::number((i * 12 + m) % 5000));
        overview.patterns.append(pattern);
        SkillsOverview::Maturity level;
        level.key = longText + QString::number(i);
        // Odd entries are negative and even ones positive, so the largest count is 398 and
        // negative counts must be drawn against a positive scale. The months below have no count
        // above zero and use the scale's floor of 1.
        level.count = i % 2 ? -i : i;
        overview.status.append(level);
        SkillsOverview::Month month;
        month.month = longText + QString::number(i);
        month.minted = -i;
        overview.growth.append(month);
    }
    // A reference into the overview, so the later change to run.baseline.queries reaches the
    // second benchmark card without rebuilding anything.
    SkillsOverview::Benchmark &run = overview.benchmark;
    run.ts = longText;
    run.baseline = arm(-3, std::numeric_limits<double>::quiet_NaN());
    // Extremes that break careless arithmetic: the largest query count, a rate below zero, an
    // infinite character count and the lowest shelf count, whose negation does not fit in 64 bits.
    run.wiki = arm(std::numeric_limits<qint64>::max(), -2);
    run.wiki.meanContextChars = std::numeric_limits<double>::infinity();
    run.wiki.shelfEntries = std::numeric_limits<qint64>::min();
    run.deltaWikiVsBaseline.deadSlotPoints = 1e300;

    L::setCurrent(L::Language::He);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const Shown health(SkillsSections::health(overview));
    const Shown maturity(SkillsSections::maturity(overview));
    const Shown pace(SkillsSections::pace(overview));
    const Shown bench(SkillsSections::benchmark(overview));
    ASSERT_TRUE(health.card && maturity.card && pace.card && bench.card);
    EXPECT_EQ(widgetsOf<Donut>(health.card.get()).size(), 2);
    // Here the card is a window of its own, resized to its full height with no scroll area around
    // it, and is expected to hold all 400 rows.
    EXPECT_EQ(maturity.card->findChildren<QWidget *>(u"maturity.row"_s).size(), 400);
    EXPECT_EQ(pace.card->findChildren<QWidget *>(u"pace.row"_s).size(), 400);
    // A negative number of questions is no run at all.
    EXPECT_TRUE(bench.card->findChild<QLabel *>(u"benchmark.empty"_s));
    // Two questions are enough to make it a run. One pill is still expected, even though the
    // baseline's rate is NaN and the wiki's is -2.
    run.baseline.queries = 2;
    const Shown ran(SkillsSections::benchmark(overview));
    ASSERT_TRUE(ran.card);
    EXPECT_EQ(shownPills(ran.card.get()).size(), 1);
    // Month labels stay in their column instead of stretching the row.
    auto *month = pace.card->findChild<ClampedText *>(u"pace.month"_s);
    ASSERT_TRUE(month);
    EXPECT_LE(month->width(), 58);
}

// ---- a reply of many rows

struct ManyRowsCase
{
    // section builds the card under test, and row is the objectName its rows carry, which is what
    // gets counted.
    const char *name;
    std::function<Card *(const SkillsOverview &)> section;
    QString row;
};

class SkillsSectionsManyRows : public testing::TestWithParam<ManyRowsCase>
{
};

// Twenty thousand statuses or months in a page that shows a few hundred pixels of them: the card
// makes the rows near sight, not one per entry, and still stands as tall as all of them.
TEST_P(SkillsSectionsManyRows, MakeTheRowsNearSightOnly)
{
    constexpr int entries = 20000;
    SkillsOverview overview;
    // Fills both lists, so one test body serves either section.
    for (int i = 0; i < entries; ++i) {
        SkillsOverview::Maturity level;
        level.key = i % 2 ? u"established"_s : u"candidate"_s;
        level.count = i;
        overview.status.append(level);
        SkillsOverview::Month month;
        month.month = u"2026-"_s + QString::number(i);
        month.minted = i;
        overview.growth.append(month);
    }
    QScrollArea page;
    // The card follows the viewport's width but keeps the height it asks for. That gives it a
    // visible part and a much larger part out of sight.
    page.setWidgetResizable(true);
    Card *card = GetParam().section(overview);
    ASSERT_TRUE(card);
    // The scroll area takes ownership here, so the card is deleted with the page and needs no
    // smart pointer.
    page.setWidget(card);
    page.resize(420, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Lets posted layout and update events run before the rows are counted.
    QCoreApplication::processEvents();
    const qsizetype made = card->findChildren<QWidget *>(GetParam().row).size();
    // Without this lower bound a card that made no rows at all would pass the limit below.
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 500);
    // Every entry keeps its room: at least a pixel a row.
    EXPECT_GT(card->height(), entries);
}

INSTANTIATE_TEST_SUITE_P(Sections, SkillsSectionsManyRows,
    testing::Values(ManyRowsCase {"maturity", &SkillsSections::maturity, u"maturity.row"_s},
        ManyRowsCase {"pace", &SkillsSections::pace, u"pace.row"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- how they look

class SkillsSectionsShots : public testing::TestWithParam<ShotCase>
{
protected:
    // Appearance and the application's palette are process-wide like the language, so they are
    // reset too, or a later test would compare colours against the wrong skin. It also runs after
    // a skipped test.
    void TearDown() override
    {
        Defaults::remove(u"qv.appearance"_s);
        Defaults::remove(u"qv.lang"_s);
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Appearance::resetForTesting();
        QApplication::setPalette(QPalette());
    }
    // Outlives the Shots object, which is local to the test body and is given this path. The
    // directory is removed with the fixture.
    QTemporaryDir m_scratch;
};

TEST_P(SkillsSectionsShots, HealthBenchmarkMaturityPace)
{
    // Returns before any widget is made, so ordinary runs pay nothing for this suite.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"skills-sections"_s, m_scratch.path());
    // The deltas agree with the arms here: 12.5 - 31 is -18.5 points, 66 - 63.5 is 2.5, and 61 -
    // 10 entries is 51. The minted counts also add up to the 61 skills.
    const SkillsOverview overview = decoded(R"({
        "totals":{"skills":61,"injectable":44,"retrieved_skills":23,"gated_out":17,"strikes":6,"wins":31},
        "status":[{"key":"established","count":4},{"key":"candidate","count":3},{"key":"unproven","count":3}],
        "growth":[{"month":"2026-07","minted":4},{"month":"2026-08","minted":11},{"month":"2026-09","minted":0},
            {"month":"2026-10","minted":19},{"month":"2026-11","minted":15},{"month":"2026-12","minted":12}],
        "benchmark":{"ts":"2026-12-17 21:40 UTC",
            "baseline":{"shelf_entries":61,"queries":40,"recall_at_3":0.635,"dead_slot_rate":0.31,"mean_context_chars":1830.9},
            "gated":{"shelf_entries":44,"queries":40,"recall_at_3":0.6,"dead_slot_rate":0.22,"mean_context_chars":1402.4},
            "mint_gated":{"shelf_entries":30,"queries":40,"recall_at_3":0.58,"dead_slot_rate":0.19,"mean_context_chars":1210},
            "wiki":{"shelf_entries":10,"queries":40,"recall_at_3":0.66,"dead_slot_rate":0.125,"mean_context_chars":904.6},
            "delta_wiki_vs_baseline":{"dead_slot_points":-18.5,"recall_at_3_points":2.5,"context_chars_saved_pct":50.6,
                "shelf_entries_removed":51}}})");
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    // resolve gives a fixed colour at this moment, so it must come after shots has been built for
    // the look.
    palette.setColor(QPalette::Window, Skins::current().shell.resolve());
    page.setPalette(palette);
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(12);
    // Adding a card to the layout makes it a child of page, which deletes it. The calls assume
    // non-null cards, which holds because status and growth are both filled above.
    column->addWidget(SkillsSections::health(overview));
    column->addWidget(SkillsSections::benchmark(overview));
    column->addWidget(SkillsSections::maturity(overview));
    column->addWidget(SkillsSections::pace(overview));
    // An empty overview adds a second benchmark card in its no-run state, so one picture covers
    // both states.
    SkillsOverview none;
    column->addWidget(SkillsSections::benchmark(none));
    column->addStretch();
    page.resize(440, page.heightForWidth(440) > 0 ? page.heightForWidth(440) : page.sizeHint().height());
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    shots.save(page, u"sections"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, SkillsSectionsShots, testing::ValuesIn(everyLook()), shotName);

} // namespace
