#include "connect/apps/connected_section.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <optional>

#include "kit/clamped_text.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "net/act.h"
#include "net/api.h"
#include "support/run_task.h"
#include "support/shell_styled.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace connected_section_test {

namespace {

// Shared by the tests that delay, count or replace the answer to this request; all must name the
// same path the section posts to.
const QString disconnectPath = u"webapi/composio/disconnect"_s;

// nullptr: absent.
Connection make(const char *id, const char *name, const char *app, const char *toolkit,
    const char *status = "ACTIVE", const char *logo = nullptr)
{
    Connection connection;
    connection.id = QString::fromUtf8(id);
    // Null and "" stay distinct: null gives an empty optional, "" an optional holding an empty
    // string. The EmptyNameIsStillAName case depends on this, since an absent name falls back to
    // another field and an empty one does not.
    const auto optional = [](const char *text) {
        return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
    };
    connection.name = optional(name);
    connection.app = optional(app);
    connection.toolkit = optional(toolkit);
    connection.logo = optional(logo);
    connection.status = QString::fromUtf8(status);
    return connection;
}

// Every entry gets its own toolkit (app0, app1, ...), so no two share a group and no title gains
// an account number.
QList<Connection> many(int count)
{
    QList<Connection> list;
    for (int at = 0; at < count; ++at) {
        // Named locals keep the characters alive while make() reads them; it copies them into
        // QStrings before returning.
        const QByteArray id = "ca_" + QByteArray::number(at);
        const QByteArray slug = "app" + QByteArray::number(at);
        list.append(make(id.constData(), slug.constData(), slug.constData(), slug.constData()));
    }
    return list;
}

// Finds hidden widgets too, so the size is the number of rows that exist, not the number on
// screen. The fold tests therefore need folded rows to be absent, not merely hidden.
QList<QWidget *> cards(const ConnectedSection &section)
{
    return section.findChildren<QWidget *>(u"apps.connected.row"_s);
}

// Follows the order findChildren yields, and the row tests compare it as display order. A row
// without a title child would be a null dereference here.
QStringList titles(const ConnectedSection &section)
{
    QStringList out;
    for (const QWidget *card : cards(section))
        out.append(card->findChild<ClampedText *>(u"apps.connected.title"_s)->text());
    return out;
}

// Returns null when no row carries the id. Callers use the result straight away, so ask only for
// ids that were passed to setConnections and are not folded away.
QWidget *cardOf(const ConnectedSection &section, const QString &id)
{
    for (QWidget *card : cards(section)) {
        if (card->property("connectionId").toString() == id)
            return card;
    }
    return nullptr;
}

// ---- rows: numbers per group key, names, what is left out

struct RowsCase
{
    const char *name;
    QList<Connection> connections;
    QStringList titles;
};

class Rows : public testing::TestWithParam<RowsCase>
{
};

// Titles, the count label and the empty notice must agree: with no rows the count is blank and
// hidden and the notice shows, otherwise the reverse. isHidden() is used because the section is
// not shown here, and isVisible() would be false for every child.
TEST_P(Rows, NumberAccountsPerGroupAsWritten)
{
    L::setCurrent(L::Language::En);
    ConnectedSection section(nullptr);
    section.setConnections(GetParam().connections);
    EXPECT_EQ(titles(section), GetParam().titles);
    const QLabel *count = section.findChild<QLabel *>(u"apps.connected.count"_s);
    EXPECT_EQ(
        count->text(), GetParam().titles.isEmpty() ? QString() : QString::number(GetParam().titles.size()));
    EXPECT_EQ(count->isHidden(), GetParam().titles.isEmpty());
    EXPECT_EQ(
        section.findChild<QWidget *>(u"apps.connected.empty"_s)->isHidden(), !GetParam().titles.isEmpty());
}

// The group key is the toolkit, or the app when there is no toolkit, compared case-sensitively.
// Numbers appear only in groups of two or more and count in list order, even with another app in
// between: Gmail, Notion, Gmail gives accounts 1 and 2 around a bare Notion. In ToolkitBeforeApp
// the first key is the toolkit "mail" and the second the app "mail", so they share a group.
// Entries with an empty id are dropped before counting, which leaves g2 as plain "Gmail".
INSTANTIATE_TEST_SUITE_P(ConnectedSection, Rows,
    testing::Values(RowsCase {"None", {}, {}},
        RowsCase {"TwoGmailsAndANotion",
            {make("g1", "Gmail", "gmail", "gmail"), make("n1", "Notion", "notion", "notion"),
                make("g2", "Gmail", "gmail", "gmail")},
            {u"Gmail · Account 1"_s, u"Notion"_s, u"Gmail · Account 2"_s}},
        RowsCase {"KeysComparedAsWritten",
            {make("a", "Gmail", "gmail", "Gmail"), make("b", "Gmail", "gmail", "gmail")},
            {u"Gmail"_s, u"Gmail"_s}},
        RowsCase {"AppIsTheKeyWithoutToolkit",
            {make("a", "Slack", "slack", nullptr), make("b", "Slack", "slack", nullptr),
                make("c", "Slack", "SLACK", nullptr)},
            {u"Slack · Account 1"_s, u"Slack · Account 2"_s, u"Slack"_s}},
        RowsCase {"ToolkitBeforeApp",
            {make("a", "Mail", "gmail", "mail"), make("b", "Mail", "mail", nullptr)},
            {u"Mail · Account 1"_s, u"Mail · Account 2"_s}},
        RowsCase {"EmptyIdsNeitherListedNorCountedNorNumbered",
            {make("", "Gmail", "gmail", "gmail"), make("g2", "Gmail", "gmail", "gmail"),
                make("", "Zoom", "zoom", "zoom")},
            {u"Gmail"_s}},
        RowsCase {"NameFallsBackToAppToolkitId",
            {make("c1", nullptr, "airtable", "at"), make("c2", nullptr, nullptr, "figma"),
                make("c3", nullptr, nullptr, nullptr), make("c4", nullptr, nullptr, nullptr)},
            // The last two share the empty group key.
            {u"airtable"_s, u"figma"_s, u"c3 · Account 1"_s, u"c4 · Account 2"_s}},
        RowsCase {"EmptyNameIsStillAName", {make("c1", "", "app", "kit")}, {QString()}}),
    [](const auto &info) { return std::string(info.param.name); });

// The language is global state, so the test puts English back at the end. Each pass builds a new
// section after the switch and so does not rely on an existing one retranslating itself.
TEST(ConnectedSectionTexts, AccountNumberInEachLanguage)
{
    const QList<Connection> pair {
        make("g1", "Gmail", "gmail", "gmail"), make("g2", "Gmail", "gmail", "gmail")};
    struct Case
    {
        L::Language language;
        QString second;
        QString state;
    };
    for (const Case &row : {Case {L::Language::He, u"Gmail · חשבון 2"_s, u"מחובר ופעיל"_s},
             Case {L::Language::Ru, u"Gmail · Аккаунт 2"_s, u"Подключено и активно"_s},
             Case {L::Language::En, u"Gmail · Account 2"_s, u"Connected and active"_s}}) {
        L::setCurrent(row.language);
        ConnectedSection section(nullptr);
        section.setConnections(pair);
        EXPECT_EQ(titles(section).value(1), row.second);
        EXPECT_EQ(cards(section).value(0)->findChild<QLabel *>(u"apps.connected.state"_s)->text(), row.state);
    }
    L::setCurrent(L::Language::En);
}

// ---- folding past eight rows

struct FoldCase
{
    const char *name;
    int count;
    int folded; // rows shown before the button is pressed
    bool button;
};

class Fold : public testing::TestWithParam<FoldCase>
{
};

// Traced for nine: 8 rows and "Show all 9"; a click gives 9 rows and "Show fewer"; a new list of
// ten stays open with 10 rows; the next click returns to 8 and "Show all 10". Row counts are read
// right after each click, so surplus rows must leave the widget tree at once, not on a later event
// loop turn.
TEST_P(Fold, ShowsEightAndTheRestBehindTheButton)
{
    L::setCurrent(L::Language::En);
    ConnectedSection section(nullptr);
    section.setConnections(many(GetParam().count));
    EXPECT_EQ(cards(section).size(), GetParam().folded);
    auto *more = section.findChild<QAbstractButton *>(u"apps.connected.more"_s);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->isHidden(), !GetParam().button);
    // Without a button there is nothing to unfold, so the short lists end here.
    if (!GetParam().button)
        return;
    EXPECT_EQ(more->text(), u"Show all "_s + QString::number(GetParam().count));
    more->click();
    EXPECT_EQ(cards(section).size(), GetParam().count);
    EXPECT_EQ(more->text(), u"Show fewer"_s);
    // A new page keeps the choice.
    section.setConnections(many(GetParam().count + 1));
    EXPECT_EQ(cards(section).size(), GetParam().count + 1);
    more->click();
    EXPECT_EQ(cards(section).size(), ConnectedSection::folded);
    EXPECT_EQ(more->text(), u"Show all "_s + QString::number(GetParam().count + 1));
}

// Eight and nine are the two sides of the limit: eight fit without a button, nine hide one row.
// The eights are literals, so a change to ConnectedSection::folded needs this table changed as
// well.
INSTANTIATE_TEST_SUITE_P(ConnectedSection, Fold,
    testing::Values(FoldCase {"Empty", 0, 0, false}, FoldCase {"One", 1, 1, false},
        FoldCase {"Eight", 8, 8, false}, FoldCase {"Nine", 9, 8, true},
        FoldCase {"FiveHundred", 500, 8, true}),
    [](const auto &info) { return std::string(info.param.name); });

// Nine entries go in, but one has no id, leaving exactly eight to show. Counting before the filter
// would see nine and bring up the button.
TEST(ConnectedSectionFold, EmptyIdsDoNotCountTowardsTheFold)
{
    QList<Connection> list = many(8);
    list.insert(3, make("", "Ghost", "ghost", "ghost"));
    ConnectedSection section(nullptr);
    section.setConnections(list);
    EXPECT_EQ(cards(section).size(), 8);
    EXPECT_TRUE(section.findChild<QAbstractButton *>(u"apps.connected.more"_s)->isHidden());
}

// ---- the forced target of a row

struct TargetCase
{
    const char *name;
    Connection connection;
    const char *slug;
    const char *appName;
    bool live;
};

class Targets : public testing::TestWithParam<TargetCase>
{
};

// The click must emit reconnect exactly once, before click() returns. The symbol follows the
// status, while the emitted target is built the same way whether the connection is live or not.
TEST_P(Targets, BuiltFromTheConnectionAndOpenedByEitherButton)
{
    ConnectedSection section(nullptr);
    section.setConnections({GetParam().connection});
    QList<CatalogApp> opened;
    QObject::connect(
        &section, &ConnectedSection::reconnect, [&](const CatalogApp &app) { opened.append(app); });
    auto *open = cards(section).value(0)->findChild<SymbolButton *>(u"apps.connected.open"_s);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->symbol(), GetParam().live ? u"plus.circle"_s : u"arrow.clockwise.circle"_s);
    open->click();
    ASSERT_EQ(opened.size(), 1);
    const CatalogApp &app = opened.at(0);
    // The slug is the toolkit, then the app, then the id. The logo is handed over as it came, so
    // an absent one stays absent.
    CatalogApp expected;
    expected.slug = QString::fromUtf8(GetParam().slug);
    expected.name = QString::fromUtf8(GetParam().appName);
    expected.logo = GetParam().connection.logo;
    EXPECT_EQ(app, expected);
}

// Only "active", in any letter case, counts as live; expired, failed and empty statuses get the
// arrow symbol. The target's name falls back to the slug, unlike a row title, which tries the app
// first: app "app" with toolkit "kit" gives a target named "kit".
INSTANTIATE_TEST_SUITE_P(ConnectedSection, Targets,
    testing::Values(
        TargetCase {"Whole", make("c1", "Gmail", "gmail-app", "gmail", "ACTIVE", "http://l/g.png"), "gmail",
            "Gmail", true},
        TargetCase {"LiveInAnyCase", make("c1", "Gmail", "gmail", "gmail", "active"), "gmail", "Gmail", true},
        TargetCase {"AppWithoutToolkit", make("c1", "Airtable", "airtable", nullptr, "EXPIRED"), "airtable",
            "Airtable", false},
        TargetCase {
            "NameFallsBackToSlugNotApp", make("c1", nullptr, "app", "kit", "FAILED"), "kit", "kit", false},
        TargetCase {"IdWhenNothingElse", make("c9", nullptr, nullptr, nullptr, ""), "c9", "c9", false}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- disconnecting against the stand-in

class ConnectedSectionTest : public SignedInTest
{
protected:
    // The section goes first because it was given a raw pointer to the Act. Scripts are cleared so
    // that a delay or canned answer does not reach the next test.
    void TearDown() override
    {
        section.reset();
        act.reset();
        standin().clearScripts();
        SignedInTest::TearDown();
    }

    // Each test calls this once; the returned reference is valid until TearDown.
    ConnectedSection &show(const QList<Connection> &connections)
    {
        act = std::make_unique<Act>();
        section = std::make_unique<ConnectedSection>(act.get());
        section->setConnections(connections);
        section->resize(480, 600);
        section->show();
        return *section;
    }

    QStringList serverIds()
    {
        const QJsonObject page = run(API::raw(u"webapi/composio/connections"_s, "GET", 10));
        QStringList ids;
        for (const QJsonValue &value : page.value(u"connections"_s).toArray())
            ids.append(value.toObject().value(u"id"_s).toString());
        return ids;
    }

    // True only when the spinner has replaced the button. False therefore does not prove the
    // button is back, and DisconnectOutcomes checks that separately.
    static bool spinning(const QWidget *card)
    {
        return !card->findChild<QWidget *>(u"apps.connected.spinner"_s)->isHidden()
            && card->findChild<QWidget *>(u"apps.connected.disconnect"_s)->isHidden();
    }
    static QAbstractButton *minus(const QWidget *card)
    {
        return card->findChild<QAbstractButton *>(u"apps.connected.disconnect"_s);
    }

    // Declared before the section so that it is also destroyed after it.
    std::unique_ptr<Act> act;
    std::unique_ptr<ConnectedSection> section;
};

// One id stays busy across both the write and the reload that follows it. The delayed answer keeps
// the write open long enough for the second click to arrive while the first is pending.
TEST_F(ConnectedSectionTest, DisconnectSpinsUntilItsReloadEndsAndDropsASecondTap)
{
    ASSERT_TRUE(serverIds().contains(u"ca_gmail_1"_s));
    ConnectedSection &view = show({make("ca_gmail_1", "Gmail", "gmail", "gmail"),
        make("ca_gmail_2", "Gmail", "gmail", "gmail"), make("ca_slack_1", "Slack", "slack", "slack")});
    bool reloading = false;
    bool reloaded = false;
    // The pause opens a gap between the two flags in which the row must still spin. The reload
    // sets no new connections, so the card pointer stays usable afterwards.
    view.setReload([&]() -> QCoro::Task<> {
        reloading = true;
        co_await QCoro::sleepFor(std::chrono::milliseconds(150));
        reloaded = true;
    });
    QSignalSpy done(&view, &ConnectedSection::disconnected);
    standin().delay(disconnectPath, 200, 1);
    QWidget *card = cardOf(view, u"ca_gmail_1"_s);
    minus(card)->click();
    // Read with no event loop turn since the click, so the id must be marked busy inside the click
    // handler itself.
    EXPECT_TRUE(act->isBusy(u"ca_gmail_1"_s));
    EXPECT_TRUE(spinning(card));
    EXPECT_FALSE(spinning(cardOf(view, u"ca_gmail_2"_s))) << "another row spins";
    minus(card)->click(); // hidden, yet a click must not start a second write
    ASSERT_TRUE(waitUntil([&] { return reloading; }));
    EXPECT_TRUE(spinning(card)) << "the spinner ended before the reload";
    ASSERT_TRUE(waitUntil([&] { return !act->isBusy(u"ca_gmail_1"_s); }));
    EXPECT_TRUE(reloaded);
    EXPECT_FALSE(spinning(card));
    EXPECT_EQ(done.size(), 1);
    // One request in total shows that the second click was dropped, not queued.
    EXPECT_EQ(standin().count(disconnectPath), 1);
    EXPECT_TRUE(act->failure().isEmpty());
    const QStringList ids = serverIds();
    EXPECT_FALSE(ids.contains(u"ca_gmail_1"_s));
    EXPECT_TRUE(ids.contains(u"ca_gmail_2"_s));
}

// Busy state is kept per connection id, so one pending write must not block another row. The delay
// covers both requests, so they overlap. No reload is set here, and a disconnect has to finish
// without one.
TEST_F(ConnectedSectionTest, TwoRowsDisconnectAtOnce)
{
    ConnectedSection &view = show(
        {make("ca_slack_1", "Slack", "slack", "slack"), make("ca_notion_1", "Notion", "notion", "notion")});
    QSignalSpy done(&view, &ConnectedSection::disconnected);
    standin().delay(disconnectPath, 150, 2);
    minus(cardOf(view, u"ca_slack_1"_s))->click();
    minus(cardOf(view, u"ca_notion_1"_s))->click();
    EXPECT_EQ(act->busy().size(), 2);
    ASSERT_TRUE(waitUntil([&] { return act->busy().isEmpty(); }));
    EXPECT_EQ(done.size(), 2);
    const QStringList ids = serverIds();
    EXPECT_FALSE(ids.contains(u"ca_slack_1"_s));
    EXPECT_FALSE(ids.contains(u"ca_notion_1"_s));
}

struct Outcome
{
    const char *name;
    int status;
    QByteArray body;
    bool done;
    const char *failure; // the page's note; empty: none
};

class DisconnectOutcomes : public ConnectedSectionTest, public testing::WithParamInterface<Outcome>
{
};

// The status alone decides: a 200 whose body says "ok": false still emits disconnected and leaves
// no note. For a 500 the note is the body's detail, not its error code, and "HTTP 500" when the
// body gives nothing. The row stays even after success, because rows change only when a new list
// is set.
TEST_P(DisconnectOutcomes, SuccessMeansTheStatusAndAFailureIsTheNote)
{
    ConnectedSection &view = show({make("ca_zoom_1", "Zoom", "zoom", "zoom", "INACTIVE")});
    QSignalSpy done(&view, &ConnectedSection::disconnected);
    standin().answer(disconnectPath, GetParam().status, GetParam().body, "application/json", -1);
    QWidget *card = cardOf(view, u"ca_zoom_1"_s);
    minus(card)->click();
    ASSERT_TRUE(waitUntil([&] { return act->busy().isEmpty(); }));
    EXPECT_EQ(done.size(), GetParam().done ? 1 : 0);
    EXPECT_EQ(act->failure(), QString::fromUtf8(GetParam().failure));
    EXPECT_FALSE(spinning(card));
    EXPECT_FALSE(minus(card)->isHidden());
    EXPECT_EQ(cards(view).size(), 1) << "the client removed a row by itself";
}

INSTANTIATE_TEST_SUITE_P(ConnectedSection, DisconnectOutcomes,
    testing::Values(Outcome {"Plain", 200, R"({"ok":true})", true, ""},
        Outcome {"ErrorInASuccessfulBody", 200, R"({"ok":false,"error":"not removed"})", true, ""},
        Outcome {"ServerErrorWithReason", 500, R"({"error":"server_error","detail":"Try later."})", false,
            "Try later."},
        Outcome {"BareStatus", 500, "{}", false, "HTTP 500"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ConnectedSectionTest, StandinRefusalLeavesTheConnection)
{
    // The stand-in never lets go of a "brokenapp" connection.
    const QJsonObject started
        = run(API::post(u"webapi/composio/connect"_s, QJsonObject {{u"toolkit"_s, u"brokenapp"_s}}));
    // The server picks this id, so it is read from the reply and later written over the blank one
    // given to make().
    const QString id = started.value(u"connection_id"_s).toString();
    for (int poll = 0; poll < 4; ++poll)
        run(API::raw(u"webapi/composio/connection?id="_s + id, "GET", 10));
    // Without this check, a connection that was never listed could not be told from one the server
    // refused to remove.
    ASSERT_TRUE(serverIds().contains(id));
    Connection broken = make("", "Broken Demo App", "brokenapp", "brokenapp", "FAILED");
    broken.id = id;
    ConnectedSection &view = show({broken});
    QSignalSpy done(&view, &ConnectedSection::disconnected);
    minus(cardOf(view, id))->click();
    ASSERT_TRUE(waitUntil([&] { return act->busy().isEmpty(); }));
    EXPECT_EQ(done.size(), 0);
    // The wording is left open; only the presence of a note matters.
    EXPECT_FALSE(act->failure().isEmpty());
    EXPECT_TRUE(serverIds().contains(id));
}

// ---- pictures

class ConnectedShots : public StandinTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(ConnectedShots, Section)
{
    const ShellStyled styled; // stock controls as the app draws them
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "set QV_SHOTS_DIR to look at the pictures";
    const Shots shots(GetParam(), u"connected"_s, QString());
    // Declared before the page so that it outlives the section, which the page destroys.
    Act act;
    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Skins::current().shell.resolve());
    page.setPalette(palette);
    auto *column = new QVBoxLayout(&page);
    // Created without a parent; adding it to the page's layout makes the page its owner.
    auto *section = new ConnectedSection(&act);
    column->addWidget(section);
    // Takes up the spare height, so the section keeps its own size at the top.
    column->addStretch(1);
    // Nine entries, so the picture also shows the fold button, with Zoom behind it. The list mixes
    // a numbered pair, a right-to-left name and statuses other than active.
    QList<Connection> list {make("g1", "Gmail", "gmail", "gmail"), make("g2", "Gmail", "gmail", "gmail"),
        make("n1", "Notion", "notion", "notion"), make("h1", "HubSpot", "hubspot", "hubspot", "FAILED"),
        make("c1", "Google Calendar", "googlecalendar", "googlecalendar", "EXPIRED"),
        make("w1", "וואטסאפ עסקים", "wab", "wab"), make("s1", "Slack", "slack", "slack"),
        make("t1", "Trello", "trello", "trello"), make("z1", "Zoom", "zoom", "zoom", "INACTIVE")};
    section->setConnections(list);
    page.resize(480, 820);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // One row mid-disconnect, to see its spinner.
    act.run(u"n1"_s, []() -> QCoro::Task<> { co_await QCoro::sleepFor(std::chrono::milliseconds(400)); });
    // 150 ms falls well inside the 400 ms task, so the picture catches Notion's row while it is
    // busy.
    QTest::qWait(150);
    shots.save(page, u"list"_s);
    // Lets the task end before the rows are cleared and the Act goes out of scope.
    ASSERT_TRUE(waitUntil([&] { return act.busy().isEmpty(); }));
    section->setConnections({});
    QTest::qWait(50);
    shots.save(page, u"empty"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, ConnectedShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace connected_section_test
