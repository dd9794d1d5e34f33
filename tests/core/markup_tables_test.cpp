/*
 * Checks how Markup::pieces splits a text into tables and the plain text between them. Each row
 * gives an input and the pieces expected from it, built with the small helpers text and table.
 * Found and expected lists are compared twice, first as readable descriptions and then as the
 * pieces themselves.
 */
#include <gtest/gtest.h>

#include "core/markup.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

using Markup::Piece;

// Turns a piece into one short string for failure messages: head a, b with one row 1, 2 becomes
// "table[a¦b](1¦2)". The broken bar separates cells because a cell may itself hold an ordinary
// pipe.
QString describedPiece(const Piece &piece)
{
    if (piece.kind == Piece::Kind::Text)
        return u"text["_s + piece.text + u']';
    QString out = u"table["_s + piece.head.join(u'¦') + u']';
    for (const QStringList &row : piece.rows)
        out += u"("_s + row.join(u'¦') + u')';
    return out;
}

QStringList described(const QList<Piece> &pieces)
{
    QStringList out;
    for (const Piece &piece : pieces)
        out.append(describedPiece(piece));
    return out;
}

struct PiecesCase
{
    const char *name;
    QString input;
    QList<Piece> expected; // empty: one text piece holding the input unchanged
};

using rows::PrintTo; // a failing row prints as its name

class Pieces : public testing::TestWithParam<PiecesCase>
{
};

// A table needs a header line and, right below it, a delimiter line that has a pipe, as many cells
// as the header, and only hyphens with optional colons at the ends of a cell. Rows are fitted to
// the header's width: with two columns, "1 | 2 | 3" loses the 3 and "1" gains an empty cell.
TEST_P(Pieces, SplitsTablesFromText)
{
    // Even an empty text is expected to give one piece, so an empty list is free to serve as the
    // shorthand.
    const QList<Piece> expected
        = GetParam().expected.isEmpty() ? QList<Piece> {Piece::plain(GetParam().input)} : GetParam().expected;
    const QList<Piece> found = Markup::pieces(GetParam().input);
    EXPECT_EQ(described(found), described(expected));
    // The descriptions can agree where the pieces differ: one cell "a¦b" reads the same as the two
    // cells "a" and "b".
    EXPECT_EQ(found, expected);
}

Piece text(const QString &text)
{
    return Piece::plain(text);
}

// Without rows it stands for a table that ends right after its delimiter line.
Piece table(const QStringList &head, const QList<QStringList> &rows = {})
{
    return Piece::table(head, rows);
}

// Inside a code fence or an open <pre>, table lines stay text. Backticks and tildes close each
// other's fences, and an unclosed <pre> lasts to the end of the input, past blank lines. An
// escaped pipe belongs to its cell, yet a line with no other pipe still counts as a row. Line
// breaks around the text between tables are dropped, and if nothing else is left there is no
// piece.
INSTANTIATE_TEST_SUITE_P(Rows, Pieces,
    testing::Values(PiecesCase {"pipesWithoutAHyphen", u"a | b\nc | d"_s, {}},
        PiecesCase {"hyphenElsewhereWithoutADelimiter", u"a | b\nc | d\nwell-known"_s, {}},
        PiecesCase {"emptyText", u""_s, {}},
        PiecesCase {"outerPipes", u"| a | b |\n|---|:---:|\n| 1 | 2 |"_s,
            {table({u"a"_s, u"b"_s}, {{u"1"_s, u"2"_s}})}},
        PiecesCase {
            "noOuterPipes", u"a | b\n--- | ---\nc | d"_s, {table({u"a"_s, u"b"_s}, {{u"c"_s, u"d"_s}})}},
        PiecesCase {"delimiterWithoutAPipe", u"a | b\n---\nc | d"_s, {}},
        PiecesCase {"delimiterWithTooFewCells", u"| a | b |\n| - |"_s, {}},
        PiecesCase {"spacedDelimiterCell", u"| a | b |\n| : - : | --- |"_s, {}},
        PiecesCase {"letterInADelimiterCell", u"| a | b |\n| -x- | --- |"_s, {}},
        PiecesCase {"longRowIsCut", u"| a | b |\n|---|---|\n| 1 | 2 | 3 |"_s,
            {table({u"a"_s, u"b"_s}, {{u"1"_s, u"2"_s}})}},
        PiecesCase {"shortRowIsFilled", u"| a | b |\n|---|---|\n| 1 |"_s,
            {table({u"a"_s, u"b"_s}, {{u"1"_s, u""_s}})}},
        PiecesCase {"escapedPipeStaysInItsCell", u"| h | i |\n|---|---|\na \\| b"_s,
            {table({u"h"_s, u"i"_s}, {{u"a | b"_s, u""_s}})}},
        PiecesCase {"otherBackslashesStay", u"| h | i |\n|---|---|\n| x\\y | \\ |"_s,
            {table({u"h"_s, u"i"_s}, {{u"x\\y"_s, u"\\"_s}})}},
        PiecesCase {"escapedFinalPipe", u"| h | i |\n|---|---|\n| a | b \\|"_s,
            {table({u"h"_s, u"i"_s}, {{u"a"_s, u"b |"_s}})}},
        PiecesCase {"paragraphTableParagraph", u"Intro\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nOutro"_s,
            {text(u"Intro"_s), table({u"a"_s, u"b"_s}, {{u"1"_s, u"2"_s}}), text(u"Outro"_s)}},
        PiecesCase {
            "tableWithoutRows", u"x\n| a | b |\n|---|---|"_s, {text(u"x"_s), table({u"a"_s, u"b"_s})}},
        PiecesCase {"headerAsTheLastLine", u"x-y\n| a | b |"_s, {}},
        PiecesCase {"fenceKeepsTablesOut", u"```\n| a | b |\n|---|---|\n```\n| c | d |\n|---|---|"_s,
            {text(u"```\n| a | b |\n|---|---|\n```"_s), table({u"c"_s, u"d"_s})}},
        PiecesCase {"fenceWithALanguage", u"  ```cpp\n| a | b |\n|---|---|\n```"_s, {}},
        PiecesCase {"tildesCloseABacktickFence", u"```\n| a | b |\n|---|---|\n~~~\n| c | d |\n|---|---|"_s,
            {text(u"```\n| a | b |\n|---|---|\n~~~"_s), table({u"c"_s, u"d"_s})}},
        PiecesCase {"unclosedPre", u"<pre>\n| a | b |\n|---|---|\n\n| c | d |\n|---|---|"_s, {}},
        PiecesCase {"preClosedOnItsLine", u"<pre>x</pre>\n| a | b |\n|---|---|"_s,
            {text(u"<pre>x</pre>"_s), table({u"a"_s, u"b"_s})}},
        PiecesCase {"strayClosingPre", u"</pre>\n| a | b |\n|---|---|"_s,
            {text(u"</pre>"_s), table({u"a"_s, u"b"_s})}},
        PiecesCase {"headerHoldingPre", u"<pre> | a\n--- | ---"_s, {}},
        PiecesCase {"lineAfterTheRowsIsRead",
            u"| a | b |\n|---|---|\n| 1 | 2 |\nafter\n| c | d |\n|---|---|\n| 3 | 4 |"_s,
            {table({u"a"_s, u"b"_s}, {{u"1"_s, u"2"_s}}), text(u"after"_s),
                table({u"c"_s, u"d"_s}, {{u"3"_s, u"4"_s}})}},
        PiecesCase {"blankLinesBetweenTablesGiveNoPiece", u"| a |\n|---|\n\n\n| b |\n|---|"_s,
            {table({u"a"_s}), table({u"b"_s})}},
        PiecesCase {"lineBreaksTrimmedFromText", u"\r\nIntro\r\n\n| a |\n|---|\n\nOutro\n\n"_s,
            {text(u"Intro"_s), table({u"a"_s}), text(u"Outro"_s)}},
        // A pipe carrying a combining mark is one character with it, not a separator.
        PiecesCase {"pipeWithACombiningMark", u"| a | b |\n|---|---|\n| x |\u0301 y | z |"_s,
            {table({u"a"_s, u"b"_s}, {{u"x |\u0301 y"_s, u"z"_s}})}},
        PiecesCase {"hebrewTable", u"| שם | ערך |\n| --- | --- |\n| א | 1 |"_s,
            {table({u"שם"_s, u"ערך"_s}, {{u"א"_s, u"1"_s}})}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(MarkupPieces, TextWithoutATableIsTheSameString)
{
    // The input has both a pipe and a hyphen, so neither being absent can settle the matter early.
    // fromUtf8 allocates a buffer of its own, and isSharedWith compares buffers and not
    // characters, so an equal copy would fail.
    const QString input = QString::fromUtf8("a | b\nno table - here");
    const QList<Piece> found = Markup::pieces(input);
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found.first().text.isSharedWith(input)); // returned, not rebuilt
}

} // namespace
