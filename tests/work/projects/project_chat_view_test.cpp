#include <QAbstractButton>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "app/placeholder_page.h"
#include "app/session.h"
#include "chat/store/chat_store.h"
#include "chat/store/transcript.h"
#include "standin/chat/chat_state.h"
#include "work/project_app/project_app_view.h"
#include "work/projects/project_chat_view.h"
#include "work/files/project_context_sheet.h"
#include "work/files/project_context_state.h"
#include "work/projects/project_favorites.h"
#include "work/projects/project_inbox.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace project_chat_view_test_file {

namespace {

// The same number is written out in `contextPath` and in the page's key in `open()`; all three
// have to change together.
constexpr qint64 project = 9;

const QString contextPath = u"webapi/projects/9/chat-context"_s;

// Emits the signal by hand, so listeners react as if the window had changed.
// `QGuiApplication::applicationState()` itself keeps its real value.
void emitState(Qt::ApplicationState state)
{
    Q_EMIT qGuiApp->applicationStateChanged(state);
}

// Gives, for example, {"mode":"complete","status":"ready"}.
QByteArray contextOf(const QString &status, const QString &mode = u"complete"_s)
{
    return QJsonDocument(QJsonObject {{u"status"_s, status}, {u"mode"_s, mode}})
        .toJson(QJsonDocument::Compact);
}

class ProjectChatViewTest : public StandinTest
{
protected:
    void SetUp() override
    {
        // Made first, the session installs its link, which the fixture's sign-in then replaces.
        Session::shared();
        StandinTest::SetUp();
        ChatStore::resetForTesting();
        Defaults::useFileForTesting(dataFolder() + u"/defaults.ini"_s); // read marks of this test only
        ProjectInbox::shared().resetForTesting();
        L::setCurrent(L::Language::En);
        signIn();
        // Has to come after the defaults file and the inbox are set up, so that the marks belong
        // to this test's file.
        run(Session::shared().signIn(u"demo"_s, u"demo-pass"_s)); // the read marks are the account's
        emitState(Qt::ApplicationActive);
        // Tests count the messages exactly, so the conversation has to start empty.
        chats().clear(u"demo"_s, conversation());
    }
    void TearDown() override
    {
        // The stack goes first: it holds the chat view, which uses the stores that are reset next.
        m_stack.reset();
        ChatStore::resetForTesting();
        Transcript::settleForTesting(); // before the data folder goes
        ProjectInbox::shared().resetForTesting();
        // The page factory is static and may hold a reference to a test's local variable, so it
        // must not outlive the test.
        ProjectChatView::setCallPage({});
        // The defaults need a file to point to once this test's data folder is gone. Being static,
        // the folder is made at the first teardown and kept until the process ends.
        static QTemporaryDir after;
        Defaults::useFileForTesting(after.filePath(u"settings.ini"_s));
        Session::resetForTesting();
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Skins::forgetForTesting();
        Appearance::resetForTesting();
        emitState(Qt::ApplicationActive);
        StandinTest::TearDown();
    }

    static QString conversation() { return ChatState::projectChat(project); }
    ChatState &chats() { return standin().state<ChatState>(); }
    qint64 say(const QString &role, const QString &text)
    {
        return chats().append(u"demo"_s, conversation(), {{u"role"_s, role}, {u"text"_s, text}});
    }
    // Gives 0 both when no mark is stored and when the stored one is 0; a test that has to tell
    // them apart looks at `read()` itself.
    qint64 mark() const { return ProjectInbox::shared().read().value(QString::number(project), 0); }

    // The chat pushed over a list on a shown page stack, after its store opened.
    ProjectChatView &open(std::optional<ProjectChatView::Continuing> continuing = std::nullopt)
    {
        m_stack = std::make_unique<PageStack>(new QWidget, u"Projects"_s, u"projects"_s);
        m_stack->resize(560, 820);
        m_stack->show();
        m_view = new ProjectChatView(project, u"Garden"_s, continuing);
        m_stack->push(m_view, QString(), u"project-chat.9"_s);
        // The request count is checked along with `loading()`, which could also be false before
        // loading has begun. EXPECT is used because ASSERT cannot return from a function that
        // gives back a value.
        EXPECT_TRUE(waitUntil(
            [&] { return standin().count(u"webapi/messages"_s) >= 1 && !m_view->store().loading(); }));
        return *m_view;
    }
    void reload() { run(m_view->store().refresh()); }
    // Takes the highest `seq` of that role whatever the order of the list, or 0 when the role has
    // no message.
    static qint64 newestOf(const ProjectChatView &view, const QString &role)
    {
        qint64 newest = 0;
        for (const ChatMessage &message : view.store().messages()) {
            if (message.role == role)
                newest = std::max(newest, message.seq);
        }
        return newest;
    }

    std::unique_ptr<PageStack> m_stack;
    ProjectChatView *m_view = nullptr;
};

// ---- read marks

TEST_F(ProjectChatViewTest, MarksTheNewestAgentMessageReadOnceShown)
{
    say(u"assistant"_s, u"Seeds ordered"_s);
    say(u"assistant"_s, u"Beds are built"_s);
    say(u"user"_s, u"Thanks!"_s); // the user's own words never count
    ProjectChatView &view = open();
    ASSERT_EQ(view.store().messages().size(), 3);
    EXPECT_TRUE(waitUntil([&] { return mark() == newestOf(view, u"assistant"_s); })) << mark();
    // The user's message came last, so a mark that simply took the newest message would fail here.
    EXPECT_LT(mark(), newestOf(view, u"user"_s));
}

TEST_F(ProjectChatViewTest, AChatOfOnlyTheUsersWordsStoresNoMark)
{
    say(u"user"_s, u"Hello?"_s);
    open();
    EXPECT_EQ(mark(), 0);
    // A mark of 0 would also pass the line above; this one makes sure that nothing was stored.
    EXPECT_FALSE(ProjectInbox::shared().read().contains(QString::number(project)));
}

TEST_F(ProjectChatViewTest, MarksWaitWhileTheWindowIsInactiveOrAnotherPageIsOnTop)
{
    say(u"assistant"_s, u"One"_s);
    ProjectChatView &view = open();
    ASSERT_TRUE(waitUntil([&] { return mark() > 0; }));
    qint64 seen = mark();

    // In the background: a new message arrives and stays unread until the window is active again.
    emitState(Qt::ApplicationInactive);
    say(u"assistant"_s, u"Two"_s);
    reload();
    // The message has to be in the store before the mark is checked, or an unchanged mark would
    // prove nothing.
    ASSERT_EQ(view.store().messages().size(), 2);
    EXPECT_EQ(mark(), seen);
    emitState(Qt::ApplicationActive);
    // Checked without waiting: the mark has to be moved while the signal is being handled.
    EXPECT_EQ(mark(), newestOf(view, u"assistant"_s));
    EXPECT_GT(mark(), seen);
    seen = mark();

    // Under another page: marked when the user comes back.
    m_stack->push(new QWidget, u"Other"_s, u"other"_s);
    EXPECT_FALSE(view.viewing());
    say(u"assistant"_s, u"Three"_s);
    reload();
    ASSERT_EQ(view.store().messages().size(), 3);
    EXPECT_EQ(mark(), seen);
    m_stack->pop();
    EXPECT_TRUE(view.viewing());
    // Waited for, unlike the change of state above, since the mark need not be set by the time
    // `pop()` returns.
    EXPECT_TRUE(waitUntil([&] { return mark() == newestOf(view, u"assistant"_s) && mark() > seen; }));
}

// ---- the continued task

TEST_F(ProjectChatViewTest, ATaskToContinueIsHandedOverOnceAcrossVisits)
{
    ProjectChatView &view = open(ProjectChatView::Continuing {12, u"Roof quotes"_s});
    ASSERT_TRUE(view.store().replyTo());
    // The task's id is carried in the reference: 12 becomes "task:12".
    EXPECT_EQ(view.store().replyTo()->replyRef, u"task:12"_s);
    EXPECT_TRUE(view.continued());
    view.store().setReplyTo(std::nullopt); // the user dismissed it

    // Leaves the chat and comes back to the same view, which is what could trigger a second
    // handover.
    m_stack->push(new QWidget, u"Other"_s, u"other"_s);
    m_stack->pop();
    // The handover is made as the screen shows, before it is counted as viewed.
    ASSERT_TRUE(waitUntil([&] { return view.viewing(); }));
    EXPECT_FALSE(view.store().replyTo()); // not handed over a second time
}

// ---- the context bar

TEST_F(ProjectChatViewTest, TheContextBarPollsEveryTwoSecondsOnlyWhilePreparingAndShown)
{
    // Three answers say "preparing" and the fourth "ready", so a correct run makes four requests
    // with three pauses between them, and none after the last.
    standin().answer(contextPath, 200, contextOf(u"preparing"_s), "application/json", 3);
    standin().answer(contextPath, 200, contextOf(u"ready"_s), "application/json", 1);
    QList<double> waits;
    // Keeps just the pauses of exactly two seconds, so that other uses of the clock do not count
    // as polling.
    const ClockWatch clockWatch([&waits](double seconds) {
        if (seconds == 2)
            waits.append(seconds);
    });
    ProjectChatView &view = open();
    auto *text = m_stack->findChild<QLabel *>(u"project.chat.context.text"_s);
    ASSERT_TRUE(text);
    ASSERT_TRUE(waitUntil([&] { return text->text() == u"Project context ready"_s; }))
        << text->text().toStdString();
    EXPECT_EQ(standin().count(contextPath), 4);
    EXPECT_EQ(waits.size(), 3);
    EXPECT_EQ(m_stack->findChild<SymbolView *>()->name().isEmpty(), false);
    EXPECT_EQ(view.context().contextIcon(), u"checkmark.circle"_s);

    // Hidden while preparing: the polling stops with the screen.
    standin().answer(contextPath, 200, contextOf(u"preparing"_s));
    // Going away and coming back makes the view ask for the context again, which starts the
    // polling anew.
    m_stack->push(new QWidget, u"Other"_s, u"other"_s);
    m_stack->pop();
    ASSERT_TRUE(waitUntil([&] { return text->text() == u"Preparing project files…"_s; }));
    const int before = standin().count(contextPath);
    m_stack->push(new QWidget, u"Other"_s, u"other"_s);
    // The poll asks the clock for its pause before each reload. Two pauses as long, one after the
    // other, begun after the screen went: one under way has ended, and the next reload has had its
    // turn.
    const qsizetype paused = waits.size();
    run(Clock::shared().sleep(2));
    run(Clock::shared().sleep(2));
    // The two sleeps above go through the watched clock as well and account for the 2; anything
    // more would be a poll's.
    EXPECT_EQ(waits.size(), paused + 2) << "the polling went on";
    // One more request is allowed, for a pause that was already running when the screen was
    // hidden.
    EXPECT_LE(standin().count(contextPath), before + 1);
}

TEST_F(ProjectChatViewTest, TheBarOpensTheSheetTheAppAndTheCall)
{
    ProjectChatView &view = open();
    EXPECT_TRUE(m_stack->findChild<FavoriteProjectsLink *>(u"projects.favorites"_s));
    auto *title = m_stack->findChild<QAbstractButton *>(u"project.chat.app"_s);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->accessibleName(), u"Open the Project App"_s);

    QTest::mouseClick(m_stack->findChild<QAbstractButton *>(u"project.chat.context"_s), Qt::LeftButton);
    // The sheet is looked for under the view and not on the stack: it opens over the chat without
    // adding a page.
    auto *sheet = view.findChild<ProjectContextSheet *>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    sheet->close();

    QTest::mouseClick(title, Qt::LeftButton);
    // The chat counts as 1 and the list beneath it is not counted, so one page opened over it
    // makes 2.
    ASSERT_EQ(m_stack->depth(), 2);
    EXPECT_TRUE(qobject_cast<ProjectAppView *>(m_stack->current()));
    m_stack->pop();

    std::optional<ChatScope> asked;
    // Stands in for the call page and records the scope it was asked for. `asked` stays empty if
    // the button never reaches the factory.
    ProjectChatView::setCallPage([&asked](ChatScope scope, QString) -> QWidget * {
        asked = scope;
        return new QLabel(u"call"_s);
    });
    auto *voice = m_stack->findChild<QAbstractButton *>(u"project.chat.voice"_s);
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->accessibleName(), u"Project voice call"_s);
    QTest::mouseClick(voice, Qt::LeftButton);
    ASSERT_EQ(m_stack->depth(), 2);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->projectID, std::optional<qint64>(project));
}

// ---- screenshots (for looking, not asserting)

class ProjectChatShots : public ProjectChatViewTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(ProjectChatShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"project-chat"_s, dataFolder() + u"/shots"_s);
    say(u"user"_s, u"Can you plan the spring beds?"_s);
    say(u"assistant"_s, u"**Plan ready.** Tomatoes on the south side, herbs by the door."_s);
    say(u"assistant"_s, u"תוכנית השתילה מוכנה: עגבניות בצד הדרומי."_s);
    standin().answer(contextPath, 200, contextOf(u"preparing"_s));
    open();
    // Waits past the text shown before the first answer, so the picture has the bar in the state
    // the server gave it.
    ASSERT_TRUE(waitUntil([&] {
        auto *text = m_stack->findChild<QLabel *>(u"project.chat.context.text"_s);
        return text && !text->text().isEmpty() && !text->text().startsWith(u"Preparing project context"_s);
    }));
    shots.save(*m_stack, u"page"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, ProjectChatShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace project_chat_view_test_file
