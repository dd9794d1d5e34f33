/*
 * Checks what the finish button says, how it is painted and what a press does, both before and
 * after the day is saved. The state comes from the checklist alone: a finished session makes the
 * button an update button, whatever label the checklist carries. The last test replaces the
 * checklist while the button's own click is still running.
 */
#include <QTest>

#include <gtest/gtest.h>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "work/project_app/finish_button.h"
#include "support/printers.h"
#include "work/draws_in.h"

using namespace Qt::StringLiterals;

namespace finish_button_test_file {

namespace {

// The label is the checklist's own text and may be empty, in which case the translated default is
// expected.
struct FinishCase
{
    const char *name;
    L::Language language;
    QString label; // the checklist's own finish text
    bool saved;
    QString expected;
};

class FinishButtonText : public testing::TestWithParam<FinishCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(FinishButtonText, SaysWhatPressingDoes)
{
    const FinishCase &row = GetParam();
    L::setCurrent(row.language);
    ProjectChecklist list;
    list.keys = {u"a"_s, u"b"_s};
    list.done = {u"a"_s};
    list.label = row.label;
    // An empty session is enough: what counts is that finished holds one, not what is in it.
    if (row.saved)
        list.finished = ProjectChecklist::Session {};
    FinishButton button(list, [] {});
    EXPECT_EQ(button.objectName(), u"project.app.finish"_s);
    EXPECT_EQ(button.saved(), row.saved);
    EXPECT_EQ(button.label(), row.expected);
    EXPECT_EQ(button.accessibleName(), row.expected);
    EXPECT_GE(button.sizeHint().height(), 50);

    // Green with the flag before the day is saved; a faint fill once it is.
    button.resize(320, button.sizeHint().height());
    // Compares in both directions, so green left over on a saved button fails just like green
    // missing from an unsaved one.
    EXPECT_EQ(drawsIn(button, Ink::green()), !row.saved);
}

// An own label is shown untranslated, even in Hebrew, but only until the day is saved. After that
// the translated update text takes its place.
INSTANTIATE_TEST_SUITE_P(Rows, FinishButtonText,
    testing::Values(FinishCase {"default", L::Language::En, {}, false, u"Done for today"_s},
        FinishCase {"own_label", L::Language::En, u"Leg day done"_s, false, u"Leg day done"_s},
        FinishCase {"own_label_hebrew", L::Language::He, u"Leg day done"_s, false, u"Leg day done"_s},
        FinishCase {"saved", L::Language::En, u"Leg day done"_s, true, u"Update the log"_s},
        FinishCase {"saved_hebrew", L::Language::He, {}, true, u"עדכון הסיום"_s},
        FinishCase {"saved_russian", L::Language::Ru, {}, true, u"Обновить запись"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(FinishButton, ClickCallsTheActionOnce)
{
    int calls = 0;
    FinishButton button(ProjectChecklist {}, [&] { ++calls; });
    // The click is aimed at the middle of the rectangle, so the button gets a real size and is on
    // screen first.
    button.resize(320, 50);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_EQ(calls, 1);
}

TEST(FinishButton, ActionMayReplaceTheList)
{
    // The page hands the button the saved checklist from inside its own click.
    FinishButton *self = nullptr;
    // The action reaches the button through self, which is filled in only after construction. That
    // is in time because the constructor must not run the action; it runs on the click below.
    FinishButton button(ProjectChecklist {}, [&] {
        ProjectChecklist savedList;
        savedList.finished = ProjectChecklist::Session {};
        self->setList(savedList);
    });
    self = &button;
    button.click();
    EXPECT_TRUE(button.saved());
    EXPECT_EQ(button.label(), u"Update the log"_s);
}

} // namespace

} // namespace finish_button_test_file
