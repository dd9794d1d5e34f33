/*
 * Checks the slash-command menu at two levels. The table cases feed a draft and an owner flag to
 * Cmd::menu and compare the result, flattened by described(), with one line of expected text. The
 * widget cases hand such a menu to SlashMenu inside a real window, call settle() so that the
 * layout catches up, then read back visible rows and headings and click rows to see which signal
 * fires. Language, device languages and layout direction are process-wide, so the fixture sets the
 * language state before a widget case and puts these settings back after it.
 */
#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/skins.h"
#include "chat/composer/slash_commands.h"
#include "chat/composer/slash_menu.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace slash_commands_test_file {

namespace {

// A menu in one line: "none"; "Group: name name | Group: name" for commands; "command: value
// value" for options. A failing row then shows what was listed, in order.
QString described(const Cmd::Menu &menu)
{
    switch (menu.kind) {
    case Cmd::Menu::Kind::None:
        return u"none"_s;
    case Cmd::Menu::Kind::Commands: {
        QStringList groups;
        for (const Cmd::Group &group : menu.commands) {
            QStringList names;
            for (const Cmd &command : group.items)
                names.append(command.name);
            // Takes the English title directly, so the expected lines hold whatever language is
            // current.
            groups.append(group.en + u": "_s + names.join(u' '));
        }
        return groups.join(u" | "_s);
    }
    case Cmd::Menu::Kind::Options: {
        QStringList values;
        for (const Cmd::Opt &option : menu.options)
            values.append(option.value);
        return menu.command.name + u": "_s + values.join(u' ');
    }
    }
    // Reached only by a kind outside the three cases; the empty text matches no expected row, not
    // even "none", so such a menu fails the test.
    return {};
}

// Order matters here: both the groups and the names inside them are compared as one string. The
// widget tests lean on the same order by index, with effort at group 0, item 0 and pn at group 1,
// item 1.
const QString everybody = u"Tuning: effort ponytail fast updates"
                          u" | Parallel tasks: p pn pp q stop c"
                          u" | Memory: memory ks"
                          u" | System: coach status usage session reconnect reset start help"_s;
const QString admin = u"Admin brain: gpt6 codex claude"_s;
const QString allEffort = u"effort: adaptive low medium high xhigh max"_s;

struct MenuCase
{
    // Becomes the end of the test's name, so GoogleTest needs it unique within the table and made
    // of letters, digits or underscores.
    const char *name;
    QString draft;
    bool owner;
    QString expected;
};

class SlashMenuFor : public testing::TestWithParam<MenuCase>
{
};

TEST_P(SlashMenuFor, ListsWhatTheDraftMatches)
{
    EXPECT_EQ(described(Cmd::menu(GetParam().draft, GetParam().owner)), GetParam().expected);
}

// The rows pin down the grammar of a draft. The slash must be the very first character, and the
// first space ends the command name; what follows is matched as a prefix of the option values,
// ignoring case. "/effort h" thus gives effort and "h", which matches high but not xhigh. With two
// spaces the prefix would be " high", with a trailing one "high ", and neither starts an option. A
// tab does not split, so it stays part of an unknown name.
INSTANTIATE_TEST_SUITE_P(Drafts, SlashMenuFor,
    testing::Values(MenuCase {"empty", u""_s, true, u"none"_s},
        MenuCase {"plainText", u"hello"_s, true, u"none"_s},
        MenuCase {"slashLaterInText", u"see /effort"_s, true, u"none"_s},
        MenuCase {"leadingSpace", u" /effort"_s, true, u"none"_s},
        MenuCase {"slashAlone", u"/"_s, false, everybody},
        MenuCase {"slashAloneOwnerFirst", u"/"_s, true, admin + u" | "_s + everybody},
        MenuCase {"oneLetter", u"/e"_s, false, u"Tuning: effort"_s},
        MenuCase {
            "groupsKeepTheirOrder", u"/s"_s, false, u"Parallel tasks: stop | System: status session start"_s},
        MenuCase {"prefixAcrossGroups", u"/p"_s, false, u"Tuning: ponytail | Parallel tasks: p pn pp"_s},
        MenuCase {"ownerSeesAdminMatches", u"/c"_s, true,
            u"Admin brain: codex claude | Parallel tasks: c | System: coach"_s},
        MenuCase {"othersDoNot", u"/c"_s, false, u"Parallel tasks: c | System: coach"_s},
        MenuCase {"typedUpperCase", u"/EFF"_s, false, u"Tuning: effort"_s},
        MenuCase {"fullName", u"/fast"_s, false, u"Tuning: fast"_s},
        MenuCase {"unknownName", u"/effortz"_s, false, u"none"_s},
        MenuCase {"adminHiddenFromOthers", u"/gpt6"_s, false, u"none"_s},
        MenuCase {"adminForOwner", u"/gpt6"_s, true, u"Admin brain: gpt6"_s},
        MenuCase {"allOptions", u"/effort "_s, false, allEffort},
        MenuCase {"allOptionsForOwner", u"/effort "_s, true, allEffort},
        MenuCase {"optionPrefix", u"/effort h"_s, false, u"effort: high"_s},
        MenuCase {"optionPrefixNotInside", u"/effort x"_s, false, u"effort: xhigh"_s},
        MenuCase {"fullOption", u"/effort high"_s, false, u"effort: high"_s},
        MenuCase {"upperCaseCommandAndOption", u"/Effort HIGH"_s, false, u"effort: high"_s},
        MenuCase {"otherCommandsOptions", u"/updates "_s, false, u"updates: quiet normal chatty"_s},
        MenuCase {"noSuchOption", u"/effort z"_s, false, u"none"_s},
        MenuCase {"twoSpaces", u"/effort  high"_s, false, u"none"_s},
        MenuCase {"spaceAfterOption", u"/effort high "_s, false, u"none"_s},
        MenuCase {"tabIsNoSpace", u"/effort\thigh"_s, false, u"none"_s},
        MenuCase {"commandWithoutOptions", u"/fast "_s, false, u"none"_s},
        MenuCase {"stopWithArgument", u"/stop 1"_s, false, u"none"_s},
        MenuCase {"adminWithSpace", u"/gpt6 "_s, true, u"none"_s},
        MenuCase {"unknownWithSpace", u"/nothing here"_s, true, u"none"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(SlashMenuContent, CarriesWholeEntries)
{
    // Matching narrows the lists, never the entries: the composer needs a command's options to
    // know whether picking it leaves a space for them, and the titles to draw the groups.
    const Cmd &effort = Cmd::groups().at(0).items.at(0);
    // An options menu carries the whole command, with its full option list, even though only high
    // matches "h"; the commands list stays empty.
    const Cmd::Menu options = Cmd::menu(u"/effort h"_s, false);
    EXPECT_EQ(options.command, effort);
    EXPECT_EQ(options.commands, QList<Cmd::Group> {});

    const Cmd::Menu commands = Cmd::menu(u"/eff"_s, false);
    // Asserted, not expected, because the next lines index into the list and would go out of range
    // if it were empty.
    ASSERT_EQ(commands.commands.size(), 1);
    EXPECT_EQ(commands.commands.at(0).he, Cmd::groups().at(0).he);
    EXPECT_EQ(commands.commands.at(0).items, QList<Cmd> {effort});
    EXPECT_EQ(commands.options, QList<Cmd::Opt> {});
}

// Puts a SlashMenu in a shown window and offers ways to read it as a user would. The helpers look
// at widgets, not at the Cmd::Menu passed in, so they catch rows that were never built, or old
// ones still showing.
class SlashMenuWidget : public testing::Test
{
protected:
    void SetUp() override
    {
        // With no stored choice of language, the device list set next decides, and the headings
        // and descriptions expected below are English.
        Defaults::remove(u"qv.lang"_s);
        L::setDeviceLanguagesForTesting(QStringList {u"en-US"_s});
        Skins::forgetForTesting();
        m_window.resize(420, 600);
        auto *layout = new QVBoxLayout(&m_window);
        layout->addWidget(m_menu);
        // The stretch takes the spare height of the 600-pixel window, leaving the menu at its own
        // size hint, which is what settle() waits for.
        layout->addStretch(1);
        m_window.show();
    }
    void TearDown() override
    {
        Defaults::remove(u"qv.lang"_s);
        L::setCurrent(L::Language::En);
        L::setDeviceLanguagesForTesting(std::nullopt);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    QList<QAbstractButton *> rows() const
    {
        QList<QAbstractButton *> shown;
        for (QAbstractButton *row : m_menu->findChildren<QAbstractButton *>(u"chat.slash.row"_s)) {
            // Visibility is asked relative to the menu, so the answer does not depend on the menu
            // itself being shown. Rows that are hidden but still children are left out.
            if (row->isVisibleTo(m_menu))
                shown.append(row);
        }
        return shown;
    }
    QStringList titles() const
    {
        QStringList names;
        for (QAbstractButton *row : rows())
            names.append(row->accessibleName());
        return names;
    }
    QStringList headings() const
    {
        QStringList texts;
        for (QLabel *label : m_menu->findChildren<QLabel *>()) {
            // Takes any visible label inside the menu. If a row ever drew its text with a QLabel,
            // that text would turn up among the headings and break the comparisons.
            if (label->isVisibleTo(m_menu))
                texts.append(label->text());
        }
        return texts;
    }
    QAbstractButton *row(const QString &title) const
    {
        for (QAbstractButton *row : rows()) {
            if (row->accessibleName() == title)
                return row;
        }
        // Null means that no visible row has exactly this title; a case unsure of its row should
        // assert on it before use.
        return nullptr;
    }
    // Lets the layouts settle, so that geometry is what the user would see.
    void settle()
    {
        QCoreApplication::processEvents();
        // Waits at most a second for the height to match the size hint. A hidden menu counts as
        // settled, since an empty menu has no height to follow.
        const bool settled = QTest::qWaitFor(
            [this] { return m_menu->isHidden() || m_menu->height() == m_menu->sizeHint().height(); }, 1000);
        EXPECT_TRUE(settled) << "the menu's height never followed its lines";
    }

    QWidget m_window;
    // Owned by m_window as its parent, so it is not deleted here. It must be declared after
    // m_window, whose address its initialiser takes.
    SlashMenu *m_menu = new SlashMenu(&m_window);
};

TEST_F(SlashMenuWidget, CommandRowsPickTheirCommand)
{
    m_menu->show(Cmd::menu(u"/p"_s, false));
    settle();
    EXPECT_TRUE(m_menu->isVisible());
    EXPECT_EQ(headings(), (QStringList {u"Tuning"_s, u"Parallel tasks"_s}));
    EXPECT_EQ(titles(), (QStringList {u"/ponytail"_s, u"/p"_s, u"/pn"_s, u"/pp"_s}));
    EXPECT_EQ(row(u"/pn"_s)->accessibleDescription(), u"Run my next message in parallel"_s);

    QSignalSpy picked(m_menu, &SlashMenu::picked);
    QSignalSpy ran(m_menu, &SlashMenu::ran);
    QTest::mouseClick(row(u"/pn"_s), Qt::LeftButton);
    ASSERT_EQ(picked.size(), 1);
    // The signal carries the full command, not its title: group 1 is "Parallel tasks" and its item
    // 1 is pn. A command row must not also emit ran.
    EXPECT_EQ(picked.at(0).at(0).value<Cmd>(), Cmd::groups().at(1).items.at(1));
    EXPECT_EQ(ran.size(), 0);
}

TEST_F(SlashMenuWidget, OptionRowsRunTheirOption)
{
    m_menu->show(Cmd::menu(u"/effort "_s, false));
    settle();
    EXPECT_EQ(headings(), QStringList {u"/effort"_s});
    EXPECT_EQ(
        titles(), (QStringList {u"adaptive"_s, u"low"_s, u"medium"_s, u"high"_s, u"xhigh"_s, u"max"_s}));

    QSignalSpy picked(m_menu, &SlashMenu::picked);
    QSignalSpy ran(m_menu, &SlashMenu::ran);
    QTest::mouseClick(row(u"high"_s), Qt::LeftButton);
    ASSERT_EQ(ran.size(), 1);
    const Cmd &effort = Cmd::groups().at(0).items.at(0);
    EXPECT_EQ(ran.at(0).at(0).value<Cmd>(), effort);
    // Options count from zero in the order listed above: adaptive, low, medium, high, so high is
    // index 3.
    EXPECT_EQ(ran.at(0).at(1).value<Cmd::Opt>(), effort.options.at(3));
    EXPECT_EQ(picked.size(), 0);
}

// The composer answers a click by changing the draft, which rebuilds the menu from inside the
// clicked row's own click: the new lines must be the ones shown, and they must work.
TEST_F(SlashMenuWidget, AChoiceThatChangesTheMenuLeavesItWhole)
{
    // Sender and receiver share a thread, so this runs inside the click. The added space turns
    // "/effort" into "/effort ", which switches the menu from commands to options while the
    // clicked row is still handling its event.
    QObject::connect(m_menu, &SlashMenu::picked, m_menu,
        [this](const Cmd &command) { m_menu->show(Cmd::menu(u"/"_s + command.name + u" "_s, false)); });
    m_menu->show(Cmd::menu(u"/"_s, false));
    settle();
    QTest::mouseClick(row(u"/effort"_s), Qt::LeftButton);
    settle();
    EXPECT_TRUE(m_menu->isVisible());
    EXPECT_EQ(
        titles(), (QStringList {u"adaptive"_s, u"low"_s, u"medium"_s, u"high"_s, u"xhigh"_s, u"max"_s}));

    // An empty draft gives the None kind, so this choice hides the menu from inside the click.
    QObject::connect(m_menu, &SlashMenu::ran, m_menu, [this] { m_menu->show(Cmd::menu(u""_s, false)); });
    QTest::mouseClick(row(u"max"_s), Qt::LeftButton);
    settle();
    EXPECT_FALSE(m_menu->isVisible());
}

TEST_F(SlashMenuWidget, NoMenuLeavesNoFrame)
{
    EXPECT_FALSE(m_menu->isVisible()); // nothing typed yet
    m_menu->show(Cmd::menu(u"/e"_s, false));
    settle();
    EXPECT_TRUE(m_menu->isVisible());
    m_menu->show(Cmd::menu(u"/effort z"_s, false));
    settle();
    EXPECT_FALSE(m_menu->isVisible());
    // Since rows() ignores whether the menu itself is hidden, this proves that the rows are gone
    // too, not merely covered by a hidden parent.
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(SlashMenuWidget, NeverTallerThanItsCapAndFitsAShortList)
{
    m_menu->show(Cmd::menu(u"/"_s, true));
    settle();
    auto *scroll = m_menu->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    EXPECT_LE(m_menu->height(), 280);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0); // the rest scrolls into view
    // The owner's three admin commands plus 4 + 6 + 2 + 8 from the other groups make 23: the cap
    // on height must not drop rows.
    EXPECT_EQ(rows().size(), 23);

    // A single line takes only its own room: no tall empty frame under it.
    m_menu->show(Cmd::menu(u"/effort h"_s, false));
    settle();
    ASSERT_EQ(rows().size(), 1);
    EXPECT_LT(m_menu->height(), 120);
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    // Translates the row's rectangle into the menu's coordinates, so that being cut off at an edge
    // shows up even when the scroll bar reports nothing to scroll.
    const QRect shown = QRect(rows().at(0)->mapTo(m_menu, QPoint()), rows().at(0)->size());
    EXPECT_TRUE(m_menu->rect().contains(shown));
}

TEST_F(SlashMenuWidget, HebrewDescribesInHebrewAndKeepsCommandsAsTyped)
{
    L::setCurrent(L::Language::He);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    m_window.setLayoutDirection(Qt::RightToLeft);
    m_menu->show(Cmd::menu(u"/ef"_s, false));
    settle();
    // Heading and description change with the language, while the row is still found by "/effort",
    // the text a user has to type.
    EXPECT_EQ(headings(), QStringList {u"כוונון"_s});
    ASSERT_TRUE(row(u"/effort"_s));
    EXPECT_EQ(row(u"/effort"_s)->accessibleDescription(), u"רמת החשיבה"_s);
}

} // namespace

} // namespace slash_commands_test_file
