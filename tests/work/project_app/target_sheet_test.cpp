/*
 * Checks a dialog that edits two numbers, an amount and a count of rounds, with step buttons, and
 * hands both to a callback when saved. The step arithmetic is tested by itself as a table, without
 * building a widget. The other tests build a sheet, find its parts by object name, partly through
 * steps() and shown(), and read or click them as a user would. Interface language and layout
 * direction belong to the whole process, so the shared fixture puts both back after each test.
 */
#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "core/lang.h"
#include "work/project_app/target_sheet.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace target_sheet_test_file {

namespace {

// 2^40 = 1099511627776 lies far above both limits and does not fit 32 bits, so a value narrowed to
// int on its way through the sheet would come out as 0 and be noticed.
constexpr qint64 huge = qint64(1) << 40;

ProjectTask named(const QString &title)
{
    ProjectTask task;
    task.title = title;
    return task;
}

// ---- one step

struct StepCase
{
    const char *name;
    qint64 value;
    qint64 step;
    qint64 limit;
    qint64 expected;
};
class TargetStep : public testing::TestWithParam<StepCase>
{
};

// stepped() is static, so the rule is checked on plain numbers with no dialog or application state
// involved.
TEST_P(TargetStep, StaysBetweenZeroAndTheLimit)
{
    const StepCase &row = GetParam();
    EXPECT_EQ(TargetSheet::stepped(row.value, row.step, row.limit), row.expected);
}

// Each row is value, step, limit, result. 3 - 5 = -2 is raised to 0, and 9997 + 5 = 10002 is
// lowered to 9999. The limit binds upward steps alone: huge - 5 stays above it. The largest qint64
// plus 5 does not fit the type, so that row cannot be met by adding in 64 bits first and clamping
// the sum afterwards.
INSTANTIATE_TEST_SUITE_P(Rows, TargetStep,
    testing::Values(StepCase {"minusOneAtZero", 0, -1, TargetSheet::amountLimit, 0},
        StepCase {"minusFiveAtThree", 3, -5, TargetSheet::amountLimit, 0},
        StepCase {"minusOneAtOne", 1, -1, TargetSheet::amountLimit, 0},
        StepCase {"minusFiveAtSix", 6, -5, TargetSheet::amountLimit, 1},
        StepCase {"plusFiveNearTheTop", 9997, 5, TargetSheet::amountLimit, 9999},
        StepCase {"plusOneAtTheTop", 9999, 1, TargetSheet::amountLimit, 9999},
        StepCase {"plusFiveAtTheTop", 9999, 5, TargetSheet::amountLimit, 9999},
        StepCase {"plusOneAtFiftyRounds", 50, 1, TargetSheet::roundsLimit, 50},
        StepCase {"plusOneInside", 12, 1, TargetSheet::roundsLimit, 13},
        // A value the service sent above the limit: plus lands on the limit at once.
        StepCase {"plusFromHuge", huge, 1, TargetSheet::amountLimit, 9999},
        StepCase {
            "plusFromLargestInteger", std::numeric_limits<qint64>::max(), 5, TargetSheet::amountLimit, 9999},
        StepCase {"minusFromHuge", huge, -5, TargetSheet::amountLimit, huge - 5}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the sheet

class TargetSheetTest : public testing::Test
{
protected:
    // Runs after a failed assertion too, so a test that stops halfway in Hebrew does not leave the
    // next one mirrored.
    void TearDown() override
    {
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // The counter's step buttons of a block, left to right as they show.
    static QList<QAbstractButton *> steps(TargetSheet &sheet, const QString &block)
    {
        // A missing counter gives an empty list, which makes the callers' comparisons or lookups
        // fail instead of dereferencing null.
        auto *counter = sheet.findChild<QWidget *>(block + u".counter"_s);
        if (!counter)
            return {};
        QList<QAbstractButton *> buttons = counter->findChildren<QAbstractButton *>();
        // findChildren() follows the object tree, not the screen, so the buttons are sorted by
        // their x within the counter. mapTo() also covers buttons nested in inner widgets. The
        // positions mean something only after layout, so callers show the sheet first.
        std::sort(buttons.begin(), buttons.end(), [counter](QWidget *a, QWidget *b) {
            return a->mapTo(counter, QPoint()).x() < b->mapTo(counter, QPoint()).x();
        });
        return buttons;
    }

    // The text "(none)" tells a missing label from one that is present but empty.
    static QString shown(TargetSheet &sheet, const QString &block)
    {
        auto *value = sheet.findChild<QLabel *>(block + u".value"_s);
        return value ? value->text() : u"(none)"_s;
    }
};

TEST_F(TargetSheetTest, CountersReadLeftToRightInEveryLanguage)
{
    for (const L::Language language : {L::Language::En, L::Language::He}) {
        L::setCurrent(language);
        // A right-to-left layout is what would reverse the buttons, so the direction is set along
        // with the language, and before the sheet is built.
        QGuiApplication::setLayoutDirection(language == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
        TargetSheet sheet(named(u"Squats"_s), {u"reps"_s, u"sets"_s}, 12, 3, [](qint64, qint64) {});
        sheet.resize(460, 560);
        sheet.show();
        QStringList amount;
        for (QAbstractButton *button : steps(sheet, u"project.app.target.amount"_s))
            amount.append(button->text());
        QStringList rounds;
        for (QAbstractButton *button : steps(sheet, u"project.app.target.rounds"_s))
            rounds.append(button->text());
        // The minus is U+2212, not the keyboard hyphen, and the labels must match it exactly.
        // Amount has steps of five and one, rounds has steps of one.
        EXPECT_EQ(amount, (QStringList {u"\u22125"_s, u"\u2212"_s, u"+"_s, u"+5"_s}));
        EXPECT_EQ(rounds, (QStringList {u"\u2212"_s, u"+"_s}));
        EXPECT_EQ(shown(sheet, u"project.app.target.amount"_s), u"12"_s);
        EXPECT_EQ(shown(sheet, u"project.app.target.rounds"_s), u"3"_s);
        const auto *save = sheet.findChild<QAbstractButton *>(u"project.app.target.save"_s);
        ASSERT_TRUE(save);
        EXPECT_EQ(save->text(), language == L::Language::He ? u"שמור"_s : u"Save"_s);
    }
}

struct NamesCase
{
    const char *name;
    QStringList names;
    QString amount;
    QString rounds;
};
class TargetNames : public TargetSheetTest, public testing::WithParamInterface<NamesCase>
{
};

TEST_P(TargetNames, LabelTheCounters)
{
    TargetSheet sheet(named(u"Squats"_s), GetParam().names, 0, 0, [](qint64, qint64) {});
    auto *amount = sheet.findChild<QLabel *>(u"project.app.target.amount.label"_s);
    auto *rounds = sheet.findChild<QLabel *>(u"project.app.target.rounds.label"_s);
    ASSERT_TRUE(amount && rounds);
    EXPECT_EQ(amount->text(), GetParam().amount);
    EXPECT_EQ(rounds->text(), GetParam().rounds);
}

// Names go to the counters by position: a missing one leaves its label empty, and a third is
// ignored.
INSTANTIATE_TEST_SUITE_P(Rows, TargetNames,
    testing::Values(NamesCase {"none", {}, {}, {}}, NamesCase {"one", {u"reps"_s}, u"reps"_s, {}},
        NamesCase {"two", {u"reps"_s, u"sets"_s}, u"reps"_s, u"sets"_s},
        NamesCase {"hebrew", {u"חזרות"_s, u"סבבים"_s, u"extra"_s}, u"חזרות"_s, u"סבבים"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Presses: the block and the button's label.
using Press = std::pair<const char *, const char16_t *>;

struct SaveCase
{
    const char *name;
    qint64 amount;
    qint64 rounds;
    QList<Press> presses;
    qint64 savedAmount;
    qint64 savedRounds;
};
class TargetSave : public TargetSheetTest, public testing::WithParamInterface<SaveCase>
{
};

TEST_P(TargetSave, HandsBothNumbersAndCloses)
{
    const SaveCase &row = GetParam();
    // Collects each call of the callback, so a second save would show as an extra entry. It is
    // declared before the sheet because the callback holds a reference to it.
    QList<std::pair<qint64, qint64>> saves;
    TargetSheet sheet(named(u"Squats"_s), {u"reps"_s, u"sets"_s}, row.amount, row.rounds,
        [&](qint64 amount, qint64 rounds) {
            saves.append({amount, rounds});
        });
    sheet.show();
    for (const Press &press : row.presses) {
        const QString block = u"project.app.target."_s + QLatin1StringView(press.first);
        QAbstractButton *found = nullptr;
        // The buttons are searched again for each press and matched by their visible text, so a
        // row reads like what a user taps.
        for (QAbstractButton *button : steps(sheet, block))
            if (button->text() == QStringView(press.second))
                found = button;
        ASSERT_TRUE(found) << press.first;
        found->click();
    }
    // Stepping must not report anything by itself; the callback waits for the save button.
    EXPECT_TRUE(saves.isEmpty());
    auto *save = sheet.findChild<QAbstractButton *>(u"project.app.target.save"_s);
    ASSERT_TRUE(save);
    save->click();
    EXPECT_EQ(saves, (QList<std::pair<qint64, qint64>> {{row.savedAmount, row.savedRounds}}));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_FALSE(sheet.isVisible());
}

// Presses apply in order: stepsUp goes 12 + 5 + 1 = 18 and 3 + 1 = 4, stepsDown goes 12 - 5 = 7
// and 3 - 1 = 2. The last row has no presses, so a value above the limit must be saved as it came:
// clamping belongs to a plus step, not to opening or saving.
INSTANTIATE_TEST_SUITE_P(Rows, TargetSave,
    testing::Values(SaveCase {"zeroAndZero", 0, 0, {}, 0, 0},
        SaveCase {"minusAtZeroStaysZero", 0, 0, {{"amount", u"\u2212"}, {"rounds", u"\u2212"}}, 0, 0},
        SaveCase {"stepsUp", 12, 3, {{"amount", u"+5"}, {"amount", u"+"}, {"rounds", u"+"}}, 18, 4},
        SaveCase {"stepsDown", 12, 3, {{"amount", u"\u22125"}, {"rounds", u"\u2212"}}, 7, 2},
        SaveCase {
            "hugeFromTheServiceClampsOnPlus", huge, huge, {{"amount", u"+"}, {"rounds", u"+"}}, 9999, 50},
        SaveCase {"hugeSavedUnchanged", huge, 3, {}, huge, 3}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(TargetSheetTest, HugeValueFromTheServiceIsShown)
{
    // The sheet is not shown here, since a label's text can be read without layout.
    TargetSheet sheet(named(u"Squats"_s), {}, huge, 3, [](qint64, qint64) {});
    EXPECT_EQ(shown(sheet, u"project.app.target.amount"_s), u"1099511627776"_s);
}

TEST_F(TargetSheetTest, ClosingOtherwiseSavesNothing)
{
    int saves = 0;
    TargetSheet sheet(named(u"Squats"_s), {}, 12, 3, [&](qint64, qint64) { ++saves; });
    sheet.show();
    // The clicks run left to right, so the amount goes 12, 7, 6, 7, 12. Stepping has really
    // happened before the sheet is dismissed, yet nothing may be saved.
    for (QAbstractButton *button : steps(sheet, u"project.app.target.amount"_s))
        button->click();
    // Escape rejects a QDialog, which hides it without going through the save button.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(saves, 0);
}

} // namespace

} // namespace target_sheet_test_file
