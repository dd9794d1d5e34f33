#include "inbox/updates_inbox.h"

#include <QFile>
#include <QUrlQuery>

#include <functional>
#include <stop_token>

#include "core/clock.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "inbox_fixture.h"
#include "support/clock_watch.h"
#include "support/quiet_after.h"

using namespace Qt::StringLiterals;

namespace updates_inbox_test {

namespace {

const QString updatesPath = u"webapi/updates"_s;

// Both ends are included: range(1, 3) is 1, 2 and 3. A first above the last gives an empty set.
QSet<qint64> range(qint64 first, qint64 last)
{
    QSet<qint64> ids;
    for (qint64 id = first; id <= last; ++id)
        ids.insert(id);
    return ids;
}

// Writes straight to the user's key, past the inbox, as if an earlier run had left the ids there.
void storeKnown(const QString &user, const QList<qint64> &ids)
{
    QVariantList list;
    for (const qint64 id : ids)
        list.append(id);
    Defaults::set(UpdatesInbox::knownKey(user), list);
}

// One refresh against a service made ready by `arrange`, from the known ids stored before.
struct RefreshCase
{
    const char *name;
    QList<qint64> storedKnown;
    std::function<void(InboxTest &)> arrange;
    bool completes;
    QSet<qint64> known;
    // How many pages the refresh may ask for. This catches a refresh that goes on after a bad page
    // as well as one that stops too early.
    int requests;
    // The newest known id as the first request must send it. Empty means the row does not look at
    // the query.
    QString firstAfter;
};

class Refresh : public InboxTest, public testing::WithParamInterface<RefreshCase>
{
public:
    void arrange() { GetParam().arrange(*this); }
};

// The same checks serve the rows that complete and those that fail. After a failure, `known` must
// equal what was stored before, both in memory and in the file.
TEST_P(Refresh, KeepsWhatACompleteRefreshFetched)
{
    const RefreshCase &row = GetParam();
    storeKnown(u"demo"_s, row.storedKnown);
    arrange();
    // Leaves only the refresh's own requests to be counted, and makes the first one seen below the
    // refresh's first page.
    standin().clearSeen();

    // Fifty pages of 200 take a while on a busy two-core machine; no row waits on a timer.
    const bool completed = run(inbox().refresh(), std::chrono::seconds(20));

    EXPECT_EQ(completed, row.completes);
    EXPECT_EQ(inbox().known(), row.known);
    EXPECT_EQ(standin().count(updatesPath), row.requests);
    EXPECT_FALSE(inbox().refreshing());
    EXPECT_TRUE(inbox().read().isEmpty()) << "nothing is acknowledged by a refresh alone";
    if (!row.firstAfter.isEmpty()) {
        const QUrlQuery first(standin().seen(updatesPath).first().query);
        EXPECT_EQ(first.queryItemValue(u"after"_s), row.firstAfter);
        EXPECT_EQ(first.queryItemValue(u"limit"_s), u"200"_s);
        // Zero stands for no cursor: the first page starts at the newest report, and later pages
        // go back from there.
        EXPECT_EQ(first.queryItemValue(u"before"_s), u"0"_s);
    }
    // What the sets hold comes back after a restart, from the file itself.
    reopenSettings();
    // Drops what the inbox holds in memory. Without this, the comparison below could pass on ids
    // that never reached the file.
    inbox().resetForTesting();
    inbox().select(u"demo"_s);
    EXPECT_EQ(inbox().known(), row.known);
}

// With 200 reports a page, 450 take 200 + 200 + 50, so three requests, and 10000 take exactly 50,
// with no empty page asked for at the end. With 2 and 5 known, the refresh asks only for what
// follows 5: it adds 6, 7 and 8, while 1, 3 and 4 stay unknown.
INSTANTIATE_TEST_SUITE_P(Rows, Refresh,
    testing::Values(
        RefreshCase {"firstRefreshKnowsEveryPage", {},
            [](InboxTest &t) { standin::fillInboxReports(t.server(), 450); }, true, range(1, 450), 3, u"0"_s},
        RefreshCase {"threeReportsThreeUnread", {},
            [](InboxTest &t) { standin::fillInboxReports(t.server(), 3); }, true, range(1, 3), 1, u"0"_s},
        RefreshCase {"afterTheNewestKnown", {2, 5},
            [](InboxTest &t) { standin::fillInboxReports(t.server(), 8); }, true, {2, 5, 6, 7, 8}, 1, u"5"_s},
        RefreshCase {"tenThousandReports", {},
            [](InboxTest &t) { standin::fillInboxReports(t.server(), 10000); }, true, range(1, 10000), 50,
            u"0"_s},
        // The service answers the same cursor again: the refresh would never end.
        RefreshCase {"cursorThatDoesNotMoveBack", {7},
            [](InboxTest &t) {
                // The first page names 9 as the next cursor and the second names 9 again, so the
                // refresh gives up after two requests. Report 9 was read both times and is still
                // not kept, because the refresh did not complete.
                t.server().setPage(u"webapi/updates"_s, InboxTest::pageOf({InboxTest::report(9)}, 9));
            },
            false, {7}, 2, u"7"_s},
        RefreshCase {"cursorZero", {7},
            [](InboxTest &t) {
                // A cursor of 0 would mean starting again at the newest report, so it is refused
                // on the first page already.
                t.server().setPage(u"webapi/updates"_s, InboxTest::pageOf({InboxTest::report(9)}, 0));
            },
            false, {7}, 1, {}},
        RefreshCase {"serverFailure", {7},
            [](InboxTest &t) { t.server().answer(u"webapi/updates"_s, 500, R"({"detail":"Resting"})"); },
            false, {7}, 1, {}},
        RefreshCase {"pageWithoutCategories", {7},
            [](InboxTest &t) { t.server().setPage(u"webapi/updates"_s, R"({"updates":[]})"); }, false, {7}, 1,
            {}},
        RefreshCase {"reportWithoutItsTitle", {7},
            [](InboxTest &t) {
                QJsonObject broken = InboxTest::report(9);
                // One report that cannot be read fails the whole refresh. Keeping the others would
                // move the newest known id past it, and later refreshes would not ask for it
                // again.
                broken.remove(u"title"_s);
                t.server().setPage(u"webapi/updates"_s, InboxTest::pageOf({broken}));
            },
            false, {7}, 1, {}},
        RefreshCase {"idBeyondExactNumbers", {7},
            [](InboxTest &t) {
                // The id is 2^53 + 1, which a double cannot hold; read as one, it would become
                // 9007199254740992. Ids must stay 64-bit integers all the way from the reply to
                // the settings.
                t.server().setPage(u"webapi/updates"_s,
                    R"({"updates":[{"id":9007199254740993,"section":"automations","category":"x","title":"t",
                    "body":"b","source":{"id":"s","name":"n","schedule":""},"status":"new","created_at":1}],
                    "categories":[]})");
            },
            true, {7, 9007199254740993LL}, 1, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// Marking as read also covers the next complete refresh, once. Report 4 arrives with that refresh
// and is read at once, which uses the mark up; report 5 comes one refresh later and stays unread.
// After the restart 1 to 5 are known and 1 to 4 read, which leaves one.
TEST_F(InboxTest, OpeningThePageAcknowledgesWhatTheNextRefreshFetches)
{
    standin::fillInboxReports(standin(), 3);
    ASSERT_TRUE(run(inbox().refresh()));
    ASSERT_EQ(inbox().unread(), 3);

    inbox().markAllRead();
    EXPECT_EQ(inbox().unread(), 0);
    EXPECT_TRUE(inbox().acknowledgeRefresh());
    standin::addInboxReport(standin(), report(0));
    ASSERT_TRUE(run(inbox().refresh()));
    EXPECT_EQ(inbox().unread(), 0) << "the report that came in right after opening is read too";
    EXPECT_FALSE(inbox().acknowledgeRefresh());

    standin::addInboxReport(standin(), report(0));
    ASSERT_TRUE(run(inbox().refresh()));
    EXPECT_EQ(inbox().unread(), 1);
    EXPECT_EQ(inbox().known(), range(1, 5));

    reopenSettings();
    inbox().resetForTesting();
    inbox().select(u"demo"_s);
    EXPECT_EQ(inbox().read(), range(1, 4));
    EXPECT_EQ(inbox().unread(), 1);
}

// Without a user there is no key to store under. The refresh still returns true, since having
// nothing to ask is not a failure and must not look like one to its caller.
TEST_F(InboxTest, NobodySignedInMarksNothingAndAsksNothing)
{
    session().user.clear();
    session().cookie.clear();
    inbox().markAllRead();
    EXPECT_FALSE(inbox().acknowledgeRefresh());
    EXPECT_TRUE(run(inbox().refresh()));
    EXPECT_EQ(standin().count(updatesPath), 0);
}

TEST_F(InboxTest, ARefreshDuringAnotherAsksNothing)
{
    standin::fillInboxReports(standin(), 3);
    standin().delay(updatesPath, 300, 1);
    // The task runs up to its first wait as soon as it is called, so refreshing() is already true
    // on the next line, before anyone awaits it. The delay keeps it open long enough for the
    // second call.
    QCoro::Task<bool> first = inbox().refresh();
    ASSERT_TRUE(inbox().refreshing());
    // The second call returns true at once, without waiting for the first. True therefore does not
    // promise that the ids are already up to date.
    EXPECT_TRUE(run(inbox().refresh()));
    EXPECT_TRUE(run(std::move(first)));
    EXPECT_EQ(standin().count(updatesPath), 1);
    EXPECT_EQ(inbox().unread(), 3);
}

TEST_F(InboxTest, AUserChangeMidRefreshKeepsNothing)
{
    standin::fillInboxReports(standin(), 3);
    standin().delay(updatesPath, 300, 1);
    QCoro::Task<bool> refresh = inbox().refresh();
    // Waits until the request has reached the service, so that the user changes while the reply is
    // still on its way and not before the refresh has begun.
    ASSERT_TRUE(waitUntil([&] { return standin().count(updatesPath) == 1; }));
    signIn(u"member"_s);

    EXPECT_FALSE(run(std::move(refresh)));
    EXPECT_FALSE(inbox().refreshing());
    inbox().select(u"member"_s);
    EXPECT_TRUE(inbox().known().isEmpty());
    reopenSettings();
    // The reply belonged to demo, but by then member was signed in. The ids must go to neither of
    // them, so demo's key must not exist in the file either.
    EXPECT_FALSE(Defaults::contains(UpdatesInbox::knownKey(u"demo"_s)));
}

TEST_F(InboxTest, SwitchingUsersShowsTheOtherCountAtOnce)
{
    storeKnown(u"member"_s, {1, 2});
    inbox().select(u"demo"_s);
    EXPECT_EQ(inbox().unread(), 0);
    // No count can be -1, so a 2 below shows that the signal was really sent. Both of member's
    // stored ids are unread because none is stored as read.
    int published = -1;
    // The listener goes with the test: the inbox is shared and outlives it.
    QObject listener;
    QObject::connect(
        &inbox(), &UpdatesInbox::unreadChanged, &listener, [&](int unread) { published = unread; });
    inbox().select(u"member"_s);
    EXPECT_EQ(published, 2);
    EXPECT_EQ(standin().count(updatesPath), 0);
}

// The watch runs on the test clock: one app second is ten real milliseconds.
TEST_F(InboxTest, WatchRefreshesEveryTwentySecondsAndStopsAtTheFirstFailure)
{
    standin::fillInboxReports(standin(), 3);
    const ClockWatch sleeps;
    bool ended = false;
    QObject context;
    // The watch ends only by failure, by a stop or when inactive, so it is started without being
    // awaited and its end is noted in a flag.
    QCoro::connect(inbox().watch(true), &context, [&] { ended = true; });
    ASSERT_TRUE(waitUntil([&] { return standin().count(updatesPath) >= 3; }));
    EXPECT_FALSE(ended);
    EXPECT_TRUE(
        std::all_of(sleeps.seconds().begin(), sleeps.seconds().end(), [](double s) { return s == 20; }));

    // This answer is given no count and stays in force until clearScripts() takes it away.
    standin().answer(updatesPath, 500, R"({"detail":"Resting"})");
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    const int asked = standin().count(updatesPath);
    // From here a refresh would succeed again. If the watch were still running, it would be seen
    // as one more request within the two intervals waited for, 40 app seconds or 400 real
    // milliseconds.
    standin().clearScripts();
    quietAfter(standin(), 2 * 20.0);
    EXPECT_EQ(standin().count(updatesPath), asked)
        << "no refresh after the failure until the watch is started again";
    EXPECT_EQ(inbox().unread(), 3);
}

TEST_F(InboxTest, WatchEndsWhenInactiveOrStopped)
{
    standin::fillInboxReports(standin(), 3);
    // An inactive watch ends by itself without asking the service; otherwise this line would not
    // return in time.
    run(inbox().watch(false));
    EXPECT_EQ(standin().count(updatesPath), 0);

    std::stop_source stop;
    bool ended = false;
    QObject context;
    QCoro::connect(inbox().watch(true, stop.get_token()), &context, [&] { ended = true; });
    // Waits for a moment between two refreshes, so the stop reaches a watch that is waiting for
    // its next turn.
    ASSERT_TRUE(waitUntil([&] { return standin().count(updatesPath) >= 1 && !inbox().refreshing(); }));
    stop.request_stop();
    ASSERT_TRUE(waitUntil([&] { return ended; }));
}

// What the settings file gives back after a restart, read through the one reader of lists.
struct StoredCase
{
    const char *name;
    // The raw text behind the equals sign, as it stands in the file, not a value that went through
    // the settings first.
    QByteArray line;
    QList<qint64> expected;
};

class StoredList : public InboxTest, public testing::WithParamInterface<StoredCase>
{
};

TEST_P(StoredList, ReadsAsWholeNumbersOrNothing)
{
    QFile file(settingsFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // QSettings keeps keys without a group of their own under [General] in an INI file. The file
    // is closed before the settings are reopened, so the line is on disk when they read it.
    file.write("[General]\nqv.updates.demo.known=" + GetParam().line + "\n");
    file.close();
    reopenSettings();
    EXPECT_EQ(Defaults::wholeNumbers(u"qv.updates.demo.known"_s), GetParam().expected);
    inbox().select(u"demo"_s);
    const QList<qint64> &expected = GetParam().expected;
    EXPECT_EQ(inbox().known(), QSet<qint64>(expected.begin(), expected.end()));
}

// A single element comes back from the file as a plain text and not as a list, and an empty list
// as @Invalid(), so the reader has to accept these forms too. One stray element empties the whole
// result: "1, x, 3" gives nothing, not 1 and 3. A fraction is refused and not rounded.
INSTANTIATE_TEST_SUITE_P(Rows, StoredList,
    testing::Values(StoredCase {"listOfTexts", "3, 1, 2", {3, 1, 2}}, StoredCase {"oneElement", "12", {12}},
        StoredCase {"emptyList", "@Invalid()", {}}, StoredCase {"aWord", "many", {}},
        StoredCase {"oneStrayElement", "1, x, 3", {}}, StoredCase {"aFraction", "1.5", {}},
        StoredCase {"largeId", "9007199254740993", {9007199254740993LL}}),
    [](const auto &row) { return std::string(row.param.name); });

// Before the restart the value may still be the list of numbers that was set; afterwards it is
// parsed from text. Both must read the same for no, one and several ids, which the file writes in
// different forms.
TEST_F(InboxTest, ListsWrittenInThisRunComeBackAfterARestart)
{
    for (const QList<qint64> &ids : {QList<qint64> {}, QList<qint64> {42}, QList<qint64> {3, 4, 5}}) {
        storeKnown(u"demo"_s, ids);
        EXPECT_EQ(Defaults::wholeNumbers(UpdatesInbox::knownKey(u"demo"_s)), ids);
        reopenSettings();
        EXPECT_EQ(Defaults::wholeNumbers(UpdatesInbox::knownKey(u"demo"_s)), ids);
    }
}

// The stand-in's three forms of the list.
struct FormCase
{
    const char *name;
    QString query;
    int status;
    QList<qint64> ids;
    std::optional<qint64> nextBefore;
};

class StandinForms : public InboxTest, public testing::WithParamInterface<FormCase>
{
};

TEST_P(StandinForms, AnswerTheirReports)
{
    standin::fillInboxReports(standin(), 450);
    const API::Outgoing request
        = API::build(u"webapi/updates?"_s + GetParam().query, "GET", session().cookie);
    API::Reply reply;
    // The exchange throws for a refused request. Turning the exception back into a status lets the
    // rows expecting 400 share the comparison below.
    try {
        reply = run(API::exchange(request));
    } catch (const API::Failed &failed) {
        reply.status = failed.status;
    }
    ASSERT_EQ(reply.status, GetParam().status);
    if (reply.status != 200)
        return;
    const QJsonObject page = QJsonDocument::fromJson(reply.data).object();
    QList<qint64> ids;
    for (const QJsonValue &one : page.value(u"updates"_s).toArray())
        ids.append(one.toObject().value(u"id"_s).toInteger());
    EXPECT_EQ(ids, GetParam().ids);
    // A missing cursor would read as 0, the same as one sent as 0. Asking contains() first keeps
    // "no further page" apart from a cursor.
    EXPECT_EQ(page.contains(u"next_before"_s)
            ? std::optional<qint64>(page.value(u"next_before"_s).toInteger())
            : std::nullopt,
        GetParam().nextBefore);
}

// `before` excludes its own id, so limit=1&before=42 fetches exactly report 41. `after` excludes
// its own as well: after=447 gives 450, 449 and 448. The cursor is the last id on the page and is
// left out when nothing older remains, as with before=3, which gives 2 and 1. A limit of 201 is
// refused, not cut down to 200.
INSTANTIATE_TEST_SUITE_P(Rows, StandinForms,
    testing::Values(FormCase {"fetchOne", u"limit=1&before=42"_s, 200, {41}, 41},
        FormCase {
            "pageOfASection", u"section=projects&category=&before=0&limit=3"_s, 200, {450, 448, 446}, 446},
        FormCase {"beforeZeroIsNoCursor", u"limit=2&before=0"_s, 200, {450, 449}, 449},
        FormCase {"inboxAfter", u"limit=200&before=0&after=447"_s, 200, {450, 449, 448}, std::nullopt},
        FormCase {"inboxOlderPage", u"limit=200&before=3&after=0"_s, 200, {2, 1}, std::nullopt},
        FormCase {"noCategory", u"section=automations&category=health&before=0"_s, 200, {}, std::nullopt},
        FormCase {"limitTooLarge", u"limit=201"_s, 400, {}, std::nullopt},
        FormCase {"cursorNotANumber", u"before=x"_s, 400, {}, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// The second request is the first plus a digest of the body already received. It must be taken
// over the bytes exactly as they came, since parsing and writing the JSON again could change them.
TEST_F(InboxTest, StandinAnswersAnUnchangedPageWith304)
{
    const API::Outgoing first = API::build(UpdatesInbox::path(0, 0), "GET", session().cookie);
    const API::Reply page = run(API::exchange(first));
    API::Outgoing again = first;
    again.setHeader("X-QV-Have", ProjectCache::digest(page.data).toLatin1());
    EXPECT_EQ(run(API::exchange(again)).status, 304);
}

} // namespace

} // namespace updates_inbox_test
