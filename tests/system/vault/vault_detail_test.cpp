#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "core/lang.h"
#include "kit/symbol_button.h"
#include "kit/text_style.h"
#include "platform/app_phase.h"
#include "platform/owner_auth.h"
#include "platform/secret_clipboard.h"
#include "support/printers.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "system/vault/fake_owner_auth.h"
#include "system/vault/vault_detail.h"
#include "system/vault/vault_store.h"
#include "system/vault/vault_text.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace vault_detail_test {

namespace {

const QString pixelPng
    = u"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII="_s;

// Compares the whole font with the monospaced body style, so a wrong size or weight fails as well
// as a wrong family.
bool monospaced(const QLabel *label)
{
    return label->font() == TextStyle::monospaced(TextStyle::body());
}

// Keeps each copied text in order, repeats included, so a test can check how often and in what
// sequence the page copied.
class CountingBoard : public SecretClipboard::Board
{
public:
    // The board owns the data it is handed, so the text is read out before the object is deleted.
    void put(QMimeData *data) override
    {
        copied.append(data->text());
        delete data;
    }
    bool owns() const override { return !copied.isEmpty(); }
    QString text() const override { return copied.isEmpty() ? QString() : copied.last(); }
    // Leaves the record as it is, so clearing the clipboard cannot erase the copies a test still
    // has to count. As a result owns() stays true from the first copy on.
    void clear() override { }
    QStringList copied;
};

class VaultDetailTest : public SignedInTest
{
protected:
    // The fakes and the active phase must be in place before the unlock, which uses up the one
    // queued success. A further prompt would find the queue empty and fail. A failed assertion
    // here keeps the test body from running on a locked or empty store.
    void SetUp() override
    {
        SignedInTest::SetUp();
        AppPhase::shared().setActiveForTesting(true);
        OwnerAuth::setForTesting(&auth);
        SecretClipboard::setBoardForTesting(&board);
        auth.answers.append({OwnerAuth::Outcome::Success, {}});
        run(store.unlock());
        ASSERT_TRUE(store.unlocked());
        ASSERT_FALSE(store.items().isEmpty());
    }
    // The page goes first, while its store and the fakes still exist. The clipboard is cleared
    // while the recording board is still installed, and the pointers to the fakes are reset before
    // those members are destroyed.
    void TearDown() override
    {
        page.reset();
        SecretClipboard::shared().clearIfOurs();
        SecretClipboard::setBoardForTesting(nullptr);
        OwnerAuth::setForTesting(nullptr);
        AppPhase::shared().setActiveForTesting(std::nullopt);
        SignedInTest::TearDown();
    }
    // Returns a copy of the listed item. An unknown id records a failure and yields an empty item,
    // because a fatal assertion cannot be used in a function that returns a value.
    VaultItem listed(const QString &id) const
    {
        for (const VaultItem &item : store.items())
            if (item.id == id)
                return item;
        ADD_FAILURE() << "no item " << id.toStdString();
        return {};
    }
    // Replaces the page of an earlier call, so a reference returned by that call dangles
    // afterwards. The close callback only counts, which leaves a closed page alive for inspection.
    VaultDetail &open(const QString &id)
    {
        page = std::make_unique<VaultDetail>(store, listed(id), [this] { ++closes; });
        page->resize(420, 640);
        page->show();
        return *page;
    }
    int reveals(const QString &id) { return standin().count(VaultStore::itemPath(id) + u"/reveal"_s); }
    // Null when the page has no row for the key.
    QLabel *value(const QString &key) const { return page->findChild<QLabel *>(u"vault.value."_s + key); }

    VaultStore store;
    FakeOwnerAuth auth;
    CountingBoard board;
    std::unique_ptr<VaultDetail> page;
    int closes = 0;
};

enum class Step { Eye, CopySecret, CopyPlain, Edit };

struct RevealRow
{
    const char *name;
    std::vector<Step> steps;
    // The total after all steps, not a count for each step.
    int reveals;
};

using rows::PrintTo; // a failing row prints as its name

class RevealOnce : public VaultDetailTest, public ::testing::WithParamInterface<RevealRow>
{
};

TEST_P(RevealOnce, AsksTheServiceOnlyWhenASecretIsNeeded)
{
    VaultDetail &detail = open(u"v1"_s);
    // Each step finishes before the next starts, so the rows test reuse of a fetched copy and not
    // overlapping requests.
    for (Step step : GetParam().steps) {
        switch (step) {
        case Step::Eye:
            run(detail.toggle(u"password"_s));
            break;
        case Step::CopySecret:
            run(detail.copyField(u"password"_s));
            break;
        case Step::CopyPlain:
            run(detail.copyField(u"username"_s));
            break;
        case Step::Edit:
            run(detail.edit());
            break;
        }
    }
    EXPECT_EQ(reveals(u"v1"_s), GetParam().reveals);
}

// In eyeCopyAndEdit the eye fetches the secrets, and the copy and the editor then reuse them,
// which makes one request for three steps. In secretCopyFirst the copy does the fetching for the
// eye. A username is already in the listed item, so plainCopy needs no request.
const RevealRow revealRows[] = {
    {"twoEyeTaps", {Step::Eye, Step::Eye}, 1},
    {"eyeCopyAndEdit", {Step::Eye, Step::CopySecret, Step::Edit}, 1},
    {"secretCopyFirst", {Step::CopySecret, Step::Eye}, 1},
    {"plainCopy", {Step::CopyPlain}, 0},
    {"nothing", {}, 0},
};

// The row name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, RevealOnce, ::testing::ValuesIn(revealRows),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(VaultDetailTest, EyeShowsTheValueInMonospaceAndHidesItAgain)
{
    VaultDetail &detail = open(u"v1"_s);
    // Ten dots stand for a password of 15 characters, so the mask does not give its length away.
    EXPECT_EQ(value(u"password"_s)->text(), u"••••••••••"_s);
    EXPECT_EQ(value(u"username"_s)->text(), u"dana@example.com"_s);
    EXPECT_TRUE(value(u"username"_s)->textInteractionFlags() & Qt::TextSelectableByMouse);
    run(detail.toggle(u"password"_s));
    EXPECT_EQ(value(u"password"_s)->text(), u"correct-horse-9"_s);
    EXPECT_TRUE(monospaced(value(u"password"_s)));
    EXPECT_EQ(page->findChild<SymbolButton *>(u"vault.reveal.password"_s)->symbol(), u"eye.slash"_s);
    run(detail.toggle(u"password"_s));
    EXPECT_EQ(value(u"password"_s)->text(), u"••••••••••"_s);
    EXPECT_EQ(page->findChild<SymbolButton *>(u"vault.reveal.password"_s)->symbol(), u"eye"_s);
}

// The password is copied without having been shown, so copyField has to fetch it itself and must
// not put the mask on the clipboard.
TEST_F(VaultDetailTest, CopyWritesTheValueAndSaysSo)
{
    VaultDetail &detail = open(u"v1"_s);
    run(detail.copyField(u"username"_s));
    run(detail.copyField(u"password"_s));
    EXPECT_EQ(board.copied, (QStringList {u"dana@example.com"_s, u"correct-horse-9"_s}));
    EXPECT_EQ(detail.note(), VaultText::copied());
    auto *note = page->findChild<QLabel *>(u"vault.note"_s);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(), u"Copied, cleared from the clipboard in a minute"_s);
}

struct FailedRevealRow
{
    const char *name;
    int status;
    QByteArray body;
};

class FailedReveal : public VaultDetailTest, public ::testing::WithParamInterface<FailedRevealRow>
{
};

// A failed reveal must leave no half-filled state: the field counts as shown but has no text, the
// clipboard is untouched and no note claims a copy. The failure is not remembered either, so each
// later need sends a new request.
TEST_P(FailedReveal, ShowsAnEmptyValueCopiesNothingAndAsksAgain)
{
    const QString path = VaultStore::itemPath(u"v1"_s) + u"/reveal"_s;
    standin().answer(path, GetParam().status, GetParam().body, "application/json", 2);
    VaultDetail &detail = open(u"v1"_s);
    run(detail.toggle(u"password"_s));
    EXPECT_FALSE(detail.revealed());
    EXPECT_TRUE(detail.shown().contains(u"password"_s));
    EXPECT_EQ(value(u"password"_s)->text(), QString());
    EXPECT_TRUE(monospaced(value(u"password"_s)));
    run(detail.copyField(u"password"_s));
    EXPECT_TRUE(board.copied.isEmpty());
    EXPECT_TRUE(detail.note().isEmpty());
    EXPECT_EQ(reveals(u"v1"_s), 2);
    // The scripts are used up: the next tap asks again and succeeds.
    run(detail.toggle(u"password"_s));
    // The field still counted as shown after the failure, so the first tap only hides it and this
    // one fetches, which brings the count from 2 to 3.
    run(detail.toggle(u"password"_s));
    EXPECT_EQ(reveals(u"v1"_s), 3);
    EXPECT_EQ(value(u"password"_s)->text(), u"correct-horse-9"_s);
}

// Two of the rows answer with status 200, so a good status alone must not pass for a reveal: the
// body has to be JSON and hold an item.
const FailedRevealRow failedRevealRows[] = {
    {"refused", 500, R"({"error":"boom","detail":"vault key unavailable"})"},
    {"noItem", 200, "{}"},
    {"notJson", 200, "<html>"},
};

INSTANTIATE_TEST_SUITE_P(Rows, FailedReveal, ::testing::ValuesIn(failedRevealRows),
    [](const auto &info) { return std::string(info.param.name); });

struct RowsRow
{
    const char *name;
    VaultItem item;
    QStringList keys;
};

// With no value, has differs from an empty list: the item then says nothing about which secrets it
// holds.
VaultItem itemOf(const QString &kind, std::optional<QStringList> has)
{
    VaultItem item;
    item.id = u"x"_s;
    item.kind = kind;
    item.title = u"T"_s;
    item.has = std::move(has);
    return item;
}

// A secret gets a row only if has names it and the kind uses it. The wifi item is treated as a
// note, so its notes stay and its password gets no row. The signature's image gets none either.
const RowsRow rowsRows[] = {
    {"loginWithPassword",
        [] {
            VaultItem item = itemOf(u"login"_s, QStringList {u"password"_s});
            item.username = u"dana"_s;
            // Set but empty, which must give no row. Leaving it unset would not test that case.
            item.url = u""_s;
            return item;
        }(),
        {u"username"_s, u"password"_s}},
    {"loginWithoutHas", itemOf(u"login"_s, std::nullopt), {}},
    {"signatureHasNone", itemOf(u"signature"_s, QStringList {u"image"_s}), {}},
    {"unknownKindAsNote", itemOf(u"wifi"_s, QStringList {u"notes"_s, u"password"_s}), {u"notes"_s}},
};

// The rows come from a static function of the item alone, so this suite needs no store, page or
// sign-in.
class DetailRows : public ::testing::TestWithParam<RowsRow>
{
};

TEST_P(DetailRows, KeepSecretsNamedAndPlainValuesGiven)
{
    QStringList keys;
    for (const VaultField &field : VaultDetail::rows(GetParam().item))
        keys.append(field.key);
    EXPECT_EQ(keys, GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(Rows, DetailRows, ::testing::ValuesIn(rowsRows),
    [](const auto &info) { return std::string(info.param.name); });

// The list must shrink only after the service agrees. The one scripted refusal leaves all 8 items
// and the page open; the second try gets the normal answer, which leaves 7 and closes the page
// once.
TEST_F(VaultDetailTest, ARefusedDeleteKeepsThePageAndSaysWhy)
{
    const QString path = VaultStore::itemPath(u"v1"_s);
    standin().answer(path, 500, R"({"error":"locked","detail":"The item is in use"})", "application/json", 1);
    VaultDetail &detail = open(u"v1"_s);
    run(detail.deleteItem());
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(detail.note(), u"The item is in use"_s);
    EXPECT_EQ(store.items().size(), 8);
    run(detail.deleteItem());
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(store.items().size(), 7);
}

TEST_F(VaultDetailTest, DeleteAsksFirst)
{
    VaultDetail &detail = open(u"v1"_s);
    detail.askDelete();
    auto *box = page->findChild<QMessageBox *>(u"vault.delete.dialog"_s);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), u"Delete Mail?"_s);
    auto *confirm = box->findChild<QPushButton *>(u"vault.delete.confirm"_s);
    ASSERT_TRUE(confirm);
    confirm->click();
    // The click only starts the deletion, so its end has to be polled for.
    ASSERT_TRUE(waitUntil([&] { return closes == 1; }));
    EXPECT_EQ(store.items().size(), 7);
}

// The checks follow the phase change without running the event loop, so closing and dropping the
// secrets must happen within that call. A hidden editor would still be found by name, so it has to
// be gone from the page.
TEST_F(VaultDetailTest, LockingClosesThePageAndDropsWhatWasRevealed)
{
    VaultDetail &detail = open(u"v1"_s);
    run(detail.edit());
    ASSERT_TRUE(page->findChild<QWidget *>(u"vault.editor"_s));
    run(detail.toggle(u"password"_s));
    ASSERT_TRUE(detail.revealed());
    AppPhase::shared().setActiveForTesting(false);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(detail.revealed());
    EXPECT_TRUE(detail.shown().isEmpty());
    EXPECT_FALSE(page->findChild<QWidget *>(u"vault.editor"_s));
}

// The order matters: the request must have reached the service before the lock, and the reply must
// arrive after it. Otherwise the test would pass without a late reply ever meeting a locked page.
TEST_F(VaultDetailTest, ARevealAnsweringAfterTheLockIsDropped)
{
    const QString revealPath = VaultStore::itemPath(u"v1"_s) + u"/reveal"_s;
    const RepliesReceived replies;
    // Far longer than the test waits, so the reply stays held until releaseHeld lets it go.
    standin().delay(revealPath, 600000, 1);
    VaultDetail &detail = open(u"v1"_s);
    bool done = false;
    QCoro::connect(detail.toggle(u"password"_s), &detail, [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return standin().count(revealPath) == 1; }));
    AppPhase::shared().setActiveForTesting(false);
    standin().releaseHeld();
    ASSERT_TRUE(replies.waitFor(revealPath));
    EXPECT_FALSE(detail.revealed());
    EXPECT_TRUE(detail.shown().isEmpty());
    Q_UNUSED(done);
}

// A signature fetches its picture on opening, without a tap, hence one reveal. The button for
// making it primary and the mark for being primary exclude each other.
TEST_F(VaultDetailTest, ASignatureShowsItsPictureAndBecomesPrimary)
{
    const VaultItem made = run(store.save(
        std::nullopt, VaultKind::Signature, {{u"title"_s, u"Second"_s}, {u"image"_s, pixelPng}}, false));
    VaultDetail &detail = open(made.id);
    ASSERT_TRUE(waitUntil([&] { return !detail.ink().isNull(); }));
    EXPECT_EQ(reveals(made.id), 1);
    EXPECT_FALSE(page->findChild<QWidget *>(u"vault.primary"_s));
    ASSERT_TRUE(page->findChild<QPushButton *>(u"vault.signature.primary"_s));
    run(detail.makePrimary());
    EXPECT_EQ(detail.item().primary, std::optional<bool>(true));
    EXPECT_EQ(standin().last(VaultStore::itemPath(made.id)).body.contains("\"primary\":true"), true);
    // Lets the page's queued updates run before its widgets are looked up again.
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->findChild<QWidget *>(u"vault.primary"_s));
    EXPECT_FALSE(page->findChild<QPushButton *>(u"vault.signature.primary"_s));
}

// Saving makes the revealed copy stale, so it is dropped even when nothing changed, as with the
// login below. A signature then fetches its picture again by itself: one reveal on opening and one
// after the save make 2.
TEST_F(VaultDetailTest, TheSavedActionDropsEverythingRevealed)
{
    VaultDetail &detail = open(u"v7"_s);
    ASSERT_TRUE(waitUntil([&] { return !detail.ink().isNull(); }));
    VaultItem changed = detail.item();
    changed.title = u"Renamed"_s;
    detail.saved(changed);
    EXPECT_EQ(detail.item().title, u"Renamed"_s);
    EXPECT_FALSE(detail.revealed());
    EXPECT_TRUE(detail.shown().isEmpty());
    EXPECT_TRUE(detail.ink().isNull());
    ASSERT_TRUE(waitUntil([&] { return !detail.ink().isNull(); }));
    EXPECT_EQ(reveals(u"v7"_s), 2);

    // This destroys the signature page, so detail must not be used from here on.
    VaultDetail &login = open(u"v1"_s);
    run(login.toggle(u"password"_s));
    login.saved(login.item());
    EXPECT_FALSE(login.revealed());
    EXPECT_TRUE(login.shown().isEmpty());
    EXPECT_EQ(value(u"password"_s)->text(), u"••••••••••"_s);
}

TEST_F(VaultDetailTest, LargeTextsAndManyTapsLeaveNothingBehind)
{
    VaultItem big = listed(u"v6"_s);
    big.title = QString(1000, u'T');
    // Built by hand because open() would take the item from the store, with its own short title.
    page = std::make_unique<VaultDetail>(store, big, [this] { ++closes; });
    page->show();
    const QString path = VaultStore::itemPath(u"v6"_s) + u"/reveal"_s;
    QJsonObject item {{u"id"_s, u"v6"_s}, {u"kind"_s, u"note"_s}, {u"title"_s, u"n"_s},
        {u"secrets"_s, QJsonObject {{u"notes"_s, QString(1 << 20, u'n')}}}};
    standin().answer(
        path, 200, QJsonDocument(QJsonObject {{u"item"_s, item}}).toJson(), "application/json", 1);
    // The ten copies are started without waiting for one another, so they overlap while the reveal
    // is still running. None may be lost.
    for (int tap = 0; tap < 10; ++tap)
        QCoro::connect(page->copyField(u"notes"_s), page.get(), [] {});
    ASSERT_TRUE(waitUntil([&] { return board.copied.size() == 10; }));
    AppPhase::shared().setActiveForTesting(false);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(page->revealed());
}

} // namespace

} // namespace vault_detail_test

namespace vault_detail_test {

namespace {

class VaultDetailShots : public VaultDetailTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(VaultDetailShots, LoginCardAndSignature)
{
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"vault-item"_s, QString());
    VaultDetail &login = open(u"v1"_s);
    shots.save(login, u"login-hidden"_s);
    run(login.toggle(u"password"_s));
    // Puts the copied note into the next picture.
    run(login.copyField(u"username"_s));
    shots.save(login, u"login-shown"_s);
    shots.save(open(u"v5"_s), u"card"_s);
    VaultDetail &signature = open(u"v7"_s);
    // Without this wait the shot could be taken before the signature is drawn.
    ASSERT_TRUE(waitUntil([&] { return !signature.ink().isNull(); }));
    shots.save(signature, u"signature"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, VaultDetailShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace vault_detail_test
