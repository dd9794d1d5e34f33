/*
 * Exercises the marketing pages of the standin server: the list of platforms, adding one to it,
 * the page of one platform and attaching a device there. Tests that change something post first
 * and then fetch again, so they check the stored state and not just the reply. Two tables of bad
 * requests cover roles, unknown names and malformed bodies. The expected counts are those of the
 * demo data, so a change to that data has to be followed here.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include "standin/route_test.h"
#include "standin/system/marketing_routes.h"
#include "support/json_text.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace marketing_routes_test {

namespace {

// Serves both the list (GET) and adding to it (POST); the page of one platform is this path plus
// "/" and its id.
const QString platformsPath = u"webapi/marketing/platforms"_s;

class MarketingRoutes : public RouteTest
{
protected:
    // Fetches the list as the given user and expects 200, so a user who may not read it has to be
    // tested with a direct request.
    QJsonArray platforms(const QString &user = u"demo"_s)
    {
        const Answer answer = send("GET", platformsPath, user);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json().value(u"platforms"_s).toArray();
    }
};

// The demo shows each look of a card: a served logo, a letter tile, nothing running.
TEST_F(MarketingRoutes, DemoHoldsThreePlatformsOfEveryLook)
{
    const QJsonArray list = platforms();
    ASSERT_EQ(list.size(), 3);
    bool logo = false;
    bool letter = false;
    bool idle = false;
    bool hebrew = false;
    // Each look has to occur on at least one platform, and one platform may show several. A
    // missing logo reads as empty text and so counts as a letter tile.
    for (const QJsonValue &one : list) {
        logo = logo || !one[u"logo"_s].toString().isEmpty();
        letter = letter || one[u"logo"_s].toString().isEmpty();
        idle = idle || (one[u"running"_s].toInt() == 0 && one[u"devices_he"_s].toArray().isEmpty());
        // U+05D8 is the Hebrew letter tet; finding it shows that at least one name is in Hebrew.
        hebrew = hebrew || one[u"name"_s].toString().contains(QChar(0x05D8));
        EXPECT_FALSE(one[u"id"_s].toString().isEmpty());
    }
    EXPECT_TRUE(logo && letter && idle && hebrew);
    const QString slug = list.at(0)[u"logo"_s].toString();
    // The first platform in the list must be one with a logo, since its slug is used for the
    // request below.
    ASSERT_FALSE(slug.isEmpty());
    // Asked for with no user: the image is served without a sign-in, unlike the list itself.
    EXPECT_EQ(send("GET", u"logo/"_s + slug + u".png"_s, QString()).status, 200);
}

TEST_F(MarketingRoutes, AnAddedPlatformIsInTheNextList)
{
    const Answer added = send("POST", platformsPath, u"demo"_s,
        jsonText({{u"name"_s, u"Threads"_s}, {u"url"_s, u"https://threads.example/@orvane"_s}}));
    ASSERT_EQ(added.status, 200);
    EXPECT_TRUE(added.json().value(u"ok"_s).toBool());
    const QJsonArray list = platforms();
    // Three from the demo plus the one just added; the new one comes last.
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list.last()[u"name"_s].toString(), u"Threads"_s);
    // Another account's list is its own.
    standin().addUser(u"boss"_s, u"pw"_s, u"owner"_s);
    // The new account starts with the three demo platforms, so 4 here would mean that the addition
    // leaked from one account to the other.
    EXPECT_EQ(platforms(u"boss"_s).size(), 3);
}

// Each row form of the platform page is in the demo, and an attached device joins the page.
TEST_F(MarketingRoutes, APlatformPageHoldsEveryRowFormAndTakesADevice)
{
    const Answer page = send("GET", platformsPath + u"/linkedin"_s);
    ASSERT_EQ(page.status, 200);
    const QJsonObject body = page.json();
    EXPECT_EQ(body.value(u"platform"_s)[u"name"_s].toString(), u"LinkedIn"_s);
    const QJsonArray automations = body.value(u"automations"_s).toArray();
    ASSERT_EQ(automations.size(), 2);
    // Stands for the row form in which an automation names a device that is only planned.
    EXPECT_TRUE(automations.at(1).toObject().contains(u"planned_device_name"_s));
    const QJsonArray devices = body.value(u"devices"_s).toArray();
    ASSERT_EQ(devices.size(), 4);
    QSet<QString> kinds;
    for (const QJsonValue &one : devices)
        kinds.insert(one[u"kind"_s].toString());
    // Four devices share three kinds, so one kind occurs twice. Comparing whole sets also rejects
    // a kind that is not expected.
    EXPECT_EQ(kinds, (QSet<QString> {u"phone"_s, u"browser"_s, u"cloud"_s}));
    const QJsonArray choices = body.value(u"device_choices"_s).toArray();
    ASSERT_EQ(choices.size(), 3);
    // One choice has no Hebrew name, which readers of this list have to cope with.
    EXPECT_EQ(choices.at(1)[u"name_he"_s].toString(), QString());

    // The role may be empty but has to be sent: the same body without it is refused with 400 in
    // the table below.
    const Answer attached = send("POST", platformsPath + u"/linkedin/devices"_s, u"demo"_s,
        jsonText({{u"device"_s, u"c-mac"_s}, {u"role"_s, u""_s}}));
    ASSERT_EQ(attached.status, 200);
    EXPECT_TRUE(attached.json().value(u"ok"_s).toBool());
    const QJsonArray after = send("GET", platformsPath + u"/linkedin"_s).json().value(u"devices"_s).toArray();
    // The four devices from before plus the attached one, at the end of the list.
    ASSERT_EQ(after.size(), 5);
    EXPECT_EQ(after.last()[u"id"_s].toString(), u"c-mac"_s);

    EXPECT_TRUE(send("GET", platformsPath + u"/tiktok"_s).json().value(u"automations"_s).toArray().isEmpty());
    // For this name the answer holds no "platform" at all, so a reader must check for the key
    // before using it.
    EXPECT_FALSE(send("GET", platformsPath + u"/instagram"_s).json().contains(u"platform"_s));
}

// One request to a platform page and its expected status; the path is appended to platformsPath
// and so starts with a slash.
struct PageCase
{
    const char *name;
    QByteArray method;
    QString path;
    QString user;
    QByteArray body;
    int status;
};

class MarketingPageRoutes : public MarketingRoutes, public testing::WithParamInterface<PageCase>
{
};

TEST_P(MarketingPageRoutes, AnswerWithTheirStatus)
{
    const PageCase &row = GetParam();
    EXPECT_EQ(send(row.method, platformsPath + row.path, row.user, row.body).status, row.status);
}

// The member's attach row sends the body that succeeds for the demo user, so the 403 comes from
// the role alone. "/linked%2Fin" has to be looked up as the single id "linked/in" and ends in 404.
// A device that is not among the choices gives 404, while a body lacking a field gives 400.
INSTANTIATE_TEST_SUITE_P(Rows, MarketingPageRoutes,
    testing::Values(PageCase {"memberReads", "GET", u"/linkedin"_s, u"member"_s, {}, 403},
        PageCase {"unknown", "GET", u"/nope"_s, u"demo"_s, {}, 404},
        PageCase {"escapedSlashIsOneSegment", "GET", u"/linked%2Fin"_s, u"demo"_s, {}, 404},
        PageCase {
            "notOffered", "POST", u"/linkedin/devices"_s, u"demo"_s, R"({"device":"x","role":""})", 404},
        PageCase {"roleMissing", "POST", u"/linkedin/devices"_s, u"demo"_s, R"({"device":"c-mac"})", 400},
        PageCase {"memberAttaches", "POST", u"/linkedin/devices"_s, u"member"_s,
            R"({"device":"c-mac","role":""})", 403},
        PageCase {"wrongMethod", "POST", u"/linkedin"_s, u"demo"_s, "{}", 405}),
    [](const auto &row) { return std::string(row.param.name); });

// Has no path, since these requests all go to the list itself.
struct RefusedCase
{
    const char *name;
    QByteArray method;
    QString user;
    QByteArray body;
    int status;
};

class MarketingRefusals : public MarketingRoutes, public testing::WithParamInterface<RefusedCase>
{
};

TEST_P(MarketingRefusals, AnswerWithTheirStatus)
{
    const RefusedCase &row = GetParam();
    EXPECT_EQ(send(row.method, platformsPath, row.user, row.body).status, row.status);
    // Reads the demo user's list whoever sent the request. The count relies on each test starting
    // from fresh demo data, because another test here adds a platform.
    EXPECT_EQ(platforms().size(), 3); // nothing was added
}

// No user at all gives 401, a user without the right gives 403. In the raw string, \t is an escape
// for the JSON parser, so the blank name arrives as a space and a tab.
INSTANTIATE_TEST_SUITE_P(Rows, MarketingRefusals,
    testing::Values(RefusedCase {"memberReads", "GET", u"member"_s, {}, 403},
        RefusedCase {"memberAdds", "POST", u"member"_s, R"({"name":"X","url":""})", 403},
        RefusedCase {"signedOut", "GET", QString(), {}, 401},
        RefusedCase {"blankName", "POST", u"demo"_s, R"({"name":" \t","url":""})", 400},
        RefusedCase {"numberName", "POST", u"demo"_s, R"({"name":5})", 400},
        RefusedCase {"notJson", "POST", u"demo"_s, "name=X", 400},
        RefusedCase {"wrongMethod", "DELETE", u"demo"_s, {}, 405}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace marketing_routes_test
