/*
 * Opens the vault page in a real PageStack and works it as a user would, through its chips, search
 * field and buttons found by object name. Opening the page asks the owner prompt by itself, so a
 * test queues its answer before open() and then waits for the prompt or the items. Filter and
 * search results are read straight after the input, while anything that needs the server or the
 * prompt is awaited. The VaultShots cases only save pictures and run on request.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "kit/capsule_chip.h"
#include "kit/page_stack.h"
#include "kit/placeholder.h"
#include "net/screen.h"
#include "platform/app_phase.h"
#include "support/printers.h"
#include "support/shots.h"
#include "system/vault/fake_owner_auth.h"
#include "system/vault/vault_store.h"
#include "system/vault/vault_view.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace vault_view_test {

namespace {

class VaultViewTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        AppPhase::shared().setActiveForTesting(true);
        OwnerAuth::setForTesting(&auth);
    }
    void TearDown() override
    {
        // The page goes first, while the fake prompt, the forced phase and the signed-in session
        // it was working with are still in place.
        page.reset();
        OwnerAuth::setForTesting(nullptr);
        AppPhase::shared().setActiveForTesting(std::nullopt);
        SignedInTest::TearDown();
    }
    // Shows the page at a fixed size, since visibility checks and row creation need a shown
    // widget. The view is a bare pointer that the fixture never deletes: it is usable only as long
    // as page lives.
    VaultView &open()
    {
        view = new VaultView;
        page = std::make_unique<PageStack>(view, VaultView::title(), u"vault"_s);
        page->resize(720, 900);
        page->show();
        return *view;
    }
    bool lockShown() const
    {
        // Takes the first stacked widget found below the view and tells the lock screen by the
        // object name of its current page.
        return view->findChild<QStackedWidget *>()->currentWidget()->objectName() == u"vault.lock";
    }
    // Joins the chip's title and its count, as in "All 8". A missing chip gives an empty string,
    // so the comparison fails without a null access.
    QString chip(const QString &id) const
    {
        const auto *found = view->findChild<CapsuleChip *>(id);
        return found ? found->look().title + u' ' + found->look().trailing : QString();
    }
    // The message in place of the list, or an empty string when it is hidden. A widget counts as
    // visible only if its parents are too, so this also needs the page to be shown.
    QString state() const
    {
        const auto *placeholder = view->findChild<Placeholder *>(u"vault.state"_s);
        return placeholder->isVisible() ? placeholder->titleLabel()->text() : QString();
    }
    // What is left after both the chip and the search, read from the view's model of the list and
    // not from its row widgets, of which only some exist.
    QStringList shownIds() const
    {
        QStringList ids;
        for (const VaultItem &item : view->shownItems())
            ids.append(item.id);
        return ids;
    }
    // Setting the text emits textChanged just as typing does, so the view filters before this
    // returns.
    void search(const QString &text) { view->findChild<QLineEdit *>(u"vault.search"_s)->setText(text); }
    void tapChip(const QString &id) { view->findChild<CapsuleChip *>(id)->click(); }

    FakeOwnerAuth auth;
    VaultView *view = nullptr;
    std::unique_ptr<PageStack> page;
};

TEST_F(VaultViewTest, ArrivalAsksAndCancelLeavesNoCaption)
{
    auth.answers.append({OwnerAuth::Outcome::Cancelled, {}});
    open();
    ASSERT_TRUE(waitUntil([&] { return auth.asked == 1; }));
    EXPECT_TRUE(lockShown());
    EXPECT_FALSE(view->findChild<QLabel *>(u"vault.auth-error"_s)->isVisible());

    auth.answers.append({OwnerAuth::Outcome::Failed, u"The password is not right."_s});
    view->findChild<QAbstractButton *>(u"vault.unlock"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return auth.asked == 2; }));
    const auto *caption = view->findChild<QLabel *>(u"vault.auth-error"_s);
    // The prompt is counted when it is asked, which can be before its answer has been handled, so
    // the caption needs a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return caption->isVisible(); }));
    EXPECT_EQ(caption->text(), u"The password is not right."_s);
}

// The owner's prompt is asked inside the vault page, not in a window over the whole app.
TEST_F(VaultViewTest, ThePromptIsAskedInsideThePage)
{
    auth.answers.append({OwnerAuth::Outcome::Cancelled, {}});
    open();
    ASSERT_TRUE(waitUntil([&] { return auth.asked == 1; }));
    ASSERT_EQ(auth.hosts.size(), 1);
    QWidget *host = auth.hosts.first();
    ASSERT_NE(host, nullptr);
    // The host handed to the prompt is the view or a widget inside it, and not a window of its
    // own.
    EXPECT_TRUE(host == view || view->isAncestorOf(host));
    EXPECT_FALSE(host->isWindow());
}

TEST_F(VaultViewTest, SearchAndChipsOverTheDemo)
{
    auth.answers.append({OwnerAuth::Outcome::Success, {}});
    open();
    ASSERT_TRUE(waitUntil([&] { return view->store().items().size() == 8; }));
    EXPECT_FALSE(lockShown());
    EXPECT_EQ(chip(u"vault.filter.all"_s), u"All 8"_s);
    EXPECT_EQ(chip(u"vault.filter.login"_s), u"Logins 2"_s);
    // The unknown kind ("wifi") is drawn as a note and filed with the notes: the chips add up to All.
    EXPECT_EQ(chip(u"vault.filter.note"_s), u"Notes 2"_s);
    EXPECT_EQ(chip(u"vault.filter.signature"_s), u"Signatures 1"_s);
    tapChip(u"vault.filter.note"_s);
    EXPECT_EQ(shownIds().size(), 2);
    tapChip(u"vault.filter.all"_s);

    search(u" \tORVANE  "_s); // a client matches, in capitals, spaces and tabs trimmed
    EXPECT_EQ(shownIds(), QStringList {u"v2"_s});
    // The counts on the chips cover the whole vault: one item is shown for this search, yet All
    // still says 8.
    EXPECT_EQ(chip(u"vault.filter.all"_s), u"All 8"_s);
    search(u"dana levi"_s); // a cardholder is not searched
    EXPECT_EQ(state(), u"Nothing matches"_s);
    search(u"   "_s);
    EXPECT_EQ(shownIds().size(), 8);
    search(u"mail\n"_s); // a line break is not trimmed
    EXPECT_TRUE(shownIds().isEmpty());
    search(u"🔑"_s);
    EXPECT_EQ(state(), u"Nothing matches"_s);
    search(u"ПОРТАЛ"_s);
    EXPECT_TRUE(shownIds().isEmpty());
    search(u"код"_s);
    EXPECT_EQ(shownIds(), QStringList {u"v6"_s});
    search({});

    tapChip(u"vault.filter.card"_s);
    EXPECT_EQ(shownIds(), QStringList {u"v5"_s});
    // Deletes through the store, not the page, so the view has to follow the store's change. The
    // card filter stays on with nothing left in it. Seven other items remain, so the message is
    // "Nothing matches" and not that the vault is empty.
    run(view->store().deleteItem(u"v5"_s));
    EXPECT_EQ(state(), u"Nothing matches"_s);
    EXPECT_EQ(chip(u"vault.filter.card"_s), u"Cards 0"_s);
    tapChip(u"vault.filter.all"_s);
    EXPECT_EQ(shownIds().size(), 7);

    // A row opens its page over the list.
    QAbstractButton *row = nullptr;
    // The row's widget may not exist yet after the filter change, so it is awaited. The assignment
    // inside the condition keeps the pointer for the click.
    ASSERT_TRUE(waitUntil([&] { return (row = view->findChild<QAbstractButton *>(u"vault.item.v1"_s)); }));
    row->click();
    // The depth counts the pages above the root, so the list alone would be 0.
    EXPECT_EQ(page->depth(), 1);
}

TEST_F(VaultViewTest, LeavingTheActiveStateLocksAndKeepsTheSearch)
{
    auth.answers.append({OwnerAuth::Outcome::Success, {}});
    open();
    ASSERT_TRUE(waitUntil([&] { return view->store().items().size() == 8; }));
    tapChip(u"vault.filter.login"_s);
    search(u"mail"_s);
    AppPhase::shared().setActiveForTesting(false);
    EXPECT_TRUE(lockShown());
    EXPECT_TRUE(view->store().items().isEmpty());
    // Coming back to the active state does not unlock or ask again. The lock screen stays until
    // the button is pressed.
    AppPhase::shared().setActiveForTesting(true);
    EXPECT_TRUE(lockShown());
    EXPECT_EQ(view->filter(), std::optional<VaultKind>(VaultKind::Login));
    EXPECT_EQ(view->query(), u"mail"_s);
    auth.answers.append({OwnerAuth::Outcome::Success, {}});
    view->findChild<QAbstractButton *>(u"vault.unlock"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return view->store().items().size() == 8; }));
    // The kept filter and search apply to the newly loaded items without any input: of the 2
    // logins only v1 matches "mail".
    EXPECT_EQ(shownIds(), QStringList {u"v1"_s});
}

TEST_F(VaultViewTest, RefreshReloadsAndAFailureKeepsTheCounts)
{
    auth.answers.append({OwnerAuth::Outcome::Success, {}});
    open();
    ASSERT_TRUE(waitUntil([&] { return view->store().items().size() == 8; }));
    const int lists = standin().count(u"webapi/vault"_s);
    // Only the next list request fails. The page then shows the failure text while the 8 items and
    // their counts stay, and the second refresh clears the text again.
    standin().answer(u"webapi/vault"_s, 503, "", "application/json", 1);
    run(view->findChild<Screen *>()->refresh());
    EXPECT_EQ(standin().count(u"webapi/vault"_s), lists + 1);
    EXPECT_EQ(state(), u"HTTP 503"_s);
    EXPECT_EQ(chip(u"vault.filter.all"_s), u"All 8"_s);
    run(view->findChild<Screen *>()->refresh());
    EXPECT_EQ(state(), QString());
}

TEST_F(VaultViewTest, TenThousandItemsStayResponsive)
{
    QJsonArray items;
    // Odd numbers are logins, which makes 5000, and even ones have the unknown kind. Each number
    // divisible by 3 gets the title with the Cyrillic word, the others a "Mail" title.
    for (int i = 0; i < 10000; ++i)
        items.append(QJsonObject {{u"id"_s, u"n%1"_s.arg(i)}, {u"kind"_s, i % 2 ? u"login"_s : u"wifi"_s},
            {u"title"_s, i % 3 ? u"Mail %1"_s.arg(i) : u"שם Имя %1"_s.arg(i)}});
    standin().answer(u"webapi/vault"_s, 200, QJsonDocument(QJsonObject {{u"items"_s, items}}).toJson());
    auth.answers.append({OwnerAuth::Outcome::Success, {}});
    open();
    ASSERT_TRUE(waitUntil([&] { return view->store().items().size() == 10000; }));
    EXPECT_EQ(chip(u"vault.filter.all"_s), u"All 10000"_s);
    EXPECT_EQ(chip(u"vault.filter.login"_s), u"Logins 5000"_s);
    search(u"имя 99"_s);
    // Matches need a number that starts with 99 and is divisible by 3: 99 itself, 4 from 990 to
    // 999 and 34 from 9900 to 9999, together 39. The search is in small letters and the titles are
    // capitalized, so letter case is ignored beyond Latin too.
    EXPECT_EQ(shownIds().size(), 39);
    // Only the rows near the visible part are made.
    EXPECT_LT(view->findChildren<QAbstractButton *>().size(), 200);
}

TEST_F(VaultViewTest, EmptyVaultSaysSo)
{
    standin().answer(u"webapi/vault"_s, 200, R"({"items":[]})");
    auth.answers.append({OwnerAuth::Outcome::Success, {}});
    open();
    // A locked store has no items either, so waiting for a count of 0 would pass too early.
    // Unlocked and no longer loading marks the end of the first load.
    ASSERT_TRUE(waitUntil([&] { return view->store().unlocked() && !view->store().loading(); }));
    EXPECT_EQ(state(), u"The vault is empty"_s);
}

class VaultShots : public VaultViewTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(VaultShots, LockAndList)
{
    // The pictures are for looking at and are compared with nothing, so the test is skipped unless
    // a folder is named in the environment.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "set QV_SHOTS_DIR to look at the pictures";
    const Shots shots(GetParam(), u"vault"_s, QString());
    auth.answers.append({OwnerAuth::Outcome::Failed, u"The password is not right."_s});
    open();
    ASSERT_TRUE(waitUntil([&] { return auth.asked == 1; }));
    shots.save(*page, u"lock"_s);
    auth.answers.append({OwnerAuth::Outcome::Success, {}});
    view->findChild<QAbstractButton *>(u"vault.unlock"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return view->store().items().size() == 8; }));
    shots.save(*page, u"list"_s);
}

// The computer password prompt as the page draws it, over the lock screen.
TEST_P(VaultShots, PromptInsideThePage)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "set QV_SHOTS_DIR to look at the pictures";
    // Takes the fake away so that the real prompt draws itself in the page. This must happen
    // before open(), which asks at once.
    OwnerAuth::setForTesting(nullptr);
    if (!OwnerAuth::shared().available().available)
        GTEST_SKIP() << "no password check in this build";
    const Shots shots(GetParam(), u"vault"_s, QString());
    open();
    QWidget *veil = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (veil = view->findChild<QWidget *>(u"owner-auth.veil"_s)) != nullptr; }));
    // Lets pending layout and paint events run, so the picture shows the finished prompt.
    QCoreApplication::processEvents();
    shots.save(*page, u"prompt"_s);
    // Escape closes the prompt, and its veil may be deleted a little later, hence the wait. The
    // page is then torn down with no prompt open.
    QTest::keyClick(veil, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !view->findChild<QWidget *>(u"owner-auth.veil"_s); }));
}

// The list is built by a lambda called on the spot, which adds a Russian day and night look to the
// shared set.
INSTANTIATE_TEST_SUITE_P(Looks, VaultShots, testing::ValuesIn([] {
    std::vector<ShotCase> looks = everyLook();
    looks.push_back({"ru_day", L::Language::Ru, false});
    looks.push_back({"ru_night", L::Language::Ru, true});
    return looks;
}()),
    shotName);

} // namespace

} // namespace vault_view_test
