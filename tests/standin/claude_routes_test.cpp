#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

#include <iterator>

#include <gtest/gtest.h>

#include "standin/route_test.h"
#include "standin/standin.h"
#include "support/json_text.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace claude_routes_test {

namespace {

// Holds a space, &, =, + and #, which have a meaning of their own in an address, so a scope that
// is badly escaped or decoded does not come back the same.
const QString opsScope = u"seat-ops & sales=1+2 #east"_s;

// Every byte of the text escaped, as the page escapes a scope for a query.
QString escaped(const QString &text)
{
    QString out;
    // Works on UTF-8 bytes. The cast to quint8 keeps a byte above 127 from turning negative where
    // char is signed, and the padding gives two digits: s becomes %73, and a byte of 10 would
    // become %0A instead of %A.
    for (const char c : text.toUtf8())
        out += u'%' + QString::number(quint8(c), 16).toUpper().rightJustified(2, u'0');
    return out;
}

class ClaudeRoutes : public RouteTest
{
protected:
    // The pool of a scope with the weekly allowances, as the accounts page asks for it.
    QJsonObject pool(const QString &scope = {}, const QString &user = u"demo"_s)
    {
        QString path = u"webapi/claude-accounts?usage=1"_s;
        // An empty scope leaves the parameter out, which shows the user's own pool.
        if (!scope.isEmpty())
            path += u"&scope="_s + escaped(scope);
        const Answer answer = send("GET", path, user);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json();
    }

    // Finds a slot by its number and not by its place in the list, as the numbers have gaps: the
    // owner's system slot is 100, and a disconnected slot leaves a hole. A number that is not
    // listed gives an empty object, which also serves as proof that a slot is gone.
    static QJsonObject slotIn(const QJsonObject &pool, int number)
    {
        for (const QJsonValue &slot : pool.value(u"slots"_s).toArray()) {
            if (slot.toObject().value(u"slot"_s).toInt() == number)
                return slot.toObject();
        }
        return {};
    }

    // Posts a change, with what as the last part of the path. The scope travels in the JSON body
    // here, so unlike in pool() it needs no query escaping.
    Answer post(const QString &what, const QJsonObject &body, const QString &user = u"demo"_s)
    {
        return send("POST", u"webapi/claude-accounts/"_s + what, user, jsonText(body));
    }
};

// The pool each user sees for each scope.
struct PoolCase
{
    const char *name;
    const char *user;
    // Appended to the address as it stands, so it brings its own question mark; empty means the
    // bare address.
    const char *query;
    bool visible;
    bool admin;
    // The scope that the reply reports, which can differ from the one asked for: scope=owner comes
    // back as an empty string.
    const char *scope;
    const char *mode;
    // The limit on a pool's own slots. The system slot is not counted, which is how the owner has
    // four slots with a limit of 3.
    int maxSlots;
    int slots;
    // Length of the seat list, which is 0 for a user who is not an administrator.
    int seats;
};

class ClaudePools : public ClaudeRoutes, public testing::WithParamInterface<PoolCase>
{
};

TEST_P(ClaudePools, Answer)
{
    const PoolCase &row = GetParam();
    // Gives the Newcomer row an account to sign in with. A user added this way has no pool and is
    // shown nothing.
    standin().addUser(u"newcomer"_s, u"secret-newcomer"_s);
    const Answer answer = send(
        "GET", u"webapi/claude-accounts"_s + QString::fromUtf8(row.query), QString::fromUtf8(row.user));
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    EXPECT_EQ(answer.type, "application/json");
    const QJsonObject shown = answer.json();
    EXPECT_EQ(shown.value(u"visible"_s).toBool(), row.visible);
    EXPECT_EQ(shown.value(u"admin"_s).toBool(), row.admin);
    // toString() gives an empty string for a missing key too, so the rows that expect an empty
    // scope need this check of the type.
    EXPECT_TRUE(shown.value(u"scope"_s).isString());
    EXPECT_EQ(shown.value(u"scope"_s).toString(), QString::fromUtf8(row.scope));
    EXPECT_EQ(shown.value(u"mode"_s).toString(), QString::fromUtf8(row.mode));
    // The -1 stands for a missing key, so the newcomer's expected 0 has to be sent by the server.
    EXPECT_EQ(shown.value(u"max_slots"_s).toInt(-1), row.maxSlots);
    EXPECT_EQ(shown.value(u"slots"_s).toArray().size(), row.slots);
    EXPECT_EQ(shown.value(u"seats"_s).toArray().size(), row.seats);
}

// The first four rows are four ways to ask for one and the same pool. The MemberSeat row and the
// Member rows hold one slot each but are different pools, with limits of 3 and 2.
const PoolCase pools[] = {
    {"OwnerBare", "demo", "", true, true, "", "system", 3, 4, 3},
    {"OwnerWithUsage", "demo", "?usage=1", true, true, "", "system", 3, 4, 3},
    {"OwnerByOwnerScope", "demo", "?usage=1&scope=owner", true, true, "", "system", 3, 4, 3},
    {"OwnerEmptyScope", "demo", "?usage=1&scope=", true, true, "", "system", 3, 4, 3},
    {"MemberSeat", "demo", "?usage=1&scope=seat-member", true, true, "seat-member", "byo", 3, 1, 3},
    {"Member", "member", "?usage=1", true, false, "", "byo", 2, 1, 0},
    {"MemberBare", "member", "", true, false, "", "byo", 2, 1, 0},
    {"Newcomer", "newcomer", "?usage=1", false, false, "", "", 0, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, ClaudePools, testing::ValuesIn(pools),
    [](const testing::TestParamInfo<PoolCase> &row) { return std::string(row.param.name); });

// The owner's own pool: one slot of each kind, in the service's order.
struct SlotCase
{
    int number;
    bool system;
    bool connected;
    // The word walled also decides whether walled_until must be a number; the test derives that
    // from here instead of from a column of its own.
    const char *status;
    const char *email;
    const char *plan;
    const char *routing;
    const char *lastError;
    bool runsSystem;
    double share; // -1: none
    const char *usage; // the weekly allowance's status with usage=1; empty: none
};

// The order matters, since the test compares by position: the system slot comes first in spite of
// its number 100.
const SlotCase ownerSlots[] = {
    {100, true, true, "active", "", "max", "all", "", true, 0.4, ""},
    {1, false, true, "active", "noa@example.com", "pro", "all", "", false, 0.016, "available"},
    {2, false, true, "walled", "omer@example.com", "max", "morrow_only", "", false, -1, "reconnect"},
    {3, false, false, "reconnect", "lior@example.com", "pro", "all", "Token expired", false, -1, ""},
};

TEST_F(ClaudeRoutes, TheOwnerSeesEveryKindOfSlotWithUsageOnlyWhenAsked)
{
    // The base for the two times checked at the end. The margins there absorb the seconds between
    // this reading of the clock and the server's.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject full = pool();
    const QJsonObject bare = send("GET", u"webapi/claude-accounts"_s).json();
    const QJsonArray slots = full.value(u"slots"_s).toArray();
    // Fatal, because the loop uses its index on a plain array, which has no bounds check.
    ASSERT_EQ(slots.size(), qsizetype(std::size(ownerSlots)));
    for (qsizetype at = 0; at < slots.size(); ++at) {
        const SlotCase &row = ownerSlots[at];
        const QJsonObject slot = slots.at(at).toObject();
        // Adds the slot number to the failures inside the loop, which would otherwise not tell
        // which row they belong to.
        SCOPED_TRACE(row.number);
        EXPECT_EQ(slot.value(u"slot"_s).toInt(), row.number);
        EXPECT_EQ(slot.value(u"system"_s).toBool(), row.system);
        EXPECT_EQ(slot.value(u"connected"_s).toBool(), row.connected);
        EXPECT_EQ(slot.value(u"status"_s).toString(), QString::fromUtf8(row.status));
        EXPECT_EQ(slot.value(u"email"_s).toString(), QString::fromUtf8(row.email));
        EXPECT_EQ(slot.value(u"plan"_s).toString(), QString::fromUtf8(row.plan));
        EXPECT_EQ(slot.value(u"routing"_s).toString(), QString::fromUtf8(row.routing));
        EXPECT_EQ(slot.value(u"last_error"_s).toString(), QString::fromUtf8(row.lastError));
        EXPECT_EQ(slot.value(u"runs_system"_s).toBool(), row.runsSystem);
        EXPECT_EQ(slot.value(u"removable"_s).toBool(), !row.system);
        // A negative share means that the key must be absent, not zero. Slot 1 with 0.016 takes
        // the second branch, slots 2 and 3 the first.
        if (row.share < 0)
            EXPECT_FALSE(slot.contains(u"team_share"_s));
        else
            EXPECT_EQ(slot.value(u"team_share"_s).toDouble(-1), row.share);
        // A slot without weekly_usage gives an empty object and so an empty status, which matches
        // the empty column of slots 100 and 3.
        EXPECT_EQ(slot.value(u"weekly_usage"_s).toObject().value(u"status"_s).toString(),
            QString::fromUtf8(row.usage));
        EXPECT_EQ(slot.value(u"walled_until"_s).isDouble(),
            QStringView(u"walled") == QString::fromUtf8(row.status));
        EXPECT_FALSE(bare.value(u"slots"_s).toArray().at(at).toObject().contains(u"weekly_usage"_s))
            << "the bare address carried the weekly allowance";
    }

    const QJsonObject usage = slotIn(full, 1).value(u"weekly_usage"_s).toObject();
    EXPECT_EQ(usage.value(u"remaining_percent"_s).toDouble(), 63.0);
    const QDateTime resets = QDateTime::fromString(usage.value(u"resets_at"_s).toString(), Qt::ISODateWithMs);
    ASSERT_TRUE(resets.isValid()) << usage.value(u"resets_at"_s).toString().toStdString();
    // The reset has to lie more than a day ahead, a day being 86400 seconds.
    EXPECT_GT(resets.toSecsSinceEpoch(), now + 86400);

    const QJsonValue walledUntil = slotIn(full, 2).value(u"walled_until"_s);
    // toInteger() returns 0 for a number with a fraction, so 1.5 would be compared with 0 and
    // fail, while a whole number equals itself.
    EXPECT_EQ(walledUntil.toDouble(), double(walledUntil.toInteger())) << "not whole seconds";
    // The wall ends two hours, or 7200 seconds, after the base, and the value may be off by 60 to
    // either side.
    EXPECT_NEAR(double(walledUntil.toInteger()), double(now + 2 * 3600), 60.0);
}

TEST_F(ClaudeRoutes, TheAdministratorSeesEverySeatInEveryPoolOfThem)
{
    struct SeatCase
    {
        QString scope;
        QString username;
        QString mode;
    };
    // In the order in which a pool lists them. The owner's seat says byo here, although the
    // owner's pool itself reports the mode system.
    const SeatCase seats[] = {
        {u"owner"_s, u"demo"_s, u"byo"_s},
        {u"seat-member"_s, u"member"_s, u"byo"_s},
        {opsScope, u"ops"_s, u"shared"_s},
    };
    // The picker stays whichever pool is shown.
    for (const QString &scope : {QString(), u"seat-member"_s, opsScope}) {
        const QJsonArray listed = pool(scope).value(u"seats"_s).toArray();
        ASSERT_EQ(listed.size(), qsizetype(std::size(seats))) << scope.toStdString();
        for (qsizetype at = 0; at < listed.size(); ++at) {
            const QJsonObject seat = listed.at(at).toObject();
            EXPECT_EQ(seat.value(u"scope"_s).toString(), seats[at].scope);
            EXPECT_EQ(seat.value(u"username"_s).toString(), seats[at].username);
            EXPECT_EQ(seat.value(u"mode"_s).toString(), seats[at].mode);
        }
    }
    const QJsonObject ops = pool(opsScope);
    EXPECT_EQ(ops.value(u"mode"_s).toString(), u"shared"_s);
    EXPECT_EQ(slotIn(ops, 1).value(u"email"_s).toString(), u"ops@example.com"_s);
    EXPECT_TRUE(slotIn(ops, 1).value(u"connected"_s).toBool());
}

// A scope travels in the query however it is escaped, and comes back as it was.
struct ScopeCase
{
    const char *name;
    const char *query; // after "webapi/claude-accounts?usage=1&scope="
};

class ClaudeScopes : public ClaudeRoutes, public testing::WithParamInterface<ScopeCase>
{
};

TEST_P(ClaudeScopes, ComeBackIntact)
{
    const Answer answer
        = send("GET", u"webapi/claude-accounts?usage=1&scope="_s + QString::fromUtf8(GetParam().query));
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    // The whole scope has to match, so a plus read as a space, giving 1 2 instead of 1+2, would
    // fail the PlusAsItIs row.
    EXPECT_EQ(answer.json().value(u"scope"_s).toString(), opsScope);
    EXPECT_EQ(answer.json().value(u"mode"_s).toString(), u"shared"_s);
}

// The spellings differ in how much is escaped and in the case of the hex digits. The first is what
// escaped() makes of the same scope.
const ScopeCase scopes[] = {
    {"EveryByteEscaped", "%73%65%61%74%2D%6F%70%73%20%26%20%73%61%6C%65%73%3D%31%2B%32%20%23%65%61%73%74"},
    {"DelimitersEscaped", "seat-ops%20%26%20sales%3D1%2B2%20%23east"},
    {"PlusAsItIs", "seat-ops%20%26%20sales%3D1+2%20%23east"},
    {"LowerCaseEscapes", "seat-ops%20%26%20sales%3d1%2b2%20%23east"},
};
INSTANTIATE_TEST_SUITE_P(Cases, ClaudeScopes, testing::ValuesIn(scopes),
    [](const testing::TestParamInfo<ScopeCase> &row) { return std::string(row.param.name); });

TEST_F(ClaudeRoutes, ModeRoutingAndDisconnectChangeOnlyTheirPool)
{
    // The seat starts as byo, so shared is a real change. It has to show in the seat's pool and in
    // its row of the seat list, where it is the second, while the owner's pool stays at system.
    EXPECT_EQ(post(u"mode"_s, {{u"scope"_s, u"seat-member"_s}, {u"mode"_s, u"shared"_s}}).status, 200);
    const QJsonObject seat = pool(u"seat-member"_s);
    EXPECT_EQ(seat.value(u"mode"_s).toString(), u"shared"_s);
    EXPECT_EQ(seat.value(u"seats"_s).toArray().at(1).toObject().value(u"mode"_s).toString(), u"shared"_s);
    EXPECT_EQ(pool().value(u"mode"_s).toString(), u"system"_s);
    EXPECT_EQ(pool(opsScope).value(u"mode"_s).toString(), u"shared"_s);
    // The ops pool starts as shared, so it is moved the other way, to byo.
    EXPECT_EQ(post(u"mode"_s, {{u"scope"_s, opsScope}, {u"mode"_s, u"byo"_s}}).status, 200);
    EXPECT_EQ(pool(opsScope).value(u"mode"_s).toString(), u"byo"_s);

    const Answer routed
        = post(u"routing"_s, {{u"scope"_s, u""_s}, {u"slot"_s, 1}, {u"routing"_s, u"morrow_only"_s}});
    EXPECT_EQ(routed.status, 200);
    EXPECT_TRUE(routed.json().value(u"ok"_s).toBool());
    EXPECT_EQ(slotIn(pool(), 1).value(u"routing"_s).toString(), u"morrow_only"_s);
    EXPECT_EQ(slotIn(pool(u"seat-member"_s), 1).value(u"routing"_s).toString(), u"all"_s)
        << "a seat's slot changed";
    // The scope is spelled owner here, where the calls around it use an empty one; reading the
    // pool back without a scope shows that both mean the same. The system slot can be routed,
    // though a disconnect of it is refused.
    EXPECT_EQ(
        post(u"routing"_s, {{u"scope"_s, u"owner"_s}, {u"slot"_s, 100}, {u"routing"_s, u"morrow_only"_s}})
            .status,
        200);
    EXPECT_EQ(slotIn(pool(), 100).value(u"routing"_s).toString(), u"morrow_only"_s);

    const Answer removed = post(u"disconnect"_s, {{u"scope"_s, u""_s}, {u"slot"_s, 1}});
    EXPECT_EQ(removed.status, 200);
    EXPECT_TRUE(removed.json().value(u"ok"_s).toBool());
    const QJsonObject after = pool();
    // An empty object is what slotIn() gives for a number that is not listed. Four slots less one
    // leave three, and slot 2 keeps its number instead of moving up.
    EXPECT_EQ(slotIn(after, 1), QJsonObject());
    EXPECT_EQ(after.value(u"slots"_s).toArray().size(), 3);
    EXPECT_EQ(slotIn(after, 2).value(u"status"_s).toString(), u"walled"_s) << "another slot changed";
    EXPECT_EQ(pool(QString(), u"member"_s).value(u"slots"_s).toArray().size(), 1)
        << "another user's pool changed";

    EXPECT_EQ(post(u"disconnect"_s, {{u"scope"_s, u"seat-member"_s}, {u"slot"_s, 1}}).status, 200);
    EXPECT_TRUE(pool(u"seat-member"_s).value(u"slots"_s).toArray().isEmpty());
    // The seat's slot 1 has just been removed, yet the member can still route a slot 1: the
    // member's own pool is not the one that the administrator opens as seat-member.
    EXPECT_EQ(post(u"routing"_s, {{u"scope"_s, u""_s}, {u"slot"_s, 1}, {u"routing"_s, u"all"_s}}, u"member"_s)
                  .status,
        200);
}

TEST_F(ClaudeRoutes, ALinkLeadsToTheCodeThatFillsTheSlot)
{
    // Slot 3 starts as reconnect with an error text, so this follows a slot that is filled again
    // in place, not a new one.
    const Answer linked = post(u"link"_s, {{u"scope"_s, u""_s}, {u"slot"_s, 3}});
    ASSERT_EQ(linked.status, 200) << linked.body.toStdString();
    EXPECT_TRUE(linked.json().value(u"ok"_s).toBool());
    EXPECT_EQ(linked.json().value(u"slot"_s).toInt(), 3);
    const QUrl url(linked.json().value(u"url"_s).toString());
    EXPECT_EQ(url.host(), u"127.0.0.1"_s);
    EXPECT_EQ(url.port(), standin().port());
    EXPECT_EQ(url.path(), u"/claude/authorize"_s);
    EXPECT_FALSE(QUrlQuery(url).queryItemValue(u"state"_s).isEmpty());

    // send() is given paths without a leading slash, hence mid(1), and the query is put back
    // because path() leaves it out. The empty user means no session: the page has to open without
    // one.
    const Answer page = send("GET", url.path().mid(1) + u'?' + url.query(), QString());
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.type.startsWith("text/html"));
    EXPECT_TRUE(page.body.contains("QUAY-CODE-1234")) << page.body.toStdString();

    const Answer done
        = post(u"connect"_s, {{u"scope"_s, u""_s}, {u"slot"_s, 3}, {u"code"_s, u"QUAY-CODE-1234"_s}});
    ASSERT_EQ(done.status, 200) << done.body.toStdString();
    EXPECT_TRUE(done.json().value(u"ok"_s).toBool());
    const QJsonObject account = done.json().value(u"account"_s).toObject();
    EXPECT_EQ(account.value(u"slot"_s).toInt(), 3);
    EXPECT_EQ(account.value(u"email"_s).toString(), u"linked@example.com"_s);

    const QJsonObject slot = slotIn(pool(), 3);
    EXPECT_TRUE(slot.value(u"connected"_s).toBool());
    EXPECT_EQ(slot.value(u"status"_s).toString(), u"active"_s);
    EXPECT_EQ(slot.value(u"email"_s).toString(), u"linked@example.com"_s);
    EXPECT_EQ(slot.value(u"plan"_s).toString(), u"pro"_s);
    EXPECT_EQ(slot.value(u"last_error"_s).toString(), QString());
    // Whole objects are compared, so the reply may not have a field more or less than the slot
    // that a pool read with usage=1 lists.
    EXPECT_EQ(slot, account) << "the reply's account is not the slot the pool lists";
}

TEST_F(ClaudeRoutes, SlotZeroTakesTheFirstFreeNumberWhileThePoolHasRoom)
{
    // The owner's pool is full: three own slots of three.
    EXPECT_EQ(post(u"link"_s, {{u"scope"_s, u""_s}, {u"slot"_s, 0}}).status, 409);
    // Frees the middle number. Slots 1 and 3 are still taken, so a link for slot 0 has to answer
    // with 2, the first gap, and not with 4.
    EXPECT_EQ(post(u"disconnect"_s, {{u"scope"_s, u""_s}, {u"slot"_s, 2}}).status, 200);
    const Answer linked = post(u"link"_s, {{u"scope"_s, u""_s}, {u"slot"_s, 0}});
    EXPECT_EQ(linked.json().value(u"slot"_s).toInt(), 2);
    // The number that link chose is passed on to connect, which fills the slot.
    EXPECT_EQ(
        post(u"connect"_s, {{u"scope"_s, u""_s}, {u"slot"_s, 2}, {u"code"_s, u"QUAY-CODE-1234"_s}}).status,
        200);
    EXPECT_EQ(slotIn(pool(), 2).value(u"email"_s).toString(), u"linked@example.com"_s);

    // A seat's pool counts its own slots.
    const Answer seat = post(u"link"_s, {{u"scope"_s, opsScope}, {u"slot"_s, 0}});
    // The ops pool holds slot 1, so its next free number is 2, whatever the owner's pool has.
    EXPECT_EQ(seat.json().value(u"slot"_s).toInt(), 2);
    EXPECT_EQ(
        post(u"connect"_s, {{u"scope"_s, opsScope}, {u"slot"_s, 2}, {u"code"_s, u"QUAY-CODE-1234"_s}}).status,
        200);
    // One slot was added to the ops pool. The owner's is back at four: the system slot and three
    // of its own.
    EXPECT_EQ(pool(opsScope).value(u"slots"_s).toArray().size(), 2);
    EXPECT_EQ(pool().value(u"slots"_s).toArray().size(), 4);
}

// The two ways a code is refused; neither touches the slot.
struct CodeCase
{
    const char *name;
    const char *code;
    // A refusal can come with status 200: an expired code is told by ok in the body, an invalid or
    // blank one by 400.
    int status;
    const char *body;
};

class ClaudeCodes : public ClaudeRoutes, public testing::WithParamInterface<CodeCase>
{
};

TEST_P(ClaudeCodes, LeaveTheSlotAlone)
{
    const CodeCase &row = GetParam();
    // The slot's reconnect status and its error text both have to survive the refused code, as the
    // whole object is compared at the end.
    const QJsonObject before = slotIn(pool(), 3);
    const Answer answer
        = post(u"connect"_s, {{u"scope"_s, u""_s}, {u"slot"_s, 3}, {u"code"_s, QString::fromUtf8(row.code)}});
    EXPECT_EQ(answer.status, row.status);
    // Both sides are parsed, so the order of the keys and the spacing do not matter.
    EXPECT_EQ(answer.json(), QJsonDocument::fromJson(row.body).object()) << answer.body.toStdString();
    EXPECT_EQ(slotIn(pool(), 3), before);
}

const CodeCase codes[] = {
    {"Expired", "REFUSE-OK-FALSE", 200, R"({"ok":false,"error":"The code has expired."})"},
    {"Wrong", "QUAY-CODE-9999", 400, R"({"error":"bad_code","detail":"That code is not valid."})"},
    {"Blank", "", 400, R"({"error":"bad_code","detail":"That code is not valid."})"},
};
INSTANTIATE_TEST_SUITE_P(Cases, ClaudeCodes, testing::ValuesIn(codes),
    [](const testing::TestParamInfo<CodeCase> &row) { return std::string(row.param.name); });

// Refusals: bodies that say too little, pools and slots that are not there or not the user's,
// wrong methods and no session.
struct RefusalCase
{
    const char *name;
    const char *method;
    const char *path;
    // Empty means that the request carries no session.
    const char *user;
    const char *body;
    int status;
};

class ClaudeRefusals : public ClaudeRoutes, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(ClaudeRefusals, Answer)
{
    const RefusalCase &row = GetParam();
    standin().addUser(u"newcomer"_s, u"secret-newcomer"_s);
    // Reads demo's own pool, whoever the row's user is, and with the weekly allowances. The
    // comparison at the end covers the whole object, so the times in it, walled_until and
    // resets_at, must be the same in both reads.
    const QJsonObject before = pool();
    const Answer answer
        = send(row.method, QString::fromUtf8(row.path), QString::fromUtf8(row.user), row.body);
    EXPECT_EQ(answer.status, row.status) << answer.body.toStdString();
    // A refusal has to carry an error text whatever its kind, wrong methods and missing sessions
    // included.
    EXPECT_FALSE(answer.json().value(u"error"_s).toString().isEmpty()) << answer.body.toStdString();
    QJsonObject after = pool();
    EXPECT_EQ(after, before) << "a refused request changed the pool";
}

const RefusalCase refusals[] = {
    {"UnknownScope", "GET", "webapi/claude-accounts?scope=seat-nobody", "demo", "", 404},
    {"MemberAsksForOwner", "GET", "webapi/claude-accounts?scope=owner", "member", "", 404},
    {"MemberAsksForASeat", "GET", "webapi/claude-accounts?usage=1&scope=seat-member", "member", "", 404},
    {"ModeBadWord", "POST", "webapi/claude-accounts/mode", "demo",
        R"({"scope":"seat-member","mode":"system"})", 400},
    {"ModeNoScope", "POST", "webapi/claude-accounts/mode", "demo", R"({"mode":"byo"})", 400},
    {"ModeOfTheSystemPool", "POST", "webapi/claude-accounts/mode", "demo", R"({"scope":"","mode":"byo"})",
        400},
    {"ModeUnknownScope", "POST", "webapi/claude-accounts/mode", "demo", R"({"scope":"seat-x","mode":"byo"})",
        404},
    {"ModeByMember", "POST", "webapi/claude-accounts/mode", "member", R"({"scope":"","mode":"shared"})", 403},
    {"RoutingBadWord", "POST", "webapi/claude-accounts/routing", "demo",
        R"({"scope":"","slot":1,"routing":"some"})", 400},
    {"RoutingTextSlot", "POST", "webapi/claude-accounts/routing", "demo",
        R"({"scope":"","slot":"1","routing":"all"})", 400},
    {"RoutingUnknownSlot", "POST", "webapi/claude-accounts/routing", "demo",
        R"({"scope":"","slot":7,"routing":"all"})", 404},
    {"RoutingNumberScope", "POST", "webapi/claude-accounts/routing", "demo",
        R"({"scope":1,"slot":1,"routing":"all"})", 400},
    {"DisconnectSystemSlot", "POST", "webapi/claude-accounts/disconnect", "demo",
        R"({"scope":"","slot":100})", 404},
    {"DisconnectUnknownSlot", "POST", "webapi/claude-accounts/disconnect", "demo",
        R"({"scope":"","slot":42})", 404},
    {"DisconnectFraction", "POST", "webapi/claude-accounts/disconnect", "demo", R"({"scope":"","slot":1.5})",
        400},
    {"DisconnectAList", "POST", "webapi/claude-accounts/disconnect", "demo", "[1]", 400},
    {"DisconnectNotJson", "POST", "webapi/claude-accounts/disconnect", "demo", "slot=1", 400},
    {"DisconnectByNewcomer", "POST", "webapi/claude-accounts/disconnect", "newcomer",
        R"({"scope":"","slot":1})", 403},
    {"LinkNegativeSlot", "POST", "webapi/claude-accounts/link", "demo", R"({"scope":"","slot":-1})", 400},
    {"LinkSystemSlot", "POST", "webapi/claude-accounts/link", "demo", R"({"scope":"","slot":100})", 404},
    {"LinkUnknownSlot", "POST", "webapi/claude-accounts/link", "demo", R"({"scope":"","slot":9})", 404},
    {"LinkUnknownScope", "POST", "webapi/claude-accounts/link", "demo", R"({"scope":"seat-x","slot":0})",
        404},
    {"ConnectNoCode", "POST", "webapi/claude-accounts/connect", "demo", R"({"scope":"","slot":3})", 400},
    {"ConnectNumberCode", "POST", "webapi/claude-accounts/connect", "demo",
        R"({"scope":"","slot":3,"code":1234})", 400},
    {"ConnectUnknownSlot", "POST", "webapi/claude-accounts/connect", "demo",
        R"({"scope":"","slot":9,"code":"QUAY-CODE-1234"})", 404},
    {"ConnectFullPool", "POST", "webapi/claude-accounts/connect", "demo",
        R"({"scope":"","slot":0,"code":"QUAY-CODE-1234"})", 409},
    {"PoolByPost", "POST", "webapi/claude-accounts", "demo", "{}", 405},
    {"ModeByGet", "GET", "webapi/claude-accounts/mode", "demo", "", 405},
    {"RoutingByGet", "GET", "webapi/claude-accounts/routing", "demo", "", 405},
    {"DisconnectByGet", "GET", "webapi/claude-accounts/disconnect", "demo", "", 405},
    {"LinkByGet", "GET", "webapi/claude-accounts/link", "demo", "", 405},
    {"ConnectByGet", "GET", "webapi/claude-accounts/connect", "demo", "", 405},
    {"AuthorizeByPost", "POST", "claude/authorize", "", "{}", 405},
    {"PoolSignedOut", "GET", "webapi/claude-accounts?usage=1", "", "", 401},
    {"ModeSignedOut", "POST", "webapi/claude-accounts/mode", "", R"({"scope":"seat-member","mode":"byo"})",
        401},
    {"RoutingSignedOut", "POST", "webapi/claude-accounts/routing", "",
        R"({"scope":"","slot":1,"routing":"all"})", 401},
    {"DisconnectSignedOut", "POST", "webapi/claude-accounts/disconnect", "", R"({"scope":"","slot":1})", 401},
    {"LinkSignedOut", "POST", "webapi/claude-accounts/link", "", R"({"scope":"","slot":3})", 401},
    {"ConnectSignedOut", "POST", "webapi/claude-accounts/connect", "",
        R"({"scope":"","slot":3,"code":"QUAY-CODE-1234"})", 401},
};
INSTANTIATE_TEST_SUITE_P(Cases, ClaudeRefusals, testing::ValuesIn(refusals),
    [](const testing::TestParamInfo<RefusalCase> &row) { return std::string(row.param.name); });

} // namespace

} // namespace claude_routes_test
