#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <iterator>

#include <gtest/gtest.h>

#include "standin/standin.h"
#include "standin/route_test.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace codex_routes_test {

namespace {

class CodexRoutes : public RouteTest
{
protected:
    // The status is checked with EXPECT because gtest's ASSERT macros cannot be used in a function
    // that returns a value. A failed request is therefore reported, and the caller still goes on
    // with whatever the body gave.
    QJsonObject pool(const QString &user = u"demo"_s, bool usage = true)
    {
        const Answer answer
            = send("GET", usage ? u"webapi/codex-accounts?usage=1"_s : u"webapi/codex-accounts"_s, user);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json();
    }

    // The slot of that number in the pool; an empty object when it is not listed.
    static QJsonObject slotIn(const QJsonObject &pool, int number)
    {
        // A missing "slots" field reads as an empty array, so the search then ends with the empty
        // object.
        for (const QJsonValue &slot : pool.value(u"slots"_s).toArray()) {
            if (slot.toObject().value(u"slot"_s).toInt() == number)
                return slot.toObject();
        }
        return {};
    }

    // Starts a sign-in and returns its description, with the id that login() needs. Slot 0 leaves
    // the choice of slot to the service. Only for requests expected to succeed; refusals go
    // through send() directly.
    QJsonObject link(int slot, const QString &user = u"demo"_s)
    {
        const Answer answer = send("POST", u"webapi/codex-accounts/link"_s, user,
            QJsonDocument(QJsonObject {{u"slot"_s, slot}}).toJson(QJsonDocument::Compact));
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json();
    }

    // Reads a sign-in, which also advances it, so the number of calls matters to a test. The id is
    // percent-encoded to remain one path segment: a "/" in it would travel as %2F. The whole
    // answer is returned so that callers can check a 404 too.
    Answer login(const QString &id, const QString &user = u"demo"_s)
    {
        return send("GET",
            u"webapi/codex-accounts/login/"_s + QString::fromLatin1(QUrl::toPercentEncoding(id)), user);
    }

    // Takes the raw body, not a slot number, and always acts as the demo user.
    Answer disconnect(const QByteArray &body)
    {
        return send("POST", u"webapi/codex-accounts/disconnect"_s, u"demo"_s, body);
    }
};

// Keeps the order of the pool's list. Tests compare the whole result, so an extra pending sign-in
// fails them as well as a missing one.
QStringList pendingIds(const QJsonObject &pool)
{
    QStringList ids;
    for (const QJsonValue &login : pool.value(u"pending_logins"_s).toArray())
        ids.append(login.toObject().value(u"id"_s).toString());
    return ids;
}

// The owner's pool: one slot of each kind, in the service's order.
struct SlotCase
{
    int number;
    bool system;
    // Independent of the status text: a walled slot still counts as connected, while one in
    // "reconnect" does not.
    bool connected;
    const char *status;
    bool hasEmail;
    const char *usage; // the weekly allowance's status with usage=1; empty: none
};

// Rows are matched to the answer by position, so their order is part of the expectation: the
// system's slot comes first despite having the highest number. Slot 3 keeps its email although it
// is not connected.
const SlotCase ownerSlots[] = {
    {100, true, true, "active", false, ""},
    {1, false, true, "active", true, "available"},
    {2, false, true, "walled", true, "reconnect"},
    {3, false, false, "reconnect", true, ""},
    {4, false, false, "empty", false, ""},
};

TEST_F(CodexRoutes, TheOwnerSeesEveryKindOfSlotWithUsageOnlyWhenAsked)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject full = pool();
    const QJsonObject bare = pool(u"demo"_s, false);
    for (const QJsonObject &shown : {full, bare}) {
        EXPECT_TRUE(shown.value(u"visible"_s).toBool());
        EXPECT_FALSE(shown.value(u"admin"_s).toBool());
        // Checked apart from emptiness, because toArray() gives an empty array for a missing field
        // too.
        EXPECT_TRUE(shown.value(u"pending_logins"_s).isArray());
        EXPECT_TRUE(shown.value(u"pending_logins"_s).toArray().isEmpty());
    }

    const QJsonArray slots = full.value(u"slots"_s).toArray();
    // Must stop the test on a mismatch, since the loop indexes ownerSlots by the position in the
    // answer and extra slots would run past the table.
    ASSERT_EQ(slots.size(), qsizetype(std::size(ownerSlots)));
    for (qsizetype at = 0; at < slots.size(); ++at) {
        const SlotCase &row = ownerSlots[at];
        const QJsonObject slot = slots.at(at).toObject();
        SCOPED_TRACE(row.number);
        EXPECT_EQ(slot.value(u"slot"_s).toInt(), row.number);
        EXPECT_EQ(slot.value(u"system"_s).toBool(), row.system);
        EXPECT_EQ(slot.value(u"connected"_s).toBool(), row.connected);
        EXPECT_EQ(slot.value(u"status"_s).toString(), QString::fromUtf8(row.status));
        EXPECT_EQ(!slot.value(u"email"_s).toString().isEmpty(), row.hasEmail);
        // A slot without "weekly_usage" reads as an empty object and then as empty text, which is
        // what the rows with "" expect.
        EXPECT_EQ(slot.value(u"weekly_usage"_s).toObject().value(u"status"_s).toString(),
            QString::fromUtf8(row.usage));
        EXPECT_FALSE(bare.value(u"slots"_s).toArray().at(at).toObject().contains(u"weekly_usage"_s))
            << "the bare address carried the weekly allowance";
    }

    EXPECT_EQ(slotIn(full, 100).value(u"plan"_s).toString(), u"pro"_s);
    EXPECT_EQ(slotIn(full, 100).value(u"email"_s).toString(), QString());
    const QJsonObject usage = slotIn(full, 1).value(u"weekly_usage"_s).toObject();
    // 42.5 has an exact binary form, so comparing doubles for equality is sound here.
    EXPECT_EQ(usage.value(u"remaining_percent"_s).toDouble(), 42.5);
    const QString resets = usage.value(u"resets_at"_s).toString();
    EXPECT_TRUE(QRegularExpression(uR"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d+Z$)"_s).match(resets).hasMatch())
        << resets.toStdString();
    // The trailing Z makes the parsed time UTC, so the seconds do not depend on the local time
    // zone.
    const qint64 resetsAt = QDateTime::fromString(resets, Qt::ISODateWithMs).toSecsSinceEpoch();
    // The reset must lie between one and seven days ahead, both bounds excluded.
    EXPECT_GT(resetsAt, now + 86400);
    EXPECT_LT(resetsAt, now + 7 * 86400);

    const QJsonValue walledUntil = slotIn(full, 2).value(u"walled_until"_s);
    // toInteger() returns 0 for a number with a fraction, so 5.5 would be compared with 0 and
    // fail. A missing value passes here as 0 on both sides and is caught by the next check.
    EXPECT_EQ(walledUntil.toDouble(), double(walledUntil.toInteger())) << "not whole seconds";
    // Three hours ahead, with a minute of slack for the time between reading the clock and the
    // service's own reckoning.
    EXPECT_NEAR(double(walledUntil.toInteger()), double(now + 3 * 3600), 60.0);
}

TEST_F(CodexRoutes, TheMemberIsNotOfferedThePageAndOthersHaveNoPool)
{
    EXPECT_FALSE(pool(u"member"_s).value(u"visible"_s).toBool());
    // Without this, a missing field would satisfy the check above, as toBool() then gives false.
    EXPECT_TRUE(pool(u"member"_s).contains(u"visible"_s));

    standin().addUser(u"newcomer"_s, u"secret-newcomer"_s);
    for (const QString &path : {u"webapi/codex-accounts"_s, u"webapi/codex-accounts?usage=1"_s}) {
        // Having no pool is a successful answer whose body is a bare JSON null, so the raw body is
        // compared instead of going through pool().
        const Answer answer = send("GET", path, u"newcomer"_s);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.type, "application/json");
        EXPECT_EQ(answer.body, "null");
    }
}

TEST_F(CodexRoutes, ASignInIsPendingTwiceThenFillsTheSlot)
{
    const QJsonObject started = link(4);
    const QString id = started.value(u"id"_s).toString();
    EXPECT_TRUE(id.startsWith(u"cx-"_s)) << id.toStdString();
    EXPECT_EQ(started.value(u"slot"_s).toInt(), 4);
    EXPECT_EQ(started.value(u"status"_s).toString(), u"pending"_s);
    EXPECT_TRUE(
        QRegularExpression(uR"(^[A-Z]{4}-\d{4}$)"_s).match(started.value(u"code"_s).toString()).hasMatch());
    const QUrl url(started.value(u"url"_s).toString());
    EXPECT_EQ(url.host(), u"127.0.0.1"_s);
    // The port has to be written in the address: QUrl::port() gives -1 when there is none.
    EXPECT_EQ(url.port(), standin().port());
    EXPECT_EQ(url.path(), u"/codex/device"_s);

    // A newer sign-in for the slot replaces the waiting one.
    const QJsonObject current = link(4);
    const QString currentId = current.value(u"id"_s).toString();
    EXPECT_NE(currentId, id);
    EXPECT_EQ(login(id).json().value(u"status"_s).toString(), u"cancelled"_s);
    EXPECT_EQ(pendingIds(pool()), QStringList {currentId});

    // Two reads answer "pending" and the third connects. Neither the read of the cancelled sign-in
    // above nor the pool() calls in between count towards this one.
    for (int read = 1; read <= 2; ++read) {
        const Answer answer = login(currentId);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.json().value(u"status"_s).toString(), u"pending"_s) << "read " << read;
        EXPECT_FALSE(slotIn(pool(), 4).value(u"connected"_s).toBool());
    }
    const QJsonObject done = login(currentId).json();
    EXPECT_EQ(done.value(u"status"_s).toString(), u"connected"_s);
    EXPECT_EQ(done.value(u"id"_s).toString(), currentId);

    const QJsonObject after = pool();
    EXPECT_TRUE(pendingIds(after).isEmpty());
    const QJsonObject slot = slotIn(after, 4);
    EXPECT_TRUE(slot.value(u"connected"_s).toBool());
    EXPECT_EQ(slot.value(u"status"_s).toString(), u"active"_s);
    EXPECT_EQ(slot.value(u"email"_s).toString(), u"new.account@example.com"_s);
    EXPECT_EQ(slot.value(u"plan"_s).toString(), u"plus"_s);
    const QJsonObject usage = slot.value(u"weekly_usage"_s).toObject();
    EXPECT_EQ(usage.value(u"status"_s).toString(), u"available"_s);
    EXPECT_EQ(usage.value(u"remaining_percent"_s).toDouble(), 100.0);
    // A finished sign-in leaves the pending list but can still be read by its id.
    EXPECT_EQ(login(currentId).json().value(u"status"_s).toString(), u"connected"_s) << "a later read";

    // Sign-ins are the user's own.
    EXPECT_EQ(login(currentId, u"member"_s).status, 404);
}

TEST_F(CodexRoutes, SlotZeroTakesTheFirstEmptySlotElseANewOne)
{
    // Slot 3 is passed over though it is not connected: its status is "reconnect", and only
    // "empty" counts as free.
    const QJsonObject first = link(0);
    EXPECT_EQ(first.value(u"slot"_s).toInt(), 4);
    // A pending login lists its slot even though the slot is still empty.
    EXPECT_EQ(pool().value(u"pending_logins"_s).toArray().at(0).toObject().value(u"slot"_s).toInt(), 4);
    // Three reads complete the sign-in. Slot 4 has to be filled before the next link(0), or it
    // would still be the first empty one.
    for (int read = 0; read < 3; ++read)
        login(first.value(u"id"_s).toString());

    const QJsonObject second = link(0);
    // The ordinary slots end at 4, so the new one is 5; counting the system's slot 100 would have
    // given 101.
    EXPECT_EQ(second.value(u"slot"_s).toInt(), 5)
        << "no empty slot left: one past the last, not the system's";
    for (int read = 0; read < 3; ++read)
        login(second.value(u"id"_s).toString());
    const QJsonObject grown = pool();
    EXPECT_TRUE(slotIn(grown, 5).value(u"connected"_s).toBool());
    // The five starting slots and the new one; filling slot 4 added none.
    EXPECT_EQ(grown.value(u"slots"_s).toArray().size(), 6);

    EXPECT_EQ(disconnect(R"({"slot":1})").status, 200);
    // An emptied slot is reused before the pool grows again.
    EXPECT_EQ(link(0).value(u"slot"_s).toInt(), 1);
    EXPECT_EQ(link(0, u"member"_s).value(u"slot"_s).toInt(), 1) << "the member's pool starts with no slot";
}

TEST_F(CodexRoutes, DisconnectEmptiesTheSlot)
{
    const Answer answer = disconnect(R"({"slot":1})");
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.json().value(u"ok"_s).toBool());
    const QJsonObject slot = slotIn(pool(), 1);
    // Also shows that the slot is still listed, since an unlisted one would read as an empty
    // status.
    EXPECT_EQ(slot.value(u"status"_s).toString(), u"empty"_s);
    EXPECT_FALSE(slot.value(u"connected"_s).toBool());
    EXPECT_EQ(slot.value(u"email"_s).toString(), QString());
    EXPECT_EQ(slot.value(u"plan"_s).toString(), QString());
    EXPECT_FALSE(slot.contains(u"weekly_usage"_s));
    EXPECT_EQ(slotIn(pool(), 2).value(u"status"_s).toString(), u"walled"_s) << "another slot changed";
    EXPECT_EQ(slotIn(pool(u"member"_s), 1), QJsonObject()) << "another user's pool changed";
}

// The endings a sign-in can meet at once, by the slot it was started for.
struct EndingCase
{
    // Becomes part of the gtest test name, so it must be unique in its table and hold only
    // letters, digits or underscores.
    const char *name;
    // The number selects the ending. Neither 98 nor 99 is in the starting pool, so a slot found
    // there afterwards can only come from the sign-in.
    int slot;
    const char *status;
    const char *error;
};

class CodexEndings : public CodexRoutes, public testing::WithParamInterface<EndingCase>
{
};

TEST_P(CodexEndings, EndOnTheFirstReadAndStayEnded)
{
    const EndingCase &row = GetParam();
    const QString id = link(row.slot).value(u"id"_s).toString();
    EXPECT_EQ(pendingIds(pool()), QStringList {id});
    // The first read ends the sign-in at once, without the two pending answers of an ordinary one;
    // the second shows that the ending holds.
    for (int read = 0; read < 2; ++read) {
        const QJsonObject ended = login(id).json();
        EXPECT_EQ(ended.value(u"status"_s).toString(), QString::fromUtf8(row.status));
        // toString() gives empty text for a missing field too, so the Expired row needs this check
        // to prove that the field is there.
        EXPECT_TRUE(ended.value(u"error"_s).isString()) << "the error is sent, even empty";
        EXPECT_EQ(ended.value(u"error"_s).toString(), QString::fromUtf8(row.error));
    }
    const QJsonObject after = pool();
    EXPECT_TRUE(pendingIds(after).isEmpty());
    EXPECT_EQ(slotIn(after, row.slot), QJsonObject()) << "an ended sign-in made a slot";
}

const EndingCase endings[] = {
    {"Expired", 98, "expired", ""},
    {"Rejected", 99, "error", "Device code was rejected."},
};
// The lambda names each case after its row, as in
// Cases/CodexEndings.EndOnTheFirstReadAndStayEnded/Expired.
INSTANTIATE_TEST_SUITE_P(Cases, CodexEndings, testing::ValuesIn(endings),
    [](const testing::TestParamInfo<EndingCase> &row) { return std::string(row.param.name); });

// Refusals: slots that are not the user's to touch, bodies that name no slot, wrong methods, no
// session, and sign-ins that do not exist.
struct RefusalCase
{
    const char *name;
    const char *method;
    // Sent as written, so any escapes must already be in place; these requests do not pass through
    // login().
    const char *path;
    // Empty means that the request is made without a session.
    const char *user;
    const char *body;
    int status;
};

class CodexRefusals : public CodexRoutes, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(CodexRefusals, Answer)
{
    const RefusalCase &row = GetParam();
    const Answer answer
        = send(row.method, QString::fromUtf8(row.path), QString::fromUtf8(row.user), row.body);
    EXPECT_EQ(answer.status, row.status) << answer.body.toStdString();
    // Each refusal must carry a JSON object with a non-empty "error", whatever its status.
    EXPECT_FALSE(answer.json().value(u"error"_s).toString().isEmpty()) << answer.body.toStdString();
}

// Bodies that give no usable number (a list, text, 1.5, -1) answer 400, while well-formed numbers
// that may not be touched (100, 42) answer 404. The order of checks shows too: a POST to a sign-in
// address is 405 before the id is looked up, and a signed-out read is 401, not 404. In
// EscapedOddLogin the slashes are escaped as %2F, so the id is still one segment.
const RefusalCase refusals[] = {
    {"DisconnectSystemSlot", "POST", "webapi/codex-accounts/disconnect", "demo", R"({"slot":100})", 404},
    {"DisconnectUnknownSlot", "POST", "webapi/codex-accounts/disconnect", "demo", R"({"slot":42})", 404},
    {"DisconnectAList", "POST", "webapi/codex-accounts/disconnect", "demo", "[1]", 400},
    {"DisconnectNoSlot", "POST", "webapi/codex-accounts/disconnect", "demo", "{}", 400},
    {"DisconnectTextSlot", "POST", "webapi/codex-accounts/disconnect", "demo", R"({"slot":"1"})", 400},
    {"DisconnectFractionSlot", "POST", "webapi/codex-accounts/disconnect", "demo", R"({"slot":1.5})", 400},
    {"LinkSystemSlot", "POST", "webapi/codex-accounts/link", "demo", R"({"slot":100})", 404},
    {"LinkNegativeSlot", "POST", "webapi/codex-accounts/link", "demo", R"({"slot":-1})", 400},
    {"LinkNotJson", "POST", "webapi/codex-accounts/link", "demo", "slot=1", 400},
    {"PoolByPost", "POST", "webapi/codex-accounts", "demo", "{}", 405},
    {"DisconnectByGet", "GET", "webapi/codex-accounts/disconnect", "demo", "", 405},
    {"LinkByGet", "GET", "webapi/codex-accounts/link", "demo", "", 405},
    {"LoginByPost", "POST", "webapi/codex-accounts/login/cx-1", "demo", "{}", 405},
    {"DevicePageByPost", "POST", "codex/device", "", "{}", 405},
    {"PoolSignedOut", "GET", "webapi/codex-accounts?usage=1", "", "", 401},
    {"LinkSignedOut", "POST", "webapi/codex-accounts/link", "", R"({"slot":0})", 401},
    {"DisconnectSignedOut", "POST", "webapi/codex-accounts/disconnect", "", R"({"slot":1})", 401},
    {"LoginSignedOut", "GET", "webapi/codex-accounts/login/cx-1", "", "", 401},
    {"UnknownLogin", "GET", "webapi/codex-accounts/login/cx-0000", "demo", "", 404},
    {"LoginTwoSegments", "GET", "webapi/codex-accounts/login/cx-1/more", "demo", "", 404},
    {"EscapedOddLogin", "GET", "webapi/codex-accounts/login/a%20b%2F..%2F%25zz%3F%23%D7%A9", "demo", "", 404},
};
INSTANTIATE_TEST_SUITE_P(Cases, CodexRefusals, testing::ValuesIn(refusals),
    [](const testing::TestParamInfo<RefusalCase> &row) { return std::string(row.param.name); });

TEST_F(CodexRoutes, AnIdIsDecodedFromItsPathSegment)
{
    const QString id = link(4).value(u"id"_s).toString();
    // Every character escaped, as a client escaping more than it must would send it.
    QString escaped;
    // Each byte becomes a percent sign and two hex digits, so "cx-" turns into "%63%78%2D". The
    // cast to quint8 keeps the value from being negative, and the padding keeps two digits for
    // values below 16.
    for (const char c : id.toLatin1())
        escaped += u'%' + QString::number(quint8(c), 16).toUpper().rightJustified(2, u'0');
    // Sent directly, because login() would encode the percent signs again, as %25.
    const Answer answer = send("GET", u"webapi/codex-accounts/login/"_s + escaped);
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    EXPECT_EQ(answer.json().value(u"id"_s).toString(), id);
}

TEST_F(CodexRoutes, TheDevicePageNeedsNoSession)
{
    // The empty user sends no session, which the account routes refuse with 401.
    const Answer page = send("GET", u"codex/device"_s, QString());
    EXPECT_EQ(page.status, 200);
    // Only the start is compared, which leaves room for a charset after the type.
    EXPECT_TRUE(page.type.startsWith("text/html"));
    EXPECT_TRUE(page.body.contains("<html")) << page.body.toStdString();
}

} // namespace

} // namespace codex_routes_test
