#include "connect/machines/machine_view.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

#include "core/lang.h"
#include "net/screen.h"
#include "standin/connect/lodestar_device_routes.h"
#include "support/json_text.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace machine_view_test {

namespace {

// The technical and model lines, from what the device reports.
struct LineCase
{
    // Becomes the suffix of the test's name, so it must be unique in its suite and made of
    // letters, digits and underscores, as GoogleTest demands.
    const char *name;
    const char *device;
    QString line;
    QString spec;
};

class MachineLines : public testing::TestWithParam<LineCase>
{
};

TEST_P(MachineLines, LeaveOutWhatDoesNotApply)
{
    // The row holds only the device object, so {"id":"m"} becomes {"device":{"id":"m"}}. Starting
    // from a QByteArray makes the plus signs join text.
    const auto detail = decodeReply<MachineDetail>(QByteArray(R"({"device":)") + GetParam().device + '}');
    EXPECT_EQ(MachineView::machineLine(detail.device), GetParam().line);
    EXPECT_EQ(MachineView::specLine(detail.device), GetParam().spec);
}

// A part that is left out takes its separator with it: with only 8 cores to show the line is "8
// cores". A user counts only together with a host, while a host can stand alone. Counts of zero or
// below are treated like missing ones, so cores -2 and ram_gb -1 leave the line empty.
INSTANTIATE_TEST_SUITE_P(Rows, MachineLines,
    testing::Values(LineCase {"Nothing", R"({"id":"m"})", u""_s, u""_s},
        LineCase {"Everything",
            R"({"id":"m","ssh_user":"dana","host":"studio.local","cores":12,"ram_gb":16,"arch":"arm64",
                "model":"Mac Studio","cpu":"M2 Max","os":"macOS 15"})",
            u"dana@studio.local · 12 cores · 16GB · arm64"_s, u"Mac Studio · M2 Max · macOS 15"_s},
        LineCase {
            "UserWithoutHostIsNotShown", R"({"id":"m","ssh_user":"dana","cores":8})", u"8 cores"_s, u""_s},
        LineCase {"HostAlone", R"({"id":"m","host":"10.0.0.2","os":"Debian"})", u"10.0.0.2"_s, u"Debian"_s},
        LineCase {"ZeroCoresAndMemoryLeftOut",
            R"({"id":"m","cores":0,"ram_gb":0,"arch":"x86_64","cpu":"i7"})", u"x86_64"_s, u"i7"_s},
        LineCase {"NegativeCountsLeftOut", R"({"id":"m","cores":-2,"ram_gb":-1,"model":"X","os":"Y"})", u""_s,
            u"X · Y"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Each id is one encoded segment of both paths; one that cannot stand in a path gives none.
struct PathCase
{
    const char *name;
    QString id;
    QString path;
};

class MachinePaths : public testing::TestWithParam<PathCase>
{
};

TEST_P(MachinePaths, EncodeTheIdAsOneSegment)
{
    EXPECT_EQ(MachineView::machinePath(GetParam().id), GetParam().path);
    // A refused id must give an empty probe path too; without this case the test would expect a
    // bare "/probe".
    EXPECT_EQ(MachineView::probePath(GetParam().id),
        GetParam().path.isEmpty() ? QString() : GetParam().path + u"/probe"_s);
}

// "../fleet" becomes "..%2Ffleet", which stays one segment and cannot climb out of devices/.
// Percent-encoding leaves dots as they are, so a bare ".." would still mean a step up and is
// refused, as is an empty id.
INSTANTIATE_TEST_SUITE_P(Rows, MachinePaths,
    testing::Values(PathCase {"Plain", u"mac-studio"_s, u"webapi/lodestar/devices/mac-studio"_s},
        PathCase {"Space", u"lab box"_s, u"webapi/lodestar/devices/lab%20box"_s},
        PathCase {"Hash", u"a#1"_s, u"webapi/lodestar/devices/a%231"_s},
        PathCase {"Question", u"a?b=1"_s, u"webapi/lodestar/devices/a%3Fb%3D1"_s},
        PathCase {"Slash", u"../fleet"_s, u"webapi/lodestar/devices/..%2Ffleet"_s},
        PathCase {"DotDotRefused", u".."_s, u""_s}, PathCase {"EmptyRefused", u""_s, u""_s}),
    [](const auto &row) { return std::string(row.param.name); });

class MachineViewTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        // The page goes before the scripts and the base fixture, so a load or check still running
        // cannot meet a service that is being reset under it.
        page.reset();
        standin().clearScripts();
        SignedInTest::TearDown();
    }

    // Returns while the first load may still be running. A second call destroys the earlier page,
    // so references from the first call must not be used after it.
    MachineView &open(const QString &id, const QString &name = u"Known name"_s)
    {
        page = std::make_unique<MachineView>(id, name);
        page->resize(640, 1400);
        page->show();
        return *page;
    }
    // Opened and its first load ended.
    MachineView &loaded(const QString &id)
    {
        open(id);
        // ASSERT_TRUE returns nothing and cannot stand in a function that returns a reference, so
        // a load that never ends is reported and the test goes on. Ended does not mean succeeded:
        // the failure tests wait here as well.
        EXPECT_TRUE(waitUntil([this] { return !page->loading(); }));
        return *page;
    }
    // Looked up by object name at each call, so no test keeps a pointer to a button the page may
    // have replaced. Null if there is none.
    QAbstractButton *probeButton() const { return page->findChild<QAbstractButton *>(u"machine.probe"_s); }
    static QString path(const QString &id) { return MachineView::machinePath(id); }

    std::unique_ptr<MachineView> page;
};

TEST_F(MachineViewTest, AFullRecordShowsEverySectionInOrder)
{
    MachineView &view = loaded(u"mac-studio"_s);
    ASSERT_TRUE(view.data());
    EXPECT_EQ(view.screen()->failure(), QString());
    // The loaded record's name takes the place of "Known name", which the page was opened with.
    EXPECT_EQ(view.title(), u"Studio Mac"_s);
    EXPECT_EQ(view.sections(),
        (QStringList {u"head"_s, u"counters"_s, u"health"_s, u"activity"_s, u"mix"_s, u"recent"_s,
            u"failures"_s, u"knowledge"_s, u"session"_s}));
    // Skips the first character and compares the next 24, which end inside "12 cores".
    EXPECT_EQ(view.findChild<QLabel *>(u"machine.line"_s)->text().mid(1, 24), u"dana@studio.local · 12 c"_s);
    EXPECT_EQ(view.findChild<QLabel *>(u"machine.seen"_s)->text(), u"seen just now"_s);
}

// A device with only its id: the head, counters, activity (a total of 0) and knowledge.
TEST_F(MachineViewTest, ASparseRecordShowsTheSectionsThatAlwaysShow)
{
    // open() and not loaded(), because the loading state and the title must be read before the
    // reply arrives.
    MachineView &view = open(u"mac-air"_s, QString());
    EXPECT_EQ(view.screen()->loading(), true);
    EXPECT_EQ(view.title(), u"mac-air"_s); // no name yet: the id
    ASSERT_TRUE(waitUntil([&] { return view.data().has_value(); }));
    EXPECT_EQ(view.sections(), (QStringList {u"head"_s, u"counters"_s, u"activity"_s, u"knowledge"_s}));
    EXPECT_EQ(view.findChild<QLabel *>(u"machine.name"_s)->text(), u"mac-air"_s);
    // The label is absent, not merely empty.
    EXPECT_EQ(view.findChild<QLabel *>(u"machine.seen"_s), nullptr);
    EXPECT_EQ(view.title(), u"mac-air"_s);
}

struct FirstFailureCase
{
    const char *name;
    int status;
    QByteArray body;
    QString shown;
};

// MachineViewTest already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class MachineFirstFailure : public MachineViewTest, public testing::WithParamInterface<FirstFailureCase>
{
};

// Nothing loaded yet: the failure takes the place of the content.
TEST_P(MachineFirstFailure, TakesThePlaceOfTheContent)
{
    standin().answer(path(u"mac-studio"_s), GetParam().status, GetParam().body);
    MachineView &view = loaded(u"mac-studio"_s);
    EXPECT_FALSE(view.data());
    EXPECT_EQ(view.screen()->failure(), GetParam().shown);
    // The failure has the page to itself: the same text must not show again as a note.
    EXPECT_EQ(view.screen()->note(), QString());
    EXPECT_EQ(view.title(), u"Known name"_s);
    EXPECT_TRUE(view.sections().isEmpty());
}

// The reply's "detail" is shown if there is one, otherwise the status, so an empty 503 gives "HTTP
// 503". Status 200 is not enough for success: an id of 7 fails on its type and the message names
// the field, while [1,2] fails before any field is read.
INSTANTIATE_TEST_SUITE_P(Rows, MachineFirstFailure,
    testing::Values(
        FirstFailureCase {"Reason", 500, R"({"detail":"The fleet is resting."})", u"The fleet is resting."_s},
        FirstFailureCase {"BareStatus", 503, "", u"HTTP 503"_s},
        FirstFailureCase {"UnreadableReply", 200, R"({"device":{"id":7}})",
            u"The server answered in an unexpected shape: device.id is not String"_s},
        FirstFailureCase {"ListReply", 200, "[1,2]",
            u"The server answered in an unexpected shape: the reply is not an object"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(MachineViewTest, ALaterFailureIsANoteAboveTheSectionsItKeeps)
{
    MachineView &view = loaded(u"mac-studio"_s);
    standin().answer(path(u"mac-studio"_s), 500, R"({"detail":"Try again soon."})");
    run(view.load());
    EXPECT_TRUE(view.data());
    EXPECT_EQ(view.screen()->note(), u"Try again soon."_s);
    EXPECT_EQ(view.screen()->failure(), QString());
    // The same nine sections that the first load gave.
    EXPECT_EQ(view.sections().size(), 9);
}

TEST_F(MachineViewTest, TwoQuickPressesSendOneProbe)
{
    MachineView &view = loaded(u"mac-studio"_s);
    // Holding the first reply back keeps that probe running while the second press, the direct
    // call and the state checks happen.
    standin().delay(MachineView::probePath(u"mac-studio"_s), 150, 1);
    probeButton()->click();
    probeButton()->click();
    // A click on a disabled button does nothing, so only a direct call shows that probe() itself
    // turns a second check away.
    view.probe();
    EXPECT_TRUE(view.probing());
    EXPECT_EQ(probeButton()->text(), u"Checking…"_s);
    EXPECT_FALSE(probeButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !view.probing(); }));
    EXPECT_EQ(standin().count(MachineView::probePath(u"mac-studio"_s)), 1);
    EXPECT_EQ(standin().count(path(u"mac-studio"_s)), 2); // the reload after it
    EXPECT_EQ(probeButton()->text(), u"Check now"_s);
    EXPECT_TRUE(probeButton()->isEnabled());
    EXPECT_EQ(view.screen()->note(), QString());
}

TEST_F(MachineViewTest, AMachineThatOnlyPullsCannotBeChecked)
{
    MachineView &view = loaded(u"win-office"_s);
    EXPECT_FALSE(probeButton()->isEnabled());
    // Goes round the disabled button: probe() has to refuse by itself, before it sends anything or
    // turns probing() on.
    view.probe();
    EXPECT_FALSE(view.probing());
    EXPECT_EQ(standin().count(MachineView::probePath(u"win-office"_s)), 0);
}

struct ProbeFailureCase
{
    const char *name;
    int status;
    QByteArray body;
    // The note expected once the check and its reload have ended; empty where the reply counts as
    // a success.
    QString shown;
};

class MachineProbeFailure : public MachineViewTest, public testing::WithParamInterface<ProbeFailureCase>
{
};

// A failed check must not end looking like a success: the successful reload after it keeps its
// text as the note, and so do later reloads, until the next check succeeds.
TEST_P(MachineProbeFailure, StaysAfterTheReloadUntilACheckSucceeds)
{
    MachineView &view = loaded(u"mac-studio"_s);
    const QString probe = MachineView::probePath(u"mac-studio"_s);
    standin().answer(probe, GetParam().status, GetParam().body);
    view.probe();
    ASSERT_TRUE(waitUntil([&] { return !view.probing(); }));
    // The first load and one reload: a failed check reloads the record as well.
    EXPECT_EQ(standin().count(path(u"mac-studio"_s)), 2);
    EXPECT_EQ(view.screen()->note(), GetParam().shown);
    run(view.load());
    EXPECT_EQ(view.screen()->note(), GetParam().shown);

    // An answer scripted without a count stays in force, so it must be cleared before a check can
    // succeed.
    standin().clearScripts();
    view.probe();
    ASSERT_TRUE(waitUntil([&] { return !view.probing(); }));
    EXPECT_EQ(view.screen()->note(), QString());
}

// An HTTP error gives its "detail" or its status. A 200 with "ok" false gives its "error", or a
// fixed sentence when it has none. A 200 that is not JSON still counts as answered and leaves no
// note.
INSTANTIATE_TEST_SUITE_P(Rows, MachineProbeFailure,
    testing::Values(
        ProbeFailureCase {"Reason", 500, R"({"detail":"The agent is busy."})", u"The agent is busy."_s},
        ProbeFailureCase {"BareStatus", 409, "", u"HTTP 409"_s},
        ProbeFailureCase {
            "NotOk", 200, R"({"ok":false,"error":"The machine is offline."})", u"The machine is offline."_s},
        ProbeFailureCase {"NotOkWithoutWords", 200, R"({"ok":false})", u"Could not reach that machine."_s},
        ProbeFailureCase {"NotJsonCountsAsAnswered", 200, "agent: ok", u""_s}),
    [](const auto &row) { return std::string(row.param.name); });

// With the service down the reload answers from the page cache: the old record must not read as
// freshly checked.
TEST_F(MachineViewTest, AFailedCheckStaysOverTheCachedCopyOfADownService)
{
    // This load has to succeed, since it provides the copy that the later reload falls back on.
    MachineView &view = loaded(u"mac-studio"_s);
    standin().answer(MachineView::probePath(u"mac-studio"_s), 502, "<html>Bad Gateway</html>", "text/html");
    standin().answer(path(u"mac-studio"_s), 502, "<html>Bad Gateway</html>", "text/html");
    view.probe();
    ASSERT_TRUE(waitUntil([&] { return !view.probing(); }));
    EXPECT_TRUE(view.data());
    EXPECT_EQ(view.screen()->note(), u"HTTP 502"_s);
}

TEST_F(MachineViewTest, AFailedLoadReplacesTheChecksFailure)
{
    MachineView &view = loaded(u"mac-studio"_s);
    standin().answer(MachineView::probePath(u"mac-studio"_s), 500, R"({"detail":"The agent is busy."})");
    view.probe();
    ASSERT_TRUE(waitUntil([&] { return !view.probing(); }));
    // The count of 1 spends this failure on the next load only. That load puts its own words over
    // the check's, and the good load after it clears the note: "The agent is busy." does not come
    // back.
    standin().answer(path(u"mac-studio"_s), 500, R"({"detail":"Try again soon."})", "application/json", 1);
    run(view.load());
    EXPECT_EQ(view.screen()->note(), u"Try again soon."_s);
    run(view.load());
    EXPECT_EQ(view.screen()->note(), QString());
}

TEST_F(MachineViewTest, AProbeReplyThatIsAListChecksNothingAndBreaksNothing)
{
    MachineView &view = loaded(u"mac-studio"_s);
    standin().answer(MachineView::probePath(u"mac-studio"_s), 200, "[1,2,3]");
    view.probe();
    // The probe must also end: a reply that stopped it halfway would leave probing() true.
    ASSERT_TRUE(waitUntil([&] { return !view.probing(); }));
    EXPECT_EQ(view.sections().size(), 9);
}

// The page load, a refresh and a probe's reload may overlap: only the newest publishes.
TEST_F(MachineViewTest, AnOlderLoadFinishingLastPublishesNothing)
{
    const QString id = u"lab-1"_s;
    // The lasting record is full and labelled "Newer", the one-time answer below is sparse, so the
    // label and the section count tell which load was published.
    standin::setDashboard(standin(), id, standin::fullDashboard(id, u"Newer"_s, 1.8e9));
    MachineView &view = loaded(id);
    QJsonObject older = standin::sparseDashboard(id);
    // This answer and the delay each serve one request, the first load() below. The second load()
    // gets the full record without waiting.
    standin().answer(path(id), 200, jsonText(older), "application/json", 1);
    standin().delay(path(id), 250, 1);
    bool olderDone = false;
    const int asked = standin().count(path(id));
    // Starts the older load without waiting for it, so the newer one can overtake it.
    QCoro::connect(view.load(), &view, [&] { olderDone = true; });
    // The older request must reach the service first, to take the slow answer.
    ASSERT_TRUE(waitUntil([&] { return standin().count(path(id)) > asked; }));
    run(view.load());
    // Without this wait the checks could run before the older reply arrived, and would pass even
    // if it then overwrote the page.
    ASSERT_TRUE(waitUntil([&] { return olderDone; }));
    ASSERT_TRUE(view.data());
    EXPECT_EQ(view.data()->device.label, u"Newer"_s);
    EXPECT_EQ(view.sections().size(), 9);
}

TEST_F(MachineViewTest, AnIdWithPathCharactersStaysOneSegmentInBothPaths)
{
    const QString id = u"lab box #2?x=1/3"_s;
    standin::setDashboard(standin(), id, standin::sparseDashboard(id));
    MachineView &view = loaded(id);
    ASSERT_TRUE(view.data());
    EXPECT_EQ(view.data()->device.id, id);
    view.probe();
    ASSERT_TRUE(waitUntil([&] { return !view.probing(); }));
    // Counted under the encoded path, so 1 means the request arrived as exactly that one segment.
    EXPECT_EQ(standin().count(MachineView::probePath(id)), 1);
    // Not one of the fleet's machines: the service says so, and the note keeps it.
    EXPECT_EQ(view.screen()->note(), u"No such machine."_s);
}

// Bad input: every section shows its state and nothing breaks.
TEST_F(MachineViewTest, OutlandishFiguresShowWithoutBreakingAnything)
{
    const QString id = u"odd"_s;
    QJsonObject record = standin::fullDashboard(id, QString(u"Line\n"_s).repeated(10), 1.8e9);
    QJsonObject device = record.value(u"device"_s).toObject();
    // Texts where figures could stand, among them one close to the largest double and one that is
    // no number, and a negative uptime.
    device.insert(u"facts"_s,
        QJsonObject {{u"battery"_s, u"-"_s}, {u"load"_s, u"-"_s}, {u"power"_s, u"-"_s},
            {u"disk_free_gb"_s, u"1e308"_s}, {u"disk_total_gb"_s, u"NaN"_s}, {u"uptime_s"_s, -5}});
    // toObject() gave a copy, so the changed facts count only once the device is put back.
    record.insert(u"device"_s, device);
    QJsonArray days;
    // Every third entry has -4 runs and the others their own index: day 3 gives -4, day 4 gives 4.
    // The days are bare numbers, not dates.
    for (int i = 0; i < 400; ++i)
        days.append(QJsonObject {{u"day"_s, QString::number(i)}, {u"runs"_s, i % 3 == 0 ? -4 : i}});
    record.insert(u"history"_s, days);
    QJsonArray actions;
    for (int i = 0; i < 10000; ++i)
        actions.append(QJsonObject {{u"ts"_s, 1.8e9 - i}, {u"title"_s, u"echo"_s}, {u"ms"_s, -i}});
    record.insert(u"recent"_s, actions);
    // Outside the hours of a day, which end at 23.
    record.insert(u"busiest_hour"_s, 25);
    record.insert(u"work"_s, QJsonObject {{u"today"_s, -1}, {u"week"_s, -7}, {u"avg_ms"_s, -3}});
    standin::setDashboard(standin(), id, record);
    MachineView &view = loaded(id);
    ASSERT_TRUE(view.data());
    EXPECT_EQ(view.sections(),
        (QStringList {u"head"_s, u"counters"_s, u"health"_s, u"activity"_s, u"mix"_s, u"recent"_s,
            u"failures"_s, u"knowledge"_s, u"session"_s}));
}

class MachineShots : public MachineViewTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(MachineShots, FullAndSparse)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"machine"_s, dataFolder() + u"/shots"_s);
    for (const QString &id : {u"mac-studio"_s, u"mac-air"_s}) {
        // Each pass replaces the page, so the reference holds only within it.
        MachineView &view = loaded(id);
        view.resize(620, id == u"mac-air"_s ? 900 : 3400);
        ASSERT_TRUE(view.data());
        shots.save(view, id == u"mac-air"_s ? u"sparse"_s : u"full"_s);
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, MachineShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace machine_view_test
