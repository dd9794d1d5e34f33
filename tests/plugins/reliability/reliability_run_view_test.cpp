/*
 * Checks the page of a single run, mostly through tables of cases: each case pins a run's JSON,
 * opens the page and compares the widgets found by object name. open() pins a reply and then calls
 * show(), which builds the stack, pushes the page and waits for its feed; show() alone reads the
 * demo data. Tests about the time before a reply, or about an id that sends no request, build the
 * stack by hand because show() would wait for a value. The last tests cover screenshot sheets,
 * path escaping and a very large run.
 */
#include "plugins/reliability/reliability_run_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "net/screen.h"
#include "plugins/reliability/reliability_shot_sheet.h"
#include "standin/plugins/plugins_payload_routes.h"
#include "support/quiet_after.h"
#include "support/thread_clock.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/shown_texts.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace reliability_run_view_test {

namespace {

// Ends in a slash because a run id, and for screenshots a further path, is appended directly.
const QString runPath = u"webapi/plugins/request-reliability/runs/"_s;

QJsonObject requirement(const QString &id)
{
    return {{u"id"_s, id}, {u"title"_s, u"Requirement "_s + id}};
}

// An Undefined result leaves the key out of the row, which is how the cases without a result are
// written.
QJsonObject qaRow(const QString &req, const QJsonValue &result = QJsonValue::Undefined)
{
    QJsonObject row {{u"req"_s, req}, {u"kind"_s, u"data"_s}};
    if (!result.isUndefined())
        row.insert(u"result"_s, result);
    return row;
}

class RunPage : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        standin::pluginsPayloadRoutes(standin(), Standin::Demo());
    }
    // The stack goes first, while what the base fixture set up still exists.
    void TearDown() override
    {
        window.reset();
        SignedInTest::TearDown();
    }
    // Pins the run page of `id` to `run` (its id added) and opens it.
    ReliabilityRunView &open(QJsonObject run, const QString &id = u"t1"_s)
    {
        // The run is taken by value, so adding the id leaves the caller's case data unchanged. The
        // id is joined to the path as it stands, so open() suits ids that need no escaping, such
        // as t1.
        run.insert(u"id"_s, id);
        standin().setPage(runPath + id, QJsonDocument(QJsonObject {{u"run"_s, run}}).toJson());
        return show(id);
    }
    // Opens the page on whatever reply is in place for the id: one pinned by open() or one from
    // the demo routes. Each call replaces the previous stack, so references to an earlier page
    // must not be used afterwards.
    ReliabilityRunView &show(const QString &id)
    {
        window = std::make_unique<PageStack>(new QWidget, u"Plugins"_s, u"plugins"_s);
        page = new ReliabilityRunView(id);
        window->resize(520, 1400);
        window->show();
        window->push(page, u"Request"_s, u"reliability.run"_s, PageStack::Bar::BackOnly);
        // A value alone is not enough, as the feed may still be loading; both conditions together
        // mean the page has settled.
        EXPECT_TRUE(waitUntil([this] { return page->feed().value() && !page->feed().loading(); }));
        QCoreApplication::processEvents();
        return *page;
    }
    template <typename T = QWidget> T *find(const QString &name) const { return page->findChild<T *>(name); }

    std::unique_ptr<PageStack> window;
    ReliabilityRunView *page = nullptr;
};

// The outcome of a requirement is its latest row's result, compared exactly.
struct OutcomeCase
{
    const char *name;
    QJsonArray qa;
    QString symbol;
    // The accessible name, checked beside the symbol so that the outcome isn't carried by the
    // picture alone.
    QString spoken;
};

class Outcomes : public RunPage, public testing::WithParamInterface<OutcomeCase>
{
};

TEST_P(Outcomes, FollowTheLastRowOfTheRequirement)
{
    const OutcomeCase &row = GetParam();
    // The reply has no gate_now, which the page reads as a closed gate; that is what lets the
    // pending line appear for the single requirement R1.
    open({{u"prd"_s, QJsonObject {{u"requirements"_s, QJsonArray {requirement(u"R1"_s)}}}},
        {u"qa"_s, row.qa}});
    auto *card = find(u"reliability.req.R1"_s);
    ASSERT_NE(card, nullptr);
    auto *outcome = card->findChild<SymbolView *>(u"reliability.req.outcome"_s);
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(outcome->name(), row.symbol);
    EXPECT_EQ(outcome->accessibleName(), row.spoken);
    // Anything but a pass still waits: the closed gate counts it.
    auto *pending = find<QLabel>(u"reliability.gate.pending"_s);
    EXPECT_EQ(pending != nullptr, row.symbol != u"checkmark.circle.fill"_s);
}

// Only the last row for R1 counts, so pass then fail gives Failed, and pass then "running" goes
// back to "Not checked yet". Case and spaces matter: "Pass" and " pass " are undecided. A row for
// R2 says nothing about R1.
INSTANTIATE_TEST_SUITE_P(Rows, Outcomes,
    testing::Values(
        OutcomeCase {"failAfterPass", QJsonArray {qaRow(u"R1"_s, u"pass"_s), qaRow(u"R1"_s, u"fail"_s)},
            u"xmark.circle.fill"_s, u"Failed"_s},
        OutcomeCase {"passAfterFail", QJsonArray {qaRow(u"R1"_s, u"fail"_s), qaRow(u"R1"_s, u"pass"_s)},
            u"checkmark.circle.fill"_s, u"Passed"_s},
        OutcomeCase {"noRow", QJsonArray {}, u"circle.dashed"_s, u"Not checked yet"_s},
        OutcomeCase {"otherRequirementOnly", QJsonArray {qaRow(u"R2"_s, u"pass"_s)}, u"circle.dashed"_s,
            u"Not checked yet"_s},
        OutcomeCase {
            "capitalPass", QJsonArray {qaRow(u"R1"_s, u"Pass"_s)}, u"circle.dashed"_s, u"Not checked yet"_s},
        OutcomeCase {
            "spacedPass", QJsonArray {qaRow(u"R1"_s, u" pass "_s)}, u"circle.dashed"_s, u"Not checked yet"_s},
        OutcomeCase {"noResult", QJsonArray {qaRow(u"R1"_s)}, u"circle.dashed"_s, u"Not checked yet"_s},
        OutcomeCase {"passThenUndecided",
            QJsonArray {qaRow(u"R1"_s, u"pass"_s), qaRow(u"R1"_s, u"running"_s)}, u"circle.dashed"_s,
            u"Not checked yet"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Calls latest() on a hand-made run, with no page or service involved.
TEST(RunLatest, IsTheLastRowOfEachRequirementInServerOrder)
{
    auto row = [](const QString &req, std::optional<QString> result) {
        ReliabilityRunPayload::QA qa;
        qa.req = req;
        qa.result = std::move(result);
        return qa;
    };
    ReliabilityRunPayload::Run run;
    run.qa = QList<ReliabilityRunPayload::QA> {row(u"R1"_s, u"pass"_s), row(u"R2"_s, u"fail"_s),
        row(u"R1"_s, u"fail"_s), row(u"R3"_s, std::nullopt)};
    const auto latest = ReliabilityRunView::latest(run);
    // Four rows over three requirements give three entries, the later R1 row replacing the earlier
    // one. The size also shows that R3 has an entry of its own, since value() would return an
    // empty result for a missing key too.
    EXPECT_EQ(latest.size(), 3);
    EXPECT_EQ(latest.value(u"R1"_s).result, u"fail"_s);
    EXPECT_EQ(latest.value(u"R2"_s).result, u"fail"_s);
    EXPECT_EQ(latest.value(u"R3"_s).result, std::nullopt);
    EXPECT_FALSE(latest.contains(u"R4"_s));
    // A run whose qa was never set gives an empty map.
    EXPECT_TRUE(ReliabilityRunView::latest(ReliabilityRunPayload::Run {}).isEmpty());
}

// The gate: open only with ok true; the pending line only when closed with listed requirements
// waiting.
struct GateCase
{
    const char *name;
    QJsonObject run;
    bool open;
    // The exact text of the pending line, or no value when the label must not exist.
    std::optional<QString> pending;
    // Has a value when a reason line must be present; the test looks for the line itself.
    std::optional<QString> reason;
};

class Gates : public RunPage, public testing::WithParamInterface<GateCase>
{
};

TEST_P(Gates, SayWhetherTheRunMayBeDelivered)
{
    const GateCase &row = GetParam();
    open(row.run);
    auto *state = find(u"reliability.gate.state"_s);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(labelText(page, u"reliability.gate.state"_s),
        row.open ? u"Gate open: ready to deliver"_s : u"Gate closed: not ready to deliver"_s);
    auto *symbol = state->findChild<SymbolView *>();
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->name(), row.open ? u"lock.open.fill"_s : u"lock.fill"_s);
    auto *pending = find<QLabel>(u"reliability.gate.pending"_s);
    // Wrapping the label's text in an optional keeps a missing label apart from a label with empty
    // text.
    EXPECT_EQ(pending ? std::optional(pending->text()) : std::nullopt, row.pending);
    EXPECT_EQ(find(u"reliability.gate.reason"_s) != nullptr, row.reason.has_value());
}

// Shared by the gate cases, so the number of waiting requirements depends only on the QA rows each
// case adds.
const QJsonObject twoRequirements {
    {u"requirements"_s, QJsonArray {requirement(u"R1"_s), requirement(u"R2"_s)}}};

// Without ok true the gate is closed, even when both requirements passed; then nothing is waiting
// and no pending line shows. With ok true it is open although two are waiting. One pass out of two
// leaves "1 requirement still needs", none leaves "2 requirements still need". An empty reason
// shows no reason line, and a failed row for the unlisted R9 adds nothing to the count.
INSTANTIATE_TEST_SUITE_P(Rows, Gates,
    testing::Values(GateCase {"missingWhileAllPassed",
                        {{u"prd"_s, twoRequirements},
                            {u"qa"_s, QJsonArray {qaRow(u"R1"_s, u"pass"_s), qaRow(u"R2"_s, u"pass"_s)}}},
                        false, std::nullopt, std::nullopt},
        GateCase {"openWhilePending",
            {{u"prd"_s, twoRequirements},
                {u"gate_now"_s, QJsonObject {{u"ok"_s, true}, {u"reason"_s, u"owner let it through"_s}}}},
            true, std::nullopt, u"owner let it through"_s},
        GateCase {"closedWithOnePending",
            {{u"prd"_s, twoRequirements}, {u"qa"_s, QJsonArray {qaRow(u"R1"_s, u"pass"_s)}},
                {u"gate_now"_s, QJsonObject {{u"ok"_s, false}}}},
            false, u"1 requirement still needs a passing QA"_s, std::nullopt},
        GateCase {"okMissing",
            {{u"prd"_s, twoRequirements}, {u"gate_now"_s, QJsonObject {{u"reason"_s, u"waiting"_s}}}}, false,
            u"2 requirements still need a passing QA"_s, u"waiting"_s},
        GateCase {"closedWithoutPrd",
            {{u"qa"_s, QJsonArray {qaRow(u"R1"_s, u"fail"_s)}},
                {u"gate_now"_s, QJsonObject {{u"ok"_s, false}}}},
            false, std::nullopt, std::nullopt},
        GateCase {"closedWithEmptyList",
            {{u"prd"_s, QJsonObject {{u"requirements"_s, QJsonArray {}}}},
                {u"gate_now"_s, QJsonObject {{u"ok"_s, false}, {u"reason"_s, u""_s}}}},
            false, std::nullopt, std::nullopt},
        GateCase {"unlistedRowChangesNothing",
            {{u"prd"_s, twoRequirements},
                {u"qa"_s,
                    QJsonArray {
                        qaRow(u"R1"_s, u"pass"_s), qaRow(u"R2"_s, u"pass"_s), qaRow(u"R9"_s, u"fail"_s)}}},
            false, std::nullopt, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// The command block of a QA row.
struct CommandCase
{
    const char *name;
    QJsonObject row;
    std::optional<QString> code; // the exit row's number; none: no exit row
    // The expected colour of the exit code: green if true, pink if false. It is read only when
    // there is an exit row.
    bool green;
    bool output;
};

class Commands : public RunPage, public testing::WithParamInterface<CommandCase>
{
};

TEST_P(Commands, ShowTheExitCodeAndOutputOnlyUnderACommand)
{
    const CommandCase &row = GetParam();
    QJsonObject qa = qaRow(u"R1"_s, u"pass"_s);
    // Lays the case's keys over a passing row for R1, so a case names only the command fields it
    // is about.
    for (auto it = row.row.begin(); it != row.row.end(); ++it)
        qa.insert(it.key(), it.value());
    open({{u"qa"_s, QJsonArray {qa}}});
    // Cards are numbered in the order the server sent the rows, so 0 is the only row here.
    QWidget *card = page->qaList()->card(0);
    ASSERT_NE(card, nullptr);
    auto *code = card->findChild<QLabel *>(u"reliability.qa.exit.code"_s);
    EXPECT_EQ(code ? std::optional(code->text()) : std::nullopt, row.code);
    if (code) {
        // Resolved after the page is open, so the expected colour is that of the look in use.
        const QColor expected = (row.green ? Ink::green() : Ink::pink()).resolve();
        EXPECT_EQ(code->palette().color(QPalette::WindowText), expected);
        // Machine text reads left to right in every language.
        EXPECT_EQ(
            card->findChild<QWidget *>(u"reliability.qa.command"_s)->layoutDirection(), Qt::LeftToRight);
    }
    auto *output = card->findChild<ClampedText *>(u"reliability.qa.output"_s);
    EXPECT_EQ(output != nullptr, row.output);
    if (output) {
        // U+2066 and U+2069 open and close a left-to-right isolate, which keeps the output's
        // direction from mixing with the text around it.
        EXPECT_TRUE(output->text().startsWith(QChar(0x2066)) && output->text().endsWith(QChar(0x2069)));
    }
}

// A command without an exit code shows -1 in pink, and only 0 is green. Empty output gets no
// output box. Without a command, or with an empty one, neither the code nor the output appears,
// even if the row carries both.
INSTANTIATE_TEST_SUITE_P(Rows, Commands,
    testing::Values(
        CommandCase {"commandWithoutExitCode", {{u"command"_s, u"make test"_s}}, u"-1"_s, false, false},
        CommandCase {"exitZero",
            {{u"command"_s, u"make test"_s}, {u"exit_code"_s, 0}, {u"output"_s, u"ok"_s}}, u"0"_s, true,
            true},
        CommandCase {"exitTwo",
            {{u"command"_s, u"make test"_s}, {u"exit_code"_s, 2}, {u"output"_s, u"2 failed"_s}}, u"2"_s,
            false, true},
        CommandCase {"emptyOutput", {{u"command"_s, u"make"_s}, {u"exit_code"_s, 0}, {u"output"_s, u""_s}},
            u"0"_s, true, false},
        CommandCase {"outputWithoutCommand", {{u"exit_code"_s, 0}, {u"output"_s, u"stray"_s}}, std::nullopt,
            false, false},
        CommandCase {"emptyCommand", {{u"command"_s, u""_s}, {u"exit_code"_s, 1}, {u"output"_s, u"x"_s}},
            std::nullopt, false, false}),
    [](const auto &row) { return std::string(row.param.name); });

// A QA row's verdict: the two decided words, and a third pill for anything undecided.
struct ResultCase
{
    const char *name;
    // A JSON value rather than a string, so that Undefined can stand for a row with no result key.
    QJsonValue result;
    QString pill;
};

class Results : public RunPage, public testing::WithParamInterface<ResultCase>
{
};

TEST_P(Results, ShowTheirOwnPill)
{
    const ResultCase &row = GetParam();
    open({{u"qa"_s, QJsonArray {qaRow(u"R1"_s, row.result)}}});
    QWidget *card = page->qaList()->card(0);
    ASSERT_NE(card, nullptr);
    auto *pill = card->findChild<Pill *>(u"reliability.qa.result"_s);
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->text(), row.pill);
}

// Words are compared exactly, so "FAIL" is as undecided as "pending" or a missing result and gets
// the third pill.
INSTANTIATE_TEST_SUITE_P(Rows, Results,
    testing::Values(ResultCase {"pass", u"pass"_s, u"Pass"_s}, ResultCase {"fail", u"fail"_s, u"Fail"_s},
        ResultCase {"otherWord", u"pending"_s, u"Not checked yet"_s},
        ResultCase {"otherCase", u"FAIL"_s, u"Not checked yet"_s},
        ResultCase {"missing", QJsonValue::Undefined, u"Not checked yet"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The requirements heading and its placeholder.
struct PrdCase
{
    const char *name;
    QJsonObject run;
    QString heading;
    // Whether the placeholder must exist; the test checks for the widget, not for its visibility.
    bool placeholder;
};

class Prds : public RunPage, public testing::WithParamInterface<PrdCase>
{
};

TEST_P(Prds, CarryTheVersionAndThePlaceholder)
{
    const PrdCase &row = GetParam();
    open(row.run);
    auto *title = find<QLabel>(u"reliability.prd.title"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), row.heading);
    EXPECT_EQ(find(u"reliability.prd.empty"_s) != nullptr, row.placeholder);
}

// The two parts vary separately: the heading gains its version only when one is sent, and the
// placeholder depends only on the requirements. Version 2 without requirements therefore shows
// both "v2" and the placeholder.
INSTANTIATE_TEST_SUITE_P(Rows, Prds,
    testing::Values(PrdCase {"noPrd", {}, u"Requirements (PRD)"_s, true},
        PrdCase {"versionWithoutRequirements", {{u"prd"_s, QJsonObject {{u"version"_s, 2}}}},
            u"Requirements (PRD) \u00B7 v2"_s, true},
        PrdCase {"versionWithRequirements",
            {{u"prd"_s,
                QJsonObject {{u"version"_s, 7}, {u"requirements"_s, QJsonArray {requirement(u"R1"_s)}}}}},
            u"Requirements (PRD) \u00B7 v7"_s, false},
        PrdCase {"noVersion",
            {{u"prd"_s, QJsonObject {{u"requirements"_s, QJsonArray {requirement(u"R1"_s)}}}}},
            u"Requirements (PRD)"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(RunPage, QaRowsAndEventsShowNewestFirst)
{
    QJsonArray qa;
    for (int i = 0; i < 3; ++i)
        qa.append(QJsonObject {{u"req"_s, u"R%1"_s.arg(i)}, {u"result"_s, u"pass"_s}});
    // Two messages are enough to tell the server's order from the reverse.
    const QJsonArray events {
        QJsonObject {{u"message"_s, u"first"_s}}, QJsonObject {{u"message"_s, u"second"_s}}};
    open({{u"qa"_s, qa}, {u"events"_s, events}});
    QWidget *newest = page->qaList()->card(2);
    QWidget *oldest = page->qaList()->card(0);
    ASSERT_TRUE(newest && oldest);
    // Card 2 holds the last row sent and must lie above card 0. y() is relative to the parent, so
    // the comparison counts on the cards sharing one.
    EXPECT_LT(newest->y(), oldest->y());
    auto *first = find(u"reliability.event.0"_s);
    auto *second = find(u"reliability.event.1"_s);
    ASSERT_TRUE(first && second);
    // Event names keep the server's index too, so event 1 must come out above event 0.
    EXPECT_LT(second->y(), first->y());
    EXPECT_FALSE(find(u"reliability.qa.empty"_s)->isVisibleTo(page));
}

TEST_F(RunPage, NothingShowsBeforeTheReplyAndEmptyListsShowTheirPlaceholders)
{
    standin().setPage(runPath + u"t1"_s, R"({"run":{"id":"t1"}})");
    standin().delay(runPath + u"t1"_s, 300, 1);
    // Built by hand because show() would wait for the reply, and the checks below need the moment
    // before it.
    window = std::make_unique<PageStack>(new QWidget, u"Plugins"_s, u"plugins"_s);
    page = new ReliabilityRunView(u"t1"_s);
    window->resize(520, 1400);
    window->show();
    window->push(page, u"Request"_s, u"reliability.run"_s);
    // The header is not built until the first reply, unlike a widget that exists but is hidden.
    EXPECT_FALSE(find(u"reliability.header"_s));
    EXPECT_TRUE(page->screen()->loading());
    ASSERT_TRUE(waitUntil([this] { return page->feed().value(); }));
    EXPECT_TRUE(find(u"reliability.qa.empty"_s)->isVisibleTo(page));
    EXPECT_TRUE(find(u"reliability.header"_s));
    auto *events = find(u"reliability.events.card"_s);
    ASSERT_NE(events, nullptr);
    // The events card is there even without events; it just has no event rows in it.
    EXPECT_FALSE(events->findChild<QWidget *>(u"reliability.event.0"_s));
    EXPECT_FALSE(find(u"reliability.status.task"_s));
    EXPECT_EQ(find<Pill>(u"reliability.status.complexity"_s)->text(), u"Complexity 0/4"_s);
}

TEST_F(RunPage, AThumbnailOpensItsSheetWithThePagesRunAndCloseClearsIt)
{
    ReliabilityRunView &view = show(u"rr-851"_s);
    QWidget *card = nullptr;
    // Finds the first card holding the wanted thumbnail, so the test doesn't depend on the row's
    // place in the demo data. card() is checked for null before its children are searched.
    for (int i = 0; i < view.feed().value()->run.qa->size() && !card; ++i)
        if (QWidget *c = view.qaList()->card(i);
            c && c->findChild<QAbstractButton *>(u"reliability.shot.settings-night-fixed.png"_s))
            card = c;
    ASSERT_NE(card, nullptr);
    auto *thumb = card->findChild<QAbstractButton *>(u"reliability.shot.settings-night-fixed.png"_s);
    EXPECT_EQ(thumb->accessibleName(), u"Screenshot"_s);
    thumb->click();
    ASSERT_TRUE(view.shown().has_value());
    // The reference joins the page's run id, the thumbnail's file name and the plugin's id.
    EXPECT_EQ(*view.shown(),
        (ReliabilityShotRef {u"rr-851"_s, u"settings-night-fixed.png"_s, u"request-reliability"_s}));
    // A QPointer turns null when its object is destroyed, so the wait after the click proves that
    // the sheet is gone and not merely hidden.
    QPointer<ShotSheet> sheet = view.sheet();
    ASSERT_TRUE(sheet);
    // The file name is wrapped in a left-to-right isolate, as the command output is.
    EXPECT_EQ(sheet->windowTitle(), u"\u2066settings-night-fixed.png\u2069"_s);
    auto *close = sheet->findChild<QPushButton *>(u"reliability.shot.close"_s);
    ASSERT_NE(close, nullptr);
    close->click();
    ASSERT_TRUE(waitUntil([&] { return sheet.isNull(); }));
    EXPECT_FALSE(view.shown().has_value());
}

TEST_F(RunPage, AnIdHoldingASlashIsOneSegmentAndDotDotRequestsNothing)
{
    // The slash becomes %2F and the question mark %3F, so neither can split the id into further
    // segments or start a query.
    EXPECT_EQ(ReliabilityRunView::pathOf(u"web/845"_s), runPath + u"web%2F845"_s);
    EXPECT_EQ(ReliabilityRunView::pathOf(u"a?b"_s), runPath + u"a%3Fb"_s);
    // As a path segment ".." would climb out of runs/, so there is no path for it and nothing to
    // request.
    EXPECT_EQ(ReliabilityRunView::pathOf(u".."_s), std::nullopt);
    ReliabilityRunView &view = show(u"web/845"_s);
    EXPECT_EQ(view.feed().value()->run.id, u"web/845"_s);

    // A page without a path never gets a value, so show() would wait in vain; the stack is put
    // together here instead.
    window = std::make_unique<PageStack>(new QWidget, u"Plugins"_s, u"plugins"_s);
    page = new ReliabilityRunView(u".."_s);
    window->show();
    window->push(page, u"Request"_s);
    quietAfter(standin(), 0); // a request sent after the push reaches the service after it
    // These are the two paths that a resolved ".." or a dropped last segment would lead to.
    EXPECT_EQ(standin().count(u"webapi/plugins/request-reliability"_s), 0);
    EXPECT_EQ(standin().count(u"webapi/plugins/request-reliability/runs"_s), 0);
    // With nothing requested, the page must not look as if it were still waiting.
    EXPECT_FALSE(page->screen()->loading());
}

// Five hundred rows with two hundred screenshots and a megabyte of output on one line: the page
// opens at once and fetches only the thumbnails near the visible part.
TEST_F(RunPage, AHugeRunOpensWithoutFetchingEveryThumbnail)
{
    QJsonArray qa;
    const QString megabyte(1024 * 1024, u'x');
    for (int i = 0; i < 500; ++i) {
        // The 500 rows share seven requirement ids, R0 to R6, so there are many rows for each.
        QJsonObject row = qaRow(u"R%1"_s.arg(i % 7), u"pass"_s);
        if (i >= 300) // the newest, shown first
            row.insert(u"screenshots"_s, QJsonArray {QJsonObject {{u"name"_s, u"s%1.png"_s.arg(i)}}});
        // The last row sent is shown at the top, so the huge output lies in the part that is laid
        // out first.
        if (i == 499) {
            row.insert(u"command"_s, u"dump"_s);
            row.insert(u"output"_s, megabyte);
        }
        qa.append(row);
    }
    const ThreadClock clock; // this thread's own time: a crowded machine adds nothing to it
    open({{u"qa"_s, qa}});
    EXPECT_LT(clock.elapsed(), 2000);
    // Adds up the requests for all 200 screenshot names, s300.png to s499.png, so the limit holds
    // for the whole page and not for one file.
    const auto shotRequests = [this] {
        int sent = 0;
        for (int i = 300; i < 500; ++i)
            sent += standin().count(runPath + u"t1/shots/s%1.png"_s.arg(i));
        return sent;
    };
    // At least one thumbnail must be asked for first; otherwise the upper limit below would also
    // pass on a page that fetches nothing.
    ASSERT_TRUE(waitUntil([&] { return shotRequests() > 0; }));
    quietAfter(standin(), 0); // every shot asked for by now has reached the service
    EXPECT_LT(shotRequests(), 40);
    auto *output = page->qaList()->card(499)->findChild<ClampedText *>(u"reliability.qa.output"_s);
    ASSERT_NE(output, nullptr);
    // The text is cut before it is shown: of 1,048,576 characters at most 8194 remain, counting
    // the isolate marks around them.
    EXPECT_LE(output->text().size(), 8194);
}

class RunShots : public RunPage, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(RunShots, RunPageAndItsSheet)
{
    // Skips before any page is built, so an ordinary run of the tests does no picture work.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"reliability"_s);
    ReliabilityRunView &view = show(u"rr-851"_s);
    // The height is set before the wait because only thumbnails near the visible part are fetched;
    // a taller window brings more of them in.
    window->resize(560, 3000);
    ASSERT_TRUE(waitUntil([&] {
        const auto loaders = view.findChildren<ShotLoader *>();
        // all_of() is true for an empty list, so the check for loaders keeps the wait from ending
        // before any exist.
        return !loaders.isEmpty()
            && std::all_of(loaders.begin(), loaders.end(), [](const ShotLoader *l) { return !l->waiting(); });
    }));
    shots.save(*window, u"run"_s);
    // Opens the sheet directly from a reference, without looking for a thumbnail to click.
    view.open({u"rr-851"_s, u"reports-tall.png"_s, u"request-reliability"_s});
    // The sheet exists before its picture has loaded, so the wait is for the image itself.
    ASSERT_TRUE(waitUntil([&] { return view.sheet() && view.sheet()->loader()->image(); }));
    shots.save(*view.sheet(), u"sheet"_s);
    view.sheet()->close();
}

INSTANTIATE_TEST_SUITE_P(Looks, RunShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace reliability_run_view_test
