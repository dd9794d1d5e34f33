#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "knowledge/explorer/explorer_search.h"
#include "knowledge/explorer/explorer_state.h"
#include "knowledge/graph/knowledge_store.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace explorer_search_test {

namespace {

// settle() compares requests and replies for this one path, so map loads do not disturb the
// comparison.
const QString searchPath = u"webapi/memory/search"_s;

// Long enough for a few rounds of events between keys, short enough for a test.
constexpr double slowClock = 0.1;

KnowledgeNode node(const QString &id, const QString &label)
{
    KnowledgeNode out;
    out.id = id;
    out.label = label;
    return out;
}

KnowledgeMap mapOf(const QList<KnowledgeNode> &nodes)
{
    KnowledgeMap map;
    map.nodes = nodes;
    return map;
}

QStringList queriesSent(Standin &standin)
{
    QStringList out;
    for (const Standin::Seen &seen : standin.seen(searchPath))
        out.append(seen.query);
    return out;
}

class ExplorerSearchTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        // The search was built on the store's plain pointer, so it goes before the store, and both
        // go before the base class tears down.
        m_search.reset();
        m_store.reset();
        SignedInTest::TearDown();
    }

    // Meant for one call per test: a second call would replace the store while the earlier search
    // still points to it, and the reference returned before would dangle.
    ExplorerSearch &search(KnowledgeSource source = KnowledgeSource::Memory)
    {
        m_store = std::make_unique<KnowledgeStore>(source);
        m_search = std::make_unique<ExplorerSearch>(m_store.get());
        m_search->start();
        return *m_search;
    }
    KnowledgeStore &store() { return *m_store; }
    // Destroys the search but keeps the store. A reference obtained from search() must not be used
    // afterwards.
    void forget() { m_search.reset(); }

    // Lets two pauses pass on the app's clock and every search asked for come back and be read,
    // so nothing further can still arrive.
    void settle()
    {
        quietAfter(standin(), 2 * ExplorerSearch::pause);
        // The counts are also equal before anything is sent (0 and 0), so they mean something only
        // after the quiet time above. A failed assertion here leaves settle() alone; the calling
        // test runs on.
        ASSERT_TRUE(waitUntil([&] { return m_replies.count(searchPath) == standin().count(searchPath); }));
    }

    // Waits for the running search to answer, either way.
    bool answered(ExplorerSearch &search)
    {
        // Relies on setQuery() clearing the old results at once, or the previous answer would end
        // the wait. An answer with no labels and no failure never satisfies it, so tests that
        // expect one wait for the request and then settle().
        return waitUntil([&] { return !search.results().isEmpty() || search.failed(); });
    }

private:
    // A member and not a local of settle(), so that it exists before the test body sends its first
    // search and can keep count from the start.
    const RepliesReceived m_replies;
    std::unique_ptr<KnowledgeStore> m_store;
    std::unique_ptr<ExplorerSearch> m_search;
};

TEST_F(ExplorerSearchTest, BurstOfTypingSendsOneRequestForTheLastText)
{
    Clock::shared().setScale(slowClock);
    // Created before the first key, since the expected list holds the pause of each of the three
    // keys.
    const ClockWatch waits;
    ExplorerSearch &under = search();
    // The keys come within one turn of the event loop, so no pause can end between them however
    // slow the machine; each still asks for its own pause.
    for (const QString &typed : {u"t"_s, u"te"_s, u"tel"_s})
        under.setQuery(typed);
    ASSERT_TRUE(answered(under));
    // Copied before settle(), whose own waiting on the app clock could add entries to the list.
    const QList<double> paused = waits.seconds();
    settle(); // past another pause at this clock
    EXPECT_EQ(queriesSent(standin()), QStringList {u"q=tel"_s});
    // value(0) gives an empty string for an empty list, so a failed search shows up as a mismatch
    // and not as a read out of range.
    EXPECT_EQ(under.results().value(0), u"Tel Aviv"_s);
    // The scale of 0.1 does not enter these figures: they are the seconds asked for, not the time
    // spent.
    EXPECT_EQ(paused, (QList<double> {0.3, 0.3, 0.3})) << "one pause per key, each on the app clock";
}

TEST_F(ExplorerSearchTest, EmptyOrBlankTextSendsNothing)
{
    ExplorerSearch &under = search();
    EXPECT_TRUE(under.results().isEmpty());
    // Three spaces and a line break trim to nothing, so the text counts as empty although the
    // string is not.
    under.setQuery(u"   \n"_s);
    // Without this wait the count below would be 0 even if a request were still due after the
    // pause.
    settle();
    EXPECT_TRUE(under.results().isEmpty());
    EXPECT_FALSE(under.failed());
    EXPECT_EQ(standin().count(searchPath), 0);
}

// The first request is held back, so its answer arrives after the text changed.
struct StaleCase
{
    const char *name;
    QString first;
    QString second;
    // Holds both queries in each case, since the first request is already out when the text
    // changes.
    QStringList sent;
};
class StaleAnswer : public ExplorerSearchTest, public testing::WithParamInterface<StaleCase>
{
};

TEST_P(StaleAnswer, OnlyTheNewestTextIsAnswered)
{
    const StaleCase &row = GetParam();
    ExplorerSearch &under = search();
    // Set before the first key and for one request, so the second answer overtakes the first.
    standin().delay(searchPath, 150, 1);
    under.setQuery(row.first);
    // The text may change only after the first request has gone out. A change during the pause
    // would leave a single request, as in the typing burst.
    ASSERT_TRUE(waitUntil([&] { return standin().count(searchPath) == 1; }));
    under.setQuery(row.second);
    EXPECT_TRUE(under.results().isEmpty()) << "cleared at once by the change";
    ASSERT_TRUE(answered(under));
    EXPECT_EQ(under.results(), QStringList {u"Tel Aviv"_s});
    settle(); // the held answer arrives meanwhile
    EXPECT_EQ(under.results(), QStringList {u"Tel Aviv"_s});
    EXPECT_FALSE(under.failed());
    // In spacesAround both answers carry the same labels, so this list is what shows that the text
    // was asked for twice.
    EXPECT_EQ(queriesSent(standin()), row.sent);
}

// The lambda turns each row's name into the test's name, which GoogleTest needs to be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Values, StaleAnswer,
    testing::Values(StaleCase {"otherText", u"haifa"_s, u"tel aviv"_s, {u"q=haifa"_s, u"q=tel%20aviv"_s}},
        // Spaces around the text change the field: the same text is asked again.
        StaleCase {"spacesAround", u"tel aviv"_s, u" tel aviv "_s, {u"q=tel%20aviv"_s, u"q=tel%20aviv"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ExplorerSearchTest, ExplorerGoneWhileTheRequestRunsWritesNothing)
{
    ExplorerSearch &under = search();
    int changes = 0;
    // The signal is counted as well, because writing an empty list over an empty list would not
    // show in results().
    QObject::connect(&under, &ExplorerSearch::changed, [&changes] { ++changes; });
    // Holds back both requests of this test, which leaves time to stop the search during the first
    // and destroy it during the second.
    standin().delay(searchPath, 100, 2);
    under.setQuery(u"tel"_s);
    ASSERT_TRUE(waitUntil([&] { return standin().count(searchPath) == 1; }));
    // Typing may already have signalled, so the count restarts here and covers just stop() and
    // what follows.
    changes = 0;
    under.stop();
    settle();
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(under.results().isEmpty());
    EXPECT_FALSE(under.failed());

    // Destroyed, not only stopped: the answer finds nobody and harms nothing.
    under.setQuery(u"haifa"_s);
    // A stopped search still takes new text: this second request goes out without another start().
    ASSERT_TRUE(waitUntil([&] { return standin().count(searchPath) == 2; }));
    forget();
    // No search is left to ask, so the check is that the reply arrives without a crash.
    settle();
}

struct ReplyCase
{
    const char *name;
    int status;
    QByteArray body;
    bool failed;
    // Empty in each row that fails: numberInside must not keep the valid label that stands before
    // the 7.
    QStringList results;
};
class SearchReply : public ExplorerSearchTest, public testing::WithParamInterface<ReplyCase>
{
};

TEST_P(SearchReply, LabelsOrTheFailureText)
{
    const ReplyCase &row = GetParam();
    standin().answer(searchPath, row.status, row.body);
    ExplorerSearch &under = search();
    under.setQuery(u"tel"_s);
    // answered() would not do here, because emptyLabels ends with neither labels nor a failure.
    ASSERT_TRUE(waitUntil([&] { return standin().count(searchPath) == 1; }));
    settle();
    EXPECT_EQ(under.failed(), row.failed);
    EXPECT_EQ(under.results(), row.results);
}

// Counts down from 40 so that a changed order or a cut list shows: sorted as text, "label 1" would
// come first, and the limit of 18 that matches() keeps would drop 22 labels. Must stay in step
// with manyLabelsList().
QByteArray manyLabels()
{
    QJsonArray labels;
    for (int i = 40; i > 0; --i)
        labels.append(u"label %1"_s.arg(i));
    return QJsonDocument(QJsonObject {{u"labels"_s, labels}, {u"took"_s, 3}}).toJson();
}

QStringList manyLabelsList()
{
    QStringList out;
    for (int i = 40; i > 0; --i)
        out.append(u"label %1"_s.arg(i));
    return out;
}

// An empty list is a valid answer, while a missing, null or mistyped one is a failure, and a
// single wrong entry fails the whole reply.
INSTANTIATE_TEST_SUITE_P(Values, SearchReply,
    testing::Values(ReplyCase {"noLabels", 200, "{}", true, {}},
        ReplyCase {"nullLabels", 200, R"({"labels":null})", true, {}},
        ReplyCase {"numberInside", 200, R"({"labels":["Tel Aviv",7]})", true, {}},
        ReplyCase {"list", 200, R"([{"labels":["Tel Aviv"]}])", true, {}},
        ReplyCase {"labelsNotAList", 200, R"({"labels":"Tel Aviv"})", true, {}},
        ReplyCase {"notJson", 200, "labels: Tel Aviv", true, {}},
        ReplyCase {"serverFailure", 500, R"({"error":"busy"})", true, {}},
        ReplyCase {"emptyLabels", 200, R"({"labels":[]})", false, {}},
        // Kept whole, in the service's order, other keys ignored.
        ReplyCase {"allInOrder", 200, manyLabels(), false, manyLabelsList()}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ExplorerSearchTest, NoSessionShowsTheSameFailure)
{
    // The session is emptied before the search exists. The test checks the outcome and leaves open
    // whether a request was sent.
    session().cookie.clear();
    session().user.clear();
    ExplorerSearch &under = search();
    under.setQuery(u"tel"_s);
    ASSERT_TRUE(answered(under));
    EXPECT_TRUE(under.failed());
    EXPECT_TRUE(under.results().isEmpty());
    EXPECT_EQ(ExplorerSearch::failureText(), u"Search is unavailable right now."_s);
}

struct SentCase
{
    const char *name;
    QString typed;
    QString query;
    std::optional<QString> found; // a label the service must answer with
};
class SentQuery : public ExplorerSearchTest, public testing::WithParamInterface<SentCase>
{
};

TEST_P(SentQuery, TrimmedTextGoesAsOneValueOfQ)
{
    const SentCase &row = GetParam();
    ExplorerSearch &under = search();
    under.setQuery(row.typed);
    ASSERT_TRUE(waitUntil([&] { return standin().count(searchPath) == 1; }));
    settle();
    EXPECT_EQ(standin().last(searchPath).query, row.query);
    EXPECT_FALSE(under.failed());
    // A row without a label expects an empty list that is still not a failure.
    if (row.found) {
        EXPECT_TRUE(under.results().contains(*row.found)) << under.results().join(u", "_s).toStdString();
    } else {
        EXPECT_TRUE(under.results().isEmpty());
    }
}

// The text has to survive as one value: a bare & would start another parameter and a bare # would
// end the query, so they become %26 and %23. The three Hebrew letters take two UTF-8 bytes each,
// which makes six escapes.
INSTANTIATE_TEST_SUITE_P(Values, SentQuery,
    testing::Values(SentCase {"space", u"tel aviv"_s, u"q=tel%20aviv"_s, u"Tel Aviv"_s},
        SentCase {"trimmed", u"  haifa\n"_s, u"q=haifa"_s, u"Haifa"_s},
        SentCase {"ampersandAndSlash", u"R&D / Labs"_s, u"q=R%26D%20%2F%20Labs"_s, u"R&D / Labs"_s},
        SentCase {"hebrew", u"באר"_s, u"q=%D7%91%D7%90%D7%A8"_s, u"באר שבע"_s},
        SentCase {"plusHashEquals", u"a+b#c=d"_s, u"q=a%2Bb%23c%3Dd"_s, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

struct MatchCase
{
    const char *name;
    QStringList labels;
    QString text;
    QStringList ids; // by index into labels
};
class SkillsMatch : public testing::TestWithParam<MatchCase>
{
};

TEST_P(SkillsMatch, LabelsHoldingTheTextCaseIgnoredFirst18)
{
    const MatchCase &row = GetParam();
    QList<KnowledgeNode> nodes;
    for (qsizetype i = 0; i < row.labels.size(); ++i)
        nodes.append(node(u"n%1"_s.arg(i), row.labels[i]));
    EXPECT_EQ(ExplorerSearch::matches(mapOf(nodes), row.text), row.ids);
}

// The stem holds a %1 that is filled from 0 on: numbered("n%1", 3) gives n0, n1, n2. In
// first18InMapOrder it makes 30 labels that match and the 18 ids, n0 to n17, that remain.
QStringList numbered(const QString &stem, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(stem.arg(i));
    return out;
}

// The text may stand anywhere in a label, so NET finds "Internet" as well as "network". In the
// cyrillic row ПЕТР finds Петрова but not Пётр: case is ignored, yet ё is not taken for е.
INSTANTIATE_TEST_SUITE_P(Values, SkillsMatch,
    testing::Values(MatchCase {"caseIgnored", {u"network"_s, u"Draft"_s, u"Internet"_s, u"net"_s}, u"NET"_s,
                        {u"n0"_s, u"n2"_s, u"n3"_s}},
        MatchCase {"first18InMapOrder", numbered(u"Review %1"_s, 30), u"review"_s, numbered(u"n%1"_s, 18)},
        MatchCase {"cyrillic", {u"Ольга Петрова"_s, u"Пётр"_s}, u"ПЕТР"_s, {u"n0"_s}},
        MatchCase {"hebrew", {u"באר שבע"_s, u"אילת"_s}, u"שבע"_s, {u"n0"_s}},
        MatchCase {"emptyLabel", {QString(), u"x"_s}, u"x"_s, {u"n1"_s}},
        MatchCase {"none", {u"alpha"_s}, u"beta"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// Skills results are node ids and memory results are labels, and rowText() serves both: sk_1
// becomes its label, while "Tel Aviv", which is no id in this map, is shown unchanged.
TEST(ExplorerSearchRow, LabelOfTheFirstLoadedNodeElseTheResult)
{
    const KnowledgeMap map = mapOf(
        {node(u"sk_1"_s, u"Draft a contract"_s), node(u"dup"_s, u"first"_s), node(u"dup"_s, u"second"_s)});
    const struct
    {
        QString result;
        QString shown;
    } rows[] = {{u"sk_1"_s, u"Draft a contract"_s}, {u"dup"_s, u"first"_s}, {u"Tel Aviv"_s, u"Tel Aviv"_s}};
    for (const auto &row : rows)
        EXPECT_EQ(ExplorerSearch::rowText(map, row.result), row.shown) << row.result.toStdString();
}

TEST_F(ExplorerSearchTest, SkillsAreSearchedInTheLoadedGraphOnly)
{
    ExplorerSearch &under = search(KnowledgeSource::Skills);
    QJsonArray nodes;
    // Each id uses the array's size before the append, so the ids run from sk_0 to sk_4.
    for (const QString &label : {u"Contract review"_s, u"Draft a contract"_s, u"Review a contract"_s,
             u"Weekly REVIEWS"_s, u"Plan a trip"_s})
        nodes.append(QJsonObject {{u"id"_s, u"sk_"_s + QString::number(nodes.size())}, {u"label"_s, label},
            {u"kind"_s, u"skill"_s}});
    const QJsonObject graph {{u"nodes"_s, nodes}, {u"edges"_s, QJsonArray()}};
    standin().answer(u"webapi/skills/overview"_s, 200,
        QJsonDocument(QJsonObject {{u"graph"_s, graph}}).toJson(QJsonDocument::Compact), "application/json",
        1);
    // The graph must be in the store before the text is typed, since the matches are taken from
    // it.
    run(store().load({}));
    ASSERT_EQ(store().map().nodes.size(), 5);
    // Trimmed and compared without case, this finds three of the five labels. The results are ids,
    // hence the turn through rowText() below.
    under.setQuery(u" REVIEW "_s);
    ASSERT_TRUE(answered(under));
    QStringList shown;
    for (const QString &id : under.results())
        shown.append(ExplorerSearch::rowText(store().map(), id));
    EXPECT_TRUE(std::all_of(shown.cbegin(), shown.cend(), [](const QString &label) {
        return label.contains(u"review"_s, Qt::CaseInsensitive);
    })) << shown.join(u", "_s).toStdString();
    EXPECT_EQ(shown, (QStringList {u"Contract review"_s, u"Review a contract"_s, u"Weekly REVIEWS"_s}));
    EXPECT_EQ(standin().count(searchPath), 0);
}

// Typed into the explorer's state, answered into it, and a result chosen there: the view starts
// over on the result and the graph around it loads. A day chosen before the choice is left by
// reset(), and the reaction to that drops the selection, which the new graph cannot restore.
struct ChoiceCase
{
    const char *name;
    std::optional<int> day; // slid to before choosing
    bool keepsSelection;
};
class ChosenResult : public ExplorerSearchTest, public testing::WithParamInterface<ChoiceCase>
{
};

TEST_P(ChosenResult, ResetsTheViewAndLoadsTheGraphAroundIt)
{
    const ChoiceCase &row = GetParam();
    ExplorerSearch &under = search();
    run(store().load(u"Tel Aviv"_s)); // a small focused graph: most labels are not loaded
    ExplorerState state(&store());
    under.follow(&state);
    if (row.day) {
        state.slide(*row.day);
        // Lets the reaction to the slide run now, so the one that may drop the selection later
        // stems from choose() alone.
        QCoreApplication::processEvents();
        ASSERT_EQ(state.dayIndex(), double(*row.day));
    }
    state.setQuery(u"an"_s);
    ASSERT_TRUE(waitUntil([&] { return !state.results().isEmpty(); }));
    QString chosen;
    // Ends with the last result that no loaded node has as its id. A loaded one would merely be
    // selected, and no graph would be fetched.
    for (const QString &label : state.results())
        if (std::none_of(store().map().nodes.cbegin(), store().map().nodes.cend(),
                [&label](const KnowledgeNode &loaded) { return loaded.id == label; }))
            chosen = label;
    ASSERT_FALSE(chosen.isEmpty()) << "every result is loaded already";
    const int loads = standin().count(u"webapi/memory/map"_s);

    state.choose(chosen);
    EXPECT_TRUE(state.query().isEmpty());
    EXPECT_TRUE(state.results().isEmpty());
    EXPECT_TRUE(state.latest());
    EXPECT_EQ(state.dayIndex(), 0.0);
    // The focus is part of the condition so that an idle store still centred on Tel Aviv does not
    // end the wait.
    ASSERT_TRUE(waitUntil([&] { return !store().loading() && store().focus() == chosen; }));
    EXPECT_EQ(standin().count(u"webapi/memory/map"_s), loads + 1);
    EXPECT_EQ(state.selected(), row.keepsSelection ? chosen : QString());
    // picked() needs both a selection that survived and a node with that id in the new graph.
    EXPECT_EQ(state.picked().has_value(), row.keepsSelection);
    EXPECT_EQ(standin().count(searchPath), 1) << "the emptied field sends nothing";
}

INSTANTIATE_TEST_SUITE_P(Values, ChosenResult,
    testing::Values(ChoiceCase {"onTheFirstDay", std::nullopt, true}, ChoiceCase {"onALaterDay", 1, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ExplorerSearchTest, ChosenLoadedResultOnlySelects)
{
    ExplorerSearch &under = search();
    run(store().load(u"Tel Aviv"_s));
    ExplorerState state(&store());
    under.follow(&state);
    state.setQuery(u"tel aviv"_s);
    ASSERT_TRUE(waitUntil([&] { return !state.results().isEmpty(); }));
    const int loads = standin().count(u"webapi/memory/map"_s);
    state.choose(u"Tel Aviv"_s);
    settle();
    EXPECT_EQ(standin().count(u"webapi/memory/map"_s), loads);
    EXPECT_EQ(state.selected(), u"Tel Aviv"_s);
    ASSERT_TRUE(state.picked().has_value());
}

} // namespace

} // namespace explorer_search_test
