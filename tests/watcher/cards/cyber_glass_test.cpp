/*
 * Checks the glass card and the texts placed in it, from plain numbers to drawn pixels: the look
 * while scrolling, repaints on a new tone, the direction and edge of authored text, and the rows a
 * finished action leaves. The application's layout direction is shared state that a label reads as
 * it is built, so tests set it around the constructor and put left-to-right back at once. The last
 * suite loads the watcher feed in a signed-in session and saves these widgets as pictures.
 */
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

#include "core/lang.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "net/feed.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "watcher/actions/cyber_actions.h"
#include "watcher/cards/cyber_glass.h"
#include "watcher/records/cyber_records.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace cyber_glass_test {

namespace {

struct LookRow
{
    const char *name;
    // Share of the card still in view. A value below 0 is allowed and must look the same as 0.
    double visible;
    CyberGlass::ScrollLook look;
};
class GlassScroll : public testing::TestWithParam<LookRow>
{
};
TEST_P(GlassScroll, FadesAndShrinksAsTheCardLeaves)
{
    const CyberGlass::ScrollLook look = CyberGlass::scrollLook(GetParam().visible);
    EXPECT_NEAR(look.opacity, GetParam().look.opacity, 1e-9);
    EXPECT_NEAR(look.scale, GetParam().look.scale, 1e-9);
}
// Nothing changes until less than 0.35 of the card is in view. From there both values fall evenly:
// 0.175 is halfway, so the opacity is halfway from 1 to 0.4, at 0.7, and the scale halfway from 1
// to 0.94, at 0.97.
INSTANTIATE_TEST_SUITE_P(Rows, GlassScroll,
    testing::Values(LookRow {"Whole", 1, {1, 1}}, LookRow {"AtTheThreshold", 0.35, {1, 1}},
        LookRow {"HalfGone", 0.175, {0.7, 0.97}}, LookRow {"Gone", 0, {0.4, 0.94}},
        LookRow {"BeyondGone", -1, {0.4, 0.94}}),
    [](const testing::TestParamInfo<LookRow> &row) { return std::string(row.param.name); });

TEST(CyberAuthoredText, FollowsItsOwnScriptAndStaysPlain)
{
    // Built under a right-to-left interface, so an English label that merely took over the
    // interface's direction would fail.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const CyberAuthored english(u"Done: freed <b>2.3 GB</b> at http://example.com"_s);
    const CyberAuthored mixed(u"Done with one word שלום"_s);
    QApplication::setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(english.layoutDirection(), Qt::LeftToRight);
    // The text opens with Latin letters, so going by the first letter would give left-to-right. A
    // single Hebrew word is enough to turn the whole label.
    EXPECT_EQ(mixed.layoutDirection(), Qt::RightToLeft);
    // Tags and addresses in authored text are shown as typed. As rich text, the b tags would
    // vanish from view and turn into bold.
    EXPECT_EQ(english.textFormat(), Qt::PlainText);
    EXPECT_FALSE(english.openExternalLinks());
    EXPECT_TRUE(english.wordWrap());
    EXPECT_EQ(english.text(), u"Done: freed <b>2.3 GB</b> at http://example.com"_s);
}

// Cards set their tone at every record they take; only a new tone paints the card again.
class PaintCount : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Counts paint events on their way to the card; returning false lets the card handle them
        // as usual.
        paints += event->type() == QEvent::Paint;
        return false;
    }
};
TEST(CyberGlassTone, TheSameToneRepaintsNothing)
{
    CyberGlass glass(Ink::green());
    glass.resize(300, 120);
    glass.show();
    // Lets the paints caused by show() pass before the counter is installed, so that it sees only
    // those that follow setTone().
    QCoreApplication::processEvents();
    PaintCount count;
    glass.installEventFilter(&count);
    glass.setTone(Ink::green());
    QCoreApplication::processEvents();
    EXPECT_EQ(count.paints, 0);
    glass.setTone(Ink::pink());
    QCoreApplication::processEvents();
    EXPECT_GT(count.paints, 0);
}

// Where the ink of a short authored line lands in a wide label: its words keep their own
// direction, the line keeps to the interface's leading edge.
struct EdgeRow
{
    const char *name;
    Qt::LayoutDirection interface;
    QString text;
    // The direction of the words themselves, which may differ from the interface's.
    Qt::LayoutDirection reading;
    // Whether the ink must lie wholly in the right half of the label, or else wholly in the left.
    bool atRight;
};
class AuthoredEdge : public testing::TestWithParam<EdgeRow>
{
};
TEST_P(AuthoredEdge, KeepsToTheInterfacesLeadingEdge)
{
    const EdgeRow &row = GetParam();
    QApplication::setLayoutDirection(row.interface);
    CyberAuthored line(row.text);
    QApplication::setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(line.layoutDirection(), row.reading);
    // Black words on a filled white ground let the scan below find ink by darkness alone, whatever
    // colours the skin has.
    QPalette palette = line.palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    line.setPalette(palette);
    line.setAutoFillBackground(true);
    line.resize(600, line.heightForWidth(600));
    const QImage image = line.grab().toImage();
    // The bounds start crossed, so a picture without ink leaves right at -1, and the assertion
    // after the loops catches it.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Pixels darker than mid-grey count as ink, which leaves out the faint rims of
            // smoothed letters.
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_GE(right, 0) << "nothing was drawn";
    // Checks the ink's nearer end against the middle, so the whole line has to fit in one half; a
    // sample text longer than that would fail. Measuring in image pixels keeps the limit right on
    // a high-density screen.
    if (row.atRight)
        EXPECT_GT(left, image.width() / 2) << "ink from " << left << " to " << right;
    else
        EXPECT_LT(right, image.width() / 2) << "ink from " << left << " to " << right;
}
// Each script is tried on both kinds of page. The side follows the interface and the reading
// direction follows the text, so neither can stand in for the other.
INSTANTIATE_TEST_SUITE_P(Rows, AuthoredEdge,
    testing::Values(
        EdgeRow {"EnglishOnAHebrewPage", Qt::RightToLeft, u"All services answer."_s, Qt::LeftToRight, true},
        EdgeRow {"HebrewOnAHebrewPage", Qt::RightToLeft, u"הכול תקין."_s, Qt::RightToLeft, true},
        EdgeRow {
            "EnglishOnAnEnglishPage", Qt::LeftToRight, u"All services answer."_s, Qt::LeftToRight, false},
        EdgeRow {"HebrewOnAnEnglishPage", Qt::LeftToRight, u"הכול תקין."_s, Qt::RightToLeft, false}),
    [](const testing::TestParamInfo<EdgeRow> &row) { return std::string(row.param.name); });

CyberActionRun runOf(const char *json)
{
    return CyberActionRun::decode(Json::parse(QByteArray(json)));
}

// Finds the texts by object name at any depth. It asks whether a widget exists, not whether it is
// visible, so a row with nothing to show must not be built at all, and an empty list means just
// that.
QStringList shownTexts(const CyberActionLine &line, const QString &name)
{
    QStringList texts;
    for (const ClampedText *text : line.findChildren<ClampedText *>(name))
        texts.append(text->text());
    return texts;
}

TEST(CyberActionLineRows, LeavesOutWhatHasNothingToShow)
{
    // The result's only line, "note: other", gives no row of its own, so the header stands alone.
    const CyberActionLine headerOnly(runOf(R"({"results":[{"lines":["note: other"]}]})"));
    EXPECT_EQ(headerOnly.objectName(), u"cyber.lastaction"_s);
    EXPECT_EQ(shownTexts(headerOnly, u"cyber.lastaction.header"_s).size(), 1);
    EXPECT_TRUE(shownTexts(headerOnly, u"cyber.lastaction.line"_s).isEmpty());
    EXPECT_TRUE(shownTexts(headerOnly, u"cyber.lastaction.nothing"_s).isEmpty());
    EXPECT_TRUE(shownTexts(headerOnly, u"cyber.lastaction.freed"_s).isEmpty());

    // The answer "unclear" is a keyword: it is replaced by fixed words and keeps the "nothing to
    // do" row away.
    const CyberActionLine unclear(runOf(R"({"answer":"unclear"})"));
    EXPECT_EQ(shownTexts(unclear, u"cyber.lastaction.unclear"_s), QStringList {CyberActionWords::unclear()});
    EXPECT_TRUE(shownTexts(unclear, u"cyber.lastaction.nothing"_s).isEmpty());

    // Zero megabytes freed counts as nothing done, even though the free space is known.
    const CyberActionLine nothing(runOf(R"({"freed_mb":0,"free_gb":3})"));
    EXPECT_EQ(
        shownTexts(nothing, u"cyber.lastaction.nothing"_s), QStringList {CyberActionWords::nothingToDo()});
    EXPECT_TRUE(shownTexts(nothing, u"cyber.lastaction.freed"_s).isEmpty());

    const CyberActionLine answered(
        runOf(R"({"answer":"All done <i>here</i>","freed_mb":2048,"free_gb":0.5})"));
    // The answer is a CyberAuthored and not a ClampedText, so shownTexts() wouldn't find it. Its
    // tags must come through unchanged.
    const QList<CyberAuthored *> answers
        = answered.findChildren<CyberAuthored *>(u"cyber.lastaction.answer"_s);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.at(0)->text(), u"All done <i>here</i>"_s);
    EXPECT_EQ(shownTexts(answered, u"cyber.lastaction.freed"_s).size(), 1);
}

// SignedInTest already brings the GoogleTest base class, so only the parameter interface is added;
// TestWithParam would bring a second base.
class CyberGlassShots : public SignedInTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(CyberGlassShots, StudioMacLastAction)
{
    // True for an unset variable as well as an empty one, so an ordinary run skips before it loads
    // the feed.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"watcher"_s, dataFolder() + u"/shots"_s);
    Feed<CyberFeed> feed(u"webapi/cyber-watcher"_s);
    run(feed.load());
    ASSERT_NE(feed.value(), nullptr);
    // Refers into the feed's value, so the feed has to outlive the page built from it. The code
    // below also needs this machine to have a last action and a last check with at least two
    // findings.
    const CyberMachine &mac = feed.value()->machines.at(0);
    ASSERT_EQ(mac.deviceId, u"mac-studio"_s);

    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Skins::current().shell.resolve());
    page.setPalette(palette);
    // With margins of 16 on both sides, this leaves 408 points for the card.
    page.setFixedWidth(440);
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(16, 16, 16, 16);

    // The page is on the stack and owns the card, which owns its labels, so they all go when the
    // page does.
    auto *glass = new CyberGlass(Skins::current().accent, &page);
    auto *title = new QLabel(mac.label, glass);
    title->setTextFormat(Qt::PlainText);
    glass->content()->addWidget(title);
    auto *authored = new CyberAuthored(mac.lastAction->answer, glass);
    glass->content()->addWidget(authored);
    auto *hebrew = new CyberAuthored(mac.lastCheck->findings.at(1).title + u" — 91% used"_s, glass);
    glass->content()->addWidget(hebrew);
    glass->content()->addWidget(new CyberActionLine(*mac.lastAction, glass));
    column->addWidget(glass);

    // The same action once more, directly on the page, so the picture shows the line both inside
    // and outside a card.
    auto *alone = new CyberActionLine(*mac.lastAction, &page);
    column->addWidget(alone);
    // Takes up any spare height, so the card and the line aren't stretched to fill the page.
    column->addStretch();
    page.show();
    shots.save(page, u"glass"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, CyberGlassShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace cyber_glass_test
