/*
 * Exercises a table of text cells at two levels: the grid, which fits columns, maps points to
 * characters, scrolls and finds links, and the widget that shows it and takes wheel turns and
 * clicks. An inline step turns the markup of a cell into styled text, and the column widths come
 * from the text as shown. Fitting needs no widget, while the view tests wait for an exposed window
 * before they send events. The last suite compares no pixels: it saves pictures to look at, and
 * skips unless an environment variable is set.
 */
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/directed_layout.h"
#include "kit/directed_text.h"
#include "kit/project_table.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "support/address_catcher.h"
#include "support/printers.h"
#include "support/shots.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace project_table_test {

namespace {

// ---- the fitting

struct FitCase
{
    // Also becomes the end of the test's name, so it must be unique within the suite and hold just
    // letters, digits and underscores.
    const char *name;
    QStringList head;
    QList<QStringList> rows;
    qreal available;
    // Expected widths in head order. They add up to the available width when the table fits;
    // otherwise they are the floors, which add up to more than it.
    QList<qreal> widths;
    bool fits;
};

using rows::PrintTo; // a failing row prints as its name

// The size is asserted before the loop because the loop indexes both lists. A failed assert leaves
// this helper, not the test that called it. The tolerance of 0.01 lets a row write 146.667 for a
// width of 146.666...
void expectWidths(const ProjectTable::Columns &got, const QList<qreal> &widths, bool fits)
{
    EXPECT_EQ(got.fits, fits);
    ASSERT_EQ(got.widths.size(), widths.size());
    for (qsizetype i = 0; i < widths.size(); ++i)
        EXPECT_NEAR(got.widths[i], widths[i], 0.01) << "column " << i;
}

class ProjectTableColumns : public testing::TestWithParam<FitCase>
{
};

TEST_P(ProjectTableColumns, FitsOrScrolls)
{
    const FitCase &c = GetParam();
    expectWidths(ProjectTable::columns(c.head, c.rows, c.available), c.widths, c.fits);
}

// The floors of these two columns are 50 and 60. At 320 the spare 210 is shared one to two: 50 +
// 70 = 120 and 60 + 140 = 200. At 400 the spare 290 gives 96.667 and 193.333, hence 146.667 and
// 253.333.
const QStringList dayPlan {u"Day"_s, u"Plan"_s};
const QList<QStringList> dayPlanRows {{u"Mon"_s, u"Run 5 km"_s}, {u"Tue"_s, u"Rest"_s}};
// 52 characters; its longest word, "straight", has 8.
const QString note = u"Keep the back straight and lower slowly to the floor"_s;

// The widths offered to the cap rows are exact sums of floors, 110 + 48 = 158 and 84 + 48 = 132,
// so nothing is left to share out and the result shows the floors themselves. A sum equal to the
// offer still counts as fitting.
INSTANTIATE_TEST_SUITE_P(Rows, ProjectTableColumns,
    testing::Values(FitCase {"dayPlanAt320", dayPlan, dayPlanRows, 320, {120, 200}, true},
        FitCase {"dayPlanAt400", dayPlan, dayPlanRows, 400, {146.667, 253.333}, true},
        FitCase {"dayPlanAt100ScrollsAtItsFloors", dayPlan, dayPlanRows, 100, {50, 60}, false},
        FitCase {"exactlyTheFloorsStillFits", dayPlan, dayPlanRows, 110, {50, 60}, true},
        FitCase {"exerciseAt320", {u"Exercise"_s, u"Sets"_s, u"Notes"_s},
            {{u"Push-ups"_s, u"3"_s, note}, {u"Squats"_s, u"4"_s}}, 320, {109.5, 64.75, 145.75}, true},
        // A head word of 9 characters takes the largest floor; short words keep the smallest.
        FitCase {"longHeadWordCapsAt110", {u"Equipment"_s, u"a"_s}, {{u"b"_s, u"c"_s}}, 158, {110, 48}, true},
        // A 40-character word in the body raises the floor only up to 84.
        FitCase {"longBodyWordCapsAt84", {u"Link"_s, u"a"_s}, {{u"x"_s.repeated(40), u"b"_s}}, 132, {84, 48},
            true},
        // 100 characters count as 60: 360 wanted, 220 at most.
        FitCase {"longCellScrollsAt220", {u"Note"_s, u"a"_s}, {{u"word "_s.repeated(20), u"b"_s}}, 100,
            {220, 48}, false},
        // Cells past the head's count belong to no column; missing ones are empty.
        FitCase {"extraCellsDropped", dayPlan,
            {{u"Mon"_s, u"Run 5 km"_s, u"an extra cell far longer than any other"_s}, {u"Tue"_s}}, 320,
            {120, 200}, true},
        // A letter with its combining mark, an emoji family: one character each.
        FitCase {"countsGraphemes", {u"ab"_s, u"cd"_s}, {{u"e\u0301"_s.repeated(6), u"abcdef"_s}}, 320,
            {160, 160}, true},
        FitCase {"emojiCountAsOne", {u"ab"_s, u"cd"_s},
            {{u"\U0001F469\u200D\U0001F469\u200D\U0001F467"_s.repeated(6), u"abcdef"_s}}, 320, {160, 160},
            true},
        // A no-break space parts two words as a space does.
        FitCase {"noBreakSpaceParts", {u"ab"_s, u"cd"_s}, {{u"abc\u00A0def"_s, u"abc def"_s}}, 320,
            {160, 160}, true},
        FitCase {"noHeadNoWidths", {}, {{u"a"_s}}, 320, {}, false}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- measured after the inline step

struct InlineCase
{
    const char *name;
    QStringList head;
    QList<QStringList> rows;
};

class ProjectTableInline : public testing::TestWithParam<InlineCase>
{
};

// Measuring the raw source would give other widths: "**Day**" has 7 characters where 3 are shown,
// and the link's source is several times as long as its 8 visible ones. So the expected numbers
// are those of the plain table above.
TEST_P(ProjectTableInline, MeasuresWhatTheCellsShow)
{
    // Each row shows the same cells as Day | Plan, Mon | Run 5 km, Tue | Rest.
    const ProjectTable table(GetParam().head, GetParam().rows, DirectedLayout::tableCell, u"t"_s);
    expectWidths(table.fitted(320), {120, 200}, true);
    expectWidths(table.fitted(0), {120, 200}, true); // before a width is offered: 320
    expectWidths(table.fitted(400), {146.667, 253.333}, true);
}

INSTANTIATE_TEST_SUITE_P(Rows, ProjectTableInline,
    testing::Values(InlineCase {"strong", {u"**Day**"_s, u"Plan"_s},
                        {{u"Mon"_s, u"**Run 5 km**"_s}, {u"Tue"_s, u"Rest"_s}}},
        InlineCase {"code", {u"Day"_s, u"`Plan`"_s}, {{u"`Mon`"_s, u"Run `5` km"_s}, {u"Tue"_s, u"Rest"_s}}},
        InlineCase {"link", dayPlan,
            {{u"Mon"_s, u"[Run 5 km](https://a.example/plans/long-run)"_s}, {u"Tue"_s, u"Rest"_s}}},
        InlineCase {
            "tags", dayPlan, {{u"<i>Mon</i>"_s, u"<s>Run</s> 5 km"_s}, {u"Tue"_s, u"<b>Rest</b>"_s}}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- direction

struct DirectionCase
{
    const char *name;
    Qt::LayoutDirection direction;
    bool firstAtRight;
};

class ProjectTableDirection : public testing::TestWithParam<DirectionCase>
{
};

// The cells are Hebrew in both rows, so the side of the first column must come from setDirection
// and not from the script of the text. In a grid 400 wide, x = 380 and x = 20 fall in the two
// outer columns, and y = 15 falls in the head.
TEST_P(ProjectTableDirection, FirstColumnStandsAtTheLeadingEdge)
{
    ProjectTable table({u"שם"_s, u"גיל"_s}, {{u"דנה"_s, u"7"_s}}, DirectedLayout::tableCell, u"t"_s);
    table.setDirection(GetParam().direction);
    table.setWidth(400);
    // The head's first cell holds positions 0 to 2.
    const int atRight = table.positionAt(QPointF(380, 15));
    const int atLeft = table.positionAt(QPointF(20, 15));
    EXPECT_EQ(atRight <= 2, GetParam().firstAtRight);
    EXPECT_EQ(atLeft <= 2, !GetParam().firstAtRight);
}

INSTANTIATE_TEST_SUITE_P(Rows, ProjectTableDirection,
    testing::Values(DirectionCase {"leftToRight", Qt::LeftToRight, false},
        DirectionCase {"rightToLeft", Qt::RightToLeft, true}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the view: refitting and scrolling

void wheel(QWidget &widget, QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The pixel delta is left empty, so the receiver has just the angle to go by; 120 is one notch
    // of a common wheel. sendEvent delivers before it returns and takes no ownership, which is why
    // the event can live on the stack and callers can check the scroll at once.
    QWheelEvent event(QPointF(at), QPointF(widget.mapToGlobal(at)), QPoint(), angle, Qt::NoButton, modifiers,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

// One view is taken through its widths in order, and each part starts from the state the last one
// left. The height is asked for anew at each width, because wrapping makes it depend on the width.
TEST(ProjectTableView, LaysOutFor320UntilItHasAWidthThenRefitsAtEveryWidth)
{
    ProjectTableView view(ProjectTable(dayPlan, dayPlanRows, DirectedLayout::tableCell, u"chat.table"_s));
    EXPECT_EQ(view.objectName(), u"chat.table"_s);
    EXPECT_EQ(view.sizeHint().width(), 320);
    expectWidths(view.table().fitted(), {120, 200}, true);

    view.resize(400, view.heightForWidth(400));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    expectWidths(view.table().fitted(), {146.667, 253.333}, true);
    EXPECT_EQ(view.table().scrollRange(), 0);

    // Too narrow for its floors: wider columns, scrolled sideways inside the border.
    view.resize(100, view.heightForWidth(100));
    // Asserted, since a window system may refuse so narrow a window, and the numbers below hold at
    // 100 alone: floors of 50 + 60 = 110 leave 10 to scroll.
    ASSERT_EQ(view.table().width(), 100);
    expectWidths(view.table().fitted(), {50, 60}, false);
    EXPECT_EQ(view.table().scrollRange(), 10);
    // A plain vertical turn belongs to the page; a sideways one, or Shift with the wheel, to the grid.
    wheel(view, QPoint(50, 10), QPoint(0, -120));
    EXPECT_EQ(view.table().scroll(), 0);
    // One notch would go further than the 10 there is, so the scroll stops at the end of its
    // range.
    wheel(view, QPoint(50, 10), QPoint(-120, 0));
    EXPECT_EQ(view.table().scroll(), 10);
    wheel(view, QPoint(50, 10), QPoint(0, 120), Qt::ShiftModifier);
    EXPECT_EQ(view.table().scroll(), 0);

    // Wide again: it fits, and nothing is left scrolled.
    wheel(view, QPoint(50, 10), QPoint(-120, 0));
    view.resize(500, view.heightForWidth(500));
    ASSERT_EQ(view.table().width(), 500);
    EXPECT_EQ(view.table().scroll(), 0);
    // Narrower columns wrap into more lines.
    EXPECT_GT(view.heightForWidth(100), view.heightForWidth(500));
}

// Scrolling is counted from the leading edge, so it grows from 0 to scrollRange here too, although
// the turn that makes it grow is negative in a right-to-left grid.
TEST(ProjectTable, RightToLeftGridScrollsTowardsItsLaterColumnsOnTheLeft)
{
    QStringList head;
    QStringList row;
    for (int c = 0; c < 8; ++c) {
        head.append(u"עמודה %1"_s.arg(c));
        row.append(u"ערך %1"_s.arg(c));
    }
    ProjectTable table(head, {row}, DirectedLayout::tableCell, u"t"_s);
    table.setDirection(Qt::RightToLeft);
    table.setWidth(300);
    ASSERT_FALSE(table.fitted().fits);
    // Positions count through the selectable text of the whole table, so the index of the last
    // head cell can be compared with what positionAt returns.
    const qsizetype lastStart = table.selectable().indexOf(u"עמודה 7"_s);
    // Before scrolling, the left edge still shows an earlier column. This makes the same check
    // after the scroll mean something.
    EXPECT_LT(table.positionAt(QPointF(5, 15)), lastStart);
    // A turn towards the left shows what lies to the left: the last columns.
    EXPECT_TRUE(table.scrollBy(-1e6));
    // scrollBy tells whether anything moved: the huge turn was cut off at the end of the range, so
    // one more step the same way returns false.
    EXPECT_FALSE(table.scrollBy(-1));
    EXPECT_GE(table.positionAt(QPointF(5, 15)), lastStart);
    EXPECT_EQ(table.scroll(), table.scrollRange());
}

// ---- links

// An inline step that links every cell to its own text: a careless one, as a table may be handed.
Markup::Styled linkedToItself(const QString &cell)
{
    // The run covers the cell from 0 to its full length, and the address is taken as it comes,
    // with no look at its scheme. Any filtering the test sees must therefore be done by the table.
    Markup::Run run {0, cell.size(), {}, QUrl(cell)};
    return {cell, {run}};
}

struct LinkCase
{
    const char *name;
    QString address;
    bool opens;
};

class ProjectTableLinks : public testing::TestWithParam<LinkCase>
{
};

// Checks both ways to reach an address: asking linkAt, and a real click whose outcome the catcher
// records. For a refused scheme the first must be empty and the second must leave the catcher's
// list empty.
TEST_P(ProjectTableLinks, OnlyWebAndMailAddressesAreLinks)
{
    AddressCatcher catcher;
    ProjectTableView view(ProjectTable({u"site"_s}, {{GetParam().address}}, linkedToItself, u"t"_s));
    view.resize(300, view.heightForWidth(300));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The body cell's first line, just inside its padding.
    const int y = view.height() - 15;
    const QPoint on(14, y);
    EXPECT_EQ(view.table().linkAt(on).isEmpty(), !GetParam().opens);
    QTest::mouseClick(&view, Qt::LeftButton, {}, on);
    const QList<QUrl> expected = GetParam().opens ? QList<QUrl> {QUrl(GetParam().address)} : QList<QUrl> {};
    EXPECT_EQ(catcher.taken, expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, ProjectTableLinks,
    testing::Values(LinkCase {"https", u"https://a.example/x"_s, true},
        LinkCase {"mail", u"mailto:dana@a.example"_s, true},
        LinkCase {"script", u"javascript:alert(1)"_s, false},
        LinkCase {"file", u"file:///etc/passwd"_s, false}, LinkCase {"data", u"data:text/html,hi"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- bad input

TEST(ProjectTable, FiveHundredColumnsStayBounded)
{
    QStringList head;
    QList<QStringList> rows(3);
    for (int c = 0; c < 500; ++c) {
        head.append(u"column %1"_s.arg(c));
        for (QStringList &row : rows)
            row.append(u"`v%1` **value**"_s.arg(c));
    }
    // Started after the strings are built, so the limit at the end covers the table's own work:
    // inline step, layout, painting, scrolling and lookups.
    const ThreadClock clock;
    ProjectTable table(head, rows, DirectedLayout::tableCell, u"t"_s);
    table.setWidth(600);
    EXPECT_FALSE(table.fitted().fits);
    const qreal height = table.height();
    EXPECT_GT(height, 0);
    // The cast drops the fraction, so one more row of pixels is added: a height of 80.5 gives an
    // image of 81.
    QImage image(600, int(height) + 1, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    // The selection ends far past the last character, so painting must cope with a range longer
    // than the text.
    table.paint(painter, QPointF(), ProjectTable::Selection {0, 1 << 30, Qt::blue, Qt::white});
    painter.end();
    table.scrollBy(1e9);
    EXPECT_GE(table.positionAt(QPointF(590, 15)), table.selectable().indexOf(u"column 499"_s));
    // The answer does not matter here; the lookup on a scrolled grid just has to return and counts
    // towards the time.
    table.linkAt(QPointF(300, 20));
    EXPECT_LT(clock.elapsed(), 2000);
}

// ---- how it looks

class TableShots : public testing::TestWithParam<ShotCase>
{
protected:
    // The settings, language, layout direction and palette belong to the whole process and would
    // carry over into later tests. This runs after a skip or a failed assert as well.
    void TearDown() override
    {
        Defaults::remove(u"qv.appearance"_s);
        Defaults::remove(u"qv.lang"_s);
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Appearance::resetForTesting();
        QApplication::setPalette(QPalette());
    }
    QTemporaryDir m_scratch;
};

// Twelve columns at a floor of 48 or more need at least 576, wider than the 520 page they are
// shown on, so this table has to scroll. The cells mix bold, a tag, a link and code, with text
// before and after the table.
QString twelveColumns()
{
    return u"All twelve points side by side:\n\n"
           u"| Supplier | Price | VAT | Materials | Labour | Start | Finish | Warranty | Deposit | Insurance "
           u"| "
           u"Cancellation | Quote |\n"
           u"|---|---:|---|---:|---:|---|---|---|---|---|---|---|\n"
           u"| **North Roofs** | ₪4,200 | included | ₪1,470 | ₪2,730 | 2 Dec | 12 Dec | <i>10 years</i> | "
           u"30% | "
           u"certificate | free until a week before | [PDF](https://example.com/q/1) |\n"
           u"| Ridge Builders | ₪4,704 | included | ₪1,646 | ₪3,058 | 8 Dec | 19 Dec | 5 years | 50% | "
           u"certificate | free until 3 days before | `Q-181-2` |\n\n"
           u"Scroll sideways for the rest."_s;
}

TEST_P(TableShots, ChatTables)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"project-table"_s, m_scratch.path());
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Skins::current().shell.resolve());
    page.setPalette(palette);
    auto *layout = new QVBoxLayout(&page);
    layout->setSpacing(12);
    // Returns the text widget so that the caller can send it events. The widgets are made without
    // a parent; adding them to the layouts gives them one, and the page on the stack deletes them
    // in the end.
    const auto bubble = [&](const QString &text) {
        auto *panel = new RoundedPanel([] { return Skins::current().raised; }, 16);
        auto *inner = new QVBoxLayout(panel);
        inner->setContentsMargins(12, 9, 12, 9);
        auto *shown = new DirectedText(text);
        inner->addWidget(shown);
        layout->addWidget(panel);
        return shown;
    };
    bubble(u"| Item | Cost |\n|---|---:|\n| North Roofs quote | ₪4,200 |\n| Materials | ₪520 |\n"
           u"| Skip | ₪180 |\n| **Total** | **₪4,900** |"_s);
    DirectedText *wide = bubble(twelveColumns());
    bubble(u"סיכום ההצעות עבור תיקון הגג:\n\n| ספק | מחיר | תחילת עבודה |\n|---|---|---|\n"
           u"| North Roofs | 4,200 ₪ | 2 בדצמבר |\n| Ridge Builders | 4,704 ₪ | 8 בדצמבר |"_s);
    layout->addStretch();
    page.resize(520, 900);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    shots.save(page, u"chat"_s);
    // Partway along the twelve columns.
    const QPoint inTable(wide->width() / 2, wide->height() / 2);
    for (int i = 0; i < 5; ++i)
        wheel(*wide, inTable, QPoint(0, -120), Qt::ShiftModifier);
    shots.save(page, u"chat-scrolled"_s);
}

// Two languages by two looks, so both reading directions are pictured by day and by night.
INSTANTIATE_TEST_SUITE_P(Looks, TableShots,
    testing::Values(ShotCase {"en_day", L::Language::En, false}, ShotCase {"he_day", L::Language::He, false},
        ShotCase {"en_night", L::Language::En, true}, ShotCase {"he_night", L::Language::He, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace project_table_test
