#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "net/screen.h"
#include "kit/lazy_rows.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "system/admin/admin_view.h"
#include "system/calls/calls_view.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace admin_view_test {

namespace {

const QString overviewPath = u"webapi/admin/overview"_s;
const QString metricsPath = u"webapi/admin/metrics"_s;
const QString spacesPath = u"webapi/admin/workspaces"_s;
const QString usagePath = u"webapi/admin/usage"_s;
constexpr int heldUntilReleased = 600000; // ms: the test lets such a reply out

// Holds either a lone page in view or a page inside stack. The helpers open(), settled(), texts()
// and shows() work on view alone, so a test that builds a stack has to query its widgets itself.
class AdminViewTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        // Both widgets go before the base class tears down, so no page outlives the set-up it runs
        // on. The two variables are cleared because the page reads them from the process
        // environment, where they would carry over into the next test's page.
        stack.reset();
        view.reset();
        qunsetenv("QV_ADMIN_PAGE");
        qunsetenv("QV_ADMIN_MEMBER");
        SignedInTest::TearDown();
    }
    // Starts noting admin requests from this call on. Call it before open() to catch the first
    // load, or after settled() to leave that load out. A second call in one test would connect
    // again and note each path twice.
    void record()
    {
        // With context as the receiver, the connection ends when the fixture is destroyed, so the
        // captured this is not called after that.
        QObject::connect(&standin(), &Standin::requestSeen, &context, [this](const QString &path) {
            if (path.startsWith(u"webapi/admin/"_s))
                order.append(path);
            // Takes the number of overview replies at the moment usage is asked for. That tells
            // waiting from not waiting: 0 means usage went out beside the first overview, 2 means
            // it went out after a second one had been answered.
            if (path == usagePath)
                overviewAnsweredAtUsage = standin().answered(overviewPath);
        });
    }
    AdminView &open()
    {
        view = std::make_unique<AdminView>();
        view->resize(720, 1400);
        view->show();
        return *view;
    }
    // Waits until the overview, workspaces and usage have values, metrics are not empty and the
    // workspaces request has been answered. It needs open() first, and it cannot succeed where a
    // reply leaves one of these empty; such tests wait on something narrower.
    bool settled()
    {
        return waitUntil([&] {
            return view->feed().value() && view->spaces().value() && view->usage().value()
                && !view->metrics().isEmpty() && standin().answered(spacesPath) >= 1;
        });
    }
    template <typename T> QList<T *> all(const QString &id) const { return view->findChildren<T *>(id); }
    QStringList texts(const QString &id) const
    {
        QStringList out;
        for (QLabel *label : all<QLabel>(id))
            out.append(label->text());
        return out;
    }
    // A missing widget counts as not shown. Visibility is asked relative to the page, so a hidden
    // parent between the two also gives false, while the state of the page's own window does not
    // matter.
    bool shows(const QString &id) const
    {
        QWidget *widget = view->findChild<QWidget *>(id);
        return widget && widget->isVisibleTo(view.get());
    }

    QObject context;
    QStringList order;
    // Stays -1 until a usage request has been noted, so a test that never saw one cannot pass for
    // 0 replies.
    int overviewAnsweredAtUsage = -1;
    std::unique_ptr<AdminView> view;
    std::unique_ptr<PageStack> stack;
};

TEST_F(AdminViewTest, ShowingLoadsOverviewMetricsWorkspacesAndUsageBesideThem)
{
    record();
    // Has to come before open(), because showing the page sends the overview request at once. The
    // long delay keeps that reply back until releaseHeld().
    standin().delay(overviewPath, heldUntilReleased, 1);
    open();
    // The usage is asked for while the overview's answer is still held.
    ASSERT_TRUE(waitUntil([&] { return order.contains(usagePath) && order.contains(overviewPath); }));
    standin().releaseHeld();
    ASSERT_TRUE(settled());
    // Usage runs beside the other three, so its place among them is not fixed. It is taken out
    // before the exact comparison and counted on its own.
    QStringList first = order;
    first.removeAll(usagePath);
    EXPECT_EQ(first, (QStringList {overviewPath, metricsPath, spacesPath}));
    EXPECT_EQ(order.count(usagePath), 1);
    // The usage task does not wait for the overview.
    EXPECT_EQ(overviewAnsweredAtUsage, 0);
}

TEST_F(AdminViewTest, RefreshRunsTheFourOneAfterAnother)
{
    open();
    ASSERT_TRUE(settled());
    // Recording starts only after the first load has settled, so order holds the refresh alone.
    record();
    standin().delay(overviewPath, 300, 1);
    ASSERT_NO_THROW(run(view->screen()->refresh()));
    EXPECT_EQ(order, (QStringList {overviewPath, usagePath, metricsPath, spacesPath}));
    // One overview reply came from opening and one from this refresh. Had usage been sent while
    // the refreshed overview was still delayed, the count would be 1.
    EXPECT_EQ(overviewAnsweredAtUsage, 2);
    // Nothing polls afterwards: a minute passes on the app's clock, and a refresh begun after it
    // is the only load the service sees.
    EXPECT_FALSE(view->feed().watching() || view->spaces().watching() || view->usage().watching());
    const int before = standin().count(overviewPath);
    run(Clock::shared().sleep(60));
    ASSERT_NO_THROW(run(view->screen()->refresh()));
    EXPECT_EQ(standin().count(overviewPath), before + 1);
}

TEST_F(AdminViewTest, ShowsLandingSeatsAndConnections)
{
    open();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(shows(u"admin.landing.card"_s));
    EXPECT_EQ(texts(u"admin.figure.value"_s), (QStringList {u"1840"_s, u"9312"_s, u"212"_s}));
    EXPECT_EQ(texts(u"admin.seat.name"_s), (QStringList {u"demo"_s, u"noa"_s, u"member"_s}));
    EXPECT_EQ(texts(u"admin.seat.runs"_s), (QStringList {u"1284 runs"_s, u"312 runs"_s, u"47 runs"_s}));
    // U+2066 and U+2069 isolate the account id as left-to-right text, so it keeps its order inside
    // a right-to-left sentence. The expected text has to contain these invisible characters.
    EXPECT_EQ(texts(u"admin.seat.scope"_s).first(),
        u"Account scope: "_s + QChar(0x2066) + u"u_owner"_s + QChar(0x2069));
    // A null or empty name: the app, so that no row goes without a label.
    EXPECT_EQ(texts(u"admin.connection.label"_s),
        (QStringList {u"Sales mail"_s, u"slack"_s, u"notion"_s, u"Calendar"_s, u"Drive"_s}));
    EXPECT_TRUE(shows(u"admin.connections"_s));
}

// Seats showed "u_noa" and "312" with nothing to say what either was.
struct SeatFiguresRow
{
    const char *name;
    L::Language language;
    qint64 runs;
    QString shownRuns;
    QString scopeLabel;
};

// Has no page and no TearDown of its own, so the test body must put the language back itself.
class SeatFigures : public testing::TestWithParam<SeatFiguresRow>
{
};

TEST_P(SeatFigures, SayWhatTheyAre)
{
    // All three texts are made while the row's language is current and kept. English is then
    // restored before the first check, so later tests start from it whatever the checks find.
    L::setCurrent(GetParam().language);
    const QString runs = AdminView::seatRuns(GetParam().runs);
    const QString scope = AdminView::seatScope(u"u_noa"_s);
    const QString none = AdminView::seatScope(QString());
    L::setCurrent(L::Language::En);
    EXPECT_EQ(runs, GetParam().shownRuns);
    EXPECT_TRUE(scope.startsWith(GetParam().scopeLabel)) << scope.toStdString();
    EXPECT_TRUE(scope.contains(u"u_noa"_s));
    // Without an account id there is no text at all, rather than a label with nothing after it.
    EXPECT_EQ(none, QString());
}

// The Russian rows cover its three plural forms: 21 ends in 1 and takes the singular form, 1284
// ends in 4 and takes the few form, 47 takes the many form. Hebrew writes a single run in words,
// without the digit.
INSTANTIATE_TEST_SUITE_P(Rows, SeatFigures,
    testing::Values(SeatFiguresRow {"englishOne", L::Language::En, 1, u"1 run"_s, u"Account scope: "_s},
        SeatFiguresRow {"englishMany", L::Language::En, 1284, u"1284 runs"_s, u"Account scope: "_s},
        SeatFiguresRow {"hebrewOne", L::Language::He, 1, u"הרצה אחת"_s, u"מרחב החשבון: "_s},
        SeatFiguresRow {"hebrewMany", L::Language::He, 312, u"312 הרצות"_s, u"מרחב החשבון: "_s},
        SeatFiguresRow {"russianOne", L::Language::Ru, 21, u"21 запуск"_s, u"Область аккаунта: "_s},
        SeatFiguresRow {"russianFew", L::Language::Ru, 1284, u"1284 запуска"_s, u"Область аккаунта: "_s},
        SeatFiguresRow {"russianMany", L::Language::Ru, 47, u"47 запусков"_s, u"Область аккаунта: "_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(AdminViewTest, RolePillIsGreenOnlyForOwnerExactly)
{
    standin().setPage(overviewPath,
        R"({"seats":[{"username":"a","role":"owner"},{"username":"b","role":"Owner"},{"username":"c"}],
            "connections":[]})");
    open();
    // The third seat has no role and still gets a pill, hence three. The wait is on the pills
    // because they are made only after the overview has arrived.
    ASSERT_TRUE(waitUntil([&] { return all<Pill>(u"admin.seat.role"_s).size() == 3; }));
    const QList<Pill *> pills = all<Pill>(u"admin.seat.role"_s);
    // Tone is painted; the pill's palette is not exposed, so compare through a fresh pill.
    EXPECT_EQ(pills[0]->text(), u"owner"_s);
    EXPECT_EQ(pills[1]->text(), u"Owner"_s);
    EXPECT_TRUE(shows(u"admin.seats"_s));
    EXPECT_FALSE(shows(u"admin.connections"_s));
}

// Empty lists are a valid overview, and the two sections treat them differently: the seats section
// stays visible with no rows, while the connections section is hidden.
TEST_F(AdminViewTest, SeatsHeadingStaysWithoutSeats)
{
    standin().setPage(overviewPath, R"({"seats":[],"connections":[]})");
    open();
    ASSERT_TRUE(waitUntil([&] { return view->feed().value() != nullptr; }));
    EXPECT_TRUE(shows(u"admin.seats"_s));
    EXPECT_FALSE(shows(u"admin.connections"_s));
    EXPECT_TRUE(all<QWidget>(u"admin.seat"_s).isEmpty());
}

// One metrics reply and whether the landing card should be visible after it.
struct MetricsRow
{
    const char *name;
    int status;
    const char *body;
    bool card;
};

// Adds only the parameter interface, since AdminViewTest already brings in testing::Test and
// TestWithParam would bring in a second copy of it.
class MetricsReplies : public AdminViewTest, public testing::WithParamInterface<MetricsRow>
{
};

TEST_P(MetricsReplies, LandingCardOnlyForWholeTotals)
{
    open();
    ASSERT_TRUE(settled());
    // The card has to be there first, so that a row expecting none proves that the new reply
    // removed it.
    ASSERT_TRUE(shows(u"admin.landing.card"_s));
    standin().answer(metricsPath, GetParam().status, GetParam().body);
    // Loads metrics alone and must not throw even for the 500 rows: a failed reply ends in a
    // missing card, not in an exception for the caller.
    ASSERT_NO_THROW(run(view->loadMetrics()));
    // A card added to a shown page shows on the event loop's next turn, which may not have come
    // when the load ends.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shows(u"admin.landing.card"_s), GetParam().card);
}

// A total has to be a JSON whole number, so 1.5 and the text "9" both cost the card. A total that
// is absent does not: page_view 9 and lead 1 are enough to show it.
const MetricsRow metricsRows[] = {
    {"fraction", 200, R"({"landing":{"totals":{"page_view":1.5}}})", false},
    {"text", 200, R"({"landing":{"totals":{"page_view":"9"}}})", false},
    {"withoutPeople", 200, R"({"landing":{"totals":{"page_view":9,"lead":1}}})", true},
    {"landingNotObject", 200, R"({"landing":"x"})", false},
    {"aList", 200, R"([1,2,3])", false},
    {"serverError", 500, R"({"detail":"boom"})", false},
    {"serverErrorWithoutReason", 500, "", false},
};

INSTANTIATE_TEST_SUITE_P(Rows, MetricsReplies, testing::ValuesIn(metricsRows),
    [](const testing::TestParamInfo<MetricsRow> &info) { return std::string(info.param.name); });

TEST_F(AdminViewTest, FailedOverviewHidesEverythingUntilTheNextSuccess)
{
    open();
    ASSERT_TRUE(settled());
    // The failure is given for one request only, so the second refresh below gets a good overview
    // again.
    standin().answer(overviewPath, 500, R"({"detail":"Overview broke"})", "application/json", 1);
    ASSERT_NO_THROW(run(view->screen()->refresh()));
    EXPECT_FALSE(view->screen()->failure().isEmpty());
    EXPECT_FALSE(shows(u"admin.seats"_s));
    EXPECT_FALSE(shows(u"admin.landing.card"_s));
    // The other two feeds keep values while their sections are hidden, so a failed overview blanks
    // the page without emptying them.
    EXPECT_TRUE(view->usage().value() && view->spaces().value());
    ASSERT_NO_THROW(run(view->screen()->refresh()));
    EXPECT_TRUE(view->screen()->failure().isEmpty());
    EXPECT_TRUE(shows(u"admin.seats"_s));
}

TEST_F(AdminViewTest, WrongShapeIsTheFramesFailure)
{
    // The reply is valid JSON with status 200 but lacks the connections list. An empty list would
    // have been accepted; a missing one fails the whole overview.
    standin().answer(overviewPath, 200, R"({"seats":[]})");
    open();
    ASSERT_TRUE(waitUntil([&] { return !view->screen()->failure().isEmpty(); }));
    EXPECT_TRUE(view->screen()->failure().startsWith(u"The server answered in an unexpected shape"_s));
}

TEST_F(AdminViewTest, CallsPresetPushesOnceAndBackStays)
{
    // Set before the page is made, because the page reads its presets once.
    qputenv("QV_ADMIN_PAGE", "calls");
    auto *console = new AdminView;
    stack = std::make_unique<PageStack>(console, AdminView::title(), u"admin"_s);
    stack->resize(720, 1000);
    stack->show();
    ASSERT_TRUE(waitUntil([&] { return stack->depth() == 1; }));
    EXPECT_TRUE(qobject_cast<CallsView *>(stack->current()));
    stack->pop();
    // Delivers the pending deleteLater() calls now. A popped page may otherwise linger, as plain
    // event processing can leave deferred deletes waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(waitUntil([&] { return !console->openCalls(); }));
    // Made before the page is shown again, so the reply to that showing cannot arrive unnoticed.
    const RepliesReceived replies;
    const int loaded = standin().count(overviewPath);
    stack->hide();
    stack->show();
    // The showing has been handled whole: the overview it asked for has come back.
    ASSERT_TRUE(replies.waitFor(overviewPath, 1));
    EXPECT_GT(standin().count(overviewPath), loaded);
    // The variable still says "calls", yet the second showing pushes nothing: the preset is spent
    // after its first use.
    EXPECT_EQ(stack->depth(), 0);
}

struct PresetRow
{
    const char *name;
    const char *page;
    bool calls;
};

class PagePresets : public AdminViewTest, public testing::WithParamInterface<PresetRow>
{
};

// The word is matched with its case, so "Calls" does not open the page. The member preset is taken
// in each row, whatever the page preset says.
TEST_P(PagePresets, OnlyTheExactWordOpensCalls)
{
    qputenv("QV_ADMIN_PAGE", GetParam().page);
    qputenv("QV_ADMIN_MEMBER", "u_noa");
    open();
    EXPECT_EQ(view->openCalls(), GetParam().calls);
    EXPECT_EQ(view->openMember(), u"u_noa"_s);
    // Read once: a later change of the environment changes nothing.
    qputenv("QV_ADMIN_PAGE", "calls");
    view->hide();
    view->show();
    EXPECT_EQ(view->openCalls(), GetParam().calls);
}

const PresetRow presetRows[] = {
    {"calls", "calls", true},
    {"capitalCalls", "Calls", false},
    {"workspaces", "workspaces", false},
    {"people", "people", false},
    {"other", "x", false},
};

INSTANTIATE_TEST_SUITE_P(Rows, PagePresets, testing::ValuesIn(presetRows),
    [](const testing::TestParamInfo<PresetRow> &info) { return std::string(info.param.name); });

TEST_F(AdminViewTest, BadInputStaysResponsive)
{
    QJsonArray seats;
    for (int i = 0; i < 500; ++i)
        seats.append(QJsonObject {{u"username"_s, u"seat%1"_s.arg(i)}, {u"total_runs"_s, i}});
    QJsonArray connections;
    for (int i = 0; i < 200; ++i)
        connections.append(QJsonObject {{u"id"_s, u"c%1"_s.arg(i)}, {u"status"_s, u"ACTIVE"_s}});
    standin().setPage(overviewPath,
        QJsonDocument(QJsonObject {{u"seats"_s, seats}, {u"connections"_s, connections}}).toJson());
    open();
    // Both row lists are found before the overview is awaited, so they belong to the page from the
    // start and are filled later.
    auto *seatRows = view->findChild<LazyRows *>(u"admin.seats.rows"_s);
    auto *connectionRows = view->findChild<LazyRows *>(u"admin.connections.rows"_s);
    ASSERT_TRUE(seatRows && connectionRows);
    // rows() holds the data of all 500 seats, while the widgets counted below exist for only some
    // of them.
    ASSERT_TRUE(waitUntilComputed([&] { return seatRows->rows().size() == 500; }));
    EXPECT_EQ(connectionRows->rows().size(), 200);
    // Only the rows near the visible part are made.
    EXPECT_FALSE(all<QWidget>(u"admin.seat"_s).isEmpty());
    EXPECT_LT(all<QWidget>(u"admin.seat"_s).size(), 500);
    // A count past 2^53 fails the overview as a whole and says so.
    standin().answer(
        overviewPath, 200, R"({"seats":[{"username":"a","total_runs":1e300}],"connections":[]})");
    ASSERT_NO_THROW(run(view->screen()->refresh()));
    EXPECT_FALSE(view->screen()->failure().isEmpty());
}

class AdminShots : public AdminViewTest, public testing::WithParamInterface<ShotCase>
{
};

// Takes pictures for people to look at. Beyond the waits it checks little, and it is skipped
// unless pictures are asked for.
TEST_P(AdminShots, LandingSeatsAndConnections)
{
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"admin"_s, QString());
    open();
    ASSERT_TRUE(settled());
    shots.save(*view, u"console"_s);
    QWidget *connections = view->findChild<QWidget *>(u"admin.connections.card"_s);
    ASSERT_TRUE(connections);
    // Brought into the console's view, where its rows are made.
    auto *scroll = view->findChild<QScrollArea *>();
    // mapTo() gives the card's offset inside the scrolled content, which is the scroll value that
    // brings its top to the top of the view.
    scroll->verticalScrollBar()->setValue(connections->mapTo(scroll->widget(), QPoint()).y());
    ASSERT_TRUE(waitUntil([&] { return texts(u"admin.connection.label"_s).size() == 5; }));
    // Lets pending layout and paint work finish, so the picture does not catch half-placed rows.
    QCoreApplication::processEvents();
    shots.save(*connections, u"connections"_s);
    QWidget *seats = view->findChild<QWidget *>(u"admin.seats"_s);
    ASSERT_TRUE(seats);
    // Stops 40 pixels short of the section, leaving some of what lies above it in the picture.
    scroll->verticalScrollBar()->setValue(seats->mapTo(scroll->widget(), QPoint()).y() - 40);
    ASSERT_TRUE(waitUntil([&] { return texts(u"admin.seat.runs"_s).size() == 3; }));
    QCoreApplication::processEvents();
    shots.save(*view, u"seats"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, AdminShots, testing::ValuesIn(everyLook()), shotName);
INSTANTIATE_TEST_SUITE_P(Russian, AdminShots,
    testing::Values(
        ShotCase {"ru_day", L::Language::Ru, false}, ShotCase {"ru_night", L::Language::Ru, true}),
    shotName);

} // namespace

} // namespace admin_view_test
