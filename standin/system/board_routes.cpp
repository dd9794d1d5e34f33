#include "standin/system/board_routes.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include "standin/reply.h"
#include "standin/work/work_state.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace board_fixtures {

using Seen = Standin::Seen;

// The routes are registered from this path and belowTopics cuts it off by its length, so the two
// stay in agreement when it changes.
const QString boardPath = u"webapi/agents-board"_s;
// How long before the first read the curator's last run ended, opening the billing topic.
constexpr double curatorRanAgo = 3000;

// One row of the board. Agents are kept in a fixed order, because step picks the ones it changes
// by their index and not by id.
struct DemoAgent
{
    QString id;
    QString kind;
    // Empty for an agent without a task; json then leaves the task_id key out.
    std::optional<qint64> taskId;
    QString title;
    QString status;
    bool live = false;
    double startedAgo = 0; // seconds before the first read
    QString resource;
    QString whoName;
    QJsonArray subagents;
};

// All demo data of one user. The hash creates it empty and accountOf fills it, so no handler
// should reach it by another way.
struct BoardAccount
{
    // Tells an account that was just created by the hash lookup from one that already holds the
    // demo.
    bool seeded = false;
    // Clock value at seeding; the running time of live agents is counted from here.
    double start = 0;
    // Board GETs served so far. step derives the whole state of the demo from this number, so the
    // same sequence of reads gives the same sequence of states.
    int reads = 0;
    QList<DemoAgent> agents;
    QJsonArray notes;
    QJsonArray topics;
    QHash<qint64, QJsonArray> posts; // by topic id
    QJsonObject curator;
    int curatorReads = -1; // reads left that show the curator running
    // Starts above the seeded topic ids 1 to 7, so an opened topic never takes an id already in
    // use.
    qint64 nextTopic = 100;
};

// The two switches sit outside the accounts: setting one changes the replies to every user, while
// the demo data stays separate for each.
struct BoardState
{
    QHash<QString, BoardAccount> accounts; // by user name
    bool malformedTopic = false;
    bool curatorFails = false;
};

QJsonObject sub(const QString &id, const QString &type, const QString &description, const QString &state,
    const QString &model = {}, const QString &doing = {})
{
    QJsonObject out {{u"id"_s, id}, {u"type"_s, type}, {u"description"_s, description}, {u"state"_s, state}};
    // Optional keys are left out instead of being sent as empty strings.
    if (!model.isEmpty())
        out.insert(u"model"_s, model);
    if (!doing.isEmpty())
        out.insert(u"doing"_s, doing);
    return out;
}

QJsonObject note(const QString &id, double ts, const QString &from, const QString &to, const QString &kind,
    const QString &text)
{
    return {
        {u"id"_s, id}, {u"ts"_s, ts}, {u"from"_s, from}, {u"to"_s, to}, {u"kind"_s, kind}, {u"text"_s, text}};
}

// Builds a forum entry that the reader has not voted on. The view count is derived from the other
// numbers: 4 replies and 6 votes give 4 * 7 + 6 * 3 + 4 = 50. It is worked out only here, as are
// hot and top taken as given, so later votes and replies leave all three as they were.
QJsonObject topic(qint64 id, const QString &category, const QString &title, const QString &by, double created,
    double last, int replies, int votes, bool pinned, const QString &excerpt, double hot, double top)
{
    return {{u"id"_s, id}, {u"category"_s, category}, {u"title"_s, title}, {u"by"_s, by},
        {u"created_at"_s, created}, {u"last_at"_s, last}, {u"replies"_s, replies}, {u"votes"_s, votes},
        {u"voted"_s, false}, {u"views"_s, replies * 7 + votes * 3 + 4}, {u"pinned"_s, pinned},
        {u"excerpt"_s, excerpt}, {u"hot"_s, hot}, {u"top"_s, top}};
}

// Fills a new account. Times are offsets from now, so the demo looks equally recent whenever it is
// first opened. The agents' order and ids matter to other code: step uses positions 0, 2 and 3,
// and the links in read name agents by id.
void seed(BoardAccount &account, double now)
{
    account.seeded = true;
    account.start = now;
    QJsonArray eight;
    const QStringList types {u"explorer"_s, u"coder"_s, u"tester"_s, u"reviewer"_s, u"writer"_s,
        u"designer"_s, u"runner"_s, u"planner"_s};
    // Sub-agents 0 to 2 start as working, 3 and 4 as waiting, 5 to 7 as done. Only the first read
    // shows this split, since step rewrites the states from the second read on; the doing text is
    // not touched there.
    for (int i = 0; i < types.size(); ++i) {
        eight.append(sub(u"s12-%1"_s.arg(i), types[i],
            u"Part %1 of the migration: move the tables and check them"_s.arg(i + 1),
            i < 3 ? u"working"_s : (i < 5 ? u"waiting"_s : u"done"_s),
            i % 2 ? u"claude-sonnet-4"_s : u"claude-opus-4-5-2025"_s,
            i < 3 ? u"Reading schema.sql"_s : QString()));
    }
    account.agents = {
        {u"task:12"_s, u"lane"_s, 12, u"Move the customer database to the new cluster"_s, u"running"_s, true,
            754, {}, {}, eight},
        {u"task:7"_s, u"lane"_s, 7, u"להכין את דוח המכירות הרבעוני ללקוח"_s, u"running"_s, true, 3725,
            u"reports/q3.xlsx"_s, {},
            {sub(u"s7-1"_s, u"analyst"_s, u"Sum the quarter by region"_s, u"working"_s, u"gpt-4o"_s,
                u"Pulling the June rows"_s)}},
        {u"dev-1"_s, u"developer"_s, std::nullopt, u"Fix the flaky login test on CI"_s, u"running"_s, true,
            95, {}, {},
            {sub(u"sd-1"_s, u"coder"_s, u"Find why the test times out"_s, u"working"_s, u"haiku"_s)}},
        {u"task:31"_s, u"lane"_s, 31, u"Подготовить письмо клиентам о новых тарифах"_s, u"wall"_s, true,
            90000, {}, {}, {}},
        {u"dana"_s, u"lane"_s, std::nullopt, u"Answer the supplier's questions"_s, u"completed"_s, false,
            7200, {}, u"Dana Levi"_s, {sub(u"sdn-1"_s, u"writer"_s, u"Draft the reply"_s, u"done"_s)}},
        {u"task:5"_s, u"lane"_s, 5, u"Clean up the shared drive"_s, u"done"_s, false, 1800, {}, {}, {}},
        {u"task:9"_s, u"lane"_s, 9, u"לתקן את הטופס באתר"_s, u"failed"_s, false, 600, {}, {}, {}},
        {u"task:14"_s, u"lane"_s, 14, u"Book the venue for the offsite"_s, u"cancelled"_s, false, 300, {}, {},
            {}},
        {u"task:18"_s, u"lane"_s, 18, u"Сверить счета за ноябрь"_s, u"blocked"_s, false, 4000,
            u"billing.db"_s, {}, {}},
        {u"task:21"_s, u"lane"_s, 21, u"Translate the onboarding guide"_s, u"queued"_s, false, 0, {}, {}, {}},
        {u"task:22"_s, u"lane"_s, 22, u"Renew the domain names"_s, u"ok"_s, false, 45, {}, {}, {}},
        {u"task:23"_s, u"lane"_s, 23, u"Compare the three roof quotes"_s, u"done"_s, false, 5400, {}, {}, {}},
    };
    // Oldest first, so that addNote can append and keep the order. The ids run from n1 without
    // gaps, which addNote relies on to number the next one.
    account.notes = {
        note(u"n1"_s, now - 3600 * 5, u"task:12/explorer"_s, u"task:7"_s, u"question"_s,
            u"Do you still write to the customers table?"_s),
        note(
            u"n2"_s, now - 3600 * 4, u"task:7"_s, u"task:12"_s, u"handoff"_s, u"לא, סיימתי איתה. היא שלך."_s),
        note(u"n3"_s, now - 1800, u"owner"_s, u"all"_s, u"note"_s,
            u"Please keep the reports in the shared folder."_s),
        note(u"n4"_s, now - 600, u"dev-1"_s, u"all"_s, u"claim"_s,
            u"I take the CI runners for the next hour."_s),
        note(u"n5"_s, now - 120, u"task:31"_s, u"owner"_s, u"blocker"_s,
            u"Лимит писем исчерпан, нужен новый."_s),
    };
    // Topics 2 and 3 share the same hot and top values, and 6 and 7 the same creation time, so
    // every one of those orderings has a tie to settle. Topic 7 carries a category that is absent
    // from the list read sends.
    account.topics = {
        topic(1, u"general"_s, u"How we name the shared folders"_s, u"owner"_s, now - 86400 * 9, now - 3600,
            4, 6, true, u"One name per client, then the year."_s, 3.5, 12),
        topic(2, u"qa"_s, u"Flaky login test on CI"_s, u"task:17"_s, now - 86400 * 2, now - 600, 7, 3, false,
            u"It fails one run in ten, always on the **second** retry."_s, 8.2, 9),
        topic(3, u"design"_s, u"צבעים חדשים לדוחות"_s, u"task:7"_s, now - 86400 * 3, now - 7200, 2, 5, false,
            u"הצעה לפלטה רגועה יותר"_s, 8.2, 9),
        // Opened by the curator's last run, as its summary says.
        topic(4, u"development"_s, u"Splitting the billing service"_s, u"curator"_s, now - curatorRanAgo,
            now - 300, 9, 11, true, u"The curator noticed three agents touching billing."_s, 9.9, 20),
        topic(5, u"sales"_s, u"Новые тарифы: что говорить клиентам"_s, u"task:31"_s, now - 86400 * 2,
            now - 5000, 3, 2, false, u"Короткий текст для писем"_s, 4.1, 4),
        topic(6, u"ops"_s, u"Backups of the customer database"_s, u"task:12"_s, now - 86400 * 5, now - 86400,
            1, 1, false, u"Nightly at 02:00, kept for 30 days."_s, 1.2, 2),
        topic(7, u"research"_s, u"Notes from the vendor call"_s, u"builder"_s, now - 86400 * 5, now - 40000,
            0, 0, false, u"A key the app does not know."_s, 0.5, 0),
    };
    // Gives each topic a thread that agrees with its entry: the opening post repeats its author,
    // creation time and excerpt. Inside the loop the name topic is the current object and hides
    // the helper function.
    for (const QJsonValue &one : std::as_const(account.topics)) {
        const QJsonObject topic = one.toObject();
        const qint64 id = topic[u"id"_s].toInteger();
        QJsonArray posts {QJsonObject {{u"id"_s, u"p%1-1"_s.arg(id)}, {u"ts"_s, topic[u"created_at"_s]},
            {u"from"_s, topic[u"by"_s]}, {u"text"_s, topic[u"excerpt"_s]}, {u"opening"_s, true}}};
        // As many replies as the topic counts, spread up to its last one.
        const qint64 replies = topic[u"replies"_s].toInteger();
        const double created = topic[u"created_at"_s].toDouble();
        const double last = topic[u"last_at"_s].toDouble();
        const QStringList voices {u"owner"_s, u"task:12"_s, u"task:7"_s, u"dev-1"_s};
        const QStringList texts {u"Thanks, noted."_s, u"Agreed, I will follow it."_s,
            u"One question: does this cover the archive too?"_s, u"Done on my side."_s};
        // Reply n falls at n / replies of the way from creation to last activity, so the final one
        // lands exactly on last_at. Topic 3 spans 252000 seconds with 2 replies, which puts them
        // 126000 and 252000 seconds after it was opened. Without replies the loop does not run, so
        // there is no division by zero. Ids go on from n + 1 because the opening post holds number
        // 1.
        for (qint64 n = 1; n <= replies; ++n) {
            posts.append(QJsonObject {{u"id"_s, u"p%1-%2"_s.arg(id).arg(n + 1)},
                {u"ts"_s, created + (last - created) * double(n) / double(replies)},
                {u"from"_s, voices.at((n - 1) % voices.size())},
                {u"text"_s, texts.at((n - 1) % texts.size())}});
        }
        account.posts[id] = posts;
    }
    // The finished run names topic 4 and ends at the moment that topic was created; both use
    // curatorRanAgo, so they stay equal.
    account.curator = {{u"state"_s, u"done"_s},
        {u"opened"_s,
            QJsonArray {QJsonObject {{u"id"_s, 4}, {u"title"_s, u"Splitting the billing service"_s}}}},
        {u"finished_at"_s, now - curatorRanAgo}};
}

// Returns a reference into the hash, adding and seeding the account when the name is new. Use it
// within one request only: adding another user can move the entries and leave an old reference
// dangling.
BoardAccount &accountOf(Standin &standin, const QString &user)
{
    BoardAccount &account = standin.state<BoardState>().accounts[user];
    if (!account.seeded)
        seed(account, standin.state<WorkState>().now());
    return account;
}

// Every read moves the demo on: one agent's run starts or ends, a status changes and the
// sub-agents of the biggest run take turns working, waiting and finishing.
void step(BoardAccount &account)
{
    // n is the number of reads before this one. The first read gets 0 and returns, so it shows the
    // demo exactly as seeded.
    const int n = account.reads++;
    if (n == 0)
        return;
    // The developer without a task. It stops on every fourth read: n = 1 and 2 live, n = 3
    // completed, n = 4 live again. Flag and status change together, since the counts in read
    // follow the flag.
    DemoAgent &dev = account.agents[2];
    dev.live = n % 4 != 3;
    dev.status = dev.live ? u"running"_s : u"completed"_s;
    // The agent seeded with the status "wall". It shows "running" when n is 2, 5, 8 and so on, and
    // stays live throughout, so it is counted as working either way.
    DemoAgent &writer = account.agents[3];
    writer.status = n % 3 == 2 ? u"running"_s : u"wall"_s;
    QJsonArray &subs = account.agents[0].subagents;
    const QStringList states {u"working"_s, u"waiting"_s, u"done"_s};
    // Each sub-agent moves one state further per read, offset by its index. With n = 1, index 0 is
    // waiting, 1 is done and 2 is working again. toObject gives a copy, so the changed object has
    // to be stored back.
    for (qsizetype i = 0; i < subs.size(); ++i) {
        QJsonObject one = subs[i].toObject();
        one.insert(u"state"_s, states[(i + n) % states.size()]);
        subs[i] = one;
    }
}

// Turns an agent into its wire form; task_id, resource and who_name appear only when set. The
// caller computes elapsed because it depends on the clock and the account's start.
QJsonObject json(const DemoAgent &agent, double elapsed)
{
    QJsonObject out {{u"id"_s, agent.id}, {u"kind"_s, agent.kind}, {u"title"_s, agent.title},
        {u"status"_s, agent.status}, {u"live"_s, agent.live}, {u"subagents"_s, agent.subagents},
        {u"engine"_s, u"claude-code"_s}};
    if (agent.taskId)
        out.insert(u"task_id"_s, *agent.taskId);
    if (!agent.resource.isEmpty())
        out.insert(u"resource"_s, agent.resource);
    if (!agent.whoName.isEmpty())
        out.insert(u"who_name"_s, agent.whoName);
    // An agent that is neither live nor has a start time, such as the queued one, gets no
    // elapsed_s at all instead of a zero.
    if (agent.startedAgo > 0 || agent.live)
        out.insert(u"elapsed_s"_s, elapsed);
    return out;
}

// The board GET. step runs before the agents are gathered, so the counts describe the same state
// as the list beside them. The demo advances on every call, whatever Reply::page then makes of the
// client's x-qv-have header.
Reply read(Standin &standin, const Seen &seen)
{
    BoardState &state = standin.state<BoardState>();
    BoardAccount &account = accountOf(standin, seen.user);
    step(account);
    const double now = standin.state<WorkState>().now();
    QJsonArray agents;
    qint64 working = 0;
    qint64 subsWorking = 0;
    for (const DemoAgent &agent : std::as_const(account.agents)) {
        // Only live agents age, in whole seconds: one that started 95 seconds before seeding shows
        // 107 when 12.7 seconds have passed.
        const double elapsed = agent.startedAgo + (agent.live ? std::floor(now - account.start) : 0);
        agents.append(json(agent, elapsed));
        if (agent.live) {
            // Sub-agents count only under a live agent. The first read gives 4 working agents and
            // 5 working sub-agents: 3 under task:12, 1 under task:7 and 1 under dev-1.
            ++working;
            for (const QJsonValue &one : agent.subagents)
                subsWorking += one[u"state"_s].toString() == u"working";
        }
    }
    const QJsonArray links {
        QJsonObject {{u"a"_s, u"task:12"_s}, {u"b"_s, u"task:7"_s},
            {u"reasons"_s, QJsonArray {u"same database"_s, u"customers table"_s}}},
        QJsonObject {
            {u"a"_s, u"dev-1"_s}, {u"b"_s, u"task:12"_s}, {u"reasons"_s, QJsonArray {u"CI runners"_s}}},
        QJsonObject {
            {u"a"_s, u"task:31"_s}, {u"b"_s, u"task:5"_s}, {u"reasons"_s, QJsonArray {u"מכסת מיילים"_s}}},
    };
    // Counts a woken curator down. From 3, the first two reads still show it running and the third
    // brings it to 0 and stores the result. The test for > 0 comes first, so an idle -1 or a
    // finished 0 is not counted further.
    if (account.curatorReads > 0 && --account.curatorReads == 0) {
        const double finished = standin.state<WorkState>().now();
        // The switch is looked at when the run ends, not when it is woken, so it can still be set
        // between the two.
        if (state.curatorFails)
            account.curator = {{u"state"_s, u"failed"_s}, {u"error"_s, u"The board could not be read."_s},
                {u"finished_at"_s, finished}};
        else
            account.curator = {{u"state"_s, u"done"_s},
                {u"opened"_s,
                    QJsonArray {QJsonObject {{u"id"_s, 5}, {u"title"_s, account.topics[4][u"title"_s]}},
                        QJsonObject {{u"id"_s, 6}, {u"title"_s, account.topics[5][u"title"_s]}}}},
                {u"finished_at"_s, finished}};
    }
    // A copy, so the damaged entry goes into this reply only and the account's topics stay whole.
    QJsonArray topics = account.topics;
    if (state.malformedTopic) {
        // Repeats the first topic under the same id, without its excerpt, and sends it in addition
        // to the good one. first() needs a non-empty array, which holds because seeding adds seven
        // topics and nothing removes any.
        QJsonObject bad = topics.first().toObject();
        bad.remove(u"excerpt"_s);
        topics.append(bad);
    }
    // at is the same clock value the elapsed times were computed with. notes_today is the length
    // of the whole notes list, so every added note raises it by one.
    const QJsonObject body {{u"at"_s, now}, {u"agents"_s, agents}, {u"notes"_s, account.notes},
        {u"links"_s, links},
        {u"counts"_s,
            QJsonObject {{u"working"_s, working}, {u"subagents_working"_s, subsWorking},
                {u"notes_today"_s, qint64(account.notes.size())}}},
        {u"kinds"_s,
            QJsonArray {u"note"_s, u"question"_s, u"claim"_s, u"handoff"_s, u"done"_s, u"blocker"_s}},
        {u"topics"_s, topics},
        {u"categories"_s,
            QJsonArray {
                u"general"_s, u"qa"_s, u"design"_s, u"development"_s, u"sales"_s, u"projects"_s, u"ops"_s}},
        {u"curator"_s, account.curator}};
    return Reply::page(compactJson(body), seen.header("x-qv-have"));
}

// A note from the owner, stamped by the stand-in's clock.
Reply addNote(Standin &standin, const Seen &seen)
{
    // Refusals answer with status 200 and ok false, so a client has to look at ok and not at the
    // status. They come before accountOf, so a refused note changes nothing.
    const std::optional<QJsonObject> sent = objectOf(seen.body);
    if (!sent || !sent->value(u"text"_s).isString() || !sent->value(u"to"_s).isString())
        return Reply::json(200, {{u"ok"_s, false}, {u"error"_s, u"text and to are required"_s}});
    const QString text = sent->value(u"text"_s).toString().trimmed();
    if (text.isEmpty())
        return Reply::json(200, {{u"ok"_s, false}, {u"error"_s, u"The note is empty."_s}});
    BoardAccount &account = accountOf(standin, seen.user);
    // A missing kind, or one that is not a string, becomes "note".
    const QString kind = sent->value(u"kind"_s).toString(u"note"_s);
    // The id follows from the list's length: after the five seeded notes comes n6. This stays
    // unique as long as notes are only appended.
    account.notes.append(note(u"n%1"_s.arg(account.notes.size() + 1), standin.state<WorkState>().now(),
        u"owner"_s, sent->value(u"to"_s).toString(), kind, text));
    return Reply::json(200, {{u"ok"_s, true}});
}

// Replaces the whole curator object, so the result or error of the last run is gone while the new
// one is running. Waking it again during a run starts the countdown over.
Reply wakeCurator(Standin &standin, const Seen &seen)
{
    BoardAccount &account = accountOf(standin, seen.user);
    account.curator = {{u"state"_s, u"running"_s}};
    account.curatorReads = 3;
    return Reply::json(200, {{u"ok"_s, true}});
}

// Finds a topic's position by id, or -1. Positions must be looked up for each request, because
// openTopic inserts at the front and shifts the others.
qsizetype topicAt(const BoardAccount &account, qint64 id)
{
    for (qsizetype i = 0; i < account.topics.size(); ++i) {
        if (account.topics[i][u"id"_s].toInteger() == id)
            return i;
    }
    return -1;
}

Reply openTopic(Standin &standin, const Seen &seen)
{
    const std::optional<QJsonObject> sent = objectOf(seen.body);
    if (!sent || !sent->value(u"title"_s).isString() || !sent->value(u"text"_s).isString())
        return Reply::json(200, {{u"ok"_s, false}, {u"error"_s, u"title and text are required"_s}});
    BoardAccount &account = accountOf(standin, seen.user);
    const double now = standin.state<WorkState>().now();
    // The number is taken only after the checks, so a refused request uses none up.
    const qint64 id = account.nextTopic++;
    const QString text = sent->value(u"text"_s).toString();
    // The list gets the first 120 characters as the excerpt, while the opening post below keeps
    // the full text. A hot value of 10 ranks above all seeded topics, the highest of which has
    // 9.9, and a top value of 0 puts it at the bottom of that order.
    const QJsonObject made = topic(id, sent->value(u"category"_s).toString(u"general"_s),
        sent->value(u"title"_s).toString(), u"owner"_s, now, now, 0, 0, false, text.left(120), 10, 0);
    account.topics.prepend(made);
    account.posts[id] = QJsonArray {QJsonObject {{u"id"_s, u"p%1-1"_s.arg(id)}, {u"ts"_s, now},
        {u"from"_s, u"owner"_s}, {u"text"_s, text}, {u"opening"_s, true}}};
    return Reply::json(200, {{u"ok"_s, true}, {u"result"_s, made}});
}

// webapi/agents-board/topics/<id>, …/vote and …/posts.
Reply belowTopics(Standin &standin, const Seen &seen)
{
    // What follows the prefix decides the action: "7" is the topic itself, "7/vote" and "7/posts"
    // act on it.
    const QString prefix = boardPath + u"/topics/"_s;
    const QStringList segments = seen.path.mid(prefix.size()).split(u'/');
    bool number = false;
    const qint64 id = segments.value(0).toLongLong(&number);
    BoardAccount &account = accountOf(standin, seen.user);
    const qsizetype at = number ? topicAt(account, id) : -1;
    // Checked before the method, so an unknown id answers 404 to any verb. Text that is not a
    // number ends here too, as does a path with more than two segments.
    if (at < 0 || segments.size() > 2)
        return Reply::failure(404, u"not_found"_s, u"No such topic."_s);
    // A copy of the stored object. Each change below has to be written back to topics[at], or the
    // next read would not show it.
    QJsonObject topic = account.topics[at].toObject();
    if (segments.size() == 1) {
        if (seen.method != "GET")
            return Reply::wrongMethod();
        const QJsonObject body {{u"topic"_s, topic}, {u"posts"_s, account.posts.value(id)}};
        return Reply::page(compactJson(body), seen.header("x-qv-have"));
    }
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const std::optional<QJsonObject> sent = objectOf(seen.body);
    if (!sent)
        return Reply::badRequest();
    if (segments.at(1) == u"vote") {
        // A body without up counts as taking the vote back.
        const bool up = sent->value(u"up"_s).toBool();
        // Repeating a vote has no effect. A topic with 6 votes goes to 7 on the first up, stays at
        // 7 on a second, and returns to 6 when up is false.
        if (up != topic[u"voted"_s].toBool()) {
            topic.insert(u"voted"_s, up);
            topic.insert(u"votes"_s, topic[u"votes"_s].toInteger() + (up ? 1 : -1));
            account.topics[at] = topic;
        }
        return Reply::json(200, {{u"ok"_s, true}});
    }
    if (segments.at(1) == u"posts") {
        const QString text = sent->value(u"text"_s).toString().trimmed();
        if (text.isEmpty())
            return Reply::json(200, {{u"ok"_s, false}, {u"error"_s, u"The reply is empty."_s}});
        const double now = standin.state<WorkState>().now();
        QJsonArray &posts = account.posts[id];
        // The opening post counts too, so a topic with 4 replies holds 5 posts and the next one is
        // p1-6 for topic 1.
        posts.append(QJsonObject {{u"id"_s, u"p%1-%2"_s.arg(id).arg(posts.size() + 1)}, {u"ts"_s, now},
            {u"from"_s, u"owner"_s}, {u"text"_s, text}});
        // Keeps the topic's entry in line with its thread: replies stays one less than the number
        // of posts, and last_at equals the time of the newest.
        topic.insert(u"replies"_s, topic[u"replies"_s].toInteger() + 1);
        topic.insert(u"last_at"_s, now);
        account.topics[at] = topic;
        return Reply::json(200, {{u"ok"_s, true}});
    }
    return Reply::failure(404, u"not_found"_s);
}

} // namespace board_fixtures

// Registers the handlers. They hold the Standin by reference, so it has to outlive its routes.
void boardRoutes(Standin &standin, const Standin::Demo &)
{
    using namespace board_fixtures;
    standin.route(boardPath, [&standin](const Seen &seen) {
        if (seen.method == "GET")
            return read(standin, seen);
        return Reply::wrongMethod();
    });
    standin.route(boardPath + u"/curator"_s, [&standin](const Seen &seen) {
        if (seen.method == "POST")
            return wakeCurator(standin, seen);
        return Reply::wrongMethod();
    });
    standin.route(boardPath + u"/topics"_s, [&standin](const Seen &seen) {
        if (seen.method == "POST")
            return openTopic(standin, seen);
        return Reply::wrongMethod();
    });
    // Has no method check of its own, because the allowed method depends on the path: GET for a
    // topic, POST for what lies under it.
    standin.route(
        boardPath + u"/topics/*"_s, [&standin](const Seen &seen) { return belowTopics(standin, seen); });
    standin.route(boardPath + u"/notes"_s, [&standin](const Seen &seen) {
        if (seen.method == "POST")
            return addNote(standin, seen);
        return Reply::wrongMethod();
    });
}

// Decides how curator runs end, for all accounts, until it is set again. A result already stored
// is not changed.
void setBoardCuratorFails(Standin &standin, bool fails)
{
    standin.state<board_fixtures::BoardState>().curatorFails = fails;
}

// Stays in force for all users until it is switched off; the stored topics are not altered.
void setBoardMalformedTopic(Standin &standin, bool malformed)
{
    standin.state<board_fixtures::BoardState>().malformedTopic = malformed;
}

} // namespace standin
