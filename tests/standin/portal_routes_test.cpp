/*
 * Tests the site portal of the standin server, where one path lists the sites and also takes the
 * "run" and "connect" operations. A test posts an operation and then reads the site again, because
 * outcomes show in the list and not in the reply. The fixture sets the run time to zero so that an
 * outcome can be read straight after the post; the test that wants to see a run in progress sets a
 * longer one. Tables cover credential checks and refused requests.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "standin/knowledge/portal_routes.h"
#include "standin/route_test.h"
#include "support/json_text.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace portal_routes_test {

namespace {

const QString path = u"webapi/site-apis"_s;

class PortalRoutes : public RouteTest
{
protected:
    // The zero run time lets tests read the outcome right after a post, without waiting. It has to
    // be set after the base set-up, on the server used by the test.
    void SetUp() override
    {
        RouteTest::SetUp();
        standin::portalRoutes(standin(), Standin::Demo());
        standin::setPortalRunMs(standin(), 0);
    }

    QJsonArray sites()
    {
        const Answer answer = send("GET", path);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json().value(u"sites"_s).toArray();
    }

    // Records a failure for an unknown id but cannot stop the test from here, so the caller goes
    // on with an empty object.
    QJsonObject site(const QString &id)
    {
        for (const QJsonValue &row : sites()) {
            if (row.toObject().value(u"id"_s).toString() == id)
                return row.toObject();
        }
        ADD_FAILURE() << "no site " << id.toStdString();
        return {};
    }

    // An empty object means that the site has no such action. That is a valid answer and no
    // failure: callers use it to tell sites without a check apart.
    static QJsonObject actionIn(const QJsonObject &site, const QString &name)
    {
        for (const QJsonValue &row : site.value(u"actions"_s).toArray()) {
            if (row.toObject().value(u"name"_s).toString() == name)
                return row.toObject();
        }
        return {};
    }

    Answer post(const QJsonObject &body) { return send("POST", path, u"demo"_s, jsonText(body)); }
};

TEST_F(PortalRoutes, ListsWhatThePortalHasToShow)
{
    const QJsonArray all = sites();
    ASSERT_FALSE(all.isEmpty());
    // Each flag stands for a form the demo must contain at least once. They are only ever switched
    // on, so one site can set several and the order of the sites does not matter.
    bool emptyRailBrowser = false, emptyRailDirect = false, write = false, twoParams = false;
    bool passwordAndCookies = false, tokenOnly = false, threeLanguages = false, noVerify = false;
    for (const QJsonValue &value : all) {
        const QJsonObject row = value.toObject();
        // Turns the JSON array into a list, so that a comparison with {"token"} means exactly this
        // one way to sign in, while contains() allows others beside it.
        const QStringList auth = row.value(u"auth"_s).toVariant().toStringList();
        if (row.value(u"rail"_s).toString().isEmpty()) {
            emptyRailBrowser |= auth.contains(u"agent"_s);
            emptyRailDirect |= auth == QStringList {u"token"_s};
        }
        passwordAndCookies |= auth.contains(u"password"_s) && auth.contains(u"cookies"_s);
        tokenOnly |= auth == QStringList {u"token"_s};
        for (const QJsonValue &step : row.value(u"workflow"_s).toArray()) {
            const QJsonObject texts = step.toObject();
            // All three languages must be present in the same step; spread over several steps they
            // do not count.
            threeLanguages |= texts.contains(u"he"_s) && texts.contains(u"en"_s) && texts.contains(u"ru"_s);
        }
        // Met by a site that offers no check of its own.
        noVerify |= actionIn(row, u"verify"_s).isEmpty();
        for (const QJsonValue &action : row.value(u"actions"_s).toArray()) {
            write |= action.toObject().value(u"writes"_s).toBool();
            twoParams |= action.toObject().value(u"params"_s).toArray().size() == 2;
        }
    }
    EXPECT_TRUE(emptyRailBrowser);
    EXPECT_TRUE(emptyRailDirect);
    EXPECT_TRUE(write);
    EXPECT_TRUE(twoParams);
    EXPECT_TRUE(passwordAndCookies);
    EXPECT_TRUE(tokenOnly);
    EXPECT_TRUE(threeLanguages);
    EXPECT_TRUE(noVerify);
}

TEST_F(PortalRoutes, AnUnchangedListKeepsItsBody)
{
    const Answer first = send("GET", path);
    ASSERT_EQ(first.status, 200);
    // Compares the bytes of the whole body, so even a change in the order of keys would fail.
    EXPECT_EQ(send("GET", path).body, first.body); // no clock in the body: polls stay cheap
}

TEST_F(PortalRoutes, ARunIsUnderWayThenLeavesItsOutcome)
{
    // Must outlast the next three requests, the post, the read and the second post, or the run
    // would be over before they see it.
    standin::setPortalRunMs(standin(), 300);
    const QJsonObject body {{u"op"_s, u"run"_s}, {u"site"_s, u"shopright"_s},
        {u"action"_s, u"track_parcel"_s}, {u"args"_s, QJsonObject {{u"order_id"_s, u"1044"_s}}}};
    ASSERT_EQ(post(body).status, 200);
    EXPECT_TRUE(site(u"shopright"_s).value(u"running"_s).toBool());
    EXPECT_EQ(post(body).status, 400); // one run per site at a time

    QJsonObject done;
    // Keeps the event loop running while it waits, up to five seconds. Each try fetches the site
    // again and leaves the last state in "done" for the checks below.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            done = site(u"shopright"_s);
            return !done.value(u"running"_s).toBool();
        },
        5000));
    const QJsonObject action = actionIn(done, u"track_parcel"_s);
    EXPECT_TRUE(action.value(u"verified"_s).toBool());
    EXPECT_TRUE(action.value(u"last"_s).toObject().value(u"ok"_s).toBool());
    // The argument sent with the run comes back as a line of the result, which shows that it
    // reached the action.
    EXPECT_TRUE(action.value(u"result_lines"_s).toArray().contains(u"order_id: 1044"_s));
    EXPECT_EQ(done.value(u"state"_s).toString(), u"ready"_s);
}

// One site, the credentials posted for it if there are any, and what its check then reports.
struct VerifyCase
{
    const char *name;
    QString site;
    QJsonObject connect; // posted first when not empty
    bool ok;
    QString state;
};
class PortalVerify : public PortalRoutes, public testing::WithParamInterface<VerifyCase>
{
};

TEST_P(PortalVerify, TheCheckReadsWhatIsOnFile)
{
    const VerifyCase &row = GetParam();
    // Credentials have to be on file before the run starts, because the check reads them from
    // there.
    if (!row.connect.isEmpty()) {
        ASSERT_EQ(post(row.connect).status, 200);
    }
    // Starting a check answers 200 even when the check fails; the failure shows in the site's
    // state and in the action's last outcome.
    ASSERT_EQ(post({{u"op"_s, u"run"_s}, {u"site"_s, row.site}, {u"action"_s, u"verify"_s}}).status, 200);
    const QJsonObject after = site(row.site);
    EXPECT_EQ(after.value(u"state"_s).toString(), row.state);
    const QJsonObject last = actionIn(after, u"verify"_s).value(u"last"_s).toObject();
    // A site that lists no "verify" action has no last outcome to read; its state was still
    // checked above.
    if (!actionIn(after, u"verify"_s).isEmpty()) {
        EXPECT_EQ(last.value(u"ok"_s).toBool(), row.ok);
        // An error text is there exactly when the check failed: a row with ok true expects it
        // empty, one with ok false expects a reason.
        EXPECT_EQ(last.value(u"error"_s).toString().isEmpty(), row.ok);
    }
}

// The rows come in pairs where it matters: "weatherline" needs credentials until a token is
// posted, and "ledgerly" until its old token is replaced. The password "fails-check" is accepted
// when it is posted and only rejected by the check that follows. "cityhall" passes with nothing
// posted.
INSTANTIATE_TEST_SUITE_P(Cases, PortalVerify,
    testing::Values(VerifyCase {"nothing_on_file", u"weatherline"_s, {}, false, u"needs_credentials"_s},
        VerifyCase {"token_just_left", u"weatherline"_s,
            {{u"op"_s, u"connect"_s}, {u"site"_s, u"weatherline"_s}, {u"token"_s, u"wl-123"_s}}, true,
            u"ready"_s},
        VerifyCase {"password_that_fails", u"shopright"_s,
            {{u"op"_s, u"connect"_s}, {u"site"_s, u"shopright"_s}, {u"username"_s, u"dana"_s},
                {u"password"_s, u"fails-check"_s}},
            false, u"needs_credentials"_s},
        VerifyCase {"agent_signs_in_itself", u"cityhall"_s, {}, true, u"ready"_s},
        // The demo's expired token fails the check as it failed the invoices, until a new one.
        VerifyCase {"expired_token", u"ledgerly"_s, {}, false, u"needs_credentials"_s},
        VerifyCase {"expired_token_replaced", u"ledgerly"_s,
            {{u"op"_s, u"connect"_s}, {u"site"_s, u"ledgerly"_s}, {u"token"_s, u"lg-new"_s}}, true,
            u"ready"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The card shows each action's last outcome: once new credentials replace the expired ones, the
// failures they caused are not the site's state any more.
TEST_F(PortalRoutes, NewCredentialsClearTheFailuresOfTheExpiredOnes)
{
    // Reads the site again on each call, so it follows the error through the steps below; an
    // action without an error gives empty text.
    const auto failed = [this] {
        return actionIn(site(u"ledgerly"_s), u"list_invoices"_s)
            .value(u"last"_s)
            .toObject()
            .value(u"error"_s)
            .toString();
    };
    // The demo starts with this failure on record; without it the test would not show that
    // anything was cleared.
    ASSERT_FALSE(failed().isEmpty());
    // The run is accepted with 200 although it fails, so the outcome has to be read from the list.
    ASSERT_EQ(post({{u"op"_s, u"run"_s}, {u"site"_s, u"ledgerly"_s}, {u"action"_s, u"list_invoices"_s},
                       {u"args"_s, QJsonObject {{u"month"_s, u"2026-11"_s}}}})
                  .status,
        200);
    EXPECT_EQ(failed(), u"The token has **expired**."_s) << "still expired: the run fails again";
    ASSERT_EQ(
        post({{u"op"_s, u"connect"_s}, {u"site"_s, u"ledgerly"_s}, {u"token"_s, u"lg-new"_s}}).status, 200);
    // Posting the new token clears the old error by itself, before any further run.
    EXPECT_TRUE(failed().isEmpty());
    ASSERT_EQ(post({{u"op"_s, u"run"_s}, {u"site"_s, u"ledgerly"_s}, {u"action"_s, u"list_invoices"_s},
                       {u"args"_s, QJsonObject {{u"month"_s, u"2026-11"_s}}}})
                  .status,
        200);
    const QJsonObject last = actionIn(site(u"ledgerly"_s), u"list_invoices"_s).value(u"last"_s).toObject();
    EXPECT_TRUE(last.value(u"ok"_s).toBool());
}

TEST_F(PortalRoutes, ConnectRecordsWhatIsOnFileButNeverTheSecret)
{
    // Two posts in a row, cookies first and then name and password. The second must add to what is
    // on file, since both are expected to be there at the end.
    ASSERT_EQ(post({{u"op"_s, u"connect"_s}, {u"site"_s, u"shopright"_s},
                       {u"cookies"_s, u"[{\"value\":\"cookie-secret-42\"}]"_s}})
                  .status,
        200);
    ASSERT_EQ(post({{u"op"_s, u"connect"_s}, {u"site"_s, u"shopright"_s}, {u"username"_s, u"noa"_s},
                       {u"password"_s, u"secret-word"_s}})
                  .status,
        200);
    const Answer page = send("GET", path);
    // Searches the raw body, so a secret is found under whatever key it might appear, even inside
    // another text.
    EXPECT_FALSE(page.body.contains("secret-word"));
    EXPECT_FALSE(page.body.contains("cookie-secret-42"));
    const QJsonObject connection = site(u"shopright"_s).value(u"connection"_s).toObject();
    // The user name is shown as it is; password, cookies and token appear only as yes or no.
    EXPECT_EQ(connection.value(u"user"_s).toString(), u"noa"_s);
    EXPECT_TRUE(connection.value(u"password"_s).toBool());
    EXPECT_TRUE(connection.value(u"cookies"_s).toBool());
    EXPECT_FALSE(connection.value(u"token"_s).toBool());
}

// One raw body for the portal and the way it is refused. Raw bytes allow forms that the JSON
// helper would not produce, such as an array at the top level.
struct RefusalCase
{
    const char *name;
    QByteArray body;
    int status;
    bool detail; // a 400 says why; a 500 has no body at all
};
class PortalRefusal : public PortalRoutes, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(PortalRefusal, FailsOnDemand)
{
    const RefusalCase &row = GetParam();
    const Answer answer = send("POST", path, u"demo"_s, row.body);
    EXPECT_EQ(answer.status, row.status);
    // Exactly one of the two holds for each row: a JSON reason, or a body with nothing in it.
    if (row.detail) {
        EXPECT_FALSE(answer.json().value(u"detail"_s).toString().isEmpty()) << answer.body.toStdString();
    } else {
        EXPECT_TRUE(answer.body.isEmpty()) << answer.body.toStdString();
    }
}

// The text "server error" makes the server answer an empty 500, both as an argument of a run and
// as a credential. "shopright" takes a password or cookies, so a token is refused, and so is a
// password without a user name. Arguments must be texts: the number 3 for "city" gives 400. A
// token of only a space and a newline counts as blank.
INSTANTIATE_TEST_SUITE_P(Cases, PortalRefusal,
    testing::Values(
        RefusalCase {"unknown_site", R"({"op":"run","site":"nowhere","action":"verify"})", 400, true},
        RefusalCase {"unknown_action", R"({"op":"run","site":"shopright","action":"dance"})", 400, true},
        RefusalCase {"write_action", R"({"op":"run","site":"shopright","action":"place_order"})", 400, true},
        RefusalCase {"args_not_texts",
            R"({"op":"run","site":"weatherline","action":"forecast","args":{"city":3}})", 400, true},
        RefusalCase {"argument_server_error",
            R"({"op":"run","site":"weatherline","action":"forecast","args":{"city":"server error"}})", 500,
            false},
        RefusalCase {"mode_not_taken", R"({"op":"connect","site":"shopright","token":"t"})", 400, true},
        RefusalCase {"blank_token", R"({"op":"connect","site":"weatherline","token":" \n"})", 400, true},
        RefusalCase {"password_alone", R"({"op":"connect","site":"shopright","password":"p"})", 400, true},
        RefusalCase {"credential_server_error",
            R"({"op":"connect","site":"shopright","cookies":"server error"})", 500, false},
        RefusalCase {"unknown_op", R"({"op":"dance","site":"shopright"})", 400, true},
        RefusalCase {"not_an_object", R"([1,2])", 400, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace portal_routes_test
