/*
 * Checks decoding of the task list and board pages, and the short texts a run derives from its own
 * fields. Rows of JSON go through the shared checker and give either the stated failure text or a
 * value that passes the row's check. The elapsed and label tables use no JSON: they set fields on
 * a default run and compare one computed string. The last test decodes the full sample again and
 * changes single fields to show what equality looks at.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/run_records.h"
#include "support/decode_rows.h"

using namespace Qt::StringLiterals;

namespace records_run_test {

namespace {

// A reply of the task list page either fails with `failure`, or decodes and passes `check`.
using TasksCase = DecodeCase<TasksFeed>;
class TasksFeedRows : public testing::TestWithParam<TasksCase>
{
};

TEST_P(TasksFeedRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// Used by the everyField row and by the equality test, so both depend on its values. It carries
// unknown keys at three depths (more, unknown and extra), which must be ignored for the page to
// decode.
const char *fullRun = R"({"stats":{"total":3,"active":1,"running":1,"queued":0,"completed":1,"attention":1},
    "tasks":[{"id":"run-311","number":311,"kind":"task","lane":"main","title":"Compare quotes",
    "state":"running","attention":true,"created_at":1763200800,"updated_at":1763204400.5,
    "elapsed_sec":3600,"outcome":"o","error":"e","engine":"steady","run_id":"r-311-2","effort":"medium",
    "followups":2,"proof":{"satisfied":1,"total":2,"extra":1},
    "tracker":{"done":2,"total":5,"current":"Reading"},"unknown":[1,2]}],"more":{}})";

// tasks is required, while stats and its counts fall back to 0. What null means depends on the
// field: on the required id it fails as "is null, expected String", on a lenient one such as title
// it equals leaving the key out. An error in a nested record gives the whole path, so a text count
// in the first run's tracker is "tasks.0.tracker.done is not Int". In firstBadFieldInOrder title
// is named although error is written before it, because title is read first.
INSTANTIATE_TEST_SUITE_P(Rows, TasksFeedRows,
    testing::Values(TasksCase {"runWithOnlyId", R"({"tasks":[{"id":"abcdefgh"}]})", {},
                        [](const TasksFeed &p) {
                            ASSERT_EQ(p.tasks.size(), 1);
                            const Run &r = p.tasks.at(0);
                            EXPECT_TRUE(r.title.isEmpty() && r.state.isEmpty() && r.outcome.isEmpty()
                                && r.error.isEmpty());
                            EXPECT_FALSE(r.attention);
                            EXPECT_EQ(r.createdAt, 0.0);
                            EXPECT_EQ(r.updatedAt, 0.0);
                            EXPECT_EQ(r.elapsedSec, 0.0);
                            // These are optionals, so an absent value stays distinct from 0 or an
                            // empty string, unlike the fields checked above, which fall back.
                            EXPECT_FALSE(r.number || r.kind || r.lane || r.engine || r.runId || r.effort
                                || r.followups || r.proof || r.tracker);
                            EXPECT_EQ(r.label(), u"abcdef"_s);
                            EXPECT_EQ(r.elapsed(), u"0s"_s);
                            EXPECT_EQ(p.stats.total + p.stats.active + p.stats.running + p.stats.queued
                                    + p.stats.completed + p.stats.attention,
                                0);
                        }},
        TasksCase {"everyField", fullRun, {},
            [](const TasksFeed &p) {
                EXPECT_EQ(p.stats.total, 3);
                EXPECT_EQ(p.stats.attention, 1);
                const Run &r = p.tasks.at(0);
                EXPECT_EQ(r.number, 311);
                EXPECT_EQ(r.label(), u"#311"_s);
                EXPECT_EQ(r.createdAt, 1763200800.0); // a whole number is a valid time
                EXPECT_EQ(r.updatedAt, 1763204400.5);
                EXPECT_EQ(r.elapsed(), u"1h 0m"_s);
                EXPECT_EQ(r.followups, 2);
                EXPECT_EQ(r.proof, (Run::Proof {1, 2}));
                EXPECT_EQ(r.tracker, (Run::Tracker {2, 5, u"Reading"_s}));
            }},
        TasksCase {"nullsAreFallbacksOrAbsent",
            R"({"stats":null,"tasks":[{"id":"x","title":null,"attention":null,"elapsed_sec":null,"number":null,
                "tracker":null}]})",
            {},
            [](const TasksFeed &p) {
                EXPECT_EQ(p.stats.total, 0);
                EXPECT_TRUE(p.tasks.at(0).title.isEmpty());
                EXPECT_FALSE(p.tasks.at(0).tracker || p.tasks.at(0).number);
            }},
        TasksCase {"partialStats", R"({"stats":{"running":2},"tasks":[]})", {},
            [](const TasksFeed &p) {
                EXPECT_EQ(p.stats.running, 2);
                EXPECT_EQ(p.stats.queued, 0);
                EXPECT_TRUE(p.tasks.isEmpty());
            }},
        TasksCase {"emptyProof", R"({"tasks":[{"id":"x","proof":{}}]})", {},
            [](const TasksFeed &p) {
                // An empty object gives a proof whose two counts are unset, which is not the same
                // as having no proof.
                EXPECT_EQ(p.tasks.at(0).proof, (Run::Proof {std::nullopt, std::nullopt}));
            }},
        TasksCase {"tasksMissing", R"({"stats":{}})", u"missing .tasks"_s, {}},
        TasksCase {"tasksNull", R"({"tasks":null})", u"tasks is null, expected Array<Run>"_s, {}},
        TasksCase {
            "titleAsNumber", R"({"tasks":[{"id":"x","title":5}]})", u"tasks.0.title is not String"_s, {}},
        TasksCase {
            "secondRunWithoutId", R"({"tasks":[{"id":"x"},{"title":"t"}]})", u"missing tasks.1.id"_s, {}},
        TasksCase {"idNull", R"({"tasks":[{"id":null}]})", u"tasks.0.id is null, expected String"_s, {}},
        TasksCase {"numberWithFraction", R"({"tasks":[{"id":"x","number":7.5}]})",
            u"tasks.0.number is not Int"_s, {}},
        TasksCase {"timeAsText", R"({"tasks":[{"id":"x","created_at":"2025-11-14"}]})",
            u"tasks.0.created_at is not Double"_s, {}},
        TasksCase {"trackerDoneAsText", R"({"tasks":[{"id":"x","tracker":{"done":"2"}}]})",
            u"tasks.0.tracker.done is not Int"_s, {}},
        TasksCase {
            "proofAsList", R"({"tasks":[{"id":"x","proof":[]}]})", u"tasks.0.proof is not Run.Proof"_s, {}},
        TasksCase {
            "statsCountAsText", R"({"stats":{"queued":"0"},"tasks":[]})", u"stats.queued is not Int"_s, {}},
        TasksCase {"statsAsList", R"({"stats":[],"tasks":[]})", u"stats is not TasksFeed.Stats"_s, {}},
        TasksCase {"firstBadFieldInOrder", R"({"tasks":[{"id":"x","error":1,"title":2}]})",
            u"tasks.0.title is not String"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

using BoardCase = DecodeCase<BoardFeed>;
class BoardFeedRows : public testing::TestWithParam<BoardCase>
{
};

TEST_P(BoardFeedRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// Both lists may be absent or null here, unlike tasks on the list page. running is read before
// pending, so badRunFirst reports the run's numeric id and not the approval that lacks one.
INSTANTIATE_TEST_SUITE_P(Rows, BoardFeedRows,
    testing::Values(BoardCase {"empty", "{}", {},
                        [](const BoardFeed &b) { EXPECT_TRUE(b.running.isEmpty() && b.pending.isEmpty()); }},
        BoardCase {"nulls", R"({"running":null,"pending":null})", {},
            [](const BoardFeed &b) { EXPECT_TRUE(b.running.isEmpty() && b.pending.isEmpty()); }},
        BoardCase {"approvalTimeStaysText",
            R"({"running":[{"id":"r"}],"pending":[{"id":"ap-77","what":"Send","action":"email.send",
                "created_at":"2025-11-14T10:20:00Z"},{"id":"ap-78"}]})",
            {},
            [](const BoardFeed &b) {
                EXPECT_EQ(b.running.size(), 1);
                ASSERT_EQ(b.pending.size(), 2);
                // An approval keeps created_at as the text that was sent, while a run's created_at
                // is a number. Sending a number here is refused, as the approvalTimeAsNumber row
                // shows.
                EXPECT_EQ(b.pending.at(0),
                    (Approval {
                        u"ap-77"_s, u"Send"_s, {}, u"email.send"_s, {}, {}, u"2025-11-14T10:20:00Z"_s}));
                EXPECT_EQ(b.pending.at(1), (Approval {u"ap-78"_s, {}, {}, {}, {}, {}, {}}));
            }},
        BoardCase {"approvalTimeAsNumber", R"({"pending":[{"id":"a","created_at":1763200800}]})",
            u"pending.0.created_at is not String"_s, {}},
        BoardCase {"approvalWithoutId", R"({"pending":[{"what":"x"}]})", u"missing pending.0.id"_s, {}},
        BoardCase {
            "riskAsBool", R"({"pending":[{"id":"a","risk":true}]})", u"pending.0.risk is not String"_s, {}},
        BoardCase {
            "badRunFirst", R"({"running":[{"id":1}],"pending":[{}]})", u"running.0.id is not String"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

struct ElapsedCase
{
    const char *name;
    double seconds;
    QString text;
};
class RunElapsed : public testing::TestWithParam<ElapsedCase>
{
};

// The body writes ::Run because testing::Test has a member function named Run, which hides the
// record's name inside a test body. The row lambdas above stand outside such a class and can write
// plain Run.
TEST_P(RunElapsed, CompactText)
{
    ::Run run;
    run.elapsedSec = GetParam().seconds;
    EXPECT_EQ(run.elapsed(), GetParam().text);
}

// Fractions of a second are cut off, not rounded, so 59.9 gives 59s. From a minute up the seconds
// are dropped: 3725 is one hour and 125 seconds, which gives 1h 2m. Hours do not roll over into
// days, so 90061 gives 25h 1m. A negative value stays in seconds whatever its size and is cut
// toward zero, so -2.5 gives -2s. Infinity, NaN and values too large for 64 bits give an empty
// string; converting such a double to a 64-bit integer would be undefined.
INSTANTIATE_TEST_SUITE_P(Rows, RunElapsed,
    testing::Values(ElapsedCase {"zero", 0, u"0s"_s}, ElapsedCase {"underAMinute", 59.9, u"59s"_s},
        ElapsedCase {"aMinute", 60, u"1m"_s}, ElapsedCase {"underAnHour", 3599, u"59m"_s},
        ElapsedCase {"anHour", 3600, u"1h 0m"_s}, ElapsedCase {"hourAndMinutes", 3725, u"1h 2m"_s},
        ElapsedCase {"noDays", 90061, u"25h 1m"_s}, ElapsedCase {"negative", -2.5, u"-2s"_s},
        ElapsedCase {"largeNegative", -4000, u"-4000s"_s}, ElapsedCase {"beyond64Bits", 1e300, QString()},
        ElapsedCase {"infinite", std::numeric_limits<double>::infinity(), QString()},
        ElapsedCase {"notANumber", std::nan(""), QString()}),
    [](const auto &row) { return std::string(row.param.name); });

struct LabelCase
{
    const char *name;
    QString id;
    std::optional<qint64> number;
    QString label;
};
class RunLabel : public testing::TestWithParam<LabelCase>
{
};

TEST_P(RunLabel, NumberElseShortId)
{
    ::Run run;
    run.id = GetParam().id;
    run.number = GetParam().number;
    EXPECT_EQ(run.label(), GetParam().label);
}

// A number wins over the id and keeps its sign, so -3 gives #-3. Otherwise up to six characters of
// the id are taken, and a shorter or empty id comes back whole. In wideCharacters the two symbols
// take two UTF-16 units each, so the six characters are eight units long, and cutting at six units
// would lose the letters c and d.
INSTANTIATE_TEST_SUITE_P(Rows, RunLabel,
    testing::Values(LabelCase {"number", u"abcdefgh"_s, 7, u"#7"_s},
        LabelCase {"negativeNumber", u"x"_s, -3, u"#-3"_s},
        LabelCase {"firstSix", u"abcdefgh"_s, {}, u"abcdef"_s}, LabelCase {"short", u"abc"_s, {}, u"abc"_s},
        LabelCase {"empty", u""_s, {}, u""_s},
        // Six characters, not six UTF-16 units: a surrogate pair is never cut in half.
        LabelCase {"wideCharacters", u"\U0001F9ED\U0001F9EDabcdef"_s, {}, u"\U0001F9ED\U0001F9EDabcd"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Run, EqualityCoversEveryFieldWhileIdentityIsTheId)
{
    const TasksFeed page = decodeReply<TasksFeed>(fullRun);
    ::Run later = page.tasks.at(0);
    EXPECT_EQ(later, page.tasks.at(0));
    later.updatedAt += 1;
    EXPECT_NE(later, page.tasks.at(0));
    ::Run retitled = page.tasks.at(0);
    retitled.title = u"Other"_s;
    EXPECT_NE(retitled, page.tasks.at(0));
    EXPECT_EQ(retitled.id, page.tasks.at(0).id);
    // A reply that leaves lenient fields out equals one that sends their fallbacks.
    EXPECT_EQ(decodeReply<TasksFeed>(R"({"tasks":[{"id":"x"}]})").tasks,
        decodeReply<TasksFeed>(R"({"tasks":[{"id":"x","title":"","state":"","attention":false,"created_at":0,
            "updated_at":0,"elapsed_sec":0,"outcome":"","error":""}]})")
            .tasks);
    ::Run noCurrent = page.tasks.at(0);
    // Clears one value inside the optional tracker while done and total stay equal, so equality
    // must reach into the nested record.
    noCurrent.tracker->current.reset();
    EXPECT_NE(noCurrent, page.tasks.at(0));
}

} // namespace

} // namespace records_run_test
