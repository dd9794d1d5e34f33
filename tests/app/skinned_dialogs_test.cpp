/*
 * Opens dialogs over a real main window and compares one pixel of each with the panel colour of
 * the current skin, by day and then by night. A row brings an opener, which calls the check it is
 * given while the dialog shows; the check finds the dialog by object name, samples it and rejects
 * it. The test then waits until it is gone before it turns to the next mode. The appearance
 * outlives a test, so the fixture resets it.
 */
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "kit/appearance.h"
#include "kit/appearance_host.h"
#include "kit/skins.h"
#include "platform/owner_auth.h"
#include "app/mac_commands.h"
#include "support/run_task.h"
#include "support/shell_styled.h"

using namespace Qt::StringLiterals;

namespace skinned_dialogs_test {

namespace {

// Null means that no visible top-level widget has the name, or that the one found is no QDialog.
// The test relies on it both to find the dialog and to see it closed.
QDialog *shown(const QString &name)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible())
            return qobject_cast<QDialog *>(widget);
    }
    return nullptr;
}

// Just inside the line around the card, where no control is drawn.
QRgb surface(QDialog *dialog)
{
    return dialog->grab().toImage().pixel(3, 3);
}

struct DialogRow
{
    const char *name;
    QString id;
    // Opens the dialog; `check` is called while it shows and must close it.
    std::function<void(QMainWindow &, const std::function<void()> &check)> open;
};

class SkinnedDialogs : public testing::TestWithParam<DialogRow>
{
protected:
    void TearDown() override { Appearance::resetForTesting(); }
};

// The dialogs built by hand or by the toolkit's helpers are drawn on the skin's card, by day and
// by night, like the app's other questions.
TEST_P(SkinnedDialogs, DrawOnTheSkinsCard)
{
    const DialogRow &row = GetParam();
    if (row.id == u"owner-auth.dialog"_s && !OwnerAuth::shared().available().available)
        GTEST_SKIP() << "no password check in this build";
    ShellStyled styled;
    AppearanceHost host;
    QMainWindow window;
    MacCommands::install(&window);
    window.resize(700, 500);
    window.show();
    for (const auto mode : {Appearance::Day, Appearance::Night}) {
        Appearance::pick(mode);
        const QRgb panel = Skins::current().panel.resolve(mode == Appearance::Night).rgb();
        // A failed ASSERT inside the lambda leaves just the lambda, and an opener may return
        // without calling it; the flag shows both cases out here.
        bool checked = false;
        row.open(window, [&] {
            QDialog *dialog = shown(row.id);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(surface(dialog), panel) << Appearance::raw(mode).toStdString();
            checked = true;
            dialog->reject();
        });
        EXPECT_TRUE(checked);
        EXPECT_TRUE(waitUntil([&] { return shown(row.id) == nullptr; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SkinnedDialogs,
    testing::Values(DialogRow {"about", u"menu.help.about.dialog"_s,
                        [](QMainWindow &window, const std::function<void()> &check) {
                            window.menuBar()->findChild<QAction *>(u"menu.help.about"_s)->trigger();
                            check();
                        }},
        DialogRow {"owner_password", u"owner-auth.dialog"_s,
            [](QMainWindow &window, const std::function<void()> &check) {
                // Queued before the wait begins: run() holds this function until the task ends,
                // and the task needs the dialog closed from inside that wait.
                QTimer::singleShot(0, &window, check);
                run(OwnerAuth::shared().authenticate(u"Open the vault"_s),
                    std::chrono::milliseconds(patientMs));
            }}),
    [](const testing::TestParamInfo<DialogRow> &info) { return std::string(info.param.name); });

} // namespace

} // namespace skinned_dialogs_test
