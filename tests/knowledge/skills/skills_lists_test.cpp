/*
 * Checks the card sections that SkillsLists builds from a SkillsOverview: which rows appear, what
 * they say in English, Hebrew and Russian, when a note is added, how a theme is coloured and what
 * a press reports. Table rows carry their builder as a function, so one test body drives several
 * sections and reads the result back from the card's child widgets. A builder returns a raw
 * pointer, which a test takes into a unique_ptr or, on the screenshot page, hands to a layout.
 * Language and layout direction are shared by the whole process, so the common fixture puts them
 * back after each test.
 */
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/bidi.h"
#include "core/lang.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/whole_button.h"
#include "knowledge/skills/skills_lists.h"
#include "support/printers.h"
#include "support/shots.h"
#include "support/shown_texts.h"

using namespace Qt::StringLiterals;

namespace skills_lists_test {

namespace {

// Base of the suites below, parameterised ones included, so they all get the same reset. A derived
// suite that overrides TearDown has to call this one as well.
class SkillsListsTest : public testing::Test
{
protected:
    // Runs even when a failed ASSERT has left the test body early, so a Hebrew or Russian case
    // cannot leak its language into the next test.
    void TearDown() override
    {
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

// Sets just the fields these tests look at; the others keep the defaults of SkillRow.
SkillRow skillRow(const QString &id, const QString &title, qint64 reuse = 0)
{
    SkillRow row;
    row.id = id;
    row.title = title;
    row.reuse = reuse;
    return row;
}

// An overview whose four closing lists and `top_used` each hold `n` numbered rows.
SkillsOverview numbered(int n)
{
    // Each row carries its index, 0 to n - 1, in its text, so a list cut after 24 rows must end
    // with the one holding 23. With n = 0 all the lists stay empty, which is the input for the
    // absent sections.
    SkillsOverview overview;
    for (int k = 0; k < n; ++k) {
        const QString tag = QString::number(k);
        // The counter grows with the index, here and in the keywords, so a section that sorted by
        // count would put the last row first and fail the order check.
        overview.topUsed.append(skillRow(u"s"_s + tag, u"skill "_s + tag, k));
        overview.keywords.append({u"theme"_s + tag, k});
        SkillsOverview::Build build;
        build.at = u"build "_s + tag;
        overview.wikiLog.append(build);
        SkillsOverview::Proposal proposal;
        proposal.at = tag;
        proposal.skill = u"proposal "_s + tag;
        overview.impact.append(proposal);
        SkillsOverview::Pending pending;
        pending.id = u"p"_s + tag;
        pending.title = u"pending "_s + tag;
        overview.pendingRows.append(pending);
    }
    return overview;
}

// ---- which rows a section shows

struct LimitCase
{
    const char *name;
    // The caller owns the returned card; null means the section has no rows and is left out.
    std::function<Card *(const SkillsOverview &)> build;
    int rows; // in the overview
    int shown; // -1: the section is absent
    // The texts a section shows for its rows, in order.
    std::function<QStringList(const Card &)> texts;
};

// Gives one text per row only while notes and summaries are empty, as they are in numbered(): a
// filled one adds a second ClampedText to its row. findChildren searches recursively, so texts
// nested inside row widgets are found too.
QStringList clampedTexts(const Card &card)
{
    QStringList found;
    for (const ClampedText *text : card.findChildren<ClampedText *>())
        found.append(text->text());
    return found;
}

// Themes are drawn as pills and not as clamped text, so their cases need this reader.
QStringList pillTexts(const Card &card)
{
    return shownPills(&card);
}

// Brings mostUsed, which also wants a press handler, to the one-argument form that the case tables
// store. The handler does nothing but is callable.
Card *mostUsedIgnoringPresses(const SkillsOverview &overview)
{
    return SkillsLists::mostUsed(overview, [](const QString &) {});
}

class SkillsListsLimit : public SkillsListsTest, public testing::WithParamInterface<LimitCase>
{
};

// Builds the section from numbered rows and compares both ends of what it shows. For twelve builds
// with a limit of eight, it expects eight texts, the first equal to the text of row 0 and the last
// containing 7.
TEST_P(SkillsListsLimit, ShowsTheFirstRowsInServerOrderOrIsAbsent)
{
    const LimitCase &row = GetParam();
    std::unique_ptr<Card> card(row.build(numbered(row.rows)));
    if (row.shown < 0) {
        EXPECT_EQ(card, nullptr); // no title, no placeholder, no gap
        return;
    }
    ASSERT_NE(card, nullptr);
    const QStringList texts = row.texts(*card);
    // Must stop the test on a mismatch, because first() and last() below need a list that is not
    // empty.
    ASSERT_EQ(texts.size(), row.shown);
    // The server's order, cut at the limit.
    const QStringList first = row.texts(*std::unique_ptr<Card>(row.build(numbered(1))));
    // The one-row card is a temporary that is gone by now; just the strings copied from it remain.
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(texts.first(), first.first());
    // Looks for the index inside the text, not for equality, since a section may add to it: the
    // pill of theme 23 also shows its count.
    EXPECT_TRUE(texts.last().contains(QString::number(row.shown - 1))) << texts.last().toStdString();
}

// Inputs for the cut exceed the limit, by as little as one row for the waiting section, so an
// off-by-one limit shows up. The lambda turns the name of a case into its test name, so names must
// be unique within the suite and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, SkillsListsLimit,
    testing::Values(LimitCase {"themesThirtyShowTwentyFour", SkillsLists::themes, 30, 24, pillTexts},
        LimitCase {"themesNoneIsAbsent", SkillsLists::themes, 0, -1, pillTexts},
        LimitCase {"buildsTwelveShowEight", SkillsLists::builds, 12, 8, clampedTexts},
        LimitCase {"buildsNoneIsAbsent", SkillsLists::builds, 0, -1, clampedTexts},
        LimitCase {"proposalsFifteenShowTen", SkillsLists::proposals, 15, 10, clampedTexts},
        LimitCase {"proposalsNoneIsAbsent", SkillsLists::proposals, 0, -1, clampedTexts},
        LimitCase {"waitingNineShowEight", SkillsLists::waiting, 9, 8, clampedTexts},
        LimitCase {"waitingNoneIsAbsent", SkillsLists::waiting, 0, -1, clampedTexts},
        LimitCase {"mostUsedFifteenShowTen", mostUsedIgnoringPresses, 15, 10, clampedTexts},
        LimitCase {"mostUsedNoneIsAbsent", mostUsedIgnoringPresses, 0, -1, clampedTexts},
        LimitCase {"fewerThanTheLimitAllShow", SkillsLists::builds, 3, 3, clampedTexts}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- what the rows say, in each language

struct TextCase
{
    const char *name;
    L::Language language;
    std::function<Card *(const SkillsOverview &)> build;
    SkillsOverview overview;
    QString title;
    QString shown; // a label, clamped text or pill the section must show
};

SkillsOverview oneTheme(const QString &word, qint64 count)
{
    SkillsOverview overview;
    overview.keywords.append({word, count});
    return overview;
}

// The counts line is matched whole, as in "12 patterns · 3 passed · 7 pages", so the 99 put into
// established would break the match if it were printed or mixed up with another counter. The
// number shown as passed comes from mintable.
SkillsOverview oneBuild(const QString &at, qint64 patterns, qint64 mintable, qint64 pages)
{
    SkillsOverview overview;
    SkillsOverview::Build build;
    build.at = at;
    build.patterns = patterns;
    build.mintable = mintable;
    build.pagesWritten = pages;
    build.established = 99; // not shown
    overview.wikiLog.append(build);
    return overview;
}

// Leaves the summary empty, so the row has a title and a number of days but no note;
// pendingSummary() adds one.
SkillsOverview onePending(qint64 days)
{
    SkillsOverview overview;
    SkillsOverview::Pending pending;
    pending.id = u"p1"_s;
    pending.title = u"Retry the flaky upload"_s;
    pending.days = days;
    overview.pendingRows.append(pending);
    return overview;
}

// Leaves the note empty; proposalNote() fills it in.
SkillsOverview oneProposal(const QString &outcome)
{
    SkillsOverview overview;
    SkillsOverview::Proposal proposal;
    proposal.skill = u"deploy-check"_s;
    proposal.outcome = outcome;
    proposal.score = u"0.8"_s;
    overview.impact.append(proposal);
    return overview;
}

class SkillsListsText : public SkillsListsTest, public testing::WithParamInterface<TextCase>
{
};

TEST_P(SkillsListsText, SaysItInTheInterfaceLanguage)
{
    const TextCase &row = GetParam();
    // Set before the builder runs, so that texts picked while the card is being built are already
    // in this language.
    L::setCurrent(row.language);
    std::unique_ptr<Card> card(row.build(row.overview));
    ASSERT_NE(card, nullptr);
    // Pills are gathered apart from the other texts, and a case may expect either kind. contains()
    // on the joined list compares whole entries, so a row reading "21 days" does not satisfy an
    // expected "1 day".
    const QStringList texts = shownTexts(card.get()) + shownPills(card.get());
    EXPECT_TRUE(texts.contains(row.title)) << texts.join(u" | "_s).toStdString();
    EXPECT_TRUE(texts.contains(row.shown)) << texts.join(u" | "_s).toStdString();
}

// The cases fix which words inflect and which values pass through unchanged. Russian build counts
// keep one form even for 1, while days follow the number, so 21 takes the singular "день". A build
// time is not parsed, so an impossible "25:99" appears as sent, inside bidi isolation. A known
// outcome is translated; an unknown one such as "half_kept" just has its underscore turned into a
// space.
INSTANTIATE_TEST_SUITE_P(Rows, SkillsListsText,
    testing::Values(TextCase {"themeWordThenCount", L::Language::En, SkillsLists::themes,
                        oneTheme(u"deploy"_s, 12), u"What it learned about"_s, u"deploy 12"_s},
        TextCase {"themeMissingCountIsZero", L::Language::He, SkillsLists::themes, oneTheme(u"פריסה"_s, 0),
            u"על מה הוא למד"_s, u"פריסה 0"_s},
        TextCase {"buildEnglish", L::Language::En, SkillsLists::builds,
            oneBuild(u"2026-03-01 04:00"_s, 12, 3, 7), u"Wiki builds"_s,
            u"12 patterns · 3 passed · 7 pages"_s},
        TextCase {"buildHebrew", L::Language::He, SkillsLists::builds, oneBuild(u"x"_s, 12, 3, 7),
            u"בניות הוויקי"_s, u"12 דפוסים · 3 עברו · 7 דפים"_s},
        TextCase {"buildRussianNoPluralForms", L::Language::Ru, SkillsLists::builds,
            oneBuild(u"x"_s, 1, 1, 1), u"Сборки вики"_s, u"1 шаблонов · 1 прошли · 1 страниц"_s},
        TextCase {"buildTimeShownAsSent", L::Language::En, SkillsLists::builds,
            oneBuild(u"yesterday-ish, 25:99"_s, 0, 0, 0), u"Wiki builds"_s,
            Bidi::isolated(u"yesterday-ish, 25:99"_s)},
        TextCase {"oneDayIsSingular", L::Language::En, SkillsLists::waiting, onePending(1),
            u"Waiting on evidence"_s, u"1 day"_s},
        TextCase {"waitingSubtitle", L::Language::En, SkillsLists::waiting, onePending(1),
            u"Waiting on evidence"_s, u"Seen, but not yet often enough to become a skill."_s},
        TextCase {"daysHebrew", L::Language::He, SkillsLists::waiting, onePending(4), u"ממתינים לראיות"_s,
            u"4 ימים"_s},
        TextCase {"daysRussian", L::Language::Ru, SkillsLists::waiting, onePending(21),
            u"Ждут подтверждения"_s, u"21 день"_s},
        TextCase {"negativeDaysAsSent", L::Language::En, SkillsLists::waiting, onePending(-3),
            u"Waiting on evidence"_s, u"-3 days"_s},
        TextCase {"knownOutcomeTranslated", L::Language::He, SkillsLists::proposals,
            oneProposal(u"accepted"_s), u"הצעות שנוקדו"_s, u"התקבל"_s},
        TextCase {"unknownOutcomeAsTheWord", L::Language::Ru, SkillsLists::proposals,
            oneProposal(u"half_kept"_s), u"Оценённые предложения"_s, u"half kept"_s},
        TextCase {"mostUsedPullsAsPill", L::Language::En, mostUsedIgnoringPresses,
            [] {
                // Built in a lambda called on the spot, because the table needs an expression
                // here. The expected pill, "1234567", also fixes that large counters get no digit
                // grouping.
                SkillsOverview overview;
                overview.topUsed.append(skillRow(u"a"_s, u"Ship the build"_s, 1234567));
                return overview;
            }(),
            u"Most retrieved"_s, u"1234567"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the note under a row

struct NoteCase
{
    const char *name;
    std::function<Card *(const SkillsOverview &)> build;
    SkillsOverview overview;
    int texts; // clamped texts in the card: the row's name, and its note when there is one
};

// first() needs a non-empty list, which oneProposal() guarantees by adding one proposal.
SkillsOverview proposalNote(const QString &note)
{
    SkillsOverview overview = oneProposal(u"ok"_s);
    overview.impact.first().note = note;
    return overview;
}

SkillsOverview pendingSummary(const QString &summary)
{
    SkillsOverview overview = onePending(2);
    overview.pendingRows.first().summary = summary;
    return overview;
}

class SkillsListsNote : public SkillsListsTest, public testing::WithParamInterface<NoteCase>
{
};

// Counts widgets instead of reading texts: findChildren also returns hidden or empty ones, so an
// empty note must create no ClampedText at all, or the count would be 2 instead of 1.
TEST_P(SkillsListsNote, ShownOnlyWhenThereIsOne)
{
    const NoteCase &row = GetParam();
    std::unique_ptr<Card> card(row.build(row.overview));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->findChildren<ClampedText *>().size(), row.texts);
}

INSTANTIATE_TEST_SUITE_P(Rows, SkillsListsNote,
    testing::Values(NoteCase {"proposalWithoutNote", SkillsLists::proposals, proposalNote({}), 1},
        NoteCase {"proposalWithNote", SkillsLists::proposals, proposalNote(u"kept after review"_s), 2},
        NoteCase {"pendingWithoutSummary", SkillsLists::waiting, pendingSummary({}), 1},
        NoteCase {"pendingWithSummary", SkillsLists::waiting, pendingSummary(u"seen twice"_s), 2}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- colours and presses

// The widget's own painting, without the window's ground a top-level widget would get.
QImage picture(QWidget &widget)
{
    // A widget that was never shown has no meaningful size yet. Taking the size hint gives two
    // pills with equal text the same dimensions, which a comparison of images requires.
    widget.resize(widget.sizeHint());
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; without the fill, places the widget does not paint
    // would differ at random between two pictures.
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Fixes the boundary on both sides: a count of 4 gets accent2, 3 still gets accent, and a negative
// count is treated like a small one.
TEST_F(SkillsListsTest, ThemeTakesTheSecondAccentFromFourOn)
{
    struct Row
    {
        qint64 count;
        // A pointer to member names the field without reading it; the Tone itself is taken from
        // the current skin inside the loop.
        Tone Skin::*tone;
    };
    for (const Row &row : {Row {4, &Skin::accent2}, Row {3, &Skin::accent}, Row {-2, &Skin::accent}}) {
        std::unique_ptr<Card> card(SkillsLists::themes(oneTheme(u"deploy"_s, row.count)));
        ASSERT_NE(card, nullptr);
        auto *shown = card->findChild<Pill *>();
        ASSERT_NE(shown, nullptr);
        // The same text drawn in the expected tone gives the same picture.
        Pill expected(shown->text(), Skins::current().*row.tone);
        // The same text in the opposite accent. It has to look different, otherwise the equality
        // check would also pass for blank pictures or for two accents that look alike.
        Pill other(
            shown->text(), row.tone == &Skin::accent ? Skins::current().accent2 : Skins::current().accent);
        EXPECT_EQ(picture(*shown), picture(expected)) << row.count;
        EXPECT_NE(picture(*shown), picture(other)) << row.count;
    }
}

// Clicks each row in turn and compares the ids handed to the callback. Two rows share the id "b",
// so the expected result is a, b, b: rows are neither merged nor dropped by id.
TEST_F(SkillsListsTest, PressingAMostUsedRowOpensThatRow)
{
    SkillsOverview overview;
    overview.topUsed = {skillRow(u"a"_s, u"Alpha"_s, 9), skillRow(u"b"_s, u"Beta"_s, 5),
        skillRow(u"b"_s, u"Beta again"_s, 4)};
    // Declared before the card, so it outlives the card whose callback holds a reference to it.
    QStringList opened;
    std::unique_ptr<Card> card(
        SkillsLists::mostUsed(overview, [&](const QString &id) { opened.append(id); }));
    ASSERT_NE(card, nullptr);
    // The rows need real geometry before their centres can be clicked, so the card is sized, shown
    // and waited for first.
    card->resize(360, card->sizeHint().height());
    card->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(card.get()));
    const QList<WholeButton *> rows = card->findChildren<WholeButton *>();
    ASSERT_EQ(rows.size(), 3); // a repeated id is a row of its own
    for (WholeButton *row : rows)
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
    EXPECT_EQ(opened, (QStringList {u"a"_s, u"b"_s, u"b"_s}));
}

// Labels of 500 characters and counters out of range: every section keeps its rows to one line
// (two for notes) instead of growing down the page.
TEST_F(SkillsListsTest, LongLabelsStayOnTheirLines)
{
    // Five characters repeated 100 times. The spaces allow wrapping, so without a limit the text
    // would run over many lines.
    const QString longText = QString(u"word "_s).repeated(100);
    SkillsOverview overview;
    overview.topUsed.append(skillRow(u"a"_s, longText, -5));
    overview.keywords.append({longText, -1});
    SkillsOverview::Build build;
    build.at = longText;
    build.patterns = -7;
    overview.wikiLog.append(build);
    SkillsOverview::Proposal proposal;
    proposal.skill = longText;
    proposal.note = longText;
    proposal.outcome = longText;
    overview.impact.append(proposal);
    SkillsOverview::Pending pending;
    pending.id = u"p"_s;
    pending.title = longText;
    pending.summary = longText;
    pending.days = -1;
    overview.pendingRows.append(pending);

    // Holds functions, not cards, so each card is built, measured and destroyed within its own
    // turn of the loop.
    const std::vector<std::function<Card *()>> sections {[&] { return mostUsedIgnoringPresses(overview); },
        [&] { return SkillsLists::themes(overview); }, [&] { return SkillsLists::builds(overview); },
        [&] { return SkillsLists::proposals(overview); }, [&] { return SkillsLists::waiting(overview); }};
    for (const auto &make : sections) {
        std::unique_ptr<Card> card(make());
        ASSERT_NE(card, nullptr);
        // heightForWidth() returns -1 when the layout's height does not depend on its width; the
        // size hint is used then.
        const int height = card->heightForWidth(360);
        card->resize(360, height > 0 ? height : card->sizeHint().height());
        card->show();
        // Lets pending layout and resize events run, so that the heights and widths measured below
        // are settled.
        QCoreApplication::processEvents();
        EXPECT_LT(card->height(), 260) << card->findChild<QLabel *>()->text().toStdString();
        // The loop does not tell names from notes, so two lines is the limit checked for both.
        for (const ClampedText *text : card->findChildren<ClampedText *>())
            EXPECT_LE(text->shownLines(text->width()).size(), 2);
    }
}

// ---- screenshots

class SkillsListsShots : public SkillsListsTest, public testing::WithParamInterface<ShotCase>
{
};

// Content picked to show the variants side by side: Hebrew among English titles, theme counts on
// both sides of four so that both accents appear, and one proposal with a note next to one
// without.
SkillsOverview sample()
{
    SkillsOverview overview;
    overview.topUsed = {skillRow(u"s1"_s, u"Check the deploy before merging"_s, 48),
        skillRow(u"s2"_s, u"סיכום שבועי ללקוח"_s, 31), skillRow(u"s3"_s, u"Rotate the staging keys"_s, 7)};
    const QList<std::pair<QString, qint64>> words {{u"deploy"_s, 12}, {u"invoices"_s, 7}, {u"staging"_s, 4},
        {u"פריסה"_s, 3}, {u"keys"_s, 2}, {u"reports"_s, 9}, {u"calendar"_s, 1}, {u"onboarding"_s, 5}};
    for (const auto &[word, count] : words)
        overview.keywords.append({word, count});
    // oneBuild() returns a whole overview; its one-row wikiLog is appended as a list, which adds
    // that single row.
    overview.wikiLog.append(oneBuild(u"2026-12-17 03:00"_s, 10, 4, 6).wikiLog);
    overview.wikiLog.append(oneBuild(u"2026-12-10 03:00"_s, 9, 3, 2).wikiLog);
    SkillsOverview::Proposal first;
    first.skill = u"Check the deploy before merging"_s;
    first.outcome = u"accepted"_s;
    first.note = u"Two runs went smoother with it."_s;
    SkillsOverview::Proposal second;
    second.skill = u"Rotate the staging keys"_s;
    second.outcome = u"rejected"_s;
    overview.impact = {first, second};
    SkillsOverview::Pending pending;
    pending.id = u"p1"_s;
    pending.title = u"Ask for the invoice number first"_s;
    pending.summary = u"Seen in three chats this week."_s;
    pending.days = 3;
    overview.pendingRows = {pending};
    return overview;
}

// Stacks the five sections on one page and saves a picture of it for each look.
TEST_P(SkillsListsShots, TheClosingSections)
{
    // A variable that is set but empty counts as not set, so the test is skipped in that case too.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"skills-lists"_s);
    const SkillsOverview overview = sample();
    QWidget page;
    // Together with the palette below, this paints the skin's shell colour behind the cards
    // instead of the default window colour.
    page.setAutoFillBackground(true);
    QPalette ground = page.palette();
    ground.setColor(QPalette::Window, Skins::current().shell.resolve());
    page.setPalette(ground);
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(12);
    // The layout reparents each card to the page, which deletes them when it goes out of scope.
    // All five lists in sample() have rows, so each builder has a card to return.
    column->addWidget(mostUsedIgnoringPresses(overview));
    column->addWidget(SkillsLists::themes(overview));
    column->addWidget(SkillsLists::builds(overview));
    column->addWidget(SkillsLists::proposals(overview));
    column->addWidget(SkillsLists::waiting(overview));
    // Takes up what is left of the 1000 pixels, so the cards are not stretched to fill the page.
    column->addStretch(1);
    page.resize(420, 1000);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    shots.save(page, u"sections"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, SkillsListsShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace skills_lists_test
