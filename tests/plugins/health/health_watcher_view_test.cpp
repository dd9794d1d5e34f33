#include "plugins/health/health_watcher_view.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/chat_scope.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/symbol_view.h"
#include "net/project_cache.h"
#include "net/screen.h"
#include "plugins/health/automation_fix_view.h"
#include "plugins/health/health_fix_view.h"
#include "core/plugin_text.h"
#include "plugins/plugin_cards.h"
#include "plugins/records/plugin_states.h"
#include "standin/plugins/plugins_payload_routes.h"
#include "support/thread_clock.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/shown_texts.h"
#include "support/signed_in_test.h"
#include "work/tasks/task_detail.h"

using namespace Qt::StringLiterals;

namespace health_watcher_view_test {

namespace {

// The path the page fetches; tests script, delay and inspect requests under this one name, so it
// has to match what the page asks for.
const QString payloadPath = u"webapi/plugins"_s;

// Text that does not parse gives an empty object, not an error, so a typo in a row's JSON shows up
// later as missing fields.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Rows pass through the payload's own decoder, so a test record follows the same reading rules as
// a record in a plugins reply.
PluginsPayload::Plugin plugin(const char *json)
{
    return PluginsPayload::Plugin::decode(Json(object(json)));
}

HealthFix healthFix(const char *json)
{
    return HealthFix::decode(Json(object(json)));
}

AutomationFix automationFix(const char *json)
{
    return AutomationFix::decode(Json(object(json)));
}

// Keeps the order of the list, which is what the log tests compare. These ids carry a kind in
// front, "m-" for a message repair and "a-" for an automation repair.
QStringList ids(const QList<WatcherLogRow> &rows)
{
    QStringList out;
    for (const WatcherLogRow &row : rows)
        out.append(row.id());
    return out;
}

// The same for bare repairs, whose ids have no kind in front: "1.0-0-a" here, where the log row of
// such a repair reads "m-1.0-0-a".
QStringList ids(const QList<HealthFix> &fixes)
{
    QStringList out;
    for (const HealthFix &fix : fixes)
        out.append(fix.id());
    return out;
}

// The words a reader sees, without the direction marks and isolates around them.
QString bare(QString text)
{
    // Tests that care about the marks themselves compare the raw label text and do not come
    // through here.
    for (const QChar mark : {u'\u200E', u'\u200F', u'\u2066', u'\u2067', u'\u2068', u'\u2069'})
        text.remove(mark);
    return text;
}

// A widget without an inner "label.text" gives an invalid colour, which equals no real one, so a
// missing label fails the comparison instead of crashing.
QColor textColour(const QWidget *labelled)
{
    const auto *inner = labelled->findChild<QLabel *>(u"label.text"_s);
    return inner ? inner->palette().color(QPalette::WindowText) : QColor();
}

// ---- the fix log's order

struct LogCase
{
    // Becomes the last part of the test's name, so it must be unique within the table and hold
    // only letters, digits and underscores, as GoogleTest demands.
    const char *name;
    const char *watcher; // a plugin record; empty: no watcher record at all
    bool messagesOnly;
    // Expected row ids, first row first: kind, time, seq or job id, then act. A message repair at
    // 30 with seq 2 and act "b" is "m-30.0-2-b".
    QStringList order;
};

class FixLogOrder : public testing::TestWithParam<LogCase>
{
};

TEST_P(FixLogOrder, NewestFirstAndStable)
{
    const LogCase &row = GetParam();
    // An empty string stands for a reply without the watcher, which differs from a watcher record
    // that has no lists; the first two rows of the table cover one each.
    const std::optional<PluginsPayload::Plugin> watcher
        = QByteArray(row.watcher).isEmpty() ? std::nullopt : std::optional(plugin(row.watcher));
    // Comparing whole id lists checks both which repairs are in the log and the order they come
    // in.
    EXPECT_EQ(ids(HealthWatcherView::fixLog(watcher, row.messagesOnly)), row.order);
}

// In "newest_first" the times 10 and 30 come from messages and 20 from automation, so the expected
// 30, 20, 10 needs both lists merged before sorting. An automation repair without a job keeps an
// empty place in its id, hence the two dashes in "a-7.5--c".
INSTANTIATE_TEST_SUITE_P(Rows, FixLogOrder,
    testing::Values(LogCase {"no_watcher", "", false, {}},
        LogCase {"no_lists", R"({"id":"system-health-watcher"})", false, {}},
        LogCase {"newest_first",
            R"({"id":"w","fixes":[{"at":10,"act":"a","seq":1},{"at":30,"act":"b","seq":2}],
                "automation":{"fixes":[{"at":20,"act":"c","job_id":"j"}]}})",
            false, {u"m-30.0-2-b"_s, u"a-20.0-j-c"_s, u"m-10.0-1-a"_s}},
        // Equal times keep the received order: message repairs, then automation repairs.
        LogCase {"equal_times_messages_first",
            R"({"id":"w","automation":{"fixes":[{"at":50,"act":"z","job_id":"j"}]},
                "fixes":[{"at":50,"act":"b","seq":2},{"at":50,"act":"a","seq":1}]})",
            false, {u"m-50.0-2-b"_s, u"m-50.0-1-a"_s, u"a-50.0-j-z"_s}},
        LogCase {"messages_only",
            R"({"id":"w","fixes":[{"at":5,"act":"a"}],"automation":{"fixes":[{"at":9,"act":"c"}]}})", true,
            {u"m-5.0-0-a"_s}},
        LogCase {"automation_without_job",
            R"({"id":"w","automation":{"fixes":[{"at":7.5,"act":"c"},{"at":8,"act":"d","job_id":"x"}]}})",
            false, {u"a-8.0-x-d"_s, u"a-7.5--c"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the repairs of one message

struct GroupCase
{
    const char *name;
    const char *fixes;
    // Counts in the order the JSON lists the repairs, not by time, and must lie inside that list.
    int shown; // index of the repair opened
    QStringList group;
};

class SameMessage : public testing::TestWithParam<GroupCase>
{
};

TEST_P(SameMessage, GroupsBySeqAndConversation)
{
    const GroupCase &row = GetParam();
    // The list is optional in the record and is dereferenced unchecked, so each row of this table
    // has to carry "fixes".
    const QList<HealthFix> fixes = *plugin(row.fixes).fixes;
    EXPECT_EQ(ids(HealthWatcherView::sameMessage(fixes, fixes.at(row.shown))), row.group);
}

// Repairs belong together when both seq and conversation match. In "oldest_first_and_stable" the
// one opened is at 9 with seq 4: the two at 3 come first in received order, b then a, then the one
// at 9, while the repair with seq 5 stays out.
INSTANTIATE_TEST_SUITE_P(Rows, SameMessage,
    testing::Values(
        GroupCase {"missing_seq_matches_missing",
            R"({"id":"w","fixes":[{"at":1,"act":"a"},{"at":2,"act":"b"}]})", 0, {u"1.0-0-a"_s, u"2.0-0-b"_s}},
        // A missing seq reads 0 in the id, yet is not the message numbered 0.
        GroupCase {"missing_seq_is_not_zero",
            R"({"id":"w","fixes":[{"at":1,"act":"a"},{"at":2,"act":"b","seq":0}]})", 0, {u"1.0-0-a"_s}},
        GroupCase {"zero_is_not_missing",
            R"({"id":"w","fixes":[{"at":1,"act":"a"},{"at":2,"act":"b","seq":0}]})", 1, {u"2.0-0-b"_s}},
        GroupCase {"missing_conversation_is_main",
            R"({"id":"w","fixes":[{"at":1,"act":"a","seq":4},{"at":2,"act":"b","seq":4,"conversation_id":"main"},
                {"at":3,"act":"c","seq":4,"conversation_id":"proj"}]})",
            1, {u"1.0-4-a"_s, u"2.0-4-b"_s}},
        GroupCase {"oldest_first_and_stable",
            R"({"id":"w","fixes":[{"at":9,"act":"late","seq":4},{"at":3,"act":"b","seq":4},
                {"at":3,"act":"a","seq":4},{"at":5,"act":"x","seq":5}]})",
            0, {u"3.0-4-b"_s, u"3.0-4-a"_s, u"9.0-4-late"_s}},
        GroupCase {"holds_itself_alone",
            R"({"id":"w","fixes":[{"at":1,"act":"a","seq":1},{"at":2,"act":"b","seq":2}]})", 1,
            {u"2.0-2-b"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the task checker's subject line

struct SubjectCase
{
    const char *name;
    const char *row;
    QString subject;
};

class CheckSubject : public testing::TestWithParam<SubjectCase>
{
};

TEST_P(CheckSubject, RoundOrTitle)
{
    const QJsonObject json = object(GetParam().row);
    EXPECT_EQ(HealthWatcherView::checkSubject(TaskCheckRow::decode(Json(json))), GetParam().subject);
}

// A round shows at most the last six characters after the prefix: "1234567890123" becomes
// "890123", and the two of "a7" stay whole. With nothing after the prefix the title is used, and
// without a title the line is empty. A plain task number such as "812" is not shown in its place.
INSTANTIATE_TEST_SUITE_P(Rows, CheckSubject,
    testing::Values(SubjectCase {"thirteen_after_prefix",
                        R"({"at":1,"act":"x_round_ok","unit":"x_round:1234567890123","title":"T"})",
                        u"X reply round under post …890123"_s},
        SubjectCase {"two_after_prefix", R"({"at":1,"act":"x_round_ok","unit":"x_round:a7"})",
            u"X reply round under post …a7"_s},
        SubjectCase {"prefix_alone_takes_title",
            R"({"at":1,"act":"x_round_ok","unit":"x_round:","title":"Launch"})", u"Launch"_s},
        SubjectCase {"prefix_alone_without_title", R"({"at":1,"act":"x_round_ok","unit":"x_round:"})", u""_s},
        SubjectCase {"task_with_title", R"({"at":1,"act":"task_ok","unit":"812","title":"Digest page"})",
            u"Digest page"_s},
        SubjectCase {"task_without_title", R"({"at":1,"act":"task_ok","unit":"812"})", u""_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the task state's colour

struct ToneCase
{
    const char *name;
    // No value stands for a task whose record has no status.
    std::optional<QString> status;
    // Held as a function so that the colour is looked up when the test runs, not when the table is
    // built.
    std::function<Tone()> tone;
};

class StateTone : public testing::TestWithParam<ToneCase>
{
};

TEST_P(StateTone, FinishedIsGreenInEitherWording)
{
    EXPECT_EQ(HealthFixView::stateTone(GetParam().status), GetParam().tone());
}

// Running and missing share amber, so a task with no status reads as still open, neither done nor
// failed.
INSTANTIATE_TEST_SUITE_P(Rows, StateTone,
    testing::Values(
        // The service words a finished task "completed"; both words must read as done.
        ToneCase {"completed", u"completed"_s, [] { return Ink::green(); }},
        ToneCase {"complete", u"complete"_s, [] { return Ink::green(); }},
        ToneCase {"failed", u"failed"_s, [] { return Ink::pink(); }},
        ToneCase {"running", u"running"_s, [] { return Ink::amber(); }},
        ToneCase {"none", std::nullopt, [] { return Ink::amber(); }}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the repair pages, shown as pushed

class RepairPages : public testing::Test
{
protected:
    // Runs even when an assertion ends the test early, so a test that switched to Hebrew cannot
    // leave its language or direction to the next one. The window goes first, while the settings
    // its page was built with still hold; the last call then destroys what was left to
    // deleteLater(), as no event loop runs here to do it.
    void TearDown() override
    {
        window.reset();
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The window owns the page, and the fixture holds one window at a time. A second call in the
    // same test deletes the first page, so anything wanted from that page must be read before.
    template <typename Page> Page *show(Page *page)
    {
        window = std::make_unique<QWidget>();
        // Parented before the window is shown, because Qt shows existing children along with their
        // parent but leaves a child added afterwards hidden.
        page->setParent(window.get());
        window->resize(480, 1600);
        page->resize(480, 1600);
        window->show();
        return page;
    }
    std::unique_ptr<QWidget> window;
};

struct NextCase
{
    const char *name;
    const char *fix;
    int history; // how many repairs of the message the page is given
    // Whether the "fix.next" section exists at all; when it has nothing to say it is not built,
    // not merely hidden.
    bool shown;
    // Object names of the expected links, the task before its repair task.
    QStringList links;
};

class FixNext : public RepairPages, public testing::WithParamInterface<NextCase>
{
};

TEST_P(FixNext, ShownOnlyWithATaskARepairOrTwoActs)
{
    const NextCase &row = GetParam();
    const HealthFix fix = healthFix(row.fix);
    QList<HealthFix> history {fix};
    // The added act is at 1 and the shown one at 5, so it goes in front: the page gets its history
    // oldest first, the order sameMessage() returns.
    if (row.history == 2)
        history.prepend(healthFix(R"({"at":1,"act":"redispatch","seq":7})"));
    auto *page = show(new HealthFixView(fix, history, std::nullopt));
    // These four sections belong to every repair, whatever the row says about the next step.
    for (const QString &id : {u"fix.head"_s, u"fix.why"_s, u"fix.what"_s, u"fix.message"_s})
        EXPECT_TRUE(page->findChild<QWidget *>(id)) << id.toStdString();
    auto *next = page->findChild<QWidget *>(u"fix.next"_s);
    ASSERT_EQ(next != nullptr, row.shown);
    // Absence was already checked above, so a row that expects no section is finished here and the
    // pointer is not used.
    if (!next)
        return;
    QStringList links;
    // The state, title and finished labels share the "fix.task." prefix with the links. Leaving
    // those three out keeps the names that end in a task number, such as "fix.task.141".
    for (QWidget *link : next->findChildren<QWidget *>())
        if (link->objectName().startsWith(u"fix.task."_s) && link->objectName() != u"fix.task.state"_s
            && link->objectName() != u"fix.task.title"_s && link->objectName() != u"fix.task.finished"_s)
            links.append(link->objectName());
    EXPECT_EQ(links, row.links);
    if (row.history == 2) {
        // Every act on the message, the one on show in its act's colour, the other dimmed.
        QList<QWidget *> acts;
        for (QWidget *line : next->findChildren<QWidget *>())
            if (line->objectName().startsWith(u"fix.act."_s))
                acts.append(line);
        // Fatal on purpose, since the two lines below index into the list.
        ASSERT_EQ(acts.size(), 2);
        EXPECT_EQ(textColour(acts.at(0)), Skins::current().dim.resolve());
        EXPECT_EQ(textColour(acts.at(1)), PluginText::act(fix.act).tone.resolve());
    }
}

// "force_ack" alone leads nowhere, so the section is absent. The same act with an earlier
// "redispatch" on the message brings the section back, although there is still no task to link to.
INSTANTIATE_TEST_SUITE_P(Rows, FixNext,
    testing::Values(NextCase {"nothing_next", R"({"at":5,"act":"force_ack","seq":7})", 1, false, {}},
        NextCase {"a_task", R"({"at":5,"act":"force_ack","seq":7,"task":{"id":141,"status":"running"}})", 1,
            true, {u"fix.task.141"_s}},
        NextCase {"a_repair", R"({"at":5,"act":"repair","seq":7,"repair":{"id":153}})", 1, true,
            {u"fix.task.153"_s}},
        NextCase {"two_acts", R"({"at":5,"act":"force_ack","seq":7})", 2, true, {}},
        NextCase {"task_and_repair",
            R"({"at":5,"act":"repair","seq":7,"task":{"id":147},"repair":{"id":153,"status":"failed"}})", 1,
            true, {u"fix.task.147"_s, u"fix.task.153"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

struct HeadCase
{
    const char *name;
    const char *ok; // the JSON value of `ok`, empty for none
    // The two pages word the same failure differently, "Failed" for a message and "Needs
    // attention" for an automation, so each has its own expectation.
    QString fixOutcome;
    QString automationOutcome;
};

class Outcome : public RepairPages, public testing::WithParamInterface<HeadCase>
{
};

TEST_P(Outcome, MissingIsDone)
{
    const HeadCase &row = GetParam();
    // Splices the field in or leaves it out altogether: "false" gives
    // {"at":5,"act":"force_ack","ok":false}, and an empty value gives a record with no "ok", which
    // must read as done.
    const QByteArray ok = QByteArray(row.ok).isEmpty() ? QByteArray() : QByteArray(R"(,"ok":)") + row.ok;
    const QByteArray message = R"({"at":5,"act":"force_ack")" + ok + "}";
    const QByteArray automation = R"({"at":5,"act":"automation_rerun")" + ok + "}";
    auto *fixPage = show(new HealthFixView(healthFix(message.constData()), {}, std::nullopt));
    EXPECT_EQ(labelText(fixPage, u"fix.head.outcome"_s), row.fixOutcome);
    // This call deletes the message page, which is why its outcome was checked first.
    auto *autoPage = show(new AutomationFixView(automationFix(automation.constData())));
    EXPECT_EQ(labelText(autoPage, u"autofix.head.outcome"_s), row.automationOutcome);
}

INSTANTIATE_TEST_SUITE_P(Rows, Outcome,
    testing::Values(HeadCase {"missing", "", u"Done"_s, u"Done"_s},
        HeadCase {"true", "true", u"Done"_s, u"Done"_s},
        HeadCase {"false", "false", u"Failed"_s, u"Needs attention"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct RunCase
{
    const char *name;
    const char *fix;
    QStringList rows; // the run section's rows by id, with their values
};

class AutomationRun : public RepairPages, public testing::WithParamInterface<RunCase>
{
};

TEST_P(AutomationRun, RowsOfTheRun)
{
    auto *page = show(new AutomationFixView(automationFix(GetParam().fix)));
    auto *run = page->findChild<QWidget *>(u"autofix.run"_s);
    ASSERT_TRUE(run) << "the section shows even with no row";
    QStringList rows;
    // The value labels share the "autofix.run." prefix with their rows and are skipped. That
    // prefix is 12 characters long, so mid(12) turns "autofix.run.waited" into "waited", and with
    // its value the row reads "waited=1 min".
    for (QWidget *line : run->findChildren<QWidget *>())
        if (line->objectName().startsWith(u"autofix.run."_s) && line->objectName() != u"autofix.run.value"_s)
            rows.append(line->objectName().mid(12) + u'=' + labelText(line, u"autofix.run.value"_s));
    EXPECT_EQ(rows, GetParam().rows);
}

// An empty "next_at" leaves no row, while "yesterday at seven" keeps its row and shows a dash. In
// "readable_times" the done time has a fraction of .250 and must read the same as the time without
// it.
INSTANTIATE_TEST_SUITE_P(Rows, AutomationRun,
    testing::Values(RunCase {"none", R"({"at":5,"act":"automation_rerun"})", {}},
        RunCase {"waited_zero_hides_queue", R"({"at":5,"act":"a","waited":0})", {}},
        RunCase {"waited_one_shows_queue", R"({"at":5,"act":"a","waited":1})", {u"waited=1 min"_s}},
        // A time that is there but cannot be read keeps its row with a dash.
        RunCase {"unreadable_time", R"({"at":5,"act":"a","due_at":"yesterday at seven","next_at":""})",
            {u"due=\u2013"_s}},
        RunCase {"readable_times",
            R"({"at":5,"act":"a","due_at":"2026-03-05T14:07:00Z","done_at":"2026-03-05T14:07:00.250Z"})",
            {u"due="_s + PluginText::when(u"2026-03-05T14:07:00Z"_s),
                u"done="_s + PluginText::when(u"2026-03-05T14:07:00Z"_s)}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(RepairPages, AutomationErrorOnARaisedBlockAndRecordsLeftToRightInHebrew)
{
    // The language and the layout direction are separate switches, and a Hebrew page needs both;
    // TearDown() puts both back.
    L::setCurrent(L::Language::He);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    auto *page = show(new AutomationFixView(automationFix(
        R"({"at":5,"act":"automation_stopped","error":"HTTP 429","detail":"run=bk-1 stage=upload","waited":3,"job_name":""})")));
    auto *error = page->findChild<QWidget *>(u"autofix.error"_s);
    auto *record = page->findChild<QWidget *>(u"autofix.record"_s);
    ASSERT_TRUE(error && record);
    // Error text and the raw record are machine output, so they stay left to right inside a page
    // that otherwise runs right to left, as the check on the head confirms.
    EXPECT_EQ(page->findChild<QWidget *>(u"autofix.error.text"_s)->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(record->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(page->findChild<QWidget *>(u"autofix.head"_s)->layoutDirection(), Qt::RightToLeft);
    EXPECT_FALSE(page->findChild<QWidget *>(u"autofix.head.job"_s)) << "an empty name hides its line";
    // Compared raw, because the mark in front is part of what is tested: the line opens with a
    // digit, which has no strong direction of its own to start it from the right.
    EXPECT_EQ(labelText(page, u"autofix.run.value"_s), u"\u200F3 דק׳"_s);
}

// The record fills both message fields, and the full text wins over "short". Markup is rendered in
// both texts: the backticks around #141 and the asterisks around "whole" are gone.
TEST_F(RepairPages, MessagePageShowsWhatWasPostedWithoutBackticks)
{
    auto *page
        = show(new HealthFixView(healthFix(R"({"at":5,"act":"force_ack","posted":"On it: task `#141` runs.",
        "detail":"no ack after 94s","message":"short","message_full":"the **whole** message",
        "task":{"id":141,"title":"Invoice export"}})"),
            {}, std::nullopt));
    EXPECT_EQ(bare(labelText(page, u"fix.posted.text"_s)), u"On it: task #141 runs."_s);
    EXPECT_EQ(labelText(page, u"fix.record"_s), u"no ack after 94s"_s);
    auto *message = page->findChild<QPlainTextEdit *>(u"fix.message.text"_s);
    ASSERT_TRUE(message);
    EXPECT_EQ(bare(message->toPlainText()), u"the whole message"_s);
    EXPECT_TRUE(message->textInteractionFlags() & Qt::TextSelectableByMouse);
    // The task has neither a finish time nor a status. The first leaves its label out, while the
    // second still shows a pill that says "unknown".
    EXPECT_FALSE(page->findChild<QWidget *>(u"fix.task.finished"_s));
    EXPECT_EQ(page->findChild<Pill *>(u"fix.task.state"_s)->text(), u"unknown"_s);
}

// The message box stays even when it is empty, whereas the posted text and the record drop their
// whole section.
TEST_F(RepairPages, MessageMissingEverywhereStillShowsItsSection)
{
    auto *page = show(new HealthFixView(healthFix(R"({"at":5,"act":"force_ack"})"), {}, std::nullopt));
    auto *message = page->findChild<QPlainTextEdit *>(u"fix.message.text"_s);
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->toPlainText().isEmpty());
    EXPECT_FALSE(page->findChild<QWidget *>(u"fix.posted"_s));
    EXPECT_FALSE(page->findChild<QWidget *>(u"fix.record"_s));
}

// ---- Hebrew forms that open with a right-to-left mark

TEST(WatcherHebrew, LinesThatOpenWithANumberStartRightToLeft)
{
    // A plain test has no fixture to restore the language, so the last line does it by hand. The
    // checks between are all non-fatal, so that line is reached even when one fails.
    L::setCurrent(L::Language::He);
    EXPECT_EQ(AutomationFixView::waitedText(12), u"\u200F12 דק׳"_s);
    const QString round = HealthWatcherView::checkSubject(
        TaskCheckRow::decode(Json(object(R"({"at":1,"act":"x_round_ok","unit":"x_round:1234567"})"))));
    // The sentence as a whole opens with a right-to-left mark, while the shortened number, the
    // last six of 1234567, sits in a left-to-right isolate so that its ellipsis stays in front of
    // the digits.
    EXPECT_TRUE(round.startsWith(u'\u200F')) << round.toStdString();
    EXPECT_TRUE(round.endsWith(u"\u2066…234567\u2069"_s)) << round.toStdString();
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(AutomationFixView::waitedText(12), u"12 мин"_s);
    L::setCurrent(L::Language::En);
}

// ---- the page against the stand-in

class WatcherPage : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        ProjectCache::clear(); // a page remembered by an earlier test would stand in for the reply
        // Serves the demo plugins to tests that script no reply of their own, such as those that
        // follow links into repairs and tasks.
        standin::pluginsPayloadRoutes(standin(), Standin::Demo());
    }
    // Deleting the window takes the stack and its pages with it. That and the deferred deletes
    // come before the base class ends its session, so no page outlives the server it talks to.
    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SignedInTest::TearDown();
    }
    // Builds the page inside a stack, as its rows need one to push repairs onto. Script the reply
    // first: the page may start to fetch as soon as it is on show.
    HealthWatcherView &show(bool logOnly = false, bool messagesOnly = false, bool tasksOnly = false)
    {
        window = std::make_unique<QWidget>();
        stack = new PageStack(new QWidget, u"Plugins"_s, u"plugins"_s, window.get());
        page = new HealthWatcherView(logOnly, messagesOnly, tasksOnly);
        stack->push(page, u"System Health Watcher"_s, u"watcher"_s, PageStack::Bar::BackOnly);
        // The page the device remembers may stand in first; the test's reply is the fetched one.
        settled = 0;
        // Counts every settling, good or bad, since the flag is ignored. The page is the
        // connection's context, so the slot cannot run once the page is gone.
        QObject::connect(&page->feed(), &FeedBase::settled, page, [this](bool) { ++settled; });
        window->resize(480, 2400);
        stack->resize(480, 2400);
        window->show();
        return *page;
    }
    // Waits for a usable reply: one settling since show(), a decoded value and no load under way.
    // A failed reply with no value never meets this, so tests of failures wait on loading() alone.
    bool settle()
    {
        return waitUntil(
            [this] { return settled > 0 && page->feed().value() && !page->feed().loading(); }, 3000);
    }
    // Asks whether the widget would show within the page, whatever the state of the window. A
    // widget that was never built and one that is hidden both give false.
    bool visible(const QString &id) const
    {
        auto *widget = page->findChild<QWidget *>(id);
        return widget && widget->isVisibleTo(page);
    }
    void answer(const QByteArray &body) { standin().answer(payloadPath, 200, body, "application/json", -1); }

    // Owns everything below it. The stack and the page are guarded pointers, so they turn null
    // when the window is deleted instead of dangling.
    std::unique_ptr<QWidget> window;
    QPointer<PageStack> stack;
    QPointer<HealthWatcherView> page;
    int settled = 0;
};

// Gives three log rows, messages at 20 and 10 with an automation repair at 15 between them, so
// leaving automation out makes two. It also has one open alert, one alert being fixed, and a task
// check with no rows, whose section shows all the same.
const QByteArray smallReply = R"({"plugins":[{"id":"system-health-watcher",
    "fixes":[{"at":20,"act":"redispatch"},{"at":10,"act":"force_ack","seq":3}],
    "automation":{"alerts":[{"job_id":"j1","reason":"provider","error":"HTTP 429"}],
        "fixing":[{"job_id":"j2","job_name":"Backup","reason":"queue_busy","error":"not shown"}],
        "fixes":[{"at":15,"act":"automation_rerun"}]},
    "task_check":{"recent":[]}}]})";

struct FlagCase
{
    const char *name;
    bool logOnly;
    bool messagesOnly;
    bool tasksOnly;
    QStringList sections; // what shows, in this order of checking
    // How many repairs the log holds; a negative number skips the check and is used where the log
    // section is not on show.
    qsizetype rows;
};

class WatcherFlags : public WatcherPage, public testing::WithParamInterface<FlagCase>
{
};

TEST_P(WatcherFlags, EachCutShowsItsSections)
{
    const FlagCase &row = GetParam();
    answer(smallReply);
    show(row.logOnly, row.messagesOnly, row.tasksOnly);
    ASSERT_TRUE(settle()) << page->feed().failure().toStdString();
    QStringList sections;
    // The ids are tried in this fixed order, so the result tells which sections show but not how
    // they are placed on the page.
    for (const QString &id :
        {u"watcher.how"_s, u"watcher.alerts"_s, u"watcher.fixing"_s, u"watcher.tasks"_s, u"watcher.fixes"_s})
        if (visible(id))
            sections.append(id);
    EXPECT_EQ(sections, row.sections);
    if (row.rows >= 0) {
        EXPECT_EQ(page->log()->rows().size(), row.rows);
    }
}

// Listed in the same order as the ids the test tries, because the two lists are compared element
// by element.
const QStringList everySection {
    u"watcher.how"_s, u"watcher.alerts"_s, u"watcher.fixing"_s, u"watcher.tasks"_s, u"watcher.fixes"_s};

// The flags combine. With logOnly, tasksOnly picks the task section in place of the log; without
// logOnly it shows all but the log. messagesOnly hides no section and only drops the automation
// repair, so 3 rows become 2.
INSTANTIATE_TEST_SUITE_P(Rows, WatcherFlags,
    testing::Values(FlagCase {"none", false, false, false, everySection, 3},
        FlagCase {"log_only", true, false, false, {u"watcher.fixes"_s}, 3},
        FlagCase {"log_of_messages", true, true, false, {u"watcher.fixes"_s}, 2},
        FlagCase {"tasks_only", true, false, true, {u"watcher.tasks"_s}, -1},
        FlagCase {"all_but_the_log", false, false, true,
            {u"watcher.how"_s, u"watcher.alerts"_s, u"watcher.fixing"_s, u"watcher.tasks"_s}, -1},
        FlagCase {"messages_only", false, true, false, everySection, 2}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(WatcherPage, AlertsShowTheirJobStoryAndOnlyRefusalErrors)
{
    answer(smallReply);
    show();
    ASSERT_TRUE(settle());
    auto *open = page->findChild<QWidget *>(u"watcher.alert.j1"_s);
    auto *fixing = page->findChild<QWidget *>(u"watcher.alert.j2"_s);
    ASSERT_TRUE(open && fixing);
    EXPECT_EQ(bare(labelText(open, u"alert.job"_s)), u"j1"_s) << "no name: the job's id";
    EXPECT_EQ(bare(labelText(open, u"alert.error"_s)), u"HTTP 429"_s);
    // The alert names no act, so its line has to match the wording for an empty one.
    EXPECT_EQ(labelText(open, u"alert.act"_s), PluginText::automationAct(QString()).text);
    EXPECT_EQ(bare(labelText(fixing, u"alert.job"_s)), u"Backup"_s);
    EXPECT_FALSE(fixing->findChild<QWidget *>(u"alert.error"_s)) << "an error shows only for a refusal";
    // The reply has two alerts, but j2 is already being fixed and is not counted as open.
    EXPECT_EQ(page->findChild<Pill *>(u"watcher.alerts.count"_s)->text(), u"1"_s);
}

TEST_F(WatcherPage, RowsAreNamedBySeqAndJob)
{
    answer(smallReply);
    show(true);
    ASSERT_TRUE(settle());
    // Row widgets are made apart from the log's data and may come later, so a settled feed does
    // not yet mean that there are rows to find.
    ASSERT_TRUE(waitUntil([this] { return page->log()->shownRows().size() == 3; }));
    QStringList names;
    for (WatcherLogRowView *row : page->log()->shownRows())
        names.append(row->objectName());
    // No seq reads 0; no job id leaves the prefix alone.
    EXPECT_EQ(names, (QStringList {u"watcher.fix.0"_s, u"watcher.automation."_s, u"watcher.fix.3"_s}));
    const WatcherLogRowView *first = page->log()->shownRows().first();
    // Neither the wait nor its limit is in the record, and both read as zero.
    EXPECT_EQ(labelText(first, u"row.waited"_s), u"Waited 0s (limit 0s)"_s);
    EXPECT_FALSE(first->findChild<QWidget *>(u"row.task"_s));
}

struct EmptyCase
{
    const char *name;
    QByteArray reply;
    bool placeholder;
    QString count; // empty: no count
};

class FixLogEmpty : public WatcherPage, public testing::WithParamInterface<EmptyCase>
{
};

TEST_P(FixLogEmpty, PlaceholderOnlyWithAValue)
{
    const EmptyCase &row = GetParam();
    answer(row.reply);
    // Messages only, so a watcher whose sole repair is an automation one has an empty log here and
    // must show the placeholder.
    show(false, true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(visible(u"watcher.fixes.empty"_s), row.placeholder);
    EXPECT_EQ(visible(u"watcher.fixes.count"_s), !row.count.isEmpty());
    if (!row.count.isEmpty()) {
        EXPECT_EQ(page->findChild<Pill *>(u"watcher.fixes.count"_s)->text(), row.count);
    }
}

// A reply without any plugins still decodes to a value. The log is then known to be empty, which
// is when the placeholder may show.
INSTANTIATE_TEST_SUITE_P(Rows, FixLogEmpty,
    testing::Values(
        EmptyCase {"no_watcher_record", R"({"plugins":[{"id":"request-reliability"}]})", true, {}},
        EmptyCase {"no_plugins", R"({})", true, {}},
        EmptyCase {"automation_only_left_out",
            R"({"plugins":[{"id":"system-health-watcher","automation":{"fixes":[{"at":1,"act":"a"}]}}]})",
            true, {}},
        EmptyCase {"one_row", R"({"plugins":[{"id":"system-health-watcher","fixes":[{"at":1,"act":"a"}]}]})",
            false, u"1"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The explanation and the log do not depend on the watcher's record, while alerts, fixing and
// tasks have nothing to draw from without it.
TEST_F(WatcherPage, WithoutTheWatcherRecordOnlyHowAndTheEmptyLog)
{
    answer(R"({"plugins":[{"id":"request-reliability"}]})");
    show();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(visible(u"watcher.how"_s));
    EXPECT_TRUE(visible(u"watcher.fixes"_s));
    EXPECT_TRUE(visible(u"watcher.fixes.empty"_s));
    for (const QString &id : {u"watcher.alerts"_s, u"watcher.fixing"_s, u"watcher.tasks"_s})
        EXPECT_FALSE(visible(id)) << id.toStdString();
}

TEST_F(WatcherPage, NoPlaceholderBeforeTheFirstReply)
{
    // Holds the reply back so that the checks below meet the page while it is still loading.
    standin().delay(payloadPath, 400, 1);
    show();
    EXPECT_TRUE(page->feed().loading());
    // Dereferenced without a check, unlike in visible(): the placeholder and the count exist from
    // the start and are merely hidden.
    EXPECT_FALSE(page->findChild<QWidget *>(u"watcher.fixes.empty"_s)->isVisibleTo(page));
    EXPECT_FALSE(page->findChild<QWidget *>(u"watcher.fixes.count"_s)->isVisibleTo(page));
    ASSERT_TRUE(settle());
}

TEST_F(WatcherPage, ReadsThePluginsWithoutALanguage)
{
    show();
    ASSERT_TRUE(settle());
    const Standin::Seen seen = standin().last(payloadPath);
    EXPECT_TRUE(seen.queryItem(u"lang"_s).isEmpty());
    // No reply is scripted here, so this also holds the demo data to at least 20 repairs, enough
    // to fill a log.
    EXPECT_TRUE(page->log()->rows().size() >= 20);
}

struct CheckerCase
{
    const char *name;
    // The JSON value put after "task_check" in the reply, so it must be a complete object; "{}"
    // means that no counter was sent.
    const char *taskCheck;
    QStringList counters;
    // No value means that the badge must not exist, which is different from a badge with empty
    // text.
    std::optional<QString> badge;
    int rows;
};

class TaskChecker : public WatcherPage, public testing::WithParamInterface<CheckerCase>
{
};

TEST_P(TaskChecker, CountersBadgeAndAtMostEightRows)
{
    const CheckerCase &row = GetParam();
    answer(QByteArray(R"({"plugins":[{"id":"system-health-watcher","task_check":)") + row.taskCheck + "}]}");
    show(true, false, true);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(visible(u"watcher.tasks.stats"_s));
    QStringList counters;
    // The three counters share one object name, so they are told apart by their order: checked,
    // short, completions.
    for (Pill *pill : page->findChildren<Pill *>(u"watcher.tasks.count"_s))
        counters.append(pill->text());
    EXPECT_EQ(counters, row.counters);
    auto *badge = page->findChild<Pill *>(u"watcher.tasks.badge"_s);
    EXPECT_EQ(badge ? std::optional(badge->text()) : std::nullopt, row.badge);
    int cards = 0;
    // The dot after "task" matters: it matches a card such as "watcher.task.u1" but not the
    // "watcher.tasks." counters and badge.
    for (QWidget *card : page->findChildren<QWidget *>())
        cards += card->objectName().startsWith(u"watcher.task."_s) ? 1 : 0;
    EXPECT_EQ(cards, row.rows);
}

// The badge repeats the short count and is absent at zero. A count of one takes the singular, "1
// completion". The last row sends twelve checks, of which eight get a card.
INSTANTIATE_TEST_SUITE_P(Rows, TaskChecker,
    testing::Values(CheckerCase {"counters_missing", "{}", {u"0 checked"_s, u"0 short"_s, u"0 completions"_s},
                        std::nullopt, 0},
        CheckerCase {"zero_short_no_badge", R"({"checks_24h":4,"shortfalls_24h":0,"completions_24h":1})",
            {u"4 checked"_s, u"0 short"_s, u"1 completion"_s}, std::nullopt, 0},
        CheckerCase {"three_short", R"({"shortfalls_24h":3})",
            {u"0 checked"_s, u"3 short"_s, u"0 completions"_s}, u"3"_s, 0},
        CheckerCase {"twelve_rows_give_eight",
            R"({"recent":[{"at":1,"act":"a","unit":"u1"},{"at":2,"act":"a","unit":"u2"},{"at":3,"act":"a","unit":"u3"},
                {"at":4,"act":"a","unit":"u4"},{"at":5,"act":"a","unit":"u5"},{"at":6,"act":"a","unit":"u6"},
                {"at":7,"act":"a","unit":"u7"},{"at":8,"act":"a","unit":"u8"},{"at":9,"act":"a","unit":"u9"},
                {"at":10,"act":"a","unit":"u10"},{"at":11,"act":"a","unit":"u11"},{"at":12,"act":"a","unit":"u12"}]})",
            {u"0 checked"_s, u"0 short"_s, u"0 completions"_s}, std::nullopt, 8}),
    [](const auto &row) { return std::string(row.param.name); });

// A row without "ok" passes, and only a plain false marks it as failed. "completion" may be a
// number or a text: 153 becomes the pill "#153", while "x_round:9" gives no pill. Asked without
// delivered counts as 0 delivered, but delivered without asked shows no line.
TEST_F(WatcherPage, CheckRowsMarkOnlyAnExplicitFailure)
{
    answer(R"({"plugins":[{"id":"system-health-watcher","task_check":{"recent":[
        {"at":1,"act":"task_ok","unit":"u1","completion":153,"asked":5},
        {"at":2,"act":"task_ok","unit":"u2","ok":false,"completion":"x_round:9","delivered":4},
        {"at":0,"act":"task_ok","unit":"u3","ok":true}]}}]})");
    show(true, false, true);
    ASSERT_TRUE(settle());
    auto *first = page->findChild<QWidget *>(u"watcher.task.u1"_s);
    auto *second = page->findChild<QWidget *>(u"watcher.task.u2"_s);
    auto *third = page->findChild<QWidget *>(u"watcher.task.u3"_s);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->findChild<SymbolView *>(u"outcome"_s)->name(), u"checkmark.circle.fill"_s);
    EXPECT_EQ(second->findChild<SymbolView *>(u"outcome"_s)->name(), u"xmark.octagon.fill"_s);
    EXPECT_EQ(first->findChild<Pill *>(u"task.completion"_s)->text(), u"#153"_s);
    EXPECT_FALSE(second->findChild<Pill *>(u"task.completion"_s)) << "a unit is no task number";
    EXPECT_EQ(labelText(first, u"task.asked"_s), u"Asked 5, delivered 0"_s);
    EXPECT_FALSE(second->findChild<QWidget *>(u"task.asked"_s)) << "no asked, no line";
    EXPECT_EQ(labelText(third, u"task.date"_s), QString()) << "a time of 0 is no time";
}

TEST_F(WatcherPage, AMessageRowOpensItsRepairAndATaskLinkTheTask)
{
    show(true, true);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(waitUntil([this] { return !page->log()->shownRows().isEmpty(); }));
    // The newest repair of message 418 is the first row; its group holds all three of its acts.
    WatcherLogRowView *row = page->log()->shownRows().first();
    EXPECT_EQ(row->objectName(), u"watcher.fix.418"_s);
    row->click();
    // The depth counts pushed pages and not the stack's root: the watcher is 1, the repair 2 and
    // the task 3.
    ASSERT_EQ(stack->depth(), 2);
    auto *repair = qobject_cast<HealthFixView *>(stack->current());
    ASSERT_TRUE(repair);
    int acts = 0;
    for (QWidget *line : repair->findChildren<QWidget *>())
        acts += line->objectName().startsWith(u"fix.act."_s) ? 1 : 0;
    EXPECT_EQ(acts, 3);
    auto *link = repair->findChild<QAbstractButton *>(u"fix.task.148"_s);
    ASSERT_TRUE(link);
    link->click();
    ASSERT_EQ(stack->depth(), 3);
    auto *task = qobject_cast<TaskDetail *>(stack->current());
    ASSERT_TRUE(task);
    // The link carries the bare number 148, and the task page takes it with "p-" in front.
    EXPECT_EQ(task->id(), u"p-148"_s);
    ASSERT_TRUE(waitUntil([&] { return !task->loading(); }));
    EXPECT_FALSE(task->task().isEmpty()) << "the tasks stand-in knows the task";
}

// Builds the window by hand, since here the watcher page has to come from a click on the card. The
// fixture's members are filled all the same, so that visible() and TearDown() work.
TEST_F(WatcherPage, TheHubCardOpensThePage)
{
    window = std::make_unique<QWidget>();
    QWidget *card = PluginCards::watcher(
        PluginsPayload::Plugin::decode(Json(object(R"({"id":"system-health-watcher"})"))), {});
    // The card is the root of the stack, which gives its click a stack to push the page onto.
    stack = new PageStack(card, u"Plugins"_s, u"plugins"_s, window.get());
    window->resize(480, 800);
    stack->resize(480, 800);
    window->show();
    auto *header = card->findChild<QAbstractButton *>(u"plugin.system-health-watcher"_s);
    ASSERT_TRUE(header);
    header->click();
    page = qobject_cast<HealthWatcherView *>(stack->current());
    ASSERT_TRUE(page);
    // settle() would time out here: the count it needs is connected in show(), which this test
    // does not call.
    ASSERT_TRUE(waitUntil([this] { return page->feed().value() && !page->feed().loading(); }));
    EXPECT_TRUE(visible(u"watcher.how"_s));
}

TEST_F(WatcherPage, EveryDemoTaskLinkReachesATask)
{
    show();
    ASSERT_TRUE(settle());
    QList<qint64> linked;
    // value_or() returns the list by value, so the loop keeps its own copy alive while it walks
    // it. A watcher without repairs gives an empty list.
    for (const HealthFix &fix : page->feed().value()->watcher()->fixes.value_or(QList<HealthFix>()))
        for (const std::optional<HealthFix::FixTask> &task : {fix.task, fix.repair})
            if (task && !linked.contains(task->id))
                linked.append(task->id);
    // Without a lower bound the loop below would pass on a demo that links to nothing.
    ASSERT_GE(linked.size(), 5);
    for (const qint64 id : linked) {
        // Each turn builds its own page and destroys it at the end, so one task's page cannot
        // answer for the next.
        TaskDetail task(u"p-"_s + QString::number(id), ChatScope {}, QString());
        task.show();
        ASSERT_TRUE(waitUntil([&] { return !task.loading(); })) << id;
        EXPECT_FALSE(task.task().isEmpty()) << "no demo task " << id;
    }
}

struct HowCase
{
    const char *name;
    L::Language language;
    QString title;
    QString firstStep;
};

class HowItWorks : public WatcherPage, public testing::WithParamInterface<HowCase>
{
protected:
    // Restoring the language here and not in the test covers an early end as well, such as a
    // failed count of the titles.
    void TearDown() override
    {
        L::setCurrent(L::Language::En);
        WatcherPage::TearDown();
    }
};

TEST_P(HowItWorks, FiveNumberedStepsInTheLanguage)
{
    // Set before show(), so that the page is built in the language under test.
    L::setCurrent(GetParam().language);
    show();
    // There is no wait for the reply: the steps are fixed text and must be there as soon as the
    // page is.
    QStringList titles;
    for (QLabel *title : page->findChildren<QLabel *>(u"watcher.how.step.title"_s))
        titles.append(bare(title->text()));
    // Fatal, because the loop and first() rely on there being five titles.
    ASSERT_EQ(titles.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(titles.at(i).startsWith(QString::number(i + 1) + u". "_s)) << titles.at(i).toStdString();
    EXPECT_EQ(titles.first(), GetParam().firstStep);
    EXPECT_EQ(page->findChild<QLabel *>(u"watcher.how.title"_s)->text(), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Languages, HowItWorks,
    testing::Values(HowCase {"english", L::Language::En, u"How it works"_s, u"1. Every message is timed"_s},
        HowCase {"russian", L::Language::Ru, u"Как это работает"_s, u"1. Каждое сообщение засекается"_s},
        HowCase {"hebrew", L::Language::He, u"איך זה עובד"_s, u"1. כל הודעה מתוזמנת"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- bad input

TEST_F(WatcherPage, AFixRowOfTheWrongShapeFailsTheWholeReply)
{
    // The first repair is sound and the second has a word for its time. One bad row rejects the
    // whole reply, so the good one is not shown either.
    answer(
        R"({"plugins":[{"id":"system-health-watcher","fixes":[{"at":1,"act":"a"},{"at":"soon","act":"b"}]}]})");
    show();
    // Waits on loading alone, because settle() also wants a value and this reply never gives one.
    ASSERT_TRUE(waitUntil([this] { return !page->feed().loading(); }));
    EXPECT_FALSE(page->feed().value());
    EXPECT_TRUE(page->feed().failure().startsWith(u"The server answered in an unexpected shape: "_s))
        << page->feed().failure().toStdString();
    EXPECT_EQ(page->screen()->failure(), page->feed().failure());
    EXPECT_FALSE(visible(u"watcher.how"_s)) << "the failure stands in place of the sections";
}

TEST_F(WatcherPage, HugeInputStaysResponsive)
{
    QJsonArray fixes;
    const QString huge(1 << 20, u'x');
    // Times rise with i, so number 4999, which carries the megabyte message and the long detail,
    // is the newest and stands first in the log. Seq runs through 0 to 49, so each message has 100
    // repairs; opening 4999, with seq 49, gathers 49, 99 and so on up to itself. The age of 2 to
    // the power 60 is far beyond 32 bits, and the reason opens with a direction override.
    for (int i = 0; i < 5000; ++i)
        fixes.append(QJsonObject {{u"at"_s, 1.7e9 + i}, {u"act"_s, u"redispatch"_s}, {u"seq"_s, i % 50},
            {u"age"_s, qint64(1) << 60}, {u"message"_s, i == 4999 ? huge : u"m"_s},
            {u"reason"_s, u"\u202Eoverride"_s}, {u"detail"_s, i == 4999 ? QString(10000, u'r') : u"r"_s}});
    const QJsonObject reply {{u"plugins"_s,
        QJsonArray {QJsonObject {{u"id"_s, u"system-health-watcher"_s}, {u"fixes"_s, fixes}}}}};
    answer(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    // Started after the reply is built, so the limit covers the page's work on it and not the
    // making of the test data.
    const ThreadClock clock; // this thread's own time: a crowded machine adds nothing to it
    show(true);
    // The same condition as settle(), with a longer limit for a reply of this size.
    ASSERT_TRUE(waitUntil(
        [this] { return settled > 0 && page->feed().value() && !page->feed().loading(); }, 2 * patientMs));
    ASSERT_TRUE(waitUntil([this] { return !page->log()->shownRows().isEmpty(); }));
    EXPECT_EQ(page->log()->rows().size(), 5000);
    EXPECT_LT(page->log()->shownRows().size(), 100) << "only rows near the view exist";
    // The newest row carries the megabyte message; opening it shows the page without a freeze.
    page->log()->shownRows().first()->click();
    auto *repair = qobject_cast<HealthFixView *>(stack->current());
    ASSERT_TRUE(repair);
    // Lets the layout and painting queued by the click happen before the time is read; otherwise
    // their cost would escape the limit.
    QApplication::processEvents();
    EXPECT_LT(clock.elapsed(), 8000);
    // The whole megabyte is read as markup, as every text of the page is: only direction marks join it.
    EXPECT_EQ(repair->findChild<QPlainTextEdit *>(u"fix.message.text"_s)
                  ->toPlainText()
                  .remove(u'\n')
                  .remove(QChar(0x200E))
                  .remove(QChar(0x200F))
                  .size(),
        huge.size());
}

// ---- how it looks

class WatcherShots : public WatcherPage, public testing::WithParamInterface<ShotCase>
{
protected:
    // Drops the stored appearance so that it does not carry over into the next look or test.
    void TearDown() override
    {
        Defaults::remove(u"qv.appearance"_s);
        WatcherPage::TearDown();
    }
};

TEST_P(WatcherShots, PageAndRepairs)
{
    // A skipped test is reported as such, so an ordinary run neither writes pictures nor counts
    // this as a check that passed.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"watcher"_s);
    show();
    ASSERT_TRUE(settle());
    // Tall enough to lay out a long stretch of the page without scrolling, which also brings many
    // more log rows into being.
    window->resize(480, 7000);
    stack->resize(480, 7000);
    ASSERT_TRUE(waitUntil([this] { return !page->log()->shownRows().isEmpty(); }));
    shots.save(*window, u"page"_s);
    // The long page also in screen-sized parts, to look at closely.
    for (int part = 0; part < 3; ++part)
        window->grab(QRect(0, part * 1400, 480, 1400)).save(shots.file(u"page-part%1"_s.arg(part + 1)));
    // Back to an ordinary height, so the repair pages are not saved with thousands of empty pixels
    // below them.
    window->resize(480, 1500);
    stack->resize(480, 1500);
    page->log()->shownRows().first()->click();
    shots.save(*window, u"message-repair"_s);
    // Returns to the watcher page, so that the next repair opens from the log and not on top of
    // the first one.
    stack->pop();
    for (WatcherLogRowView *row : page->log()->shownRows())
        if (row->objectName() == u"watcher.automation.job-sync"_s) {
            row->click();
            // One click is enough: going on would push another page for a second repair of the
            // same job.
            break;
        }
    shots.save(*window, u"automation-repair"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, WatcherShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace health_watcher_view_test
