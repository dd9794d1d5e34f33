/*
 * Pins how a JSON page is decoded into a MessagesFeed, and which text names the fault when it
 * cannot be. The rows go through checkDecodeRow with either an expected failure text or a function
 * that inspects the decoded page. Several rows need a page whose one defect sits in the second
 * activity record, so those inputs are built beforehand as namespace-scope constants. A separate
 * test compares LiveLane values directly, without JSON.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/activity_records.h"
#include "support/decode_rows.h"

using namespace Qt::StringLiterals;

namespace records_activity_test {

namespace {

// A page either fails with `failure`, or decodes and passes `check`.
using PageCase = DecodeCase<MessagesFeed>;
class MessagesFeedRows : public testing::TestWithParam<PageCase>
{
};

TEST_P(MessagesFeedRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// The "note" key in the task state has no counterpart in the checks: an unknown key must not fail
// the page. The first activity record has a tool but no attempt or outcome, the second the
// reverse, so one page covers both presence and absence.
const char *fullPage = R"({"ok":true,"conversation_id":"project:12","project_id":12,
    "messages":[{"seq":41,"role":"user","text":"Hi"},{"seq":42,"role":"assistant","text":"Hello"}],
    "cursor":42,"has_more":false,
    "task_states":{"311":{"run_id":"r-311","status":"running","attempt":2,"note":"ignored"}},
    "live":[{"id":"lane-1","label":"Reading","text":"page 2","after":41,"attempt":1}],
    "runs":[{"id":"r-311"}],
    "activity":[{"seq":7,"id":"lane-1","label":"Reading","text":"page 2","after":41,"finished":false,
        "tool":{"name":"browser","summary":"Opens the quote","status":"ok"}},
        {"seq":8,"id":"lane-1","label":"Reading","text":"done","after":41,"attempt":1,"finished":true,
        "outcome":"completed"}],
    "activity_cursor":8,"activity_has_more":true})";

// One sound activity record with `key` replaced or removed, inside an otherwise sound page.
QByteArray activityWith(const char *replace)
{
    // `replace` is the entire body of the second record, without its braces, which are added here.
    // The first record is sound, so a fault must be reported at index 1, which shows that the
    // index in the path is really counted.
    return QByteArray(R"({"messages":[{"seq":1}],"activity":[{"seq":7,"id":"l","label":"L","text":"t",)"
                      R"("after":1,"finished":false},{)")
        + replace + "}]}";
}

// Kept as a named string because the row is given c_str(): the characters must still exist when
// the test runs, which a temporary could not promise.
const std::string badLabel
    = activityWith(R"("seq":8,"id":"l","text":"t","after":1,"finished":true)").toStdString();
const std::string badAfter
    = activityWith(R"("seq":8,"id":"l","label":"L","text":"t","finished":true)").toStdString();
// A required Bool given as null has its own failure text, "is null, expected Bool", distinct from
// that of a missing key. The page's `ok` is more lenient and reads null as false.
const std::string badFinished
    = activityWith(R"("seq":8,"id":"l","label":"L","text":"t","after":1,"finished":null)").toStdString();
const std::string badSeq
    = activityWith(R"("id":"l","label":"L","text":"t","after":1,"finished":true)").toStdString();
// The record itself is complete and just the nested tool lacks its status, so the expected path
// goes one level deeper: activity.1.tool.status.
const std::string badTool = activityWith(
    R"("seq":8,"id":"l","label":"L","text":"t","after":1,"finished":true,"tool":{"name":"n","summary":"s"})")
                                .toStdString();

// Failure paths join keys and list indices with dots, as in messages.0.attachments.0.file_id, and
// a dictionary contributes its key, as in task_states.12.status. The last row has three bad
// fields; `ok` stands last in its text but is the one reported, so the order that counts is the
// decoder's, not that of the JSON.
INSTANTIATE_TEST_SUITE_P(Rows, MessagesFeedRows,
    testing::Values(PageCase {"emptyObject", "{}", {},
                        [](const MessagesFeed &p) {
                            EXPECT_FALSE(p.ok);
                            // Optionals are tested for presence here, not for content: a
                            // taskStates holding an empty map would count as true and fail the
                            // check.
                            EXPECT_FALSE(p.conversationId || p.projectId || p.hasMore || p.taskStates
                                || p.live || p.runs || p.activity || p.activityCursor || p.activityHasMore);
                            EXPECT_TRUE(p.messages.isEmpty());
                            EXPECT_EQ(p.cursor, 0);
                        }},
        PageCase {"fullPage", fullPage, {},
            [](const MessagesFeed &p) {
                EXPECT_TRUE(p.ok);
                EXPECT_EQ(p.conversationId, u"project:12"_s);
                EXPECT_EQ(p.projectId, 12);
                // An ASSERT, because at(1) below would be out of range in a shorter list.
                ASSERT_EQ(p.messages.size(), 2);
                EXPECT_EQ(p.messages.at(1).id(), u"seq:42"_s);
                EXPECT_EQ(p.cursor, 42);
                EXPECT_EQ(p.hasMore, false);
                // Needed before value(), which returns a default-constructed state for an unknown
                // key and would show a missing entry as mismatched fields.
                ASSERT_TRUE(p.taskStates && p.taskStates->contains(u"311"_s));
                const TaskActivityState state = p.taskStates->value(u"311"_s);
                EXPECT_EQ(state.runId, u"r-311"_s);
                EXPECT_EQ(state.status, u"running"_s);
                EXPECT_EQ(state.attempt, 2);
                ASSERT_TRUE(p.live && p.live->size() == 1);
                EXPECT_EQ(p.live->at(0), (LiveLane {u"lane-1"_s, u"Reading"_s, u"page 2"_s, 41, 1}));
                ASSERT_TRUE(p.runs && p.runs->size() == 1);
                // A lane needs just its id; the other four fields may be left out, as in this
                // "runs" entry.
                EXPECT_EQ(p.runs->at(0), (LiveLane {u"r-311"_s, {}, {}, {}, {}}));
                ASSERT_TRUE(p.activity && p.activity->size() == 2);
                const ActivityUpdate &first = p.activity->at(0);
                EXPECT_EQ(first.seq, 7);
                EXPECT_FALSE(first.finished);
                // The first record's JSON has neither key, and the decoder must keep that apart
                // from an attempt of 0 or an empty outcome.
                EXPECT_FALSE(first.attempt || first.outcome);
                ASSERT_TRUE(first.tool);
                EXPECT_EQ(first.tool->summary, u"Opens the quote"_s);
                EXPECT_TRUE(p.activity->at(1).finished);
                EXPECT_EQ(p.activity->at(1).outcome, u"completed"_s);
                EXPECT_EQ(p.activityCursor, 8);
                EXPECT_EQ(p.activityHasMore, true);
            }},
        PageCase {"nullsAreFallbacksOrAbsent",
            R"({"ok":null,"messages":null,"cursor":null,"has_more":null,"task_states":null,"live":null})", {},
            [](const MessagesFeed &p) {
                // Null acts like a missing key for these fields: `ok` falls back to false and
                // messages to an empty list, while the others stay absent.
                EXPECT_FALSE(p.ok);
                EXPECT_TRUE(p.messages.isEmpty());
                EXPECT_FALSE(p.hasMore || p.taskStates || p.live);
            }},
        PageCase {"emptyTaskStatesIsNotAbsent", R"({"task_states":{}})", {},
            [](const MessagesFeed &p) {
                // An empty object is still a value, so it must stay distinguishable from a missing
                // or null task_states, which leaves the optional empty.
                ASSERT_TRUE(p.taskStates);
                EXPECT_TRUE(p.taskStates->isEmpty());
            }},
        PageCase {"laneWithoutLabelOrAfter", R"({"live":[{"id":"x"}]})", {},
            [](const MessagesFeed &p) {
                // The label and the position stay absent, whereas the text is a plain string that
                // falls back to empty.
                EXPECT_FALSE(p.live->at(0).label || p.live->at(0).after);
                EXPECT_TRUE(p.live->at(0).text.isEmpty());
            }},
        PageCase {
            "badMessage", R"({"messages":[{"seq":1},{"seq":"2"}]})", u"messages.1.seq is not Int"_s, {}},
        PageCase {"messagesAsObject", R"({"messages":{}})", u"messages is not Array<ChatMessage>"_s, {}},
        PageCase {"badAttachmentDeepInAMessage", R"({"messages":[{"attachments":[{}]}]})",
            u"missing messages.0.attachments.0.file_id"_s, {}},
        PageCase {"okAsNumber", R"({"ok":1})", u"ok is not Bool"_s, {}},
        PageCase {"projectAsText", R"({"project_id":"12"})", u"project_id is not Int"_s, {}},
        PageCase {"cursorWithFraction", R"({"cursor":4.5})", u"cursor is not Int"_s, {}},
        PageCase {"hasMoreAsText", R"({"has_more":"yes"})", u"has_more is not Bool"_s, {}},
        PageCase {"activityWithoutLabel", badLabel.c_str(), u"missing activity.1.label"_s, {}},
        PageCase {"activityWithoutAfter", badAfter.c_str(), u"missing activity.1.after"_s, {}},
        PageCase {
            "activityFinishedNull", badFinished.c_str(), u"activity.1.finished is null, expected Bool"_s, {}},
        PageCase {"activityWithoutSeq", badSeq.c_str(), u"missing activity.1.seq"_s, {}},
        PageCase {"toolWithoutStatus", badTool.c_str(), u"missing activity.1.tool.status"_s, {}},
        PageCase {"laneWithoutId", R"({"live":[{"label":"x"}]})", u"missing live.0.id"_s, {}},
        PageCase {"runLaneIdNull", R"({"runs":[{"id":null}]})", u"runs.0.id is null, expected String"_s, {}},
        PageCase {"laneAttemptAsText", R"({"live":[{"id":"x","attempt":"1"}]})",
            u"live.0.attempt is not Int"_s, {}},
        PageCase {"taskStateWithoutStatus", R"({"task_states":{"12":{"run_id":"r"}}})",
            u"missing task_states.12.status"_s, {}},
        PageCase {"taskStatesAsList", R"({"task_states":[]})",
            u"task_states is not Dictionary<String, TaskActivityState>"_s, {}},
        PageCase {"firstBadFieldInOrder", R"({"activity_has_more":1,"cursor":"x","ok":"y"})",
            u"ok is not Bool"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(LiveLane, EqualityCoversEveryFieldAndAbsentDiffersFromZero)
{
    const LiveLane lane {u"l"_s, u"Reading"_s, u"page 2"_s, 41, std::nullopt};
    LiveLane same = lane;
    EXPECT_EQ(same, lane);
    // An optional holding 0 is unequal to an empty one, so this single write must be enough to
    // make the lanes differ.
    same.attempt = 0;
    EXPECT_NE(same, lane);
    LiveLane otherText = lane;
    otherText.text = u"page 3"_s;
    EXPECT_NE(otherText, lane);
    // Confirms that the difference above comes from the text and not from the id.
    EXPECT_EQ(otherText.id, lane.id);
}

} // namespace

} // namespace records_activity_test
