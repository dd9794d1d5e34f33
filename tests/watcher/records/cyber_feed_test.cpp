#include <QJsonDocument>

#include <gtest/gtest.h>

#include "net/api.h"
#include "net/feed.h"
#include "standin/connect/lodestar_routes.h"
#include "standin/watcher/watcher_routes.h"
#include "support/decode_rows.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "watcher/records/cyber_records.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace cyber_feed_test {

namespace {

const QString feedPath = u"webapi/cyber-watcher"_s;
// Feed puts this in front of the decoder's own text, so the broken-reply test joins the two, while
// the decoding rows expect the decoder's text alone.
const QString shape = u"The server answered in an unexpected shape: "_s;

using FeedRow = DecodeCase<CyberFeed>;
class FeedDecoding : public testing::TestWithParam<FeedRow>
{
};

// The whole judgement is in the shared checkDecodeRow; a new case needs only a new row in
// feedRows.
TEST_P(FeedDecoding, DecodesWholeOrFailsWithThePath)
{
    checkDecodeRow(GetParam());
}

// Needs a feed with a guard and at least one blocked entry, which the row's JSON must give. The
// answer points into the feed and lives no longer than it.
const CyberGuard::Blocked &firstBlocked(const CyberFeed &feed)
{
    return feed.guard->blocked.at(0);
}

// Needs a first machine with a last action; the optional is read without asking. The reference is
// into the feed, so changing a field takes a copy first, as FreedAbsent does.
const CyberActionRun &firstRun(const CyberFeed &feed)
{
    return *feed.machines.at(0).lastAction;
}

// A row gives its name, the reply, the expected failure and a check of the records. Rows that
// decode leave the failure empty, and rows that fail leave the check empty, since there are no
// records to look at. The table is built at the first call and shared after that.
const std::vector<FeedRow> &feedRows()
{
    // A failure path joins keys and zero-based indexes with dots, so machines.1 is the second
    // machine. Whole-number fields judge the value and not its spelling: 3.0 passes as 3, while
    // 2.5 and 1.5 fail. A blocked entry must have a source, and a missing one and a null one fail
    // with different texts; the source of a recent entry may be null. A wrong kind fails the reply
    // even in a field that isn't shown, as the guard's p.
    static const std::vector<FeedRow> rows {
        {"EmptyObject", "{}", {},
            [](const CyberFeed &f) {
                // An empty object is a valid reply: flags come out false and lists empty, but
                // server and guard stay without a value, so "not told" differs from "told, and
                // empty".
                EXPECT_FALSE(f.added);
                EXPECT_TRUE(f.machines.isEmpty());
                EXPECT_EQ(f.server, std::nullopt);
                EXPECT_TRUE(f.automations.isEmpty());
                EXPECT_TRUE(f.ideas.isEmpty());
                EXPECT_FALSE(f.ideasMaking);
                EXPECT_FALSE(f.guard.has_value());
                EXPECT_FALSE(f.canInstruct);
            }},
        {"NullsEverywhere",
            R"({"added":null,"machines":[{"device_id":null,"label":null,"online":null,"last_seen":null,"busy":null,
                "last_check":{"status":null,"vitals":{"cpu_pct":null,"disk_used_pct":null},"findings":null,
                "error":null},"last_action":null}],"server":null,"automations":[{"id":null,"above":null,
                "for_checks":null,"now":null}],"ideas":null,"ideas_making":null,"guard":{"enabled":null,
                "stats":null,"blocked":null,"recent":[{"at":null,"source":null}]},"can_instruct":null})",
            {},
            [](const CyberFeed &f) {
                // ASSERT leaves only this lambda, but that is enough to keep the at(0) below from
                // reading an empty list.
                ASSERT_EQ(f.machines.size(), 1);
                const CyberMachine &m = f.machines.at(0);
                EXPECT_EQ(m.deviceId, QString());
                EXPECT_EQ(m.busy, std::nullopt);
                ASSERT_TRUE(m.lastCheck.has_value());
                ASSERT_TRUE(m.lastCheck->vitals.has_value());
                // The vitals object was sent, so the record is there, but with no measurement in
                // it, equal to a default one.
                EXPECT_EQ(*m.lastCheck->vitals, CyberVitals {});
                // Null and absent measurements must not be read as 0: free memory of 0 would lie
                // under the limit of 10 and mark the machine as in trouble.
                EXPECT_FALSE(m.inTrouble());
                EXPECT_EQ(f.server, std::nullopt);
                ASSERT_EQ(f.automations.size(), 1);
                EXPECT_EQ(f.automations.at(0), CyberRule {});
                ASSERT_TRUE(f.guard.has_value());
                // A null enabled flag counts as on, unlike the other null flags here, which read
                // as off.
                EXPECT_TRUE(f.guard->on());
                ASSERT_EQ(f.guard->recent.size(), 1);
                // A null time counts as 0 and a null source as empty, so even a bare entry has an
                // identity.
                EXPECT_EQ(f.guard->recent.at(0).identity(), u"0.0-"_s);
            }},
        {"WrongKindDeepInTheTree",
            R"({"machines":[{"device_id":"a"},{"last_check":{"findings":[{"id":"f"},{"options":[{"title":7}]}]}}]})",
            u"machines.1.last_check.findings.1.options.0.title is not String"_s, {}},
        {"WrongKindOfTheUnshownScore", R"({"guard":{"recent":[{"p":"high"}]}})",
            u"guard.recent.0.p is not Double"_s, {}},
        {"FractionalHits", R"({"guard":{"blocked":[{"source":"mail","hits":2.5}]}})",
            u"guard.blocked.0.hits is not Int"_s, {}},
        {"WholeHitsWithAZeroFraction", R"({"guard":{"blocked":[{"source":"mail","hits":3.0}]}})", {},
            [](const CyberFeed &f) { EXPECT_EQ(firstBlocked(f).hits, 3); }},
        {"FractionalForChecks", R"({"automations":[{"for_checks":1.5}]})",
            u"automations.0.for_checks is not Int"_s, {}},
        {"FixingAsOne", R"({"machines":[{"last_check":{"findings":[{"fixing":1}]}}]})",
            u"machines.0.last_check.findings.0.fixing is not Bool"_s, {}},
        {"MissingSource", R"({"guard":{"blocked":[{"source":"mail"},{"hits":1}]}})",
            u"missing guard.blocked.1.source"_s, {}},
        {"NullSource", R"({"guard":{"blocked":[{"source":null}]}})",
            u"guard.blocked.0.source is null, expected String"_s, {}},
        {"MachinesAsNumber", R"({"machines":3})", u"machines is not Array<CyberMachine>"_s, {}},
        {"ServerAbsent", R"({"added":true})", {},
            [](const CyberFeed &f) { EXPECT_EQ(f.server, std::nullopt); }},
        {"ServerEmpty", R"({"server":[]})", {},
            [](const CyberFeed &f) {
                // An empty list is an answer from the server and must not fold into the absent
                // case of the row above.
                ASSERT_TRUE(f.server.has_value());
                EXPECT_TRUE(f.server->isEmpty());
            }},
        {"ServerRunAtWithFractionStillDecodes",
            R"({"server":[{"at":"2026-12-19T10:00:00.250Z","status":"Healthy"}]})", {},
            [](const CyberFeed &f) {
                ASSERT_EQ(f.server->size(), 1);
                // The time is kept as the text that came, fraction included; decoding doesn't turn
                // it into a date, so its format can't fail the reply.
                EXPECT_EQ(f.server->at(0).at, u"2026-12-19T10:00:00.250Z"_s);
            }},
        {"NowZero", R"({"ideas":[{"id":"i","now":0}]})", {},
            [](const CyberFeed &f) { EXPECT_EQ(f.ideas.at(0).now, 0.0); }},
        {"NowAbsent", R"({"ideas":[{"id":"i"}]})", {},
            [](const CyberFeed &f) {
                EXPECT_EQ(f.ideas.at(0).now, std::nullopt);
                // The feed is const, so the idea is copied and only the copy gets the 0. None and
                // 0 must compare unequal, or a value arriving as 0 would look like no change.
                CyberRule zero = f.ideas.at(0);
                zero.now = 0;
                EXPECT_NE(f.ideas.at(0), zero);
            }},
        {"FreedZero", R"({"machines":[{"last_action":{"freed_mb":0}}]})", {},
            [](const CyberFeed &f) { EXPECT_EQ(firstRun(f).freedMb, 0.0); }},
        {"FreedAbsent", R"({"machines":[{"last_action":{}}]})", {},
            [](const CyberFeed &f) {
                EXPECT_EQ(firstRun(f).freedMb, std::nullopt);
                CyberActionRun zero = firstRun(f);
                zero.freedMb = 0;
                EXPECT_NE(firstRun(f), zero);
            }},
        {"NumbersBeyondSixtyFourBits",
            R"({"automations":[{"above":1e308,"for_checks":1e19,"every_days":1e19}],
                "machines":[{"last_action":{"freed_mb":1e19,"free_gb":1e308}}]})",
            {},
            [](const CyberFeed &f) {
                // 1e19 is past the largest signed 64-bit number, about 9.2e18. It is whole, so it
                // passes the check that refuses 1.5, and it is kept as a double without being cut
                // or wrapped.
                EXPECT_EQ(f.automations.at(0).forChecks, 1e19);
                EXPECT_EQ(f.automations.at(0).above, 1e308);
                EXPECT_EQ(firstRun(f).freedMb, 1e19);
            }},
        {"NotAnObject", "[]", u"the reply is not an object"_s, {}},
    };
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, FeedDecoding, testing::ValuesIn(feedRows()),
    [](const testing::TestParamInfo<FeedRow> &row) { return std::string(row.param.name); });

// Every field of a vitals record and of the records of a machine counts in its equality.
TEST(CyberRecords, EqualityCoversNestedRecordsAndKeepsZeroApartFromNone)
{
    // The JSON fills one branch at each depth that is changed below. The CPU is given as 0 on
    // purpose, so that clearing it tests 0 against none.
    const char *const json = R"({"machines":[{"device_id":"m","last_check":{"vitals":{"cpu_pct":0},
        "findings":[{"id":"f","options":[{"id":"o"}],"treatment":{"ok":true}}]},
        "last_action":{"results":[{"lines":["a"]}]}}]})";
    const CyberFeed a = decodeReply<CyberFeed>(json);
    // The copy shares its lists with the original until the first write through it, which detaches
    // them; the later comparisons with the feed rely on its own machine staying as it was.
    CyberMachine changed = a.machines.at(0);
    EXPECT_EQ(changed, a.machines.at(0));
    changed.lastCheck->vitals->cpuPct.reset();
    EXPECT_NE(changed, a.machines.at(0));
    // Starting again from the original leaves one difference at a time. Without this the earlier
    // change would still make the two unequal and hide a field left out of the comparison.
    changed = a.machines.at(0);
    changed.lastCheck->findings[0].options[0].title = u"x"_s;
    EXPECT_NE(changed, a.machines.at(0));
    changed = a.machines.at(0);
    changed.lastAction->results[0].lines[0] = u"b"_s;
    EXPECT_NE(changed, a.machines.at(0));
}

class WatcherStandin : public SignedInTest
{
protected:
    void TearDown() override
    {
        // Runs even when an ASSERT ended the test early, and WatcherBrokenReply counts on it: that
        // test sets a break and never lifts it itself.
        standin::setWatcherBreak(standin(), standin::WatcherBreak::None);
        SignedInTest::TearDown();
    }
    // Answers null when the feed lists no such machine, which some tests expect. The pointer is
    // into the feed's list, so the Feed must outlive it and must not load again while it is in
    // use.
    const CyberMachine *machine(const CyberFeed &feed, const QString &id)
    {
        for (const CyberMachine &m : feed.machines) {
            if (m.deviceId == id)
                return &m;
        }
        return nullptr;
    }
};

TEST_F(WatcherStandin, TellsTheOwnersWorld)
{
    Feed<CyberFeed> feed(feedPath);
    // load gives a task; run drives it to its end, so failure and value can be read right after.
    run(feed.load());
    ASSERT_EQ(feed.failure(), QString());
    const CyberFeed &f = *feed.value();
    EXPECT_TRUE(f.added);
    EXPECT_TRUE(f.canInstruct);
    const CyberMachine *mac = machine(f, u"mac-studio"_s);
    const CyberMachine *home = machine(f, u"linux-home"_s);
    const CyberMachine *office = machine(f, u"win-office"_s);
    const CyberMachine *phone = machine(f, u"phone-watcher"_s);
    // The four are looked up by id and not by place, and checked together here because everything
    // below reads through the pointers.
    ASSERT_TRUE(mac && home && office && phone);
    EXPECT_TRUE(mac->watched);
    EXPECT_TRUE(mac->inTrouble());
    // 91 is over the limit of 90, which is enough by itself for the trouble expected above.
    EXPECT_EQ(mac->lastCheck->vitals->diskUsedPct, 91.0);
    EXPECT_TRUE(mac->lastCheck->vitals->batteryPct.has_value());
    QStringList severities;
    for (const CyberFinding &finding : mac->lastCheck->findings) {
        severities.append(finding.severity);
        EXPECT_GE(finding.options.size(), 2);
        EXPECT_LE(finding.options.size(), 3);
    }
    EXPECT_EQ(severities, (QStringList {u"critical"_s, u"high"_s, u"medium"_s, u"low"_s}));
    EXPECT_TRUE(mac->lastCheck->findings.at(1).treatment.has_value());
    ASSERT_TRUE(mac->lastAction.has_value());
    QStringList lines;
    // The lines of all results are gathered into one list, so the checks below don't depend on
    // which action reported which line.
    for (const CyberActionResult &result : mac->lastAction->results)
        lines += result.lines;
    EXPECT_TRUE(lines.contains(u"cleaned 300MB npm cache"_s));
    EXPECT_TRUE(lines.contains(u"stopped node (pid 42, 187.9% CPU)"_s));
    EXPECT_TRUE(lines.contains(u"shut down 3 iOS simulators"_s));
    EXPECT_TRUE(mac->lastAction->freedMb.has_value());

    EXPECT_EQ(home->platform, u"linux"_s);
    ASSERT_EQ(home->lastCheck->findings.size(), 3);
    // The three findings of this machine cover the three states of a fix: one that worked, one
    // that failed and, at index 2, one not run yet, which still has its command.
    EXPECT_TRUE(home->lastCheck->findings.at(0).fix->ok);
    EXPECT_FALSE(home->lastCheck->findings.at(1).fix->ok);
    const CyberFinding &open = home->lastCheck->findings.at(2);
    EXPECT_FALSE(open.fix.has_value());
    EXPECT_FALSE(open.fixCommand.isEmpty());
    EXPECT_EQ(open.fixRisk, u"high"_s);
    EXPECT_FALSE(open.options.isEmpty());
    EXPECT_FALSE(office->online);
    // Being offline doesn't take away the last check; the phone below is the opposite case, listed
    // with no check at all.
    EXPECT_TRUE(office->lastCheck.has_value());
    EXPECT_EQ(phone->kind, u"phone"_s);
    EXPECT_FALSE(phone->lastCheck.has_value());

    ASSERT_TRUE(f.server.has_value());
    ASSERT_EQ(f.server->size(), 5);
    EXPECT_EQ(f.server->last().status, u"healthy"_s);
    EXPECT_EQ(f.server->at(2).status, u"degraded"_s);
    EXPECT_TRUE(f.server->at(1).at.contains(u'.'));
    EXPECT_FALSE(f.server->at(0).at.contains(u'.'));
    ASSERT_TRUE(f.guard.has_value());
    EXPECT_EQ(f.guard->blocked.size(), 2);
    EXPECT_FALSE(f.guard->recent.isEmpty());
    EXPECT_TRUE(f.guard->stats && f.guard->model);
    EXPECT_FALSE(f.ideasMaking);
}

// Making the machine and having it in the feed are two steps: it shows up only after it has
// checked in, which the two loads around the status request prove.
TEST_F(WatcherStandin, AnEnrolledComputerJoinsTheFeed)
{
    // A fixed id lets the test ask for the status and search the feed without reading the id out
    // of the reply.
    standin::setNextMachineId(standin(), u"m-new"_s);
    // With 0 polls to wait, the first status request already counts as the check-in.
    standin::setCheckInPolls(standin(), 0);
    const QJsonObject made = run(API::post(u"webapi/lodestar/machines"_s,
        QJsonObject {{u"label"_s, u"Lab box"_s}, {u"platform"_s, u"linux"_s}}));
    EXPECT_TRUE(made.contains(u"device"_s));
    Feed<CyberFeed> before(feedPath);
    run(before.load());
    EXPECT_EQ(machine(*before.value(), u"m-new"_s), nullptr);
    // The answer isn't needed; the request itself is what moves the machine into the feed.
    run(API::fetch(u"webapi/lodestar/machines/m-new/status"_s));
    Feed<CyberFeed> after(feedPath);
    run(after.load());
    const CyberMachine *joined = machine(*after.value(), u"m-new"_s);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->label, u"Lab box"_s);
    EXPECT_FALSE(joined->watched);
}

TEST_F(WatcherStandin, ScriptsIdeasInTheMakingAndABusyStage)
{
    standin::setWatcherIdeasMaking(standin(), true);
    standin::setWatcherBusy(standin(), u"mac-studio"_s, u"act"_s, u"clean_disk"_s);
    Feed<CyberFeed> feed(feedPath);
    run(feed.load());
    EXPECT_TRUE(feed.value()->ideasMaking);
    const CyberMachine *mac = machine(*feed.value(), u"mac-studio"_s);
    ASSERT_TRUE(mac && mac->busy);
    EXPECT_EQ(mac->busy->stage, u"clean_disk"_s);
    // TearDown lifts only the break, so these two scripts are taken back here.
    standin::setWatcherIdeasMaking(standin(), false);
    standin::setWatcherBusy(standin(), u"mac-studio"_s, {}, {});
}

// The benchmarks' fleet: every read after the first finds exactly one machine changed, the next
// in turn, and the findings spread as asked.
TEST_F(WatcherStandin, AFleetChangesOneMachineAReadInTurn)
{
    standin::setWatcherFleet(standin(), 5, 0, 3);
    QList<QList<CyberMachine>> reads;
    // Seven reads give six comparisons, one more than there are machines, so the turn is seen to
    // come round to the first again.
    for (int i = 0; i < 7; ++i) {
        Feed<CyberFeed> feed(feedPath);
        run(feed.load());
        ASSERT_NE(feed.value(), nullptr);
        reads << feed.value()->machines;
    }
    // Put back as soon as the reads are done, ahead of the ASSERT below that could end the test;
    // the demo check at the end depends on it too.
    standin::setWatcherFleet(standin(), 0, 0, 0);
    ASSERT_EQ(reads.constFirst().size(), 5);
    for (qsizetype m = 0; m < 5; ++m) {
        EXPECT_EQ(reads.constFirst().at(m).deviceId, u"machine-"_s + QString::number(m));
        // With 3 as the highest number of findings the spread repeats after four machines: 0, 1,
        // 2, 3 and then 0 again.
        EXPECT_EQ(reads.constFirst().at(m).lastCheck->findings.size(), m % 4);
    }
    for (qsizetype r = 1; r < reads.size(); ++r) {
        QList<qsizetype> changed;
        for (qsizetype m = 0; m < 5; ++m) {
            // Compares whole records of neighbouring reads, so a change in any field that counts
            // in equality is seen, and a second changed machine would make the list too long.
            if (reads.at(r).at(m) != reads.at(r - 1).at(m))
                changed << m;
        }
        // Read 1 differs from read 0 in machine 0, read 5 in machine 4, and read 6 in machine 0
        // again, since (6 - 1) % 5 is 0.
        EXPECT_EQ(changed, QList<qsizetype> {(r - 1) % 5}) << "read " << r;
    }
    Feed<CyberFeed> demo(feedPath);
    run(demo.load());
    EXPECT_NE(machine(*demo.value(), u"mac-studio"_s), nullptr) << "0 machines brings the demo back";
}

struct BrokenRow
{
    const char *name;
    standin::WatcherBreak broken;
    QString failure;
};

// WatcherStandin is already a gtest fixture, so only the parameter part is added; TestWithParam
// would bring a second testing::Test base.
class WatcherBrokenReply : public WatcherStandin, public testing::WithParamInterface<BrokenRow>
{
};

// A good load has to come first, and the same Feed must be used for the broken one, since what is
// tested is that a failed reply leaves the earlier value in place.
TEST_P(WatcherBrokenReply, KeepsTheLastGoodValueWithTheFailure)
{
    Feed<CyberFeed> feed(feedPath);
    run(feed.load());
    ASSERT_NE(feed.value(), nullptr);
    // The count is taken before the second load, because afterwards value() speaks for whatever
    // the Feed holds then.
    const qsizetype machines = feed.value()->machines.size();
    standin::setWatcherBreak(standin(), GetParam().broken);
    run(feed.load());
    // The same path texts as in the decoding rows, now seen through a real request and with the
    // Feed's prefix.
    EXPECT_EQ(feed.failure(), shape + GetParam().failure);
    ASSERT_NE(feed.value(), nullptr);
    EXPECT_EQ(feed.value()->machines.size(), machines);
}

INSTANTIATE_TEST_SUITE_P(Scripts, WatcherBrokenReply,
    testing::Values(BrokenRow {"FractionalHits", standin::WatcherBreak::FractionalHits,
                        u"guard.blocked.0.hits is not Int"_s},
        BrokenRow {"BlockedWithoutSource", standin::WatcherBreak::BlockedWithoutSource,
            u"missing guard.blocked.1.source"_s},
        BrokenRow {"MachinesAsNumber", standin::WatcherBreak::MachinesAsNumber,
            u"machines is not Array<CyberMachine>"_s}),
    [](const testing::TestParamInfo<BrokenRow> &row) { return std::string(row.param.name); });

} // namespace

} // namespace cyber_feed_test
