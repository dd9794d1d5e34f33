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
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray jsonText(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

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
    return edge.contains(key) ? edge.value(key).toString() : edge.value(other).toString();
}

class KnowledgeRoutes : public RouteTest
{
protected:
    QJsonObject page(const QString &path, const QString &user = u"demo"_s)
    {
        const Answer answer = send("GET", path, user);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json();
    }
};

TEST_F(KnowledgeRoutes, OverviewCountsTypesHubsAndThirtyDays)
{
    const QJsonObject overview = page(u"webapi/memory/overview"_s);
    const QDate today = QDateTime::currentDateTimeUtc().date();
    EXPECT_EQ(overview.value(u"graph_available"_s), QJsonValue(true));
    EXPECT_EQ(overview.value(u"days_tracked"_s).toInt(), 30);
    EXPECT_EQ(overview.value(u"first_day"_s).toString(), today.addDays(-29).toString(Qt::ISODate));
    EXPECT_GT(overview.value(u"entities"_s).toInt(), 200);

    // More types and hubs than the page lists, types most common first, hubs strongest first.
    const QJsonArray types = overview.value(u"types"_s).toArray();
    EXPECT_GT(types.size(), 10);
    const QJsonArray hubs = overview.value(u"hubs"_s).toArray();
    EXPECT_GT(hubs.size(), 12);
    for (qsizetype i = 1; i < types.size(); ++i)
        EXPECT_GE(
            types[i - 1].toObject().value(u"count"_s).toInt(), types[i].toObject().value(u"count"_s).toInt());
    for (qsizetype i = 1; i < hubs.size(); ++i)
        EXPECT_GE(
            hubs[i - 1].toObject().value(u"degree"_s).toInt(), hubs[i].toObject().value(u"degree"_s).toInt());

    const QJsonArray growth = overview.value(u"growth"_s).toArray();
    ASSERT_EQ(growth.size(), 30);
    EXPECT_EQ(growth.first().toObject().value(u"day"_s).toString(), today.addDays(-29).toString(Qt::ISODate));
    const QJsonObject last = growth.last().toObject();
    EXPECT_EQ(last.value(u"day"_s).toString(), today.toString(Qt::ISODate));
    EXPECT_EQ(overview.value(u"today"_s).toObject(), last);
    EXPECT_GT(last.value(u"entities"_s).toInt() + last.value(u"relations"_s).toInt(), 0);
    EXPECT_EQ(last.value(u"themes"_s).toArray().size(), 10); // more than the page shows
}

TEST_F(KnowledgeRoutes, SearchOnlyAccountHasNoGraph)
{
    const QJsonObject overview = page(u"webapi/memory/overview"_s, u"recall"_s);
    EXPECT_EQ(overview.value(u"graph_available"_s), QJsonValue(false));
    EXPECT_GT(overview.value(u"entities"_s).toInt(), 0);
    EXPECT_TRUE(overview.value(u"hubs"_s).isArray());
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
    EXPECT_GT(map.value(u"total_nodes"_s).toInt(), nodes.size());
    EXPECT_GE(map.value(u"total_edges"_s).toInt(), map.value(u"edges"_s).toArray().size());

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
        fromTo += edge.contains(u"from"_s) && edge.contains(u"to"_s) ? 1 : 0;
        sourceTarget += edge.contains(u"source"_s) && edge.contains(u"target"_s) ? 1 : 0;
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
class KnowledgeFocus : public KnowledgeRoutes, public testing::WithParamInterface<FocusCase>
{
};

TEST_P(KnowledgeFocus, GraphAroundTheLabel)
{
    const QJsonObject map = page(u"webapi/memory/map?"_s + GetParam().query);
    EXPECT_EQ(map.value(u"truncated"_s), QJsonValue(false));
    const QSet<QString> ids = nodeIds(map);
    if (GetParam().centre.isEmpty()) {
        EXPECT_TRUE(ids.isEmpty());
        return;
    }
    EXPECT_TRUE(ids.contains(GetParam().centre));
    EXPECT_GT(ids.size(), 1);
    for (const QJsonValue &value : map.value(u"edges"_s).toArray()) {
        const QJsonObject edge = value.toObject();
        EXPECT_TRUE(ids.contains(endOf(edge, u"source"_s, u"from"_s)));
        EXPECT_TRUE(ids.contains(endOf(edge, u"target"_s, u"to"_s)));
    }
}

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
    std::function<void(const QByteArray &)> check;
};
class KnowledgeAsk : public KnowledgeRoutes, public testing::WithParamInterface<AskCase>
{
};

TEST_P(KnowledgeAsk, AnswersInTheShapeAsked)
{
    const Answer answer = send("POST", u"webapi/memory/ask"_s, u"demo"_s, GetParam().body);
    EXPECT_EQ(answer.status, GetParam().status) << answer.body.toStdString();
    GetParam().check(answer.body);
}

QJsonObject objectIn(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

QByteArray question(const QString &text)
{
    return jsonText({{u"question"_s, text}, {u"stage"_s, u"fast"_s}});
}

INSTANTIATE_TEST_SUITE_P(Rows, KnowledgeAsk,
    testing::Values(
        AskCase {"namesAnEntity", question(u"What do I know about Tel Aviv?"_s), 200,
            [](const QByteArray &body) {
                const QJsonObject reply = objectIn(body);
                EXPECT_TRUE(reply.value(u"answer"_s).toString().contains(u"Tel Aviv"_s));
                EXPECT_TRUE(
                    reply.value(u"chunks"_s).toArray().first().toObject().value(u"content"_s).isString());
                const QJsonArray entities = reply.value(u"entities"_s).toArray();
                EXPECT_TRUE(std::any_of(entities.begin(), entities.end(), [](const QJsonValue &entity) {
                    return entity.toObject().value(u"id"_s) == u"Tel Aviv"_s;
                }));
            }},
        AskCase {"namesNothing", question(u"zzz qqq"_s), 200,
            [](const QByteArray &body) {
                const QJsonObject reply = objectIn(body);
                EXPECT_EQ(reply.value(u"answer"_s), QJsonValue(QString()));
                EXPECT_TRUE(reply.value(u"entities"_s).toArray().isEmpty());
            }},
        AskCase {"chunksOnly", question(u"  Chunks only "_s), 200,
            [](const QByteArray &body) {
                const QJsonObject reply = objectIn(body);
                EXPECT_FALSE(reply.contains(u"answer"_s));
                const QJsonArray chunks = reply.value(u"chunks"_s).toArray();
                ASSERT_EQ(chunks.size(), 3);
                EXPECT_FALSE(chunks[0].toObject().contains(u"content"_s));
                EXPECT_TRUE(chunks[1].toObject().value(u"content"_s).isString());
            }},
        AskCase {"entitiesOnly", question(u"entities only"_s), 200,
            [](const QByteArray &body) {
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
        EXPECT_EQ(node.value(u"degree"_s).toInt(), degrees.value(id)) << id.toStdString();
        for (const QString &key : {u"label"_s, u"size"_s, u"reuse"_s, u"description"_s})
            EXPECT_TRUE(node.contains(key)) << id.toStdString() << " " << key.toStdString();
    }
    EXPECT_EQ(kinds, (QSet<QString> {u"skill"_s, u"pattern"_s}));
    for (const QString &status : {u"established"_s, u"candidate"_s, u"demoted"_s})
        EXPECT_TRUE(statuses.contains(status)) << status.toStdString();
    EXPECT_GT(overview.value(u"totals"_s).toObject().value(u"skills"_s).toInt(), 0);
}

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
    std::optional<QString> first;
};
class MemorySearch : public KnowledgeRoutes, public testing::WithParamInterface<SearchCase>
{
};

TEST_P(MemorySearch, LabelsHoldingTheTextBeginningsFirst)
{
    const SearchCase &row = GetParam();
    const QStringList labels = labelsOf(page(u"webapi/memory/search?"_s + row.query, row.user));
    if (row.text.isEmpty()) {
        EXPECT_TRUE(labels.isEmpty()) << labels.join(u", "_s).toStdString();
        return;
    }
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_LE(labels.size(), 30);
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

INSTANTIATE_TEST_SUITE_P(Values, SearchShape,
    testing::Values(ShapeCase {"emptyReply", "GET", u"demo"_s, u"q=%20Empty%20Reply%20"_s, 200,
                        [](const QByteArray &body) { EXPECT_EQ(objectIn(body), QJsonObject()); }},
        ShapeCase {"nullLabels", "GET", u"demo"_s, u"q=null%20labels"_s, 200,
            [](const QByteArray &body) {
                EXPECT_TRUE(objectIn(body).contains(u"labels"_s));
                EXPECT_TRUE(objectIn(body).value(u"labels"_s).isNull());
            }},
        ShapeCase {"aNumber", "GET", u"demo"_s, u"q=a%20number"_s, 200,
            [](const QByteArray &body) {
                const QJsonArray labels = objectIn(body).value(u"labels"_s).toArray();
                EXPECT_TRUE(std::any_of(
                    labels.begin(), labels.end(), [](const QJsonValue &v) { return v.isDouble(); }));
            }},
        ShapeCase {"aList", "GET", u"demo"_s, u"q=a%20list"_s, 200,
            [](const QByteArray &body) { EXPECT_TRUE(QJsonDocument::fromJson(body).isArray()); }},
        ShapeCase {"longLabel", "GET", u"demo"_s, u"q=long%20label"_s, 200,
            [](const QByteArray &body) {
                const QJsonArray labels = objectIn(body).value(u"labels"_s).toArray();
                ASSERT_EQ(labels.size(), 1);
                EXPECT_GE(labels.first().toString().size(), 10 * 1024 - 20);
            }},
        ShapeCase {"serverError", "GET", u"demo"_s, u"q=server%20error"_s, 500,
            [](const QByteArray &body) { EXPECT_TRUE(body.isEmpty()); }},
        ShapeCase {"noSession", "GET", {}, u"q=tel"_s, 401, {}},
        ShapeCase {"post", "POST", u"demo"_s, u"q=tel"_s, 405, {}}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
