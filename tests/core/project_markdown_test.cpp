/*
 * Runs Markdown text through ProjectMarkdown::parse and ProjectMarkdown::inlineText and compares
 * the result with values written out by hand. Block rows compare a whole QList of blocks, so kind,
 * order, text and task ordinals are checked in one step. Inline rows first pass through written(),
 * which flattens styled runs into a string that shows where each run ends. After the rows come
 * large or broken pages that must parse within a limit of thread time, and then the demo page,
 * whose blocks and tasks are counted. Expected tasks carry the ordinal counted from the top of the
 * page, so adding a task to a row's text shifts the ordinals after it.
 */
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

#include "core/project_markdown.h"
#include "standin/work/project_app_demo.h"
#include "styled_checks.h"
#include "support/thread_clock.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;
using ProjectMarkdown::Block;
using ProjectMarkdown::Item;

namespace ProjectMarkdown {

// GoogleTest finds a printer through the namespace of the printed type, so this one sits beside
// Block and not in the unnamed namespace below. Without it a failed comparison of blocks would
// have no readable kinds or texts.
void PrintTo(const Block &block, std::ostream *out)
{
    // Indexed by the number of the kind, so the names must stand in the order of the enumerators.
    // A kind put in the middle shifts the names after it, and one added at the end without a name
    // here reads past the array.
    static const char *const kinds[]
        = {"heading", "paragraph", "list", "tasks", "quote", "code", "table", "rule"};
    *out << kinds[int(block.kind)] << '(';
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a kind is added.
    switch (block.kind) {
    case Block::Kind::Heading:
        *out << block.level << ", \"" << block.text.toStdString() << '"';
        break;
    case Block::Kind::Paragraph:
    case Block::Kind::Quote:
    case Block::Kind::Code:
        *out << '"' << block.text.toStdString() << '"';
        break;
    // The flag belongs to the whole list and the depth to each item. The list of "- a\n  more\n  -
    // b\n- c" prints as list(bullets, 0:"a more", 1:"b", 0:"c").
    case Block::Kind::List:
        *out << (block.ordered ? "ordered" : "bullets");
        for (const Item &item : block.items)
            *out << ", " << item.depth << ":\"" << item.text.toStdString() << '"';
        break;
    // Tasks print with their ordinal and box, as in tasks(0:[ ]"a" 1:[x]"b" ), so a count that
    // restarts or skips shows at once. Each task ends with a blank, the last one too.
    case Block::Kind::Tasks:
        for (const ProjectTask &task : block.tasks)
            *out << task.ordinal << (task.marked ? ":[x]\"" : ":[ ]\"") << task.title.toStdString() << "\" ";
        break;
    // Cells are joined with a bar and each row has its own quotes, which makes the cell count
    // visible: "1|2" is a row of two cells, "3" a row of one, and "" a row whose single cell is
    // empty.
    case Block::Kind::Table:
        *out << '"' << block.head.join(u'|').toStdString() << '"';
        for (const QStringList &row : block.rows)
            *out << ", \"" << row.join(u'|').toStdString() << '"';
        break;
    // A rule has no content to show and prints as rule().
    case Block::Kind::Rule:
        break;
    }
    *out << ')';
}

} // namespace ProjectMarkdown

namespace {

// Fills in the three values that most often matter to a row and leaves the detail, the video and
// the image as a new ProjectTask has them. A row that expects one of those sets it on the returned
// value.
ProjectTask task(int ordinal, const QString &title, bool marked = false)
{
    ProjectTask out;
    out.ordinal = ordinal;
    out.title = title;
    out.marked = marked;
    return out;
}

// Items are written as depth, then text. The false is the ordered flag, which the block holds once
// for all its items, so a list of mixed markers still has a single flag.
Block bullets(QList<Item> items)
{
    return Block::list(std::move(items), false);
}

Block numbered(QList<Item> items)
{
    return Block::list(std::move(items), true);
}

// One row of a block table, used by both Parse and Lines. Rows are filled by position, so the
// order of the fields is part of every row.
struct ParseCase
{
    // Becomes the last part of the test's name through the lambda at the end of each table.
    // GoogleTest accepts only letters, digits and underscores there, and a name may occur once per
    // table.
    const char *name;
    QString text;
    // The complete result in page order; an empty list says that the text yields no block at all.
    QList<Block> blocks;
};

using rows::PrintTo; // a failing row prints as its name

// Carries no set-up of its own; it exists so that its rows run under a suite name of their own and
// can be filtered apart from those of Lines.
class Parse : public testing::TestWithParam<ParseCase>
{
};

TEST_P(Parse, GivesTheBlocksOfTheDialect)
{
    // Compares the lists as a whole, so a missing, extra or misplaced block fails the row just as
    // a wrong text does.
    EXPECT_EQ(ProjectMarkdown::parse(GetParam().text), GetParam().blocks);
}

// A heading's level is its number of marks plus one, up to four marks: "# A" gives 2, "#### D"
// gives 5, and five marks make a paragraph. Item depth is 0 or 1, however deep the indent. Table
// rows keep the cells they were typed with, so "|1|2|3|" has three under a head of one. Ordinals
// count tasks over the whole page: in tasksSplitAList a and b get 0 and 1, the plain item c gets
// none and starts a block of its own, and d goes on with 2.
INSTANTIATE_TEST_SUITE_P(Rows, Parse,
    testing::Values(ParseCase {"empty", u""_s, {}},
        ParseCase {"blankLinesOfSpacesAndTabs", u"  \n\t\n \t \n"_s, {}},
        ParseCase {"headingLevelsCountFromTwo", u"# A\n## B\n### C\n#### D\n##### E"_s,
            {Block::heading(2, u"A"_s), Block::heading(3, u"B"_s), Block::heading(4, u"C"_s),
                Block::heading(5, u"D"_s), Block::paragraph(u"##### E"_s)}},
        ParseCase {"headingNeedsASpaceAfterItsMarks", u"#A"_s, {Block::paragraph(u"#A"_s)}},
        ParseCase {"headingMustStartTheLine", u"  # A"_s, {Block::paragraph(u"# A"_s)}},
        ParseCase {"headingWithNothingAfterItsSpace", u"# "_s, {Block::heading(2, u""_s)}},
        ParseCase {"loneHash", u"#"_s, {Block::paragraph(u"#"_s)}},
        ParseCase {"headingTextTrimmed", u"##   Plan \t"_s, {Block::heading(3, u"Plan"_s)}},
        ParseCase {"linkReferenceDisappears", u"[note]: anything"_s, {}},
        ParseCase {
            "bracketWithoutColonIsText", u"[note] anything"_s, {Block::paragraph(u"[note] anything"_s)}},
        ParseCase {"oneLetterReferenceDisappears", u"[x]: y"_s, {}},
        ParseCase {"referenceNeedsABlankAfterItsColon", u"[x]:y"_s, {Block::paragraph(u"[x]:y"_s)}},
        ParseCase {"referenceNeedsALabel", u"[]: y"_s, {Block::paragraph(u"[]: y"_s)}},
        ParseCase {"indentedReferenceDisappears", u"   [a]:\u00A0b\ntext"_s, {Block::paragraph(u"text"_s)}},
        ParseCase {"fenceThatNeverCloses", u"```js\nlet a;\n\n# not a heading\n- nor a list"_s,
            {Block::code(u"let a;\n\n# not a heading\n- nor a list"_s)}},
        ParseCase {"tildeFenceHoldsBackticks", u"~~~\n```\n~~~"_s, {Block::code(u"```"_s)}},
        ParseCase {"twoFencesMakeAnEmptyBlock", u"```\n```"_s, {Block::code(u""_s)}},
        ParseCase {"backtickFenceClosedByLongerFenceWithLanguage", u"```\na\n~~~\n   ````python\nafter"_s,
            {Block::code(u"a\n~~~"_s), Block::paragraph(u"after"_s)}},
        ParseCase {"codeKeepsIndentationAndInnerSpacing", u"  ```\n    if (a)  {\n\tb();\n  ```"_s,
            {Block::code(u"    if (a)  {\n\tb();"_s)}},
        ParseCase {"rules", u"- - -\n***\n___"_s, {Block::rule(), Block::rule(), Block::rule()}},
        ParseCase {"notRules", u"--\n\n-*-\n\n***bold***"_s,
            {Block::paragraph(u"--"_s), Block::paragraph(u"-*-"_s), Block::paragraph(u"***bold***"_s)}},
        ParseCase {"table", u"| a | b |\n|---|:-:|\n| 1 | 2 |\n| 3 |\nnext"_s,
            {Block::table({u"a"_s, u"b"_s}, {{u"1"_s, u"2"_s}, {u"3"_s}}), Block::paragraph(u"next"_s)}},
        ParseCase {"tableRowsKeepTheirCellCount", u"|a|\n|-|\n|1|2|3|\n||"_s,
            {Block::table({u"a"_s}, {{u"1"_s, u"2"_s, u"3"_s}, {u""_s}})}},
        ParseCase {"indentedTableWithEmptyCells", u"  | a || c\n  --- | ---\n  | | x |"_s,
            {Block::table({u"a"_s, u""_s, u"c"_s}, {{u""_s, u"x"_s}})}},
        ParseCase {"tableWithoutSeparator", u"| a | b |\n| x | y |"_s,
            {Block::paragraph(u"| a | b |"_s), Block::paragraph(u"| x | y |"_s)}},
        ParseCase {"separatorNeedsADash", u"| a |\n| : |"_s,
            {Block::paragraph(u"| a |"_s), Block::paragraph(u"| : |"_s)}},
        ParseCase {"tableHeadOnTheLastLine", u"| a |"_s, {Block::paragraph(u"| a |"_s)}},
        ParseCase {"quotes", u"> a\n>b\n\n> c"_s, {Block::quote(u"a\nb"_s), Block::quote(u"c"_s)}},
        ParseCase {"quoteInAQuote", u"> > a"_s, {Block::quote(u"> a"_s)}},
        ParseCase {"quoteTakesOneSpaceOnly", u">   a\n  > b"_s, {Block::quote(u"  a\nb"_s)}},
        ParseCase {"listWithContinuationAndDepth", u"- a\n  more\n  - b\n- c"_s,
            {bullets({{0, u"a more"_s}, {1, u"b"_s}, {0, u"c"_s}})}},
        ParseCase {"deepIndentStaysAtDepthOne", u"* a\n      + b"_s, {bullets({{0, u"a"_s}, {1, u"b"_s}})}},
        ParseCase {"tabBeforeABulletMakesNoItem", u"- a\n\t- b"_s,
            {bullets({{0, u"a"_s}}), Block::paragraph(u"- b"_s)}},
        ParseCase {"blankLineSplitsLists", u"- a\n\n- b"_s, {bullets({{0, u"a"_s}}), bullets({{0, u"b"_s}})}},
        ParseCase {
            "unindentedLineEndsAList", u"- a\nb"_s, {bullets({{0, u"a"_s}}), Block::paragraph(u"b"_s)}},
        ParseCase {"numbered", u"1. a\n7) b"_s, {numbered({{0, u"a"_s}, {0, u"b"_s}})}},
        ParseCase {"notNumbered", u"1.a\n\n1.\n\na. b"_s,
            {Block::paragraph(u"1.a"_s), Block::paragraph(u"1."_s), Block::paragraph(u"a. b"_s)}},
        ParseCase {"emptyBulletItem", u"- "_s, {bullets({{0, u""_s}})}},
        ParseCase {
            "arabicIndicAndDevanagariNumerals", u"٣. a\n४) b"_s, {numbered({{0, u"a"_s}, {0, u"b"_s}})}},
        ParseCase {"numeralsOfOtherKinds", u"𝟕. a\nⅫ. b\n½) c"_s,
            {numbered({{0, u"a"_s}, {0, u"b"_s}, {0, u"c"_s}})}},
        ParseCase {"tasksSplitAList", u"- [ ] a\n- [x] b\n- c\n- [X] d"_s,
            {Block::taskList({task(0, u"a"_s), task(1, u"b"_s, true)}), bullets({{0, u"c"_s}}),
                Block::taskList({task(2, u"d"_s, true)})}},
        ParseCase {"numberedItemsAreNeverTasks", u"1. [ ] a"_s, {numbered({{0, u"[ ] a"_s}})}},
        ParseCase {"boxNeedsItsSpace", u"- [ ]"_s, {bullets({{0, u"[ ]"_s}})}},
        ParseCase {"taskBetweenNumberedItems", u"1. a\n- [ ] t\n2. b"_s,
            {numbered({{0, u"a"_s}}), Block::taskList({task(0, u"t"_s)}), numbered({{0, u"b"_s}})}},
        ParseCase {"listTakesItsFirstItemsFlag", u"- a\n1. b"_s, {bullets({{0, u"a"_s}, {0, u"b"_s}})}},
        ParseCase {"listAfterATaskTakesTheRunsFlag", u"- [ ] t\n1. a"_s,
            {Block::taskList({task(0, u"t"_s)}), bullets({{0, u"a"_s}})}},
        ParseCase {"taskTakesItsContinuation", u"- [ ] **Plank**\n  one minute"_s, {Block::taskList({[] {
                       // task() takes no detail, so the row builds its value in a lambda that is
                       // called on the spot. The bold words give the title without their
                       // asterisks, and the indented line below gives the detail.
                       ProjectTask plank = task(0, u"Plank"_s);
                       plank.detail = u"one minute"_s;
                       return plank;
                   }()})}},
        ParseCase {"ordinalsRunAcrossRuns", u"- [ ] a\n\ntext\n\n* [ ] b\n\n+ [x] c"_s,
            {Block::taskList({task(0, u"a"_s)}), Block::paragraph(u"text"_s),
                Block::taskList({task(1, u"b"_s)}), Block::taskList({task(2, u"c"_s, true)})}},
        ParseCase {"tasksInsideAQuoteAreNotCounted", u"> - [ ] quoted\n\n- [ ] first"_s,
            {Block::quote(u"- [ ] quoted"_s), Block::taskList({task(0, u"first"_s)})}},
        ParseCase {"dashesAfterAParagraphJoinIt", u"Text\n---"_s, {Block::paragraph(u"Text ---"_s)}},
        ParseCase {
            "tildeFenceJoinsAParagraph", u"Text\n~~~\nx\n~~~"_s, {Block::paragraph(u"Text ~~~ x ~~~"_s)}},
        ParseCase {"backtickFenceEndsAParagraph", u"Text\n```\nx\n```"_s,
            {Block::paragraph(u"Text"_s), Block::code(u"x"_s)}},
        ParseCase {"referenceLineJoinsAParagraph", u"Text\n[a]: b"_s, {Block::paragraph(u"Text [a]: b"_s)}},
        ParseCase {"paragraphEndsBeforeAListItem", u"Text\n- item"_s,
            {Block::paragraph(u"Text"_s), bullets({{0, u"item"_s}})}},
        ParseCase {"paragraphEndsBeforeAQuote", u"Text\n> quote"_s,
            {Block::paragraph(u"Text"_s), Block::quote(u"quote"_s)}},
        ParseCase {"paragraphEndsBeforeAHeading", u"Text\n## Next"_s,
            {Block::paragraph(u"Text"_s), Block::heading(3, u"Next"_s)}},
        ParseCase {"paragraphEndsBeforeATableLine", u"Text\n| a |\n|---|"_s,
            {Block::paragraph(u"Text"_s), Block::table({u"a"_s}, {})}},
        ParseCase {"paragraphLinesTrimmedAndJoined", u"  one  \n\ttwo\n three"_s,
            {Block::paragraph(u"one two three"_s)}}),
    [](const auto &row) { return std::string(row.param.name); });

// Line breaks and the trim: only a line feed (or a carriage return before one) ends a line, and
// the trim takes spaces and tabs of every kind but never a line break.
class Lines : public testing::TestWithParam<ParseCase>
{
};

// The same comparison as in Parse, under another name, so that a failure in line splitting or
// trimming is told apart from one in the block syntax.
TEST_P(Lines, SplitAndTrimAsTheDialectSays)
{
    EXPECT_EQ(ProjectMarkdown::parse(GetParam().text), GetParam().blocks);
}

// The invisible characters carry these rows. In "a\n\r \nb" the middle line loses its space but
// keeps the carriage return; that line is therefore not blank, does not end the paragraph, and the
// three lines join to "a \r b". Trimming is wider than block syntax: no-break spaces vanish from
// the ends of a paragraph, yet they neither indent a bullet nor stand for the space after it.
INSTANTIATE_TEST_SUITE_P(Rows, Lines,
    testing::Values(ParseCase {"crLfPairsAreLineFeeds", u"# A\r\n- b\r\n\r\nc\r\n"_s,
                        {Block::heading(2, u"A"_s), bullets({{0, u"b"_s}}), Block::paragraph(u"c"_s)}},
        ParseCase {"loneCarriageReturnStaysInItsLine", u"a\rb\nc"_s, {Block::paragraph(u"a\rb c"_s)}},
        ParseCase {"lineOfACarriageReturnIsNotBlank", u"a\n\r \nb"_s, {Block::paragraph(u"a \r b"_s)}},
        ParseCase {"carriageReturnAfterAHeadingStays", u"# A\r"_s, {Block::heading(2, u"A\r"_s)}},
        ParseCase {"codeKeepsALoneCarriageReturn", u"```\r\na\rb\r\n```"_s, {Block::code(u"a\rb"_s)}},
        ParseCase {"tabsAreTrimmed", u"\t# not a heading\t"_s, {Block::paragraph(u"# not a heading"_s)}},
        ParseCase {"noBreakAndIdeographicSpacesAreTrimmed", u"\u00A0\u3000text\u2009\u202F"_s,
            {Block::paragraph(u"text"_s)}},
        ParseCase {"lineOfNoBreakSpacesIsBlank", u"a\n\u00A0\u2003\nb"_s,
            {Block::paragraph(u"a"_s), Block::paragraph(u"b"_s)}},
        ParseCase {"lineSeparatorIsNotTrimmed", u"\u2028a"_s, {Block::paragraph(u"\u2028a"_s)}},
        ParseCase {
            "noBreakSpacesBeforeABulletMakeNoItem", u"\u00A0\u00A0- a"_s, {Block::paragraph(u"- a"_s)}},
        ParseCase {"noBreakSpaceAfterABulletIsNoBullet", u"-\u00A0a"_s, {Block::paragraph(u"-\u00A0a"_s)}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ProjectMarkdownOrdinals, SameTextSameOrdinalsAndEveryTaskCounted)
{
    QString text;
    for (int i = 0; i < 40; ++i)
        text += (i % 7 == 3 ? u"\n1. numbered\n"_s : i % 5 == 0 ? u"- plain\n"_s : u"- [ ] task\n"_s);
    // Parsing twice shows that the count starts again at 0 on each call and that nothing is
    // carried over from the call before.
    const QList<Block> first = ProjectMarkdown::parse(text);
    EXPECT_EQ(ProjectMarkdown::parse(text), first);
    // Declared outside both loops because the count has to run on from one block of tasks to the
    // next.
    int expected = 0;
    for (const Block &block : first) {
        for (const ProjectTask &task : block.tasks)
            EXPECT_EQ(task.ordinal, expected++);
    }
    // Compared with the boxes in the source text, here 27. Consecutive ordinals alone would not
    // reveal a task that was dropped before it was numbered.
    EXPECT_EQ(expected, int(text.count(u"[ ]"_s)));
}

// ---- Inline text ----

// A styled text written out: each run's text, and after a styled run its marks in braces:
// E emphasis, S strong, C code, ~ strike, @ and the address of a link.
QString written(const Markup::Styled &styled)
{
    QString out;
    for (const Markup::Run &run : styled.runs) {
        // The run's start and length index the styled text, not the Markdown source, and must lie
        // within it, since sliced() does not clamp its arguments. The view saves a copy of the
        // whole text.
        out += QStringView(styled.text).sliced(run.start, run.length);
        // Marks are collected in a fixed order, so a run with several styles has exactly one
        // spelling: strong emphasis is always ES, and a strong link reads S@ and then the address.
        QString marks;
        if (run.intents.testFlag(Markup::Intent::Emphasized))
            marks += u'E';
        if (run.intents.testFlag(Markup::Intent::StronglyEmphasized))
            marks += u'S';
        if (run.intents.testFlag(Markup::Intent::Code))
            marks += u'C';
        if (run.intents.testFlag(Markup::Intent::Strikethrough))
            marks += u'~';
        // The address comes last because its length is open; letters after it could be taken for
        // part of the address.
        if (!run.link.isEmpty())
            marks += u'@' + run.link.toString();
        // A plain run ends in a bar so that its end shows as well. Two plain neighbours would give
        // "a|b|" where one run gives "ab|", and the row would fail. A text that itself ends in a
        // bar therefore ends in two.
        if (!marks.isEmpty())
            out += u'{' + marks + u'}';
        else
            out += u'|';
    }
    return out;
}

// One row of inline text, shared by Inline and InlineOtherScheme.
struct InlineCase
{
    const char *name;
    QString text;
    // For Inline this is the notation of written(), with braces and bars; for InlineOtherScheme it
    // is the bare text without any marks.
    QString expected;
};

class Inline : public testing::TestWithParam<InlineCase>
{
};

TEST_P(Inline, StylesTheMarks)
{
    // Comparing the notation checks the text, the styles, the links and the run boundaries in a
    // single string, which also reads well when a row fails.
    EXPECT_EQ(written(ProjectMarkdown::inlineText(GetParam().text)), GetParam().expected);
}

// Marks that find no partner stay as text. In "**a*" the closing asterisk pairs with one of the
// two before the letter, and the other is left outside, hence "*|a{E}". Tildes strike in equal
// runs of one or two, not of three. Links do not nest: a full link inside a label wins and the
// outer brackets become text, whereas an address in angle brackets inside a label gives up its own
// link and joins the outer one.
INSTANTIATE_TEST_SUITE_P(Rows, Inline,
    testing::Values(InlineCase {"plain", u"just text"_s, u"just text|"_s},
        InlineCase {"emphasis", u"a *b* _c_"_s, u"a |b{E} |c{E}"_s},
        InlineCase {"strong", u"**a** and __b__"_s, u"a{S} and |b{S}"_s},
        InlineCase {"strongAndEmphasisTogether", u"***a***"_s, u"a{ES}"_s},
        InlineCase {"nested", u"**bold *both* bold**"_s, u"bold {S}both{ES} bold{S}"_s},
        InlineCase {"code", u"run `make -j3` now"_s, u"run |make -j3{C} now|"_s},
        InlineCase {"codeHoldsMarksAsTyped", u"`**a** [b](https://x.example)`"_s,
            u"**a** [b](https://x.example){C}"_s},
        InlineCase {"codeWithBackquoteInside", u"`` a`b ``"_s, u"a`b{C}"_s},
        InlineCase {"strikethrough", u"~~old~~ ~new~"_s, u"old{~} |new{~}"_s},
        InlineCase {"threeTildesAreText", u"~~~a~~~"_s, u"~~~a~~~|"_s},
        InlineCase {"strikeNeedsEqualRuns", u"~~a~"_s, u"~~a~|"_s},
        InlineCase {"link", u"see [the plan](https://a.example/plan) now"_s,
            u"see |the plan{@https://a.example/plan} now|"_s},
        InlineCase {"styledLabel", u"[**go** here](https://a.example)"_s,
            u"go{S@https://a.example} here{@https://a.example}"_s},
        InlineCase {
            "emphasisRoundALink", u"*a [b](https://a.example) c*"_s, u"a {E}b{E@https://a.example} c{E}"_s},
        InlineCase {"linkWithParenthesesInItsAddress", u"[w](https://w.example/a_(b))"_s,
            u"w{@https://w.example/a_(b)}"_s},
        InlineCase {
            "linkWithSpacesRoundItsAddress", u"[w]( https://w.example )"_s, u"w{@https://w.example}"_s},
        InlineCase {"mailLink", u"[write](mailto:a@b.example)"_s, u"write{@mailto:a@b.example}"_s},
        InlineCase {"addressInAngleBrackets", u"<https://a.example/x>"_s,
            u"https://a.example/x{@https://a.example/x}"_s},
        InlineCase {"noLinkInALink", u"[a [b](https://b.example) c](https://a.example)"_s,
            u"[a |b{@https://b.example} c](https://a.example)|"_s},
        InlineCase {"addressInALabelGivesWayToTheLink", u"[<https://a.example> and b](https://b.example)"_s,
            u"https://a.example and b{@https://b.example}"_s},
        InlineCase {"imageShowsItsDescription", u"![a photo](https://i.example/p.png)"_s, u"a photo|"_s},
        InlineCase {"unclosedEmphasis", u"*a"_s, u"*a|"_s},
        InlineCase {"unclosedStrong", u"**a"_s, u"**a|"_s}, InlineCase {"unclosedCode", u"`a"_s, u"`a|"_s},
        InlineCase {"unclosedLink", u"[a](https://a.example"_s, u"[a](https://a.example|"_s},
        InlineCase {"bracketsWithoutATarget", u"[a] b"_s, u"[a] b|"_s},
        InlineCase {"extraMarkStaysOutside", u"**a*"_s, u"*|a{E}"_s},
        InlineCase {"intrawordUnderscoresStay", u"snake_case_name"_s, u"snake_case_name|"_s},
        InlineCase {"intrawordAsterisksStyle", u"a*b*c"_s, u"a|b{E}c|"_s},
        InlineCase {"spacedAsteriskIsText", u"2 * 3 * 4"_s, u"2 * 3 * 4|"_s},
        InlineCase {
            "escapedMarks", u"\\*a\\* \\[b\\](https://a.example)"_s, u"*a* [b](https://a.example)|"_s},
        InlineCase {"whitespaceKept", u"a  b\n\tc  *d*  "_s, u"a  b\n\tc  |d{E}  |"_s},
        InlineCase {"blockSyntaxStaysLiteral", u"# h\n- item\n> quote\n1. one\n| a |"_s,
            u"# h\n- item\n> quote\n1. one\n| a ||"_s},
        InlineCase {"hebrew", u"שלום **עולם**"_s, u"שלום |עולם{S}"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Links open only through openAddress: a target of any other scheme stays text as typed, where
// a general Markdown parser would have made it a link that opens whatever the scheme names.
class InlineOtherScheme : public testing::TestWithParam<InlineCase>
{
};

// Looks at the links first and the text second, so a failure tells whether a target became a link
// or the typed characters were changed.
TEST_P(InlineOtherScheme, StaysPlainText)
{
    const Markup::Styled styled = ProjectMarkdown::inlineText(GetParam().text);
    for (const Markup::Run &run : styled.runs)
        EXPECT_TRUE(run.link.isEmpty()) << run.link.toString().toStdString();
    EXPECT_EQ(styled.text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, InlineOtherScheme,
    testing::Values(
        InlineCase {"javascript", u"[click](javascript:alert(1))"_s, u"[click](javascript:alert(1))"_s},
        InlineCase {"file", u"[passwords](file:///etc/passwd)"_s, u"[passwords](file:///etc/passwd)"_s},
        InlineCase {"data", u"[x](data:text/html,hi)"_s, u"[x](data:text/html,hi)"_s},
        InlineCase {"customHandler", u"[open](vscode://file/a)"_s, u"[open](vscode://file/a)"_s},
        InlineCase {"relative", u"[next](page-2)"_s, u"[next](page-2)"_s},
        InlineCase {"webWithoutAHost", u"[x](https:///a)"_s, u"[x](https:///a)"_s},
        InlineCase {"angleBrackets", u"<javascript:alert(1)>"_s, u"<javascript:alert(1)>"_s},
        InlineCase {"styledLabelKeepsItsStyle", u"[**x**](ftp://a.example)"_s, u"[x](ftp://a.example)"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ProjectMarkdownInline, RunsCoverTheTextWithoutTwinNeighbours)
{
    // Puts strong, code, strike, link and emphasis into one line with plain text between them, so
    // plain and styled runs meet in both directions.
    const Markup::Styled styled
        = ProjectMarkdown::inlineText(u"a **b** `c` ~~d~~ [e](https://e.example) *f* g"_s);
    expectWellFormed(styled);
    // With the marks and the address gone, the single blanks between the pieces must all survive.
    EXPECT_EQ(styled.text, u"a b c d e f g"_s);
}

// ---- Hostile pages ----

constexpr qsizetype oneMegabyte = 1024 * 1024;
// A quadratic pass over a megabyte takes many minutes; a linear one is far under this on a loaded
// two-core machine, even in a build without optimisation.
constexpr qint64 deadlineMs = 20000;

QString repeated(const QString &unit, qsizetype size)
{
    // The type is spelled out because the literal 1 is an int and the quotient a qsizetype, and
    // std::max cannot deduce one type from the two.
    return unit.repeated(std::max<qsizetype>(1, size / unit.size()));
}

struct HostileCase
{
    const char *name;
    // A function and not a finished text, so a page of megabytes is built only when its own test
    // runs and not when the rows are registered.
    std::function<QString()> make;
};

class HostilePage : public testing::TestWithParam<HostileCase>
{
};

TEST_P(HostilePage, ParsesAndStylesInLinearTime)
{
    // Built before the clock starts, so the time spent on making the page is not charged to the
    // parser.
    const QString text = GetParam().make();
    const ThreadClock clock; // this thread's own time: a crowded machine adds nothing to it
    const QList<Block> blocks = ProjectMarkdown::parse(text);
    // Adds up the sizes of the styled texts to give the results a use; the total itself is not
    // compared with anything.
    qsizetype styled = 0;
    for (const Block &block : blocks) {
        // Both branches yield a QStringList, so one loop serves a table's head cells and the
        // single text of any other block. Styling belongs to the measured work, because a page
        // must be shown as well as parsed.
        for (const QString &piece : block.kind == Block::Kind::Table ? block.head : QStringList {block.text})
            styled += ProjectMarkdown::inlineText(piece).text.size();
        for (const ProjectTask &task : block.tasks)
            styled += ProjectMarkdown::inlineText(task.title).text.size();
    }
    // Read before the second parse below, which is therefore outside the limit.
    EXPECT_LT(clock.elapsed(), deadlineMs);
    EXPECT_EQ(ProjectMarkdown::parse(text), blocks); // and the same again, ordinals and all
    (void)styled;
}

// Strings random picks together until the size is reached. A fixed seed gives the same text on
// every run, so a failure can be repeated. The list needs at least one token that is not empty, or
// the loop would have nothing to pick or would never end.
QString tokens(const QStringList &from, qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QString out;
    // The last token may carry the text past the wanted size; the extra 64 leave room for that
    // without another allocation.
    out.reserve(size + 64);
    while (out.size() < size)
        out += from[random.bounded(int(from.size()))];
    return out;
}

// Many rows repeat an opening mark whose closing mark is missing or very far away. A parser that
// searches to the end of the text from each opening mark would do quadratic work there and miss
// the deadline. Others go for sheer amount: 33334 copies of three lines make 100002 lines, in
// which tasks and numbered items take turns and start a new block each time.
INSTANTIATE_TEST_SUITE_P(Rows, HostilePage,
    testing::Values(HostileCase {"fiveMegabytePage",
                        [] {
                            // The fence is closed inside the unit, so each copy begins at block
                            // level again and the whole page keeps its mix of blocks.
                            return repeated(u"# Plan\nSome *text* with [a link](https://a.example).\n\n"
                                            u"| a | b |\n|---|---|\n| 1 | 2 |\n\n- [ ] **Task** — "
                                            u"https://youtu.be/abcdefghijk\n> quote\n\n```\ncode\n```\n"_s,
                                5 * oneMegabyte);
                        }},
        HostileCase {"hundredThousandLines", [] { return u"- [ ] t\n  more\n1. n\n"_s.repeated(33334); }},
        HostileCase {"oneMegabyteLine", [] { return repeated(u"word *a* [b] `c` "_s, oneMegabyte); }},
        HostileCase {"tableOfFiveHundredColumns",
            [] {
                // A head and a separator of 500 cells each, then 200 rows of 500, which makes
                // 100000 body cells.
                return u"|"_s + u" h |"_s.repeated(500) + u"\n|"_s + u"---|"_s.repeated(500) + u"\n"_s
                    + (u"|"_s + u" **c** |"_s.repeated(500) + u"\n"_s).repeated(200);
            }},
        HostileCase {"invalidUtf8",
            [] {
                QByteArray bytes;
                // Holds stray bytes, sequences cut short and an encoded surrogate, inside a task,
                // a link target and table lines. A hex escape in C++ takes in every hex digit that
                // follows, so the character after each one here must not be such a digit.
                for (int i = 0; i < 20000; ++i)
                    bytes += "- [ ] \xff\xfe *\xc3( [x](https://\xed\xa0\x80)\n| \xe2\x82 |\n|-\xc0|\n";
                // The decoding puts replacement characters where bytes are invalid, so the parser
                // meets those and not the bytes themselves.
                return QString::fromUtf8(bytes);
            }},
        HostileCase {"loneSurrogates",
            [] {
                QString line = u"[a]: "_s;
                // Appended as a QChar because a string literal may not name a lone surrogate with
                // an escape.
                line += QChar(0xD800);
                line += u"\n- [ ] https://youtu.be/"_s;
                // The other half of a pair, set between the address and the characters of the
                // video id, where the id would otherwise begin.
                line += QChar(0xDC00);
                line += u"abcdefghijk *x*\n"_s;
                return line.repeated(20000);
            }},
        HostileCase {"taskThatIsOneGiantLink",
            [] {
                // Label and target are each about a megabyte long, so finding the end of either
                // means crossing all of it. One pass over each is fine; one for every character
                // would not be.
                return u"- [ ] [**title** "_s + repeated(u"x"_s, oneMegabyte)
                    + u"](https://www.youtube.com/watch?v=abcdefghijk"_s + repeated(u"&y"_s, oneMegabyte)
                    + u")\n"_s;
            }},
        HostileCase {"taskOfUnclosedImagesAndLinks",
            [] {
                // Not a single closing parenthesis occurs, so none of the image and link openings
                // ever finds its end.
                return u"- [ ] "_s + repeated(u"![a](b [c](https://youtube.com/ "_s, oneMegabyte) + u"\n"_s;
            }},
        HostileCase {"taskOfBareAddresses", [] { return u"- [ ] "_s + repeated(u"http://"_s, oneMegabyte); }},
        HostileCase {"taskOfAddressesEndingInTheDomain",
            [] { return u"- [ ] "_s + repeated(u"https://a"_s, oneMegabyte) + u"youtube.com"_s; }},
        HostileCase {
            "referenceWithoutAClosingBracket", [] { return u"["_s + repeated(u"a"_s, oneMegabyte); }},
        HostileCase {"openBrackets", [] { return repeated(u"["_s, oneMegabyte); }},
        HostileCase {"linksWithoutAnEnd", [] { return repeated(u"[a](http://x"_s, oneMegabyte); }},
        HostileCase {"targetsWithoutAnEnd", [] { return repeated(u"[](("_s, oneMegabyte); }},
        HostileCase {"nestedParentheses",
            [] { return repeated(u"[a]("_s, oneMegabyte / 2) + repeated(u")"_s, oneMegabyte / 2); }},
        HostileCase {
            "asterisks", [] { return repeated(u"*a "_s, oneMegabyte) + repeated(u" a*"_s, oneMegabyte); }},
        HostileCase {"underscoresAndTildes", [] { return repeated(u"_~a~~_ "_s, oneMegabyte); }},
        HostileCase {"backquoteRunsOfEveryLength",
            [] {
                QString out;
                // The runs are 2, 3, 4 and so on up to 1447 backquotes long when the size is
                // reached. No two are alike, and since a code span closes only with a run of equal
                // length, every one of them looks for a partner in vain.
                for (int n = 1; out.size() < oneMegabyte; ++n)
                    out += QString(n % 1500 + 1, u'`') + u"x"_s;
                return out;
            }},
        HostileCase {"angleBrackets", [] { return repeated(u"<https://a"_s, oneMegabyte); }},
        HostileCase {"everyMarkShuffled",
            [] {
                // Whole marks, halves of marks and line starts in one pot, so block syntax and
                // inline syntax break each other up in ways the regular rows do not reach.
                return tokens({u"*"_s, u"**"_s, u"_"_s, u"~~"_s, u"`"_s, u"["_s, u"]"_s, u"]("_s, u"!["_s,
                                  u"("_s, u")"_s, u"<"_s, u">"_s, u"https://a.example"_s, u"\\"_s, u" "_s,
                                  u"a"_s, u"\n"_s, u"- "_s, u"| "_s, u"> "_s, u"```"_s, u"[ ] "_s},
                    oneMegabyte, 11);
            }}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- The stand-in's demo page ----

TEST(ProjectAppDemo, ParsesIntoEveryKindOfBlock)
{
    const QList<Block> blocks = ProjectMarkdown::parse(standin::projectAppDemoMarkdown());
    QSet<int> kinds;
    for (const Block &block : blocks)
        kinds.insert(int(block.kind));
    // Eight is the number of block kinds, the same eight that are named in PrintTo above. A new
    // kind needs a place on the demo page and a higher number here.
    EXPECT_EQ(kinds.size(), 8);

    // The fence at the end never closes: it takes the rest of the page.
    ASSERT_FALSE(blocks.isEmpty());
    EXPECT_EQ(blocks.last().kind, Block::Kind::Code);
    EXPECT_TRUE(blocks.last().text.endsWith(u"- 08:00 newsletter sent\n"_s));

    // Gathered over all blocks in page order, so that a task's position in this list can be
    // compared with its ordinal.
    QList<ProjectTask> tasks;
    bool hebrewTable = false;
    bool orderedSplitList = false;
    for (const Block &block : blocks) {
        tasks += block.tasks;
        // Markup::lean gives an optional bool. The comparison with true matters: testing the
        // optional itself would also accept one that holds false.
        hebrewTable = hebrewTable
            || (block.kind == Block::Kind::Table && Markup::lean(block.head.join(u' ')) == true);
        // The size is tested before the first item is read, so a list without items is never
        // indexed.
        orderedSplitList = orderedSplitList
            || (block.kind == Block::Kind::List && block.items.size() == 1
                && block.items[0].text == u"Warm up first"_s);
    }
    EXPECT_TRUE(hebrewTable);
    EXPECT_TRUE(orderedSplitList); // a numbered item cut out of a run of tasks
    // Stops the test on a wrong count, because the checks below index the list directly.
    ASSERT_EQ(tasks.size(), 7);
    for (int i = 0; i < tasks.size(); ++i)
        EXPECT_EQ(tasks[i].ordinal, i);
    // A set, so two tasks that show the same video count once; the number checked below is one of
    // different videos.
    QSet<QString> videos;
    int images = 0;
    // The list is not const, and a range loop over it could detach it; as_const prevents the copy.
    for (const ProjectTask &task : std::as_const(tasks)) {
        if (task.videoId)
            videos.insert(*task.videoId);
        if (task.imageUrl) {
            EXPECT_EQ(task.imageUrl->scheme(), u"https"_s);
            ++images;
        }
        // The fragment is common to youtube.com and youtu.be, so one check covers both kinds of
        // address left behind in a title.
        EXPECT_FALSE(task.title.contains(u"youtu"_s)) << task.title.toStdString();
    }
    EXPECT_EQ(videos.size(), 5);
    EXPECT_EQ(images, 2);
    EXPECT_EQ(tasks[0].title, u"Push-ups"_s);
    EXPECT_EQ(tasks[0].detail, u"3 sets, slow"_s);
    // Compared with a filled optional, so neither an empty result nor false can pass.
    EXPECT_EQ(Markup::lean(tasks[4].detail), std::optional<bool>(true));
}

} // namespace
