#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "standin/chat/chat_state.h"
#include "standin/work/work_state.h"
#include "support/printers.h"
#include "route_test.h"

using namespace Qt::StringLiterals;

namespace demo_data_test {

namespace {

const QString owner = u"demo"_s;
const QString member = u"member"_s;
// The route of the messages page. The conversation's key in the chat state is ChatState::mainChat,
// which is a different value.
const QString mainChat = u"webapi/messages"_s;

// Both places take the same number, so 12 gives "conversation_id=project:12&project_id=12". There
// is no leading separator: callers add the question mark or ampersand that their path needs.
QString projectQuery(qint64 id)
{
    return u"conversation_id=project:%1&project_id=%1"_s.arg(id);
}

QStringList titlesOf(const QJsonObject &tasks)
{
    QStringList titles;
    for (const QJsonValue &task : tasks.value(u"tasks"_s).toArray())
        titles.append(task.toObject().value(u"title"_s).toString());
    return titles;
}

// Keeps one entry per item. A value that is missing or is not text becomes an empty string.
QStringList valuesOf(const QJsonArray &items, const QString &key)
{
    QStringList values;
    for (const QJsonValue &item : items)
        values.append(item.toObject().value(key).toString());
    return values;
}

class DemoData : public RouteTest
{
protected:
    void SetUp() override
    {
        RouteTest::SetUp();
        work().setPace(0); // the demo moves only when a test moves the clock
    }

    WorkState &work() { return standin().state<WorkState>(); }

    QJsonObject page(const QString &path, const QString &user = owner)
    {
        const Answer answer = send("GET", path, user);
        EXPECT_EQ(answer.status, 200) << qPrintable(path);
        return answer.json();
    }
    // The day of the stand-in's clock.
    QDate today()
    {
        // The clock counts seconds with a fraction, so it is multiplied up to milliseconds and
        // rounded down. The day is taken in UTC, to match the requests that ask for tz=UTC.
        return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(work().now() * 1000)), QTimeZone::utc())
            .date();
    }
    // The main chat's live lanes as the messages page lists them.
    QJsonArray lanes() { return page(mainChat).value(u"live"_s).toArray(); }
};

// ---- one sum in one currency

TEST_F(DemoData, TheRoofDepositIsOneSumInOneCurrencyEverywhere)
{
    const QString deposit = u"₪1,260"_s;
    const QJsonArray approvals = page(u"webapi/board"_s).value(u"pending"_s).toArray();
    const auto asked = std::find_if(approvals.begin(), approvals.end(),
        [](const QJsonValue &approval) { return approval.toObject().value(u"id"_s) == u"ap-78"_s; });
    // The searches in this test stop it when nothing is found, because the next line reads through
    // the iterator.
    ASSERT_NE(asked, approvals.end());
    EXPECT_TRUE((*asked).toObject().value(u"what"_s).toString().contains(deposit));

    const QJsonObject project = page(u"webapi/projects/12"_s).value(u"project"_s).toObject();
    const QJsonArray actions = project.value(u"actions"_s).toArray();
    const auto approve = std::find_if(actions.begin(), actions.end(), [](const QJsonValue &action) {
        return action.toObject().value(u"title"_s) == u"Approve the deposit"_s;
    });
    ASSERT_NE(approve, actions.end());
    EXPECT_TRUE((*approve).toObject().value(u"plan"_s).toString().contains(deposit));

    const QJsonArray chat = page(mainChat + u'?' + projectQuery(12)).value(u"messages"_s).toArray();
    // The chat states the sum inside a table row, so the cells before it are part of the text
    // searched for. This pins the sum to the deposit and not to some other line.
    EXPECT_TRUE(std::any_of(chat.begin(), chat.end(), [&](const QJsonValue &message) {
        return message.toObject().value(u"text"_s).toString().contains(
            u"Deposit (30%) | on signing | "_s + deposit);
    }));

    // No page of the demo speaks of the money in another currency.
    for (const QString &path : {u"webapi/board"_s, u"webapi/projects/12"_s, u"webapi/projects"_s,
             u"webapi/projects/12/app"_s, mainChat, mainChat + u'?' + projectQuery(12), u"webapi/tasks"_s,
             u"webapi/tasks?"_s + projectQuery(12)}) {
        const Answer answer = send("GET", path);
        EXPECT_EQ(answer.status, 200) << qPrintable(path);
        // Searches the whole body instead of chosen fields, so a stray sign anywhere on the page
        // is caught. The bytes are decoded first, because the sign takes two of them in UTF-8.
        EXPECT_FALSE(QString::fromUtf8(answer.body).contains(u'£')) << qPrintable(path);
    }
}

// ---- each task under its own project

TEST_F(DemoData, EveryDemoProjectListsOnlyTasksOfItsOwn)
{
    const QStringList main = titlesOf(page(u"webapi/tasks"_s));
    ASSERT_FALSE(main.isEmpty());
    EXPECT_TRUE(main.contains(u"Sort out the school registration"_s)) << "a task of no project";
    // Starts with the main list and grows with each project. A title then fails if it is also in
    // the main list, in an earlier project, or twice within its own.
    QSet<QString> seen(main.cbegin(), main.cend());
    for (const qint64 id : {12, 9, 23}) {
        const QStringList titles = titlesOf(page(u"webapi/tasks?"_s + projectQuery(id)));
        EXPECT_GE(titles.size(), 20) << id;
        for (const QString &title : titles) {
            EXPECT_FALSE(seen.contains(title)) << id << ": " << qPrintable(title);
            seen.insert(title);
        }
    }
    const QStringList roof = titlesOf(page(u"webapi/tasks?"_s + projectQuery(12)));
    EXPECT_TRUE(roof.contains(u"Sort out the scaffolding permit"_s));
    EXPECT_FALSE(roof.contains(u"Sort out the school registration"_s));
}

// ---- a new project starts empty

TEST_F(DemoData, AProjectMadeInTheDemoHasNoTasksOnItsPageAsOnItsCard)
{
    // The new project is read three ways: as the card in this reply, as its tasks page and as its
    // figures. All of them have to agree that it is empty.
    const Answer made = send("POST", u"webapi/projects"_s, owner,
        R"({"title":"Bathroom","context":"","client_request_id":"new-1","workspace_id":31})");
    ASSERT_EQ(made.status, 200) << made.body.constData();
    const QJsonObject card = made.json().value(u"project"_s).toObject();
    const qint64 id = card.value(u"id"_s).toInteger();
    const QJsonObject counts = card.value(u"action_counts"_s).toObject();
    for (const QString &count : {u"agent_open"_s, u"user_open"_s, u"running"_s, u"done"_s})
        EXPECT_EQ(counts.value(count).toInteger(), 0) << qPrintable(count);

    const QJsonObject tasks = page(u"webapi/tasks?"_s + projectQuery(id));
    EXPECT_EQ(tasks.value(u"tasks"_s).toArray(), QJsonArray());
    const QJsonObject stats = tasks.value(u"stats"_s).toObject();
    EXPECT_EQ(stats.value(u"total"_s).toInteger(), 0);
    EXPECT_EQ(stats.value(u"active"_s).toInteger(), 0);

    const QJsonObject figures = page(u"webapi/tasks/analytics?tz=UTC&"_s + projectQuery(id));
    EXPECT_EQ(figures.value(u"all_time"_s).toInteger(), 0);
    EXPECT_EQ(figures.value(u"week"_s).toObject().value(u"total"_s).toInteger(), 0);
    // With no task there is no longest one, so its number is an explicit null. The busiest hour is
    // -1, because 0 would mean midnight.
    EXPECT_EQ(figures.value(u"longest"_s).toObject().value(u"number"_s), QJsonValue(QJsonValue::Null));
    EXPECT_EQ(figures.value(u"busiest_hour"_s).toInteger(), -1);
}

// ---- the running report

TEST_F(DemoData, TheRunningReportCountsDownOnTheClockThenFinishes)
{
    // Tells three cases apart: "(none)" when there is no live lane, an empty string when the lane
    // has no countdown line, and otherwise the line itself. It looks at the first lane alone.
    const auto countdown = [&]() -> QString {
        const QJsonArray live = lanes();
        if (live.isEmpty())
            return u"(none)"_s;
        const QStringList lines = live.first().toObject().value(u"text"_s).toString().split(u'\n');
        const auto found = std::find_if(
            lines.begin(), lines.end(), [](const QString &line) { return line.startsWith(u"⏳"_s); });
        return found == lines.end() ? QString() : *found;
    };
    EXPECT_EQ(countdown(), u"⏳ 00:45"_s);
    EXPECT_EQ(countdown(), u"⏳ 00:45"_s) << "the clock stands still";
    // 45 seconds less 10 leaves 35. A further 34.5 leaves half a second, which is still shown as
    // 00:01, so the display rounds up and does not reach zero while the wait lasts.
    work().advance(10);
    EXPECT_EQ(countdown(), u"⏳ 00:35"_s);
    work().advance(34.5);
    EXPECT_EQ(countdown(), u"⏳ 00:01"_s);

    // The wait over, it writes without a countdown; then it ends with its answer.
    work().advance(1);
    EXPECT_EQ(countdown(), QString());
    EXPECT_TRUE(
        lanes().first().toObject().value(u"text"_s).toString().contains(u"Writing the quarterly report"_s));
    // Taken while the report is still being written. Its answer must then be the one message added
    // after this point.
    const qint64 before = standin().state<ChatState>().lastSeq(owner, ChatState::mainChat.toString());
    work().advance(60);
    const QJsonObject after = page(mainChat);
    // With nothing running the key is left out altogether, rather than sent as an empty list.
    EXPECT_FALSE(after.contains(u"live"_s));
    const QJsonObject state = after.value(u"task_states"_s).toObject().value(u"216"_s).toObject();
    EXPECT_EQ(state.value(u"status"_s), QJsonValue(u"completed"_s));
    const QList<QJsonObject> said
        = standin().state<ChatState>().messages(owner, ChatState::mainChat.toString());
    // Needs to stop the test on failure, since the lines below read the last message and the one
    // before it.
    ASSERT_EQ(said.size(), before + 1);
    EXPECT_EQ(said.last().value(u"task_no"_s), QJsonValue(u"216"_s));
    EXPECT_EQ(said.last().value(u"role"_s), QJsonValue(u"assistant"_s));
    // The answer is dated later than the message before it, so sorting by time keeps it at the
    // end.
    EXPECT_GT(said.last().value(u"created_at"_s).toDouble(),
        said.at(said.size() - 2).value(u"created_at"_s).toDouble());

    // The tasks list reads it finished too, and nothing more is said later.
    const QJsonArray tasks = page(u"webapi/tasks"_s).value(u"tasks"_s).toArray();
    const auto report = std::find_if(tasks.begin(), tasks.end(),
        [](const QJsonValue &task) { return task.toObject().value(u"number"_s).toInteger() == 216; });
    ASSERT_NE(report, tasks.end());
    EXPECT_EQ((*report).toObject().value(u"state"_s), QJsonValue(u"completed"_s));
    // Ten more minutes and another read of the page show that the finished report is not announced
    // twice.
    work().advance(600);
    page(mainChat);
    EXPECT_EQ(
        standin().state<ChatState>().messages(owner, ChatState::mainChat.toString()).size(), said.size());
}

TEST_F(DemoData, AStoppedReportSaysNoMore)
{
    const qint64 before = standin().state<ChatState>().lastSeq(owner, ChatState::mainChat.toString());
    // Stopped before its countdown has run out. The clock then goes far past the end, where an
    // unstopped report would have added its answer.
    ASSERT_EQ(send("POST", u"webapi/tasks/w-run_216_1/stop"_s).status, 200);
    work().advance(600);
    EXPECT_TRUE(lanes().isEmpty());
    EXPECT_EQ(standin().state<ChatState>().lastSeq(owner, ChatState::mainChat.toString()), before);
}

// ---- one clock for dates and spans

TEST_F(DemoData, DatesAndSpansComeFromTheStandinsClock)
{
    // The board's approvals were asked for within the day, and its running entry has run from its
    // start until now, however far the clock moves.
    const QJsonObject board = page(u"webapi/board"_s);
    for (const QJsonValue &value : board.value(u"pending"_s).toArray()) {
        const QDateTime asked
            = QDateTime::fromString(value.toObject().value(u"created_at"_s).toString(), Qt::ISODate);
        ASSERT_TRUE(asked.isValid());
        // The approval's date is text and the clock is in seconds, so the date is converted first.
        // The result must not be negative, as an approval cannot have been asked for in the
        // future.
        const double ago = work().now() - double(asked.toSecsSinceEpoch());
        EXPECT_GE(ago, 0);
        EXPECT_LT(ago, 86400);
    }
    // A span measured against the wall clock would now be three days short, which sets it apart
    // from one measured against the demo's clock.
    work().advance(3 * 86400.0); // a clock days ahead of the wall clock
    const QJsonArray running = page(u"webapi/board"_s).value(u"running"_s).toArray();
    ASSERT_FALSE(running.isEmpty());
    for (const QJsonValue &value : running) {
        const QJsonObject entry = value.toObject();
        // Here created_at is a number of seconds, unlike the text of the pending entries. The
        // start plus the time elapsed must give the present, within a second for rounding.
        EXPECT_NEAR(entry.value(u"created_at"_s).toDouble() + entry.value(u"elapsed_sec"_s).toDouble(),
            work().now(), 1.0);
    }

    // A memory's first day and its days tracked end on the clock's day, as the analytics days do.
    for (const QString &user : {owner, member}) {
        const QJsonObject memory = page(u"webapi/memory/overview"_s, user);
        const qint64 days = memory.value(u"days_tracked"_s).toInteger();
        ASSERT_GE(days, 1) << qPrintable(user);
        const QDate first = QDate::fromString(memory.value(u"first_day"_s).toString(), Qt::ISODate);
        // The first day counts as one of the days tracked, hence the minus one: with 10 days
        // starting on the 1st, 1 + 9 gives the 10th.
        EXPECT_EQ(first.addDays(days - 1), today()) << qPrintable(user);
        const QJsonArray growth = memory.value(u"growth"_s).toArray();
        // Growth has one entry per day tracked, without gaps. A wrong size ends the test before
        // the first and last entries are read.
        ASSERT_EQ(growth.size(), days) << qPrintable(user);
        EXPECT_EQ(growth.first().toObject().value(u"day"_s).toString(), first.toString(Qt::ISODate));
        EXPECT_EQ(growth.last().toObject().value(u"day"_s).toString(), today().toString(Qt::ISODate));

        const QJsonArray shown = page(u"webapi/tasks/analytics?tz=UTC"_s, user).value(u"days"_s).toArray();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last().toObject().value(u"day"_s).toString(), today().toString(Qt::ISODate));
    }
}

// ---- each account's own pages

struct AccountCase
{
    const char *name;
    QString path;
    // Reduces a page to texts that can be compared between accounts, so one test body serves pages
    // of quite different shapes.
    std::function<QStringList(const QJsonObject &)> items; // what the page shows, one text each
    bool memberHasOwn; // false: the member's page is empty
};

class AccountPages : public DemoData, public testing::WithParamInterface<AccountCase>
{
};

TEST_P(AccountPages, TheMemberSeesNothingOfTheOwners)
{
    // Both pages are read before anything is compared, and the owner's is read again at the end.
    // Content shared or kept from the other account's request would show up there.
    const QStringList owners = GetParam().items(page(GetParam().path, owner));
    const QStringList members = GetParam().items(page(GetParam().path, member));
    // The owner's page must show something, or the comparison below would pass without having
    // compared a thing.
    ASSERT_FALSE(owners.isEmpty());
    // Compares two booleans, so it also fails when a page that should be empty has content. The
    // message then lists that content.
    EXPECT_EQ(!members.isEmpty(), GetParam().memberHasOwn) << qPrintable(members.join(u", "_s));
    for (const QString &item : members)
        EXPECT_FALSE(owners.contains(item)) << qPrintable(item);
    // Asked again after the other account: each still sees its own.
    EXPECT_EQ(GetParam().items(page(GetParam().path, owner)), owners);
}

INSTANTIATE_TEST_SUITE_P(Rows, AccountPages,
    testing::Values(AccountCase {"tasks", u"webapi/tasks"_s, titlesOf, true},
        AccountCase {"analytics", u"webapi/tasks/analytics?tz=UTC"_s,
            [](const QJsonObject &page) {
                // The figures are put into words that say what they are, so that equal numbers in
                // different roles do not count as shared content.
                return QStringList {u"all time %1"_s.arg(page.value(u"all_time"_s).toInteger()),
                    u"longest #%1"_s.arg(page.value(u"longest"_s).toObject().value(u"number"_s).toInteger())};
            },
            true},
        AccountCase {"memoryHubs", u"webapi/memory/overview"_s,
            [](const QJsonObject &page) { return valuesOf(page.value(u"hubs"_s).toArray(), u"id"_s); }, true},
        AccountCase {"memoryGraph", u"webapi/memory/map"_s,
            [](const QJsonObject &page) { return valuesOf(page.value(u"nodes"_s).toArray(), u"id"_s); },
            true},
        AccountCase {"memorySearch", u"webapi/memory/search?q=a"_s,
            [](const QJsonObject &page) {
                // The labels are plain texts and not objects with a key, so valuesOf() does not
                // fit here.
                QStringList labels;
                for (const QJsonValue &label : page.value(u"labels"_s).toArray())
                    labels.append(label.toString());
                return labels;
            },
            true},
        // The owner's own project, which the member does not share.
        AccountCase {"unsharedProjectTasks", u"webapi/tasks?"_s + projectQuery(23), titlesOf, false},
        // The member once met the owner's whole inbox.
        AccountCase {"updates", u"webapi/updates?limit=200"_s,
            [](const QJsonObject &page) { return valuesOf(page.value(u"updates"_s).toArray(), u"title"_s); },
            true}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- what a page adds up, the demo adds up

// The member's two new entities of the day once came with the owner's ten themes.
TEST_F(DemoData, NoDayOfTheMemoryHasMoreThemesThanEntities)
{
    for (const QString &user : {owner, member}) {
        const QJsonObject overview = page(u"webapi/memory/overview"_s, user);
        const QJsonArray growth = overview.value(u"growth"_s).toArray();
        ASSERT_FALSE(growth.isEmpty()) << qPrintable(user);
        for (const QJsonValue &value : growth) {
            const QJsonObject day = value.toObject();
            // Themes arrive as a list and entities as a number, so the list's length is compared
            // with the number.
            EXPECT_LE(day.value(u"themes"_s).toArray().size(), day.value(u"entities"_s).toInteger())
                << qPrintable(user) << " " << qPrintable(day.value(u"day"_s).toString());
        }
        // The card for today has to equal the last day of the growth list as a whole object, not
        // just in its totals.
        EXPECT_EQ(overview.value(u"today"_s).toObject(), growth.last().toObject()) << qPrintable(user);
    }
}

// Today's picks once named systems the list below them calls otherwise ("Helper 12", "Spam guard"
// over "Spam shield"), and the Hebrew list numbered its systems from 0.
TEST_F(DemoData, AStorePickIsTheListedSystemUnderItsListedName)
{
    for (const QString &lang : {u"en"_s, u"he"_s, u"ru"_s}) {
        const QJsonObject store = page(u"webapi/learning-loops/store?lang="_s + lang);
        // Keyed by slug, so that a pick can be set beside the list entry it stands for.
        QHash<QString, QJsonObject> listed;
        for (const QJsonValue &value : store.value(u"items"_s).toArray()) {
            const QJsonObject item = value.toObject();
            listed.insert(item.value(u"slug"_s).toString(), item);
            for (const QString &key : {u"title"_s, u"he_title"_s}) {
                const QString name = item.value(key).toString();
                EXPECT_FALSE(name.endsWith(u" 0"_s) || name.contains(u"במערכת"_s)) << qPrintable(name);
            }
        }
        const QJsonArray picks = store.value(u"picks"_s).toObject().value(u"items"_s).toArray();
        ASSERT_EQ(picks.size(), 3) << qPrintable(lang);
        for (const QJsonValue &value : picks) {
            const QJsonObject pick = value.toObject();
            const QString slug = pick.value(u"slug"_s).toString();
            // Stops at a pick that is not in the list, since the lookups below would otherwise
            // compare it with an empty object.
            ASSERT_TRUE(listed.contains(slug)) << qPrintable(slug);
            // The pick has to repeat the list's texts exactly, in these five fields and in each of
            // the three languages.
            for (const QString &key : {u"title"_s, u"he_title"_s, u"he_line"_s, u"text"_s, u"topic"_s})
                EXPECT_EQ(pick.value(key), listed.value(slug).value(key))
                    << qPrintable(slug) << " " << qPrintable(key);
        }
    }
}

TEST_F(DemoData, ABoardTopicHoldsAsManyRepliesAsItCounts)
{
    const QJsonArray topics = page(u"webapi/agents-board"_s).value(u"topics"_s).toArray();
    ASSERT_FALSE(topics.isEmpty());
    for (const QJsonValue &value : topics) {
        const QJsonObject topic = value.toObject();
        const qint64 id = topic.value(u"id"_s).toInteger();
        // The topic's own page is fetched for its posts. A topic that counts 3 replies must hold 4
        // posts, because the opening one is not a reply.
        const QJsonArray posts = page(u"webapi/agents-board/topics/%1"_s.arg(id)).value(u"posts"_s).toArray();
        // The opening post and the replies the topic counts.
        EXPECT_EQ(posts.size(), topic.value(u"replies"_s).toInteger() + 1) << id;
    }
}

// A coaching session that counts heard segments shows the last of them, numbered up to the count.
TEST_F(DemoData, ACoachingSessionShowsTheTailOfTheSegmentsItCounts)
{
    const QJsonArray sessions = page(u"webapi/coach/sessions"_s).value(u"sessions"_s).toArray();
    ASSERT_FALSE(sessions.isEmpty());
    for (const QJsonValue &value : sessions) {
        const QString id = value.toObject().value(u"id"_s).toString();
        // The list supplies the ids, and the counts and the transcript come from the session's own
        // page.
        const QJsonObject session = page(u"webapi/coach/sessions/"_s + id);
        const qint64 segments = session.value(u"segments"_s).toInteger();
        const QJsonArray tail = session.value(u"transcript_tail"_s).toArray();
        // Both sides are booleans: a session with segments must show a tail, and one without must
        // not.
        EXPECT_EQ(segments > 0, !tail.isEmpty()) << id.toStdString();
        EXPECT_LE(tail.size(), segments) << id.toStdString();
        if (!tail.isEmpty()) {
            // Segments are numbered from 1, so the last one shown carries the count. With 40
            // segments and a tail of five, the tail ends at 40.
            EXPECT_EQ(tail.last().toObject().value(u"seq"_s).toInteger(), segments) << id.toStdString();
        }
        EXPECT_EQ(session.value(u"metrics"_s).toObject().value(u"segments"_s).toInteger(), segments);
    }
}

TEST_F(DemoData, AdminSharesAndAllowancesStayWithinWhole)
{
    const QJsonObject usage = page(u"webapi/admin/usage"_s);
    QStringList names;
    for (const QJsonValue &value : usage.value(u"users"_s).toArray()) {
        const QString name = value.toObject().value(u"username"_s).toString();
        // A user may appear once in the table, as a second row would count the same usage twice.
        EXPECT_FALSE(names.contains(name)) << qPrintable(name) << " listed twice";
        names.append(name);
    }
    for (const QJsonValue &value : usage.value(u"accounts"_s).toArray()) {
        const QJsonObject account = value.toObject();
        const QJsonObject weekly = account.value(u"weekly"_s).toObject();
        for (const QString &key : {u"remaining_percent"_s, u"used_percent"_s}) {
            // An account need not state both percentages, so a missing one is skipped instead of
            // being read as zero.
            if (weekly.contains(key)) {
                EXPECT_GE(weekly.value(key).toDouble(), 0) << qPrintable(key);
                EXPECT_LE(weekly.value(key).toDouble(), 100) << qPrintable(key);
            }
        }
        double shares = 0;
        for (const QJsonValue &user : account.value(u"users"_s).toArray())
            shares += user.toObject().value(u"share_percent"_s).toDouble();
        // The small allowance covers the rounding of adding fractions in binary, where shares that
        // make up exactly 100 may come out a trifle above it.
        EXPECT_LE(shares, 100.0 + 1e-9) << qPrintable(account.value(u"id"_s).toString());
    }
}

TEST_F(DemoData, ACallPlacedNowIsDatedNow)
{
    const Answer placed = send("POST", u"webapi/calls"_s, owner, R"({"op":"dial","to":"+972501112233"})");
    ASSERT_EQ(placed.status, 200);
    const QJsonArray calls = page(u"webapi/calls"_s).value(u"calls"_s).toArray();
    ASSERT_FALSE(calls.isEmpty());
    // The loop checks the dates of all calls, so the flag records separately whether the new call
    // was among them.
    bool found = false;
    for (const QJsonValue &value : calls) {
        const QJsonObject call = value.toObject();
        const QDateTime at = QDateTime::fromString(call.value(u"at"_s).toString(), Qt::ISODate);
        ASSERT_TRUE(at.isValid()) << qPrintable(call.value(u"at"_s).toString());
        // No call of the demo lies ahead, and the one just placed is of this minute.
        EXPECT_LE(double(at.toSecsSinceEpoch()), work().now() + 1);
        if (call.value(u"other"_s).toString() == u"+972501112233"_s) {
            found = true;
            EXPECT_NEAR(double(at.toSecsSinceEpoch()), work().now(), 60);
        }
    }
    EXPECT_TRUE(found);
}

// The memory card's "voice turns" counted 4 over a conversation whose console was empty.
TEST_F(DemoData, TheVoiceMemoryCountsTheTurnsItsConversationShows)
{
    // Counts lines by the console's rule, so an entry that lacks a text or a role is left out. The
    // memory's count is held against this and not against the raw length of the list.
    const auto shown = [](const QJsonObject &journal) {
        // The console shows every journal entry with a text and a role.
        int lines = 0;
        for (const QJsonValue &value : journal.value(u"messages"_s).toArray())
            lines += value[u"text"_s].isString() && value[u"role"_s].isString() ? 1 : 0;
        return lines;
    };
    for (const QString &scope : {QString(), u"?project_id=21"_s}) {
        const QJsonObject journal = page(u"webapi/voice-live/journal"_s + scope);
        // A missing count reads as -1, which no number of lines can equal, so it fails instead of
        // passing for an empty conversation.
        EXPECT_EQ(journal[u"memory"_s][u"short_term"_s].toInt(-1), shown(journal)) << qPrintable(scope);
    }
    EXPECT_GT(shown(page(u"webapi/voice-live/journal"_s)), 0) << "the demo's main chat has a conversation";

    // Organising folds the turns into facts: none is held as a turn any more, and the
    // conversation stays as it was.
    ASSERT_EQ(send("POST", u"webapi/voice-live/memory"_s, owner, "{}").status, 200);
    QJsonObject journal;
    // The journal is read five times and the last reading is kept, by which point the action has
    // to be back at idle.
    for (int read = 0; read < 5; ++read)
        journal = page(u"webapi/voice-live/journal"_s);
    EXPECT_EQ(journal[u"memory_action"_s][u"status"_s].toString(), u"idle"_s);
    // No turn is waiting any more and 15 facts are held, while the four lines of the conversation
    // are still shown. The two counts thus part company once the memory has been organised.
    EXPECT_EQ(journal[u"memory"_s][u"short_term"_s].toInt(-1), 0);
    EXPECT_EQ(journal[u"memory"_s][u"long_term"_s].toInt(), 15);
    EXPECT_EQ(shown(journal), 4);
}

TEST_F(DemoData, ASharedProjectsTasksAreTheSameForBothAccounts)
{
    // The demo's tasks of the project, not the owner's chat's (#311 is said in the owner's chat only).
    const auto demoTitles = [](const QJsonObject &page) {
        QStringList titles;
        for (const QJsonValue &value : page.value(u"tasks"_s).toArray()) {
            const QJsonObject task = value.toObject();
            if (task.value(u"number"_s).toInteger() != 311)
                titles.append(task.value(u"title"_s).toString());
        }
        return titles;
    };
    const QStringList owners = demoTitles(page(u"webapi/tasks?"_s + projectQuery(12), owner));
    // Makes sure that there is a full list to compare, since two empty lists would also be equal.
    // The comparison below covers the order of the tasks as well.
    EXPECT_GE(owners.size(), 20);
    EXPECT_EQ(demoTitles(page(u"webapi/tasks?"_s + projectQuery(12), member)), owners);
}

} // namespace

} // namespace demo_data_test
