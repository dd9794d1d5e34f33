/*
 * Times how tables are fitted to a width: the column widths of a large grid, a chat text with a
 * twelve-column table laid out and painted, and a small table's layout without painting. The
 * inputs are made before each loop starts, so building them is not timed. Each loop switches
 * between two widths, so no two iterations in a row ask for the same one.
 */
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include "core/text_size_memo.h"
#include "kit/directed_layout.h"
#include "kit/project_table.h"

using namespace Qt::StringLiterals;

namespace {

// A table of 50 columns and 1,000 rows of mixed short and long cells, some Hebrew.
struct BigTable
{
    // One entry per column; each row below holds as many cells, in the same order.
    QStringList head;
    QList<QStringList> rows;
};

const BigTable &bigTable()
{
    static const BigTable table = [] {
        BigTable out;
        for (int c = 0; c < 50; ++c)
            out.head.append(u"column %1"_s.arg(c));
        out.rows.reserve(1000);
        for (int r = 0; r < 1000; ++r) {
            QStringList row;
            row.reserve(50);
            for (int c = 0; c < 50; ++c) {
                // The test for 7 comes first, so a sum of 35 gives the long cell and not the
                // Hebrew one. Of 35 neighbouring cells in a row, 5 are long, 6 Hebrew and 24
                // short; row 3, column 2 sums to 5 and is Hebrew.
                row.append((r + c) % 7 == 0 ? u"a longer cell with several words, row %1"_s.arg(r)
                        : (r + c) % 5 == 0  ? u"שורה %1 בעברית"_s.arg(r)
                                            : u"v%1.%2"_s.arg(r).arg(c));
            }
            out.rows.append(row);
        }
        return out;
    }();
    return table;
}

void projectTableColumns(benchmark::State &state)
{
    const BigTable &table = bigTable();
    qreal width = 600;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ProjectTable::columns(table.head, table.rows, width));
        // Runs at 600, 800, 600 and so on, so an answer kept for the last width alone would not
        // serve the next call.
        width = width == 600 ? 800 : 600;
    }
}
BENCHMARK(projectTableColumns)->Unit(benchmark::kMillisecond);

// The chat's widest demo table: twelve columns, more than a bubble holds.
const QString &twelveColumns()
{
    static const QString text
        = u"All twelve points side by side:\n\n"
          u"| Supplier | Price | VAT | Materials | Labour | Start | Finish | Warranty | Deposit | Insurance "
          u"| "
          u"Cancellation | Quote |\n"
          u"|---|---:|---|---:|---:|---|---|---|---|---|---|---|\n"
          u"| **North Roofs** | ₪4,200 | included | ₪1,470 | ₪2,730 | 2 Dec | 12 Dec | <i>10 years</i> | 30% "
          u"| "
          u"certificate | free until a week before | [PDF](https://example.com/quotes/180/1) |\n"
          u"| Ridge Builders | ₪4,704 | included | ₪1,646 | ₪3,058 | 8 Dec | 19 Dec | 5 years | 50% | "
          u"certificate | free until 3 days before | `Q-180-2` |\n"
          u"| Top Tile | ₪3,990 | included | — | — | 15 Dec | 23 Dec | 2 years | none | none | deposit kept "
          u"| "
          u"[PDF](https://example.com/quotes/180/3) |\n\n"
          u"Only **North Roofs** gives a written warranty longer than five years."_s;
    return text;
}

// A window resize: the bubble's text laid out and painted again at a new width, its table refitted.
void chatTableRefit(benchmark::State &state)
{
    const DirectedLayout layout(twelveColumns());
    // At 700 pixels the image is wider than both layout widths used below.
    QImage image(700, 400, QImage::Format_ARGB32_Premultiplied);
    int width = 640;
    for (auto _ : state) {
        // Switches before painting, so the first round is at 520.
        width = width == 640 ? 520 : 640;
        QPainter painter(&image);
        layout.paint(painter, QPointF(), width, Qt::black);
    }
}
BENCHMARK(chatTableRefit)->Unit(benchmark::kMicrosecond);

// The table alone: the fitting and the cells' lines at a new width, without painting.
void chatTableRefitLayoutOnly(benchmark::State &state)
{
    // Holds two of the chat table's three rows and no text around them, so the gap between this
    // figure and the one above is not the cost of painting alone.
    ProjectTable table(
        {u"Supplier"_s, u"Price"_s, u"VAT"_s, u"Materials"_s, u"Labour"_s, u"Start"_s, u"Finish"_s,
            u"Warranty"_s, u"Deposit"_s, u"Insurance"_s, u"Cancellation"_s, u"Quote"_s},
        {{u"**North Roofs**"_s, u"₪4,200"_s, u"included"_s, u"₪1,470"_s, u"₪2,730"_s, u"2 Dec"_s, u"12 Dec"_s,
             u"<i>10 years</i>"_s, u"30%"_s, u"certificate"_s, u"free until a week before"_s,
             u"[PDF](https://example.com/quotes/180/1)"_s},
            {u"Ridge Builders"_s, u"₪4,704"_s, u"included"_s, u"₪1,646"_s, u"₪3,058"_s, u"8 Dec"_s,
                u"19 Dec"_s, u"5 years"_s, u"50%"_s, u"certificate"_s, u"free until 3 days before"_s,
                u"`Q-180-2`"_s}},
        DirectedLayout::tableCell, u"chat.table"_s);
    qreal width = 640;
    for (auto _ : state) {
        width = width == 640 ? 520 : 640;
        table.setWidth(width);
        // Read after the new width is set, so that lines laid out only when the height is asked
        // for would be timed too.
        benchmark::DoNotOptimize(table.height());
    }
}
BENCHMARK(chatTableRefitLayoutOnly)->Unit(benchmark::kMicrosecond);

} // namespace
