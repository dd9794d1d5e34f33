/*
 * Clicks and shows the kit's widgets as a user would, then checks what they display, store and
 * announce. They are tied together by process-wide state: the Defaults store, the language, the
 * current skin and appearance, and the flag behind Skins::reopenDesign(). Every test therefore
 * runs between two resets from the shared fixture. A pick goes from the clicked button into
 * Defaults and the current look, and comes back as a LookStore signal, checked buttons, captions
 * and the palette. A design page built after a skin pick also finds the flag and the scroll
 * position left by the one before.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/app_error_note.h"
#include "kit/appearance.h"
#include "kit/appearance_host.h"
#include "kit/appearance_picker.h"
#include "kit/design_settings_row.h"
#include "kit/design_view.h"
#include "kit/ink.h"
#include "kit/look_store.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/skin_card.h"
#include "kit/skins.h"
#include "support/due_now.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

class LookViews : public testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // Runs on both sides of a test, so that it neither inherits a look nor leaves one to other
    // suites in the process. The stored keys go before the skin and appearance are forgotten, so
    // whatever is read next finds no old pick.
    static void reset()
    {
        Defaults::remove(u"qv.skin"_s);
        Defaults::remove(u"qv.appearance"_s);
        Defaults::remove(u"qv.lang"_s);
        L::setCurrent(L::Language::En);
        Skins::forgetForTesting();
        // Lifts the system tone that a test has forced, as the one for the appearance tiles does.
        Appearance::setSystemDarkForTesting(std::nullopt);
        Appearance::resetForTesting();
        QApplication::setPalette(QPalette());
    }

    // Gives null when no button has that object name. Several callers use the result at once, so
    // the names here must match those the widgets set.
    static QAbstractButton *button(QWidget &page, const QString &name)
    {
        return page.findChild<QAbstractButton *>(name);
    }
};

// --- Placeholder, note, pill --------------------------------------------------------------

TEST_F(LookViews, PlaceholderShowsADetailLineOnlyWhenThereIsOne)
{
    Placeholder bare(u"tray"_s, u"Nothing here yet"_s);
    Placeholder full(u"tray"_s, u"Nothing here yet"_s, u"Add a project first."_s);
    // isVisible() is true only for a widget whose ancestors are shown too, so both placeholders
    // have to be on screen before the checks.
    bare.show();
    full.show();
    EXPECT_FALSE(bare.detailLabel()->isVisible());
    EXPECT_TRUE(full.detailLabel()->isVisible());
    EXPECT_LT(bare.sizeHint().height(), full.sizeHint().height());
    // Clearing the text later must hide the line as well, not just leaving it out at construction.
    full.setDetail(QString());
    EXPECT_FALSE(full.detailLabel()->isVisible());
}

// One error payload with the heading and object name it must give. An absent field and an empty
// one are different cases: no source gives "app-error.unknown", while an empty source gives
// "app-error." with nothing after the dot.
struct NoteCase
{
    const char *name;
    std::optional<QString> category;
    std::optional<QString> title;
    std::optional<QString> source;
    QString heading;
    QString identifier;
};
// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from LookViews.
class ErrorNote : public LookViews, public testing::WithParamInterface<NoteCase>
{
};

TEST_P(ErrorNote, HeadingAndIdentifier)
{
    AppErrorPayload error;
    error.category = GetParam().category;
    error.title = GetParam().title;
    error.source = GetParam().source;
    const AppErrorNote note(error);
    EXPECT_EQ(note.headingLabel()->text(), GetParam().heading);
    EXPECT_EQ(note.objectName(), GetParam().identifier);
    // The payload has no detail, so there is no label at all, unlike Placeholder, which keeps a
    // hidden one.
    EXPECT_EQ(note.detailLabel(), nullptr);
}

// A title follows the category's words after a colon; when it is empty or absent, the colon goes
// too. Categories match by exact case, so "Quota" gets the general "Error" instead of "Usage
// limit".
INSTANTIATE_TEST_SUITE_P(Rows, ErrorNote,
    testing::Values(NoteCase {"quotaWithTitle", u"quota"_s, u"Out of tokens"_s, u"watcher"_s,
                        u"Usage limit: Out of tokens"_s, u"app-error.watcher"_s},
        NoteCase {"quotaEmptyTitle", u"quota"_s, u""_s, u"router"_s, u"Usage limit"_s, u"app-error.router"_s},
        NoteCase {
            "quotaNoTitle", u"quota"_s, std::nullopt, u"router"_s, u"Usage limit"_s, u"app-error.router"_s},
        NoteCase {"capitalQuota", u"Quota"_s, std::nullopt, std::nullopt, u"Error"_s, u"app-error.unknown"_s},
        NoteCase {"noCategory", std::nullopt, u"Disk"_s, u""_s, u"Error: Disk"_s, u"app-error."_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LookViews, ErrorDetailReadsLeftToRightInAHebrewPage)
{
    L::setCurrent(L::Language::He);
    AppErrorPayload error;
    error.category = u"timeout"_s;
    error.detail = u"GET /v1/check took 30 s"_s;
    AppErrorNote note(error);
    note.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(note.headingLabel()->text(), u"נגמר הזמן"_s);
    ASSERT_NE(note.detailLabel(), nullptr);
    // U+2066 opens a left-to-right isolate and U+2069 closes it. Between them the Latin words,
    // digits and slashes keep their order inside a right-to-left page.
    EXPECT_EQ(note.detailLabel()->text(), QChar(0x2066) + *error.detail + QChar(0x2069));
}

TEST_F(LookViews, ALongPillShrinksAndIsCutButNeverWraps)
{
    Pill shortPill(u"ok"_s, Ink::green());
    Pill longPill(u"a very long status that will not fit in the row at all"_s, Ink::amber());
    // Wrapped text would ask for more height than the short pill does, so equal hints mean a
    // single line.
    EXPECT_EQ(longPill.sizeHint().height(), shortPill.sizeHint().height());
    // A small minimum lets a layout squeeze the pill instead of widening the whole row to fit its
    // text.
    EXPECT_LT(longPill.minimumSizeHint().width(), 40);
    longPill.resize(60, longPill.sizeHint().height());
    // Grabbing makes the pill paint itself at 60 pixels, far less than this text needs.
    EXPECT_FALSE(longPill.grab().isNull());
}

// --- Design page --------------------------------------------------------------------------

TEST_F(LookViews, TappingASkinCardAppliesItAndTheRebuiltPageClearsTheFlag)
{
    QSignalSpy skin(&LookStore::shared(), &LookStore::skinChanged);
    {
        DesignView page;
        page.show();
        // reset() left no stored skin, so the default one is shown as picked.
        ASSERT_TRUE(button(page, u"skin.basalt"_s)->isChecked());
        QAbstractButton *aurora = button(page, u"skin.aurora"_s);
        ASSERT_TRUE(aurora);
        QTest::mouseClick(aurora, Qt::LeftButton);
        EXPECT_EQ(Skins::current().id, u"aurora"_s);
        EXPECT_EQ(Defaults::text(u"qv.skin"_s), u"aurora"_s);
        EXPECT_EQ(skin.count(), 1);
        // The flag stays up while the old page is still on screen, and that page moves the check
        // mark between its own cards.
        EXPECT_TRUE(Skins::reopenDesign());
        EXPECT_TRUE(aurora->isChecked());
        EXPECT_FALSE(button(page, u"skin.basalt"_s)->isChecked());
    }
    // The shell built anew opens this page again; coming on screen it clears the flag.
    DesignView rebuilt;
    // Constructing the page must not clear the flag; showing it does.
    EXPECT_TRUE(Skins::reopenDesign());
    rebuilt.show();
    EXPECT_FALSE(Skins::reopenDesign());
    EXPECT_TRUE(button(rebuilt, u"skin.aurora"_s)->isChecked());
}

// The rebuild after a pick makes a new page: it opens where the reader was, so the card under
// the pointer is still the one they see.
TEST_F(LookViews, ThePageRebuiltAfterAPickKeepsItsScroll)
{
    int offset = 0;
    {
        DesignView page;
        page.resize(420, 480);
        page.show();
        auto *bar = page.findChild<QScrollArea *>()->verticalScrollBar();
        // A scroll bar clamps its value to its maximum, so setting 200 before the layout has given
        // it that range would land short.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 200; }, patientMs));
        bar->setValue(200);
        offset = bar->value();
        QTest::mouseClick(button(page, u"skin.aurora"_s), Qt::LeftButton);
        ASSERT_TRUE(Skins::reopenDesign());
    }
    DesignView rebuilt;
    rebuilt.resize(420, 480);
    rebuilt.show();
    auto *bar = rebuilt.findChild<QScrollArea *>()->verticalScrollBar();
    // The new bar gets its range only through layout, so the restored value is waited for, not
    // read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == offset; }, patientMs)) << bar->value();

    // Opened the usual way, from the settings, the page starts at its top.
    DesignView later;
    later.resize(420, 480);
    later.show();
    ASSERT_TRUE(waitForWhatIsDueNow()); // a scroll put back as it shows would have been by now
    EXPECT_EQ(later.findChild<QScrollArea *>()->verticalScrollBar()->value(), 0);
}

TEST_F(LookViews, TappingTheSkinInUseChangesNothing)
{
    // No skin has this id. The page falls back to basalt for display, and a click on basalt must
    // not write that fallback over the stored text.
    Defaults::set(u"qv.skin"_s, u"mystery"_s);
    DesignView page;
    page.show();
    QAbstractButton *basalt = button(page, u"skin.basalt"_s);
    ASSERT_TRUE(basalt);
    EXPECT_TRUE(basalt->isChecked()); // an unknown id shows the default skin as picked
    QSignalSpy skin(&LookStore::shared(), &LookStore::skinChanged);
    QTest::mouseClick(basalt, Qt::LeftButton);
    EXPECT_EQ(skin.count(), 0);
    EXPECT_EQ(Defaults::text(u"qv.skin"_s), u"mystery"_s);
    EXPECT_FALSE(Skins::reopenDesign());
    // A checkable button on its own toggles at each click, so staying checked is worth testing.
    EXPECT_TRUE(basalt->isChecked());
}

TEST_F(LookViews, SettingsRowNamesThePickedSkinInTheInterfaceLanguage)
{
    Defaults::set(u"qv.skin"_s, u"rose"_s);
    L::setCurrent(L::Language::Ru);
    DesignSettingsRow row;
    QStringList texts;
    // Searches all labels, so the test holds wherever the row places its two texts.
    for (const QLabel *label : row.findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(u"Скин"_s)) << texts.join(u", "_s).toStdString();
    EXPECT_TRUE(texts.contains(u"Розе"_s)) << texts.join(u", "_s).toStdString();
}

TEST_F(LookViews, AppearanceTilesStoreTheModeAndTheHostAppliesIt)
{
    // Has to be alive during the clicks: it carries the chosen mode into the application palette
    // checked below.
    AppearanceHost host;
    DesignView page;
    page.show();
    auto *caption = page.findChild<QLabel *>(u"appearance.caption"_s);
    ASSERT_TRUE(caption);
    EXPECT_TRUE(button(page, u"appearance.auto"_s)->isChecked());
    EXPECT_EQ(caption->text(), u"Switches between day and night with your device. Now: day."_s);

    QTest::mouseClick(button(page, u"appearance.night"_s), Qt::LeftButton);
    EXPECT_EQ(Defaults::text(u"qv.appearance"_s), u"night"_s);
    EXPECT_TRUE(Appearance::night());
    EXPECT_TRUE(button(page, u"appearance.night"_s)->isChecked());
    EXPECT_FALSE(button(page, u"appearance.auto"_s)->isChecked());
    EXPECT_EQ(caption->text(), u"Always night. Your skin stays, in its dark tone."_s);
    // Compared with the night colour itself. resolve() would follow the current tone and could
    // agree even if the tone were wrong.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Skins::current().shell.night());

    // A second tap on the picked tile keeps it picked.
    QTest::mouseClick(button(page, u"appearance.night"_s), Qt::LeftButton);
    EXPECT_TRUE(button(page, u"appearance.night"_s)->isChecked());

    QTest::mouseClick(button(page, u"appearance.auto"_s), Qt::LeftButton);
    EXPECT_FALSE(Appearance::night());
    // No click comes between this and the check: in auto mode the open page has to follow the
    // system by itself.
    Appearance::setSystemDarkForTesting(true);
    EXPECT_EQ(caption->text(), u"Switches between day and night with your device. Now: night."_s);
}

TEST_F(LookViews, AnUnknownStoredAppearanceShowsAuto)
{
    // Stored modes are matched exactly, and "Dark" is not one of them; the night tile stores
    // "night".
    Defaults::set(u"qv.appearance"_s, u"Dark"_s);
    AppearancePicker picker;
    EXPECT_TRUE(button(picker, u"appearance.auto"_s)->isChecked());
    EXPECT_FALSE(button(picker, u"appearance.day"_s)->isChecked());
    EXPECT_TRUE(picker.findChild<QLabel *>(u"appearance.caption"_s)->text().startsWith(u"Switches"_s));
}

TEST_F(LookViews, OnlyThePickedCardSaysSelected)
{
    bool picked = false;
    // The picked state is what the caller passes in: jade counts as chosen here though the current
    // skin is the default.
    SkinCard chosen(Skins::named(u"jade"_s), true, [] {});
    SkinCard other(Skins::named(u"noir"_s), false, [&picked] { picked = true; });
    EXPECT_EQ(chosen.accessibleDescription(), u"Selected"_s);
    EXPECT_TRUE(other.accessibleDescription().isEmpty());
    EXPECT_EQ(other.accessibleName(), u"Noir Gold"_s);
    other.show();
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_TRUE(picked);
    EXPECT_FALSE(other.isChecked()); // the caller decides the selection, not the click
}

} // namespace
