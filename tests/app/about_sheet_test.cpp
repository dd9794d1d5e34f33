#include <QAction>
#include <QMainWindow>
#include <QMessageBox>

#include <gtest/gtest.h>

#include "app/mac_commands.h"

using namespace Qt::StringLiterals;

namespace about_sheet_test {

namespace {

// The About note opened as a window of its own, with a title bar offering to maximise it: it is a
// note over its window, which it holds until it is closed.
TEST(AboutSheet, IsANoteOfItsWindowWithoutATitleBar)
{
    QMainWindow window;
    MacCommands::install(&window);
    window.resize(700, 500);
    window.show();
    window.findChild<QAction *>(u"menu.help.about"_s)->trigger();
    auto *about = window.findChild<QMessageBox *>(u"menu.help.about.dialog"_s);
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->parentWidget(), &window);
    EXPECT_EQ(about->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(about->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(about->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    about->close();
}

} // namespace

} // namespace about_sheet_test
