#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "net/api.h"
#include "platform/app_phase.h"
#include "platform/owner_auth.h"
#include "support/json_text.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "system/vault/fake_owner_auth.h"
#include "system/vault/vault_store.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace vault_store_test {

namespace {

const QString vaultPath = u"webapi/vault"_s;

class VaultStoreTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        AppPhase::shared().setActiveForTesting(true);
        // The prompt is replaced through a bare pointer to a member of this fixture, so TearDown
        // has to clear it before the fixture is destroyed.
        OwnerAuth::setForTesting(&auth);
    }
    void TearDown() override
    {
        OwnerAuth::setForTesting(nullptr);
        // The phase object is shared between tests. An empty optional drops the forced value,
        // where false would force the app to be inactive.
        AppPhase::shared().setActiveForTesting(std::nullopt);
        SignedInTest::TearDown();
    }
    // Queues one Success and runs the unlock to its end, list request included. The ASSERT leaves
    // only this helper, so a caller that depends on the items checks their number itself.
    void unlockWith(VaultStore &store)
    {
        auth.answers.append({OwnerAuth::Outcome::Success, {}});
        run(store.unlock());
        ASSERT_TRUE(store.unlocked());
    }
    FakeOwnerAuth auth;
};

TEST_F(VaultStoreTest, RequestsCarryBodyOnlyWhenGiven)
{
    // The call is static and needs neither a store nor an unlock. With no body given, the request
    // must also go without a Content-Type.
    run(VaultStore::call(vaultPath, "GET", std::nullopt));
    const Standin::Seen list = standin().last(vaultPath);
    EXPECT_EQ(list.method, QByteArray("GET"));
    EXPECT_TRUE(list.body.isEmpty());
    EXPECT_TRUE(list.header("Content-Type").isEmpty());
    EXPECT_EQ(list.header("Cookie"), (u"qv_web_session="_s + session().cookie).toUtf8());
    EXPECT_EQ(list.header("User-Agent"), API::userAgent().toUtf8());

    const VaultItem revealed = run(VaultStore::reveal(u"v1"_s));
    EXPECT_EQ(revealed.secrets.value_or(QMap<QString, QString>()).value(u"password"_s), u"correct-horse-9"_s);
    const Standin::Seen reveal = standin().last(vaultPath + u"/v1/reveal"_s);
    EXPECT_EQ(reveal.method, QByteArray("POST"));
    // A reveal has nothing to say but still posts an empty JSON object, and so it carries the JSON
    // Content-Type, unlike the GET above and the DELETE below.
    EXPECT_EQ(reveal.body, QByteArray("{}"));
    EXPECT_EQ(reveal.header("Content-Type"), QByteArray("application/json"));

    VaultStore store;
    unlockWith(store);
    run(store.deleteItem(u"v1"_s));
    const Standin::Seen removal = standin().last(vaultPath + u"/v1"_s);
    EXPECT_EQ(removal.method, QByteArray("DELETE"));
    EXPECT_TRUE(removal.body.isEmpty());
    EXPECT_TRUE(removal.header("Content-Type").isEmpty());

    // Nothing of the vault reaches the disk.
    QDirIterator files(dataFolder(), QDir::Files, QDirIterator::Subdirectories);
    // The check is on paths, not contents: a file anywhere under the data folder with
    // project-cache in its path fails it.
    while (files.hasNext()) {
        const QString file = files.next();
        EXPECT_FALSE(file.contains(u"project-cache"_s)) << file.toStdString();
    }
}

TEST_F(VaultStoreTest, RefusalsArriveAsTheExchangeGivesThem)
{
    // A 304 has to arrive as a failure with its status kept. The try block is there because
    // EXPECT_THROW alone would not let the status be read.
    standin().answer(vaultPath, 304, "", "application/json", 1);
    try {
        run(VaultStore::call(vaultPath, "GET", std::nullopt));
        ADD_FAILURE() << "a 304 passed";
    } catch (const API::Failed &failed) {
        EXPECT_EQ(failed.status, 304);
    }
    // A 401 raises its own type and also expires the session, counted once, which is what leaves
    // the reveal below without a cookie.
    standin().answer(vaultPath, 401, R"({"error":"unauthorized"})", "application/json", 1);
    EXPECT_THROW(run(VaultStore::call(vaultPath, "GET", std::nullopt)), API::Unauthorized);
    EXPECT_EQ(session().expired, 1);
    // Without a cookie nothing is sent.
    const int before = standin().count(vaultPath);
    EXPECT_THROW(run(VaultStore::reveal(u"v1"_s)), API::Unauthorized);
    EXPECT_EQ(standin().count(vaultPath), before);
}

TEST_F(VaultStoreTest, IdsGoInAsOneSegment)
{
    // The slash and the question mark are percent-encoded, so an id can neither add a path segment
    // nor start a query.
    EXPECT_EQ(VaultStore::itemPath(u"a/b?c"_s), u"webapi/vault/a%2Fb%3Fc"_s);
    // Encoding leaves dots as they are, so "." and ".." would still act as path steps, and an
    // empty id would name no item. These are refused with BadId. The store is locked here, so the
    // id check does not depend on an unlock.
    for (const QString &bad : {u".."_s, u"."_s, u""_s}) {
        EXPECT_THROW(run(VaultStore::reveal(bad)), VaultStore::BadId);
        VaultStore store;
        EXPECT_THROW(run(store.deleteItem(bad)), VaultStore::BadId);
    }
    EXPECT_EQ(standin().count(vaultPath + u"/.."_s), 0);
}

TEST_F(VaultStoreTest, SaveBodyAsksPrimaryOnlyWhenTrue)
{
    // The kind argument is only a starting value: in the last case the fields carry kind "card",
    // which wins over Login. An empty title is kept as an empty string, and primary appears in the
    // body only when it is true.
    EXPECT_EQ(VaultStore::saveBody(VaultKind::Login, {}, false), (QJsonObject {{u"kind"_s, u"login"_s}}));
    EXPECT_EQ(VaultStore::saveBody(VaultKind::Signature, {}, true),
        (QJsonObject {{u"kind"_s, u"signature"_s}, {u"primary"_s, true}}));
    EXPECT_EQ(VaultStore::saveBody(VaultKind::Login, {{u"kind"_s, u"card"_s}, {u"title"_s, u""_s}}, false),
        (QJsonObject {{u"kind"_s, u"card"_s}, {u"title"_s, u""_s}}));
}

TEST_F(VaultStoreTest, LockedLoadSendsNothing)
{
    VaultStore store;
    // The load ends normally instead of throwing, and must not leave the loading flag set behind
    // it.
    run(store.load());
    EXPECT_EQ(standin().count(vaultPath), 0);
    EXPECT_FALSE(store.loading());
}

TEST_F(VaultStoreTest, RefreshKeepsLoadingOffAndEqualReplySignalsNothing)
{
    VaultStore store;
    unlockWith(store);
    ASSERT_EQ(store.items().size(), 8);
    // The spy is made after the unlock, so the signals of the first load are not counted.
    QSignalSpy changes(&store, &VaultStore::changed);
    bool sawLoading = false;
    // Samples the flag at the moment of each signal, because by the time run returns the load is
    // over and the flag is off again.
    QObject::connect(&store, &VaultStore::changed, [&] { sawLoading |= store.loading(); });
    run(store.load());
    EXPECT_FALSE(sawLoading);
    EXPECT_EQ(changes.count(), 0);
}

// One reply of the list request, served once, and the failure text the store must show for it.
struct FailureRow
{
    const char *name;
    int status;
    QByteArray body;
    QString failure;
};

class VaultLoadFailure : public VaultStoreTest, public testing::WithParamInterface<FailureRow>
{
};

TEST_P(VaultLoadFailure, BecomesTheFailureTextAndKeepsTheItems)
{
    const FailureRow &row = GetParam();
    VaultStore store;
    unlockWith(store);
    ASSERT_EQ(store.items().size(), 8);
    standin().answer(vaultPath, row.status, row.body, "application/json", 1);
    run(store.load());
    EXPECT_EQ(store.failure(), row.failure);
    EXPECT_EQ(store.items().size(), 8);
    // The one-time answer is used up, so this load succeeds and has to clear the failure text.
    run(store.load());
    EXPECT_EQ(store.failure(), QString());
}

// The text is chosen in steps: a detail in the error body wins, a bare status becomes "HTTP 503",
// and a 200 that cannot be read as items gives the general line. In wrong_shape the item has no
// title, and in primary_as_text the flag is a string. One such item fails the whole reply.
INSTANTIATE_TEST_SUITE_P(Rows, VaultLoadFailure,
    testing::Values(FailureRow {"status_503", 503, "", u"HTTP 503"_s},
        FailureRow {"error_body_500", 500, R"({"error":"vault_down","detail":"The vault is resting"})",
            u"The vault is resting"_s},
        FailureRow {
            "wrong_shape", 200, R"({"items":[{"id":"a","kind":"login"}]})", u"Cannot reach the server."_s},
        FailureRow {"primary_as_text", 200,
            R"({"items":[{"id":"a","kind":"login","title":"t","primary":"no"}]})",
            u"Cannot reach the server."_s},
        FailureRow {"not_modified", 304, "", u"HTTP 304"_s}),
    [](const testing::TestParamInfo<FailureRow> &info) { return std::string(info.param.name); });

TEST_F(VaultStoreTest, UnauthorizedKeepsTheFailure)
{
    VaultStore store;
    unlockWith(store);
    standin().answer(vaultPath, 503, "", "application/json", 1);
    run(store.load());
    ASSERT_EQ(store.failure(), u"HTTP 503"_s);
    // The 401 neither clears the earlier text nor replaces it with "HTTP 401".
    standin().answer(vaultPath, 401, "", "application/json", 1);
    run(store.load());
    EXPECT_EQ(store.failure(), u"HTTP 503"_s);
}

TEST_F(VaultStoreTest, DeleteRemovesWithoutReloadAndSaveReloadsFirst)
{
    VaultStore store;
    unlockWith(store);
    // Counts requests to the list path itself. The DELETE goes to webapi/vault/v2 and does not
    // raise it, so an equal count afterwards means the item was removed locally.
    const int lists = standin().count(vaultPath);
    run(store.deleteItem(u"v2"_s));
    EXPECT_EQ(store.items().size(), 7);
    EXPECT_EQ(standin().count(vaultPath), lists);
    // A refused delete throws to the caller and leaves the list at 7.
    EXPECT_THROW(run(store.deleteItem(u"v404"_s)), API::Failed);
    EXPECT_EQ(store.items().size(), 7);

    // No id means a new item. The save posts, then reloads the list before it returns, so the 7
    // items are already 8 below and the newest request on the path is a GET. That is why the sent
    // body is looked up with lastPosted.
    const VaultItem made = run(store.save(
        std::nullopt, VaultKind::Card, {{u"title"_s, u"New"_s}, {u"card_number"_s, u"5500"_s}}, false));
    EXPECT_FALSE(made.id.isEmpty());
    EXPECT_EQ(made.last4, std::optional<QString>(u"5500"_s));
    EXPECT_EQ(store.items().size(), 8);
    EXPECT_EQ(store.items().last(), made);
    const QJsonObject sent = lastPosted(standin(), vaultPath);
    EXPECT_EQ(
        sent, (QJsonObject {{u"kind"_s, u"card"_s}, {u"title"_s, u"New"_s}, {u"card_number"_s, u"5500"_s}}));
    EXPECT_EQ(standin().last(vaultPath).method, QByteArray("GET"));
}

TEST_F(VaultStoreTest, LockDropsAReplyInFlight)
{
    VaultStore store;
    unlockWith(store);
    standin().delay(vaultPath, 150, 1);
    bool done = false;
    // The coroutine starts at once and comes back at its first wait, so lock() runs while the
    // reply is still delayed. The store and the flag are parameters, not captures, because the
    // lambda object is gone after this statement while the coroutine lives on.
    [](VaultStore &s, bool &flag) -> QCoro::Task<> {
        co_await s.load();
        flag = true;
    }(store, done);
    store.lock();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(store.items().isEmpty());
    EXPECT_FALSE(store.loading());
}

TEST_F(VaultStoreTest, LeavingTheActiveStateLocks)
{
    VaultStore store;
    unlockWith(store);
    run(store.load());
    // Leaves a failure text behind, to show that locking drops the items but keeps the text.
    standin().answer(vaultPath, 503, "", "application/json", 1);
    run(store.load());
    AppPhase::shared().setActiveForTesting(false);
    EXPECT_FALSE(store.unlocked());
    EXPECT_TRUE(store.items().isEmpty());
    EXPECT_EQ(store.failure(), u"HTTP 503"_s);
}

// The second answer to the prompt and the state it must lead to. When available is false the
// answer is never asked for.
struct UnlockRow
{
    const char *name;
    bool available;
    OwnerAuth::Answer answer;
    bool unlocked;
    QString authError;
};

class VaultUnlock : public VaultStoreTest, public testing::WithParamInterface<UnlockRow>
{
};

TEST_P(VaultUnlock, AnswersTheOwnerPrompt)
{
    const UnlockRow &row = GetParam();
    VaultStore store;
    auth.availability = {row.available, row.available ? QString() : u"No PAM here"_s};
    // The first attempt leaves the error "earlier", so the rows that expect an empty text prove
    // that the second attempt clears it. Without a password check both attempts end before the
    // prompt, so asked stays 0.
    auth.answers.append({OwnerAuth::Outcome::Failed, u"earlier"_s});
    run(store.unlock());
    auth.answers.append(row.answer);
    run(store.unlock());
    EXPECT_EQ(store.unlocked(), row.unlocked);
    EXPECT_EQ(store.authError(), row.authError);
    EXPECT_EQ(store.items().size(), row.unlocked ? 8 : 0);
    EXPECT_EQ(auth.asked, row.available ? 2 : 0);
    EXPECT_EQ(auth.reasons.value(0), row.available ? u"Open the vault"_s : QString());
}

INSTANTIATE_TEST_SUITE_P(Rows, VaultUnlock,
    testing::Values(UnlockRow {"success", true, {OwnerAuth::Outcome::Success, {}}, true, u""_s},
        UnlockRow {"cancelled", true, {OwnerAuth::Outcome::Cancelled, {}}, false, u""_s},
        UnlockRow {"failed", true, {OwnerAuth::Outcome::Failed, u"The password is not right."_s}, false,
            u"The password is not right."_s},
        UnlockRow {"unavailable", false, {}, false, u"No PAM here"_s}),
    [](const testing::TestParamInfo<UnlockRow> &info) { return std::string(info.param.name); });

TEST_F(VaultStoreTest, InactiveAppAsksNothing)
{
    VaultStore store;
    auth.answers.append({OwnerAuth::Outcome::Failed, u"wrong"_s});
    run(store.unlock());
    ASSERT_EQ(store.authError(), u"wrong"_s);
    AppPhase::shared().setActiveForTesting(false);
    // While the app is inactive the unlock returns before the prompt, so asked stays at 1 and the
    // old error text is left alone.
    run(store.unlock());
    EXPECT_EQ(auth.asked, 1);
    EXPECT_EQ(store.authError(), u"wrong"_s);
    EXPECT_FALSE(store.unlocked());
}

TEST_F(VaultStoreTest, UnlockedStoreReloadsWithoutAsking)
{
    VaultStore store;
    unlockWith(store);
    const int lists = standin().count(vaultPath);
    // On a store that is already open, unlock amounts to a reload: one more list request and no
    // second prompt.
    run(store.unlock());
    EXPECT_EQ(auth.asked, 1);
    EXPECT_EQ(standin().count(vaultPath), lists + 1);
}

} // namespace

} // namespace vault_store_test
