#include "platform/owner_auth.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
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

} // namespace

} // namespace owner_auth_test
