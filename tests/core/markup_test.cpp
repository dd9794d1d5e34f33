/*
 * Runs texts through the markup functions and compares the results as strings, so one expected
 * line covers wording, styles, links and direction marks together. described() writes the runs of
 * a result in that notation and calls visible() to name the invisible characters; two suites feed
 * it rows of one shared type, and the tests of blocks use the helpers directly. The two scanners
 * are checked differently: a seeded generator builds texts, and each scanner must report the same
 * matches as a regular expression.
 */
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "core/bidi.h"
#include "core/markup.h"
#include "core/markup_scan.h"
#include "styled_checks.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

// Direction marks and isolates are invisible; tests spell them out.
QString visible(QString text)
{
    text.replace(QChar(Bidi::leftToRightMark), u"‹LRM›"_s);
    text.replace(QChar(Bidi::rightToLeftMark), u"‹RLM›"_s);
    text.replace(QChar(Bidi::leftToRightIsolate), u"‹LRI›"_s);
    text.replace(QChar(Bidi::rightToLeftIsolate), u"‹RLI›"_s);
    text.replace(QChar(Bidi::popIsolate), u"‹PDI›"_s);
    return text;
}

// Plain runs as their text, styled runs as {flags|text}: B bold, I italic, C code, S struck,
// =url a link.
QString described(const Markup::Styled &styled)
{
    // The output is built from the runs alone, in list order, so text that no run covers goes
    // missing here and the comparison fails.
    QString out;
    for (const Markup::Run &run : styled.runs) {
        // Cut first, then name the marks: start and length count in styled.text, and the longer
        // names would shift them.
        const QString text = visible(styled.text.sliced(run.start, run.length));
        // Plain neighbours join without a trace, but two styled neighbours with equal flags would
        // print as two groups. So {C|xy} in the codeAndStrike row also says that both pieces
        // became one run.
        if (!run.intents && run.link.isEmpty()) {
            out += text;
            continue;
        }
        // Flags are added in a fixed order with the link last, so bold italic reads BI whichever
        // tag was opened first.
        QString flags;
        if (run.intents.testFlag(Markup::Intent::StronglyEmphasized))
            flags += u'B';
        if (run.intents.testFlag(Markup::Intent::Emphasized))
            flags += u'I';
        if (run.intents.testFlag(Markup::Intent::Code))
            flags += u'C';
        if (run.intents.testFlag(Markup::Intent::Strikethrough))
            flags += u'S';
        if (!run.link.isEmpty())
            flags += u'=' + run.link.toString();
        out += u'{' + flags + u'|' + text + u'}';
    }
    return out;
}

struct RenderCase
{
    const char *name;
    QString input;
    QString expected;
};

using rows::PrintTo; // a failing row prints as its name

// GoogleTest puts this into the test's name, so it must be unique within the suite and hold only
// letters, digits and underscores; a space or a repeat stops the run at registration.
std::string nameOf(const testing::TestParamInfo<RenderCase> &row)
{
    return row.param.name;
}

class Attributed : public testing::TestWithParam<RenderCase>
{
};

TEST_P(Attributed, RendersStylesAndLinks)
{
    const Markup::Styled styled = Markup::attributed(GetParam().input);
    EXPECT_EQ(described(styled), GetParam().expected);
    expectWellFormed(styled);
}

INSTANTIATE_TEST_SUITE_P(Rows, Attributed,
    testing::Values(RenderCase {"plainStaysOneRun", u"hello world"_s, u"hello world"_s},
        RenderCase {"emptyIsEmpty", u""_s, u""_s}, RenderCase {"unpairedAsterisks", u"**a"_s, u"**a"_s},
        RenderCase {"boldNeedsACharacter", u"****"_s, u"****"_s},
        RenderCase {"tagCutsABoldPair", u"**a</b>b**"_s, u"**ab**"_s},
        RenderCase {"boldThenPlain", u"**a**b"_s, u"{B|a}b"_s},
        RenderCase {"boldSpansLines", u"**a\nb**"_s, u"{B|a\nb}"_s},
        RenderCase {"anyClosingTagClosesTheTop", u"<b>x</i>y"_s, u"{B|x}y"_s},
        RenderCase {"unclosedTagStylesTheRest", u"<B>x"_s, u"{B|x}"_s},
        RenderCase {"underlineDropsItsTags", u"<u>x</u>"_s, u"x"_s},
        RenderCase {"blockquoteDropsItsTags", u"<blockquote>x</blockquote>"_s, u"x"_s},
        RenderCase {"unknownTagAsTyped", u"<span>x</span>"_s, u"<span>x</span>"_s},
        RenderCase {"lineBreakTagAsTyped", u"<br>"_s, u"<br>"_s},
        RenderCase {"nested", u"<b>a <i>b</i> c</b>"_s, u"{B|a }{BI|b}{B| c}"_s},
        RenderCase {"codeAndStrike", u"<code>x</code><pre>y</pre><s>z</s><strong>w</strong>"_s,
            u"{C|xy}{S|z}{B|w}"_s},
        RenderCase {"attributesInATag", u"<b class=\"x\">y</b>"_s, u"{B|y}"_s},
        RenderCase {"tagNameNeedsItsEnd", u"<bold>x</bold>"_s, u"<bold>x</bold>"_s},
        RenderCase {"closingTagWithNothingOpen", u"a</b>b"_s, u"ab"_s},
        RenderCase {"encodedTagIsText", u"&lt;b&gt;x"_s, u"<b>x"_s},
        RenderCase {"entitiesAreOneLevel", u"a &amp;lt; b"_s, u"a &lt; b"_s},
        RenderCase {"quotesAndApostrophes", u"&quot;a&#39;s&quot;"_s, u"\"a's\""_s},
        RenderCase {"otherEntitiesAsTyped", u"&nbsp;&#60;"_s, u"&nbsp;&#60;"_s},
        RenderCase {
            "escapesDropTheirBackslash", u"a\\_b \\[c\\] \\(d\\) \\`e\\` \\\\f"_s, u"a_b [c] (d) `e` \\f"_s},
        RenderCase {"escapedAsterisksStay", u"\\*x\\*"_s, u"\\*x\\*"_s},
        RenderCase {"markdownLink", u"see [the docs](https://a.example/x?y=1)"_s,
            u"see {=https://a.example/x?y=1|the docs}"_s},
        RenderCase {"markdownLinkWithoutLabel", u"[](https://a.example)"_s,
            u"{=https://a.example|https://a.example}"_s},
        RenderCase {"markdownMailLink", u"[mail](mailto:a@b.example) <b>x</b>"_s,
            u"{=mailto:a@b.example|mail} {B|x}"_s},
        RenderCase {"mailLinkWithoutTriggerIsTyped", u"[mail](mailto:a@b.example)"_s,
            u"[mail](mailto:a@b.example)"_s},
        RenderCase {"otherSchemeMarkdownAsTyped", u"[x](javascript:alert(1)) **b**"_s,
            u"[x](javascript:alert(1)) {B|b}"_s},
        RenderCase {"unparsableTargetAsTyped", u"[x](http://a<b)"_s, u"[x]({=http://a|http://a}<b)"_s},
        RenderCase {"boldMarkdownLink", u"**[x](https://a.example)**"_s, u"{B=https://a.example|x}"_s},
        RenderCase {"boldLabelBreaksTheLink", u"[**x**](https://a.example)"_s,
            u"[{B|x}]({=https://a.example|https://a.example})"_s},
        RenderCase {"escapedBracketsStillLink", u"\\[x\\](https://a.example)"_s, u"{=https://a.example|x}"_s},
        RenderCase {"labelIsNotSearchedForAddresses", u"[https://b.example](https://a.example)"_s,
            u"{=https://a.example|https://b.example}"_s},
        RenderCase {"bareAddressTakesAFullStop", u"go to https://a.example. now"_s,
            u"go to {=https://a.example.|https://a.example.} now"_s},
        RenderCase {"bareAddressStopsAtAParenthesis", u"(https://a.example)"_s,
            u"({=https://a.example|https://a.example})"_s},
        RenderCase {"bareAddressStopsAtAQuote", u"\"https://a.example\""_s,
            u"\"{=https://a.example|https://a.example}\""_s},
        RenderCase {
            "anchorTag", u"<a href=\"https://a.example\">here</a> now"_s, u"{=https://a.example|here} now"_s},
        RenderCase {"anchorTargetIsDecoded", u"<a href=\"https://a.example/?x=1&amp;y=2\">q</a>"_s,
            u"{=https://a.example/?x=1&y=2|q}"_s},
        RenderCase {"anchorCoversBareAddresses", u"<a href=\"https://a.example\">see https://b.example</a>"_s,
            u"{=https://a.example|see https://b.example}"_s},
        RenderCase {"otherSchemeAnchorLinksNothing", u"<a href=\"javascript:alert(1)\">x</a>"_s, u"x"_s},
        RenderCase {"otherSchemeAnchorLeavesBareAddresses",
            u"<a href=\"ftp://a\">see https://b.example</a>"_s,
            u"see {=https://b.example|https://b.example}"_s},
        RenderCase {"otherSchemeAnchorEndsAnOuterLink",
            u"<a href=\"https://a.example\">a <a href=\"javascript:x\">b</a> c</a>"_s,
            u"{=https://a.example|a }b{=https://a.example| c}"_s},
        RenderCase {"singleQuotedAnchorAsTyped", u"<a href='https://a.example'>q</a>"_s,
            u"<a href='{=https://a.example|https://a.example}'>q"_s},
        RenderCase {"encodedAnchorIsText", u"&lt;a href=\"https://a.example\"&gt;q"_s,
            u"<a href=\"{=https://a.example|https://a.example}\">q"_s},
        RenderCase {"anchorTakesTheLastWorkingTarget", u"<a href=\"x\" href=\"https://a.example\">q</a>"_s,
            u"{=https://a.example|q}"_s},
        // The tag runs to the '>' after its quotes; its target does not parse, so no link.
        RenderCase {"anchorTargetMayHoldAClose", u"<a href=\"https://a.example/?q=>\">q</a>"_s, u"q"_s},
        RenderCase {"webAddressWithoutAHost", u"see https:///x and [y](http:///z)"_s,
            u"see https:///x and [y](http:///z)"_s},
        RenderCase {
            "bareAddressThatDoesNotParse", u"see https://a.example/a|b"_s, u"see https://a.example/a|b"_s},
        RenderCase {"hebrewInAnAddress", u"https://he.example/שלום"_s,
            u"{=https://he.example/שלום|https://he.example/שלום}"_s},
        RenderCase {
            "upperCaseAnchor", u"<A HREF=\"https://a.example\">q</A>"_s, u"{=https://a.example|q}"_s}),
    nameOf);

// True is right-to-left, false is left-to-right, and no value means there are no letters to judge
// by. A Hebrew first letter is enough by itself, even with four Hebrew letters against ten Latin
// ones. Otherwise the letters are counted: five Latin against seven Hebrew gives true, five
// against four gives false.
TEST(Markup, LeanWeighsLettersAndTheFirstOne)
{
    EXPECT_EQ(Markup::lean(u"שלום hello world"_s), true); // the first letter is Hebrew
    EXPECT_EQ(Markup::lean(u"hello שלומותי"_s), true); // fewer Latin letters than Hebrew ones
    EXPECT_EQ(Markup::lean(u"hello שלום"_s), false);
    EXPECT_EQ(Markup::lean(u"abcd שלום"_s), false); // a tie leans left-to-right
    EXPECT_EQ(Markup::lean(u"Привет"_s), false);
    EXPECT_EQ(Markup::lean(u"123 !"_s), std::nullopt);
    EXPECT_EQ(Markup::lean(u""_s), std::nullopt);
}

class Shown : public testing::TestWithParam<RenderCase>
{
};

TEST_P(Shown, MarksLinesAndIsolatesRuns)
{
    const Markup::Styled styled = Markup::shown(GetParam().input);
    EXPECT_EQ(described(styled), GetParam().expected);
    expectWellFormed(styled);
}

// A line's mark does not simply follow its first letter as lean() does: one Hebrew word before
// three English ones gives a left mark. One word against one is a tie that the whole text decides.
// Words against the line's direction are isolated as a group, which keeps the number in "run 42
// now" and the question mark in "is it?" but leaves the quotes outside. Isolates open and close
// inside a styled run, so a link stays one run. A carriage return with its line feed starts no new
// line, so no mark follows it.
INSTANTIATE_TEST_SUITE_P(Rows, Shown,
    testing::Values(RenderCase {"empty", u""_s, u""_s},
        RenderCase {"hebrewThenEnglishLine", u"שלום\nhello"_s, u"‹RLM›שלום\n‹LRM›hello"_s},
        RenderCase {"englishWordInAHebrewLine", u"שלום world"_s, u"‹RLM›שלום ‹LRI›world‹PDI›"_s},
        RenderCase {
            "hebrewWordInAnEnglishLine", u"שלום one two three"_s, u"‹LRM›‹RLI›שלום‹PDI› one two three"_s},
        RenderCase {"englishPhraseWithNumbers", u"שלום לכם run 42 now ועוד מילה"_s,
            u"‹RLM›שלום לכם ‹LRI›run 42 now‹PDI› ועוד מילה"_s},
        RenderCase {
            "questionBeforeAQuote", u"הוא אמר \"is it?\" ואז"_s, u"‹RLM›הוא אמר \"‹LRI›is it?‹PDI›\" ואז"_s},
        RenderCase {"noLettersTakesTheLeftMark", u"123 !"_s, u"‹LRM›123 !"_s},
        RenderCase {"tieFollowsTheWholeText", u"שלום abc\nשלום"_s, u"‹RLM›שלום ‹LRI›abc‹PDI›\n‹RLM›שלום"_s},
        RenderCase {"isolateKeepsTheLinkWhole", u"<a href=\"https://a.example\">שלום</a> one two"_s,
            u"‹LRM›{=https://a.example|‹RLI›שלום‹PDI›} one two"_s},
        RenderCase {"isolateOpensInsideTheBoldRun", u"שלום <b>big world</b> עולם"_s,
            u"‹RLM›שלום {B|‹LRI›big world‹PDI›} עולם"_s},
        RenderCase {
            "carriageReturnLineFeedIsOneCharacter", u"שלום\r\nhello"_s, u"‹RLM›שלום\r\n‹LRI›hello‹PDI›"_s},
        RenderCase {"trailingLineFeedAddsNoLine", u"hello\n"_s, u"‹LRM›hello\n"_s}),
    nameOf);

TEST(Markup, BlocksJoinBlankLinesToTheBlockBefore)
{
    const QList<Markup::Block> blocks = Markup::blocks(u"שלום\n\nhello"_s);
    // Stops on a wrong count, since blocks[1] of a shorter list would be out of range.
    ASSERT_EQ(blocks.size(), 2);
    // The blank line gets a left mark of its own, yet its block stays right-to-left. The line feed
    // between the two blocks is in neither text.
    EXPECT_EQ(visible(blocks[0].text.text), u"‹RLM›שלום\n‹LRM›"_s);
    EXPECT_TRUE(blocks[0].rtl);
    EXPECT_EQ(visible(blocks[1].text.text), u"‹LRM›hello"_s);
    EXPECT_FALSE(blocks[1].rtl);
}

TEST(Markup, LeadingBlankLineNeverJoinsTheBlockAfterIt)
{
    const QList<Markup::Block> blocks = Markup::blocks(u"\nשלום"_s);
    ASSERT_EQ(blocks.size(), 2);
    // With no block before it, the blank line forms one that holds just its mark. It is
    // left-to-right even though the only letters in the text are Hebrew.
    EXPECT_EQ(visible(blocks[0].text.text), u"‹LRM›"_s);
    EXPECT_FALSE(blocks[0].rtl);
    EXPECT_EQ(visible(blocks[1].text.text), u"‹RLM›שלום"_s);
    EXPECT_TRUE(blocks[1].rtl);
}

TEST(Markup, BlocksKeepTheirRunsAcrossTheCut)
{
    const QList<Markup::Block> blocks = Markup::blocks(u"<b>hello\nשלום</b> עולם"_s);
    ASSERT_EQ(blocks.size(), 2);
    // The bold run spans the line feed, so it is cut in two, and the second part must count from
    // the start of its own block; offsets kept from the whole text would slice the wrong
    // characters. The line mark stays outside the bold run.
    EXPECT_EQ(described(blocks[0].text), u"‹LRM›{B|hello}"_s);
    EXPECT_EQ(described(blocks[1].text), u"‹RLM›{B|שלום} עולם"_s);
    expectWellFormed(blocks[0].text);
    expectWellFormed(blocks[1].text);
}

TEST(Markup, BlocksOfNothing)
{
    EXPECT_TRUE(Markup::blocks(u""_s).isEmpty());
    // Neighbouring lines of one direction share a block.
    EXPECT_EQ(Markup::blocks(u"hello\nworld"_s).size(), 1);
}

TEST(Markup, DirectedMarksEveryLineOfPlainText)
{
    EXPECT_EQ(visible(Markup::directed(u"a\n\nא"_s)), u"‹LRM›a\n‹LRM›\n‹RLM›א"_s);
    // An empty text still gets a mark here, while shown() leaves it empty and blocks() returns
    // nothing.
    EXPECT_EQ(visible(Markup::directed(u""_s)), u"‹LRM›"_s);
    EXPECT_EQ(visible(Markup::directed(u"<b>שלום</b>"_s)), u"‹RLM›<b>שלום</b>"_s); // no tags read
    // This counts as one line with one word on each side, and the tie goes to the left. The Hebrew
    // letter gets no isolate, which shown() would add.
    EXPECT_EQ(visible(Markup::directed(u"a\r\nא"_s)), u"‹LRM›a\r\nא"_s);
}

TEST(Markup, LinkAtFindsTheRunUnderAPosition)
{
    const Markup::Styled styled = Markup::attributed(u"ab <a href=\"https://a.example\">cd</a> ef"_s);
    // Positions count in the text without its tags, "ab cd ef", so the link covers 3 and 4 and its
    // end is exclusive. A position past the end gives an empty address.
    EXPECT_TRUE(styled.linkAt(0).isEmpty());
    EXPECT_EQ(styled.linkAt(3), QUrl(u"https://a.example"_s));
    EXPECT_EQ(styled.linkAt(4), QUrl(u"https://a.example"_s));
    EXPECT_TRUE(styled.linkAt(5).isEmpty());
    EXPECT_TRUE(styled.linkAt(100).isEmpty());
}

// Random texts from the characters that matter to the two scanners; each must find exactly the
// matches of the pattern it stands for.
QString randomMarkup(QRandomGenerator &random)
{
    // An entry listed twice is drawn twice as often. The letters, digit, underscore and hyphen
    // probe where a tag name ends: after an opening b, a 1 or a Hebrew letter continues the word
    // and makes it no tag, while a hyphen ends the name and the tag counts. The no-break spaces
    // are there because the patterns take them for white space.
    static const QStringList tokens {u"<b"_s, u"<B"_s, u"</"_s, u"<a "_s, u"<a\u00A0"_s, u"<A\t"_s, u"<"_s,
        u">"_s, u">"_s, u"/"_s, u"a"_s, u"b"_s, u"i"_s, u"s"_s, u"strong"_s, u"code"_s, u"em"_s,
        u"blockquote"_s, u"href=\""_s, u"HREF=\""_s, u"\""_s, u"\""_s, u" "_s, u"\u00A0"_s, u"x"_s, u"["_s,
        u"]"_s, u"("_s, u")"_s, u")"_s, u"]("_s, u"[y]("_s, u"http://"_s, u"https://"_s, u"mailto:"_s,
        u"\n"_s, u"_"_s, u"ש"_s, u"1"_s, u"-"_s};
    QString out;
    // The upper bound is exclusive, so a text has 1 to 23 tokens.
    const int count = random.bounded(1, 24);
    for (int i = 0; i < count; ++i)
        out += tokens[random.bounded(int(tokens.size()))];
    return out;
}

TEST(MarkupScanners, FindWhatTheirPatternsFind)
{
    // Three kinds match: the named style tags, an opening a with a double-quoted href, and a bare
    // closing a. The greedy part before href makes the last usable target win, and a target may
    // itself hold a '>'. Unicode properties let \b count Hebrew letters as part of a word.
    const QRegularExpression tags(uR"re(<(/?)(b|strong|i|em|u|s|code|pre|blockquote)\b[^>]*>)re"
                                  uR"re(|<a[\t\n\f\r\p{Z}][^>]*href="([^"]*)"[^>]*>|</a>)re"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption
            | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpression links(
        uR"(\[([^\]\n]*)\]\((https?://[^\t\n\f\r\p{Z})]+|mailto:[^\t\n\f\r\p{Z})]+)\))"_s);
    // An invalid pattern would match nothing and leave no expectations worth comparing.
    ASSERT_TRUE(tags.isValid() && links.isValid());
    // The fixed seed gives the same texts on each run, so a failure repeats and the final counts
    // do not drift.
    QRandomGenerator random(11);
    int tagged = 0;
    int linked = 0;
    for (int round = 0; round < 20000; ++round) {
        const QString text = randomMarkup(random);
        QStringList expected;
        QStringList found;
        for (QRegularExpressionMatchIterator it = tags.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            expected << u"%1-%2 %3 %4"_s.arg(m.capturedStart())
                            .arg(m.capturedEnd())
                            .arg(m.captured().startsWith(u"</"_s))
                            .arg(m.captured(3));
        }
        Markup::TagFinder tagFinder(text);
        // The same Tag is filled again by each call, so next() must overwrite its target too: an
        // address left from an anchor would show in the line of a later style tag.
        for (Markup::Tag tag; tagFinder.next(tag);)
            found << u"%1-%2 %3 %4"_s.arg(tag.start).arg(tag.end).arg(tag.closing).arg(tag.target.toString());
        // Ends the test at the first difference and prints the text behind it, instead of
        // repeating the failure over thousands of rounds.
        ASSERT_EQ(found, expected) << text.toStdString();
        tagged += expected.isEmpty() ? 0 : 1;

        expected.clear();
        found.clear();
        for (QRegularExpressionMatchIterator it = links.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            expected << u"%1-%2 [%3](%4)"_s.arg(m.capturedStart())
                            .arg(m.capturedEnd())
                            .arg(m.captured(1), m.captured(2));
        }
        Markup::MarkdownLinkFinder linkFinder(text);
        for (Markup::MarkdownLink link; linkFinder.next(link);)
            found << u"%1-%2 [%3](%4)"_s.arg(link.start)
                         .arg(link.end)
                         .arg(link.label.toString(), link.target.toString());
        ASSERT_EQ(found, expected) << text.toStdString();
        linked += expected.isEmpty() ? 0 : 1;
    }
    // The rounds reached both kinds of match often enough to mean something.
    EXPECT_GT(tagged, 1000);
    EXPECT_GT(linked, 20);
}

TEST(Bidi, IsolatedWrapsByLean)
{
    // Text without letters, such as 42, falls back to left-to-right, and direction() does the
    // same. A Hebrew first letter wins there too, with three Hebrew letters against six Latin
    // ones.
    EXPECT_EQ(visible(Bidi::isolated(u"Dana"_s)), u"‹LRI›Dana‹PDI›"_s);
    EXPECT_EQ(visible(Bidi::isolated(u"דנה"_s)), u"‹RLI›דנה‹PDI›"_s);
    EXPECT_EQ(visible(Bidi::isolated(u"42"_s)), u"‹LRI›42‹PDI›"_s);
    EXPECT_EQ(Bidi::direction(u"דנה and Dan"_s), Qt::RightToLeft);
    EXPECT_EQ(Bidi::direction(u"123"_s), Qt::LeftToRight);
}

} // namespace
