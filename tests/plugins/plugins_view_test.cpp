#include "plugins/plugins_view.h"

#include <QAbstractButton>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/on_off_switch.h"
#include "kit/page_stack.h"
#include "kit/placeholder.h"
#include "kit/title_bar.h"
#include "net/screen.h"
#include "plugins/procedures/procedure_card.h"
#include "app/session.h"
#include "standin/plugins/plugins_payload_routes.h"
#include "support/json_text.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace plugins_view_test {

namespace {

// The list is read with a GET here, and a switch is written with a POST to this path plus "/" and
// the id. A reply or delay scripted on the bare path therefore meets loads, not writes.
const QString payloadPath = u"webapi/plugins"_s;

// The window owns the page, and tests reach the server through standin() or, from const helpers,
// hub(). Parameterised suites derive from this class and add only their row type.
class PluginsHub : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        standin::pluginsPayloadRoutes(standin(), Standin::Demo());
    }
    void TearDown() override
    {
        // The page is a child of the window and goes with it, before the base takes down what the
        // page talks to.
        window.reset();
        // Widgets dropped with deleteLater() normally wait for an event loop. Sending the deferred
        // deletes by hand makes them go now instead of outliving the fixture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Drops the device languages that HubLanguage puts in place, so that they do not carry
        // over into the next test.
        L::setDeviceLanguagesForTesting(std::nullopt);
        SignedInTest::TearDown();
    }

    // Returns without waiting for the reply, so callers follow it with settle(). Scripted replies,
    // the role and the language must be in place before the call. Calling it again replaces the
    // window, which deletes the earlier page too.
    PluginsView &show()
    {
        window = std::make_unique<QWidget>();
        page = new PluginsView(window.get());
        window->resize(520, 2400);
        page->resize(520, 2400);
        window->show();
        return *page;
    }
    // Needs a value as well as an idle feed, so a first load that fails never satisfies it and the
    // wait ends in false. Tests of a failing first load wait on loading() alone.
    bool settle()
    {
        return waitUntil([this] { return page->feed().value() && !page->feed().loading(); });
    }
    int loads() const
    {
        int n = 0;
        for (const Standin::Seen &seen : hub().seen(payloadPath))
            n += seen.method == "GET";
        return n;
    }
    // Takes the id unescaped, spaces included. Comparing the returned list with a list of one body
    // checks the number of writes and their content in one go.
    QList<QJsonObject> posted(const QString &id) const
    {
        return postedBodies(hub(), payloadPath + u'/' + id);
    }
    // The switch on screen with that name (a card being replaced may still be on its way out).
    OnOffSwitch *control(const QString &name) const
    {
        // Several switches can share a name while a card is being replaced, so a plain findChild()
        // could return the outgoing one. The result is null when no visible switch has the name,
        // which callers assert against before using it.
        for (OnOffSwitch *widget : page->findChildren<OnOffSwitch *>(name))
            if (widget->isVisibleTo(page))
                return widget;
        return nullptr;
    }
    // Scripts the reply to the list itself. A test that wants a different list later calls
    // clearScripts() before scripting again.
    void answer(const QByteArray &body) { standin().answer(payloadPath, 200, body, "application/json", -1); }
    Standin &hub() const { return const_cast<PluginsHub *>(this)->SignedInTest::standin(); }

    std::unique_ptr<QWidget> window;
    // A QPointer turns null when the window deletes the page, so it never dangles between two
    // show() calls.
    QPointer<PluginsView> page;
};

// ---- what shows for which reply

struct ShowCase
{
    const char *name;
    QByteArray reply; // empty: the stand-in's demo reply
    // The owner gets the router and benchmarks rows on top of what a member sees.
    bool owner;
    // The whole list is compared, so a missing, extra or misplaced item fails the case.
    QStringList keys;
};

class HubShows : public PluginsHub, public testing::WithParamInterface<ShowCase>
{
};

TEST_P(HubShows, TheItemsOfTheReplyInOrder)
{
    // Role and reply are settled before show(), since the first load already depends on both.
    const ShowCase &row = GetParam();
    if (row.owner)
        signInOwner();
    if (!row.reply.isEmpty())
        answer(row.reply);
    show();
    // Without a loaded value the checks below would look at a page with no content, so the test
    // stops here and prints the feed's failure.
    ASSERT_TRUE(settle()) << page->feed().failure().toStdString();
    EXPECT_EQ(page->shownKeys(), row.keys);
    // The intro and the heading stand above whatever the reply holds.
    EXPECT_TRUE(page->findChild<QWidget *>(u"plugins.intro"_s)->isVisibleTo(page));
    EXPECT_EQ(page->findChild<QLabel *>(u"plugins.system"_s)->text(), u"Active system apps"_s);
    // The placeholder is looked up only in cases that expect it; elsewhere findChild() could give
    // null, and the call on it would crash.
    if (row.keys.contains(u"empty"_s)) {
        EXPECT_EQ(page->findChild<Placeholder *>(u"plugins.empty"_s)->titleLabel()->text(),
            u"No plugins available"_s);
    }
}

// The demo keys are split in two because the owner's router and benchmarks rows stand between the
// plugins and the procedures. A member expects the two lists joined directly.
const QStringList demoPlugins {u"reliability"_s, u"motion-qa"_s, u"watcher"_s, u"ranker"_s, u"alive"_s,
    u"meter"_s, u"plugin.reliability"_s, u"plugin.health"_s, u"plugin.token-meter"_s,
    u"plugin.restart-after-fix"_s, u"plugin.alive-design"_s};
const QStringList demoRest {u"procedures"_s, u"procedure.close-finished-task"_s,
    u"procedure.tidy old branches"_s, u"procedure.summarise-long-chat"_s, u"model-systems"_s};

// Ids map to keys by exact spelling. In seat_reliability_beside_request_reliability three plugins
// come in: "request-reliability" gives "reliability", "reliability" gives the seat
// "plugin.reliability", and "Health" gives nothing because its capital does not match "health".
// Two keys remain, and the request card stands first although its plugin came second in the reply.
INSTANTIATE_TEST_SUITE_P(Replies, HubShows,
    testing::Values(ShowCase {"empty_member", "{}", false, {u"empty"_s}},
        ShowCase {"empty_owner", "{}", true, {u"empty"_s, u"router"_s, u"benchmarks"_s}},
        ShowCase {"nulls", R"({"plugins":null,"procedures":null,"model_systems":null})", false, {u"empty"_s}},
        // Motion QA is not counted: its row and the placeholder both show.
        ShowCase {"motion_qa_alone", R"({"plugins":[{"id":"motion-design-qa","enabled":true}]})", false,
            {u"motion-qa"_s, u"empty"_s}},
        ShowCase {"seats_only", R"({"plugins":[{"id":"health"},{"id":"token-meter"}]})", false,
            {u"plugin.health"_s, u"plugin.token-meter"_s}},
        ShowCase {"empty_sections_hide",
            R"({"plugins":[{"id":"rux-code-context"}],"procedures":[],"model_systems":{"families":[]}})",
            false, {u"ranker"_s}},
        // No family: not even the unplaced files show.
        ShowCase {"systems_without_families",
            R"({"plugins":[{"id":"rux-code-context"}],"model_systems":{"families":[],"unplaced":["a.py"]}})",
            false, {u"ranker"_s}},
        ShowCase {"systems_with_an_empty_family",
            R"({"plugins":[{"id":"rux-code-context"}],"model_systems":{"families":[{"id":"opus","title":"Opus","line":"Big","systems":[]}]}})",
            false, {u"ranker"_s, u"model-systems"_s}},
        ShowCase {"seat_reliability_beside_request_reliability",
            R"({"plugins":[{"id":"reliability"},{"id":"request-reliability"},{"id":"Health"}]})", false,
            {u"reliability"_s, u"plugin.reliability"_s}},
        ShowCase {"a_procedure_without_plugins", R"({"procedures":[{"id":"p1"}]})", false,
            {u"empty"_s, u"procedures"_s, u"procedure.p1"_s}},
        ShowCase {"demo_member", {}, false, demoPlugins + demoRest},
        ShowCase {
            "demo_owner", {}, true, demoPlugins + QStringList {u"router"_s, u"benchmarks"_s} + demoRest}),
    [](const auto &row) { return std::string(row.param.name); });

// The one plugin has no id, which makes the whole reply undecodable even though the status is 200.
TEST_F(PluginsHub, ALoadFailureTakesThePlaceOfTheContent)
{
    standin().answer(payloadPath, 200, R"({"plugins":[{"enabled":true}]})", "application/json", -1);
    show();
    // settle() would run out here, as no value ever arrives.
    ASSERT_TRUE(waitUntil([this] { return !page->feed().loading(); }));
    // Only the start of the message is compared; what follows depends on the decoding error.
    EXPECT_TRUE(page->screen()->failure().startsWith(u"The server answered in an unexpected shape: "_s))
        << page->screen()->failure().toStdString();
    EXPECT_TRUE(page->shownKeys().isEmpty()) << "nothing of a reply that does not decode is used";
}

// ---- the path carries the language

struct LanguageCase
{
    const char *name;
    // With nullopt the stored choice is removed, which leaves the decision to the device
    // languages.
    std::optional<QString> stored;
    // The device's languages in order of preference; they count only when nothing is stored.
    QStringList device;
    QString lang;
    QString title;
};

class HubLanguage : public PluginsHub, public testing::WithParamInterface<LanguageCase>
{
};

TEST_P(HubLanguage, ThePathAndTheTitleFollowTheStoredLanguage)
{
    const LanguageCase &row = GetParam();
    // Both sources of the language are set before show(), because the first request already
    // carries it.
    L::setDeviceLanguagesForTesting(row.device);
    if (row.stored)
        L::set(*row.stored);
    else
        Defaults::remove(u"qv.lang"_s);
    show();
    ASSERT_TRUE(settle());
    const Standin::Seen seen = standin().last(payloadPath);
    // The parsed item shows that the value is right; the raw query on the next line would also
    // reveal a second parameter.
    EXPECT_EQ(seen.queryItem(u"lang"_s), row.lang);
    EXPECT_EQ(seen.query, u"lang="_s + row.lang) << "the language is the only parameter";
    EXPECT_EQ(page->screen()->bar()->titleLabel()->text(), row.title);
}

// A stored choice beats the device: "en" on a he-IL device asks for lang=en. With nothing stored,
// iw-IL, the older code for Hebrew, is sent as "he", and pt-BR ends at "en".
INSTANTIATE_TEST_SUITE_P(Languages, HubLanguage,
    testing::Values(LanguageCase {"stored_russian", u"ru"_s, {u"en-GB"_s}, u"ru"_s, u"Плагины"_s},
        LanguageCase {"stored_english_on_a_hebrew_device", u"en"_s, {u"he-IL"_s}, u"en"_s, u"Plugins"_s},
        LanguageCase {"nothing_stored_iw_device", std::nullopt, {u"iw-IL"_s, u"en"_s}, u"he"_s, u"תוספים"_s},
        LanguageCase {"nothing_stored_portuguese_device", std::nullopt, {u"pt-BR"_s}, u"en"_s, u"Plugins"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the six switches

struct SwitchCase
{
    const char *name;
    QString id; // the plugin or procedure, and the last segment of the switch path
    // The name under which act() holds the switch busy. It can differ from both the id and the
    // card's key.
    QString key;
    QString control;
    // The card's key in shownKeys(), used to tell the one card that may be redrawn from the rest.
    QString item;
    // Calls the page's own method with the wanted state, bypassing the widget, so a turn can be
    // asked for even while the switch is busy.
    std::function<void(PluginsView &, bool)> turn;
};

class HubSwitch : public PluginsHub, public testing::WithParamInterface<SwitchCase>
{
};

TEST_P(HubSwitch, OneWriteThenTheReloadWithTheKeyBusyThroughout)
{
    const SwitchCase &row = GetParam();
    show();
    ASSERT_TRUE(settle());
    const bool was = standin::pluginEnabled(standin(), row.id);
    OnOffSwitch *before = control(row.control);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->isOn(), was);
    const int gets = loads();
    standin().delay(payloadPath, 300, 1); // holds the reload, so the busy key can be seen
    // No events are processed between the click and the direct call, so the second turn surely
    // meets the first one still running.
    before->click();
    row.turn(*page, !was); // a second quick turn while the first runs: dropped
    EXPECT_TRUE(page->act().isBusy(row.key));
    ASSERT_TRUE(waitUntil([&] { return loads() == gets + 1; })) << "the write is followed by a reload";
    EXPECT_TRUE(page->act().isBusy(row.key)) << "the key stays busy until the reload ends";
    // The switch is looked up anew at each stage, since its card may have been redrawn and the
    // earlier pointer may no longer be valid.
    OnOffSwitch *during = control(row.control);
    ASSERT_NE(during, nullptr);
    EXPECT_TRUE(during->isBusy());
    EXPECT_EQ(during->isOn(), was) << "the switch waits for the service's answer";
    ASSERT_TRUE(waitUntil([&] { return !page->act().isBusy(row.key); }));

    // The body names the wanted state instead of asking for a flip: a switch that was on sends
    // {"enabled": false}.
    QJsonObject wanted;
    wanted.insert(u"enabled"_s, !was);
    EXPECT_EQ(posted(row.id), QList<QJsonObject> {wanted}) << "two quick turns send one request";
    EXPECT_EQ(loads(), gets + 1);
    EXPECT_EQ(standin::pluginEnabled(standin(), row.id), !was);
    OnOffSwitch *after = control(row.control);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->isOn(), !was) << "the reloaded record draws the new state";
    EXPECT_FALSE(after->isBusy());
    EXPECT_TRUE(page->screen()->note().isEmpty());
}

TEST_P(HubSwitch, AReloadThatChangesOneCardLeavesTheOthers)
{
    const SwitchCase &row = GetParam();
    show();
    ASSERT_TRUE(settle());
    const bool was = standin::pluginEnabled(standin(), row.id);
    const QStringList keys = page->shownKeys();
    // QPointers rather than plain pointers: a new card could be allocated at the address of a
    // deleted one and compare equal to it. A QPointer to a deleted card reads as null, so a
    // rebuild always shows as a difference.
    QHash<QString, QPointer<QWidget>> widgets;
    for (const QString &key : keys)
        widgets.insert(key, page->shown(key));
    row.turn(*page, !was);
    ASSERT_TRUE(waitUntil([&] { return !page->act().isBusy(row.key); }));
    // The order must hold before the loop, which looks the cards up again by their old keys.
    ASSERT_EQ(page->shownKeys(), keys);
    for (auto it = widgets.cbegin(); it != widgets.cend(); ++it) {
        if (it.key() == row.item) {
            EXPECT_NE(page->shown(it.key()), it.value().data()) << "the changed card is drawn anew";
        } else {
            EXPECT_EQ(page->shown(it.key()), it.value().data()) << it.key().toStdString() << " was rebuilt";
        }
    }
}

// A keyboard user who turns a switch keeps the focus on it when its card is drawn anew.
TEST_P(HubSwitch, TheFocusStaysOnTheTurnedSwitch)
{
    const SwitchCase &row = GetParam();
    show();
    ASSERT_TRUE(settle());
    QWidget *window = page->window();
    // A widget has the keyboard focus only while its window is active, so the test waits for
    // activation before it relies on hasFocus().
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    OnOffSwitch *before = control(row.control);
    ASSERT_NE(before, nullptr);
    before->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(before->hasFocus());
    QTest::keyClick(before, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !page->act().isBusy(row.key); }));
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // The old and the new switch share an object name, so the name alone would not tell them
    // apart; the comparison with control() does.
    EXPECT_EQ(focus->objectName(), row.control);
    EXPECT_EQ(focus, control(row.control)) << "the new card's switch, not the old one's";
}

// Each row ties one flip method to the names around it. For the watcher, flipWatcher() writes to
// webapi/plugins/system-health-watcher, holds the key "watcher" and redraws the item "watcher".
// Seats and procedures share one method per kind, which takes the id, and their keys carry the
// prefix "seat." or "procedure.".
INSTANTIATE_TEST_SUITE_P(Switches, HubSwitch,
    testing::Values(SwitchCase {"reliability", u"request-reliability"_s, u"toggle"_s,
                        u"plugin.request-reliability.switch"_s, u"reliability"_s,
                        [](PluginsView &page, bool on) { page.flip(on); }},
        SwitchCase {"watcher", u"system-health-watcher"_s, u"watcher"_s,
            u"plugin.system-health-watcher.switch"_s, u"watcher"_s,
            [](PluginsView &page, bool on) { page.flipWatcher(on); }},
        SwitchCase {"ranker", u"rux-code-context"_s, u"ranker"_s, u"plugin.rux-code-context.switch"_s,
            u"ranker"_s, [](PluginsView &page, bool on) { page.flipRanker(on); }},
        SwitchCase {"alive", u"alive-design-prompt"_s, u"alive"_s, u"plugin.alive-design-prompt.switch"_s,
            u"alive"_s, [](PluginsView &page, bool on) { page.flipAlive(on); }},
        SwitchCase {"seat", u"restart-after-fix"_s, u"seat.restart-after-fix"_s,
            u"plugin.restart-after-fix.switch"_s, u"plugin.restart-after-fix"_s,
            [](PluginsView &page, bool on) { page.flipSeat(u"restart-after-fix"_s, on); }},
        SwitchCase {"procedure", u"summarise-long-chat"_s, u"procedure.summarise-long-chat"_s,
            u"procedure.summarise-long-chat.switch"_s, u"procedure.summarise-long-chat"_s,
            [](PluginsView &page, bool on) { page.flipProcedure(u"summarise-long-chat"_s, on); }},
        // Its reply says no `enabled` until it is first switched; the id holds spaces.
        SwitchCase {"procedure_without_enabled", u"tidy old branches"_s, u"procedure.tidy old branches"_s,
            u"procedure.tidy old branches.switch"_s, u"procedure.tidy old branches"_s,
            [](PluginsView &page, bool on) { page.flipProcedure(u"tidy old branches"_s, on); }}),
    [](const auto &row) { return std::string(row.param.name); });

// A reply of `count` full procedures, the first switched on as `firstOn` says.
QByteArray procedureReply(int count, bool firstOn)
{
    QJsonArray procedures;
    for (int i = 0; i < count; ++i) {
        QJsonArray rows;
        // Six recent runs make each card tall, so a long list reaches well beyond the screen.
        for (int r = 0; r < 6; ++r)
            rows.append(QJsonObject {{u"at"_s, 1.7e9 + r}, {u"task_id"_s, 800 + r},
                {u"title"_s, u"Fix lane %1"_s.arg(r)}, {u"act"_s, u"restarted"_s}, {u"ok"_s, true}});
        // Only p0 depends on firstOn. Two replies of the same count that differ in firstOn are
        // thus equal from p1 on, and a reload between them has one card to redraw.
        procedures.append(QJsonObject {{u"id"_s, u"p%1"_s.arg(i)}, {u"title"_s, u"Procedure %1"_s.arg(i)},
            {u"what"_s, u"When a task of kind %1 ends and its check passes, the system closes it."_s.arg(i)},
            {u"enabled"_s, i == 0 ? firstOn : true}, {u"recent"_s, rows}});
    }
    return QJsonDocument(QJsonObject {{u"procedures"_s, procedures}}).toJson(QJsonDocument::Compact);
}

// A long list of procedures lives in a lazy column: only the cards near the screen exist, and a
// reload after a switch draws anew only the turned card.
TEST_F(PluginsHub, ALongProcedureListDrawsAnewOnlyTheTurnedCard)
{
    answer(procedureReply(40, false));
    show();
    ASSERT_TRUE(settle());
    // The lazy column may build its cards after the feed has settled, so the test waits for the
    // second card, whose pointer it needs below.
    ASSERT_TRUE(waitUntil([&] { return page->shown(u"procedure.p1"_s) != nullptr; }));
    // The keys cover the whole list, built or not: "empty" because the reply has no plugins, the
    // heading, then p0 to p39, 42 in all.
    QStringList wanted {u"empty"_s, u"procedures"_s};
    for (int i = 0; i < 40; ++i)
        wanted.append(u"procedure.p%1"_s.arg(i));
    EXPECT_EQ(page->shownKeys(), wanted);
    EXPECT_LT(page->findChildren<ProcedureCard *>().size(), 40);
    // A key without a built card gives null, which is how the last procedure shows that it is
    // still waiting off screen.
    EXPECT_EQ(page->shown(u"procedure.p39"_s), nullptr);
    const QPointer<QWidget> first = page->shown(u"procedure.p0"_s);
    const QPointer<QWidget> second = page->shown(u"procedure.p1"_s);
    ASSERT_TRUE(first && second);
    // The first list is scripted to keep answering, so it is cleared before the second one, with
    // p0 on, takes its place for the reload.
    standin().clearScripts();
    answer(procedureReply(40, true));
    // The write needs a success of its own: a refused write causes no reload, and the second list
    // would never be fetched.
    standin().answer(payloadPath + u"/p0"_s, 200, R"({"ok":true})", "application/json", -1);
    page->flipProcedure(u"p0"_s, true);
    ASSERT_TRUE(waitUntil([&] { return !page->act().isBusy(u"procedure.p0"_s); }));
    EXPECT_NE(page->shown(u"procedure.p0"_s), first.data()) << "the changed card is drawn anew";
    EXPECT_EQ(page->shown(u"procedure.p1"_s), second.data()) << "an unchanged card stays";
    OnOffSwitch *turned = control(u"procedure.p0.switch"_s);
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->isOn());
    EXPECT_FALSE(turned->isBusy());
}

TEST_F(PluginsHub, ARefusedProcedureSwitchStaysAsItWasWithTheHubsNote)
{
    show();
    ASSERT_TRUE(settle());
    standin::setProceduresRefused(standin(), true);
    const int gets = loads();
    OnOffSwitch *before = control(u"procedure.close-finished-task.switch"_s);
    ASSERT_NE(before, nullptr);
    ASSERT_TRUE(before->isOn());
    before->click();
    ASSERT_TRUE(waitUntil([&] { return !page->act().isBusy(u"procedure.close-finished-task"_s); }));
    EXPECT_EQ(loads(), gets) << "nothing is reloaded after a refusal";
    EXPECT_TRUE(standin::pluginEnabled(standin(), u"close-finished-task"_s));
    OnOffSwitch *after = control(u"procedure.close-finished-task.switch"_s);
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->isOn());
    EXPECT_FALSE(after->isBusy());
    EXPECT_EQ(page->screen()->note(), u"The procedures are being retrained; try again shortly."_s);
}

TEST_F(PluginsHub, DifferentSwitchesRunSideBySideEachWithItsReload)
{
    show();
    ASSERT_TRUE(settle());
    const int gets = loads();
    // Delays both reloads, one for each switch, so that the two keys can be seen busy at the same
    // time.
    standin().delay(payloadPath, 300, 2);
    // Busy is kept per key: the second turn is not dropped here, unlike a second turn of the same
    // switch.
    page->flipWatcher(false);
    page->flipRanker(false);
    EXPECT_TRUE(page->act().isBusy(u"watcher"_s));
    EXPECT_TRUE(page->act().isBusy(u"ranker"_s));
    // The two writes are not merged into one reload; each is followed by its own GET.
    ASSERT_TRUE(waitUntil([&] { return loads() == gets + 2; }));
    EXPECT_TRUE(page->act().isBusy(u"watcher"_s) && page->act().isBusy(u"ranker"_s))
        << "both writes wait for their own reloads";
    ASSERT_TRUE(waitUntil([&] { return page->act().busy().isEmpty(); }));
    EXPECT_FALSE(standin::pluginEnabled(standin(), u"system-health-watcher"_s));
    EXPECT_FALSE(standin::pluginEnabled(standin(), u"rux-code-context"_s));
    EXPECT_FALSE(control(u"plugin.system-health-watcher.switch"_s)->isOn());
    EXPECT_FALSE(control(u"plugin.rux-code-context.switch"_s)->isOn());
}

// ---- failures

struct FailureCase
{
    const char *name;
    int status;
    QByteArray body;
    // The text expected both in the page's note and in the action's failure.
    QString note;
};

class HubSwitchFailure : public PluginsHub, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(HubSwitchFailure, TheNoteSaysWhatTheServiceSaidAndNothingIsReloaded)
{
    const FailureCase &row = GetParam();
    show();
    ASSERT_TRUE(settle());
    const int gets = loads();
    standin().answer(payloadPath + u"/system-health-watcher"_s, row.status, row.body, "application/json", 1);
    control(u"plugin.system-health-watcher.switch"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !page->act().isBusy(u"watcher"_s); }));
    EXPECT_EQ(page->screen()->note(), row.note);
    EXPECT_EQ(page->act().failure(), row.note);
    EXPECT_EQ(loads(), gets) << "a failed write does not reload";
    EXPECT_TRUE(standin::pluginEnabled(standin(), u"system-health-watcher"_s));
    EXPECT_TRUE(control(u"plugin.system-health-watcher.switch"_s)->isOn()) << "the switch keeps its place";
    EXPECT_FALSE(control(u"plugin.system-health-watcher.switch"_s)->isBusy());

    // The note outlives a reload and goes with the next turn.
    run(page->screen()->refresh());
    EXPECT_EQ(page->screen()->note(), row.note);
    // The note is checked straight after the call, with no wait: it is cleared when a turn starts,
    // not when it succeeds.
    page->flipRanker(false);
    EXPECT_TRUE(page->screen()->note().isEmpty());
    // Lets the ranker's write and reload finish, to show that a successful turn leaves no note of
    // its own.
    ASSERT_TRUE(waitUntil([&] { return !page->act().isBusy(u"ranker"_s); }));
    EXPECT_TRUE(page->screen()->note().isEmpty());
}

// The note takes the first text it can find: "detail" beats "error", so the first case says
// "Watcher is resting" and not "bad". A body that is empty or not JSON falls back to the status,
// giving "HTTP 400".
INSTANTIATE_TEST_SUITE_P(Answers, HubSwitchFailure,
    testing::Values(FailureCase {"detail", 400, R"({"error":"bad","detail":"Watcher is resting"})",
                        u"Watcher is resting"_s},
        FailureCase {"error_only", 409, R"({"error":"locked"})", u"locked"_s},
        FailureCase {"no_body", 400, "", u"HTTP 400"_s},
        FailureCase {"not_json", 400, "<html>oops</html>", u"HTTP 400"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(PluginsHub, AFailedReloadIsTheLoadersFailureNotTheSwitchs)
{
    show();
    ASSERT_TRUE(settle());
    // The first load is over and the write uses a longer path, so this failure can only meet the
    // reload.
    standin().answer(payloadPath, 500, R"({"detail":"Plugins are resting"})", "application/json", 1);
    page->flipRanker(false);
    ASSERT_TRUE(waitUntil([&] { return !page->act().isBusy(u"ranker"_s); }));
    // The action ended well, so it reports nothing; the feed alone carries the message. The key is
    // freed even though the reload failed.
    EXPECT_TRUE(page->act().failure().isEmpty());
    EXPECT_TRUE(page->screen()->note().isEmpty());
    EXPECT_EQ(page->feed().failure(), u"Plugins are resting"_s);
    EXPECT_FALSE(standin::pluginEnabled(standin(), u"rux-code-context"_s)) << "the write itself went through";
}

// ---- ids in the switch path

struct SegmentCase
{
    const char *name;
    QString id;
};

class HubSwitchPath : public PluginsHub, public testing::WithParamInterface<SegmentCase>
{
};

TEST_P(HubSwitchPath, AnIdIsOneSegment)
{
    show();
    ASSERT_TRUE(settle());
    QStringList paths;
    // Connected after settle(), so the first load is not recorded. The page is the context object,
    // which ends the connection when the page goes.
    QObject::connect(
        &standin(), &Standin::requestSeen, page, [&paths](const QString &path) { paths.append(path); });
    page->flipProcedure(GetParam().id, true);
    const QString key = u"procedure."_s + GetParam().id;
    ASSERT_TRUE(waitUntil([&] { return !page->act().isBusy(key); }));
    // The reload's GET on the bare path is left out, as it lacks the slash; only requests below
    // the list path count as writes.
    QStringList writes;
    for (const QString &path : std::as_const(paths))
        if (path.startsWith(payloadPath + u'/'))
            writes.append(path);
    ASSERT_EQ(writes.size(), 1) << writes.join(u", "_s).toStdString();
    // Skips the 14 characters of the path and the slash. For "a/../b" the rest is a%2F..%2Fb: no
    // slash remains, and decoding gives the id back.
    const QString segment = writes.first().mid(payloadPath.size() + 1);
    EXPECT_FALSE(segment.contains(u'/'));
    EXPECT_EQ(QUrl::fromPercentEncoding(segment.toUtf8()), GetParam().id);
    // Looked up escaped: the stand-in cuts a path it is given at its first "?".
    const Standin::Seen seen
        = standin().last(payloadPath + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(GetParam().id)));
    EXPECT_EQ(seen.method, "POST");
    EXPECT_TRUE(seen.query.isEmpty()) << "a \"?\" in the id starts no query";
}

// Unescaped, each id would change the request: a slash splits the segment and ".." climbs out of
// it, "?" starts a query, and "#" starts a fragment, which is not sent to a server.
INSTANTIATE_TEST_SUITE_P(Ids, HubSwitchPath,
    testing::Values(SegmentCase {"space", u"close task"_s}, SegmentCase {"slash", u"a/../b"_s},
        SegmentCase {"question", u"a?enabled=1"_s}, SegmentCase {"hash", u"a#b"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Percent-encoding leaves dots as they are, so ".." cannot be turned into a plain segment the way
// a slash can. The page has to refuse it before anything is sent.
TEST_F(PluginsHub, ADotIdIsNeverSent)
{
    show();
    ASSERT_TRUE(settle());
    QStringList paths;
    QObject::connect(
        &standin(), &Standin::requestSeen, page, [&paths](const QString &path) { paths.append(path); });
    page->flipProcedure(u".."_s, true);
    // The key is "procedure." followed by the id "..", hence three dots.
    ASSERT_TRUE(waitUntil([&] { return !page->act().isBusy(u"procedure..."_s); }));
    EXPECT_TRUE(paths.isEmpty()) << paths.join(u", "_s).toStdString();
    EXPECT_FALSE(page->screen()->note().isEmpty()) << "the refusal is said, not swallowed";
}

// ---- rows that open pages of their own

struct RowCase
{
    const char *name;
    QString button;
    // The opened page's object name without its "page." prefix.
    QString page;
};

class HubRowOpens : public PluginsHub, public testing::WithParamInterface<RowCase>
{
};

TEST_P(HubRowOpens, ItsPageOverTheHub)
{
    // Router and benchmarks have rows only for the owner, so every case signs in as one.
    signInOwner();
    auto *stack = new PageStack(new PluginsView, PluginsView::title(), u"plugins"_s);
    // The stack becomes the fixture's window and owns the view as its root. Pointing page at that
    // root lets settle() work without show().
    window.reset(stack);
    page = qobject_cast<PluginsView *>(stack->root());
    stack->resize(520, 2400);
    stack->show();
    ASSERT_TRUE(settle());
    auto *button = page->findChild<QAbstractButton *>(GetParam().button);
    ASSERT_NE(button, nullptr);
    button->click();
    // The root is not counted, so a depth of 1 means that exactly one page was opened over it.
    ASSERT_EQ(stack->depth(), 1);
    EXPECT_EQ(stack->current()->objectName(), u"page."_s + GetParam().page);
}

INSTANTIATE_TEST_SUITE_P(Rows, HubRowOpens,
    testing::Values(RowCase {"motion_qa", u"plugin.motion-design-qa"_s, u"motionqa"_s},
        RowCase {"meter", u"plugin.task-token-meter"_s, u"task-token-meter"_s},
        RowCase {"router", u"plugins.open.rux-router"_s, u"rux-router"_s},
        RowCase {"benchmarks", u"plugins.open.benchmarks"_s, u"benchmarks"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- screenshots

class HubShots : public PluginsHub, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(HubShots, OwnerAndMember)
{
    // Pictures are made on request only; without the variable each look is reported as skipped,
    // not as passed.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    {
        const Shots shots(GetParam(), u"plugins"_s);
        show();
        // Taller than the size show() gives, so that more of the page fits into one picture.
        window->resize(560, 3200);
        page->resize(560, 3200);
        ASSERT_TRUE(settle());
        shots.save(*page, u"member"_s);
        // The member's page goes while its look still holds; the look itself ends with this block,
        // before the owner signs in.
        window.reset();
    }
    signInOwner(); // signing in takes the account's language: first, so the look's language holds
    const Shots shots(GetParam(), u"plugins"_s);
    show();
    window->resize(560, 3400);
    page->resize(560, 3400);
    ASSERT_TRUE(settle());
    // The refused switch puts a note on the page, so the owner's picture shows that state as well.
    standin().answer(payloadPath + u"/rux-code-context"_s, 400, R"({"detail":"The ranker is being updated"})",
        "application/json", 1);
    page->flipRanker(false);
    ASSERT_TRUE(waitUntil([&] { return !page->act().isBusy(u"ranker"_s); }));
    shots.save(*page, u"owner"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, HubShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace plugins_view_test
