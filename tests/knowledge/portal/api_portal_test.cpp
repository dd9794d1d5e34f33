/*
 * Checks the API portal at three levels: the static text helpers, a single SiteCard drawn from a
 * hand-made record, and a whole APIPortalView talking to a test service. The card tests fill a
 * Site, pass it through draw() and look up the resulting widgets by object name. The page tests
 * start with show() and settle(), then click or call the page and compare what it shows with the
 * requests the service recorded. Language is shared by the whole process, so the fixtures that
 * change it put English back. Screenshot tests at the end reuse the page fixture.
 */
#include "knowledge/portal/api_portal_view.h"

#include <QAbstractButton>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/clock.h"
#include "core/lang.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "net/screen.h"
#include "app/session.h"
#include "knowledge/portal/site_card.h"
#include "knowledge/portal/site_connect.h"
#include "knowledge/portal/site_connect_sheet.h"
#include "standin/knowledge/portal_routes.h"
#include "support/json_text.h"
#include "support/poll_turns.h"
#include "support/thread_clock.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/shown_texts.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace api_portal_test {

namespace {

using Site = SiteApis::SiteRow;
using Action = SiteApis::Action;

// Loads and commands share this one path: loads() counts its GET requests, and posted() reads the
// bodies sent to it.
const QString portalPath = u"webapi/site-apis"_s;

// The title is made to differ from the name ("verify" gets "verify title"), so a check on one
// cannot pass by showing the other. Result lines and the last outcome stay at their defaults until
// a test sets them.
Action actionNamed(const QString &name, QStringList params = {}, bool writes = false)
{
    Action action;
    action.name = name;
    action.title = name + u" title"_s;
    action.params = std::move(params);
    action.writes = writes;
    return action;
}

// Numbering starts at 1, so a shorter list is the beginning of a longer one. A folded card holding
// lines(5) can therefore be compared with lines(4), which proves both the count and that the first
// lines are the ones kept.
QStringList lines(int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out.append(u"line "_s + QString::number(i));
    return out;
}

// ---- texts

struct StateCase
{
    const char *name;
    QString word;
    QString title;
    Tone tone;
};

class SiteState : public testing::TestWithParam<StateCase>
{
};

// Title and tone are looked up by separate functions, so both are checked for the same word to
// keep them in step.
TEST_P(SiteState, ReadsTheWordExactly)
{
    EXPECT_EQ(SiteCard::stateTitle(GetParam().word), GetParam().title);
    EXPECT_EQ(SiteCard::stateTone(GetParam().word), GetParam().tone);
}

// The match is exact and case-sensitive: "ready" gives Ready in green, while "Ready" is treated
// like any unknown word. Unknown and empty words share the faint "Not verified", so a state word
// added by the service later still has a text.
INSTANTIATE_TEST_SUITE_P(Rows, SiteState,
    testing::Values(StateCase {"ready", u"ready"_s, u"Ready"_s, Ink::green()},
        StateCase {"partial", u"partial"_s, u"Partial"_s, Ink::amber()},
        StateCase {"needsCredentials", u"needs_credentials"_s, u"Needs sign-in"_s, Ink::pink()},
        StateCase {"capitalised", u"Ready"_s, u"Not verified"_s, Skins::current().faint},
        StateCase {"newerWord", u"throttled"_s, u"Not verified"_s, Skins::current().faint},
        StateCase {"empty", QString(), u"Not verified"_s, Skins::current().faint}),
    [](const auto &row) { return std::string(row.param.name); });

struct TextCase
{
    const char *name;
    // A function rather than a finished string, because the text has to be made again after each
    // language switch. A stored QString would keep the language it was made in.
    std::function<QString()> text;
    QString en, he, ru;
};

class PortalTexts : public testing::TestWithParam<TextCase>
{
protected:
    // The current language outlives the test, and the other tests here compare English texts.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(PortalTexts, InEveryLanguage)
{
    L::setCurrent(L::Language::En);
    EXPECT_EQ(GetParam().text(), GetParam().en);
    L::setCurrent(L::Language::He);
    EXPECT_EQ(GetParam().text(), GetParam().he);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(GetParam().text(), GetParam().ru);
}

// The number on a folded toggle is the total and not the hidden remainder: 12 lines give "All
// (12)". Once unfolded, the same call drops the number and gives "Less".
INSTANTIATE_TEST_SUITE_P(Rows, PortalTexts,
    testing::Values(TextCase {"segment", [] { return APIPortalView::segmentText(u"browser"_s, 3); },
                        u"Browser APIs (3)"_s, u"ממשקי דפדפן (3)"_s, u"API через браузер (3)"_s},
        TextCase {"directSegment", [] { return APIPortalView::segmentText(u"direct"_s, 0); },
            u"Direct APIs (0)"_s, u"ממשקים ישירים (0)"_s, u"Прямые API (0)"_s},
        // Russian puts the number last; Hebrew keeps the English order.
        TextCase {"workflow", [] { return SiteCard::workflowLabel(3); }, u"Full workflow · 3 steps"_s,
            u"התהליך המלא · 3 שלבים"_s, u"Полный процесс · шагов: 3"_s},
        TextCase {"folded", [] { return SiteCard::toggleText(12, false); }, u"All (12)"_s, u"הכול (12)"_s,
            u"Все (12)"_s},
        TextCase {
            "unfolded", [] { return SiteCard::toggleText(12, true); }, u"Less"_s, u"פחות"_s, u"Меньше"_s},
        // The command line is the same in every language, the site id as sent.
        TextCase {"command", [] { return SiteCard::commandLine(u"city-hall.v2"_s); },
            u"site_api.py call city-hall.v2 <action> key=value"_s,
            u"site_api.py call city-hall.v2 <action> key=value"_s,
            u"site_api.py call city-hall.v2 <action> key=value"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// A signature uses the action's name, not its title, and leaves out the brackets when there are no
// parameters.
TEST(SiteCardTexts, SignatureAndBadge)
{
    EXPECT_EQ(SiteCard::signature(actionNamed(u"verify"_s)), u"verify"_s);
    EXPECT_EQ(SiteCard::signature(actionNamed(u"track"_s, {u"order_id"_s, u"carrier"_s})),
        u"track(order_id, carrier)"_s);

    // The flags are passed here in a different order from the record's fields: the record takes
    // user, password, cookies, token. Swapping two of these booleans would still compile.
    const auto badge = [](bool password, bool cookies, bool token, const QString &user) {
        return SiteCard::badge(SiteApis::Connection {user, password, cookies, token});
    };
    // The checks go down an order of precedence: a token wins over cookies, and cookies win over a
    // password. With a password alone the badge is the user name, so a password without a name
    // leaves the badge empty.
    EXPECT_EQ(badge(false, true, true, u"dana"_s), u"Token on file"_s);
    EXPECT_EQ(badge(true, true, false, u"dana"_s), u"Cookies on file"_s);
    EXPECT_EQ(badge(true, false, false, u"dana"_s), u"dana"_s);
    EXPECT_EQ(badge(true, false, false, QString()), QString());
    EXPECT_EQ(badge(false, false, false, u"dana"_s), QString()) << "nothing on file: no badge";
    EXPECT_EQ(SiteCard::badge(std::nullopt), QString());
}

// ---- one card, drawn from a record

class SiteCardTest : public testing::Test
{
protected:
    // Tests of this fixture may end in Hebrew, and draw() takes over whatever language is current.
    void TearDown() override { L::setCurrent(L::Language::En); }

    // Each call destroys the card drawn before it, so widget pointers from an earlier draw must be
    // looked up again. The site is taken by value, which lets a test change its own copy and draw
    // once more.
    SiteCard &draw(Site site, bool owner = true, QSet<QString> unfolded = {}, bool opened = false)
    {
        card = std::make_unique<SiteCard>();
        SiteCard::Look look;
        look.site = std::move(site);
        look.owner = owner;
        look.unfolded = std::move(unfolded);
        look.opened = opened;
        // The language is copied into the look at this moment, so a test has to switch language
        // before it draws.
        look.language = L::code();
        card->setLook(std::move(look));
        card->resize(480, 900);
        card->show();
        return *card;
    }
    // Finds the first match that is not hidden inside the card, so a null result means either
    // absent or hidden. Use findChildren directly where hidden widgets must count too.
    template <typename T = QWidget> T *named(const QString &name) const
    {
        const QList<T *> found = card->findChildren<T *>(name);
        for (T *widget : found)
            if (widget->isVisibleTo(card.get()))
                return widget;
        return nullptr;
    }
    // Reads the lines back from the tool tips of the panel's direct children; a child without a
    // tool tip is not counted as a line. A missing panel gives an empty list. The key is the site
    // id, a dot and the action name, as in "shop.orders".
    QStringList shownLines(const QString &key) const
    {
        QStringList out;
        QWidget *panel = named(u"siteapi.lines."_s + key);
        if (!panel)
            return out;
        for (QWidget *child : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!child->toolTip().isEmpty())
                out.append(child->toolTip());
        return out;
    }

    // Null until the first draw(); the lookup helpers use it unchecked, so a test must draw before
    // it searches.
    std::unique_ptr<SiteCard> card;
};

struct LinesCase
{
    const char *name;
    int lines;
    bool expanded;
    int shown;
    QString toggle; // empty: no toggle
};

class SiteCardLines : public SiteCardTest, public testing::WithParamInterface<LinesCase>
{
};

// Runs one action through the fold limit and compares both the visible lines and the toggle that
// goes with them.
TEST_P(SiteCardLines, FoldPastFour)
{
    const LinesCase &row = GetParam();
    Site site;
    site.id = u"shop"_s;
    Action action = actionNamed(u"orders"_s);
    action.resultLines = lines(row.lines);
    site.actions = {action};
    draw(site, true, row.expanded ? QSet<QString> {u"shop.orders"_s} : QSet<QString> {});
    EXPECT_EQ(shownLines(u"shop.orders"_s), lines(row.shown));
    auto *toggle = named<QAbstractButton>(u"siteapi.more.shop.orders"_s);
    // A missing toggle is read as an empty string, so this one comparison covers both whether the
    // button exists and what it says.
    EXPECT_EQ(toggle ? toggle->text() : QString(), row.toggle);
}

// Four is the last length without a toggle, even when the key is marked as expanded. With five
// lines, four are shown and the toggle reads "All (5)"; with twelve expanded, all twelve show
// under "Less".
INSTANTIATE_TEST_SUITE_P(Rows, SiteCardLines,
    testing::Values(LinesCase {"four", 4, false, 4, QString()}, LinesCase {"five", 5, false, 4, u"All (5)"_s},
        LinesCase {"twelveExpanded", 12, true, 12, u"Less"_s},
        LinesCase {"fourExpanded", 4, true, 4, QString()}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SiteCardTest, TheToggleAsksThePageWithTheKey)
{
    Site site;
    // The id has a dot and a dash of its own, so the expected key "a.b-c.list" shows that the id
    // goes into keys and object names unchanged. Code that splits such a key at the first dot
    // would get the wrong site.
    site.id = u"a.b-c"_s;
    Action action = actionNamed(u"list"_s);
    action.resultLines = lines(6);
    site.actions = {action};
    draw(site);
    QStringList asked;
    QObject::connect(card.get(), &SiteCard::linesToggled, [&](const QString &key) { asked.append(key); });
    named<QAbstractButton>(u"siteapi.more.a.b-c.list"_s)->click();
    EXPECT_EQ(asked, QStringList {u"a.b-c.list"_s});
    EXPECT_EQ(shownLines(u"a.b-c.list"_s).size(), 4) << "the card keeps nothing: the page unfolds it";
}

// Mixes one reading action with two writing ones. The writing action "place" also gets three
// result lines, so that their absence from the card comes from the write flag and not from having
// nothing to show.
TEST_F(SiteCardTest, WriteActionsHaveAPillAHintAndNoRun)
{
    Site site;
    site.id = u"shop.v2"_s;
    Action place = actionNamed(u"place"_s, {u"item"_s}, true);
    place.resultLines = lines(3);
    site.actions = {actionNamed(u"verify"_s), place, actionNamed(u"cancel"_s, {}, true)};
    draw(site, true);
    EXPECT_NE(named(u"siteapi.writes.place"_s), nullptr);
    EXPECT_EQ(named(u"siteapi.run.shop.v2.place"_s), nullptr);
    EXPECT_NE(named(u"siteapi.run.shop.v2.verify"_s), nullptr);
    EXPECT_EQ(named(u"siteapi.lines.shop.v2.place"_s), nullptr) << "a write never shows its lines";
    // The name must match exactly, so the pills, named "siteapi.writes." plus the action, are not
    // counted. Two write actions still share a single hint.
    EXPECT_EQ(card->findChildren<ClampedText *>(u"siteapi.writes"_s).size(), 1) << "one hint per card";
    auto *command = named<ClampedText>(u"siteapi.command"_s);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), u"site_api.py call shop.v2 <action> key=value"_s);
    EXPECT_EQ(command->layoutDirection(), Qt::LeftToRight);

    // The same site drawn for someone else: the hint stays and the command line goes, so the two
    // depend on different conditions.
    draw(site, false);
    EXPECT_NE(named(u"siteapi.writes"_s), nullptr);
    EXPECT_EQ(named(u"siteapi.command"_s), nullptr) << "only the owner sees the command line";
}

// The running flag belongs to the site, so it blocks every Run button on the card, not just that
// of the action under way. Connect stays usable, since entering a sign-in does not start a run
// from the card.
TEST_F(SiteCardTest, RunningTurnsOffRunAndCheckButNotConnect)
{
    Site site;
    site.id = u"shop"_s;
    site.auth = {u"password"_s};
    site.running = true;
    site.actions = {actionNamed(u"verify"_s), actionNamed(u"orders"_s)};
    draw(site);
    auto *check = named<QAbstractButton>(u"siteapi.check.shop"_s);
    EXPECT_FALSE(check->isEnabled());
    EXPECT_EQ(check->text(), u"Checking…"_s);
    EXPECT_FALSE(named(u"siteapi.run.shop.orders"_s)->isEnabled());
    EXPECT_FALSE(named(u"siteapi.run.shop.verify"_s)->isEnabled());
    EXPECT_TRUE(named(u"siteapi.connect.shop"_s)->isEnabled());

    site.running = false;
    draw(site);
    // The second draw destroyed the first card along with its button, so the old pointer must not
    // be used again.
    check = named<QAbstractButton>(u"siteapi.check.shop"_s);
    EXPECT_TRUE(check->isEnabled());
    EXPECT_EQ(check->text(), u"Check connection"_s);
}

// Whether Connect appears depends on the offered modes and on who is looking: "token" alone gives
// a button to others but none to the owner. The words are compared exactly, so "Password" with a
// capital and the unknown "agent" offer nothing.
TEST_F(SiteCardTest, ConnectOnlyWhenAModeIsOffered)
{
    Site site;
    site.id = u"ledger"_s;
    site.auth = {u"token"_s};
    draw(site, true);
    EXPECT_EQ(named(u"siteapi.connect.ledger"_s), nullptr) << "the owner is never offered a token";
    draw(site, false);
    EXPECT_NE(named(u"siteapi.connect.ledger"_s), nullptr);
    site.auth = {u"Password"_s, u"agent"_s};
    draw(site, false);
    EXPECT_EQ(named(u"siteapi.connect.ledger"_s), nullptr);
}

// Covers the three ways an outcome can look: failed with a text, failed without one, and succeeded
// with a text left in the record. An error is drawn for the first alone.
TEST_F(SiteCardTest, LastErrorOnlyForAFailureThatSaysSomething)
{
    Site site;
    site.id = u"s"_s;
    Action failed = actionNamed(u"failed"_s);
    failed.last = SiteApis::Last {false, u"The token has **expired**."_s, 0, 0};
    Action quiet = actionNamed(u"quiet"_s);
    quiet.last = SiteApis::Last {false, QString(), 0, 0};
    Action fine = actionNamed(u"fine"_s);
    fine.last = SiteApis::Last {true, u"left over"_s, 0, 0};
    site.actions = {failed, quiet, fine};
    draw(site);
    // This search includes hidden widgets, so a count of 1 means that the other two actions have
    // no error widget at all, not just an invisible one.
    const QList<QWidget *> errors = card->findChildren<QWidget *>(u"siteapi.error"_s);
    ASSERT_EQ(errors.size(), 1);
    // The error sits directly in its action's row, so the parent's name tells which action it was
    // drawn for.
    EXPECT_EQ(errors.at(0)->parentWidget()->objectName(), u"siteapi.action.failed"_s);
}

// Each text has its own rule for a missing translation. A category needs a title in the current
// language, a translated note takes precedence over the plain one even when empty, and a workflow
// step without a usable text becomes an empty row.
TEST_F(SiteCardTest, TextsFollowTheLanguageWithoutFallingBackToRawWords)
{
    Site site;
    site.id = u"city"_s;
    site.category = u"government"_s;
    site.categoryTitle = SiteApis::ByLanguage {{u"he"_s, u"ממשל"_s}};
    site.note = u"Plain note"_s;
    site.notes = SiteApis::ByLanguage {{u"en"_s, QString()}, {u"he"_s, u"הערה"_s}};
    site.workflow = {SiteApis::ByLanguage {{u"ru"_s, u"Только по-русски"_s}},
        SiteApis::ByLanguage {{u"en"_s, u"Open"_s}, {u"he"_s, u"פותחים"_s}}};
    draw(site, true, {}, true);
    EXPECT_EQ(named(u"siteapi.category"_s), nullptr) << "no English title: no category, not the raw word";
    EXPECT_EQ(named(u"siteapi.note"_s), nullptr) << "an empty English note hides the plain one";
    QStringList steps;
    for (ClampedText *step : card->findChildren<ClampedText *>(u"portal.step"_s))
        steps.append(step->text());
    // The first step exists in Russian alone. It keeps its place as an empty row instead of being
    // dropped, so the label still counts 2 steps and the second step does not move up.
    EXPECT_EQ(steps, (QStringList {QString(), u"Open"_s}));
    EXPECT_EQ(named<QLabel>(u"portal.workflow.label"_s)->text(), u"Full workflow · 2 steps"_s);

    L::setCurrent(L::Language::He);
    draw(site, true, {}, true);
    EXPECT_EQ(named<ClampedText>(u"siteapi.category"_s)->text(), u"ממשל"_s);
    EXPECT_NE(named(u"siteapi.note"_s), nullptr);
    steps.clear();
    for (ClampedText *step : card->findChildren<ClampedText *>(u"portal.step"_s))
        steps.append(step->text());
    EXPECT_EQ(steps, (QStringList {QString(), u"פותחים"_s})) << "a step without Hebrew or English is empty";
}

// setLook() reports whether anything changed. An equal look returns false and leaves the widgets
// alone, which matters on a page that polls; a change in one field of the site, here its state,
// returns true.
TEST_F(SiteCardTest, TheSameLookIsNotRebuilt)
{
    Site site;
    site.id = u"s"_s;
    site.actions = {actionNamed(u"a"_s)};
    draw(site);
    SiteCard::Look look = card->look();
    EXPECT_FALSE(card->setLook(look));
    look.site.state = u"ready"_s;
    EXPECT_TRUE(card->setLook(look));
}

// Lines of 100 KB, 200 actions: drawn without a hitch and cut in the middle.
TEST_F(SiteCardTest, HugeRepliesStayDrawable)
{
    Site site;
    site.id = u"big"_s;
    for (int i = 0; i < 200; ++i) {
        Action action = actionNamed(u"a"_s + QString::number(i));
        // Each line has 100,003 characters, and 200 actions make about 20 million in total. The
        // END mark is there to show later which part of the line survived the cut.
        action.resultLines = {QString(100'000, u'x') + u"END"_s};
        site.actions.append(action);
    }
    site.auth = {u"bogus"_s, u"words"_s};
    const ThreadClock timer; // this thread's own time: a crowded machine adds nothing to it
    draw(site, true, {u"big.a0"_s});
    // Grabbing the card forces layout and painting, so the time limit below covers drawing and not
    // just building the widgets.
    card->grab();
    EXPECT_LT(timer.elapsed(), 5000);
    const QStringList shown = shownLines(u"big.a0"_s);
    ASSERT_EQ(shown.size(), 1);
    // The text read here is the tool tip, so this shows that the tool tip is shortened as well,
    // from 100,003 characters to under 1000.
    EXPECT_LT(shown.at(0).size(), 1000);
    EXPECT_TRUE(shown.at(0).endsWith(u"END"_s)) << "the end of a cut line stays";
    EXPECT_EQ(named(u"siteapi.connect.big"_s), nullptr) << "unknown auth words offer nothing";
}

// ---- the page against the stand-in

class PortalPage : public SignedInTest
{
protected:
    // The base fixture has to come first, as the routes are installed on its service. With a run
    // time of 0 a run is over at once; a test that wants to see the running state sets a longer
    // time itself.
    void SetUp() override
    {
        SignedInTest::SetUp();
        standin::portalRoutes(standin(), Standin::Demo());
        standin::setPortalRunMs(standin(), 0);
    }
    // Order matters: the window takes the page down with it, then objects waiting for
    // deleteLater() are destroyed, and the base fixture is taken down last. Without the explicit
    // flush they could outlive the test, since no event loop is left running to delete them.
    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SignedInTest::TearDown();
    }

    // Builds a new page in a new window each time, so calling it again gives a page with no state
    // from the previous one. The first load is still under way on return; call settle() before
    // looking at cards.
    APIPortalView &show()
    {
        window = std::make_unique<QWidget>();
        page = new APIPortalView(window.get());
        window->resize(520, 2600);
        page->resize(520, 2600);
        window->show();
        return *page;
    }
    // Waits for a payload to be there and for no load to be running. Either condition alone is not
    // enough: an old value stays during a reload, and an idle feed may not have loaded yet.
    bool settle()
    {
        return waitUntil([this] { return page->feed().value() && !page->feed().loading(); });
    }
    // Lists the cards of the chosen rail in the page's order, so comparing with it checks the
    // sorting into rails and the sequence together.
    QStringList cardNames() const
    {
        QStringList out;
        for (const SiteCard *card : page->cards())
            out.append(card->objectName());
        return out;
    }
    QString segment(const QString &rail) const
    {
        auto *button = page->findChild<QAbstractButton *>(u"portal.rail."_s + rail);
        return button ? button->text() : QString();
    }
    // Works like the card fixture's lookup but over the whole page, and looks for buttons unless
    // told otherwise. Cards can be rebuilt by a reload, so look a widget up again after waiting.
    template <typename T = QAbstractButton> T *named(const QString &name) const
    {
        for (T *widget : page->findChildren<T *>(name))
            if (widget->isVisibleTo(page))
                return widget;
        return nullptr;
    }
    QList<QJsonObject> posted() const { return postedBodies(standin(), portalPath); }
    // Commands are posted to the same path, so the method has to be checked: only GET requests
    // count as loads.
    int loads() const
    {
        int n = 0;
        for (const Standin::Seen &seen : standin().seen(portalPath))
            n += seen.method == "GET";
        return n;
    }
    // Lets the const helpers reach the base fixture's accessor, which is not const.
    Standin &standin() const { return const_cast<PortalPage *>(this)->SignedInTest::standin(); }

    std::unique_ptr<QWidget> window;
    // The window owns the page as its child. This pointer turns null by itself when the window is
    // destroyed, so it never dangles between two calls of show().
    QPointer<APIPortalView> page;
};

TEST_F(PortalPage, SplitsTheSitesIntoRailsWithCounts)
{
    show();
    // Nothing has waited for the network yet, so this sees the page exactly as it is before its
    // first reply.
    EXPECT_EQ(segment(u"browser"_s), u"Browser APIs (0)"_s) << "no payload yet: both counts are 0";
    EXPECT_FALSE(page->findChild<Placeholder *>(u"portal.empty"_s)->isVisibleTo(page))
        << "no placeholder before the first payload";
    ASSERT_TRUE(settle());
    EXPECT_EQ(segment(u"browser"_s), u"Browser APIs (2)"_s);
    EXPECT_EQ(segment(u"direct"_s), u"Direct APIs (2)"_s);
    EXPECT_EQ(cardNames(), (QStringList {u"site.shopright"_s, u"site.cityhall"_s}));
    EXPECT_EQ(
        page->findChild<QLabel *>(u"portal.explainer"_s)->text(), APIPortalView::railExplainer(u"browser"_s));

    // Switching rails works from the payload already loaded: the new cards are expected right
    // after the click, without waiting.
    page->findChild<QAbstractButton *>(u"portal.rail.direct"_s)->click();
    EXPECT_EQ(page->rail(), u"direct"_s);
    EXPECT_EQ(cardNames(), (QStringList {u"site.ledgerly"_s, u"site.weatherline"_s}));
    EXPECT_EQ(page->findChild<SymbolView *>(u"portal.explainer.icon"_s)->name(), u"bolt.horizontal.fill"_s);
}

TEST_F(PortalPage, AnEmptyRailShowsItsPlaceholder)
{
    // One site says "Browser" with a capital and the other names no rail at all. Both land under
    // Direct, so only the exact word "browser" puts a site on the browser rail. The counts 0 and 2
    // below confirm it.
    const QJsonObject direct {{u"id"_s, u"d1"_s}, {u"name"_s, u"D1"_s}, {u"rail"_s, u"Browser"_s}};
    const QJsonObject token {{u"id"_s, u"d2"_s}, {u"name"_s, u"D2"_s}, {u"auth"_s, QJsonArray {u"token"_s}}};
    standin().answer(portalPath, 200,
        QJsonDocument(QJsonObject {{u"sites"_s, QJsonArray {direct, token}}}).toJson(QJsonDocument::Compact));
    show();
    ASSERT_TRUE(settle());
    EXPECT_EQ(segment(u"browser"_s), u"Browser APIs (0)"_s);
    EXPECT_EQ(segment(u"direct"_s), u"Direct APIs (2)"_s);
    auto *empty = page->findChild<Placeholder *>(u"portal.empty"_s);
    EXPECT_TRUE(empty->isVisibleTo(page));
    EXPECT_EQ(empty->titleLabel()->text(), u"No APIs here yet"_s);
    EXPECT_TRUE(page->cards().isEmpty());
    EXPECT_NE(page->findChild<QWidget *>(u"portal.header"_s), nullptr);
}

// Polls every 8 s (80 ms on the test clock) while shown; leaving and coming back runs one loop.
TEST_F(PortalPage, PollsWhileShownAndOnlyThen)
{
    show();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(waitUntil([&] { return page->feed().watching(); }));
    const int start = loads();
    // Two more loads without any action by the test can only come from the polling itself.
    ASSERT_TRUE(waitUntil([&] { return loads() >= start + 2; }));

    page->hide();
    EXPECT_FALSE(page->feed().watching());
    const int away = loads();
    // A wait of an interval, begun after any poll's own, ends after it; a reload begun then
    // reaches the service after such a poll would have.
    run(Clock::shared().sleep(APIPortalView::pollEvery));
    run(page->reload());
    // The 2 allows for one poll sent before the page was hidden plus the reload made just above. A
    // loop still running while hidden would add more.
    EXPECT_LE(loads(), away + 2) << "a poll already under way may land, and the reload, no more";

    // Created before the page comes back, so the load made on return is the first of the polls it
    // counts. Waiting for four therefore means that load and three more.
    const PollTurns turns(standin(), portalPath, APIPortalView::pollEvery);
    const int before = loads();
    page->show();
    ASSERT_TRUE(waitUntil([&] { return page->feed().watching(); }));
    const int back = loads();
    EXPECT_EQ(back, before + 1) << "coming back loads once at once";
    // Three polls from here: a second loop would put two waits or two polls side by side.
    ASSERT_TRUE(waitUntil([&] { return turns.polls() >= 4; }));
    EXPECT_TRUE(turns.oneLoop()) << turns.text();
}

TEST_F(PortalPage, ARunPostsReloadsAndShowsItsFailureAsTheNote)
{
    show();
    ASSERT_TRUE(settle());
    // A copy, because the run reloads the page and may replace the cards this record was read
    // from.
    const Site shop = page->cards().at(0)->look().site;
    // The stand-in refuses to run a write action, with its reason.
    const int before = loads();
    run(page->run(shop, shop.actions.at(3), {u"kettle"_s, u"1"_s}));
    EXPECT_EQ(page->note(), u"This action changes the site: only the agents run it, on request."_s);
    EXPECT_EQ(page->screen()->note(), page->note());
    EXPECT_GT(loads(), before) << "reloaded after a failure too";

    page->findChild<QAbstractButton *>(u"portal.rail.direct"_s)->click();
    const Site ledger = page->cards().at(0)->look().site;
    // Arguments are given by position and sent by name: the single value "2026-11" arrives as
    // month in the args object checked below.
    run(page->run(ledger, ledger.actions.at(1), {u"2026-11"_s}));
    EXPECT_EQ(page->note(), QString()) << "a success clears the note";
    const QJsonObject last = posted().last();
    EXPECT_EQ(last.value(u"op"_s).toString(), u"run"_s);
    EXPECT_EQ(last.value(u"site"_s).toString(), u"ledgerly"_s);
    EXPECT_EQ(last.value(u"action"_s).toString(), u"list_invoices"_s);
    EXPECT_EQ(last.value(u"args"_s).toObject().value(u"month"_s).toString(), u"2026-11"_s);

    // This value makes the service answer 500 without a body. With no reason to quote, the note
    // falls back to the status.
    run(page->run(ledger, ledger.actions.at(1), {u"server error"_s}));
    EXPECT_EQ(page->note(), u"HTTP 500"_s) << "no body: the status";
}

TEST_F(PortalPage, RunningDisablesTheSiteUntilItEnds)
{
    // Long enough for a poll to catch the site while it is running; with the fixture's 0 ms the
    // disabled state could be over before it was seen.
    standin::setPortalRunMs(standin(), 400);
    show();
    ASSERT_TRUE(settle());
    auto *verify = named(u"siteapi.run.shopright.verify"_s);
    ASSERT_NE(verify, nullptr);
    verify->click();
    ASSERT_TRUE(waitUntil([&] {
        // Looked up on every try, because each reload may rebuild the card and leave an earlier
        // pointer invalid.
        auto *check = named(u"siteapi.check.shopright"_s);
        return check && !check->isEnabled();
    }));
    EXPECT_EQ(named(u"siteapi.check.shopright"_s)->text(), u"Checking…"_s);
    EXPECT_FALSE(named(u"siteapi.run.shopright.order_history"_s)->isEnabled());
    EXPECT_TRUE(named(u"siteapi.connect.shopright"_s)->isEnabled());
    ASSERT_TRUE(waitUntil(
        [&] {
            auto *check = named(u"siteapi.check.shopright"_s);
            return check && check->isEnabled();
        },
        5000))
        << "the polls bring the end of the run";
}

TEST_F(PortalPage, TheParameterDialogRunsOrCancels)
{
    show();
    ASSERT_TRUE(settle());
    named(u"siteapi.run.shopright.track_parcel"_s)->click();
    ParameterDialog *dialog = page->asking();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->windowTitle(), u"Track a parcel"_s);
    ASSERT_EQ(dialog->fields().size(), 2);
    EXPECT_EQ(dialog->fields().at(0)->placeholderText(), u"order_id"_s);
    EXPECT_EQ(dialog->fields().at(1)->placeholderText(), u"carrier"_s);
    dialog->fields().at(0)->setText(u"1044"_s);
    dialog->findChild<QAbstractButton *>(u"portal.ask.cancel"_s)->click();
    // The closed dialog is only scheduled for deletion. Flushing that makes asking() null here and
    // keeps the old dialog from being mistaken for the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page->asking(), nullptr);

    named(u"siteapi.run.shopright.track_parcel"_s)->click();
    dialog = page->asking();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fields().at(0)->text(), QString()) << "a new opening starts empty";
    // The two fields test what counts as filled in. " 1044 " is sent with its spaces, while a
    // field holding just a space and a tab is left out, so args has order_id and no carrier.
    dialog->fields().at(0)->setText(u" 1044 "_s);
    dialog->fields().at(1)->setText(u" \t"_s);
    dialog->findChild<QAbstractButton *>(u"portal.ask.run"_s)->click();
    // The run's post, sent after the cancel, reaches the service after anything the cancel sent.
    ASSERT_TRUE(waitUntil([&] { return !posted().isEmpty(); }));
    EXPECT_EQ(posted().size(), 1) << "Cancel posts nothing";
    const QJsonObject body = posted().at(0);
    EXPECT_EQ(body.value(u"args"_s).toObject(), (QJsonObject {{u"order_id"_s, u" 1044 "_s}}));
}

TEST_F(PortalPage, CheckRunsVerifyOrNothing)
{
    show();
    ASSERT_TRUE(settle());
    const int beforeCheck = loads();
    named(u"siteapi.check.cityhall"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return posted().size() == 1; }));
    EXPECT_EQ(posted().at(0).value(u"action"_s).toString(), u"verify"_s);
    // An action without parameters is posted without the args key, not with an empty object.
    EXPECT_FALSE(posted().at(0).contains(u"args"_s));
    // The run reloads the page once its reply is in; that reload is not the second check's.
    ASSERT_TRUE(waitUntil([&] { return loads() > beforeCheck && !page->feed().loading(); }));

    // The second site has no verify action, so its Check button has nothing to run. The test
    // compares counts from here on, as a click that does nothing gives no event to wait for.
    page->findChild<QAbstractButton *>(u"portal.rail.direct"_s)->click();
    const int before = loads();
    named(u"siteapi.check.weatherline"_s)->click();
    // A reload begun after the click reaches the service after anything the click sent.
    run(page->reload());
    EXPECT_EQ(posted().size(), 1) << "no verify action: nothing is sent";
    EXPECT_LE(loads(), before + 2) << "nor reloaded, beyond a poll and the test's own reload";
}

TEST_F(PortalPage, UnfoldedPartsSurviveReloadsButNotANewPage)
{
    show();
    ASSERT_TRUE(settle());
    named(u"portal.workflow.shopright"_s)->click();
    named(u"siteapi.more.shopright.order_history"_s)->click();
    // The two sets use different keys: an opened workflow is stored under the site id alone,
    // unfolded lines under site id and action name.
    EXPECT_TRUE(page->opened().contains(u"shopright"_s));
    EXPECT_TRUE(page->unfolded().contains(u"shopright.order_history"_s));
    EXPECT_EQ(named(u"siteapi.more.shopright.order_history"_s)->text(), u"Less"_s);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the folded card's parts
    EXPECT_EQ(page->findChildren<ClampedText *>(u"portal.step"_s).size(), 3);
    run(page->reload());
    EXPECT_EQ(named(u"siteapi.more.shopright.order_history"_s)->text(), u"Less"_s);

    page->findChild<QAbstractButton *>(u"portal.rail.direct"_s)->click();
    // Both sets and the chosen rail live in the page object. Destroying it and building another
    // brings back the browser rail and the folded state, with "All (6)" on the toggle.
    window.reset();
    show();
    ASSERT_TRUE(settle());
    EXPECT_EQ(page->rail(), u"browser"_s);
    EXPECT_TRUE(page->opened().isEmpty());
    EXPECT_EQ(named(u"siteapi.more.shopright.order_history"_s)->text(), u"All (6)"_s);
}

TEST_F(PortalPage, TheOwnerSeesTheCommandLineAndNoTokenConnect)
{
    // Signing in comes before show(), so the page is an owner's page from its first load.
    signInOwner();
    show();
    ASSERT_TRUE(settle());
    EXPECT_NE(named<ClampedText>(u"siteapi.command"_s), nullptr);
    page->findChild<QAbstractButton *>(u"portal.rail.direct"_s)->click();
    EXPECT_EQ(named(u"siteapi.connect.ledgerly"_s), nullptr);
}

// Follows one sign-in from the Connect button to the note: the sheet posts the connect command,
// closes, and the page then runs verify to check what was saved.
TEST_F(PortalPage, TheSheetSavesChecksAndLeavesItsNote)
{
    show();
    ASSERT_TRUE(settle());
    named(u"siteapi.connect.shopright"_s)->click();
    // A guarded pointer, because the sheet is deleted after a successful save. The wait further
    // down watches it turn null, which a plain pointer could not show.
    QPointer<SiteConnectSheet> sheet = page->connecting();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    auto *save = sheet->findChild<QAbstractButton *>(u"siteapi.save"_s);
    EXPECT_FALSE(save->isEnabled());
    // Password first, then cookies, as the fixed order has it.
    EXPECT_NE(sheet->findChild<QAbstractButton *>(u"siteapi.mode.password"_s), nullptr);
    sheet->findChild<QAbstractButton *>(u"siteapi.mode.cookies"_s)->click();
    auto *cookies = sheet->findChild<QPlainTextEdit *>(u"siteapi.cookies"_s);
    EXPECT_TRUE(cookies->isVisible());
    QTest::keyClicks(cookies, u"[{\"name\":\"sid\"}]"_s);
    sheet->findChild<QAbstractButton *>(u"siteapi.mode.password"_s)->click();
    auto *user = sheet->findChild<QLineEdit *>(u"siteapi.user"_s);
    auto *password = sheet->findChild<QLineEdit *>(u"siteapi.password"_s);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    QTest::keyClicks(user, u"dana"_s);
    // The password mode needs both fields. Cookies typed in the other mode do not help, as Save
    // looks at the chosen mode.
    EXPECT_FALSE(save->isEnabled());
    QTest::keyClicks(password, u"s3cret"_s);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(sheet->model().cookies(), u"[{\"name\":\"sid\"}]"_s) << "the other mode keeps its text";

    const int before = loads();
    save->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet; }));
    EXPECT_EQ(page->note(), u"Saved. The connection check is running."_s);
    const QList<QJsonObject> sent = posted();
    // The order of the two posts matters: verify can test the new sign-in only once connect has
    // stored it.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).value(u"op"_s).toString(), u"connect"_s);
    EXPECT_FALSE(sent.at(0).contains(u"cookies"_s)) << "only the chosen mode is sent";
    EXPECT_EQ(sent.at(1).value(u"action"_s).toString(), u"verify"_s);
    EXPECT_TRUE(waitUntil([&] { return loads() > before; }));
}

TEST_F(PortalPage, AFailedSaveKeepsEverythingTyped)
{
    show();
    ASSERT_TRUE(settle());
    named(u"siteapi.connect.shopright"_s)->click();
    SiteConnectSheet *sheet = page->connecting();
    ASSERT_NE(sheet, nullptr);
    // The stand-in answers this password with a 500 and no body.
    QTest::keyClicks(sheet->findChild<QLineEdit *>(u"siteapi.user"_s), u"dana"_s);
    QTest::keyClicks(sheet->findChild<QLineEdit *>(u"siteapi.password"_s), u"server error"_s);
    sheet->findChild<QAbstractButton *>(u"siteapi.save"_s)->click();
    auto *failure = sheet->findChild<QLabel *>(u"siteapi.failure"_s);
    // The label exists from the start and is merely hidden, so the wait is for it to become
    // visible. The sheet stays open, so its pointers remain valid.
    ASSERT_TRUE(waitUntil([&] { return failure->isVisible(); }));
    EXPECT_EQ(failure->text(), u"HTTP 500"_s);
    EXPECT_EQ(sheet->findChild<QLineEdit *>(u"siteapi.password"_s)->text(), u"server error"_s);
    EXPECT_TRUE(sheet->findChild<QAbstractButton *>(u"siteapi.save"_s)->isEnabled());
    EXPECT_EQ(posted().size(), 1) << "no verify after a failed connect";
    EXPECT_EQ(page->note(), QString());
    // Nothing was saved, so the sheet is closed by hand. It is deleted later, and the flush that
    // follows is needed before connecting() can be null.
    sheet->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page->connecting(), nullptr);
}

// ---- screenshots

class PortalShots : public PortalPage, public testing::WithParamInterface<ShotCase>
{
};

// Saves four pictures for each look: the browser rail, the same rail unfolded, the direct rail and
// the connect sheet. Apart from the null check on the sheet and the wait for the first load, it
// compares nothing.
TEST_P(PortalShots, BothRailsACardUnfoldedAndTheSheet)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    signInOwner(); // signing in takes the account's language: first, so the look's language holds
    const Shots shots(GetParam(), u"portal"_s);
    show();
    window->resize(560, 1500);
    page->resize(560, 1500);
    ASSERT_TRUE(settle());
    shots.save(*page, u"browser"_s);
    named(u"portal.workflow.shopright"_s)->click();
    named(u"siteapi.more.shopright.order_history"_s)->click();
    shots.save(*page, u"unfolded"_s);
    page->findChild<QAbstractButton *>(u"portal.rail.direct"_s)->click();
    shots.save(*page, u"direct"_s);
    // The site to connect is on the browser rail, and cards of the other rail are not on the page,
    // so the rail has to be switched back first.
    page->findChild<QAbstractButton *>(u"portal.rail.browser"_s)->click();
    named(u"siteapi.connect.shopright"_s)->click();
    SiteConnectSheet *sheet = page->connecting();
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(sheet->findChild<QLineEdit *>(u"siteapi.user"_s), u"dana@example.com"_s);
    QTest::keyClicks(sheet->findChild<QLineEdit *>(u"siteapi.password"_s), u"secret"_s);
    shots.save(*sheet, u"sheet"_s);
}

// Each look becomes a test of its own, so one look can be run or skipped without the others.
INSTANTIATE_TEST_SUITE_P(Looks, PortalShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace api_portal_test
