/*
 * Checks the health panel, the screen around it and the places where they appear: the connections
 * card and a project page. A panel is given an optional seed summary and a flag for its
 * explanation; it shows the link service's summary when there is one and the seed otherwise.
 * Static helpers for the block choice, status line, figures, separators and bars are tested with
 * tables, while widget tests find children by object name. The link service is shared by the whole
 * process, so the fixture unlinks and empties its summary before and after each test. Delayed
 * replies hold a request open long enough to see what the panel shows meanwhile.
 */
#include <QAbstractButton>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/centred_column.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/title_bar.h"
#include "app/health_sync.h"
#include "health/health.h"
#include "health/health_panel.h"
#include "health/health_screen.h"
#include "platform/health_store_fake.h"
#include "standin/health/health_routes.h"
#include "support/in_zone.h"
#include "work/project_app/project_app_page.h"
#include "connect/apps/apps_view.h"
#include "kit/page_stack.h"
#include "support/quiet_after.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/shown_texts.h"
#include "support/shots.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace health_panel_test {

const QString pagePath = u"webapi/health"_s;
const QString syncPath = u"webapi/health/sync"_s;
const QString disconnectPath = u"webapi/health/disconnect"_s;
// Mon 15 Dec 2025, 17:05 UTC.
constexpr double monday = 1765818300;

// Takes the summary object itself, without the outer "health" key that the page reply has; hold()
// adds that key.
HealthView viewOf(const QByteArray &json)
{
    return HealthView::decode(Json(QJsonDocument::fromJson(json).object()));
}

// The fixed figures return in the expected texts: 310 kcal, 5200 m as "5.2 km", and 151 bpm with a
// maximum of 178.
HealthView::Workout workoutOf(const QString &uuid, const QString &activity = u"running"_s)
{
    HealthView::Workout w;
    w.uuid = uuid;
    w.activity = activity;
    w.start_at = monday;
    w.minutes = 32;
    w.kcal = 310;
    w.distance_m = 5200;
    w.avg_hr = 151;
    w.max_hr = 178;
    w.source = u"Watch"_s;
    return w;
}

// A full summary: both windows, three activities, three workouts.
HealthView fullView()
{
    HealthView view;
    view.connected = true;
    view.last_sync_at = monday;
    view.total_workouts = 42;
    view.streak = 3;
    // Filled by position. After the number of days come workouts, minutes, kcal, kilometres and
    // average heart rate; the last two are steps and active kcal. A change in the order of the
    // fields would move the numbers without a compile error.
    view.week = HealthView::Window {7, 4, 180, 1450, 21.4, 148, 4, 52340, 2310};
    view.month = HealthView::Window {30, 15, 690, 5600, 80.2, 146, 14, 231000, 9800};
    view.by_activity = {{u"running"_s, 8, 320, 2900}, {u"cycling"_s, 4, 250, 1900}, {u"yoga"_s, 3, 120, 300}};
    view.workouts = {workoutOf(u"a"_s), workoutOf(u"b"_s, u"cycling"_s), workoutOf(u"c"_s, u"yoga"_s)};
    // The third workout has neither distance nor source, so a row with parts missing is drawn as
    // well.
    view.workouts[2].distance_m = 0;
    view.workouts[2].source.clear();
    return view;
}

// Asks whether the widget would be visible if the panel were, so it also works for a panel that
// was never shown. A missing widget counts as not shown, so a misspelt name passes where false is
// expected.
bool shows(const QWidget &panel, const QString &name)
{
    const auto *widget = panel.findChild<QWidget *>(name);
    return widget && widget->isVisibleTo(&panel);
}

// A missing label and an empty one both give an empty text.
QString textOf(const QWidget &panel, const QString &name)
{
    const auto *label = panel.findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

// Object names of the blocks, in order.
QStringList blocksOf(const QWidget &panel)
{
    // Each entry is "objectName:accessibleName", taken in layout order, so a test checks presence,
    // title and order at once. A missing or hidden container gives an empty list, and layout items
    // without a widget, such as spacers, are skipped.
    QStringList out;
    const auto *blocks = panel.findChild<QWidget *>(u"health.blocks"_s);
    if (!blocks || !blocks->isVisibleTo(&panel))
        return out;
    QLayout *layout = blocks->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget *widget = layout->itemAt(i)->widget())
            out.append(widget->objectName() + u':' + widget->accessibleName());
    return out;
}

// Signed in as the demo owner with the fake store in place of the device's; the link starts
// unlinked and without a summary.
class HealthPanelTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        // In place before signing in and before forget() uses the shared service, so the device's
        // store is not touched.
        health::setStoreForTesting(&store);
        health::install();
        signIn();
        forget();
        Defaults::removeStartingWith(u"qv.health."_s);
        // Comes last, so that the disconnect made by forget() is not in a test's request counts.
        standin().clearSeen();
    }
    void TearDown() override
    {
        // Scripts left by a test must go first, or the disconnect in forget() could be given one
        // of them instead of its own answer.
        standin().clearScripts();
        forget();
        Defaults::removeStartingWith(u"qv.health."_s);
        // The fake store is a fixture member, so the global pointer is withdrawn before the store
        // is destroyed. It comes after forget(), which still needs the fake.
        health::setStoreForTesting(nullptr);
        L::setCurrent(L::Language::En);
        // The direction belongs to the whole application, and the project page tests change it.
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        StandinTest::TearDown();
    }
    HealthSync &sync() { return HealthSync::shared(); }
    // Unlinked, and no summary held: a disconnect answered without one.
    void forget()
    {
        // A disconnect answered without "health" is what empties the held summary; a page reply
        // without it would leave the old one in place.
        standin().answer(disconnectPath, 200, "{}", "application/json", 1);
        run(sync().disconnect(false));
        standin().clearScripts();
        ASSERT_FALSE(sync().linked());
        ASSERT_FALSE(sync().view().has_value());
    }
    // Linked with the service answering the page without a summary.
    void linkWithoutSummary()
    {
        // Given without a count, unlike the one-time answers, so it holds for every page read made
        // while connecting, until clearScripts().
        standin().answer(pagePath, 200, "{}");
        run(sync().connect());
        standin().clearScripts();
        ASSERT_TRUE(sync().linked());
        ASSERT_FALSE(sync().view().has_value());
    }
    void link()
    {
        run(sync().connect());
        ASSERT_TRUE(sync().linked());
    }
    // The service's summary becomes this.
    void hold(const QByteArray &health)
    {
        // Used up by the refresh on the next line, so later reads get the test service's regular
        // summary again.
        standin().answer(pagePath, 200, "{\"health\":" + health + "}", "application/json", 1);
        run(sync().refresh());
        ASSERT_TRUE(sync().view().has_value());
    }
    int disconnects() { return standin().count(disconnectPath); }

    health::FakeStore store;
};

// ---- the body rule

struct BodyCase
{
    // One combination of link and seed, with the body, blocks and status line it should give.
    const char *name;
    bool linked;
    std::optional<QByteArray> seed;
    HealthPanel::Body body;
    QStringList blocks; // "id:title" of each block
    QString status;
};
class HealthPanelBody : public HealthPanelTest, public testing::WithParamInterface<BodyCase>
{
};

// The rule is checked twice: as the static function and as the widgets a panel really shows. The
// service holds no summary in these rows, so the seed is what the panel displays.
TEST_P(HealthPanelBody, ChoosesTheBlocksFromTheShownSummary)
{
    const BodyCase &row = GetParam();
    if (row.linked)
        linkWithoutSummary();
    std::optional<HealthView> seed;
    if (row.seed)
        seed = viewOf(*row.seed);
    EXPECT_EQ(HealthPanel::body(seed, row.linked), row.body);
    HealthPanel panel(seed, false);
    EXPECT_TRUE(shows(panel, u"health.link"_s));
    EXPECT_EQ(blocksOf(panel), row.blocks);
    EXPECT_EQ(shows(panel, u"health.empty"_s), row.body == HealthPanel::Body::Empty);
    EXPECT_EQ(textOf(panel, u"health.status"_s), row.status);
}

// Workouts in total or steps in the week are enough for blocks. Otherwise a linked account gets
// the empty note and an unlinked one gets nothing. Steps in the month alone do not count:
// "noWorkoutsNoWeekLinked" has 900 of them and is still empty. Windows missing from the summary
// are left out of the list.
INSTANTIATE_TEST_SUITE_P(Rows, HealthPanelBody,
    testing::Values(
        BodyCase {"linkedWithoutSummary", true, std::nullopt, HealthPanel::Body::Empty, {}, u"Connected"_s},
        BodyCase {"notLinkedWithoutSummary", false, std::nullopt, HealthPanel::Body::Nothing, {},
            u"Not connected"_s},
        BodyCase {"notLinkedWithSummary", false,
            R"({"total_workouts":5,"week":{"workouts":2},"month":{},"by_activity":[{"activity":"running","minutes":40}],
                "workouts":[{"uuid":"a","activity":"running"}]})",
            HealthPanel::Body::Blocks,
            {u"health.window:Last 7 days"_s, u"health.window:Last 30 days"_s,
                u"health.split:By activity, 30 days"_s, u"health.workouts:Recent workouts"_s},
            u"Not connected"_s},
        BodyCase {"noWorkoutsButWeekSteps", true, R"({"total_workouts":0,"week":{"steps":4200}})",
            HealthPanel::Body::Blocks, {u"health.window:Last 7 days"_s}, u"Connected"_s},
        BodyCase {"noWorkoutsNoWeekLinked", true, R"({"total_workouts":0,"month":{"steps":900}})",
            HealthPanel::Body::Empty, {}, u"Connected"_s},
        BodyCase {"noWorkoutsNoStepsLinked", true, R"({"total_workouts":0,"week":{"steps":0}})",
            HealthPanel::Body::Empty, {}, u"Connected"_s},
        BodyCase {"noWorkoutsNoStepsNotLinked", false, R"({"total_workouts":0,"week":{"steps":0}})",
            HealthPanel::Body::Nothing, {}, u"Not connected"_s},
        BodyCase {"workoutsWithoutWeekStartAtTheMonth", true,
            R"({"total_workouts":3,"month":{"workouts":3}})", HealthPanel::Body::Blocks,
            {u"health.window:Last 30 days"_s}, u"Connected · 3 workouts"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The open panel follows the service. The seed shows the week, the held summary replaces it with
// the month, and once the service holds none the seed comes back. That works because the panel
// keeps the seed instead of overwriting it.
TEST_F(HealthPanelTest, TheServiceSummaryWinsOverTheSeedAndADisconnectWithoutOneFallsBack)
{
    HealthView seed = viewOf(R"({"total_workouts":2,"week":{"workouts":2}})");
    HealthPanel panel(seed, false);
    EXPECT_EQ(blocksOf(panel), QStringList {u"health.window:Last 7 days"_s});
    hold(R"({"total_workouts":9,"month":{"workouts":9},"last_sync_at":1765818300})");
    EXPECT_EQ(blocksOf(panel), QStringList {u"health.window:Last 30 days"_s});
    EXPECT_EQ(panel.shown(), sync().view());

    standin().answer(disconnectPath, 200, "{}", "application/json", 1);
    run(sync().disconnect(false));
    EXPECT_EQ(panel.shown(), std::optional<HealthView>(seed));
    EXPECT_EQ(blocksOf(panel), QStringList {u"health.window:Last 7 days"_s});
}

// ---- the status line

struct StatusCase
{
    // One status line in a given language, from the link state and an optional summary.
    const char *name;
    L::Language language;
    bool linked;
    std::optional<QByteArray> shown;
    QString status;
};
class HealthPanelStatus : public testing::TestWithParam<StatusCase>
{
protected:
    // These tests do not use the fixture above, so they put the language back themselves.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(HealthPanelStatus, ReadsTheLinkAndTheShownSummary)
{
    const StatusCase &row = GetParam();
    // The time of the last sync is written in local time, so the zone must be fixed for "17:05" to
    // hold everywhere.
    const InZone zone("UTC");
    L::setCurrent(row.language);
    std::optional<HealthView> shown;
    if (row.shown)
        shown = viewOf(*row.shown);
    EXPECT_EQ(HealthPanel::status(shown, row.linked), row.status);
}

// Without a link the summary is ignored altogether. With one, the sync time and the count are
// added when present, and a count of 0 is left out. 12.9 is cut to 12, 1 takes the singular, and
// 1e300, too large for a whole number, becomes a dash while the rest of the line stays.
INSTANTIATE_TEST_SUITE_P(Rows, HealthPanelStatus,
    testing::Values(
        StatusCase {"neverSynced", L::Language::En, true, R"({"total_workouts":0})", u"Connected"_s},
        StatusCase {"noSummary", L::Language::En, true, std::nullopt, u"Connected"_s},
        StatusCase {
            "countIsCut", L::Language::En, true, R"({"total_workouts":12.9})", u"Connected · 12 workouts"_s},
        StatusCase {"oneWorkoutSingular", L::Language::En, true, R"({"total_workouts":1})",
            u"Connected · 1 workout"_s},
        StatusCase {"everything", L::Language::En, true, R"({"total_workouts":5,"last_sync_at":1765818300})",
            u"Connected · synced Mon 15 Dec · 17:05 · 5 workouts"_s},
        StatusCase {"russianCount", L::Language::Ru, true, R"({"total_workouts":12})",
            u"Подключено · Тренировок: 12"_s},
        StatusCase {
            "hebrewCount", L::Language::He, true, R"({"total_workouts":12})", u"מחובר · 12 אימונים"_s},
        StatusCase {"notLinkedWithSummary", L::Language::En, false,
            R"({"total_workouts":5,"last_sync_at":1765818300})", u"Not connected"_s},
        StatusCase {"hugeCountStillReads", L::Language::En, true, R"({"total_workouts":1e300})",
            u"Connected · \u2014 workouts"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(HealthPanelTest, WithoutHealthDataHereTheCardNamesThePhoneAndStillShowsTheSummary)
{
    // Set before the panel is made, which then starts in the form without buttons. The summary
    // does not depend on the store, so its four blocks remain: two windows, the split and the
    // workouts.
    store.isAvailable = false;
    HealthPanel panel(fullView(), true);
    EXPECT_EQ(panel.actions(), HealthPanel::Actions::Unavailable);
    EXPECT_TRUE(shows(panel, u"health.unavailable"_s));
    EXPECT_EQ(textOf(panel, u"health.unavailable"_s),
        u"Apple Health is on iPhone only. Open Palivondra on your iPhone to connect."_s);
    for (const QString &button : {u"health.connect"_s, u"health.sync"_s, u"health.disconnect"_s})
        EXPECT_FALSE(shows(panel, button)) << button.toStdString();
    EXPECT_FALSE(shows(panel, u"health.explain"_s));
    EXPECT_EQ(textOf(panel, u"health.status"_s), u"Not connected"_s);
    EXPECT_EQ(blocksOf(panel).size(), 4);
}

// ---- formatters

struct TextCase
{
    // A formatter call with the text it should give in one language.
    const char *name;
    L::Language language;
    // A function and not a finished text: the table is built before the tests run, when neither
    // the row's language nor the UTC zone is set. The call has to wait for the test body.
    std::function<QString()> make;
    QString text;
};
class HealthPanelTexts : public testing::TestWithParam<TextCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(HealthPanelTexts, WriteTheFigures)
{
    const TextCase &row = GetParam();
    const InZone zone("UTC");
    L::setCurrent(row.language);
    EXPECT_EQ(row.make(), row.text);
}

// Sets the one field named by the member pointer and leaves the others at their defaults, so a
// tile's text can be traced to a single figure.
HealthView::Window windowWith(double HealthView::Window::*field, double value)
{
    HealthView::Window window;
    window.*field = value;
    return window;
}

// Finds a tile by its label, which must be written in the language then current. "(none)" marks a
// tile that is absent, as opposed to one with an empty value.
QString tileValue(const HealthView::Window &window, const QString &label)
{
    for (const HealthPanel::Tile &tile : HealthPanel::tiles(window, std::nullopt))
        if (tile.label == label)
            return tile.value;
    return u"(none)"_s;
}

HealthView::Workout bare()
{
    return HealthView::Workout();
}

// Figures are mostly cut, not rounded: 99.9 kcal is "99", and 29.5 minutes in the split is "29
// min". A workout row's duration is rounded instead, so the same 29.5 gives "30 min" there. From
// 10000 on, short numbers change to thousands with one decimal: 9999.9 is "9999", 10000 is
// "10.0k". A maximum heart rate without an average is not shown, and values that fit no whole
// number become a dash.
INSTANTIATE_TEST_SUITE_P(Rows, HealthPanelTexts,
    testing::Values(
        TextCase {"kcalTileCut", L::Language::En,
            [] { return tileValue(windowWith(&HealthView::Window::kcal, 99.9), u"kcal"_s); }, u"99"_s},
        TextCase {"kcalSplitCut", L::Language::En,
            [] {
                return HealthPanel::activitySummary({u"running"_s, 4, 180, 99.9});
            },
            u"4 · 180 min · 99 kcal"_s},
        TextCase {"kcalDetailCut", L::Language::En,
            [] {
                HealthView::Workout w = bare();
                w.kcal = 99.9;
                return HealthPanel::detail(w);
            },
            u"99 kcal"_s},
        TextCase {
            "rowMinutesRound", L::Language::En, [] { return HealthPanel::duration(29.5); }, u"30 min"_s},
        TextCase {"splitMinutesCut", L::Language::En,
            [] {
                return HealthPanel::activitySummary({u"yoga"_s, 1, 29.5, 0});
            },
            u"1 · 29 min · 0 kcal"_s},
        TextCase {
            "hebrewRowMinutes", L::Language::He, [] { return HealthPanel::duration(44.4); }, u"44 דק׳"_s},
        TextCase {"russianSplit", L::Language::Ru,
            [] {
                return HealthPanel::activitySummary({u"running"_s, 4, 180, 950});
            },
            u"4 · 180 мин · 950 ккал"_s},
        TextCase {"tinyDistanceTile", L::Language::En,
            [] { return tileValue(windowWith(&HealthView::Window::distance_km, 0.04), u"km"_s); }, u"0.0"_s},
        TextCase {"noDistanceNoTile", L::Language::En,
            [] { return tileValue(windowWith(&HealthView::Window::distance_km, 0), u"km"_s); }, u"(none)"_s},
        TextCase {"shortBelow", L::Language::En, [] { return HealthPanel::shortText(9999.9); }, u"9999"_s},
        TextCase {"shortAt", L::Language::En, [] { return HealthPanel::shortText(10000); }, u"10.0k"_s},
        TextCase {"shortAbove", L::Language::En, [] { return HealthPanel::shortText(12345); }, u"12.3k"_s},
        TextCase {"shortHuge", L::Language::En, [] { return HealthPanel::shortText(1e300); }, u"\u2014"_s},
        TextCase {"detailEmpty", L::Language::En, [] { return HealthPanel::detail(bare()); }, QString()},
        TextCase {"detailOnlyMax", L::Language::En,
            [] {
                HealthView::Workout w = bare();
                w.max_hr = 180;
                return HealthPanel::detail(w);
            },
            QString()},
        TextCase {"detailEverything", L::Language::En, [] { return HealthPanel::detail(workoutOf(u"a"_s)); },
            u"310 kcal · 5.2 km · 151 bpm (max 178)"_s},
        TextCase {"detailShortDistance", L::Language::En,
            [] {
                HealthView::Workout w = bare();
                w.distance_m = 400;
                return HealthPanel::detail(w);
            },
            u"0.4 km"_s},
        TextCase {"detailHebrewWordFirst", L::Language::He,
            [] { return HealthPanel::detail(workoutOf(u"a"_s)); },
            u"310 קל׳ · 5.2 ק״מ · דופק 151 (שיא 178)"_s},
        TextCase {"detailRussian", L::Language::Ru, [] { return HealthPanel::detail(workoutOf(u"a"_s)); },
            u"310 ккал · 5.2 км · пульс 151 (макс 178)"_s},
        TextCase {"whenEnglish", L::Language::En, [] { return HealthPanel::when(monday); },
            u"Mon 15 Dec · 17:05"_s},
        TextCase {"whenHebrew", L::Language::He, [] { return HealthPanel::when(monday); },
            u"יום ב׳ 15 דצמ׳ · 17:05"_s},
        TextCase {"whenRussian", L::Language::Ru, [] { return HealthPanel::when(monday); },
            u"пн 15 дек. · 17:05"_s},
        TextCase {"wholeNotFinite", L::Language::En,
            [] { return HealthPanel::whole(std::numeric_limits<double>::quiet_NaN()); }, u"\u2014"_s},
        TextCase {
            "wholeBeyond64Bits", L::Language::En, [] { return HealthPanel::whole(1e300); }, u"\u2014"_s},
        TextCase {
            "wholeNegativeCutTowardZero", L::Language::En, [] { return HealthPanel::whole(-3.7); }, u"-3"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- tiles

struct TilesCase
{
    // The figures of one window and the tiles they should give, in order.
    const char *name;
    HealthView::Window window;
    // Empty and 0 differ: without a value there is no streak tile, while 0 shows "0 day streak".
    std::optional<double> streak;
    QStringList tiles; // "value label"
};
class HealthPanelTiles : public testing::TestWithParam<TilesCase>
{
};

// Value and label are joined into one text, so the order of the tiles is checked along with their
// content.
TEST_P(HealthPanelTiles, GatherTheWindowsFigures)
{
    const TilesCase &row = GetParam();
    QStringList tiles;
    for (const HealthPanel::Tile &tile : HealthPanel::tiles(row.window, row.streak))
        tiles.append(tile.value + u' ' + tile.label);
    EXPECT_EQ(tiles, row.tiles);
}

INSTANTIATE_TEST_SUITE_P(Rows, HealthPanelTiles,
    testing::Values(TilesCase {"allZero", {}, std::nullopt, {u"0 workouts"_s, u"0 minutes"_s, u"0 kcal"_s}},
        TilesCase {
            "weekStreakZero", {}, 0.0, {u"0 workouts"_s, u"0 minutes"_s, u"0 kcal"_s, u"0 day streak"_s}},
        TilesCase {"everything", {7, 4, 180.6, 1450.2, 21.45, 148.7, 4, 52340, 2310}, 3.0,
            {u"4 workouts"_s, u"180 minutes"_s, u"1450 kcal"_s, u"21.4 km"_s, u"3 day streak"_s,
                u"148 avg bpm"_s, u"52.3k steps"_s, u"2310 active kcal"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- rows and bars

struct SeparatorCase
{
    // The uuids of a list of workouts and, for each row, whether a line follows it.
    const char *name;
    QStringList uuids;
    QList<bool> lines;
};
class HealthPanelSeparators : public testing::TestWithParam<SeparatorCase>
{
};

// A row gets no line when its uuid equals that of the last row; the position is not what is
// compared.
TEST_P(HealthPanelSeparators, FollowEveryRowButTheLastOnes)
{
    QList<HealthView::Workout> workouts;
    for (const QString &uuid : GetParam().uuids)
        workouts.append(workoutOf(uuid));
    EXPECT_EQ(HealthPanel::separators(workouts), GetParam().lines);
}

// In "sharesTheLastUuid" the first row has the last row's uuid "c" and so loses its line too.
// Empty uuids equal each other in the same way, which leaves a line after "a" alone.
INSTANTIATE_TEST_SUITE_P(Rows, HealthPanelSeparators,
    testing::Values(SeparatorCase {"one", {u"a"_s}, {false}},
        SeparatorCase {"three", {u"a"_s, u"b"_s, u"c"_s}, {true, true, false}},
        SeparatorCase {"sharesTheLastUuid", {u"c"_s, u"b"_s, u"c"_s}, {false, true, false}},
        SeparatorCase {"emptyUuids", {u"a"_s, QString(), QString()}, {true, false, false}}),
    [](const auto &row) { return std::string(row.param.name); });

// Minutes per activity, the width available, and the bar widths they should give.
struct BarCase
{
    const char *name;
    QList<double> minutes;
    qreal width;
    QList<qreal> bars;
};
class HealthPanelBars : public testing::TestWithParam<BarCase>
{
};

// The widths are compared exactly, so the rows use numbers whose ratios come out without rounding.
TEST_P(HealthPanelBars, ScaleToTheMostMinutes)
{
    const BarCase &row = GetParam();
    QList<HealthView::Activity> activities;
    for (double minutes : row.minutes)
        activities.append({u"running"_s, 1, minutes, 0});
    const double top = HealthPanel::top(activities);
    QList<qreal> bars;
    for (double minutes : row.minutes)
        bars.append(HealthPanel::barWidth(minutes, top, row.width));
    EXPECT_EQ(bars, row.bars);
}

// The largest value fills the width and the others are scaled to it: 50 of 200 in 400 gives 100.
// No bar is narrower than 6, which also covers zero and negative minutes. In "atMostOneMinute" the
// scale is 1, so half a minute takes half of 300.
INSTANTIATE_TEST_SUITE_P(Rows, HealthPanelBars,
    testing::Values(BarCase {"zeroMinutesStillShows", {0, 100}, 300, {6, 300}},
        BarCase {"largestFills", {50, 200, 100}, 400, {100, 400, 200}},
        BarCase {"atMostOneMinute", {1, 0.5}, 300, {300, 150}},
        BarCase {"negativeMinutes", {-20, 10}, 300, {6, 300}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the screen

struct WidthCase
{
    // A screen width and the panel width it should lead to.
    const char *name;
    int width;
    int panel;
};
class HealthScreenWidth : public HealthPanelTest, public testing::WithParamInterface<WidthCase>
{
};

// The column is at most 720 wide and has a margin of 16 on each side. At 1000 the panel gets 720 -
// 32 = 688 and starts at (1000 - 688) / 2 = 156; at 500 it gets 500 - 32 = 468 and starts at 16.
TEST_P(HealthScreenWidth, KeepsThePanelWithItsMarginsAtMost720Centred)
{
    const WidthCase &row = GetParam();
    standin().answer(pagePath, 200, "{}"); // the card alone: no scroll bar takes from the width
    HealthScreen screen;
    screen.resize(row.width, 900);
    screen.show();
    // The layout settles over several events, so the width is waited for and the last one seen is
    // printed if it never fits.
    ASSERT_TRUE(waitUntil([&] { return screen.panel()->width() == row.panel; }))
        << "panel " << screen.panel()->width();
    const QPoint at = screen.panel()->mapTo(&screen, QPoint());
    EXPECT_EQ(at.x(), (row.width - row.panel) / 2);
    EXPECT_EQ(screen.bar()->titleLabel()->text(), u"Apple Health"_s);
}

INSTANTIATE_TEST_SUITE_P(Rows, HealthScreenWidth,
    testing::Values(WidthCase {"wide", 1000, 688}, WidthCase {"narrow", 500, 468}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(HealthPanelTest, TheScreenIsTitledAppleHealthInEveryLanguage)
{
    // The language is set before each page is made, as the title is read from a new screen every
    // time. English comes last.
    for (L::Language language : {L::Language::He, L::Language::Ru, L::Language::En}) {
        L::setCurrent(language);
        // Made without a parent, so the test owns the page and deletes it at the end of each
        // round.
        std::unique_ptr<QWidget> page(HealthSync::page(nullptr));
        auto *screen = qobject_cast<HealthScreen *>(page.get());
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->bar()->titleLabel()->text(), u"Apple Health"_s);
        EXPECT_TRUE(screen->findChild<HealthPanel *>());
    }
}

// The screen is never shown, so the single page read comes from refresh() and not from the panel's
// own read on show. Without a link nothing is uploaded.
TEST_F(HealthPanelTest, PullingWithoutALinkOnlyReadsThePageAgain)
{
    HealthScreen screen;
    run(screen.refresh());
    EXPECT_EQ(standin().count(syncPath), 0);
    EXPECT_EQ(standin().count(pagePath), 1);
    EXPECT_TRUE(sync().view().has_value()); // the demo owner's summary
}

// While linked, a pull first uploads what is new and then reads, so the summary it shows already
// counts the new workouts.
TEST_F(HealthPanelTest, PullingWhileLinkedUploadsThenReads)
{
    link();
    standin().clearSeen();
    HealthScreen screen;
    run(screen.refresh());
    EXPECT_EQ(standin().count(syncPath), 1);
    EXPECT_GE(standin().count(pagePath), 2); // the upload's own read, then the pull's
}

// ---- the refresh on show

TEST_F(HealthPanelTest, ShowingReadsThePageAndHidingDropsTheRead)
{
    {
        // The block ends this panel's life before the second half, so it cannot add page reads to
        // the counts taken there.
        HealthPanel panel(std::nullopt, true);
        panel.show();
        ASSERT_TRUE(waitUntil([&] { return sync().view().has_value(); }));
        EXPECT_EQ(standin().count(pagePath), 1);
        EXPECT_FALSE(blocksOf(panel).isEmpty());
    }
    forget();
    // Taken after the first panel's read; the second half checks differences and not totals.
    const int asked = standin().count(pagePath);
    const int answered = standin().answered(pagePath);
    // Starts listening before the request is made, so its reply cannot be missed.
    const RepliesReceived replies;
    // Keeps the reply outstanding until the panel has been hidden again.
    standin().delay(pagePath, 200, 1);
    HealthPanel panel(std::nullopt, true);
    panel.show();
    panel.hide();
    ASSERT_TRUE(waitUntil([&] { return standin().answered(pagePath) == answered + 1; }));
    ASSERT_TRUE(replies.waitFor(pagePath)); // the dropped read's reply has come back
    // The reply did arrive, yet the summary is still empty: hiding the panel dropped the read that
    // showing it had begun.
    EXPECT_FALSE(sync().view().has_value());
    EXPECT_EQ(standin().count(pagePath), asked + 1); // no polling of its own
}

// ---- the actions, with Health data on this device

TEST_F(HealthPanelTest, NotLinkedExplainsAndConnectShowsTheSpinnerThenTheCount)
{
    HealthPanel panel(std::nullopt, true);
    EXPECT_EQ(panel.actions(), HealthPanel::Actions::Connect);
    EXPECT_TRUE(shows(panel, u"health.explain"_s));
    EXPECT_TRUE(shows(panel, u"health.connect"_s));
    EXPECT_FALSE(shows(panel, u"health.sync"_s));
    // The second argument decides on the explanation. A panel made with false, as a project page
    // does, leaves it out.
    HealthPanel quiet(std::nullopt, false);
    EXPECT_FALSE(shows(quiet, u"health.explain"_s));

    // Holds the first upload open, so that the spinner can be seen before it finishes.
    standin().delay(syncPath, 200, 1);
    panel.findChild<QAbstractButton *>(u"health.connect"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return sync().syncing(); }));
    EXPECT_TRUE(shows(panel, u"health.spinner"_s));
    ASSERT_TRUE(waitUntil([&] { return sync().linked() && !sync().syncing(); }));
    EXPECT_FALSE(shows(panel, u"health.spinner"_s));
    EXPECT_EQ(panel.actions(), HealthPanel::Actions::Linked);
    const QString status = textOf(panel, u"health.status"_s);
    EXPECT_TRUE(status.startsWith(u"Connected · synced "_s)) << status.toStdString();
    // The count comes from the summary read after the upload, not from the fake store, which is
    // empty here.
    EXPECT_TRUE(status.endsWith(u" · 5 workouts"_s)) << status.toStdString();
}

// A second upload cannot be started from the button during a pass, but leaving must remain
// possible, so the disconnect button stays enabled. The last line checks that one press made one
// upload.
TEST_F(HealthPanelTest, SyncNowIsDisabledWhileSyncingAndDisconnectIsNot)
{
    link();
    HealthPanel panel(std::nullopt, true);
    auto *syncNow = panel.findChild<QAbstractButton *>(u"health.sync"_s);
    auto *disconnect = panel.findChild<QAbstractButton *>(u"health.disconnect"_s);
    EXPECT_TRUE(syncNow->isEnabled());
    standin().clearSeen();
    standin().delay(syncPath, 200, 1);
    syncNow->click();
    ASSERT_TRUE(waitUntil([&] { return sync().syncing(); }));
    EXPECT_FALSE(syncNow->isEnabled());
    EXPECT_TRUE(disconnect->isEnabled());
    EXPECT_TRUE(shows(panel, u"health.spinner"_s));
    ASSERT_TRUE(waitUntil([&] { return !sync().syncing(); }));
    EXPECT_TRUE(syncNow->isEnabled());
    EXPECT_EQ(standin().count(syncPath), 1);
}

struct ChoiceCase
{
    // One answer to the disconnect question and the request it should lead to.
    const char *name;
    QString button;
    std::optional<bool> forget; // none: nothing is sent
};
class HealthPanelDisconnect : public HealthPanelTest, public testing::WithParamInterface<ChoiceCase>
{
};

// Goes through the whole question: the press opens it, the choice closes it, and the request and
// the panel's form follow from the choice.
TEST_P(HealthPanelDisconnect, AsksWithTwoChoicesAndCancel)
{
    const ChoiceCase &row = GetParam();
    link();
    standin().clearSeen();
    QWidget window;
    // The window owns the panel, so no delete is needed; it is also a real top level for the
    // question to be modal to.
    auto *panel = new HealthPanel(std::nullopt, true, &window);
    window.show();
    panel->findChild<QAbstractButton *>(u"health.disconnect"_s)->click();
    // The press has already returned while the question is showing, so it does not block in a loop
    // of its own and the test can go on to press its buttons.
    QMessageBox *dialog = panel->question();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->text(), u"Disconnect Apple Health?"_s);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    QStringList choices;
    for (QAbstractButton *button : dialog->buttons())
        choices.append(button->text());
    // Sorted, because the order of the buttons in the box is not what is tested here.
    choices.sort();
    EXPECT_EQ(choices,
        (QStringList {u"Cancel"_s, u"Disconnect and delete the data"_s, u"Disconnect, keep what came in"_s}));
    // A second press while it shows asks nothing more.
    panel->findChild<QAbstractButton *>(u"health.disconnect"_s)->click();
    EXPECT_EQ(panel->question(), dialog);

    dialog->findChild<QPushButton *>(row.button)->click();
    // question() becomes null when the box has closed, which is also what lets a later press ask
    // again.
    ASSERT_TRUE(waitUntil([&] { return !panel->question(); }));
    if (row.forget) {
        ASSERT_TRUE(waitUntil([&] { return standin().answered(disconnectPath) == 1; }));
        // The service counts its answer before the app has handled it, so the unlinking is waited
        // for separately. The result is not used, as the next line reports a failure.
        waitUntil([&] { return !sync().linked(); });
        EXPECT_FALSE(sync().linked());
        const QJsonObject body = QJsonDocument::fromJson(standin().last(disconnectPath).body).object();
        EXPECT_EQ(body.value(u"forget"_s).toBool(), *row.forget);
        EXPECT_EQ(panel->actions(), HealthPanel::Actions::Connect);
    } else {
        quietAfter(standin(), 0); // a request sent after the answer reaches the service after it
        EXPECT_EQ(disconnects(), 0);
        EXPECT_TRUE(sync().linked());
        EXPECT_EQ(panel->actions(), HealthPanel::Actions::Linked);
    }
}

// "keep" and "forget" both unlink and differ in the flag sent; "cancel" sends nothing and leaves
// the link.
INSTANTIATE_TEST_SUITE_P(Rows, HealthPanelDisconnect,
    testing::Values(ChoiceCase {"keep", u"health.disconnect.keep"_s, false},
        ChoiceCase {"forget", u"health.disconnect.forget"_s, true},
        ChoiceCase {"cancel", u"health.disconnect.cancel"_s, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// A combination of store and link, and the form of the actions it should give.
struct FailureCase
{
    const char *name;
    bool available;
    bool linked;
    HealthPanel::Actions actions;
};
class HealthPanelFailure : public HealthPanelTest, public testing::WithParamInterface<FailureCase>
{
};

// Each form of the card must carry the failure line, so the three forms are reached with a failure
// already present.
TEST_P(HealthPanelFailure, ShowsTheFailureLineInEveryForm)
{
    const FailureCase &row = GetParam();
    if (row.linked) {
        link();
        standin().answer(syncPath, 500, R"({"ok":false})", "application/json", 1);
        run(sync().sync());
    } else {
        // A disconnect that cannot reach the service still unlinks and says so.
        standin().drop(disconnectPath, 1);
        run(sync().disconnect(false));
    }
    // Set after the failure has been made, because connecting does nothing while the store is
    // unavailable.
    store.isAvailable = row.available;
    // Without this check an empty failure would match an empty label further down and prove
    // nothing.
    ASSERT_FALSE(sync().failure().isEmpty());
    HealthPanel panel(std::nullopt, true);
    EXPECT_EQ(panel.actions(), row.actions);
    EXPECT_TRUE(shows(panel, u"health.failure"_s));
    EXPECT_EQ(textOf(panel, u"health.failure"_s), sync().failure());
}

INSTANTIATE_TEST_SUITE_P(Rows, HealthPanelFailure,
    testing::Values(FailureCase {"unavailable", false, false, HealthPanel::Actions::Unavailable},
        FailureCase {"notLinked", true, false, HealthPanel::Actions::Connect},
        FailureCase {"linked", true, true, HealthPanel::Actions::Linked}),
    [](const auto &row) { return std::string(row.param.name); });

// A change reported by the store updates a panel that is already open, without any press in it.
TEST_F(HealthPanelTest, AChangeNoticeShowsTheSpinnerThenTheNewSummaryInAnOpenPanel)
{
    link();
    HealthPanel panel(std::nullopt, true);
    const QString before = textOf(panel, u"health.status"_s);
    health::StoreWorkout workout;
    workout.uuid = u"00000000-0000-0000-0000-00000000aaaa"_s;
    workout.type = 37;
    workout.start = QDateTime::currentDateTime().addDays(-1);
    workout.end = workout.start.addSecs(1800);
    workout.durationS = 1800;
    store.add(workout);
    // Comes before the notice, so that the pass it starts stays open long enough for the spinner
    // to be seen.
    standin().delay(syncPath, 200, 1);
    store.notify();
    ASSERT_TRUE(waitUntil([&] { return shows(panel, u"health.spinner"_s); }));
    ASSERT_TRUE(waitUntil([&] { return !sync().syncing(); }));
    EXPECT_FALSE(shows(panel, u"health.spinner"_s));
    // One more than the 5 workouts the demo owner starts with. The earlier status is printed on
    // failure to show whether the line changed at all.
    EXPECT_TRUE(textOf(panel, u"health.status"_s).endsWith(u" · 6 workouts"_s)) << before.toStdString();
}

// ---- what the panel keeps

TEST_F(HealthPanelTest, TheListsAreNotRebuiltWhileTheSummaryIsUnchanged)
{
    link();
    const QByteArray page = R"({"health":{"total_workouts":3,"last_sync_at":1765818300,"week":{"workouts":3},
        "workouts":[{"uuid":"a"},{"uuid":"b"},{"uuid":"c"}]}})";
    // Given without a count, so each read returns the same summary and none of them is a reason to
    // rebuild.
    standin().answer(pagePath, 200, page);
    run(sync().refresh());
    HealthPanel panel(std::nullopt, true);
    // Taken after the constructor has built the lists once. The upload and the refresh that follow
    // change the syncing state but not the summary, so the number must stay the same.
    const int builds = panel.builds();
    standin().delay(syncPath, 100, 1);
    run(sync().sync());
    run(sync().refresh());
    EXPECT_EQ(panel.builds(), builds);
    // The week and the recent workouts; the reply has neither a month nor a split.
    EXPECT_EQ(blocksOf(panel).size(), 2);
}

TEST_F(HealthPanelTest, BadInputStillDraws)
{
    HealthView view;
    view.total_workouts = 1e300;
    view.streak = std::numeric_limits<double>::infinity();
    // By position: 1e300 workouts, -40 minutes, 1e300 kcal, a distance that is not a number, 1e300
    // as average heart rate, 1e300 steps and -5 active kcal.
    view.week = HealthView::Window {
        7, 1e300, -40, 1e300, std::numeric_limits<double>::quiet_NaN(), 1e300, 0, 1e300, -5};
    view.month = HealthView::Window {};
    // Every other activity has an unknown name, and minutes alternate between 1e300 and -10, so
    // the bars are scaled to a huge top with negative values among them.
    for (int i = 0; i < 40; ++i)
        view.by_activity.append({i % 2 ? u"running"_s : u"made-up"_s, 1e300, i % 3 ? -10.0 : 1e300, 1e300});
    for (int i = 0; i < 200; ++i) {
        // One workout in five has a uuid of its own and the others share the empty one, so the
        // list cannot rely on unique ids. One start time in seven is -1, and the others are far
        // beyond any date.
        HealthView::Workout w = workoutOf(i % 5 ? QString() : QString::number(i));
        w.kcal = 1e300;
        w.minutes = -12;
        w.start_at = i % 7 ? 1e300 : -1;
        w.distance_m = std::numeric_limits<double>::infinity();
        view.workouts.append(w);
    }
    // The second seed is the opposite extreme: a summary with nothing in it.
    for (const HealthView &seed : {view, viewOf("{}")}) {
        HealthPanel panel(seed, true);
        const int height = panel.heightForWidth(400);
        EXPECT_GT(height, 0);
        EXPECT_LT(height, 20000) << "the rows of bad numbers grew without end";
        // EXPECT does not stop the test, so a height that is not positive is replaced by 3000 to
        // keep the picture usable.
        panel.resize(400, height > 0 ? height : 3000);
        // Drawn, not blank: more than the ground's one colour.
        const QImage image = panel.grab().toImage();
        // Looks at every fourth pixel in both directions and stops as soon as two colours are
        // found.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height() && colours.size() < 2; y += 4)
            for (int x = 0; x < image.width() && colours.size() < 2; x += 4)
                colours.insert(image.pixel(x, y));
        EXPECT_GE(colours.size(), 2);
        // No number the service got wrong reaches the user as "nan", "inf" or a 300-digit figure.
        for (const QString &text : shownTexts(&panel)) {
            // Matches "nan", "inf" and "infinity" as whole words, and a digit followed by an
            // exponent such as "1e300". Ordinary words containing these letters do not match.
            static const QRegularExpression unreadable(
                uR"(\b(nan|inf|infinity)\b|\d[eE][+-]?\d)"_s, QRegularExpression::CaseInsensitiveOption);
            EXPECT_FALSE(text.contains(unreadable)) << text.toStdString();
            // Catches what the pattern cannot: a huge number written out in plain digits.
            EXPECT_LT(text.size(), 200) << text.toStdString();
        }
    }
}

// ---- where the panel appears

TEST_F(HealthPanelTest, TheLinkServiceHandsOutTheScreenAndThePanel)
{
    // The link service returns plain widgets, so the casts prove which classes stand behind them.
    // Both are made without a parent and belong to the test.
    std::unique_ptr<QWidget> page(HealthSync::page(nullptr));
    EXPECT_TRUE(qobject_cast<HealthScreen *>(page.get()));
    ASSERT_TRUE(HealthSync::hasPanel());
    std::unique_ptr<QWidget> panel(HealthSync::panel(fullView(), false, nullptr));
    auto *made = qobject_cast<HealthPanel *>(panel.get());
    ASSERT_TRUE(made);
    // No summary is held by the service at this point, so the panel shows the seed it was given.
    EXPECT_EQ(made->shown(), std::optional<HealthView>(fullView()));
    EXPECT_FALSE(shows(*made, u"health.explain"_s));
}

TEST_F(HealthPanelTest, TheConnectionsCardOpensTheScreenWithThisDesktopsUnavailableForm)
{
    // This desktop's own store: no Health data here.
    health::setStoreForTesting(nullptr);
    auto *view = new AppsView;
    PageStack stack(view, AppsView::title(), u"apps"_s);
    stack.resize(900, 900);
    stack.show();
    auto *card = view->findChild<QAbstractButton *>(u"apps.health"_s);
    ASSERT_TRUE(card);
    card->click();
    // The depth counts pages opened on top of the first one, so a single press gives 1.
    ASSERT_EQ(stack.depth(), 1);
    auto *screen = qobject_cast<HealthScreen *>(stack.current());
    ASSERT_TRUE(screen);
    // Opening the screen shows its panel, which reads the page; the blocks further down need that
    // summary.
    ASSERT_TRUE(waitUntil([&] { return sync().view().has_value(); }));
    HealthPanel &panel = *screen->panel();
    EXPECT_EQ(panel.actions(), HealthPanel::Actions::Unavailable);
    EXPECT_EQ(textOf(panel, u"health.status"_s), u"Not connected"_s);
    EXPECT_TRUE(shows(panel, u"health.unavailable"_s));
    EXPECT_FALSE(shows(panel, u"health.connect"_s));
    // The demo owner's summary: both windows, the split and the workouts.
    EXPECT_EQ(blocksOf(panel).size(), 4);
    // Put back for the fixture's clean-up, whose disconnect runs before the store is withdrawn.
    health::setStoreForTesting(&store);
}

// A language with the layout direction that belongs to it.
struct ProjectPageCase
{
    const char *name;
    L::Language language;
    Qt::LayoutDirection direction;
};
class HealthProjectPage : public HealthPanelTest, public testing::WithParamInterface<ProjectPageCase>
{
};

// The page's own summary is the seed. It shows until the service holds one, and from then on the
// service's summary wins.
TEST_P(HealthProjectPage, ShowsThePanelWithThePageSeedUntilTheServiceHoldsASummary)
{
    const ProjectPageCase &row = GetParam();
    L::setCurrent(row.language);
    // Language and direction are both set before the page is made, so its widgets start with them.
    QGuiApplication::setLayoutDirection(row.direction);
    ProjectApp::Page record;
    record.slug = u"runs"_s;
    record.title = u"Runs"_s;
    record.health
        = viewOf(R"({"total_workouts":2,"week":{"workouts":2},"workouts":[{"uuid":"a"},{"uuid":"b"}]})");
    ProjectAppPage page(record, nullptr);
    auto *holder = page.findChild<QWidget *>(u"project.app.health"_s);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->layoutDirection(), row.direction);
    auto *panel = holder->findChild<HealthPanel *>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->shown(), record.health);
    EXPECT_FALSE(shows(*panel, u"health.explain"_s));
    // The week and the recent workouts from the seed; after hold() the month is the one block
    // left.
    EXPECT_EQ(blocksOf(*panel).size(), 2);

    hold(R"({"total_workouts":9,"month":{"workouts":9}})");
    EXPECT_EQ(panel->shown(), sync().view());
    EXPECT_EQ(blocksOf(*panel).size(), 1);
    // The same page again keeps its panel.
    page.setPage(record);
    // The same pointer means that the panel was kept and not made again, so what it holds is not
    // lost when the page is set once more.
    EXPECT_EQ(holder->findChild<HealthPanel *>(), panel);
}

INSTANTIATE_TEST_SUITE_P(Rows, HealthProjectPage,
    testing::Values(ProjectPageCase {"english", L::Language::En, Qt::LeftToRight},
        ProjectPageCase {"hebrew", L::Language::He, Qt::RightToLeft}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- looks

class HealthPanelShots : public HealthPanelTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(HealthPanelShots, Forms)
{
    // Saves pictures for a person to look at and compares nothing with them, so it is skipped
    // unless a folder is given.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "set QV_SHOTS_DIR to look at the pictures";
    const Shots shots(GetParam(), u"health"_s, QString());
    // Each picture gets a new screen, so nothing carries over between forms but the state of the
    // shared service and the store.
    auto shoot = [&](const QString &what) {
        HealthScreen screen;
        screen.resize(600, 1700);
        screen.show();
        waitUntil([&] { return standin().answered(pagePath) > 0; });
        shots.save(screen, what);
    };

    // No Health data here: the phone's note over the demo owner's summary.
    store.isAvailable = false;
    shoot(u"unavailable"_s);

    store.isAvailable = true;
    forget();
    // Given without a count, so the page stays without a summary for every read until
    // clearScripts() below.
    standin().answer(pagePath, 200, "{}");
    shoot(u"not-linked"_s);
    standin().clearScripts();

    link();
    shoot(u"linked"_s);

    // Long enough for a screen to be made, shown and saved while the upload is still open.
    standin().delay(syncPath, 1500, 1);
    // Starts the pass without waiting for it; the empty callback is there because nothing has to
    // happen at its end.
    QCoro::connect(sync().sync(), &sync(), [] {});
    ASSERT_TRUE(waitUntil([&] { return sync().syncing(); }));
    shoot(u"syncing"_s);
    ASSERT_TRUE(waitUntil([&] { return !sync().syncing(); }));

    // A project page's seed of every figure, with a failure line.
    forget();
    // An unreachable disconnect leaves a failure text behind, which gives the picture its failure
    // line.
    standin().drop(disconnectPath, 1);
    run(sync().disconnect(false));
    standin().answer(pagePath, 200, "{}");
    QWidget page;
    // A plain widget does not have the app's ground colour, so the palette is set by hand to show
    // the panel as it looks on a page.
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Skins::current().shell.resolve());
    page.setPalette(palette);
    auto *column = new QVBoxLayout(&page);
    column->addWidget(new HealthPanel(fullView(), false, &page));
    // Takes the height left over, so the panel keeps its natural size at the top instead of being
    // stretched.
    column->addStretch(1);
    page.resize(420, 1300);
    shots.save(page, u"seed"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, HealthPanelShots, testing::ValuesIn(everyLook()), shotName);

} // namespace health_panel_test
