#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/decode.h"
#include "core/graphemes.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "standin/standin.h"
#include "standin/watcher/watcher_routes.h"
#include "support/quiet_after.h"
#include "support/replies_received.h"
#include "support/thread_clock.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "watcher/worlds/cyber_guard_panel.h"
#include "watcher/actions/cyber_guard_writes.h"
#include "watcher/records/cyber_phrases.h"
#include "watcher/worlds/cyber_server_world.h"
#include "watcher/cards/cyber_machine_card.h"
#include "watcher/worlds/cyber_threats.h"
#include "watcher/worlds/cyber_tower.h"
#include "watcher/cards/cyber_treat_block.h"
#include "watcher/cyber_watcher_view.h"
#include "watcher/machines_in_view.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace cyber_threats_test {

namespace {

// Works for any row struct with a `name` member. The name becomes part of the test's name, so
// googletest needs it unique within its suite and made of letters and digits.
template <typename Param> std::string rowName(const testing::TestParamInfo<Param> &row)
{
    return std::string(row.param.name);
}

// Goes through the same decoder as a real reply, so a row also relies on how absent fields decode.
// The feed is returned by value; callers keep it in a local while they pass its address on.
CyberFeed feedWith(const QByteArray &json)
{
    return CyberFeed::decode(Json::parse(json));
}

struct HeadlineRow
{
    const char *name;
    const char *feed; // null: no value
    QString text;
    // Empty when the headline is expected to carry no tone at all, which is different from a green
    // one.
    std::optional<Tone> tone;
};
class Headlines : public testing::TestWithParam<HeadlineRow>
{
protected:
    // The rows hold English sentences and the language is a global setting, so it is fixed before
    // each row.
    void SetUp() override { L::setCurrent(L::Language::En); }
};
TEST_P(Headlines, CountFindingsFirstThenQuiet)
{
    // The optional owns the decoded feed for the length of the test, and the headline gets a
    // pointer into it. A null row stays a null pointer, so "nothing read yet" is tested apart from
    // a feed with no machines.
    const std::optional<CyberFeed> feed
        = GetParam().feed ? std::optional(feedWith(GetParam().feed)) : std::nullopt;
    const CyberTower::Headline got = CyberTower::headline(feed ? &*feed : nullptr);
    EXPECT_EQ(got.text, GetParam().text);
    EXPECT_EQ(got.tone, GetParam().tone);
}
// The rows pin the order of the choices: no machines, then open findings, then watched machines,
// then none watched. In ThreeFindingsOneUrgent the count is 2 + 1 = 3, and it is red because the
// urgent machine has open findings of its own. QuietOnOne has two machines but one watched, so the
// wording is singular; quiet counts watched machines, while findings count on unwatched ones too.
INSTANTIATE_TEST_SUITE_P(Rows, Headlines,
    testing::Values(HeadlineRow {"NoValue", nullptr, u"No device connected yet"_s, std::nullopt},
        HeadlineRow {"NoMachines", R"({"machines":[]})", u"No device connected yet"_s, std::nullopt},
        HeadlineRow {"OneFinding",
            R"({"machines":[{"device_id":"a","watched":true,"last_check":{"status":"attention","findings":[{"id":"f"}]}}]})",
            u"One thing needs you"_s, Ink::amber()},
        HeadlineRow {"ThreeFindingsOneUrgent",
            R"({"machines":[{"device_id":"a","last_check":{"status":"urgent","findings":[{"id":"f"},{"id":"g"}]}},
                {"device_id":"b","last_check":{"status":"attention","findings":[{"id":"h"}]}}]})",
            u"3 things need you"_s, Ink::red()},
        HeadlineRow {"ThreeFindingsNoneUrgent",
            R"({"machines":[{"device_id":"a","last_check":{"status":"attention","findings":[{"id":"f"},{"id":"g"}]}},
                {"device_id":"b","last_check":{"status":"attention","findings":[{"id":"h"}]}}]})",
            u"3 things need you"_s, Ink::amber()},
        // An urgent machine without open findings does not colour the count of another's.
        HeadlineRow {"UrgentButQuietMachine",
            R"({"machines":[{"device_id":"a","last_check":{"status":"urgent","findings":[]}},
                {"device_id":"b","last_check":{"status":"attention","findings":[{"id":"h"},{"id":"i"}]}}]})",
            u"2 things need you"_s, Ink::amber()},
        HeadlineRow {"FindingsCountWhenNothingIsWatched",
            R"({"machines":[{"device_id":"a","watched":false,"last_check":{"findings":[{"id":"f"},{"id":"g"}]}}]})",
            u"2 things need you"_s, Ink::amber()},
        HeadlineRow {"FixedFindingsDoNotCount",
            R"({"machines":[{"device_id":"a","watched":true,"last_check":{"findings":[{"id":"f","fix":{"ok":true}}]}}]})",
            u"All quiet on your device"_s, Ink::green()},
        HeadlineRow {"QuietOnOne", R"({"machines":[{"device_id":"a","watched":true},{"device_id":"b"}]})",
            u"All quiet on your device"_s, Ink::green()},
        HeadlineRow {"QuietOnFive",
            R"({"machines":[{"device_id":"a","watched":true},{"device_id":"b","watched":true},{"device_id":"c","watched":true},
                {"device_id":"d","watched":true},{"device_id":"e","watched":true}]})",
            u"All quiet on 5 devices"_s, Ink::green()},
        HeadlineRow {"NothingWatched", R"({"machines":[{"device_id":"a"},{"device_id":"b"}]})",
            u"Pick a device to watch"_s, std::nullopt}),
    rowName<HeadlineRow>);

// The two findings give the number 2 at the end of the phrase, so the words before it need not
// agree with it. EXPECT does not leave the test, so English is restored even when the text
// differs.
TEST(HeadlineWords, RussianPutsTheNumberLast)
{
    L::setCurrent(L::Language::Ru);
    const CyberFeed feed
        = feedWith(R"({"machines":[{"device_id":"a","last_check":{"findings":[{"id":"f"},{"id":"g"}]}}]})");
    EXPECT_EQ(CyberTower::headline(&feed).text, u"Требуют внимания: 2"_s);
    L::setCurrent(L::Language::En);
}

struct NeediestRow
{
    const char *name;
    const char *feed; // null: no value
    // Empty when no machine can be picked, as with a null feed or an empty list.
    std::optional<QString> id;
};
class Neediest : public testing::TestWithParam<NeediestRow>
{
};
// Machines are compared by device id alone, which is enough to tell which one was picked.
TEST_P(Neediest, TakesTheFirstOfTheHighestPressure)
{
    const std::optional<CyberFeed> feed
        = GetParam().feed ? std::optional(feedWith(GetParam().feed)) : std::nullopt;
    const std::optional<CyberMachine> got = CyberThreats::neediest(feed ? &*feed : nullptr);
    EXPECT_EQ(got ? std::optional(got->deviceId) : std::nullopt, GetParam().id);
}
// Ties keep feed order: cpu 50 on a and disk 50 on b give a. In MissingValuesCountMinusOne the
// machines a, b and c all rank at -1, since free memory does not enter the pressure, so d wins
// with a cpu of 0. In DiskBeatsCpu the 95 of b's disk beats the 90 of a's cpu. With no vitals
// anywhere all are level at -1 and the first machine is still returned.
INSTANTIATE_TEST_SUITE_P(Rows, Neediest,
    testing::Values(NeediestRow {"NoValue", nullptr, std::nullopt},
        NeediestRow {"NoMachines", R"({"machines":[]})", std::nullopt},
        NeediestRow {"TiesGoToTheEarlier",
            R"({"machines":[{"device_id":"a","last_check":{"vitals":{"cpu_pct":50}}},
                {"device_id":"b","last_check":{"vitals":{"disk_used_pct":50}}}]})",
            u"a"_s},
        NeediestRow {"MissingValuesCountMinusOne",
            R"({"machines":[{"device_id":"a"},{"device_id":"b","last_check":{}},
                {"device_id":"c","last_check":{"vitals":{"mem_free_pct":1}}},{"device_id":"d","last_check":{"vitals":{"cpu_pct":0}}}]})",
            u"d"_s},
        NeediestRow {"DiskBeatsCpu",
            R"({"machines":[{"device_id":"a","last_check":{"vitals":{"cpu_pct":90,"disk_used_pct":10}}},
                {"device_id":"b","last_check":{"vitals":{"cpu_pct":20,"disk_used_pct":95}}}]})",
            u"b"_s},
        NeediestRow {"NoVitalsAnywhere",
            R"({"machines":[{"device_id":"a"},{"device_id":"b","last_check":{}}]})", u"a"_s}),
    rowName<NeediestRow>);

struct SeverityRow
{
    const char *name;
    QString severity;
    Tone tone;
};
class Severity : public testing::TestWithParam<SeverityRow>
{
};
// Matching is case-sensitive: "critical" is red, but "Critical" falls through to the accent like
// any word without a tone of its own.
TEST_P(Severity, ComparesExactly)
{
    EXPECT_EQ(CyberThreats::severityTone(GetParam().severity), GetParam().tone);
}
// Row values are computed when googletest registers the tests, before any of them runs. The accent
// is therefore the one of the skin current at that moment, and the rows hold as long as the tests
// run under the same skin.
INSTANTIATE_TEST_SUITE_P(Rows, Severity,
    testing::Values(SeverityRow {"Critical", u"critical"_s, Ink::red()},
        SeverityRow {"High", u"high"_s, Ink::pink()}, SeverityRow {"Medium", u"medium"_s, Ink::amber()},
        SeverityRow {"CapitalTakesTheAccent", u"Critical"_s, Skins::current().accent},
        SeverityRow {"Low", u"low"_s, Skins::current().accent},
        SeverityRow {"Empty", QString(), Skins::current().accent}),
    rowName<SeverityRow>);

// "שָׁלוֹם " is 6 user-perceived characters in 9 code units.
QString hebrewOf(int clusters)
{
    // The three escaped marks join the letter before them, so this string is longer in code units
    // than in characters. That difference is what lets the folding tests tell the two ways of
    // counting apart.
    const QString word = u"ש\u05B8\u05C1ל\u05D5\u05B9ם "_s;
    QString out;
    // Four code units for each wanted character is more than enough. For 150 characters the loop
    // stops at 600 units, which is 75 copies of the 8-unit word with 5 characters each, or 375
    // characters to cut from.
    while (out.size() < clusters * 4)
        out += word;
    // Cutting by grapheme keeps a letter together with its marks, so the result has exactly the
    // number of characters asked for.
    return Graphemes::left(out, clusters);
}

struct FoldRow
{
    const char *name;
    QString evidence;
    bool folds;
};
class Evidence : public testing::TestWithParam<FoldRow>
{
};
// The limit is 150 characters shown in full. Hebrew150 is 240 code units long and must still not
// fold, so a check on size() would fail that row. Megabyte covers input far over the limit.
TEST_P(Evidence, FoldsFrom151UserPerceivedCharacters)
{
    EXPECT_EQ(CyberThreats::evidenceFolds(GetParam().evidence), GetParam().folds);
}
INSTANTIATE_TEST_SUITE_P(Rows, Evidence,
    testing::Values(FoldRow {"Empty", QString(), false}, FoldRow {"Latin150", QString(150, u'x'), false},
        FoldRow {"Latin151", QString(151, u'x'), true}, FoldRow {"Hebrew150", hebrewOf(150), false},
        FoldRow {"Hebrew151", hebrewOf(151), true}, FoldRow {"Megabyte", QString(1 << 20, u'y'), true}),
    rowName<FoldRow>);

// The escape and bell characters each become one space while the newline stays. The printable rest
// of the colour sequence, "[31m", is kept as ordinary text.
TEST(EvidenceText, HugeTextIsCutAndControlsBecomeSpaces)
{
    QString huge = u"a\u001b[31mb\u0007c\nd"_s + QString(1 << 20, u'z');
    const QString shown = CyberThreats::shownEvidence(huge);
    // The bound leaves room for 4000 code units and the closing ellipsis, however long the input
    // was.
    EXPECT_LE(shown.size(), 4001);
    EXPECT_TRUE(shown.startsWith(u"a [31mb c\nd"_s));
    EXPECT_TRUE(shown.endsWith(u'…'));
}

// A carriage return before a newline disappears without leaving a space, while the escape after
// "two" becomes one, hence "two " in the result. The fifth line and the megabyte behind it are
// dropped.
TEST(CodeText, OutputKeepsFourLinesOfBoundedLength)
{
    const QString output = u"one\r\ntwo\u001b\nthree\nfour\nfive\n"_s + QString(1 << 20, u'x');
    EXPECT_EQ(CyberThreats::shownCode(output, 4), u"one\ntwo \nthree\nfour"_s);
    // One endless line has no newline to stop at, so the line limit alone would not bound it; the
    // length needs a limit of its own.
    const QString wide = CyberThreats::shownCode(QString(1 << 20, u'x'), 4);
    EXPECT_LE(wide.size(), 401);
    EXPECT_EQ(CyberThreats::shownCode(QString(), 4), QString());
}

struct FixRow
{
    const char *name;
    bool online;
    bool busy;
    bool fixing;
    bool enabled;
};
class FixButton : public testing::TestWithParam<FixRow>
{
};
// The card's own fixing flag and the machine's state are separate inputs. Each row after Idle
// changes a single condition, so it shows that this condition alone is enough to disable the
// button.
TEST_P(FixButton, TakesATapOnlyFromAnIdleOnlineMachine)
{
    CyberMachine machine;
    machine.online = GetParam().online;
    // Being busy is expressed by the optional holding a value, whatever kind of job it describes.
    if (GetParam().busy)
        machine.busy = CyberBusy {u"check"_s, u"queued"_s, std::nullopt};
    EXPECT_EQ(CyberFindingCard::canFix(machine, GetParam().fixing), GetParam().enabled);
}
INSTANTIATE_TEST_SUITE_P(Rows, FixButton,
    testing::Values(FixRow {"Idle", true, false, false, true}, FixRow {"Fixing", true, false, true, false},
        FixRow {"Busy", true, true, false, false}, FixRow {"Offline", false, false, false, false}),
    rowName<FixRow>);

struct RiskRow
{
    const char *name;
    QString risk;
    bool fixing;
    QString label;
};
class FixLabel : public testing::TestWithParam<RiskRow>
{
protected:
    void SetUp() override { L::setCurrent(L::Language::En); }
};
// An unknown risk word is shown as low risk. While a fix runs, the risk is left out altogether,
// even when it is high.
TEST_P(FixLabel, CarriesTheRiskWord)
{
    CyberFinding finding;
    finding.fixRisk = GetParam().risk;
    EXPECT_EQ(CyberThreats::fixLabel(finding, GetParam().fixing), GetParam().label);
}
INSTANTIATE_TEST_SUITE_P(Rows, FixLabel,
    testing::Values(RiskRow {"High", u"high"_s, false, u"Fix · high risk"_s},
        RiskRow {"Medium", u"medium"_s, false, u"Fix · medium risk"_s},
        RiskRow {"Other", u"whatever"_s, false, u"Fix · low risk"_s},
        RiskRow {"Fixing", u"high"_s, true, u"Fixing…"_s}),
    rowName<RiskRow>);

struct CountRow
{
    const char *name;
    const char *feed; // null: no value
    std::optional<qint64> blocked;
    std::optional<qint64> automations;
};
class HeaderCounts : public testing::TestWithParam<CountRow>
{
};
// An empty list gives no value rather than 0, so the header can leave the count out instead of
// showing a zero.
TEST_P(HeaderCounts, AreLeftOutWhenThereIsNothing)
{
    const std::optional<CyberFeed> feed
        = GetParam().feed ? std::optional(feedWith(GetParam().feed)) : std::nullopt;
    // A feed without a guard section is treated like a guard with nothing blocked, so a default
    // one stands in for it.
    EXPECT_EQ(
        CyberThreats::blockedCount(feed && feed->guard ? *feed->guard : CyberGuard()), GetParam().blocked);
    EXPECT_EQ(CyberThreats::automationCount(feed ? &*feed : nullptr), GetParam().automations);
}
INSTANTIATE_TEST_SUITE_P(Rows, HeaderCounts,
    testing::Values(CountRow {"NoValue", nullptr, std::nullopt, std::nullopt},
        CountRow {
            "NothingBlocked", R"({"guard":{"blocked":[]},"automations":[]})", std::nullopt, std::nullopt},
        CountRow {"TwoBlockedOneRule",
            R"({"guard":{"blocked":[{"source":"a"},{"source":"b"}]},"automations":[{"id":"r"}]})", 2, 1}),
    rowName<CountRow>);

const QString watcherPath = u"webapi/cyber-watcher"_s;
const QString addPath = u"webapi/cyber-watcher/add"_s;

// The page against the stand-in, on a clock where a second lasts 10 ms.
class WorldsPage : public SignedInTest
{
protected:
    // The base goes first, then the clock is sped up, before any page exists. A wait of 3 s in the
    // page then takes about 30 ms.
    void SetUp() override
    {
        SignedInTest::SetUp();
        Clock::shared().setScale(0.01);
    }
    void TearDown() override
    {
        page.reset();
        standin::setWatcherIdeasMaking(standin(), false);
        Clock::shared().setScale(1);
        SignedInTest::TearDown();
    }
    // Returns once the first read has produced a value, so callers can dereference the feed. It
    // uses EXPECT because ASSERT returns without a value and so cannot be used in a function that
    // returns a reference.
    CyberWatcherView &show()
    {
        page = std::make_unique<CyberWatcherView>();
        page->resize(520, 900);
        page->show();
        EXPECT_TRUE(waitUntil([&] { return page->feed().value() != nullptr; }));
        return *page;
    }
    // The card on the page: a group the section set aside for reuse is hidden with its cards.
    CyberFindingCard *card(const QString &id) const
    {
        // Several cards can bear the same object name at once, so a plain findChild could return a
        // hidden one. The result is null when the finding has no visible card, and callers have to
        // check for that.
        for (CyberFindingCard *each : page->findChildren<CyberFindingCard *>(u"cyber.finding."_s + id)) {
            if (each->isVisible())
                return each;
        }
        return nullptr;
    }
    std::unique_ptr<CyberWatcherView> page;
};

TEST_F(WorldsPage, TheDemoShowsEveryWorldWithItsCounts)
{
    CyberWatcherView &view = show();
    const CyberFeed &feed = *view.feed().value();
    ASSERT_TRUE(view.tower());
    EXPECT_EQ(view.tower()->headline()->text(), CyberTower::headline(&feed).text);
    ASSERT_TRUE(view.threatsWorld());
    // Scrolled to, each machine with open findings shows a card for every one of them.
    qint64 open = 0;
    // Collects the machines with open findings in feed order. The section must list exactly these,
    // in this order, and leave out the rest.
    QStringList listed;
    for (const CyberMachine &machine : feed.machines) {
        const QList<CyberFinding> findings = machine.openFindings();
        open += findings.size();
        if (findings.isEmpty())
            continue;
        listed << machine.deviceId;
        QStringList ids;
        // The ids are read right after each scroll, because scrolling on to the next machine may
        // hide or reuse these cards.
        for (CyberFindingCard *card : machines_in_view::scrollToThreats(view, machine.deviceId))
            ids << card->finding().id;
        QStringList expected;
        for (const CyberFinding &finding : findings)
            expected << finding.id;
        EXPECT_EQ(ids, expected) << machine.deviceId.toStdString();
    }
    EXPECT_EQ(view.threatsWorld()->machinesListed(), listed);
    // Without this, demo data with no open findings would pass the loop without checking a single
    // card.
    EXPECT_GT(open, 0);
    ASSERT_TRUE(view.guardWorld());
    EXPECT_TRUE(view.guardWorld()->panel());
    ASSERT_TRUE(view.autonomyWorld());
    // The two ways to connect a device take turns: with machines the card below is shown and the
    // tower's first button is hidden. The Joining tests check the reverse.
    EXPECT_TRUE(view.connectCard()->isVisible());
    EXPECT_FALSE(view.tower()->findChild<QWidget *>(u"cyber.connect.first"_s)->isVisible());
    // The demo has joined: nothing is posted.
    EXPECT_EQ(standin().count(addPath), 0);
}

TEST_F(WorldsPage, OpenedEvidenceAndThePickSurviveAReload)
{
    CyberWatcherView &view = show();
    QString foldingMachine;
    QString foldingId;
    // Keeps ids rather than card pointers, since the walk scrolls through the machines and cards
    // get reused on the way. The test then scrolls back to the chosen machine and looks its card
    // up afresh.
    machines_in_view::eachThreatCard(view, [&](const QString &deviceId, CyberFindingCard *each) {
        if (CyberThreats::evidenceFolds(each->finding().evidence)) {
            foldingMachine = deviceId;
            foldingId = each->finding().id;
        }
    });
    ASSERT_FALSE(foldingId.isEmpty()) << "the demo has a finding with long evidence";
    machines_in_view::scrollToThreats(view, foldingMachine);
    CyberFindingCard *folding = card(foldingId);
    ASSERT_TRUE(folding);
    auto *more = folding->findChild<QPushButton *>(u"cyber.finding.more"_s);
    ASSERT_TRUE(more);
    EXPECT_FALSE(more->isHidden()) << folding->finding().id.toStdString();
    EXPECT_EQ(more->text(), u"More"_s);
    more->click();
    EXPECT_TRUE(view.openedEvidence().contains(folding->finding().id));
    EXPECT_EQ(more->text(), u"Less"_s);
    // Copied before the reload, so the lookup afterwards does not depend on what the card holds by
    // then.
    const QString id = folding->finding().id;
    const int loads = standin().count(watcherPath);
    QCoro::connect(view.feed().load(), &view, [] {});
    // Both halves are needed. The count rises when the request arrives, which is before its answer
    // is applied, and the loading flag alone could be seen before the new request went out.
    ASSERT_TRUE(waitUntil([&] { return standin().count(watcherPath) > loads && !view.feed().loading(); }));
    // Compares pointers: the same widget must still show the finding, not a new one that looks the
    // same.
    EXPECT_EQ(card(id), folding) << "the card is kept per finding";
    EXPECT_TRUE(folding->findChild<QWidget *>(u"cyber.finding.evidence.open"_s)->isVisible());
    EXPECT_EQ(more->text(), u"Less"_s);
}

TEST_F(WorldsPage, FixAsksFirstThenRunsAndIsNeverOfferedAgain)
{
    CyberWatcherView &view = show();
    // The server's work now moves on only when the test steps it, so the running state lasts long
    // enough to be seen.
    standin::setWatcherStepsByHand(standin(), true);
    CyberFindingCard *target = nullptr;
    CyberMachine machine;
    for (const CyberMachine &each : view.feed().value()->machines) {
        for (const CyberFinding &finding : each.openFindings()) {
            // Takes the first finding that has a command, no earlier fix, and a machine that is
            // online and idle, since the button is disabled otherwise. Once a target is found no
            // more scrolling happens, so its card stays in view.
            if (!target && !finding.fixCommand.isEmpty() && !finding.fix && each.online && !each.busy) {
                machines_in_view::scrollToThreats(view, each.deviceId);
                target = card(finding.id);
                machine = each;
            }
        }
    }
    ASSERT_TRUE(target);
    const QString id = target->finding().id;
    auto *fix = target->findChild<CyberCardButton *>(u"cyber.fix."_s + id);
    ASSERT_TRUE(fix && fix->isEnabled());
    fix->click();
    ASSERT_TRUE(view.confirm());
    EXPECT_EQ(view.confirm()->finding.id, id);
    // The click has only opened the question; nothing may reach the machine before it is answered.
    EXPECT_EQ(standin().count(u"webapi/cyber-watcher/machines/"_s + machine.deviceId + u"/fix"_s), 0);
    // Stands for the user's yes. The question is cleared afterwards, because the arguments are
    // taken from the very value that clearing removes.
    view.fix(view.confirm()->machine, view.confirm()->finding);
    view.setConfirm(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return card(id) && card(id)->fixing(); }));
    // The write has its own busy key for each finding. Waiting for it to clear separates the
    // page's own spinner from the one the server's state keeps up.
    ASSERT_TRUE(waitUntil([&] { return !view.act().isBusy(u"fix-"_s + id); }));
    // The server's `fixing` keeps the spinner once the write is done.
    EXPECT_TRUE(waitUntil([&] { return fix->text() == u"Fixing…"_s; }));
    standin::stepWatcher(standin());
    QCoro::connect(view.feed().load(), &view, [] {});
    // Accepts either outcome of the step: the card is gone, or the finding now carries a fix
    // result.
    ASSERT_TRUE(waitUntil([&] {
        CyberFindingCard *now = card(id);
        return !now || now->finding().fix.has_value();
    }));
    // A fix that ran well closes the finding; one that failed keeps the card without a Fix.
    if (CyberFindingCard *now = card(id)) {
        EXPECT_FALSE(now->findChild<CyberCardButton *>(u"cyber.fix."_s + id)->isVisible());
    }
    standin::setWatcherStepsByHand(standin(), false);
}

TEST_F(WorldsPage, AFailedFixShowsItsOutputAndNoFix)
{
    CyberWatcherView &view = show();
    QString failedMachine;
    QString failedId;
    machines_in_view::eachThreatCard(view, [&](const QString &deviceId, CyberFindingCard *each) {
        // A finding with no fix yet does not count; there must be a result and it must say the fix
        // failed.
        if (each->finding().fix && !each->finding().fix->ok) {
            failedMachine = deviceId;
            failedId = each->finding().id;
        }
    });
    ASSERT_FALSE(failedId.isEmpty()) << "the demo has a fix that failed";
    machines_in_view::scrollToThreats(view, failedMachine);
    CyberFindingCard *failed = card(failedId);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->findChild<QLabel *>(u"cyber.finding.result"_s)->text(), u"The fix failed"_s);
    // The command and the button still exist as widgets and are merely not visible, which is why
    // they can be looked up by name here.
    EXPECT_FALSE(failed->findChild<QWidget *>(u"cyber.finding.command"_s)->isVisible());
    EXPECT_FALSE(failed->findChild<QWidget *>(u"cyber.fix."_s + failed->finding().id)->isVisible());
}

TEST_F(WorldsPage, SomethingElseOpensATreatCommandAndTheGuardSaysIntoTheNote)
{
    CyberWatcherView &view = show();
    ASSERT_TRUE(view.threatsWorld() && !view.threatsWorld()->machinesListed().isEmpty());
    // value(0) gives a null pointer for an empty list, so a machine without cards fails the check
    // below instead of reading past the end.
    CyberFindingCard *first
        = machines_in_view::scrollToThreats(view, view.threatsWorld()->machinesListed().first()).value(0);
    ASSERT_TRUE(first);
    auto *other = first->treatBlock()->findChild<CyberChoiceRow *>(
        u"cyber.option."_s + first->finding().id + u".other"_s);
    ASSERT_TRUE(other);
    other->click();
    ASSERT_TRUE(view.command());
    EXPECT_EQ(view.command()->mode, CyberCommand::Mode::Treat);
    EXPECT_EQ(view.command()->findingId, first->finding().id);
    view.setCommand(std::nullopt);

    // Prepares one refusal, so the switch below fails while later requests get their normal
    // answers.
    standin().answer(u"webapi/cyber-watcher/guard"_s, 409, R"({"error":"busy"})", "application/json", 1);
    // The callback receives the error, or null when the write went through, and null clears the
    // note. The 409 with "busy" must come out as a sentence for people, not as the raw code.
    CyberGuardWrites::flip(
        view.act(), false, [&] { return view.feed().load(); },
        [&](const std::exception *error) {
            view.setNote(error ? CyberPhrases::refusal(*error) : QString());
        });
    ASSERT_TRUE(waitUntil([&] { return !view.act().isBusy(CyberGuardWrites::switchKey); }));
    EXPECT_EQ(view.note(), u"A check or a fix is already running on it."_s);
}

// A rule belongs to a machine and not to a finding, so the command names the machine with the
// highest pressure and leaves the finding id empty.
TEST_F(WorldsPage, NewRuleGoesToTheNeediestMachine)
{
    CyberWatcherView &view = show();
    view.newRule();
    ASSERT_TRUE(view.command());
    EXPECT_EQ(view.command()->mode, CyberCommand::Mode::Rule);
    EXPECT_EQ(view.command()->machineId, view.neediest()->deviceId);
    EXPECT_TRUE(view.command()->findingId.isEmpty());
    view.setCommand(std::nullopt);
}

// A user who has not joined and has no machines.
class Joining : public WorldsPage
{
protected:
    void SetUp() override
    {
        WorldsPage::SetUp();
        signIn(u"member"_s);
    }
};

// The first read says the user has not joined, so the page posts the join and reads again. The
// sheet opens because that second read still lists no machine.
TEST_F(Joining, JoinsOnceAndOpensTheSheetWhenThereIsStillNoMachine)
{
    CyberWatcherView &view = show();
    ASSERT_TRUE(waitUntil([&] { return view.enrolmentSheet() != nullptr; }));
    EXPECT_EQ(standin().count(addPath), 1);
    // The open sheet and the adding flag go together: rejecting the sheet below must clear the
    // flag as well.
    EXPECT_TRUE(view.adding());
    EXPECT_TRUE(view.feed().value()->added);
    EXPECT_EQ(view.tower()->headline()->text(), u"No device connected yet"_s);
    EXPECT_TRUE(view.tower()->findChild<QWidget *>(u"cyber.connect.first"_s)->isVisible());
    EXPECT_TRUE(view.tower()->findChild<QWidget *>(u"cyber.explainer"_s)->isVisible());
    // The connect card keeps its place but is neither drawn nor reachable.
    EXPECT_TRUE(view.connectCard()->isHidden());
    EXPECT_TRUE(view.connectCard()->sizePolicy().retainSizeWhenHidden());

    // Closing the sheet reloads at once.
    const int loads = standin().count(watcherPath);
    view.enrolmentSheet()->reject();
    ASSERT_TRUE(waitUntil([&] { return standin().count(watcherPath) > loads; }));
    EXPECT_FALSE(view.adding());
    // Joined now: a second appearance posts nothing, once what it read has come back.
    const RepliesReceived replies;
    const int answered = standin().answered(watcherPath);
    const int read = standin().count(watcherPath);
    view.hide();
    view.show();
    ASSERT_TRUE(waitUntil([&] { return standin().count(watcherPath) > read; }));
    // Every read asked for so far has come back and been handled.
    ASSERT_TRUE(
        waitUntil([&] { return replies.count(watcherPath) >= standin().count(watcherPath) - answered; }));
    quietAfter(standin(), 0); // a request sent after that reaches the service after any it led to
    // That something did not happen can be checked only after the wait above; earlier, a second
    // join might still have been on its way.
    EXPECT_EQ(standin().count(addPath), 1);
    EXPECT_EQ(view.enrolmentSheet(), nullptr);
}

TEST_F(Joining, TheFirstButtonOpensTheSheet)
{
    // Created before the page, so that the page's first read is counted.
    const RepliesReceived replies;
    // The answer says the user has joined already, so no join is posted and the sheet does not
    // open by itself. Whatever opens it later must be the button.
    standin().answer(watcherPath, 200, R"({"added":true,"machines":[]})", "application/json", 1);
    CyberWatcherView &view = show();
    auto *first = view.tower()->findChild<QAbstractButton *>(u"cyber.connect.first"_s);
    ASSERT_TRUE(first && first->isVisible());
    ASSERT_TRUE(replies.waitFor(watcherPath)); // what the page read has been handled
    EXPECT_EQ(view.enrolmentSheet(), nullptr);
    first->click();
    ASSERT_TRUE(view.enrolmentSheet());
    view.setAdding(false);
    EXPECT_FALSE(view.adding());
}

TEST_F(Joining, WithMachinesNoSheetOpens)
{
    // Every read says so, the polls too (a second lasts 10 ms here).
    standin().answer(watcherPath, 200, R"({"added":false,"machines":[{"device_id":"x","label":"Desk"}]})",
        "application/json", 1000);
    const RepliesReceived replies;
    CyberWatcherView &view = show();
    ASSERT_TRUE(waitUntil([&] { return standin().count(addPath) == 1; }));
    // The absence of a sheet means something only now, because the join's answer is what could
    // have opened one.
    ASSERT_TRUE(replies.waitFor(addPath)); // the join's answer has been handled
    EXPECT_EQ(view.enrolmentSheet(), nullptr);
    EXPECT_TRUE(view.connectCard()->isVisible());
}

TEST_F(Joining, AFailedJoinLeavesTheRefusalAndTheLoopRunsAndJoinsAgainNextTime)
{
    // One failure is prepared, so the second attempt at the end of the test gets the normal
    // answer. The note shows the "detail" text from the reply.
    standin().answer(addPath, 500, R"({"detail":"Watcher is full"})", "application/json", 1);
    CyberWatcherView &view = show();
    ASSERT_TRUE(waitUntil([&] { return view.note() == u"Watcher is full"_s; }));
    EXPECT_EQ(standin().count(addPath), 1);
    EXPECT_EQ(view.enrolmentSheet(), nullptr);
    // The follow-up loop still runs: ideas being made bring reloads every 3 s.
    standin::setWatcherIdeasMaking(standin(), true);
    const int loads = standin().count(watcherPath);
    // Asks for two more reads, since a single one might already have been under way when the loop
    // was switched on.
    ASSERT_TRUE(waitUntil([&] { return standin().count(watcherPath) >= loads + 2; }));
    EXPECT_EQ(standin().count(addPath), 1) << "one attempt per appearance";
    standin::setWatcherIdeasMaking(standin(), false);
    // Hiding and showing counts as a new appearance, which allows one more attempt as the first
    // join did not succeed.
    view.hide();
    view.show();
    ASSERT_TRUE(waitUntil([&] { return standin().count(addPath) == 2; }));
}

// Bad input: huge texts, many machines and a long blocked list stay bounded.
TEST_F(WorldsPage, HugeFeedsStayBounded)
{
    QJsonArray machines;
    // 300 machines with 50 findings each make 15000. Machine 0 also carries the extreme texts: a
    // megabyte of escape characters as evidence, and a failed fix whose output is a megabyte of
    // newlines.
    for (int m = 0; m < 300; ++m) {
        QJsonArray findings;
        for (int f = 0; f < 50; ++f)
            findings.append(QJsonObject {{u"id"_s, u"f%1-%2"_s.arg(m).arg(f)}, {u"severity"_s, u"high"_s},
                {u"title"_s, u"Finding"_s},
                {u"evidence"_s, f == 0 && m == 0 ? QString(1 << 20, u'\u001b') : u"short"_s},
                {u"fix_command"_s, u"true"_s},
                {u"fix"_s,
                    m == 0 && f == 1
                        ? QJsonValue(QJsonObject {{u"ok"_s, false}, {u"output"_s, QString(1 << 20, u'\n')}})
                        : QJsonValue()}});
        machines.append(QJsonObject {{u"device_id"_s, u"m%1"_s.arg(m)}, {u"online"_s, true},
            {u"last_check"_s, QJsonObject {{u"status"_s, u"attention"_s}, {u"findings"_s, findings}}}});
    }
    QJsonArray blocked;
    for (int b = 0; b < 2000; ++b)
        blocked.append(QJsonObject {{u"source"_s, u"s%1"_s.arg(b)}});
    const QByteArray body = QJsonDocument(QJsonObject {{u"added"_s, true}, {u"machines"_s, machines},
                                              {u"guard"_s, QJsonObject {{u"blocked"_s, blocked}}}})
                                .toJson(QJsonDocument::Compact);
    // Repeated often enough to cover the polls, which come quickly on the scaled clock and would
    // otherwise bring back the demo feed.
    standin().answer(watcherPath, 200, body, "application/json", 1000);
    const ThreadClock timer; // this thread's own time: a crowded machine adds nothing to it
    CyberWatcherView &view = show();
    ASSERT_TRUE(
        waitUntil([&] { return view.threatsWorld() && view.threatsWorld()->machinesListed().size() == 300; },
            patientMs));
    EXPECT_LT(timer.elapsed(), 5000);
    // Every finding is counted; only the groups near view are laid out, a bounded part of each.
    EXPECT_EQ(view.threatsWorld()->findChild<QLabel *>(u"cyber.header.count"_s)->text(), u"15000"_s);
    EXPECT_LE(view.threatsWorld()->cards().size(), 3 * CyberThreatsWorld::mostPerMachine);
    // The last machine is as reachable as the first: its first findings and the count of the rest.
    const QList<CyberFindingCard *> last = machines_in_view::scrollToThreats(view, u"m299"_s);
    ASSERT_EQ(last.size(), CyberThreatsWorld::mostPerMachine);
    EXPECT_EQ(last.first()->finding().id, u"f299-0"_s);
    // Searched from the card's own group, because other groups can hold a label of the same name.
    const auto *more = last.first()->parentWidget()->findChild<QLabel *>(u"cyber.threats.more"_s);
    ASSERT_TRUE(more);
    EXPECT_TRUE(more->isVisible());
    // Each machine has 50 findings, so 40 left over means 10 cards are laid out for it.
    EXPECT_EQ(more->text(), u"40 more not shown here"_s);
    // Checked again after the long scroll: groups left behind must give up their cards, or the
    // number would grow with every machine visited.
    EXPECT_LE(view.threatsWorld()->cards().size(), 3 * CyberThreatsWorld::mostPerMachine);
    EXPECT_LT(timer.elapsed(), 5000);
}

// The severity stripe sits at the head's leading edge, and the words keep clear of it.
struct InsetRow
{
    const char *name;
    Qt::LayoutDirection direction;
};
class FindingInset : public WorldsPage, public testing::WithParamInterface<InsetRow>
{
protected:
    // The page is destroyed before the direction is put back, so it is not laid out again on its
    // way out. The direction applies to the whole application and would otherwise carry over into
    // later tests.
    void TearDown() override
    {
        WorldsPage::TearDown();
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
};
TEST_P(FindingInset, TheStripeNeverRunsUnderTheWords)
{
    const bool rightToLeft = GetParam().direction == Qt::RightToLeft;
    // Set before the page is built, so that its first layout already runs in this direction.
    QApplication::setLayoutDirection(GetParam().direction);
    CyberWatcherView &view = show();
    ASSERT_TRUE(view.threatsWorld() && !view.threatsWorld()->machinesListed().isEmpty());
    const QList<CyberFindingCard *> cards
        = machines_in_view::scrollToThreats(view, view.threatsWorld()->machinesListed().first());
    ASSERT_FALSE(cards.isEmpty());
    // Lets pending layout work finish, since the geometry read below would otherwise be out of
    // date.
    QCoreApplication::processEvents();
    for (CyberFindingCard *card : cards) {
        auto *title = card->findChild<QWidget *>(u"cyber.finding.title"_s);
        ASSERT_TRUE(title);
        // A widget's geometry is given in its parent's coordinates, so it compares directly with
        // the parent's own rectangle. For a head 300 px wide the words must start at 10 or later,
        // or end at 289 or earlier when mirrored, as right() is 299 there.
        const QRect head = title->parentWidget()->rect();
        const QRect words = title->geometry();
        // An empty title would pass the edge checks without proving anything.
        ASSERT_GT(words.width(), 0);
        // The stripe is 4 px wide with a glow of 6 px around it.
        if (rightToLeft)
            EXPECT_LE(words.right(), head.right() - 10) << card->objectName().toStdString();
        else
            EXPECT_GE(words.left(), head.left() + 10) << card->objectName().toStdString();
    }
}
INSTANTIATE_TEST_SUITE_P(Rows, FindingInset,
    testing::Values(InsetRow {"LeftToRight", Qt::LeftToRight}, InsetRow {"RightToLeft", Qt::RightToLeft}),
    [](const testing::TestParamInfo<InsetRow> &row) { return std::string(row.param.name); });

// The worlds as the app shows them, for people to look at.
class WorldsShots : public SignedInTest, public testing::WithParamInterface<ShotCase>
{
};
// Makes no claims about looks; it saves pictures for each language. The fixture does not speed up
// the clock, so the page runs at its normal pace while the pictures are taken.
TEST_P(WorldsShots, EveryWorldAndTheTowerWithAndWithoutMachines)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"watchworlds"_s, dataFolder() + u"/shots"_s);
    {
        // This view lives in a block of its own, so it is gone before the single empty answer is
        // prepared below. Otherwise one of its polls could use that answer up.
        CyberWatcherView view;
        view.resize(520, 1000);
        view.show();
        ASSERT_TRUE(waitUntil([&] { return view.feed().value() != nullptr; }));
        QTest::qWait(50);
        shots.save(view, u"tower"_s);
        auto *scroll = view.findChild<QScrollArea *>(u"cyber.scroll"_s);
        for (const char *world : {"threats", "guardian", "autonomy"}) {
            QWidget *shown = view.findChild<QWidget *>(u"cyber.world."_s + QLatin1StringView(world));
            ASSERT_TRUE(shown);
            // mapTo gives the world's position inside the scrolled content, which is the scroll
            // value that puts it at the top. Taking off 8 px leaves a small gap above it.
            scroll->verticalScrollBar()->setValue(shown->mapTo(scroll->widget(), QPoint(0, 0)).y() - 8);
            QTest::qWait(50);
            shots.save(view, QString::fromLatin1(world));
        }
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTest::qWait(50);
        shots.save(view, u"foot"_s);
    }
    // Used by the new view's first read, which then finds a joined user without machines and shows
    // the empty tower.
    standin().answer(watcherPath, 200, R"({"added":true,"machines":[]})", "application/json", 1);
    CyberWatcherView empty;
    empty.resize(520, 1000);
    empty.show();
    ASSERT_TRUE(waitUntil([&] { return empty.feed().value() != nullptr; }));
    QTest::qWait(50);
    shots.save(empty, u"tower-empty"_s);
}
INSTANTIATE_TEST_SUITE_P(Looks, WorldsShots,
    testing::Values(ShotCase {"en_night", L::Language::En, true},
        ShotCase {"he_night", L::Language::He, true}, ShotCase {"ru_night", L::Language::Ru, true}),
    shotName);

} // namespace

} // namespace cyber_threats_test
