#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "kit/lazy_column.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

// A column whose fill draws each row's card anew in the row's holder, as a page of cards drawn
// from records does; `lines` is what a row's card says, one line each.
class RedrawnColumn final : public LazyColumn
{
public:
    QList<int> lines;
    int fills = 0;
    // Off: a holder that shows its row's card already keeps it.
    bool redraw = true;
    // Off: the kit measures the rows, whose height does not follow their width.
    bool measures = true;

    void set(QList<int> next)
    {
        lines = std::move(next);
        reload();
    }
    void change(int row, int to)
    {
        lines[row] = to;
        refresh(row, row);
    }
    QWidget *card(int row) const
    {
        const QWidget *holder = rowWidget(rowKey(row));
        return holder ? holder->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    }

protected:
    int rowCount() const override { return int(lines.size()); }
    QString rowKey(int row) const override { return u"r"_s + QString::number(row); }
    size_t rowHash(int row) const override { return qHash(lines[row]); }
    QWidget *fillRow(int row, QWidget *reused) override
    {
        ++fills;
        QWidget *holder = reused;
        if (!holder) {
            holder = new QWidget(this);
            auto *column = new QVBoxLayout(holder);
            column->setContentsMargins({});
        }
        QStringList said;
        for (int line = 0; line < lines[row]; ++line)
            said.append(u"line %1"_s.arg(line));
        const auto *shown = holder->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        if (!redraw && shown && holder->property("row").toInt() == row
            && shown->text().startsWith(said.join(u'\n')))
            return holder;
        for (QWidget *old : holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            delete old;
        holder->setProperty("row", row);
        auto *card = new QLabel(said.join(u'\n'));
        holder->layout()->addWidget(card);
        card->show();
        return holder;
    }
    int measureRow(const QWidget *widget, int row, int width) const override
    {
        return measures ? naturalHeight(widget, width) : LazyColumn::measureRow(widget, row, width);
    }
};

struct Page
{
    QScrollArea area;
    RedrawnColumn *column = new RedrawnColumn;

    Page()
    {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins({});
        layout->addWidget(column);
        layout->addStretch(1);
        area.setWidgetResizable(true);
        area.setWidget(page);
        area.resize(400, 300);
        column->set({1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3});
        area.show();
    }

    // Turns of the event loop, each handing out what was posted before it began, until `quiet`
    // turns in a row fill no row; answers whether that came within `most` turns.
    bool settles(int quiet = 20, int most = 400)
    {
        int still = 0;
        for (int turn = 0; turn < most && still < quiet; ++turn) {
            const int before = column->fills;
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            still = column->fills == before ? still + 1 : 0;
        }
        return still >= quiet;
    }
};

} // namespace

struct SettleCase
{
    const char *name;
    bool measures;
};

class LazyColumnSettlesWhenIdle : public testing::TestWithParam<SettleCase>
{
};

// A fill that draws a row's card anew lays the row out again later, which asked the column for a
// layout, which placed and filled the rows again: an idle page kept a core busy. A row whose height
// does not follow its width measured as none by the kit's measure, and was placed again for ever.
TEST_P(LazyColumnSettlesWhenIdle, RowsRedrawnAtEachFillAreFilledNoMoreOnceInPlace)
{
    Page page;
    page.column->measures = GetParam().measures;
    ASSERT_TRUE(waitUntil([&] { return page.column->card(0) != nullptr; }));
    EXPECT_TRUE(page.settles()) << page.column->fills << " fills";
    const int filled = page.column->fills;
    EXPECT_TRUE(page.settles());
    EXPECT_EQ(page.column->fills, filled);
}

INSTANTIATE_TEST_SUITE_P(Rows, LazyColumnSettlesWhenIdle,
    testing::Values(SettleCase {"measuredByTheColumn", true}, SettleCase {"measuredByTheKit", false}),
    [](const auto &row) { return std::string(row.param.name); });

// The column still follows a row that really changed height inside, though only the row knows.
TEST(LazyColumnSettles, ARowThatGrowsInsideIsPlacedAtItsNewHeight)
{
    Page page;
    page.column->redraw = false;
    ASSERT_TRUE(waitUntil([&] { return page.column->card(1) != nullptr; }));
    ASSERT_TRUE(page.settles());
    auto *card = static_cast<QLabel *>(page.column->card(0));
    const int below = page.column->card(1)->parentWidget()->y();
    card->setText(card->text() + u"\nmore\nand more"_s);
    ASSERT_TRUE(waitUntil([&] { return page.column->card(1)->parentWidget()->y() > below; }));
    EXPECT_TRUE(page.settles());
    EXPECT_EQ(page.column->card(1)->parentWidget()->y(), page.column->rowRect(1).y());
}

// A row given more to show is drawn and placed at its new height, and the column comes to rest.
TEST(LazyColumnSettles, AChangedRowIsPlacedAndTheColumnComesToRest)
{
    Page page;
    ASSERT_TRUE(waitUntil([&] { return page.column->card(1) != nullptr; }));
    ASSERT_TRUE(page.settles());
    const int before = page.column->rowRect(0).height();
    page.column->change(0, 6);
    EXPECT_TRUE(page.settles());
    EXPECT_GT(page.column->rowRect(0).height(), before);
    EXPECT_EQ(page.column->card(1)->parentWidget()->y(), page.column->rowRect(1).y());
}
