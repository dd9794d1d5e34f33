/*
 * Fills in the vault editor through its setters, buttons and mouse input, then checks the bodies
 * it posts, the items it reports as saved and what its widgets show. The fixture unlocks a store,
 * opens an editor for a new item or a revealed one and waits until a save is over. An editor can
 * delete itself after a save or a cancel, so it is held by a pointer that turns null. A table then
 * works the controls of the vault page, the item page and the editor they open. The last checks
 * decode the stored signature picture and take screenshots.
 */
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QAction>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/lang.h"
#include "kit/appearance.h"
#include "platform/app_phase.h"
#include "platform/owner_auth.h"
#include "support/json_text.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "system/vault/fake_owner_auth.h"
#include "kit/page_stack.h"
#include "system/vault/vault_detail.h"
#include "system/vault/vault_editor.h"
#include "system/vault/vault_signature_pad.h"
#include "system/vault/vault_store.h"
#include "system/vault/vault_view.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace vault_editor_test {

namespace {

// One stroke whose ink covers 100 × 40 points: its points span 95 × 35, the pen adds 2.5 a side.
SignatureDrawing stroke100x40()
{
    return {{QPolygonF {QPointF(10, 10), QPointF(60, 45), QPointF(105, 20)}}};
}

class VaultEditorTest : public SignedInTest
{
protected:
    // The unlock consumes the one queued owner answer, so a test that opens another store has to
    // queue its own.
    void SetUp() override
    {
        SignedInTest::SetUp();
        AppPhase::shared().setActiveForTesting(true);
        OwnerAuth::setForTesting(&auth);
        auth.answers.append({OwnerAuth::Outcome::Success, {}});
        run(store.unlock());
        ASSERT_TRUE(store.unlocked());
    }
    // An editor still open is deleted directly, and one that dismissed itself may only be waiting
    // for deletion. Both must be gone before the store they were given is destroyed, hence the
    // flush of deferred deletes.
    void TearDown() override
    {
        if (editor)
            delete editor.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OwnerAuth::setForTesting(nullptr);
        AppPhase::shared().setActiveForTesting(std::nullopt);
        SignedInTest::TearDown();
    }
    VaultItem listed(const QString &id) const
    {
        for (const VaultItem &item : store.items())
            if (item.id == id)
                return item;
        ADD_FAILURE() << "no item " << id.toStdString();
        return {};
    }
    // The editor has no parent and the pointer does not own it. A test that opens a second one
    // must delete the first, since teardown only reaches the latest.
    VaultEditor &openNew(VaultKind kind)
    {
        editor = new VaultEditor(
            store, kind, std::nullopt, [this](const VaultItem &item) { savedItems.append(item); });
        editor->show();
        return *editor;
    }
    // Fetches the item with its secrets first, because the form is seeded from them. The form
    // follows shownKind(), which for a kind the app does not know is the note form.
    VaultEditor &openEdit(const QString &id)
    {
        const VaultItem revealed = run(VaultStore::reveal(id));
        editor = new VaultEditor(store, revealed.shownKind(), revealed,
            [this](const VaultItem &item) { savedItems.append(item); });
        editor->show();
        return *editor;
    }
    QList<QJsonObject> posts(const QString &path) { return postedBodies(standin(), path); }
    // Waits for the end of a save, not for its success: a refused save returns true too, and false
    // means the wait ran out. The null test comes first because a successful save can delete the
    // editor during the wait.
    bool saveAndWait()
    {
        editor->save();
        return waitUntil([&] { return !editor || !editor->busy(); });
    }

public:
    // Public because the table's functions reach the store from outside the class.
    void lockStore() { store.lock(); }

protected:
    VaultStore store;
    FakeOwnerAuth auth;
    QPointer<VaultEditor> editor;
    // Kept in the fixture and not in the editor, so a save that ends after the editor is gone can
    // still be recorded.
    QList<VaultItem> savedItems;
};

// A new item sends its unfilled fields as empty strings instead of leaving them out. The spaces
// around the title are sent as typed, although readiness ignores them.
TEST_F(VaultEditorTest, NewLoginWithOnlyATitleSendsEverySixKeys)
{
    openNew(VaultKind::Login);
    editor->setValue(u"title"_s, u" Bank "_s);
    ASSERT_TRUE(saveAndWait());
    const QJsonObject expected {{u"kind"_s, u"login"_s}, {u"title"_s, u" Bank "_s}, {u"url"_s, QString()},
        {u"username"_s, QString()}, {u"password"_s, QString()}, {u"client"_s, QString()},
        {u"notes"_s, QString()}};
    ASSERT_EQ(posts(u"webapi/vault"_s).size(), 1);
    EXPECT_EQ(posts(u"webapi/vault"_s).last(), expected);
    ASSERT_EQ(savedItems.size(), 1);
    EXPECT_EQ(savedItems.last().title, u" Bank "_s);
    EXPECT_TRUE(editor.isNull() || !editor->isVisible()); // dismissed
}

struct EditCase
{
    const char *name;
    const char *id;
    QString key; // empty: nothing changed
    QString text;
    QJsonObject expected;
};

// An edit posts the kind plus the fields that differ from the revealed copy. With nothing changed
// the body is just the kind, and a new password adds one key, trailing space included.
class VaultEditBodies : public VaultEditorTest, public testing::WithParamInterface<EditCase>
{
};

TEST_P(VaultEditBodies, SendOnlyWhatChanged)
{
    const EditCase &row = GetParam();
    openEdit(QString::fromLatin1(row.id));
    if (!row.key.isEmpty())
        editor->setValue(row.key, row.text);
    // Holds for the signature row as well: an existing signature needs no new drawing to be saved.
    ASSERT_TRUE(editor->ready());
    ASSERT_TRUE(saveAndWait());
    const QList<QJsonObject> sent = posts(VaultStore::itemPath(QString::fromLatin1(row.id)));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.last(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, VaultEditBodies,
    testing::Values(EditCase {"unchanged", "v1", {}, {}, {{u"kind"_s, u"login"_s}}},
        EditCase {"password", "v1", u"password"_s, u"new pass "_s,
            {{u"kind"_s, u"login"_s}, {u"password"_s, u"new pass "_s}}},
        EditCase {"signature_without_drawing", "v7", {}, {}, {{u"kind"_s, u"signature"_s}}},
        // An item of a kind the app does not know is edited as a note but keeps its own kind.
        EditCase {"unknown_kind_keeps_it", "v8", u"title"_s, u"Office"_s,
            {{u"kind"_s, u"wifi"_s}, {u"title"_s, u"Office"_s}}}),
    [](const auto &row) { return std::string(row.param.name); });

// A title alone is not enough for a new signature; the stroke makes it ready. The posted picture
// must then come back from a reveal as exactly the same text.
TEST_F(VaultEditorTest, NewSignatureSendsItsPictureAndTheServiceKeepsIt)
{
    openNew(VaultKind::Signature);
    editor->setValue(u"title"_s, u"Mine"_s);
    EXPECT_FALSE(editor->ready());
    editor->setDrawing(stroke100x40());
    EXPECT_TRUE(editor->ready());
    ASSERT_TRUE(saveAndWait());
    const QJsonObject sent = posts(u"webapi/vault"_s).last();
    const QString image = sent.value(u"image"_s).toString();
    ASSERT_FALSE(image.isEmpty());
    // The same size as encoding this stroke directly gives, so the form neither crops nor scales
    // the drawing.
    EXPECT_EQ(QImage::fromData(QByteArray::fromBase64(image.toLatin1()), "png").size(), QSize(348, 168));
    ASSERT_EQ(savedItems.size(), 1);
    const VaultItem revealed = run(VaultStore::reveal(savedItems.last().id));
    // An item without secrets gives an empty map here, so the comparison fails instead of reading
    // a missing value.
    EXPECT_EQ(revealed.secrets.value_or(QMap<QString, QString> {}).value(u"image"_s), image);
}

struct ReadyCase
{
    const char *name;
    VaultKind kind;
    QString title;
    bool stroke;
    bool ready;
};

class VaultEditorReady : public VaultEditorTest, public testing::WithParamInterface<ReadyCase>
{
};

// The save button has to agree with ready(), or the form could offer a save it considers
// incomplete.
TEST_P(VaultEditorReady, NeedsAVisibleTitleAndForANewSignatureAStroke)
{
    const ReadyCase &row = GetParam();
    openNew(row.kind);
    editor->setValue(u"title"_s, row.title);
    if (row.stroke)
        editor->setDrawing(stroke100x40());
    EXPECT_EQ(editor->ready(), row.ready);
    EXPECT_EQ(editor->findChild<QPushButton *>(u"vault.save"_s)->isEnabled(), row.ready);
}

// No-break and em spaces count as blank just like tabs, so such a title is refused. Combining
// marks without a base letter count as visible. A signature with a good title still waits for its
// stroke.
INSTANTIATE_TEST_SUITE_P(Values, VaultEditorReady,
    testing::Values(ReadyCase {"title", VaultKind::Login, u"Bank"_s, false, true},
        ReadyCase {"empty", VaultKind::Login, QString(), false, false},
        ReadyCase {"spaces_and_tabs", VaultKind::Note, u" \t  "_s, false, false},
        ReadyCase {"no_break_spaces", VaultKind::Note, u"\u00a0\u2003\u00a0"_s, false, false},
        ReadyCase {"combining_marks_only", VaultKind::Note, u"\u0301\u0308"_s, false, true},
        ReadyCase {"signature_without_stroke", VaultKind::Signature, u"Mine"_s, false, false},
        ReadyCase {"signature_with_stroke", VaultKind::Signature, u"Mine"_s, true, true}),
    [](const auto &row) { return std::string(row.param.name); });

// Draws with real mouse events to cover the way from the pad into the form, which setDrawing
// skips. Clearing must empty both, since the form keeps its own copy of the drawing.
TEST_F(VaultEditorTest, ClearTakesTheStrokesAndReadiness)
{
    openNew(VaultKind::Signature);
    editor->setValue(u"title"_s, u"Mine"_s);
    auto *pad = editor->findChild<SignaturePad *>(u"vault.signpad"_s);
    ASSERT_TRUE(pad && pad->isVisible());
    QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(pad, QPoint(80, 60));
    QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(120, 70));
    EXPECT_FALSE(editor->drawing().isEmpty()); // the stroke reached the form at once
    EXPECT_TRUE(editor->ready());
    editor->findChild<QPushButton *>(u"vault.sign.clear"_s)->click();
    EXPECT_TRUE(editor->drawing().isEmpty());
    EXPECT_TRUE(pad->drawing().isEmpty());
    EXPECT_FALSE(editor->ready());
    // An empty drawing has no picture at all, so the outgoing body lacks the image key instead of
    // carrying an empty value.
    EXPECT_FALSE(SignaturePad::png(editor->drawing()).has_value());
    EXPECT_FALSE(editor->outgoing().contains(u"image"_s));
}

TEST_F(VaultEditorTest, SeedingTwiceKeepsWhatWasTyped)
{
    openEdit(u"v1"_s);
    EXPECT_EQ(editor->values().value(u"password"_s), u"correct-horse-9"_s);
    editor->setValue(u"username"_s, u"typed"_s);
    // Showing the form again must not seed it a second time, or the stored username would replace
    // the typed one.
    editor->hide();
    editor->show();
    EXPECT_EQ(editor->values().value(u"username"_s), u"typed"_s);
}

// Title and client survive the way from login through note and card back to note. The username
// typed for the login is neither shown nor sent, and the password and address keys are missing
// from the body too.
TEST_F(VaultEditorTest, SwitchingKindsKeepsSharedInputsAndSendsOnlyTheKindsKeys)
{
    openNew(VaultKind::Login);
    editor->setValue(u"title"_s, u"Shared"_s);
    editor->setValue(u"client"_s, u"Orvane"_s);
    editor->setValue(u"username"_s, u"only-login"_s);
    editor->setKind(VaultKind::Note);
    editor->setKind(VaultKind::Card);
    editor->setKind(VaultKind::Note);
    EXPECT_EQ(editor->findChild<QLineEdit *>(u"vault.field.title"_s)->text(), u"Shared"_s);
    EXPECT_EQ(editor->findChild<QLineEdit *>(u"vault.field.client"_s)->text(), u"Orvane"_s);
    // Inputs of another kind are removed, not just hidden, so looking one up gives null.
    EXPECT_EQ(editor->findChild<QLineEdit *>(u"vault.field.username"_s), nullptr);
    ASSERT_TRUE(saveAndWait());
    EXPECT_EQ(posts(u"webapi/vault"_s).last(),
        (QJsonObject {{u"kind"_s, u"note"_s}, {u"title"_s, u"Shared"_s}, {u"client"_s, u"Orvane"_s},
            {u"notes"_s, QString()}}));
}

// A generated password is shown so that the user can see what was filled in. The eye then masks
// it, because it flips the current state.
TEST_F(VaultEditorTest, WandFillsAndShowsThePasswordAndTheEyeMasksIt)
{
    openNew(VaultKind::Login);
    auto *input = editor->findChild<QLineEdit *>(u"vault.field.password"_s);
    ASSERT_TRUE(input);
    EXPECT_EQ(input->echoMode(), QLineEdit::Password);
    editor->findChild<QAbstractButton *>(u"vault.generate"_s)->click();
    const QString first = input->text();
    EXPECT_EQ(first.size(), 20);
    EXPECT_EQ(input->echoMode(), QLineEdit::Normal);
    editor->findChild<QAbstractButton *>(u"vault.eye.password"_s)->click();
    EXPECT_EQ(input->echoMode(), QLineEdit::Password);
    editor->findChild<QAbstractButton *>(u"vault.generate"_s)->click();
    // The second run must replace the first password, so the generator may not return a fixed or
    // remembered value.
    EXPECT_NE(input->text(), first);
}

struct FailureCase
{
    const char *name;
    int status;
    QByteArray body;
    QString shown;
};

class VaultEditorFailure : public VaultEditorTest, public testing::WithParamInterface<FailureCase>
{
};

// A failed save must cost the user nothing: the typed values stay, the reason is visible and the
// save button works again for another try.
TEST_P(VaultEditorFailure, ShowsWhyAndKeepsEverything)
{
    standin().answer(u"webapi/vault"_s, GetParam().status, GetParam().body);
    openNew(VaultKind::Login);
    editor->setValue(u"title"_s, u"Bank"_s);
    editor->setValue(u"password"_s, u"secret"_s);
    ASSERT_TRUE(saveAndWait());
    // The wait also succeeds when the editor has been deleted, so its survival is checked before
    // it is used.
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->failure(), GetParam().shown);
    auto *line = editor->findChild<QLabel *>(u"vault.failure"_s);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), GetParam().shown);
    EXPECT_EQ(editor->values().value(u"password"_s), u"secret"_s);
    EXPECT_TRUE(editor->findChild<QPushButton *>(u"vault.save"_s)->isEnabled());
    EXPECT_TRUE(savedItems.isEmpty());
}

// The service's own detail is shown when there is one, otherwise the status. A 200 with an
// unreadable body has no useful status to show, so it gets the general text.
INSTANTIATE_TEST_SUITE_P(Values, VaultEditorFailure,
    testing::Values(FailureCase {"reason", 500, R"({"detail":"Vault is full"})", u"Vault is full"_s},
        FailureCase {"no_reason", 500, "{}", u"HTTP 500"_s},
        FailureCase {"not_json", 200, "<html>", u"Saving failed."_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(VaultEditorTest, SaveThatEndsAfterCancelStillReportsTheItem)
{
    // Holds the reply back long enough for the cancel to come first.
    standin().delay(u"webapi/vault"_s, 300, 1);
    openNew(VaultKind::Note);
    editor->setValue(u"title"_s, u"Late"_s);
    editor->save();
    editor->findChild<QPushButton *>(u"vault.cancel"_s)->click();
    // Deletes the cancelled editor now, while its request is still running. The item must
    // therefore reach the callback without help from the editor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(editor.isNull());
    ASSERT_TRUE(waitUntil([&] { return !savedItems.isEmpty(); }));
    EXPECT_EQ(savedItems.last().title, u"Late"_s);
}

// A megabyte pasted into the notes and typing while a save runs: nothing entered is lost.
TEST_F(VaultEditorTest, BigPasteAndTypingDuringASaveAreKept)
{
    // The save is made to fail so that the editor stays open and its values can be compared
    // afterwards; the delay leaves time to type while it runs.
    standin().answer(u"webapi/vault"_s, 500, R"({"detail":"later"})");
    standin().delay(u"webapi/vault"_s, 200, 1);
    openNew(VaultKind::Note);
    editor->setValue(u"title"_s, u"Big"_s);
    QString pasted;
    // Adds 100 characters a turn and stops at the first multiple of 100 that reaches 1,048,576,
    // which is 1,048,600.
    while (pasted.size() < (1 << 20))
        pasted += QString(99, u'n') + u'\n';
    editor->setValue(u"notes"_s, pasted);
    editor->save();
    // The editor must be busy as soon as save returns, or a second click could send the item
    // twice.
    ASSERT_TRUE(editor->busy());
    EXPECT_FALSE(editor->findChild<QPushButton *>(u"vault.save"_s)->isEnabled());
    editor->setValue(u"title"_s, u"Big, typed meanwhile"_s);
    ASSERT_TRUE(waitUntil([&] { return !editor->busy(); }));
    EXPECT_EQ(editor->values().value(u"title"_s), u"Big, typed meanwhile"_s);
    EXPECT_EQ(editor->values().value(u"notes"_s), pasted);
    // The request carried the whole text, so the paste was not cut on its way out.
    EXPECT_EQ(posts(u"webapi/vault"_s).last().value(u"notes"_s).toString().size(), pasted.size());
}

// ---- the controls of the three screens

// The screens a row acts on: the vault page in its stack, one item's page and the editor.
struct Screens
{
    VaultEditorTest *test = nullptr;
    // Not owned here: the view is handed to the stack, and resetting the stack is all that
    // teardown does for it.
    VaultView *view = nullptr;
    std::unique_ptr<PageStack> stack;
    std::unique_ptr<VaultDetail> detail;
    int closes = 0;

    // Looks through the whole window because the editor is a child of it and not of this struct.
    // Null means no editor exists, which rows use as proof that it was closed and deleted.
    VaultEditor *sheet() const
    {
        QWidget *top = view ? view->window() : detail ? detail->window() : nullptr;
        return top ? top->findChild<VaultEditor *>() : nullptr;
    }
};

// act runs once, while holds is asked again and again until it is true or the wait runs out. A
// condition must therefore be free of side effects and cope with a state that is not there yet.
struct ControlRow
{
    const char *name;
    const char *screen;
    std::function<void(Screens &)> act;
    std::function<bool(Screens &)> holds;
};

class VaultControls : public VaultEditorTest, public testing::WithParamInterface<ControlRow>
{
protected:
    // The pages go before the base teardown, since the item page uses the fixture's store and the
    // vault page was unlocked through its owner fake.
    void TearDown() override
    {
        screens.detail.reset();
        screens.stack.reset();
        VaultEditorTest::TearDown();
    }
    Screens screens;
};

TEST_P(VaultControls, EachControlDoesWhatTheTableSays)
{
    screens.test = this;
    const std::string screen = GetParam().screen;
    if (screen == "vault") {
        // The vault page has a store of its own, and the fixture's unlock has already used the
        // first answer.
        auth.answers.append({OwnerAuth::Outcome::Success, {}});
        screens.view = new VaultView;
        screens.stack = std::make_unique<PageStack>(screens.view, VaultView::title(), u"vault"_s);
        screens.stack->resize(720, 900);
        screens.stack->show();
        ASSERT_TRUE(waitUntil(
            [&] { return screens.view->store().unlocked() && !screens.view->store().items().isEmpty(); }));
    } else {
        // The fixture's store is already unlocked, so the item page can open at once. A screen
        // named signature gets v7, and other names get v1.
        VaultItem item;
        for (const VaultItem &one : store.items())
            if (one.id == (screen == "signature" ? u"v7"_s : u"v1"_s))
                item = one;
        screens.detail = std::make_unique<VaultDetail>(store, item, [this] { ++screens.closes; });
        screens.detail->resize(420, 640);
        screens.detail->show();
    }
    GetParam().act(screens);
    // Some controls finish only after a reply from the service, so the result is polled for
    // instead of being checked once.
    EXPECT_TRUE(waitUntil([&] { return GetParam().holds(screens); }));
}

// The edit task is awaited because it may have to reveal the item before the editor can open. The
// result is null if none did.
VaultEditor *openedFromDetail(Screens &screens)
{
    run(screens.detail->edit());
    return screens.sheet();
}

// Called while the tests are being registered, before a fixture exists. The rows therefore hold
// functions that receive their screens later and must not touch a store here.
std::vector<ControlRow> controlRows()
{
    std::vector<ControlRow> rows;
    // Matched by position with Vault::allKinds(), so both must keep the same order and length.
    static const char *addNames[]
        = {"add_login", "add_api_key", "add_passkey", "add_note", "add_card", "add_signature"};
    for (qsizetype i = 0; i < Vault::allKinds().size(); ++i) {
        const VaultKind kind = Vault::allKinds().at(i);
        rows.push_back({addNames[i], "vault",
            [kind](Screens &s) {
                s.view->findChild<QAction *>(u"vault.add."_s + Vault::rawValue(kind))->trigger();
            },
            [kind](Screens &s) {
                VaultEditor *sheet = s.sheet();
                // A new item offers the choice of kind, which the editor of an existing item
                // leaves out.
                return sheet && sheet->isVisible() && sheet->kind() == kind
                    && sheet->windowTitle() == VaultEditor::newTitle()
                    && sheet->findChild<QComboBox *>(u"vault.kind"_s);
            }});
    }
    rows.push_back({"edit_seeds_from_the_revealed_copy", "login", [](Screens &s) { openedFromDetail(s); },
        [](Screens &s) {
            VaultEditor *sheet = s.sheet();
            return sheet && sheet->windowTitle() == VaultEditor::editTitle()
                && sheet->values().value(u"password"_s) == u"correct-horse-9"_s
                && !sheet->findChild<QComboBox *>(u"vault.kind"_s);
        }});
    // Locking must take the editor away along with the page, because the form holds the revealed
    // password.
    rows.push_back({"lock_closes_the_page_and_its_sheet", "login",
        [](Screens &s) {
            openedFromDetail(s);
            s.test->lockStore();
        },
        [](Screens &s) { return s.closes == 1 && !s.sheet(); }});
    // Comparing with the stored password shows that the seeded value was really replaced and does
    // not just have some text in it.
    rows.push_back({"wand_generates", "login",
        [](Screens &s) { openedFromDetail(s)->findChild<QAbstractButton *>(u"vault.generate"_s)->click(); },
        [](Screens &s) {
            const QString password = s.sheet()->values().value(u"password"_s);
            return password.size() == 20 && password != u"correct-horse-9"_s;
        }});
    // The form stays ready with an empty drawing because the item is an existing signature, whose
    // stored picture is kept.
    rows.push_back({"clear_empties_the_drawing", "signature",
        [](Screens &s) {
            VaultEditor *sheet = openedFromDetail(s);
            sheet->setDrawing(stroke100x40());
            sheet->findChild<QPushButton *>(u"vault.sign.clear"_s)->click();
        },
        [](Screens &s) { return s.sheet()->drawing().isEmpty() && s.sheet()->ready(); }});
    // The page must take over the saved item without secrets, so the copy revealed for editing is
    // not kept once the save is done.
    rows.push_back({"save_sends_the_picture_and_the_page_shows_the_saved_item", "signature",
        [](Screens &s) {
            VaultEditor *sheet = openedFromDetail(s);
            sheet->setValue(u"title"_s, u"Renamed signature"_s);
            sheet->setDrawing(stroke100x40());
            sheet->save();
        },
        [](Screens &s) {
            return s.detail->item().title == u"Renamed signature"_s && !s.sheet()
                && !s.detail->item().secrets.has_value();
        }});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Table, VaultControls, testing::ValuesIn(controlRows()),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the stored picture

TEST(SignaturePadPng, GrowsTheInkByEightPointsAtScaleThree)
{
    const std::optional<QString> stored = SignaturePad::png(stroke100x40());
    ASSERT_TRUE(stored);
    const QByteArray bytes = QByteArray::fromBase64(stored->toLatin1());
    EXPECT_EQ(QString::fromLatin1(bytes.toBase64()), *stored); // standard, no line breaks
    EXPECT_FALSE(stored->contains(u'\n'));
    const QImage picture = QImage::fromData(bytes, "png");
    // The ink of 100 by 40 points gains 8 points on each side, which gives 116 by 56, and three
    // pixels to the point make 348 by 168.
    EXPECT_EQ(picture.size(), QSize(348, 168));
    // No strokes give no picture, not a blank one.
    EXPECT_FALSE(SignaturePad::png({}).has_value());
}

TEST(SignaturePadPng, InkIsBlackByNightToo)
{
    QImage picture;
    {
        // Night applies only while the picture is encoded. The ink must not take its colour from
        // the theme, since the stored picture is also seen by day.
        const Appearance::NightCover night;
        picture
            = QImage::fromData(QByteArray::fromBase64(SignaturePad::png(stroke100x40())->toLatin1()), "png");
    }
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            // Pixels on the edge of a stroke are partly transparent, so only fully opaque ones are
            // judged.
            if (pixel.alpha() == 255) {
                ++inked;
                EXPECT_EQ(pixel.rgb() & 0xffffff, 0u) << x << "," << y;
                // Stops at the first wrong pixel; otherwise a stroke in the wrong colour would
                // report thousands of failures.
                if (pixel.rgb() & 0xffffff)
                    return;
            }
        }
    // Without this count a picture with no ink would pass the loop above unnoticed.
    EXPECT_GT(inked, 100);
    // Lies within the margin of 8 points, or 24 pixels, which no ink reaches.
    EXPECT_EQ(picture.pixelColor(1, 1).alpha(), 0); // a clear ground
}

// ---- screenshots

class VaultEditorShots : public VaultEditorTest, public testing::WithParamInterface<ShotCase>
{
};

// Runs once for each look and is skipped unless screenshots are asked for.
TEST_P(VaultEditorShots, LoginHiddenAndShownAndASignature)
{
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"vault-editor"_s, QString());
    openEdit(u"v1"_s);
    editor->resize(460, 620);
    shots.save(*editor, u"login-hidden"_s);
    editor->toggleVisible(u"password"_s);
    shots.save(*editor, u"login-shown"_s);
    // openNew only overwrites the pointer, so the first editor has to be deleted here.
    delete editor.data();
    openNew(VaultKind::Signature);
    editor->resize(460, 620);
    editor->setValue(
        u"title"_s, GetParam().language == L::Language::He ? u"החתימה שלי"_s : u"My signature"_s);
    SignatureDrawing drawing;
    // Three zigzags set 90 points apart: the first runs from x 30 to 110, the next starts at 120
    // and the last ends at 290, so they do not overlap.
    for (int i = 0; i < 3; ++i)
        drawing.strokes.append(QPolygonF {QPointF(30 + 90 * i, 150), QPointF(60 + 90 * i, 80),
            QPointF(90 + 90 * i, 160), QPointF(110 + 90 * i, 120)});
    editor->setDrawing(drawing);
    shots.save(*editor, u"signature"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, VaultEditorShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace vault_editor_test
