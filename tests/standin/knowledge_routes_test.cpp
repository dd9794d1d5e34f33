/*
 * Sends requests to the memory and skills routes of a web API and checks the status and JSON shape
 * of the replies. Each request goes through the inherited send, either directly or by way of a
 * helper that also expects status 200 and returns the parsed object. Single scenarios are plain
 * tests, while families of similar requests are tables of rows: a row holds the request and either
 * the expected values or a callback, which the parameterised test runs on the reply. The
 * expectations lean on fixed accounts: demo has a graph and a shelf of 60 skills, recall can
 * search but has no graph, novice has no skills, and member has skills of its own. Small free
 * functions turn JSON into sets and lists, so that one part of a reply can be checked against
 * another.
 */
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "standin/route_test.h"
#include "support/json_text.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace knowledge_routes_test {

namespace {

// A missing "nodes" key reads as an empty array and gives an empty set. Repeated ids collapse into
// one, and a node without an id adds the empty string, so the size of the set is the number of
// distinct ids, not of nodes.
QSet<QString> nodeIds(const QJsonObject &graph)
{
    QSet<QString> ids;
    for (const QJsonValue &node : graph.value(u"nodes"_s).toArray())
        ids.insert(node.toObject().value(u"id"_s).toString());
    return ids;
}

// An edge's end in either spelling the service uses.
QString endOf(const QJsonObject &edge, const QString &key, const QString &other)
{
    // The presence of the key decides, not its value. An edge with neither spelling gives an empty
    // string, which then fails the callers' check that the end is among the node ids.
    return edge.contains(key) ? edge.value(key).toString() : edge.value(other).toString();
}

// Base of all the parameterised fixtures below, so their tests share this helper as well as what
// RouteTest offers.
class KnowledgeRoutes : public RouteTest
{
protected:
    // Only for requests that must succeed with a JSON object. Replies with another status, or
    // whose raw body matters, are fetched with send instead.
    QJsonObject page(const QString &path, const QString &user = u"demo"_s)
    {
        const Answer answer = send("GET", path, user);
        // A fatal assertion can't be used in a function that returns a value, so after a wrong
        // status the test goes on with whatever the body parses to. The body is printed because it
        // is the best clue to the cause.
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json();
    }
};

TEST_F(KnowledgeRoutes, OverviewCountsTypesHubsAndThirtyDays)
{
    const QJsonObject overview = page(u"webapi/memory/overview"_s);
    // Taken in UTC, so the expected dates don't shift with the time zone of the machine that runs
    // the test.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    EXPECT_EQ(overview.value(u"graph_available"_s), QJsonValue(true));
    EXPECT_EQ(overview.value(u"days_tracked"_s).toInt(), 30);
    // The thirty days include today, which puts the first one 29 days back: if today is 30 June,
    // the first day is 1 June.
    EXPECT_EQ(overview.value(u"first_day"_s).toString(), today.addDays(-29).toString(Qt::ISODate));
    EXPECT_GT(overview.value(u"entities"_s).toInt(), 200);

    // More types and hubs than the page lists, types most common first, hubs strongest first.
    const QJsonArray types = overview.value(u"types"_s).toArray();
    EXPECT_GT(types.size(), 10);
    const QJsonArray hubs = overview.value(u"hubs"_s).toArray();
    EXPECT_GT(hubs.size(), 12);
    // Starts at 1 so that each entry is compared with the one before it. Equal counts may stand in
    // either order, and a missing count reads as 0.
    for (qsizetype i = 1; i < types.size(); ++i)
        EXPECT_GE(
            types[i - 1].toObject().value(u"count"_s).toInt(), types[i].toObject().value(u"count"_s).toInt());
    for (qsizetype i = 1; i < hubs.size(); ++i)
        EXPECT_GE(
            hubs[i - 1].toObject().value(u"degree"_s).toInt(), hubs[i].toObject().value(u"degree"_s).toInt());

    const QJsonArray growth = overview.value(u"growth"_s).toArray();
    // Fatal, because the first and last entries are read straight after it.
    ASSERT_EQ(growth.size(), 30);
    EXPECT_EQ(growth.first().toObject().value(u"day"_s).toString(), today.addDays(-29).toString(Qt::ISODate));
    const QJsonObject last = growth.last().toObject();
    EXPECT_EQ(last.value(u"day"_s).toString(), today.toString(Qt::ISODate));
    // The whole objects are compared, so a key added to one and not to the other fails here, as
    // does any difference in the numbers.
    EXPECT_EQ(overview.value(u"today"_s).toObject(), last);
    // Only the sum must be positive: a day with new entities and no new relations passes, and so
    // does the reverse.
    EXPECT_GT(last.value(u"entities"_s).toInt() + last.value(u"relations"_s).toInt(), 0);
    EXPECT_EQ(last.value(u"themes"_s).toArray().size(), 10); // more than the page shows
}

TEST_F(KnowledgeRoutes, SearchOnlyAccountHasNoGraph)
{
    const QJsonObject overview = page(u"webapi/memory/overview"_s, u"recall"_s);
    // Comparing with a JSON false, rather than calling toBool, makes a missing key fail too, since
    // toBool would read it as false.
    EXPECT_EQ(overview.value(u"graph_available"_s), QJsonValue(false));
    EXPECT_GT(overview.value(u"entities"_s).toInt(), 0);
    // The list may be empty but has to be there. Reading it with toArray would hide a missing key
    // behind an empty array.
    EXPECT_TRUE(overview.value(u"hubs"_s).isArray());
    // The query is empty, which asks for the whole graph. Even without one the route answers 200,
    // with an empty node list in place of an error.
    const QJsonObject map = page(u"webapi/memory/map?"_s, u"recall"_s);
    EXPECT_EQ(map.value(u"graph_available"_s), QJsonValue(false));
    EXPECT_TRUE(map.value(u"nodes"_s).toArray().isEmpty());
}

TEST_F(KnowledgeRoutes, WholeGraphIsCutWithItsTotals)
{
    const QJsonObject map = page(u"webapi/memory/map?"_s);
    EXPECT_EQ(map.value(u"truncated"_s), QJsonValue(true));
    const QJsonArray nodes = map.value(u"nodes"_s).toArray();
    EXPECT_GT(nodes.size(), 200);
    // Strictly greater, because a truncated reply must have left out nodes. The edge total below
    // may equal the number of edges sent.
    EXPECT_GT(map.value(u"total_nodes"_s).toInt(), nodes.size());
    EXPECT_GE(map.value(u"total_edges"_s).toInt(), map.value(u"edges"_s).toArray().size());

    // Three states of "created" are told apart: a string, an explicit null and no key at all. A
    // missing key yields an undefined value, for which isNull is false, so it falls through to the
    // last branch. The page has to hold at least one node of each kind.
    int dated = 0, undated = 0, nullDated = 0;
    for (const QJsonValue &value : nodes) {
        const QJsonObject node = value.toObject();
        ASSERT_TRUE(node.value(u"id"_s).isString());
        if (node.value(u"created"_s).isString())
            ++dated;
        else if (node.value(u"created"_s).isNull())
            ++nullDated;
        else
            ++undated;
    }
    EXPECT_GT(dated, 0);
    EXPECT_GT(undated, 0);
    EXPECT_GT(nullDated, 0);

    int fromTo = 0, sourceTarget = 0, undatedEdges = 0;
    for (const QJsonValue &value : map.value(u"edges"_s).toArray()) {
        const QJsonObject edge = value.toObject();
        // The && binds tighter than the conditional, so an edge adds 1 only if both its ends use
        // the same spelling. An edge with "from" and "target" would count in neither total.
        fromTo += edge.contains(u"from"_s) && edge.contains(u"to"_s) ? 1 : 0;
        sourceTarget += edge.contains(u"source"_s) && edge.contains(u"target"_s) ? 1 : 0;
        // Only the absence of the key counts here. An edge whose "created" is null is not counted
        // as undated.
        undatedEdges += edge.contains(u"created"_s) ? 0 : 1;
    }
    EXPECT_GT(fromTo, 0);
    EXPECT_GT(sourceTarget, 0);
    EXPECT_GT(undatedEdges, 0);
}

struct FocusCase
{
    const char *name;
    QString query;
    QString centre; // empty: no graph around an unknown label
};
// The shared fixture is not parameterised itself, so the parameter interface is added beside it.
// The other row-driven fixtures below follow the same pattern.
class KnowledgeFocus : public KnowledgeRoutes, public testing::WithParamInterface<FocusCase>
{
};

TEST_P(KnowledgeFocus, GraphAroundTheLabel)
{
    const QJsonObject map = page(u"webapi/memory/map?"_s + GetParam().query);
    // Expected of the unknown label as well: an empty graph is a complete answer, not a cut one.
    EXPECT_EQ(map.value(u"truncated"_s), QJsonValue(false));
    const QSet<QString> ids = nodeIds(map);
    if (GetParam().centre.isEmpty()) {
        EXPECT_TRUE(ids.isEmpty());
        return;
    }
    EXPECT_TRUE(ids.contains(GetParam().centre));
    // The centre alone is not enough. At least one neighbour has to come with it, or the edge loop
    // below could pass without checking anything.
    EXPECT_GT(ids.size(), 1);
    // No edge may dangle: both ends must be among the nodes sent, whichever spelling the edge
    // uses.
    for (const QJsonValue &value : map.value(u"edges"_s).toArray()) {
        const QJsonObject edge = value.toObject();
        EXPECT_TRUE(ids.contains(endOf(edge, u"source"_s, u"from"_s)));
        EXPECT_TRUE(ids.contains(endOf(edge, u"target"_s, u"to"_s)));
    }
}

// The labels stand percent-encoded, as they travel in the URL. In "R%26D%20%2F%20Labs" the %26
// keeps the ampersand inside the value; a bare one would end the label after "R". The lower-case
// row expects the centre in its stored spelling, "Tel Aviv". Row names become part of the test
// names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, KnowledgeFocus,
    testing::Values(FocusCase {"plain", u"label=Tel%20Aviv"_s, u"Tel Aviv"_s},
        FocusCase {"caseIgnored", u"label=tel%20aviv"_s, u"Tel Aviv"_s},
        FocusCase {"escapedAmpersandAndSlash", u"label=R%26D%20%2F%20Labs"_s, u"R&D / Labs"_s},
        FocusCase {"hebrew", u"label=%D7%90%D7%99%D7%9C%D7%AA"_s, u"אילת"_s},
        FocusCase {"unknown", u"label=nobody%20at%20all"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- asking

struct AskCase
{
    const char *name;
    QByteArray body;
    int status;
    // Must hold something callable in every row, because the test calls it without looking. A row
    // with nothing to check passes a lambda that does nothing, since calling an empty
    // std::function throws.
    std::function<void(const QByteArray &)> check;
};
class KnowledgeAsk : public KnowledgeRoutes, public testing::WithParamInterface<AskCase>
{
};

TEST_P(KnowledgeAsk, AnswersInTheShapeAsked)
{
    const Answer answer = send("POST", u"webapi/memory/ask"_s, u"demo"_s, GetParam().body);
    // Not fatal, so the row's check still runs after a wrong status and reports on the body too.
    EXPECT_EQ(answer.status, GetParam().status) << answer.body.toStdString();
    GetParam().check(answer.body);
}

// A body that is empty, not valid JSON or a list comes back as an empty object. Rows that expect a
// list or no body therefore look at the raw bytes instead.
QJsonObject objectIn(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

// Takes only text, which is why the row that sends a number as the question builds its own body.
QByteArray question(const QString &text)
{
    return jsonText({{u"question"_s, text}, {u"stage"_s, u"fast"_s}});
}

// The text of the question selects the shape of the reply, so each row pairs a phrase with what
// must come back. "  Chunks only " also shows that outer spaces and capitals make no difference to
// the match. The long answer has to fill at least 1024 * 1024 = 1048576 bytes, counted over the
// whole body and not just the answer text.
INSTANTIATE_TEST_SUITE_P(Rows, KnowledgeAsk,
    testing::Values(
        AskCase {"namesAnEntity", question(u"What do I know about Tel Aviv?"_s), 200,
            [](const QByteArray &body) {
                const QJsonObject reply = objectIn(body);
                EXPECT_TRUE(reply.value(u"answer"_s).toString().contains(u"Tel Aviv"_s));
                EXPECT_TRUE(
                    reply.value(u"chunks"_s).toArray().first().toObject().value(u"content"_s).isString());
                const QJsonArray entities = reply.value(u"entities"_s).toArray();
                // Searches the whole list, because the position of the entity among the others is
                // not part of what is tested.
                EXPECT_TRUE(std::any_of(entities.begin(), entities.end(), [](const QJsonValue &entity) {
                    return entity.toObject().value(u"id"_s) == u"Tel Aviv"_s;
                }));
            }},
        AskCase {"namesNothing", question(u"zzz qqq"_s), 200,
            [](const QByteArray &body) {
                const QJsonObject reply = objectIn(body);
                // The key must be present and hold an empty string. A missing key would give an
                // undefined value, which is not equal to it.
                EXPECT_EQ(reply.value(u"answer"_s), QJsonValue(QString()));
                EXPECT_TRUE(reply.value(u"entities"_s).toArray().isEmpty());
            }},
        AskCase {"chunksOnly", question(u"  Chunks only "_s), 200,
            [](const QByteArray &body) {
                const QJsonObject reply = objectIn(body);
                EXPECT_FALSE(reply.contains(u"answer"_s));
                const QJsonArray chunks = reply.value(u"chunks"_s).toArray();
                // Fatal, since single chunks are read by index next. The first has no content and
                // the second has some, so a reader of such a reply must cope with both in one
                // list.
                ASSERT_EQ(chunks.size(), 3);
                EXPECT_FALSE(chunks[0].toObject().contains(u"content"_s));
                EXPECT_TRUE(chunks[1].toObject().value(u"content"_s).isString());
            }},
        AskCase {"entitiesOnly", question(u"entities only"_s), 200,
            [](const QByteArray &body) {
                // Both other parts are absent altogether, not empty, and the entity in the middle
                // of the three lacks even its id.
                const QJsonObject reply = objectIn(body);
                EXPECT_FALSE(reply.contains(u"answer"_s));
                EXPECT_FALSE(reply.contains(u"chunks"_s));
                const QJsonArray entities = reply.value(u"entities"_s).toArray();
                ASSERT_EQ(entities.size(), 3);
                EXPECT_FALSE(entities[1].toObject().contains(u"id"_s));
            }},
        AskCase {"aList", question(u"a list"_s), 200,
            [](const QByteArray &body) { EXPECT_TRUE(QJsonDocument::fromJson(body).isArray()); }},
        AskCase {"emptyAnswerBesideAChunk", question(u"nothing"_s), 200,
            [](const QByteArray &body) {
                // The answer is there but empty while one chunk was found, so an empty answer
                // alone doesn't mean that nothing came back.
                const QJsonObject reply = objectIn(body);
                EXPECT_EQ(reply.value(u"answer"_s), QJsonValue(QString()));
                EXPECT_EQ(reply.value(u"chunks"_s).toArray().size(), 1);
            }},
        AskCase {"longAnswer", question(u"long answer"_s), 200,
            [](const QByteArray &body) { EXPECT_GE(body.size(), 1024 * 1024); }},
        AskCase {"serverErrorWithoutABody", question(u"server error"_s), 500,
            [](const QByteArray &body) { EXPECT_TRUE(body.isEmpty()); }},
        AskCase {"questionNotText", jsonText({{u"question"_s, 5}}), 400, [](const QByteArray &) {}}),
    [](const auto &row) { return std::string(row.param.name); });

// Each route is asked with the method that the other one takes, and both must refuse with 405.
TEST_F(KnowledgeRoutes, AskTakesOnlyPost)
{
    EXPECT_EQ(send("GET", u"webapi/memory/ask"_s).status, 405);
    EXPECT_EQ(send("POST", u"webapi/memory/map"_s, u"demo"_s, "{}").status, 405);
}

// ---- the skills graph

TEST_F(KnowledgeRoutes, SkillsOverviewCarriesTheSkillsGraph)
{
    const QJsonObject overview = page(u"webapi/skills/overview"_s);
    const QJsonObject graph = overview.value(u"graph"_s).toObject();
    const QSet<QString> ids = nodeIds(graph);
    ASSERT_FALSE(ids.isEmpty());

    // Counts the edges at each node so that the degree a node reports can be compared with the
    // edges actually sent. An edge between A and B adds 1 to both. Indexing creates a missing
    // entry at 0 before it is raised.
    QHash<QString, int> degrees;
    for (const QJsonValue &value : graph.value(u"edges"_s).toArray()) {
        const QJsonObject edge = value.toObject();
        const QString source = endOf(edge, u"source"_s, u"from"_s);
        const QString target = endOf(edge, u"target"_s, u"to"_s);
        EXPECT_TRUE(ids.contains(source) && ids.contains(target)) << source.toStdString();
        ++degrees[source];
        ++degrees[target];
    }
    QSet<QString> kinds, statuses;
    for (const QJsonValue &value : graph.value(u"nodes"_s).toArray()) {
        const QJsonObject node = value.toObject();
        const QString id = node.value(u"id"_s).toString();
        kinds.insert(node.value(u"kind"_s).toString());
        statuses.insert(node.value(u"status"_s).toString());
        // A node that no edge touches is not in the hash. Reading it with value gives 0 without
        // adding an entry, so such a node must report degree 0.
        EXPECT_EQ(node.value(u"degree"_s).toInt(), degrees.value(id)) << id.toStdString();
        for (const QString &key : {u"label"_s, u"size"_s, u"reuse"_s, u"description"_s})
            EXPECT_TRUE(node.contains(key)) << id.toStdString() << " " << key.toStdString();
    }
    // Kinds must match exactly, so a third kind fails here. The statuses below only have to
    // include the three named ones and may include more.
    EXPECT_EQ(kinds, (QSet<QString> {u"skill"_s, u"pattern"_s}));
    for (const QString &status : {u"established"_s, u"candidate"_s, u"demoted"_s})
        EXPECT_TRUE(statuses.contains(status)) << status.toStdString();
    EXPECT_GT(overview.value(u"totals"_s).toObject().value(u"skills"_s).toInt(), 0);
}

// The overview carries every section the dashboard draws, consistent with its graph.
TEST_F(KnowledgeRoutes, SkillsOverviewCarriesEverySection)
{
    const QJsonObject overview = page(u"webapi/skills/overview"_s);
    // The graph mixes skills and patterns, so only nodes of kind "skill" are gathered. This set is
    // the reference for the totals and for the pattern members below.
    QSet<QString> skillIds;
    for (const QJsonValue &value : overview.value(u"graph"_s).toObject().value(u"nodes"_s).toArray()) {
        const QJsonObject node = value.toObject();
        if (node.value(u"kind"_s).toString() == u"skill"_s)
            skillIds.insert(node.value(u"id"_s).toString());
    }
    const QJsonObject totals = overview.value(u"totals"_s).toObject();
    EXPECT_EQ(totals.value(u"skills"_s).toInt(), skillIds.size());
    EXPECT_GE(skillIds.size(), 50);
    EXPECT_LE(skillIds.size(), 70);
    // Every skill is either in a pattern or not: with 60 skills, 45 clustered ones would require
    // exactly 15 unclustered.
    EXPECT_EQ(totals.value(u"clustered"_s).toInt() + totals.value(u"unclustered"_s).toInt(), skillIds.size());

    const QJsonArray patterns = overview.value(u"patterns"_s).toArray();
    EXPECT_EQ(patterns.size(), 10);
    QSet<QString> maturities;
    // A running count rather than a set, so a skill listed in two patterns counts twice and pushes
    // the sum above the clustered total. Equality therefore means that each clustered skill
    // belongs to one pattern only.
    int members = 0;
    for (const QJsonValue &value : patterns) {
        const QJsonObject pattern = value.toObject();
        maturities.insert(pattern.value(u"status"_s).toString());
        for (const QJsonValue &member : pattern.value(u"members"_s).toArray()) {
            EXPECT_TRUE(skillIds.contains(member.toString())) << member.toString().toStdString();
            ++members;
        }
    }
    EXPECT_EQ(members, totals.value(u"clustered"_s).toInt());
    // Both named levels and at least two words that read as unproven.
    EXPECT_TRUE(maturities.contains(u"established"_s) && maturities.contains(u"candidate"_s));
    EXPECT_GE(maturities.size(), 4);
    // The status section has one row for each distinct maturity found among the patterns. If the
    // ten patterns carry four different words, it must have four rows.
    EXPECT_EQ(overview.value(u"status"_s).toArray().size(), maturities.size());

    const QJsonObject benchmark = overview.value(u"benchmark"_s).toObject();
    // A missing arm reads as an empty object with 0 queries and fails, so presence needs no check
    // of its own.
    for (const QString &arm : {u"baseline"_s, u"gated"_s, u"mint_gated"_s, u"wiki"_s})
        EXPECT_GT(benchmark.value(arm).toObject().value(u"queries"_s).toInt(), 0) << arm.toStdString();
    EXPECT_FALSE(benchmark.value(u"delta_wiki_vs_baseline"_s).toObject().isEmpty());
    for (const QString &list : {u"top_used"_s, u"recent"_s, u"growth"_s, u"keywords"_s, u"wiki_log"_s,
             u"impact"_s, u"pending_rows"_s})
        EXPECT_FALSE(overview.value(list).toArray().isEmpty()) << list.toStdString();
    // The score is expected as text here, whereas the neighbours of a single skill carry theirs as
    // a number.
    for (const QJsonValue &proposal : overview.value(u"impact"_s).toArray())
        EXPECT_TRUE(proposal.toObject().value(u"score"_s).isString());
}

TEST_F(KnowledgeRoutes, OwnerWithoutSkillsHasAnEmptyShelf)
{
    const QJsonObject overview = page(u"webapi/skills/overview"_s, u"novice"_s);
    // The default of -1 tells a missing total from a real zero, which a plain toInt would read
    // alike.
    EXPECT_EQ(overview.value(u"totals"_s).toObject().value(u"skills"_s).toInt(-1), 0);
    // A missing list passes as well as an empty one, since toArray gives an empty array for both.
    for (const QString &list : {u"status"_s, u"patterns"_s, u"top_used"_s, u"growth"_s, u"impact"_s})
        EXPECT_TRUE(overview.value(list).toArray().isEmpty()) << list.toStdString();
    EXPECT_TRUE(overview.value(u"graph"_s).toObject().value(u"nodes"_s).toArray().isEmpty());
    const QJsonObject list = page(u"webapi/skills/list?limit=40&offset=0&sort=reuse"_s, u"novice"_s);
    EXPECT_EQ(list.value(u"total"_s).toInt(-1), 0);
    EXPECT_TRUE(list.value(u"items"_s).toArray().isEmpty());
}

// ---- the skill shelf list

struct ListCase
{
    const char *name;
    QString user;
    QByteArray method;
    QString query; // as sent, encoded
    int status;
    // Left empty in the rows that expect a refusal, where only the status is compared.
    std::function<void(const QJsonObject &page, const QList<QJsonObject> &items)> check;
};
class SkillList : public KnowledgeRoutes, public testing::WithParamInterface<ListCase>
{
};

TEST_P(SkillList, FiltersSearchesSortsAndPages)
{
    const ListCase &row = GetParam();
    const Answer answer = send(row.method, u"webapi/skills/list?"_s + row.query, row.user);
    // Fatal, so that the row's check doesn't run on an error body.
    ASSERT_EQ(answer.status, row.status) << answer.body.toStdString();
    if (!row.check)
        return;
    const QJsonObject reply = answer.json();
    QList<QJsonObject> items;
    for (const QJsonValue &item : reply.value(u"items"_s).toArray())
        items.append(item.toObject());
    // Holds for every row that gets this far, as each of them asks for a limit of 40.
    EXPECT_LE(items.size(), 40);
    row.check(reply, items);
}

// Every item holds, and the total counts exactly the matching skills of the whole shelf.
std::function<void(const QJsonObject &, const QList<QJsonObject> &)> all(
    std::function<bool(const QJsonObject &)> holds)
{
    // The predicate is captured by value because the returned function is kept in the table and
    // runs long after this call has ended.
    return [holds](const QJsonObject &reply, const QList<QJsonObject> &items) {
        // Without at least one item the loop would check nothing and the row would pass on an
        // empty reply.
        EXPECT_GE(items.size(), 1);
        for (const QJsonObject &item : items)
            EXPECT_TRUE(holds(item)) << jsonText(item).toStdString();
        EXPECT_EQ(reply.value(u"offset"_s).toInt(-1), 0);
        EXPECT_GE(reply.value(u"total"_s).toInt(), items.size());
        // The demo shelf holds 60 skills, so a total of 60 would mean that the filter was ignored.
        EXPECT_LT(reply.value(u"total"_s).toInt(), 60); // really filtered
    };
}

// Takes a strict "comes before" and fails only where a later item should precede the one ahead of
// it. Ties may stand in any order: for pulls of 9, 7, 7, 3 the predicate is asked 7 > 9, 7 > 7 and
// 3 > 7, all false, so the order holds. It asks for a full page of 40, which gives 39 pairs to
// compare.
std::function<void(const QJsonObject &, const QList<QJsonObject> &)> ordered(
    std::function<bool(const QJsonObject &, const QJsonObject &)> before)
{
    return [before](const QJsonObject &, const QList<QJsonObject> &items) {
        ASSERT_EQ(items.size(), 40);
        for (int i = 1; i < items.size(); ++i)
            EXPECT_FALSE(before(items[i], items[i - 1])) << jsonText(items[i]).toStdString();
    };
}

// A missing key reads as 0, so an item without a "reuse" field counts as unused.
int number(const QJsonObject &item, const QString &key)
{
    return item.value(key).toInt();
}

// With 60 skills and pages of 40, offset 0 gives 40 items, offset 40 the remaining 20 and offset
// 80 none. A page past the end is still a 200, not an error. Malformed paging values are refused
// with 400, a request without a user with 401 and a wrong method with 405.
INSTANTIATE_TEST_SUITE_P(Values, SkillList,
    testing::Values(ListCase {"firstPage", u"demo"_s, "GET", u"limit=40&offset=0&sort=reuse"_s, 200,
                        [](const QJsonObject &reply, const QList<QJsonObject> &items) {
                            EXPECT_EQ(items.size(), 40);
                            EXPECT_EQ(reply.value(u"total"_s).toInt(), 60);
                            EXPECT_EQ(reply.value(u"offset"_s).toInt(-1), 0);
                        }},
        ListCase {"secondPageEchoesItsOffset", u"demo"_s, "GET", u"limit=40&offset=40&sort=reuse"_s, 200,
            [](const QJsonObject &reply, const QList<QJsonObject> &items) {
                EXPECT_EQ(items.size(), 20);
                EXPECT_EQ(reply.value(u"offset"_s).toInt(), 40);
                // The total describes the whole shelf, not the page, so it stays at 60 although
                // only 20 items came.
                EXPECT_EQ(reply.value(u"total"_s).toInt(), 60);
            }},
        ListCase {"pastTheEnd", u"demo"_s, "GET", u"limit=40&offset=80&sort=reuse"_s, 200,
            [](const QJsonObject &reply, const QList<QJsonObject> &items) {
                EXPECT_TRUE(items.isEmpty());
                EXPECT_EQ(reply.value(u"offset"_s).toInt(), 80);
            }},
        ListCase {"used", u"demo"_s, "GET", u"limit=40&offset=0&sort=reuse&status=used"_s, 200,
            all([](const QJsonObject &item) { return number(item, u"reuse"_s) > 0; })},
        ListCase {"unused", u"demo"_s, "GET", u"limit=40&offset=0&sort=reuse&status=unused"_s, 200,
            all([](const QJsonObject &item) { return number(item, u"reuse"_s) == 0; })},
        ListCase {"clustered", u"demo"_s, "GET", u"limit=40&offset=0&sort=reuse&status=clustered"_s, 200,
            all([](const QJsonObject &item) { return !item.value(u"pattern"_s).toString().isEmpty(); })},
        ListCase {"orphan", u"demo"_s, "GET", u"limit=40&offset=0&sort=reuse&status=orphan"_s, 200,
            all([](const QJsonObject &item) { return item.value(u"pattern"_s).toString().isEmpty(); })},
        ListCase {"demoted", u"demo"_s, "GET", u"limit=40&offset=0&sort=reuse&status=demoted"_s, 200,
            all([](const QJsonObject &item) { return item.value(u"demoted"_s).toBool(); })},
        ListCase {"unknownStatusMatchesNothing", u"demo"_s, "GET",
            u"limit=40&offset=0&sort=reuse&status=%20used"_s, 200,
            [](const QJsonObject &reply, const QList<QJsonObject> &items) {
                // The query decodes to " used" with a leading space. It is neither trimmed to the
                // known status nor ignored, since either would return items.
                EXPECT_TRUE(items.isEmpty());
                EXPECT_EQ(reply.value(u"total"_s).toInt(-1), 0);
            }},
        ListCase {"searchCaseIgnored", u"demo"_s, "GET", u"limit=40&offset=0&sort=reuse&q=INVOICE"_s, 200,
            all([](const QJsonObject &item) {
                // The word may stand in either field, so the two are joined before the search.
                return (item.value(u"title"_s).toString() + item.value(u"summary"_s).toString())
                    .contains(u"invoice"_s, Qt::CaseInsensitive);
            })},
        ListCase {"searchHebrew", u"demo"_s, "GET",
            u"limit=40&offset=0&sort=reuse&q=%D7%97%D7%A9%D7%91%D7%95%D7%A0%D7%99%D7%AA"_s, 200,
            all([](const QJsonObject &item) {
                return item.value(u"title"_s).toString().contains(u"חשבונית"_s);
            })},
        ListCase {"searchWithSpaceAndHyphenEscaped", u"demo"_s, "GET",
            u"limit=40&offset=0&sort=reuse&q=a%20contract"_s, 200, all([](const QJsonObject &item) {
                return item.value(u"title"_s).toString().endsWith(u"a contract"_s);
            })},
        ListCase {"byTitle", u"demo"_s, "GET", u"limit=40&offset=0&sort=title"_s, 200,
            ordered([](const QJsonObject &a, const QJsonObject &b) {
                // Compared without case, so a title in small letters sorts among the capitals
                // instead of after them.
                return QString::compare(a.value(u"title"_s).toString(), b.value(u"title"_s).toString(),
                           Qt::CaseInsensitive)
                    < 0;
            })},
        ListCase {"byPulls", u"demo"_s, "GET", u"limit=40&offset=0&sort=reuse"_s, 200,
            ordered([](const QJsonObject &a, const QJsonObject &b) {
                return number(a, u"reuse"_s) > number(b, u"reuse"_s);
            })},
        ListCase {"byWins", u"demo"_s, "GET", u"limit=40&offset=0&sort=wins"_s, 200,
            ordered([](const QJsonObject &a, const QJsonObject &b) {
                return number(a, u"wins"_s) > number(b, u"wins"_s);
            })},
        ListCase {"newestFirst", u"demo"_s, "GET", u"limit=40&offset=0&sort=new"_s, 200,
            ordered([](const QJsonObject &a, const QJsonObject &b) {
                const QString first = a.value(u"created"_s).toString(),
                              second = b.value(u"created"_s).toString();
                // Dated items come first, newest at the top, and undated ones last. A dated item
                // precedes an undated one because the second text is empty; the reverse is false
                // because the first is. Two undated items tie. Dates are compared as text.
                return !first.isEmpty() && (second.isEmpty() || first > second);
            })},
        ListCase {"limitZero", u"demo"_s, "GET", u"limit=0&offset=0&sort=reuse"_s, 400, {}},
        ListCase {"negativeOffset", u"demo"_s, "GET", u"limit=40&offset=-1&sort=reuse"_s, 400, {}},
        ListCase {"limitNotANumber", u"demo"_s, "GET", u"limit=many&offset=0&sort=reuse"_s, 400, {}},
        ListCase {"noSession", {}, "GET", u"limit=40&offset=0&sort=reuse"_s, 401, {}},
        ListCase {"post", u"demo"_s, "POST", u"limit=40&offset=0&sort=reuse"_s, 405, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the memory search

QStringList labelsOf(const QJsonObject &reply)
{
    QStringList out;
    for (const QJsonValue &label : reply.value(u"labels"_s).toArray())
        out.append(label.toString());
    return out;
}

struct SearchCase
{
    const char *name;
    QString user;
    QString query; // as sent, encoded
    QString text; // what every label must hold, case ignored; empty: no labels at all
    // Without a value the first label is not compared. The rows for a single letter use this, as
    // many labels match them.
    std::optional<QString> first;
};
class MemorySearch : public KnowledgeRoutes, public testing::WithParamInterface<SearchCase>
{
};

TEST_P(MemorySearch, LabelsHoldingTheTextBeginningsFirst)
{
    const SearchCase &row = GetParam();
    const QStringList labels = labelsOf(page(u"webapi/memory/search?"_s + row.query, row.user));
    // Blank, missing and unmatched queries all come back as a 200 with no labels, since the helper
    // above has already expected that status.
    if (row.text.isEmpty()) {
        EXPECT_TRUE(labels.isEmpty()) << labels.join(u", "_s).toStdString();
        return;
    }
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_LE(labels.size(), 30);
    // Turns true at the first label that holds the text further in, and stays true. For "tel", the
    // order "Tel Aviv", "Hotel" passes with positions 0 and 2; a "Telford" after them would be at
    // position 0 with the flag set, and fail. A label without the text gives -1, which fails by
    // itself and leaves the flag alone.
    bool inside = false;
    for (const QString &label : labels) {
        const qsizetype at = label.indexOf(row.text, 0, Qt::CaseInsensitive);
        EXPECT_GE(at, 0) << label.toStdString();
        EXPECT_FALSE(inside && at == 0)
            << label.toStdString() << " begins with the text after one that does not";
        inside = inside || at > 0;
    }
    if (row.first) {
        EXPECT_EQ(labels.first(), *row.first);
    }
}

// The row without a query sends a path that ends in "?". The Cyrillic row asks in small letters
// for a name with a capital, so ignoring case has to work beyond ASCII. The account without a
// graph runs the same single-letter search as demo, as search has to work for it too.
INSTANTIATE_TEST_SUITE_P(Values, MemorySearch,
    testing::Values(SearchCase {"latin", u"demo"_s, u"q=tel"_s, u"tel"_s, u"Tel Aviv"_s},
        SearchCase {"space", u"demo"_s, u"q=tel%20aviv"_s, u"tel aviv"_s, u"Tel Aviv"_s},
        SearchCase {"hebrew", u"demo"_s, u"q=%D7%91%D7%90%D7%A8"_s, u"באר"_s, u"באר שבע"_s},
        SearchCase {"cyrillicCase", u"demo"_s, u"q=%D0%BD%D0%BE%D0%B2%D0%BE"_s, u"ново"_s, u"Новосибирск"_s},
        SearchCase {"escaped", u"demo"_s, u"q=R%26D%20%2F%20Labs"_s, u"R&D / Labs"_s, u"R&D / Labs"_s},
        SearchCase {"manyCapped", u"demo"_s, u"q=a"_s, u"a"_s, std::nullopt},
        SearchCase {"searchOnlyAccount", u"recall"_s, u"q=a"_s, u"a"_s, std::nullopt},
        SearchCase {"blank", u"demo"_s, u"q=%20%20"_s, {}, std::nullopt},
        SearchCase {"noQuery", u"demo"_s, {}, {}, std::nullopt},
        SearchCase {"noMatch", u"demo"_s, u"q=zzzq"_s, {}, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// The search reaches the whole memory, the entities the map's page cuts off included.
TEST_F(KnowledgeRoutes, SearchReachesBeyondTheCutGraph)
{
    // The ids on the cut map serve as the baseline. One search per letter from a to z gathers
    // labels, and at least one must be missing from that baseline. This works because labels and
    // node ids use the same spelling.
    const QSet<QString> loaded = nodeIds(page(u"webapi/memory/map?"_s));
    QSet<QString> found;
    for (char16_t letter = u'a'; letter <= u'z'; ++letter)
        for (const QString &label : labelsOf(page(u"webapi/memory/search?q="_s + QChar(letter))))
            found.insert(label);
    EXPECT_FALSE((found - loaded).isEmpty());
}

struct ShapeCase
{
    const char *name;
    QByteArray method;
    QString user;
    QString query;
    int status;
    // Receives the raw bytes, because some of these replies are a list or have no body at all.
    // Empty in rows where the status says enough.
    std::function<void(const QByteArray &)> check;
};
class SearchShape : public KnowledgeRoutes, public testing::WithParamInterface<ShapeCase>
{
};

TEST_P(SearchShape, OnDemandAndRefused)
{
    const ShapeCase &row = GetParam();
    const Answer answer = send(row.method, u"webapi/memory/search?"_s + row.query, row.user);
    EXPECT_EQ(answer.status, row.status);
    if (row.check)
        row.check(answer.body);
}

// As with the questions above, the query text selects an unusual reply, here including one with
// spaces around it and capitals. A client of this route has to cope with each of these shapes.
INSTANTIATE_TEST_SUITE_P(Values, SearchShape,
    testing::Values(ShapeCase {"emptyReply", "GET", u"demo"_s, u"q=%20Empty%20Reply%20"_s, 200,
                        [](const QByteArray &body) { EXPECT_EQ(objectIn(body), QJsonObject()); }},
        ShapeCase {"nullLabels", "GET", u"demo"_s, u"q=null%20labels"_s, 200,
            [](const QByteArray &body) {
                EXPECT_TRUE(objectIn(body).contains(u"labels"_s));
                // isNull is true only for an explicit null. A missing key is undefined, which is a
                // different state.
                EXPECT_TRUE(objectIn(body).value(u"labels"_s).isNull());
            }},
        ShapeCase {"aNumber", "GET", u"demo"_s, u"q=a%20number"_s, 200,
            [](const QByteArray &body) {
                const QJsonArray labels = objectIn(body).value(u"labels"_s).toArray();
                // One number among the labels is enough; the rest may be text. isDouble is how
                // Qt's JSON classes recognise any number, whole ones included.
                EXPECT_TRUE(std::any_of(
                    labels.begin(), labels.end(), [](const QJsonValue &v) { return v.isDouble(); }));
            }},
        ShapeCase {"aList", "GET", u"demo"_s, u"q=a%20list"_s, 200,
            [](const QByteArray &body) { EXPECT_TRUE(QJsonDocument::fromJson(body).isArray()); }},
        ShapeCase {"longLabel", "GET", u"demo"_s, u"q=long%20label"_s, 200,
            [](const QByteArray &body) {
                const QJsonArray labels = objectIn(body).value(u"labels"_s).toArray();
                ASSERT_EQ(labels.size(), 1);
                // 10 * 1024 - 20 is 10220. The size counts UTF-16 units of the decoded label, not
                // bytes of the body.
                EXPECT_GE(labels.first().toString().size(), 10 * 1024 - 20);
            }},
        ShapeCase {"serverError", "GET", u"demo"_s, u"q=server%20error"_s, 500,
            [](const QByteArray &body) { EXPECT_TRUE(body.isEmpty()); }},
        ShapeCase {"noSession", "GET", {}, u"q=tel"_s, 401, {}},
        ShapeCase {"post", "POST", u"demo"_s, u"q=tel"_s, 405, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- one skill's page

TEST_F(KnowledgeRoutes, PatternsHoldFifteenAndFourteenMembers)
{
    const QJsonObject overview = page(u"webapi/skills/overview"_s);
    QList<int> sizes;
    for (const QJsonValue &value : overview.value(u"patterns"_s).toArray()) {
        const QJsonObject pattern = value.toObject();
        const int members = int(pattern.value(u"members"_s).toArray().size());
        // The stated count has to match the list for every pattern, not just for the two sizes
        // looked for below.
        EXPECT_EQ(pattern.value(u"member_count"_s).toInt(), members);
        sizes.append(members);
    }
    EXPECT_TRUE(sizes.contains(15));
    EXPECT_TRUE(sizes.contains(14));
}

struct ItemCase
{
    const char *name;
    QByteArray method;
    QString user;
    // Placed in the path unchanged, so a row controls exactly which characters arrive escaped and
    // which arrive plain.
    QString id; // as it stands in the path, encoded
    int status;
    std::function<void(const QByteArray &body)> check;
};
class SkillItem : public KnowledgeRoutes, public testing::WithParamInterface<ItemCase>
{
};

TEST_P(SkillItem, AnswersOneSkillByItsSegment)
{
    const ItemCase &row = GetParam();
    const Answer answer = send(row.method, u"webapi/skills/item/"_s + row.id, row.user);
    // Fatal, so that a row's check sees only a body of the kind it was written for.
    ASSERT_EQ(answer.status, row.status) << answer.body.toStdString();
    if (row.check)
        row.check(answer.body);
}

QJsonObject itemIn(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

void notFound(const QByteArray &body)
{
    // Compares the whole object, so a reply with a further key doesn't pass. The retired skill
    // carries a "detail" as well and therefore has a check of its own.
    EXPECT_EQ(itemIn(body), (QJsonObject {{u"error"_s, u"not_found"_s}}));
}

// Holds the rules for a complete skill page. The caller passes the decoded id, which may differ
// from the segment sent, and says whether the skill belongs to a pattern, as that decides which
// keys must be present.
void fullSkill(const QByteArray &body, const QString &id, bool clustered)
{
    const QJsonObject item = itemIn(body);
    const QJsonObject skill = item.value(u"skill"_s).toObject();
    EXPECT_EQ(skill.value(u"id"_s).toString(), id);
    EXPECT_FALSE(skill.value(u"title"_s).toString().isEmpty());
    for (const QString &list : {u"workflow"_s, u"keywords"_s, u"examples"_s})
        EXPECT_FALSE(skill.value(list).toArray().isEmpty()) << list.toStdString();
    const QJsonArray relatives = item.value(u"neighbours"_s).toArray();
    EXPECT_FALSE(relatives.isEmpty());
    for (const QJsonValue &value : relatives) {
        const QJsonObject relative = value.toObject();
        EXPECT_TRUE(relative.value(u"id"_s).isString());
        // A skill must not be listed as its own neighbour.
        EXPECT_NE(relative.value(u"id"_s).toString(), id);
        EXPECT_TRUE(relative.value(u"score"_s).isDouble());
    }
    if (clustered) {
        const QJsonObject pattern = item.value(u"pattern"_s).toObject();
        // The link is checked from both sides: the skill names this pattern, and the pattern lists
        // the skill among its members.
        EXPECT_EQ(pattern.value(u"id"_s).toString(), skill.value(u"pattern"_s).toString());
        EXPECT_TRUE(pattern.value(u"members"_s).toArray().contains(id));
        // Works in both directions: the maintainer object is there exactly when the pattern's flag
        // says so. A flag set without an object fails, and so does an object without the flag.
        EXPECT_EQ(item.value(u"maintainer"_s).isObject(), pattern.value(u"maintainer"_s).toBool());
    } else {
        // Outside a pattern the two keys differ: "pattern" is present with an explicit null, while
        // "maintainer" is left out entirely.
        EXPECT_TRUE(item.contains(u"pattern"_s) && item.value(u"pattern"_s).isNull());
        EXPECT_FALSE(item.contains(u"maintainer"_s));
    }
}

// Escapes are undone within a single segment. %5F is the underscore, so "sk%5F01" finds sk_01. In
// "sk_01%3Fx=1" the escaped question mark stays part of the id, which matches nothing; a plain one
// would start the query and leave sk_01 as the id.
INSTANTIATE_TEST_SUITE_P(Values, SkillItem,
    testing::Values(ItemCase {"clusteredWithMaintainer", "GET", u"demo"_s, u"sk_01"_s, 200,
                        [](const QByteArray &body) {
                            fullSkill(body, u"sk_01"_s, true);
                            const QJsonObject maintainer = itemIn(body).value(u"maintainer"_s).toObject();
                            EXPECT_EQ(maintainer.value(u"workaround"_s).toArray().size(), 3);
                        }},
        ItemCase {"clusteredWithoutMaintainer", "GET", u"demo"_s, u"sk_02"_s, 200,
            [](const QByteArray &body) { fullSkill(body, u"sk_02"_s, true); }},
        ItemCase {"onItsOwn", "GET", u"demo"_s, u"sk_60"_s, 200,
            [](const QByteArray &body) { fullSkill(body, u"sk_60"_s, false); }},
        ItemCase {"escapesUndone", "GET", u"demo"_s, u"sk%5F01"_s, 200,
            [](const QByteArray &body) { fullSkill(body, u"sk_01"_s, true); }},
        ItemCase {"sparse", "GET", u"demo"_s, u"sk_sparse"_s, 200,
            [](const QByteArray &body) { EXPECT_EQ(itemIn(body), QJsonObject()); }},
        ItemCase {"unknown", "GET", u"demo"_s, u"sk_nowhere"_s, 404, notFound},
        ItemCase {"retiredSaysWhy", "GET", u"demo"_s, u"sk_retired"_s, 404,
            [](const QByteArray &body) {
                EXPECT_EQ(itemIn(body).value(u"error"_s).toString(), u"not_found"_s);
                // The error word is the same as for an unknown id; only the detail tells the two
                // apart.
                EXPECT_FALSE(itemIn(body).value(u"detail"_s).toString().isEmpty());
            }},
        ItemCase {"serverError", "GET", u"demo"_s, u"sk_error"_s, 500,
            [](const QByteArray &body) { EXPECT_TRUE(body.isEmpty()); }},
        // An escaped "/" belongs to the id, which names no skill; a plain one names a deeper path.
        ItemCase {"escapedSlashIsPartOfTheId", "GET", u"demo"_s, u"sk_01%2Fx"_s, 404, notFound},
        ItemCase {"deeperPath", "GET", u"demo"_s, u"sk_01/x"_s, 404, notFound},
        ItemCase {"escapedQuestionMark", "GET", u"demo"_s, u"sk_01%3Fx=1"_s, 404, notFound},
        ItemCase {"ownerWithoutSkills", "GET", u"novice"_s, u"sk_01"_s, 404, notFound},
        ItemCase {"noSession", "GET", {}, u"sk_01"_s, 401, {}},
        ItemCase {"post", "POST", u"demo"_s, u"sk_01"_s, 405, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the account skills shelf

struct ShelfCase
{
    const char *name;
    QString user;
    qsizetype own;
};
class AccountShelf : public KnowledgeRoutes, public testing::WithParamInterface<ShelfCase>
{
};

TEST_P(AccountShelf, OwnInTheKeptOrderAndSystemSkillsOfEveryKind)
{
    const Answer answer = send("GET", u"webapi/skills/shelf"_s, GetParam().user);
    ASSERT_EQ(answer.status, 200);
    const QJsonArray own = answer.json().value(u"own"_s).toArray();
    // Fatal, so the first entry is read only from a list of the expected length. An account with
    // no skills of its own skips that step.
    ASSERT_EQ(own.size(), GetParam().own);
    if (!own.isEmpty()) {
        EXPECT_EQ(own[0].toObject().value(u"id"_s).toString(), u"weekly_report"_s);
    }
    // Gathers the groups of all system skills. The expected ones include "Legal" with its capital,
    // so group names are not brought to one case, and the empty string, which stands for a skill
    // whose group is empty or missing.
    QSet<QString> groups;
    bool hebrew = false;
    for (const QJsonValue &skill : answer.json().value(u"system"_s).toArray()) {
        groups.insert(skill.toObject().value(u"group"_s).toString());
        // Once one name with this Hebrew letter has been seen the flag stays true, so a single
        // such skill is enough.
        hebrew = hebrew || skill.toObject().value(u"name"_s).toString().contains(u'ס');
    }
    for (const QString &group : {u"engineering"_s, u"games"_s, u"finance"_s, u"Legal"_s, QString()})
        EXPECT_TRUE(groups.contains(group)) << group.toStdString();
    EXPECT_TRUE(hebrew);
}

// The system skills are checked for each account, including the one whose own list is empty.
INSTANTIATE_TEST_SUITE_P(Rows, AccountShelf,
    testing::Values(ShelfCase {"owner", u"demo"_s, 3}, ShelfCase {"member", u"member"_s, 3},
        ShelfCase {"noOwnSkills", u"recall"_s, 0}),
    [](const auto &row) { return std::string(row.param.name); });

struct OwnCase
{
    const char *name;
    QString user;
    QString id; // as it stands in the path, encoded
    QString found; // empty: {"skill": null}
};
class OwnShelfSkill : public KnowledgeRoutes, public testing::WithParamInterface<OwnCase>
{
};

TEST_P(OwnShelfSkill, OneSegmentDecoded)
{
    const Answer answer = send("GET", u"webapi/skills/shelf/own/"_s + GetParam().id, GetParam().user);
    // This route answers 200 even if no skill matches and says so with a null, unlike the route
    // for a single skill above, which answers 404.
    ASSERT_EQ(answer.status, 200);
    const QJsonValue skill = answer.json().value(u"skill"_s);
    if (GetParam().found.isEmpty()) {
        // A reply without the key fails here, because a missing value is undefined and not null.
        EXPECT_TRUE(skill.isNull()) << answer.body.toStdString();
        return;
    }
    EXPECT_EQ(skill.toObject().value(u"id"_s).toString(), GetParam().found);
    EXPECT_FALSE(skill.toObject().value(u"content"_s).toString().isEmpty());
}

// The slash shows the rule: "client-intake%2Fv2" is one segment and finds the skill
// "client-intake/v2", while the plain slash makes a deeper path that names none. An id that
// another account holds gives the same null as an unknown one.
INSTANTIATE_TEST_SUITE_P(Rows, OwnShelfSkill,
    testing::Values(OwnCase {"plain", u"member"_s, u"weekly_report"_s, u"weekly_report"_s},
        OwnCase {"escapedSlashBelongsToTheId", u"member"_s, u"client-intake%2Fv2"_s, u"client-intake/v2"_s},
        OwnCase {"hebrew", u"member"_s, u"%D7%A1%D7%A7%D7%99%D7%A8%D7%AA-%D7%97%D7%95%D7%96%D7%94"_s,
            u"סקירת-חוזה"_s},
        OwnCase {"deeperPathNamesNone", u"member"_s, u"client-intake/v2"_s, {}},
        OwnCase {"unknown", u"member"_s, u"nowhere"_s, {}},
        OwnCase {"notTheirs", u"recall"_s, u"weekly_report"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// The empty user stands for a request without a session and gets 401. The second request leaves
// the user to the default and is refused for its method instead.
TEST_F(KnowledgeRoutes, TheShelfNeedsASession)
{
    EXPECT_EQ(send("GET", u"webapi/skills/shelf"_s, {}).status, 401);
    EXPECT_EQ(send("POST", u"webapi/skills/shelf/own/weekly_report"_s).status, 405);
}

} // namespace

} // namespace knowledge_routes_test
