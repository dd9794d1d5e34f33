#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "standin/standin.h"
#include "standin/route_test.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace connect_terminal_test {

namespace {

class TerminalRoutes : public RouteTest
{
protected:
    void SetUp() override
    {
        RouteTest::SetUp();
        standin().addUser(u"other"_s, u"secret-other"_s);
    }

    // For a linked user this is more than a look: reads bring the terminal's first report closer.
    QJsonObject status(const QString &user = u"demo"_s)
    {
        const Answer answer = send("GET", u"webapi/mt4/status"_s, user);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json();
    }
};

TEST_F(TerminalRoutes, LinkTokenFileReportsAndUnlinkPerUser)
{
    const QJsonObject fresh = status();
    EXPECT_FALSE(fresh.value(u"linked"_s).toBool());
    EXPECT_FALSE(fresh.value(u"connected"_s).toBool());
    EXPECT_TRUE(fresh.value(u"endpoint"_s).toString().startsWith(standin().base().toString()));
    // There is no file to download before a link exists, because the file carries the link's
    // token.
    EXPECT_EQ(send("GET", u"webapi/mt4/ea"_s).status, 404);

    const Answer linked = send("POST", u"webapi/mt4/link"_s);
    ASSERT_EQ(linked.status, 200);
    const QString token = linked.json().value(u"token"_s).toString();
    EXPECT_TRUE(linked.json().value(u"linked"_s).toBool());
    EXPECT_FALSE(token.isEmpty());
    // Linking again keeps the token.
    EXPECT_EQ(send("POST", u"webapi/mt4/link"_s).json().value(u"token"_s).toString(), token);

    const Answer file = send("GET", u"webapi/mt4/ea"_s);
    EXPECT_EQ(file.status, 200);
    EXPECT_TRUE(file.body.contains(token.toUtf8()));

    // Another user has a link of their own, or none.
    EXPECT_FALSE(status(u"other"_s).value(u"linked"_s).toBool());

    // The terminal's first report arrives after a few reads.
    int reads = 0;
    QJsonObject now;
    // Three reads find the terminal silent and the fourth finds it connected. The read for the
    // other user above does not count towards the four. The bound of ten ends the loop if no
    // report comes.
    do {
        now = status();
        ++reads;
    } while (!now.value(u"connected"_s).toBool() && reads < 10);
    EXPECT_EQ(reads, 4);
    EXPECT_EQ(now.value(u"token"_s).toString(), token);
    const QJsonObject account = now.value(u"account"_s).toObject();
    EXPECT_EQ(account.value(u"currency"_s).toString(), u"USD"_s);
    EXPECT_TRUE(account.value(u"balance"_s).isDouble());
    EXPECT_EQ(now.value(u"positions"_s).toArray().size(), 2);

    EXPECT_EQ(send("POST", u"webapi/mt4/unlink"_s, u"demo"_s, "{}").status, 200);
    // Unlinking drops the token and the report together, and the file is gone again.
    const QJsonObject after = status();
    EXPECT_FALSE(after.value(u"linked"_s).toBool());
    EXPECT_FALSE(after.value(u"connected"_s).toBool());
    EXPECT_FALSE(after.contains(u"token"_s));
    EXPECT_EQ(send("GET", u"webapi/mt4/ea"_s).status, 404);
}

// Refusals: wrong methods, a body that is no object, no session, and the scripted 409.
struct RefusalCase
{
    const char *name;
    const char *method;
    const char *path;
    // An empty user sends the request without a session.
    const char *user;
    const char *body;
    int status;
};

class TerminalRefusals : public TerminalRoutes, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(TerminalRefusals, Answer)
{
    const RefusalCase &row = GetParam();
    EXPECT_EQ(send(row.method, QString::fromUtf8(row.path), QString::fromUtf8(row.user), row.body).status,
        row.status);
}

// The list in place of an object is refused for its shape, with a 400. The signed-out rows use the
// right methods, so that the 401 stems from the session.
const RefusalCase refusals[] = {
    {"StatusByPost", "POST", "webapi/mt4/status", "demo", "{}", 405},
    {"LinkByGet", "GET", "webapi/mt4/link", "demo", "", 405},
    {"FileByPost", "POST", "webapi/mt4/ea", "demo", "{}", 405},
    {"UnlinkWithAList", "POST", "webapi/mt4/unlink", "demo", "[]", 400},
    {"StatusSignedOut", "GET", "webapi/mt4/status", "", "", 401},
    {"LinkSignedOut", "POST", "webapi/mt4/link", "", "", 401},
};
INSTANTIATE_TEST_SUITE_P(Cases, TerminalRefusals, testing::ValuesIn(refusals),
    [](const testing::TestParamInfo<RefusalCase> &row) { return std::string(row.param.name); });

TEST_F(TerminalRoutes, AConflictWithAnEmptyBodyOnDemand)
{
    // The last argument limits the scripted answer to one request: the first post gets the 409 and
    // the next one reaches the real route. The refused post must leave the user unlinked.
    standin().answer(u"webapi/mt4/link"_s, 409, {}, "application/json", 1);
    const Answer refused = send("POST", u"webapi/mt4/link"_s);
    EXPECT_EQ(refused.status, 409);
    EXPECT_TRUE(refused.body.isEmpty());
    EXPECT_FALSE(status().value(u"linked"_s).toBool());
    EXPECT_EQ(send("POST", u"webapi/mt4/link"_s).status, 200);
}

} // namespace

} // namespace connect_terminal_test
