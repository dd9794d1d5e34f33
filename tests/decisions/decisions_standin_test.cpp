#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "core/lang.h"
#include "decisions/records/loop_records.h"
#include "decisions/records/rux_manual_records.h"
#include "decisions/records/rux_store_records.h"
#include "decisions/records/rux_system_action.h"
#include "net/api.h"
#include "net/feed.h"
#include "net/path_segment.h"
#include "net/query_value.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace decisions_standin_test {

namespace {

QString listPath(const QString &lang)
{
    return u"webapi/learning-loops?lang="_s + queryValue(lang);
}

// The name travels as one path segment, so "reply tone" becomes "reply%20tone" and a "/" inside a
// name does not split the path. A name with no segment form, such as "..", falls back to an empty
// segment.
QString detailPath(const QString &name, const QString &lang)
{
    return u"webapi/learning-loops/"_s + pathSegment(name).value_or(QString()) + u"?lang="_s
        + queryValue(lang);
}

// The result points into `loops`, so it is good for as long as that list lives unchanged. Calls on
// a temporary, as in `loopNamed(list().loops, …)->enabled`, work because the temporary lives to
// the end of the full expression; storing the pointer from such a call would leave it dangling.
const LearningLoop *loopNamed(const QList<LearningLoop> &loops, const QString &name)
{
    for (const LearningLoop &loop : loops) {
        if (loop.name == name)
            return &loop;
    }
    return nullptr;
}

class DecisionsReplies : public SignedInTest
{
protected:
    // A failed load is reported with EXPECT and yields a default payload, so the calling test goes
    // on. That is why tests assert the optional blocks before they dereference them. The payload
    // is returned by value because the feed that holds it ends with this call.
    LearningLoopsPayload list(const QString &lang = u"en"_s)
    {
        Feed<LearningLoopsPayload> feed(listPath(lang));
        run(feed.load());
        EXPECT_EQ(feed.failure(), QString());
        return feed.value() ? *feed.value() : LearningLoopsPayload();
    }
    LearningLoopPayload detail(const QString &name, const QString &lang = u"en"_s)
    {
        Feed<LearningLoopPayload> feed(detailPath(name, lang));
        run(feed.load());
        EXPECT_EQ(feed.failure(), QString()) << name.toStdString();
        return feed.value() ? *feed.value() : LearningLoopPayload();
    }
};

// The demo once counted one system improving over two shown as improving, one of them stable in
// its own card: the summary's tiles add up the rows the page lists.
TEST_F(DecisionsReplies, TheSummaryAddsUpTheListedSystems)
{
    const LearningLoopsPayload p = list(u"en"_s);
    // Stops the test here if a block is missing, since the lines below dereference all three.
    ASSERT_TRUE(p.summary && p.system2 && p.system2->active);
    qint64 improving = 0;
    qint64 stable = 0;
    qint64 decisions = 0;
    qint64 system2 = 0;
    double cost = 0;
    QStringList improvingNames;
    for (const LearningLoop &loop : p.loops) {
        const QString status = loop.status.value_or(QString());
        // The condition is the whole "running or active" test, so either status adds 1. A missing
        // status reads as an empty string and adds nothing.
        improving += status == u"running"_s || status == u"active"_s ? 1 : 0;
        stable += loop.monitoring() ? 1 : 0;
        decisions += loop.totalDecisions.value_or(0);
        cost += loop.totalCostUsd.value_or(0);
        // Names are gathered in the page's order, because the comparison with System 2's own list
        // below is by order as well as by content.
        if (loop.system2Active.value_or(false)) {
            ++system2;
            improvingNames.append(loop.name);
        }
    }
    EXPECT_EQ(p.summary->loops, p.loops.size());
    EXPECT_EQ(p.summary->active, improving);
    EXPECT_EQ(p.summary->monitoring, stable);
    EXPECT_EQ(p.summary->totalDecisions, decisions);
    // The -1 makes a missing total differ from a sum of 0, which a fallback of 0 would hide. The
    // tolerance allows for rounding when doubles are added up.
    EXPECT_NEAR(p.summary->totalCostUsd.value_or(-1), cost, 1e-9);
    EXPECT_EQ(p.summary->system2Active, system2);
    QStringList listed;
    for (const auto &one : *p.system2->active)
        listed.append(one.name.value_or(QString()));
    EXPECT_EQ(listed, improvingNames);
    // No system is shown as improving at the top and as stable in its own card.
    for (const LearningLoop &loop : p.loops)
        EXPECT_FALSE(listed.contains(loop.name) && loop.monitoring()) << loop.name.toStdString();
}

// The store card once said 24 systems in 6 topics beside "All · 130" and topic chips adding to 135.
TEST_F(DecisionsReplies, TheStoreAddsUpAsTheListSaysIt)
{
    Feed<RuxStorePayload> feed(u"webapi/learning-loops/store?lang=en"_s);
    run(feed.load());
    ASSERT_TRUE(feed.value() && feed.value()->items && feed.value()->topics);
    const QList<RuxStorePayload::Item> &items = *feed.value()->items;
    QHash<QString, qint64> filed;
    // The hash starts a new topic at 0 before counting it. Items without a topic are tallied under
    // the empty string, where no chip with a real id finds them.
    for (const RuxStorePayload::Item &item : items)
        ++filed[item.topic.value_or(QString())];
    qint64 chips = 0;
    for (const RuxStorePayload::Topic &topic : *feed.value()->topics) {
        // A topic that no item names reads as 0 here, so its chip has to say 0; a missing count
        // fails, since an empty optional does not equal a number.
        EXPECT_EQ(topic.count, filed.value(topic.id)) << topic.id.toStdString();
        chips += topic.count.value_or(0);
    }
    // Items without a listed topic may leave the chips short of the total, so this is "at most".
    // With each chip equal to its own tally, the sum can pass the item count only if a topic id is
    // listed twice.
    EXPECT_LE(chips, items.size());
    const LearningLoopsPayload p = list(u"en"_s);
    ASSERT_TRUE(p.store);
    EXPECT_EQ(p.store->count, items.size());
    EXPECT_EQ(p.store->topics, feed.value()->topics->size());
    // The manual's card counts the rules its page lists, each with a number.
    Feed<RuxManualPayload> manual(u"webapi/learning-loops/manual"_s);
    run(manual.load());
    ASSERT_TRUE(manual.value() && manual.value()->sections && p.manual);
    qint64 rules = 0;
    for (const RuxManualPayload::Section &section : *manual.value()->sections) {
        for (const RuxManualPayload::Rule &rule : section.rules) {
            ++rules;
            // A rule without a number counts as 0 and fails along with zero and negative ones.
            EXPECT_GT(rule.n.value_or(0), 0) << rule.title.toStdString();
        }
    }
    EXPECT_EQ(p.manual->rules, rules);
    for (const RuxStorePayload::Item &item : items) {
        // No placeholder names: "Helper 0", "number 0".
        EXPECT_FALSE(item.title.value_or(QString()).contains(u" 0"_s)) << item.slug.toStdString();
        EXPECT_FALSE(item.text.value_or(QString()).contains(u"number"_s)) << item.slug.toStdString();
    }
}

TEST_F(DecisionsReplies, ListCarriesEverySectionInTheAskedLanguage)
{
    const LearningLoopsPayload p = list(u"he"_s);
    ASSERT_EQ(p.loops.size(), 3);
    const LearningLoop *tone = loopNamed(p.loops, u"reply tone"_s);
    const LearningLoop *lead = loopNamed(p.loops, u"lead-score"_s);
    const LearningLoop *invoices = loopNamed(p.loops, u"invoices/approve"_s);
    // The names are looked up rather than taken by position, so a null here means a system is
    // missing from the reply, and the test ends before using it.
    ASSERT_TRUE(tone && lead && invoices);
    EXPECT_EQ(tone->title, u"טון התשובה"_s);
    EXPECT_EQ(tone->enabled, true);
    EXPECT_EQ(lead->enabled, false);
    EXPECT_FALSE(tone->monitoring());
    EXPECT_TRUE(lead->monitoring());
    EXPECT_EQ(tone->meter->perDay->d7->costUsd, 0.5);
    // The system has a 7-day block, but its cost is absent. It has to stay absent, because a 0
    // would claim a measured cost of nothing.
    EXPECT_EQ(lead->meter->perDay->d7->costUsd, std::nullopt);
    EXPECT_EQ(invoices->meter->perDay->d7->costUsd, 2.0);
    EXPECT_EQ(tone->impact->live, true);
    EXPECT_EQ(lead->impact->live, false);
    EXPECT_EQ(lead->currentVersion, LoopVersion::name(u"v2-strict"_s));

    EXPECT_EQ(p.summary->allCostComplete, false);
    EXPECT_TRUE(p.summary->ruxCost30d);
    EXPECT_EQ(p.system2->active->size(), 1);
    EXPECT_FALSE(p.system2->models->isEmpty());

    ASSERT_EQ(p.suggestions->size(), 5);
    EXPECT_EQ(p.suggestions->at(0).status, u"building"_s);
    EXPECT_TRUE(p.suggestions->at(1).buildUrl);
    EXPECT_TRUE(p.suggestions->at(2).cost);
    // This suggestion has no title, just the words of the request, so the missing title must come
    // through as empty and not as an error.
    EXPECT_EQ(p.suggestions->at(3).title, std::nullopt);
    EXPECT_EQ(p.suggestions->at(3).request, u"תסווג לי את הפניות לפי דחיפות"_s);
    EXPECT_TRUE(p.manual && p.store && p.finetunes);
    EXPECT_EQ(p.storeInstalls->size(), 2);

    ASSERT_EQ(p.codeSystems->size(), 3);
    // Three states of one field: a named project, a project sent as an empty string, and none
    // sent. The last two have to stay distinct after parsing.
    EXPECT_EQ(p.codeSystems->at(0).project, u"hollowquay-web"_s);
    EXPECT_EQ(p.codeSystems->at(1).project, u""_s);
    EXPECT_EQ(p.codeSystems->at(2).project, std::nullopt);
    EXPECT_EQ(p.system2Systems->at(0).kind, u"system2"_s);
    ASSERT_EQ(p.localModels->size(), 2);
    EXPECT_TRUE(p.localModels->at(0).serving());
    EXPECT_FALSE(p.localModels->at(1).serving());

    // Fresh loads in two more languages; the first row is the same system each time, with its
    // title in the language asked for.
    EXPECT_EQ(list(u"ru"_s).loops.at(0).title, u"Тон ответа"_s);
    EXPECT_EQ(list(u"en"_s).loops.at(0).title, u"Reply tone"_s);
}

TEST_F(DecisionsReplies, DetailsReachTheirFixturesByEncodedNames)
{
    // A space and a "/" travel escaped in one segment.
    const LearningLoopPayload tone = detail(u"reply tone"_s, u"ru"_s);
    EXPECT_EQ(tone.loop.name, u"reply tone"_s);
    EXPECT_EQ(tone.system, std::nullopt); // the loop layout
    EXPECT_EQ(tone.contextSummary, u"Клиенты просят ответы короче"_s);
    QSet<QString> cohorts;
    // The set folds repeated cohort ids, so however many versions there are, they must fall into
    // exactly two groups. A version without an id would count as a group of its own.
    for (const LearningLoopPayload::Version &version : tone.versions) {
        cohorts.insert(version.cohortId.value_or(QString()));
        EXPECT_TRUE(version.holdoutScore);
    }
    EXPECT_EQ(cohorts.size(), 2);
    EXPECT_FALSE(tone.events.isEmpty());
    EXPECT_EQ(tone.impact->metrics->perDay->size(), 14);
    QSet<QString> outcomes;
    for (const RuxImpact::Entry &entry : tone.impact->log)
        outcomes.insert(entry.outcome.value_or(QString()));
    // Equality of sets asks for both outcomes and no third one; an entry without an outcome would
    // add an empty string and fail.
    EXPECT_EQ(outcomes, (QSet<QString> {u"right"_s, u"wrong"_s}));

    const LearningLoopPayload invoices = detail(u"invoices/approve"_s, u"he"_s);
    EXPECT_EQ(invoices.loop.name, u"invoices/approve"_s);
    ASSERT_TRUE(
        invoices.system && invoices.meter && invoices.savings && invoices.stats && invoices.performance);
    EXPECT_EQ(invoices.meter->days->size(), 14);
    // The fixture covers a day on which the system cost more than it saved, so the sign has to
    // survive parsing.
    EXPECT_LT(*invoices.savings->today->netUsd, 0);
    bool dated = false;
    bool hebrew = false;
    // The two properties may sit on different rows, so each flag stays set once some row has
    // matched.
    for (const RuxStat &stat : *invoices.stats) {
        dated = dated || stat.kind == u"date"_s;
        hebrew = hebrew || stat.label == u"חשבוניות שנדחו"_s;
    }
    EXPECT_TRUE(dated && hebrew);
    EXPECT_TRUE(invoices.improvement);
    QSet<QString> ids;
    QSet<QString> units;
    for (const RuxPerformance::KPI &kpi : *invoices.performance->kpis) {
        ids.insert(kpi.id);
        // A figure sent without a unit is a plain count, which is how "count" gets into the
        // expected set of units.
        units.insert(kpi.unit.value_or(u"count"_s));
    }
    EXPECT_TRUE(ids.contains(u"accuracy"_s) && ids.contains(u"saved"_s) && ids.contains(u"automations"_s));
    EXPECT_EQ(units, (QSet<QString> {u"usd"_s, u"percent"_s, u"seconds"_s, u"points"_s, u"count"_s}));
    EXPECT_FALSE(invoices.performance->mix->isEmpty());
    EXPECT_FALSE(invoices.performance->insights->earlier->isEmpty());

    const LearningLoopPayload coach = detail(u"system2-coach"_s);
    EXPECT_EQ(coach.system->kind, u"system2"_s);
}

TEST_F(DecisionsReplies, UnknownOrHostileNamesGetAJsonNotFound)
{
    // Each name would change the address if it were sent raw: "/" would add a segment, "?" would
    // start the query and "%" would begin an escape. Escaped, they arrive as ordinary unknown
    // names and get the service's own message.
    for (const QString &name : {u"nobody"_s, u"reply tone/extra"_s, u"a?b"_s, u"100%"_s}) {
        Feed<LearningLoopPayload> feed(detailPath(name, u"en"_s));
        run(feed.load());
        EXPECT_EQ(feed.value(), nullptr) << name.toStdString();
        EXPECT_EQ(feed.failure(), u"No decision system of that name."_s) << name.toStdString();
    }
    // A ".." has no segment form at all, so the caller gets an empty optional instead of a path
    // that climbs.
    EXPECT_EQ(pathSegment(u".."_s), std::nullopt);
}

TEST_F(DecisionsReplies, OneBadRowFailsTheWholeReplyWithItsPath)
{
    // The second row lacks its name. Rows are counted from 0, so the message points at
    // loops.1.name, and the good first row is not delivered either.
    standin().setPage(u"webapi/learning-loops"_s,
        R"({"loops":[{"name":"a"},{"title":"no name"}],"local_models":[{"benchmarks":[]}]})");
    // The local `list` hides the fixture's helper of that name, which would not do here because it
    // expects the load to succeed.
    Feed<LearningLoopsPayload> list(listPath(u"he"_s));
    run(list.load());
    EXPECT_EQ(list.value(), nullptr);
    EXPECT_EQ(list.failure(), u"The server answered in an unexpected shape: missing loops.1.name"_s);

    // The page is set under the escaped path without a query, and the load with "lang=ru" still
    // reaches it.
    standin().setPage(u"webapi/learning-loops/reply%20tone"_s,
        R"({"loop":{"name":"reply tone"},"versions":[],"events":[],"impact":{"live":true}})");
    Feed<LearningLoopPayload> page(detailPath(u"reply tone"_s, u"ru"_s));
    run(page.load());
    EXPECT_EQ(page.value(), nullptr);
    EXPECT_TRUE(page.failure().endsWith(u"missing impact.affects"_s)) << page.failure().toStdString();
}

TEST_F(DecisionsReplies, WritesLastForTheAccountThatMadeThem)
{
    // An empty string means the write was accepted; otherwise the result is the text of the
    // failure.
    EXPECT_EQ(run(RuxSystemAction::send(u"reply tone"_s, u"switch"_s, {{u"on"_s, false}})), QString());
    EXPECT_EQ(
        run(RuxSystemAction::send(u"invoices/approve"_s, u"improvement"_s, {{u"action"_s, u"install"_s}})),
        QString());
    EXPECT_EQ(run(RuxSystemAction::send(u"reply tone"_s, u"improvement"_s, {{u"on"_s, false}})), QString());

    EXPECT_EQ(loopNamed(list().loops, u"reply tone"_s)->enabled, false);
    // The same write must show in the list row, in the detail's switch state and in the loop
    // inside the detail.
    const LearningLoopPayload tone = detail(u"reply tone"_s);
    EXPECT_EQ(tone.switchState->on, false);
    EXPECT_EQ(tone.loop.enabled, false);
    EXPECT_EQ(tone.improvement->on, false);
    EXPECT_EQ(detail(u"invoices/approve"_s).improvement->status, u"building"_s);
    EXPECT_EQ(loopNamed(list().loops, u"invoices/approve"_s)->improvement, u"improvement_building"_s);

    // Another account still sees the starting values: the system on and no improvement under way.
    signIn(u"member"_s);
    EXPECT_EQ(loopNamed(list().loops, u"reply tone"_s)->enabled, true);
    EXPECT_EQ(detail(u"invoices/approve"_s).improvement->status, u"none"_s);
}

TEST_F(DecisionsReplies, AWrongBodyIsRefused)
{
    // "on" has to be a boolean. The text "yes" is refused, and the list read afterwards shows the
    // switch unmoved.
    EXPECT_EQ(run(RuxSystemAction::send(u"reply tone"_s, u"switch"_s, {{u"on"_s, u"yes"_s}})),
        u"That did not go through, try again"_s);
    EXPECT_EQ(loopNamed(list().loops, u"reply tone"_s)->enabled, true);
}

} // namespace

} // namespace decisions_standin_test
