/*
 * Checks how a chat lane turns progress text and event records into summaries, tool steps, a
 * countdown, a key and JSON, and how lanes of one run are matched and folded together. The table
 * tests share one shape: a struct holds a row's input and expected result, a TEST_P body runs it,
 * and INSTANTIATE_TEST_SUITE_P lists the rows and names them through rowName(). Single tests cover
 * behaviour that needs several calls in order, such as replaying records against a cursor. The
 * fast merge functions are also compared with slow, literal versions of their rules on random
 * input. The last group feeds very large input and puts time limits on some of the merges.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "chat/store/chat_lane.h"
#include "support/decode_rows.h"
#include "support/printers.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace chat_lane_test_file {

namespace {

// An after of 0 stands for a lane without an anchor, and an empty attempt for a lane without a
// number. The matching rows below treat both as "unknown", not as values that differ from others.
ChatLane laneOf(const QString &id, const QString &label = {}, qint64 after = 0,
    std::optional<qint64> attempt = std::nullopt)
{
    ChatLane lane;
    lane.id = id;
    lane.label = label;
    lane.after = after;
    lane.attempt = attempt;
    return lane;
}

ChatActivity stepOf(const QString &id, const QString &title, const QString &detail, const QString &status)
{
    return {id, title, detail, status};
}

// A step as "title|detail|status": ids are random, the rest is what a reader sees.
QStringList steps(const QList<ChatActivity> &tools)
{
    // The ids are left out on purpose, so a test that cares which step survived a merge has to
    // look at the id itself.
    QStringList out;
    for (const ChatActivity &step : tools)
        out.append(step.title + u'|' + step.detail + u'|' + step.status);
    return out;
}

QStringList ids(const QList<ChatLane> &lanes)
{
    QStringList out;
    for (const ChatLane &lane : lanes)
        out.append(lane.id);
    return out;
}

// Label, attempt, tool, finished and outcome keep their defaults here. Tests that need them set
// them on the returned record before replaying it.
ActivityUpdate updateOf(qint64 seq, const QString &id, const QString &text, qint64 after = 0)
{
    ActivityUpdate update;
    update.seq = seq;
    update.id = id;
    update.text = text;
    update.after = after;
    return update;
}

// GoogleTest accepts only ASCII letters, digits and underscores in a parameter name and wants each
// name once per suite, so row names must keep to that.
std::string rowName(const char *name)
{
    return std::string(name);
}

// ---- record: summaries, tool steps, placeholders, elapsed and countdown lines ----

struct RecordCase
{
    const char *name;
    QStringList texts; // recorded in order
    QStringList summaries;
    // Written in the title|detail|status form that steps() builds.
    QStringList steps;
};
// The fixture holds no state. Its name ties the TEST_P body to the rows, so both macros have to
// use the same one.
class LaneRecord : public testing::TestWithParam<RecordCase>
{
};

// All texts of a row go into the same lane, so later texts meet the lines and steps left by
// earlier ones. The row must hold at least one text, since constLast() needs a non-empty list; the
// empty case is therefore one empty string.
TEST_P(LaneRecord, TakesSummariesAndSteps)
{
    ChatLane lane = laneOf(u"run_1"_s);
    for (const QString &text : GetParam().texts)
        lane.record(text);
    // The raw text is replaced by each record, even when it holds nothing but a placeholder, while
    // summaries and steps build up.
    EXPECT_EQ(lane.text, GetParam().texts.constLast());
    EXPECT_EQ(lane.summaries, GetParam().summaries);
    EXPECT_EQ(steps(lane.tools), GetParam().steps);
}

// These two lengths are the base for the rows around the 96 byte limit, so changing either text
// means recounting the padding there.
const QString working = u"Working on it"_s; // 13 bytes
const QString workingHe = u"עובד על זה"_s; // 18 bytes

// The placeholder limit counts UTF-8 bytes, not characters. In English 13 + 83 dots make 96 bytes,
// still a placeholder, and one more dot makes a summary. In Hebrew 18 + 25 ellipses of 3 bytes + 3
// dots also make 96, though that is just 38 characters. The tool rows show that a start line after
// a complete step opens a new step, while a start line after a started one updates it and keeps
// its detail when the new one is empty.
INSTANTIATE_TEST_SUITE_P(Rows, LaneRecord,
    testing::Values(RecordCase {"emptyText", {u""_s}, {}, {}},
        RecordCase {"englishEllipsis", {u"Working on it…"_s}, {}, {}},
        RecordCase {"hebrewDots", {u"עובד על זה..."_s}, {}, {}},
        RecordCase {"russianEllipsisAndDots", {u"Работаю….."_s}, {}, {}},
        RecordCase {"spacedDotsAndBlankLines", {u"\n  Работаю . . .  \n\n"_s}, {}, {}},
        RecordCase {"placeholderOf96Bytes", {working + QString(83, u'.')}, {}, {}},
        RecordCase {"placeholderLikeOf97BytesIsASummary", {working + QString(84, u'.')},
            {working + QString(84, u'.')}, {}},
        RecordCase {"hebrewPlaceholderOf96Bytes", {workingHe + QString(25, u'…') + u"..."_s}, {}, {}},
        RecordCase {"hebrewPlaceholderLikeOf97Bytes", {workingHe + QString(25, u'…') + u"...."_s},
            {workingHe + QString(25, u'…') + u"...."_s}, {}},
        RecordCase {"placeholderBesideContent", {u"Working on it…\nReading the report"_s},
            {u"Reading the report"_s}, {}},
        RecordCase {"moreThanAPlaceholder", {u"Working on it now"_s}, {u"Working on it now"_s}, {}},
        RecordCase {"lineGrowsInOneText", {u"Reading the report\nReading the report and notes"_s},
            {u"Reading the report and notes"_s}, {}},
        RecordCase {"lineGrowsOverTwoTexts", {u"Reading the report"_s, u"Reading the report and notes"_s},
            {u"Reading the report and notes"_s}, {}},
        RecordCase {
            "repeatedLineKeptOnce", {u"Reading\nWriting\nReading"_s}, {u"Reading"_s, u"Writing"_s}, {}},
        RecordCase {"linesTrimmed", {u"  Reading the report \r\n\tWriting\t"_s},
            {u"Reading the report"_s, u"Writing"_s}, {}},
        RecordCase {"elapsedLinesSkipped", {u"45s\n1m 20s\n2h 5m · 3 tools\n5 files"_s}, {u"5 files"_s}, {}},
        RecordCase {
            "wordsAreNotElapsed", {u"12 seconds\n45s· 3 tools"_s}, {u"12 seconds"_s, u"45s· 3 tools"_s}, {}},
        RecordCase {"countdownSkipped", {u"Reading\n⏳ 00:45"_s}, {u"Reading"_s}, {}},
        RecordCase {
            "toolStarted", {u"🔧 search ← quarterly report"_s}, {}, {u"search|quarterly report|started"_s}},
        RecordCase {"toolStartCompleteRestart",
            {u"🔧 search ← quarterly report"_s, u"✓ search ← quarterly report"_s, u"🔧 search"_s}, {},
            {u"search|quarterly report|complete"_s, u"search||started"_s}},
        RecordCase {"toolStartCompleteRestartInOneText",
            {u"🔧 search ← quarterly report\n✓ search ← quarterly report\n🔧 search"_s}, {},
            {u"search|quarterly report|complete"_s, u"search||started"_s}},
        RecordCase {"separatorInsideDetail", {u"🔧 open ← a ← b"_s}, {}, {u"open|a ← b|started"_s}},
        RecordCase {"loneCheckMark", {u"✓\n✓ \t"_s}, {}, {}},
        RecordCase {"playMarker", {u"▶ build ← app"_s}, {}, {u"build|app|started"_s}},
        RecordCase {"markerRestTrimmedOfTabs", {u"✓\tdeploy\t"_s}, {}, {u"deploy||complete"_s}},
        RecordCase {"startedAgainKeepsDetail", {u"🔧 a ← x"_s, u"🔧 a"_s}, {}, {u"a|x|started"_s}},
        RecordCase {"completeAgainTakesNewDetail", {u"✓ a ← x"_s, u"✓ a ← y"_s}, {}, {u"a|y|complete"_s}},
        RecordCase {"summariesAndStepsTogether", {u"Reading\n🔧 open ← notes\n12s · 1 tool\nWriting"_s},
            {u"Reading"_s, u"Writing"_s}, {u"open|notes|started"_s}}),
    [](const auto &row) { return rowName(row.param.name); });

TEST(LaneRecordTool, NewStepsGetTheirOwnUuid)
{
    ChatLane lane;
    // The first two calls end up as one step: the second finds the latest search step already
    // complete and replaces its detail a with b.
    lane.recordTool(u"search"_s, u"a"_s, u"complete"_s);
    lane.recordTool(u"search"_s, u"b"_s, u"complete"_s);
    lane.recordTool(u"search"_s, {}, u"started"_s); // a complete step is not reopened
    lane.recordTool({}, u"nameless"_s, u"started"_s); // no name, no step
    // Stops the test on a mismatch, because the lines below index the first two steps.
    ASSERT_EQ(steps(lane.tools), (QStringList {u"search|b|complete"_s, u"search||started"_s}));
    // QUuid::fromString gives a null id for text it can't parse, so a non-null result shows that
    // the step id is a well-formed UUID.
    EXPECT_FALSE(QUuid::fromString(lane.tools[0].id).isNull());
    EXPECT_FALSE(QUuid::fromString(lane.tools[1].id).isNull());
    EXPECT_NE(lane.tools[0].id, lane.tools[1].id);
}

TEST(LaneRecordTool, OnlyTheLatestStepOfAToolCounts)
{
    ChatLane lane;
    // The steps are set directly so that the started one sits before the failed one.
    lane.tools = {
        stepOf(u"1"_s, u"search"_s, u"a"_s, u"started"_s), stepOf(u"2"_s, u"search"_s, u"b"_s, u"failed"_s)};
    // The older step is still running, but a word of the service on the latest one makes a new step.
    lane.recordTool(u"search"_s, u"c"_s, u"complete"_s);
    // If the search went back past the failed step, step a would become complete with detail c and
    // there would be two steps, not three. The failed step also keeps its own status and detail.
    EXPECT_EQ(steps(lane.tools),
        (QStringList {u"search|a|started"_s, u"search|b|failed"_s, u"search|c|complete"_s}));
}

// ---- countdown ----

struct CountdownCase
{
    const char *name;
    QString text;
    bool finished;
    // Empty when there is nothing to show, either because no line is a wait or because the lane is
    // finished.
    QString countdown;
};
class LaneCountdown : public testing::TestWithParam<CountdownCase>
{
};

TEST_P(LaneCountdown, ShowsTheLastWaitUntilFinished)
{
    ChatLane lane;
    lane.record(GetParam().text);
    // The same text is recorded in the waiting and finished rows, so the flag alone decides
    // whether the wait is shown.
    lane.finished = GetParam().finished;
    EXPECT_EQ(lane.countdown(), GetParam().countdown);
}

// The last line that begins with the marker wins even when other lines follow it, so 01:00 gives
// way to 00:45. Spaces and tabs around the value are cut. A marker in the middle of a line is
// ordinary text and gives no countdown.
INSTANTIATE_TEST_SUITE_P(Rows, LaneCountdown,
    testing::Values(CountdownCase {"waiting", u"Reading\n⏳ 00:45"_s, false, u"00:45"_s},
        CountdownCase {"finished", u"Reading\n⏳ 00:45"_s, true, u""_s},
        CountdownCase {"lastOfTwo", u"⏳ 01:00\nReading\n⏳ 00:45\nWriting"_s, false, u"00:45"_s},
        CountdownCase {"onlyLine", u"⏳\t 5s \t"_s, false, u"5s"_s},
        CountdownCase {"noWait", u"Reading"_s, false, u""_s},
        CountdownCase {"markerInsideALine", u"Reading ⏳ 00:45"_s, false, u""_s}),
    [](const auto &row) { return rowName(row.param.name); });

// ---- usefulDetail ----

struct DetailCase
{
    const char *name;
    QString title;
    QString detail;
    // Empty when the detail adds nothing to the title.
    QString useful;
};
class LaneUsefulDetail : public testing::TestWithParam<DetailCase>
{
};

TEST_P(LaneUsefulDetail, HidesARepeatedName)
{
    const ChatActivity step {u"1"_s, GetParam().title, GetParam().detail, u"started"_s};
    EXPECT_EQ(step.usefulDetail(), GetParam().useful);
}

// Title and detail are compared without regard to case, punctuation or surrounding space, so
// web_search equals Web-Search! and the detail is hidden. When the detail says more, it comes back
// trimmed but otherwise whole: "search: invoices" keeps the repeated word. Case is folded beyond
// ASCII too, as the Russian row shows.
INSTANTIATE_TEST_SUITE_P(Rows, LaneUsefulDetail,
    testing::Values(DetailCase {"sameWord", u"Search"_s, u"search"_s, u""_s},
        DetailCase {"moreThanTheName", u"Search"_s, u"search: invoices"_s, u"search: invoices"_s},
        DetailCase {"punctuationAndCase", u"web_search"_s, u" Web-Search! "_s, u""_s},
        DetailCase {"blank", u"Search"_s, u" \n "_s, u""_s},
        DetailCase {"onlyPunctuation", u"Search"_s, u"…"_s, u""_s},
        DetailCase {"trimmed", u"Search"_s, u"  invoices\n"_s, u"invoices"_s},
        DetailCase {"hebrew", u"חיפוש"_s, u"חיפוש."_s, u""_s},
        DetailCase {"russianCase", u"Поиск"_s, u"ПОИСК"_s, u""_s}),
    [](const auto &row) { return rowName(row.param.name); });

// ---- laneLabel ----

struct LabelCase
{
    const char *name;
    // JSON text of a whole event object, parsed by the test body.
    const char *event;
    QString label;
};
class LaneLabelOfEvent : public testing::TestWithParam<LabelCase>
{
};

TEST_P(LaneLabelOfEvent, PositiveWholeNumbersOnly)
{
    // Text that isn't valid JSON yields an empty object here without an error, so a typo in a row
    // would behave like the row with the missing field.
    const QJsonObject event = QJsonDocument::fromJson(GetParam().event).object();
    EXPECT_EQ(ChatLane::laneLabel(event), GetParam().label);
}

// JSON has one number type, so 7.0 counts as whole and gives #7. Zero, negative numbers,
// fractions, numbers beyond 64 bits and a number written as a string all give an empty label, the
// same as a missing field.
INSTANTIATE_TEST_SUITE_P(Rows, LaneLabelOfEvent,
    testing::Values(LabelCase {"seven", R"({"lane_no":7})", u"#7"_s},
        LabelCase {"sevenAsDouble", R"({"lane_no":7.0})", u"#7"_s},
        LabelCase {"zero", R"({"lane_no":0})", u""_s}, LabelCase {"negative", R"({"lane_no":-3})", u""_s},
        LabelCase {"text", R"({"lane_no":"7"})", u""_s}, LabelCase {"fraction", R"({"lane_no":7.5})", u""_s},
        LabelCase {"huge", R"({"lane_no":1e300})", u""_s}, LabelCase {"null", R"({"lane_no":null})", u""_s},
        LabelCase {"missing", R"({"lane":7})", u""_s}),
    [](const auto &row) { return rowName(row.param.name); });

// ---- activityKey, taskNumber, row ids ----

struct KeyCase
{
    const char *name;
    QString label;
    // Either task: with the number from the label, or the lane's own id when the label gives no
    // positive number.
    QString key;
    // Holds any number the label parses to, including zero and negatives that the key refuses.
    std::optional<qint64> taskNumber;
};
class LaneKey : public testing::TestWithParam<KeyCase>
{
};

TEST_P(LaneKey, FromTheLabel)
{
    // The id is the same in every row, so a key of run_x means that the label was not used.
    const ChatLane lane = laneOf(u"run_x"_s, GetParam().label);
    EXPECT_EQ(lane.activityKey(), GetParam().key);
    EXPECT_EQ(lane.taskNumber(), GetParam().taskNumber);
}

// Hashes and spaces are cut from both ends before the rest is read as a number, so ##5## gives 5,
// and #012 gives 12 and shares its key with #12. A tab stays and spoils the number. Zero and -3
// are read as numbers but don't make a task key. A number above the largest qint64 counts as no
// number, so the key falls back to the id.
INSTANTIATE_TEST_SUITE_P(Rows, LaneKey,
    testing::Values(KeyCase {"hashSpaceNumberSpace", u"# 7 "_s, u"task:7"_s, 7},
        KeyCase {"leadingZero", u"#012"_s, u"task:12"_s, 12}, KeyCase {"zero", u"#0"_s, u"run_x"_s, 0},
        KeyCase {"word", u"Reading"_s, u"run_x"_s, std::nullopt},
        KeyCase {"empty", u""_s, u"run_x"_s, std::nullopt}, KeyCase {"negative", u"#-3"_s, u"run_x"_s, -3},
        KeyCase {"hashesBothEnds", u"##5##"_s, u"task:5"_s, 5},
        KeyCase {"tabIsNotTrimmed", u"#\t5"_s, u"run_x"_s, std::nullopt},
        KeyCase {"tooLargeForANumber", u"#999999999999999999999"_s, u"run_x"_s, std::nullopt},
        KeyCase {"largest", u"#9223372036854775807"_s, u"task:9223372036854775807"_s,
            std::numeric_limits<qint64>::max()}),
    [](const auto &row) { return rowName(row.param.name); });

// A lane's row id is built from its activity key, its anchor and its attempt.
TEST(LaneRowId, MessageOrLaneIdentity)
{
    ChatLane lane = laneOf(u"run_x"_s, u"#12"_s, 40, 2);
    EXPECT_EQ(ChatRow {lane}.id(), u"lane:task:12:40:2"_s);
    // Without an attempt the last part becomes 0, and with a label that holds no number the key
    // part falls back to run_x.
    lane.attempt.reset();
    lane.label = u"Reading"_s;
    EXPECT_EQ(ChatRow {lane}.id(), u"lane:run_x:40:0"_s);
    ChatMessage message;
    message.seq = 5;
    EXPECT_EQ(ChatRow {message}.id(), u"seq:5"_s);
}

// A row of a list shows its message without a copy of its own, compares by what it shows, and
// keeps showing it when the list is edited afterwards.
TEST(LaneRowOfList, SharesTheMessageAndKeepsItsValue)
{
    // Two default messages, so that the row under test is not at index 0 and a mixed-up index
    // would show.
    QList<ChatMessage> messages(2);
    messages[0].seq = 1;
    messages[1].seq = 2;
    messages[1].text = u"second"_s;
    const ChatRow row(messages, 1);
    // Equal addresses prove that the row points into the list's own storage. The const at()
    // matters: the non-const operator[] detaches a shared QList, and the address would then belong
    // to a fresh copy.
    EXPECT_EQ(row.message(), &messages.at(1));
    // A row made from a single message equals a row made from a list and an index, as long as both
    // show the same message.
    EXPECT_EQ(row, ChatRow {messages.at(1)});
    EXPECT_NE(row, ChatRow(messages, 0));
    EXPECT_NE(row, ChatRow {laneOf(u"run_x"_s, u"#12"_s, 2, 1)});
    // Writing through operator[] detaches the list from the storage that the row still shares, so
    // the edit lands in a new copy and the row goes on showing "second".
    messages[1].text = u"edited"_s;
    EXPECT_EQ(row.message()->text, u"second"_s);
    EXPECT_NE(row, ChatRow(messages, 1));
}

// ---- sameRun ----

struct SameRunCase
{
    const char *name;
    ChatLane a;
    ChatLane b;
    bool same;
};
class LaneSameRun : public testing::TestWithParam<SameRunCase>
{
};

// Both orders are checked because the result must not depend on which lane came first.
TEST_P(LaneSameRun, EitherWayRound)
{
    EXPECT_EQ(ChatLane::sameRun(GetParam().a, GetParam().b), GetParam().same);
    EXPECT_EQ(ChatLane::sameRun(GetParam().b, GetParam().a), GetParam().same);
}

// Two different run_ ids stay apart even under one task label, while an id such as lane-9 matches
// a run through the shared label. When both attempts are numbered, they decide and the anchors are
// ignored: 3 and 4 still match under attempt 2. With one attempt missing or zero, an equal id is
// enough, but another id with a different anchor is refused. With no attempts, the anchors must
// agree unless one is 0.
INSTANTIATE_TEST_SUITE_P(Rows, LaneSameRun,
    testing::Values(SameRunCase {"sameId", laneOf(u"run_a"_s), laneOf(u"run_a"_s), true},
        SameRunCase {"twoRunsOfOneTask", laneOf(u"run_a"_s, u"#5"_s), laneOf(u"run_b"_s, u"#5"_s), false},
        SameRunCase {"otherIdOfTheTask", laneOf(u"run_a"_s, u"#5"_s), laneOf(u"lane-9"_s, u"#5"_s), true},
        SameRunCase {"otherTask", laneOf(u"run_a"_s, u"#5"_s), laneOf(u"lane-9"_s, u"#6"_s), false},
        SameRunCase {"otherIdNoLabel", laneOf(u"run_a"_s), laneOf(u"lane-9"_s), false},
        SameRunCase {"attemptsDiffer", laneOf(u"x"_s, {}, 3, 1), laneOf(u"x"_s, {}, 3, 2), false},
        SameRunCase {"attemptsEqualAnchorsDiffer", laneOf(u"x"_s, {}, 3, 2), laneOf(u"x"_s, {}, 4, 2), true},
        SameRunCase {"oneAttemptSameId", laneOf(u"x"_s, {}, 3, 1), laneOf(u"x"_s, {}, 4), true},
        SameRunCase {"zeroAttemptIsNoNumber", laneOf(u"x"_s, {}, 3, 0), laneOf(u"x"_s, {}, 4, 2), true},
        SameRunCase {"oneAttemptOtherIdAnchorsDiffer", laneOf(u"run_a"_s, u"#5"_s, 3, 1),
            laneOf(u"lane-9"_s, u"#5"_s, 4), false},
        SameRunCase {"anchorsDiffer", laneOf(u"x"_s, {}, 3), laneOf(u"x"_s, {}, 4), false},
        SameRunCase {"oneAnchorUnset", laneOf(u"x"_s, {}, 3), laneOf(u"x"_s, {}, 0), true}),
    [](const auto &row) { return rowName(row.param.name); });

// ---- mergedSummaries and mergedTools ----

struct SummariesCase
{
    const char *name;
    // Order matters: a line that grows is replaced where it stands, and a new line goes to the
    // end.
    QStringList current;
    QStringList incoming;
    QStringList merged;
};
class LaneMergedSummaries : public testing::TestWithParam<SummariesCase>
{
};

TEST_P(LaneMergedSummaries, LongerLinesWin)
{
    EXPECT_EQ(ChatLane::mergedSummaries(GetParam().current, GetParam().incoming), GetParam().merged);
}

// An incoming line is dropped when a kept line already begins with it, otherwise it replaces the
// first kept line that it begins with, otherwise it is appended. The first one in order is taken,
// not the longest: with Read and Reading kept, "Reading more" replaces Read and leaves Reading in
// place. Just one line is replaced, so a repeated current line keeps its second copy.
INSTANTIATE_TEST_SUITE_P(Rows, LaneMergedSummaries,
    testing::Values(SummariesCase {"grownLineReplaces", {u"Reading"_s},
                        {u"Reading the report"_s, u"Reading"_s}, {u"Reading the report"_s}},
        SummariesCase {
            "shorterLineSkipped", {u"Reading the report"_s}, {u"Reading"_s}, {u"Reading the report"_s}},
        SummariesCase {"newLinesAppended", {u"A"_s}, {u"B"_s, u"C"_s, u"B"_s}, {u"A"_s, u"B"_s, u"C"_s}},
        SummariesCase {"firstBeginningInOrderIsReplaced", {u"Reading"_s, u"Read"_s}, {u"Reading more"_s},
            {u"Reading more"_s, u"Read"_s}},
        SummariesCase {"firstBeginningNotTheLongest", {u"Read"_s, u"Reading"_s}, {u"Reading more"_s},
            {u"Reading more"_s, u"Reading"_s}},
        SummariesCase {"repeatedCurrentLine", {u"A"_s, u"A"_s}, {u"AB"_s}, {u"AB"_s, u"A"_s}},
        SummariesCase {
            "sharedStartIsNoBeginning", {u"Reading a"_s}, {u"Reading b"_s}, {u"Reading a"_s, u"Reading b"_s}},
        SummariesCase {"nothingIncoming", {u"A"_s}, {}, {u"A"_s}}),
    [](const auto &row) { return rowName(row.param.name); });

struct ToolsCase
{
    const char *name;
    QList<ChatActivity> current;
    QList<ChatActivity> incoming;
    QStringList merged;
};
class LaneMergedTools : public testing::TestWithParam<ToolsCase>
{
};

// The merged steps are compared by what they show, so these rows say nothing about which id is
// kept.
TEST_P(LaneMergedTools, MatchesStepsOnce)
{
    EXPECT_EQ(steps(ChatLane::mergedTools(GetParam().current, GetParam().incoming)), GetParam().merged);
}

// A step matches by id alone, or by title when the details are equal or one of them is empty. The
// kept step holds on to its title and takes the new status and any non-empty detail, except that
// complete doesn't go back to started. Each kept step can be matched once per merge: incoming a
// and b use up the two search steps, so c is appended. A step that was just appended can't be
// matched either.
INSTANTIATE_TEST_SUITE_P(Rows, LaneMergedTools,
    testing::Values(ToolsCase {"completeNotReopened", {stepOf(u"1"_s, u"search"_s, u"q"_s, u"complete"_s)},
                        {stepOf(u"2"_s, u"search"_s, u"q"_s, u"started"_s)}, {u"search|q|complete"_s}},
        ToolsCase {"startedCompletes", {stepOf(u"1"_s, u"search"_s, u"q"_s, u"started"_s)},
            {stepOf(u"2"_s, u"search"_s, u"q"_s, u"complete"_s)}, {u"search|q|complete"_s}},
        ToolsCase {"sameIdOtherTitle", {stepOf(u"1"_s, u"search"_s, u"q"_s, u"started"_s)},
            {stepOf(u"1"_s, u"browse"_s, u"r"_s, u"complete"_s)}, {u"search|r|complete"_s}},
        ToolsCase {"emptyDetailMatchesAny", {stepOf(u"1"_s, u"search"_s, {}, u"started"_s)},
            {stepOf(u"2"_s, u"search"_s, u"q"_s, u"complete"_s)}, {u"search|q|complete"_s}},
        ToolsCase {"otherDetailAppended", {stepOf(u"1"_s, u"search"_s, u"q"_s, u"started"_s)},
            {stepOf(u"2"_s, u"search"_s, u"r"_s, u"started"_s)},
            {u"search|q|started"_s, u"search|r|started"_s}},
        ToolsCase {"eachStepTakenOnce",
            {stepOf(u"1"_s, u"search"_s, {}, u"complete"_s), stepOf(u"2"_s, u"search"_s, {}, u"started"_s)},
            {stepOf(u"3"_s, u"search"_s, u"a"_s, u"complete"_s),
                stepOf(u"4"_s, u"search"_s, u"b"_s, u"complete"_s),
                stepOf(u"5"_s, u"search"_s, u"c"_s, u"started"_s)},
            {u"search|a|complete"_s, u"search|b|complete"_s, u"search|c|started"_s}},
        ToolsCase {"appendedStepNotMatchedAgain", {},
            {stepOf(u"1"_s, u"open"_s, {}, u"started"_s), stepOf(u"1"_s, u"open"_s, {}, u"complete"_s)},
            {u"open||started"_s, u"open||complete"_s}}),
    [](const auto &row) { return rowName(row.param.name); });

// The merges are written for speed; these follow the rule word for word, and random inputs
// from a small alphabet (where lines begin one another and steps collide) must agree.
QStringList summariesByRule(QStringList result, const QStringList &incoming)
{
    // This set only saves scans. Each line in it is still the beginning of some kept line, since a
    // kept line is replaced only by one that starts with it, so the check below would skip it as
    // well.
    QSet<QString> seen(result.begin(), result.end());
    for (const QString &line : incoming) {
        if (seen.contains(line))
            continue;
        // startsWith() is also true for equal lines, so an exact repeat counts as covered.
        const bool longer = std::any_of(
            result.begin(), result.end(), [&](const QString &kept) { return kept.startsWith(line); });
        if (!longer) {
            // find_if stops at the first match in list order. With a and ab kept, abb gives abb,
            // ab. An empty kept line begins every line, so it can be replaced as well.
            const auto beginning = std::find_if(
                result.begin(), result.end(), [&](const QString &kept) { return line.startsWith(kept); });
            if (beginning != result.end())
                *beginning = line;
            else
                result.append(line);
        }
        // Runs for skipped, replacing and appended lines alike, so a repeat of any of them ends at
        // the check on top.
        seen.insert(line);
    }
    return result;
}

QList<ChatActivity> toolsByRule(QList<ChatActivity> result, const QList<ChatActivity> &incoming)
{
    // One flag per entry of the result, in the same order. Both lists must grow together, or the
    // indexes below would run past the flags.
    std::vector<bool> used(std::size_t(result.size()), false);
    for (const ChatActivity &step : incoming) {
        // Skipping the used steps at the front is a shortcut; the loop below tests the flag again
        // for every step it looks at.
        qsizetype first = 0;
        while (first < result.size() && used[std::size_t(first)])
            ++first;
        // Stays -1 when nothing matches. The loop ends as soon as it is set, so the earliest
        // unused match wins.
        qsizetype found = -1;
        for (qsizetype i = first; i < result.size() && found < 0; ++i) {
            const ChatActivity &kept = result[i];
            // An equal id is enough even when the titles differ. Without it the title has to
            // match, and an empty detail on either side is taken as unknown and fits any detail.
            if (!used[std::size_t(i)]
                && (kept.id == step.id
                    || (kept.title == step.title
                        && (kept.detail == step.detail || kept.detail.isEmpty() || step.detail.isEmpty()))))
                found = i;
        }
        if (found < 0) {
            // The appended step is marked as used at once, so a later step of the same incoming
            // list can't be folded into it.
            result.append(step);
            used.push_back(true);
            continue;
        }
        used[std::size_t(found)] = true;
        // A late started report can't reopen a finished step. Any other change of status goes
        // through, such as complete to failed.
        if (!(result[found].status == u"complete"_s && step.status == u"started"_s))
            result[found].status = step.status;
        // An empty detail means that none was given, so it must not erase the one already known.
        if (!step.detail.isEmpty())
            result[found].detail = step.detail;
    }
    return result;
}

// The seed is fixed, so each run sees the same inputs and a reported round can be reached again.
TEST(LaneMerges, AgreeWithTheRuleOnRandomInput)
{
    QRandomGenerator random(20240611);
    const auto word = [&random] {
        QString text;
        // The upper bound is exclusive, so a word has 0 to 4 letters. With two letters that makes
        // 31 possible words, which brings many repeats and many lines that begin one another,
        // including the empty line.
        const int size = random.bounded(5);
        for (int i = 0; i < size; ++i)
            text.append(random.bounded(2) ? u'a' : u'b');
        return text;
    };
    const auto lines = [&] {
        QStringList out;
        // The random count is drawn once, in the initialiser, and then counted down. Drawn in the
        // condition it would change on every pass.
        for (int i = random.bounded(9); i > 0; --i)
            out.append(word());
        return out;
    };
    const QStringList statuses {u"started"_s, u"complete"_s, u"failed"_s};
    // Six ids, three titles and three details (empty, a or b) across at most eight steps make
    // matches by id, by title and by empty detail all frequent. Values in braces are evaluated
    // from left to right, so the random draws fall in a fixed order.
    const auto tools = [&] {
        QList<ChatActivity> out;
        for (int i = random.bounded(9); i > 0; --i)
            out.append({QString::number(random.bounded(6)), word().left(1), word().left(1),
                statuses[random.bounded(3)]});
        return out;
    };
    for (int round = 0; round < 3000; ++round) {
        const QStringList current = lines();
        const QStringList incoming = lines();
        // Stops at the first difference and prints both inputs, which is enough to turn a failure
        // into a table row.
        ASSERT_EQ(ChatLane::mergedSummaries(current, incoming), summariesByRule(current, incoming))
            << "current " << current.join(u',').toStdString() << " incoming "
            << incoming.join(u',').toStdString();
        const QList<ChatActivity> currentTools = tools();
        const QList<ChatActivity> incomingTools = tools();
        // Compares the steps themselves and not the shortened form from steps(). A failure names
        // the round, since the same seed leads back to the same input.
        ASSERT_EQ(
            ChatLane::mergedTools(currentTools, incomingTools), toolsByRule(currentTools, incomingTools))
            << "round " << round;
    }
}

// ---- coalesced ----

struct CoalesceCase
{
    const char *name;
    QList<ChatLane> lanes;
    // Each row brings its own assertions, because the fold touches different fields from case to
    // case. An ASSERT inside such a function leaves just that function.
    std::function<void(const QList<ChatLane> &)> check;
};
class LaneCoalesced : public testing::TestWithParam<CoalesceCase>
{
};

TEST_P(LaneCoalesced, FoldsLanesOfOneRun)
{
    GetParam().check(ChatLane::coalesced(GetParam().lanes));
}

ChatLane withSummaries(ChatLane lane, QStringList summaries)
{
    lane.summaries = std::move(summaries);
    return lane;
}

// A finished lane without content is dropped by the fold, so rows use this both with and without
// summaries.
ChatLane finishedLane(ChatLane lane)
{
    lane.finished = true;
    return lane;
}

// Gives the lane a cursor and a replay state of its own, separate from its ordinary summaries.
ChatLane replayedLane(ChatLane lane, qint64 cursor, QStringList replaySummaries)
{
    lane.eventCursor = cursor;
    lane.replaySummaries = std::move(replaySummaries);
    // An empty list, which is not the same as an unset value: the lane has been replayed, but no
    // tool was seen.
    lane.replayTools = QList<ChatActivity> {};
    return lane;
}

// The rows cover which lanes fold together, which fields the folded lane keeps, and which lanes
// are dropped afterwards.
INSTANTIATE_TEST_SUITE_P(Rows, LaneCoalesced,
    testing::Values(
        CoalesceCase {"twoRunsOfOneTaskKeptApart", {laneOf(u"run_a"_s, u"#5"_s), laneOf(u"run_b"_s, u"#5"_s)},
            [](const QList<ChatLane> &out) {
                EXPECT_EQ(ids(out), (QStringList {u"run_a"_s, u"run_b"_s}));
            }},
        CoalesceCase {"otherIdFoldsIntoTheFirstRun",
            {withSummaries(laneOf(u"run_a"_s, u"#5"_s, 3), {u"Reading"_s}), laneOf(u"run_b"_s, u"#5"_s),
                withSummaries(laneOf(u"lane-5"_s, u"#5"_s), {u"Writing"_s})},
            [](const QList<ChatLane> &out) {
                // The folded lane stays in the place of the first one but takes the later id. Of
                // the two runs of task 5, the first takes in lane-5 and run_b stays as it was.
                ASSERT_EQ(ids(out), (QStringList {u"lane-5"_s, u"run_b"_s}));
                EXPECT_EQ(out[0].summaries, (QStringList {u"Reading"_s, u"Writing"_s}));
                // The later lane has anchor 0, so it doesn't overwrite the known 3.
                EXPECT_EQ(out[0].after, 3);
            }},
        CoalesceCase {"attemptsOfOneIdKeptApart",
            {laneOf(u"run_a"_s, {}, 3, 1), laneOf(u"run_a"_s, {}, 3, 2)},
            [](const QList<ChatLane> &out) {
                ASSERT_EQ(out.size(), 2);
                EXPECT_EQ(out[0].attempt, 1);
                EXPECT_EQ(out[1].attempt, 2);
            }},
        CoalesceCase {"finishedWithoutContentDropped",
            {finishedLane(laneOf(u"run_a"_s)), finishedLane(withSummaries(laneOf(u"run_b"_s), {u"Done"_s})),
                laneOf(u"run_c"_s)},
            [](const QList<ChatLane> &out) {
                // Both conditions are needed to drop a lane: run_b is finished but has a summary,
                // and run_c is empty but still running.
                EXPECT_EQ(ids(out), (QStringList {u"run_b"_s, u"run_c"_s}));
            }},
        CoalesceCase {"placeholderSummariesRemoved",
            {withSummaries(laneOf(u"run_a"_s), {u"Working on it…"_s, u"Reading"_s}),
                finishedLane(withSummaries(laneOf(u"run_b"_s), {u"Работаю..."_s}))},
            [](const QList<ChatLane> &out) {
                // Placeholders are removed before the check for content. That leaves run_b
                // finished and empty, so it goes too.
                ASSERT_EQ(ids(out), (QStringList {u"run_a"_s}));
                EXPECT_EQ(out[0].summaries, (QStringList {u"Reading"_s}));
            }},
        CoalesceCase {"laterLaneFillsTheGaps",
            [] {
                ChatLane first = laneOf(u"run_a"_s, u"#5"_s, 3, 1);
                first.text = u"Reading"_s;
                first.tools = {stepOf(u"1"_s, u"search"_s, u"q"_s, u"complete"_s)};
                // The id is the same and just one side has an attempt number, so the lanes match
                // although the anchors are 3 and 7.
                ChatLane second = laneOf(u"run_a"_s, {}, 7);
                second.tools = {stepOf(u"2"_s, u"search"_s, u"q"_s, u"started"_s)};
                second.finished = true;
                second.outcome = u"completed"_s;
                return QList<ChatLane> {first, second};
            }(),
            [](const QList<ChatLane> &out) {
                ASSERT_EQ(out.size(), 1);
                const ChatLane &m = out[0];
                EXPECT_EQ(m.label, u"#5"_s);
                EXPECT_EQ(m.text, u"Reading"_s);
                EXPECT_EQ(m.after, 3); // the earlier anchor wins
                EXPECT_EQ(m.attempt, 1);
                // The later lane reports the same search as started, which doesn't reopen the
                // completed step.
                EXPECT_EQ(steps(m.tools), (QStringList {u"search|q|complete"_s}));
                EXPECT_TRUE(m.finished);
                EXPECT_EQ(m.outcome, u"completed"_s);
                EXPECT_EQ(m.eventCursor, 0); // always set after a merge
            }},
        CoalesceCase {"newerReplayStateWins",
            {replayedLane(laneOf(u"run_a"_s), 9, {u"old"_s}),
                replayedLane(laneOf(u"run_a"_s), 4, {u"stale"_s}),
                replayedLane(laneOf(u"run_b"_s), 2, {u"b2"_s}),
                replayedLane(laneOf(u"run_b"_s), 5, {u"b5"_s})},
            [](const QList<ChatLane> &out) {
                ASSERT_EQ(out.size(), 2);
                // The higher cursor decides, not the position: 9 wins although 4 comes later, and
                // 5 wins over the earlier 2. The replay summaries go along with their cursor as a
                // whole and are not merged line by line.
                EXPECT_EQ(out[0].eventCursor, 9);
                EXPECT_EQ(out[0].replaySummaries, QStringList {u"old"_s});
                EXPECT_EQ(out[1].eventCursor, 5);
                EXPECT_EQ(out[1].replaySummaries, QStringList {u"b5"_s});
            }},
        CoalesceCase {"labelLearnedLaterJoinsTheTask",
            // The second lane gives run_a its label, after which a lane of task 5 folds into it.
            {laneOf(u"run_a"_s), laneOf(u"run_a"_s, u"#5"_s), laneOf(u"lane-5"_s, u"#5"_s)},
            [](const QList<ChatLane> &out) { EXPECT_EQ(ids(out), (QStringList {u"lane-5"_s})); }}),
    [](const auto &row) { return rowName(row.param.name); });

// ---- replay and replayed ----

TEST(LaneReplay, RecordNotAboveTheCursorChangesNothing)
{
    ChatLane lane = laneOf(u"run_a"_s, u"#5"_s, 3);
    // Both the equal sequence number 5 and the lower 4 must be refused, so that a record delivered
    // twice changes nothing.
    lane.eventCursor = 5;
    const ChatLane before = lane;
    lane.replay(updateOf(5, u"run_a"_s, u"Reading"_s));
    lane.replay(updateOf(4, u"run_a"_s, u"Reading"_s));
    EXPECT_EQ(lane, before);

    // A lane that was never replayed behaves as if its cursor were 0, so a record numbered 0 is
    // refused and the cursor stays unset.
    ChatLane fresh = laneOf(u"run_a"_s);
    fresh.replay(updateOf(0, u"run_a"_s, u"Reading"_s));
    EXPECT_EQ(fresh, laneOf(u"run_a"_s));
}

TEST(LaneReplay, RecordsReadAsOneGrowingTextBesideTheLanesOwnLines)
{
    ChatLane lane = laneOf(u"run_a"_s, u"#5"_s, 3, 2);
    lane.record(u"Planning"_s); // from a socket event
    // The record carries anchor 9 while the lane already has 3, which sets up the check of the
    // anchor at the end.
    lane.replay(updateOf(1, u"run_a"_s, u"Reading"_s, 9));
    ActivityUpdate second = updateOf(2, u"run_a"_s, u"Reading the report"_s, 9);
    second.tool = ActivityUpdate::Tool {u"search"_s, u"invoices"_s, u"started"_s};
    lane.replay(second);
    // The closing record has no text of its own. It completes the tool step and finishes the lane.
    ActivityUpdate third = updateOf(3, u"run_a"_s, {}, 9);
    third.tool = ActivityUpdate::Tool {u"search"_s, u"invoices"_s, u"complete"_s};
    third.finished = true;
    third.outcome = u"completed"_s;
    lane.replay(third);

    // The line from the socket stays, and the replayed line grows in place: "Reading" became
    // "Reading the report" with the second record.
    EXPECT_EQ(lane.summaries, (QStringList {u"Planning"_s, u"Reading the report"_s}));
    // The replay state holds what came from records alone, so "Planning" is missing here.
    EXPECT_EQ(lane.replaySummaries, QStringList {u"Reading the report"_s});
    EXPECT_EQ(steps(lane.tools), (QStringList {u"search|invoices|complete"_s}));
    // Must hold before the next line reads through the optional.
    ASSERT_TRUE(lane.replayTools);
    EXPECT_EQ(steps(*lane.replayTools), (QStringList {u"search|invoices|complete"_s}));
    EXPECT_EQ(lane.text, u"Reading the report"_s); // an empty record text keeps the last one
    EXPECT_EQ(lane.eventCursor, 3);
    EXPECT_TRUE(lane.finished);
    EXPECT_EQ(lane.outcome, u"completed"_s);
    // A replay leaves what identifies and anchors the lane.
    EXPECT_EQ(lane.label, u"#5"_s);
    EXPECT_EQ(lane.after, 3);
    EXPECT_EQ(lane.attempt, 2);
}

// The second record comes with anchor 0, which must not replace the 7 that the first one brought.
// The existing lane run_old was not touched by any record, so it isn't in the result.
TEST(LaneReplayed, UnknownRunOpensALaneAtTheFirstAnchor)
{
    ActivityUpdate first = updateOf(1, u"run_new"_s, u"Reading"_s, 7);
    first.label = u"#3"_s;
    ActivityUpdate second = updateOf(2, u"run_new"_s, u"Reading more"_s, 0);
    second.label = u"#3"_s;
    const QList<ChatLane> out = ChatLane::replayed({first, second}, {laneOf(u"run_old"_s, u"#2"_s, 1)});
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].id, u"run_new"_s);
    EXPECT_EQ(out[0].label, u"#3"_s);
    EXPECT_EQ(out[0].after, 7);
    EXPECT_EQ(out[0].summaries, QStringList {u"Reading more"_s});
    EXPECT_EQ(out[0].eventCursor, 2);
}

// The result is ordered by the first record that reaches each lane, not by the order of the lanes
// passed in. Here run_b comes first because record 1 is its own.
TEST(LaneReplayed, TouchedLanesInTheOrderFirstTouched)
{
    const QList<ChatLane> lanes {laneOf(u"run_a"_s, u"#1"_s, 2), laneOf(u"run_b"_s, {}, 0)};
    ActivityUpdate ofTaskOne = updateOf(2, u"lane-1"_s, u"A"_s, 2);
    ofTaskOne.label = u"#1"_s; // another id of task 1: it belongs to run_a
    const QList<ChatLane> out = ChatLane::replayed(
        {updateOf(1, u"run_b"_s, u"B"_s, 5), ofTaskOne, updateOf(3, u"run_b"_s, u"BB"_s, 5)}, lanes);
    ASSERT_EQ(ids(out), (QStringList {u"run_b"_s, u"run_a"_s}));
    EXPECT_EQ(out[0].after, 5); // an unanchored lane takes the record's anchor
    EXPECT_EQ(out[0].summaries, QStringList {u"BB"_s});
    EXPECT_EQ(out[1].summaries, QStringList {u"A"_s});
    // Lanes without new records are not returned, so no records means an empty result.
    EXPECT_TRUE(ChatLane::replayed({}, lanes).isEmpty());
}

TEST(LaneReplayed, RecordsGoToTheLastLaneOfTheirRun)
{
    // Two attempts of one run: a record of attempt 2 belongs to the second lane only.
    ActivityUpdate record = updateOf(1, u"lane-x"_s, u"Retrying"_s, 3);
    record.attempt = 2;
    // Without an attempt this record fits both lanes, since the id is the same and one side has no
    // number. The last matching lane takes it, which is attempt 2.
    ActivityUpdate unnumbered = updateOf(2, u"lane-x"_s, u"Still going"_s, 3);
    const QList<ChatLane> out = ChatLane::replayed(
        {record, unnumbered}, {laneOf(u"lane-x"_s, {}, 3, 1), laneOf(u"lane-x"_s, {}, 3, 2)});
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].attempt, 2);
    EXPECT_EQ(out[0].summaries, (QStringList {u"Retrying"_s, u"Still going"_s}));
}

// The cursor rises to 3 with the first record, so the second 3, the 2 and the -7 are all skipped.
// Record 4 passes, and its text replaces "three" because it begins with it.
TEST(LaneReplayed, RepeatedAndFallingSeqAreIgnored)
{
    const QList<ChatLane> out = ChatLane::replayed(
        {updateOf(3, u"run_a"_s, u"three"_s, 1), updateOf(3, u"run_a"_s, u"again"_s, 1),
            updateOf(2, u"run_a"_s, u"older"_s, 1), updateOf(-7, u"run_a"_s, u"negative"_s, 1),
            updateOf(4, u"run_a"_s, u"three and four"_s, 1)},
        {});
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].summaries, QStringList {u"three and four"_s});
    EXPECT_EQ(out[0].text, u"three and four"_s);
    EXPECT_EQ(out[0].eventCursor, 4);
}

// ---- JSON ----

const char *fullLane = R"({"id":"run_a","label":"#5","text":"Reading\n🔧 search","after":12,
    "summaries":["Reading"],"tools":[{"id":"u1","title":"search","detail":"","status":"started"}],
    "finished":true,"outcome":"completed","attempt":2,"eventCursor":40,"replaySummaries":["Reading"],
    "replayTools":[{"id":"u2","title":"search","detail":"q","status":"complete"}]})";

using LaneDecodeCase = DecodeCase<ChatLane>;
// A row holds JSON text, the expected error and a check of the decoded lane. Rows that expect an
// error leave the check empty.
class LaneDecode : public testing::TestWithParam<LaneDecodeCase>
{
};

TEST_P(LaneDecode, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// Errors give the path of the bad field, with list positions as numbers, such as tools.0.status,
// so the exact wording is part of what is tested. Outcome, attempt, eventCursor and the two replay
// fields may be null or left out. The others are required, and null is refused for after.
INSTANTIATE_TEST_SUITE_P(Rows, LaneDecode,
    testing::Values(LaneDecodeCase {"allFields", fullLane, {},
                        [](const ChatLane &lane) {
                            EXPECT_EQ(lane.id, u"run_a"_s);
                            EXPECT_EQ(lane.text, u"Reading\n🔧 search"_s);
                            EXPECT_EQ(lane.after, 12);
                            EXPECT_EQ(lane.tools,
                                (QList<ChatActivity> {stepOf(u"u1"_s, u"search"_s, {}, u"started"_s)}));
                            EXPECT_TRUE(lane.finished);
                            EXPECT_EQ(lane.outcome, u"completed"_s);
                            EXPECT_EQ(lane.attempt, 2);
                            EXPECT_EQ(lane.eventCursor, 40);
                            EXPECT_EQ(lane.replaySummaries, QStringList {u"Reading"_s});
                            ASSERT_TRUE(lane.replayTools);
                            EXPECT_EQ(steps(*lane.replayTools), QStringList {u"search|q|complete"_s});
                        }},
        LaneDecodeCase {"optionalsNull",
            R"({"id":"a","label":"","text":"","after":0,"summaries":[],"tools":[],"finished":false,
                "outcome":null,"attempt":null,"eventCursor":null,"replaySummaries":null,"replayTools":null})",
            {}, [](const ChatLane &lane) { EXPECT_EQ(lane, laneOf(u"a"_s)); }},
        LaneDecodeCase {"missingFinished",
            R"({"id":"a","label":"","text":"","after":0,"summaries":[],"tools":[]})", u"missing .finished"_s,
            {}},
        LaneDecodeCase {"missingId",
            R"({"label":"","text":"","after":0,"summaries":[],"tools":[],"finished":false})",
            u"missing .id"_s, {}},
        LaneDecodeCase {"nullAfter",
            R"({"id":"a","label":"","text":"","after":null,"summaries":[],"tools":[],"finished":false})",
            u"after is null, expected Int"_s, {}},
        LaneDecodeCase {"summaryNotText",
            R"({"id":"a","label":"","text":"","after":0,"summaries":[1],"tools":[],"finished":false})",
            u"summaries.0 is not String"_s, {}},
        LaneDecodeCase {"stepWithoutStatus",
            R"({"id":"a","label":"","text":"","after":0,"summaries":[],
                "tools":[{"id":"u","title":"t","detail":""}],"finished":false})",
            u"missing tools.0.status"_s, {}},
        LaneDecodeCase {"fractionalAttempt",
            R"({"id":"a","label":"","text":"","after":0,"summaries":[],"tools":[],"finished":false,"attempt":1.5})",
            u"attempt is not Int"_s, {}}),
    [](const auto &row) { return rowName(row.param.name); });

TEST(LaneJson, RoundTripsWithAndWithoutOptionals)
{
    const ChatLane full = decodeReply<ChatLane>(fullLane);
    // Goes through encode() and back, so a field that one side forgets would make the lanes
    // differ.
    EXPECT_EQ(ChatLane::decode(Json(full.encode())), full);

    const ChatLane bare = laneOf(u"run_a"_s, u"#5"_s, 3);
    const QJsonObject written = bare.encode();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. Unset optional
    // fields are left out altogether, not written as null.
    EXPECT_EQ(written.keys(),
        (QStringList {
            u"after"_s, u"finished"_s, u"id"_s, u"label"_s, u"summaries"_s, u"text"_s, u"tools"_s}));
    EXPECT_EQ(ChatLane::decode(Json(written)), bare);
}

// ---- bad input ----

TEST(LaneBadInput, MegabyteLinesStaySane)
{
    ChatLane lane = laneOf(u"run_a"_s);
    // 1,048,576 characters in a single line, with no space or line break to split at.
    const QString huge(1 << 20, u'a');
    lane.record(huge + u"\n⏳ 00:10"_s);
    // The long line is kept whole, and the wait line beside it doesn't become a summary.
    EXPECT_EQ(lane.summaries, QStringList {huge});
    EXPECT_EQ(lane.countdown(), u"00:10"_s);

    // A placeholder padded past 96 bytes is content, however it ends.
    const QString padded = u"Working on it"_s + QString(1 << 20, u'.');
    lane.record(padded);
    // Recorded into the same lane as the line before, so just the last summary is looked at.
    EXPECT_EQ(lane.summaries.constLast(), padded);

    // An elapsed line of a third of a million figures is still an elapsed line.
    ChatLane elapsed = laneOf(u"run_b"_s);
    // 350,000 amounts of time with a space after each, then the same number run together in the
    // next text. Both must count as one elapsed line, however many parts they have.
    elapsed.record(u"1s "_s.repeated(350000) + u"· and more"_s);
    elapsed.record(u"1s"_s.repeated(350000));
    EXPECT_TRUE(elapsed.summaries.isEmpty());

    // A megabyte of short lines, replayed: every line is kept once.
    QString lines;
    // Each line has 60 characters with its line break, so 10,000 of them make 600,000, above the
    // 500,000 checked below.
    for (int i = 0; i < 10000; ++i)
        lines += u"Step %1 of a long plan that the agent writes out in full\n"_s.arg(i, 5, 10, QChar(u'0'));
    ASSERT_GT(lines.size(), 500000);
    ChatLane replayedLane = laneOf(u"run_c"_s);
    replayedLane.record(lines);
    // The lane already has all of these lines from record(). The replay must fill its own list of
    // 10,000 without doubling the lane's.
    replayedLane.replay(updateOf(1, u"run_c"_s, lines));
    EXPECT_EQ(replayedLane.summaries.size(), 10000);
    EXPECT_EQ(replayedLane.replaySummaries->size(), 10000);
}

TEST(LaneBadInput, TenThousandToolLines)
{
    QString distinct;
    QString oneTool;
    for (int i = 0; i < 10000; ++i) {
        // arg() fills in each %1 of the text, so tool and file get the same number.
        distinct += u"🔧 tool%1 ← file %1\n"_s.arg(i);
        // Lines come in pairs: i = 0 starts search on q0 and i = 1 completes it, then 2 and 3 do
        // the same for q1. That makes 5,000 steps from 10,000 lines.
        oneTool += (i % 2 ? u"✓ search ← q%1\n"_s : u"🔧 search ← q%1\n"_s).arg(i / 2);
    }
    ChatLane lane = laneOf(u"run_a"_s);
    lane.record(distinct);
    EXPECT_EQ(lane.tools.size(), 10000);
    lane.record(distinct); // the same steps again, not new ones
    EXPECT_EQ(lane.tools.size(), 10000);
    // Replaying the same text builds the replay steps and merges them into the lane, where each
    // one finds its match.
    lane.replay(updateOf(1, u"run_a"_s, distinct));
    EXPECT_EQ(lane.tools.size(), 10000);

    ChatLane search = laneOf(u"run_b"_s);
    search.record(oneTool);
    ASSERT_EQ(search.tools.size(), 5000); // each started step completed, then a new one
    EXPECT_EQ(search.tools.constLast().status, u"complete"_s);
}

TEST(LaneBadInput, HugeIdsAndLabels)
{
    const QString longId = u"run_"_s + QString(10 * 1024, u'x');
    // The number in the label is too large for a qint64, so the long id has to serve as the key
    // and appear in the row id.
    ChatLane lane = laneOf(longId, u"#999999999999999999999"_s, 4);
    EXPECT_EQ(lane.activityKey(), longId);
    EXPECT_FALSE(lane.taskNumber());
    EXPECT_EQ(ChatRow {lane}.id(), u"lane:"_s + longId + u":4:0"_s);
    lane.summaries = {u"Reading"_s};
    // The second lane has the same id and anchor, so it folds into the first despite its missing
    // label, and run_y stays alone.
    const QList<ChatLane> out = ChatLane::coalesced({lane, laneOf(longId, {}, 4), laneOf(u"run_y"_s)});
    EXPECT_EQ(ids(out), (QStringList {longId, u"run_y"_s}));
}

TEST(LaneBadInput, FiveThousandLanes)
{
    QList<ChatLane> lanes;
    // Task numbers run from 1 to 50. Every seventh lane has a task-lane- id and can fold into a
    // run of its task, while the other ids are distinct runs that stay apart.
    for (int i = 0; i < 5000; ++i) {
        // Runs of fifty tasks, each task also reported under one other id, a tenth finished empty.
        ChatLane lane
            = laneOf(i % 7 ? u"run_%1"_s.arg(i) : u"task-lane-%1"_s.arg(i % 50), u"#%1"_s.arg(i % 50 + 1), 0);
        lane.summaries = {u"line %1"_s.arg(i, 4, 10, QChar(u'0'))};
        // These lanes have nothing to show, so the fold must drop them or absorb them without
        // leaving an empty lane behind.
        if (i % 10 == 3) {
            lane.summaries.clear();
            lane.finished = true;
        }
        lanes.append(lane);
    }
    const QList<ChatLane> out = ChatLane::coalesced(lanes);
    ASSERT_FALSE(out.isEmpty());
    ASSERT_LT(out.size(), lanes.size());
    // Folding loses no line and repeats none.
    QStringList kept;
    for (const ChatLane &lane : out) {
        EXPECT_FALSE(lane.summaries.isEmpty());
        kept += lane.summaries;
    }
    QStringList given;
    // as_const keeps the range loop from detaching the list.
    for (const ChatLane &lane : std::as_const(lanes))
        given += lane.summaries;
    // Folding moves lines into earlier lanes, so both lists are sorted and compared by content
    // alone.
    std::sort(kept.begin(), kept.end());
    std::sort(given.begin(), given.end());
    EXPECT_EQ(kept, given);
}

// Sizes here are chosen so that comparing every pair would take many seconds.
TEST(LaneBadInput, ManyRunsOfOneTaskCoalesceQuickly)
{
    QList<ChatLane> lanes;
    for (int i = 0; i < 20000; ++i)
        lanes.append(withSummaries(laneOf(u"run_%1"_s.arg(i), u"#5"_s, i + 1), {u"s"_s}));
    const ThreadClock timer;
    const QList<ChatLane> out = ChatLane::coalesced(lanes);
    EXPECT_LT(timer.elapsed(), 2000);
    // A quick answer must also be the right one: no lane is lost.
    EXPECT_EQ(out.size(), 20000);
}

TEST(LaneBadInput, ManySummaryLinesMergeQuickly)
{
    QStringList current;
    QStringList incoming;
    for (int i = 0; i < 40000; ++i) {
        // Nothing in this list begins a Writing line or the other way round, so each incoming line
        // has to be checked against a large list without success.
        current.append(u"Reading part %1 of the report"_s.arg(i));
        incoming.append(u"Writing part %1"_s.arg(i));
    }
    const ThreadClock timer;
    const QStringList merged = ChatLane::mergedSummaries(current, incoming);
    EXPECT_LT(timer.elapsed(), 3000);
    // "Writing part 1" is a beginning of "Writing part 10": longer lines replace shorter ones.
    EXPECT_EQ(merged.size(), 40000 + 36001);
    EXPECT_EQ(merged.constLast(), u"Writing part 39999"_s);
}

// Details are equal in pairs, but titles and ids differ, so no step may match and all 80,000
// remain. This is the costly case for a search that goes through every kept step.
TEST(LaneBadInput, ManyToolStepsMergeQuickly)
{
    QList<ChatActivity> current;
    QList<ChatActivity> incoming;
    for (int i = 0; i < 40000; ++i) {
        current.append(stepOf(u"a%1"_s.arg(i), u"read"_s, u"file %1"_s.arg(i), u"complete"_s));
        incoming.append(stepOf(u"b%1"_s.arg(i), u"write"_s, u"file %1"_s.arg(i), u"started"_s));
    }
    const ThreadClock timer;
    const QList<ChatActivity> merged = ChatLane::mergedTools(current, incoming);
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_EQ(merged.size(), 80000);
}

} // namespace

} // namespace chat_lane_test_file
