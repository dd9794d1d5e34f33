#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "kit/lazy_rows.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int rowsGap = 4;
constexpr int madeHeight = 30;

QWidget *fixedRow()
{
    auto *widget = new QWidget;
    widget->setFixedHeight(madeHeight);
    return widget;
}

struct RowsOnPage
{
    QScrollArea area;
    LazyRows *rows = new LazyRows;

    RowsOnPage()
    {
        rows->setSpacing(rowsGap);
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins({});
        layout->addWidget(rows);
        layout->addStretch(1);
        area.setWidgetResizable(true);
        area.setWidget(page);
        area.resize(400, 300);
        area.show();
    }
};

QList<LazyRows::Row> rowsOf(int count, int guess)
{
    QList<LazyRows::Row> out;
    for (int i = 0; i < count; ++i)
        out.append({u"r"_s + QString::number(i), size_t(i), fixedRow, guess});
    return out;
}

} // namespace

// A row far below the screen is never made: it stands at the height its own guess gives, while
// the rows on screen stand at their measured heights; keys() names every row in order.
TEST(LazyRows, AnUnmadeRowStandsAtItsOwnGuess)
{
    RowsOnPage page;
    page.rows->setRows(rowsOf(400, 250));
    ASSERT_TRUE(waitUntil([&] { return page.rows->made(u"r0"_s) != nullptr; }));
    EXPECT_EQ(page.rows->rowRect(0).height(), madeHeight);
    EXPECT_EQ(page.rows->made(u"r399"_s), nullptr);
    EXPECT_EQ(page.rows->rowRect(399).height(), 250);
    const QStringList keys = page.rows->keys();
    ASSERT_EQ(keys.size(), 400);
    EXPECT_EQ(keys.first(), u"r0"_s);
    EXPECT_EQ(keys.last(), u"r399"_s);
}

// Without a guess of its own, an unmade row falls back on the column's guess.
TEST(LazyRows, WithoutAGuessARowTakesTheColumnsGuess)
{
    RowsOnPage page;
    page.rows->setFirstGuess(120);
    page.rows->setRows(rowsOf(400, 0));
    ASSERT_TRUE(waitUntil([&] { return page.rows->made(u"r0"_s) != nullptr; }));
    EXPECT_EQ(page.rows->made(u"r399"_s), nullptr);
    EXPECT_EQ(page.rows->rowRect(399).height(), 120);
}

TEST(LazyRows, NoRowsHaveNoKeys)
{
    RowsOnPage page;
    page.rows->setRows({});
    EXPECT_TRUE(page.rows->keys().isEmpty());
}

namespace lazy_rows_test {

namespace {

struct RemakeCase
{
    const char *name;
    bool remakeOnSetRows;
    bool keptAcrossSetRows;
};

class LazyRowsAgain : public testing::TestWithParam<RemakeCase>
{
};

// An unchanged row keeps its widget across setRows, unless the rows read more than their key and
// hash say (their place in a line, a time) and ask to be made anew each time.
TEST_P(LazyRowsAgain, KeepsOrRemakesAnUnchangedRow)
{
    RowsOnPage page;
    page.rows->setRemakeOnSetRows(GetParam().remakeOnSetRows);
    page.rows->setRows(rowsOf(40, 0));
    ASSERT_TRUE(waitUntil([&] { return page.rows->made(u"r0"_s) != nullptr; }));
    const QPointer<QWidget> first = page.rows->made(u"r0"_s);
    // Placed again on a scroll, with no new rows: the widget stays either way.
    page.area.verticalScrollBar()->setValue(10);
    QApplication::processEvents();
    EXPECT_EQ(page.rows->made(u"r0"_s), first.data());
    page.rows->setRows(rowsOf(40, 0));
    ASSERT_TRUE(waitUntil([&] { return page.rows->made(u"r0"_s) != nullptr; }));
    EXPECT_EQ(page.rows->made(u"r0"_s) == first.data(), GetParam().keptAcrossSetRows);
    EXPECT_EQ(first.isNull(), !GetParam().keptAcrossSetRows);
}

INSTANTIATE_TEST_SUITE_P(Rows, LazyRowsAgain,
    testing::Values(RemakeCase {"keptByDefault", false, true}, RemakeCase {"remadeWhenAsked", true, false}),
    [](const auto &row) { return std::string(row.param.name); });

// Rows by position ask their key and hash at once and make a widget only for rows in view.
TEST(LazyRowsByPosition, MakesOnlyTheRowsInView)
{
    RowsOnPage page;
    QList<int> madeRows;
    page.rows->setRows(LazyRows::byPosition(
        500, [](int row) { return u"p"_s + QString::number(row); }, [](int row) { return size_t(row); },
        [&madeRows](int row) {
            madeRows.append(row);
            return fixedRow();
        }));
    ASSERT_TRUE(waitUntil([&] { return page.rows->made(u"p0"_s) != nullptr; }));
    EXPECT_EQ(page.rows->keys().size(), 500);
    EXPECT_EQ(page.rows->keys().at(499), u"p499"_s);
    EXPECT_FALSE(madeRows.contains(499));
    EXPECT_LT(madeRows.size(), 100);
}

// One maker for the whole list: it is given the place of each row that comes into view, a row with
// a maker of its own keeps to it, and a reload that moves a row passes its new place on.
TEST(LazyRowsOneMaker, MakesTheRowsInViewByTheirPlaces)
{
    RowsOnPage page;
    QList<int> madeRows;
    const auto maker = [&madeRows](int row) {
        madeRows.append(row);
        auto *widget = fixedRow();
        widget->setObjectName(u"made."_s + QString::number(row));
        return widget;
    };
    QList<LazyRows::Row> rows;
    for (int i = 0; i < 20000; ++i)
        rows.append({u"m"_s + QString::number(i), 0, {}});
    rows[1].make = [] {
        auto *widget = fixedRow();
        widget->setObjectName(u"own"_s);
        return widget;
    };
    page.rows->setRows(rows, maker);
    ASSERT_TRUE(waitUntil([&] { return page.rows->made(u"m0"_s) != nullptr; }));
    EXPECT_EQ(page.rows->made(u"m0"_s)->objectName(), u"made.0"_s);
    EXPECT_EQ(page.rows->made(u"m1"_s)->objectName(), u"own"_s);
    EXPECT_FALSE(madeRows.contains(1));
    EXPECT_FALSE(madeRows.contains(19999));
    EXPECT_LT(madeRows.size(), 100);

    // A new row on top: the rows below keep their widgets, the new one is made at place 0.
    QPointer<QWidget> first = page.rows->made(u"m0"_s);
    rows.prepend({u"top"_s, 0, {}});
    madeRows.clear();
    page.rows->setRows(rows, maker);
    ASSERT_TRUE(waitUntil([&] { return page.rows->made(u"top"_s) != nullptr; }));
    EXPECT_EQ(page.rows->made(u"top"_s)->objectName(), u"made.0"_s);
    EXPECT_EQ(page.rows->made(u"m0"_s), first.data());
    EXPECT_EQ(madeRows, QList<int> {0});
}

// A row whose widget grew is measured again on remeasure: the rows below move by what it grew,
// and no row is made anew.
TEST(LazyRowsOneMaker, RemeasureFollowsAGrownRow)
{
    RowsOnPage page;
    int made = 0;
    QList<LazyRows::Row> rows;
    for (int i = 0; i < 200; ++i)
        rows.append({u"r"_s + QString::number(i), 0, {}});
    page.rows->setRows(rows, [&made](int) {
        ++made;
        return fixedRow();
    });
    ASSERT_TRUE(waitUntil([&] { return page.rows->made(u"r1"_s) != nullptr; }));
    const int below = page.rows->rowRect(2).top();
    const int before = made;
    page.rows->made(u"r1"_s)->setFixedHeight(madeHeight + 25);
    page.rows->remeasure();
    ASSERT_TRUE(waitUntil([&] { return page.rows->rowRect(2).top() == below + 25; }));
    EXPECT_EQ(made, before);
}

} // namespace

} // namespace lazy_rows_test
