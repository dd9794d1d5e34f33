#include <QApplication>
#include <QHash>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "kit/lazy_column.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int gap = 6;
constexpr int padTop = 4;
constexpr int padBottom = 8;

// A row's height: 20 per line at widths of 300 and more, 40 per line below (it wraps).
int heightOf(int lines, int width)
{
    return lines * (width < 300 ? 40 : 20);
}

class Line final : public QWidget
{
public:
    explicit Line(QWidget *parent)
        : QWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
    }
    int lines = 1;
    QString text;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return heightOf(lines, width); }
};

struct Item
{
    QString key;
    int lines = 1;
    QString text;
};

// The column under test: items of a few lines each, every widget it makes counted.
class Column final : public LazyColumn
{
public:
    // What an unmeasured row is taken to be: its exact height, a fixed guess, or (null) the rows
    // measured so far.
    std::function<int(const Item &, int width)> estimate;
    QList<Item> items;
    int made = 0;

    Column()
    {
        setSpacing(gap);
        setPadding(padTop, padBottom);
    }

    void set(QList<Item> next)
    {
        items = std::move(next);
        reload();
    }
    void change(int row, Item item)
    {
        items[row] = std::move(item);
        refresh(row, row);
    }
    Line *widget(const QString &key) const { return static_cast<Line *>(rowWidget(key)); }
    QList<Line *> widgets() const
    {
        QList<Line *> found;
        for (QWidget *widget : rowWidgets())
            found.append(static_cast<Line *>(widget));
        std::sort(found.begin(), found.end(), [](Line *a, Line *b) { return a->y() < b->y(); });
        return found;
    }

protected:
    int rowCount() const override { return int(items.size()); }
    QString rowKey(int row) const override { return items[row].key; }
    size_t rowHash(int row) const override { return qHash(items[row].lines); }
    QWidget *fillRow(int row, QWidget *reused) override
    {
        auto *line = static_cast<Line *>(reused);
        if (!line) {
            line = new Line(this);
            ++made;
        }
        line->lines = items[row].lines;
        line->text = items[row].text;
        line->setObjectName(u"row."_s + items[row].key);
        return line;
    }
    int estimateRow(int row, int width) const override
    {
        return estimate ? estimate(items[row], width) : LazyColumn::estimateRow(row, width);
    }
};

QList<Item> itemsOf(int count)
{
    QList<Item> items;
    for (int i = 0; i < count; ++i)
        items.append({u"k"_s + QString::number(i), i % 3 + 1, u"row %1"_s.arg(i)});
    return items;
}

struct Scrolled
{
    QScrollArea area;
    Column *column = new Column;

    Scrolled()
    {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins({});
        layout->addWidget(column);
        layout->addStretch(1);
        area.setWidgetResizable(true);
        area.setWidget(page);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area.resize(420, 600);
        area.show();
    }
    bool settled()
    {
        return waitUntil(
            [&] { return column->height() == column->sizeHint().height() && !column->widgets().isEmpty(); });
    }
    // The part of the column on screen, in its own coordinates.
    QRect visible() const
    {
        return QRect(column->mapFrom(area.viewport(), QPoint()), area.viewport()->size());
    }
};

struct EstimateCase
{
    const char *name;
    std::function<int(const Item &, int)> estimate;
};

class LazyColumnEstimates : public testing::TestWithParam<EstimateCase>
{
};

// Whatever an unmeasured row is guessed to be, the rows on screen stand at their measured
// heights, one after the other without overlap, and only rows near the visible part have a widget.
TEST_P(LazyColumnEstimates, ShownRowsStandAtTheirMeasuredHeights)
{
    Scrolled scrolled;
    scrolled.column->estimate = GetParam().estimate;
    constexpr int count = 1000;
    scrolled.column->set(itemsOf(count));
    ASSERT_TRUE(scrolled.settled());
    Column &column = *scrolled.column;
    const int width = column.width();
    const QList<Line *> shown = column.widgets();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_LT(shown.size(), 60);
    const QRect near = scrolled.visible().adjusted(0, -400, 0, 400);
    for (Line *line : shown) {
        const int row = line->objectName().mid(5).toInt();
        EXPECT_TRUE(line->isVisible()) << row;
        EXPECT_TRUE(line->geometry().intersects(near)) << row;
        EXPECT_EQ(line->geometry(), column.rowRect(row)) << row;
        EXPECT_EQ(line->height(), heightOf(column.items[row].lines, width)) << row;
    }
    // Every row on screen has its widget.
    for (int row = 0; row < count && column.rowRect(row).top() < scrolled.visible().bottom(); ++row)
        EXPECT_TRUE(column.widget(column.items[row].key)) << row;
    // The rows follow one another, and the column is as tall as all of them.
    EXPECT_EQ(column.rowRect(0).top(), padTop);
    for (int row = 1; row < count; ++row)
        ASSERT_EQ(column.rowRect(row).top(), column.rowRect(row - 1).bottom() + 1 + gap) << row;
    EXPECT_EQ(column.sizeHint().height(), column.rowRect(count - 1).bottom() + 1 + padBottom);
    EXPECT_EQ(column.height(), column.sizeHint().height());
}

INSTANTIATE_TEST_SUITE_P(Guesses, LazyColumnEstimates,
    testing::Values(
        EstimateCase {"exact", [](const Item &item, int width) { return heightOf(item.lines, width); }},
        EstimateCase {"tooLow", [](const Item &, int) { return 5; }},
        EstimateCase {"tooHigh", [](const Item &, int) { return 300; }},
        EstimateCase {"likeTheMeasuredRows", nullptr}),
    [](const auto &row) { return std::string(row.param.name); });

// Rows far taller than their guess: the first few fill the view and its margins, and the rows
// they push out of reach are neither made nor measured. Every guessed row was made at once.
TEST(LazyColumn, RowsTallerThanTheirGuessMakeOnlyWhatReachesTheView)
{
    Scrolled scrolled;
    Column &column = *scrolled.column;
    column.estimate = [](const Item &, int) { return 10; };
    QList<Item> items;
    for (int i = 0; i < 200; ++i)
        items.append({u"k"_s + QString::number(i), 60, u"row %1"_s.arg(i)}); // 1,200 px each
    column.set(items);
    ASSERT_TRUE(scrolled.settled());
    // The view of 600 and its margins of 400 reach into the first two rows.
    EXPECT_LE(column.made, 3);
    EXPECT_EQ(column.widgets().first()->height(), heightOf(60, column.width()));
}

// Down a long column a page at a time: the widgets that leave the screen come back as the
// rows further down, none is made for every row, the keyboard goes through them in the order
// they stand, and no hidden widget keeps the name of a row.
TEST(LazyColumn, ScrollingReusesTheWidgets)
{
    Scrolled scrolled;
    scrolled.column->set(itemsOf(2000));
    ASSERT_TRUE(scrolled.settled());
    Column &column = *scrolled.column;
    QScrollBar *bar = scrolled.area.verticalScrollBar();
    QSet<QString> seen;
    ASSERT_TRUE(waitUntil([&] {
        bar->setValue(bar->value() + 600);
        for (Line *line : column.widgets())
            seen.insert(line->objectName());
        return column.widget(u"k1999"_s) && column.widget(u"k1999"_s)->isVisible();
    }));
    EXPECT_GT(seen.size(), 1500);
    EXPECT_LT(column.made, 80);
    EXPECT_FALSE(column.widget(u"k0"_s));

    bar->setValue(bar->maximum() / 2);
    ASSERT_TRUE(waitUntil([&] { return !column.widget(u"k1999"_s); }));
    const QList<Line *> shown = column.widgets();
    ASSERT_GT(shown.size(), 2);
    for (qsizetype i = 1; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i - 1]->nextInFocusChain(), shown[i]) << i;
        EXPECT_EQ(column.rowRect(shown[i]->objectName().mid(5).toInt()), shown[i]->geometry());
    }
    for (Line *line : column.findChildren<Line *>()) {
        if (!line->isVisible()) {
            EXPECT_TRUE(line->objectName().isEmpty()) << line->objectName().toStdString();
        }
    }
}

// Scrolling the row in focus away leaves the list where the user scrolled it: the focus goes to a
// row on screen instead of pulling the scroll area back to a row near the old place.
TEST(LazyColumn, ScrollingAwayFromTheRowInFocusStaysThere)
{
    Scrolled scrolled;
    scrolled.area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scrolled.area));
    scrolled.column->set(itemsOf(2000));
    ASSERT_TRUE(scrolled.settled());
    Column &column = *scrolled.column;
    column.widget(u"k0"_s)->setFocus();
    ASSERT_TRUE(waitUntil([&] { return column.widget(u"k0"_s)->hasFocus(); }));

    const int target = column.rowRect(1000).top();
    scrolled.area.verticalScrollBar()->setValue(target);
    ASSERT_TRUE(waitUntil([&] { return column.widget(u"k1000"_s) && !column.widget(u"k0"_s); }));
    // The row scrolled to stays at the top of the view (the value moves only to keep it there,
    // as the rows measured around it replace their guesses).
    EXPECT_EQ(column.widget(u"k1000"_s)->mapTo(scrolled.area.viewport(), QPoint()).y(), 0);
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_TRUE(focus->isVisible());
    EXPECT_TRUE(focus->geometry().intersects(scrolled.visible())) << focus->objectName().toStdString();
}

struct ChangeCase
{
    const char *name;
    int lines; // row 1 had 2
    QString text;
};

class LazyColumnChanges : public testing::TestWithParam<ChangeCase>
{
};

// A row that changes keeps its widget, shows the new content, and the rows under it move by
// exactly what its height changed.
TEST_P(LazyColumnChanges, AChangedRowIsRefilledInPlace)
{
    Scrolled scrolled;
    scrolled.column->set(itemsOf(10));
    ASSERT_TRUE(scrolled.settled());
    Column &column = *scrolled.column;
    Line *before = column.widget(u"k1"_s);
    ASSERT_TRUE(before);
    const int below = column.rowRect(2).top();
    const int made = column.made;

    column.change(1, {u"k1"_s, GetParam().lines, GetParam().text});
    ASSERT_TRUE(scrolled.settled());
    EXPECT_EQ(column.widget(u"k1"_s), before);
    EXPECT_EQ(before->text, GetParam().text);
    EXPECT_EQ(before->height(), heightOf(GetParam().lines, column.width()));
    EXPECT_EQ(column.rowRect(2).top(), below + heightOf(GetParam().lines - 2, column.width()));
    EXPECT_EQ(column.widget(u"k2"_s)->geometry(), column.rowRect(2));
    EXPECT_EQ(column.made, made);
}

INSTANTIATE_TEST_SUITE_P(Changes, LazyColumnChanges,
    testing::Values(ChangeCase {"taller", 5, u"five lines"_s}, ChangeCase {"shorter", 1, u"one line"_s},
        ChangeCase {"sameHeightOtherText", 2, u"other words"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// A reload that moves rows keeps each row in its widget; a key that comes twice is two rows.
TEST(LazyColumn, AReloadKeepsEachRowInItsWidget)
{
    Scrolled scrolled;
    scrolled.column->set(itemsOf(5));
    ASSERT_TRUE(scrolled.settled());
    Column &column = *scrolled.column;
    Line *third = column.widget(u"k3"_s);
    ASSERT_TRUE(third);

    QList<Item> moved = itemsOf(5);
    moved.prepend({u"k9"_s, 1, u"new"_s});
    moved.append({u"k3"_s, 1, u"again"_s});
    column.set(moved);
    ASSERT_TRUE(scrolled.settled());
    EXPECT_EQ(column.widget(u"k3"_s), third);
    EXPECT_EQ(third->geometry(), column.rowRect(4));
    EXPECT_EQ(column.widgets().size(), 7);
    EXPECT_EQ(column.widgets().last()->text, u"again"_s);
}

struct HugeReloadCase
{
    const char *name;
    std::function<QList<Item>(QList<Item>)> next;
    QStringList gone; // keys shown before that the new list no longer has
};

class LazyColumnHugeReloads : public testing::TestWithParam<HugeReloadCase>
{
};

// A reload of a list of tens of thousands, scrolled to its middle: a row shown before and still
// near sight keeps its widget, a row that left gives its widget up (no widget keeps its name),
// the rows in sight are the new list's at their places, a key that comes twice is two rows, and
// the rows coming in take the widgets set aside rather than new ones.
TEST_P(LazyColumnHugeReloads, ShownRowsFollowTheNewList)
{
    constexpr int count = 30000;
    Scrolled scrolled;
    scrolled.column->estimate = [](const Item &item, int width) { return heightOf(item.lines, width); };
    scrolled.column->set(itemsOf(count));
    ASSERT_TRUE(scrolled.settled());
    Column &column = *scrolled.column;
    QScrollBar *bar = scrolled.area.verticalScrollBar();
    bar->setValue(column.rowRect(count / 2).top());
    ASSERT_TRUE(
        waitUntil([&] { return column.widget(u"k15000"_s) && column.widget(u"k15000"_s)->isVisible(); }));
    QHash<QString, Line *> before;
    for (Line *line : column.widgets())
        before.insert(line->objectName().mid(4), line);
    const int made = column.made;

    column.set(GetParam().next(column.items));
    ASSERT_TRUE(waitUntil([&] { return column.height() == column.sizeHint().height(); }));
    QApplication::processEvents();
    QHash<QString, int> comings;
    const QRect sight = scrolled.visible();
    for (int row = 0; row < column.items.size(); ++row) {
        const Item &item = column.items.at(row);
        const int coming = comings[item.key]++;
        if (!column.rowRect(row).intersects(sight))
            continue;
        const QString key = coming == 0 ? item.key : item.key + u'\n' + QString::number(coming);
        Line *line = column.widget(key);
        ASSERT_TRUE(line) << row;
        EXPECT_EQ(line->text, item.text) << row;
        EXPECT_EQ(line->geometry(), column.rowRect(row)) << row;
        EXPECT_TRUE(line->isVisible()) << row;
        if (coming == 0 && before.contains(item.key)) {
            EXPECT_EQ(line, before.value(item.key)) << row;
        }
    }
    for (const QString &key : GetParam().gone) {
        EXPECT_FALSE(column.widget(key)) << key.toStdString();
        for (Line *line : column.findChildren<Line *>()) {
            EXPECT_NE(line->objectName(), u"row."_s + key);
        }
    }
    EXPECT_LE(column.made - made, 8);
}

INSTANTIATE_TEST_SUITE_P(Reloads, LazyColumnHugeReloads,
    testing::Values(HugeReloadCase {"unchanged", [](QList<Item> items) { return items; }, {}},
        HugeReloadCase {"reversed",
            [](QList<Item> items) {
                std::reverse(items.begin(), items.end());
                return items;
            },
            {}},
        HugeReloadCase {"oddRowsInSightRemoved",
            [](QList<Item> items) {
                for (qsizetype i = 15101; i > 14900; i -= 2)
                    items.removeAt(i);
                return items;
            },
            {u"k15001"_s, u"k15003"_s}},
        HugeReloadCase {"shownRowsComeTwice",
            [](QList<Item> items) {
                for (qsizetype i = 15010; i >= 14990; --i)
                    items.insert(i + 1, {items.at(i).key, 1, u"again "_s + items.at(i).key});
                return items;
            },
            {}},
        HugeReloadCase {"rowsAboveInserted",
            [](QList<Item> items) {
                for (int i = 0; i < 40; ++i)
                    items.insert(14000, {u"new"_s + QString::number(i), 2, u"new row"_s});
                return items;
            },
            {}}),
    [](const auto &row) { return std::string(row.param.name); });

// A narrower column wraps its rows: the shown rows are measured again at the new width, and the
// column's height follows, also for rows estimated at the old width.
TEST(LazyColumn, AResizeMeasuresTheRowsAgain)
{
    Scrolled scrolled;
    scrolled.column->estimate = [](const Item &item, int width) { return heightOf(item.lines, width); };
    constexpr int count = 300;
    scrolled.column->set(itemsOf(count));
    ASSERT_TRUE(scrolled.settled());
    Column &column = *scrolled.column;
    const auto total = [&](int width) {
        int sum = padTop + padBottom + (count - 1) * gap;
        for (const Item &item : std::as_const(column.items))
            sum += heightOf(item.lines, width);
        return sum;
    };
    ASSERT_GE(column.width(), 300);
    EXPECT_EQ(column.sizeHint().height(), total(column.width()));

    scrolled.area.resize(260, 600);
    ASSERT_TRUE(waitUntil([&] { return column.width() < 300 && column.height() == total(column.width()); }));
    for (Line *line : column.widgets())
        EXPECT_EQ(line->height(), heightOf(line->lines, column.width())) << line->objectName().toStdString();
}

struct Versioned
{
    QString key;
    int lines = 1;
    bool operator==(const Versioned &) const = default;
};

// A poll brings every record again: only the ones that changed may be measured anew.
TEST(RowVersions, OnlyAChangedRecordIsANewVersion)
{
    RowVersions<Versioned> versions;
    const auto keyOf = [](const Versioned &record) { return record.key; };
    versions.take({{u"a"_s, 1}, {u"b"_s, 1}}, keyOf);
    const size_t a = versions.hash(u"a"_s);
    const size_t b = versions.hash(u"b"_s);
    EXPECT_NE(a, b);
    versions.take({{u"a"_s, 1}, {u"b"_s, 2}}, keyOf);
    EXPECT_EQ(versions.hash(u"a"_s), a);
    EXPECT_NE(versions.hash(u"b"_s), b);
    const size_t changed = versions.hash(u"b"_s);
    versions.take({{u"b"_s, 2}, {u"a"_s, 1}}, keyOf); // moved, not changed
    EXPECT_EQ(versions.hash(u"a"_s), a);
    EXPECT_EQ(versions.hash(u"b"_s), changed);
    // A key that leaves and comes back changed is a new version: the column keeps the heights of
    // rows that left, under the version they had.
    versions.take({{u"a"_s, 1}, {u"c"_s, 1}}, keyOf);
    const size_t c = versions.hash(u"c"_s);
    versions.take({{u"a"_s, 1}}, keyOf);
    versions.take({{u"a"_s, 1}, {u"c"_s, 2}}, keyOf);
    EXPECT_NE(versions.hash(u"c"_s), c);
}

} // namespace
