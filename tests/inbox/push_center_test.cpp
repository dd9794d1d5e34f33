#include <QJsonDocument>

#include <gtest/gtest.h>

#include "core/defaults.h"
#include "inbox/push_fixture.h"
#include "net/api.h"

using namespace Qt::StringLiterals;

namespace push_center_test {

namespace {

const QString registerPath = u"webapi/push/register"_s;

// The receipt joins user, token and build, as in `demo|0aff00|` followed by the build, so a change
// in any of the three no longer matches. 0aff00 is the token the fake registry gives unless a test
// sets another.
QString receipt(const QString &user)
{
    return user + u"|0aff00|"_s + API::build();
}

class PushRegistration : public PushTest
{
public:
    // One synchronisation, to its end: the permission answered and every register request settled.
    void sync()
    {
        // Both counts are taken before the call, so an answer that arrives within it is not
        // missed.
        const int asked = registry.requests;
        const int settled = PushCenter::shared().tokensSettled();
        PushCenter::shared().syncRegistration();
        ASSERT_TRUE(waitUntil([&] { return registry.requests > asked && !PushCenter::shared().asking(); }));
        // Only a granted request with neither error gets as far as a token. In the other cases
        // nothing would settle, and waiting for it would fail the test.
        if (registry.grant && registry.requestError.isEmpty() && registry.registerError.isEmpty()) {
            // A token whose receipt already matches settles too, although nothing is sent for it.
            ASSERT_TRUE(waitUntil([&] { return PushCenter::shared().tokensSettled() > settled; }));
        } else {
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(PushRegistration, TheSameUserTokenAndBuildRegisterOnce)
{
    enter();
    sync();
    EXPECT_EQ(server().count(registerPath), 1);
    EXPECT_EQ(Defaults::text(PushCenter::receiptKey()), receipt(u"demo"_s));
    const QJsonObject body = QJsonDocument::fromJson(server().last(registerPath).body).object();
    EXPECT_EQ(body.value(u"token"_s).toString(), u"0aff00"_s);
    EXPECT_EQ(body.value(u"env"_s).toString(), u"production"_s);
    EXPECT_EQ(body.value(u"device_name"_s).toString(), u"test-desk"_s);
    EXPECT_EQ(body.value(u"app_build"_s).toString(), API::build());

    sync();
    // The receipt is compared after the registry has answered: two registrations there, one
    // request to the server.
    EXPECT_EQ(registry.registrations, 2);
    EXPECT_EQ(server().count(registerPath), 1); // the receipt matches: nothing sent
    EXPECT_EQ(server().state<standin::PushDevices>().devices.value(u"demo"_s).size(), 1);
}

TEST_F(PushRegistration, AFailureRemovesTheReceiptSoTheNextSyncSendsAgain)
{
    enter();
    sync();
    ASSERT_EQ(Defaults::text(PushCenter::receiptKey()), receipt(u"demo"_s));
    // Another token fails to register: the receipt goes, and the failure is shown.
    registry.token = QByteArray::fromHex("0b");
    server().answer(registerPath, 500, R"({"detail":"Push is resting"})", "application/json", 1);
    sync();
    EXPECT_FALSE(Defaults::contains(PushCenter::receiptKey()));
    EXPECT_EQ(PushCenter::shared().failure(), u"Push is resting"_s);

    registry.token = QByteArray::fromHex("0aff00");
    sync();
    // The three requests are 0aff00 accepted, 0b refused and 0aff00 again. Had the first receipt
    // outlived the failure, it would match the last token and the count would stay at 2.
    EXPECT_EQ(server().count(registerPath), 3);
    EXPECT_EQ(Defaults::text(PushCenter::receiptKey()), receipt(u"demo"_s));
    EXPECT_TRUE(PushCenter::shared().failure().isEmpty());
}

TEST_F(PushRegistration, AnotherUserRegistersTheSameTokenAgain)
{
    enter();
    sync();
    server().setAccount(u"member"_s, {u"chat"_s}, u"member@example.com"_s);
    enter(u"member"_s);
    sync();
    // The token is unchanged, but a receipt beginning with `demo|` does not match `member|`.
    EXPECT_EQ(server().count(registerPath), 2);
    EXPECT_EQ(Defaults::text(PushCenter::receiptKey()), receipt(u"member"_s));
    EXPECT_EQ(server().state<standin::PushDevices>().devices.value(u"member"_s).size(), 1);
}

TEST_F(PushRegistration, NobodySignedInSendsNothing)
{
    ASSERT_TRUE(Session::shared().user().isEmpty());
    // Publishes directly, past the permission, and runs to the end, so the zero below is not just
    // an early look.
    run(PushCenter::shared().publishToken(u"0aff00"_s));
    EXPECT_EQ(server().count(registerPath), 0);
    EXPECT_FALSE(Defaults::contains(PushCenter::receiptKey()));
}

TEST_F(PushRegistration, ASecondSyncWhileOneAsksMakesNoRequest)
{
    enter();
    // Holds the answer back, so the first request is still open when the second sync is called.
    registry.answerAtOnce = false;
    const int settled = PushCenter::shared().tokensSettled();
    PushCenter::shared().syncRegistration();
    PushCenter::shared().syncRegistration();
    EXPECT_EQ(registry.requests, 1);
    registry.answerRequests();
    ASSERT_TRUE(waitUntil([] { return !PushCenter::shared().asking(); }));
    ASSERT_TRUE(waitUntil([&] { return PushCenter::shared().tokensSettled() == settled + 1; }));
    EXPECT_EQ(server().count(registerPath), 1);
    EXPECT_EQ(PushCenter::shared().authorization(), PushCenter::Authorization::Authorized);
}

TEST_F(PushRegistration, RefusedOrFailedPermissionRegistersNothing)
{
    enter();
    registry.grant = false;
    sync();
    EXPECT_EQ(PushCenter::shared().authorization(), PushCenter::Authorization::Denied);
    EXPECT_EQ(registry.registrations, 0);
    EXPECT_TRUE(PushCenter::shared().failure().isEmpty());

    // A refusal is an ordinary answer and leaves failure() empty; an error of the request itself
    // is shown in its own words.
    registry.requestError = u"The request was refused."_s;
    sync();
    EXPECT_EQ(PushCenter::shared().failure(), u"The request was refused."_s);
    EXPECT_EQ(registry.registrations, 0);
}

TEST_F(PushRegistration, ARegistryWithoutTokenShowsWhyAndKeepsTheReceipt)
{
    enter();
    // Planted by hand, as nothing was sent. It shows that an error from the registry leaves the
    // receipt alone, whereas a failed post to the server removes it.
    Defaults::set(PushCenter::receiptKey(), receipt(u"demo"_s));
    registry.registerError = u"This desktop cannot receive remote notifications."_s;
    sync();
    ASSERT_TRUE(waitUntil([] { return !PushCenter::shared().failure().isEmpty(); }));
    EXPECT_EQ(PushCenter::shared().failure(), u"This desktop cannot receive remote notifications."_s);
    EXPECT_EQ(Defaults::text(PushCenter::receiptKey()), receipt(u"demo"_s));
    EXPECT_EQ(server().count(registerPath), 0);
}

} // namespace

} // namespace push_center_test
