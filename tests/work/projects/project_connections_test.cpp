#include <QAbstractButton>
#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "core/lang.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "net/screen.h"
#include "app/session.h"
#include "standin/work/work_projects.h"
#include "work/connections/project_connection_add.h"
#include "work/connections/project_connections_view.h"
#include "support/printers.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace project_connections_test_file {

namespace {

const QString page12 = u"webapi/projects/12"_s;
const QString details12 = u"webapi/projects/12/details"_s;
const QString searchPath = u"webapi/project-connections"_s;
// Project 12 starts out linked to tom and street. levi is found by a search and is linked only
// where a test does so, which takes the list from two rows to three.
const QString tom = u"447700900123@s.whatsapp.net"_s;
const QString street = u"120363025@g.us"_s;
const QString levi = u"447700900124@s.whatsapp.net"_s;

// ---- what may be searched, linked, and how the query travels

struct QueryCase
{
    // Becomes the suffix of the test's name, so it has to be unique within its table and made of
    // letters, digits and underscores; googletest refuses other names.
    const char *name;
    QString query;
    bool searchable;
};
// Needs no session and no widget: the rule is a static function of the query.
class ConnectionQuery : public testing::TestWithParam<QueryCase>
{
};

TEST_P(ConnectionQuery, NeedsTwoCharactersTrimmedAndAtMostAHundredAsTyped)
{
    // Two counts are at work: the trimmed text needs at least two characters, the untrimmed text
    // may have at most a hundred. A character is what a reader sees as one, not a code unit.
    EXPECT_EQ(ProjectConnectionAdd::searchable(GetParam().query), GetParam().searchable);
}

// The family emoji is three people and two joiners, so five code points but one character, which
// is too few. Four characters repeated 25 times make exactly 100 and pass, though the emoji among
// them takes two code units and the string is 125 units long. "ab" with 99 blanks is refused at
// 101 characters, although trimming would leave two.
INSTANTIATE_TEST_SUITE_P(Rows, ConnectionQuery,
    testing::Values(QueryCase {"empty", QString(), false},
        QueryCase {"oneLetterBetweenBlanks", u"  a  "_s, false},
        QueryCase {"oneLetterAndALineBreak", u"a\n"_s, false}, QueryCase {"twoLetters", u"ab"_s, true},
        QueryCase {"twoLettersBetweenBlanks", u" ab "_s, true},
        QueryCase {"oneEmojiOfFivePoints", u"👨‍👩‍👧"_s, false},
        QueryCase {"twoHebrewLettersWithPoints", u"שָׁלֹ"_s, true},
        QueryCase {"hundredMixedScripts", u"aש😀ж"_s.repeated(25), true},
        QueryCase {"hundredAndOne", u"a"_s.repeated(101), false},
        QueryCase {"hundredAndOneMostlyBlank", u"ab"_s + u" "_s.repeated(99), false}),
    [](const auto &row) { return std::string(row.param.name); });

// Rows for ConnectionLimits further down. The two numbers say how many characters are typed into
// the role and rule fields, not what the texts are.
struct LimitCase
{
    const char *name;
    int role;
    int rule;
    bool linkable;
};

// ---- the list against the stand-in

class ConnectionsTest : public SignedInTest
{
protected:
    // The view goes before the base class takes down what the test was signed in to, so no widget
    // outlives the session it was opened in.
    void TearDown() override
    {
        m_view.reset();
        SignedInTest::TearDown();
    }

    // Builds and shows a fresh view, replacing one from an earlier call in the same test. With
    // settle false it returns while the first load may still be running, which is how tests look
    // at the loading state or hold the first reply back.
    ProjectConnectionsView &open(bool settle = true, qint64 id = 12)
    {
        m_view = std::make_unique<ProjectConnectionsView>(id);
        m_view->setLayoutDirection(QGuiApplication::layoutDirection());
        // A fixed size keeps the layout, and with it the screenshots, from depending on the
        // platform's default window size.
        m_view->resize(440, 620);
        m_view->show();
        if (settle)
            waitUntil([this] { return !m_view->loading(); });
        return *m_view;
    }
    // Finds a widget anywhere below the view by object name and type. The result is null when
    // there is none, and open() must have run first, since the view is dereferenced unchecked.
    template <typename T> T *part(const QString &name) const { return m_view->findChild<T *>(name); }
    // A row's object name ends in the jid it stands for, so a null result is how the tests see
    // that a link is no longer listed.
    QWidget *row(const QString &jid) const { return part<QWidget>(u"connection.row."_s + jid); }
    // The unlink buttons share one object name across rows, so the search has to start from the
    // row; from the view it could return another link's button.
    QAbstractButton *unlinkOf(const QString &jid) const
    {
        return row(jid) ? row(jid)->findChild<QAbstractButton *>(u"connection.unlink"_s) : nullptr;
    }
    // Returns the box the view is asking with, or null when it asks nothing, so callers assert on
    // it before answering. The wait lets the box appear before a click is sent to it.
    QMessageBox *confirmation() const
    {
        QMessageBox *dialog = m_view->confirmation();
        if (dialog)
            waitUntil([dialog] { return dialog->isVisible(); });
        return dialog;
    }
    // Presses a button of the box by object name, which keeps the tests free of the button
    // captions. The name must exist in the box, because the lookup is not checked.
    void answer(QMessageBox *dialog, const QString &button)
    {
        QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
    }
    standin::WorkProjects::Project &stored() { return *standin().state<standin::WorkProjects>().find(12); }

    // The link sheet, opened from the list.
    ProjectConnectionAdd *openSheet()
    {
        // Goes through the Add button as a user would, then asks the view for the sheet it opened;
        // null if none did. The pointer is good while the sheet is open. Once it may have gone,
        // tests ask m_view->sheet() instead of using the old pointer.
        QTest::mouseClick(part<QAbstractButton>(u"connection.add"_s), Qt::LeftButton);
        ProjectConnectionAdd *sheet = m_view->sheet();
        if (sheet)
            waitUntil([sheet] { return sheet->isVisible(); });
        return sheet;
    }
    // Searches inside the sheet only. Names such as connection.role and connection.rule are used
    // by the list's rows too, so a search from the wrong parent could find a label instead of a
    // field.
    template <typename T> T *in(ProjectConnectionAdd *sheet, const QString &name) const
    {
        return sheet->findChild<T *>(name);
    }
    // Sets a field's text whichever of the two editors it is: the query and role are one-line
    // fields, others may be plain text editors. A name that matches neither kind changes nothing,
    // so a wrong name shows up in the checks that follow, not here.
    void type(ProjectConnectionAdd *sheet, const QString &name, const QString &text)
    {
        if (auto *line = in<QLineEdit>(sheet, name)) {
            line->setFocus();
            // Selecting first makes the insert replace the old text instead of adding to it.
            line->selectAll();
            line->insert(text);
        } else if (auto *field = in<QPlainTextEdit>(sheet, name)) {
            field->setPlainText(text);
        }
    }
    // Types the query, presses Search and waits for the sheet to be idle again. True says only
    // that it is idle: a failed search returns true as well, so callers look at matches() or
    // failure() for the outcome.
    bool searchFor(ProjectConnectionAdd *sheet, const QString &query)
    {
        type(sheet, u"connection.query"_s, query);
        QTest::mouseClick(in<QPushButton>(sheet, u"connection.search"_s), Qt::LeftButton);
        return waitUntil([sheet] { return !sheet->busy(); });
    }
    // Clicks the match with that jid and reports whether the sheet now has it selected. False
    // covers both a match that is not listed and a click that selected something else or nothing.
    bool choose(ProjectConnectionAdd *sheet, const QString &jid)
    {
        auto *match = in<QAbstractButton>(sheet, u"connection.match."_s + jid);
        if (!match)
            return false;
        QTest::mouseClick(match, Qt::LeftButton);
        return sheet->selected() && sheet->selected()->jid == jid;
    }
    // Asks for visibility, not mere existence, since a checkmark that exists but is hidden must
    // not count as a choice.
    bool checked(ProjectConnectionAdd *sheet, const QString &jid) const
    {
        auto *match = in<QWidget>(sheet, u"connection.match."_s + jid);
        auto *check = match ? match->findChild<QWidget *>(u"connection.checkmark"_s) : nullptr;
        return check && check->isVisible();
    }
    // The body of the latest post to the details path. Links and unlinks share that path, so this
    // is whichever came last; a body that is no JSON object reads as an empty one.
    QJsonObject sent() { return QJsonDocument::fromJson(standin().last(details12).body).object(); }

    // Null until open() runs. It owns the list, and through the list the tests reach the box and
    // the sheet.
    std::unique_ptr<ProjectConnectionsView> m_view;
};

TEST_F(ConnectionsTest, ListsEachLinkWithItsRoleAndRules)
{
    open();
    // The rows are looked up only after the count is known to be right, so a failed load ends the
    // test here.
    ASSERT_EQ(m_view->links().size(), 2);
    QWidget *builder = row(tom);
    ASSERT_TRUE(builder);
    EXPECT_EQ(builder->findChild<QLabel *>(u"connection.name"_s)->text(), u"Tom (North Roofs)"_s);
    EXPECT_EQ(builder->findChild<QLabel *>(u"connection.role"_s)->text(), u"builder"_s);
    EXPECT_EQ(
        builder->findChild<QLabel *>(u"connection.rule"_s)->text(), u"Ask before sharing the budget."_s);
    // An empty rule draws no line.
    QWidget *group = row(street);
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->findChild<QLabel *>(u"connection.role"_s));
    EXPECT_FALSE(group->findChild<QLabel *>(u"connection.rule"_s));
    // The two symbols are compared with each other instead of with fixed names, so the icons may
    // change as long as a group and a person stay distinct.
    EXPECT_NE(group->findChild<SymbolView *>(u"connection.kind"_s)->name(),
        builder->findChild<SymbolView *>(u"connection.kind"_s)->name());
    EXPECT_FALSE(part<QLabel>(u"connection.none"_s)->isVisible());
}

// One kind as the service might send it, and whether it should get the group symbol.
struct KindCase
{
    const char *name;
    QString kind;
    bool group;
};
class ConnectionKind : public testing::TestWithParam<KindCase>
{
};

TEST_P(ConnectionKind, OnlyAGroupIsDrawnAsAGroup)
{
    // Any text must lead to a symbol that exists, the empty kind and unknown ones included;
    // otherwise a row would have nothing to draw.
    const QString symbol = ProjectConnectionsView::symbolOf(GetParam().kind);
    EXPECT_TRUE(Symbols::known(symbol)) << symbol.toStdString();
    // Compares with the symbol of "group" itself. The match is exact: "Group" with a capital is
    // drawn like a person or an unknown kind.
    EXPECT_EQ(symbol == ProjectConnectionsView::symbolOf(u"group"_s), GetParam().group);
}

INSTANTIATE_TEST_SUITE_P(Rows, ConnectionKind,
    testing::Values(KindCase {"group", u"group"_s, true}, KindCase {"person", u"person"_s, false},
        KindCase {"empty", QString(), false}, KindCase {"capitalised", u"Group"_s, false},
        KindCase {"other", u"channel"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ConnectionsTest, NameOnlyRowsAndTheEmptyTextOnlyOnceLoaded)
{
    // Replaces both links by one that lacks the role and rule keys altogether, so the row must
    // cope with absent values and not just empty ones.
    stored().fields.insert(u"connections"_s,
        QJsonArray {QJsonObject {{u"jid"_s, levi}, {u"name"_s, u"Levi & Sons"_s}, {u"kind"_s, u"person"_s}}});
    open();
    ASSERT_TRUE(row(levi));
    EXPECT_FALSE(row(levi)->findChild<QLabel *>(u"connection.role"_s));
    EXPECT_FALSE(row(levi)->findChild<QLabel *>(u"connection.rule"_s));

    // The whole key is taken away here, not set to an empty array; it must still read as a project
    // without links.
    stored().fields.remove(u"connections"_s);
    // Holding the reply back gives the checks below time to see the view while it loads. The delay
    // is for one request, and open(false) makes sure that request is still out.
    standin().delay(page12, 300, 1);
    open(false);
    EXPECT_TRUE(part<QWidget>(u"connection.loading"_s)->isVisible());
    EXPECT_FALSE(part<QLabel>(u"connection.none"_s)->isVisible()) << "not while the first load runs";
    EXPECT_TRUE(part<QAbstractButton>(u"connection.add"_s)->isVisible());
    ASSERT_TRUE(waitUntil([this] { return !m_view->loading(); }));
    EXPECT_TRUE(part<QLabel>(u"connection.none"_s)->isVisible());
    EXPECT_EQ(part<QLabel>(u"connection.none"_s)->text(), u"No people or groups linked yet."_s);
    EXPECT_FALSE(part<QWidget>(u"connection.loading"_s)->isVisible());
}

TEST_F(ConnectionsTest, AFailedFirstLoadShowsTheEmptyListAboveTheFailure)
{
    standin().answer(page12, 500, R"({"detail":"down"})", "application/json", 1);
    open();
    EXPECT_TRUE(part<QLabel>(u"connection.none"_s)->isVisible());
    EXPECT_EQ(part<QLabel>(u"connection.failure"_s)->text(), u"Could not load connections."_s);
    // run() drives the refresh to its end, so the checks after it need no wait of their own.
    run(m_view->findChild<Screen *>()->refresh());
    EXPECT_FALSE(part<QLabel>(u"connection.failure"_s)->isVisible());
    EXPECT_EQ(m_view->links().size(), 2);
}

// A slow read from before a change must not bring back what the change removed.
TEST_F(ConnectionsTest, ANewerLoadWinsOverASlowerOlderOne)
{
    const QJsonObject before {{u"project"_s,
        QJsonObject {{u"id"_s, 12}, {u"connections"_s, stored().fields.value(u"connections"_s)}}}};
    standin().answer(
        page12, 200, QJsonDocument(before).toJson(QJsonDocument::Compact), "application/json", 1);
    // Made before the first request, so that it can count both replies to the path.
    const RepliesReceived replies;
    standin().delay(page12, 600000, 1); // until the refresh has been answered
    // Must not wait for the load to settle: its reply is held until releaseHeld().
    open(false);
    // The slow read must be the older one: it has reached the service before the change.
    ASSERT_TRUE(waitUntil([this] { return standin().count(page12) == 1; }));
    // toArray() hands out a copy, so the shortened array has to be put back for the next read to
    // show it. Index 1 is the street group.
    QJsonArray left = stored().fields.value(u"connections"_s).toArray();
    left.removeAt(1);
    stored().fields.insert(u"connections"_s, left);
    run(m_view->findChild<Screen *>()->refresh());
    // The newer read is already shown while the older one is still held.
    ASSERT_EQ(m_view->links().size(), 1);
    ASSERT_TRUE(waitUntil([this] { return standin().count(page12) == 2; }));
    // The older reply lands last; applied, it would list two again.
    standin().releaseHeld();
    // Waits until both replies have reached the client. Without this the last checks could pass
    // simply because the older reply had not landed yet.
    ASSERT_TRUE(replies.waitFor(page12, 2));
    EXPECT_EQ(m_view->links().size(), 1);
    EXPECT_FALSE(row(street));
}

TEST_F(ConnectionsTest, UnlinkAsksFirstThenReloads)
{
    open();
    // The count after opening is the baseline, so the check below is about reloads caused by the
    // unlink alone.
    const int loads = standin().count(page12);
    QTest::mouseClick(unlinkOf(street), Qt::LeftButton);
    QMessageBox *dialog = confirmation();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->text(), u"Unlink from this project?"_s);
    ASSERT_TRUE(m_view->removing());
    // While the box is open the view remembers which link it is asking about; the later waits use
    // this to tell that the question has been settled.
    EXPECT_EQ(m_view->removing()->jid, street);
    EXPECT_EQ(standin().count(details12), 0) << "nothing goes out before the answer";

    answer(dialog, u"connection.unlink.confirm"_s);
    // Both conditions are needed: the question is closed and the reloaded list, now one row long,
    // is in place.
    ASSERT_TRUE(waitUntil([this] { return !m_view->removing() && m_view->links().size() == 1; }));
    // The whole body is compared, so an extra key would fail the test as well as a missing one.
    EXPECT_EQ(sent(), (QJsonObject {{u"remove_connection"_s, street}}));
    EXPECT_EQ(standin().count(page12), loads + 1);
    EXPECT_FALSE(row(street));
    EXPECT_TRUE(row(tom));
}

TEST_F(ConnectionsTest, TheRowsMenuLeadsToTheSameConfirmation)
{
    open();
    QWidget *target = row(tom);
    // The event carries the same point twice, in the row's own coordinates and in the screen's, as
    // a real right click would.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), target->mapToGlobal(QPoint(10, 10)));
    // sendEvent delivers at once, before it returns, so the menu can be looked up on the next line
    // without a wait.
    QCoreApplication::sendEvent(target, &event);
    auto *menu = target->findChild<QMenu *>(u"connection.menu"_s);
    ASSERT_TRUE(menu);
    auto *item = menu->findChild<QAction *>(u"connection.menu.unlink"_s);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), u"Unlink"_s);
    item->trigger();
    // trigger() runs the action without a click in the menu, so the menu is closed by hand before
    // the box is answered.
    menu->close();
    QMessageBox *dialog = confirmation();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(m_view->removing()->jid, tom);

    // Cancelling changes nothing.
    answer(dialog, u"connection.unlink.cancel"_s);
    ASSERT_TRUE(waitUntil([this] { return !m_view->removing(); }));
    EXPECT_EQ(standin().count(details12), 0);
    EXPECT_EQ(m_view->links().size(), 2);
}

TEST_F(ConnectionsTest, AFailedUnlinkSaysSoUntilALoadSucceeds)
{
    open();
    const int loads = standin().count(page12);
    // Fails one post to the details path. Reads of the list are on another path and go on working,
    // which the refresh at the end relies on.
    standin().answer(details12, 500, R"({"detail":"nope"})", "application/json", 1);
    QTest::mouseClick(unlinkOf(tom), Qt::LeftButton);
    ASSERT_TRUE(confirmation());
    answer(confirmation(), u"connection.unlink.confirm"_s);
    // A failed unlink also ends the question; the row stays and the failure line says what
    // happened.
    ASSERT_TRUE(waitUntil([this] { return !m_view->removing(); }));
    EXPECT_EQ(part<QLabel>(u"connection.failure"_s)->text(), u"Could not unlink."_s);
    EXPECT_EQ(standin().count(page12), loads) << "no reload after a failed unlink";
    EXPECT_EQ(m_view->links().size(), 2);

    // A successful load is what takes the failure line away again.
    run(m_view->findChild<Screen *>()->refresh());
    EXPECT_FALSE(part<QLabel>(u"connection.failure"_s)->isVisible());
}

TEST_F(ConnectionsTest, TheListReloadsWheneverTheSheetGoes)
{
    open();
    // Counted from here, each way of closing the sheet must add one read: Cancel makes it loads +
    // 1, closing the window loads + 2. Nothing was linked in either case, so the reload does not
    // depend on a change.
    const int loads = standin().count(page12);
    ProjectConnectionAdd *sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(m_view->adding());
    EXPECT_EQ(standin().count(searchPath), 0) << "no request until the user searches";
    QTest::mouseClick(in<QPushButton>(sheet, u"connection.cancel"_s), Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([this, loads] { return standin().count(page12) == loads + 1 && !m_view->adding(); }));

    sheet = openSheet();
    ASSERT_TRUE(sheet);
    sheet->close();
    ASSERT_TRUE(waitUntil([this, loads] { return standin().count(page12) == loads + 2; }));
}

// ---- the link sheet

TEST_F(ConnectionsTest, SearchesByTheButtonOnlyThenLinks)
{
    open();
    ProjectConnectionAdd *sheet = openSheet();
    ASSERT_TRUE(sheet);
    // The text is typed without pressing Search, which shows that typing alone sends nothing.
    type(sheet, u"connection.query"_s, u"  levi "_s);
    EXPECT_EQ(standin().count(searchPath), 0) << "typing searches nothing";
    EXPECT_FALSE(in<QWidget>(sheet, u"connection.role"_s)->isVisible());
    ASSERT_TRUE(searchFor(sheet, u"  levi "_s));
    EXPECT_EQ(standin().count(searchPath), 1);
    // The blanks around the word count for the length rule after trimming, yet the text itself
    // goes out untrimmed.
    EXPECT_EQ(standin().last(searchPath).queryItem(u"q"_s), u"  levi "_s) << "sent as typed";
    ASSERT_EQ(sheet->matches().size(), 2); // "Levi & Sons" and "מיכל Levi"
    // Matches alone are not enough to save; one has to be chosen first.
    EXPECT_FALSE(in<QPushButton>(sheet, u"connection.save"_s)->isEnabled());

    ASSERT_TRUE(choose(sheet, levi));
    EXPECT_TRUE(checked(sheet, levi));
    EXPECT_EQ(in<QLabel>(sheet, u"connection.chosen"_s)->text(), u"Levi & Sons"_s);
    type(sheet, u"connection.role"_s, u"roofer"_s);
    type(sheet, u"connection.rule"_s, u"No calls after 6"_s);
    QTest::mouseClick(in<QPushButton>(sheet, u"connection.save"_s), Qt::LeftButton);
    // Success closes the sheet and reloads the list, from two links to three. The sheet is asked
    // for through the view, because the local pointer may no longer be good.
    ASSERT_TRUE(waitUntil([this] { return m_view->links().size() == 3 && !m_view->sheet(); }));
    // The link carries the query that found the match, blanks included, next to the jid and the
    // two texts.
    EXPECT_EQ(sent(),
        (QJsonObject {{u"connection"_s,
            QJsonObject {{u"query"_s, u"  levi "_s}, {u"jid"_s, levi}, {u"role"_s, u"roofer"_s},
                {u"rule"_s, u"No calls after 6"_s}}}}));
    ASSERT_TRUE(row(levi));
    EXPECT_EQ(row(levi)->findChild<QLabel *>(u"connection.rule"_s)->text(), u"No calls after 6"_s);
}

TEST_F(ConnectionsTest, AnotherMatchMovesTheCheckmarkAndKeepsWhatWasTyped)
{
    open();
    ProjectConnectionAdd *sheet = openSheet();
    ASSERT_TRUE(searchFor(sheet, u"weiss"_s));
    ASSERT_TRUE(choose(sheet, u"447700900126@s.whatsapp.net"_s));
    type(sheet, u"connection.role"_s, u"client"_s);
    // "weiss" finds both of these, so the second choice has to take the checkmark from the first
    // while the typed role stays.
    ASSERT_TRUE(choose(sheet, u"447700900127@s.whatsapp.net"_s));
    EXPECT_FALSE(checked(sheet, u"447700900126@s.whatsapp.net"_s));
    EXPECT_TRUE(checked(sheet, u"447700900127@s.whatsapp.net"_s));
    EXPECT_EQ(sheet->role(), u"client"_s);

    // Editing the query takes the choice and the results away.
    type(sheet, u"connection.query"_s, u"weis"_s);
    // The choice and the matches belonged to the old text, so changing "weiss" to "weis" drops
    // them and turns Save off. The role is kept even though its field is hidden, ready for the
    // next choice.
    EXPECT_FALSE(sheet->selected());
    EXPECT_TRUE(sheet->matches().isEmpty());
    EXPECT_TRUE(sheet->searched().isEmpty());
    EXPECT_FALSE(in<QWidget>(sheet, u"connection.role"_s)->isVisible());
    EXPECT_FALSE(in<QPushButton>(sheet, u"connection.save"_s)->isEnabled());
    EXPECT_EQ(sheet->role(), u"client"_s);
}

// The fault mended: a reply that arrived after the query was edited still filled the matches and
// recorded the new text, so a link could carry a query that did not find it.
TEST_F(ConnectionsTest, AReplyForAnEditedQueryIsDropped)
{
    open();
    ProjectConnectionAdd *sheet = openSheet();
    // Keeps the reply out long enough for the query to be edited while the sheet is busy.
    standin().delay(searchPath, 300, 1);
    type(sheet, u"connection.query"_s, u"levi"_s);
    QTest::mouseClick(in<QPushButton>(sheet, u"connection.search"_s), Qt::LeftButton);
    ASSERT_TRUE(sheet->busy());
    type(sheet, u"connection.query"_s, u"levi & sons, the roofers"_s);
    // The sheet has to become idle even though the reply is thrown away; otherwise it would stay
    // locked.
    ASSERT_TRUE(waitUntil([sheet] { return !sheet->busy(); }));
    // Editing does not start a second search by itself. The dropped reply is then shown neither as
    // no matches nor as a failure, and Search can be pressed again.
    EXPECT_EQ(standin().count(searchPath), 1);
    EXPECT_TRUE(sheet->matches().isEmpty());
    EXPECT_TRUE(sheet->searched().isEmpty());
    EXPECT_FALSE(in<QLabel>(sheet, u"connection.empty"_s)->isVisible());
    EXPECT_TRUE(sheet->failure().isEmpty());
    EXPECT_TRUE(in<QPushButton>(sheet, u"connection.search"_s)->isEnabled());
}

TEST_F(ConnectionsTest, NoMatchesOnlyAfterASearchThatFoundNone)
{
    open();
    ProjectConnectionAdd *sheet = openSheet();
    // Looked up once and kept: the label exists from the start and is merely shown or hidden.
    auto *none = in<QLabel>(sheet, u"connection.empty"_s);
    EXPECT_FALSE(none->isVisible());
    standin().delay(searchPath, 200, 1);
    type(sheet, u"connection.query"_s, u"zzz"_s);
    QTest::mouseClick(in<QPushButton>(sheet, u"connection.search"_s), Qt::LeftButton);
    EXPECT_FALSE(none->isVisible()) << "not during the search";
    // Cancel is off while a search runs, so the sheet is not left with a request out.
    EXPECT_FALSE(in<QPushButton>(sheet, u"connection.cancel"_s)->isEnabled());
    ASSERT_TRUE(waitUntil([sheet] { return !sheet->busy(); }));
    EXPECT_TRUE(none->isVisible());
    EXPECT_EQ(none->text(), u"No matches found."_s);

    // A failed search with the same text keeps the old "searched": both lines show.
    standin().answer(searchPath, 500, R"({"detail":"WhatsApp is asleep"})", "application/json", 1);
    // The query was not edited in between, so the earlier empty result still belongs to it and its
    // line stays beside the new failure.
    QTest::mouseClick(in<QPushButton>(sheet, u"connection.search"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([sheet] { return !sheet->busy(); }));
    EXPECT_TRUE(none->isVisible());
    // The sheet shows its own sentence, not the detail text the service sent.
    EXPECT_EQ(in<QLabel>(sheet, u"connection.failure"_s)->text(),
        u"Search did not finish. Check that WhatsApp is connected in Settings."_s);
}

TEST_F(ConnectionsTest, AReplyWithoutConnectionsIsAFailedSearch)
{
    // Status 200 is not enough: without the expected key the reply is a failed search, not a
    // search that found nobody, so the "no matches" line must stay hidden.
    standin().answer(searchPath, 200, R"({"results":[]})", "application/json", 1);
    open();
    ProjectConnectionAdd *sheet = openSheet();
    ASSERT_TRUE(searchFor(sheet, u"tom"_s));
    EXPECT_EQ(sheet->failure(), u"Search did not finish. Check that WhatsApp is connected in Settings."_s);
    EXPECT_FALSE(in<QLabel>(sheet, u"connection.empty"_s)->isVisible());
    EXPECT_EQ(in<QLineEdit>(sheet, u"connection.query"_s)->text(), u"tom"_s);
}

TEST_F(ConnectionsTest, AHundredCharactersOfMixedScriptsSearchAndStay)
{
    // Exactly at the upper limit, 4 characters times 25, so this search has to go out whole and
    // come back unshortened in the field.
    const QString query = u"aש😀ж"_s.repeated(25);
    open();
    ProjectConnectionAdd *sheet = openSheet();
    ASSERT_TRUE(searchFor(sheet, query));
    EXPECT_EQ(standin().last(searchPath).queryItem(u"q"_s), query);
    EXPECT_TRUE(sheet->failure().isEmpty());
    // An empty result is still a finished search: no failure, the "no matches" line shown and the
    // query recorded as searched.
    EXPECT_TRUE(in<QLabel>(sheet, u"connection.empty"_s)->isVisible());
    EXPECT_EQ(in<QLineEdit>(sheet, u"connection.query"_s)->text(), query);
    EXPECT_EQ(sheet->searched(), query);
}

TEST_F(ConnectionsTest, AFailedLinkKeepsEverything)
{
    open();
    ProjectConnectionAdd *sheet = openSheet();
    ASSERT_TRUE(searchFor(sheet, u"tom"_s));
    ASSERT_TRUE(choose(sheet, tom));
    type(sheet, u"connection.role"_s, u"builder"_s);
    // Set after the search, and on the details path, so just the save fails.
    standin().answer(details12, 500, R"({"detail":"nope"})", "application/json", 1);
    QTest::mouseClick(in<QPushButton>(sheet, u"connection.save"_s), Qt::LeftButton);
    // Waits for the sheet to be idle, not gone, since a failed save must leave it open with the
    // choice, the role and Save still usable.
    ASSERT_TRUE(waitUntil([sheet] { return !sheet->busy(); }));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->failure(), u"Link could not be saved. Your details are still here."_s);
    EXPECT_EQ(sheet->selected()->jid, tom);
    EXPECT_EQ(in<QLineEdit>(sheet, u"connection.role"_s)->text(), u"builder"_s);
    EXPECT_TRUE(in<QPushButton>(sheet, u"connection.save"_s)->isEnabled());
}

TEST_F(ConnectionsTest, LinkingWithNothingTypedSendsEmptyTexts)
{
    open();
    ProjectConnectionAdd *sheet = openSheet();
    ASSERT_TRUE(searchFor(sheet, u"book"_s));
    ASSERT_TRUE(choose(sheet, u"120363029@g.us"_s));
    QTest::mouseClick(in<QPushButton>(sheet, u"connection.save"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return !m_view->sheet() && m_view->links().size() == 3; }));
    // Untouched fields are sent as empty strings instead of being left out. A null QString equals
    // an empty one, so QString() stands for both here.
    EXPECT_EQ(sent().value(u"connection"_s).toObject(),
        (QJsonObject {{u"query"_s, u"book"_s}, {u"jid"_s, u"120363029@g.us"_s}, {u"role"_s, QString()},
            {u"rule"_s, QString()}}));
}

TEST_F(ConnectionsTest, NothingLeavesTheSheetWhileItLinks)
{
    open();
    ProjectConnectionAdd *sheet = openSheet();
    ASSERT_TRUE(searchFor(sheet, u"tom"_s));
    ASSERT_TRUE(choose(sheet, tom));
    // Holds the save open while the three ways out are tried: Cancel is disabled, and Escape and
    // close() are refused.
    standin().delay(details12, 300, 1);
    QTest::mouseClick(in<QPushButton>(sheet, u"connection.save"_s), Qt::LeftButton);
    EXPECT_TRUE(sheet->busy());
    EXPECT_FALSE(in<QPushButton>(sheet, u"connection.cancel"_s)->isEnabled());
    QTest::keyClick(sheet, Qt::Key_Escape);
    sheet->close();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(in<QLineEdit>(sheet, u"connection.role"_s)->isEnabled()) << "the fields stay editable";
    // When the reply arrives the sheet goes on its own, so the refused attempts did not disturb
    // the save.
    ASSERT_TRUE(waitUntil([this] { return !m_view->sheet(); }));
}

// The fixture already derives from googletest's Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class ConnectionLimits : public ConnectionsTest, public testing::WithParamInterface<LimitCase>
{
};

TEST_P(ConnectionLimits, LinkIsOffPastTheRoleAndRulesLimits)
{
    open();
    ProjectConnectionAdd *sheet = openSheet();
    // A match is chosen first because Save is off without one; after this the two texts alone
    // decide.
    ASSERT_TRUE(searchFor(sheet, u"tom"_s));
    ASSERT_TRUE(choose(sheet, tom));
    // Emoji of several code points each: characters, not code units, are counted.
    type(sheet, u"connection.role"_s, u"👍🏽"_s.repeated(GetParam().role));
    type(sheet, u"connection.rule"_s, u"é"_s.repeated(GetParam().rule));
    EXPECT_EQ(in<QPushButton>(sheet, u"connection.save"_s)->isEnabled(), GetParam().linkable);
}

// The limits are inclusive: 200 characters of role and 1000 of rule pass together, one more in
// either field turns Save off. Both empty is allowed.
INSTANTIATE_TEST_SUITE_P(Rows, ConnectionLimits,
    testing::Values(LimitCase {"both", 200, 1000, true}, LimitCase {"roleOver", 201, 0, false},
        LimitCase {"ruleOver", 0, 1001, false}, LimitCase {"empty", 0, 0, true}),
    [](const auto &row) { return std::string(row.param.name); });

// Pairs what is typed with the raw query string, so that encoding and decoding are checked
// separately.
struct EncodingCase
{
    const char *name;
    QString typed;
    QString query; // as it reaches the service
};
class ConnectionEncoding : public ConnectionsTest, public testing::WithParamInterface<EncodingCase>
{
};

TEST_P(ConnectionEncoding, TheQueryTravelsAsOneValue)
{
    open();
    ProjectConnectionAdd *sheet = openSheet();
    ASSERT_TRUE(searchFor(sheet, GetParam().typed));
    ASSERT_EQ(standin().count(searchPath), 1);
    const Standin::Seen seen = standin().last(searchPath);
    // Checks the raw form first and the decoded value second; a wrong escape that happens to
    // decode well would still fail the first.
    EXPECT_EQ(seen.query, GetParam().query);
    EXPECT_EQ(seen.queryItem(u"q"_s), GetParam().typed);
    EXPECT_TRUE(sheet->failure().isEmpty());
}

// Characters with a meaning in a URL must be escaped or the value would break apart: a bare &
// would start a new item, # would end the query, and + is often read as a blank. Blanks go as %20,
// two in a row as two. Hebrew letters are two UTF-8 bytes each, so three letters give six escapes.
INSTANTIATE_TEST_SUITE_P(Rows, ConnectionEncoding,
    testing::Values(EncodingCase {"ampersand", u"Levi & Sons"_s, u"q=Levi%20%26%20Sons"_s},
        EncodingCase {"plus", u"C++"_s, u"q=C%2B%2B"_s},
        EncodingCase {"question", u"Who's in?"_s, u"q=Who%27s%20in%3F"_s},
        EncodingCase {"hash", u"#weekend"_s, u"q=%23weekend"_s},
        EncodingCase {"equalsAndPercent", u"a=b 100%"_s, u"q=a%3Db%20100%25"_s},
        EncodingCase {"spaces", u" our  street "_s, u"q=%20our%20%20street%20"_s},
        EncodingCase {"hebrew", u"ועד"_s, u"q=%D7%95%D7%A2%D7%93"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ConnectionsTest, HebrewSheetTypesAgainstTheRightEdge)
{
    // The language is set before the view is built, so the list and the sheet are created under
    // it.
    L::setCurrent(L::Language::He);
    open();
    ProjectConnectionAdd *sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(in<QLineEdit>(sheet, u"connection.query"_s)->alignment() & Qt::AlignRight);
    ASSERT_TRUE(searchFor(sheet, u"ועד"_s));
    ASSERT_EQ(sheet->matches().size(), 1);
    EXPECT_EQ(sheet->matches().first().name, u"ועד הבית"_s);
}

// ---- screenshots

class ConnectionsShots : public ConnectionsTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(ConnectionsShots, Grab)
{
    // The grabs are for people to look at and compare nothing, so an ordinary run skips them.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"projectConnections"_s, dataFolder() + u"/shots"_s);
    const bool hebrew = GetParam().language == L::Language::He;
    open();
    shots.save(*m_view, u"list"_s);
    ProjectConnectionAdd *sheet = openSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(searchFor(sheet, hebrew ? u"ב"_s + u"ית"_s : u"weiss"_s));
    // A search without matches does not stop the grab; the sheet is then saved without a choice.
    if (!sheet->matches().isEmpty())
        choose(sheet, sheet->matches().first().jid);
    type(sheet, u"connection.role"_s, hebrew ? u"לקוחה"_s : u"Client"_s);
    type(sheet, u"connection.rule"_s,
        hebrew ? u"רק בשעות העבודה. לשלוח סיכום בסוף כל שבוע."_s
               : u"Working hours only. Send a summary at the end of each week."_s);
    shots.save(*sheet, u"sheet"_s);
}

// Both languages, each by day and by night; Hebrew also shows the layout mirrored.
INSTANTIATE_TEST_SUITE_P(Looks, ConnectionsShots,
    testing::Values(ShotCase {"enDay", L::Language::En, false}, ShotCase {"enNight", L::Language::En, true},
        ShotCase {"heDay", L::Language::He, false}, ShotCase {"heNight", L::Language::He, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace project_connections_test_file
