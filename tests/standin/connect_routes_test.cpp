#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <string>

#include "standin/standin.h"
#include "standin/route_test.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace connect_routes_test {

namespace {

// Gives one entry per item, so the result is as long as the page. An item without a text slug adds
// an empty string, and a page without an items array gives an empty list.
QStringList slugsOf(const QJsonObject &page)
{
    QStringList slugs;
    for (const QJsonValue &item : page.value(u"items"_s).toArray())
        slugs.append(item.toObject().value(u"slug"_s).toString());
    return slugs;
}

// The helpers return values, so they can use EXPECT but not ASSERT, which needs a void function.
// After an unexpected status the test is marked as failed but runs on with whatever JSON the body
// held.
class ConnectRoutes : public RouteTest
{
protected:
    // The path may carry a query, which must already be encoded because it is passed on as it
    // stands.
    QJsonObject get(const QString &path, const QString &user = u"demo"_s)
    {
        const Answer answer = send("GET", path, user);
        EXPECT_EQ(answer.status, 200) << path.toStdString() << ": " << answer.body.toStdString();
        return answer.json();
    }

    // A 200 here does not mean that the app was connected. The service also answers 200 when it
    // declines, with ok set to false, so callers have to look at ok, kind or missing.
    QJsonObject connect(const QJsonObject &body, const QString &user = u"demo"_s)
    {
        const Answer answer = send(
            "POST", u"webapi/composio/connect"_s, user, QJsonDocument(body).toJson(QJsonDocument::Compact));
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json();
    }

    // A call counts as one poll of the connection. A pending connection moves on by the number of
    // these reads, so an extra call in a test that counts polls shifts its result.
    QString statusOf(const QString &id)
    {
        QUrlQuery query;
        query.addQueryItem(u"id"_s, id);
        return get(u"webapi/composio/connection?"_s + query.toString(QUrl::FullyEncoded))
            .value(u"status"_s)
            .toString();
    }

    // The ids and statuses of the user's connections, whichever key lists them.
    QStringList listed(const QString &user = u"demo"_s)
    {
        const QJsonObject page = get(u"webapi/composio/connections"_s, user);
        // The two accounts get their lists under different keys. With neither key present the
        // value is undefined and the list comes out empty.
        const QJsonArray list
            = (page.contains(u"connections"_s) ? page.value(u"connections"_s) : page.value(u"items"_s))
                  .toArray();
        QStringList out;
        for (const QJsonValue &value : list) {
            const QJsonObject connection = value.toObject();
            // The app key stands in when toolkit is missing or is not text, so an entry with just
            // the app "airtable" and the status ACTIVE becomes "airtable:ACTIVE". Case is kept:
            // "GITHUB:ACTIVE" and "github:ACTIVE" are different entries.
            out.append(connection.value(u"toolkit"_s).toString(connection.value(u"app"_s).toString()) + u':'
                + connection.value(u"status"_s).toString());
        }
        return out;
    }
};

// ---- the connections page

TEST_F(ConnectRoutes, OwnerListsADozenConnectionsInSeveralStates)
{
    // Read directly as well as through listed(), because listed() accepts both shapes and would
    // hide which key was used.
    const QJsonObject page = get(u"webapi/composio/connections"_s);
    ASSERT_TRUE(page.value(u"connections"_s).isArray());
    EXPECT_FALSE(page.contains(u"items"_s));
    const QStringList connections = listed();
    EXPECT_GE(connections.size(), 12);
    // Two live accounts of one app are part of the demo data. The disconnect test relies on them
    // to show that removing one leaves the other.
    EXPECT_EQ(connections.count(u"gmail:ACTIVE"_s), 2);
    EXPECT_TRUE(connections.contains(u"GITHUB:ACTIVE"_s));
    // The leading colon ties the match to the status half of the entry, so an app's name cannot
    // satisfy it.
    for (const QString &status : {u"INITIATED"_s, u"FAILED"_s, u"EXPIRED"_s})
        EXPECT_TRUE(connections.filter(u':' + status).size() == 1) << status.toStdString();
    for (const QJsonValue &value : page.value(u"connections"_s).toArray()) {
        const QJsonObject connection = value.toObject();
        EXPECT_FALSE(connection.value(u"id"_s).toString().isEmpty());
        EXPECT_TRUE(
            connection.value(u"logo"_s).toString().startsWith(standin().base().toString() + u"/logo/"_s));
    }
}

TEST_F(ConnectRoutes, MemberGetsTheOlderShapeAndOthersNothing)
{
    const QJsonObject member = get(u"webapi/composio/connections"_s, u"member"_s);
    EXPECT_FALSE(member.contains(u"connections"_s));
    EXPECT_EQ(member.value(u"items"_s).toArray().size(), 2);

    // An account added during the test has no connections yet. Its reply must still carry the key
    // with an empty array, since a missing key would be undefined and would not compare equal.
    standin().addUser(u"newcomer"_s, u"pass"_s);
    const QJsonObject newcomer = get(u"webapi/composio/connections"_s, u"newcomer"_s);
    EXPECT_EQ(newcomer.value(u"connections"_s), QJsonValue(QJsonArray()));
}

// ---- the catalogue

TEST_F(ConnectRoutes, CataloguePagesFollowTheirCursorsToTheEnd)
{
    QList<qsizetype> sizes;
    QStringList slugs;
    QString cursor;
    // 150 apps at 60 a page need three requests. The bound of five ends the loop if the cursors
    // never run out, and the size check below then fails.
    for (int page = 0; page < 5; ++page) {
        // The first request sends no cursor at all. Later ones paste it in unencoded, so a cursor
        // has to consist of characters a query can hold.
        const QJsonObject body = get(
            u"webapi/composio/apps?limit=60"_s + (cursor.isEmpty() ? QString() : u"&cursor="_s + cursor));
        sizes.append(body.value(u"items"_s).toArray().size());
        slugs += slugsOf(body);
        // The last page is marked by the absence of the key, not by an empty cursor. An empty one
        // would start again at the first page, hence the assertion below.
        if (!body.contains(u"next_cursor"_s))
            break;
        cursor = body.value(u"next_cursor"_s).toString();
        ASSERT_FALSE(cursor.isEmpty());
    }
    EXPECT_EQ(sizes, (QList<qsizetype> {60, 60, 30}));
    // The sizes add up to 60 + 60 + 30 = 150. With 150 distinct slugs, no app was repeated at a
    // page boundary.
    EXPECT_EQ(QSet<QString>(slugs.cbegin(), slugs.cend()).size(), 150) << "a slug repeats across pages";
}

TEST_F(ConnectRoutes, CatalogueMarksAppsWithALiveConnection)
{
    // Looking up a slug that is not on the page gives an empty object, whose connected value is
    // undefined. That equals neither true nor false, so a missing app fails the checks below.
    QHash<QString, QJsonObject> apps;
    for (const QJsonValue &item : get(u"webapi/composio/apps?limit=60"_s).value(u"items"_s).toArray())
        apps.insert(item.toObject().value(u"slug"_s).toString(), item.toObject());
    EXPECT_EQ(apps.value(u"gmail"_s).value(u"connected"_s), QJsonValue(true));
    EXPECT_EQ(apps.value(u"github"_s).value(u"connected"_s), QJsonValue(true)) << "toolkit in capitals";
    EXPECT_EQ(apps.value(u"airtable"_s).value(u"connected"_s), QJsonValue(true)) << "known by its app";
    EXPECT_EQ(apps.value(u"hubspot"_s).value(u"connected"_s), QJsonValue(false));
    // A failed connection does not count as connected, yet its status is still reported. An app
    // without a connection, such as stripe, has no connection_id key.
    EXPECT_EQ(apps.value(u"hubspot"_s).value(u"connection_status"_s), QJsonValue(u"FAILED"_s));
    EXPECT_EQ(apps.value(u"stripe"_s).value(u"connected"_s), QJsonValue(false));
    EXPECT_FALSE(apps.value(u"stripe"_s).contains(u"connection_id"_s));
}

// One search and the slugs it must and must not return. The page may hold further matches that a
// row does not mention.
struct SearchCase
{
    const char *name;
    QString query; // as sent, encoded
    QStringList include;
    QStringList exclude;
};

class CatalogueSearch : public ConnectRoutes, public testing::WithParamInterface<SearchCase>
{
};

TEST_P(CatalogueSearch, MatchesNameAndSlugInAnyCase)
{
    // Reads a single page, so a row's query has to match no more than 60 apps for its lists to be
    // conclusive.
    const QStringList slugs = slugsOf(get(u"webapi/composio/apps?limit=60&search="_s + GetParam().query));
    for (const QString &slug : GetParam().include)
        EXPECT_TRUE(slugs.contains(slug)) << slug.toStdString();
    for (const QString &slug : GetParam().exclude)
        EXPECT_FALSE(slugs.contains(slug)) << slug.toStdString();
}

// "GIT" finds lower-case slugs. "google%20cal" decodes to a text with a space, which the slug
// googlecalendar lacks, so it has to match the name. The function at the end names the tests after
// the rows, so row names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, CatalogueSearch,
    testing::Values(SearchCase {"capitals", u"GIT"_s, {u"github"_s, u"gitlab"_s}, {u"gmail"_s}},
        SearchCase {"byNameWithSpace", u"google%20cal"_s, {u"googlecalendar"_s}, {u"googledrive"_s}},
        SearchCase {"bySlugOnly", u"microsoftteams"_s, {u"microsoftteams"_s}, {u"outlook"_s}},
        SearchCase {"nothing", u"zzqq"_s, {}, {u"gmail"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ConnectRoutes, SearchPagesToo)
{
    // The single letter matches more than ten apps, so a limit of 10 leaves a second page to
    // fetch. The search text is sent again along with the cursor.
    const QJsonObject first = get(u"webapi/composio/apps?limit=10&search=e"_s);
    ASSERT_TRUE(first.contains(u"next_cursor"_s));
    const QJsonObject second
        = get(u"webapi/composio/apps?limit=10&search=e&cursor="_s + first.value(u"next_cursor"_s).toString());
    const QStringList one = slugsOf(first);
    for (const QString &slug : slugsOf(second))
        EXPECT_FALSE(one.contains(slug)) << slug.toStdString();
    // A cursor the service did not issue is refused, rather than taken as a request for the first
    // page.
    EXPECT_EQ(send("GET", u"webapi/composio/apps?limit=60&cursor=bogus"_s).status, 400);
}

// ---- what an app needs, and connecting it

TEST_F(ConnectRoutes, RequirementsOfEachKindOfApp)
{
    const QJsonObject gmail = get(u"webapi/composio/requirements?toolkit=gmail"_s);
    EXPECT_EQ(gmail.value(u"managed"_s), QJsonValue(true));
    EXPECT_EQ(gmail.value(u"auth_scheme"_s), QJsonValue(u"OAUTH2"_s));
    EXPECT_EQ(gmail.value(u"fields"_s), QJsonValue(QJsonArray()));

    const QJsonObject stripe = get(u"webapi/composio/requirements?toolkit=stripe"_s);
    EXPECT_EQ(stripe.value(u"managed"_s), QJsonValue(false));
    EXPECT_TRUE(stripe.value(u"auth_guide_url"_s).toString().startsWith(u"https://"_s));
    const QJsonArray fields = stripe.value(u"fields"_s).toArray();
    // Must stop the test on a wrong size, because the lines below index both fields. Their order
    // matters too: the secret one comes first.
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields.at(0).toObject().value(u"is_secret"_s), QJsonValue(true));
    EXPECT_EQ(fields.at(1).toObject().value(u"is_secret"_s), QJsonValue(false));
    const QJsonObject names = fields.at(0).toObject().value(u"display_name_i18n"_s).toObject();
    EXPECT_TRUE(names.contains(u"he"_s) && names.contains(u"ru"_s));

    EXPECT_EQ(
        get(u"webapi/composio/requirements?toolkit=hackernews"_s).value(u"no_auth"_s), QJsonValue(true));
    // An unknown app is no error here: the reply is a 200 that echoes the name. Comparing the
    // whole object also rules out additional keys.
    EXPECT_EQ(get(u"webapi/composio/requirements?toolkit=nosuchapp"_s),
        (QJsonObject {{u"name"_s, u"nosuchapp"_s}}));
}

TEST_F(ConnectRoutes, KeyAppAsksForEveryRequiredFieldThenOpensTheProvider)
{
    // Without credentials both fields are reported as missing, in the order in which the app
    // declares them.
    const QJsonObject bare = connect({{u"toolkit"_s, u"stripe"_s}});
    EXPECT_EQ(bare.value(u"ok"_s), QJsonValue(false));
    EXPECT_EQ(bare.value(u"status"_s), QJsonValue(u"needs_credentials"_s));
    EXPECT_EQ(bare.value(u"fields"_s).toArray().size(), 2);
    EXPECT_EQ(bare.value(u"missing"_s), QJsonValue(QJsonArray {u"secret_key"_s, u"account_id"_s}));

    // One field is filled and the other holds three spaces. Just the blank one is reported, so the
    // filled one was accepted.
    const QJsonObject half = connect({{u"toolkit"_s, u"stripe"_s},
        {u"credentials"_s, QJsonObject {{u"secret_key"_s, u"sk_test_1"_s}, {u"account_id"_s, u"   "_s}}}});
    EXPECT_EQ(half.value(u"missing"_s), QJsonValue(QJsonArray {u"account_id"_s}))
        << "blank counts as missing";

    const QJsonObject full = connect({{u"toolkit"_s, u"stripe"_s},
        {u"credentials"_s, QJsonObject {{u"secret_key"_s, u"sk_test_1"_s}, {u"account_id"_s, u"acct_1"_s}}}});
    EXPECT_EQ(full.value(u"ok"_s), QJsonValue(true));
    // This app opens a provider page even after its keys are complete, unlike sendgrid in the
    // table below, which becomes active at once.
    EXPECT_EQ(full.value(u"kind"_s), QJsonValue(u"oauth"_s));
    EXPECT_FALSE(full.value(u"connection_id"_s).toString().isEmpty());
    const QString redirect = full.value(u"redirect_url"_s).toString();
    ASSERT_TRUE(redirect.startsWith(standin().base().toString() + u"/oauth/stripe"_s))
        << redirect.toStdString();
    // send() takes a path relative to the base, so the base and the slash after it are cut off: a
    // base of 20 characters drops 21. The empty user sends the request without a session, as the
    // provider's page needs none.
    const Answer window = send("GET", redirect.mid(standin().base().toString().size() + 1), {});
    EXPECT_EQ(window.status, 200);
    EXPECT_TRUE(window.type.startsWith("text/html"));
}

TEST_F(ConnectRoutes, OAuthConnectionIsPendingThreePollsThenJoinsTheList)
{
    const QJsonObject reply = connect({{u"toolkit"_s, u"dropbox"_s}});
    ASSERT_EQ(reply.value(u"kind"_s), QJsonValue(u"oauth"_s));
    const QString id = reply.value(u"connection_id"_s).toString();
    QStringList statuses;
    // Polls 0, 1 and 2 answer INITIATED, poll 3 answers ACTIVE and poll 4 shows that it stays so.
    // The list is read in between without moving the count, which goes by status reads alone.
    for (int poll = 0; poll < 5; ++poll) {
        statuses.append(statusOf(id));
        if (poll < 3) {
            EXPECT_FALSE(listed().contains(u"dropbox:ACTIVE"_s)) << "listed before the provider answered";
        }
    }
    EXPECT_EQ(
        statuses, (QStringList {u"INITIATED"_s, u"INITIATED"_s, u"INITIATED"_s, u"ACTIVE"_s, u"ACTIVE"_s}));
    EXPECT_EQ(listed().count(u"dropbox:ACTIVE"_s), 1);
    // A second request for an app that is now live starts no new sign-in.
    EXPECT_EQ(connect({{u"toolkit"_s, u"dropbox"_s}}).value(u"kind"_s), QJsonValue(u"already_connected"_s));
    EXPECT_EQ(listed(u"member"_s).filter(u"dropbox"_s), QStringList()) << "another user's list changed";
}

TEST_F(ConnectRoutes, BrokenAppFailsAfterItsPolls)
{
    const QString id = connect({{u"toolkit"_s, u"brokenapp"_s}}).value(u"connection_id"_s).toString();
    QString status;
    // The first three polls are pending, as for other apps, and the fourth brings the outcome.
    // Just the last status is kept.
    for (int poll = 0; poll < 4; ++poll)
        status = statusOf(id);
    EXPECT_EQ(status, u"FAILED"_s);
    EXPECT_FALSE(listed().contains(u"brokenapp:ACTIVE"_s));
    EXPECT_EQ(send("GET", u"webapi/composio/connection?id=ca_unknown"_s).status, 404);
    // An id that belongs to someone else gets the same 404 as one that does not exist.
    EXPECT_EQ(send("GET", u"webapi/composio/connection?id="_s + id, u"member"_s).status, 404)
        << "another user's connection answered";
}

// A connect request as raw JSON, with the reply it gets and its immediate effect on the list.
struct ConnectCase
{
    const char *name;
    const char *body;
    const char *kind; // empty: none
    bool ok;
    const char *joins; // the entry that joins the list at once; empty: none
};

class ConnectReplies : public ConnectRoutes, public testing::WithParamInterface<ConnectCase>
{
};

TEST_P(ConnectReplies, AnswerAsTheServiceDoes)
{
    // The list is taken before and after the request, and the difference is what the request
    // added.
    const QStringList before = listed();
    const QJsonObject reply = connect(QJsonDocument::fromJson(GetParam().body).object());
    EXPECT_EQ(reply.value(u"ok"_s).toBool(), GetParam().ok);
    // A reply without a kind reads as an empty string, which is how the rows write "none".
    EXPECT_EQ(reply.value(u"kind"_s).toString(), QString::fromUtf8(GetParam().kind));
    QStringList added = listed();
    // Takes out one copy per earlier entry. The demo list holds "gmail:ACTIVE" twice, so a third
    // copy would be left over and noticed, which removing by value would miss.
    for (const QString &entry : before)
        added.removeOne(entry);
    EXPECT_EQ(added, *GetParam().joins ? QStringList {QString::fromUtf8(GetParam().joins)} : QStringList());
}

// A forced gmail request opens a new sign-in, but nothing joins the list until that is polled to
// its end. Force must be a JSON boolean; the text "true" is ignored. A key with spaces around it
// is accepted, while an empty one is declined with ok false.
INSTANTIATE_TEST_SUITE_P(Rows, ConnectReplies,
    testing::Values(ConnectCase {"liveAppUnforced", R"({"toolkit":"gmail"})", "already_connected", true, ""},
        ConnectCase {"liveAppInCapitals", R"({"toolkit":"GitHub"})", "already_connected", true, ""},
        ConnectCase {"liveAppForced", R"({"toolkit":"gmail","force":true})", "oauth", true, ""},
        ConnectCase {
            "forceAsTextIsNotForce", R"({"toolkit":"gmail","force":"true"})", "already_connected", true, ""},
        ConnectCase {"noAuth", R"({"toolkit":"hackernews"})", "no_auth", true, "hackernews:ACTIVE"},
        ConnectCase {"keyAlone", R"({"toolkit":"sendgrid","credentials":{"api_key":" SG.1 "}})", "api_key",
            true, "sendgrid:ACTIVE"},
        ConnectCase {"keyMissing", R"({"toolkit":"sendgrid","credentials":{"api_key":""}})", "", false, ""},
        ConnectCase {"unknownApp", R"({"toolkit":"nosuchapp"})", "", false, ""}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ConnectRoutes, ConnectRefusesABodyWithoutToolkit)
{
    // An array has no toolkit and the number 5 is no text, so both are malformed requests with a
    // 400. A well-formed but unknown toolkit gets a 200 with ok false instead.
    EXPECT_EQ(send("POST", u"webapi/composio/connect"_s, u"demo"_s, "[1]").status, 400);
    EXPECT_EQ(send("POST", u"webapi/composio/connect"_s, u"demo"_s, R"({"toolkit":5})").status, 400);
}

// ---- logos and sign-in

struct LogoCase
{
    const char *name;
    QString path;
    bool png;
};

class Logos : public ConnectRoutes, public testing::WithParamInterface<LogoCase>
{
};

TEST_P(Logos, PngForSomeAnHtmlPageForTheRest)
{
    // Sent without a user: logos are served without a session.
    const Answer answer = send("GET", GetParam().path, {});
    if (GetParam().png) {
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.type, "image/png");
        // These eight bytes are the signature that opens every PNG file.
        EXPECT_TRUE(answer.body.startsWith("\x89PNG\r\n\x1a\n"));
    } else {
        EXPECT_EQ(answer.status, 404);
        EXPECT_TRUE(answer.type.startsWith("text/html"));
        EXPECT_TRUE(answer.body.contains("<html>"));
    }
}

// Slugs match in capitals too. An escaped slash or question mark, a name of dots and a deeper
// folder all give the 404 page, even where the decoded path would seem to lead back to a known
// logo.
INSTANTIATE_TEST_SUITE_P(Rows, Logos,
    testing::Values(LogoCase {"known", u"logo/gmail.png?v=1"_s, true},
        LogoCase {"madeUp", u"logo/brightledger.png?v=1"_s, true},
        LogoCase {"capitals", u"logo/GITHUB.png?v=1"_s, true},
        LogoCase {"listedByTheClientOnly", u"logo/metatrader4.png?v=1"_s, true},
        LogoCase {"unknown", u"logo/nosuchapp.png?v=1"_s, false},
        LogoCase {"escapedSlash", u"logo/gmail%2F..%2Fgmail.png?v=1"_s, false},
        LogoCase {"escapedQuestion", u"logo/gmail%3F.png?v=1"_s, false},
        LogoCase {"dots", u"logo/...png?v=1"_s, false},
        LogoCase {"deeper", u"logo/x/gmail.png?v=1"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- disconnecting

TEST_F(ConnectRoutes, DisconnectRemovesOnlyThatConnectionOfThatUser)
{
    const qsizetype before = listed().size();
    const qsizetype memberBefore = listed(u"member"_s).size();
    // Removes one of the two live Gmail accounts, so the checks that follow can tell removal by id
    // from removal by app.
    const Answer answer = send("POST", u"webapi/composio/disconnect"_s, u"demo"_s, R"({"id":"ca_gmail_1"})");
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    EXPECT_EQ(listed().size(), before - 1);
    EXPECT_EQ(listed().count(u"gmail:ACTIVE"_s), 1) << "the other Gmail account went too";
    EXPECT_EQ(statusOf(u"ca_gmail_2"_s), u"ACTIVE"_s);
    EXPECT_EQ(send("GET", u"webapi/composio/connection?id=ca_gmail_1"_s).status, 404);
    EXPECT_EQ(send("POST", u"webapi/composio/disconnect"_s, u"demo"_s, R"({"id":"ca_gmail_1"})").status, 404)
        << "removed twice";
    // The member names an id that the owner holds. The answer is 404, and both lists are measured
    // again afterwards.
    EXPECT_EQ(
        send("POST", u"webapi/composio/disconnect"_s, u"member"_s, R"({"id":"ca_slack_1"})").status, 404)
        << "another user's connection removed";
    EXPECT_EQ(listed(u"member"_s).size(), memberBefore);
    EXPECT_EQ(listed().size(), before - 1);
}

struct RefusedDisconnect
{
    const char *name;
    QByteArray method;
    QByteArray body;
    int status;
};

class DisconnectRefusals : public ConnectRoutes, public testing::WithParamInterface<RefusedDisconnect>
{
};

TEST_P(DisconnectRefusals, LeaveTheListAsItWas)
{
    // The whole list is compared, order included, not just its length.
    const QStringList before = listed();
    EXPECT_EQ(send(GetParam().method, u"webapi/composio/disconnect"_s, u"demo"_s, GetParam().body).status,
        GetParam().status);
    EXPECT_EQ(listed(), before);
}

// Bodies without a usable text id give 400, a well-formed id that nobody has gives 404, and the
// wrong method gives 405.
INSTANTIATE_TEST_SUITE_P(ConnectRoutes, DisconnectRefusals,
    testing::Values(RefusedDisconnect {"NoBody", "POST", {}, 400},
        RefusedDisconnect {"NotJson", "POST", "id=ca_slack_1", 400},
        RefusedDisconnect {"EmptyId", "POST", R"({"id":""})", 400},
        RefusedDisconnect {"NumberId", "POST", R"({"id":7})", 400},
        RefusedDisconnect {"UnknownId", "POST", R"({"id":"ca_nobody"})", 404},
        RefusedDisconnect {"WrongMethod", "GET", {}, 405}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ConnectRoutes, BrokenAppConnectionRefusesToGoWith500)
{
    const QString id = connect({{u"toolkit"_s, u"brokenapp"_s}}).value(u"connection_id"_s).toString();
    // Four polls bring the connection to FAILED. The assertion after them makes sure that it is
    // listed, since otherwise the refusal below would prove nothing.
    for (int poll = 0; poll < 4; ++poll)
        statusOf(id);
    ASSERT_TRUE(listed().contains(u"brokenapp:FAILED"_s));
    const QByteArray body = QJsonDocument(QJsonObject {{u"id"_s, id}}).toJson(QJsonDocument::Compact);
    const Answer answer = send("POST", u"webapi/composio/disconnect"_s, u"demo"_s, body);
    EXPECT_EQ(answer.status, 500);
    EXPECT_FALSE(answer.json().value(u"detail"_s).toString().isEmpty()) << answer.body.toStdString();
    EXPECT_TRUE(listed().contains(u"brokenapp:FAILED"_s));
}

TEST_F(ConnectRoutes, SignedInPathsRefuseRequestsWithoutASession)
{
    for (const QString &path : {u"webapi/composio/connections"_s, u"webapi/composio/apps?limit=60"_s,
             u"webapi/composio/requirements?toolkit=gmail"_s, u"webapi/composio/connection?id=ca_gmail_1"_s,
             u"webapi/whatsapp/status?slot=1"_s, u"webapi/mt4/status"_s})
        EXPECT_EQ(send("GET", path, {}).status, 401) << path.toStdString();
    // The bodies are valid ones, so the 401 can come just from the absent session and not from a
    // malformed request.
    EXPECT_EQ(send("POST", u"webapi/composio/connect"_s, {}, R"({"toolkit":"hackernews"})").status, 401);
    EXPECT_EQ(send("POST", u"webapi/composio/disconnect"_s, {}, R"({"id":"ca_gmail_1"})").status, 401);
}

TEST_F(ConnectRoutes, WhatsappSlotsAndTerminal)
{
    // Slot 1 is linked from the start, slot 2 waits with a code to scan, and slot 3 is outside the
    // accepted range.
    const QJsonObject one = get(u"webapi/whatsapp/status?slot=1"_s);
    EXPECT_EQ(one.value(u"connected"_s), QJsonValue(true));
    const QJsonObject two = get(u"webapi/whatsapp/status?slot=2"_s);
    EXPECT_EQ(two.value(u"ok"_s), QJsonValue(true));
    EXPECT_EQ(two.value(u"status"_s), QJsonValue(u"qr"_s));
    EXPECT_EQ(send("GET", u"webapi/whatsapp/status?slot=3"_s).status, 400);
    EXPECT_EQ(get(u"webapi/mt4/status"_s).value(u"linked"_s), QJsonValue(false));
}

} // namespace

} // namespace connect_routes_test
