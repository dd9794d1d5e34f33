/*
 * Checks how a task run is shown as a row: the meta text, the parts that appear for a given state,
 * the row as one button with two actions, and the long list of rows. Runs are mostly built from
 * JSON through decodeReply, so absent, empty and zero fields are tested as a reply would bring
 * them. A page of runs goes to RunListModel, which announces either a reset or the spans that
 * changed. RunList follows the model and keeps RunLink widgets only for rows near the visible
 * part, using estimated heights for the rest.
 */
#include <QAccessible>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/decode.h"
#include "core/lang.h"
#include "core/run_records.h"
#include "kit/directed_text.h"
#include "kit/pill.h"
#include "work/tasks/run_row.h"
#include "work/tasks/step_views.h"
#include "support/thread_clock.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace run_row_test_file {

namespace {

// Inside a test body, plain "Run" is the test's own method.
using RunRecord = ::Run;

// A fixed present, handed to meta() by the tests, so that ages come out the same on any day:
// created at now - 300 reads "5m ago".
constexpr double now = 1760000000;

// Builds a run from only the fields a case cares about and fills in the same id when none is
// given. The object names looked up below, such as "run.row.run_a1b2c3d4", rest on that id.
RunRecord runOf(const QJsonObject &fields)
{
    QJsonObject object = fields;
    if (!object.contains(u"id"_s))
        object.insert(u"id"_s, u"run_a1b2c3d4"_s);
    return decodeReply<Run>(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The current step is always sent, empty if not given. Cases that need a field to be absent build
// the object by hand instead.
QJsonObject tracker(qint64 done, qint64 total, const QString &current = {})
{
    return {{u"done"_s, done}, {u"total"_s, total}, {u"current"_s, current}};
}

// Runs with the interface in `language`, and back in English afterwards.
struct Speaking
{
    // The destructor puts English back, so the language is restored even when an assertion leaves
    // the test early.
    explicit Speaking(L::Language language) { L::setCurrent(language); }
    ~Speaking() { L::setCurrent(L::Language::En); }
};

// Returns null when no child has both this name and this type, so callers can test for a widget
// that should be absent.
template <typename T> T *named(QWidget &root, const QString &name)
{
    return root.findChild<T *>(name);
}

// ---- the meta line

struct MetaCase
{
    const char *name;
    QJsonObject run;
    QString meta;
    L::Language language = L::Language::En;
};
class RunRowMeta : public testing::TestWithParam<MetaCase>
{
};

TEST_P(RunRowMeta, JoinsThePartsThatApply)
{
    const Speaking speaking(GetParam().language);
    // The time is passed in, so meta() is a plain function of the run, the time and the language,
    // and no widget is needed.
    EXPECT_EQ(RunRow::meta(runOf(GetParam().run), now), GetParam().meta);
}

// Parts that say nothing are left out, along with their separator: a zero creation time, an empty
// effort, no follow-ups, a proof with no total. A proof with a total but no satisfied count still
// shows, as "Proof 0/4". The "allInOrder" row lists its fields backwards to show that the order of
// the parts is fixed: age, effort, proof, follow-ups.
INSTANTIATE_TEST_SUITE_P(Rows, RunRowMeta,
    testing::Values(MetaCase {"nothing", {}, {}},
        MetaCase {"ageOnly", {{u"created_at"_s, now - 300}}, u"5m ago"_s},
        MetaCase {"ageZeroLeftOut", {{u"created_at"_s, 0}}, {}},
        MetaCase {"effortLong", {{u"effort"_s, u"high"_s}}, u"High effort"_s},
        MetaCase {"effortEmptyLeftOut", {{u"effort"_s, u""_s}}, {}},
        MetaCase {
            "proof", {{u"proof"_s, QJsonObject {{u"satisfied"_s, 3}, {u"total"_s, 5}}}}, u"Proof 3/5"_s},
        MetaCase {"proofWithoutSatisfied", {{u"proof"_s, QJsonObject {{u"total"_s, 4}}}}, u"Proof 0/4"_s},
        MetaCase {"proofTotalZero", {{u"proof"_s, QJsonObject {{u"satisfied"_s, 0}, {u"total"_s, 0}}}}, {}},
        MetaCase {"proofWithoutTotal", {{u"proof"_s, QJsonObject {{u"satisfied"_s, 2}}}}, {}},
        MetaCase {"oneFollowUp", {{u"followups"_s, 1}}, u"1 follow-up"_s},
        MetaCase {"threeFollowUps", {{u"followups"_s, 3}}, u"3 follow-ups"_s},
        MetaCase {"noFollowUps", {{u"followups"_s, 0}}, {}},
        MetaCase {"allInOrder",
            {{u"followups"_s, 2}, {u"proof"_s, QJsonObject {{u"satisfied"_s, 3}, {u"total"_s, 5}}},
                {u"effort"_s, u"high"_s}, {u"created_at"_s, now - 300}},
            u"5m ago \u00B7 High effort \u00B7 Proof 3/5 \u00B7 2 follow-ups"_s},
        MetaCase {"russianTwo", {{u"followups"_s, 2}}, u"2 продолжений"_s, L::Language::Ru},
        MetaCase {"russianOne", {{u"followups"_s, 1}}, u"1 продолжение"_s, L::Language::Ru},
        MetaCase {"russianProof", {{u"proof"_s, QJsonObject {{u"satisfied"_s, 1}, {u"total"_s, 2}}}},
            u"Подтверждение 1/2"_s, L::Language::Ru},
        MetaCase {"hebrew", {{u"followups"_s, 3}, {u"proof"_s, QJsonObject {{u"total"_s, 2}}}},
            u"הוכחה 0/2 \u00B7 3 המשכים"_s, L::Language::He}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- what a row shows

struct ShapeCase
{
    const char *name;
    QJsonObject run;
    QString title;
    QString label;
    QString continueButton; // its identifier; empty for none
    std::optional<bool> steps; // live or not; none for no steps line
    // The rows leave this out unless they expect a meta line, which only "withMeta" does, through
    // its single follow-up.
    bool meta = false;
};
class RunRowShape : public testing::TestWithParam<ShapeCase>
{
};

TEST_P(RunRowShape, ShowsTitleLabelContinueAndSteps)
{
    const ShapeCase &row = GetParam();
    // Each row gets a continue callback, so whether the button shows depends on the run alone.
    RunLink link(runOf(row.run), [](const RunRecord &) {});
    link.resize(420, link.heightForWidth(420));
    link.show();
    EXPECT_EQ(link.objectName(), u"run.row.run_a1b2c3d4"_s);
    ASSERT_TRUE(link.findChild<DirectedText *>());
    EXPECT_EQ(link.findChild<DirectedText *>()->raw(), row.title);
    EXPECT_TRUE(link.accessibleName().contains(row.label));

    auto *button = link.findChild<QAbstractButton *>(row.continueButton);
    if (row.continueButton.isEmpty()) {
        const auto buttons = link.findChildren<QAbstractButton *>();
        // A button may exist but be hidden, so this looks at visibility and not at the number of
        // children.
        EXPECT_TRUE(
            std::none_of(buttons.begin(), buttons.end(), [](QAbstractButton *b) { return b->isVisible(); }));
    } else {
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->accessibleName(), u"Continue task"_s);
    }

    auto *steps = named<TaskStepsLine>(link, u"run.steps.run_a1b2c3d4"_s);
    // For the steps line mere existence is compared, while the meta line further down may be
    // either absent or hidden.
    EXPECT_EQ(steps != nullptr, row.steps.has_value());
    if (steps && row.steps) {
        EXPECT_EQ(steps->live(), *row.steps);
    }
    auto *meta = named<QLabel>(link, u"run.meta.run_a1b2c3d4"_s);
    EXPECT_EQ(meta != nullptr && meta->isVisible(), row.meta);
}

// Without a number or a title the row falls back to the first six characters of its id, "run_a1".
// Number 0 is shown as "#0" but offers no continue button. Steps need a tracker with a total above
// zero, and are live only for running, queued and starting. The state is compared exactly, so
// "Running" with a capital is not live.
INSTANTIATE_TEST_SUITE_P(Rows, RunRowShape,
    testing::Values(ShapeCase {"noNumberNoTitle", {}, u"run_a1"_s, u"run_a1"_s, {}, std::nullopt},
        ShapeCase {"numberZero", {{u"number"_s, 0}, {u"title"_s, u"Book the car"_s}}, u"Book the car"_s,
            u"#0"_s, {}, std::nullopt},
        ShapeCase {"numbered", {{u"number"_s, 12}, {u"title"_s, u"Book the car"_s}}, u"Book the car"_s,
            u"#12"_s, u"tasks.continue.12"_s, std::nullopt},
        ShapeCase {"markupTitleKept", {{u"title"_s, u"**Roof** quotes"_s}}, u"**Roof** quotes"_s, u"run_a1"_s,
            {}, std::nullopt},
        ShapeCase {"trackerTotalZero", {{u"state"_s, u"running"_s}, {u"tracker"_s, tracker(0, 0)}},
            u"run_a1"_s, u"run_a1"_s, {}, std::nullopt},
        ShapeCase {"trackerWithoutTotal",
            {{u"state"_s, u"running"_s}, {u"tracker"_s, QJsonObject {{u"done"_s, 1}}}}, u"run_a1"_s,
            u"run_a1"_s, {}, std::nullopt},
        ShapeCase {"running", {{u"state"_s, u"running"_s}, {u"tracker"_s, tracker(1, 3, u"Reading"_s)}},
            u"run_a1"_s, u"run_a1"_s, {}, true},
        ShapeCase {"queued", {{u"state"_s, u"queued"_s}, {u"tracker"_s, tracker(0, 3)}}, u"run_a1"_s,
            u"run_a1"_s, {}, true},
        ShapeCase {"starting", {{u"state"_s, u"starting"_s}, {u"tracker"_s, tracker(0, 3)}}, u"run_a1"_s,
            u"run_a1"_s, {}, true},
        ShapeCase {"cancelling", {{u"state"_s, u"cancelling"_s}, {u"tracker"_s, tracker(1, 3)}}, u"run_a1"_s,
            u"run_a1"_s, {}, false},
        ShapeCase {"completed", {{u"state"_s, u"completed"_s}, {u"tracker"_s, tracker(3, 3)}}, u"run_a1"_s,
            u"run_a1"_s, {}, false},
        ShapeCase {"capitalRunning", {{u"state"_s, u"Running"_s}, {u"tracker"_s, tracker(1, 3)}}, u"run_a1"_s,
            u"run_a1"_s, {}, false},
        ShapeCase {"withMeta", {{u"followups"_s, 1}}, u"run_a1"_s, u"run_a1"_s, {}, std::nullopt, true}),
    [](const auto &row) { return std::string(row.param.name); });

// Two failed runs differ in engine, attention and elapsed time, and the texts of their labels and
// pills are compared. An elapsed time of 125 seconds reads "2m", with the odd five seconds
// dropped.
TEST(RunRowBadges, EngineStateAndAttention)
{
    RunLink plain(runOf({{u"state"_s, u"failed"_s}, {u"engine"_s, u""_s}, {u"elapsed_sec"_s, 125}}));
    RunLink marked(runOf({{u"state"_s, u"failed"_s}, {u"engine"_s, u"claude"_s}, {u"attention"_s, true}}));
    const auto texts = [](const RunLink &link) {
        QStringList found;
        for (const QLabel *label : link.findChildren<QLabel *>()) {
            // The links are never shown, so isVisible() would be false for every child. isHidden()
            // tells which ones the row itself has put away.
            if (!label->isHidden() && !label->text().isEmpty())
                found.append(label->text());
        }
        for (const Pill *pill : link.findChildren<Pill *>()) {
            if (!pill->isHidden())
                found.append(pill->text());
        }
        return found;
    };
    EXPECT_TRUE(texts(plain).contains(u"2m"_s));
    EXPECT_FALSE(texts(plain).contains(u"Attention"_s));
    EXPECT_TRUE(texts(plain).contains(u"Failed"_s) || texts(plain).contains(u"failed"_s));
    EXPECT_TRUE(texts(marked).contains(u"Claude"_s));
    EXPECT_TRUE(texts(marked).contains(u"Attention"_s));
}

// ---- the link

TEST(RunLinkActions, ClickOrKeyOpensAndTheButtonOnlyContinues)
{
    QList<qint64> continued;
    // The callback dereferences the number without a check, which holds here because the run has
    // number 7.
    RunLink link(runOf({{u"number"_s, 7}, {u"title"_s, u"Roof quotes"_s}}),
        [&](const RunRecord &run) { continued.append(*run.number); });
    link.resize(420, link.heightForWidth(420));
    link.show();
    QSignalSpy opened(&link, &RunLink::opened);

    // Presses near the top of the row in the middle of its width, so the click lands on the link
    // and not on the continue button.
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(link.width() / 2, 8));
    ASSERT_EQ(opened.size(), 1);
    // The signal carries the full id, not the shortened one used as a label.
    EXPECT_EQ(opened.at(0).at(0).toString(), u"run_a1b2c3d4"_s);

    auto *button = link.findChild<QAbstractButton *>(u"tasks.continue.7"_s);
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(continued, QList<qint64> {7});
    EXPECT_EQ(opened.size(), 1); // the button does not open the task too

    // From the keyboard too.
    link.setFocus();
    QTest::keyClick(&link, Qt::Key_Space);
    EXPECT_EQ(opened.size(), 2);
}

TEST(RunLinkActions, IsOneButtonWithOpenAndContinue)
{
    QList<qint64> continued;
    RunLink link(runOf({{u"number"_s, 7}, {u"title"_s, u"Roof quotes"_s}, {u"state"_s, u"running"_s}}),
        [&](const RunRecord &run) { continued.append(*run.number); });
    link.show();
    QSignalSpy opened(&link, &RunLink::opened);
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(&link);
    ASSERT_TRUE(spoken && spoken->actionInterface());
    EXPECT_EQ(spoken->role(), QAccessible::Button);
    // The continue button is not offered as a child of its own, so for a screen reader the row is
    // a single stop. Continuing is reached through a second, named action on the row instead.
    EXPECT_EQ(spoken->childCount(), 0);
    EXPECT_TRUE(spoken->text(QAccessible::Name).contains(u"Roof quotes"_s));
    const QStringList actions = spoken->actionInterface()->actionNames();
    EXPECT_TRUE(actions.contains(QAccessibleActionInterface::pressAction()));
    EXPECT_TRUE(actions.contains(u"Continue task"_s));

    // Pressing opens the task and the named action continues it. Each is run through the
    // interface, so both work without a mouse or the inner button.
    spoken->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(opened.size(), 1);
    spoken->actionInterface()->doAction(u"Continue task"_s);
    EXPECT_EQ(continued, QList<qint64> {7});
}

// A row whose run the next page changes shows the change in place, so its steps line moves on
// from the counts it showed instead of starting again.
TEST(RunLinkActions, AnotherValueOfTheSameRunKeepsTheStepsLine)
{
    RunLink link(runOf({{u"state"_s, u"running"_s}, {u"tracker"_s, tracker(1, 4)}}));
    auto *steps = named<TaskStepsLine>(link, u"run.steps.run_a1b2c3d4"_s);
    ASSERT_TRUE(steps);
    link.setRun(runOf({{u"state"_s, u"running"_s}, {u"tracker"_s, tracker(2, 4)}}));
    // Compares pointers: the very same widget must still be there and have moved from 1 to 2. A
    // new line with the right counts would fail here.
    EXPECT_EQ(named<TaskStepsLine>(link, u"run.steps.run_a1b2c3d4"_s), steps);
    EXPECT_EQ(steps->done(), 2);

    // For a different run the line is looked up by its new name. The old pointer is not used past
    // this point, since that widget may no longer exist.
    link.setRun(
        runOf({{u"id"_s, u"run_other"_s}, {u"state"_s, u"running"_s}, {u"tracker"_s, tracker(3, 4)}}));
    auto *other = named<TaskStepsLine>(link, u"run.steps.run_other"_s);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->done(), 3);
    EXPECT_EQ(link.objectName(), u"run.row.run_other"_s);
}

// ---- the model

QList<RunRecord> runsOf(const QStringList &ids, const QString &state = u"running"_s)
{
    QList<RunRecord> runs;
    for (const QString &id : ids)
        runs.append(runOf({{u"id"_s, id}, {u"state"_s, state}, {u"title"_s, u"Task "_s + id}}));
    return runs;
}

struct ModelCase
{
    const char *name;
    QList<RunRecord> next;
    int resets;
    // One pair for each signal, in the order sent, with both ends included. A pair such as {2, 3}
    // covers two neighbouring rows.
    QList<std::pair<int, int>> changed; // first and last row of each dataChanged
};
class RunListModelChanges : public testing::TestWithParam<ModelCase>
{
};

TEST_P(RunListModelChanges, SaysOnlyWhatChanged)
{
    RunListModel model;
    model.setRuns(runsOf({u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    // The spies are attached after the first page, so they record only what the second one causes.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    model.setRuns(GetParam().next);
    EXPECT_EQ(resets.size(), GetParam().resets);
    QList<std::pair<int, int>> changed;
    // The first two arguments of dataChanged are the top left and bottom right indexes, so their
    // rows are the ends of the span.
    for (const QList<QVariant> &change : changes)
        changed.append({change.at(0).toModelIndex().row(), change.at(1).toModelIndex().row()});
    EXPECT_EQ(changed, GetParam().changed);
    QList<RunRecord> shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown.append(model.run(row));
    // Whatever was announced, the model must end up holding exactly the new page. Correct signals
    // over old rows would fail here.
    EXPECT_EQ(shown, GetParam().next);
}

// Takes one state for each of the four rows, so the list must hold at least four entries.
QList<RunRecord> withStates(const QStringList &states)
{
    QList<RunRecord> runs = runsOf({u"a"_s, u"b"_s, u"c"_s, u"d"_s});
    for (qsizetype i = 0; i < runs.size(); ++i)
        runs[i].state = states[i];
    return runs;
}

// With the same ids in the same order only the changed rows are announced, and neighbours are
// joined. In "twoSpans" rows 0, 2 and 3 differ, which gives {0, 0} and {2, 3}. An added run or a
// new order is a reset instead, with no dataChanged beside it.
INSTANTIATE_TEST_SUITE_P(Pages, RunListModelChanges,
    testing::Values(ModelCase {"equalPage", runsOf({u"a"_s, u"b"_s, u"c"_s, u"d"_s}), 0, {}},
        ModelCase {"oneRunChanged", withStates({u"running"_s, u"completed"_s, u"running"_s, u"running"_s}), 0,
            {{1, 1}}},
        ModelCase {"twoSpans", withStates({u"failed"_s, u"running"_s, u"failed"_s, u"failed"_s}), 0,
            {{0, 0}, {2, 3}}},
        ModelCase {"runAdded", runsOf({u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}), 1, {}},
        ModelCase {"reordered", runsOf({u"b"_s, u"a"_s, u"c"_s, u"d"_s}), 1, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the list

QList<RunRecord> manyRuns(int count, const QString &prefix = u"r"_s)
{
    QList<RunRecord> runs;
    runs.reserve(count);
    for (int i = 0; i < count; ++i) {
        RunRecord run;
        run.id = prefix + QString::number(i);
        run.number = i + 1;
        run.title = u"Compare the quotes for the roof, round %1"_s.arg(i);
        run.state = i % 3 == 0 ? u"running"_s : u"completed"_s;
        run.createdAt = now - i;
        run.elapsedSec = i;
        if (i % 2 == 0)
            run.tracker = RunRecord::Tracker {i % 5, 5, u"Reading"_s};
        runs.append(run);
    }
    return runs;
}

// Puts the list in a scroll area the way a page would. The model is declared first and therefore
// destroyed last, after the area that owns the list reading from it.
struct Scrolled
{
    RunListModel model;
    QScrollArea area;
    RunList *list;

    Scrolled()
    {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        list = new RunList(&model);
        layout->addWidget(list);
        // The stretch takes up spare room below, so the column does not pull a short list beyond
        // the height it asks for.
        layout->addStretch(1);
        area.setWidgetResizable(true);
        area.setWidget(column);
        area.resize(480, 600);
        area.show();
    }
    // Waits until the list really has the height it asks for. Positions read earlier could still
    // move as rows are measured.
    bool settled()
    {
        return waitUntil([&] { return std::abs(list->height() - list->sizeHint().height()) == 0; });
    }
};

// The rows of a 10,000-run page: only those near the visible part become widgets, and a new page
// is taken in without freezing the window.
TEST(RunListLength, ALongPageMakesWidgetsOnlyForVisibleRows)
{
    Scrolled scrolled;
    // Counted in the test thread's own time: the work is done here, and a crowded machine that
    // keeps the process waiting adds nothing to it.
    const QList<RunRecord> runs = manyRuns(10000);
    const ThreadClock first;
    scrolled.model.setRuns(runs);
    const qint64 firstMs = first.elapsed();
    ASSERT_TRUE(scrolled.settled());
    // The area is 600 pixels tall, so at 60 pixels or more a row about ten fit. The limit of 30
    // leaves room for rows kept just outside the view.
    EXPECT_LT(scrolled.list->links().size(), 30);
    // The full height must be there although few rows have widgets, or the scroll bar would not
    // match the page: 10,000 rows at 60 pixels come to 600,000.
    EXPECT_GT(scrolled.list->height(), 10000 * 60);
    ASSERT_TRUE(scrolled.list->link(u"r0"_s));
    EXPECT_TRUE(scrolled.list->link(u"r0"_s)->isVisible());

    // The next poll: other values for every run.
    QList<RunRecord> next = manyRuns(10000);
    // The ids and their order stay the same while every run differs, so this is the largest update
    // that is not a reset.
    for (RunRecord &run : next)
        run.elapsedSec += 3;
    const ThreadClock again;
    scrolled.model.setRuns(next);
    const qint64 againMs = again.elapsed();
    EXPECT_LT(firstMs, 250);
    EXPECT_LT(againMs, 250);
    std::cout << "10,000 runs: first page " << firstMs << " ms, next page " << againMs << " ms\n";
}

TEST(RunListLength, ScrollingBringsTheRowsThere)
{
    Scrolled scrolled;
    scrolled.model.setRuns(manyRuns(2000));
    ASSERT_TRUE(scrolled.settled());
    // The position is known although row 1000 has no widget yet, and the scroll bar is sent
    // straight there.
    const QRect middle = scrolled.list->rowRect(1000);
    scrolled.area.verticalScrollBar()->setValue(middle.top());
    ASSERT_TRUE(waitUntil([&] { return scrolled.list->link(u"r1000"_s) != nullptr; }));
    RunLink *row = scrolled.list->link(u"r1000"_s);
    EXPECT_TRUE(row->isVisible());
    // Asks for the rectangle again instead of using the one from before the scroll, which may have
    // shifted once rows were measured.
    EXPECT_EQ(row->geometry(), scrolled.list->rowRect(1000));
    // The first row's widget must be gone. If rows left behind kept theirs, scrolling through a
    // long page would gather a widget for each run.
    EXPECT_FALSE(scrolled.list->link(u"r0"_s));
    EXPECT_LT(scrolled.list->links().size(), 30);
    // Placed rows never overlap, whatever their measured heights turned out to be.
    QList<RunLink *> links = scrolled.list->links();
    std::sort(links.begin(), links.end(), [](RunLink *a, RunLink *b) { return a->y() < b->y(); });
    // bottom() is the last pixel inside a rectangle, so for rows that touch it is one less than
    // the next row's top.
    for (qsizetype i = 1; i < links.size(); ++i)
        EXPECT_LE(links[i - 1]->geometry().bottom(), links[i]->y());
}

TEST(RunListLength, ARepeatedIdIsARowOfItsOwn)
{
    Scrolled scrolled;
    QList<RunRecord> runs = manyRuns(3);
    // Rows 0 and 2 now share the id "r0". A list that kept its widgets by id alone would end up
    // with two links instead of three.
    runs[2].id = runs[0].id;
    scrolled.model.setRuns(runs);
    ASSERT_TRUE(scrolled.settled());
    EXPECT_EQ(scrolled.list->links().size(), 3);
}

// Estimates stand in for rows without widgets, so a wrong one makes the page jump when the row is
// measured. The title is short enough to need no wrapping, and the match must be exact both with a
// tracker and a number and without them.
TEST(RunListLength, AnEstimateOfAOneLineRowIsItsHeight)
{
    RunRecord run = manyRuns(1).first();
    run.title = u"Short"_s;
    RunLink link(run);
    EXPECT_EQ(RunRow::estimate(run, 480), link.heightForWidth(480));
    run.tracker.reset();
    run.number.reset();
    link.setRun(run);
    EXPECT_EQ(RunRow::estimate(run, 480), link.heightForWidth(480));
}

} // namespace

} // namespace run_row_test_file
