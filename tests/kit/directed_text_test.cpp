/*
 * Tests the DirectedText widget together with the two helpers behind it: openAddress, which
 * decides what a click may open, and TextSizeMemo, which remembers measured sizes. Widget tests
 * size and show a text, sweep it with linkAt to find its links, then send mouse events at the
 * points found and watch both the signal and the caught addresses. The memo is one static table
 * for all texts and threads, so its own tests empty it before and after and count how often a
 * measurement really runs. The last test only takes screenshots, and only when asked to.
 */
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/open_address.h"
#include "core/text_size_memo.h"
#include "kit/directed_text.h"
#include "support/shots.h"
#include "support/address_catcher.h"
#include "support/printers.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace {

// Every point of the widget (on a coarse grid) that lies on a link to `url`.
QList<QPoint> pointsOn(const DirectedText &text, const QUrl &url)
{
    // Sweeps the widget at its present size, so place has to run first for the points to match the
    // final layout.
    QList<QPoint> out;
    for (int y = 1; y < text.height(); y += 2) {
        for (int x = 1; x < text.width(); x += 2) {
            if (text.linkAt(QPointF(x, y)) == url)
                out.append(QPoint(x, y));
        }
    }
    return out;
}

QList<QUrl> linksIn(const DirectedText &text)
{
    QList<QUrl> out;
    for (int y = 1; y < text.height(); y += 2) {
        for (int x = 1; x < text.width(); x += 2) {
            const QUrl url = text.linkAt(QPointF(x, y));
            // An empty address means no link at that point. The others are kept once, in the order
            // they are met from the top.
            if (!url.isEmpty() && !out.contains(url))
                out.append(url);
        }
    }
    return out;
}

// Gives -1 for no points, which would pass as the left half, so callers assert that the list is
// not empty first.
double middleOf(const QList<QPoint> &points)
{
    double sum = 0;
    for (const QPoint &point : points)
        sum += point.x();
    return points.isEmpty() ? -1 : sum / points.size();
}

// A shown widget at a fixed width, laid out at the height it asks for.
void place(DirectedText &text, int width = 600)
{
    // An empty text asks for height 0, and a window needs at least one pixel to be shown.
    text.resize(width, std::max(1, text.heightForWidth(width)));
    text.show();
    // A failed assertion leaves only this helper and not the test that called it. It also requires
    // the helper to return void.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&text));
}

// The link serves as a marker: the half in which it is found tells the edge its block is aligned
// to.
struct EdgeCase
{
    const char *name;
    QString raw;
    QString url;
    bool rightHalf;
};

using rows::PrintTo; // a failing row prints as its name

class DirectedTextEdge : public testing::TestWithParam<EdgeCase>
{
};

// At a width of 600 the texts are far shorter than the line, so a link's middle falls clearly to
// one side of 300.
TEST_P(DirectedTextEdge, AlignsEachBlockToItsOwnLeadingEdge)
{
    DirectedText text(GetParam().raw);
    place(text);
    const QList<QPoint> on = pointsOn(text, QUrl(GetParam().url));
    ASSERT_FALSE(on.isEmpty());
    if (GetParam().rightHalf)
        EXPECT_GT(middleOf(on), text.width() / 2);
    else
        EXPECT_LT(middleOf(on), text.width() / 2);
}

// The two rows of two blocks share one raw text and differ in the address looked for, which shows
// both blocks of the same widget taking different edges.
INSTANTIATE_TEST_SUITE_P(Rows, DirectedTextEdge,
    testing::Values(
        // One block: its lines carry the left-to-right mark, yet the text's first letter is
        // Hebrew, so it aligns to the right edge.
        EdgeCase {"oneBlockLeaningRight", u"שלום <a href=\"https://a.example\">one</a> two"_s,
            u"https://a.example"_s, true},
        EdgeCase {"oneBlockLeaningLeft", u"<a href=\"https://a.example\">one</a> two שלום"_s,
            u"https://a.example"_s, false},
        EdgeCase {"englishBlockOfTwo",
            u"Intro [one](https://a.example) text\nשלום [עולם](https://b.example) רב"_s,
            u"https://a.example"_s, false},
        EdgeCase {"hebrewBlockOfTwo",
            u"Intro [one](https://a.example) text\nשלום [עולם](https://b.example) רב"_s,
            u"https://b.example"_s, true},
        // A table fills the width: its first column, which holds the link, stands at its leading edge.
        EdgeCase {"englishTable", u"| site | name |\n|---|---|\n| [home](https://a.example) | Dana |"_s,
            u"https://a.example"_s, false},
        EdgeCase {"hebrewTableStandsRight", u"| אתר | שם |\n|---|---|\n| [בית](https://a.example) | דנה |"_s,
            u"https://a.example"_s, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(DirectedText, EmptyTextTakesNoRoom)
{
    DirectedText text;
    EXPECT_EQ(text.heightForWidth(300), 0);
    // Forces a size the text did not ask for, so that painting and hit testing run with nothing
    // laid out.
    text.resize(300, 20);
    EXPECT_FALSE(text.grab().isNull());
    EXPECT_TRUE(text.linkAt(QPointF(5, 5)).isEmpty());
}

TEST(DirectedText, TableTakesRoomBetweenItsParagraphs)
{
    DirectedText plain(u"Intro\n\nOutro"_s);
    DirectedText withTable(u"Intro\n\n| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n\nOutro"_s);
    // Three rows of cells stand where the blank line stood.
    EXPECT_GT(withTable.heightForWidth(400), plain.heightForWidth(400) + 3 * plain.fontMetrics().height());
}

TEST(DirectedText, NarrowWidthWrapsIntoMoreLines)
{
    const QString raw = u"one two three four five six seven eight nine ten eleven twelve"_s;
    DirectedText text(raw);
    // At 2000 pixels the twelve words fit on one line, and at 60 they cannot.
    EXPECT_GT(text.heightForWidth(60), text.heightForWidth(2000));
    text.setLineLimit(2);
    // The two extra pixels leave room for heights being rounded up.
    EXPECT_LE(text.heightForWidth(60), 2 * text.fontMetrics().height() + 2);
}

TEST(DirectedText, LargerFontIsMeasuredAnew)
{
    // A size remembered for the old font must not answer for the new one.
    DirectedText text(u"one two three four five six seven eight nine ten"_s);
    // This call also stores the size for the old font. The second one asks with the same text and
    // width, so the font is the only thing that can tell the two apart.
    const int before = text.heightForWidth(200);
    QFont larger = text.font();
    // Doubling needs a font sized in points; pointSizeF is -1 for one sized in pixels.
    larger.setPointSizeF(larger.pointSizeF() * 2);
    text.setFont(larger);
    EXPECT_GT(text.heightForWidth(200), before);
}

TEST(DirectedText, ClickOpensTheLinkThroughTheOneHelper)
{
    // Has to exist before the click, as its list is how the test learns which addresses were
    // opened.
    AddressCatcher catcher;
    DirectedText text(u"Read [the guide](https://a.example/guide) first"_s);
    place(text);
    QSignalSpy activated(&text, &DirectedText::linkActivated);
    const QList<QPoint> on = pointsOn(text, QUrl(u"https://a.example/guide"_s));
    ASSERT_FALSE(on.isEmpty());
    // The middle of the points found is well inside the link, away from edges where rounding could
    // miss it.
    QTest::mouseClick(&text, Qt::LeftButton, {}, on[on.size() / 2]);
    ASSERT_EQ(activated.size(), 1);
    // The outer first is the emission, the inner one its first argument.
    EXPECT_EQ(activated.first().first().toUrl(), QUrl(u"https://a.example/guide"_s));
    EXPECT_EQ(catcher.taken, QList<QUrl> {QUrl(u"https://a.example/guide"_s)});
}

TEST(DirectedText, PressOnALinkAndReleaseElsewhereOpensNothing)
{
    AddressCatcher catcher;
    DirectedText text(u"[link](https://a.example) and some plain words after it"_s);
    place(text);
    const QList<QPoint> on = pointsOn(text, QUrl(u"https://a.example"_s));
    ASSERT_FALSE(on.isEmpty());
    // The link opens a left-to-right line, so its points are at the left, while the release lands
    // in the bottom right corner. A click needs both ends on the link.
    QTest::mousePress(&text, Qt::LeftButton, {}, on.first());
    QTest::mouseRelease(&text, Qt::LeftButton, {}, QPoint(text.width() - 2, text.height() - 2));
    EXPECT_TRUE(catcher.taken.isEmpty());
}

TEST(DirectedText, ScriptLinksAreNeverClickable)
{
    AddressCatcher catcher;
    // Mixes the ways an address can get in, as an anchor and as a bracketed link, in a paragraph
    // and in table cells, with script, file and data schemes.
    DirectedText text(u"<a href=\"javascript:alert(1)\">click me</a> [or me](javascript:alert(2)) "
                      u"<a href=\"file:///etc/passwd\">or me</a>\n| a | b |\n|---|---|\n"
                      u"| <a href=\"javascript:x\">cell</a> | [c](data:text/html,x) |"_s);
    place(text);
    QSignalSpy activated(&text, &DirectedText::linkActivated);
    EXPECT_TRUE(linksIn(text).isEmpty());
    // Hit testing alone would not prove that a click does nothing, so real clicks follow down the
    // left side. Steps of 6 pixels are smaller than a line of text, so no line is passed over.
    for (int y = 2; y < text.height(); y += 6)
        QTest::mouseClick(&text, Qt::LeftButton, {}, QPoint(30, y));
    EXPECT_TRUE(activated.isEmpty());
    EXPECT_TRUE(catcher.taken.isEmpty());
}

TEST(DirectedText, HostileTextsLayOutWithoutHanging)
{
    // Tags nested 100000 deep would exhaust the stack of a parser that recurses per tag. The
    // second text holds bytes that are not valid UTF-8, which fromUtf8 replaces instead of
    // failing. The third never closes its tags.
    const QList<QString> texts {
        u"<b>"_s.repeated(100000) + u"deep"_s + u"</b>"_s.repeated(100000),
        QString::fromUtf8("\xff\xfe<b>\xc3(broken</b> \xed\xa0\x80 https://a.example/\xf0\x9f"),
        u"<a href=\"https://a.example\">never closed <b>bold <i>"_s,
        u"word "_s.repeated(200000), // one megabyte in one line
    };
    for (const QString &raw : texts) {
        const ThreadClock clock;
        DirectedText text(raw);
        EXPECT_GT(text.heightForWidth(500), 0);
        // Much smaller than the last text needs, so grab paints a widget whose content runs far
        // beyond it.
        text.resize(500, 400);
        EXPECT_FALSE(text.grab().isNull());
        EXPECT_LT(clock.elapsed(), 20000);
    }
}

struct OpenCase
{
    const char *name;
    QUrl url;
    bool opened;
};

class OpenAddress : public testing::TestWithParam<OpenCase>
{
};

// The return value and the caught list have to agree: an address reported as opened arrives
// exactly once, and a refused one not at all.
TEST_P(OpenAddress, OpensOnlyWebAndMailAddresses)
{
    AddressCatcher catcher;
    EXPECT_EQ(openAddress(GetParam().url), GetParam().opened);
    EXPECT_EQ(catcher.taken.size(), GetParam().opened ? 1 : 0);
}

// Only http, https and mailto pass, and each needs something to reach: "https:relative" has no
// host and "mailto:" no recipient, so both are refused. QUrl keeps schemes in lower case, so
// spelling one in capitals neither blocks a web address nor lets a script through.
INSTANTIATE_TEST_SUITE_P(Rows, OpenAddress,
    testing::Values(OpenCase {"https", QUrl(u"https://a.example/x?y=1"_s), true},
        OpenCase {"http", QUrl(u"http://a.example"_s), true},
        OpenCase {"upperCaseScheme", QUrl(u"HTTPS://A.EXAMPLE"_s), true},
        OpenCase {"mail", QUrl(u"mailto:dana@a.example"_s), true},
        OpenCase {"script", QUrl(u"javascript:alert(1)"_s), false},
        OpenCase {"scriptUpperCase", QUrl(u"JavaScript:alert(1)"_s), false},
        OpenCase {"visualBasic", QUrl(u"vbscript:msgbox"_s), false},
        OpenCase {"file", QUrl(u"file:///etc/passwd"_s), false},
        OpenCase {"data", QUrl(u"data:text/html,hi"_s), false},
        OpenCase {"ftp", QUrl(u"ftp://a.example"_s), false},
        OpenCase {"webWithoutAHost", QUrl(u"https:relative"_s), false},
        OpenCase {"mailWithoutAnAddress", QUrl(u"mailto:"_s), false},
        OpenCase {"relative", QUrl(u"a/b"_s), false}, OpenCase {"empty", QUrl(), false}),
    [](const auto &row) { return std::string(row.param.name); });

// Emptying the table first makes the counts start from zero. Emptying it afterwards keeps the
// made-up sizes, such as 10 by 20, from answering for the same text in a later test.
class TextSizeMemoTest : public testing::Test
{
protected:
    void SetUp() override { TextSizeMemo::forgetAll(); }
    void TearDown() override { TextSizeMemo::forgetAll(); }

    int measured = 0;
    std::function<QSizeF()> measure(QSizeF size = QSizeF(10, 20))
    {
        return [this, size] {
            ++measured;
            return size;
        };
    }
};

TEST_F(TextSizeMemoTest, SameQuestionIsMeasuredOnce)
{
    const QFont font = QApplication::font();
    const TextSizeMemo first(u"hello"_s, 0, font, std::nullopt);
    const TextSizeMemo second(u"hello"_s, 0, font, std::nullopt); // the same text in another place
    EXPECT_EQ(first.sizeThatFits(300, std::nullopt, measure()), QSizeF(10, 20));
    // Would give 99 by 99 if it ran, so getting 10 by 20 proves that the answer came from the
    // first memo's entry.
    EXPECT_EQ(second.sizeThatFits(300, std::nullopt, measure(QSizeF(99, 99))), QSizeF(10, 20));
    EXPECT_EQ(measured, 1);
}

// Changes one part of the question at a time: the width, no width, a height, the block number, the
// text, the weight and size of the font, and the last constructor argument. That makes ten
// different questions, so ten measurements and ten entries. Leaving any of these out of the key
// would lower both counts.
TEST_F(TextSizeMemoTest, EveryDifferenceIsMeasuredAnew)
{
    QFont font = QApplication::font();
    QFont bold = font;
    bold.setBold(true);
    QFont larger = font;
    larger.setPointSizeF(font.pointSizeF() + 4);
    const TextSizeMemo base(u"hello"_s, 0, font, std::nullopt);
    base.sizeThatFits(300, std::nullopt, measure());
    base.sizeThatFits(301, std::nullopt, measure());
    base.sizeThatFits(std::nullopt, std::nullopt, measure());
    base.sizeThatFits(300, 40, measure());
    TextSizeMemo(u"hello"_s, 1, font, std::nullopt).sizeThatFits(300, std::nullopt, measure());
    base.forBlock(2).sizeThatFits(300, std::nullopt, measure());
    TextSizeMemo(u"hello!"_s, 0, font, std::nullopt).sizeThatFits(300, std::nullopt, measure());
    TextSizeMemo(u"hello"_s, 0, bold, std::nullopt).sizeThatFits(300, std::nullopt, measure());
    TextSizeMemo(u"hello"_s, 0, larger, std::nullopt).sizeThatFits(300, std::nullopt, measure());
    TextSizeMemo(u"hello"_s, 0, font, 2).sizeThatFits(300, std::nullopt, measure());
    EXPECT_EQ(measured, 10);
    EXPECT_EQ(TextSizeMemo::entries(), 10);
}

TEST_F(TextSizeMemoTest, EmptiesBothWaysPastTheLimit)
{
    const TextSizeMemo memo(u"hello"_s, 0, QApplication::font(), std::nullopt);
    // Runs up to and including the limit, so it stores one entry more than that. With a limit of 3
    // the widths 0 to 3 would leave 4 entries, and nothing has been dropped yet.
    for (int width = 0; width <= TextSizeMemo::limit; ++width)
        memo.sizeThatFits(width, std::nullopt, measure());
    EXPECT_EQ(TextSizeMemo::entries(), TextSizeMemo::limit + 1);
    // A width not asked before. The table is past its limit now, so it is emptied as a whole and
    // this answer alone remains; older entries are not dropped one by one.
    memo.sizeThatFits(-1, std::nullopt, measure());
    EXPECT_EQ(TextSizeMemo::entries(), 1);
    measured = 0;
    memo.sizeThatFits(0, std::nullopt, measure()); // forgotten with the rest
    EXPECT_EQ(measured, 1);
}

TEST_F(TextSizeMemoTest, MeasuresOutsideTheLock)
{
    // A measurement that itself asks the memo (a table measuring its cells) must not deadlock.
    const TextSizeMemo outer(u"outer"_s, 0, QApplication::font(), std::nullopt);
    const TextSizeMemo inner(u"inner"_s, 0, QApplication::font(), std::nullopt);
    const QSizeF size = outer.sizeThatFits(
        100, std::nullopt, [&] { return inner.sizeThatFits(100, std::nullopt, measure(QSizeF(3, 4))) * 2; });
    // The inner size of 3 by 4 doubled, so the nested answer did reach the outer measurement.
    EXPECT_EQ(size, QSizeF(6, 8));
}

TEST_F(TextSizeMemoTest, ThreadsShareOneTable)
{
    const QFont font = QApplication::font();
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3000; ++i) {
                // Spreads the threads over the same 500 keys in a different order. For i = 100 and
                // t = 3 the key is 703 % 500 = 203, which asks for "text 3" in block 2 at width
                // 203. The width is the key itself, so different keys never ask the same question.
                const int key = (i * 7 + t) % 500;
                const TextSizeMemo memo(u"text %1"_s.arg(key % 50), key % 3, font, std::nullopt);
                // The size is derived from the key, so an answer that belongs to another question
                // shows up as wrong.
                const QSizeF size
                    = memo.sizeThatFits(key, std::nullopt, [key] { return QSizeF(key, key + 1); });
                if (size != QSizeF(key, key + 1))
                    ++wrong;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    // Since measuring happens outside the lock, two threads may measure the same question at once;
    // that must still leave a single entry.
    EXPECT_LE(TextSizeMemo::entries(), 500);
}

TEST_F(TextSizeMemoTest, SameTextInTwoViewsIsMeasuredOnce)
{
    const QString raw
        = u"Hello **world**\nשלום [עולם](https://a.example)\n\n| a | b |\n|---|---|\n| 1 | 2 |"_s;
    DirectedText first(raw);
    const int height = first.heightForWidth(320);
    // The number of entries depends on how the text is split, so the test only compares it: a
    // second view at the same width must add none, and a new width must add some.
    const qsizetype entries = TextSizeMemo::entries();
    EXPECT_GT(entries, 0);
    DirectedText second(raw);
    EXPECT_EQ(second.heightForWidth(320), height);
    EXPECT_EQ(TextSizeMemo::entries(), entries);
    second.heightForWidth(321);
    EXPECT_GT(TextSizeMemo::entries(), entries);
}

// Screenshots for looking, not asserting. QV_SHOTS_DIR names a folder to keep them in.
class DirectedTextLook : public testing::TestWithParam<ShotCase>
{
};

TEST_P(DirectedTextLook, MixedLinesAndATableInBothDirections)
{
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"directed-text"_s);
    const QString raw
        = u"**Summary** of the run: 3 of 4 steps passed, see <a href=\"https://a.example/run/42\">run "
          u"42</a>.\n"
          u"הריצה הסתיימה: שלושה מתוך ארבעה שלבים עברו, ראו את ה-log ב-https://a.example/log.\n"
          u"שלום world, זה טקסט עם <i>הטיה</i> ו-<code>code()</code> באמצע.\n"
          u"\n"
          u"| שלב | מצב | קישור |\n"
          u"|---|:---:|---|\n"
          u"| build | **ok** | [log](https://a.example/1) |\n"
          u"| בדיקות | נכשל | [יומן](https://a.example/2) |\n"
          u"| deploy step with a long name that wraps | <s>skipped</s> | - |\n"
          u"\n"
          u"Next: fix the failing test in `net/api.cpp` and <a href=\"javascript:x\">not a link</a>."_s;
    // The narrower width makes the paragraphs and the long table cell wrap, so both shapes can be
    // looked at.
    for (const int width : {560, 300}) {
        QWidget page;
        page.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&page);
        // The page's layout makes the page its parent, so the widget is deleted with the page at
        // the end of each pass.
        layout->addWidget(new DirectedText(raw));
        // Asks the layout and not the text, so that the margins around it are counted in the
        // height.
        page.resize(width, layout->totalHeightForWidth(width));
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        shots.save(page, QString::number(width));
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, DirectedTextLook, testing::ValuesIn(everyLook()), shotName);

} // namespace
