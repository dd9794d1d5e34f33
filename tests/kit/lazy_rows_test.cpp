#include <QApplication>
#include <QScrollArea>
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
