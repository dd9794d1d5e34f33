/*
 * Checks the views that show a task's steps, from the one-line count up through a single row and
 * the list to the card that holds both. Small structs carry the table-driven cases, and tests with
 * their own flow cover toggling, new step lists and fading. A step goes in as plain text fields;
 * what comes out is read from static functions, accessible names, visibility and size hints.
 * Language, layout direction and the reduced-motion default are shared by the whole process, so
 * the fixture sets or restores them around each test. The last test draws the card to a picture
 * and is skipped unless an environment variable names a folder.
 */
#include <QAccessible>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QPalette>
#include <QTest>

#include <gtest/gtest.h>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/motion.h"
#include "kit/skins.h"
#include "work/tasks/step_views.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace step_views_test_file {

namespace {

// Result and detail default to empty, so a case spells out just the fields it is about. The
// arguments are taken by value and moved into the braces, whose order has to follow the fields of
// TaskStep.
TaskStep step(QString id, QString text, QString state, QString result = {}, QString detail = {})
{
    return {std::move(id), std::move(text), std::move(state), std::move(result), std::move(detail)};
}

// Views drawn in their final state at once; each test puts the language and motion back.
class StepViews : public testing::Test
{
protected:
    // Has to be set before a test toggles a row: with motion on, a closing detail stays visible
    // for a while, and a check of isVisible() right after toggle() would fail.
    void SetUp() override { Defaults::set(QString::fromLatin1(Motion::reduceKey), true); }
    // Runs after a failed ASSERT too, so a test that stops halfway does not hand Hebrew or a
    // right-to-left layout to the next one.
    void TearDown() override
    {
        Defaults::remove(QString::fromLatin1(Motion::reduceKey));
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

// ---- the line

struct LineCase
{
    // Becomes part of the test's name, so it keeps to letters and digits; GoogleTest refuses names
    // with spaces or dashes.
    const char *name;
    L::Language language;
    qint64 done;
    qint64 total;
    QString current;
    bool live;
    QString symbol;
    QString count;
    // Filled length on a scale that ends at 44: 2 of 4 steps gives 44 * 2 / 4 = 22.
    qreal fill;
    QString label;
    // True when the line is live and has a step text; either one missing keeps the text out of
    // both the drawing and the label.
    bool showsCurrent;
};

class StepLine : public StepViews, public testing::WithParamInterface<LineCase>
{
};

TEST_P(StepLine, DrawsAndSaysTheCounts)
{
    const LineCase &row = GetParam();
    L::setCurrent(row.language);
    const TaskStepsLine line(row.done, row.total, row.current, row.live);
    EXPECT_EQ(TaskStepsLine::symbol(row.done, row.total), row.symbol);
    EXPECT_EQ(TaskStepsLine::count(row.done, row.total), row.count);
    // Compared with a tolerance of a few last digits, because 44.0 / 3 and 44 * 3 / 5 = 26.4 have
    // no exact binary value.
    EXPECT_DOUBLE_EQ(TaskStepsLine::fill(row.done, row.total), row.fill);
    EXPECT_EQ(line.accessibleName(), row.label);
    EXPECT_EQ(line.showsCurrent(), row.showsCurrent);
    // The step text only widens the line when it is drawn.
    const TaskStepsLine bare(row.done, row.total, QString(), row.live);
    // Both lines share counts and liveness, so a difference in width can come from the step text
    // alone. In the "notLive" row the text is given but the widths must not differ.
    EXPECT_EQ(line.sizeHint().width() > bare.sizeHint().width(), row.showsCurrent);
}

// The fill is held between 0 and 44: 5 of 3 would come to 73.3 and stays at 44, -1 of 4 would come
// to -11 and stays at 0. A total of zero or less gives 0 without dividing, yet shows the
// checkmark. The count and the label keep the numbers as they came, even 5/3 or 1/-2.
INSTANTIATE_TEST_SUITE_P(Counts, StepLine,
    testing::Values(LineCase {"noSteps", L::Language::En, 0, 0, {}, false, u"checkmark.circle.fill"_s,
                        u"0/0"_s, 0, u"0 of 0 steps"_s, false},
        LineCase {"doneBeyondTotal", L::Language::En, 5, 3, {}, false, u"checkmark.circle.fill"_s, u"5/3"_s,
            44, u"5 of 3 steps"_s, false},
        LineCase {"halfwayLive", L::Language::En, 2, 4, u"Comparing the quotes"_s, true, u"checklist"_s,
            u"2/4"_s, 22, u"2 of 4 steps, Comparing the quotes"_s, true},
        LineCase {"notLive", L::Language::En, 2, 4, u"Comparing the quotes"_s, false, u"checklist"_s,
            u"2/4"_s, 22, u"2 of 4 steps"_s, false},
        LineCase {"liveWithoutCurrent", L::Language::En, 1, 3, {}, true, u"checklist"_s, u"1/3"_s, 44.0 / 3,
            u"1 of 3 steps"_s, false},
        LineCase {"negativeTotal", L::Language::En, 1, -2, {}, false, u"checkmark.circle.fill"_s, u"1/-2"_s,
            0, u"1 of -2 steps"_s, false},
        LineCase {"negativeDone", L::Language::En, -1, 4, {}, false, u"checklist"_s, u"-1/4"_s, 0,
            u"-1 of 4 steps"_s, false},
        LineCase {"hebrew", L::Language::He, 3, 5, u"בודק את ההצעות"_s, true, u"checklist"_s, u"3/5"_s, 26.4,
            u"3 מתוך 5 שלבים, בודק את ההצעות"_s, true},
        LineCase {"russian", L::Language::Ru, 3, 5, {}, true, u"checklist"_s, u"3/5"_s, 26.4,
            u"3 из 5 шагов"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

// A step text of a megabyte is measured and drawn for what the line shows of it, not whole.
TEST_F(StepViews, ALineWithAHugeStepTextMeasuresAndDrawsWithinABoundedCost)
{
    QString current;
    while (current.size() < 1024 * 1024)
        current += u"Comparing the quotes of the three roofers "_s;
    TaskStepsLine line(2, 4, current, true);
    line.resize(420, line.minimumSizeHint().height());
    // Started after the text is built and the line is sized, so the bound covers the size hints
    // and one drawing, not the building of the string.
    const ThreadClock clock;
    // The huge text must still widen the line: leaving it out would be fast as well, but wrong.
    EXPECT_GT(line.sizeHint().width(), TaskStepsLine(2, 4, QString(), true).sizeHint().width());
    EXPECT_FALSE(line.grab().isNull());
    EXPECT_LT(clock.elapsed(), 100);
}

TEST_F(StepViews, ALineTakesNewCountsAndSaysThem)
{
    TaskStepsLine line(1, 3, u"Reading"_s, true);
    line.set(2, 3, u"Comparing"_s, true);
    EXPECT_EQ(line.accessibleName(), u"2 of 3 steps, Comparing"_s);
    // An empty text with live off must drop "Comparing" from the label; a name kept from the call
    // before would show here.
    line.set(3, 3, QString(), false);
    EXPECT_EQ(line.accessibleName(), u"3 of 3 steps"_s);
}

// ---- a row

struct RowCase
{
    const char *name;
    TaskStep step;
    // One flag stands for the whole behaviour of a row: its role, its press action, its answer to
    // a click and whether the detail appears.
    bool opens;
    QString symbol;
    QString value;
};

class StepRow : public StepViews, public testing::WithParamInterface<RowCase>
{
};

TEST_P(StepRow, OpensOnlyWhenDoneWithResultAndDetail)
{
    const RowCase &row = GetParam();
    TaskStepRow view(row.step);
    view.resize(320, 80);
    // A child of a window that is not shown reports isVisible() as false, so without this the
    // check on the detail at the end could not pass for an openable row.
    view.show();
    EXPECT_EQ(view.opens(), row.opens);
    EXPECT_EQ(TaskStepRow::symbol(row.step), row.symbol);

    // The interface belongs to Qt's accessibility cache, so the test does not delete it.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), row.opens ? QAccessible::Button : QAccessible::StaticText);
    EXPECT_EQ(face->text(QAccessible::Value), row.value);
    EXPECT_EQ(face->childCount(), 0); // one element: its texts are not read on their own
    // A row that does not open may have no action interface or one without actions; the pointer is
    // tested first so that both count as "nothing to press".
    EXPECT_EQ(face->actionInterface() && !face->actionInterface()->actionNames().isEmpty(), row.opens);

    // A click anywhere, here on the text, opens an openable row and does nothing on the others.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(view.width() / 2, 6));
    EXPECT_EQ(view.isOpen(), row.opens);
    // The detail widget exists for each of these steps, even one with an empty detail; what
    // differs is its visibility.
    auto *detail = view.findChild<QWidget *>(u"task.step.detail."_s + row.step.id);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->isVisible(), row.opens);
}

// Opening takes three things together: state "done", a result and a detail. The first case has
// them all and the next three each lack one. State words are matched with their case, so "Done" in
// the last row is unknown and falls back to "To do", although its result and detail are filled.
INSTANTIATE_TEST_SUITE_P(States, StepRow,
    testing::Values(
        RowCase {"doneWithResultAndDetail",
            step(u"a"_s, u"Read the quotes"_s, u"done"_s, u"3 quotes"_s, u"Roof, gutter, paint"_s), true,
            u"checkmark.circle.fill"_s, u"Done"_s},
        RowCase {"doneWithoutDetail", step(u"b"_s, u"Read the quotes"_s, u"done"_s, u"3 quotes"_s), false,
            u"checkmark.circle.fill"_s, u"Done"_s},
        RowCase {"doneWithoutResult", step(u"c"_s, u"Read the quotes"_s, u"done"_s, {}, u"Roof"_s), false,
            u"checkmark.circle.fill"_s, u"Done"_s},
        RowCase {"activeWithBoth", step(u"d"_s, u"Compare"_s, u"active"_s, u"so far"_s, u"more"_s), false,
            u"circle.inset.filled"_s, u"In progress"_s},
        RowCase {"todo", step(u"e"_s, u"Write"_s, u"todo"_s), false, u"circle"_s, u"To do"_s},
        RowCase {"unknownWord", step(u"f"_s, u"Write"_s, u"Done"_s, u"r"_s, u"d"_s), false, u"circle"_s,
            u"To do"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct DirectionCase
{
    const char *name;
    L::Language language;
    QString text;
    Qt::LayoutDirection direction;
};

class StepRowDirection : public StepViews, public testing::WithParamInterface<DirectionCase>
{
};

TEST_P(StepRowDirection, FollowsTheTextNotTheInterface)
{
    L::setCurrent(GetParam().language);
    // The application's direction is set to match the language, so a row that merely inherited it
    // would fail the first, second and last cases.
    QGuiApplication::setLayoutDirection(
        GetParam().language == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    TaskStepsList list({step(u"a"_s, GetParam().text, u"active"_s)});
    ASSERT_NE(list.row(u"a"_s), nullptr);
    EXPECT_EQ(list.row(u"a"_s)->layoutDirection(), GetParam().direction);
}

// The letters of the step decide, whatever the language around them. A text with digits and signs
// but no letters goes left to right even in Hebrew, and a mixed text that starts in Hebrew goes
// right to left.
INSTANTIATE_TEST_SUITE_P(Texts, StepRowDirection,
    testing::Values(DirectionCase {"hebrewInEnglish", L::Language::En, u"לקרוא את ההצעות"_s, Qt::RightToLeft},
        DirectionCase {"englishInHebrew", L::Language::He, u"Read the quotes"_s, Qt::LeftToRight},
        DirectionCase {"digitsInHebrew", L::Language::He, u"1, 2, 3 — 45%"_s, Qt::LeftToRight},
        DirectionCase {"hebrewFirstThenEnglish", L::Language::En, u"לשלוח email"_s, Qt::RightToLeft}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(StepViews, OpeningARowShowsTheDetailAndLiftsTheResultLimitUntilClosed)
{
    const QString longResult
        = u"Three quotes arrived: the roofer, the gutter company and the painter, each with a different "
          "warranty, a different start date and a price that changes with the season, which makes them hard "
          "to compare side by side."_s;
    TaskStepRow row(
        step(u"s1"_s, u"Read the quotes"_s, u"done"_s, longResult, u"Roof 12,000; gutter 3,100"_s));
    // heightForWidth() gives -1 for a widget whose height does not depend on its width; 120 stands
    // in then.
    row.resize(260, row.heightForWidth(260) > 0 ? row.heightForWidth(260) : 120);
    row.show();
    auto *result = row.findChild<QWidget *>(u"task.step.result.s1"_s);
    auto *detail = row.findChild<QWidget *>(u"task.step.detail.s1"_s);
    ASSERT_TRUE(result && detail);
    // The height of two text lines, with 2 pixels to spare for rounding and margins.
    const int twoLines = 2 * QFontMetrics(result->font()).lineSpacing() + 2;
    // Asks for the height at a width of 220 directly, so the answer does not wait for a layout
    // pass.
    EXPECT_LE(result->heightForWidth(220), twoLines);
    EXPECT_FALSE(detail->isVisible());
    EXPECT_EQ(row.accessibleName(), u"Read the quotes. "_s + longResult);

    row.toggle();
    EXPECT_TRUE(detail->isVisible());
    EXPECT_GT(result->heightForWidth(220), twoLines);
    // The label grows by the detail while the row is open, joined with ". " like the result, and
    // loses it again on closing.
    EXPECT_EQ(row.accessibleName(), u"Read the quotes. "_s + longResult + u". Roof 12,000; gutter 3,100"_s);

    // The default action of screen readers is the same click.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&row);
    ASSERT_TRUE(face && face->actionInterface());
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(row.isOpen());
    EXPECT_FALSE(detail->isVisible());
    // Closing has to bring the two-line limit back, not just hide the detail.
    EXPECT_LE(result->heightForWidth(220), twoLines);
    EXPECT_EQ(row.accessibleName(), u"Read the quotes. "_s + longResult);
}

TEST_F(StepViews, WithMotionTheDetailFadesOutBeforeItGoes)
{
    // Undoes what SetUp stored, so this test runs with the fade.
    Defaults::remove(QString::fromLatin1(Motion::reduceKey));
    TaskStepRow row(step(u"s1"_s, u"Read"_s, u"done"_s, u"3 quotes"_s, u"Roof"_s));
    row.resize(260, 80);
    row.show();
    auto *detail = row.findChild<QWidget *>(u"task.step.detail.s1"_s);
    row.toggle();
    EXPECT_TRUE(detail->isVisible());
    row.toggle();
    EXPECT_TRUE(detail->isVisible()); // still fading
    // The fade needs a running event loop, which qWaitFor provides; a plain check here would still
    // find the detail visible.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !detail->isVisible(); }, patientMs));
}

TEST_F(StepViews, ARowKeepsItsOpenStateWhileItsStepStaysListed)
{
    const TaskStep read = step(u"a"_s, u"Read"_s, u"done"_s, u"3 quotes"_s, u"Roof"_s);
    TaskStepsList list({read, step(u"b"_s, u"Compare"_s, u"active"_s)});
    list.show();
    // Kept as a pointer to tell later whether the list reused this very widget or built a new one
    // with the same id.
    TaskStepRow *opened = list.row(u"a"_s);
    ASSERT_NE(opened, nullptr);
    opened->toggle();

    // Reordered, one step done, one added: the same row, still open.
    list.setSteps(
        {step(u"b"_s, u"Compare"_s, u"done"_s, u"cheapest: roofer"_s), step(u"c"_s, u"Write"_s, u"todo"_s),
            step(u"a"_s, u"Read"_s, u"done"_s, u"3 quotes"_s, u"Roof and gutter"_s)});
    EXPECT_EQ(list.row(u"a"_s), opened);
    EXPECT_TRUE(opened->isOpen());
    // The detail went from "Roof" to "Roof and gutter", so a reused row must take the new texts as
    // well as stay open.
    EXPECT_EQ(opened->accessibleName(), u"Read. 3 quotes. Roof and gutter"_s);
    EXPECT_EQ(list.row(u"b"_s)->accessibleName(), u"Compare. cheapest: roofer"_s);

    // A step that loses its detail closes: nothing would be left to close it with.
    list.setSteps({step(u"a"_s, u"Read"_s, u"done"_s, u"3 quotes"_s)});
    EXPECT_FALSE(list.row(u"a"_s)->isOpen());
    EXPECT_EQ(list.row(u"b"_s), nullptr);
    // The lookup by id forgets a removed row at once, while its widget may be deleted later from
    // the event loop, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.findChildren<TaskStepRow *>().size() == 1; }, patientMs));
}

TEST_F(StepViews, TheCardCountsDoneStepsWithoutAStepText)
{
    TaskStepsCard card({step(u"a"_s, u"Read"_s, u"done"_s), step(u"b"_s, u"Compare"_s, u"active"_s),
                           step(u"c"_s, u"Write"_s, u"todo"_s)},
        true);
    EXPECT_EQ(card.objectName(), u"task.steps"_s);
    // Just the state "done" counts: the active step is part of the total of 3 but not of the 1.
    EXPECT_EQ(card.line()->done(), 1);
    EXPECT_EQ(card.line()->total(), 3);
    // The card is live and has an active step, yet its line shows no step text, since the list
    // below already names the step.
    EXPECT_FALSE(card.line()->showsCurrent());
    EXPECT_EQ(card.line()->accessibleName(), u"1 of 3 steps"_s);
    EXPECT_NE(card.findChild<TaskStepRow *>(u"task.step.c"_s), nullptr);

    // A new list replaces the old one whole: without step "c" the total falls from 3 to 2.
    card.set({step(u"a"_s, u"Read"_s, u"done"_s), step(u"b"_s, u"Compare"_s, u"done"_s)}, false);
    EXPECT_EQ(card.line()->accessibleName(), u"2 of 2 steps"_s);
    EXPECT_EQ(card.list()->steps().size(), 2);
}

// ---- how it looks

class StepCardShots : public StepViews, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(StepCardShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    // The folder and what is in it go away at the end of the test. Declared before the shots that
    // write into it, it also outlives them.
    const QTemporaryDir folder;
    Shots shots(GetParam(), u"steps"_s, folder.path());
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Skins::current().shell.resolve());
    page.setPalette(palette);
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(20, 20, 20, 20);
    // Created without a parent; addWidget() hands it to the page, which deletes it. The Hebrew
    // step puts a right-to-left row among left-to-right ones.
    auto *card = new TaskStepsCard(
        {step(u"s1"_s, u"Read the three roof quotes"_s, u"done"_s,
             u"Three quotes: roofer, gutter company, painter"_s,
             u"Roofer 12,000 with ten years of warranty; gutters 3,100; paint 4,800 in spring only"_s),
            step(u"s2"_s, u"השוואת תנאי האחריות"_s, u"done"_s, u"הגג עם האחריות הארוכה ביותר"_s),
            step(u"s3"_s, u"Compare the start dates with the calendar"_s, u"active"_s),
            step(u"s4"_s, u"Write the summary for the owner"_s, u"todo"_s)},
        true);
    column->addWidget(card);
    // Takes up the spare height, so the card keeps its natural size instead of being stretched.
    column->addStretch(1);
    // Opens the one step with both a result and a detail, so the picture has an open row next to
    // closed ones.
    card->list()->row(u"s1"_s)->toggle();
    page.resize(520, 360);
    page.show();
    shots.save(page, u"card"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, StepCardShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace step_views_test_file
