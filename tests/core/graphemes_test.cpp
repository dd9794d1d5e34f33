/*
 * Checks two ways of measuring text: Graphemes::count gives the characters a reader sees, and
 * Graphemes::shortened cuts a long text and marks the cut with an ellipsis. Each has its own table
 * of rows and one test that runs them. The two measure differently: the rows for shortened only
 * add up when its limit is read in UTF-16 units.
 */
#include <gtest/gtest.h>

#include "core/graphemes.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

struct GraphemeCase
{
    const char *name;
    QString text;
    // Characters as seen, not the length of the string: the joined family is 8 UTF-16 units and
    // counts as 1.
    qsizetype count;
};
class GraphemeCount : public testing::TestWithParam<GraphemeCase>
{
};

TEST_P(GraphemeCount, CountsWhatTheUserSees)
{
    EXPECT_EQ(Graphemes::count(GetParam().text), GetParam().count);
}

// Regional letters pair up from the left, so four of them make two flags. A carriage return with
// its line feed is one character, and half a surrogate pair still counts as one of its own.
INSTANTIATE_TEST_SUITE_P(Rows, GraphemeCount,
    testing::Values(GraphemeCase {"empty", u""_s, 0}, GraphemeCase {"latin", u"Garden"_s, 6},
        GraphemeCase {"blanks", u"a b"_s, 3}, GraphemeCase {"combiningAccent", u"e\u0301te\u0301"_s, 3},
        // 80 marks on one letter are one character, so they pass an 80-character limit
        GraphemeCase {"eightyMarksOnOneLetter", u"a"_s + QString(80, QChar(0x0301)), 1},
        GraphemeCase {"eightyMarksAlone", QString(80, QChar(0x0301)), 1},
        GraphemeCase {"hebrewWithPoints", u"שָׁלוֹם"_s, 4},
        GraphemeCase {"mixedDirections", u"גינה Garden"_s, 11},
        GraphemeCase {"surrogatePair", u"\U0001F9ED"_s, 1},
        GraphemeCase {"joinedFamily", u"\U0001F469\u200D\U0001F469\u200D\U0001F467"_s, 1},
        GraphemeCase {"skinTone", u"\U0001F44D\U0001F3FD"_s, 1},
        GraphemeCase {"flag", u"\U0001F1EE\U0001F1F1"_s, 1},
        GraphemeCase {"twoFlags", u"\U0001F1EE\U0001F1F1\U0001F1F7\U0001F1FA"_s, 2},
        GraphemeCase {"carriageReturnLineFeed", u"a\r\nb"_s, 3},
        GraphemeCase {"loneSurrogate", QString(QChar(0xD83E)) + u"a"_s, 2}),
    [](const auto &row) { return std::string(row.param.name); });

struct ShortenedCase
{
    const char *name;
    QString text;
    // A limit in UTF-16 units that leaves out the ellipsis: "Gardens" at 6 gives six letters and
    // the mark.
    qsizetype most;
    QString shown;
};
class GraphemeShortened : public testing::TestWithParam<ShortenedCase>
{
};

// A long text is cut at the end of a whole character, never inside a pair or off its marks.
TEST_P(GraphemeShortened, CutsAtTheEndOfACharacter)
{
    EXPECT_EQ(Graphemes::shortened(GetParam().text, GetParam().most), GetParam().shown);
}

// In "ab🧭c" at 3 the emoji would end at unit 4, so the cut falls back to 2; in "a🧭bc" it ends at 3
// and stays. The accent in "cafés" has to remain a separate mark: then e ends at 4 but its mark at
// 5, and the cut falls back to "caf". Saved as a single é, it would fit.
INSTANTIATE_TEST_SUITE_P(Rows, GraphemeShortened,
    testing::Values(ShortenedCase {"shortStaysWhole", u"Garden"_s, 6, u"Garden"_s},
        ShortenedCase {"longIsMarked", u"Gardens"_s, 6, u"Garden…"_s},
        ShortenedCase {"pairKeptWhole", u"ab🧭c"_s, 3, u"ab…"_s},
        ShortenedCase {"markStaysOnItsLetter", u"cafés"_s, 4, u"caf…"_s},
        ShortenedCase {"pairJustFits", u"a🧭bc"_s, 3, u"a🧭…"_s},
        ShortenedCase {"nothingRoom", u"abc"_s, 0, u"…"_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
