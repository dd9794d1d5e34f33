/*
 * Checks which spans of a text get marked for a query. Each row compares the whole list of spans,
 * so count, order, position and length are tested together. Matching ignores case and accents, but
 * spans refer to the text as given, so its combining marks count towards the length.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "chat/search/search_mark.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace SearchMark {
// GoogleTest finds this by argument-dependent lookup, so it must stay in Range's namespace; a
// failing row then prints a span as [12, +6].
void PrintTo(const Range &range, std::ostream *out)
{
    *out << '[' << range.start << ", +" << range.length << ']';
}
} // namespace SearchMark

namespace search_mark_test_file {

namespace {

using SearchMark::Range;

// The spans are in UTF-16 units of the text, as a text layout takes them.
struct MarkCase
{
    const char *name;
    QString text;
    QString query;
    QList<Range> marked;
};
class SearchMarkRows : public testing::TestWithParam<MarkCase>
{
};

TEST_P(SearchMarkRows, MarksEveryWholeOccurrence)
{
    EXPECT_EQ(SearchMark::marked(GetParam().text, GetParam().query), GetParam().marked);
}

qsizetype length(const QString &text)
{
    return text.size();
}

const QString pointedShalom = u"שָׁלוֹם"_s; // with its points: more units than letters
// Five units for four letters: a span of four would cut the accent off its letter.
const QString decomposedCafe = u"cafe\u0301"_s;

// After a match the scan goes on from its end, so "aa" in "aaaaa" gives 0 and 2 and leaves the
// last letter. An emoji outside the basic plane takes two units, which puts "report" at 3 after
// one emoji and a blank. A person inside a joined family emoji is not marked, since only whole
// visible characters match.
INSTANTIATE_TEST_SUITE_P(Rows, SearchMarkRows,
    testing::Values(
        MarkCase {"everyCase", u"Report: the report is REPORTED"_s, u"report"_s, {{0, 6}, {12, 6}, {22, 6}}},
        MarkCase {"neverOverlapping", u"aaaa"_s, u"aa"_s, {{0, 2}, {2, 2}}},
        MarkCase {"oddOverlapLeftOver", u"aaaaa"_s, u"aa"_s, {{0, 2}, {2, 2}}},
        MarkCase {"accentInTheText", u"Le café au lait"_s, u"cafe"_s, {{3, 4}}},
        MarkCase {"accentInTheQuery", u"Le cafe au lait"_s, u"café"_s, {{3, 4}}},
        MarkCase {"decomposedAccentMarkedWithItsLetter", decomposedCafe + u" noir"_s, u"cafe"_s,
            {{0, length(decomposedCafe)}}},
        MarkCase {"decomposedTextComposedQuery", u"un "_s + decomposedCafe, u"CAFÉ"_s,
            {{3, length(decomposedCafe)}}},
        MarkCase {"phraseNotItsWords", u"The due date: due soon, date later, DUE DATE"_s, u"due date"_s,
            {{4, 8}, {36, 8}}},
        MarkCase {"queryTrimmed", u"find the word here"_s, u"  word\n"_s, {{9, 4}}},
        MarkCase {"blankQuery", u"anything"_s, u" \n\t"_s, {}}, MarkCase {"emptyText", u""_s, u"word"_s, {}},
        MarkCase {"notFound", u"nothing here"_s, u"invoice"_s, {}},
        MarkCase {"notAPattern", u"a.b axb a*b"_s, u"a*b"_s, {{8, 3}}},
        MarkCase {"hebrewPointsInTheText", pointedShalom + u" עליכם, שלום"_s, u"שלום"_s,
            {{0, length(pointedShalom)}, {length(pointedShalom) + 8, 4}}},
        MarkCase {"hebrewPointsInTheQuery", u"שלום עליכם"_s, pointedShalom, {{0, 4}}},
        MarkCase {"russianCase", u"Привет, ПРИВЕТ"_s, u"привет"_s, {{0, 6}, {8, 6}}},
        MarkCase {"russianYo", u"Ёлка и елка"_s, u"елка"_s, {{0, 4}, {7, 4}}},
        MarkCase {"afterAnEmoji", u"😀 report"_s, u"REPORT"_s, {{3, 6}}},
        MarkCase {"emojiAsTheQuery", u"ok 👍 and 👍"_s, u"👍"_s, {{3, 2}, {10, 2}}},
        MarkCase {"partOfAnEmojiSequence", u"👨\u200D👩\u200D👧 family"_s, u"👩"_s, {}},
        MarkCase {"marksAloneFindNothing", u"cafe\u0301"_s, u"\u0301"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace search_mark_test_file
