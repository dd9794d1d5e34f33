/*
 * Puts awkward file names through FileNames::safe and compares the single name that comes back. A
 * table of rows pins exact results for folders, dots, control characters, direction marks and cut
 * names, and a separate test runs names of 10000 characters in three scripts. The length rule that
 * both share is 200 bytes of UTF-8, not 200 characters, with a short extension kept at the end.
 */
#include <gtest/gtest.h>

#include "core/file_names.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

// Lets the length rows be added up in bytes: 98 of ש is 196, as each takes two bytes in UTF-8.
QString times(const QString &piece, qsizetype count)
{
    return piece.repeated(count);
}

struct SafeNameCase
{
    // Becomes the end of the test's name, so it must be unique among the rows and hold only
    // letters, digits and underscores.
    const char *name;
    QString input;
    // Expected back when nothing usable is left of the input, as with "..", "///" or control
    // characters alone.
    QString fallback;
    QString expected;
};
class SafeFileNames : public testing::TestWithParam<SafeNameCase>
{
};

TEST_P(SafeFileNames, GiveOneBoundedNameInsideTheFolder)
{
    const SafeNameCase &row = GetParam();
    EXPECT_EQ(FileNames::safe(row.input, row.fallback), row.expected);
}

// The long rows all come out at 200 bytes. With ".pdf" taking 4, 196 are left: 196 of a, 98 of ש
// or 49 emoji. An extension of 31 letters is still kept (168 + 1 + 31), while one of 250 counts as
// part of the name and is cut with it. Direction marks go before the dots are judged, so ".."
// wrapped in overrides still gives the fallback.
INSTANTIATE_TEST_SUITE_P(Rows, SafeFileNames,
    testing::Values(SafeNameCase {"plain", u"plan.pdf"_s, u"file"_s, u"plan.pdf"_s},
        SafeNameCase {"empty", QString(), u"file"_s, u"file"_s},
        SafeNameCase {"ownFallback", QString(), u"attachment"_s, u"attachment"_s},
        SafeNameCase {"dot", u"."_s, u"file"_s, u"file"_s},
        SafeNameCase {"dotdot", u".."_s, u"file"_s, u"file"_s},
        SafeNameCase {"threeDotsAreAName", u"..."_s, u"file"_s, u"..."_s},
        SafeNameCase {"folder", u"a/b"_s, u"file"_s, u"b"_s},
        SafeNameCase {"backslash", u"a\\b"_s, u"file"_s, u"b"_s},
        SafeNameCase {"separatorsOnly", u"///"_s, u"file"_s, u"file"_s},
        SafeNameCase {"mixedSeparators", u"\\/\\"_s, u"file"_s, u"file"_s},
        SafeNameCase {"trailingSlash", u"docs/"_s, u"file"_s, u"file"_s},
        SafeNameCase {"climbing", u"../../etc/passwd"_s, u"file"_s, u"passwd"_s},
        SafeNameCase {"absolute", u"/etc/passwd"_s, u"file"_s, u"passwd"_s},
        SafeNameCase {"windowsClimbing", u"..\\..\\escape.pdf"_s, u"file"_s, u"escape.pdf"_s},
        SafeNameCase {"endsInDotdot", u"a/.."_s, u"file"_s, u"file"_s},
        SafeNameCase {"hidden", u".notes"_s, u"file"_s, u".notes"_s},
        SafeNameCase {"controlCharacters", u"re\nport\t.txt\x01"_s, u"file"_s, u"report.txt"_s},
        SafeNameCase {"nul", QString(u"a\0b.pdf"_s), u"file"_s, u"ab.pdf"_s},
        SafeNameCase {"onlyControl", u"\x7f\x1b"_s, u"file"_s, u"file"_s},
        SafeNameCase {"directionOverride", u"invoice\u202Efdp.exe"_s, u"file"_s, u"invoicefdp.exe"_s},
        SafeNameCase {"isolatesAndMarks", u"\u2066a\u200Fb\u061C\u2069.txt"_s, u"file"_s, u"ab.txt"_s},
        SafeNameCase {"overridesAroundDots", u"\u202E..\u202C"_s, u"file"_s, u"file"_s},
        SafeNameCase {"hebrew", u"תוכנית.pdf"_s, u"file"_s, u"תוכנית.pdf"_s},
        SafeNameCase {"spaces", u"roof quote (2).pdf"_s, u"file"_s, u"roof quote (2).pdf"_s},
        SafeNameCase {
            "exactlyTheLimit", times(u"a"_s, 196) + u".pdf"_s, u"file"_s, times(u"a"_s, 196) + u".pdf"_s},
        SafeNameCase {"longWithOverrides", u"\u202E"_s + times(u"a"_s, 300) + u"\u2066gpj.exe\u2069"_s,
            u"file"_s, times(u"a"_s, 196) + u".exe"_s},
        SafeNameCase {"longHebrew", times(u"ש"_s, 150) + u".pdf"_s, u"file"_s, times(u"ש"_s, 98) + u".pdf"_s},
        SafeNameCase {"longEmojiKeepsWholeCharacters", times(u"😀"_s, 60) + u".txt"_s, u"file"_s,
            times(u"😀"_s, 49) + u".txt"_s},
        SafeNameCase {"longestKeptExtension", times(u"a"_s, 300) + u"."_s + times(u"b"_s, 31), u"file"_s,
            times(u"a"_s, 168) + u"."_s + times(u"b"_s, 31)},
        SafeNameCase {
            "longExtensionIsNotKept", u"a."_s + times(u"b"_s, 250), u"file"_s, u"a."_s + times(u"b"_s, 198)},
        SafeNameCase {
            "longHiddenHasNoExtension", u"."_s + times(u"a"_s, 300), u"file"_s, u"."_s + times(u"a"_s, 199)},
        SafeNameCase {"longEndingInADot", times(u"a"_s, 300) + u"."_s, u"file"_s, times(u"a"_s, 200)}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(SafeFileNameLength, ALongNameFitsTheFileSystemAndKeepsItsExtension)
{
    for (const QString &unit : {u"a"_s, u"ש"_s, u"😀"_s}) {
        const QString name = QString(unit).repeated(10000) + u".pdf"_s;
        const QString safe = FileNames::safe(name, u"file"_s);
        EXPECT_LE(safe.toUtf8().size(), 200) << unit.toStdString();
        // The lower bound catches a cut that counts characters as if each took the most bytes,
        // which would leave the Latin name far too short.
        EXPECT_GE(safe.toUtf8().size(), 190) << unit.toStdString();
        EXPECT_TRUE(safe.endsWith(u".pdf"_s));
        EXPECT_TRUE(safe.chopped(4).startsWith(unit));
        // An emoji is two UTF-16 units, so a cut between them would leave a high surrogate just
        // before ".pdf".
        EXPECT_FALSE(safe.chopped(4).back().isHighSurrogate()); // no half character
    }
    // Without an extension all 200 bytes go to the name, and for ASCII the count of units equals
    // that of bytes.
    EXPECT_EQ(FileNames::safe(u"x"_s.repeated(10000), u"file"_s).size(), 200);
}

} // namespace
