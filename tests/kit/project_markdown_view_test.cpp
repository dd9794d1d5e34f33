/*
 * Checks how parsed Markdown blocks become widgets: their direction, sizes, list marks, task
 * cards, nested quotes, code scrolling and the spacing of a whole page. Most tests go from
 * ProjectMarkdown::parse() through widgetOf() to a single block's widget, which they cast to its
 * concrete type and question. Tests of the page put a ProjectMarkdownView in a shown QScrollArea
 * and wait, because cards appear there only once their block is near sight. Language, layout
 * direction and appearance belong to the whole process, so the shared fixture restores them after
 * each test.
 */
#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/defaults.h"
#include "core/lang.h"
#include "core/project_markdown.h"
#include "kit/appearance.h"
#include "kit/exercise_card.h"
#include "kit/markdown_blocks.h"
#include "kit/project_markdown_view.h"
#include "kit/project_table.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "standin/work/project_app_demo.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace project_markdown_view_test {

namespace {

using Block = ProjectMarkdown::Block;

// Puts the interface back in English, left to right, by day.
class MarkdownViewTest : public testing::Test
{
protected:
    // GoogleTest runs this after a failed ASSERT in the test body as well, so a row that stops
    // half way does not leave Hebrew or a mirrored layout to the tests that follow.
    void TearDown() override
    {
        Defaults::remove(u"qv.appearance"_s);
        Defaults::remove(u"qv.lang"_s);
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Appearance::resetForTesting();
        QApplication::setPalette(QPalette());
    }
};

// Builds the widget for one block with no page around it. The caller owns the result, and pointers
// found inside it die with it. Leaving out the checks gives read-only tasks.
std::unique_ptr<QWidget> widgetOf(
    const Block &block, const std::optional<ProjectChecks> &checks = std::nullopt)
{
    return std::unique_ptr<QWidget>(ProjectMarkdownView::blockWidget(block, checks, 0, nullptr));
}

// Shown at a width, laid out, so that positions and pictures can be read.
void lay(QWidget &widget, int width)
{
    // A wrapping widget has to be asked for its height at this width, as its size hint may be for
    // another one. The height is kept to at least 1, because an empty page reports 0.
    const int height = widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
    widget.resize(width, std::max(height, 1));
    widget.show();
    QCoreApplication::processEvents();
}

// ---- direction

struct DirectionCase
{
    const char *name;
    QString markdown;
    Block::Kind kind;
    bool hebrewInterface;
    Qt::LayoutDirection expected;
};

using rows::PrintTo; // a failing row prints as its name

// Joins the fixture with the parameter interface, so that its rows, which switch language and
// direction, are also cleaned up after.
class MarkdownDirection : public MarkdownViewTest, public testing::WithParamInterface<DirectionCase>
{
};

TEST_P(MarkdownDirection, EachBlockTakesItsOwnDirection)
{
    const DirectionCase &row = GetParam();
    // The text language and Qt's layout direction are separate settings, and a Hebrew interface
    // needs both.
    if (row.hebrewInterface) {
        L::setCurrent(L::Language::He);
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    }
    const QList<Block> blocks = ProjectMarkdown::parse(row.markdown);
    // A row must parse to exactly one block, or the direction checked below might belong to only a
    // part of its text.
    ASSERT_EQ(blocks.size(), 1);
    ASSERT_EQ(blocks[0].kind, row.kind);
    EXPECT_EQ(ProjectMarkdownView::direction(blocks[0]), row.expected);
    const auto widget = widgetOf(blocks[0]);
    // The rule and the built widget are checked apart: direction() could be right and never reach
    // the widget.
    EXPECT_EQ(widget->layoutDirection(), row.expected);
}

// The rows pin which text decides. A list follows its first item, so one Hebrew item before two
// English ones gives right to left. A table follows its header and not its cells. Tasks follow the
// detail after the dash when there is one, so a Hebrew title with "three slow sets" goes left to
// right, and follow the title otherwise. Code stays left to right even with Hebrew in it, and so
// does a line of digits under a Hebrew interface.
INSTANTIATE_TEST_SUITE_P(Blocks, MarkdownDirection,
    testing::Values(DirectionCase {"hebrew_paragraph_in_english_ui", u"שלום לכולם, welcome to the launch"_s,
                        Block::Kind::Paragraph, false, Qt::RightToLeft},
        DirectionCase {"english_paragraph_in_hebrew_ui", u"The plan for the launch"_s, Block::Kind::Paragraph,
            true, Qt::LeftToRight},
        DirectionCase {"hebrew_heading", u"## תוכנית השקה"_s, Block::Kind::Heading, false, Qt::RightToLeft},
        DirectionCase {"list_takes_its_first_item", u"- דנה: ניוזלטר\n- Omer: the shop\n- Lior: partners"_s,
            Block::Kind::List, false, Qt::RightToLeft},
        DirectionCase {"english_first_item_keeps_list_ltr", u"- Dana\n- דנה ועומר\n- עומר"_s,
            Block::Kind::List, true, Qt::LeftToRight},
        DirectionCase {"tasks_by_detail_over_title", u"- [ ] **לחיצות** — three slow sets"_s,
            Block::Kind::Tasks, false, Qt::LeftToRight},
        DirectionCase {"tasks_by_title_without_detail", u"- [ ] מתיחות עשר דקות"_s, Block::Kind::Tasks, false,
            Qt::RightToLeft},
        DirectionCase {
            "hebrew_quote", u"> לא לשכוח את המחירים"_s, Block::Kind::Quote, false, Qt::RightToLeft},
        DirectionCase {
            "code_on_a_hebrew_page", u"```\nשלום עולם\n```"_s, Block::Kind::Code, true, Qt::LeftToRight},
        DirectionCase {"hebrew_table_header", u"| ערוץ | אחראי |\n|---|---|\n| Mail | Dana |"_s,
            Block::Kind::Table, false, Qt::RightToLeft},
        DirectionCase {"english_table_header_hebrew_cells",
            u"| Channel | Owner |\n|---|---|\n| דואר | דנה |"_s, Block::Kind::Table, true, Qt::LeftToRight},
        DirectionCase {
            "digits_only_in_hebrew_ui", u"12,000 — 400"_s, Block::Kind::Paragraph, true, Qt::LeftToRight}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(MarkdownViewTest, TableIsLaidOutByItsHeader)
{
    const QList<Block> blocks = ProjectMarkdown::parse(u"| ערוץ | אחראי |\n|---|---|\n| Mail | Dana |"_s);
    ASSERT_EQ(blocks.size(), 1);
    const auto widget = widgetOf(blocks[0]);
    auto *table = qobject_cast<ProjectTableView *>(widget.get());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->objectName(), u"project.app.table"_s);
    // The grid itself, not only the widget, puts the first column at the right edge.
    EXPECT_EQ(table->table().direction(), Qt::RightToLeft);
}

// ---- headings

struct Painted
{
    int height = 0; // rows that hold anything but the ground
    int accent = 0; // pixels in the skin's accent
};

// Measures what was really drawn, from a picture of the widget. The top left pixel is taken as the
// ground, so nothing may be painted in that corner. Sizes are in the picture's own pixels, which
// makes them fit for comparing widgets drawn on the same screen, not for checking against a fixed
// size.
Painted inkOf(QWidget &widget)
{
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb ground = image.pixel(0, 0);
    const QColor accent = Skins::current().accent.resolve();
    Painted ink;
    // Starts as an empty span turned inside out, so the first inked row sets both ends. With no
    // ink at all the height comes out negative: a picture 30 rows high gives -1 - 30 + 1 = -30.
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel == ground)
                continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            // The distance is the sum over the three channels, which lets slightly blended edge
            // pixels count. Channels off by 10, 10 and 19 make 39 and count as accent; 10, 10 and
            // 20 make 40 and do not.
            if (std::abs(qRed(pixel) - accent.red()) + std::abs(qGreen(pixel) - accent.green())
                    + std::abs(qBlue(pixel) - accent.blue())
                < 40)
                ++ink.accent;
        }
    }
    ink.height = bottom - top + 1;
    return ink;
}

TEST_F(MarkdownViewTest, HeadingsKeepTheirOrderOfSizeAndOnlyTwoHashesTakeTheAccent)
{
    std::vector<std::unique_ptr<QWidget>> headings;
    std::vector<Painted> inks;
    // All four headings have the same words, so only their level can make a difference. The tall H
    // and the hanging g let the ink span nearly the full height of the letters.
    for (const QString &line :
        {u"# Launch Hg"_s, u"## Launch Hg"_s, u"### Launch Hg"_s, u"#### Launch Hg"_s}) {
        const QList<Block> blocks = ProjectMarkdown::parse(line);
        ASSERT_EQ(blocks.size(), 1);
        headings.push_back(widgetOf(blocks[0]));
        lay(*headings.back(), 360);
        inks.push_back(inkOf(*headings.back()));
    }
    EXPECT_GT(inks[0].height, inks[1].height) << "one # is drawn larger than two";
    EXPECT_GT(inks[1].height, inks[2].height);
    EXPECT_GT(inks[1].accent, 20) << "two # are in the accent";
    // A few pixels are allowed, since blended edges of ordinary text can fall near the accent by
    // chance.
    for (const int plain : {0, 2, 3})
        EXPECT_LT(inks[size_t(plain)].accent, 5) << "heading " << plain;
    EXPECT_EQ(headings[2]->grab().toImage(), headings[3]->grab().toImage()) << "three and four # look alike";
    // The space above: 14 for one #, 8 for the others.
    EXPECT_GT(headings[0]->heightForWidth(360) - headings[1]->heightForWidth(360), 6);
}

// ---- lists

struct MarksCase
{
    const char *name;
    QString markdown;
    // One inner list for each list block, so a row states both where the lists split and how each
    // is numbered.
    QList<QStringList> marks; // of each list block, in order
};

class MarkdownListMarks : public MarkdownViewTest, public testing::WithParamInterface<MarksCase>
{
};

TEST_P(MarkdownListMarks, NumbersByPositionInTheBlock)
{
    QList<QStringList> found;
    // A task item between list items ends the list block, so one text can give several lists.
    // Blocks of other kinds are passed over.
    for (const Block &block : ProjectMarkdown::parse(GetParam().markdown)) {
        if (block.kind != Block::Kind::List)
            continue;
        const auto widget = widgetOf(block);
        auto *list = qobject_cast<MarkdownList *>(widget.get());
        ASSERT_TRUE(list);
        QStringList marks;
        for (const StyledLabel *mark : list->marks())
            marks.append(mark->text().text);
        found.append(marks);
    }
    EXPECT_EQ(found, GetParam().marks);
}

// The number shown is the item's place in its block, not the one in the source. In the first row
// the task cuts the list in two, so items written 3 and 4 show as 1 and 2. A deeper item takes the
// next number in the same run: 1, then 1 and 2 one level down, then 2 show as 1 to 4. Bullets
// differ by depth instead.
INSTANTIATE_TEST_SUITE_P(Lists, MarkdownListMarks,
    testing::Values(MarksCase {"split_by_a_task_restarts_at_one",
                        u"1. warm up\n2. stretch\n- [ ] squats\n3. walk\n4. rest"_s,
                        {{u"1."_s, u"2."_s}, {u"1."_s, u"2."_s}}},
        MarksCase {"source_numbers_never_shown", u"5. a\n9) b\n1. c"_s, {{u"1."_s, u"2."_s, u"3."_s}}},
        MarksCase {"numbers_whatever_the_depth", u"1. a\n  1. b\n  2. c\n2. d"_s,
            {{u"1."_s, u"2."_s, u"3."_s, u"4."_s}}},
        MarksCase {"bullets_by_depth", u"- a\n  - b\n- c"_s, {{u"\u2022"_s, u"\u25E6"_s, u"\u2022"_s}}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(MarkdownViewTest, DepthOneItemStandsInByEighteenAtItsLeadingSide)
{
    // The same list in both directions: the Hebrew one lays itself out from the right under the
    // English interface.
    for (const QString &markdown : {u"1. first\n  2. second"_s, u"1. ראשון\n  2. שני"_s}) {
        const QList<Block> blocks = ProjectMarkdown::parse(markdown);
        ASSERT_EQ(blocks.size(), 1);
        const auto widget = widgetOf(blocks[0]);
        lay(*widget, 320);
        const auto *list = qobject_cast<MarkdownList *>(widget.get());
        ASSERT_TRUE(list);
        const QRect outer = list->marks()[0]->geometry();
        const QRect inner = list->marks()[1]->geometry();
        EXPECT_EQ(inner.y() > outer.y(), true);
        if (list->layoutDirection() == Qt::RightToLeft) {
            // QRect::right() is the last column inside the rectangle, so a mark flush with the
            // edge of a list 320 wide ends at 319.
            EXPECT_EQ(outer.right(), list->width() - 1);
            EXPECT_EQ(outer.right() - inner.right(), MarkdownList::indent);
        } else {
            EXPECT_EQ(outer.left(), 0);
            EXPECT_EQ(inner.left() - outer.left(), MarkdownList::indent);
        }
        EXPECT_EQ(list->marks()[1]->text().text, u"2."_s);
    }
}

// ---- tasks

struct Calls
{
    // What the cards called, in order: toggles by key, the other two by the task's ordinal.
    QStringList toggled;
    QList<int> watched;
    QList<int> edited;
};

// Builds a checklist whose keys belong to tasks by position: task 0 answers to keys[0], and tasks
// beyond the end of the list have no key. Only k1 has a target, so a test can tell a card with one
// from a card without. Each callback holds a share of calls, so the record lives on as long as any
// copy of the checks does.
ProjectChecks checksOf(QStringList keys, QStringList done, std::shared_ptr<Calls> calls)
{
    ProjectChecks checks;
    checks.list.keys = std::move(keys);
    checks.list.done = std::move(done);
    checks.list.amounts = {u"reps"_s, u"rounds"_s};
    checks.list.targets.insert(u"k1"_s, ProjectChecklist::Target {12, 3});
    checks.toggle = [calls](const QString &key) { calls->toggled.append(key); };
    checks.watch = [calls](const ProjectTask &task) { calls->watched.append(task.ordinal); };
    checks.edit = [calls](const ProjectTask &task) { calls->edited.append(task.ordinal); };
    return checks;
}

QList<ExerciseCard *> cardsIn(const QWidget &widget)
{
    QList<ExerciseCard *> cards = widget.findChildren<ExerciseCard *>();
    // Puts the cards in task order, so that cards[i] is task i, whatever order the widget tree
    // has. Ordinals start again inside a quote, so call this on one block or one quote, not on a
    // page that mixes them.
    std::sort(cards.begin(), cards.end(), [](const ExerciseCard *a, const ExerciseCard *b) {
        return a->values().task.ordinal < b->values().task.ordinal;
    });
    return cards;
}

// The boxes alternate between ticked and open. With k1 as the only finished key, the checklist
// contradicts the text on both keyed tasks, which shows which of the two a card follows.
const QString fourTasks = u"- [x] **Push-ups** — 3 sets\n- [ ] Squats\n- [x] Plank\n- [ ] Lunges"_s;

TEST_F(MarkdownViewTest, TasksPastTheKeysAreReadOnlyAndShowTheirOwnBoxes)
{
    auto calls = std::make_shared<Calls>();
    const QList<Block> blocks = ProjectMarkdown::parse(fourTasks);
    ASSERT_EQ(blocks.size(), 1);
    // Two keys for four tasks: 0 and 1 are keyed, 2 and 3 are left over.
    const auto widget = widgetOf(blocks[0], checksOf({u"k0"_s, u"k1"_s}, {u"k1"_s}, calls));
    const QList<ExerciseCard *> cards = cardsIn(*widget);
    ASSERT_EQ(cards.size(), 4);

    // Keyed: done by the checklist, not by the box in the text.
    EXPECT_EQ(cards[0]->objectName(), u"box0"_s);
    EXPECT_FALSE(cards[0]->values().done);
    EXPECT_EQ(cards[1]->objectName(), u"box1"_s);
    EXPECT_TRUE(cards[1]->values().done);
    EXPECT_EQ(cards[1]->values().names, QStringList({u"reps"_s, u"rounds"_s}));
    ASSERT_TRUE(cards[1]->values().target.has_value());
    EXPECT_EQ(cards[1]->values().target->amount, 12);
    EXPECT_FALSE(cards[0]->values().target.has_value());
    // Stops the test here if a callback is missing, before the lines below call it.
    ASSERT_TRUE(cards[0]->values().toggle && cards[0]->values().watch && cards[0]->values().edit);
    // The card's callbacks take no arguments, so each must already be tied to its own task: the
    // first card has to report k0 and the second ordinal 1.
    cards[0]->values().toggle();
    cards[1]->values().watch();
    cards[1]->values().edit();
    EXPECT_EQ(calls->toggled, QStringList({u"k0"_s}));
    EXPECT_EQ(calls->watched, QList<int>({1}));
    EXPECT_EQ(calls->edited, QList<int>({1}));

    // Past the keys: their own boxes, nothing to call.
    for (const int extra : {2, 3}) {
        const ExerciseCard::Values &values = cards[extra]->values();
        EXPECT_TRUE(cards[extra]->objectName().isEmpty()) << extra;
        // Task 2 is ticked in the text and task 3 is not.
        EXPECT_EQ(values.done, extra == 2) << extra;
        EXPECT_FALSE(values.toggle || values.watch || values.edit) << extra;
        EXPECT_TRUE(values.names.isEmpty()) << extra;
    }
}

TEST_F(MarkdownViewTest, WithoutChecksEveryTaskIsReadOnly)
{
    const QList<Block> blocks = ProjectMarkdown::parse(fourTasks);
    const auto widget = widgetOf(blocks[0]);
    const QList<ExerciseCard *> cards = cardsIn(*widget);
    ASSERT_EQ(cards.size(), 4);
    for (const ExerciseCard *card : cards) {
        const ExerciseCard::Values &values = card->values();
        EXPECT_TRUE(card->objectName().isEmpty());
        // With no checklist, the box in the text is the only source for done.
        EXPECT_EQ(values.done, values.task.marked);
        EXPECT_FALSE(values.toggle || values.watch || values.edit);
        EXPECT_FALSE(values.target.has_value());
    }
}

TEST_F(MarkdownViewTest, TasksInAQuoteAreReadOnlyOnAChecklistPage)
{
    auto calls = std::make_shared<Calls>();
    QScrollArea area;
    // Lets the scroll area give the view its width, from which the heights of the blocks follow.
    area.setWidgetResizable(true);
    auto *shown = new ProjectMarkdownView(u"> - [x] quoted one\n> - [ ] quoted two\n\n- [ ] page task"_s,
        checksOf({u"k0"_s, u"k1"_s}, {u"k0"_s}, calls));
    ProjectMarkdownView &view = *shown;
    // The scroll area takes ownership of the view and deletes it, so the test does not.
    area.setWidget(shown);
    area.resize(480, 600);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    // Cards are built as their blocks come near sight, not in the constructor, so the test waits
    // for all three: two quoted and one of the page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.findChildren<ExerciseCard *>().size() == 3; }, patientMs));

    const QList<MarkdownQuote *> quotes = view.findChildren<MarkdownQuote *>();
    ASSERT_EQ(quotes.size(), 1);
    const QList<ExerciseCard *> quoted = cardsIn(*quotes[0]);
    ASSERT_EQ(quoted.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(quoted[i]->values().task.ordinal, i) << "numbered from 0 within the quote";
        // The quote's second task is open in the text, and the first is ticked.
        EXPECT_EQ(quoted[i]->values().done, i == 0) << "its own box";
        EXPECT_FALSE(quoted[i]->values().toggle);
        EXPECT_TRUE(quoted[i]->objectName().isEmpty());
    }
    // The page's own task is the page's task 0 and answers to the checklist.
    auto *pageTask = view.findChild<ExerciseCard *>(u"box0"_s);
    ASSERT_TRUE(pageTask);
    // Its box is open in the text, so true can only come from k0 being finished in the checklist.
    EXPECT_TRUE(pageTask->values().done);
    EXPECT_FALSE(quotes[0]->isAncestorOf(pageTask));
}

TEST_F(MarkdownViewTest, NewChecksRefillTheSameCards)
{
    auto calls = std::make_shared<Calls>();
    QScrollArea area;
    area.setWidgetResizable(true);
    auto *shown
        = new ProjectMarkdownView(u"# Today\n\n"_s + fourTasks, checksOf({u"k0"_s, u"k1"_s}, {}, calls));
    ProjectMarkdownView &view = *shown;
    area.setWidget(shown);
    area.resize(480, 800);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view.findChild<ExerciseCard *>(u"box1"_s) != nullptr; }, patientMs));
    // Kept to compare addresses later: finding the same pointer shows that the card was refilled
    // and not replaced.
    ExerciseCard *before = view.findChild<ExerciseCard *>(u"box1"_s);
    EXPECT_FALSE(before->values().done);

    // Changes two things at once: k1 is finished now, and a third key turns task 2 from read-only
    // into a keyed card.
    view.setChecks(checksOf({u"k0"_s, u"k1"_s, u"k2"_s}, {u"k1"_s}, calls));
    QCoreApplication::processEvents();
    EXPECT_EQ(view.findChild<ExerciseCard *>(u"box1"_s), before) << "refilled in place";
    EXPECT_TRUE(before->values().done);
    ASSERT_TRUE(view.findChild<ExerciseCard *>(u"box2"_s)) << "task 2 has a key now";

    view.setChecks(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.findChild<ExerciseCard *>(u"box0"_s)) << "no checks: no interactive card";
    // Back to the box in the text, which is open for task 1, although the checklist had it
    // finished a moment ago.
    EXPECT_FALSE(before->values().done);
}

// ---- quotes

TEST_F(MarkdownViewTest, QuotesNestedThousandsDeepStopAtTheLimit)
{
    // Each mark opens one more level, so without a limit this would nest 5000 widgets, one inside
    // the other.
    const QString text = QString(5000, u'>') + u"x"_s;
    const QList<Block> blocks = ProjectMarkdown::parse(text);
    ASSERT_EQ(blocks.size(), 1);
    const auto widget = widgetOf(blocks[0]);
    const QList<MarkdownQuote *> nested = widget->findChildren<MarkdownQuote *>();
    auto *top = qobject_cast<MarkdownQuote *>(widget.get());
    ASSERT_TRUE(top);
    // findChildren() leaves out the widget it is called on, so there is one quote more than the
    // limit in all, counting the top one.
    ASSERT_EQ(nested.size(), ProjectMarkdownView::quoteDepthLimit);
    // The innermost quote is the only one that shows its content as raw text instead of drawing it
    // as Markdown.
    const auto deepest = std::find_if(
        nested.cbegin(), nested.cend(), [](const MarkdownQuote *quote) { return !quote->drawsMarkdown(); });
    ASSERT_NE(deepest, nested.cend());
    EXPECT_EQ(std::count_if(
                  nested.cbegin(), nested.cend(), [](const MarkdownQuote *q) { return q->drawsMarkdown(); }),
        ProjectMarkdownView::quoteDepthLimit - 1);
    // The search goes down through all levels, so a single label also shows that nothing is nested
    // any further. Each level has used up one mark, the top one included: were the limit 8, nine
    // levels would leave 4991 marks.
    const QList<StyledLabel *> labels = (*deepest)->findChildren<StyledLabel *>();
    ASSERT_EQ(labels.size(), 1);
    // As written: what is left of the marks after the levels drawn above it.
    EXPECT_EQ(
        labels[0]->text().text, QString(5000 - ProjectMarkdownView::quoteDepthLimit - 1, u'>') + u"x"_s);

    // The whole page too, shown and laid out.
    ProjectMarkdownView view(text, std::nullopt);
    lay(view, 480);
    EXPECT_GT(view.height(), 0);
}

// ---- code

void wheel(QWidget &widget, QPoint angle, Qt::KeyboardModifiers modifiers)
{
    // Sends one turn of the wheel over the middle of the widget. The pixel distance is left empty,
    // so only the angle counts; 120 is one notch of a common mouse. The event is delivered before
    // sendEvent() returns, so the new scroll position can be read at once.
    const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
    QWheelEvent event(
        at, widget.mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

TEST_F(MarkdownViewTest, LongCodeLinesScrollSidewaysInsteadOfWrapping)
{
    const QString line
        = u"./publish --channel email --list spring-2026 --wave second --note \"two days later\""_s;
    // The second line begins with two spaces, which must come through, while the fences and the
    // line break before the closing one must not.
    const QList<Block> blocks = ProjectMarkdown::parse(u"```\n"_s + line + u"\n  short\n```"_s);
    ASSERT_EQ(blocks.size(), 1);
    const auto widget = widgetOf(blocks[0]);
    auto *code = qobject_cast<MarkdownCode *>(widget.get());
    ASSERT_TRUE(code);
    EXPECT_EQ(code->text(), line + u"\n  short"_s);
    lay(*code, 200);
    EXPECT_EQ(code->heightForWidth(200), code->heightForWidth(2000)) << "never wraps";
    // Without room to scroll, the checks below would say nothing, so the test ends here if the
    // line fits.
    ASSERT_GT(code->scrollRange(), 0);

    wheel(*code, QPoint(0, -120), Qt::NoModifier);
    EXPECT_EQ(code->scroll(), 0) << "a plain turn belongs to the page";
    // The same turn as before with Shift held now goes sideways.
    wheel(*code, QPoint(0, -120), Qt::ShiftModifier);
    EXPECT_GT(code->scroll(), 0);
    // A sideways turn needs no modifier. A hundred notches go far past the end of the line, so the
    // position has to be held at the limit.
    for (int i = 0; i < 100; ++i)
        wheel(*code, QPoint(-120, 0), Qt::NoModifier);
    EXPECT_DOUBLE_EQ(code->scroll(), code->scrollRange()) << "stops at the end of the longest line";
}

// ---- the page

TEST_F(MarkdownViewTest, EmptyTextGivesAnEmptyColumn)
{
    // A null string and one made only of spaces, a tab and line breaks must both give no blocks.
    for (const QString &text : {QString(), u"  \n\t\n"_s}) {
        ProjectMarkdownView view(text, std::nullopt);
        lay(view, 480);
        EXPECT_TRUE(view.blocks().isEmpty());
        EXPECT_EQ(view.sizeHint().height(), 0);
        EXPECT_TRUE(view.findChildren<QWidget *>().isEmpty());
    }
}

TEST_F(MarkdownViewTest, BlocksStandTwelveApartAndARuleTakesOnlyItsRoom)
{
    // A rule has no height of its own for a width; it once fell back to a guess and left a gap.
    ProjectMarkdownView rule(u"---"_s, std::nullopt);
    lay(rule, 480);
    EXPECT_EQ(rule.sizeHint().height(), 17);
    ProjectMarkdownView two(u"***\n\n___"_s, std::nullopt);
    // Two other ways to write a rule. The gap stands between the blocks only, with none above the
    // first or below the last: 17 + 12 + 17 = 46.
    lay(two, 480);
    EXPECT_EQ(two.sizeHint().height(), 17 + 12 + 17);
}

// A long page: 5,000 lines in sections of every kind of block, 50 of them task items.
QString longPage()
{
    QString text;
    int lines = 0;
    // Runs until the line count reaches 5000: 22 for each section and 6 more for each of the ten
    // with tasks. Section 225 is the one that gets there, as 225 × 22 + 60 = 5010.
    for (int section = 0; lines < 5000; ++section) {
        text
            += u"## Section %1\n\nA paragraph of section %1, long enough to wrap onto a second line at the "
               u"width of a phone and more.\n\n- first point\n- second point\n  - a detail\n\n"
               u"```\ncode %1\n  indented\n```\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n> quoted %1\n\n---\n\n"_s
                   .arg(section);
        lines += 22;
        // Sections 0, 10 and so on up to 90 get five tasks each, which makes the 50. They stand
        // far enough apart that only the first group is near the top of the page.
        if (section % 10 == 0 && section / 10 < 10) {
            for (int task = 0; task < 5; ++task)
                text += u"- [ ] **Task %1.%2** — ten times\n"_s.arg(section).arg(task);
            text += u"\n"_s;
            lines += 6;
        }
    }
    return text + u"The last line of the page."_s;
}

TEST_F(MarkdownViewTest, OnlyBlocksNearSightExist)
{
    const QString text = longPage();
    QScrollArea area;
    area.setWidgetResizable(true);
    area.resize(720, 600);
    // Started after the text is made, so the time covers parsing, building the view and showing
    // it, but not longPage().
    const ThreadClock clock;
    auto *view = new ProjectMarkdownView(text, std::nullopt);
    area.setWidget(view);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QCoreApplication::processEvents();
    const qint64 firstPaint = clock.elapsed();
    const qsizetype blocks = view->blocks().size();
    // Makes sure the page is long enough for the small numbers below to mean something. Seven
    // blocks in each of 225 sections, ten groups of tasks and the last line come to 1586.
    ASSERT_GT(blocks, 1500);
    // Counts direct children only, so a block counts once however many labels and cards it holds.
    // It searches again on each call, as the set changes with scrolling.
    const auto rows = [&] { return view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(); };
    EXPECT_LT(rows(), 60) << "of " << blocks << " blocks";
    EXPECT_EQ(view->findChildren<ExerciseCard *>().size(), 5) << "only the first task block is near";
    // Far below any budget a lazy page needs; building every block would take seconds.
    EXPECT_LT(firstPaint, 1500);

    const auto lastShown = [&] {
        for (const StyledLabel *label : view->findChildren<StyledLabel *>()) {
            // isVisible() does not ask whether the label lies inside the part scrolled into view;
            // it says that the block has been built and shown.
            if (label->text().text == u"The last line of the page."_s && label->isVisible())
                return true;
        }
        return false;
    };
    EXPECT_FALSE(lastShown());
    // The heights settle as blocks are measured: scroll until the end stays the end.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The maximum is read anew on every try, because the page changes height as measured
            // blocks replace estimates and the old end may no longer be the end.
            QScrollBar *bar = area.verticalScrollBar();
            bar->setValue(bar->maximum());
            return lastShown();
        },
        5000));
    // The bound must hold at the far end too: getting there may not leave a widget behind for
    // every block on the way.
    EXPECT_LT(rows(), 80);
}

// ---- screenshots

class MarkdownShots : public MarkdownViewTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(MarkdownShots, DemoPage)
{
    // Runs only on request, since the pictures are for a person to look at and nothing here
    // compares them.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "set QV_SHOTS_DIR to look at the pictures";
    const Shots shots(GetParam(), u"project-markdown"_s, QString());
    ProjectChecks checks;
    // One finished task, one with a target and one with neither, so the pictures show the
    // different states of a card. The callbacks do nothing but are set, as they would be for a
    // live checklist.
    checks.list.keys = {u"push"_s, u"squat"_s, u"plank"_s};
    checks.list.done = {u"push"_s};
    checks.list.amounts = {u"reps"_s, u"rounds"_s};
    checks.list.targets.insert(u"squat"_s, ProjectChecklist::Target {20, 3});
    checks.toggle = [](const QString &) {};
    checks.watch = [](const ProjectTask &) {};
    checks.edit = [](const ProjectTask &) {};

    QScrollArea area;
    area.setWidgetResizable(true);
    area.setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    // Fills the page with the skin's own shell colour, so the blocks are seen on the ground they
    // are drawn for.
    palette.setColor(QPalette::Window, Skins::current().shell.resolve());
    page->setPalette(palette);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    auto *view = new ProjectMarkdownView(standin::projectAppDemoMarkdown(), checks);
    layout->addWidget(view);
    // Takes up any height left over, which keeps a short page at the top instead of spread out.
    layout->addStretch();
    area.setWidget(page);
    area.resize(720, 900);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    shots.save(area, u"top"_s);
    for (const int step : {1, 2, 3}) {
        // Steps of 800 in an area 900 high let neighbouring pictures overlap by about 100, so a
        // block cut at one edge is likely to be whole in the next. The scroll bar stops at its
        // maximum, so a short page repeats its end.
        area.verticalScrollBar()->setValue(step * 800);
        QCoreApplication::processEvents();
        shots.save(area, u"part%1"_s.arg(step));
    }
}

// Runs the page once for each look that everyLook() gives, with shotName naming the runs.
INSTANTIATE_TEST_SUITE_P(Looks, MarkdownShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace project_markdown_view_test
