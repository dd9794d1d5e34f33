#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stop_token>

#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "app/session.h"
#include "work/projects/project_inbox.h"
#include "standin/chat/chat_state.h"
#include "standin/work/work_projects.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace project_inbox_test_file {

namespace {

// Used both to prepare replies and to count requests, so a count of 0 proves that the inbox
// fetched nothing.
const QString projectsPath = u"webapi/projects"_s;

// One project of the page; without `seq` it has no last message.
struct Said
{
    qint64 id;
    // Leaving this unset drops `last_message` from the row, while 0 sends a message numbered 0.
    // Both are tested, and neither makes a project unread.
    std::optional<qint64> seq;
};

// Texts are derived from the numbers: id 12 with seq 5 gives "Project 12" and "Message 5". The
// workspace id 1 matches the single workspace that pageOf() sends.
QJsonObject project(const Said &said, const QString &status = u"active"_s)
{
    QJsonObject row {{u"id"_s, said.id}, {u"workspace_id"_s, 1},
        {u"title"_s, u"Project "_s + QString::number(said.id)}, {u"status"_s, status}};
    if (said.seq) {
        row.insert(u"last_message"_s,
            QJsonObject {{u"seq"_s, *said.seq}, {u"text"_s, u"Message "_s + QString::number(*said.seq)},
                {u"created_at"_s, 1.7e9}});
    }
    return row;
}

// Archived projects go into an array of their own and also carry the status "archived". Both
// arrays keep the order of the arguments, which the tests on ties depend on.
QByteArray pageOf(const QList<Said> &active, const QList<Said> &archived = {})
{
    QJsonArray projects;
    for (const Said &said : active)
        projects.append(project(said));
    QJsonArray old;
    for (const Said &said : archived)
        old.append(project(said, u"archived"_s));
    return QJsonDocument(
        QJsonObject {{u"projects"_s, projects}, {u"archived"_s, old},
            {u"workspaces"_s, QJsonArray {QJsonObject {{u"id"_s, 1}, {u"name"_s, u"Home"_s}}}},
            {u"invites"_s, QJsonArray {}}})
        .toJson(QJsonDocument::Compact);
}

// Keeps the order, so comparing the result checks the sorting as well as the membership.
QList<qint64> idsOf(const QList<ProjectRow> &projects)
{
    QList<qint64> ids;
    for (const ProjectRow &project : projects)
        ids.append(project.id);
    return ids;
}

// Builds a marks map in its stored shape: project id as text, then the last message read. Values
// are plain QVariants so that a test can also store a wrong type.
QVariantMap marks(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    QVariantMap map;
    for (const auto &[key, value] : entries)
        map.insert(key, value);
    return map;
}

// A refresh started and left running; its answer lands here.
struct Pending
{
    // Held by shared pointer because the callback in start() keeps its own reference: the answer
    // has somewhere to land even if the Pending is gone, and copies see the same answer.
    // Dereference the inner optional only once done() is true.
    std::shared_ptr<std::optional<bool>> result = std::make_shared<std::optional<bool>>();
    bool done() const { return result->has_value(); }
};

// Returns without waiting for the answer, so a test can act while the refresh is in flight and
// then wait on done().
Pending start(ProjectInbox &inbox)
{
    Pending pending;
    QCoro::connect(inbox.refresh(), &inbox, [result = pending.result](bool ok) { *result = ok; });
    return pending;
}

// Gives a test the demo account signed in, English texts, a known settings file and an empty
// inbox.
class ProjectInboxTest : public StandinTest
{
protected:
    void SetUp() override
    {
        // Made first, the session installs its link, which the fixture's sign-in then replaces.
        Session::shared();
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        // The path is remembered so that stored() can open the same file without going through
        // Defaults. Defaults is switched to it before the inbox is reset and the account signs in.
        m_settings = dataFolder() + u"/defaults.ini"_s;
        Defaults::useFileForTesting(m_settings);
        inbox().resetForTesting();
        as(u"demo"_s);
    }
    void TearDown() override
    {
        inbox().resetForTesting();
        Session::resetForTesting();
        // Static so that the folder outlives this function. A plain local would be deleted on
        // return while Defaults still pointed into it.
        static QTemporaryDir after;
        Defaults::useFileForTesting(after.filePath(u"settings.ini"_s));
        L::setCurrent(L::Language::En);
        StandinTest::TearDown();
    }

    ProjectInbox &inbox() { return ProjectInbox::shared(); }
    // Signed in everywhere: the requests' cookie and the session's own account.
    void as(const QString &user)
    {
        signIn(user);
        run(Session::shared().signIn(user, user + u"-pass"_s));
        // A failed ASSERT leaves only this helper, not the calling test, which carries on with the
        // failure recorded.
        ASSERT_EQ(Session::shared().user(), user);
    }
    // The marks as the app would read them after a restart: a fresh settings object.
    QVariant stored(const QString &user = u"demo"_s) const
    {
        QSettings fresh(m_settings, QSettings::IniFormat);
        // An invalid QVariant means that the key is absent, which is how tests tell "nothing was
        // written" from an empty map.
        return fresh.value(ProjectInbox::key(user));
    }
    // Runs a refresh to its end. True does not prove that a page was fetched: the signed-out test
    // expects true with no request sent.
    bool refreshed() { return run(inbox().refresh()); }

    QString m_settings;
};

// ---- which projects are unread, and in which order

struct UnreadCase
{
    const char *name;
    QList<Said> page;
    QVariantMap marks;
    // In the expected order, not just the expected set.
    QList<qint64> unread;
};
class InboxUnread : public ProjectInboxTest, public testing::WithParamInterface<UnreadCase>
{
};

TEST_P(InboxUnread, NewerThanTheMarkHighestFirstTiesInPageOrder)
{
    const UnreadCase &row = GetParam();
    // Rows without marks leave the key absent instead of storing an empty map.
    if (!row.marks.isEmpty())
        Defaults::set(ProjectInbox::key(u"demo"_s), row.marks);
    standin().setPage(projectsPath, pageOf(row.page));
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(idsOf(inbox().unreadProjects()), row.unread);
    EXPECT_EQ(inbox().unreadCount(), row.unread.size());
}

// A missing mark acts like 0, so message 5 is unread but message 0 is not. In "nineFourNine" the
// page order is 3, 1, 2 with messages 9, 4, 9: the nines come first and keep their page order,
// giving 3, 2, 1. Sorting ties by id would give 2, 3, 1, which "fourNineNine" alone could not tell
// apart.
INSTANTIATE_TEST_SUITE_P(Rows, InboxUnread,
    testing::Values(UnreadCase {"messageWithoutMark", {{12, 5}}, {}, {12}},
        UnreadCase {"markAtTheMessage", {{12, 5}}, marks({{u"12"_s, 5}}), {}},
        UnreadCase {"markAboveTheMessage", {{12, 5}}, marks({{u"12"_s, 9}}), {}},
        UnreadCase {"newerMessage", {{12, 6}}, marks({{u"12"_s, 5}}), {12}},
        UnreadCase {"noMessage", {{12, std::nullopt}}, {}, {}},
        UnreadCase {"messageZeroWithoutMark", {{12, 0}}, {}, {}},
        // Another project's mark says nothing about this one.
        UnreadCase {"otherProjectsMark", {{12, 5}}, marks({{u"13"_s, 9}}), {12}},
        UnreadCase {"fourNineNine", {{1, 4}, {2, 9}, {3, 9}}, {}, {2, 3, 1}},
        UnreadCase {"nineFourNine", {{3, 9}, {1, 4}, {2, 9}}, {}, {3, 2, 1}},
        UnreadCase {"oneOfTheNinesRead", {{1, 4}, {2, 9}, {3, 9}}, marks({{u"2"_s, 9}}), {3, 1}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ProjectInboxTest, AnArchivedProjectIsNeverCounted)
{
    // Project 31 has message 4 above its mark 1, and project 30 has message 9 and no mark. Both
    // would be unread if they were active, so only the archive keeps them out of the count.
    Defaults::set(ProjectInbox::key(u"demo"_s), marks({{u"31"_s, 1}}));
    standin().setPage(projectsPath, pageOf({{11, 3}}, {{30, 9}, {31, 4}}));
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(idsOf(inbox().unreadProjects()), QList<qint64> {11});
    EXPECT_EQ(inbox().unreadCount(), 1);
}

// ---- marks

struct MarkCase
{
    const char *name;
    std::optional<qint64> before;
    qint64 through;
    // Unset means that no mark may exist afterwards, neither in memory nor in the settings.
    std::optional<qint64> after;
};
class InboxMarks : public ProjectInboxTest, public testing::WithParamInterface<MarkCase>
{
};

TEST_P(InboxMarks, OnlyRiseAndNeverBelowOne)
{
    const MarkCase &row = GetParam();
    // Stored before the inbox is first used for this account, so the starting mark is loaded from
    // the settings and not left over from an earlier call.
    if (row.before)
        Defaults::set(ProjectInbox::key(u"demo"_s), marks({{u"12"_s, *row.before}}));
    QSignalSpy changed(&inbox(), &ProjectInbox::changed);
    inbox().markRead(12, row.through);
    changed.clear(); // the first call also loads the account; count only what the mark did
    inbox().markRead(12, row.through);
    EXPECT_EQ(changed.size(), 0) << "the same mark again is no news";

    const QVariant kept = stored();
    // A value below 1 with no earlier mark must not leave even a zero entry behind.
    if (!row.after) {
        EXPECT_FALSE(kept.isValid()) << "nothing is written";
        EXPECT_TRUE(inbox().read().isEmpty());
        return;
    }
    EXPECT_EQ(kept.toMap().value(u"12"_s).toLongLong(), *row.after);
    EXPECT_EQ(inbox().read().value(u"12"_s), *row.after);
}

// The result is the larger of the old mark and the new one: 5 then 8 gives 8, 5 then 3 stays 5.
// With no old mark, 1 is the lowest value that gets stored.
INSTANTIATE_TEST_SUITE_P(Rows, InboxMarks,
    testing::Values(MarkCase {"first", std::nullopt, 5, 5}, MarkCase {"higher", 5, 8, 8},
        MarkCase {"equal", 5, 5, 5}, MarkCase {"lower", 5, 3, 5}, MarkCase {"lowerThanOne", 5, 0, 5},
        MarkCase {"zeroWithoutMark", std::nullopt, 0, std::nullopt},
        MarkCase {"negativeWithoutMark", std::nullopt, -4, std::nullopt},
        MarkCase {"one", std::nullopt, 1, 1}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ProjectInboxTest, ReadUnreadAndUnreadAgainAsMessagesArrive)
{
    // Follows project 12 through message 5 arriving, being read, a restart, and message 6 making
    // it unread again because 6 is above the mark 5.
    standin().setPage(projectsPath, pageOf({{12, 5}}));
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(inbox().unreadCount(), 1);

    QSignalSpy changed(&inbox(), &ProjectInbox::changed);
    inbox().markRead(12, 5);
    EXPECT_EQ(changed.size(), 1); // the badge recounts
    EXPECT_EQ(inbox().unreadCount(), 0);
    inbox().markRead(12, 3);
    // Still one signal: a mark of 3 under the existing 5 changes nothing, so listeners are not
    // told.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(stored().toMap().value(u"12"_s).toLongLong(), 5);

    // A restart: the settings read again from the file, the inbox fresh; the mark holds.
    Defaults::useFileForTesting(m_settings);
    // Empties the inbox's memory, so the 5 found below can only have come from the file.
    inbox().resetForTesting();
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(inbox().read().value(u"12"_s), 5);
    EXPECT_EQ(inbox().unreadCount(), 0);

    standin().setPage(projectsPath, pageOf({{12, 6}}));
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(idsOf(inbox().unreadProjects()), QList<qint64> {12});
    // The same page again changes nothing: no recount.
    changed.clear();
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(changed.size(), 0);
}

struct StoredCase
{
    const char *name;
    QVariant stored;
};
class InboxStoredMarks : public ProjectInboxTest, public testing::WithParamInterface<StoredCase>
{
};

TEST_P(InboxStoredMarks, OfTheWrongTypeReadAsEmptyAndTheNextMarkReplacesThem)
{
    Defaults::set(ProjectInbox::key(u"demo"_s), GetParam().stored);
    standin().setPage(projectsPath, pageOf({{12, 340}, {13, 2}}));
    ASSERT_TRUE(refreshed());
    // Both projects are unread although some rows hold a usable mark for one of them: a single bad
    // value discards the whole map.
    EXPECT_EQ(idsOf(inbox().unreadProjects()), (QList<qint64> {12, 13}));

    inbox().markRead(12, 340);
    const QVariant kept = stored();
    ASSERT_EQ(kept.typeId(), QMetaType::QVariantMap) << kept.typeName();
    // Only the new mark is there. Entries that stood beside the bad value are not carried over.
    EXPECT_EQ(kept.toMap(), marks({{u"12"_s, qint64(340)}}));
    EXPECT_EQ(idsOf(inbox().unreadProjects()), QList<qint64> {13});
}

// In "fraction" the mark 340 for project 12 would be valid alone and would make message 340 read,
// but the 2.5 for project 13 spoils the map, so 12 stays unread. "textValue" shows the reverse:
// the text "340" for 12 costs 13 its good mark of 2.
INSTANTIATE_TEST_SUITE_P(Rows, InboxStoredMarks,
    testing::Values(StoredCase {"text", u"12=340"_s}, StoredCase {"number", 340},
        StoredCase {"list", QVariantList {12, 340}},
        StoredCase {"textValue", marks({{u"12"_s, u"340"_s}, {u"13"_s, 2}})},
        StoredCase {"fraction", marks({{u"12"_s, 340}, {u"13"_s, 2.5}})},
        StoredCase {"nested", marks({{u"12"_s, marks({{u"seq"_s, 340}})}})},
        StoredCase {"flag", marks({{u"13"_s, true}})}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- accounts

TEST_F(ProjectInboxTest, EachAccountReadsItsOwnMarksAndNeverSeesTheOthersProjects)
{
    // The same project has a different mark in each account. Message 5 of project 12 is read for
    // demo, whose mark is 5, and unread for member, whose mark is 2.
    Defaults::set(ProjectInbox::key(u"demo"_s), marks({{u"12"_s, 5}}));
    Defaults::set(ProjectInbox::key(u"member"_s), marks({{u"12"_s, 2}}));
    standin().setPage(projectsPath, pageOf({{12, 5}, {13, 4}}));
    ASSERT_TRUE(refreshed());
    EXPECT_EQ(idsOf(inbox().unreadProjects()), QList<qint64> {13});

    as(u"member"_s);
    // The member's first fetch fails: demo's projects are gone all the same, not kept as the
    // member's "previous" page.
    standin().answer(projectsPath, 500, R"({"detail":"resting"})", "application/json", 1);
    // The error is set for one request only, so the refresh further down gets the normal page
    // again.
    EXPECT_FALSE(refreshed());
    EXPECT_EQ(inbox().account(), u"member"_s);
    EXPECT_TRUE(inbox().projects().isEmpty());
    EXPECT_EQ(inbox().failure(), ProjectInbox::failureText());

    ASSERT_TRUE(refreshed());
    EXPECT_EQ(idsOf(inbox().unreadProjects()), (QList<qint64> {12, 13}));
    inbox().markRead(13, 4);
    EXPECT_EQ(stored(u"member"_s).toMap(), marks({{u"12"_s, qint64(2)}, {u"13"_s, qint64(4)}}));
    EXPECT_EQ(stored(u"demo"_s).toMap(), marks({{u"12"_s, qint64(5)}}));

    // Back to demo: demo's marks, and a clean failure line.
    as(u"demo"_s);
    // A mark of 0 stores nothing, but the call still makes the inbox load the account now signed
    // in. That switches it back to demo without a fetch, which is why the project list is empty
    // afterwards.
    inbox().markRead(13, 0);
    EXPECT_EQ(inbox().account(), u"demo"_s);
    EXPECT_TRUE(inbox().projects().isEmpty());
    EXPECT_TRUE(inbox().failure().isEmpty());
    EXPECT_EQ(inbox().read().value(u"12"_s), 5);
    EXPECT_FALSE(inbox().read().contains(u"13"_s));
}

TEST_F(ProjectInboxTest, SignedOutNothingIsFetchedOrWritten)
{
    standin().setPage(projectsPath, pageOf({{12, 5}}));
    // The session keeps the name for the sign-in screen; without a cookie nobody is in.
    run(Session::shared().signOut());
    ASSERT_FALSE(Session::shared().cookie());
    QSignalSpy changed(&inbox(), &ProjectInbox::changed);

    // With nobody signed in a refresh reports success, not failure, and sends no request.
    EXPECT_TRUE(refreshed());
    inbox().markRead(12, 5);
    EXPECT_EQ(standin().count(projectsPath), 0);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_TRUE(inbox().projects().isEmpty());
    EXPECT_TRUE(inbox().read().isEmpty());
    EXPECT_FALSE(stored(QString()).isValid()) << "no marks under an empty user name";
}

// ---- refreshing

TEST_F(ProjectInboxTest, ARefreshThatFindsOneRunningReturnsAtOnce)
{
    // The first reply is held back for 300 ms while the second call gets only 100 ms, so a second
    // call that waited for the first could not finish in time.
    standin().setPage(projectsPath, pageOf({{12, 5}}));
    standin().delay(projectsPath, 300, 1);
    const Pending first = start(inbox());
    ASSERT_TRUE(inbox().refreshing());

    EXPECT_TRUE(run(inbox().refresh(), std::chrono::milliseconds(100))) << "does not wait for the first";
    EXPECT_FALSE(first.done());
    ASSERT_TRUE(waitUntil([&] { return first.done(); }));
    EXPECT_TRUE(**first.result);
    EXPECT_FALSE(inbox().refreshing());
    // One request for two calls: the second did not queue a fetch of its own.
    EXPECT_EQ(standin().count(projectsPath), 1);
    EXPECT_EQ(inbox().unreadCount(), 1);
}

struct SwitchCase
{
    const char *name;
    // The HTTP status of the late reply. Its body is a readable page in both rows, so project 40
    // would show up if the reply were taken.
    int status;
};
class InboxUserChanged : public ProjectInboxTest, public testing::WithParamInterface<SwitchCase>
{
};

// A reply for the account signed in before must not reach the next one, failure or not.
TEST_P(InboxUserChanged, DropsTheReplyAndChangesNothing)
{
    standin().setPage(projectsPath, pageOf({{12, 5}}));
    ASSERT_TRUE(refreshed());
    standin().answer(projectsPath, GetParam().status, pageOf({{40, 9}}), "application/json", 1);
    standin().delay(projectsPath, 300, 1);
    QSignalSpy changed(&inbox(), &ProjectInbox::changed);
    const Pending pending = start(inbox());
    // The count is 2 because the refresh above was the first request. The account may change only
    // once the second has reached the server, or the reply would not belong to demo.
    ASSERT_TRUE(waitUntil([&] { return standin().count(projectsPath) == 2; }));

    as(u"member"_s);
    ASSERT_TRUE(waitUntil([&] { return pending.done(); }));
    // False even for the row with status 200: a dropped reply does not count as a refresh.
    EXPECT_FALSE(**pending.result);
    EXPECT_EQ(changed.size(), 0);
    // Project 12 is still demo's. The late reply neither replaces the list nor clears it.
    EXPECT_EQ(idsOf(inbox().projects()), QList<qint64> {12});
    EXPECT_TRUE(inbox().failure().isEmpty());
    EXPECT_FALSE(inbox().refreshing());
}

INSTANTIATE_TEST_SUITE_P(Rows, InboxUserChanged,
    testing::Values(SwitchCase {"goodReply", 200}, SwitchCase {"failedReply", 502}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ProjectInboxTest, AFailedRefreshKeepsTheProjectsAndTheNextGoodOneClearsIt)
{
    standin().setPage(projectsPath, pageOf({{12, 5}}));
    ASSERT_TRUE(refreshed());
    standin().answer(projectsPath, 500, R"({"detail":"resting"})", "application/json", 1);
    QSignalSpy changed(&inbox(), &ProjectInbox::changed);

    EXPECT_FALSE(refreshed());
    EXPECT_EQ(inbox().failure(), u"Could not refresh messages. Pull to retry."_s);
    EXPECT_EQ(idsOf(inbox().projects()), QList<qint64> {12});
    // The failure line is news in itself, though the projects stay the same. Clearing it below is
    // the second signal, even though the page is unchanged.
    EXPECT_EQ(changed.size(), 1);

    EXPECT_TRUE(refreshed());
    EXPECT_TRUE(inbox().failure().isEmpty());
    EXPECT_EQ(changed.size(), 2);
}

struct TextCase
{
    const char *name;
    L::Language language;
    QString text;
};
class InboxFailureText : public ProjectInboxTest, public testing::WithParamInterface<TextCase>
{
};

TEST_P(InboxFailureText, InTheInterfaceLanguage)
{
    // Set before the refresh, so the language is already in force when the failure is recorded.
    // TearDown puts English back.
    L::setCurrent(GetParam().language);
    standin().answer(projectsPath, 502, {});
    EXPECT_FALSE(refreshed());
    EXPECT_EQ(inbox().failure(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Rows, InboxFailureText,
    testing::Values(TextCase {"en", L::Language::En, u"Could not refresh messages. Pull to retry."_s},
        TextCase {"he", L::Language::He, u"לא ניתן לעדכן את ההודעות. משוך לרענון."_s},
        TextCase {"ru", L::Language::Ru, u"Не удалось обновить сообщения. Потяните для повтора."_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the watch loop

TEST_F(ProjectInboxTest, TheWatchRefreshesEvery20SecondsUntilARefreshFails)
{
    // Shrinks the waits to a thousandth, so 20 seconds pass in about 20 ms. The watcher below
    // still sees the unscaled 20.0.
    Clock::shared().setScale(0.001);
    QList<double> waits;
    // The inbox's own waits: a loop another page left running (a chat's twelve-second refresh)
    // asks the same clock.
    const ClockWatch clockWatch([&](double seconds) {
        if (seconds != 12.0)
            waits.append(seconds);
    });
    standin().setPage(projectsPath, pageOf({{12, 5}}));
    bool ended = false;
    QCoro::connect(inbox().watch(true), &inbox(), [&] { ended = true; });

    // Three fetches need two finished waits, which shows that the loop repeats.
    ASSERT_TRUE(waitUntil([&] { return standin().count(projectsPath) >= 3; }));
    EXPECT_FALSE(ended);
    EXPECT_EQ(inbox().unreadCount(), 1);
    // Set without a request limit, unlike the single errors elsewhere, so any later fetch would
    // fail too.
    standin().answer(projectsPath, 500, R"({"detail":"resting"})");
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    const int fetched = standin().count(projectsPath);
    EXPECT_EQ(inbox().failure(), ProjectInbox::failureText());
    // The first fetch comes without a wait and the failed one is not followed by any, so 4 fetches
    // would mean 3 waits.
    EXPECT_EQ(waits.size(), fetched - 1) << "one wait between two fetches";
    for (const double wait : waits)
        EXPECT_EQ(wait, 20.0);
    // Ended for good: no fetch after the failure.
    quietAfter(standin(), 2 * 20.0);
    EXPECT_EQ(standin().count(projectsPath), fetched);
}

TEST_F(ProjectInboxTest, TheWatchEndsWhenStoppedAfterItsWait)
{
    Clock::shared().setScale(0.001);
    standin().setPage(projectsPath, pageOf({{12, 5}}));
    std::stop_source stop;
    bool ended = false;
    QCoro::connect(inbox().watch(true, stop.get_token()), &inbox(), [&] { ended = true; });
    ASSERT_TRUE(waitUntil([&] { return standin().count(projectsPath) >= 2; }));
    stop.request_stop();
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    // Counted only after the loop has ended, as a fetch may still happen between the second one
    // and the stop.
    const int fetched = standin().count(projectsPath);
    // Two full wait lengths, enough for a loop that had survived the stop to fetch again and raise
    // the count.
    quietAfter(standin(), 2 * 20.0);
    EXPECT_EQ(standin().count(projectsPath), fetched);
}

struct IdleCase
{
    const char *name;
    bool active;
    bool mayProjects;
};
class InboxWatchIdle : public ProjectInboxTest, public testing::WithParamInterface<IdleCase>
{
};

TEST_P(InboxWatchIdle, DoesNotRun)
{
    const IdleCase &row = GetParam();
    // The rights are narrowed before signing in, and the ASSERT below confirms that the session
    // really has the permission the row asks for. Without it a row could pass for the wrong
    // reason.
    if (!row.mayProjects)
        standin().setAccount(u"member"_s, {u"chat"_s, u"tasks"_s}, u"member@example.com"_s);
    as(u"member"_s);
    ASSERT_EQ(Session::shared().may(u"projects"_s), row.mayProjects);
    Clock::shared().setScale(0.001);
    standin().setPage(projectsPath, pageOf({{12, 5}}));
    // The watch has to return by itself. With the clock scaled, 200 ms would cover several
    // 20-second rounds, so a loop that did run would show in the request count.
    run(inbox().watch(row.active), std::chrono::milliseconds(200));
    EXPECT_EQ(standin().count(projectsPath), 0);
    EXPECT_TRUE(inbox().projects().isEmpty());
}

// Each row takes away just one of the two conditions, so each is shown to be enough on its own to
// keep the watch from running.
INSTANTIATE_TEST_SUITE_P(Rows, InboxWatchIdle,
    testing::Values(IdleCase {"inactiveWindow", false, true}, IdleCase {"withoutPermission", true, false}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- against the service

TEST_F(ProjectInboxTest, AnAgentMessageInAProjectChatMakesItUnreadAfterARefresh)
{
    auto &projects = standin().state<standin::WorkProjects>();
    std::optional<qint64> id;
    for (const auto &candidate : projects.projects) {
        if (candidate.owner == u"demo"_s && candidate.status != u"archived"_s) {
            id = candidate.id;
            break;
        }
    }
    ASSERT_TRUE(id);
    ASSERT_TRUE(refreshed());
    // Looks the project up again on each call, because a refresh may replace the list, and returns
    // a copy. A missing project gives a default row, hence the check of the id right after.
    const auto shown = [&] {
        for (const ProjectRow &project : inbox().projects()) {
            if (project.id == *id)
                return project;
        }
        return ProjectRow {};
    };
    ASSERT_EQ(shown().id, *id);
    // Whatever the demo said before is read.
    inbox().markRead(*id, shown().lastMessage ? shown().lastMessage->seq : 0);
    EXPECT_FALSE(idsOf(inbox().unreadProjects()).contains(*id));

    auto &chats = standin().state<ChatState>();
    const QString chat = ChatState::projectChat(*id);
    chats.append(u"demo"_s, chat, {{u"role"_s, u"assistant"_s}, {u"text"_s, u"The **quotes** are in."_s}});
    // Read before the user's message is added further down, so this is the number of the agent's
    // message.
    const qint64 seq = chats.lastSeq(u"demo"_s, chat);
    ASSERT_TRUE(refreshed());
    ASSERT_TRUE(idsOf(inbox().unreadProjects()).contains(*id));
    ASSERT_TRUE(shown().lastMessage);
    EXPECT_EQ(shown().lastMessage->seq, seq);
    // The text arrives as it was written, with its asterisks.
    EXPECT_EQ(shown().lastMessage->text, u"The **quotes** are in."_s);

    // The user's own message moves nothing; reading the agent's clears it.
    inbox().markRead(*id, seq);
    chats.append(u"demo"_s, chat, {{u"role"_s, u"user"_s}, {u"text"_s, u"Thanks"_s}});
    ASSERT_TRUE(refreshed());
    // The mark is still at the agent's message, so the project would be unread again if the user's
    // later message counted.
    EXPECT_FALSE(idsOf(inbox().unreadProjects()).contains(*id));
}

} // namespace

} // namespace project_inbox_test_file
