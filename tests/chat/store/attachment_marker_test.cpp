/*
 * Runs a table of texts through the two marker functions, one that lists the attachment ids found
 * in a text and one that returns the text with those markers taken out. Both are checked on the
 * same row, so they have to agree on what counts as a marker.
 */
#include <gtest/gtest.h>

#include "chat/store/attachment_marker.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace attachment_marker_test_file {

namespace {

struct MarkerCase
{
    const char *name;
    QString text;
    QStringList ids;
    // Equals the text itself where no marker is valid.
    QString without;
};
// A failing row shows its name, not the bytes of its fields.
void PrintTo(const MarkerCase &row, std::ostream *out)
{
    *out << row.name;
}
class MarkerRows : public testing::TestWithParam<MarkerCase>
{
};

TEST_P(MarkerRows, FindsAndRemovesMarkers)
{
    EXPECT_EQ(AttachmentMarker::ids(GetParam().text), GetParam().ids);
    EXPECT_EQ(AttachmentMarker::without(GetParam().text), GetParam().without);
}

// One id at the length limit and one just past it: 79 + 1 = 80 and 80 + 1 = 81 characters. The
// final Z shows that the last character was kept.
const QString eighty = QString(79, u'a') + u'Z';
const QString eightyOne = QString(80, u'a') + u'Z';

// An id is 1 to 80 Latin letters, digits, hyphens or underscores. Blanks, even a line break, may
// follow the colon but not the id. Ids keep their order and repeats, and removal leaves the text
// around a marker alone, so "a [attachment: …] b" keeps both blanks.
INSTANTIATE_TEST_SUITE_P(Rows, MarkerRows,
    testing::Values(
        MarkerCase {"asDeliveryWritesIt", u"Look [attachment: abc-1_X]"_s, {u"abc-1_X"_s}, u"Look "_s},
        MarkerCase {"capitals", u"[ATTACHMENT: F1]"_s, {u"F1"_s}, u""_s},
        MarkerCase {"noSpace", u"see [attachment:f1]."_s, {u"f1"_s}, u"see ."_s},
        MarkerCase {"capitalsNoSpace", u"[Attachment:Q]x"_s, {u"Q"_s}, u"x"_s},
        MarkerCase {"manyBlanks", u"[attachment: \t  f2]"_s, {u"f2"_s}, u""_s},
        MarkerCase {"lineBreakAfterColon", u"[attachment:\nf3]"_s, {u"f3"_s}, u""_s},
        MarkerCase {"eightyCharacters", u"a [attachment: "_s + eighty + u"] b"_s, {eighty}, u"a  b"_s},
        MarkerCase {"eightyOneCharacters", u"a [attachment: "_s + eightyOne + u"] b"_s, {},
            u"a [attachment: "_s + eightyOne + u"] b"_s},
        MarkerCase {"dotInId", u"[attachment: a.b]"_s, {}, u"[attachment: a.b]"_s},
        MarkerCase {"blankInId", u"[attachment: a b]"_s, {}, u"[attachment: a b]"_s},
        MarkerCase {"blankBeforeBracket", u"[attachment: a ]"_s, {}, u"[attachment: a ]"_s},
        MarkerCase {"emptyId", u"[attachment: ]"_s, {}, u"[attachment: ]"_s},
        MarkerCase {"lettersBeyondLatin", u"[attachment: файл]"_s, {}, u"[attachment: файл]"_s},
        MarkerCase {"unclosed", u"[attachment: a"_s, {}, u"[attachment: a"_s},
        MarkerCase {"orderKeptWithRepeats", u"[attachment: b]\n[attachment: a] and [attachment:b]"_s,
            {u"b"_s, u"a"_s, u"b"_s}, u"\n and "_s},
        MarkerCase {"adjacent", u"[attachment:a][attachment:b]"_s, {u"a"_s, u"b"_s}, u""_s},
        MarkerCase {
            "goodBesideBad", u"[attachment: a.b] [attachment: c]"_s, {u"c"_s}, u"[attachment: a.b] "_s},
        MarkerCase {"noMarker", u"plain words"_s, {}, u"plain words"_s},
        MarkerCase {"empty", u""_s, {}, u""_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace attachment_marker_test_file
