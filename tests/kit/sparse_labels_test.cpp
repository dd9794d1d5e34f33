/*
 * Checks which labels survive when a row is thinned, and that a thin bar can be held to filling
 * from the left. The functions are called directly with plain values, so no widget is built or
 * painted.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/sparse_labels.h"
#include "kit/thin_bar.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace sparse_labels_test {

namespace {

struct SparseCase
{
    const char *name;
    qsizetype count;
    QList<qsizetype> positions;
};

class SparseLabelPositions : public testing::TestWithParam<SparseCase>
{
};

TEST_P(SparseLabelPositions, EveryThirdFromTheSecondAndTheLast)
{
    EXPECT_EQ(SparseLabels::positions(GetParam().count), GetParam().positions);
}

// Twelve labels give 1, 4, 7, 10 and then the last index, 11, although it adjoins 10. Five already
// end on 4, which must not be listed twice.
INSTANTIATE_TEST_SUITE_P(Counts, SparseLabelPositions,
    testing::Values(SparseCase {"fortnight", 14, {1, 4, 7, 10, 13}},
        SparseCase {"twelve", 12, {1, 4, 7, 10, 11}}, SparseCase {"five", 5, {1, 4}},
        SparseCase {"one", 1, {0}}, SparseCase {"none", 0, {}}, SparseCase {"two", 2, {1}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(SparseLabelText, EmptiesTheLabelsOffThePositions)
{
    EXPECT_EQ(SparseLabels::thinned({u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}),
        (QStringList {QString(), u"b"_s, QString(), QString(), u"e"_s}));
    EXPECT_TRUE(SparseLabels::thinned({}).isEmpty());
}

TEST(ThinBarLeftToRight, FillsFromTheLeftInARightToLeftLayout)
{
    EXPECT_EQ(ThinBar::fillDirection(true, Qt::RightToLeft), Qt::LeftToRight);
    EXPECT_EQ(ThinBar::fillDirection(false, Qt::RightToLeft), Qt::RightToLeft);
    // A share of 0 with its least width still shows at the left edge.
    const QRectF part
        = ThinBar::fill(QRectF(10, 0, 200, 6), 0, ThinBar::fillDirection(true, Qt::RightToLeft), 4);
    // A share of 0 is raised to the least width, 4, starting at the rectangle's left edge, 10.
    EXPECT_EQ(part, QRectF(10, 0, 4, 6));
}

} // namespace

} // namespace sparse_labels_test
