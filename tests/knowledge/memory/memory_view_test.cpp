#include "knowledge/memory/memory_view.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "kit/clamped_text.h"
#include "kit/pill.h"
#include "kit/symbol_button.h"
#include "knowledge/explorer/explorer_state.h"
#include "knowledge/graph/knowledge_entry.h"
#include "knowledge/explorer/knowledge_explorer.h"
#include "knowledge/graph/knowledge_store.h"
#include "net/screen.h"
#include "support/decode_rows.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/shown_texts.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace memory_view_test {

namespace {

const QString overviewPath = u"webapi/memory/overview"_s;
const QString askPath = u"webapi/memory/ask"_s;
const QString mapPath = u"webapi/memory/map"_s;

// An overview with the three lists and what `extra` adds or replaces.
QByteArray overview(const QJsonObject &extra = {})
{
    QJsonObject body {{u"entities"_s, 120}, {u"relations"_s, 340}, {u"days_tracked"_s, 30},
        {u"types"_s, QJsonArray()}, {u"hubs"_s, QJsonArray()}, {u"growth"_s, QJsonArray()}};
    // insert() replaces a key that is already there, so a test can override one of the lists above
    // as well as add a member.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body.insert(it.key(), it.value());
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Replies of the ask, read as the page reads them.
TEST(MemoryAnswerTest, WhatAReplySays)
{
    // The answer text wins over the chunks even when it is empty, but an answer that is not text
    // is passed over for the first chunk that has content: with [{}, b, c] that is b. Entities
    // need a text id, so the one with only a name and the one with id 3 are dropped and a and b
    // remain.
    const struct
    {
        const char *name;
        const char *reply;
        QString text;
        QStringList entities;
    } cases[] = {
        {"answer", R"({"answer":"Dana runs the Haifa office."})", u"Dana runs the Haifa office."_s, {}},
        {"emptyAnswerBeatsChunks", R"({"answer":"","chunks":[{"content":"x"}]})", QString(), {}},
        {"firstTextChunk", R"({"chunks":[{},{"content":"b"},{"content":"c"}]})", u"b"_s, {}},
        {"answerNotText", R"({"answer":5,"chunks":[{"content":"c"}]})", u"c"_s, {}},
        {"entitiesOnly", R"({"entities":[{"id":"a"},{"name":"x"},{"id":"b"},{"id":3}]})", QString(),
            {u"a"_s, u"b"_s}},
        {"nothing", R"({"other":1})", QString(), {}},
    };
    for (const auto &row : cases) {
        // Names the row in the output, as all the cases run inside one test.
        SCOPED_TRACE(row.name);
        const MemoryAnswer said = MemoryAnswer::of(QJsonDocument::fromJson(row.reply).object());
        EXPECT_EQ(said.text, row.text);
        EXPECT_EQ(said.entities, row.entities);
    }
}

using OverviewCase = DecodeCase<MemoryOverview>;
class MemoryOverviewRows : public testing::TestWithParam<OverviewCase>
{
};

TEST_P(MemoryOverviewRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

// The three lists are required, while the counts and the graph flag may be absent. A null flag
// tests as false here, yet SectionsFollowTheOverview expects the card to be shown for it, so the
// page must keep null apart from a false that the server sent.
INSTANTIATE_TEST_SUITE_P(Rows, MemoryOverviewRows,
    testing::Values(OverviewCase {"bare", R"({"types":[],"hubs":[],"growth":[]})", {},
                        [](const MemoryOverview &o) { EXPECT_EQ(o, MemoryOverview {}); }},
        OverviewCase {"noHubs", R"({"types":[],"growth":[]})", u"missing .hubs"_s, {}},
        OverviewCase {"entitiesAsText", R"({"entities":"5","types":[],"hubs":[],"growth":[]})",
            u"entities is not Int"_s, {}},
        OverviewCase {
            "hubWithoutId", R"({"types":[],"hubs":[{"degree":3}],"growth":[]})", u"missing hubs.0.id"_s, {}},
        OverviewCase {"graphFlagNull", R"({"graph_available":null,"types":[],"hubs":[],"growth":[]})", {},
            [](const MemoryOverview &o) { EXPECT_FALSE(o.graphAvailable); }}),
    [](const testing::TestParamInfo<OverviewCase> &info) { return std::string(info.param.name); });

class MemoryViewTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        // The page goes while the signed-in setup is still in place. Left to the fixture's
        // destructor, it would outlive what the base class takes down.
        page.reset();
        SignedInTest::TearDown();
    }

    // Makes a new page and shows it. Replies meant for its first overview must be scripted before
    // this call.
    MemoryView &show()
    {
        page = std::make_unique<MemoryView>();
        page->resize(640, 2400);
        page->show();
        return *page;
    }
    bool settle()
    {
        // Both parts are needed: before the first reply there is no value, and during a reload the
        // old value is still there. After a failed first overview there is no value to wait for,
        // so such a test must wait on the failure instead.
        return waitUntil([this] { return page->feed().value() && !page->feed().loading(); });
    }
    // Finds a part of the page by object name and gives null when there is none, which is how the
    // tests check that a section was left out.
    QWidget *section(const QString &name) const { return page->findChild<QWidget *>(name); }
    bool answered()
    {
        // Also true before any question was asked, so call it only after ask() or a click on send.
        return waitUntil([this] { return !page->asking(); });
    }
    // Sets the text in one step, as a paste would, without key events.
    void type(const QString &question) { page->field()->setText(question); }

    std::unique_ptr<MemoryView> page;
};

TEST_F(MemoryViewTest, NoGraphAccountShowsTheSearchLineInsteadOfTheCard)
{
    standin().answer(overviewPath, 200, overview({{u"graph_available"_s, false}}));
    show();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(page->entry()->isHidden());
    EXPECT_EQ(shownTexts(page->counts()),
        QStringList {
            u"Search your account's memory below. The graph view is not available for this account."_s});
    EXPECT_NE(section(u"memory.ask"_s), nullptr);
    // The graph is not read for a card that stays hidden.
    EXPECT_EQ(standin().count(mapPath), 0) << "no card, no graph";
}

// What the counts and the sections show for an overview.
TEST_F(MemoryViewTest, SectionsFollowTheOverview)
{
    QJsonArray types;
    // More items than the page shows, 15 types, 20 hubs and 10 themes, so that each list's limit
    // can be seen. Counts and degrees fall with the index, so the lists arrive already sorted.
    for (int i = 0; i < 15; ++i)
        types.append(QJsonObject {{u"type"_s, u"type%1"_s.arg(i)}, {u"count"_s, 15 - i}});
    QJsonArray hubs;
    for (int i = 0; i < 20; ++i)
        hubs.append(QJsonObject {{u"id"_s, u"hub %1"_s.arg(i)}, {u"degree"_s, 40 - i}});
    QJsonArray themes;
    for (int i = 0; i < 10; ++i)
        themes.append(u"t%1"_s.arg(i));
    standin().answer(overviewPath, 200,
        overview({{u"graph_available"_s, QJsonValue::Null}, {u"first_day"_s, u"2025-03-01"_s},
            {u"types"_s, types}, {u"hubs"_s, hubs},
            {u"growth"_s, QJsonArray {QJsonObject {{u"day"_s, u"d1"_s}, {u"relations"_s, 4}}}},
            {u"today"_s, QJsonObject {{u"day"_s, u"d"_s}, {u"relations"_s, 2}, {u"themes"_s, themes}}}}));
    show();
    ASSERT_TRUE(settle());
    // graph_available is null in this overview. The card is hidden for an explicit false, as in
    // the test above, and not for a null.
    EXPECT_FALSE(page->entry()->isHidden());
    const QStringList counts = shownTexts(page->counts());
    for (const QString &expected : {u"120"_s, u"340"_s, u"30"_s, u"Entities"_s, u"Since 2025-03-01"_s})
        EXPECT_TRUE(counts.contains(expected)) << expected.toStdString();

    const QStringList today = shownTexts(section(u"memory.today"_s));
    // The day in the reply has no entities member, and it is shown as 0 instead of being left out.
    EXPECT_TRUE(today.contains(u"0 entities · 2 relations"_s));
    // Eight of the ten themes.
    EXPECT_TRUE(today.contains(u"t0 · t1 · t2 · t3 · t4 · t5 · t6 · t7"_s));
    EXPECT_NE(section(u"memory.growth"_s), nullptr);
    const QStringList shownTypes = shownTexts(section(u"memory.types"_s));
    // Ten of the fifteen types: type9 is the last one in and type10 the first one out.
    EXPECT_TRUE(shownTypes.contains(u"type9"_s));
    EXPECT_FALSE(shownTypes.contains(u"type10"_s));
    QWidget *hubCard = section(u"memory.hubs"_s);
    // Twelve of the twenty hubs, one pill each; the first carries 40, the degree of hub 0.
    EXPECT_EQ(shownPills(hubCard).size(), 12);
    EXPECT_EQ(shownPills(hubCard).first(), u"40"_s);
}

TEST_F(MemoryViewTest, QuietOverviewHidesItsSections)
{
    // Here the day is present but has zero relations and entities, which hides its section just as
    // an empty list hides the others. An empty first_day likewise leaves out the "since" label.
    standin().answer(overviewPath, 200,
        overview({{u"first_day"_s, u""_s},
            {u"today"_s, QJsonObject {{u"day"_s, u"d"_s}, {u"relations"_s, 0}, {u"entities"_s, 0}}}}));
    show();
    ASSERT_TRUE(settle());
    for (const QString &name : {u"memory.today"_s, u"memory.growth"_s, u"memory.types"_s, u"memory.hubs"_s})
        EXPECT_EQ(section(name), nullptr) << name.toStdString();
    EXPECT_EQ(page->counts()->findChild<QLabel *>(u"memory.since"_s), nullptr);
}

TEST_F(MemoryViewTest, ABrokenOverviewIsThePagesFailure)
{
    standin().answer(overviewPath, 200, R"({"types":[],"growth":[]})");
    show();
    // Waits on the failure and not on settle(), because an overview without its hubs never becomes
    // a value.
    ASSERT_TRUE(waitUntil([this] { return !page->screen()->failure().isEmpty(); }));
    EXPECT_TRUE(page->screen()->failure().contains(u"hubs"_s));
}

TEST_F(MemoryViewTest, SendNeedsThreeCharactersAsTyped)
{
    show();
    ASSERT_TRUE(settle());
    type(u"ab"_s);
    EXPECT_FALSE(page->send()->isEnabled());
    // Three spaces are enough: the length is taken as typed, without trimming, and the same three
    // spaces must arrive at the server.
    type(u"   "_s);
    ASSERT_TRUE(page->send()->isEnabled());
    page->send()->click();
    // Holds because the reply cannot be handled before the event loop runs again, so the question
    // is still open at this point.
    EXPECT_FALSE(page->send()->isEnabled()) << "one question at a time";
    ASSERT_TRUE(answered());
    const QJsonObject sent = QJsonDocument::fromJson(standin().last(askPath).body).object();
    EXPECT_EQ(sent.value(u"question"_s).toString(), u"   "_s);
    EXPECT_EQ(sent.value(u"stage"_s).toString(), u"fast"_s);
    EXPECT_EQ(page->field()->text(), u"   "_s) << "the field keeps its text";
}

// What the answer line says for each way the ask can end.
TEST_F(MemoryViewTest, AnswerLineByOutcome)
{
    show();
    ASSERT_TRUE(settle());
    // An answer without text gives a fixed line, also when entities came with it and when the body
    // is a list instead of an object. An error shows the server's detail if there is one, else the
    // status, and a dropped connection has a line of its own.
    const struct
    {
        const char *name;
        int status; // 0: the connection drops
        QByteArray body;
        QString answer;
        QStringList entities;
    } cases[] = {
        {"answer", 200, R"({"answer":"Dana","entities":[{"id":"dana"}]})", u"Dana"_s, {u"dana"_s}},
        {"entitiesOnly", 200, R"({"entities":[{"id":"a"},{"x":1},{"id":"b"}]})",
            u"The graph returned nothing for that."_s, {u"a"_s, u"b"_s}},
        {"list", 200, R"([{"answer":"x"}])", u"The graph returned nothing for that."_s, {}},
        {"reason", 503, R"({"detail":"Memory is resting"})", u"Memory is resting"_s, {}},
        {"bare500", 500, "", u"HTTP 500"_s, {}},
        {"dropped", 0, {}, u"Cannot reach the server."_s, {}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // Each script below serves one request; clearing first keeps a leftover from one row out
        // of the next.
        standin().clearScripts();
        if (row.status == 0)
            standin().drop(askPath, 1);
        else
            standin().answer(askPath, row.status, row.body, "application/json", 1);
        type(u"who runs Haifa?"_s);
        page->ask();
        ASSERT_TRUE(answered());
        EXPECT_EQ(page->answer(), row.answer);
        EXPECT_EQ(page->entities(), row.entities);
        // The pills must match the entities one for one and in order, so an earlier row's pills
        // must be gone when a row has none.
        EXPECT_EQ(shownPills(section(u"memory.entities"_s)), row.entities);
    }
}

TEST_F(MemoryViewTest, ANewQuestionClearsTheLastAnswerAtOnce)
{
    show();
    ASSERT_TRUE(settle());
    standin().answer(askPath, 200, R"({"answer":"Dana","entities":[{"id":"dana"}]})", "application/json", 1);
    type(u"who runs Haifa?"_s);
    page->ask();
    ASSERT_TRUE(answered());
    ASSERT_FALSE(page->entities().isEmpty());

    // Holds the second answer for 300 ms so that the checks below run while the question is open.
    // The field still has the first question, so nothing needs typing again.
    standin().delay(askPath, 300, 1);
    page->ask();
    EXPECT_TRUE(page->asking());
    EXPECT_TRUE(page->answer().isEmpty());
    EXPECT_TRUE(shownPills(section(u"memory.entities"_s)).isEmpty());
    ASSERT_TRUE(answered());
}

TEST_F(MemoryViewTest, AnAnswerAfterThePageWentTouchesNothing)
{
    show();
    ASSERT_TRUE(settle());
    // Made before the question is asked, so that it is already watching when the reply arrives.
    const RepliesReceived replies;
    // Ten minutes is far past the end of the test: the answer comes when releaseHeld() lets it go,
    // not by the clock.
    standin().delay(askPath, 600000, 1);
    type(u"who runs Haifa?"_s);
    page->ask();
    // The page goes right after asking, and the request must still reach the server. Its answer
    // then arrives with no page left to take it.
    page.reset();
    ASSERT_TRUE(waitUntil([this] { return standin().count(askPath) == 1; }));
    // Only after the request was seen; released earlier, there would be no held reply to let go.
    standin().releaseHeld();
    EXPECT_TRUE(replies.waitFor(askPath)) << "the answer never came back";
}

// Refresh reads the overview, then the whole graph.
TEST_F(MemoryViewTest, RefreshReadsOverviewThenGraph)
{
    show();
    ASSERT_TRUE(settle());
    // The card's own first load has to be over before the recording starts, or its request could
    // be taken for one made by refresh().
    ASSERT_TRUE(waitUntil(
        [this] { return !page->knowledge().loading() && standin().count(mapPath) == 1; }, patientMs));
    QStringList order;
    QObject::connect(&standin(), &Standin::requestSeen, page.get(), [&order](const QString &path) {
        if (path.startsWith(u"webapi/memory/"_s))
            order.append(path);
    });
    standin().delay(overviewPath, 200, 1);
    run(page->refresh());
    EXPECT_EQ(order, (QStringList {overviewPath, mapPath}));
}

// However often the page is shown, its card starts one first load.
TEST_F(MemoryViewTest, TheGraphLoadsOnceAcrossShowings)
{
    const RepliesReceived replies;
    show();
    ASSERT_TRUE(settle());
    page->hide();
    page->show();
    page->hide();
    page->show();
    // Waits for one or more and not for exactly one, so that a second request fails the check
    // further down by its count instead of ending in a timeout here.
    ASSERT_TRUE(waitUntil(
        [this] { return !page->knowledge().loading() && standin().count(mapPath) >= 1; }, patientMs));
    // The card asks as it shows, before the page reads its overview: a second read of the graph
    // would have gone out before the last overview's reply came back.
    ASSERT_TRUE(replies.waitFor(overviewPath, 3));
    ASSERT_TRUE(replies.waitFor(mapPath));
    EXPECT_EQ(standin().count(mapPath), 1);
    EXPECT_EQ(standin().count(overviewPath), 3) << "the overview is read at each showing";
}

TEST_F(MemoryViewTest, TheGraphCardOpensOneExplorerOverTheWindowOnThePagesGraph)
{
    show();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(waitUntil([this] { return !page->knowledge().loading(); }, patientMs));
    // Requests made so far; opening the explorer must not add to this number.
    const int asked = standin().count(mapPath);
    Q_EMIT page->entry()->openRequested();
    ASSERT_NE(page->explorer(), nullptr);
    EXPECT_EQ(page->explorer()->parentWidget(), page->window());
    // Compares addresses: the explorer works on the page's own store, not on a copy or a second
    // one that would need a load.
    EXPECT_EQ(page->explorer()->state()->store(), &page->knowledge());
    KnowledgeExplorer *first = page->explorer();
    // Asking again while the explorer is open must give back the same one, not stack another over
    // it.
    Q_EMIT page->entry()->openRequested();
    EXPECT_EQ(page->explorer(), first);
    // The explorer loads nothing of its own when it opens: the page's overview, read after it
    // opened, comes back after what the explorer would have asked.
    const RepliesReceived replies;
    run(page->feed().load());
    ASSERT_TRUE(replies.waitFor(overviewPath));
    EXPECT_EQ(standin().count(mapPath), asked);
    first->dismiss();
    // The explorer is deleted through a deferred event, which would otherwise wait for the event
    // loop. Sending it here makes the deletion happen before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page->explorer(), nullptr);
}

// Adds the look as a parameter to the page fixture, so show(), settle() and the rest work here
// unchanged.
class MemoryShots : public MemoryViewTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(MemoryShots, ThePage)
{
    // Checked before any page is made, so an ordinary run spends no time on the pictures.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"memory"_s, dataFolder() + u"/shots"_s);
    show();
    // Shorter than the 2400 that show() gives, so the picture holds less empty space.
    page->resize(640, 1400);
    ASSERT_TRUE(settle());
    // Not loading is not enough for a picture: a failed load ends as well, but leaves no nodes to
    // draw.
    ASSERT_TRUE(
        waitUntil([this] { return !page->knowledge().loading() && !page->knowledge().map().nodes.isEmpty(); },
            patientMs));
    standin().answer(askPath, 200,
        R"({"answer":"Dana runs the Haifa office.","entities":[{"id":"Dana"},{"id":"Haifa office"}]})",
        "application/json", 1);
    type(u"who runs Haifa?"_s);
    page->ask();
    ASSERT_TRUE(answered());
    shots.save(*page, u"page"_s);
}

// One picture for each look, named by the look so that a single one can be picked with a test
// filter.
INSTANTIATE_TEST_SUITE_P(Looks, MemoryShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace memory_view_test
