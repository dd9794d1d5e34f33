#include <QAbstractButton>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "kit/motion.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "app/session.h"
#include "work/tasks/waiting_approvals.h"
#include "standin/work/work_board.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/standin_test.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace waiting_approvals_test_file {

namespace {

using standin::WorkBoard;

const QString boardPath = u"webapi/board"_s;
const QString approvePrefix = u"approval.approve."_s;
const QString denyPrefix = u"approval.deny."_s;

// The id is appended as it is, without escaping, so this suits plain ids such as ap-78. The tests
// with slashes or percent signs in the id look at board().decided instead.
QString decisionPath(const QString &id)
{
    return u"webapi/board/approvals/"_s + id;
}

// Owns the page under test and gives the tests their view of it. The readers below return an empty
// string, an empty list or false when a widget is absent, so they can be polled inside waitUntil()
// before anything has loaded.
class WaitingApprovalsTest : public StandinTest
{
protected:
    void SetUp() override
    {
        Session::shared();
        StandinTest::SetUp();
        standin::workBoardRoutes(standin());
        // The demo's fixed board page answers before any route; the board's own route must answer here.
        standin().removePage(boardPath);
        L::setCurrent(L::Language::En);
        Session::resetForTesting();
    }
    void TearDown() override
    {
        m_page.reset();
        // Objects released with deleteLater() normally wait for an event loop to come round.
        // Sending the deferred deletions by hand, for all receivers, finishes them before the
        // session is reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Session::resetForTesting();
        L::setCurrent(L::Language::En);
        // The direction belongs to the whole application, so one left over from a right-to-left
        // case would carry into the next test.
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        StandinTest::TearDown();
    }

    // The assertion inside returns from this helper only; a failed sign-in is reported, but the
    // calling test runs on.
    void signInAs(const QString &user, const QString &password)
    {
        run(Session::shared().signIn(user, password));
        ASSERT_EQ(Session::shared().gate(), Session::Gate::inside());
        // English is put back after the sign-in, so a test in another language has to set it after
        // this call, as BoardFold and BoardShots do.
        L::setCurrent(L::Language::En);
    }
    void signInOwner() { signInAs(u"demo"_s, u"demo-pass"_s); }

    // A reference to the service's live state, not a snapshot: a change made while the section is
    // open shows up with its next load.
    WorkBoard &board() { return standin().state<WorkBoard>(); }

    // The section in a page's column, as the tasks list holds it, with a stretch below.
    WaitingApprovals &open()
    {
        m_page = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(m_page.get());
        column->setSpacing(12);
        m_section = new WaitingApprovals;
        // Adding to the layout makes the page the section's parent. Resetting m_page therefore
        // deletes the section, and m_section may be used only while the page lives.
        column->addWidget(m_section);
        column->addStretch(1);
        m_page->resize(640, 900);
        // isVisible() is true only when every ancestor is shown too, so the readers would find
        // nothing on a page that was never shown.
        m_page->show();
        return *m_section;
    }

    // The board as the section shows it once loaded: ids of the cards on screen, in order.
    QStringList shownIds() const
    {
        QStringList ids;
        if (!m_page)
            return ids;
        // Each card is recognised by its approve button. findChildren() follows the object tree
        // rather than the layout, so the cards are ordered by their height on the page.
        QList<std::pair<int, QString>> placed;
        for (auto *button : m_page->findChildren<QAbstractButton *>()) {
            // isVisible() also holds for a button that is clipped or scrolled out of view, which
            // is why the unfolding tests look at visibleRegion() as well.
            if (button->objectName().startsWith(approvePrefix) && button->isVisible())
                placed.append({button->mapTo(m_page.get(), QPoint()).y(),
                    button->objectName().mid(approvePrefix.size())});
        }
        // Pairs sort by y and then by id text, so cards at the same height would come out as ap-10
        // before ap-2.
        std::sort(placed.begin(), placed.end());
        for (const auto &[y, id] : placed)
            ids.append(id);
        return ids;
    }
    template <typename T = QWidget> T *find(const QString &name) const
    {
        return m_page ? m_page->findChild<T *>(name) : nullptr;
    }
    // Empty both when the button does not exist and when it is hidden. The text is read from the
    // accessible name, not from the button's painted label.
    QString moreLabel() const
    {
        auto *more = find<QAbstractButton>(u"approvals.more"_s);
        return more && more->isVisible() ? more->accessibleName() : QString();
    }
    // Unlike its neighbours this does not ask whether the pill is visible, so a number here does
    // not prove that the section is on screen.
    QString countText() const
    {
        auto *header = find(u"tasks.approvals"_s);
        auto *pill = header ? header->findChild<Pill *>() : nullptr;
        return pill ? pill->text() : QString();
    }
    QString failureText() const
    {
        auto *failure = find<QLabel>(u"approvals.failure"_s);
        return failure && failure->isVisible() ? failure->text() : QString();
    }
    // The usual sign that a board has loaded with something on it: the header stays hidden while
    // nothing waits.
    bool headerShown() const
    {
        auto *header = find(u"tasks.approvals"_s);
        return header && header->isVisible();
    }
    // click() does nothing on a disabled button, so a press can pass without any effect. A missing
    // button fails the test but returns from this helper only.
    void press(const QString &name)
    {
        auto *button = find<QAbstractButton>(name);
        ASSERT_TRUE(button) << name.toStdString();
        button->click();
    }
    // Counts every board request since the test began, those answered with an error included.
    // Tests therefore compare it with a value taken earlier.
    int loads() { return standin().count(boardPath); }

    std::unique_ptr<QWidget> m_page;
    WaitingApprovals *m_section = nullptr;
};

// Ids count from 1, and every third approval is high risk: approvals(3) gives ap-1 low, ap-2 low
// and ap-3 high.
QList<QJsonObject> approvals(int count, const QString &prefix = u"ap-"_s)
{
    QList<QJsonObject> list;
    for (int i = 1; i <= count; ++i)
        list.append(
            WorkBoard::approval(prefix + QString::number(i), u"Send reminder number "_s + QString::number(i),
                u"The **school fair** is on Friday"_s, i % 3 == 0 ? u"high"_s : u"low"_s));
    return list;
}

// ---- who sees the board

struct AccountCase
{
    // Becomes the tail of the generated test name, so it must be unique within the suite and hold
    // only letters, digits or underscores.
    const char *name;
    QString user;
    QString password;
    bool owner;
};

class BoardAccounts : public WaitingApprovalsTest, public testing::WithParamInterface<AccountCase>
{
};

TEST_P(BoardAccounts, OnlyTheOwnerLoadsAndSeesTheBoard)
{
    signInAs(GetParam().user, GetParam().password);
    open();
    if (GetParam().owner) {
        ASSERT_TRUE(waitUntil([&] { return headerShown(); }));
        EXPECT_EQ(countText(), u"4"_s);
        EXPECT_EQ(shownIds(), QStringList {u"ap-78"_s});
        // A lower bound, because a poll may already have followed the first load.
        EXPECT_GE(loads(), 1);
    } else {
        // Two poll intervals on the app's clock: a member's section never asks for the board.
        quietAfter(standin(), 2 * 15.0);
        EXPECT_EQ(loads(), 0);
        EXPECT_FALSE(m_section->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Accounts, BoardAccounts,
    testing::Values(AccountCase {"owner", u"demo"_s, u"demo-pass"_s, true},
        AccountCase {"member", u"member"_s, u"member-pass"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

// The section is opened before anyone signs in, so it has to notice the change of account by
// itself. The zero count beforehand proves that the later board was loaded because of the sign-in.
TEST_F(WaitingApprovalsTest, LoadsOnceTheAccountTurnsOutToBeTheOwner)
{
    open();
    quietAfter(standin(), 2 * 15.0);
    EXPECT_EQ(loads(), 0);
    signInOwner();
    ASSERT_TRUE(waitUntil([&] { return headerShown(); }));
    EXPECT_EQ(countText(), u"4"_s);
}

// ---- one card, or all of them

struct FoldCase
{
    const char *name;
    L::Language language;
    QString header;
    QString more; // with two more waiting
    QString less;
    QString approve;
    QString reject;
};

class BoardFold : public WaitingApprovalsTest, public testing::WithParamInterface<FoldCase>
{
};

TEST_P(BoardFold, ShowsTheFirstCardAndUnfoldsToAll)
{
    // Three waiting means one card shown and two behind the button, which is where the 2 in the
    // translated labels comes from.
    board().pending = approvals(3);
    signInOwner();
    L::setCurrent(GetParam().language);
    open();
    ASSERT_TRUE(waitUntil([&] { return headerShown(); }));
    auto *header = find(u"tasks.approvals"_s);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->findChild<QLabel *>()->text(), GetParam().header);
    EXPECT_EQ(countText(), u"3"_s);
    EXPECT_EQ(shownIds(), QStringList {u"ap-1"_s});
    EXPECT_EQ(moreLabel(), GetParam().more);
    EXPECT_EQ(find<QAbstractButton>(approvePrefix + u"ap-1"_s)->text(), GetParam().approve);
    EXPECT_EQ(find<QAbstractButton>(denyPrefix + u"ap-1"_s)->text(), GetParam().reject);

    press(u"approvals.more"_s);
    // Checked without waiting: the label has to change within the click itself, while the cards
    // are given time to appear.
    EXPECT_EQ(moreLabel(), GetParam().less);
    EXPECT_TRUE(waitUntil([&] {
        return shownIds() == QStringList {u"ap-1"_s, u"ap-2"_s, u"ap-3"_s};
    })) << shownIds().join(u' ').toStdString();
    // Unfolded, every card ends up fully inside the section.
    ASSERT_TRUE(waitUntil([&] {
        // The visible region is empty as long as the fold clips the button away entirely, so a
        // non-empty one means the unfolding has reached the last card.
        auto *last = find(denyPrefix + u"ap-3"_s);
        return last && !last->visibleRegion().isEmpty();
    }));

    press(u"approvals.more"_s);
    ASSERT_TRUE(waitUntil([&] { return shownIds() == QStringList {u"ap-1"_s}; }));
    EXPECT_EQ(moreLabel(), GetParam().more);
}

INSTANTIATE_TEST_SUITE_P(Languages, BoardFold,
    testing::Values(FoldCase {"en", L::Language::En, u"Waiting for you"_s, u"2 more waiting"_s,
                        u"Show less"_s, u"Approve"_s, u"Reject"_s},
        FoldCase {
            "he", L::Language::He, u"ממתין לאישור"_s, u"עוד 2 ממתינים"_s, u"הצג פחות"_s, u"אשר"_s, u"דחה"_s},
        FoldCase {"ru", L::Language::Ru, u"Ждёт вас"_s, u"Ещё 2 ожидают"_s, u"Свернуть"_s, u"Одобрить"_s,
            u"Отклонить"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct MotionCase
{
    const char *name;
    bool reduced;
};

class BoardMotion : public WaitingApprovalsTest, public testing::WithParamInterface<MotionCase>
{
protected:
    void TearDown() override
    {
        // The setting is stored outside the fixture, so it is removed here to keep later tests
        // from inheriting it.
        Defaults::remove(QString::fromLatin1(Motion::reduceKey));
        WaitingApprovalsTest::TearDown();
    }
};

TEST_P(BoardMotion, UnfoldsOverAFifthOfASecondUnlessMotionIsReduced)
{
    Defaults::set(QString::fromLatin1(Motion::reduceKey), GetParam().reduced);
    board().pending = approvals(3);
    signInOwner();
    open();
    ASSERT_TRUE(waitUntil([&] { return headerShown(); }));
    // True once nothing clips the last card's deny button: the bounds of its visible part equal
    // its whole rectangle.
    const auto lastWhole = [&] {
        auto *last = find(denyPrefix + u"ap-3"_s);
        return last && last->visibleRegion().boundingRect() == last->rect();
    };
    // The height the section asks for at this moment, which changes while it unfolds.
    const auto height = [&] { return m_section->heightForWidth(m_section->width()); };
    press(u"approvals.more"_s);
    // Read straight after the click, before the event loop can advance an animation. Eased, this
    // is smaller than the final height, so the comparison below gives false; reduced, the two are
    // equal and it gives true. Waiting before this line would make the two cases look alike.
    const int atOnce = height();
    ASSERT_TRUE(waitUntil(lastWhole));
    // Eased, the section starts at its folded height and grows; reduced, it is whole at once.
    EXPECT_EQ(atOnce == height(), GetParam().reduced) << atOnce << " then " << height();
}

INSTANTIATE_TEST_SUITE_P(Motion, BoardMotion,
    testing::Values(MotionCase {"eased", false}, MotionCase {"reduced", true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(WaitingApprovalsTest, OneApprovalHasNoMoreButton)
{
    board().pending = approvals(1);
    signInOwner();
    open();
    ASSERT_TRUE(waitUntil([&] { return headerShown(); }));
    EXPECT_EQ(shownIds(), QStringList {u"ap-1"_s});
    EXPECT_EQ(moreLabel(), QString());
}

// ---- deciding

struct DecisionCase
{
    const char *name;
    // A prefix, completed with the id of the card to press.
    QString button;
    // The word sent to the service, which differs from the label: the button that reads Reject
    // sends "deny".
    QString decision;
};

class BoardDecisions : public WaitingApprovalsTest, public testing::WithParamInterface<DecisionCase>
{
};

TEST_P(BoardDecisions, PostsTheDecisionAndDropsTheCardOnceTheBoardDoes)
{
    signInOwner();
    open();
    ASSERT_TRUE(waitUntil([&] { return shownIds() == QStringList {u"ap-78"_s}; }));
    press(GetParam().button + u"ap-78"_s);
    // Once ap-78 leaves the board, the next approval takes the single folded place. Four waiting
    // become three: one shown and "2 more waiting".
    ASSERT_TRUE(waitUntil([&] { return shownIds() == QStringList {u"ap-77"_s}; }));
    EXPECT_EQ(board().decided, QStringList {u"ap-78:"_s + GetParam().decision});
    const QJsonObject body = QJsonDocument::fromJson(standin().last(decisionPath(u"ap-78"_s)).body).object();
    // The whole object is compared, so an extra field in the request would fail as well.
    EXPECT_EQ(body, (QJsonObject {{u"decision"_s, GetParam().decision}}));
    EXPECT_EQ(countText(), u"3"_s);
    EXPECT_EQ(moreLabel(), u"2 more waiting"_s);
    EXPECT_EQ(failureText(), QString());
}

INSTANTIATE_TEST_SUITE_P(Decisions, BoardDecisions,
    testing::Values(DecisionCase {"approve", approvePrefix, u"approve"_s},
        DecisionCase {"reject", denyPrefix, u"deny"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(WaitingApprovalsTest, ADoublePressSendsOneDecision)
{
    signInOwner();
    open();
    ASSERT_TRUE(waitUntil([&] { return shownIds() == QStringList {u"ap-78"_s}; }));
    // Holds back the reply so that the first decision is still under way when the later clicks
    // arrive.
    standin().delay(decisionPath(u"ap-78"_s), 300, 1);
    auto *approve = find<QAbstractButton>(approvePrefix + u"ap-78"_s);
    auto *deny = find<QAbstractButton>(denyPrefix + u"ap-78"_s);
    approve->click();
    // Both buttons must be disabled within the click itself, as no event is processed between the
    // clicks here. The later approve and deny clicks then have no effect, and the service counts
    // one request.
    EXPECT_FALSE(approve->isEnabled());
    EXPECT_FALSE(deny->isEnabled());
    approve->click();
    deny->click();
    ASSERT_TRUE(waitUntil([&] { return shownIds() == QStringList {u"ap-77"_s}; }));
    EXPECT_EQ(standin().count(decisionPath(u"ap-78"_s)), 1);
    EXPECT_EQ(board().decided, QStringList {u"ap-78:approve"_s});
}

TEST_F(WaitingApprovalsTest, TheCardStaysWhileTheReloadedBoardStillListsIt)
{
    signInOwner();
    open();
    ASSERT_TRUE(waitUntil([&] { return shownIds() == QStringList {u"ap-78"_s}; }));
    // Taken, yet still listed (the service has not caught up): nothing is removed on the reply alone.
    standin().answer(decisionPath(u"ap-78"_s), 200, R"({"ok":true})");
    const int before = loads();
    press(approvePrefix + u"ap-78"_s);
    // The decision was answered by a fixed reply, so the board never recorded it and ap-78 is
    // still pending. Waiting for a new load and for the button to be enabled again covers the full
    // path: reply, reload, card released.
    ASSERT_TRUE(waitUntil([&] { return loads() > before && find(approvePrefix + u"ap-78"_s)->isEnabled(); }));
    EXPECT_EQ(shownIds(), QStringList {u"ap-78"_s});
    EXPECT_EQ(failureText(), QString());
}

struct RefusalCase
{
    const char *name;
    int status;
    // Left empty, the section has no text from the service to show and falls back to the status,
    // such as "HTTP 409".
    QString reason;
    QString shown;
};

class BoardRefusals : public WaitingApprovalsTest, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(BoardRefusals, ShowTheirTextAndLeaveEveryCardUsable)
{
    signInOwner();
    open();
    ASSERT_TRUE(waitUntil([&] { return headerShown(); }));
    press(u"approvals.more"_s);
    ASSERT_EQ(shownIds().size(), 4);
    // Applies to one decision only: the deny of ap-77 further down succeeds without anything being
    // reset.
    board().refuse(GetParam().status, GetParam().reason);
    const int before = loads();
    press(approvePrefix + u"ap-78"_s);
    ASSERT_TRUE(waitUntil([&] { return !failureText().isEmpty(); }));
    EXPECT_EQ(failureText(), GetParam().shown);
    EXPECT_TRUE(find(approvePrefix + u"ap-78"_s)->isEnabled());
    EXPECT_TRUE(find(denyPrefix + u"ap-78"_s)->isEnabled());
    EXPECT_EQ(shownIds().size(), 4);
    EXPECT_EQ(loads(), before); // a refused decision does not reload the board

    // Another card is decided as usual, and the next decision clears the old failure.
    press(denyPrefix + u"ap-77"_s);
    // Read right after the press, so the old failure has to go when the next decision starts, not
    // when its reply arrives.
    EXPECT_EQ(failureText(), QString());
    ASSERT_TRUE(waitUntil([&] { return shownIds().size() == 3; }));
    EXPECT_EQ(shownIds(), (QStringList {u"ap-78"_s, u"ap-79"_s, u"ap-80"_s}));
    EXPECT_EQ(board().decided, QStringList {u"ap-77:deny"_s});
}

INSTANTIATE_TEST_SUITE_P(Refusals, BoardRefusals,
    testing::Values(
        RefusalCase {"withReason", 409, u"This approval has expired"_s, u"This approval has expired"_s},
        RefusalCase {"withoutReason", 409, QString(), u"HTTP 409"_s},
        RefusalCase {"serverFault", 500, QString(), u"HTTP 500"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct IdCase
{
    const char *name;
    QString id;
    // False for ids that cannot be sent; the section is then expected to show the card with its
    // approve button disabled.
    bool sendable;
};

class BoardIds : public WaitingApprovalsTest, public testing::WithParamInterface<IdCase>
{
};

// An id from the service goes into the path as one segment: it never reaches another address.
TEST_P(BoardIds, GoIntoThePathAsOneSegment)
{
    // The id under test comes first so that its card is the one shown while folded. The second
    // approval must survive, which shows that the decision reached no other entry.
    board().pending = {WorkBoard::approval(GetParam().id, u"Send the form"_s, QString(), u"low"_s),
        WorkBoard::approval(u"ap-2"_s, u"Keep this one"_s, QString(), u"low"_s)};
    signInOwner();
    open();
    ASSERT_TRUE(waitUntil([&] { return headerShown(); }));
    auto *approve = find<QAbstractButton>(approvePrefix + GetParam().id);
    ASSERT_TRUE(approve);
    EXPECT_EQ(approve->isEnabled(), GetParam().sendable);
    approve->click();
    if (GetParam().sendable) {
        ASSERT_TRUE(waitUntil([&] { return shownIds() == QStringList {u"ap-2"_s}; }));
        // The service has to get back exactly the id it gave out, so escaping and unescaping must
        // cancel out.
        EXPECT_EQ(board().decided, QStringList {GetParam().id + u":approve"_s});
    } else {
        quietAfter(standin(), 0); // a request sent after the click reaches the service after it
        EXPECT_TRUE(board().decided.isEmpty());
        EXPECT_TRUE(failureText().isEmpty());
    }
    EXPECT_EQ(board().pending.size(), GetParam().sendable ? 1 : 2);
}

// Unescaped, a slash would split the segment, a question mark would start a query and a hash a
// fragment, so these ids only work when encoded. Encoding does not help "." and "..": a dot is an
// ordinary character in URLs, and such segments are resolved away as steps in the path.
INSTANTIATE_TEST_SUITE_P(Ids, BoardIds,
    testing::Values(IdCase {"plain", u"ap-1"_s, true}, IdCase {"slashAndQuery", u"ap/../1?x#y"_s, true},
        IdCase {"percent", u"100%"_s, true}, IdCase {"hebrew", u"אישור-1"_s, true},
        IdCase {"dotDot", u".."_s, false}, IdCase {"dot", u"."_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

// Needs no fixture, as the tone is worked out from the word alone. The match is case-sensitive,
// and everything else tried here, the empty string included, gets the queued tone.
TEST(WaitingApprovalsRisk, OnlyTheExactWordHighTakesTheFailedTone)
{
    EXPECT_EQ(WaitingApprovals::riskTone(u"high"_s), Ink::state(u"failed"_s));
    for (const QString &risk : {u"High"_s, u"HIGH"_s, u"low"_s, u"medium"_s, QString()})
        EXPECT_EQ(WaitingApprovals::riskTone(risk), Ink::state(u"queued"_s)) << risk.toStdString();
}

// ---- polling

TEST_F(WaitingApprovalsTest, PollsEveryFifteenSecondsWhileOnScreenOnly)
{
    // Created before the section opens so that it sees the waits the section asks of the clock
    // from the start.
    const ClockWatch sleeps;
    signInOwner();
    open();
    ASSERT_TRUE(waitUntil([&] { return loads() >= 3; }));
    EXPECT_TRUE(sleeps.seconds().contains(15.0));

    m_page->hide();
    const int stopped = loads();
    quietAfter(standin(), 4 * 15.0);
    EXPECT_EQ(loads(), stopped);

    m_page->show();
    // Two more loads are required because showing the page may cause one by itself; the second
    // proves that the polling has resumed.
    ASSERT_TRUE(waitUntil([&] { return loads() >= stopped + 2; }));
}

TEST_F(WaitingApprovalsTest, KeepsPollingWhileNothingWaitsAndShowsWhatArrives)
{
    board().pending.clear();
    signInOwner();
    open();
    ASSERT_TRUE(waitUntil([&] { return loads() >= 2; }));
    // The section is hidden here because nothing waits, yet it keeps polling. When the page hides
    // it, as below, polling must stop. Its own visibility therefore cannot decide whether to poll.
    EXPECT_FALSE(m_section->isVisible());
    EXPECT_FALSE(headerShown());

    board().pending = approvals(2);
    ASSERT_TRUE(waitUntil([&] { return headerShown(); }));
    EXPECT_EQ(countText(), u"2"_s);
    EXPECT_EQ(shownIds(), QStringList {u"ap-1"_s});

    // The page hides the section itself: the poll stops although something waits.
    m_section->hide();
    const int stopped = loads();
    quietAfter(standin(), 2 * 15.0);
    EXPECT_EQ(loads(), stopped);
}

TEST_F(WaitingApprovalsTest, AFailedReloadKeepsTheLastBoard)
{
    signInOwner();
    open();
    ASSERT_TRUE(waitUntil([&] { return headerShown(); }));
    // Replaces the board's reply from here on, so every later load fails.
    standin().answer(boardPath, 500, R"({"detail":"Board is resting"})");
    const int before = loads();
    // Two further loads, so that at least one failed reply has been dealt with before the old
    // board is checked.
    ASSERT_TRUE(waitUntil([&] { return loads() >= before + 2; }));
    EXPECT_EQ(countText(), u"4"_s);
    EXPECT_EQ(shownIds(), QStringList {u"ap-78"_s});
    EXPECT_EQ(failureText(), QString()); // the board's own failure is the tasks list's to tell
}

// ---- hostile boards

TEST_F(WaitingApprovalsTest, FiveHundredApprovalsUnfoldWithoutAFreeze)
{
    board().pending = approvals(500);
    signInOwner();
    open();
    ASSERT_TRUE(waitUntil([&] { return headerShown(); }));
    EXPECT_EQ(countText(), u"500"_s);
    EXPECT_EQ(shownIds(), QStringList {u"ap-1"_s});
    EXPECT_EQ(moreLabel(), u"499 more waiting"_s);

    const ThreadClock clock;
    press(u"approvals.more"_s);
    // Lets layout and other queued work run inside the measured span, so the limit covers more
    // than the click handler.
    QCoreApplication::processEvents();
    const qint64 unfold = clock.elapsed();
    EXPECT_EQ(shownIds().size(), 500);
    EXPECT_LT(unfold, 1500) << "unfolding 500 cards took " << unfold << " ms";

    // A poll that brings the same board changes nothing and costs nothing.
    const int before = loads();
    ASSERT_TRUE(waitUntil([&] { return loads() > before; }));
    EXPECT_EQ(shownIds().size(), 500);

    press(u"approvals.more"_s);
    ASSERT_TRUE(waitUntil([&] { return shownIds().size() == 1; }));
}

TEST_F(WaitingApprovalsTest, ARequestOfTwentyThousandCharactersStaysDecidable)
{
    const QString what = u"Forward the whole thread "_s + QString(20000, u'x');
    // The only approval on the board, so deciding it empties the section and hides the header,
    // which the end of the test waits for.
    board().pending = {WorkBoard::approval(u"ap-long"_s, what, u"Because"_s, u"low"_s)};
    signInOwner();
    const ThreadClock clock; // the window's thread's own time
    open();
    ASSERT_TRUE(waitUntil([&] { return headerShown(); }));
    EXPECT_LT(clock.elapsed(), 1500);
    auto *approve = find<QAbstractButton>(approvePrefix + u"ap-long"_s);
    ASSERT_TRUE(approve);
    EXPECT_TRUE(approve->isVisible());
    EXPECT_TRUE(approve->isEnabled());
    // Shown cut, with a mark, so the card stays a card and its buttons stay within reach.
    EXPECT_LT(approve->mapTo(m_page.get(), QPoint()).y(), 1200);
    bool marked = false;
    // The request is over 20000 characters long, so an accessible name under 5000 that ends in an
    // ellipsis can only be a shortened text. Any widget on the page may carry it.
    for (const QWidget *child : m_page->findChildren<QWidget *>())
        marked = marked || (child->accessibleName().endsWith(u'…') && child->accessibleName().size() < 5000);
    EXPECT_TRUE(marked);
    approve->click();
    ASSERT_TRUE(waitUntil([&] { return !headerShown(); }));
    EXPECT_EQ(board().decided, QStringList {u"ap-long:approve"_s});
}

// ---- how it looks

class BoardShots : public WaitingApprovalsTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(BoardShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"approvals"_s, dataFolder() + u"/shots"_s);
    signInOwner();
    L::setCurrent(GetParam().language);
    // Built by hand instead of through open() because the picture needs margins and a filled
    // background. m_page and m_section are still set, since the readers and TearDown() work on
    // them.
    m_page = std::make_unique<QWidget>();
    m_page->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(m_page.get());
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    m_section = new WaitingApprovals;
    column->addWidget(m_section);
    column->addStretch(1);
    m_page->resize(620, 900);
    m_page->show();
    ASSERT_TRUE(waitUntil([&] { return headerShown(); }));
    shots.save(*m_page, u"collapsed"_s);
    press(u"approvals.more"_s);
    ASSERT_TRUE(waitUntil([&] { return shownIds().size() == 4; }));
    // Refusing the next decision puts the failure text into the expanded picture while all four
    // cards stay in place.
    board().refuse(409, u"This approval has expired"_s);
    press(approvePrefix + u"ap-77"_s);
    ASSERT_TRUE(waitUntil([&] { return !failureText().isEmpty(); }));
    QTest::qWait(250); // the unfolding settles
    shots.save(*m_page, u"expanded"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, BoardShots,
    testing::Values(ShotCase {"enDay", L::Language::En, false}, ShotCase {"enNight", L::Language::En, true},
        ShotCase {"heDay", L::Language::He, false}, ShotCase {"heNight", L::Language::He, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace waiting_approvals_test_file
