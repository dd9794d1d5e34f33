/*
 * Checks how JSON replies about a board of agents become typed records, and which malformed
 * replies are refused. Small builders make a valid agent, topic and whole board; the tests change
 * one spot, then either serialise the result for decodeReply or wrap an object in Json and decode
 * a single record. Table rows say whether decoding succeeds, a refusal being a thrown
 * Decode::Error. Later tests look at the decoded records themselves: equality, an agent's handle
 * and its count of working sub-agents. The handle tests switch a shared language setting, which
 * their fixture puts back.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

#include "core/lang.h"
#include "support/printers.h"
#include "system/board/board_record.h"

using namespace Qt::StringLiterals;

namespace board_record_test {

namespace {

// `task_id` is 12 whatever `id` is passed, so a test that depends on it must replace or remove it.
// Optional keys such as `resource` and `who_name` are left out, which lets a row add them.
QJsonObject agent(const QString &id, bool live = true)
{
    return {{u"id"_s, id}, {u"kind"_s, u"lane"_s}, {u"task_id"_s, 12}, {u"title"_s, u"Move the database"_s},
        {u"status"_s, u"running"_s}, {u"live"_s, live}, {u"elapsed_s"_s, 90},
        {u"subagents"_s,
            QJsonArray {QJsonObject {{u"id"_s, u"s1"_s}, {u"type"_s, u"explorer"_s},
                {u"description"_s, u"Read the schema"_s}, {u"state"_s, u"working"_s}}}}};
}

// Mixes whole and fractional numbers on purpose-built fields: `created_at` and `hot` are whole
// here, yet decode into values compared as doubles.
QJsonObject topic(qint64 id)
{
    return {{u"id"_s, id}, {u"category"_s, u"qa"_s}, {u"title"_s, u"Flaky test"_s}, {u"by"_s, u"task:17"_s},
        {u"created_at"_s, 1766000000}, {u"last_at"_s, 1766000500.5}, {u"replies"_s, 3}, {u"votes"_s, 2},
        {u"voted"_s, false}, {u"views"_s, 40}, {u"pinned"_s, false},
        {u"excerpt"_s, u"Fails one run in ten"_s}, {u"hot"_s, 8}, {u"top"_s, 9.5}};
}

// The curator holds nothing but `state`, so its other fields must come out empty after decoding.
// Both agents carry one sub-agent each, which the rows reach by index.
QJsonObject board()
{
    return {{u"at"_s, 1766000000.25},
        {u"agents"_s, QJsonArray {agent(u"task:12"_s), agent(u"task:7"_s, false)}},
        {u"notes"_s,
            QJsonArray {QJsonObject {{u"id"_s, u"n1"_s}, {u"ts"_s, 1766000000}, {u"from"_s, u"owner"_s},
                {u"to"_s, u"all"_s}, {u"kind"_s, u"note"_s}, {u"text"_s, u"Hello"_s}}}},
        {u"links"_s,
            QJsonArray {QJsonObject {{u"a"_s, u"task:12"_s}, {u"b"_s, u"task:7"_s},
                {u"reasons"_s, QJsonArray {u"same table"_s}}}}},
        {u"counts"_s, QJsonObject {{u"working"_s, 3}, {u"subagents_working"_s, 1}, {u"notes_today"_s, 1}}},
        {u"kinds"_s, QJsonArray {u"note"_s, u"question"_s}}, {u"topics"_s, QJsonArray {topic(1), topic(2)}},
        {u"categories"_s, QJsonArray {u"general"_s, u"qa"_s}},
        {u"curator"_s, QJsonObject {{u"state"_s, u"idle"_s}}}};
}

// Changes one value deep in a JSON tree: `path` names object keys and array indices.
void put(QJsonObject &root, const QStringList &path, const std::optional<QJsonValue> &value)
{
    // Qt's JSON values are copied, not referenced, so each level edits its own copy and returns it
    // for the parent to store. For the path agents, 1, task_id the calls go object, array, object,
    // and the changed copies are put back on the way out. The type is spelled out as std::function
    // because the lambda calls itself by name.
    std::function<QJsonValue(QJsonValue, qsizetype)> at
        = [&](QJsonValue node, qsizetype depth) -> QJsonValue {
        // The path needs at least one entry, since `at` is entered with depth 0.
        const QString &key = path.at(depth);
        const bool last = depth == path.size() - 1;
        if (node.isArray()) {
            QJsonArray array = node.toArray();
            const int index = key.toInt();
            // The index must already exist in the array. A last step that lands on an array needs
            // a value, because removal is handled for object keys alone.
            array[index] = last ? *value : at(array.at(index), depth + 1);
            return array;
        }
        QJsonObject object = node.toObject();
        // An empty optional removes the key, while a JSON null is a value like any other and gets
        // inserted.
        if (last && !value)
            object.remove(key);
        else
            object.insert(key, last ? *value : at(object.value(key), depth + 1));
        return object;
    };
    // Nothing in `root` changes until this assignment stores the rebuilt tree.
    root = at(root, 0).toObject();
}

QByteArray text(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

struct BoardCase
{
    const char *name;
    QStringList path;
    // A JSON null here is still a value: it replaces the old one and leaves the key in place.
    std::optional<QJsonValue> value; // none: the key is removed
    bool decodes;
};

class BoardDecoding : public testing::TestWithParam<BoardCase>
{
};

// One body serves both accepted and refused rows: `decoded` turns true only once decodeReply has
// returned, and a Decode::Error leaves it false. An exception of another type is not caught here,
// so it fails the row even where a refusal is expected.
TEST_P(BoardDecoding, OneBadRecordFailsTheWholeReply)
{
    QJsonObject body = board();
    put(body, GetParam().path, GetParam().value);
    bool decoded = false;
    try {
        decodeReply<AgentsBoardData>(text(body));
        decoded = true;
    } catch (const Decode::Error &) { }
    EXPECT_EQ(decoded, GetParam().decodes);
}

const QJsonValue null(QJsonValue::Null);

// The first row writes back the value `at` already has, proving that the untouched board decodes;
// without it, a refused row might fail for a reason other than its own change. Several refused
// rows damage agent 1, behind a good agent 0, so a fault in a later element must sink the reply
// too. 1e19 exceeds the largest signed 64-bit integer, about 9.22e18. The closing lambda names the
// rows, and GoogleTest needs those names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, BoardDecoding,
    testing::Values(BoardCase {"unchanged", {u"at"_s}, 1766000000.25, true},
        BoardCase {"no_topics", {u"topics"_s}, std::nullopt, true},
        BoardCase {"null_topics", {u"topics"_s}, null, true},
        BoardCase {"no_categories", {u"categories"_s}, std::nullopt, true},
        BoardCase {"no_curator", {u"curator"_s}, std::nullopt, true},
        BoardCase {"unknown_key_top", {u"extra"_s}, u"x"_s, true},
        BoardCase {"unknown_key_agent", {u"agents"_s, u"0"_s, u"extra"_s}, 1, true},
        BoardCase {"whole_number_double", {u"agents"_s, u"0"_s, u"elapsed_s"_s}, 90, true},
        BoardCase {"null_elapsed", {u"agents"_s, u"0"_s, u"elapsed_s"_s}, null, true},
        BoardCase {"whole_as_fraction_integer", {u"agents"_s, u"0"_s, u"task_id"_s}, 12.0, true},
        BoardCase {"empty_subagents", {u"agents"_s, u"0"_s, u"subagents"_s}, QJsonArray {}, true},
        BoardCase {"empty_reasons", {u"links"_s, u"0"_s, u"reasons"_s}, QJsonArray {}, true},
        BoardCase {"no_at", {u"at"_s}, std::nullopt, false},
        BoardCase {"no_kinds", {u"kinds"_s}, std::nullopt, false},
        BoardCase {"no_notes_today", {u"counts"_s, u"notes_today"_s}, std::nullopt, false},
        BoardCase {"fraction_count", {u"counts"_s, u"working"_s}, 2.5, false},
        BoardCase {"count_as_text", {u"counts"_s, u"working"_s}, u"2"_s, false},
        BoardCase {"fraction_task_id", {u"agents"_s, u"1"_s, u"task_id"_s}, 12.5, false},
        BoardCase {"task_id_beyond_64_bits", {u"agents"_s, u"1"_s, u"task_id"_s}, 1e19, false},
        BoardCase {"agent_without_subagents", {u"agents"_s, u"1"_s, u"subagents"_s}, std::nullopt, false},
        BoardCase {"live_as_number", {u"agents"_s, u"1"_s, u"live"_s}, 1, false},
        BoardCase {"null_title", {u"agents"_s, u"1"_s, u"title"_s}, null, false},
        BoardCase {"optional_of_wrong_kind", {u"agents"_s, u"1"_s, u"resource"_s}, 5, false},
        BoardCase {"sub_without_state", {u"agents"_s, u"0"_s, u"subagents"_s, u"0"_s, u"state"_s},
            std::nullopt, false},
        BoardCase {"note_ts_as_text", {u"notes"_s, u"0"_s, u"ts"_s}, u"1766000000"_s, false},
        BoardCase {"link_without_b", {u"links"_s, u"0"_s, u"b"_s}, std::nullopt, false},
        BoardCase {"agents_as_object", {u"agents"_s}, QJsonObject {}, false},
        BoardCase {"topic_without_excerpt", {u"topics"_s, u"1"_s, u"excerpt"_s}, std::nullopt, false},
        BoardCase {"pinned_as_one", {u"topics"_s, u"0"_s, u"pinned"_s}, 1, false},
        BoardCase {"topic_id_in_quotes", {u"topics"_s, u"0"_s, u"id"_s}, u"1"_s, false},
        BoardCase {"topic_votes_as_text", {u"topics"_s, u"0"_s, u"votes"_s}, u"2"_s, false},
        BoardCase {"curator_without_state", {u"curator"_s}, QJsonObject {{u"error"_s, u"x"_s}}, false},
        BoardCase {"curator_opened_null", {u"curator"_s},
            QJsonObject {{u"state"_s, u"done"_s}, {u"opened"_s, null}}, true},
        BoardCase {"curator_opened_fraction_id", {u"curator"_s},
            QJsonObject {{u"state"_s, u"done"_s},
                {u"opened"_s, QJsonArray {QJsonObject {{u"id"_s, 1.5}, {u"title"_s, u"x"_s}}}}},
            false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(BoardRecord, KeepsWhatTheReplySaysExactly)
{
    QJsonObject body = board();
    // The number is 2^53 + 1, which a double would round to 9007199254740992. Passing a qint64
    // keeps the fixture itself from losing the last digit.
    put(body, {u"agents"_s, u"0"_s, u"task_id"_s}, QJsonValue(qint64(9007199254740993)));
    const AgentsBoardData data = decodeReply<AgentsBoardData>(text(body));
    // Stops the test before the indexing below could run past a short list; the asserts on
    // `topics` and `curator` guard their dereferences in the same way.
    ASSERT_EQ(data.agents.size(), 2);
    EXPECT_EQ(data.agents[0].taskId, qint64(9007199254740993)); // beyond 2^53, kept exactly
    EXPECT_EQ(data.agents[0].elapsedSeconds, 90.0);
    EXPECT_EQ(data.counts.working, 3);
    ASSERT_TRUE(data.topics);
    EXPECT_EQ(data.topics->at(0).createdAt, 1766000000.0);
    EXPECT_EQ(data.topics->at(0).hot, 8.0);
    ASSERT_TRUE(data.curator);
    EXPECT_EQ(data.curator->state, u"idle"_s);
    // The fixture sends none of these three keys, so a missing key has to stay distinguishable
    // from a decoded value.
    EXPECT_FALSE(data.curator->opened);
    EXPECT_FALSE(data.curator->error);
    EXPECT_FALSE(data.curator->finishedAt);
}

// Equality must look past the id: a status that moves from running to done has to make the two
// records differ.
TEST(BoardRecord, AgentsDifferingInStatusAreUnequalUnderOneId)
{
    const BoardAgent one = BoardAgent::decode(Json(agent(u"task:1"_s)));
    BoardAgent other = one;
    other.status = u"done"_s;
    EXPECT_EQ(one.id, other.id);
    EXPECT_NE(one, other);
}

struct PostCase
{
    const char *name;
    QJsonObject post;
    bool decodes;
    // Three outcomes are possible: no value, false and true. Rows that do not decode leave it
    // empty, and it is not compared for them.
    std::optional<bool> opening;
};

class PostDecoding : public testing::TestWithParam<PostCase>
{
};

TEST_P(PostDecoding, OpeningAbsentDiffersFromFalse)
{
    // The topic is valid in each row, so the outcome hangs on the post alone.
    const QJsonObject thread {{u"topic"_s, topic(3)}, {u"posts"_s, QJsonArray {GetParam().post}}};
    std::optional<TopicThread> decoded;
    try {
        decoded = decodeReply<TopicThread>(text(thread));
    } catch (const Decode::Error &) { }
    ASSERT_EQ(decoded.has_value(), GetParam().decodes);
    if (decoded) {
        // Compares optional with optional, so an empty one does not equal one that holds false.
        EXPECT_EQ(decoded->posts.at(0).opening, GetParam().opening);
    }
}

const QJsonObject plainPost {
    {u"id"_s, u"p1"_s}, {u"ts"_s, 1766000000}, {u"from"_s, u"owner"_s}, {u"text"_s, u"Hi"_s}};

// Takes the object by value, so the shared `plainPost` stays as it was. A key already present is
// overwritten, as when `id` changes from p1 to 7.
QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    object.insert(key, value);
    return object;
}

// A null `opening` reads the same as a missing one, but the number 1 is not taken for true, nor
// the number 7 for a text id.
INSTANTIATE_TEST_SUITE_P(Rows, PostDecoding,
    testing::Values(PostCase {"absent", plainPost, true, std::nullopt},
        PostCase {"null", with(plainPost, u"opening"_s, null), true, std::nullopt},
        PostCase {"false", with(plainPost, u"opening"_s, false), true, false},
        PostCase {"true", with(plainPost, u"opening"_s, true), true, true},
        PostCase {"id_as_number", with(plainPost, u"id"_s, 7), false, std::nullopt},
        PostCase {"opening_as_number", with(plainPost, u"opening"_s, 1), false, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// The two posts differ as records even though an absent `opening` also answers false from opens().
TEST(BoardRecord, PostsWithAbsentAndFalseOpeningAreUnequal)
{
    const BoardPost absent = BoardPost::decode(Json(plainPost));
    const BoardPost closed = BoardPost::decode(Json(with(plainPost, u"opening"_s, false)));
    EXPECT_NE(absent, closed);
    EXPECT_FALSE(absent.opens());
}

struct HandleCase
{
    const char *name;
    // Laid over an agent whose `task_id` has been taken out, so an empty object means neither a
    // task nor a name.
    QJsonObject changes;
    L::Language language;
    QString handle;
};

class AgentHandle : public testing::TestWithParam<HandleCase>
{
protected:
    // The language outlives a single test, and TearDown runs even after a failed check, so later
    // tests start from English again.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(AgentHandle, TaskThenNameThenTheDeveloperWord)
{
    QJsonObject object = agent(u"a"_s);
    // Has to come before the changes are applied: the builder's 12 would otherwise win in rows
    // without a task, and removing it later would drop a row's own number.
    object.remove(u"task_id"_s);
    for (auto it = GetParam().changes.begin(); it != GetParam().changes.end(); ++it)
        object.insert(it.key(), it.value());
    L::setCurrent(GetParam().language);
    EXPECT_EQ(BoardAgent::decode(Json(object)).handle(), GetParam().handle);
}

// The first row has both a task and a name, and the task wins. A negative number still counts as a
// task, giving #-3, while an empty name counts as none and falls through to the translated word. A
// real name stays the same in Hebrew.
INSTANTIATE_TEST_SUITE_P(Rows, AgentHandle,
    testing::Values(
        HandleCase {"task", {{u"task_id"_s, 1234}, {u"who_name"_s, u"Dana"_s}}, L::Language::En, u"#1234"_s},
        HandleCase {"negative_task", {{u"task_id"_s, -3}}, L::Language::En, u"#-3"_s},
        HandleCase {"who_name", {{u"who_name"_s, u"Dana Levi"_s}}, L::Language::He, u"Dana Levi"_s},
        HandleCase {"empty_name_en", {{u"who_name"_s, u""_s}}, L::Language::En, u"Developer"_s},
        HandleCase {"none_ru", {}, L::Language::Ru, u"Разработчик"_s},
        HandleCase {"none_he", {}, L::Language::He, u"מפתח"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(BoardRecord, OnlyExactlyWorkingSubAgentsCount)
{
    QJsonObject object = agent(u"a"_s);
    QJsonArray subs;
    // Of the four states two match exactly; the capitalised one and `waiting` must not count.
    for (const QString &state : {u"working"_s, u"Working"_s, u"waiting"_s, u"working"_s})
        subs.append(QJsonObject {
            {u"id"_s, state}, {u"type"_s, u"t"_s}, {u"description"_s, u"d"_s}, {u"state"_s, state}});
    // Replaces the builder's own working sub-agent, which would otherwise be part of the list.
    object.insert(u"subagents"_s, subs);
    EXPECT_EQ(BoardAgent::decode(Json(object)).working(), 2);
    object.insert(u"subagents"_s, QJsonArray {});
    EXPECT_EQ(BoardAgent::decode(Json(object)).working(), 0);
}

} // namespace

} // namespace board_record_test
