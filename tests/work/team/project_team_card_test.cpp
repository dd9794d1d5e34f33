#include <QAbstractButton>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoroSignal>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/motion.h"
#include "net/act.h"
#include "net/api.h"
#include "app/session.h"
#include "standin/work/work_project_team.h"
#include "standin/work/work_projects.h"
#include "work/team/project_team_card.h"
#include "work/team/team_picker.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shell_styled.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace project_team_card_test_file {

namespace {

constexpr qint64 shared = 12; // the demo's project that "demo" owns and shares with "member"

// Runs with the interface in `language`, and back in English afterwards.
struct Speaking
{
    explicit Speaking(L::Language language) { L::setCurrent(language); }
    // Runs on an early return as well, so a failed ASSERT does not leave Hebrew or Russian set for
    // the next test.
    ~Speaking() { L::setCurrent(L::Language::En); }
};

// Used both to script replies and to look up requests, so the two cannot drift apart.
QString teamPath(qint64 id)
{
    return u"webapi/projects/"_s + QString::number(id) + u"/team"_s;
}

// Malformed JSON is not reported: it parses to an empty object and decodes as a project without a
// team. If a row's card is unexpectedly hidden, check the spelling of its JSON first.
ProjectRow projectOf(const QByteArray &json)
{
    return ProjectRow::decode(Json(QJsonDocument::fromJson(json).object()));
}

// A project of id 42 with this team (a JSON object).
ProjectRow withTeam(const QByteArray &team)
{
    // The bytes are spliced in as they are, so `team` must be a complete JSON value of its own.
    return projectOf(R"({"id":42,"title":"Roof","team":)" + team + "}");
}

// Several tests lean on these details: Dana is the user, Ilya has no user name, invitation 7 has
// an empty name, and Lea is in the roster but not a member. One test also replaces the text
// "needs_username":false literally, so its spelling and spacing matter.
const QByteArray ownerTeam = R"({"role":"owner","can_invite":true,
  "members":[{"id":"u-dana","name":"Dana","username":"dana","role":"owner","you":true},
             {"id":"u-ilya","name":"Ilya","username":"","role":"member"}],
  "invites":[{"id":7,"name":"","username":"rina"}],
  "roster":[{"id":"u-lea","name":"lea","workspace_name":"Corvane AI Design Workspace"}],
  "me":{"username":"dana","needs_username":false}})";

// What the page gives the card: a reload that reads the project again and hands the card the
// new record (held back while `gate` is set, until it fires), a finish that counts.
struct TeamPage
{
    // Owns the card as a child widget. It is the first member and so the last destroyed, which
    // means that the counters and the gate pointer are released before the card itself goes.
    QWidget window;
    qint64 id = shared;
    // Counts reloads that have started, while `reloaded` counts those that have ended. Waiting for
    // the first to reach 1 catches the card in the middle of a reload.
    std::shared_ptr<int> reloads = std::make_shared<int>(0);
    std::shared_ptr<int> reloaded = std::make_shared<int>(0);
    std::shared_ptr<int> finishes = std::make_shared<int>(0);
    // A shared cell holding a guarded pointer: a test can put a timer in after the card is made,
    // and the pointer turns null by itself when that timer is destroyed.
    std::shared_ptr<QPointer<QTimer>> gate = std::make_shared<QPointer<QTimer>>();
    QPointer<ProjectTeamCard> card;

    // Static, with its arguments by value, because it is suspended twice on the way: after a
    // suspension it touches only its own copies, not the TeamPage.
    static QCoro::Task<> refetch(qint64 id, QPointer<ProjectTeamCard> card, std::shared_ptr<int> started,
        std::shared_ptr<int> ended, std::shared_ptr<QPointer<QTimer>> gate)
    {
        ++*started;
        // The gate is read once, as the reload starts, so setting it later does not hold a reload
        // that is already past this point. With a timer in place the reload stays here until that
        // timer fires.
        if (QPointer<QTimer> hold = *gate)
            co_await qCoro(hold.data(), &QTimer::timeout);
        const QByteArray bytes = co_await API::fetch(u"webapi/projects/"_s + QString::number(id));
        const QJsonObject project = QJsonDocument::fromJson(bytes).object().value(u"project"_s).toObject();
        // The card may have been destroyed during the waits above. The guarded pointer is then
        // null and the record is dropped, but the reload still counts as ended.
        if (card)
            card->setProject(ProjectRow::decode(Json(project)));
        // Comes after setProject(), so a test that sees the count go up finds the new record
        // already in the card.
        ++*ended;
    }
    static QCoro::Task<> count(std::shared_ptr<int> finishes)
    {
        ++*finishes;
        co_return;
    }

    // Copies `id` into the context, so a test that wants another project has to set page.id before
    // calling this.
    ProjectTeamCard *make()
    {
        ProjectPageContext context;
        context.id = id;
        // The card does not exist yet at this line. The lambda captures `this` and reads `card`
        // when it is called, by which time it is set; a captured copy would stay null. It also
        // means that the TeamPage must outlive any call to it.
        context.reload = [this] { return refetch(id, card, reloads, reloaded, gate); };
        context.finish = [counter = finishes] { return count(counter); };
        context.page = &window;
        card = new ProjectTeamCard(context, &window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(card);
        layout->addStretch(1);
        window.resize(440, 760);
        return card;
    }

    // The card filled from the stand-in's project as the signed-in account sees it.
    ProjectTeamCard *load()
    {
        make();
        // Throwaway counters keep this first fill out of `reloads` and `reloaded`, so both are
        // still 0 when a test begins to press buttons. A gate set before load() would hold this
        // fill as well.
        run(refetch(id, card, std::make_shared<int>(0), std::make_shared<int>(0), gate));
        window.show();
        return card;
    }
};

// Searches the whole tree below `in` and gives null when no child has both the name and the type.
// Use it unchecked just where the part is known to exist.
template <typename T> T *part(QWidget &in, const QString &name)
{
    return in.findChild<T *>(name);
}

// Asks whether the widget would show if the card did, so it also works before the window is shown
// and says nothing about the card's own visibility. A missing part counts as not shown.
bool shows(QWidget &card, const QString &name)
{
    auto *widget = part<QWidget>(card, name);
    return widget && widget->isVisibleTo(&card);
}

// A missing label, a hidden one and a blank one all read as empty. A part that is not a QLabel
// does too.
QString textOf(QWidget &card, const QString &name)
{
    auto *label = part<QLabel>(card, name);
    return label && label->isVisibleTo(&card) ? label->text() : QString();
}

// Returns what follows the prefix in the names of visible widgets. The dots must match in number:
// "project.team.remove." has three, and so has "project.team.remove.u-ilya", which yields
// "u-ilya". A name with a further dotted piece is left out, and so would be an id that contains a
// dot.
QStringList names(QWidget &card, const QString &prefix)
{
    QStringList shown;
    for (QWidget *row : card.findChildren<QWidget *>()) {
        if (row->objectName().startsWith(prefix) && row->isVisibleTo(&card)
            && row->objectName().count(u'.') == prefix.count(u'.'))
            shown.append(row->objectName().mid(prefix.size()));
    }
    return shown;
}

// Looks at the latest request to that path. A body that is not a JSON object reads as an empty
// object, which then fails the comparison with the expected one.
QJsonObject lastBody(Standin &standin, const QString &path)
{
    return QJsonDocument::fromJson(standin.last(path).body).object();
}

class TeamCardTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // The panel's unfolding is looked at in the screenshots; here it opens at once.
        Defaults::set(QString::fromLatin1(Motion::reduceKey), true);
    }
    void TearDown() override
    {
        // The defaults are the whole run's: leave the motion setting as other tests expect it.
        Defaults::set(QString::fromLatin1(Motion::reduceKey), false);
        SignedInTest::TearDown();
    }

    // Signs in through the fixture and then through the shared session. Call it before load(),
    // since the project is fetched as whoever is signed in at that moment.
    void signInAs(const QString &user)
    {
        signIn(user);
        run(Session::shared().signIn(user, user == u"member"_s ? u"member-pass"_s : u"demo-pass"_s));
    }
    // The plus is a toggle, so a press on an open panel would close it; hence the check first.
    void openPanel(ProjectTeamCard &card)
    {
        if (!card.inviting())
            part<QAbstractButton>(card, u"project.team.plus"_s)->click();
    }
    // Replaces the whole content. setText() emits textChanged but not textEdited, so a card that
    // listened for the latter alone would miss it.
    void type(ProjectTeamCard &card, const QString &field, const QString &text)
    {
        part<QLineEdit>(card, field)->setText(text);
    }
    // Returns at once when nothing is running, so call it after the press. When a press was
    // ignored it still succeeds, and the request count has to tell the difference.
    bool settle(ProjectTeamCard &card)
    {
        return waitUntil([&] { return card.act()->busy().isEmpty(); });
    }
};

// ---- what each side sees

struct PresenceCase
{
    const char *name;
    QByteArray team;
    // handleInCard means the user name field standing on the card itself, outside the panel; the
    // panel is closed throughout this test.
    bool picker, plus, leave, handleInCard;
    QStringList removable; // members with a remove button
    QString count;
};
class TeamPresence : public TeamCardTest, public testing::WithParamInterface<PresenceCase>
{
};

TEST_P(TeamPresence, ShowsTheControlsOfTheUsersStanding)
{
    const PresenceCase &row = GetParam();
    TeamPage page;
    ProjectTeamCard *card = page.make();
    card->setProject(withTeam(row.team));
    page.window.show();
    ASSERT_TRUE(card->isVisibleTo(&page.window));
    EXPECT_EQ(card->objectName(), u"team"_s);
    EXPECT_EQ(shows(*card, u"project.team.picker"_s), row.picker);
    EXPECT_EQ(shows(*card, u"project.team.plus"_s), row.plus);
    EXPECT_EQ(shows(*card, u"project.team.leave"_s), row.leave);
    EXPECT_EQ(shows(*card, u"project.team.handle"_s), row.handleInCard);
    EXPECT_EQ(names(*card, u"project.team.remove."_s), row.removable);
    EXPECT_EQ(textOf(*card, u"project.team.count"_s), row.count);
    // Every invitation offers "Cancel", whoever looks.
    EXPECT_TRUE(shows(*card, u"project.team.cancel.7"_s));
    EXPECT_EQ(part<QAbstractButton>(*card, u"project.team.cancel.7"_s)->text(), u"Cancel"_s);
    EXPECT_FALSE(shows(*card, u"project.team.panel"_s)); // closed until the plus opens it
}

// The rows separate rules that are easy to mix up. Leaving goes with can_invite being false, not
// with the role: "noMembers" has no role and still offers it, and "emptyRoster" has none either
// and does not. The member has Lea in the roster but no picker, as the picker needs can_invite
// too. In "roleSpelling" a user name is needed, yet the field is not on the card, because this
// user can invite and gets it inside the panel.
INSTANTIATE_TEST_SUITE_P(Rows, TeamPresence,
    testing::Values(PresenceCase {"owner", ownerTeam, true, true, false, false, {u"u-ilya"_s}, u"2"_s},
        PresenceCase {"member",
            R"({"role":"member","can_invite":false,"member_count":9,
                "members":[{"id":"u-dana","name":"Dana","role":"owner"},{"id":"u-ilya","name":"Ilya","role":"member","you":true}],
                "invites":[{"id":7,"username":"rina"}],"roster":[{"id":"u-lea","name":"lea"}],
                "me":{"username":"","needs_username":true}})",
            false, false, true, true, {}, u"2"_s},
        // An empty roster hides the picker, not the plus.
        PresenceCase {"emptyRoster",
            R"({"can_invite":true,"members":[{"id":"u-dana","name":"Dana","role":"owner"}],
                "invites":[{"id":7,"name":"Rina"}],"roster":[]})",
            false, true, false, false, {}, u"1"_s},
        // The owner row never has a remove button, and "Owner" is exact.
        PresenceCase {"roleSpelling",
            R"({"can_invite":true,"members":[{"id":"u-a","name":"A","role":"owner"},{"id":"u-b","name":"B","role":"Owner"},
                {"id":"u-c","name":"C","role":""}],"invites":[{"id":7}],"me":{"needs_username":true}})",
            false, true, false, false, {u"u-b"_s, u"u-c"_s}, u"3"_s},
        // The header counts the list, not member_count.
        PresenceCase {"noMembers",
            R"({"can_invite":false,"member_count":5,"members":null,"invites":[{"id":7}]})", false, false,
            true, false, {}, u"0"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(TeamCardTest, RowsSayWhoIsWhoAndTheCardHidesWithoutATeam)
{
    TeamPage page;
    ProjectTeamCard *card = page.make();
    card->setProject(withTeam(ownerTeam));
    page.window.show();
    // The search starts from the member's own row, because the rows share the label name
    // "project.team.person.name" and a search from the card would return just one of them.
    EXPECT_EQ(
        textOf(*card->findChild<QWidget *>(u"project.team.member.u-dana"_s), u"project.team.person.name"_s),
        u"Dana (you)"_s);
    QWidget *ilya = card->findChild<QWidget *>(u"project.team.member.u-ilya"_s);
    EXPECT_EQ(textOf(*ilya, u"project.team.person.name"_s), u"Ilya"_s);
    EXPECT_FALSE(shows(*ilya, u"project.team.person.username"_s)); // no "@" line without a user name
    EXPECT_EQ(textOf(*card->findChild<QWidget *>(u"project.team.member.u-dana"_s),
                  u"project.team.person.username"_s),
        u"@dana"_s);
    // An invitation without a name shows its user name.
    EXPECT_EQ(textOf(*card->findChild<QWidget *>(u"project.team.invited.7"_s), u"project.team.invitee"_s),
        u"rina"_s);

    // A null team hides a card that was showing one a moment ago, so the change has to be handled
    // on an update and not just on the first record.
    card->setProject(projectOf(R"({"id":42,"team":null})"));
    EXPECT_FALSE(card->isVisibleTo(&page.window));
}

TEST_F(TeamCardTest, AnInvitingUserPicksAUsernameInsideThePanelOnly)
{
    TeamPage page;
    ProjectTeamCard *card = page.make();
    QByteArray team = ownerTeam;
    // A plain text replacement on a copy. If ownerTeam were spelled differently, nothing would be
    // replaced and the field expected below would not appear.
    team.replace(R"("needs_username":false)", R"("needs_username":true)");
    card->setProject(withTeam(team));
    page.window.show();
    EXPECT_FALSE(shows(*card, u"project.team.handle"_s));
    openPanel(*card);
    EXPECT_TRUE(shows(*card, u"project.team.panel"_s));
    EXPECT_TRUE(shows(*card, u"project.team.handle"_s));
    auto *panel = part<QWidget>(*card, u"project.team.panel"_s);
    EXPECT_TRUE(panel->isAncestorOf(part<QWidget>(*card, u"project.team.handle"_s)));
    // The plus closes it again.
    part<QAbstractButton>(*card, u"project.team.plus"_s)->click();
    EXPECT_FALSE(shows(*card, u"project.team.panel"_s));
}

TEST_F(TeamCardTest, WithMotionThePanelUnfoldsAndFoldsAway)
{
    // Undoes what SetUp() did, and does so before the card is made, so that this card animates.
    Defaults::set(QString::fromLatin1(Motion::reduceKey), false);
    TeamPage page;
    ProjectTeamCard *card = page.make();
    card->setProject(withTeam(ownerTeam));
    page.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window));
    auto *panel = part<QWidget>(*card, u"project.team.panel"_s);
    auto *plus = part<QAbstractButton>(*card, u"project.team.plus"_s);
    plus->click();
    EXPECT_TRUE(panel->isVisibleTo(card)); // it comes at once and grows to its full height
    // The end of the unfolding is told by two signs together: the graphics effect is gone and the
    // panel has reached its natural height.
    ASSERT_TRUE(
        waitUntil([&] { return !panel->graphicsEffect() && panel->height() >= panel->sizeHint().height(); }));
    // A press halfway through turns it round; at the end it is gone and takes no room.
    plus->click();
    // The three presses run with no events between them, so the later two meet a fold that is
    // still under way. Starting from open they go to closed, open and closed again, which is why
    // inviting() is false at the end.
    plus->click();
    plus->click();
    EXPECT_FALSE(card->inviting());
    ASSERT_TRUE(waitUntil([&] { return !panel->isVisibleTo(card); }));
    // QWIDGETSIZE_MAX is Qt's value for no limit. A height cap left over from the folding would
    // squeeze the panel the next time it opens.
    EXPECT_EQ(panel->maximumHeight(), QWIDGETSIZE_MAX);
}

// ---- the joined note

struct JoinedCase
{
    const char *name;
    L::Language language;
    QString mateName;
    QString note;
};
class JoinedNote : public testing::TestWithParam<JoinedCase>
{
};

TEST_P(JoinedNote, CapitalisesOnlyTheFirstCharacter)
{
    const Speaking speaking(GetParam().language);
    EXPECT_EQ(ProjectTeamCard::joinedNote(GetParam().mateName), GetParam().note);
}

// "First character" has its corner cases here. The capital of "ß" is the two letters "SS", so
// "ßara" becomes "SSara". A combining accent stays attached to its capital. An emoji has no
// capital, and the rule does not move on to the next letter, so "🚀 sam" keeps its small s. Hebrew
// letters have no case, and an empty name leaves the sentence with its leading space.
INSTANTIATE_TEST_SUITE_P(Rows, JoinedNote,
    testing::Values(JoinedCase {"lea", L::Language::En, u"lea"_s, u"Lea joined the project."_s},
        JoinedCase {"restKept", L::Language::En, u"lea van DAM"_s, u"Lea van DAM joined the project."_s},
        JoinedCase {"empty", L::Language::En, QString(), u" joined the project."_s},
        JoinedCase {"sharpS", L::Language::En, u"ßara"_s, u"SSara joined the project."_s},
        JoinedCase {"combining", L::Language::En, u"e\u0301lan"_s, u"E\u0301lan joined the project."_s},
        JoinedCase {"emoji", L::Language::En, u"🚀 sam"_s, u"🚀 sam joined the project."_s},
        JoinedCase {"hebrew", L::Language::He, u"lea"_s, u"Lea הצטרף לפרויקט."_s},
        JoinedCase {"hebrewName", L::Language::He, u"יעל"_s, u"יעל הצטרף לפרויקט."_s},
        JoinedCase {"russian", L::Language::Ru, u"lea"_s, u"Lea в проекте."_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- trimming of the invitation

struct IdentifierCase
{
    const char *name;
    QString typed;
    std::optional<QString> sent; // none: the button stays disabled
};
class InviteIdentifier : public TeamCardTest, public testing::WithParamInterface<IdentifierCase>
{
};

TEST_P(InviteIdentifier, LosesOnlySpacesAndTabsAtItsEnds)
{
    const IdentifierCase &row = GetParam();
    standin().answer(teamPath(42), 200, R"({"ok":true})", "application/json", 1);
    TeamPage page;
    // Matches the id inside withTeam() and the scripted path, and has to be set before make(),
    // which copies it.
    page.id = 42;
    page.make();
    page.card->setProject(withTeam(ownerTeam));
    page.window.show();
    openPanel(*page.card);
    type(*page.card, u"project.team.invite"_s, row.typed);
    auto *send = part<QAbstractButton>(*page.card, u"project.team.inviteSend"_s);
    EXPECT_EQ(send->isEnabled(), row.sent.has_value());
    // Checks the static function beside the button: whatever trims to nothing must also keep the
    // button off, so both are held to the same rule.
    EXPECT_EQ(ProjectTeamCard::trimmed(row.typed), row.sent.value_or(QString()));
    // Return does not pass through the button, so for a blank field it has to be refused in its
    // own right. The zero count below covers both ways in.
    QTest::keyClick(part<QLineEdit>(*page.card, u"project.team.invite"_s), Qt::Key_Return);
    send->click();
    ASSERT_TRUE(settle(*page.card));
    if (!row.sent) {
        EXPECT_EQ(standin().count(teamPath(42)), 0);
        return;
    }
    // Return and the button are one action: the second press met a running write, or an
    // emptied field, and sent nothing.
    EXPECT_EQ(standin().count(teamPath(42)), 1);
    EXPECT_EQ(lastBody(standin(), teamPath(42)),
        (QJsonObject {{u"op"_s, u"invite"_s}, {u"identifier"_s, *row.sent}}));
}

// "\tnoa\t " loses the tab in front and the tab and space behind, giving "noa", while the space
// within " noa levi " stays. An identifier made of spaces or tabs alone trims to nothing and
// counts as empty.
INSTANTIATE_TEST_SUITE_P(Rows, InviteIdentifier,
    testing::Values(IdentifierCase {"plain", u"noa"_s, u"noa"_s},
        IdentifierCase {"spaces", u"  noa@example.com  "_s, u"noa@example.com"_s},
        IdentifierCase {"tabs", u"\tnoa\t "_s, u"noa"_s},
        IdentifierCase {"inside", u" noa levi "_s, u"noa levi"_s},
        IdentifierCase {"onlySpaces", u"   "_s, std::nullopt},
        IdentifierCase {"onlyTabs", u"\t\t"_s, std::nullopt},
        IdentifierCase {"empty", QString(), std::nullopt},
        // Only spaces and tabs go: a no-break space is kept.
        IdentifierCase {"noBreakSpace", u"noa\u00A0"_s, u"noa\u00A0"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// This is where the function differs from QString::trimmed(), which strips every kind of white
// space. " \ta\nb\t " gives "a\nb", but "\nnoa\r\n" comes back unchanged, since it begins and ends
// with line breaks and not with spaces or tabs.
TEST(TeamTrimming, KeepsLineBreaksAndOtherSpaces)
{
    EXPECT_EQ(ProjectTeamCard::trimmed(u" \ta\nb\t "_s), u"a\nb"_s);
    EXPECT_EQ(ProjectTeamCard::trimmed(u"\nnoa\r\n"_s), u"\nnoa\r\n"_s);
    EXPECT_EQ(ProjectTeamCard::trimmed(u"\u2003noa\u2003"_s), u"\u2003noa\u2003"_s);
}

// ---- the user name's three characters

struct HandleCase
{
    const char *name;
    QString typed;
    std::optional<QString> sent; // none: "Save" stays disabled
};
class HandleLength : public TeamCardTest, public testing::WithParamInterface<HandleCase>
{
};

TEST_P(HandleLength, CountsUserPerceivedCharactersAsTyped)
{
    const HandleCase &row = GetParam();
    // The scripted reply accepts whatever is sent, so the outcome depends on the card's own check
    // of the length and not on the service's rules for names.
    standin().answer(u"webapi/collab/username"_s, 200, R"({"ok":true})", "application/json", 1);
    signInAs(u"member"_s);
    TeamPage page;
    page.load();
    ASSERT_TRUE(shows(*page.card, u"project.team.handle"_s));
    type(*page.card, u"project.team.handle"_s, row.typed);
    auto *save = part<QAbstractButton>(*page.card, u"project.team.handleSave"_s);
    EXPECT_EQ(save->isEnabled(), row.sent.has_value());
    save->click();
    ASSERT_TRUE(settle(*page.card));
    // The click on a disabled button does nothing, so rows without a sent value expect no request
    // at all.
    EXPECT_EQ(standin().count(u"webapi/collab/username"_s), row.sent ? 1 : 0);
    if (!row.sent)
        return;
    EXPECT_EQ(lastBody(standin(), u"webapi/collab/username"_s), (QJsonObject {{u"username"_s, *row.sent}}));
    EXPECT_EQ(textOf(*page.card, u"project.team.note"_s), u"Username saved."_s);
    EXPECT_EQ(part<QLineEdit>(*page.card, u"project.team.handle"_s)->text(), row.typed); // kept after saving
    EXPECT_EQ(*page.reloaded, 1);
}

// The length is taken before trimming and the trimmed text is sent: " ab" counts three and goes
// out as "ab". An empty QString() is therefore a value that was sent, unlike nullopt. Characters
// are counted as a reader sees them: "🙂🙂" is four UTF-16 units but two characters, and the joined
// family emoji is one, so with "ab" it makes three.
INSTANTIATE_TEST_SUITE_P(Rows, HandleLength,
    testing::Values(HandleCase {"two", u"ab"_s, std::nullopt}, HandleCase {"three", u"abc"_s, u"abc"_s},
        // Three spaces count, and go out trimmed to nothing: the service judges the name.
        HandleCase {"threeSpaces", u"   "_s, QString()}, HandleCase {"leadingSpace", u" ab"_s, u"ab"_s},
        HandleCase {"accentedTwo", u"e\u0301b"_s, std::nullopt}, // three code units, two characters
        HandleCase {"emojiTwo", u"🙂🙂"_s, std::nullopt},
        HandleCase {"familyThree", u"👨‍👩‍👧ab"_s, u"👨‍👩‍👧ab"_s},
        HandleCase {"hebrew", u"נוע"_s, u"נוע"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- one write at a time

TEST_F(TeamCardTest, TheKeyIsHeldUntilTheReloadEndsAndASecondPressIsDropped)
{
    TeamPage page;
    page.load();
    // Put in place after load(), so the first fill is not held back. A single-shot timer that has
    // not been started keeps the reload waiting until gate.start() below.
    QTimer gate;
    gate.setSingleShot(true);
    *page.gate = &gate;
    auto *face = part<QAbstractButton>(*page.card, u"project.team.add.u-lea"_s);
    ASSERT_TRUE(face);
    face->click();
    // The key is taken during the click itself, before any reply, which leaves no gap for a second
    // press to slip through.
    EXPECT_TRUE(page.card->act()->isBusy(u"team"_s));
    ASSERT_TRUE(waitUntil([&] { return *page.reloads == 1; }));
    // The write is done and the reload runs: everything that writes stays off meanwhile.
    EXPECT_TRUE(page.card->act()->isBusy(u"team"_s));
    EXPECT_FALSE(part<QAbstractButton>(*page.card, u"project.team.remove.u-member"_s)->isEnabled());
    auto *other = part<QAbstractButton>(*page.card, u"project.team.add.u-omer"_s);
    EXPECT_FALSE(other->isEnabled());
    other->click();
    part<QAbstractButton>(*page.card, u"project.team.remove.u-member"_s)->click();
    // Opening the panel sends nothing, so the plus stays usable while a write runs.
    EXPECT_TRUE(part<QAbstractButton>(*page.card, u"project.team.plus"_s)->isEnabled());
    openPanel(*page.card);
    type(*page.card, u"project.team.invite"_s, u"guest@example.com"_s);
    // The field holds a usable address, so what keeps the button off is the running write and not
    // an empty field.
    EXPECT_FALSE(part<QAbstractButton>(*page.card, u"project.team.inviteSend"_s)->isEnabled());
    // Return goes round the disabled button, so the running key itself has to stop it.
    QTest::keyClick(part<QLineEdit>(*page.card, u"project.team.invite"_s), Qt::Key_Return);

    // With an interval of 0 the timer fires on the next turn of the event loop, which settle()
    // provides.
    gate.start(0);
    ASSERT_TRUE(settle(*page.card));
    EXPECT_EQ(*page.reloaded, 1);
    // One request, although another add, a remove and a Return were tried meanwhile. They were
    // dropped and not queued, as they would otherwise have gone out after the reload.
    EXPECT_EQ(standin().count(teamPath(shared)), 1);
    EXPECT_EQ(lastBody(standin(), teamPath(shared)),
        (QJsonObject {{u"op"_s, u"add"_s}, {u"member"_s, u"u-lea"_s}}));
    EXPECT_EQ(textOf(*page.card, u"project.team.note"_s), u"Lea joined the project."_s);
    // The next project page has her as a member and no longer offers her.
    EXPECT_TRUE(shows(*page.card, u"project.team.member.u-lea"_s));
    EXPECT_FALSE(part<QAbstractButton>(*page.card, u"project.team.add.u-lea"_s));
    // The address typed during the reload is still in the field, so the button comes on again as
    // soon as the key is free.
    EXPECT_TRUE(part<QAbstractButton>(*page.card, u"project.team.inviteSend"_s)->isEnabled());
}

// ---- every write against the stand-in, and what the next page shows

TEST_F(TeamCardTest, InviteCancelAndRemoveShowInTheNextPage)
{
    TeamPage page;
    page.load();
    openPanel(*page.card);
    type(*page.card, u"project.team.invite"_s, u" guest@example.com\t"_s);
    QTest::keyClick(part<QLineEdit>(*page.card, u"project.team.invite"_s), Qt::Key_Return);
    ASSERT_TRUE(settle(*page.card));
    EXPECT_EQ(textOf(*page.card, u"project.team.note"_s), u"Invitation sent."_s);
    EXPECT_TRUE(part<QLineEdit>(*page.card, u"project.team.invite"_s)->text().isEmpty());
    EXPECT_TRUE(shows(*page.card, u"project.team.panel"_s)); // stays open for the next one
    const QStringList invited = names(*page.card, u"project.team.invited."_s);
    ASSERT_EQ(invited.size(), 1);
    EXPECT_EQ(textOf(*page.card->findChild<QWidget *>(u"project.team.invited."_s + invited.first()),
                  u"project.team.invitee"_s),
        u"guest"_s);
    // The invitation waits on the invitee's own projects page.
    const auto &state = standin().state<standin::WorkProjects>();
    EXPECT_TRUE(std::any_of(
        state.invites.cbegin(), state.invites.cend(), [](const standin::WorkProjects::Invite &one) {
            return one.to == u"guest"_s && one.project == shared;
        }));

    part<QAbstractButton>(*page.card, u"project.team.cancel."_s + invited.first())->click();
    ASSERT_TRUE(settle(*page.card));
    EXPECT_EQ(lastBody(standin(), teamPath(shared)),
        (QJsonObject {{u"op"_s, u"cancel"_s}, {u"invite_id"_s, invited.first().toLongLong()}}));
    EXPECT_TRUE(lastBody(standin(), teamPath(shared)).value(u"invite_id"_s).isDouble()); // a number, not text
    EXPECT_TRUE(names(*page.card, u"project.team.invited."_s).isEmpty());
    EXPECT_TRUE(textOf(*page.card, u"project.team.note"_s).isEmpty()); // emptied by the press

    part<QAbstractButton>(*page.card, u"project.team.remove.u-member"_s)->click();
    ASSERT_TRUE(settle(*page.card));
    EXPECT_EQ(lastBody(standin(), teamPath(shared)),
        (QJsonObject {{u"op"_s, u"remove"_s}, {u"member"_s, u"u-member"_s}}));
    // Without members or invitations the project no longer has a team.
    EXPECT_FALSE(page.card->isVisibleTo(&page.window));
    // One reload for each of the three writes: invite, cancel and remove.
    EXPECT_EQ(*page.reloaded, 3);
}

TEST_F(TeamCardTest, LeavingAsksFirstThenAwaitsTheFinishWithoutAReload)
{
    signInAs(u"member"_s);
    TeamPage page;
    page.load();
    part<QAbstractButton>(*page.card, u"project.team.leave"_s)->click();
    // The click has already returned while the question is still open, so the test can go on to
    // read the box and press its buttons.
    QMessageBox *box = page.card->confirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->text(), u"Leave this project?"_s);
    EXPECT_EQ(box->informativeText(),
        u"Your private chat stays yours. Knowledge you shared stays with the project."_s);
    // Cancelling sends nothing.
    part<QPushButton>(*box, u"project.team.leave.cancel"_s)->click();
    // Accepts a box that is gone as well as one that is merely hidden. It has to be closed before
    // the next press asks the question again.
    ASSERT_TRUE(
        waitUntil([&] { return !page.card->confirmation() || !page.card->confirmation()->isVisible(); }));
    EXPECT_EQ(standin().count(teamPath(shared)), 0);

    part<QAbstractButton>(*page.card, u"project.team.leave"_s)->click();
    ASSERT_TRUE(page.card->confirmation());
    part<QPushButton>(*page.card->confirmation(), u"project.team.leave.confirm"_s)->click();
    ASSERT_TRUE(settle(*page.card));
    // The body names no member: the service takes the one who leaves from the signed-in account.
    EXPECT_EQ(lastBody(standin(), teamPath(shared)), (QJsonObject {{u"op"_s, u"leave"_s}}));
    EXPECT_EQ(*page.finishes, 1);
    // The finish takes the place of the reload here, as the user who left has no more business
    // with this project page.
    EXPECT_EQ(*page.reloads, 0);
    EXPECT_FALSE(standin().state<standin::WorkProjects>().find(shared)->members.contains(u"member"_s));
}

TEST_F(TeamCardTest, AFailedLeaveKeepsThePageOpen)
{
    signInAs(u"member"_s);
    // Scripted for the team path alone, so load() still reads the project normally and the failure
    // meets the leave.
    standin().answer(teamPath(shared), 500, R"({"detail":"Try again later"})", "application/json", 1);
    TeamPage page;
    page.load();
    part<QAbstractButton>(*page.card, u"project.team.leave"_s)->click();
    part<QPushButton>(*page.card->confirmation(), u"project.team.leave.confirm"_s)->click();
    ASSERT_TRUE(settle(*page.card));
    // The finish closes the page, so it may run only after the service has accepted the leave.
    EXPECT_EQ(*page.finishes, 0);
    EXPECT_EQ(textOf(*page.card, u"project.team.failure"_s), u"Try again later"_s);
}

TEST_F(TeamCardTest, ASuccessNoteAndALaterFailureShowTogether)
{
    signInAs(u"member"_s);
    TeamPage page;
    page.load();
    type(*page.card, u"project.team.handle"_s, u"yael.b"_s); // Yael's already
    part<QAbstractButton>(*page.card, u"project.team.handleSave"_s)->click();
    ASSERT_TRUE(settle(*page.card));
    EXPECT_EQ(textOf(*page.card, u"project.team.failure"_s), u"That username is taken."_s);
    // The refused name stays in the field, so the user can correct it without typing it again.
    EXPECT_EQ(part<QLineEdit>(*page.card, u"project.team.handle"_s)->text(), u"yael.b"_s);
    EXPECT_EQ(*page.reloads, 0); // no reload after a failure

    type(*page.card, u"project.team.handle"_s, u"ilya.s"_s);
    part<QAbstractButton>(*page.card, u"project.team.handleSave"_s)->click();
    ASSERT_TRUE(settle(*page.card));
    EXPECT_EQ(textOf(*page.card, u"project.team.note"_s), u"Username saved."_s);
    // The failure from the first attempt is gone once a later attempt succeeds.
    EXPECT_TRUE(textOf(*page.card, u"project.team.failure"_s).isEmpty());
    // The next page no longer asks for a user name, and names the member by it.
    EXPECT_FALSE(shows(*page.card, u"project.team.handle"_s));
    EXPECT_EQ(textOf(*page.card->findChild<QWidget *>(u"project.team.member.u-member"_s),
                  u"project.team.person.username"_s),
        u"@ilya.s"_s);

    // A later failure does not take the note away.
    standin().answer(
        u"webapi/collab/username"_s, 409, R"({"error":"username_taken"})", "application/json", 1);
    auto &team = standin().state<standin::WorkTeam>();
    // The saved name made the field disappear. Marking the member as unnamed again and fetching
    // once more brings it back, so that there is something to type into for the failing attempt.
    // The scripted reply waits meanwhile, since the fetch uses another path.
    team.unnamed.insert(u"member"_s);
    run(TeamPage::refetch(shared, page.card, std::make_shared<int>(0), std::make_shared<int>(0), page.gate));
    type(*page.card, u"project.team.handle"_s, u"someone"_s);
    part<QAbstractButton>(*page.card, u"project.team.handleSave"_s)->click();
    ASSERT_TRUE(settle(*page.card));
    EXPECT_EQ(textOf(*page.card, u"project.team.note"_s), u"Username saved."_s);
    EXPECT_EQ(textOf(*page.card, u"project.team.failure"_s), u"That username is taken."_s);
}

// ---- refusals and their texts

struct RefusalCase
{
    const char *name;
    QString user; // who is signed in
    // May be empty, and is checked before each use. The test calls it more than once, so it has to
    // bear repetition.
    std::function<void(Standin &)> arrange;
    // Has to start the write before it returns. Otherwise settle() finds nothing busy and the
    // texts are read too early.
    std::function<void(ProjectTeamCard &)> act;
    QString english;
    QString hebrew;
};
class TeamRefusals : public TeamCardTest, public testing::WithParamInterface<RefusalCase>
{
};

// A free function, like the helpers after it, because the rows' lambdas are written outside the
// fixture and cannot reach openPanel() or type().
void inviteBy(ProjectTeamCard &card, const QString &identifier)
{
    if (!card.inviting())
        card.findChild<QAbstractButton *>(u"project.team.plus"_s)->click();
    card.findChild<QLineEdit *>(u"project.team.invite"_s)->setText(identifier);
    card.findChild<QAbstractButton *>(u"project.team.inviteSend"_s)->click();
}

void addLea(ProjectTeamCard &card)
{
    card.findChild<QAbstractButton *>(u"project.team.add.u-lea"_s)->click();
}

void saveHandle(ProjectTeamCard &card, const QString &handle)
{
    card.findChild<QLineEdit *>(u"project.team.handle"_s)->setText(handle);
    card.findChild<QAbstractButton *>(u"project.team.handleSave"_s)->click();
}

// Posts directly, for the row in which the card offers no control for it. Run through the card's
// act(), so a refusal still ends up in the card's failure text.
QCoro::Task<> inviteAsMember()
{
    QJsonObject body;
    body.insert(u"op"_s, u"invite"_s);
    body.insert(u"identifier"_s, u"noa"_s);
    co_await API::post(teamPath(shared), body);
}

void scripted(Standin &standin, int status, const QByteArray &body)
{
    standin.answer(teamPath(shared), status, body, "application/json", 1);
}

TEST_P(TeamRefusals, ReadAsTheCollaborationTextsSayAndChangeNothing)
{
    const RefusalCase &row = GetParam();
    // "demo" is the account already signed in at this point, so just the other users need a
    // sign-in.
    if (row.user != u"demo"_s)
        signInAs(row.user);
    if (row.arrange)
        row.arrange(standin());
    for (const L::Language language : {L::Language::En, L::Language::He}) {
        // Declared before the page, so the card is both built and destroyed in this language and
        // English returns after that.
        const Speaking speaking(language);
        TeamPage page;
        page.load();
        // Taken before the press and compared after it: a refused write must leave the member
        // count as it was, and with no reload the card still holds the old record.
        const QString before = textOf(*page.card, u"project.team.count"_s);
        row.act(*page.card);
        ASSERT_TRUE(settle(*page.card));
        EXPECT_EQ(textOf(*page.card, u"project.team.failure"_s),
            language == L::Language::He ? row.hebrew : row.english);
        EXPECT_EQ(*page.reloads, 0);
        EXPECT_EQ(textOf(*page.card, u"project.team.count"_s), before);
        if (row.arrange)
            row.arrange(standin()); // scripts are used up; set them again for the second language
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, TeamRefusals,
    testing::Values(RefusalCase {"accountNotFound", u"demo"_s, {},
                        [](ProjectTeamCard &card) { inviteBy(card, u"nobody"_s); },
                        u"No Palivondra account has that username or email."_s,
                        u"לא נמצא חשבון Palivondra עם השם או המייל הזה."_s},
        RefusalCase {"yourself", u"demo"_s, {}, [](ProjectTeamCard &card) { inviteBy(card, u"demo"_s); },
            u"You cannot invite yourself."_s, u"אי אפשר להזמין את עצמך."_s},
        RefusalCase {"alreadyMember", u"demo"_s, {},
            [](ProjectTeamCard &card) { inviteBy(card, u"MEMBER@example.com"_s); }, u"Already on the team."_s,
            u"כבר בצוות."_s},
        RefusalCase {"alreadyInvited", u"demo"_s,
            [](Standin &standin) {
                auto &state = standin.state<standin::WorkProjects>();
                // Arranging is repeated after each language, so the list is topped up to three
                // entries at most and does not grow with every call.
                if (state.invites.size() < 3)
                    state.invites.append({650, shared, u"demo"_s, u"noa"_s});
            },
            [](ProjectTeamCard &card) { inviteBy(card, u"noa@example.com"_s); }, u"Already invited."_s,
            u"ההזמנה כבר נשלחה."_s},
        RefusalCase {"teamFull", u"demo"_s,
            [](Standin &standin) { standin.state<standin::WorkTeam>().teamLimit = 1; }, addLea,
            u"The team is full."_s, u"הצוות מלא."_s},
        RefusalCase {"ownerOnly", u"member"_s, {},
            // A member's card offers no invitation; the service refuses one sent anyway.
            [](ProjectTeamCard &card) { card.act()->run(u"team"_s, [] { return inviteAsMember(); }); },
            u"Only the project owner invites."_s, u"רק בעל הפרויקט מזמין."_s},
        RefusalCase {"invalidUsername", u"member"_s, {},
            [](ProjectTeamCard &card) { saveHandle(card, u"no spaces"_s); },
            u"3 to 30 letters, digits, dots or underscores."_s,
            u"3 עד 30 אותיות לטיניות, ספרות, נקודה או קו תחתון."_s},
        RefusalCase {"usernameTaken", u"member"_s, {},
            [](ProjectTeamCard &card) { saveHandle(card, u"Noa"_s); }, u"That username is taken."_s,
            u"שם המשתמש תפוס."_s},
        RefusalCase {"outsideWorkspaceScripted", u"demo"_s,
            [](Standin &standin) {
                scripted(standin, 403, R"({"error":"outside_workspace","detail":"Nope"})");
            },
            addLea, u"That account belongs to another workspace."_s, u"החשבון הזה שייך לסביבת עבודה אחרת."_s},
        RefusalCase {"outsideTeamBare", u"demo"_s,
            [](Standin &standin) { scripted(standin, 403, R"({"error":"outside_team"})"); }, addLea,
            u"That person is not on your team. Invite them with the plus."_s,
            u"האדם הזה לא בצוות שלך. הזמן אותו בפלוס."_s},
        RefusalCase {"codeInDetailOnly", u"demo"_s,
            [](Standin &standin) { scripted(standin, 409, R"({"detail":"team_full"})"); }, addLea,
            u"The team is full."_s, u"הצוות מלא."_s},
        // Unknown codes: the reason as sent, in every language.
        RefusalCase {"unknownWithDetail", u"demo"_s,
            [](Standin &standin) {
                scripted(standin, 409, R"({"error":"weird","detail":"Ask Dana first"})");
            },
            addLea, u"Ask Dana first"_s, u"Ask Dana first"_s},
        RefusalCase {"unknownBare", u"demo"_s,
            [](Standin &standin) { scripted(standin, 409, R"({"error":"already_member_of_sorts"})"); },
            addLea, u"already_member_of_sorts"_s, u"already_member_of_sorts"_s},
        RefusalCase {"noBody", u"demo"_s, [](Standin &standin) { scripted(standin, 502, ""); }, addLea,
            u"HTTP 502"_s, u"HTTP 502"_s},
        RefusalCase {"dropped", u"demo"_s, [](Standin &standin) { standin.drop(teamPath(shared), 1); },
            addLea, u"Cannot reach the server."_s, u"אין חיבור לשרת."_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- screenshots

class TeamCardShots : public TeamCardTest, public testing::WithParamInterface<ShotCase>
{
protected:
    // The layout direction belongs to the whole application, so a Hebrew picture must not leave it
    // turned for the tests that follow.
    void TearDown() override
    {
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        TeamCardTest::TearDown();
    }
};

TEST_P(TeamCardShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const ShellStyled styled; // stock controls as the app draws them
    const Shots shots(GetParam(), u"projectTeam"_s, dataFolder() + u"/shots"_s);
    if (GetParam().language == L::Language::He) {
        // Changed before any page is loaded, as the card shows the names that come with the
        // fetched project.
        auto &state = standin().state<standin::WorkProjects>();
        state.names.insert(u"demo"_s, u"דנה מזרחי"_s);
        state.names.insert(u"member"_s, u"Ilya סוקולוב"_s);
    }
    standin().state<standin::WorkProjects>().invites.append({651, shared, u"demo"_s, u"guest"_s});
    {
        // Lives in a block of its own, so the owner's window and card are destroyed before the
        // session passes to the member.
        TeamPage owner;
        owner.load();
        owner.window.setLayoutDirection(QGuiApplication::layoutDirection());
        owner.window.setAutoFillBackground(true);
        owner.window.layout()->setContentsMargins(16, 16, 16, 16);
        // A teammate added, then an invitation the service refuses: the note and the failure.
        owner.card->findChild<QAbstractButton *>(u"project.team.add.u-lea"_s)->click();
        // The add and its reload must be over before the next press, which would otherwise be
        // dropped while the key is held.
        ASSERT_TRUE(settle(*owner.card));
        openPanel(*owner.card);
        type(*owner.card, u"project.team.invite"_s, u"nobody"_s);
        QTest::keyClick(part<QLineEdit>(*owner.card, u"project.team.invite"_s), Qt::Key_Return);
        ASSERT_TRUE(settle(*owner.card));
        // Taller than the height make() gives, since the open panel, the note and the failure all
        // show in this picture.
        owner.window.resize(440, 900);
        shots.save(owner.window, u"owner"_s);
    }
    signInAs(u"member"_s);
    TeamPage member;
    member.load();
    member.window.setLayoutDirection(QGuiApplication::layoutDirection());
    member.window.setAutoFillBackground(true);
    member.window.layout()->setContentsMargins(16, 16, 16, 16);
    // Typed but not saved, so the field is still there with text in it when the picture is taken.
    type(*member.card, u"project.team.handle"_s, u"ilya"_s);
    member.window.resize(440, 560);
    shots.save(member.window, u"member"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, TeamCardShots,
    testing::Values(ShotCase {"enDay", L::Language::En, false}, ShotCase {"enNight", L::Language::En, true},
        ShotCase {"heDay", L::Language::He, false}, ShotCase {"heNight", L::Language::He, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace project_team_card_test_file
