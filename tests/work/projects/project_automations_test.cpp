#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "core/bidi.h"
#include "core/lang.h"
#include "kit/page_stack.h"
#include "net/act.h"
#include "net/api.h"
#include "net/screen.h"
#include "app/session.h"
#include "standin/chat/chat_state.h"
#include "standin/work/work_project_automations.h"
#include "work/automations/project_automation_editor.h"
#include "work/automations/project_automations_view.h"
#include "work/projects/project_chat_view.h"
#include "work/detail/project_detail.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "work/project_chat_opener.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace project_automations_test_file {

namespace {

// Runs with the interface in `language`, and back in English afterwards.
struct Speaking
{
    // The language is process-wide. The destructor goes back to English, not to whatever was set
    // before, and runs also when a failed ASSERT leaves the test early.
    explicit Speaking(L::Language language) { L::setCurrent(language); }
    ~Speaking() { L::setCurrent(L::Language::En); }
};

// Goes through the same decode() as a real reply, so the input needs every required key.
ProjectAutomation automationOf(const QByteArray &json)
{
    return ProjectAutomation::decode(Json(QJsonDocument::fromJson(json).object()));
}

// The schedule is given twice in different words, an English spec and a Hebrew sentence, so a test
// can tell which one the page showed. By default next_run_at is present but null.
QJsonObject record(const QString &key, const QString &title, const QString &kind = u"recurring"_s,
    bool enabled = true, const QJsonValue &next = QJsonValue())
{
    return {{u"key"_s, key}, {u"title"_s, title}, {u"description"_s, u"About "_s + title}, {u"kind"_s, kind},
        {u"schedule_spec"_s, u"daily at 07:30"_s}, {u"schedule"_s, u"כל יום ב־07:30"_s},
        {u"timezone"_s, u"Asia/Jerusalem"_s}, {u"enabled"_s, enabled}, {u"next_run_at"_s, next}};
}

// Both lists are written even when empty, because a reply without either of them does not decode.
QByteArray pageOf(const QList<QJsonObject> &linked, const QList<QJsonObject> &available)
{
    QJsonArray one, two;
    for (const QJsonObject &item : linked)
        one.append(item);
    for (const QJsonObject &item : available)
        two.append(item);
    return QJsonDocument(QJsonObject {{u"linked"_s, one}, {u"available"_s, two}})
        .toJson(QJsonDocument::Compact);
}

// ---- the record and the page: strict

struct PayloadCase
{
    const char *name;
    QByteArray json;
    bool reads;
};

class PayloadDecoding : public testing::TestWithParam<PayloadCase>
{
};

TEST_P(PayloadDecoding, FailsWholeOnAnyMissingRequiredKey)
{
    // Only Decode::Error counts as a refusal; another exception would leave the test body and fail
    // it.
    bool read = true;
    try {
        decodeReply<ProjectAutomationsView::Payload>(GetParam().json);
    } catch (const Decode::Error &) {
        read = false;
    }
    EXPECT_EQ(read, GetParam().reads);
}

// Left without its closing brace on purpose: a row either closes the object at once or first adds
// next_run_at.
const QByteArray good
    = R"({"key":"a","title":"A","description":"","kind":"manual","schedule_spec":"","schedule":"","timezone":"UTC","enabled":true)";

// next_run_at may be absent or null, but a number there is refused. The other keys tested are
// required, and one bad record in either list fails the whole reply. The text "yes" does not pass
// for a boolean.
INSTANTIATE_TEST_SUITE_P(Rows, PayloadDecoding,
    testing::Values(PayloadCase {"both", R"({"linked":[)" + good + R"(}],"available":[]})", true},
        PayloadCase {
            "nextRunNull", R"({"linked":[)" + good + R"(,"next_run_at":null}],"available":[]})", true},
        PayloadCase {"noAvailable", R"({"linked":[]})", false},
        PayloadCase {"noLinked", R"({"available":[]})", false},
        PayloadCase {"noEnabled",
            R"({"linked":[{"key":"a","title":"A","description":"","kind":"manual","schedule_spec":"","schedule":"","timezone":"UTC"}],"available":[]})",
            false},
        PayloadCase {"enabledAsText",
            R"({"linked":[],"available":[{"key":"a","title":"A","description":"","kind":"manual","schedule_spec":"","schedule":"","timezone":"UTC","enabled":"yes"}]})",
            false},
        PayloadCase {
            "nextRunAsNumber", R"({"linked":[)" + good + R"(,"next_run_at":5}],"available":[]})", false}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the schedule line, the kind word and the next run

struct LineCase
{
    const char *name;
    L::Language language;
    QString line;
};

class ScheduleLine : public testing::TestWithParam<LineCase>
{
};

// The language is passed in as an argument, so the interface language need not change for this
// table.
TEST_P(ScheduleLine, SentenceInHebrewSpecAndZoneOtherwise)
{
    const ProjectAutomation automation = automationOf(QJsonDocument(record(u"k"_s, u"T"_s)).toJson());
    EXPECT_EQ(ProjectAutomationsView::scheduleLine(automation, GetParam().language), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Rows, ScheduleLine,
    testing::Values(LineCase {"english", L::Language::En, u"daily at 07:30 · Asia/Jerusalem"_s},
        LineCase {"russian", L::Language::Ru, u"daily at 07:30 · Asia/Jerusalem"_s},
        LineCase {"hebrew", L::Language::He, u"כל יום ב־07:30"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct NextCase
{
    const char *name;
    QString kind;
    bool enabled;
    QJsonValue next;
    QString zone;
    // Empty when no line is to be shown at all, which is different from an empty text.
    std::optional<QString> shown;
};

class NextRun : public testing::TestWithParam<NextCase>
{
};

// Locale and time zone are both passed in, so the expected text does not depend on the machine
// that runs the test.
TEST_P(NextRun, ReadsBothFormsInTheDevicesZoneAndHidesTheRest)
{
    const ProjectAutomation automation = automationOf(
        QJsonDocument(record(u"k"_s, u"T"_s, GetParam().kind, GetParam().enabled, GetParam().next)).toJson());
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(ProjectAutomationsView::nextRunLine(automation, english, QTimeZone(GetParam().zone.toUtf8())),
        GetParam().shown);
}

// acrossMidnight: 23:30 at one hour behind UTC is 00:30 UTC, so the date moves on to Mar 2.
// Fractions of a second are accepted and not shown. A time without an offset names no certain
// moment and is hidden, as are unreadable text, a missing value and the run of a paused
// automation. A manual kind does not hide the line by itself.
INSTANTIATE_TEST_SUITE_P(Rows, NextRun,
    testing::Values(NextCase {"whole", u"recurring"_s, true, u"2026-03-01T09:30:00Z"_s, u"UTC"_s,
                        u"Next run: "_s + Bidi::isolated(u"Mar 1, 2026, 9:30 AM"_s)},
        NextCase {"fraction", u"recurring"_s, true, u"2026-03-01T09:30:00.250Z"_s, u"UTC"_s,
            u"Next run: "_s + Bidi::isolated(u"Mar 1, 2026, 9:30 AM"_s)},
        // Israel is two hours ahead in winter and three in summer.
        NextCase {"winterZone", u"recurring"_s, true, u"2026-03-01T09:30:00Z"_s, u"Asia/Jerusalem"_s,
            u"Next run: "_s + Bidi::isolated(u"Mar 1, 2026, 11:30 AM"_s)},
        NextCase {"summerZone", u"recurring"_s, true, u"2026-07-01T09:30:00Z"_s, u"Asia/Jerusalem"_s,
            u"Next run: "_s + Bidi::isolated(u"Jul 1, 2026, 12:30 PM"_s)},
        NextCase {"acrossMidnight", u"once"_s, true, u"2026-03-01T23:30:00-01:00"_s, u"UTC"_s,
            u"Next run: "_s + Bidi::isolated(u"Mar 2, 2026, 12:30 AM"_s)},
        NextCase {"manualStillShows", u"manual"_s, true, u"2026-03-01T09:30:00Z"_s, u"UTC"_s,
            u"Next run: "_s + Bidi::isolated(u"Mar 1, 2026, 9:30 AM"_s)},
        NextCase {"noZone", u"recurring"_s, true, u"2026-03-01T09:30:00"_s, u"UTC"_s, std::nullopt},
        NextCase {"unreadable", u"recurring"_s, true, u"soon"_s, u"UTC"_s, std::nullopt},
        NextCase {"paused", u"recurring"_s, false, u"2026-03-01T09:30:00Z"_s, u"UTC"_s, std::nullopt},
        NextCase {"none", u"recurring"_s, true, QJsonValue(), u"UTC"_s, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the chooser's filter

struct FilterCase
{
    const char *name;
    QString title;
    QString search;
    bool listed;
};

class ChooserFilter : public testing::TestWithParam<FilterCase>
{
};

// The locale is there for comparing without regard to case, which must work for Cyrillic as well
// as Latin letters.
TEST_P(ChooserFilter, CaseInsensitiveSubstringAsTyped)
{
    EXPECT_EQ(ProjectAutomationsView::matches(GetParam().title, GetParam().search, QLocale(u"en"_s)),
        GetParam().listed);
}

// The search is not trimmed: "brief " finds nothing, because the title ends right after "brief",
// while a single space matches the one between the two words.
INSTANTIATE_TEST_SUITE_P(Rows, ChooserFilter,
    testing::Values(FilterCase {"emptySearch", u"Morning brief"_s, QString(), true},
        FilterCase {"middle", u"Morning brief"_s, u"ning b"_s, true},
        FilterCase {"otherCase", u"Morning brief"_s, u"BRIEF"_s, true},
        FilterCase {"cyrillicCase", u"Утренняя сводка"_s, u"СВОДКА"_s, true},
        FilterCase {"hebrew", u"סיכום שבועי ללקוח"_s, u"שבועי"_s, true},
        FilterCase {"untrimmedSpace", u"Morning brief"_s, u"brief "_s, false},
        FilterCase {"onlySpace", u"Morning brief"_s, u" "_s, true},
        FilterCase {"noMatch", u"Morning brief"_s, u"backup"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the page against the stand-in

class AutomationsTest : public SignedInTest
{
protected:
    // The opener lets the page's results button reach the project chat without the rest of the
    // feature being installed.
    void SetUp() override
    {
        SignedInTest::SetUp();
        installProjectChatOpener();
    }
    // Null when the view has no child of that type and name. Many callers use the result directly,
    // so these names have to stay in step with the page's.
    template <typename T> static T *part(QWidget &view, const QString &name)
    {
        return view.findChild<T *>(name);
    }

    // Tells of the first good load only: a later failed load keeps the earlier data, so this would
    // be true at once. Tests of a reload run load() itself instead.
    static bool loaded(ProjectAutomationsView &view)
    {
        return waitUntil([&] { return view.data().has_value(); });
    }
    // Also true before anything has started, so it belongs after the click whose request is
    // awaited.
    static bool idle(ProjectAutomationsView &view)
    {
        return waitUntil([&] { return view.act().busy().isEmpty(); });
    }
    // The body of the latest POST to `path`; the page's own reloads are GETs of the same path.
    qsizetype posts(const QString &path)
    {
        const auto seen = standin().seen(path);
        return std::count_if(seen.begin(), seen.end(), [](const auto &one) { return one.method == "POST"; });
    }
    // Walks backwards to find the newest POST, and is empty when there was none.
    std::optional<QJsonObject> lastPost(const QString &path)
    {
        const auto seen = standin().seen(path);
        for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
            if (it->method == "POST")
                return standin::objectOf(it->body);
        }
        return std::nullopt;
    }
};

const QString project21 = u"webapi/projects/21/automations"_s;

TEST_F(AutomationsTest, CardsTellKindScheduleStateAndNextRun)
{
    ProjectAutomationsView view(21);
    view.resize(480, 900);
    view.show();
    ASSERT_TRUE(loaded(view));
    ASSERT_EQ(view.data()->linked.size(), 1);
    EXPECT_EQ(part<QLabel>(view, u"project.auto.kind.weekly-plan"_s)->text(), u"Recurring"_s);
    EXPECT_EQ(
        part<QLabel>(view, u"project.auto.line.weekly-plan"_s)->text(), u"0 19 * * SUN · Europe/London"_s);
    EXPECT_EQ(part<QLabel>(view, u"project.auto.state.weekly-plan"_s)->text(), u"Active"_s);
    EXPECT_TRUE(part<QLabel>(view, u"project.auto.next.weekly-plan"_s)->isVisible());
    EXPECT_EQ(part<QAbstractButton>(view, u"project.auto.enabled.weekly-plan"_s)->text(), u"Pause"_s);
    EXPECT_FALSE(part<QWidget>(view, u"project.auto.empty"_s)->isVisible());
}

TEST_F(AutomationsTest, ManualAutomationHasNoScheduleStateOrPause)
{
    // The record still carries a schedule and enabled = true, so hiding the line, the state and
    // the pause button must come from the kind. The page is replaced before the view is built, so
    // the first load already gets it.
    standin().setPage(project21, pageOf({record(u"m"_s, u"Digest"_s, u"manual"_s)}, {}));
    ProjectAutomationsView view(21);
    view.show();
    ASSERT_TRUE(loaded(view));
    EXPECT_EQ(part<QLabel>(view, u"project.auto.kind.m"_s)->text(), u"Manual"_s);
    EXPECT_FALSE(part<QLabel>(view, u"project.auto.line.m"_s)->isVisible());
    EXPECT_FALSE(part<QLabel>(view, u"project.auto.state.m"_s)->isVisible());
    EXPECT_FALSE(part<QWidget>(view, u"project.auto.enabled.m"_s)->isVisible());
    EXPECT_TRUE(part<QWidget>(view, u"project.auto.run.m"_s)->isVisible());
    EXPECT_TRUE(part<QWidget>(view, u"project.auto.unlink.m"_s)->isVisible());
}

TEST_F(AutomationsTest, ChooserFiltersAsTypedAndDisablesLinkedOnes)
{
    ProjectAutomationsView view(21);
    view.resize(480, 1400);
    view.show();
    ASSERT_TRUE(loaded(view));
    EXPECT_FALSE(part<QWidget>(view, u"project.auto.chooser"_s)->isVisible());
    part<QAbstractButton>(view, u"project.auto.choose"_s)->click();
    ASSERT_TRUE(part<QWidget>(view, u"project.auto.chooser"_s)->isVisible());
    // Listed in both lists: already linked, so it cannot be linked again.
    EXPECT_FALSE(part<QWidget>(view, u"project.auto.link.weekly-plan"_s)->isEnabled());
    EXPECT_TRUE(part<QWidget>(view, u"project.auto.link.rain-watch"_s)->isEnabled());

    // Setting the text is enough to filter; no key press or button follows. Rows are hidden rather
    // than expected to be gone, so they can still be found by name.
    part<QLineEdit>(view, u"project.auto.search"_s)->setText(u"WATCH"_s);
    EXPECT_TRUE(part<QWidget>(view, u"project.auto.row.rain-watch"_s)->isVisible());
    EXPECT_FALSE(part<QWidget>(view, u"project.auto.row.morning-brief"_s)->isVisible());
    part<QLineEdit>(view, u"project.auto.search"_s)->setText(u"nothing like it"_s);
    EXPECT_FALSE(part<QWidget>(view, u"project.auto.row.rain-watch"_s)->isVisible());
    // A search that matches nothing says nothing; only an empty list does.
    EXPECT_FALSE(part<QWidget>(view, u"project.auto.none"_s)->isVisible());
}

TEST_F(AutomationsTest, EmptyAvailableSaysNothingFoundWhateverTheSearch)
{
    standin().setPage(project21, pageOf({}, {}));
    ProjectAutomationsView view(21);
    view.show();
    ASSERT_TRUE(loaded(view));
    part<QAbstractButton>(view, u"project.auto.choose"_s)->click();
    // The list itself is empty, so the message stays although a search is typed. In the previous
    // test a search without matches showed no message.
    part<QLineEdit>(view, u"project.auto.search"_s)->setText(u"x"_s);
    EXPECT_TRUE(part<QWidget>(view, u"project.auto.none"_s)->isVisible());
    EXPECT_TRUE(part<QWidget>(view, u"project.auto.empty"_s)->isVisible());
}

TEST_F(AutomationsTest, LinkClosesTheChooserAtOnceAndSavesEvenWhenItFails)
{
    ProjectAutomationsView view(21);
    view.resize(480, 1400);
    view.show();
    ASSERT_TRUE(loaded(view));
    part<QAbstractButton>(view, u"project.auto.choose"_s)->click();
    // The reply is held back so that the request is still under way when the checks after the
    // click run. The chooser has to close on the click itself, not on the answer.
    standin().delay(project21, 300, 1);
    part<QAbstractButton>(view, u"project.auto.link.rain-watch"_s)->click();
    EXPECT_FALSE(view.choosing());
    EXPECT_FALSE(part<QWidget>(view, u"project.auto.chooser"_s)->isVisible());
    ASSERT_TRUE(idle(view));
    // The note is awaited on its own, not assumed to be there the moment the page stops being
    // busy.
    ASSERT_TRUE(waitUntil([&] { return view.note() == u"Saved"_s; }));
    const auto body = lastPost(project21);
    ASSERT_TRUE(body);
    // Compares the whole body, so an extra field would fail as well as a missing one.
    EXPECT_EQ(*body, (QJsonObject {{u"linked"_s, true}, {u"key"_s, u"rain-watch"_s}}));
    ASSERT_EQ(view.data()->linked.size(), 2);
    EXPECT_EQ(view.data()->linked.at(1).key, u"rain-watch"_s);

    // A failed link: the chooser is closed all the same, the note stays, the failure is the screen's.
    part<QAbstractButton>(view, u"project.auto.choose"_s)->click();
    // The failing answer serves one request, which the click below uses up. The detail from its
    // body is the text expected as the failure.
    standin().answer(project21, 500, R"({"detail":"Automations are resting"})", "application/json", 1);
    part<QAbstractButton>(view, u"project.auto.link.morning-brief"_s)->click();
    EXPECT_FALSE(view.choosing());
    ASSERT_TRUE(idle(view));
    EXPECT_EQ(view.act().failure(), u"Automations are resting"_s);
    // This is the note left by the first link: a failure neither clears nor replaces it. The list
    // also stays at two, so nothing was added ahead of the answer.
    EXPECT_EQ(view.note(), u"Saved"_s);
    EXPECT_EQ(view.data()->linked.size(), 2);
}

struct WriteCase
{
    const char *name;
    QString button; // objectName prefix of the control on the weekly-plan card
    QString path; // below the page's path
    QJsonObject fields; // besides the key (and a request id for a run)
    QString note;
};

// Built outside: a braced list inside a coroutine trips the compiler.
QCoro::Task<> linkThenLoad(ProjectAutomationsView *page, QJsonObject body)
{
    // The body is taken by value because a coroutine can be suspended while its caller moves on.
    // The page is only pointed to, so it has to live until the task has finished; the test keeps
    // it on its stack while run() completes.
    co_await API::post(ProjectAutomationsView::path(21), body);
    co_await page->load();
}

class AutomationWrites : public AutomationsTest, public testing::WithParamInterface<WriteCase>
{
};

// Covers the three writes of a card with one body: the request goes out once, under the right key
// and fields, and while it runs no card can be used, not just the one pressed.
TEST_P(AutomationWrites, SendsItsFieldsUnderTheKeyDisablingEveryCardMeanwhile)
{
    // Two linked, so the other card shows being disabled too.
    ProjectAutomationsView view(21);
    view.resize(480, 1400);
    view.show();
    ASSERT_TRUE(loaded(view));
    run(linkThenLoad(&view, QJsonObject {{u"linked"_s, true}, {u"key"_s, u"morning-brief"_s}}));
    ASSERT_EQ(view.data()->linked.size(), 2);

    // The row's path keeps its slash for joining here, and mid(1) drops it for change():
    // "/enabled" becomes "enabled". Unlinking has an empty path, so its target is the page's own
    // path.
    const QString target = project21 + GetParam().path;
    // The count is taken relative to this, because for unlinking the target has already received
    // the POST that linked morning-brief: before is 1 and 2 is expected. The other targets start
    // from 0.
    const qsizetype before = posts(target);
    // Without a slow reply the request might end before the busy state and the disabled cards
    // could be checked.
    standin().delay(target, 300, 1);
    part<QAbstractButton>(view, GetParam().button + u"weekly-plan"_s)->click();
    // Checks that the request is really under way; otherwise the second press below would prove
    // nothing.
    ASSERT_FALSE(view.act().busy().isEmpty());
    EXPECT_FALSE(part<QWidget>(view, u"project.auto.card.weekly-plan"_s)->isEnabled());
    EXPECT_FALSE(part<QWidget>(view, u"project.auto.card.morning-brief"_s)->isEnabled());
    // A second press on the busy key is no second request.
    view.change(GetParam().path.mid(1), view.data()->linked.at(0), GetParam().fields);
    ASSERT_TRUE(idle(view));
    ASSERT_TRUE(waitUntil([&] { return view.note() == GetParam().note; }));
    EXPECT_EQ(posts(target), before + 1);
    // The key is taken out and compared first, so what remains can be compared with the row's
    // fields as a whole. Removing the request id does nothing for the writes that do not send one.
    auto body = *lastPost(target);
    EXPECT_EQ(body.take(u"key"_s).toString(), u"weekly-plan"_s);
    body.remove(u"client_request_id"_s);
    EXPECT_EQ(body, GetParam().fields);
    EXPECT_TRUE(part<QWidget>(view, u"project.auto.card.morning-brief"_s)->isEnabled());
}

// weekly-plan starts out active, so its button pauses and must send enabled = false. A run has no
// fields of its own, so apart from key and request id its body is empty.
INSTANTIATE_TEST_SUITE_P(Rows, AutomationWrites,
    testing::Values(WriteCase {"pause", u"project.auto.enabled."_s, u"/enabled"_s,
                        QJsonObject {{u"enabled"_s, false}}, u"Saved"_s},
        WriteCase {
            "unlink", u"project.auto.unlink."_s, QString(), QJsonObject {{u"linked"_s, false}}, u"Saved"_s},
        WriteCase {"runNow", u"project.auto.run."_s, u"/run"_s, QJsonObject {},
            u"Automation started. Its result will appear in the project chat."_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(AutomationsTest, EveryRunNowPressCarriesAFreshRequestIdAndPostsToTheChat)
{
    ProjectAutomationsView view(21);
    view.show();
    ASSERT_TRUE(loaded(view));
    const QString target = project21 + u"/run"_s;
    auto *button = part<QAbstractButton>(view, u"project.auto.run.weekly-plan"_s);
    button->click();
    ASSERT_TRUE(idle(view));
    // The button is looked up by name again instead of reusing the first pointer, so the test does
    // not rely on the card surviving a reload.
    ASSERT_TRUE(waitUntil(
        [&] { return part<QAbstractButton>(view, u"project.auto.run.weekly-plan"_s)->isEnabled(); }));
    part<QAbstractButton>(view, u"project.auto.run.weekly-plan"_s)->click();
    ASSERT_TRUE(idle(view));
    const auto sent = standin().seen(target);
    // Has to be an ASSERT, since the next lines index both requests.
    ASSERT_EQ(sent.size(), 2);
    const QString first = standin::objectOf(sent.at(0).body)->value(u"client_request_id"_s).toString();
    const QString second = standin::objectOf(sent.at(1).body)->value(u"client_request_id"_s).toString();
    EXPECT_EQ(first.size(), 36);
    EXPECT_NE(first, second);
}

TEST_F(AutomationsTest, BadRecordFailsTheLoadAndTheEarlierListReturnsWithTheNextGoodOne)
{
    ProjectAutomationsView view(21);
    view.show();
    ASSERT_TRUE(loaded(view));
    // A copy, so it can show that the failed load left the data as it was and that the good one
    // brought back the same content.
    const auto before = view.data();
    auto *screen = view.findChild<Screen *>();
    QJsonObject broken = record(u"b"_s, u"Broken"_s);
    // One missing required key is enough for the whole reply to be refused, although it arrives
    // with status 200.
    broken.remove(u"enabled"_s);
    standin().answer(project21, 200, pageOf({broken}, {}), "application/json", 1);
    run(view.load());
    EXPECT_EQ(view.failure(), u"Could not load automations."_s);
    EXPECT_EQ(screen->failure(), u"Could not load automations."_s);
    EXPECT_EQ(view.data(), before);
    run(view.load());
    EXPECT_TRUE(view.failure().isEmpty());
    EXPECT_TRUE(screen->failure().isEmpty());
    EXPECT_EQ(view.data(), before);
    EXPECT_TRUE(part<QWidget>(view, u"project.auto.card.weekly-plan"_s)->isVisible());
}

TEST_F(AutomationsTest, ResultsOpenTheProjectChatTitledProject)
{
    // Declared first, so it is destroyed last: the language returns to English only after the
    // stack is gone.
    Speaking russian(L::Language::Ru);
    auto *view = new ProjectAutomationsView(21);
    PageStack stack(view, ProjectAutomationsView::title(), u"test"_s);
    stack.show();
    ASSERT_TRUE(loaded(*view));
    part<QAbstractButton>(*view, u"project.auto.chat"_s)->click();
    // Gives null when the page on top is of another type, so the next line also proves that the
    // right page opened.
    auto *chat = qobject_cast<ProjectChatView *>(stack.current());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->title(), u"Проект"_s);
}

TEST_F(AutomationsTest, EditorSaveReloadsThePage)
{
    ProjectAutomationsView view(21);
    view.show();
    ASSERT_TRUE(loaded(view));
    part<QAbstractButton>(view, u"project.auto.schedule.weekly-plan"_s)->click();
    ProjectAutomationEditor *editor = view.editor();
    ASSERT_TRUE(editor);
    // The record's schedule is a cron line, which opens as custom text and must arrive in the
    // field unchanged.
    EXPECT_EQ(editor->mode(), u"custom"_s);
    EXPECT_EQ(editor->custom(), u"0 19 * * SUN"_s);
    // Taken after the first load, so the check below can demand exactly one reload: a save without
    // a reload and a double reload both fail.
    const int loads = standin().count(project21);
    part<QLineEdit>(*editor, u"project.auto.custom"_s)->setText(u"every 2h"_s);
    part<QAbstractButton>(*editor, u"project.auto.save"_s)->click();
    // The data is read straight after this wait, so the editor may disappear only once the reload
    // has brought the new schedule.
    ASSERT_TRUE(waitUntil([&] { return !view.editor(); }));
    EXPECT_EQ(standin().count(project21), loads + 1);
    EXPECT_EQ(view.data()->linked.at(0).scheduleSpec, u"every 2h"_s);
}

// ---- the stand-in's automations service

QCoro::Task<int> statusOf(QString path, QJsonObject body)
{
    // Turns the exception of a refused request into its status, so that expected refusals can be
    // compared like any other result. 200 here stands for no failure thrown.
    try {
        co_await API::post(path, body);
    } catch (const API::Failed &failed) {
        co_return failed.status;
    }
    co_return 200;
}

// Counts through the project's own reply rather than the automations page, to show that a write
// reaches both.
QCoro::Task<qsizetype> linkedInRow(qint64 id)
{
    const auto page = co_await API::page<ProjectResponse>(u"webapi/projects/"_s + QString::number(id));
    co_return page.value->project->automations.size();
}

TEST_F(AutomationsTest, StandinWritesFollowTheProjectRowAndAreTheOwnersAlone)
{
    const auto decoded = run(API::page<ProjectAutomationsView::Payload>(project21));
    EXPECT_EQ(decoded.value->linked.size(), 1);
    EXPECT_GE(decoded.value->available.size(), 8);

    // An empty key goes with a new automation. This body is reused below with only the title
    // changed, so the refusal there can be put down to the title.
    QJsonObject create {{u"key"_s, QString()}, {u"title"_s, u"Digest"_s}, {u"instruction"_s, u"Sum up"_s},
        {u"schedule"_s, u"daily at 07:05"_s}, {u"timezone"_s, u"Asia/Jerusalem"_s}};
    EXPECT_EQ(run(statusOf(project21 + u"/create"_s, create)), 200);
    // One was linked at the start, and creating links the new one as well: 1 + 1 = 2.
    EXPECT_EQ(run(linkedInRow(21)), 2);
    QJsonObject blank = create;
    // Two spaces, not an empty text: a title with nothing but blanks counts as missing.
    blank.insert(u"title"_s, u"  "_s);
    EXPECT_EQ(run(statusOf(project21 + u"/create"_s, blank)), 400);
    EXPECT_EQ(run(statusOf(project21, QJsonObject {{u"linked"_s, true}, {u"key"_s, u"no-such"_s}})), 404);
    EXPECT_EQ(run(statusOf(project21 + u"/schedule"_s,
                  QJsonObject {
                      {u"key"_s, u"job:backup"_s}, {u"schedule"_s, u"manual"_s}, {u"timezone"_s, u"UTC"_s}})),
        400);

    // A run posts its result into the project's chat once per request id.
    const QJsonObject runBody {{u"key"_s, u"weekly-plan"_s}, {u"client_request_id"_s, u"r-1"_s}};
    EXPECT_EQ(run(statusOf(project21 + u"/run"_s, runBody)), 200);
    // The same request id again. The repeat is answered with 200, not refused, so a client may
    // send a run again without knowing whether the first arrived; the single message below shows
    // it was not run twice.
    EXPECT_EQ(run(statusOf(project21 + u"/run"_s, runBody)), 200);
    EXPECT_EQ(standin().state<ChatState>().messages(u"demo"_s, ChatState::projectChat(21)).size(), 1);

    // Project 12 is shared with "member", who may read its automations but not change them.
    signIn(u"member"_s);
    // Reading is tried first, so the 403 that follows is about changing the project and not about
    // seeing it.
    EXPECT_NO_THROW(run(API::page<ProjectAutomationsView::Payload>(u"webapi/projects/12/automations"_s)));
    EXPECT_EQ(run(statusOf(u"webapi/projects/12/automations"_s,
                  QJsonObject {{u"linked"_s, true}, {u"key"_s, u"rain-watch"_s}})),
        403);
}

// ---- screenshots

class AutomationsShots : public AutomationsTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(AutomationsShots, Grab)
{
    // Leaves before any page is built, so ordinary runs skip this work and are reported as
    // skipped, not passed.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"projectAutomations"_s, dataFolder() + u"/shots"_s);
    // A page with every kind: recurring, paused "job:", one-off and manual.
    auto &state = standin().state<standin::ProjectAutomationsState>();
    // This first page is loaded before the linked list is replaced. The page that is photographed
    // is made afterwards, so its own load picks up the new list.
    ProjectAutomationsView probe(21);
    probe.show();
    ASSERT_TRUE(loaded(probe));
    state.linked[21]
        = {u"weekly-plan"_s, u"job:invoice-sync"_s, u"permit-reminder"_s, u"quote-check"_s, u"summary-he"_s};
    ProjectAutomationsView view(21);
    // The direction is copied from the application to the view by hand, and again to the editor
    // below.
    view.setLayoutDirection(QGuiApplication::layoutDirection());
    view.resize(480, 1100);
    view.show();
    ASSERT_TRUE(loaded(view));
    shots.save(view, u"page"_s);
    part<QAbstractButton>(view, u"project.auto.choose"_s)->click();
    // A single common letter leaves some rows listed, so the picture shows a filtered chooser
    // instead of a full or an empty one.
    part<QLineEdit>(view, u"project.auto.search"_s)->setText(u"e"_s);
    shots.save(view, u"chooser"_s);
    part<QAbstractButton>(view, u"project.auto.create"_s)->click();
    ASSERT_TRUE(view.editor());
    view.editor()->setLayoutDirection(QGuiApplication::layoutDirection());
    shots.save(*view.editor(), u"create"_s);
    view.editor()->close();
    // Closing is not taken as immediate: the next click must open a new editor, and view.editor()
    // would otherwise still point to the old one.
    ASSERT_TRUE(waitUntil([&] { return !view.editor(); }));
    part<QAbstractButton>(view, u"project.auto.schedule.weekly-plan"_s)->click();
    ASSERT_TRUE(view.editor());
    // The mode is chosen by position, so reordering the box's entries would change what the
    // picture named "weekly" shows.
    view.editor()->findChild<QComboBox *>(u"project.auto.mode"_s)->setCurrentIndex(2);
    shots.save(*view.editor(), u"weekly"_s);
    view.editor()->close();
}

// Two languages, each by day and by night, so both layout directions are seen with both looks.
INSTANTIATE_TEST_SUITE_P(Looks, AutomationsShots,
    testing::Values(ShotCase {"enDay", L::Language::En, false}, ShotCase {"enNight", L::Language::En, true},
        ShotCase {"heDay", L::Language::He, false}, ShotCase {"heNight", L::Language::He, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace project_automations_test_file
