#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "standin/standin.h"
#include "standin/route_test.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

class WhatsAppRoutes : public RouteTest
{
protected:
    // Expects a 200, so requests with a slot out of range go through send() instead.
    QJsonObject status(int slot, const QString &user = u"demo"_s)
    {
        const Answer answer = send("GET", u"webapi/whatsapp/status?slot="_s + QString::number(slot), user);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json();
    }

    // Returns the whole answer rather than JSON, because a success is a picture and a linked slot
    // is refused.
    Answer qr(int slot, const QString &user = u"demo"_s)
    {
        return send("GET", u"webapi/whatsapp/qr?slot="_s + QString::number(slot), user);
    }
};

// Compares the eight-byte signature and does not decode the picture.
bool isPng(const QByteArray &bytes)
{
    return bytes.startsWith("\x89PNG\r\n\x1a\n");
}

TEST_F(WhatsAppRoutes, LinkingTurnsConnectedAfterAFewCodes)
{
    EXPECT_TRUE(status(1).value(u"connected"_s).toBool());
    const QJsonObject before = status(2);
    EXPECT_FALSE(before.value(u"connected"_s).toBool());
    EXPECT_EQ(before.value(u"status"_s).toString(), u"qr"_s);

    EXPECT_EQ(send("POST", u"webapi/whatsapp/connect"_s, u"demo"_s, R"({"slot":2})").status, 200);
    int cycles = 0;
    // A cycle is one status read that finds the slot unlinked, followed by one code. The bound of
    // ten ends the loop if the slot never links.
    while (!status(2).value(u"connected"_s).toBool() && cycles < 10) {
        const Answer picture = qr(2);
        ASSERT_EQ(picture.status, 200);
        EXPECT_EQ(picture.type, "image/png");
        EXPECT_TRUE(isPng(picture.body));
        ++cycles;
    }
    // Together the two bounds accept 2 to 9 cycles, so the exact number of codes is left open.
    EXPECT_GT(cycles, 1) << "linked before the code was shown a few times";
    EXPECT_LT(cycles, 10) << "never linked";
    const QJsonObject after = status(2);
    EXPECT_TRUE(after.value(u"has_session"_s).toBool());
    EXPECT_EQ(after.value(u"status"_s).toString(), u"connected"_s);
    EXPECT_EQ(qr(2).status, 404) << "a linked slot has no code";
}

TEST_F(WhatsAppRoutes, ResetDrawsANewCode)
{
    const QByteArray first = qr(2).body;
    // Reading the code must not change it, or the difference after the reset below would prove
    // nothing.
    EXPECT_EQ(qr(2).body, first) << "the same code changed without a reset";
    EXPECT_EQ(
        send("POST", u"webapi/whatsapp/connect"_s, u"demo"_s, R"({"slot":2,"reset":true})").status, 200);
    const QByteArray second = qr(2).body;
    EXPECT_TRUE(isPng(second));
    EXPECT_NE(second, first);
    EXPECT_NE(qr(1).status, 200) << "a linked slot showed a code";
}

TEST_F(WhatsAppRoutes, DisconnectEndsOnlyThatSlotOfThatUser)
{
    EXPECT_EQ(send("POST", u"webapi/whatsapp/disconnect"_s, u"demo"_s, R"({"slot":1})").status, 200);
    // Ending a link also drops the session, and the slot then reports "disconnected" rather than
    // offering a code at once.
    const QJsonObject one = status(1);
    EXPECT_FALSE(one.value(u"connected"_s).toBool());
    EXPECT_FALSE(one.value(u"has_session"_s).toBool());
    EXPECT_EQ(one.value(u"status"_s).toString(), u"disconnected"_s);
    EXPECT_EQ(status(2).value(u"status"_s).toString(), u"qr"_s) << "the other slot changed";
    EXPECT_TRUE(status(1, u"member"_s).value(u"connected"_s).toBool()) << "another user's slot changed";
}

struct BadRequest
{
    const char *method;
    const char *path;
    const char *body;
    int status;
};

class WhatsAppRefusals : public WhatsAppRoutes, public testing::WithParamInterface<BadRequest>
{
};

TEST_P(WhatsAppRefusals, Refused)
{
    const BadRequest &row = GetParam();
    EXPECT_EQ(send(row.method, QString::fromLatin1(row.path), u"demo"_s, row.body).status, row.status);
    // The same request without a user answers 401 in each row, so the session is checked ahead of
    // the slot, the body and the method.
    EXPECT_EQ(send(row.method, QString::fromLatin1(row.path), QString(), row.body).status, 401);
}

// A slot has to be a whole number in range: the text "1" and the number 1.5 are both refused.
INSTANTIATE_TEST_SUITE_P(Rows, WhatsAppRefusals,
    testing::Values(BadRequest {"GET", "webapi/whatsapp/status?slot=3", "", 400},
        BadRequest {"GET", "webapi/whatsapp/status", "", 400},
        BadRequest {"GET", "webapi/whatsapp/qr?slot=0", "", 400},
        BadRequest {"POST", "webapi/whatsapp/connect", R"({"slot":"1"})", 400},
        BadRequest {"POST", "webapi/whatsapp/connect", R"({"slot":1.5})", 400},
        BadRequest {"POST", "webapi/whatsapp/connect", "[1]", 400},
        BadRequest {"POST", "webapi/whatsapp/disconnect", R"({})", 400},
        BadRequest {"GET", "webapi/whatsapp/disconnect", "", 405},
        BadRequest {"POST", "webapi/whatsapp/status?slot=1", R"({"slot":1})", 405}));

} // namespace
