/*
 * Checks the rules behind a learning loop's detail page as plain values: which sections appear and
 * in what order, and the wording, grouping, numbering and tones of its cards. Most inputs start as
 * small JSON objects that pass through reply(), which fills in a minimal payload and decodes it,
 * so an expectation covers decoding and the rule together. Table-driven suites take one row per
 * case, and the row's name becomes part of the test name. The current language is shared state
 * that outlives a test, so the tests that switch it set English again before they end.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/decode.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "core/rux_kind.h"
#include "decisions/system/learning_loop_detail.h"
#include "decisions/system/loop_affects.h"
#include "decisions/system/loop_history.h"
#include "decisions/system/loop_status_card.h"
#include "decisions/system/rux_system_cards.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace loop_detail_rules_test {

namespace {

// Unicode directional isolates: U+2066 opens a left-to-right run, U+2067 a right-to-left run, and
// U+2069 closes either one. They are invisible when printed, so a failed comparison can show two
// texts that look the same.
const QChar ltr(0x2066);
const QChar rtl(0x2067);
const QChar pop(0x2069);

// A detail reply: a bare loop named "x" with `extra` on top; `loop` keys go into the loop.
LearningLoopPayload reply(const QJsonObject &extra = {}, const QJsonObject &loop = {})
{
    // The name comes first, so a `loop` argument holding its own name replaces "x"; inserting an
    // existing key overwrites its value.
    QJsonObject loopJson {{u"name"_s, u"x"_s}};
    for (auto it = loop.begin(); it != loop.end(); ++it)
        loopJson.insert(it.key(), it.value());
    // Versions and events are present but empty by default. An `extra` with either key replaces
    // the empty array, and one with a "loop" key would replace the whole loop built above.
    QJsonObject json {{u"loop"_s, loopJson}, {u"versions"_s, QJsonArray {}}, {u"events"_s, QJsonArray {}}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    // Going through bytes and the decoder keeps absent keys, nulls and number types as a real
    // reply would present them, which a hand-filled struct would not.
    return decodeReply<LearningLoopPayload>(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

// For rules that need the loop alone. It returns by value, so the result does not depend on the
// temporary payload it was taken from.
LearningLoop loopOf(const QJsonObject &loop)
{
    return reply({}, loop).loop;
}

// Empty lists are enough here: the layout rows using these objects expect their sections although
// nothing is listed inside, so presence of the object decides, not its content.
const QJsonObject impactJson {{u"affects"_s, QJsonArray {}}, {u"log"_s, QJsonArray {}}};
const QJsonObject performanceJson {{u"kpis"_s, QJsonArray {}}};
// A performance object that also carries a purpose. It adds the "purpose" section at the very top,
// ahead of even the status or the switch.
const QJsonObject purposeJson {
    {u"kpis"_s, QJsonArray {}}, {u"purpose"_s, QJsonObject {{u"what_for"_s, u"a"_s}}}};

// ---- which sections, in which order

struct LayoutCase
{
    // Used as the test's suffix, so it must be unique within the suite and hold just letters,
    // digits and underscores, which is what gtest accepts.
    const char *name;
    QJsonObject extra;
    // Compared as a list, so a section in the wrong place fails just like a missing one.
    QStringList sections;
};

class Layout : public testing::TestWithParam<LayoutCase>
{
};

// The presence of a "system" object, even an empty one, selects the system layout; without it the
// loop layout applies.
TEST_P(Layout, PicksTheLayoutBySystemAndEachSectionByItsCondition)
{
    EXPECT_EQ(LearningLoopDetail::sections(reply(GetParam().extra)), GetParam().sections);
}

// The two layouts differ in order as well as in content. An impact gives a system "affects" and
// "analytics" before the meter, while a loop gets them after "improvement" and followed by
// "effect" and "effect-log". Switch, meter and improvement need their own keys in a loop; a system
// shows its switch and meter without them, as bare_system proves.
INSTANTIATE_TEST_SUITE_P(Replies, Layout,
    testing::Values(
        // A reply holding nothing but the loop shows the loop's own sections.
        LayoutCase {"bare_loop", {},
            {u"status"_s, u"stats"_s, u"stages"_s, u"quality"_s, u"context"_s, u"versions"_s, u"timeline"_s}},
        // A system always shows its switch, about, meter, stats and timeline, and improvement
        // while its kind is not System 2.
        LayoutCase {"bare_system", {{u"system"_s, QJsonObject {}}},
            {u"switch"_s, u"about"_s, u"meter"_s, u"stats"_s, u"improvement"_s, u"timeline"_s}},
        LayoutCase {"system2_has_no_improvement",
            {{u"system"_s, QJsonObject {{u"kind"_s, u"system2"_s}}}, {u"impact"_s, impactJson}},
            {u"switch"_s, u"about"_s, u"affects"_s, u"analytics"_s, u"meter"_s, u"stats"_s, u"timeline"_s}},
        LayoutCase {"system2_word_is_exact", {{u"system"_s, QJsonObject {{u"kind"_s, u"System2"_s}}}},
            {u"switch"_s, u"about"_s, u"meter"_s, u"stats"_s, u"improvement"_s, u"timeline"_s}},
        LayoutCase {"full_system",
            {{u"system"_s, QJsonObject {{u"kind"_s, u"savings"_s}}}, {u"performance"_s, purposeJson},
                {u"impact"_s, impactJson}, {u"savings"_s, QJsonObject {}}, {u"switch"_s, QJsonObject {}}},
            {u"purpose"_s, u"switch"_s, u"performance"_s, u"insights"_s, u"about"_s, u"affects"_s,
                u"analytics"_s, u"meter"_s, u"savings"_s, u"stats"_s, u"improvement"_s, u"timeline"_s}},
        // The loop layout never shows about or savings, even when the reply has savings.
        LayoutCase {"full_loop",
            {{u"performance"_s, performanceJson}, {u"impact"_s, impactJson}, {u"switch"_s, QJsonObject {}},
                {u"meter"_s, QJsonObject {}}, {u"improvement"_s, QJsonObject {}},
                {u"savings"_s, QJsonObject {}}},
            {u"status"_s, u"switch"_s, u"performance"_s, u"insights"_s, u"meter"_s, u"stats"_s,
                u"improvement"_s, u"affects"_s, u"analytics"_s, u"effect"_s, u"effect-log"_s, u"stages"_s,
                u"quality"_s, u"context"_s, u"versions"_s, u"timeline"_s}},
        LayoutCase {"loop_purpose_first", {{u"performance"_s, purposeJson}},
            {u"purpose"_s, u"status"_s, u"performance"_s, u"insights"_s, u"stats"_s, u"stages"_s,
                u"quality"_s, u"context"_s, u"versions"_s, u"timeline"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

// Three steps of fallback: with no reply yet (nullptr) the name the page was opened with, then the
// loop's title, and for an empty title the loop's own name, which reply() sets to "x".
TEST(LoopDetailTitle, IsTheLoopsTitleElseItsNameElseTheOpenedName)
{
    EXPECT_EQ(LearningLoopDetail::title(u"opened"_s, nullptr), u"opened"_s);
    const LearningLoopPayload titled = reply({}, {{u"title"_s, u"Tone"_s}});
    EXPECT_EQ(LearningLoopDetail::title(u"opened"_s, &titled), u"Tone"_s);
    const LearningLoopPayload empty = reply({}, {{u"title"_s, u""_s}});
    EXPECT_EQ(LearningLoopDetail::title(u"opened"_s, &empty), u"x"_s);
}

TEST(LoopDetailPath, SendsTheNameAsOneSegmentAndRefusesDots)
{
    // The slash must become %2F, or "approve" would turn into a further path segment. For the same
    // reason ? and # are encoded below: raw, they would start the query or the fragment.
    EXPECT_EQ(LearningLoopDetail::path(u"invoices/approve"_s, u"he"_s),
        u"webapi/learning-loops/invoices%2Fapprove?lang=he"_s);
    EXPECT_EQ(
        LearningLoopDetail::path(u"reply tone"_s, u"fr"_s), u"webapi/learning-loops/reply%20tone?lang=fr"_s);
    EXPECT_EQ(LearningLoopDetail::path(u"a?b#c"_s, u"en"_s), u"webapi/learning-loops/a%3Fb%23c?lang=en"_s);
    // Percent-encoding leaves dots as they are, so ".." would still mean the parent path. No path
    // is returned, and callers have to handle the empty optional.
    EXPECT_EQ(LearningLoopDetail::path(u".."_s, u"en"_s), std::nullopt);
    // The language is encoded too; a raw & would end the value at "e" and start another parameter.
    EXPECT_EQ(LearningLoopDetail::path(u"x"_s, u"e&n"_s), u"webapi/learning-loops/x?lang=e%26n"_s);
}

// ---- status card

struct PatienceCase
{
    const char *name;
    QJsonObject loop;
    // Empty when there is no line to show, which differs from an empty string.
    std::optional<QString> text;
    // Rounds filled in the bar, held between 0 and the patience.
    qint64 filled;
};

class Patience : public testing::TestWithParam<PatienceCase>
{
};

// Text and bar deliberately disagree outside the range: 7 stale rounds with patience 5 read "7 of
// 5" but fill 5, and -2 reads "-2 of 5" but fills 0.
TEST_P(Patience, KeepsTheRawCountsInTheTextAndHoldsTheBar)
{
    const LearningLoop loop = loopOf(GetParam().loop);
    EXPECT_EQ(LoopStatus::patienceText(loop), GetParam().text);
    EXPECT_EQ(LoopStatus::patienceFilled(loop), GetParam().filled);
}

// The last three rows lose the text altogether: a zero patience or either count missing leaves
// nothing to measure against, and the bar is then 0.
INSTANTIATE_TEST_SUITE_P(Counts, Patience,
    testing::Values(PatienceCase {"both", {{u"stale_rounds"_s, 1}, {u"patience"_s, 3}},
                        u"1 of 3 rounds without improvement"_s, 1},
        PatienceCase {
            "over", {{u"stale_rounds"_s, 7}, {u"patience"_s, 5}}, u"7 of 5 rounds without improvement"_s, 5},
        PatienceCase {"negative", {{u"stale_rounds"_s, -2}, {u"patience"_s, 5}},
            u"-2 of 5 rounds without improvement"_s, 0},
        PatienceCase {"patience_zero", {{u"stale_rounds"_s, 3}, {u"patience"_s, 0}}, std::nullopt, 0},
        PatienceCase {"no_stale", {{u"patience"_s, 3}}, std::nullopt, 0},
        PatienceCase {"no_patience", {{u"stale_rounds"_s, 3}}, std::nullopt, 0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(LoopStatusLines, ShowsThePhaseOnlyWhenItsPhraseDiffers)
{
    // Monitoring without a phase: the unknown phrase differs from the monitoring one.
    EXPECT_EQ(LoopStatus::phaseLine(loopOf({{u"status"_s, u"monitoring"_s}})), LoopText::unknown());
    // With neither status nor phase both sides give the same phrase, so no line is shown. The
    // comparison is between phrases, not between present and absent fields.
    EXPECT_EQ(LoopStatus::phaseLine(loopOf({})), std::nullopt);
    EXPECT_EQ(LoopStatus::phaseLine(loopOf({{u"status"_s, u"improving"_s}, {u"phase"_s, u"improving"_s}})),
        std::nullopt);
    // Here the words differ, and the line carries the phase's phrase, not the status's.
    EXPECT_EQ(LoopStatus::phaseLine(loopOf({{u"status"_s, u"improving"_s}, {u"phase"_s, u"collect_more"_s}})),
        LoopText::state(u"collect_more"_s));
}

TEST(LoopStatusLines, PatienceTextsInHebrewAndRussian)
{
    // Decoded once and read in two languages: the text is made at the call, so the language in
    // force then decides it.
    const LearningLoop loop = loopOf({{u"stale_rounds"_s, 7}, {u"patience"_s, 5}});
    L::setCurrent(L::Language::He);
    EXPECT_EQ(LoopStatus::patienceText(loop), u"7 מתוך 5 סבבים ללא שיפור"_s);
    EXPECT_EQ(LoopStatus::notMeasured(), u"התקדמות ללא שיפור: טרם נמדדה"_s);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(LoopStatus::patienceText(loop), u"7 из 5 раундов без улучшений"_s);
    // Later tests in the process compare English texts. The checks above use EXPECT, which carries
    // on after a failure, so this line is reached even when one of them fails.
    L::setCurrent(L::Language::En);
}

struct VersionTileCase
{
    const char *name;
    // Undefined stands for a reply without the key; other values go into the loop as they are.
    QJsonValue version;
    QString label;
};

class VersionTile : public testing::TestWithParam<VersionTileCase>
{
};

TEST_P(VersionTile, ReadsANumberWithVAndANameAsItIs)
{
    // Leaves current_version out for the absent case, so the decoder meets a missing key.
    const QJsonObject loop = GetParam().version.isUndefined()
        ? QJsonObject {}
        : QJsonObject {{u"current_version"_s, GetParam().version}};
    EXPECT_EQ(LoopHistory::label(loopOf(loop).currentVersion), GetParam().label);
}

// The JSON type decides, not the look of the value: the number 4 gives "v4" while the string "3"
// stays "3", and 12.0 counts as the whole number 12. Rows are built when gtest registers the
// suite, before a test body runs, so calls such as LoopText::unknown() are evaluated at that
// point.
INSTANTIATE_TEST_SUITE_P(Versions, VersionTile,
    testing::Values(VersionTileCase {"number", 4, u"v4"_s}, VersionTileCase {"whole_real", 12.0, u"v12"_s},
        VersionTileCase {"name", u"strict-2"_s, u"strict-2"_s},
        VersionTileCase {"name_of_digits", u"3"_s, u"3"_s},
        VersionTileCase {"absent", QJsonValue(QJsonValue::Undefined), LoopText::unknown()}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(LoopStatusLines, DecisionsHaveNoGrouping)
{
    // Twelve thousand stays "12000" with no thousands separator, and a missing count gives the
    // unknown text rather than 0.
    EXPECT_EQ(LoopHistory::count(12000), u"12000"_s);
    EXPECT_EQ(LoopHistory::count(std::nullopt), LoopText::unknown());
}

// ---- where it acts

RuxImpact::Affect affect(const QString &kind, const QString &id, std::optional<QString> title = std::nullopt)
{
    // Filled directly rather than decoded, so a case can choose exactly between an absent title
    // and an empty one; the title rules treat them differently.
    RuxImpact::Affect out;
    out.kind = kind;
    out.id = id;
    out.title = std::move(title);
    return out;
}

// Reduces a group to its ids, so one comparison checks both membership and order.
QStringList idsOf(const QList<RuxImpact::Affect> &affects)
{
    QStringList ids;
    for (const RuxImpact::Affect &one : affects)
        ids << one.id;
    return ids;
}

TEST(LoopAffectsGroups, KeepsTheServersOrderAndDropsUnknownOrCapitalisedKinds)
{
    // The kinds are interleaved on purpose, so order within a group has to come from the input.
    // "Machine" with a capital and the unknown "webhook" land in no group.
    const LoopAffects::Groups groups = LoopAffects::group(
        {affect(u"script"_s, u"s1"_s), affect(u"process"_s, u"p1"_s), affect(u"Machine"_s, u"m0"_s),
            affect(u"automation"_s, u"a1"_s), affect(u"machine"_s, u"m1"_s), affect(u"webhook"_s, u"w1"_s),
            affect(u"procedure"_s, u"r1"_s), affect(u"plugin"_s, u"g1"_s), affect(u"automation"_s, u"a2"_s)});
    // Process, machine, procedure and plugin share one group and keep their order of arrival; they
    // are not sorted by kind.
    EXPECT_EQ(idsOf(groups.places), (QStringList {u"p1"_s, u"m1"_s, u"r1"_s, u"g1"_s}));
    EXPECT_EQ(idsOf(groups.automations), (QStringList {u"a1"_s, u"a2"_s}));
    EXPECT_EQ(idsOf(groups.scripts), (QStringList {u"s1"_s}));
}

TEST(LoopAffectsGroups, CountsAutomationsOnAsZeroWhenAbsent)
{
    // Unlike LoopHistory::count, a missing number reads as 0 here, not as unknown.
    EXPECT_EQ(LoopAffects::automationsHeader(std::nullopt), u"Automations that use it · 0 on"_s);
    EXPECT_EQ(LoopAffects::automationsHeader(12000), u"Automations that use it · 12000 on"_s);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(LoopAffects::automationsHeader(2), u"Автоматизации, которые её используют · включено: 2"_s);
    L::setCurrent(L::Language::En);
}

TEST(LoopAffectsGroups, IsolatesTitlesByScriptAndFallsBackToTheId)
{
    // With no title the id is shown, and it gets an isolate as a title would. The Hebrew title
    // below opens a right-to-left run although it also holds a Latin word.
    EXPECT_EQ(LoopAffects::title(affect(u"plugin"_s, u"request-reliability"_s)),
        ltr + u"request-reliability"_s + pop);
    EXPECT_EQ(LoopAffects::title(affect(u"plugin"_s, u"x"_s, u"דואר mail"_s)), rtl + u"דואר mail"_s + pop);
    // An empty title stays empty; it does not fall back to the id.
    EXPECT_EQ(LoopAffects::title(affect(u"plugin"_s, u"x"_s, u""_s)), QString(ltr) + pop);
    // Script 2 has no title and is skipped; its id is not used, unlike in title(). One isolate
    // wraps the whole joined line rather than each name.
    EXPECT_EQ(LoopAffects::scriptsLine({affect(u"script"_s, u"1"_s, u"a.py"_s), affect(u"script"_s, u"2"_s),
                  affect(u"script"_s, u"3"_s, u"b.py"_s)}),
        ltr + u"a.py · b.py"_s + pop);
    // When no script has a title the result is an empty isolate, not an empty string, so an
    // isEmpty() check on it would be false.
    EXPECT_EQ(LoopAffects::scriptsLine({affect(u"script"_s, u"1"_s)}), ltr + QString() + pop);
}

struct ConnectionCase
{
    const char *name;
    QJsonObject impact;
    QString id;
};

class ConnectionId : public testing::TestWithParam<ConnectionCase>
{
};

// The status must be exactly "connected"; another case of the letters or a missing status gives
// the not-live id.
TEST_P(ConnectionId, IsLiveOnlyForTheExactWord)
{
    // Starts from a copy with the empty lists and lays the row's keys over it, so a row names just
    // what it tests.
    QJsonObject impact = impactJson;
    for (auto it = GetParam().impact.begin(); it != GetParam().impact.end(); ++it)
        impact.insert(it.key(), it.value());
    // The payload is a temporary that lives until the end of this statement, long enough for the
    // call that reads its impact.
    EXPECT_EQ(LoopAffects::connectionId(*reply({{u"impact"_s, impact}}).impact), GetParam().id);
}

INSTANTIATE_TEST_SUITE_P(Words, ConnectionId,
    testing::Values(
        ConnectionCase {"connected", {{u"connection"_s, QJsonObject {{u"status"_s, u"connected"_s}}}},
            u"learning-loop.connected"_s},
        ConnectionCase {"capital", {{u"connection"_s, QJsonObject {{u"status"_s, u"Connected"_s}}}},
            u"learning-loop.not-live"_s},
        ConnectionCase {"no_status", {{u"connection"_s, QJsonObject {}}}, u"learning-loop.not-live"_s},
        // `live` alone does not make the line live here.
        ConnectionCase {"live_without_connection", {{u"live"_s, true}}, u"learning-loop.not-live"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- versions, timeline and evaluation sets

QJsonObject versionJson(const QJsonValue &version, const QString &cohort = {})
{
    QJsonObject out {{u"version"_s, version}};
    // Without a cohort the key is left out instead of being sent as an empty string.
    if (!cohort.isEmpty())
        out.insert(u"cohort_id"_s, cohort);
    return out;
}

TEST(EvaluationSets, NumbersSetsByFirstAppearanceVersionsThenEventsThenTheLoop)
{
    // Traced: the versions give a = 1 and b = 2, with the second "a" adding nothing; the events
    // then give c = 3, and their "a" is already known. The loop's own "b" comes last and keeps
    // number 2.
    const LearningLoopPayload sets = reply(
        {{u"versions"_s, QJsonArray {versionJson(1, u"a"_s), versionJson(2, u"a"_s), versionJson(3, u"b"_s)}},
            {u"events"_s,
                QJsonArray {QJsonObject {{u"cohort_id"_s, u"c"_s}}, QJsonObject {{u"cohort_id"_s, u"a"_s}}}}},
        {{u"cohort_id"_s, u"b"_s}});
    EXPECT_EQ(LearningLoopDetail::evaluationSet(u"a"_s, sets), u"Evaluation set 1"_s);
    EXPECT_EQ(LearningLoopDetail::evaluationSet(u"b"_s, sets), u"Evaluation set 2"_s);
    EXPECT_EQ(LearningLoopDetail::evaluationSet(u"c"_s, sets), u"Evaluation set 3"_s);
    // An id found nowhere in the reply gets the bare words, without a number.
    EXPECT_EQ(LearningLoopDetail::evaluationSet(u"zzz"_s, sets), u"Evaluation set"_s);
    L::setCurrent(L::Language::He);
    EXPECT_EQ(LearningLoopDetail::evaluationSet(u"b"_s, sets), u"קבוצת הערכה 2"_s);
    L::setCurrent(L::Language::En);
    // Only the loop names a set: it is the first.
    const LearningLoopPayload loopOnly = reply({}, {{u"cohort_id"_s, u"z"_s}});
    EXPECT_EQ(LearningLoopDetail::evaluationSet(u"z"_s, loopOnly), u"Evaluation set 1"_s);
}

TEST(LoopVersionsValues, NameARowByTheNumberWithoutVOrByTheName)
{
    // value() gives the bare number and label() puts "v" before it. A name passes through
    // unchanged, even one that itself begins with "v".
    EXPECT_EQ(LoopHistory::value(LoopVersion::number(7)), u"7"_s);
    EXPECT_EQ(LoopHistory::value(LoopVersion::name(u"v2-strict"_s)), u"v2-strict"_s);
    EXPECT_EQ(LoopHistory::label(LoopVersion::number(1200)), u"v1200"_s);
}

TEST(LoopTimelineWords, TakeThePhaseElseTheKindElseNothing)
{
    // The same event is filled step by step: first neither field, then the kind, then the phase as
    // well. The kind is still set at the last check, which proves that the phase wins.
    LearningLoopPayload::Event event;
    EXPECT_EQ(LoopHistory::eventWord(event), std::nullopt);
    event.kind = u"promote"_s;
    EXPECT_EQ(LoopHistory::eventWord(event), u"promote"_s);
    event.phase = u"monitoring"_s;
    EXPECT_EQ(LoopHistory::eventWord(event), u"monitoring"_s);
    // The flag picks the system's title; false gives the loop's.
    EXPECT_EQ(LoopHistory::timelineTitle(true), u"System timeline"_s);
    EXPECT_EQ(LoopHistory::timelineTitle(false), u"Improvement timeline"_s);
}

// ---- about, savings, statistics

TEST(RuxAboutRules, PillToneByKindAndTheInstalledLine)
{
    // Just the exact words "savings" and "decision" have tones of their own; an absent kind or a
    // capitalised one falls back to the accent. Skin colours are read from the current skin, so
    // the test holds whichever skin is set.
    EXPECT_EQ(RuxAboutCard::pillTone(u"savings"_s), Ink::green());
    EXPECT_EQ(RuxAboutCard::pillTone(u"decision"_s), Skins::current().accent2);
    EXPECT_EQ(RuxAboutCard::pillTone(std::nullopt), Skins::current().accent);
    EXPECT_EQ(RuxAboutCard::pillTone(u"Savings"_s), Skins::current().accent);
    // A missing date drops the line, while an empty one keeps it.
    EXPECT_EQ(RuxAboutCard::installedLine(std::nullopt), std::nullopt);
    // An empty date still gives the line, with the no-date text.
    EXPECT_EQ(RuxAboutCard::installedLine(u""_s),
        u"Installed from the store: "_s + ltr + LoopText::date(u""_s) + pop);
}

struct SavingsCase
{
    const char *name;
    QJsonObject savings;
    bool netGreen;
    bool netAmber;
    QString net;
};

class SavingsNet : public testing::TestWithParam<SavingsCase>
{
};

// The net is the sixth tile. Zero and an absent net both count as green, so amber needs a value
// that is really below zero.
TEST_P(SavingsNet, IsAmberOnlyBelowZero)
{
    const QList<RuxSavingsCard::Tile> tiles
        = RuxSavingsCard::tiles(*reply({{u"savings"_s, GetParam().savings}}).savings);
    // ASSERT stops here on a wrong count, because at(5) below would read out of range.
    ASSERT_EQ(tiles.size(), 6);
    EXPECT_EQ(tiles.at(5).green, GetParam().netGreen);
    EXPECT_EQ(tiles.at(5).amber, GetParam().netAmber);
    EXPECT_EQ(tiles.at(5).value, GetParam().net);
}

// The first row sends an empty savings object, not a missing one, so the optional still holds a
// value to dereference. The others set net_usd inside "all", which is where the net tile reads
// from.
INSTANTIATE_TEST_SUITE_P(Nets, SavingsNet,
    testing::Values(SavingsCase {"all_absent", {}, true, false, LoopText::unknown()},
        SavingsCase {
            "zero", {{u"all"_s, QJsonObject {{u"net_usd"_s, 0}}}}, true, false, RuxKind::dollars(0.0)},
        SavingsCase {
            "negative", {{u"all"_s, QJsonObject {{u"net_usd"_s, -3}}}}, false, true, RuxKind::dollars(-3.0)},
        SavingsCase {
            "positive", {{u"all"_s, QJsonObject {{u"net_usd"_s, 2.5}}}}, true, false, RuxKind::dollars(2.5)}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(RuxSavingsRules, EachTileFollowsItsOwnWindow)
{
    // Two windows are filled with different amounts, 3 and 99, so a tile reading the wrong one
    // would show it.
    const RuxSavings savings = *reply({{u"savings"_s,
                                          QJsonObject {{u"d30"_s, QJsonObject {{u"saved_usd"_s, 3.0}}},
                                              {u"today"_s, QJsonObject {{u"saved_usd"_s, 99.0}}}}}})
                                    .savings;
    const QList<RuxSavingsCard::Tile> tiles = RuxSavingsCard::tiles(savings);
    // Tile 1 takes the 30-day saving. Tiles 0 and 3 stay unknown although other windows have
    // figures: a tile does not borrow from its neighbours.
    EXPECT_EQ(tiles.at(1).value, RuxKind::dollars(3.0));
    EXPECT_EQ(tiles.at(0).value, LoopText::unknown());
    EXPECT_EQ(tiles.at(3).value, LoopText::unknown());
    EXPECT_EQ(RuxSavingsCard::methodLine(savings), std::nullopt);
    // The decoded value is const, so a copy takes the changes to the method.
    RuxSavings withMethod = savings;
    withMethod.method = u""_s;
    EXPECT_EQ(RuxSavingsCard::methodLine(withMethod), std::nullopt);
    withMethod.method = u"טוקנים"_s;
    // The isolate goes around the method alone; the English lead-in stays outside it, so the
    // Hebrew word cannot reorder the line.
    EXPECT_EQ(RuxSavingsCard::methodLine(withMethod), u"How it is counted: "_s + rtl + u"טוקנים"_s + pop);
}

struct StatCase
{
    const char *name;
    // Rows fill it in order: label, value, then the marker that can ask for a date.
    RuxStat stat;
    QString label;
    QString value;
};

class StatRow : public testing::TestWithParam<StatCase>
{
};

// Label and value are isolated separately, each by its own script: a Hebrew label opens
// right-to-left while its value "300" stays left-to-right.
TEST_P(StatRow, IsolatesTheLabelAndTheValueUnlessItIsADate)
{
    EXPECT_EQ(RuxStatsCard::label(GetParam().stat), GetParam().label);
    EXPECT_EQ(RuxStatsCard::value(GetParam().stat), GetParam().value);
}

// Only the exact marker "date" asks for date text. With it "soon" is shown as it came, since it
// does not parse, while an empty value still goes through LoopText::date. With "Date" the
// timestamp stays raw.
INSTANTIATE_TEST_SUITE_P(Stats, StatRow,
    testing::Values(
        StatCase {"hebrew_label", {u"אושרו"_s, u"300"_s, {}}, rtl + u"אושרו"_s + pop, ltr + u"300"_s + pop},
        StatCase {"date_not_a_date", {u"Reset"_s, u"soon"_s, u"date"_s}, ltr + u"Reset"_s + pop,
            ltr + u"soon"_s + pop},
        StatCase {"date_empty", {u"Reset"_s, u""_s, u"date"_s}, ltr + u"Reset"_s + pop,
            ltr + LoopText::date(u""_s) + pop},
        StatCase {"date_capital", {u"Reset"_s, u"2026-12-01T08:00:00Z"_s, u"Date"_s}, ltr + u"Reset"_s + pop,
            ltr + u"2026-12-01T08:00:00Z"_s + pop},
        StatCase {"date", {u"Reset"_s, u"2026-12-01T08:00:00Z"_s, u"date"_s}, ltr + u"Reset"_s + pop,
            ltr + LoopText::date(u"2026-12-01T08:00:00Z"_s) + pop}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace loop_detail_rules_test
