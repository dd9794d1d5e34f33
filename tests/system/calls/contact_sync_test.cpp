#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/defaults.h"
#include "standin/system/calls_routes.h"
#include "support/json_text.h"
#include "support/printers.h"
#include "system/calls/contact_sync.h"
#include "system/calls/fake_contacts.h"
#include "system/calls/gated_contacts.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace contact_sync_test {

namespace {

using Card = ContactsSource::Card;

struct NameCase
{
    const char *name;
    Card card;
    QString sent;
};

class ContactNames : public testing::TestWithParam<NameCase>
{
};

TEST_P(ContactNames, GivenAndFamilyElseTheOrganisation)
{
    EXPECT_EQ(ContactSync::nameOf(GetParam().card), GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(Rows, ContactNames,
    testing::Values(NameCase {"givenAndFamily", {u"Dana"_s, u"Levi"_s, u"Orvane"_s, {}}, u"Dana Levi"_s},
        NameCase {"familyAlone", {QString(), u"Levi"_s, QString(), {}}, u"Levi"_s},
        NameCase {"organisationAlone", {QString(), QString(), u"Orvane Foods"_s, {}}, u"Orvane Foods"_s},
        NameCase {"givenWithOrganisation", {u"Dana"_s, QString(), u"Orvane Foods"_s, {}}, u"Dana"_s},
        NameCase {"nothing", {}, QString()}),
    [](const testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

TEST(ContactRecords, NumbersInOrderAndCardsWithoutNameOrNumberLeftOut)
{
    const QList<Card> cards {{u"Dana"_s, u"Levi"_s, {}, {u"+972 50-123"_s, u"03 609"_s, u"+1 (415) 555"_s}},
        {QString(), QString(), QString(), {u"050"_s}}, {u"Tal"_s, QString(), QString(), {}}};
    const QJsonArray records = ContactSync::records(cards);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().toObject(),
        (QJsonObject {{u"name"_s, u"Dana Levi"_s},
            {u"numbers"_s, QJsonArray {u"+972 50-123"_s, u"03 609"_s, u"+1 (415) 555"_s}}}));
}

class ContactSyncTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        Defaults::remove(ContactSync::stampKey());
        fake.reading.cards = {{u"Dana"_s, u"Levi"_s, {}, {u"+972501234567"_s}}};
        ContactsSource::setSharedForTesting(book);
    }
    void TearDown() override
    {
        ContactsSource::setSharedForTesting(nullptr);
        Defaults::remove(ContactSync::stampKey());
        SignedInTest::TearDown();
    }
    int uploads() { return int(postedBodies(standin(), u"webapi/calls"_s, u"contacts"_s).size()); }

    std::shared_ptr<FakeContacts> book = std::make_shared<FakeContacts>();
    FakeContacts &fake = *book;
};

struct GateCase
{
    const char *name;
    double age;
    bool uploads;
};

class ContactSyncGate : public ContactSyncTest, public testing::WithParamInterface<GateCase>
{
};

TEST_P(ContactSyncGate, UploadsOnlyOnceSixHoursHavePassed)
{
    const double stamp = Clock::shared().now() - GetParam().age;
    Defaults::set(ContactSync::stampKey(), stamp);
    run(ContactSync::run());
    EXPECT_EQ(uploads(), GetParam().uploads ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, ContactSyncGate,
    // Either side of six hours by a second: the stamp is taken from the clock a moment before the
    // sync reads it, and on a busy machine a millisecond or more goes by in between.
    testing::Values(GateCase {"aSecondLess", 21599, false}, GateCase {"aSecondMore", 21601, true},
        GateCase {"anHour", 3600, false}, GateCase {"aStampInTheFuture", -600, false}),
    [](const testing::TestParamInfo<GateCase> &info) { return std::string(info.param.name); });

TEST_F(ContactSyncTest, AnAcceptedUploadStampsTheTimeAfterTheReplyAndReadsBackAsANumber)
{
    standin().delay(u"webapi/calls"_s, 200, 1);
    const double before = Clock::shared().now();
    run(ContactSync::run());
    ASSERT_EQ(uploads(), 1);
    EXPECT_EQ(standin::contactsOf(standin(), u"demo"_s),
        (QJsonArray {
            QJsonObject {{u"name"_s, u"Dana Levi"_s}, {u"numbers"_s, QJsonArray {u"+972501234567"_s}}}}));
    // Read through a freshly opened settings file, where the stamp comes back as text.
    Defaults::useFileForTesting(Defaults::file());
    const std::optional<double> stamp = Defaults::number(ContactSync::stampKey());
    ASSERT_TRUE(stamp);
    EXPECT_GE(*stamp, before + 0.15); // read after the reply, which took 200 ms
    // Within six hours the next run sends nothing.
    run(ContactSync::run());
    EXPECT_EQ(uploads(), 1);
}

TEST_F(ContactSyncTest, AStampThatIsNotANumberCountsAsNone)
{
    Defaults::set(ContactSync::stampKey(), u"soon"_s);
    run(ContactSync::run());
    EXPECT_EQ(uploads(), 1);
}

struct RefusalCase
{
    const char *name;
    int status;
    QByteArray body;
};

class ContactSyncRefusal : public ContactSyncTest, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(ContactSyncRefusal, NoStampAndTheNextRunTriesAgain)
{
    standin().answer(u"webapi/calls"_s, GetParam().status, GetParam().body, "application/json", 1);
    run(ContactSync::run());
    EXPECT_FALSE(Defaults::number(ContactSync::stampKey()));
    run(ContactSync::run());
    EXPECT_EQ(uploads(), 2);
    EXPECT_TRUE(Defaults::number(ContactSync::stampKey()));
}

INSTANTIATE_TEST_SUITE_P(Rows, ContactSyncRefusal,
    testing::Values(RefusalCase {"okFalse", 200, R"({"ok":false})"},
        RefusalCase {"okText", 200, R"({"ok":"true"})"},
        RefusalCase {"serverError", 500, R"({"error":"boom"})"}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

TEST_F(ContactSyncTest, APassThatStopsPartWaySendsWhatItRead)
{
    fake.reading.cards.append({u"Tal"_s, u"Mor"_s, {}, {u"052"_s}});
    fake.reading.complete = false;
    run(ContactSync::run());
    EXPECT_EQ(standin::contactsOf(standin(), u"demo"_s).size(), 2);
}

// A sync whose book was let go mid-read read it after it was destroyed.
TEST_F(ContactSyncTest, ABookLetGoMidReadLivesUntilThePassEndsAndIsSent)
{
    auto seen = std::make_shared<GatedContacts::Seen>();
    GateOpener gate(seen);
    auto gated = std::make_shared<GatedContacts>(seen, fake.reading);
    ContactsSource::setSharedForTesting(gated);
    QCoro::Task<> syncing = ContactSync::run();
    ASSERT_TRUE(seen->entered.try_acquire_for(std::chrono::seconds(5)));
    ContactsSource::setSharedForTesting(nullptr);
    gated.reset();
    EXPECT_FALSE(seen->destroyed);
    gate.open();
    run(std::move(syncing));
    ASSERT_TRUE(waitUntil([&] { return seen->destroyed.load(); }));
    EXPECT_FALSE(seen->destroyedMidPass);
    EXPECT_EQ(uploads(), 1);
}

TEST_F(ContactSyncTest, NoUsableContactSendsNothingAndWritesNoStamp)
{
    fake.reading.cards = {{u"Dana"_s, u"Levi"_s, {}, {}}, {{}, {}, {}, {u"050"_s}}};
    run(ContactSync::run());
    EXPECT_EQ(uploads(), 0);
    EXPECT_FALSE(Defaults::number(ContactSync::stampKey()));
}

struct AccessCase
{
    const char *name;
    ContactsSource::Status status;
    ContactsSource::Status afterAsking;
    bool asks;
    bool uploads;
};

class ContactSyncAccess : public ContactSyncTest, public testing::WithParamInterface<AccessCase>
{
};

TEST_P(ContactSyncAccess, ReadsOnlyWhenAllowed)
{
    fake.current = GetParam().status;
    fake.afterAsking = GetParam().afterAsking;
    run(ContactSync::run());
    EXPECT_EQ(fake.asked, GetParam().asks ? 1 : 0);
    EXPECT_EQ(uploads(), GetParam().uploads ? 1 : 0);
    EXPECT_EQ(fake.passes, GetParam().uploads ? 1 : 0);
}

using S = ContactsSource::Status;
INSTANTIATE_TEST_SUITE_P(Rows, ContactSyncAccess,
    testing::Values(AccessCase {"authorized", S::Authorized, S::Authorized, false, true},
        AccessCase {"denied", S::Denied, S::Authorized, false, false},
        AccessCase {"askedAndGranted", S::NotDetermined, S::Authorized, true, true},
        AccessCase {"askedAndRefused", S::NotDetermined, S::Denied, true, false}),
    [](const testing::TestParamInfo<AccessCase> &info) { return std::string(info.param.name); });

} // namespace

} // namespace contact_sync_test
