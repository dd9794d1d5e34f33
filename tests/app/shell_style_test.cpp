/*
 * Renders small windows into images and judges the shell's style by their pixels, and by the focus
 * policy and size hints of the widgets. The helpers build on each other: a grabbed picture is
 * split into ink and ground pixel by pixel, and the inked columns or rows give the extent of a
 * text or a chevron. Palette, direction, language and appearance belong to the whole application,
 * so tests set them before they build widgets and the fixtures put them back afterwards. The last
 * suite compares nothing and saves screenshots, if the environment names a folder for them.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/destructive_question.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "support/colours.h"
#include "support/printers.h"
#include "support/shell_styled.h"
#include "support/shots.h"

using namespace Qt::StringLiterals;

namespace shell_style_test_file {

namespace {

// One fixed format without alpha, so that two pictures of the same widget can be compared with ==
// and a difference means different pixels.
QImage grabbed(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A pixel drawn in `ink` over `ground`, antialiased edges included: nearer the ink than the ground.
bool inked(const QColor &pixel, const QColor &ink, const QColor &ground)
{
    // The comparison is strict: a pixel 40 from the ink and 60 from the ground is inked, one 50
    // from both is not. If ink and ground are the same colour, nothing counts as inked.
    return distance(pixel, ink) < distance(pixel, ground);
}

// The columns of `image` within `within` that hold a pixel inked in `ink` over `ground`, as
// [first, last]; {-1, -1} for none.
std::pair<int, int> columnsOf(
    const QImage &image, const QColor &ink, const QColor &ground, const QRect &within)
{
    int first = -1;
    int last = -1;
    // QRect's right() and bottom() are the last column and row inside it, hence <=. For an empty
    // rectangle they lie before the start, the loop doesn't run and the result is {-1, -1}.
    for (int x = within.left(); x <= within.right(); ++x) {
        for (int y = within.top(); y <= within.bottom(); ++y) {
            if (inked(image.pixelColor(x, y), ink, ground)) {
                // Set by the first hit only, while the last column moves on with each hit. Inked
                // columns 5, 6 and 9 give {5, 9}; the gap between them isn't reported.
                first = first < 0 ? x : first;
                last = x;
                // One inked pixel settles the column, so the rest of it isn't read.
                break;
            }
        }
    }
    return {first, last};
}

// The rows of `image` within `within` that hold a pixel inked in `ink` over `ground`.
std::pair<int, int> rowsOf(const QImage &image, const QColor &ink, const QColor &ground, const QRect &within)
{
    int first = -1;
    int last = -1;
    // The same search with the axes swapped: the rows are walked outside, and one hit settles a
    // row. Nothing found gives {-1, -1} here as well.
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            if (inked(image.pixelColor(x, y), ink, ground)) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

// Keeps the shell's style on for a test and undoes the application-wide settings after it. It sets
// no palette itself, so a test that compares skin colours brings in Skins::palette() on its own or
// through a derived fixture.
class ShellStyleTest : public testing::Test
{
protected:
    void TearDown() override
    {
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        L::setCurrent(L::Language::En);
        // The stored choice goes before the reset, so the reset can't pick it up again.
        Defaults::remove(u"qv.appearance"_s);
        Appearance::resetForTesting();
        // A default-built palette drops the one a test has set.
        QApplication::setPalette(QPalette());
    }

    // A member, so it is there before SetUp() runs and goes only after TearDown(); the widgets in
    // a test's body live entirely within that time.
    ShellStyled m_style;
};

// ---- focus

struct FocusCase
{
    const char *name;
    // Adds a button to a window that already has its layout and returns it. The window owns it
    // through the parent, so the caller deletes nothing. Null means that the button was not found,
    // which the test asserts against.
    std::function<QAbstractButton *(QWidget &)> make;
};
class ButtonFocus : public ShellStyleTest, public testing::WithParamInterface<FocusCase>
{
};

// Buttons that took the focus on a click kept a square frame after it.
TEST_P(ButtonFocus, ComesFromTheKeyboardOnly)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    column->addWidget(field);
    QAbstractButton *button = GetParam().make(window);
    ASSERT_TRUE(button);
    window.show();
    QApplication::setActiveWindow(&window);
    // A widget has the focus only in an active window, so without this wait hasFocus() below could
    // fail for reasons that have nothing to do with the button.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    // Tab reaches the button but a click doesn't move the focus to it. A stock QPushButton takes
    // the focus both ways.
    EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_TRUE(field->hasFocus()); // the click left the focus where the user types
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonFocus,
    testing::Values(FocusCase {"pushButton",
                        [](QWidget &window) {
                            auto *button = new QPushButton(u"Save"_s, &window);
                            window.layout()->addWidget(button);
                            return button;
                        }},
        FocusCase {"flatPushButton",
            [](QWidget &window) {
                auto *button = new QPushButton(u"Sign out"_s, &window);
                button->setFlat(true);
                window.layout()->addWidget(button);
                return button;
            }},
        FocusCase {"toolButton",
            [](QWidget &window) {
                auto *button = new QToolButton(&window);
                button->setText(u"Refresh"_s);
                window.layout()->addWidget(button);
                return button;
            }},
        FocusCase {"checkBox",
            [](QWidget &window) {
                auto *box = new QCheckBox(u"Remember"_s, &window);
                window.layout()->addWidget(box);
                return box;
            }},
        FocusCase {"pageStackBack",
            [](QWidget &window) {
                auto *stack = new PageStack(new QWidget, u"Projects"_s, u"test"_s, &window);
                window.layout()->addWidget(stack);
                // The button sought is the one that leads back, so a page has to lie on the root
                // first. Its name starts with the name given to the stack: "test" gives
                // "test.back".
                stack->push(new QWidget, u"Garden"_s);
                return window.findChild<QToolButton *>(u"test.back"_s);
            }}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ShellStyleTest, ARemovalsQuestionIsAWarningWithButtonsForTheKeyboardOnly)
{
    QWidget window;
    QPushButton *confirm = nullptr;
    // The box is never shown: icon, buttons and focus policies are read straight after it is made,
    // and the confirming button comes back through the last argument.
    QMessageBox *box
        = destructiveQuestion(&window, u"Delete this?"_s, u"Delete"_s, u"test"_s, u'.', &confirm);
    ASSERT_TRUE(confirm);
    EXPECT_EQ(box->icon(), QMessageBox::Warning); // the mark of the app's removals, not a "?"
    EXPECT_EQ(confirm->focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(box->findChild<QPushButton *>(u"test.cancel"_s)->focusPolicy(), Qt::TabFocus);
    // Deleted by hand while its parent still lives. A QObject leaves its parent's list when it is
    // deleted, so the window doesn't delete it a second time.
    delete box;
}

// The back button drew its frame when a click opened a page after Tab had once been pressed: the
// focus went on to it from the page that hid, and the window still counted as keyboard-driven.
TEST_F(ShellStyleTest, AFocusFrameShowsAfterTabAndNotAfterAClick)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *root = new QWidget;
    auto *rootColumn = new QVBoxLayout(root);
    auto *field = new QLineEdit(root);
    auto *open = new QPushButton(u"Open"_s, root);
    rootColumn->addWidget(field);
    rootColumn->addStretch(1);
    rootColumn->addWidget(open);
    auto *stack = new PageStack(root, u"Projects"_s, u"test"_s, &window);
    column->addWidget(stack);
    QObject::connect(open, &QPushButton::clicked, stack, [stack] { stack->push(new QWidget, u"Garden"_s); });
    window.resize(360, 420);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    // Moves the focus on to the button and makes the window count as keyboard-driven, the state in
    // which the click below has to leave no frame.
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(open->hasFocus());

    // The click pushes a page, which hides the root page together with the focused button.
    QTest::mouseClick(open, Qt::LeftButton);
    auto *back = window.findChild<QToolButton *>(u"test.back"_s);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->hasFocus()); // handed on from the root page as it hid
    const QImage afterClick = grabbed(*back);
    // Gives the picture to compare with: the same button in the same window, only without the
    // focus. If the two are equal, the click left no frame behind.
    back->clearFocus();
    const QImage unfocused = grabbed(*back);
    EXPECT_EQ(afterClick, unfocused);

    back->setFocus();
    // Tab is pressed on the back button and the focus is expected on it again, as the field and
    // the other button are hidden with the root page. This time the focus came by keyboard, so a
    // frame is due.
    QTest::keyClick(back, Qt::Key_Tab);
    ASSERT_TRUE(back->hasFocus());
    const QImage afterTab = grabbed(*back);
    EXPECT_NE(afterTab, unfocused);
    // Counts the pixels that differ between the two pictures, whatever their colour.
    const int accentPixels = [&] {
        int count = 0;
        for (int y = 0; y < afterTab.height(); ++y) {
            for (int x = 0; x < afterTab.width(); ++x)
                count += afterTab.pixelColor(x, y) != unfocused.pixelColor(x, y);
        }
        return count;
    }();
    // The limit works out as width + height, half the outline. For a button of 30 by 28 that is
    // 58, while a closed ring one pixel wide has 112, so a broken ring can pass but a small mark
    // cannot.
    EXPECT_GT(accentPixels, 2 * (back->width() + back->height()) / 2); // a ring, not a dot
}

// ---- the controls in the skin

struct LookCase
{
    const char *name;
    Appearance::Mode mode;
    L::Language language;
};
class SkinnedControls : public ShellStyleTest, public testing::WithParamInterface<LookCase>
{
protected:
    // Runs before the test builds a widget, so the controls are made in the language, direction
    // and colours of the case.
    void SetUp() override
    {
        L::setCurrent(GetParam().language);
        QGuiApplication::setLayoutDirection(
            GetParam().language == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
        // The appearance goes before the palette, because Skins::palette() is read from the skin
        // in force; the other way round the controls would get the colours of the mode before.
        Appearance::apply(GetParam().mode == Appearance::Night ? u"night"_s : u"day"_s);
        QApplication::setPalette(Skins::palette());
    }
    bool rtl() const { return GetParam().language == L::Language::He; }
};

// The workspace and seat pickers stood among the kit's controls in the desktop's grey.
TEST_P(SkinnedControls, AComboBoxIsAFieldOfTheSkinWithTheKitsChevron)
{
    const Skin &skin = Skins::current();
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *box = new QComboBox(&window);
    box->addItems({u"Personal"_s, u"Family"_s});
    row->addWidget(box);
    row->addStretch(1);
    window.show();
    const QImage image = grabbed(*box);
    const int middle = image.height() / 2;
    // Inside its line, clear of the text and the chevron: the card's surface.
    const int ground = rtl() ? image.width() - 4 : 3;
    // The probe lies three pixels in from the leading edge: in a box 120 wide that is column 3 in
    // English and column 116 in Hebrew. The 6 leaves room for small differences in colour.
    EXPECT_TRUE(nearColour(image.pixelColor(ground, middle), skin.panel.resolve(), 6))
        << image.pixelColor(ground, middle).name().toStdString();
    // Rounded: the corner is not the surface.
    EXPECT_FALSE(nearColour(image.pixelColor(0, 0), skin.panel.resolve(), 1));
    // The chevron in the text's colour stands at the trailing end, the text at the leading one.
    const QColor text = skin.text.resolve();
    // Cuts the box into a part for the chevron and one for the text. At a width of 120 the chevron
    // has columns 96 to 119 in English and 0 to 23 in Hebrew, and the text has the rest.
    const int end = 24;
    const QRect trailing
        = rtl() ? QRect(0, 0, end, image.height()) : QRect(image.width() - end, 0, end, image.height());
    const QRect leading = rtl() ? QRect(end, 0, image.width() - end, image.height())
                                : QRect(0, 0, image.width() - end, image.height());
    const QColor panel = skin.panel.resolve();
    // Both parts are cut down to this area, so that the line round the box and its corners aren't
    // taken for ink.
    const QRect inside = image.rect().adjusted(2, 4, -2, -4);
    // Some ink is enough here: -1 would mean that nothing is drawn at the trailing end.
    EXPECT_GE(columnsOf(image, text, panel, trailing & inside).first, 0);
    const auto [first, last] = columnsOf(image, text, panel, leading & inside);
    ASSERT_GE(first, 0);
    // The text has to begin close to the leading edge. In a box 120 wide its last column is 106 or
    // more in Hebrew, and its first is 14 or less in English.
    if (rtl())
        EXPECT_GE(last, image.width() - 14);
    else
        EXPECT_LE(first, 14);
}

// Dialog buttons were the desktop's grey bevels, the default one among them.
TEST_P(SkinnedControls, TheDefaultButtonIsFilledWithTheAccentAndTheOthersTinted)
{
    const Skin &skin = Skins::current();
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *cancel = new QPushButton(u"Cancel"_s, &window);
    auto *save = new QPushButton(u"Save"_s, &window);
    save->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(save);
    window.show();
    const QImage filled = grabbed(*save);
    // Three pixels in at half height is inside the button but clear of its centred label, so the
    // fill alone is measured.
    EXPECT_TRUE(nearColour(filled.pixelColor(3, filled.height() / 2), skin.accent.resolve(), 6));
    const QImage tinted = grabbed(*cancel);
    // The tint is the text's colour at 13 percent. A grabbed picture holds only the mixed result,
    // so the test mixes the same colour over the window's own before it compares.
    const QColor expected = Tone::faded(skin.text.resolve(), 0.13);
    const QColor under = window.palette().color(QPalette::Window);
    // Mixes one channel: a black text (0) on a white window (255) gives 0 * 0.13 + 255 * 0.87,
    // about 221 once the fraction is cut off. The tolerance of 6 takes up that rounding.
    const auto blend = [&](int a, int b) { return int(a * expected.alphaF() + b * (1 - expected.alphaF())); };
    const QColor mixed(blend(expected.red(), under.red()), blend(expected.green(), under.green()),
        blend(expected.blue(), under.blue()));
    EXPECT_TRUE(nearColour(tinted.pixelColor(3, tinted.height() / 2), mixed, 6))
        << tinted.pixelColor(3, tinted.height() / 2).name().toStdString() << " "
        << mixed.name().toStdString();
}

TEST_P(SkinnedControls, ALineEditIsTheCardsSurfaceInsideALine)
{
    const Skin &skin = Skins::current();
    QWidget window;
    auto *row = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    row->addWidget(field);
    window.show();
    const QImage image = grabbed(*field);
    // The field is empty, so the probe four pixels in can't land on a letter.
    EXPECT_TRUE(nearColour(image.pixelColor(4, image.height() / 2), skin.panel.resolve(), 6));
    // A line edit is fixed in height, so a layout gives it the height of this hint.
    EXPECT_GE(field->sizeHint().height(), 30);
}

// Two appearances by two languages, so a colour from the wrong mode or a side that isn't mirrored
// shows up in a case of its own.
INSTANTIATE_TEST_SUITE_P(Looks, SkinnedControls,
    testing::Values(LookCase {"enDay", Appearance::Day, L::Language::En},
        LookCase {"enNight", Appearance::Night, L::Language::En},
        LookCase {"heDay", Appearance::Day, L::Language::He},
        LookCase {"heNight", Appearance::Night, L::Language::He}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- message boxes and menus

// A question showed a stock "?" beside it.
TEST_F(ShellStyleTest, AMessageBoxShowsNoQuestionMarkAndStandsOnTheCardsSurface)
{
    // Set here because the plain fixture leaves the default palette, while the surface is compared
    // with the skin's panel colour below.
    QApplication::setPalette(Skins::palette());
    QMessageBox box;
    box.setIcon(QMessageBox::Question);
    box.setText(u"Leave this project?"_s);
    EXPECT_TRUE(box.iconPixmap().isNull());
    // The same box with another icon does have a picture, so the empty one above is particular to
    // the question.
    box.setIcon(QMessageBox::Warning);
    EXPECT_FALSE(box.iconPixmap().isNull());
    box.show();
    const QImage image = grabbed(box);
    // Two rows below the top edge and halfway across lies above the text and the buttons, so only
    // the surface is read.
    EXPECT_TRUE(nearColour(image.pixelColor(image.width() / 2, 2), Skins::current().panel.resolve(), 6));
}

class MenuButton : public ShellStyleTest, public testing::WithParamInterface<bool>
{
};

// "Checked every 3 days" had its menu's arrow in the corner under the text.
TEST_P(MenuButton, ItsChevronFollowsItsTextOnItsLine)
{
    QApplication::setPalette(Skins::palette());
    const QColor ink = Skins::current().accent.resolve();
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *button = new QToolButton(&window);
    button->setText(u"Checked every 3 days"_s);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    // True puts an icon in front of the text. It is drawn in the same ink, so the search below
    // counts it with the text.
    if (GetParam()) {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIcon(Symbols::icon(u"clock.arrow.circlepath"_s, ink));
    }
    QPalette accent = button->palette();
    accent.setColor(QPalette::ButtonText, ink);
    button->setPalette(accent);
    // Measured before the menu is attached, so a wider hint afterwards is the room made for the
    // chevron.
    const int plainWidth = button->sizeHint().width();
    auto *menu = new QMenu(button);
    menu->addAction(u"Every 3 days"_s);
    button->setMenu(menu);
    row->addWidget(button);
    row->addStretch(1);
    window.show();
    EXPECT_GT(button->sizeHint().width(), plainWidth); // room beside the text, not under it

    const QImage image = grabbed(*button);
    // An auto-raised button draws no panel while the mouse is elsewhere, so the window's colour is
    // what lies behind its text.
    const QColor ground = window.palette().color(QPalette::Window);
    // The chevron is the last inked stretch of columns, after a gap; the text is all before it.
    int chevronStart = -1;
    int textEnd = -1;
    int lastInked = -1;
    // Looks at one column at a time, since columnsOf() gives only the outer ends of what it finds
    // and would hide the gaps between letters, icon and chevron.
    for (int x = 0; x < image.width(); ++x) {
        if (columnsOf(image, ink, ground, QRect(x, 0, 1, image.height())).first < 0)
            continue;
        // A step of more than 3 means at least three empty columns. Gaps between words may qualify
        // too, but each later one overwrites the earlier, so the last remains. With ink up to
        // column 60 and again from 66, the step is 6: the text ends at 60 and the chevron starts
        // at 66.
        if (lastInked >= 0 && x - lastInked > 3) {
            chevronStart = x;
            textEnd = lastInked;
        }
        lastInked = x;
    }
    // Still -1 if no gap was wide enough, and then the rectangles below would be meaningless.
    ASSERT_GT(chevronStart, 0);
    EXPECT_GT(chevronStart, image.width() / 2);
    EXPECT_LE(chevronStart - textEnd, 10); // close after the text, not across the button
    // Columns count from 0, so a text that ends in column 60 needs a width of 61 to be covered
    // whole.
    const auto text = rowsOf(image, ink, ground, QRect(0, 0, textEnd + 1, image.height()));
    const auto chevron
        = rowsOf(image, ink, ground, QRect(chevronStart, 0, image.width() - chevronStart, image.height()));
    ASSERT_GE(text.first, 0);
    ASSERT_GE(chevron.first, 0);
    // The chevron has to stay within the height of the text, with one pixel to spare above and
    // below.
    EXPECT_GE(chevron.first, text.first - 1);
    EXPECT_LE(chevron.second, text.second + 1);
    // Compares the middles. Text in rows 6 to 19 has its middle at 12.5 and a chevron in rows 11
    // to 15 at 13, a difference of 0.5. Dividing by 2.0 keeps the halves that whole numbers would
    // drop.
    EXPECT_NEAR((chevron.first + chevron.second) / 2.0, (text.first + text.second) / 2.0, 2.5);
}

INSTANTIATE_TEST_SUITE_P(Styles, MenuButton, testing::Bool(),
    [](const auto &row) { return std::string(row.param ? "besideIcon" : "textOnly"); });

// ---- how they look

class StyleShots : public testing::TestWithParam<ShotCase>
{
protected:
    // This suite doesn't derive from ShellStyleTest, so it puts the same application-wide settings
    // back itself.
    void TearDown() override
    {
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Defaults::remove(u"qv.appearance"_s);
        Appearance::resetForTesting();
        QApplication::setPalette(QPalette());
    }

    ShellStyled m_style;
    // A folder of this test's own, handed to Shots as its path; QTemporaryDir removes it together
    // with the fixture.
    QTemporaryDir m_scratch;
};

// The stock controls on a card's surface and on the window's, and a removal's question.
TEST_P(StyleShots, StockControls)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    // Made before the widgets, so they are built in the look that is to be pictured.
    const Shots shots(GetParam(), u"style"_s, m_scratch.path());
    const bool hebrew = GetParam().language == L::Language::He;
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto *combo = new QComboBox(&page);
    combo->addItems({hebrew ? u"אישי"_s : u"Personal"_s, hebrew ? u"משפחה"_s : u"Family"_s});
    auto *field = new QLineEdit(&page);
    field->setPlaceholderText(hebrew ? u"שם הפרויקט"_s : u"Project name"_s);
    auto *typed = new QLineEdit(hebrew ? u"יריד האביב"_s : u"Spring fair"_s, &page);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(hebrew ? u"ביטול"_s : u"Cancel"_s, &page);
    auto *save = new QPushButton(hebrew ? u"שמור"_s : u"Save"_s, &page);
    save->setDefault(true);
    auto *flat = new QPushButton(hebrew ? u"יציאה"_s : u"Sign out"_s, &page);
    flat->setFlat(true);
    auto *disabled = new QPushButton(hebrew ? u"שמור"_s : u"Save"_s, &page);
    // Default and disabled at once, to picture the filled button at rest beside the one that can
    // be pressed.
    disabled->setDefault(true);
    disabled->setEnabled(false);
    for (QPushButton *button : {cancel, save, flat, disabled})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto *menuButton = new QToolButton(&page);
    menuButton->setText(hebrew ? u"בדיקה כל 3 ימים"_s : u"Checked every 3 days"_s);
    menuButton->setAutoRaise(true);
    menuButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    menuButton->setIcon(Symbols::icon(u"clock.arrow.circlepath"_s, Skins::current().text.resolve()));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    // An empty menu is enough: the picture is of the button, and the menu is never opened.
    menuButton->setMenu(new QMenu(menuButton));
    column->addWidget(combo, 0, Qt::AlignLeading);
    column->addWidget(field);
    column->addWidget(typed);
    column->addLayout(buttons);
    column->addWidget(menuButton, 0, Qt::AlignLeading);
    // Takes up the spare height, so the controls stay together at the top and aren't spread over
    // the window.
    column->addStretch(1);
    page.resize(420, 280);
    page.show();
    QApplication::setActiveWindow(&page);
    // Puts the focus on the filled-in field, so the picture has a focused line edit beside one at
    // rest.
    typed->setFocus();
    shots.save(page, u"controls"_s);

    QPushButton *confirm = nullptr;
    QMessageBox *question
        = destructiveQuestion(&page, hebrew ? u"למחוק את האוטומציה?"_s : u"Delete this automation?"_s,
            hebrew ? u"מחיקה"_s : u"Delete"_s, u"shot"_s, u'.', &confirm);
    // Shown and not run: exec() would wait for an answer and the picture would never be taken.
    question->show();
    shots.save(*question, u"question"_s);
    question->close();
}

INSTANTIATE_TEST_SUITE_P(Looks, StyleShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace shell_style_test_file
