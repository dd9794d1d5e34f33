/*
 * Feeds the Markup functions oversized, broken and misleading input. The long texts go through
 * blocks and pieces under a limit on processor time, and the resulting blocks are then checked for
 * runs that cover their text and for links with a web or mail scheme. The shorter tests call
 * attributed, which gives the styled text, or shown, whose result also carries direction marks,
 * and look at the exact text, runs and links.
 */
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

#include "core/markup.h"
#include "support/printers.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace markup_hostile_test {

namespace {

// Counted in QChars of two bytes, as QString sizes are, so a text of this size takes about ten
// megabytes of memory.
constexpr qsizetype fiveMegabytes = 5 * 1024 * 1024;

// A quadratic pass over five megabytes takes hours of this thread's time; a linear one well under
// this even unoptimised.
constexpr qint64 deadlineMs = 20000;

// Rounds down to whole units: "<a " gives 1,747,626 copies, or 5,242,878 characters, two fewer
// than asked for. A unit longer than the size still comes back once. The unit must not be empty,
// as its length is the divisor.
QString repeated(const QString &unit, qsizetype size = fiveMegabytes)
{
    return unit.repeated(std::max<qsizetype>(1, size / unit.size()));
}

// Every link the renderer makes is a web or mail address.
void expectOnlyWebLinks(const Markup::Styled &styled)
{
    for (const Markup::Run &run : styled.runs) {
        if (run.link.isEmpty())
            continue;
        // QUrl returns the scheme in lower case, so upper-case spellings need no comparison of
        // their own.
        const QString scheme = run.link.scheme();
        EXPECT_TRUE(scheme == u"http"_s || scheme == u"https"_s || scheme == u"mailto"_s)
            << run.link.toString().toStdString();
    }
}

// Runs must lie end to end from position 0, in order and with no gap or overlap, and the last must
// stop where the text stops. An empty text with no runs passes. ASSERT_EQ leaves only this helper,
// so the calling test goes on after a failure.
void expectCovers(const Markup::Styled &styled)
{
    qsizetype at = 0;
    for (const Markup::Run &run : styled.runs) {
        ASSERT_EQ(run.start, at);
        at += run.length;
    }
    EXPECT_EQ(at, styled.text.size());
}

struct LongLine
{
    const char *name;
    // A function and not a string, so that a text of several megabytes is built when its test runs
    // and not when the rows are listed.
    std::function<QString()> make;
};

using rows::PrintTo; // a failing row prints as its name

class HostileLine : public testing::TestWithParam<LongLine>
{
};

TEST_P(HostileLine, RendersInLinearTime)
{
    const QString text = GetParam().make();
    // A row that built a short text by mistake would meet the deadline and prove nothing. Half the
    // size is enough because some rows add up to only five sixths of it.
    ASSERT_GE(text.size(), fiveMegabytes / 2);
    // Started after the text is built, so the limit covers just the two Markup calls together; the
    // checks on the runs come after the reading.
    const ThreadClock clock; // this thread's own time: a crowded machine adds nothing to it
    const QList<Markup::Block> blocks = Markup::blocks(text);
    const QList<Markup::Piece> pieces = Markup::pieces(text);
    EXPECT_LT(clock.elapsed(), deadlineMs);
    EXPECT_FALSE(pieces.isEmpty());
    for (const Markup::Block &block : blocks) {
        expectCovers(block.text);
        expectOnlyWebLinks(block.text);
    }
}

QString mixed()
{
    // Every kind of markup, unclosed and interleaved, in one line.
    const QStringList tokens {u"<b>"_s, u"</i>"_s, u"<a href=\""_s, u"\">"_s, u"</a>"_s, u"**"_s, u"["_s,
        u"]("_s, u"https://a.example/"_s, u")"_s, u"&amp;"_s, u"&lt;"_s, u"\\_"_s, u"שלום"_s, u"world"_s,
        u" "_s, u"|"_s, u"-"_s, u"<pre>"_s, u"```"_s, u"?\""_s, u"42"_s, u"\u00A0"_s, u"mailto:a@b"_s,
        u"<a "_s, u">"_s};
    // The fixed seed gives the same token sequence on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    QString out;
    out.reserve(fiveMegabytes);
    // The last token may overshoot the reserved size by a few characters, as tokens are added
    // whole.
    while (out.size() < fiveMegabytes)
        out += tokens[random.bounded(int(tokens.size()))];
    return out;
}

// Most rows repeat an opening whose end is missing or comes once at the very end. Searching to the
// end of the text from each opening would cost, for 1,747,626 copies of "<a ", about 4.6 trillion
// steps, far past the deadline.
INSTANTIATE_TEST_SUITE_P(Rows, HostileLine,
    testing::Values(LongLine {"anchorsWithoutTargets", [] { return repeated(u"<a "_s) + u'>'; }},
        LongLine {"anchorsWithoutAnEnd", [] { return repeated(u"<a href=\"x"_s); }},
        LongLine {"anchorsWithoutAClosingQuote", [] { return repeated(u"<a href=\"x>"_s); }},
        LongLine {"tagsWithoutAnEnd", [] { return repeated(u"<b"_s); }},
        LongLine {"tagsSharingOneEnd", [] { return repeated(u"<b <i "_s) + u'>'; }},
        LongLine {"openBrackets", [] { return repeated(u"["_s); }},
        LongLine {"linksWithoutAnEnd", [] { return repeated(u"[a](http://x"_s); }},
        LongLine {"linksWithoutTargets", [] { return repeated(u"[a]("_s); }},
        LongLine {"asterisks", [] { return repeated(u"*"_s); }},
        LongLine {"addresses", [] { return repeated(u"https://a.example/"_s); }},
        LongLine {"schemesOnly", [] { return repeated(u"http://"_s); }},
        LongLine {"entities", [] { return repeated(u"&amp;lt;"_s); }},
        LongLine {"escapes", [] { return repeated(u"\\_\\\\"_s); }},
        LongLine {"englishPhraseInAHebrewLine",
            [] {
                // Half plus a third of the full size, about 4.4 million characters, with the
                // larger share in Hebrew.
                return repeated(u"שלום "_s, fiveMegabytes / 2) + repeated(u"word 1.5, "_s, fiveMegabytes / 3);
            }},
        LongLine {"hebrewPhraseInAnEnglishLine",
            [] {
                return repeated(u"word "_s, fiveMegabytes / 2) + repeated(u"שלום 2 "_s, fiveMegabytes / 3);
            }},
        LongLine {"oneHebrewWordWithoutSpaces", [] { return u"א"_s + repeated(u"x"_s); }},
        LongLine {"oneLatinWordOfDots", [] { return u"שלום a"_s + repeated(u"."_s); }},
        LongLine {"questionMarks", [] { return u"שלום a"_s + repeated(u"?"_s); }},
        LongLine {"pipesAndHyphens", [] { return repeated(u"|-|"_s); }},
        LongLine {
            "tableOfManyLines", [] { return u"| a | b |\n|---|---|\n"_s + repeated(u"| 1 | 2 |\n"_s); }},
        LongLine {"headersWithoutDelimiters", [] { return repeated(u"| a | b |\n"_s) + u"-"_s; }},
        LongLine {"fences", [] { return repeated(u"```\n| a |\n|---|\n"_s); }},
        LongLine {"manyLines", [] { return repeated(u"שלום world\n\nhello עולם\n"_s); }},
        LongLine {"lineFeedsOnly", [] { return repeated(u"\n"_s); }},
        LongLine {"boldRunsWithSpaces", [] { return repeated(u"**a** "_s); }},
        LongLine {"tagRuns", [] { return repeated(u"<b>a</b> <i>b</i> "_s); }}, LongLine {"mixed", mixed}),
    [](const auto &row) { return std::string(row.param.name); });

// A parser that called itself for each open tag would need 100,000 nested calls here.
TEST(MarkupHostile, HundredThousandNestedTagsNeedNoDeepStack)
{
    const QString text = u"<b>"_s.repeated(100000) + u"x"_s + u"</b>"_s.repeated(100000) + u" after"_s;
    const Markup::Styled styled = Markup::attributed(text);
    EXPECT_EQ(styled.text, u"x after"_s);
    ASSERT_EQ(styled.runs.size(), 2);
    // Bold inside bold stays a single flag, so the depth leaves no trace in the run. The second
    // run, " after", shows that all the tags were closed again.
    EXPECT_EQ(styled.runs[0].intents, Markup::Intents(Markup::Intent::StronglyEmphasized));
    EXPECT_FALSE(styled.runs[1].intents);
    EXPECT_EQ(Markup::blocks(text).size(), 1);
}

TEST(MarkupHostile, LongPhraseIsIsolatedWhole)
{
    // One match of a hundred thousand words: the engine must not run out of backtracking stack.
    const QString text = u"שלום "_s.repeated(100001) + u"word, 12 "_s.repeated(100000) + u"סוף"_s;
    // Hebrew has 400,007 letters here and Latin 400,000, and the result is expected to open with
    // the right-to-left mark U+200F. A single pair of isolate marks has to enclose the whole
    // English stretch, numbers and commas included.
    const Markup::Styled styled = Markup::shown(text);
    EXPECT_EQ(styled.text.count(QChar(0x2066)), 1);
    EXPECT_EQ(styled.text.count(QChar(0x2069)), 1);
    EXPECT_TRUE(styled.text.startsWith(QChar(0x200F)));
}

TEST(MarkupHostile, UnclosedTagsStyleTheRest)
{
    const Markup::Styled styled
        = Markup::attributed(u"<b>bold <i>both <a href=\"https://a.example\">link <code>end"_s);
    EXPECT_EQ(styled.text, u"bold both link end"_s);
    // A new run starts at each tag: "bold ", "both ", "link " and "end". The anchor is never
    // closed, so the last run carries its link as well as the code style.
    ASSERT_EQ(styled.runs.size(), 4);
    EXPECT_EQ(styled.runs[2].link, QUrl(u"https://a.example"_s));
    EXPECT_EQ(styled.runs[3].link, QUrl(u"https://a.example"_s));
    EXPECT_TRUE(styled.runs[3].intents.testFlag(Markup::Intent::Code));
    // A tag cut off by the end of the text is shown as typed.
    EXPECT_EQ(Markup::attributed(u"a <b class=\"x"_s).text, u"a <b class=\"x"_s);
    EXPECT_EQ(
        Markup::attributed(u"a <a href=\"https://a.example"_s).text, u"a <a href=\"https://a.example"_s);
}

TEST(MarkupHostile, InvalidUtf8ArrivesAsReplacementCharacters)
{
    // Three kinds of bad bytes: 0xFF, which UTF-8 never uses, a lead byte followed by "(" instead
    // of its second byte, and a surrogate written as three bytes.
    const QString text = QString::fromUtf8("\xff<b>\xc3(x</b> \xed\xa0\x80 https://a.example");
    ASSERT_TRUE(text.contains(QChar(QChar::ReplacementCharacter)));
    const Markup::Styled styled = Markup::shown(text);
    expectCovers(styled);
    EXPECT_TRUE(styled.runs.size() >= 3);
    EXPECT_FALSE(styled.linkAt(styled.text.indexOf(u"https"_s)).isEmpty());
}

// Lone surrogates come in through JSON escapes ("\ud800"); the pattern engine refuses such a
// subject outright, which would silently turn off every link and bold run of the whole text.
TEST(MarkupHostile, LoneSurrogatesDoNotTurnOffTheMarkup)
{
    QString text = u"**bold** https://a.example "_s;
    // Appended as a QChar because a string literal cannot name a surrogate by its code point. The
    // text between the two halves keeps them from forming a valid pair.
    text += QChar(0xD800);
    text += u" end "_s;
    text += QChar(0xDC00);
    const Markup::Styled styled = Markup::attributed(text);
    EXPECT_EQ(styled.runs.first().intents, Markup::Intents(Markup::Intent::StronglyEmphasized));
    EXPECT_FALSE(styled.linkAt(styled.text.indexOf(u"https"_s)).isEmpty());
    // One replacement for each lone half, so the text keeps its length and later positions do not
    // shift.
    EXPECT_EQ(styled.text.count(QChar(QChar::ReplacementCharacter)), 2);
    // A well-formed pair beyond the basic plane is kept as it is.
    EXPECT_EQ(Markup::attributed(u"**😀**"_s).text, u"😀"_s);
}

struct LinkCase
{
    const char *name;
    QString input;
};

class NonWebLink : public testing::TestWithParam<LinkCase>
{
};

TEST_P(NonWebLink, NeverBecomesALink)
{
    // Both functions are tried, so that the step from attributed to shown cannot add a link
    // either.
    for (const Markup::Styled &styled :
        {Markup::attributed(GetParam().input), Markup::shown(GetParam().input)}) {
        // The text still shows, only not as a link: an empty result would pass for the wrong reason.
        EXPECT_FALSE(styled.text.trimmed().isEmpty());
        for (const Markup::Run &run : styled.runs)
            EXPECT_TRUE(run.link.isEmpty()) << run.link.toString().toStdString();
    }
}

// The numeric entities stand for "j" and ":", so the scheme has to be judged on the decoded
// address. "httpx" begins with "http", which means comparing only the start of the scheme is not
// enough.
INSTANTIATE_TEST_SUITE_P(Rows, NonWebLink,
    testing::Values(LinkCase {"anchorScript", u"<a href=\"javascript:alert(1)\">x</a>"_s},
        LinkCase {"anchorScriptUpperCase", u"<a href=\"JAVASCRIPT:alert(1)\">x</a>"_s},
        LinkCase {"anchorScriptAfterASpace", u"<a href=\" javascript:alert(1)\">x</a>"_s},
        LinkCase {"anchorScriptByNumericEntity", u"<a href=\"&#106;avascript:alert(1)\">x</a>"_s},
        LinkCase {"anchorScriptByEntities", u"<a href=\"javascript&#58;alert(1)\">x &amp; y</a>"_s},
        LinkCase {"anchorData", u"<a href=\"data:text/html,hello\">x</a>"_s},
        LinkCase {"anchorFile", u"<a href=\"file:///etc/passwd\">x</a>"_s},
        LinkCase {"anchorLookalikeScheme", u"<a href=\"httpx://a.example\">x</a>"_s},
        LinkCase {"anchorWebThenScriptInside", u"<a href=\"https://a.example\x0Ajavascript:x\">x</a>"_s},
        LinkCase {"markdownScript", u"[x](javascript:alert(1)) **b**"_s},
        LinkCase {"markdownFile", u"[x](file:///etc/passwd) **b**"_s},
        LinkCase {"bareScript", u"javascript:alert(1) **b**"_s},
        LinkCase {"encodedAnchor", u"&lt;a href=\"javascript:alert(1)\"&gt;x&lt;/a&gt;"_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace markup_hostile_test
