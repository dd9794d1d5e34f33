/*
 * Builds plugin cards from small JSON records and checks what a reader sees and what a click asks
 * for. Each record is decoded into a plugin, handed to a card builder and shown in a window the
 * fixture owns; labels, switches and symbols are then found by object name or caption and compared
 * with the expected row. Most checks turn on absent, null, empty or extreme values. Language and
 * layout direction are shared by the whole process, so the fixtures put them back after each test.
 * The last suite only saves pictures, and only on request.
 */
#include "plugins/plugin_cards.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/ink.h"
#include "kit/on_off_switch.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/symbol_view.h"
#include "kit/whole_button.h"
#include "plugins/meter/meter_share_bar.h"
#include "support/colours.h"
#include "support/printers.h"
#include "support/shots.h"
#include "support/shown_texts.h"

using namespace Qt::StringLiterals;

namespace plugin_cards_test {

namespace {

// Malformed JSON does not stop here: Qt gives an empty object for it, so a typo in a record
// decodes like a plugin with no fields. Keep that in mind when a row expects the absent state.
PluginsPayload::Plugin record(const char *json)
{
    const QJsonObject object = QJsonDocument::fromJson(QByteArray(json)).object();
    return PluginsPayload::Plugin::decode(Json(object));
}

// The words a reader sees, without the direction marks and isolates around them.
QString bare(QString text)
{
    for (const QChar mark : {u'\u200E', u'\u200F', u'\u2066', u'\u2067', u'\u2068', u'\u2069'})
        text.remove(mark);
    return text;
}

// Finds the caption by its exact text, then climbs to its parent and looks below it for the value.
// This needs each counter to have a parent widget of its own, or the first value under a shared
// parent would be returned. The result is null when no caption matches.
QLabel *cellValue(const QWidget *card, const QString &caption)
{
    for (QLabel *under : card->findChildren<QLabel *>(u"counter.caption"_s))
        if (under->text() == caption)
            return under->parentWidget()->findChild<QLabel *>(u"counter.value"_s);
    return nullptr;
}

// Reads the palette rather than painted pixels, so text colours can be compared exactly, with no
// tolerance for smoothing.
QColor textColour(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}

// The colour of the most opaque pixel a widget paints: a symbol's fill, not its soft edge.
QColor ink(QWidget *widget)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Starts fully transparent, so a widget that paints nothing yields a colour with alpha 0
    // instead of a made-up one.
    QColor best(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The strict comparison keeps the first pixel among equals: once one with alpha 255 is
            // found, no later pixel replaces it.
            if (pixel.alpha() > best.alpha())
                best = pixel;
        }
    return best;
}

using Build = std::function<QWidget *(const PluginsPayload::Plugin &, const PluginCards::Switch &)>;

// These wrappers give the card builders one signature, so a table row can carry the builder as a
// plain value.
const Build reliabilityCard
    = [](const auto &plugin, const auto &turn) { return PluginCards::reliability(plugin, turn); };
const Build watcherCard
    = [](const auto &plugin, const auto &turn) { return PluginCards::watcher(plugin, turn); };
const Build rankerCard
    = [](const auto &plugin, const auto &turn) { return PluginCards::ranker(plugin, turn); };
const Build aliveCard = [](const auto &plugin, const auto &turn) { return PluginCards::alive(plugin, turn); };
const Build seatCard = [](const auto &plugin, const auto &turn) { return PluginCards::seat(plugin, turn); };
// The meter card takes no switch, so the second argument is dropped here to fit the shared
// signature.
const Build meterCard = [](const auto &plugin, const auto &) { return PluginCards::meter(plugin); };

// Holds one window at a time. TearDown also runs after a failed assertion, so a test that changes
// the language or direction need not restore them itself.
class PluginCardsTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // The window goes first, so the card under test is gone before the language and direction
        // change back.
        shown.reset();
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
    // Builds a card into a window of a realistic width and shows it.
    QWidget *show(const Build &build, const char *json, PluginCards::Switch turn = {})
    {
        // Replacing the window destroys the previous one together with its card. Pointers taken
        // from an earlier call are dead after this line, so a test that shows several cards must
        // finish with one before it shows the next.
        shown = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(shown.get());
        QWidget *card = build(record(json), turn);
        // The layout makes the card a child of the window, which from then on owns it. The caller
        // gets a plain pointer that it must not delete.
        layout->addWidget(card);
        // The height is asked for only after the card is in the layout; before that the hint would
        // not include it.
        shown->resize(480, shown->sizeHint().height());
        shown->show();
        return card;
    }
    std::unique_ptr<QWidget> shown;
};

// ---- switches: what they show and what a turn asks for

struct SwitchCase
{
    const char *name;
    Build build;
    const char *json;
    // Object name of the switch inside the card. It contains the plugin's id, so it has to agree
    // with the id in the record.
    QString control;
    // The state the card must draw for this record, which is also the opposite of what a click
    // must ask for.
    bool on;
};

class CardSwitch : public PluginCardsTest, public testing::WithParamInterface<SwitchCase>
{
};

// The card only reports a wish. A record that is off must ask for true on a click and still draw
// off afterwards, since nothing here reloads the record.
TEST_P(CardSwitch, ShowsTheRecordAndAsksForTheOtherStateWithoutMoving)
{
    const SwitchCase &row = GetParam();
    // The optional tells a switch that never asked from one that asked for false, which a plain
    // bool could not.
    std::optional<bool> asked;
    PluginCards::Switch turn;
    turn.key = u"key"_s;
    turn.flip = [&asked](bool wanted) { asked = wanted; };
    QWidget *card = show(row.build, row.json, turn);
    auto *control = card->findChild<OnOffSwitch *>(row.control);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->isOn(), row.on);
    // value(0) gives an empty string when the card has no pill, so a missing pill fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(shownPills(card).value(0), row.on ? u"On"_s : u"Off"_s);
    EXPECT_TRUE(control->accessibleName().endsWith(u": Plugin on"_s))
        << control->accessibleName().toStdString();
    QTest::mouseClick(control, Qt::LeftButton);
    EXPECT_EQ(asked, std::optional<bool>(!row.on));
    EXPECT_EQ(control->isOn(), row.on); // the state follows the reloaded record, not the click
}

// Busy has to block both ways in: a mouse event sent to the control and a direct call to click().
// A count is kept rather than a flag, so a failure shows how many requests slipped through.
TEST_P(CardSwitch, RefusesInputWhileItsWriteRuns)
{
    const SwitchCase &row = GetParam();
    int asked = 0;
    PluginCards::Switch turn;
    turn.key = u"key"_s;
    turn.busy = true;
    turn.flip = [&asked](bool) { ++asked; };
    QWidget *card = show(row.build, row.json, turn);
    auto *control = card->findChild<OnOffSwitch *>(row.control);
    ASSERT_TRUE(control);
    QTest::mouseClick(control, Qt::LeftButton);
    control->click();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(control->isOn(), row.on);
}

// The rows pair an absent or false `enabled` with off and true with on. In watcher_absent the
// record says live is true and the switch must still be off, because `live` does not stand in for
// `enabled`.
INSTANTIATE_TEST_SUITE_P(Cards, CardSwitch,
    testing::Values(SwitchCase {"reliability_absent", reliabilityCard, R"({"id":"request-reliability"})",
                        u"plugin.request-reliability.switch"_s, false},
        SwitchCase {"reliability_on", reliabilityCard, R"({"id":"request-reliability","enabled":true})",
            u"plugin.request-reliability.switch"_s, true},
        SwitchCase {"watcher_absent", watcherCard, R"({"id":"system-health-watcher","live":true})",
            u"plugin.system-health-watcher.switch"_s, false},
        SwitchCase {"ranker_on", rankerCard, R"({"id":"rux-code-context","enabled":true})",
            u"plugin.rux-code-context.switch"_s, true},
        SwitchCase {"ranker_false", rankerCard, R"({"id":"rux-code-context","enabled":false})",
            u"plugin.rux-code-context.switch"_s, false},
        SwitchCase {"alive_absent", aliveCard, R"({"id":"alive-design-prompt"})",
            u"plugin.alive-design-prompt.switch"_s, false},
        SwitchCase {"alive_on", aliveCard, R"({"id":"alive-design-prompt","enabled":true})",
            u"plugin.alive-design-prompt.switch"_s, true},
        SwitchCase {"seat_absent", seatCard, R"({"id":"health"})", u"plugin.health.switch"_s, false},
        SwitchCase {"seat_on", seatCard, R"({"id":"token-meter","enabled":true})",
            u"plugin.token-meter.switch"_s, true}),
    [](const auto &row) { return std::string(row.param.name); });

// An absent `enabled` is off in every part of the card, the symbol included.
TEST_F(PluginCardsTest, AbsentEnabledDrawsTheSymbolFaint)
{
    // Each pass shows a new card and so destroys the one before; the icon is looked up again every
    // time. The JSON is added to the failure message because the loop has no case names.
    for (const auto &[build, json] : {std::pair {reliabilityCard, R"({"id":"request-reliability"})"},
             std::pair {rankerCard, R"({"id":"rux-code-context"})"},
             std::pair {seatCard, R"({"id":"reliability"})"},
             std::pair {aliveCard, R"({"id":"alive-design-prompt"})"}}) {
        QWidget *card = show(build, json);
        auto *icon = card->findChild<SymbolView *>(u"card.icon"_s);
        ASSERT_TRUE(icon) << json;
        // The painted symbol is compared within a small tolerance, as rendering can shift a
        // channel slightly from the exact tone.
        EXPECT_TRUE(nearColour(ink(icon), Skins::current().faint.resolve(), 3, true)) << json;
    }
}

// ---- the watcher's lines, symbol and counter colour

struct WatcherCase
{
    const char *name;
    const char *json;
    // Name of the symbol, which changes to the warning triangle when there are alerts to show.
    QString icon;
    // A function rather than a value, so the tone is taken from the skin that is current while the
    // test runs, not from the one present when the rows were built.
    std::function<Tone()> iconTone;
    QString state;
    // Text of the alerts line without direction marks. No value means the line must be missing
    // from the card, which is different from being there and empty.
    std::optional<QString> automations;
    // Follows the same rule: no value means no such line.
    std::optional<QString> fixing;
    std::function<Tone()> automationTone; // the "In automations" figure
};

class WatcherCard : public PluginCardsTest, public testing::WithParamInterface<WatcherCase>
{
};

// Two fields of the record work separately. `enabled` decides whether the alert lines and the
// alert colours appear at all, while `live` decides, for a watcher that is on, whether it claims
// to be checking now.
TEST_P(WatcherCard, DrawsAlertsOnlyWhileOn)
{
    const WatcherCase &row = GetParam();
    QWidget *card = show(watcherCard, row.json);
    auto *icon = card->findChild<SymbolView *>(u"card.icon"_s);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->name(), row.icon);
    EXPECT_TRUE(nearColour(ink(icon), row.iconTone().resolve(), 3, true));
    EXPECT_TRUE(shownTexts(card).contains(row.state));

    // Turns a missing line into an empty optional, so presence and wording are checked by one
    // comparison with the row.
    const auto lineText = [card](const QString &id) -> std::optional<QString> {
        auto *line = card->findChild<QWidget *>(id);
        if (!line)
            return std::nullopt;
        return bare(line->findChild<StyledLabel *>()->text().text);
    };
    EXPECT_EQ(lineText(u"plugin.system-health-watcher.automations"_s), row.automations);
    EXPECT_EQ(lineText(u"plugin.system-health-watcher.fixing"_s), row.fixing);
    QLabel *inAutomations = cellValue(card, u"In automations"_s);
    ASSERT_TRUE(inAutomations);
    EXPECT_EQ(textColour(inAutomations), row.automationTone().resolve());
}

// Alerts, a repair and `live` are all present but the plugin is off. The card must ignore them:
// faint symbol, no alert lines, and the counter in the accent colour instead of pink.
const char *offWithAlerts = R"({"id":"system-health-watcher","enabled":false,"live":true,
    "automation":{"alerts":[{"job_id":"a1"},{"job_id":"a2"}],"fixing":[{"job_id":"a3"}]}})";
// The list holds three alerts while the stats claim zero. The expected line says 3 and the counter
// turns pink, so the wording and the colour follow the list and not the stats figure.
const char *onWithAlerts = R"({"id":"system-health-watcher","enabled":true,"live":true,
    "automation":{"alerts":[{"job_id":"a1"},{"job_id":"a2"},{"job_id":"a3"}],"fixing":[{"job_id":"a4"},{"job_id":"a5"}]},
    "stats":{"automation_alerts":0}})";

// With no `automation` object, a watcher that is on reports every automation healthy and leaves
// out the repair line. Without `live` it keeps the healthy line, but its symbol turns faint and
// the state reads as not checking.
INSTANTIATE_TEST_SUITE_P(Records, WatcherCard,
    testing::Values(WatcherCase {"off_with_alerts_and_live", offWithAlerts, u"waveform.path.ecg"_s,
                        [] { return Skins::current().faint; }, u"Not checking right now"_s, std::nullopt,
                        std::nullopt, [] { return Skins::current().accent; }},
        WatcherCase {"on_three_alerts_two_fixing", onWithAlerts, u"exclamationmark.triangle.fill"_s,
            [] { return Ink::pink(); }, u"Checking now, every 5 seconds"_s, u"3 automations need attention"_s,
            u"2 automations are being fixed"_s, [] { return Ink::pink(); }},
        WatcherCase {"on_without_automation", R"({"id":"system-health-watcher","enabled":true,"live":true})",
            u"waveform.path.ecg"_s, [] { return Ink::green(); }, u"Checking now, every 5 seconds"_s,
            u"Every automation is healthy"_s, std::nullopt, [] { return Skins::current().accent; }},
        WatcherCase {"on_not_live",
            R"({"id":"system-health-watcher","enabled":true,"automation":{"alerts":[]}})",
            u"waveform.path.ecg"_s, [] { return Skins::current().faint; }, u"Not checking right now"_s,
            u"Every automation is healthy"_s, std::nullopt, [] { return Skins::current().accent; }}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- counters: absent values are drawn, never hidden

struct CounterCase
{
    const char *name;
    Build build;
    const char *json;
    // Used both to find the counter and to name it, so it must match the English caption letter
    // for letter.
    QString caption;
    // The expected text once direction marks are stripped, including the dash that some counters
    // draw when they have no value.
    QString value;
};

class CardCounter : public PluginCardsTest, public testing::WithParamInterface<CounterCase>
{
};

// A counter that is hidden fails at the assertion, before its text is read, so a missing cell and
// a wrong value give different failures.
TEST_P(CardCounter, ShowsTheValue)
{
    const CounterCase &row = GetParam();
    QLabel *value = cellValue(show(row.build, row.json), row.caption);
    ASSERT_TRUE(value);
    EXPECT_EQ(bare(value->text()), row.value);
}

// Shared by the counter rows and the meter rows below, so both suites describe the same nearly
// empty record.
const char *meterWithoutWeek = R"({"id":"task-token-meter"})";

// Open adds three stats and leaves out the passed ones: 1 + 2 + 4 = 7, with 9 passed ignored. A
// share of exactly 0 writes 0%, while 0.004 and even 0.005 write <1%, so a small share never looks
// like none. At the top, 0.996 rounds up to 100%. Absent plain counts become 0, but an absent
// reply time or money value becomes a dash.
INSTANTIATE_TEST_SUITE_P(Records, CardCounter,
    testing::Values(CounterCase {"requests_without_stats", reliabilityCard, R"({"id":"request-reliability"})",
                        u"Requests"_s, u"0"_s},
        CounterCase {
            "open_without_stats", reliabilityCard, R"({"id":"request-reliability"})", u"Open"_s, u"0"_s},
        CounterCase {"open_of_failing_alone", reliabilityCard,
            R"({"id":"request-reliability","stats":{"failing":2}})", u"Open"_s, u"2"_s},
        CounterCase {"open_sums_three", reliabilityCard,
            R"({"id":"request-reliability","stats":{"qa_pending":1,"failing":2,"prd_pending":4,"passed":9}})",
            u"Open"_s, u"7"_s},
        CounterCase {"usual_reply_absent", watcherCard, R"({"id":"system-health-watcher","enabled":true})",
            u"Usual reply"_s, u"\u2013"_s},
        CounterCase {"acts_after", watcherCard, R"({"id":"system-health-watcher","deadline_s":45})",
            u"Acts after"_s, u"45s"_s},
        CounterCase {"alive_without_stats", aliveCard, R"({"id":"alive-design-prompt"})",
            u"With the prompt"_s, u"0"_s},
        CounterCase {"meter_tasks_without_week", meterCard, meterWithoutWeek, u"Tasks"_s, u"0"_s},
        CounterCase {"meter_value_without_week", meterCard, meterWithoutWeek, u"API value"_s, u"\u2014"_s},
        CounterCase {"meter_median_without_week", meterCard, meterWithoutWeek, u"Median task"_s, u"\u2014"_s},
        CounterCase {"share_without_week", meterCard, meterWithoutWeek, u"Sub-agents"_s, u"0%"_s},
        CounterCase {"share_absent", meterCard, R"({"id":"task-token-meter","week":{"tasks":12}})",
            u"Sub-agents"_s, u"0%"_s},
        CounterCase {"share_zero", meterCard, R"({"id":"task-token-meter","week":{"subagent_share":0}})",
            u"Sub-agents"_s, u"0%"_s},
        CounterCase {"share_tiny", meterCard, R"({"id":"task-token-meter","week":{"subagent_share":0.004}})",
            u"Sub-agents"_s, u"<1%"_s},
        CounterCase {"share_half_percent", meterCard,
            R"({"id":"task-token-meter","week":{"subagent_share":0.005}})", u"Sub-agents"_s, u"<1%"_s},
        CounterCase {"share_nearly_all", meterCard,
            R"({"id":"task-token-meter","week":{"subagent_share":0.996}})", u"Sub-agents"_s, u"100%"_s},
        CounterCase {"share_half", meterCard, R"({"id":"task-token-meter","week":{"subagent_share":0.5}})",
            u"Sub-agents"_s, u"50%"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// A figure is built here without a card or parent, so the unique pointers own the widgets. The
// sixteen-digit count must come out in full, with no grouping marks or exponent, and an absent
// value still takes the tone it was given.
TEST(PluginCardCells, FigureWritesAnAbsentValueAsZero)
{
    const std::unique_ptr<QWidget> absent(PluginCards::figure(std::nullopt, u"Runs"_s, Ink::green()));
    const std::unique_ptr<QWidget> large(PluginCards::figure(9007199254740991LL, u"Runs"_s, Ink::green()));
    EXPECT_EQ(cellValue(absent.get(), u"Runs"_s)->text(), u"0"_s);
    EXPECT_EQ(cellValue(large.get(), u"Runs"_s)->text(), u"9007199254740991"_s);
    EXPECT_EQ(textColour(cellValue(absent.get(), u"Runs"_s)), Ink::green().resolve());
}

// ---- the meter's lines and bar

struct MeterCase
{
    const char *name;
    const char *json;
    // No value means the card must have no such line at all.
    std::optional<QString> max;
    QString rux;
    // How many agents reach the bar. Zero still expects the bar itself to exist.
    qsizetype agents;
};

class MeterCard : public PluginCardsTest, public testing::WithParamInterface<MeterCase>
{
};

// The three parts react differently to missing data: the max line disappears, while the rux line
// and the bar stay, the line with zero calls and a dash, the bar with no agents.
TEST_P(MeterCard, LeavesOutTheMaxLineButNeverTheRuxLine)
{
    const MeterCase &row = GetParam();
    QWidget *card = show(meterCard, row.json);
    auto *max = card->findChild<StyledLabel *>(u"plugin.task-token-meter.max"_s);
    // A missing label becomes an empty optional, so the row can demand its absence as well as its
    // wording.
    EXPECT_EQ(max ? std::optional<QString>(bare(max->text().text)) : std::nullopt, row.max);
    auto *rux = card->findChild<StyledLabel *>(u"plugin.task-token-meter.rux"_s);
    ASSERT_TRUE(rux);
    EXPECT_EQ(bare(rux->text().text), row.rux);
    auto *bar = card->findChild<MeterShareBar *>(u"plugin.task-token-meter.bar"_s);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->agents().size(), row.agents);
}

// A max_usd of 120 alone is enough to bring up the line, with a dash for the missing median. Whole
// dollars are written as $120 and 3.5 as $3.50; the call count 1234 has no grouping mark.
INSTANTIATE_TEST_SUITE_P(Records, MeterCard,
    testing::Values(
        MeterCase {"without_week_or_rux", meterWithoutWeek, std::nullopt, u"Rux this week: 0 calls, —"_s, 0},
        MeterCase {"max_without_median", R"({"id":"task-token-meter","week":{"max_usd":120}})",
            u"Real cost on the Max account: $120 · median task —"_s, u"Rux this week: 0 calls, —"_s, 0},
        MeterCase {"full", R"({"id":"task-token-meter","rux":{"calls":1234,"cost_usd":3.5},
            "week":{"max_usd":120,"median_task_max_usd":3.5,"agents":[{"agent":"lead","share":0.6},
            {"agent":"builder","share":0.4}]}})",
            u"Real cost on the Max account: $120 · median task $3.50"_s,
            u"Rux this week: 1234 calls, $3.50"_s, 2}),
    [](const auto &row) { return std::string(row.param.name); });

struct BarCase
{
    const char *name;
    // A JSON array as the service would send it, so the decoding of absent and negative shares is
    // tested together with the geometry.
    const char *agents;
    QList<QRectF> parts; // in a 200 × 8 track, grown
};

class ShareBar : public testing::TestWithParam<BarCase>
{
};

// Shares the service sends badly never paint past the bar; each agent keeps its sliver.
TEST_P(ShareBar, KeepsEveryPartInsideTheBar)
{
    const QJsonArray list = QJsonDocument::fromJson(QByteArray(GetParam().agents)).array();
    QList<MeterSummary::Agent> agents;
    for (const QJsonValue &agent : list)
        agents.append(MeterSummary::Agent::decode(Json(agent)));
    const QRectF track(0, 0, 200, 8);
    const QList<QRectF> parts = MeterShareBar::segments(agents, track, 1);
    // The count is asserted first because the loop indexes both lists by the same number.
    ASSERT_EQ(parts.size(), GetParam().parts.size());
    for (qsizetype k = 0; k < parts.size(); ++k) {
        // Rectangles are compared by position as well as size, so a wrong gap shows up in every
        // part after it.
        EXPECT_EQ(parts[k], GetParam().parts[k]) << k;
        // Qt never counts a rectangle of zero width as contained, so a part squeezed to nothing is
        // let through separately.
        EXPECT_TRUE(track.contains(parts[k]) || parts[k].width() == 0) << k;
    }
}

// On a track 200 wide, 0.6 gives 120; a gap of 2 puts the next part at 122, where 0.25 gives 50.
// Absent or negative shares get the smallest width, 3, so the second part starts at 3 + 2 = 5.
// With 0.7 and 0.5 the second part would be 100 wide from 142 and end at 242, so it is cut to 58
// and ends at 200.
INSTANTIATE_TEST_SUITE_P(Agents, ShareBar,
    testing::Values(BarCase {"empty", "[]", {}},
        BarCase {"shares", R"([{"agent":"lead","share":0.6},{"agent":"qa","share":0.25}])",
            {QRectF(0, 0, 120, 8), QRectF(122, 0, 50, 8)}},
        BarCase {"absent_and_negative", R"([{"agent":"lead"},{"agent":"qa","share":-0.2}])",
            {QRectF(0, 0, 3, 8), QRectF(5, 0, 3, 8)}},
        BarCase {"past_the_whole", R"([{"agent":"lead","share":0.7},{"agent":"qa","share":0.5}])",
            {QRectF(0, 0, 140, 8), QRectF(142, 0, 58, 8)}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the alive prompt

TEST_F(PluginCardsTest, EmptyPromptKeepsItsQuotesAndNullHasNoBlock)
{
    // An empty prompt is a real value and draws a pair of quotes around nothing; null and an
    // absent key both mean there is no prompt block.
    QWidget *empty = show(aliveCard, R"({"id":"alive-design-prompt","enabled":true,"prompt":""})");
    auto *block = empty->findChild<QWidget *>(u"plugin.alive-design-prompt.text"_s);
    ASSERT_TRUE(block);
    EXPECT_TRUE(shownTexts(block).contains(u"\u201C\u201D"_s));
    for (const char *json :
        {R"({"id":"alive-design-prompt","prompt":null})", R"({"id":"alive-design-prompt"})"}) {
        // This destroys the card with the empty prompt, which is why its block is checked before
        // the loop.
        QWidget *none = show(aliveCard, json);
        EXPECT_FALSE(none->findChild<QWidget *>(u"plugin.alive-design-prompt.text"_s)) << json;
    }
}

// A huge prompt shows its beginning and says it goes on; a character is never cut in half.
TEST_F(PluginCardsTest, AHugePromptShowsItsBeginningWhole)
{
    // One character to a reader but two UTF-16 units in a QString, which is what makes a cut in
    // its middle possible.
    const QString emoji = u"\U0001F600"_s;
    // The emoji takes the 2000th and 2001st units. A cut after 2000 units would keep only its
    // first half, so the card must stop at 1999.
    const QString prompt = QString(1999, u'a') + emoji + QString(100000, u'b');
    // Serialised by Qt rather than written by hand, and kept in a variable because the card is
    // built from a pointer into these bytes.
    const QByteArray json = QJsonDocument(
        QJsonObject {{u"id"_s, u"alive-design-prompt"_s}, {u"enabled"_s, true},
            {u"prompt"_s,
                prompt}}).toJson(QJsonDocument::Compact);
    QWidget *card = show(aliveCard, json.constData());
    auto *block = card->findChild<QWidget *>(u"plugin.alive-design-prompt.text"_s);
    ASSERT_TRUE(block);
    auto *text = block->findChild<QLabel *>();
    ASSERT_TRUE(text);
    // The ellipsis stands inside the closing quote and directly after the last whole character.
    EXPECT_EQ(text->text(), u"\u201C"_s + QString(1999, u'a') + u"\u2026\u201D"_s);
    // 1998 letters and the two units of the emoji make exactly 2000, which still fits: the emoji
    // stays and no ellipsis is added.
    const QString whole = QString(1998, u'a') + emoji;
    // The temporary bytes live until the end of this whole statement, so the pointer passed to
    // show stays valid during the call.
    QWidget *fits = show(aliveCard,
        QJsonDocument(QJsonObject {{u"id"_s, u"alive-design-prompt"_s}, {u"prompt"_s, whole}})
            .toJson(QJsonDocument::Compact)
            .constData());
    EXPECT_EQ(fits->findChild<QWidget *>(u"plugin.alive-design-prompt.text"_s)->findChild<QLabel *>()->text(),
        u"\u201C"_s + whole + u"\u201D"_s);
}

// In Hebrew the card reads right to left, the English prompt left to right from the right edge.
TEST_F(PluginCardsTest, PromptRunsLeftToRightInHebrew)
{
    // The language and the direction are separate settings and both are changed before the card is
    // built. TearDown returns them to English and left to right.
    L::setCurrent(L::Language::He);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    QWidget *card = show(aliveCard, R"({"id":"alive-design-prompt","enabled":true,"prompt":"Be alive."})");
    auto *block = card->findChild<QWidget *>(u"plugin.alive-design-prompt.text"_s);
    ASSERT_TRUE(block);
    auto *text = block->findChild<QLabel *>();
    ASSERT_TRUE(text);
    // The label keeps its own direction although the card around it is mirrored; inheriting it
    // would move the punctuation of an English prompt to the wrong end.
    EXPECT_EQ(text->layoutDirection(), Qt::LeftToRight);
    EXPECT_GT(text->geometry().left(), block->width() / 2); // a short prompt sits at the right
    EXPECT_EQ(card->layoutDirection(), Qt::RightToLeft);
}

// ---- seats

struct SeatCase
{
    const char *name;
    const char *json;
    QStringList rows; // what stands between the header and the switch, in order
};

class SeatCard : public PluginCardsTest, public testing::WithParamInterface<SeatCase>
{
};

// Rows are collected by kind: recent runs in the order the card holds them, then the day's usage
// before the week's, then the message for no failed runs. Expected lists have to be written in
// that same order.
TEST_P(SeatCard, ShowsItsOwnPartsInOrder)
{
    QWidget *card = show(seatCard, GetParam().json);
    QStringList rows;
    // The texts of one run are joined with a bar, so an empty part stays visible as a separator
    // with nothing after it.
    for (QWidget *row : card->findChildren<QWidget *>(u"seat.recent"_s))
        rows.append(bare(shownTexts(row).join(u" | "_s)));
    // A usage line that is missing adds nothing, so a card without usage ends with an empty list
    // instead of failing here.
    for (const QString &id : {u"plugin.token-meter.day"_s, u"plugin.token-meter.week"_s})
        if (auto *row = card->findChild<QWidget *>(id))
            rows.append(bare(row->findChild<QLabel *>(u"seat.usage"_s)->text()));
    if (shownTexts(card).contains(u"No failed runs"_s))
        rows.append(u"No failed runs"_s);
    EXPECT_EQ(rows, GetParam().rows);
}

// Runs keep the order they were sent in, b before a, and one without an event shows a dash. A
// timestamp of 0 leaves its text empty. An empty usage object still draws both lines with zeros,
// while no usage object draws neither. The plain seat has recent runs and usage in its record but
// shows none of them, so these parts depend on the plugin's id.
INSTANTIATE_TEST_SUITE_P(Records, SeatCard,
    testing::Values(SeatCase {"health_null", R"({"id":"health","recent":null})", {u"No failed runs"_s}},
        SeatCase {"health_empty", R"({"id":"health","recent":[]})", {u"No failed runs"_s}},
        SeatCase {"health_three",
            R"({"id":"health","recent":[{"ts":0,"event":"b"},{"ts":0},{"ts":0,"event":"a"}]})",
            {u"b | "_s, u"\u2013 | "_s, u"a | "_s}},
        SeatCase {"meter_without_usage", R"({"id":"token-meter"})", {}},
        SeatCase {"meter_empty_usage", R"({"id":"token-meter","usage":{}})",
            {u"0 tokens · 0 runs"_s, u"0 tokens · 0 runs"_s}},
        SeatCase {"meter_usage",
            R"({"id":"token-meter","usage":{"day":{"tokens":12000,"runs":3},"week":{"runs":9}}})",
            {u"12K tokens · 3 runs"_s, u"0 tokens · 9 runs"_s}},
        SeatCase {"plain_seat", R"({"id":"restart-after-fix","recent":[{"ts":1}],"usage":{}})", {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- headers that open pages

struct LinkCase
{
    const char *name;
    Build build;
    const char *json;
    // Object name of the part of the card that gets the click.
    QString header;
    // Object name to look for after the click; no value means the click must open nothing.
    std::optional<QString> page;
};

class CardLink : public PluginCardsTest, public testing::WithParamInterface<LinkCase>
{
};

TEST_P(CardLink, OpensItsPageOrNothing)
{
    const LinkCase &row = GetParam();
    // The window is put together here instead of by show, because the card has to be the root of a
    // page stack for its header to have somewhere to open a page.
    shown = std::make_unique<QWidget>();
    QWidget *card = row.build(record(row.json), {});
    auto *stack = new PageStack(card, u"Plugins"_s, u"plugins"_s, shown.get());
    // No layout joins the window and the stack, so each is given the same size by hand before the
    // window is shown.
    shown->resize(480, 600);
    stack->resize(480, 600);
    shown->show();
    auto *header = card->findChild<QWidget *>(row.header);
    ASSERT_TRUE(header);
    // The click goes to a fixed point near the header's leading edge, not its middle.
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(60, 10));
    if (!row.page) {
        // Depth counts the pages opened above the root, so 0 means the card itself is still in
        // front.
        EXPECT_EQ(stack->depth(), 0);
        return;
    }
    // Asserted before the current page is examined, since otherwise the name would be searched for
    // in the root.
    ASSERT_EQ(stack->depth(), 1);
    // The name may belong to the opened page itself or to a widget inside it; findChild does not
    // look at the widget it is called on, so both are tried.
    EXPECT_TRUE(
        stack->current()->findChild<QWidget *>(*row.page) || stack->current()->objectName() == *row.page);
}

// The ranker and alive rows have a header to click but no page, which checks that a click there
// leaves the stack alone.
INSTANTIATE_TEST_SUITE_P(Cards, CardLink,
    // The reliability card opens its page itself, no longer a placeholder.
    testing::Values(LinkCase {"reliability", reliabilityCard, R"({"id":"request-reliability"})",
                        u"plugin.request-reliability"_s, u"page.reliability"_s},
        // The watcher's card opens its page itself, no longer a placeholder.
        LinkCase {"watcher", watcherCard, R"({"id":"system-health-watcher"})",
            u"plugin.system-health-watcher"_s, u"watcher.page"_s},
        // The meter's card opens its page, no longer a placeholder.
        LinkCase {"meter", meterCard, R"({"id":"task-token-meter"})", u"plugin.task-token-meter"_s,
            u"page.task-token-meter"_s},
        LinkCase {
            "ranker", rankerCard, R"({"id":"rux-code-context"})", u"plugin.rux-code-context"_s, std::nullopt},
        LinkCase {"alive", aliveCard, R"({"id":"alive-design-prompt"})", u"plugin.alive-design-prompt"_s,
            std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the switch itself

TEST(OnOffSwitchTest, ClickAndSpaceAskWithoutFlipping)
{
    OnOffSwitch control(u"x.switch"_s);
    QList<bool> asked;
    QObject::connect(&control, &OnOffSwitch::turned, [&asked](bool wanted) { asked.append(wanted); });
    control.show();
    QTest::mouseClick(&control, Qt::LeftButton);
    EXPECT_FALSE(control.isOn());
    // Setting the state from code must stay silent: the list checked below holds just the two
    // requests from the click and the space key.
    control.setOn(true);
    control.setFocus();
    QTest::keyClick(&control, Qt::Key_Space);
    EXPECT_TRUE(control.isOn());
    // The click came while the switch was off and asked for true; the space key came while it was
    // on and asked for false.
    EXPECT_EQ(asked, (QList<bool> {true, false}));
    const QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(&control);
    ASSERT_TRUE(spoken);
    EXPECT_TRUE(spoken->state().checked); // a screen reader hears "on"
    // With no other name given, the switch is announced by the id it was built with.
    EXPECT_EQ(spoken->text(QAccessible::Name), u"x.switch"_s);
}

// Busy holds back the user's input but not setOn, so a reloaded record can still be drawn.
TEST(OnOffSwitchTest, BusyRefusesInputUntilReleased)
{
    OnOffSwitch control(u"x.switch"_s);
    int asked = 0;
    QObject::connect(&control, &OnOffSwitch::turned, [&asked](bool) { ++asked; });
    control.show();
    control.setBusy(true);
    QTest::mouseClick(&control, Qt::LeftButton);
    QTest::keyClick(&control, Qt::Key_Space);
    EXPECT_EQ(asked, 0);
    control.setOn(true); // the reload may land while the write is still marked busy
    EXPECT_TRUE(control.isOn());
    control.setBusy(false);
    QTest::mouseClick(&control, Qt::LeftButton);
    // Exactly one request, from the click after release: the blocked click and key press were
    // dropped, not saved up and sent later, and setOn added none.
    EXPECT_EQ(asked, 1);
}

// ---- how they look

class PluginCardShots : public testing::TestWithParam<ShotCase>
{
protected:
    void TearDown() override
    {
        // Stored choices are removed before the live state is reset, so neither the settings nor
        // the running application carries one look into the next test.
        Defaults::remove(u"qv.appearance"_s);
        Defaults::remove(u"qv.lang"_s);
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Appearance::resetForTesting();
        QApplication::setPalette(QPalette());
    }
};

TEST_P(PluginCardShots, EveryCard)
{
    // An unset variable and an empty one both skip. The skip returns before any card is built, so
    // no widget without an owner is left behind.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"plugin-cards"_s);
    // Used for one card only, to picture a switch whose write is still running. It has no flip
    // handler because nothing is clicked here.
    PluginCards::Switch busy;
    busy.busy = true;
    // The cards are all built up front and have no parent yet. Each is taken over by a window in
    // the loop below, so every entry must be used exactly once.
    const std::pair<const char *, QWidget *> cards[] = {
        {"reliability",
            PluginCards::reliability(
                record(
                    R"({"id":"request-reliability","enabled":true,"stats":{"runs":128,"passed":117,"failing":2,"qa_pending":1}})"),
                {})},
        {"watcher", PluginCards::watcher(record(onWithAlerts), {})},
        {"watcher-off", PluginCards::watcher(record(offWithAlerts), busy)},
        {"ranker",
            PluginCards::ranker(
                record(R"({"id":"rux-code-context","stats":{"runs":40,"fixes_24h":6}})"), {})},
        {"alive",
            PluginCards::alive(record(R"({"id":"alive-design-prompt","enabled":true,
                "prompt":"Make it feel alive: motion with purpose, depth, a little surprise in every state change.",
                "stats":{"runs":31,"answered":29,"fixes_24h":4}})"),
                {})},
        {"alive-short",
            PluginCards::alive(record(R"({"id":"alive-design-prompt","prompt":"Be alive."})"), {})},
        {"meter", PluginCards::meter(record(R"({"id":"task-token-meter","rux":{"calls":1234,"cost_usd":3.5},
                "week":{"tasks":42,"cost_usd":812.4,"median_task_usd":9.75,"subagent_share":0.38,"max_usd":120,
                "median_task_max_usd":1.4,"agents":[{"agent":"lead","share":0.62},{"agent":"builder","share":0.25},
                {"agent":"qa","share":0.13}]}})"))},
        {"seat-health",
            PluginCards::seat(
                record(
                    R"({"id":"health","enabled":true,"recent":[{"ts":1772719620,"event":"run failed: timeout"},
                {"ts":1772633220}]})"),
                {})},
        {"seat-meter",
            PluginCards::seat(
                record(R"({"id":"token-meter","usage":{"day":{"tokens":12000,"runs":3},"week":{}}})"), {})},
    };
    for (const auto &[name, card] : cards) {
        // The window is local to one pass and deletes its card when the pass ends, after the
        // picture has been saved.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(card);
        window.resize(480, window.sizeHint().height());
        window.show();
        // The first height is a guess made before the window is shown. Wrapped text needs a height
        // that depends on the width, so it is measured again for 480; Qt answers -1 when the
        // layout has no such dependency, and the size hint is used then.
        window.resize(
            480, window.heightForWidth(480) > 0 ? window.heightForWidth(480) : window.sizeHint().height());
        shots.save(window, QString::fromLatin1(name));
    }
}

// The looks multiply with the cards: every look saves a picture of each card in the array.
INSTANTIATE_TEST_SUITE_P(Looks, PluginCardShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace plugin_cards_test
