#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "core/clock.h"
#include "platform/secret_clipboard.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "system/vault/vault_secret_label.h"

using namespace Qt::StringLiterals;

namespace vault_secret_label_test {

namespace {

// A desktop with both a clipboard and a mouse selection.
class TwoPlaceBoard : public SecretClipboard::Board
{
public:
    void put(QMimeData *data) override { clipboard.reset(data); }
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
        SecretClipboard::setBoardForTesting(&board);
        Clock::shared().setScale(0.001); // the minute passes in 60 ms
        label.setTextInteractionFlags(Qt::TextSelectableByMouse);
        label.resize(300, 40);
        label.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    }
    void TearDown() override
    {
        SecretClipboard::shared().clearIfOurs();
        Clock::shared().setScale(1.0);
        SecretClipboard::setBoardForTesting(nullptr);
    }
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
    label.setSelection(0, 7);
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(hinted(board.selection));
    EXPECT_EQ(board.selection->text(), u"hunter2"_s);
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
    ASSERT_TRUE(label.hasSelectedText());
    ASSERT_TRUE(hinted(board.selection));
    EXPECT_EQ(board.selection->text(), u"hunter2-secret"_s);
    EXPECT_FALSE(board.selection->hasHtml());
    EXPECT_EQ(board.selection->formats().filter(u"markdown"_s), QStringList());
    EXPECT_EQ(board.selection->formats().filter(u"opendocument"_s), QStringList());
    EXPECT_FALSE(board.clipboard);
    ASSERT_TRUE(waitUntil([&] { return !board.selection; }));
}

TEST_F(SecretLabel, NothingSelectedCopiesNothing)
{
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(board.selection);
    EXPECT_FALSE(board.clipboard);
    EXPECT_EQ(label.contextMenuPolicy(), Qt::NoContextMenu); // its menu's Copy would copy in clear
}

} // namespace

} // namespace vault_secret_label_test
