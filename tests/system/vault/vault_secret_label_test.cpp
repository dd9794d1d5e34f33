/*
 * Drives a VaultSecretLabel with synthetic mouse and key events and checks that a secret leaves it
 * only as hinted plain text. The fixture puts a fake board in place of the desktop's, so whatever
 * SecretClipboard publishes lands in two pointers that the tests inspect. It also shortens the
 * shared clock, which lets a test wait for the expiry. SecretWays builds on that fixture with a
 * label that captures drags, and runs one set of checks over a table of user actions, each naming
 * the place where its data must appear.
 */
#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/clock.h"
#include "platform/secret_clipboard.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "system/vault/vault_secret_label.h"
#include "system/vault/vault_store.h"

using namespace Qt::StringLiterals;

namespace vault_secret_label_test {

namespace {

// A desktop with both a clipboard and a mouse selection.
class TwoPlaceBoard : public SecretClipboard::Board
{
public:
    // Takes ownership of the data and deletes what was held before. Clipboard and selection are
    // kept apart, so a test can tell which of the two an action wrote to.
    void put(QMimeData *data) override { clipboard.reset(data); }
    // No other application exists here, so holding something is the same as owning it.
    bool owns() const override { return bool(clipboard); }
    QString text() const override { return clipboard ? clipboard->text() : QString(); }
    void clear() override { clipboard.reset(); }
    bool hasSelection() const override { return true; }
    void putSelection(QMimeData *data) override { selection.reset(data); }
    bool ownsSelection() const override { return bool(selection); }
    QString selectionText() const override { return selection ? selection->text() : QString(); }
    void clearSelection() override { selection.reset(); }

    std::unique_ptr<QMimeData> clipboard;
    std::unique_ptr<QMimeData> selection;
};

class SecretLabel : public testing::Test
{
protected:
    void SetUp() override
    {
        // The board goes in before the label is shown or touched, so that no event of the test can
        // write to the real desktop.
        SecretClipboard::setBoardForTesting(&board);
        Clock::shared().setScale(0.001); // the minute passes in 60 ms
        label.setTextInteractionFlags(Qt::TextSelectableByMouse);
        label.resize(300, 40);
        label.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    }
    void TearDown() override
    {
        // Has to run while the fake board is still installed, because it clears through that
        // board. The board is a member of the fixture, so it is then uninstalled before it is
        // destroyed.
        SecretClipboard::shared().clearIfOurs();
        Clock::shared().setScale(1.0);
        SecretClipboard::setBoardForTesting(nullptr);
    }
    // False for a null pointer, so asserting it also guards the dereferences that follow.
    static bool hinted(const std::unique_ptr<QMimeData> &data)
    {
        return data && data->data(u"x-kde-passwordManagerHint"_s) == QByteArrayLiteral("secret");
    }

    TwoPlaceBoard board;
    VaultSecretLabel label {u"hunter2-secret"_s};
};

// Selected with the mouse, a revealed secret went to the selection in clear, without the hint and
// for good; copied with Ctrl+C, to the clipboard the same way.
TEST_F(SecretLabel, SelectionAndCopyGoOutAsTheCopyButtonsCopy)
{
    // Selects the first 7 characters, "hunter2". Setting the selection from code is only the
    // preparation; the mouse release is the user's action that has to publish it.
    label.setSelection(0, 7);
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(hinted(board.selection));
    EXPECT_EQ(board.selection->text(), u"hunter2"_s);
    // Selecting must leave the clipboard alone; only the copy key below fills it.
    EXPECT_FALSE(board.clipboard);

    QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(hinted(board.clipboard));
    EXPECT_EQ(board.clipboard->text(), u"hunter2"_s);

    // Both expire as the copy button's copy does.
    ASSERT_TRUE(waitUntil([&] { return !board.selection && !board.clipboard; }));
}

// Ctrl+A on a revealed secret put it in the desktop's selection in clear (as HTML, Markdown, ODF
// and text) without the hint, and kept it there.
TEST_F(SecretLabel, SelectAllGoesOutAsTheCopyButtonsCopy)
{
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(&label, Qt::Key_A, Qt::ControlModifier);
    // Tells a shortcut that selected nothing from a selection that was made but not published.
    ASSERT_TRUE(label.hasSelectedText());
    ASSERT_TRUE(hinted(board.selection));
    EXPECT_EQ(board.selection->text(), u"hunter2-secret"_s);
    EXPECT_FALSE(board.selection->hasHtml());
    // filter() matches substrings, so an empty result rules out every format with that word in its
    // name.
    EXPECT_EQ(board.selection->formats().filter(u"markdown"_s), QStringList());
    EXPECT_EQ(board.selection->formats().filter(u"opendocument"_s), QStringList());
    EXPECT_FALSE(board.clipboard);
    ASSERT_TRUE(waitUntil([&] { return !board.selection; }));
}

// Without selected text both pointers must stay null: an empty entry would replace what the user
// had there.
TEST_F(SecretLabel, NothingSelectedCopiesNothing)
{
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(board.selection);
    EXPECT_FALSE(board.clipboard);
    EXPECT_EQ(label.contextMenuPolicy(), Qt::NoContextMenu); // its menu's Copy would copy in clear
}

// A label whose drags are taken, not run in the drag's own event loop.
class DraggedLabel : public VaultSecretLabel
{
public:
    using VaultSecretLabel::VaultSecretLabel;
    std::unique_ptr<QMimeData> dragged;

protected:
    // Owns the data from here on, so the test can inspect it after the mouse move has returned.
    void startDrag(QMimeData *data) override { dragged.reset(data); }
};

enum class Out { Selection, Clipboard, Drag };

struct WayCase
{
    const char *name;
    std::function<void(DraggedLabel &, TwoPlaceBoard &)> act;
    Out out;
};

// Uses WithParamInterface because SecretLabel already derives from testing::Test; TestWithParam
// would bring in a second Test base. The actions work on the member dragged, not on the inherited
// label.
class SecretWays : public SecretLabel, public testing::WithParamInterface<WayCase>
{
protected:
    void SetUp() override
    {
        SecretLabel::SetUp();
        dragged.setTextInteractionFlags(Qt::TextSelectableByMouse);
        dragged.resize(300, 40);
        dragged.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dragged));
    }
    // Returns a reference, since a unique_ptr cannot be copied and must stay with its owner.
    std::unique_ptr<QMimeData> &out(Out where)
    {
        return where == Out::Selection ? board.selection
            : where == Out::Clipboard  ? board.clipboard
                                       : dragged.dragged;
    }

    DraggedLabel dragged {u"hunter2-secret"_s};
};

void sendMouse(QWidget &widget, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    // Follows Qt's convention for moves: no button caused the event, while the held buttons are
    // still reported. Without them a move would not count as a drag.
    QMouseEvent event(type, at, widget.mapToGlobal(at),
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// The middle of the text's first word, where the label hits a character.
QPoint onTheText(const QLabel &label)
{
    // A QLabel centres its text vertically by default, so half the height falls on the line of
    // text.
    return QPoint(label.fontMetrics().horizontalAdvance(u"hun"_s), label.height() / 2);
}

// Ctrl+A a second time, or after the copy's minute, put the secret on the desktop's selection in
// rich text without the hint and for good; a double click and its drag did so too.
TEST_P(SecretWays, EveryWayOutIsPlainHintedAndCleared)
{
    GetParam().act(dragged, board);
    std::unique_ptr<QMimeData> &data = out(GetParam().out);
    ASSERT_TRUE(data);
    // Sorted because the order of the formats does not matter. The list must match exactly, so any
    // additional rich format fails the test.
    QStringList formats = data->formats();
    formats.sort();
    EXPECT_EQ(formats, QStringList({u"text/plain"_s, u"x-kde-passwordManagerHint"_s}));
    EXPECT_TRUE(hinted(data));
    // Needed beside the next check, as every string contains the empty one. The next check is for
    // a part, since the ways select different amounts: "hunter2" in one, the whole secret in
    // another.
    EXPECT_FALSE(data->text().isEmpty());
    EXPECT_TRUE(u"hunter2-secret"_s.contains(data->text()));
    // A drag carries the whole selection and has no expiry to wait for: the captured data stays
    // with the label, so the test ends here.
    if (GetParam().out == Out::Drag) {
        EXPECT_EQ(data->text(), u"hunter2-secret"_s);
        EXPECT_FALSE(board.selection); // a drag leaves nothing on the desktop
        EXPECT_FALSE(board.clipboard);
        return;
    }
    ASSERT_TRUE(waitUntil([&] { return !board.selection && !board.clipboard; }));
}

INSTANTIATE_TEST_SUITE_P(Ways, SecretWays,
    testing::Values(WayCase {"SelectAll",
                        [](DraggedLabel &label, TwoPlaceBoard &) {
                            QTest::mouseClick(&label, Qt::LeftButton, {}, onTheText(label));
                            QTest::keyClick(&label, Qt::Key_A, Qt::ControlModifier);
                        },
                        Out::Selection},
        WayCase {"SelectAllAgainAfterTheClear",
            [](DraggedLabel &label, TwoPlaceBoard &board) {
                // Nothing touches the label between the clear and the second Ctrl+A, so the
                // shortcut has to publish again even if the text is still selected from the first
                // time.
                QTest::keyClick(&label, Qt::Key_A, Qt::ControlModifier);
                ASSERT_TRUE(board.selection);
                ASSERT_TRUE(waitUntil([&] { return !board.selection; }));
                QTest::keyClick(&label, Qt::Key_A, Qt::ControlModifier);
            },
            Out::Selection},
        WayCase {"MouseSelection",
            [](DraggedLabel &label, TwoPlaceBoard &) {
                label.setSelection(0, 7);
                QTest::mouseRelease(&label, Qt::LeftButton, {}, onTheText(label));
            },
            Out::Selection},
        WayCase {"DoubleClick",
            [](DraggedLabel &label, TwoPlaceBoard &) {
                // Sent alone, with no release after it, so the double click itself has to publish
                // the word it selects.
                sendMouse(label, QEvent::MouseButtonDblClick, onTheText(label), Qt::LeftButton);
                ASSERT_TRUE(label.hasSelectedText());
            },
            Out::Selection},
        WayCase {"CopyKey",
            [](DraggedLabel &label, TwoPlaceBoard &) {
                label.setSelection(0, 7);
                QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
            },
            Out::Clipboard},
        WayCase {"CopyButton", [](DraggedLabel &, TwoPlaceBoard &) { VaultStore::copy(u"hunter2"_s); },
            Out::Clipboard},
        WayCase {"Drag",
            [](DraggedLabel &label, TwoPlaceBoard &) {
                // 14 is the full length of "hunter2-secret". The press then lands on selected text
                // and must keep the selection, or there would be nothing to drag.
                label.setSelection(0, 14);
                const QPoint from = onTheText(label);
                sendMouse(label, QEvent::MouseButtonPress, from, Qt::LeftButton);
                ASSERT_TRUE(label.hasSelectedText());
                // Moves well past the distance at which Qt starts a drag: if that is 10 pixels,
                // the pointer travels 40.
                sendMouse(label, QEvent::MouseMove, from + QPoint(4 * QApplication::startDragDistance(), 0),
                    Qt::LeftButton);
            },
            Out::Drag}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace vault_secret_label_test
