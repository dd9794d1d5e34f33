#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stop_token>

#include "core/clock.h"
#include "core/lang.h"
#include "net/project_cache.h"
#include "app/session.h"
#include "work/projects/project_warm.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace project_warm_test_file {

namespace {

const QString listPath = u"webapi/projects"_s;

// pathOf(3) is "webapi/projects/3". It starts with listPath, so the one prefix test in connect()
// records the list and the projects alike.
QString pathOf(qint64 id)
{
    return listPath + u'/' + QString::number(id);
}

// The ids go into the reply in the order given, and the tests expect the projects' requests in
// that same order.
QByteArray listOf(const QList<qint64> &active, const QList<qint64> &archived = {})
{
    const auto rows = [](const QList<qint64> &ids, const QString &status) {
        QJsonArray rows;
        for (const qint64 id : ids)
            rows.append(QJsonObject {{u"id"_s, id}, {u"workspace_id"_s, 1},
                {u"title"_s, u"Project "_s + QString::number(id)}, {u"status"_s, status}});
        return rows;
    };
    return QJsonDocument(
        QJsonObject {{u"projects"_s, rows(active, u"active"_s)},
            {u"archived"_s, rows(archived, u"archived"_s)},
            {u"workspaces"_s, QJsonArray {QJsonObject {{u"id"_s, 1}, {u"name"_s, u"Home"_s}}}},
            {u"invites"_s, QJsonArray {}}})
        .toJson(QJsonDocument::Compact);
}

QByteArray projectPage(qint64 id)
{
    return QJsonDocument(QJsonObject {{u"project"_s,
                             QJsonObject {{u"id"_s, id}, {u"title"_s, u"Project "_s + QString::number(id)}}}})
        .toJson(QJsonDocument::Compact);
}

class WarmTest : public StandinTest
{
protected:
    // connect() comes last, so waits asked of the clock during the sign-in are not in m_waits. The
    // reset comes before any run, since a mark left for "demo" would make the first warm() skip.
    void SetUp() override
    {
        Session::shared();
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        ProjectWarm::resetForTesting();
        as(u"demo"_s);
        connect();
    }
    void TearDown() override
    {
        ProjectWarm::resetForTesting();
        // Undoes the sum of all later() calls, in either direction: after a shift of -3600 this
        // adds 3600 back, so the next test meets an unshifted clock.
        Clock::shared().shift(-m_shifted);
        Session::resetForTesting();
        StandinTest::TearDown();
    }

    // Signed in everywhere: the requests' cookie and the session's own account.
    void as(const QString &user)
    {
        signIn(user);
        run(Session::shared().signIn(user, user + u"-pass"_s));
        // A failed assertion here returns from as() alone; the calling test goes on.
        ASSERT_EQ(Session::shared().user(), user);
    }
    // The projects' pages, in the order the stand-in was asked for them, and the app waits.
    void connect()
    {
        // The full name QObject::connect is needed within the fixture and its tests, because a
        // plain connect would find this method first.
        QObject::connect(&standin(), &Standin::requestSeen, &standin(), [this](const QString &path) {
            if (path.startsWith(listPath))
                m_asked.append(path);
        });
        // The wait is recorded before the hook runs, so a hook that stops the run still leaves its
        // wait in m_waits.
        m_clockWatch.emplace([this](double seconds) {
            m_waits.append(seconds);
            if (m_onWait)
                m_onWait(seconds);
        });
    }
    void page(const QList<qint64> &active, const QList<qint64> &archived = {})
    {
        standin().setPage(listPath, listOf(active, archived));
        for (const qint64 id : active + archived)
            standin().setPage(pathOf(id), projectPage(id));
    }
    // The user is read at the moment of the call, so a test that changes users must do so before
    // it. The default token belongs to no stop source and can never ask for a stop.
    void warm(bool active = true, std::stop_token stop = {})
    {
        run(ProjectWarm::run(Session::shared().user(), active, stop));
    }
    // Moves the app's clock without waiting and keeps the sum for TearDown.
    void later(double seconds)
    {
        Clock::shared().shift(seconds);
        m_shifted += seconds;
    }
    // Clears what the fixture recorded but not the mark, so the next run is judged by its own
    // requests while the earlier run still counts.
    void forget()
    {
        m_asked.clear();
        m_waits.clear();
    }

    QStringList m_asked;
    QList<double> m_waits;
    // Empty unless a test wants to act in the middle of a run, at the start of a wait.
    std::function<void(double)> m_onWait;
    double m_shifted = 0;
    std::optional<ClockWatch> m_clockWatch;
};

TEST_F(WarmTest, WaitsFourSecondsThenFetchesTheListThenEveryProjectInOrder)
{
    // The ids are out of numeric order on purpose of the check: a fetch sorted by id would ask for
    // 1, 2, 3 and fail, as would one that took the archived projects first.
    page({3, 1, 2}, {31, 30});
    warm();
    // value(0) gives 0.0 for an empty list, so a run that never waited fails here instead of
    // reading past the end.
    EXPECT_EQ(m_waits.value(0), 4.0);
    EXPECT_EQ(m_asked, (QStringList {listPath, pathOf(3), pathOf(1), pathOf(2), pathOf(31), pathOf(30)}));
    // The pages are stored for the user, so a project opened later finds its reply.
    EXPECT_TRUE(ProjectCache::read(listPath, u"demo"_s).has_value());
    for (const qint64 id : {3, 1, 2, 31, 30})
        EXPECT_TRUE(ProjectCache::read(pathOf(id), u"demo"_s).has_value()) << id;
}

TEST_F(WarmTest, OneRequestAtATime)
{
    page({1, 2});
    standin().delay(pathOf(1), 200);
    // How many replies of the first project had gone out when the second was asked for.
    std::optional<int> firstAnsweredWhenSecondAsked;
    // The count is taken at the moment the second project is asked for. Requests sent side by side
    // would give 0, since the first reply is held for a while; an empty optional means the second
    // request never came.
    QObject::connect(&standin(), &Standin::requestSeen, &standin(), [&](const QString &path) {
        if (path == pathOf(2))
            firstAnsweredWhenSecondAsked = standin().answered(pathOf(1));
    });
    warm();
    EXPECT_EQ(standin().count(pathOf(1)), 1);
    ASSERT_TRUE(firstAnsweredWhenSecondAsked) << "the second project was never asked for";
    EXPECT_EQ(*firstAnsweredWhenSecondAsked, 1) << "the next page waits for the held reply";
}

TEST_F(WarmTest, AFailingProjectDoesNotStopTheOthers)
{
    page({1, 2, 3});
    // Two kinds of failure: an error status for project 2 and a successful status with an
    // unreadable body for project 1. Both are set after page(), which gives the same paths good
    // replies.
    standin().answer(pathOf(2), 500, R"({"detail":"boom"})");
    standin().answer(pathOf(1), 200, "not json at all", "application/json");
    warm();
    EXPECT_EQ(m_asked, (QStringList {listPath, pathOf(1), pathOf(2), pathOf(3)}));
}

// An empty list is a complete answer, so the run counts as done and the next one, started at once,
// asks for nothing.
TEST_F(WarmTest, AnEmptyListFetchesNothingMoreAndKeepsTheMark)
{
    page({});
    warm();
    EXPECT_EQ(m_asked, QStringList {listPath});
    forget();
    warm();
    EXPECT_TRUE(m_asked.isEmpty());
}

// ---- at most once per user in 600 s, counted from the start of the previous run

struct SpacingCase
{
    const char *name;
    double later; // app seconds between the two runs
    bool again;
};
class WarmSpacing : public WarmTest, public testing::WithParamInterface<SpacingCase>
{
};

TEST_P(WarmSpacing, OnlyMoreThan600SecondsLetsTheNextRunStart)
{
    const SpacingCase &row = GetParam();
    page({1});
    warm();
    ASSERT_EQ(m_asked.size(), 2);
    forget();
    // The limit counts from the start of the first run, so that run's own 4 s wait can be part of
    // the gap: 590 becomes about 594, still under 600, while 610 is over it either way.
    later(row.later);
    warm();
    EXPECT_EQ(m_asked, row.again ? (QStringList {listPath, pathOf(1)}) : QStringList());
    EXPECT_EQ(m_waits.isEmpty(), !row.again) << "a skipped run does not even wait";
}

INSTANTIATE_TEST_SUITE_P(Rows, WarmSpacing,
    testing::Values(SpacingCase {"atOnce", 0, false}, SpacingCase {"within", 590, false},
        SpacingCase {"after", 610, true},
        // A clock set back counts as no time passed at all.
        SpacingCase {"clockSetBack", -3600, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(WarmTest, EachUserHasAMarkOfItsOwn)
{
    page({1});
    warm();
    as(u"member"_s);
    page({1});
    // Cleared after the sign-in and the new page, so only the second user's run is compared.
    forget();
    warm();
    EXPECT_EQ(m_asked, (QStringList {listPath, pathOf(1)}));
}

// ---- which early ends keep the mark

enum class End {
    StoppedInTheWait,
    ListFails,
    ListRefused,
    ListUndecodable,
    StoppedAmongProjects,
    UserChanged
};

struct EndCase
{
    const char *name;
    End end;
    QStringList asked; // by the first run
    // With the mark gone the second run asks for the list again, so its list of requests is not
    // empty.
    bool markKept; // a second run at once fetches nothing
};
class WarmEnds : public WarmTest, public testing::WithParamInterface<EndCase>
{
};

TEST_P(WarmEnds, RemoveTheMarkOnlyBeforeAnyProjectWasAsked)
{
    const EndCase &row = GetParam();
    page({1, 2, 3});
    std::stop_source stop;
    switch (row.end) {
    case End::StoppedInTheWait:
        // The stop arrives as the 4 s wait begins, before the list is asked for, so the first run
        // makes no request at all.
        m_onWait = [&](double seconds) {
            if (seconds == 4)
                stop.request_stop();
        };
        break;
    case End::ListFails:
        standin().answer(listPath, 500, "", "application/json", 1);
        break;
    case End::ListRefused:
        standin().answer(listPath, 403, R"({"detail":"Not allowed"})", "application/json", 1);
        break;
    case End::ListUndecodable:
        standin().answer(listPath, 200, "<html>busy</html>", "application/json", 1);
        break;
    case End::StoppedAmongProjects:
        // The stop arrives while project 1 is being answered: that request has been made, and
        // projects 2 and 3 are not asked for.
        QObject::connect(&standin(), &Standin::requestSeen, &standin(), [&](const QString &path) {
            if (path == pathOf(1))
                stop.request_stop();
        });
        break;
    case End::UserChanged:
        // Another user signs in while the first project's page is on its way.
        standin().delay(pathOf(1), 600000, 1);
        QObject::connect(&standin(), &Standin::requestSeen, &standin(), [&](const QString &path) {
            if (path == pathOf(1))
                QTimer::singleShot(0, &standin(), [&] {
                    as(u"member"_s);
                    standin().releaseHeld();
                });
        });
        break;
    }
    warm(true, stop.get_token());
    EXPECT_EQ(m_asked, row.asked);
    m_onWait = {};
    // Marks are kept per user, so the second run must be made as "demo" again; "member" has no
    // mark and would fetch in any case.
    if (row.end == End::UserChanged) {
        as(u"demo"_s);
    }
    forget();
    warm();
    EXPECT_EQ(m_asked.isEmpty(), row.markKept) << m_asked.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, WarmEnds,
    testing::Values(EndCase {"stoppedInTheWait", End::StoppedInTheWait, {}, false},
        EndCase {"listFails", End::ListFails, {listPath}, false},
        EndCase {"listRefused", End::ListRefused, {listPath}, false},
        EndCase {"listUndecodable", End::ListUndecodable, {listPath}, false},
        EndCase {"stoppedAmongProjects", End::StoppedAmongProjects, {listPath, pathOf(1)}, true},
        EndCase {"userChanged", End::UserChanged, {listPath, pathOf(1)}, true}),
    [](const auto &row) { return std::string(row.param.name); });

// The active run follows at once and still fetches, which it could not do if the inactive one had
// left a mark.
TEST_F(WarmTest, AnInactiveWindowDoesNothingAndLeavesNoMark)
{
    page({1});
    warm(false);
    EXPECT_TRUE(m_asked.isEmpty());
    EXPECT_TRUE(m_waits.isEmpty());
    warm(true);
    EXPECT_EQ(m_asked, (QStringList {listPath, pathOf(1)}));
}

TEST_F(WarmTest, NobodySignedInDoesNothingAndLeavesNoMark)
{
    page({1});
    run(Session::shared().signOut());
    // Guards the test's premise: without a real sign-out the empty lists below would prove
    // nothing.
    ASSERT_NE(Session::shared().gate().kind, Session::Gate::Kind::Inside);
    warm();
    EXPECT_TRUE(m_asked.isEmpty());
    EXPECT_TRUE(m_waits.isEmpty());
    as(u"demo"_s);
    warm();
    EXPECT_EQ(m_asked, (QStringList {listPath, pathOf(1)}));
}

} // namespace

} // namespace project_warm_test_file
