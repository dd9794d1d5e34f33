#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "kit/keyed_column.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace keyed_column_test {

// A widget's layout that counts how often it lays the widget out.
class CountingLayout final : public QVBoxLayout
{
public:
    using QVBoxLayout::QVBoxLayout;
    void setGeometry(const QRect &rect) override
    {
        ++laidOut;
        QVBoxLayout::setGeometry(rect);
    }
    int laidOut = 0;
};

// A widget's layout that notes each width it lays the widget out at.
class WidthsLayout final : public QVBoxLayout
{
public:
    using QVBoxLayout::QVBoxLayout;
    void setGeometry(const QRect &rect) override
    {
        widths.append(rect.width());
        QVBoxLayout::setGeometry(rect);
    }
    QList<int> widths;
};

class Entry final : public QWidget
{
public:
    Entry()
    {
        layout = new WidthsLayout(this);
        label = new QLabel;
        field = new QLineEdit;
        more = new QLabel(u"more"_s);
        more->hide();
        layout->addWidget(label);
        layout->addWidget(field);
        layout->addWidget(more);
    }
    QString key;
    WidthsLayout *layout = nullptr;
    QLabel *label = nullptr;
    QLineEdit *field = nullptr;
    QLabel *more = nullptr; // shown while the row ends in "/open"
};

// A page as the app shows one: a heading over the column, the page in a window with a layout.
struct Page
{
    QWidget window;
    CountingLayout *outer = nullptr;
    CountingLayout *inner = nullptr;
    QVBoxLayout *column = nullptr;
    QList<Entry *> shown;

    Page()
    {
        outer = new CountingLayout(&window);
        auto *content = new QWidget;
        outer->addWidget(content);
        inner = new CountingLayout(content);
        inner->addWidget(new QLabel(u"heading"_s));
        column = new QVBoxLayout;
        inner->addLayout(column);
        inner->addStretch();
        window.resize(400, 4000);
    }

    // Rows are keys, "/open" after one opens its widget's last part.
    void place(const QStringList &rows)
    {
        shown = keyedColumn(
            column, shown, rows, [](Entry *entry) { return entry->key; }, keyOf, [] { return new Entry; },
            [](Entry *entry, const QString &row) {
                entry->key = keyOf(row);
                entry->label->setText(entry->key);
                entry->field->setObjectName(u"field."_s + entry->key);
                entry->more->setVisible(row.endsWith(u"/open"_s));
            });
    }
    static QString keyOf(const QString &row) { return row.section(u'/', 0, 0); }

    QStringList order() const
    {
        QStringList keys;
        for (int at = 0; at < column->count(); ++at)
            keys.append(static_cast<Entry *>(column->itemAt(at)->widget())->key);
        return keys;
    }

    Entry *entry(const QString &key) const
    {
        for (Entry *one : shown) {
            if (one->key == key)
                return one;
        }
        return nullptr;
    }
};

QStringList keysOf(const QString &prefix, int count)
{
    QStringList keys;
    for (int at = 0; at < count; ++at)
        keys.append(prefix + QString::number(at));
    return keys;
}

QStringList interleaved(const QStringList &kept, const QString &prefix)
{
    QStringList keys;
    for (qsizetype at = 0; at < kept.size(); ++at) {
        keys.append(kept.at(at));
        keys.append(prefix + QString::number(at));
    }
    return keys;
}

QStringList opened(QStringList keys)
{
    for (QString &key : keys)
        key += u"/open"_s;
    return keys;
}

QStringList reversed(QStringList keys)
{
    std::reverse(keys.begin(), keys.end());
    return keys;
}

struct Change
{
    const char *name;
    QStringList before;
    QStringList after;
};

void PrintTo(const Change &change, std::ostream *out)
{
    *out << change.name;
}

class KeyedColumnChange : public testing::TestWithParam<Change>
{
};

// Each widget Qt shows in a widget on screen has it lay out that widget and every one around it at
// once: a new set of widgets placed one by one, or widgets that show a part as they are given
// their rows, would lay the page out once per widget.
TEST_P(KeyedColumnChange, LaysThePageOutOnceAndPlacesEveryWidgetAtOnce)
{
    const Change &change = GetParam();
    Page page;
    page.place(change.before);
    page.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window));
    QCoreApplication::sendPostedEvents();
    page.inner->laidOut = 0;
    page.outer->laidOut = 0;

    page.place(change.after);

    QStringList keys;
    for (const QString &row : change.after)
        keys.append(Page::keyOf(row));
    EXPECT_EQ(page.order(), keys);
    // Placed at once, as each show placed them: a caller may scroll to one of them right away.
    int bottom = -1;
    for (const Entry *entry : std::as_const(page.shown)) {
        EXPECT_TRUE(entry->isVisible()) << qPrintable(entry->key);
        EXPECT_GT(entry->height(), 0) << qPrintable(entry->key);
        EXPECT_GT(entry->y(), bottom) << qPrintable(entry->key);
        bottom = entry->geometry().bottom();
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(page.inner->laidOut, 1);
    EXPECT_EQ(page.outer->laidOut, 1);
    EXPECT_TRUE(page.inner->isEnabled());
    EXPECT_TRUE(page.outer->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(KeyedColumn, KeyedColumnChange,
    testing::Values(Change {"FirstSet", {}, keysOf(u"e"_s, 40)},
        Change {"NewBetweenKept", keysOf(u"e"_s, 20), interleaved(keysOf(u"e"_s, 20), u"n"_s)},
        Change {"HalfReplaced", keysOf(u"e"_s, 40), keysOf(u"e"_s, 20) + keysOf(u"n"_s, 20)},
        Change {"Reordered", keysOf(u"e"_s, 40), reversed(keysOf(u"e"_s, 40))},
        Change {"OpenedInPlace", keysOf(u"e"_s, 40), opened(keysOf(u"e"_s, 40))}),
    [](const testing::TestParamInfo<Change> &info) { return std::string(info.param.name); });

// The keyboard's focus stays in a widget that is kept, while new widgets come in around it and it
// moves.
TEST(KeyedColumn, KeepsTheFocusInAKeptWidget)
{
    Page page;
    page.place(keysOf(u"e"_s, 10));
    page.window.show();
    page.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page.window));
    QLineEdit *field = page.entry(u"e5"_s)->field;
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);

    page.place(reversed(interleaved(keysOf(u"e"_s, 10), u"n"_s)));

    EXPECT_EQ(page.entry(u"e5"_s)->field, field);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_TRUE(field->isVisible());
}

// A page not on screen yet takes its widgets, and they show with it.
TEST(KeyedColumn, PlacesIntoAPageNotShownYet)
{
    Page page;
    page.place(keysOf(u"e"_s, 5));
    page.place(keysOf(u"n"_s, 2) + keysOf(u"e"_s, 5));
    page.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window));
    EXPECT_EQ(page.order(), keysOf(u"n"_s, 2) + keysOf(u"e"_s, 5));
    for (const Entry *entry : std::as_const(page.shown))
        EXPECT_TRUE(entry->isVisible()) << qPrintable(entry->key);
}

// Widgets placed in a page off screen are laid out as it shows, at the width they show at: shown
// at once, each would first be laid out at the size a new widget has, its texts wrapped there.
TEST(KeyedColumn, LaysTheWidgetsOfAPageOffScreenOutAtTheirWidthOnly)
{
    Page page;
    page.place(keysOf(u"e"_s, 5));
    page.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window));
    QCoreApplication::sendPostedEvents();
    for (const Entry *entry : std::as_const(page.shown)) {
        ASSERT_FALSE(entry->layout->widths.isEmpty()) << qPrintable(entry->key);
        for (const int width : entry->layout->widths)
            EXPECT_EQ(width, entry->width()) << qPrintable(entry->key);
    }
}

} // namespace keyed_column_test
