#include "platform/owner_auth.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace owner_auth_test {

namespace {

QDialog *openPrompt()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == u"owner-auth.dialog" && widget->isVisible())
            return qobject_cast<QDialog *>(widget);
    }
    return nullptr;
}

struct CloseRow
{
    const char *name;
    std::function<void(QDialog &)> close;
};

class OwnerAuthPrompt : public testing::TestWithParam<CloseRow>
{
};

// The desktop's prompt answers a cancel however it is closed, and the page that waits resumes.
// (The password check itself needs the account's password; it is not run here.)
TEST_P(OwnerAuthPrompt, ClosingWithoutAPasswordIsACancel)
{
    OwnerAuth &auth = OwnerAuth::shared();
    if (!auth.available().available)
        GTEST_SKIP() << "no password check in this build";
    const CloseRow &row = GetParam();
    QTimer::singleShot(0, [&row] {
        QDialog *prompt = openPrompt();
        ASSERT_NE(prompt, nullptr);
        auto *field = prompt->findChild<QLineEdit *>(u"owner-auth.password"_s);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        field->setText(u"typed"_s);
        row.close(*prompt);
    });
    const OwnerAuth::Answer answer
        = run(auth.authenticate(u"Open the vault"_s), std::chrono::milliseconds(2000));
    EXPECT_EQ(answer.outcome, OwnerAuth::Outcome::Cancelled);
    EXPECT_TRUE(answer.text.isEmpty());
    EXPECT_TRUE(waitUntil([] { return openPrompt() == nullptr; }));
}

INSTANTIATE_TEST_SUITE_P(Rows, OwnerAuthPrompt,
    testing::Values(CloseRow {"cancel_button", [](QDialog &prompt) { prompt.reject(); }},
        CloseRow {"window_manager", [](QDialog &prompt) { prompt.close(); }}),
    [](const testing::TestParamInfo<CloseRow> &info) { return std::string(info.param.name); });

// Asked inside a page, the prompt is a card of that page, not a window: the rest of the window
// takes clicks and keys meanwhile, and Escape cancels it wherever the focus is.
TEST(OwnerAuthInPage, LeavesTheWindowWorkingAndEscapeCancels)
{
    OwnerAuth &auth = OwnerAuth::shared();
    if (!auth.available().available)
        GTEST_SKIP() << "no password check in this build";
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *sidebar = new QLineEdit(&window);
    sidebar->setObjectName(u"sidebar"_s);
    auto *page = new QWidget(&window);
    row->addWidget(sidebar);
    row->addWidget(page, 1);
    window.resize(900, 600);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    bool checked = false;
    QTimer::singleShot(0, &window, [&] {
        auto *prompt = page->findChild<QDialog *>(u"owner-auth.dialog"_s);
        ASSERT_NE(prompt, nullptr);
        EXPECT_TRUE(prompt->isVisible());
        EXPECT_FALSE(prompt->isWindow());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(page->rect().contains(QRect(prompt->mapTo(page, QPoint(0, 0)), prompt->size())));
        // The sidebar still takes the focus and typing, and Escape from there cancels.
        sidebar->setFocus();
        QTest::keyClicks(sidebar, u"abc"_s);
        EXPECT_EQ(sidebar->text(), u"abc"_s);
        QTest::keyClick(sidebar, Qt::Key_Escape);
        checked = true;
    });
    const OwnerAuth::Answer answer
        = run(auth.authenticate(u"Open the vault"_s, page), std::chrono::milliseconds(patientMs));
    EXPECT_TRUE(checked);
    EXPECT_EQ(answer.outcome, OwnerAuth::Outcome::Cancelled);
    EXPECT_TRUE(waitUntil([&] { return page->findChild<QDialog *>(u"owner-auth.dialog"_s) == nullptr; }));
}

// The page going away while it asks answers a cancel instead of leaving the wait hanging.
TEST(OwnerAuthInPage, APageThatGoesAwayCancels)
{
    OwnerAuth &auth = OwnerAuth::shared();
    if (!auth.available().available)
        GTEST_SKIP() << "no password check in this build";
    auto *page = new QWidget;
    page->resize(600, 400);
    page->show();
    QTimer::singleShot(0, [page] { delete page; });
    const OwnerAuth::Answer answer
        = run(auth.authenticate(u"Open the vault"_s, page), std::chrono::milliseconds(patientMs));
    EXPECT_EQ(answer.outcome, OwnerAuth::Outcome::Cancelled);
}

} // namespace

} // namespace owner_auth_test
