#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "kit/lazy_rows.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace lazy_column_anchor_test {

namespace {

// A list whose rows turn out far shorter or far taller than the column's first guess: once a few
// are measured, the guess for every row not yet made follows them, which moves by thousands of
// pixels all the rows above the one in sight.
struct FarOffCase
{
    const char *name;
    int count;
    int firstGuess;
    int shortest; // the rows' real heights run from this to three times it
};

void PrintTo(const FarOffCase &row, std::ostream *out)
{
    *out << row.name;
}

class LazyColumnFarOff : public testing::TestWithParam<FarOffCase>
{
protected:
    void SetUp() override
    {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins({});
        layout->addWidget(rows);
        layout->addStretch(1);
        area.setWidgetResizable(true);
        area.setWidget(page);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area.resize(420, 600);
        area.show();
        rows->setFirstGuess(GetParam().firstGuess);
        setCount(GetParam().count);
        ASSERT_TRUE(waitUntil([&] { return rows->made(u"r0"_s) != nullptr; }));
    }

    int heightOf(int row) const { return GetParam().shortest * (1 + row % 3); }
    void setCount(int count)
    {
        // Without a guess of their own, unmade rows take the column's: the rows measured so far.
        QList<LazyRows::Row> list;
        list.reserve(count);
        for (int row = 0; row < count; ++row)
            list.append({u"r"_s + QString::number(row), size_t(row), {}, 0});
        const int shortest = GetParam().shortest;
        rows->setRows(std::move(list), [shortest](int row) {
            auto *widget = new QWidget;
            widget->setFixedHeight(shortest * (1 + row % 3));
            return widget;
        });
    }
    QScrollBar *bar() { return area.verticalScrollBar(); }
    // Where the holder of `row` stands in the view, while it is made.
    std::optional<int> yInView(int row) const
    {
        const QWidget *made = rows->made(u"r"_s + QString::number(row));
        if (!made || !made->parentWidget()->isVisible())
            return std::nullopt;
        return made->parentWidget()->mapTo(area.viewport(), QPoint()).y();
    }
    bool inSight(int row) const
    {
        const std::optional<int> y = yInView(row);
        return y && *y + heightOf(row) > 0 && *y < area.viewport()->height();
    }
    // The first row in sight and where it stands; -1 when none is made.
    std::pair<int, int> firstInSight() const
    {
        std::pair<int, int> first {-1, 0};
        for (const QWidget *holder : rows->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (holder->objectName().isEmpty() || !holder->isVisible())
                continue;
            const int y = holder->mapTo(area.viewport(), QPoint()).y();
            if (y + holder->height() <= 0 || y >= area.viewport()->height())
                continue;
            if (first.first < 0 || y < first.second)
                first = {holder->objectName().mid(1).toInt(), y};
        }
        return first;
    }
    // What a page does on its next turn once its rows are made: measures again, which takes the
    // measured rows as the guess for the rest.
    void nextTurn()
    {
        rows->remeasure();
        QApplication::processEvents();
    }

    QScrollArea area;
    LazyRows *rows = new LazyRows;
};

// Scrolled to, any row stands in sight, made, at the top of the view, down the list and back up,
// also once the guess for the rows not yet made has followed the ones measured there.
TEST_P(LazyColumnFarOff, ScrollingToAnyRowShowsIt)
{
    const int count = GetParam().count;
    for (const int row : {count / 2, count - 1, 3, (3 * count) / 4, 0, count / 3, count - 2, 1}) {
        ASSERT_TRUE(rows->scrollToRow(row)) << row;
        EXPECT_TRUE(inSight(row)) << row;
        nextTurn();
        ASSERT_TRUE(inSight(row)) << row;
        // At the top, unless the list ends first.
        if (bar()->value() < bar()->maximum()) {
            EXPECT_EQ(yInView(row), 0) << row;
        }
    }
}

// Scrolling by a third of the view at a time moves what is in sight by exactly that much, down
// and up, while the rows coming in are measured and the guess for the others changes.
TEST_P(LazyColumnFarOff, ScrollingDownAndUpMovesTheRowsInSightByTheScroll)
{
    ASSERT_TRUE(rows->scrollToRow(GetParam().count / 2));
    nextTurn();
    const int step = area.viewport()->height() / 3;
    for (const int direction : {1, -1}) {
        for (int turn = 0; turn < 30; ++turn) {
            const auto [row, y] = firstInSight();
            ASSERT_GE(row, 0);
            const int from = bar()->value();
            if (from + direction * step > bar()->maximum() || from + direction * step < 0)
                break;
            bar()->setValue(from + direction * step);
            nextTurn();
            EXPECT_EQ(yInView(row), y - direction * step) << row << " turn " << turn;
        }
    }
}

// Rows that come at the end of the list while the reader looks at the middle move nothing in sight.
TEST_P(LazyColumnFarOff, AListThatGrowsWhileInViewKeepsWhatIsInSight)
{
    const int count = GetParam().count;
    ASSERT_TRUE(rows->scrollToRow(count / 2));
    nextTurn();
    const auto [row, y] = firstInSight();
    ASSERT_EQ(row, count / 2);
    for (const int more : {1, 50, 500}) {
        setCount(count + more);
        QApplication::processEvents();
        EXPECT_EQ(firstInSight(), std::make_pair(row, y)) << more;
        nextTurn();
        EXPECT_EQ(firstInSight(), std::make_pair(row, y)) << more;
    }
}

// The rows in sight, top to bottom, as [top, bottom) in the view.
std::vector<std::pair<int, int>> spansInSight(const QWidget &column, const QWidget &viewport)
{
    std::vector<std::pair<int, int>> spans;
    for (const QWidget *holder : column.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (holder->objectName().isEmpty() || !holder->isVisible())
            continue;
        const int y = holder->mapTo(&viewport, QPoint()).y();
        if (y + holder->height() > 0 && y < viewport.height())
            spans.emplace_back(y, y + holder->height());
    }
    std::sort(spans.begin(), spans.end());
    return spans;
}

// Dragging the scroll bar moves what is in sight by at most a row a step wherever the pointer goes,
// the view always full of rows, the end of the bar showing the last row, and letting go moves
// nothing. The bar is held at the top, the middle and the end in turn and dragged by half a row's
// share of its range at a time, down and then up.
TEST_P(LazyColumnFarOff, DraggingTheBarMovesWhatIsInSightByAtMostARowAStep)
{
    const int count = GetParam().count;
    const QWidget &viewport = *area.viewport();
    const auto full = [&] {
        const auto spans = spansInSight(*rows, viewport);
        if (spans.empty() || spans.front().first > 0 || spans.back().second < viewport.height())
            return false;
        for (size_t at = 1; at < spans.size(); ++at) {
            if (spans[at].first > spans[at - 1].second)
                return false;
        }
        return true;
    };
    const auto release = [&] {
        const auto before = firstInSight();
        bar()->setSliderDown(false);
        EXPECT_EQ(firstInSight(), before) << "let go";
        nextTurn();
        EXPECT_EQ(firstInSight(), before) << "let go, next turn";
    };
    for (const double at : {0.0, 0.5, 1.0}) {
        bar()->setValue(int(bar()->maximum() * at));
        nextTurn();
        // The page takes the column's height on a turn of its own.
        ASSERT_TRUE(waitUntil([&] { return firstInSight().first >= 0; }));
        for (const int direction : {1, -1}) {
            bar()->setSliderDown(true);
            const int step = std::max(1, bar()->maximum() / (2 * count));
            for (int turn = 0; turn < 300; ++turn) {
                const int row = firstInSight().first;
                ASSERT_GE(row, 0) << at << " turn " << turn << " direction " << direction << " value "
                                  << bar()->value() << " of " << bar()->maximum();
                const int to = std::clamp(bar()->value() + direction * step, 0, bar()->maximum());
                if (to == bar()->value())
                    break;
                bar()->setValue(to);
                QApplication::processEvents();
                ASSERT_LE(std::abs(firstInSight().first - row), 1) << at << " turn " << turn;
                ASSERT_TRUE(full()) << at << " turn " << turn;
            }
            release();
        }
    }
    // All the way to the end and back to the top in one move each.
    bar()->setValue(bar()->maximum() / 3);
    nextTurn();
    ASSERT_TRUE(waitUntil([&] { return firstInSight().first >= 0; }));
    bar()->setSliderDown(true);
    bar()->setValue(bar()->maximum());
    QApplication::processEvents();
    EXPECT_TRUE(inSight(count - 1));
    EXPECT_TRUE(full());
    release();
    EXPECT_TRUE(inSight(count - 1));
    bar()->setSliderDown(true);
    bar()->setValue(0);
    QApplication::processEvents();
    EXPECT_EQ(yInView(0), 0);
    release();
    EXPECT_EQ(yInView(0), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, LazyColumnFarOff,
    testing::Values(FarOffCase {"TwoThousandATenthOfTheGuess", 2000, 400, 20},
        FarOffCase {"TwentyThousandATenthOfTheGuess", 20000, 400, 20},
        FarOffCase {"TwoThousandTenTimesTheGuess", 2000, 40, 200},
        FarOffCase {"TwentyThousandTenTimesTheGuess", 20000, 40, 200}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace lazy_column_anchor_test
