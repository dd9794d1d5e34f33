#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include "standin/route_test.h"
#include "standin/system/board_routes.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace board_routes_test {

namespace {

const QString path = u"webapi/agents-board"_s;

class BoardRoutes : public RouteTest
{
protected:
    QJsonObject read()
    {
        const Answer answer = send("GET", path);
        // EXPECT and not ASSERT, because gtest's fatal checks return without a value and so fit
        // only void functions. After a bad status the caller still gets whatever the body parses
        // to.
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json();
    }
};

TEST_F(BoardRoutes, DemoHoldsEveryKindOfAgentNoteAndTopic)
{
    const QJsonObject board = read();
    for (const QString &key : {u"at"_s, u"agents"_s, u"notes"_s, u"links"_s, u"counts"_s, u"kinds"_s,
             u"topics"_s, u"categories"_s, u"curator"_s})
        EXPECT_TRUE(board.contains(key)) << key.toStdString();
    int recent = 0;
    bool developer = false;
    bool resource = false;
    bool eight = false;
    for (const QJsonValue &agent : board[u"agents"_s].toArray()) {
        recent += !agent[u"live"_s].toBool();
        // One agent has to meet both conditions. The key itself must be absent, as contains() is
        // also true for a task_id that is null.
        developer
            = developer || (agent[u"kind"_s] == u"developer"_s && !agent.toObject().contains(u"task_id"_s));
        resource = resource || !agent[u"resource"_s].toString().isEmpty();
        eight = eight || agent[u"subagents"_s].toArray().size() == 8;
    }
    EXPECT_GT(recent, 6);
    EXPECT_TRUE(developer && resource && eight);
    QSet<QString> from;
    QSet<QString> to;
    for (const QJsonValue &note : board[u"notes"_s].toArray()) {
        from.insert(note[u"from"_s].toString());
        to.insert(note[u"to"_s].toString());
    }
    EXPECT_TRUE(from.contains(u"owner"_s));
    EXPECT_TRUE(to.contains(u"all"_s));
    const QJsonArray topics = board[u"topics"_s].toArray();
    QSet<QString> categories;
    int pinned = 0;
    for (const QJsonValue &topic : topics) {
        // An exact key count, so a field added to a topic or dropped from it fails here until the
        // number is changed with it.
        EXPECT_EQ(topic.toObject().size(), 14);
        categories.insert(topic[u"category"_s].toString());
        pinned += topic[u"pinned"_s].toBool();
    }
    EXPECT_EQ(pinned, 2);
    EXPECT_GE(categories.size(), 6);
    EXPECT_FALSE(board[u"links"_s].toArray().first()[u"reasons"_s].toArray().isEmpty());
}

TEST_F(BoardRoutes, ReadsMoveTheDemoOn)
{
    const QJsonObject first = read();
    const QJsonObject second = read();
    EXPECT_NE(first[u"agents"_s], second[u"agents"_s]);
}

TEST_F(BoardRoutes, ScriptedMalformedTopicLacksItsExcerpt)
{
    standin::setBoardMalformedTopic(standin(), true);
    const QJsonArray topics = read()[u"topics"_s].toArray();
    EXPECT_FALSE(topics.last().toObject().contains(u"excerpt"_s));
    standin::setBoardMalformedTopic(standin(), false);
    for (const QJsonValue &topic : read()[u"topics"_s].toArray())
        EXPECT_TRUE(topic.toObject().contains(u"excerpt"_s));
}

TEST_F(BoardRoutes, ANoteFromTheOwnerIsListedOnTheNextRead)
{
    const qsizetype before = read()[u"notes"_s].toArray().size();
    const Answer answer = send("POST", path + u"/notes"_s, u"demo"_s,
        R"({"text":"Please check the backups","to":"task:12","kind":"question"})");
    EXPECT_EQ(answer.json(), (QJsonObject {{u"ok"_s, true}}));
    const QJsonArray notes = read()[u"notes"_s].toArray();
    ASSERT_EQ(notes.size(), before + 1);
    // The request names no sender, so the owner value comes from the server. Using last() also
    // pins the new note to the end of the list.
    EXPECT_EQ(notes.last()[u"from"_s], u"owner"_s);
    EXPECT_EQ(notes.last()[u"to"_s], u"task:12"_s);
    EXPECT_EQ(notes.last()[u"kind"_s], u"question"_s);
    EXPECT_GT(notes.last()[u"ts"_s].toDouble(), 1.7e9);
    // Text of two spaces counts as empty. The value is compared as JSON instead of through
    // toBool(), so a reply without ok does not pass for false.
    EXPECT_EQ(
        send("POST", path + u"/notes"_s, u"demo"_s, R"({"text":"  ","to":"all"})").json()[u"ok"_s], false);
}

TEST_F(BoardRoutes, OnlyReadsAreAnswered)
{
    EXPECT_EQ(send("POST", path, u"demo"_s, "{}").status, 405);
    EXPECT_EQ(send("GET", path, QString()).status, 401);
}

} // namespace

} // namespace board_routes_test
