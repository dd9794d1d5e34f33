/*
 * Checks how a ProjectSheet identifies itself: its id is built from a letter for the kind, the
 * page slug and, for sheets about a task, "#" with the task's ordinal. One suite compares the id,
 * slug and carried task with expected values, and the other takes pairs that are close to each
 * other and requires them to differ.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "work/project_app/project_sheet.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace project_sheet_test_file {

namespace {

// The title is the same for each task made here, so tasks differ by ordinal alone.
ProjectTask task(int ordinal)
{
    ProjectTask made;
    made.ordinal = ordinal;
    made.title = u"Squats"_s;
    return made;
}

// ---- identity: what decides whether the sheet on screen is replaced

struct SheetCase
{
    const char *name;
    ProjectSheet sheet;
    QString id;
    QString slug;
    // Empty for a finish sheet, which belongs to a whole page and carries no task.
    std::optional<int> taskOrdinal;
};
class ProjectSheetIdentity : public testing::TestWithParam<SheetCase>
{
};

TEST_P(ProjectSheetIdentity, NamesItsKindPageAndTask)
{
    const SheetCase &row = GetParam();
    EXPECT_EQ(row.sheet.id(), row.id);
    EXPECT_EQ(row.sheet.slug(), row.slug);
    const std::optional<ProjectTask> carried = row.sheet.task();
    // Must stop the test on a mismatch, because the expected ordinal is dereferenced below once a
    // task is carried.
    ASSERT_EQ(carried.has_value(), row.taskOrdinal.has_value());
    if (carried) {
        EXPECT_EQ(carried->ordinal, *row.taskOrdinal);
    }
}

// Ordinal 0 still gives "#0" and a task, so zero is not taken for "no task".
INSTANTIATE_TEST_SUITE_P(Rows, ProjectSheetIdentity,
    testing::Values(SheetCase {"watch", ProjectSheet::watch(u"plan"_s, task(3)), u"wplan#3"_s, u"plan"_s, 3},
        SheetCase {"target", ProjectSheet::target(u"plan"_s, task(3)), u"tplan#3"_s, u"plan"_s, 3},
        SheetCase {"finish", ProjectSheet::finish(u"plan"_s), u"fplan"_s, u"plan"_s, std::nullopt},
        SheetCase {"firstTask", ProjectSheet::watch(u"plan"_s, task(0)), u"wplan#0"_s, u"plan"_s, 0},
        SheetCase {"noLeadingZeros", ProjectSheet::target(u"gym"_s, task(12)), u"tgym#12"_s, u"gym"_s, 12},
        SheetCase {"hebrewSlug", ProjectSheet::finish(u"אימון"_s), u"fאימון"_s, u"אימון"_s, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// Sheets that must never be taken for one another: each pair differs in its identity.
struct DistinctCase
{
    const char *name;
    ProjectSheet one;
    ProjectSheet other;
};
class ProjectSheetDistinct : public testing::TestWithParam<DistinctCase>
{
};

TEST_P(ProjectSheetDistinct, HaveDifferentIdentities)
{
    EXPECT_NE(GetParam().one.id(), GetParam().other.id());
    // Checks the comparison operator as well as the id, since either could miss a difference the
    // other sees.
    EXPECT_NE(GetParam().one, GetParam().other);
}

// Ordinals 1 and 11 give "tplan#1" and "tplan#11", where one id is the beginning of the other, so
// a comparison by prefix would confuse them.
INSTANTIATE_TEST_SUITE_P(Rows, ProjectSheetDistinct,
    testing::Values(DistinctCase {"videoAndTargetOfOneTask", ProjectSheet::watch(u"plan"_s, task(2)),
                        ProjectSheet::target(u"plan"_s, task(2))},
        DistinctCase {"sameOrdinalOnTwoPages", ProjectSheet::watch(u"plan"_s, task(2)),
            ProjectSheet::watch(u"gym"_s, task(2))},
        DistinctCase {"twoTasksOfOnePage", ProjectSheet::target(u"plan"_s, task(1)),
            ProjectSheet::target(u"plan"_s, task(11))},
        DistinctCase {"finishOfTwoPages", ProjectSheet::finish(u"plan"_s), ProjectSheet::finish(u"gym"_s)}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace project_sheet_test_file
