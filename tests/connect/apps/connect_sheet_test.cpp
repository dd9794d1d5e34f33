/*
 * Drives a ConnectAttempt, and the ConnectSheet shown over it, through loading an app's
 * requirements, sending the connect request and polling the new connection, against scripted HTTP
 * replies. A test queues replies on standin() for three paths, builds the attempt with make(),
 * lets it act, then compares its note, role, fields and request counts with what is expected,
 * often a table row. ConnectTest owns the attempt and the sheet and counts runs of a slow done
 * callback, so tests can tell whether it was awaited. Replies are queued before the step that
 * requests them, and waiting goes through run() or waitUntil() because the work is asynchronous.
 */
#include "connect/apps/connect_sheet.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "connect/apps/connect_attempt.h"
#include "core/clock.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/tone_button.h"
#include "support/clock_watch.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/address_catcher.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace connect_sheet_test {

namespace {

// Paths without a query: replies and counts go by path, and the query string is checked separately
// through last().
const QString requirementsPath = u"webapi/composio/requirements"_s;
const QString connectPath = u"webapi/composio/connect"_s;
const QString connectionPath = u"webapi/composio/connection"_s;
// Compared with startsWith, since detail may follow the colon; the trailing space is part of the
// match.
const QString shapeText = u"The server answered in an unexpected shape: "_s;

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Bytes that are not a JSON object give an empty object, not an error. Comparing two parsed bodies
// ignores key order and spacing, but an expected body has to be valid JSON for the comparison to
// mean anything.
QJsonObject parsed(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

// `connected` has three states. Left out it is nullopt, and the body cases show that neither
// nullopt nor false makes a request carry `force`.
CatalogApp appOf(const QString &slug, std::optional<bool> connected = std::nullopt)
{
    CatalogApp app;
    app.slug = slug;
    // The name is the slug with its first letter raised, "acme" to "Acme". An empty slug has no
    // character 0, hence the guard.
    app.name = slug.isEmpty() ? QString() : slug.at(0).toUpper() + slug.mid(1);
    app.connected = connected;
    return app;
}

// A key app: one required secret, one optional plain field, a guide.
QJsonObject keyApp()
{
    // There is no `en` entry in display_name_i18n, so the English placeholder comes from
    // display_name ("API key") while Hebrew takes its own entry. The sheet tests check both.
    const QJsonObject key {{u"name"_s, u"api_key"_s}, {u"display_name"_s, u"API key"_s},
        {u"required"_s, true}, {u"is_secret"_s, true},
        {u"description_i18n"_s,
            QJsonObject {{u"en"_s, u"Settings › API › New key"_s}, {u"he"_s, u"הגדרות › API › מפתח חדש"_s}}},
        {u"display_name_i18n"_s, QJsonObject {{u"he"_s, u"מפתח API"_s}, {u"ru"_s, u"Ключ API"_s}}}};
    // Neither `required` nor `is_secret` is given, and the tests rely on that reading as false:
    // this input echoes normally, and leaving it blank does not hold back the button.
    const QJsonObject region {{u"name"_s, u"region"_s}, {u"display_name"_s, u"Region"_s},
        {u"description"_s, u"For example eu-west-1"_s},
        {u"display_name_i18n"_s, QJsonObject {{u"he"_s, u"אזור"_s}}}};
    return {{u"name"_s, u"Acme"_s}, {u"auth_scheme"_s, u"API_KEY"_s},
        {u"auth_guide_url"_s, u"https://docs.acme.test/keys"_s}, {u"fields"_s, QJsonArray {key, region}}};
}

class ConnectTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // The clock is shared by the whole process, so TearDown has to put the scale back to 1.0
        // or later tests would inherit it.
        Clock::shared().setScale(0.01);
    }
    void TearDown() override
    {
        // The sheet was built on a reference to the attempt, so it has to go first. Both go before
        // the base fixture is torn down.
        sheet.reset();
        attempt.reset();
        Clock::shared().setScale(1.0);
        SignedInTest::TearDown();
    }

    // An attempt whose `done` takes a while, so a test can see that it was awaited.
    ConnectAttempt &make(const CatalogApp &app, bool force = false)
    {
        // The lambda is not a coroutine itself; it only passes on the task of slowDone(), whose
        // frame holds the fixture pointer. Nothing therefore depends on the lambda's capture
        // outliving the call.
        attempt = std::make_unique<ConnectAttempt>(
            ConnectTarget {app, force}, [this]() -> QCoro::Task<> { return slowDone(); });
        // Records, at the moment `finished` is emitted, whether each started done had also
        // returned. If the signal came during the sleep in slowDone(), the counts would be 1
        // started and 0 returned, and the flag would stay false. The `> 0` keeps 0 == 0 from
        // passing when done was never called.
        QObject::connect(attempt.get(), &ConnectAttempt::finished, attempt.get(),
            [this] { finishedAfterDone = doneReturned == doneCalls && doneCalls > 0; });
        return *attempt;
    }
    // The two counters sit on either side of the sleep, so for its length doneCalls is one ahead
    // of doneReturned. That gap is what shows a caller that did not wait.
    QCoro::Task<> slowDone()
    {
        ++doneCalls;
        co_await Clock::shared().sleep(0.5);
        ++doneReturned;
    }
    // Queues one requirements reply, then loads to the end, so the caller gets an attempt with the
    // two-field form in place. Tests of the sheet use make() alone, because a shown sheet starts
    // the load itself.
    ConnectAttempt &loadedKeyApp(const CatalogApp &app = appOf(u"acme"_s), bool force = false)
    {
        standin().answer(requirementsPath, 200, json(keyApp()), "application/json", 1);
        ConnectAttempt &made = make(app, force);
        run(made.load());
        return made;
    }
    // Presses Connect and waits until the attempt rests.
    void press()
    {
        // Taken before connect() so that a second or third press in one test waits for its own
        // request. With a plain "at least one" check, the request of an earlier press would
        // already satisfy it.
        const int before = standin().count(connectPath);
        attempt->connect();
        // Both halves are needed: the count proves that a new request went out, and busy()
        // clearing proves that its reply was dealt with. It does not prove that done has returned;
        // tests that care wait for `finished` as well.
        EXPECT_TRUE(waitUntil([&] { return standin().count(connectPath) > before && !attempt->busy(); }));
    }

    // Declared before the sheet, so that plain member destruction, which runs in reverse order,
    // also removes the sheet before the attempt it refers to.
    std::unique_ptr<ConnectAttempt> attempt;
    std::unique_ptr<ConnectSheet> sheet;
    // A new fixture object is built for each test, so these counts start from zero without a
    // reset.
    int doneCalls = 0;
    int doneReturned = 0;
    bool finishedAfterDone = false;
};

// Loading: which of the four cases applies, and what it leaves.
struct LoadCase
{
    const char *name;
    QString slug;
    // Together with `force` this picks the first case: connected and not forced means there is
    // nothing to do, while forcing skips that case and goes on to the others.
    std::optional<bool> connected;
    bool force;
    QJsonObject requirements;
    QString headline;
    // The number of fields the attempt exposes, not the number in the reply. Every row's reply
    // carries one field, yet the first three cases expect 0.
    int fields;
    // Not the same as being connected: an app that is already connected stays unsettled, because
    // another account can still be added, while one that needs no connection is settled and has no
    // button.
    bool settled;
    QString button; // empty: no button
};

// Adds one required field to a reply, replacing `fields` if it was there. With it in each row, a
// count of 0 shows that the chosen case hid the form, not that there was nothing to show.
QJsonObject withFields(QJsonObject object)
{
    object.insert(u"fields"_s, QJsonArray {QJsonObject {{u"name"_s, u"token"_s}, {u"required"_s, true}}});
    return object;
}

class ConnectLoad : public ConnectTest, public testing::WithParamInterface<LoadCase>
{
};

// Runs one load per row. The query item is compared after decoding; the exact encoding is the
// subject of SlugGoesAsOneEncodedQueryValue.
TEST_P(ConnectLoad, ChoosesTheCaseAndAsksForTheSlugAsOneValue)
{
    const LoadCase &row = GetParam();
    standin().answer(requirementsPath, 200, json(row.requirements), "application/json", 1);
    CatalogApp app = appOf(row.slug, row.connected);
    ConnectAttempt &made = make(app, row.force);
    run(made.load());

    EXPECT_EQ(standin().last(requirementsPath).queryItem(u"toolkit"_s), row.slug);
    EXPECT_EQ(made.headline(), row.headline);
    EXPECT_EQ(made.fields().size(), row.fields);
    EXPECT_EQ(made.settled(), row.settled);
    EXPECT_EQ(made.offersButton(), !row.button.isEmpty());
    // buttonText() is compared only when a button is offered; in the other rows the empty string
    // just says that there is none.
    if (made.offersButton()) {
        EXPECT_EQ(made.buttonText(), row.button);
    }
    EXPECT_TRUE(made.note().isEmpty());
}

const QString nothingToDo = u"Already connected and working. Nothing to do here."_s;
const QString noConnection = u"This app needs no connection. Its tools are already available."_s;
const QString providerWindow
    = u"The connection opens in a secure provider window. Passwords are never stored."_s;
const QString developerApp
    = u"This app needs your own developer app. Paste its Client ID and Secret, then authorize in the window that opens."_s;
const QString personalKeyStored
    = u"This app connects with a personal key. The key is stored encrypted on the server."_s;

// Several rows satisfy two cases at once to pin the order. The connected row also has no_auth, and
// still gets "Already connected"; the no_auth row also has managed, and still gets the
// no-connection text. In the last case the headline is the localised description, then the plain
// one, then a text chosen by scheme: "s2s_OAuth2" gives the developer app text whatever its letter
// case, but "API_KEY_OAUTH" does not, so merely containing "OAUTH" is not enough.
INSTANTIATE_TEST_SUITE_P(Cases, ConnectLoad,
    testing::Values(LoadCase {"a_connected_unforced", u"gmail"_s, true, false,
                        withFields({{u"no_auth"_s, true}}), nothingToDo, 0, false, u"Add another account"_s},
        LoadCase {"a_skipped_when_forced", u"gmail"_s, true, true, withFields({}), personalKeyStored, 1,
            false, u"Connect"_s},
        LoadCase {"b_no_auth", u"weather"_s, false, false,
            withFields({{u"no_auth"_s, true}, {u"managed"_s, true}}), noConnection, 0, true, QString()},
        LoadCase {"c_managed", u"slack"_s, std::nullopt, false, withFields({{u"managed"_s, true}}),
            providerWindow, 0, false, u"Connect"_s},
        LoadCase {"d_scheme_ignores_case", u"zoom"_s, std::nullopt, false,
            withFields({{u"auth_scheme"_s, u"s2s_OAuth2"_s}}), developerApp, 1, false, u"Connect"_s},
        LoadCase {"d_other_scheme", u"acme"_s, std::nullopt, false,
            withFields({{u"auth_scheme"_s, u"API_KEY_OAUTH"_s}}), personalKeyStored, 1, false, u"Connect"_s},
        LoadCase {"d_localised_description", u"acme"_s, std::nullopt, false,
            withFields({{u"description"_s, u"Plain"_s},
                {u"description_i18n"_s, QJsonObject {{u"en"_s, u"Local"_s}}}}),
            u"Local"_s, 1, false, u"Connect"_s},
        // An empty entry for the language means "say nothing", not "use the plain text".
        LoadCase {"d_empty_entry_does_not_fall_back", u"acme"_s, std::nullopt, false,
            withFields({{u"description"_s, u"Plain"_s}, {u"auth_scheme"_s, u"oauth2"_s},
                {u"description_i18n"_s, QJsonObject {{u"en"_s, u""_s}, {u"ru"_s, u"Рус"_s}}}}),
            developerApp, 1, false, u"Connect"_s},
        LoadCase {"d_plain_description", u"acme"_s, std::nullopt, false,
            withFields(
                {{u"description"_s, u"Plain"_s}, {u"description_i18n"_s, QJsonObject {{u"ru"_s, u"Рус"_s}}}}),
            u"Plain"_s, 1, false, u"Connect"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The slug holds a space, an ampersand and an equals sign. Sent raw, "a b&force=1" would end the
// toolkit value at "a b" and add a second parameter, force=1; encoded, it stays one value.
TEST_F(ConnectTest, SlugGoesAsOneEncodedQueryValue)
{
    standin().answer(requirementsPath, 200, json(keyApp()), "application/json", 1);
    run(make(appOf(u"a b&force=1"_s)).load());
    EXPECT_EQ(standin().last(requirementsPath).query, u"toolkit=a%20b%26force%3D1"_s);
}

// Loading failures leave the requirements unloaded: no spinner, no button, the reason in pink.
struct LoadFailure
{
    const char *name;
    int status;
    QByteArray body;
    // When set, the connection is dropped instead of answered, and `status` and `body` are not
    // used.
    bool drop;
    QString note; // a prefix
};

class ConnectLoadFailure : public ConnectTest, public testing::WithParamInterface<LoadFailure>
{
};

// The reason is checked as a prefix because the shape error goes on after the fixed text. The last
// two checks matter as much: without requirements the attempt must not offer a button, whatever
// went wrong.
TEST_P(ConnectLoadFailure, ExplainsInPink)
{
    const LoadFailure &row = GetParam();
    if (row.drop)
        standin().drop(requirementsPath, -1);
    else
        standin().answer(requirementsPath, row.status, row.body, "application/json", 1);
    ConnectAttempt &made = make(appOf(u"acme"_s));
    run(made.load());
    EXPECT_TRUE(made.note().startsWith(row.note)) << made.note().toStdString();
    EXPECT_EQ(made.role(), ConnectAttempt::Role::Pink);
    EXPECT_FALSE(made.requirements());
    EXPECT_FALSE(made.offersButton());
}

// The server's `detail` is shown when there is one, and a general text otherwise. The wrong_shape
// row has status 200, so it shows that a successful status is not enough: `fields` has to be a
// list.
INSTANTIATE_TEST_SUITE_P(Cases, ConnectLoadFailure,
    testing::Values(
        LoadFailure {"reason", 500, R"({"detail":"Toolkit offline"})", false, u"Toolkit offline"_s},
        LoadFailure {"no_reason", 500, "{}", false, u"Could not load connection details."_s},
        LoadFailure {"no_answer", 0, {}, true, u"Cannot reach the server."_s},
        LoadFailure {"wrong_shape", 200, R"({"fields":"all of them"})", false, shapeText}),
    [](const auto &row) { return std::string(row.param.name); });

// Replies to Connect, cases a to f in order, and thrown requests. What was typed always stays.
struct ReplyCase
{
    const char *name;
    int status;
    QByteArray body;
    QString note; // a prefix
    // Compared only in rows that expect a note; elsewhere it is just filler.
    ConnectAttempt::Role role;
    QString headline; // empty: unchanged
    // Names in form order after the reply. A needs_credentials reply replaces the form, even with
    // an empty list; the other replies here leave it as it was.
    QStringList fields;
    bool settled;
    // True only for the already-connected reply, which is not settled: the attempt can be pressed
    // again to add an account.
    bool live;
    // How often done is expected to run, 0 or 1. It also decides whether the test waits for
    // `finished`.
    int done;
};

class ConnectReplies : public ConnectTest, public testing::WithParamInterface<ReplyCase>
{
};

// Loads the key form, types a key, presses once and compares the resting state with the row. The
// headline is saved before the press, since an empty one in the row means that it must not change.
TEST_P(ConnectReplies, FirstMatchingCaseWins)
{
    const ReplyCase &row = GetParam();
    ConnectAttempt &made = loadedKeyApp();
    const QString headline = made.headline();
    made.setValue(u"api_key"_s, u"sk-123"_s);
    standin().answer(connectPath, row.status, row.body, "application/json", 1);
    // The spy has to exist before the press, or a `finished` emitted during it would go uncounted.
    QSignalSpy finished(&made, &ConnectAttempt::finished);
    press();
    if (row.done) {
        // The attempt can stop being busy while done is still in its sleep, so the checks on done
        // below need this second wait.
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    }

    EXPECT_TRUE(made.note().startsWith(row.note)) << made.note().toStdString();
    if (!row.note.isEmpty()) {
        EXPECT_EQ(made.role(), row.role);
    }
    EXPECT_EQ(made.headline(), row.headline.isEmpty() ? headline : row.headline);
    QStringList names;
    for (const ConnectField &field : made.fields())
        names << field.name;
    EXPECT_EQ(names, row.fields);
    EXPECT_EQ(made.settled(), row.settled);
    EXPECT_EQ(made.live(), row.live);
    EXPECT_EQ(doneCalls, row.done);
    // Holds even in the rows where the new form no longer has an api_key field: values are kept by
    // name, apart from the fields on show.
    EXPECT_EQ(made.value(u"api_key"_s), u"sk-123"_s);
    if (row.done) {
        EXPECT_TRUE(finishedAfterDone);
    }
}

// The fields of keyApp() in order, expected wherever a reply leaves the form alone.
const QStringList keyFields {u"api_key"_s, u"region"_s};
using Role = ConnectAttempt::Role;

// Rows carry contradictory replies to fix the order. One with `ok` false and needs_credentials
// asks for the fields, not for an error; one with `ok` false and kind no_auth is an error, not a
// free app. A null `ok` counts as not ok, whereas the string "yes" is a shape error. An oauth
// reply without an address that parses succeeds at once; one with such an address goes on as
// tested in ConnectPolling.
INSTANTIATE_TEST_SUITE_P(Cases, ConnectReplies,
    testing::Values(
        ReplyCase {"a_missing_wins_over_not_ok", 200,
            R"({"ok":false,"status":"needs_credentials","fields":[{"name":"token","required":true}],"missing":["token"]})",
            u"Required fields are missing."_s, Role::Pink, u"This app connects with a personal key."_s,
            {u"token"_s}, false, false, 0},
        ReplyCase {"a_nothing_missing", 200, R"({"ok":true,"status":"needs_credentials","kind":"no_auth"})",
            u"Personal key required."_s, Role::Pink, u"This app connects with a personal key."_s, {}, false,
            false, 0},
        ReplyCase {"b_error", 200, R"({"ok":false,"kind":"no_auth","error":"Key refused"})", u"Key refused"_s,
            Role::Pink, {}, keyFields, false, false, 0},
        ReplyCase {"b_no_error", 200, R"({"ok":null})", u"The connection failed."_s, Role::Pink, {},
            keyFields, false, false, 0},
        ReplyCase {"c_no_auth", 200, R"({"ok":true,"kind":"no_auth"})", {}, Role::Dim, noConnection,
            keyFields, true, false, 0},
        ReplyCase {"d_already_connected", 200, R"({"ok":true,"kind":"already_connected"})", {}, Role::Dim,
            u"Already connected and working."_s, keyFields, false, true, 0},
        ReplyCase {"f_other_kind", 200, R"({"ok":true,"kind":"api_key"})", u"Connected ✓"_s, Role::Green, {},
            keyFields, true, false, 1},
        ReplyCase {
            "f_no_kind", 200, R"({"ok":true})", u"Connected ✓"_s, Role::Green, {}, keyFields, true, false, 1},
        ReplyCase {"f_oauth_without_url", 200, R"({"ok":true,"kind":"oauth","connection_id":"c1"})",
            u"Connected ✓"_s, Role::Green, {}, keyFields, true, false, 1},
        ReplyCase {"f_oauth_url_does_not_parse", 200,
            R"({"ok":true,"kind":"oauth","redirect_url":"http://[::1"})", u"Connected ✓"_s, Role::Green, {},
            keyFields, true, false, 1},
        ReplyCase {"thrown_reason", 422, R"({"detail":"Toolkit is down"})", u"Toolkit is down"_s, Role::Pink,
            {}, keyFields, false, false, 0},
        ReplyCase {
            "thrown_without_reason", 500, "{}", u"HTTP 500"_s, Role::Pink, {}, keyFields, false, false, 0},
        // The server was reached and may have connected the app: not "Cannot reach the server."
        ReplyCase {
            "not_json", 200, "<html>oops</html>", shapeText, Role::Pink, {}, keyFields, false, false, 0},
        ReplyCase {
            "wrong_kind", 200, R"({"ok":"yes"})", shapeText, Role::Pink, {}, keyFields, false, false, 0}),
    [](const auto &row) { return std::string(row.param.name); });

// Unlike the undecodable replies above, no reply arrives here at all, which is what earns the
// "cannot reach" text. The typed key and both fields have to survive so the user can press again.
TEST_F(ConnectTest, LostConnectionSaysCannotReachAndKeepsTheForm)
{
    ConnectAttempt &made = loadedKeyApp();
    made.setValue(u"api_key"_s, u"sk-123"_s);
    standin().drop(connectPath, -1);
    press();
    EXPECT_EQ(made.note(), u"Cannot reach the server."_s);
    EXPECT_EQ(made.value(u"api_key"_s), u"sk-123"_s);
    EXPECT_EQ(made.fields().size(), 2);
}

// The body of the connect request.
struct BodyCase
{
    const char *name;
    std::optional<bool> connected;
    // Forces at load time. The request also carries `force` when the app is already connected, as
    // the "live" row shows with this left false.
    bool force;
    QList<std::pair<QString, QString>> values;
    QByteArray body;
};

class ConnectBody : public ConnectTest, public testing::WithParamInterface<BodyCase>
{
};

// Compares the whole body, so an extra key fails too: `force` must be absent rather than false,
// and `credentials` absent rather than empty. Several rows press with the required api_key blank
// and still expect a request; holding back a blank form is the work of the sheet's button, not of
// connect().
TEST_P(ConnectBody, SendsTrimmedValuesAndForceOnlyAsTrue)
{
    const BodyCase &row = GetParam();
    ConnectAttempt &made = loadedKeyApp(appOf(u"acme"_s, row.connected), row.force);
    for (const auto &[name, value] : row.values)
        made.setValue(name, value);
    // A refusal ends the attempt after one request, with no polling and no call of done to wait
    // for.
    standin().answer(connectPath, 200, R"({"ok":false,"error":"stop"})", "application/json", 1);
    press();
    EXPECT_EQ(parsed(standin().last(connectPath).body), parsed(row.body));
}

// Trimming takes tabs and line breaks as well as spaces, so " \tsk-1 \n" is sent as "sk-1". A
// value that trims to nothing is left out, and if none remain the whole `credentials` object goes.
INSTANTIATE_TEST_SUITE_P(Cases, ConnectBody,
    testing::Values(BodyCase {"trimmed", std::nullopt, false, {{u"api_key"_s, u" \tsk-1 \n"_s}},
                        R"({"toolkit":"acme","credentials":{"api_key":"sk-1"}})"},
        BodyCase {"blanks_left_out", std::nullopt, false,
            {{u"api_key"_s, u"sk-1"_s}, {u"region"_s, u" \n "_s}},
            R"({"toolkit":"acme","credentials":{"api_key":"sk-1"}})"},
        BodyCase {"all_blank_no_credentials", false, false, {{u"api_key"_s, u"  "_s}, {u"region"_s, {}}},
            R"({"toolkit":"acme"})"},
        BodyCase {"forced", std::nullopt, true, {}, R"({"toolkit":"acme","force":true})"},
        BodyCase {"live", true, false, {}, R"({"toolkit":"acme","force":true})"},
        BodyCase {"live_and_forced", true, true, {{u"region"_s, u"eu"_s}},
            R"({"toolkit":"acme","credentials":{"region":"eu"},"force":true})"}),
    [](const auto &row) { return std::string(row.param.name); });

// Three presses on one attempt. The first reply swaps the form for a single `token` field, the
// second reports an existing connection, and the third request must therefore carry `force`. The
// region typed into the first form goes along in both later requests although its field is no
// longer shown.
TEST_F(ConnectTest, ValuesOfAnEarlierFormAreStillSentAndAlreadyConnectedForcesTheNext)
{
    ConnectAttempt &made = loadedKeyApp();
    made.setValue(u"region"_s, u"eu"_s);
    standin().answer(connectPath, 200,
        R"({"ok":false,"status":"needs_credentials","fields":[{"name":"token","required":true}],"missing":[]})",
        "application/json", 1);
    press();
    ASSERT_EQ(made.fields().size(), 1);
    // The reply's own `missing` list is empty, yet missing() is true: it looks at required fields
    // that have no value, and `token` has none until the next line.
    EXPECT_TRUE(made.missing());
    made.setValue(u"token"_s, u"t-9"_s);
    EXPECT_FALSE(made.missing());
    standin().answer(connectPath, 200, R"({"ok":true,"kind":"already_connected"})", "application/json", 1);
    press();
    EXPECT_EQ(parsed(standin().last(connectPath).body),
        parsed(R"({"toolkit":"acme","credentials":{"region":"eu","token":"t-9"}})"));
    EXPECT_EQ(made.buttonText(), u"Add another account"_s);

    standin().answer(connectPath, 200, R"({"ok":false,"error":"stop"})", "application/json", 1);
    press();
    EXPECT_EQ(parsed(standin().last(connectPath).body),
        parsed(R"({"toolkit":"acme","credentials":{"region":"eu","token":"t-9"},"force":true})"));
}

// The delayed reply keeps the first request in flight while connect() is called again. That busy()
// is true directly after the first call, with no event loop run between, is also what lets other
// tests wait for `!busy()` right after connect().
TEST_F(ConnectTest, SecondPressWhileBusyStartsNothing)
{
    ConnectAttempt &made = loadedKeyApp();
    made.setValue(u"api_key"_s, u"sk"_s);
    standin().delay(connectPath, 100, 1);
    standin().answer(connectPath, 200, R"({"ok":false,"error":"stop"})", "application/json", 1);
    made.connect();
    EXPECT_TRUE(made.busy());
    EXPECT_EQ(made.note(), u"Connecting…"_s);
    made.connect();
    ASSERT_TRUE(waitUntil([&] { return !made.busy(); }));
    EXPECT_EQ(standin().count(connectPath), 1);
}

// The provider's page, then polling the new connection.
struct PollCase
{
    const char *name;
    QByteArray reply;
    // Polls that fail or cannot be decoded are listed too, as they use up a turn like a pending
    // one.
    QList<std::pair<int, QByteArray>> statuses; // answered in order
    QString query; // of the status requests; empty: none sent
    QString note;
    Role role;
    int polls;
    int done;
};

class ConnectPolling : public ConnectTest, public testing::WithParamInterface<PollCase>
{
};

// Queues the status replies first, then the connect reply, since polling starts without a further
// step from the test. The number of polls shows that the attempt stopped at the deciding status
// and did not ask again.
TEST_P(ConnectPolling, EndsOnTheStatusWord)
{
    const PollCase &row = GetParam();
    // Has to be in place before connect(), because the provider's page is opened during the
    // attempt and `taken` is read at the end.
    AddressCatcher catcher;
    ConnectAttempt &made = loadedKeyApp();
    made.setValue(u"api_key"_s, u"sk"_s);
    for (const auto &[status, body] : row.statuses)
        standin().answer(connectionPath, status, body, "application/json", 1);
    standin().answer(connectPath, 200, row.reply, "application/json", 1);
    QSignalSpy finished(&made, &ConnectAttempt::finished);
    made.connect();
    ASSERT_TRUE(waitUntil([&] { return !made.busy(); }));
    if (row.done) {
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    }

    EXPECT_EQ(made.note(), row.note);
    EXPECT_EQ(made.role(), row.role);
    EXPECT_EQ(standin().count(connectionPath), row.polls);
    if (row.polls) {
        EXPECT_EQ(standin().last(connectionPath).query, row.query);
    }
    EXPECT_EQ(doneCalls, row.done);
    const QUrl provider = QUrl(parsed(row.reply).value(u"redirect_url"_s).toString());
    // The expected list is worked out from the reply: an https redirect must be opened exactly
    // once, and a javascript one not at all.
    EXPECT_EQ(catcher.taken, provider.scheme() == u"https"_s ? QList<QUrl> {provider} : QList<QUrl> {});
}

// The connection id contains a space, a slash, an ampersand and an equals sign, so a missing
// encoding step would show in the query. The request_id is there to show that connection_id is
// preferred when both are given.
const QByteArray oauthReply = R"({"ok":true,"kind":"oauth","redirect_url":"https://auth.acme.test/go?x=1",
    "connection_id":"c 1/2&x=y","request_id":"r9"})";

// Status words match in either letter case and appear in capitals in the failure note. In
// failed_request_is_pending a 500 and a non-JSON reply are passed over and the third poll
// succeeds, hence 3. With no id of either kind there is nothing to poll, so the attempt succeeds
// with 0 polls after opening the page. The script row uses the raw string delimiter `j` because
// its text contains `)"`, which would end a plain raw string.
INSTANTIATE_TEST_SUITE_P(Cases, ConnectPolling,
    testing::Values(PollCase {"active_in_lower_case", oauthReply,
                        {{200, R"({"status":"initiated"})"}, {200, R"({"status":"active"})"}},
                        u"id=c%201%2F2%26x%3Dy"_s, u"Connected ✓"_s, Role::Green, 2, 1},
        PollCase {"failed_request_is_pending", oauthReply,
            {{500, "{}"}, {200, "not json"}, {200, R"({"status":"Active"})"}}, u"id=c%201%2F2%26x%3Dy"_s,
            u"Connected ✓"_s, Role::Green, 3, 1},
        PollCase {"failed", oauthReply, {{200, R"({"status":"Failed"})"}}, u"id=c%201%2F2%26x%3Dy"_s,
            u"The connection failed: FAILED"_s, Role::Pink, 1, 0},
        PollCase {"expired", oauthReply, {{200, R"({"status":"expired"})"}}, u"id=c%201%2F2%26x%3Dy"_s,
            u"The connection failed: EXPIRED"_s, Role::Pink, 1, 0},
        PollCase {"inactive", oauthReply, {{200, R"({"status":"INACTIVE","x":1})"}},
            u"id=c%201%2F2%26x%3Dy"_s, u"The connection failed: INACTIVE"_s, Role::Pink, 1, 0},
        PollCase {"revoked", oauthReply, {{200, R"({"status":"revoked"})"}}, u"id=c%201%2F2%26x%3Dy"_s,
            u"The connection failed: REVOKED"_s, Role::Pink, 1, 0},
        PollCase {"request_id_when_no_connection_id",
            R"({"ok":true,"kind":"oauth","redirect_url":"https://auth.acme.test/","request_id":"r9"})",
            {{200, R"({"status":"ACTIVE"})"}}, u"id=r9"_s, u"Connected ✓"_s, Role::Green, 1, 1},
        PollCase {"empty_id_succeeds_at_once",
            R"({"ok":true,"kind":"oauth","redirect_url":"https://auth.acme.test/"})", {}, {},
            u"Connected ✓"_s, Role::Green, 0, 1},
        // Only web addresses leave the app; the attempt still waits for the connection.
        PollCase {"script_address_not_opened",
            R"j({"ok":true,"kind":"oauth","redirect_url":"javascript:alert(1)","connection_id":"c2"})j",
            {{200, R"({"status":"ACTIVE"})"}}, u"id=c2"_s, u"Connected ✓"_s, Role::Green, 1, 1}),
    [](const auto &row) { return std::string(row.param.name); });

// The pending reply is queued with -1 so that it does not run out. The test ends with the attempt
// still polling, and TearDown then destroys it in that state.
TEST_F(ConnectTest, ProviderNoteShowsWhilePolling)
{
    AddressCatcher catcher;
    ConnectAttempt &made = loadedKeyApp();
    made.setValue(u"api_key"_s, u"sk"_s);
    standin().answer(connectionPath, 200, R"({"status":"PENDING"})", "application/json", -1);
    standin().answer(connectPath, 200, oauthReply, "application/json", 1);
    made.connect();
    ASSERT_TRUE(waitUntil([&] { return standin().count(connectionPath) >= 1; }));
    EXPECT_TRUE(made.busy());
    EXPECT_EQ(made.note(), u"Finish the connection in the window that opened…"_s);
    EXPECT_EQ(made.role(), Role::Dim);
}

// Running out of polls is neither success nor failure: done is still called and awaited, but
// `finished` is not emitted and the attempt is left unsettled, so the user can retry.
TEST_F(ConnectTest, SixtiethPendingPollTimesOutInAmberAndAwaitsDone)
{
    AddressCatcher catcher;
    ConnectAttempt &made = loadedKeyApp();
    made.setValue(u"api_key"_s, u"sk"_s);
    standin().answer(connectionPath, 200, R"({"status":"PENDING"})", "application/json", -1);
    standin().answer(connectPath, 200, oauthReply, "application/json", 1);
    QSignalSpy finished(&made, &ConnectAttempt::finished);
    // Created before connect() so that the first pause is counted too.
    const ClockWatch waits;
    made.connect();
    // Waits for done to return, not just for busy() to clear, and is given twice the usual
    // patience for the sixty polls.
    ASSERT_TRUE(waitUntil([&] { return doneReturned == 1; }, 2 * patientMs));
    EXPECT_EQ(standin().count(connectionPath), 60);
    EXPECT_EQ(made.note(), u"The connection timed out. Open it again and retry."_s);
    EXPECT_EQ(made.role(), Role::Amber);
    EXPECT_FALSE(made.busy());
    EXPECT_FALSE(made.settled());
    // The sheet stays open: no pause before closing was asked for, and a pause as long, begun
    // after done returned, has ended; nor did a 61st poll wait for its turn.
    run(Clock::shared().sleep(ConnectAttempt::closeAfter));
    run(Clock::shared().sleep(ConnectAttempt::pollEvery));
    EXPECT_EQ(waits.of(ConnectAttempt::closeAfter), 1) << "the test's own pause only";
    // Pauses are told apart by length alone, so pollEvery, closeAfter and the 0.5 in slowDone()
    // must stay different. If pollEvery were also 0.5, the pause in slowDone() would be counted
    // here and give 62.
    EXPECT_EQ(waits.of(ConnectAttempt::pollEvery), 61) << "sixty polls' pauses and the test's own";
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(standin().count(connectionPath), 60);
}

// The sheet itself.
class ConnectSheetTest : public ConnectTest
{
protected:
    // Showing the sheet is enough to start loading, so the requirements reply has to be queued
    // before this call. The fixture keeps ownership.
    ConnectSheet &showSheet(ConnectAttempt &made)
    {
        sheet = std::make_unique<ConnectSheet>(made);
        sheet->show();
        return *sheet;
    }
    // Looks a widget up by its object name, and gives null if there is none of that name and type.
    template <typename T> T *find(const QString &name) { return sheet->findChild<T *>(name); }
    // The input of a field once the form is on screen.
    QLineEdit *field(const QString &name)
    {
        QLineEdit *input = nullptr;
        waitUntil([&] {
            input = find<QLineEdit>(u"connect.field."_s + name);
            return input && input->isVisible();
        });
        return input;
    }
};

// The attempt has to live on without its sheet. Three pending replies and one active one make four
// polls, and the sheet is closed after the first has been sent, so the rest of the work and the
// call of done happen with no sheet left.
TEST_F(ConnectSheetTest, ClosedMidPollTheAttemptStillFinishesAndCallsDone)
{
    AddressCatcher catcher;
    standin().answer(requirementsPath, 200, json(keyApp()), "application/json", 1);
    ConnectAttempt &made = make(appOf(u"acme"_s));
    // A sheet made by open() goes away by itself once closed, so the test only watches it through
    // a QPointer, which turns null at that point. It must not be put in the fixture's unique_ptr.
    QPointer<ConnectSheet> shown = ConnectSheet::open(made, nullptr);
    QLineEdit *key = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        key = shown->findChild<QLineEdit *>(u"connect.field.api_key"_s);
        return key && key->isVisible();
    }));
    QTest::keyClicks(key, u"sk-live"_s);
    for (int i = 0; i < 3; ++i)
        standin().answer(connectionPath, 200, R"({"status":"PENDING"})", "application/json", 1);
    standin().answer(connectionPath, 200, R"({"status":"ACTIVE"})", "application/json", 1);
    standin().answer(connectPath, 200, oauthReply, "application/json", 1);
    QTest::mouseClick(shown->findChild<ToneButton *>(u"connect.button"_s), Qt::LeftButton);
    // Makes sure polling has begun, so that the close button is pressed in the middle of it.
    ASSERT_TRUE(waitUntil([&] { return standin().count(connectionPath) >= 1; }));
    QTest::mouseClick(shown->findChild<QPushButton *>(u"connect.close"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shown.isNull(); }));

    ASSERT_TRUE(waitUntil([&] { return doneReturned == 1; }));
    EXPECT_EQ(made.note(), u"Connected ✓"_s);
    EXPECT_EQ(standin().count(connectionPath), 4);
    EXPECT_EQ(parsed(standin().last(connectPath).body).value(u"credentials"_s).toObject().value(u"api_key"_s),
        u"sk-live"_s);
}

// Nothing is clicked here: the attempt's success alone has to make the sheet go away, and by then
// `finished` must have come after done returned.
TEST_F(ConnectSheetTest, SuccessClosesTheSheetAfterDone)
{
    standin().answer(requirementsPath, 200, json(keyApp()), "application/json", 1);
    ConnectAttempt &made = make(appOf(u"acme"_s));
    QPointer<ConnectSheet> shown = ConnectSheet::open(made, nullptr);
    // Opening only starts the load. The test waits for the requirements before typing a value and
    // connecting.
    ASSERT_TRUE(waitUntil([&] { return made.requirements().has_value(); }));
    made.setValue(u"api_key"_s, u"sk"_s);
    standin().answer(connectPath, 200, R"({"ok":true,"kind":"api_key"})", "application/json", 1);
    made.connect();
    ASSERT_TRUE(waitUntil([&] { return shown.isNull(); }));
    EXPECT_TRUE(finishedAfterDone);
}

// Goes through the real input and button. After a reply that is not JSON, the note is visible, the
// typed key is still in the input, and the button is enabled again for another try.
TEST_F(ConnectSheetTest, UndecodableReplyShowsTheShapeTextAndKeepsTheTyping)
{
    standin().answer(requirementsPath, 200, json(keyApp()), "application/json", 1);
    showSheet(make(appOf(u"acme"_s)));
    QLineEdit *key = field(u"api_key"_s);
    ASSERT_TRUE(key);
    QTest::keyClicks(key, u"sk-secret"_s);
    standin().answer(connectPath, 200, "Internal hiccup", "text/plain", 1);
    auto *button = find<ToneButton>(u"connect.button"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    auto *note = find<QLabel>(u"connect.note"_s);
    // The request count keeps this from passing on an attempt that is idle because it never sent
    // anything.
    ASSERT_TRUE(waitUntil([&] { return !attempt->busy() && standin().count(connectPath) == 1; }));
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().startsWith(shapeText)) << note->text().toStdString();
    EXPECT_EQ(key->text(), u"sk-secret"_s);
    EXPECT_TRUE(button->isEnabled());
}

// The button follows the typing. Three spaces still count as blank; adding "k" makes "   k", which
// has content, and the button comes on. The empty region field does not matter, as it is not
// required.
TEST_F(ConnectSheetTest, BlankRequiredFieldKeepsTheButtonDisabled)
{
    standin().answer(requirementsPath, 200, json(keyApp()), "application/json", 1);
    showSheet(make(appOf(u"acme"_s, true), true));
    QLineEdit *key = field(u"api_key"_s);
    ASSERT_TRUE(key);
    auto *button = find<ToneButton>(u"connect.button"_s);
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    EXPECT_EQ(find<QLineEdit>(u"connect.field.region"_s)->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(key->placeholderText(), u"API key"_s);
    EXPECT_EQ(button->text(), u"Connect"_s); // forced: never "Add another account"
    EXPECT_FALSE(button->isEnabled());
    QTest::keyClicks(key, u"   "_s);
    EXPECT_FALSE(button->isEnabled());
    QTest::keyClicks(key, u"k"_s);
    EXPECT_TRUE(button->isEnabled());
}

// The language is set before the sheet is built, so labels and direction are Hebrew from the
// start.
TEST_F(ConnectSheetTest, HebrewFieldsAlignTrailingAndUseTheirHebrewLabels)
{
    L::setCurrent(L::Language::He);
    standin().answer(requirementsPath, 200, json(keyApp()), "application/json", 1);
    showSheet(make(appOf(u"acme"_s)));
    QLineEdit *key = field(u"api_key"_s);
    ASSERT_TRUE(key);
    // The trailing edge of a right-to-left sheet, for Latin keys and Hebrew placeholders alike.
    EXPECT_EQ(key->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft | Qt::AlignAbsolute);
    EXPECT_EQ(key->placeholderText(), u"מפתח API"_s);
    EXPECT_EQ(sheet->layoutDirection(), Qt::RightToLeft);
}

// The guide link: shown only for an address, opened only through the address helper.
struct GuideCase
{
    const char *name;
    QString url;
    // Separate from `opened`: a script or file address parses, so its link is shown, but a click
    // on it must open nothing.
    bool shown;
    bool opened;
};

class ConnectGuide : public ConnectSheetTest, public testing::WithParamInterface<GuideCase>
{
};

// Replaces the guide address in the usual requirements, then clicks the link if the row expects
// it. `taken` has to hold just the web address, or stay empty.
TEST_P(ConnectGuide, OpensOnlyWebAddresses)
{
    const GuideCase &row = GetParam();
    AddressCatcher catcher;
    QJsonObject requirements = keyApp();
    requirements.insert(u"auth_guide_url"_s, row.url);
    standin().answer(requirementsPath, 200, json(requirements), "application/json", 1);
    showSheet(make(appOf(u"acme"_s)));
    // Until the requirements are in, there is no guide address, so checking visibility earlier
    // would say nothing about the rows that expect no link.
    ASSERT_TRUE(waitUntil([&] { return attempt->requirements().has_value(); }));
    auto *guide = find<QPushButton>(u"connect.guide"_s);
    EXPECT_EQ(guide->isVisible(), row.shown);
    if (row.shown)
        QTest::mouseClick(guide, Qt::LeftButton);
    EXPECT_EQ(catcher.taken, row.opened ? QList<QUrl> {QUrl(row.url)} : QList<QUrl> {});
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnectGuide,
    testing::Values(GuideCase {"web", u"https://docs.acme.test/keys"_s, true, true},
        GuideCase {"script", u"javascript:alert(1)"_s, true, false},
        GuideCase {"file", u"file:///etc/passwd"_s, true, false},
        GuideCase {"does_not_parse", u"http://[::1"_s, false, false},
        GuideCase {"empty", u""_s, false, false}),
    [](const auto &row) { return std::string(row.param.name); });

class ConnectSheetShots : public ConnectSheetTest, public testing::WithParamInterface<ShotCase>
{
};

// Produces a picture rather than checking one, so it is skipped unless the output directory is
// set. The asserts only guard the steps that lead up to it.
TEST_P(ConnectSheetShots, KeyForm)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"connect-sheet"_s, QString());
    standin().answer(requirementsPath, 200, json(keyApp()), "application/json", 1);
    ConnectSheet &shown = showSheet(make(appOf(u"acme"_s)));
    QLineEdit *key = field(u"api_key"_s);
    ASSERT_TRUE(key);
    QTest::keyClicks(key, u"sk-live-4242"_s);
    // A refusal keeps the form on screen, so the picture shows a filled-in key together with the
    // error note.
    standin().answer(connectPath, 200, R"({"ok":false,"error":"This key was refused by the provider."})",
        "application/json", 1);
    attempt->connect();
    ASSERT_TRUE(waitUntil([&] { return !attempt->busy(); }));
    shots.save(shown, u"key-form"_s);
}

// Runs once for each look that everyLook() returns, with shotName naming the cases.
INSTANTIATE_TEST_SUITE_P(Looks, ConnectSheetShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace connect_sheet_test
