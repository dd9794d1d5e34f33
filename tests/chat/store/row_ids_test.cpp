/*
 * Checks that a list of row ids gives back the strings it was given, whether an id came in as text
 * or as a bare number. The parameterised test puts one id between two fixed ones and looks it up
 * from both ends; the plain tests hold duplicates and compare lists built by both routes.
 */
#include <gtest/gtest.h>

#include "chat/store/row_ids.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace row_ids_test_file {

namespace {

// Ids kept as numbers and ids kept as text read back, compare and are found as the strings
// they stand for; none is turned into another id.
struct IdCase
{
    const char *name;
    QString id;
};
class RowIdForms : public testing::TestWithParam<IdCase>
{
};

TEST_P(RowIdForms, ReadBackAndFoundAsTheirText)
{
    const QString id = GetParam().id;
    RowIds ids;
    ids.append(u"lane:task:12:40:0"_s);
    ids.append(id);
    ids.appendSeq(7);
    EXPECT_EQ(ids.at(1), id);
    EXPECT_EQ(ids.indexOf(id), 1);
    // When the id under test is itself seq:7, the number appended last is a second copy, so the
    // last match moves to 2 while the first stays at 1.
    EXPECT_EQ(ids.lastIndexOf(id), id == u"seq:7"_s ? 2 : 1);
    EXPECT_EQ(ids, (QStringList {u"lane:task:12:40:0"_s, id, u"seq:7"_s}));
    EXPECT_EQ(ids.toList(), (QStringList {u"lane:task:12:40:0"_s, id, u"seq:7"_s}));
    EXPECT_EQ(ids.indexOf(u"seq:7"_s), id == u"seq:7"_s ? 1 : 2);
}

// A list that read seq:042 as the number 42 would give back seq:42 and fail at(1).
INSTANTIATE_TEST_SUITE_P(Forms, RowIdForms,
    testing::Values(IdCase {"stored", u"seq:42"_s}, IdCase {"sameAsTheNumberOne", u"seq:7"_s},
        IdCase {"leadingZero", u"seq:042"_s}, IdCase {"zero", u"seq:0"_s}, IdCase {"negative", u"seq:-3"_s},
        IdCase {"noNumber", u"seq:"_s}, IdCase {"trailingText", u"seq:4a"_s},
        IdCase {"nineteenFigures", u"seq:1234567890123456789"_s}, IdCase {"lane", u"lane:run:3:0"_s},
        IdCase {"uuid", u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s}, IdCase {"empty", QString()}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(RowIds, FindsTheFirstAndTheLastOfAnIdHeldTwice)
{
    RowIds ids(QStringList {u"seq:1"_s, u"seq:2"_s, u"task:3"_s, u"seq:2"_s, u"task:3"_s});
    // The list is now 1, 2, task 3, 2, task 3, 2, so the number lands at index 5.
    ids.appendSeq(2);
    EXPECT_EQ(ids.indexOf(u"seq:2"_s), 1);
    EXPECT_EQ(ids.lastIndexOf(u"seq:2"_s), 5);
    EXPECT_EQ(ids.indexOf(u"task:3"_s), 2);
    EXPECT_EQ(ids.lastIndexOf(u"task:3"_s), 4);
    EXPECT_EQ(ids.indexOf(u"seq:3"_s), -1);
    EXPECT_EQ(ids.lastIndexOf(u"seq:02"_s), -1);
    EXPECT_EQ(ids.mid(2, 2), (QStringList {u"task:3"_s, u"seq:2"_s}));
    EXPECT_EQ(ids.mid(4), (QStringList {u"task:3"_s, u"seq:2"_s}));
    // One id has one form, however it came in.
    RowIds numbered;
    numbered.appendSeq(5);
    EXPECT_EQ(numbered, RowIds(QStringList {u"seq:5"_s}));
    RowIds huge;
    // Nineteen digits still fit a signed 64-bit integer.
    huge.appendSeq(1'234'567'890'123'456'789);
    EXPECT_EQ(huge, RowIds(QStringList {u"seq:1234567890123456789"_s}));
    EXPECT_EQ(huge.indexOf(u"seq:1234567890123456789"_s), 0);
}

} // namespace

} // namespace row_ids_test_file
