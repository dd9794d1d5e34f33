#include "knowledge/explorer/explorer_timeline.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "kit/motion.h"
#include "knowledge/explorer/explorer_state.h"
#include "knowledge/graph/knowledge_geometry.h"
#include "knowledge/graph/knowledge_store.h"
#include "platform/app_phase.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace explorer_timeline_test {

namespace {

const QString mapPath = u"webapi/memory/map"_s;

// A memory graph grown over `days` dates: node i and the link to it from node i − 1 on date i.
QByteArray grownOver(int days)
{
    QJsonArray nodes;
    QJsonArray edges;
    for (int i = 0; i < days; ++i) {
        // The day is padded to two digits, so i = 4 gives 2024-01-05. The month is fixed, so
        // `days` has to stay within 31 to give real dates.
        const QString date = u"2024-01-%1"_s.arg(i + 1, 2, 10, QLatin1Char('0'));
        nodes.append(
            QJsonObject {{u"id"_s, u"n%1"_s.arg(i)}, {u"label"_s, u"n%1"_s.arg(i)}, {u"created"_s, date}});
        // Five days give four links here, dated 2024-01-02 to 2024-01-05, which leaves the first
        // date to the self-link below.
        if (i > 0)
            edges.append(QJsonObject {
                {u"source"_s, u"n%1"_s.arg(i - 1)}, {u"target"_s, u"n%1"_s.arg(i)}, {u"created"_s, date}});
    }
    // The first date needs a link of its own: memory dates come from links.
    if (days > 0)
        edges.append(
            QJsonObject {{u"source"_s, u"n0"_s}, {u"target"_s, u"n0"_s}, {u"created"_s, u"2024-01-01"_s}});
    // Zero days gives two empty arrays: a valid map without dates, which the noDatesLatest row
    // needs.
    return QJsonDocument(QJsonObject {{u"nodes"_s, nodes}, {u"edges"_s, edges}})
        .toJson(QJsonDocument::Compact);
}

class ExplorerTimelineTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        Clock::shared().setScale(0.01); // a tick every 5 ms
        // Playback does not start while this setting is on, so every test begins with it off.
        Defaults::set(QString::fromLatin1(Motion::reduceKey), false);
    }
    void TearDown() override
    {
        // A scale of 0.01 left behind would also shorten the waits of tests that run later in the
        // same process.
        Clock::shared().setScale(1.0);
        Defaults::set(QString::fromLatin1(Motion::reduceKey), false);
        AppPhase::shared().setActiveForTesting(std::nullopt);
        SignedInTest::TearDown();
    }

    // Day i brings exactly one node, so the node count shows that the whole map arrived. The fatal
    // assertion ends only this helper, not the test that called it.
    void loadDays(int days)
    {
        standin().answer(mapPath, 200, grownOver(days));
        run(store.load({}));
        ASSERT_EQ(store.map().nodes.size(), days);
    }

    // What the date label reads at every change, repeats left out.
    void follow(ExplorerState &state)
    {
        // The slot and the fixture share the list, so it can still be read after the state is
        // gone. It starts with the current label, which means constLast never meets an empty list.
        auto labels = std::make_shared<QStringList>(QStringList {state.dateLabel()});
        // With the state as context object the connection ends with it, so the captured reference
        // is not used afterwards.
        QObject::connect(&state, &ExplorerState::changed, &state, [&state, labels] {
            if (labels->constLast() != state.dateLabel())
                labels->append(state.dateLabel());
        });
        m_labels = labels;
    }
    QStringList labels() const { return m_labels ? *m_labels : QStringList(); }

    // A fixture member, so it outlives the states that the test bodies build on its address.
    KnowledgeStore store {KnowledgeSource::Memory};

private:
    std::shared_ptr<QStringList> m_labels;
};

TEST_F(ExplorerTimelineTest, FiveDatesPlayOneTickEachThenLatest)
{
    loadDays(5);
    ExplorerState state(&store);
    follow(state);
    // n4 belongs to the last date, so playback, which starts on the first, has to let go of it.
    state.selectNeighbor(u"n4"_s);
    state.playPause();
    EXPECT_TRUE(state.playing());
    // The selection is gone as soon as playPause returns, without any events being delivered. A
    // slide drops it only later, through a queued call.
    EXPECT_TRUE(state.selected().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !state.playing(); }));
    EXPECT_EQ(labels(),
        (QStringList {u"Latest"_s, u"2024-01-01"_s, u"2024-01-02"_s, u"2024-01-03"_s, u"2024-01-04"_s,
            u"2024-01-05"_s, u"Latest"_s}));
    EXPECT_TRUE(state.latest());
    // Latest keeps the index of the last date, 4 for five dates, rather than a position one past
    // the end.
    EXPECT_DOUBLE_EQ(state.dayIndex(), 4);
    EXPECT_EQ(state.sliderValue(), 4);
}

TEST_F(ExplorerTimelineTest, TheClockWaitsHalfASecondOfAppTime)
{
    // Declared before the watch, whose callback writes into it by reference.
    std::vector<double> waits;
    ClockWatch clockWatch([&waits](double seconds) { waits.push_back(seconds); });
    {
        // The store is not loaded here, so the waits also show that the clock runs with no dates
        // and nothing playing.
        ExplorerState state(&store);
        // Three waits prove that the clock asks again after a tick, not just once.
        ASSERT_TRUE(waitUntil([&] { return waits.size() >= 3; }));
        state.disappear();
    }
    clockWatch.stop();
    // The watch sees app time before scaling: 0.5 s at the fixture's scale of 0.01 is a real wait
    // of 5 ms.
    for (double wait : waits)
        EXPECT_DOUBLE_EQ(wait, 0.5);
}

struct StepCase
{
    // Becomes part of the test's name, so it must be unique within the table and hold only
    // characters that GoogleTest accepts there.
    const char *name;
    int days;
    std::function<void(ExplorerState &)> act;
    double dayIndex;
    bool latest;
    bool playing;
};
class ExplorerTimelineSteps : public ExplorerTimelineTest, public testing::WithParamInterface<StepCase>
{
};

TEST_P(ExplorerTimelineSteps, MoveBetweenLatestADateAndPlaying)
{
    const StepCase &row = GetParam();
    loadDays(row.days);
    ExplorerState state(&store);
    // The clock would step on its own; these rows step by hand.
    state.disappear();
    // Playback can still be switched on after disappear; only the clock has ended. Each row
    // therefore moves by its own tick calls and does not depend on timing.
    row.act(state);
    EXPECT_DOUBLE_EQ(state.dayIndex(), row.dayIndex);
    EXPECT_EQ(state.latest(), row.latest);
    EXPECT_EQ(state.playing(), row.playing);
}

// Five dates have the indexes 0 to 4, and Latest rests on the last of them. Without dates the
// index is 0, not −1.
INSTANTIATE_TEST_SUITE_P(Values, ExplorerTimelineSteps,
    testing::Values(StepCase {"playAtLatestStartsAtTheFirst", 5,
                        [](ExplorerState &s) {
                            // showLatest moves the index to 4 first, so the expected 0 proves that
                            // play went back to the start.
                            s.showLatest();
                            s.playPause();
                        },
                        0, false, true},
        StepCase {"playOnTheLastRestarts", 5,
            [](ExplorerState &s) {
                // Sliding to the last date is not the same as Latest, yet play restarts from there
                // too, as no later date is left.
                s.slide(4);
                s.playPause();
            },
            0, false, true},
        StepCase {"pauseAndResumeOnTheThird", 5,
            [](ExplorerState &s) {
                // Play starts on 0 and two ticks reach 2. The second pair of presses pauses and
                // resumes, and resuming keeps 2 instead of starting over.
                s.playPause();
                s.tick();
                s.tick();
                s.playPause();
                s.playPause();
            },
            2, false, true},
        StepCase {"sliderStopsPlayback", 5,
            [](ExplorerState &s) {
                s.playPause();
                s.tick();
                s.slide(3);
            },
            3, false, false},
        StepCase {"latestStopsPlayback", 5,
            [](ExplorerState &s) {
                // One tick reaches index 1, so the 4 comes from showLatest jumping to the last
                // date.
                s.playPause();
                s.tick();
                s.showLatest();
            },
            4, true, false},
        StepCase {"tickWhilePausedDoesNothing", 5,
            [](ExplorerState &s) {
                s.slide(1);
                s.tick();
            },
            1, false, false},
        StepCase {"oneDateCannotPlay", 1, [](ExplorerState &s) { s.playPause(); }, 0, true, false},
        StepCase {"oneDateLatest", 1,
            [](ExplorerState &s) {
                s.slide(0);
                s.showLatest();
            },
            0, true, false},
        StepCase {"noDatesLatest", 0, [](ExplorerState &s) { s.showLatest(); }, 0, true, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ExplorerTimelineTest, OneDateHasNoSliderAndNoPlay)
{
    loadDays(1);
    ExplorerState state(&store);
    EXPECT_FALSE(state.sliderShown());
    EXPECT_FALSE(state.canPlay());
    EXPECT_EQ(state.dateLabel(), u"Latest"_s);
}

TEST_F(ExplorerTimelineTest, LeavingTheActivePhaseStopsPlaybackAfterTheChange)
{
    loadDays(5);
    // Forced before the state exists, so that the later false is a real change away from active.
    AppPhase::shared().setActiveForTesting(true);
    ExplorerState state(&store);
    state.playPause();
    AppPhase::shared().setActiveForTesting(false);
    EXPECT_TRUE(state.playing()); // the reaction runs after the change, not inside it
    ASSERT_TRUE(waitUntil([&] { return !state.playing(); }));
    // An interrupted playback stays on its date; only one that runs to the end finishes on Latest.
    EXPECT_FALSE(state.latest());
    const double stopped = state.dayIndex();
    // Coming back does not resume.
    AppPhase::shared().setActiveForTesting(true);
    // Delivers the queued reaction to the phase change, the moment at which a wrong resume would
    // happen.
    QCoreApplication::processEvents();
    // Two ticks' waits, begun after any the playback would ask for, end after them.
    run(Clock::shared().sleep(2 * ExplorerTimeline::interval));
    EXPECT_FALSE(state.playing());
    EXPECT_DOUBLE_EQ(state.dayIndex(), stopped);
}

TEST_F(ExplorerTimelineTest, ReduceMotionDisablesPlayButNotARunningPlayback)
{
    loadDays(5);
    ExplorerState state(&store);
    Defaults::set(QString::fromLatin1(Motion::reduceKey), true);
    EXPECT_FALSE(state.canPlay());
    state.playPause();
    EXPECT_FALSE(state.playing());
    // The slider and "Latest" still work.
    state.slide(2);
    // Indexes count from 0, so 2 is the third date.
    EXPECT_EQ(state.dateLabel(), u"2024-01-03"_s);
    state.showLatest();
    EXPECT_TRUE(state.latest());

    Defaults::set(QString::fromLatin1(Motion::reduceKey), false);
    state.playPause();
    ASSERT_TRUE(state.playing());
    // Switched on in the middle of playback: canPlay turns false at once, but the run goes on to
    // Latest. A false canPlay therefore does not mean that nothing is playing.
    Defaults::set(QString::fromLatin1(Motion::reduceKey), true);
    EXPECT_FALSE(state.canPlay());
    ASSERT_TRUE(waitUntil([&] { return state.latest(); }));
    EXPECT_FALSE(state.playing());
    EXPECT_DOUBLE_EQ(state.dayIndex(), 4);
}

TEST_F(ExplorerTimelineTest, DisappearingStopsPlaybackAndTheClock)
{
    loadDays(5);
    ExplorerState state(&store);
    state.playPause();
    state.disappear();
    EXPECT_FALSE(state.playing());
    const double stopped = state.dayIndex();
    int changes = 0;
    // Connected after disappear, so the signals of stopping itself are not counted.
    QObject::connect(&state, &ExplorerState::changed, &state, [&changes] { ++changes; });
    run(Clock::shared().sleep(2 * ExplorerTimeline::interval)); // ends after a tick still asked for
    EXPECT_EQ(changes, 0);
    EXPECT_DOUBLE_EQ(state.dayIndex(), stopped);
}

TEST_F(ExplorerTimelineTest, DayChangeDropsASelectionItHides)
{
    loadDays(5);
    ExplorerState state(&store);
    state.disappear();
    struct Row
    {
        const char *name;
        QString selected;
        std::function<void(ExplorerState &)> act;
        QString expected;
    };
    // stillShown slides to 2024-01-04, where n0 from the first date is in view. noDayChange
    // selects an id that no node has, and it stays because zooming starts no check.
    const Row rows[] {
        // n4 is dated on the last day; going to the second day hides it.
        {"hidden", u"n4"_s, [](ExplorerState &s) { s.slide(1); }, QString()},
        {"stillShown", u"n0"_s, [](ExplorerState &s) { s.slide(3); }, u"n0"_s},
        // From Latest onto the index dayIndex already holds: only `latest` changes, so nothing
        // reacts, and the hidden node stays selected.
        {"sameIndex", u"n4"_s, [](ExplorerState &s) { s.slide(0); }, u"n4"_s},
        {"noDayChange", u"gone"_s, [](ExplorerState &s) { s.zoomIn(); }, u"gone"_s},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        state.reset(); // Latest, on the first day
        // Delivers what reset queued, so that a late reaction cannot touch the selection made
        // next.
        QCoreApplication::sendPostedEvents(&state, QEvent::MetaCall);
        state.selectNeighbor(row.selected);
        row.act(state);
        // The check for hidden nodes is queued, so right after the action the selection is still
        // there in every row.
        EXPECT_EQ(state.selected(), row.selected);
        QCoreApplication::sendPostedEvents(&state, QEvent::MetaCall);
        EXPECT_EQ(state.selected(), row.expected);
    }
}

// ---- texts and the key

struct KeyCase
{
    const char *name;
    L::Language language;
    KnowledgeSource source;
    QStringList labels;
};
class ExplorerKey : public testing::TestWithParam<KeyCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(ExplorerKey, ListsThreeEntriesInTheGraphsOwnColours)
{
    const KeyCase &row = GetParam();
    L::setCurrent(row.language);
    // Labels follow the language that is current at the call, so the switch has to come first.
    const QList<ExplorerTimeline::KeyEntry> key = ExplorerTimeline::key(row.source);
    QStringList labels;
    for (const ExplorerTimeline::KeyEntry &entry : key)
        labels.append(entry.label);
    EXPECT_EQ(labels, row.labels);
    // Each colour is the one the graph draws for a case of that entry.
    const QList<Tone> drawn = row.source == KnowledgeSource::Memory
        ? QList<Tone> {KnowledgeGeometry::tone(u"person"_s, {}),
            KnowledgeGeometry::tone(u"organisation"_s, {}), KnowledgeGeometry::tone(u"topic"_s, {})}
        : QList<Tone> {KnowledgeGeometry::tone(u"skill"_s, u"candidate"_s),
            KnowledgeGeometry::tone(u"pattern"_s, u"established"_s),
            KnowledgeGeometry::tone(u"pattern"_s, u"candidate"_s)};
    // The order counts as well as the colours. In the skills graph only patterns are split by
    // status: a skill with status "candidate" still has the colour of the "Skill" entry.
    ASSERT_EQ(key.size(), drawn.size());
    for (qsizetype i = 0; i < key.size(); ++i)
        EXPECT_EQ(key.at(i).tone.resolve(true), drawn.at(i).resolve(true)) << i;
}

INSTANTIATE_TEST_SUITE_P(Values, ExplorerKey,
    testing::Values(KeyCase {"memoryEn", L::Language::En, KnowledgeSource::Memory,
                        {u"People"_s, u"Organizations"_s, u"Concepts"_s}},
        KeyCase {"skillsEn", L::Language::En, KnowledgeSource::Skills,
            {u"Skill"_s, u"Established"_s, u"Candidate"_s}},
        KeyCase {
            "memoryHe", L::Language::He, KnowledgeSource::Memory, {u"אנשים"_s, u"ארגונים"_s, u"מושגים"_s}},
        KeyCase {"skillsRu", L::Language::Ru, KnowledgeSource::Skills,
            {u"Навык"_s, u"Устоявшийся"_s, u"Кандидат"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

struct LabelCase
{
    const char *name;
    L::Language language;
    QString label;
    QString button;
};
class ExplorerLatestTexts : public testing::TestWithParam<LabelCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(ExplorerLatestTexts, LabelAndButtonDifferOnlyInHebrew)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(ExplorerTimeline::latestLabel(), GetParam().label);
    EXPECT_EQ(ExplorerTimeline::latestButton(), GetParam().button);
}

INSTANTIATE_TEST_SUITE_P(Values, ExplorerLatestTexts,
    testing::Values(LabelCase {"en", L::Language::En, u"Latest"_s, u"Latest"_s},
        LabelCase {"he", L::Language::He, u"הכי עדכני"_s, u"היום"_s},
        LabelCase {"ru", L::Language::Ru, u"Сейчас"_s, u"Сейчас"_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace explorer_timeline_test
