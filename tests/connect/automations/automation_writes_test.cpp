#include "connect/automations/automation_writes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "net/act.h"
#include "support/json_text.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace {

// Creating from an idea posts to this path, so checks on it count by method as well as by path.
const QString feedPath = u"webapi/automations"_s;

// What the page's reload did; `holdMs` keeps each reload running that long.
struct Reloads
{
    // started runs ahead of finished while a reload is held, and the two are equal when none is
    // under way.
    int started = 0;
    int finished = 0;
    int holdMs = 0;
};

// The pointer is taken by value so that the coroutine keeps its own share: a reload suspended on
// the timer still has counters to write to when it resumes.
QCoro::Task<> reloadWork(std::shared_ptr<Reloads> reloads)
{
    ++reloads->started;
    // With holdMs at 0 there is no suspension, and both counters move within the same call.
    if (reloads->holdMs > 0) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(reloads->holdMs);
        co_await timer;
    }
    ++reloads->finished;
}

// Leaves description, impact, trigger, action and the apps unset, to show what a create sends in
// their place.
AutomationsFeed::Recommendation bareIdea()
{
    AutomationsFeed::Recommendation rec;
    rec.id = u"rec-bare"_s;
    rec.title = u"Weekly summary"_s;
    return rec;
}

// Sets each optional part and two apps, so that the order of the apps in the posted array is
// checked too.
AutomationsFeed::Recommendation fullIdea()
{
    AutomationsFeed::Recommendation rec;
    rec.id = u"rec-inbox"_s;
    rec.title = u"Sort new mail into labels"_s;
    rec.description = u"Files every new message under the right label."_s;
    rec.impact = u"high"_s;
    rec.trigger = u"A new e-mail arrives"_s;
    rec.action = u"Label it and note it in the channel"_s;
    rec.apps = {{u"gmail"_s, u"Gmail"_s}, {u"slack"_s, u"Slack"_s}};
    return rec;
}

// One write as a row controls start it.
struct Write
{
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char *name;
    std::function<void(AutomationWrites &)> start;
    // The key the Act holds busy for this write. A run uses the bare id, a switch "en-" plus the
    // id, a delete "del-" plus the id, and a create the idea's own id.
    QString key;
    QByteArray method;
    QString path; // as the stand-in sees it: escapes decoded except "%2F"
};

using rows::PrintTo; // a failing row prints as its name

const Write writes[] = {
    {"RunOwn", [](AutomationWrites &w) { w.run(u"7"_s); }, u"7"_s, "POST", u"webapi/automations/7/run"_s},
    {"PauseSchedule", [](AutomationWrites &w) { w.setEnabled(u"weekly report"_s, false); },
        u"en-weekly report"_s, "POST", u"webapi/automations/system/weekly report/enabled"_s},
    {"DeleteOwn",
        [](AutomationWrites &w) {
            // The last member picks the path: false gives webapi/automations/12, true would put
            // "system/" before the id.
            w.remove({u"12"_s, u"New lead to sheet"_s, false});
        },
        u"del-12"_s, "DELETE", u"webapi/automations/12"_s},
    {"DeleteSchedule",
        [](AutomationWrites &w) {
            // The slash is escaped in the path but kept in the key: "local/next" is busy as
            // "del-local/next" and deleted at system/local%2Fnext.
            w.remove({u"local/next"_s, u"Evening reminder"_s, true});
        },
        u"del-local/next"_s, "DELETE", u"webapi/automations/system/local%2Fnext"_s},
    {"CreateFromIdea", [](AutomationWrites &w) { w.create(fullIdea()); }, u"rec-inbox"_s, "POST", feedPath},
};

class AutomationWritesTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // The Act comes first because the writes are given a bare pointer to it. The reload lambda
        // holds its own share of the counters.
        m_act = std::make_unique<Act>();
        m_writes = std::make_unique<AutomationWrites>(
            m_act.get(), [reloads = m_reloads] { return reloadWork(reloads); });
        // Counts requests to any path, which lets a test show that nothing at all was sent. The
        // Act is the context object, so the connection ends with it.
        QObject::connect(
            &standin(), &Standin::requestSeen, m_act.get(), [this](const QString &) { ++m_requests; });
    }
    void TearDown() override
    {
        // Lets any write still under way end before its Act goes.
        waitUntil([this] { return m_act->busy().isEmpty(); });
        // The writes go before the Act they point to.
        m_writes.reset();
        m_act.reset();
        SignedInTest::TearDown();
    }

    // Requests of that method to that path (the create and the reload share one).
    int sent(const QByteArray &method, const QString &path)
    {
        int count = 0;
        for (const Standin::Seen &seen : standin().seen(path))
            count += seen.method == method ? 1 : 0;
        return count;
    }
    // True at once when nothing is busy, so it says something only after a write was started.
    // Since a key stays busy through the reload, the reload counters are final by then.
    bool settle()
    {
        return waitUntil([this] { return m_act->busy().isEmpty(); });
    }

    std::shared_ptr<Reloads> m_reloads = std::make_shared<Reloads>();
    std::unique_ptr<Act> m_act;
    std::unique_ptr<AutomationWrites> m_writes;
    int m_requests = 0;
};

class AutomationWritesEach : public AutomationWritesTest, public testing::WithParamInterface<Write>
{
};

// Both presses happen without a turn of the event loop between them, so the second finds the key
// already busy. It is dropped silently: one request, one reload and no failure text.
TEST_P(AutomationWritesEach, QuickSecondPressSendsNothingMore)
{
    const Write &write = GetParam();
    write.start(*m_writes);
    write.start(*m_writes);
    EXPECT_TRUE(m_act->isBusy(write.key));
    ASSERT_TRUE(settle());
    EXPECT_EQ(sent(write.method, write.path), 1);
    EXPECT_EQ(m_reloads->finished, 1);
    EXPECT_EQ(m_act->failure(), QString());
}

TEST_P(AutomationWritesEach, KeyStaysBusyUntilReloadEnds)
{
    const Write &write = GetParam();
    // Holds the reload long enough for the wait below to catch it started but not finished.
    m_reloads->holdMs = 200;
    // Whether the reload had ended at the moment the key was freed.
    auto reloadedWhenFreed = std::make_shared<std::optional<bool>>();
    QObject::connect(m_act.get(), &Act::changed, m_act.get(),
        [act = m_act.get(), reloads = m_reloads, key = write.key, reloadedWhenFreed] {
            // Records just the first moment the key is free after a reload began. Later changes of
            // the Act find the optional filled and leave it alone.
            if (!*reloadedWhenFreed && reloads->started > 0 && !act->isBusy(key))
                *reloadedWhenFreed = reloads->finished == reloads->started;
        });
    write.start(*m_writes);
    ASSERT_TRUE(waitUntil([this] { return m_reloads->started == 1; }));
    EXPECT_TRUE(m_act->isBusy(write.key));
    ASSERT_TRUE(settle());
    // Checked before the value is read: an empty optional here would mean that no change was
    // signalled when the key was freed.
    ASSERT_TRUE(reloadedWhenFreed->has_value());
    EXPECT_TRUE(**reloadedWhenFreed);
}

// With an empty body there is no reason to show, so the failure falls back to the status, here
// "HTTP 409".
TEST_P(AutomationWritesEach, RefusalWithoutReasonShowsStatusAndDoesNotReload)
{
    const Write &write = GetParam();
    standin().answer(write.path, 409, "");
    write.start(*m_writes);
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_act->failure(), u"HTTP 409"_s);
    EXPECT_EQ(m_reloads->started, 0);
    EXPECT_EQ(sent(write.method, write.path), 1);
}

INSTANTIATE_TEST_SUITE_P(Writes, AutomationWritesEach, testing::ValuesIn(writes),
    [](const testing::TestParamInfo<Write> &info) { return std::string(info.param.name); });

TEST_F(AutomationWritesTest, DifferentKeysRunAtOnce)
{
    // Both replies are held back, so the first run is still under way when the second starts. Each
    // write then does its own reload, which makes two.
    standin().delay(u"webapi/automations/7/run"_s, 100, 1);
    standin().delay(u"webapi/automations/12/run"_s, 100, 1);
    m_writes->run(u"7"_s);
    m_writes->run(u"12"_s);
    EXPECT_TRUE(m_act->isBusy(u"7"_s));
    EXPECT_TRUE(m_act->isBusy(u"12"_s));
    ASSERT_TRUE(settle());
    EXPECT_EQ(sent("POST", u"webapi/automations/7/run"_s), 1);
    EXPECT_EQ(sent("POST", u"webapi/automations/12/run"_s), 1);
    EXPECT_EQ(m_reloads->finished, 2);
}

TEST_F(AutomationWritesTest, FailuresReachTheActWithoutReload)
{
    struct Case
    {
        const char *name;
        int status;
        QByteArray body;
        QString failure;
    };
    // The text comes from "detail" and not from "error": the first case gives "Not yours.", while
    // those without a body give their status.
    const Case cases[] = {
        {"reason", 403, R"({"error":"forbidden","detail":"Not yours."})", u"Not yours."_s},
        {"empty reason", 409, "", u"HTTP 409"_s},
        {"server error without body", 500, "", u"HTTP 500"_s},
    };
    const QString path = u"webapi/automations/system/weekly report/enabled"_s;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        standin().clearScripts();
        standin().answer(path, c.status, c.body, "application/json", 1);
        m_writes->setEnabled(u"weekly report"_s, true);
        ASSERT_TRUE(settle());
        EXPECT_EQ(m_act->failure(), c.failure);
        // The counter is not reset between cases, so 0 here covers the earlier ones too.
        EXPECT_EQ(m_reloads->started, 0);
    }
}

TEST_F(AutomationWritesTest, LostConnectionCannotReachTheServer)
{
    standin().drop(u"webapi/automations/31/run"_s);
    m_writes->run(u"31"_s);
    ASSERT_TRUE(settle());
    standin().clearScripts();
    EXPECT_EQ(m_act->failure(), u"Cannot reach the server."_s);
    EXPECT_EQ(m_reloads->started, 0);
}

TEST_F(AutomationWritesTest, PauseAndResumeSendTheFlag)
{
    const QString path = u"webapi/automations/system/sch-morning/enabled"_s;
    for (const bool enabled : {false, true}) {
        m_writes->setEnabled(u"sch-morning"_s, enabled);
        // Both rounds use the key "en-sch-morning", so the first must end before the second starts
        // or the second would be dropped as a repeated press.
        ASSERT_TRUE(settle());
        const QJsonObject body = QJsonDocument::fromJson(standin().last(path).body).object();
        EXPECT_EQ(body, QJsonObject({{u"enabled"_s, enabled}}));
    }
    EXPECT_EQ(m_reloads->finished, 2);
}

TEST_F(AutomationWritesTest, CreateBody)
{
    struct Case
    {
        const char *name;
        AutomationsFeed::Recommendation rec;
        QJsonObject body;
    };
    // Absent texts are sent as empty strings and absent apps as an empty array, so the body has
    // the same eight keys in both cases. The schedule is "manual" in both.
    const Case cases[] = {
        {"every optional part absent", bareIdea(),
            {{u"apps"_s, QJsonArray()}, {u"title"_s, u"Weekly summary"_s}, {u"description"_s, u""_s},
                {u"trigger"_s, u""_s}, {u"action"_s, u""_s}, {u"schedule"_s, u"manual"_s},
                {u"rec_id"_s, u"rec-bare"_s}, {u"rec_impact"_s, u""_s}}},
        {"every part present", fullIdea(),
            {{u"apps"_s,
                 QJsonArray({QJsonObject({{u"slug"_s, u"gmail"_s}, {u"name"_s, u"Gmail"_s}}),
                     QJsonObject({{u"slug"_s, u"slack"_s}, {u"name"_s, u"Slack"_s}})})},
                {u"title"_s, u"Sort new mail into labels"_s},
                {u"description"_s, u"Files every new message under the right label."_s},
                {u"trigger"_s, u"A new e-mail arrives"_s},
                {u"action"_s, u"Label it and note it in the channel"_s}, {u"schedule"_s, u"manual"_s},
                {u"rec_id"_s, u"rec-inbox"_s}, {u"rec_impact"_s, u"high"_s}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AutomationWrites::createBody(c.rec), c.body);
        m_writes->create(c.rec);
        ASSERT_TRUE(settle());
        EXPECT_EQ(m_act->failure(), QString());
        EXPECT_EQ(lastPosted(standin(), feedPath), c.body);
    }
}

// Every id is one path segment: "/" and "?" are escaped, "." and ".." send nothing.
TEST_F(AutomationWritesTest, IdsStayOneSegment)
{
    // RemoveOwn and RemoveJob both call remove() and differ in its last flag, which chooses
    // between the two paths.
    enum class Kind { Run, Enable, RemoveOwn, RemoveJob };
    struct Case
    {
        const char *name;
        Kind kind;
        QString id;
        QString path; // as the stand-in sees it; empty: nothing may be sent
    };
    // Unescaped, "7?x=1" would address record 7 with the query x=1. As one segment it becomes
    // 7%3Fx%3D1 and the query stays empty.
    const Case cases[] = {
        {"space", Kind::Enable, u"weekly report"_s, u"webapi/automations/system/weekly%20report/enabled"_s},
        {"slash", Kind::RemoveJob, u"local/next"_s, u"webapi/automations/system/local%2Fnext"_s},
        {"slash in run", Kind::Run, u"../7"_s, u"webapi/automations/..%2F7/run"_s},
        {"question mark", Kind::RemoveOwn, u"7?x=1"_s, u"webapi/automations/7%3Fx%3D1"_s},
        {"hebrew", Kind::Enable, u"תזכורת-רופא"_s, u"webapi/automations/system/תזכורת-רופא/enabled"_s},
        {"dot-dot run", Kind::Run, u".."_s, {}},
        {"dot-dot enable", Kind::Enable, u".."_s, {}},
        {"dot remove own", Kind::RemoveOwn, u"."_s, {}},
        {"dot-dot remove job", Kind::RemoveJob, u".."_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        standin().clearSeen();
        // The counts are per case, so what earlier cases sent and reloaded is cleared first.
        m_requests = 0;
        m_reloads->started = 0;
        switch (c.kind) {
        case Kind::Run:
            m_writes->run(c.id);
            break;
        case Kind::Enable:
            m_writes->setEnabled(c.id, false);
            break;
        case Kind::RemoveOwn:
            m_writes->remove({c.id, u"x"_s, false});
            break;
        case Kind::RemoveJob:
            m_writes->remove({c.id, u"x"_s, true});
            break;
        }
        ASSERT_TRUE(settle());
        // A refused id still ends as a failure, with the same text as a lost connection, and no
        // reload follows.
        if (c.path.isEmpty()) {
            EXPECT_EQ(m_requests, 0);
            EXPECT_EQ(m_act->failure(), u"Cannot reach the server."_s);
            EXPECT_EQ(m_reloads->started, 0);
            continue;
        }
        ASSERT_EQ(standin().count(c.path), 1);
        const Standin::Seen seen = standin().last(c.path);
        EXPECT_EQ(seen.query, QString());
        // Nothing reached the record the raw id would have named.
        EXPECT_EQ(standin().count(u"webapi/automations/7/run"_s), 0);
        EXPECT_EQ(standin().count(u"webapi/automations/7"_s), 0);
    }
}

} // namespace
