#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include "chat/timeline/task_thread_row.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/symbol_view.h"
#include "net/act.h"
#include "standin/system/admin_routes.h"
#include "support/quiet_after.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "system/admin/admin_view.h"
#include "system/admin/workspace_member_view.h"
#include "system/admin/workspaces_section.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace workspaces_view_test {

namespace {

const QString spacesPath = u"webapi/admin/workspaces"_s;
// Scripting, counting and reading back requests all go by this text, so it has to match the path
// the view asks for when its scope is u_noa.
const QString noaPath = u"webapi/admin/workspaces/members/u_noa/messages"_s;

// Builds the body of a transcript reply. The name in `who` matters to tests that read the page
// title or the label on the member's own messages.
QByteArray page(const QJsonArray &messages, bool more, const QString &who = u"noa"_s)
{
    return QJsonDocument(QJsonObject {{u"member"_s, QJsonObject {{u"username"_s, who}}},
                             {u"messages"_s, messages}, {u"has_more"_s, more}})
        .toJson(QJsonDocument::Compact);
}

// Messages `from` to `to` (not included) of the demo member.
QJsonArray slice(int from, int to)
{
    // Indexes run from oldest to newest and are not checked here, so the caller must keep `from`
    // and `to` within the demo list. For example, slice(170, 180) gives the ten newest of 180
    // messages.
    const QJsonArray all = standin::memberMessages(u"u_noa"_s);
    QJsonArray out;
    for (int i = from; i < to; ++i)
        out.append(all[i]);
    return out;
}

qint64 seqAt(int index)
{
    return standin::memberMessages(u"u_noa"_s)[index].toObject()[u"seq"_s].toInteger();
}

// Holds at most one console stack and one free-standing member view per test, and offers the waits
// and lookups that the tests share.
class WorkspacesTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        // The widgets go before the base class tears down the session they were opened in. The two
        // variables belong to the whole process, so without the unsetting a preset would leak into
        // whichever test runs next.
        stack.reset();
        member.reset();
        qunsetenv("QV_ADMIN_PAGE");
        qunsetenv("QV_ADMIN_MEMBER");
        SignedInTest::TearDown();
    }
    AdminView *openConsole()
    {
        auto *console = new AdminView;
        stack = std::make_unique<PageStack>(console, AdminView::title(), u"admin"_s);
        // Member rows are built only as they come into view, and the section test expects them
        // without scrolling, hence the great height.
        stack->resize(760, 3600);
        stack->show();
        return console;
    }
    WorkspaceMemberView &openMember(const QString &scope, const QString &name = {})
    {
        // A second call destroys the view from the first, so references returned earlier become
        // invalid.
        member = std::make_unique<WorkspaceMemberView>(scope, name);
        member->resize(640, 900);
        member->show();
        return *member;
    }
    // Waits for a loaded value with no load still running. A first page that fails does not count
    // as success here, so the test of that case waits for the failure text instead. openMember has
    // to come first, since `member` is dereferenced.
    bool firstPage()
    {
        return waitUntil(
            [&] { return member->feed() && member->feed()->value() && !member->feed()->loading(); });
    }
    template <typename T> QList<T *> all(QWidget *root, const QString &id) const
    {
        // Searches the whole subtree, not just direct children. Tests compare the results by
        // position, so they also depend on the order in which findChildren walks the widgets.
        return root->findChildren<T *>(id);
    }
    static QStringList texts(QWidget *root, const QString &id)
    {
        QStringList out;
        for (QLabel *label : root->findChildren<QLabel *>(id))
            out.append(label->text());
        return out;
    }
    static QList<qint64> seqs(const QList<WorkspaceTranscript::Message> &rows)
    {
        QList<qint64> out;
        for (const auto &row : rows)
            out.append(row.seq);
        return out;
    }

    std::unique_ptr<PageStack> stack;
    std::unique_ptr<WorkspaceMemberView> member;
};

// ---- the section

TEST_F(WorkspacesTest, SectionShowsCardsSavingsAndMembersInOrder)
{
    AdminView *console = openConsole();
    ASSERT_TRUE(waitUntil([&] { return console->spaces().value() != nullptr; }));
    // The cards are placed from the event loop.
    ASSERT_TRUE(waitUntil([&] { return texts(console, u"admin.workspace.name"_s).size() == 3; }));
    // Widgets given to deleteLater stay in the tree until this event is delivered, and
    // findChildren would still return them. Flushing it keeps replaced widgets out of the lists
    // compared below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget *heading = console->findChild<QLabel *>(u"admin.workspaces"_s);
    ASSERT_TRUE(heading);
    EXPECT_EQ(static_cast<QLabel *>(heading)->text(), u"Corvane AI Workspace"_s);
    EXPECT_EQ(texts(console, u"admin.workspace.name"_s),
        (QStringList {u"Orvane Foods"_s, u"ws-lab"_s, u"ניסיון"_s}));
    // Hosts only where sent.
    EXPECT_EQ(texts(console, u"admin.workspace.host"_s), (QStringList {u"main.example"_s, u"lab.example"_s}));
    QStringList pills;
    for (Pill *pill : all<Pill>(console, u"admin.workspace.model"_s))
        pills.append(pill->text());
    EXPECT_EQ(pills, (QStringList {u"Opus 4.5 + Sonnet 5.5"_s, u"gpt-5"_s, u"Opus 4.5 + Sonnet 5.5"_s}));
    // Only the first four figures are compared. Those of later cards may follow in the same list
    // and are left unchecked.
    EXPECT_EQ(texts(console, u"admin.workspace.savings.value"_s).mid(0, 4),
        (QStringList {u"480K"_s, u"$12"_s, u"$3.20"_s, u"$8.30"_s}));
    EXPECT_EQ(texts(console, u"admin.workspace.savings.label"_s).mid(0, 4),
        (QStringList {u"tokens, 7 days"_s, u"on Opus"_s, u"paid"_s, u"saved"_s}));
    // Largest all-time saving first.
    EXPECT_EQ(texts(console, u"admin.workspace.memberSaving.name"_s),
        (QStringList {u"noa"_s, u"guest"_s, u"demo"_s}));
    const QStringList since = texts(console, u"admin.workspace.since"_s);
    // An ASSERT ends the test on a mismatch, so the indexing after it cannot run past the end of
    // the list.
    ASSERT_EQ(since.size(), 2);
    EXPECT_TRUE(since[1].startsWith(u"Since the switch (): saved "_s)) << since[1].toStdString();
    EXPECT_EQ(texts(console, u"admin.workspace.noUsers"_s), (QStringList {u"No users yet."_s}));
    // Member rows are built as they come into view.
    ASSERT_TRUE(waitUntil([&] { return texts(console, u"admin.workspace.member.seen"_s).size() == 4; }));
    // The member without a scope is found by its name.
    EXPECT_TRUE(console->findChild<QWidget *>(u"admin.workspace.member.guest"_s));
    EXPECT_TRUE(console->findChild<QWidget *>(u"admin.workspace.member.u_noa"_s));
    const QStringList seen = texts(console, u"admin.workspace.member.seen"_s);
    ASSERT_EQ(seen.size(), 4);
    EXPECT_TRUE(seen[2].endsWith(u" · Not active yet"_s)) << seen[2].toStdString();
    // Takes the text before the first separator, which also pins the singular: one message must
    // not read as "1 messages".
    EXPECT_EQ(seen[3].section(u" · "_s, 0, 0), u"1 message"_s);
    EXPECT_EQ(all<QWidget>(console, u"admin.workspace.focus"_s).size(), 4);
}

TEST_F(WorkspacesTest, StatusElementFollowsTheLoader)
{
    // Holds back the workspaces reply so that the overview arrives first. That leaves a moment in
    // which the console is filled but the section is still loading, which is when the loading
    // element must exist.
    standin().delay(spacesPath, 400, 1);
    AdminView *console = openConsole();
    ASSERT_TRUE(waitUntil([&] { return console->feed().value() != nullptr; }));
    EXPECT_TRUE(console->findChild<QWidget *>(u"admin.workspaces.loading"_s));
    ASSERT_TRUE(waitUntil([&] { return console->spaces().value() != nullptr; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(console->findChild<QWidget *>(u"admin.workspaces.loading"_s));

    // A failed reload stands above the cards it leaves.
    standin().answer(spacesPath, 500, R"({"detail":"Spaces broke"})", "application/json", 1);
    // A reply of 500 does not make refresh() throw. The failure reaches the reader only through
    // the element checked below.
    ASSERT_NO_THROW(run(console->screen()->refresh()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget *failure = console->findChild<QWidget *>(u"admin.workspaces.failure"_s);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(texts(failure, u"admin.workspace.symbolText"_s).value(0).contains(u"Spaces broke"_s));
    QWidget *firstCard = console->findChild<QWidget *>(u"admin.workspace.ws-main"_s);
    ASSERT_TRUE(firstCard);
    // Lets pending layout run, since the failure element has just been added and positions read
    // earlier could be stale. Both positions are mapped to the window because the two widgets need
    // not share a parent.
    QCoreApplication::processEvents();
    EXPECT_LT(
        failure->mapTo(failure->window(), QPoint()).y(), firstCard->mapTo(firstCard->window(), QPoint()).y());

    standin().setPage(spacesPath, R"({"workspaces":[]})");
    ASSERT_NO_THROW(run(console->screen()->refresh()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(texts(console, u"admin.workspaces.emptyText"_s), (QStringList {u"No workspaces yet."_s}));
}

// Covers three states: nothing counted gives no widget at all, two pending alone give the seal,
// and three off-work out of ten judged give the triangle. The line is made without a parent, so
// the test owns it through unique_ptr.
TEST_F(WorkspacesTest, FocusLineTakesItsSymbol)
{
    WorkspacesFeed::Focus focus;
    EXPECT_EQ(WorkspacesSection::focusLine(focus), nullptr);
    focus.pending = 2;
    std::unique_ptr<QWidget> green(WorkspacesSection::focusLine(focus));
    ASSERT_TRUE(green);
    EXPECT_EQ(green->findChild<SymbolView *>()->name(), u"checkmark.seal"_s);
    focus.judged = 10;
    focus.other = 3;
    std::unique_ptr<QWidget> pink(WorkspacesSection::focusLine(focus));
    EXPECT_EQ(pink->findChild<SymbolView *>()->name(), u"exclamationmark.triangle"_s);
}

TEST_F(WorkspacesTest, MemberRowPushesThatMembersPage)
{
    AdminView *console = openConsole();
    ASSERT_TRUE(
        waitUntil([&] { return console->findChild<QAbstractButton *>(u"admin.workspace.member.u_noa"_s); }));
    console->findChild<QAbstractButton *>(u"admin.workspace.member.u_noa"_s)->click();
    // The depth counts pushed pages and leaves out the console at the bottom, so one push gives 1
    // and a pop brings it back to 0.
    ASSERT_EQ(stack->depth(), 1);
    auto *view = qobject_cast<WorkspaceMemberView *>(stack->current());
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return view->feed()->value() != nullptr; }));
    EXPECT_EQ(view->who(), u"noa"_s);
    // The stack shows the name that came with the transcript, which is why the title is read only
    // after the feed has a value.
    EXPECT_EQ(stack->title(), u"noa"_s);
    EXPECT_EQ(standin().last(noaPath).queryItem(u"limit"_s), u"50"_s);
}

// One preset scope and the request it must lead to. The name becomes part of the test's name.
struct PresetRow
{
    const char *name;
    const char *scope;
    // The path asked for, percent-encoded; empty for none.
    const char *path;
};

class MemberPresets : public WorkspacesTest, public testing::WithParamInterface<PresetRow>
{
};

TEST_P(MemberPresets, PushOnceAndNeverLeaveTheirPath)
{
    // Set before the console exists, because opening the console is what pushes the preset
    // member's page.
    qputenv("QV_ADMIN_MEMBER", GetParam().scope);
    QStringList asked;
    // Receiver of the connection below. It is declared after `asked` and so destroyed before it,
    // which disconnects the lambda before the list it captures by reference is gone.
    QObject context;
    QObject::connect(&standin(), &Standin::requestSeen, &context, [&](const QString &path) {
        // Requests under webapi/auth are recorded too, so a scope that led the view there would
        // show up as an unexpected entry.
        if (path.startsWith(u"webapi/admin/workspaces/members"_s) || path.startsWith(u"webapi/auth"_s))
            asked.append(path);
    });
    openConsole();
    ASSERT_TRUE(waitUntil([&] { return stack->depth() == 1; }));
    auto *view = qobject_cast<WorkspaceMemberView *>(stack->current());
    ASSERT_TRUE(view);
    if (QString::fromUtf8(GetParam().path).isEmpty()) {
        quietAfter(standin(), 0); // a request sent after the push reaches the service after it
        EXPECT_TRUE(asked.isEmpty()) << asked.join(u' ').toStdString();
        // With no usable scope the page is still pushed, but it shows the same placeholder as an
        // empty transcript and does not report a failure.
        EXPECT_EQ(view->findChild<Placeholder *>(u"admin.workspace.placeholder"_s)->titleLabel()->text(),
            u"No messages yet."_s);
        EXPECT_TRUE(view->findChild<Placeholder *>(u"admin.workspace.placeholder"_s)->isVisibleTo(view));
    } else {
        ASSERT_TRUE(waitUntil([&] { return !asked.isEmpty(); }));
        EXPECT_EQ(asked.value(0), QString::fromUtf8(GetParam().path));
    }
    // Shown again, the console pushes nothing more: the showing has been handled whole once the
    // overview it asked for has come back.
    stack->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Created ahead of the hide and show, so that the overview reply they cause cannot come in
    // before anything is listening.
    const RepliesReceived replies;
    stack->hide();
    stack->show();
    ASSERT_TRUE(replies.waitFor(u"webapi/admin/overview"_s));
    EXPECT_EQ(stack->depth(), 0);
}

// In "../x" the slash goes out as %2F, so the whole scope stays one path segment. A bare ".." has
// no slash to encode and percent-encoding leaves dots as they are, so it would still mean the
// parent folder. It is therefore expected to send nothing, as with an empty scope.
const PresetRow presetRows[] = {
    {"plain", "u_noa", "webapi/admin/workspaces/members/u_noa/messages"},
    {"climbing", "../x", "webapi/admin/workspaces/members/..%2Fx/messages"},
    // The stand-in shows the segment decoded; the query it read is still the view's own.
    {"query", "a?b#c", "webapi/admin/workspaces/members/a?b#c/messages"},
    {"empty", "", ""},
    {"dots", "..", ""},
};

// GoogleTest puts the returned text into the test's name, so the row names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, MemberPresets, testing::ValuesIn(presetRows),
    [](const testing::TestParamInfo<PresetRow> &info) { return std::string(info.param.name); });

// ---- the member view

struct TitleRow
{
    const char *name;
    const char *scope;
    const char *given;
    const char *title;
};

class Titles : public WorkspacesTest, public testing::WithParamInterface<TitleRow>
{
};

// The sources of the title are tried in a fixed order. A transcript that names its member wins
// over the name given by the caller, and an empty given name counts as none, which leaves the
// scope.
TEST_P(Titles, TranscriptNameThenGivenNameThenScope)
{
    WorkspaceMemberView &view
        = openMember(QString::fromUtf8(GetParam().scope), QString::fromUtf8(GetParam().given));
    ASSERT_TRUE(firstPage());
    EXPECT_EQ(view.who(), QString::fromUtf8(GetParam().title));
}

const TitleRow titleRows[] = {
    {"transcript", "u_noa", "Given", "noa"},
    {"given", "nobody", "Given", "Given"},
    {"scope", "nobody", "", "nobody"},
};

INSTANTIATE_TEST_SUITE_P(Rows, Titles, testing::ValuesIn(titleRows),
    [](const testing::TestParamInfo<TitleRow> &info) { return std::string(info.param.name); });

TEST_F(WorkspacesTest, NewestAtTheBottomThenEarlierKeepsTheReaderInPlace)
{
    WorkspaceMemberView &view = openMember(u"u_noa"_s);
    ASSERT_TRUE(firstPage());
    ASSERT_EQ(view.rows().size(), 50);
    // The first page holds the newest 50 of the demo messages, indexes 130 to 179. The expected
    // counts in the paging tests rest on this range.
    EXPECT_EQ(view.rows().last().seq, seqAt(179));
    EXPECT_TRUE(view.more());
    QScrollBar *bar = view.scroller()->verticalScrollBar();
    // The check for a maximum above zero matters: before layout both value and maximum are 0, and
    // the list would pass as scrolled to the bottom.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));

    // Read before the click, because the first row changes once earlier messages are merged in.
    const qint64 anchor = view.rows().first().seq;
    QAbstractButton *button = view.findChild<QAbstractButton *>(u"admin.workspace.earlier"_s);
    ASSERT_TRUE(button && button->isVisibleTo(&view));
    const int before = standin().count(noaPath);
    button->click();
    // The second click comes while the first request is still running and must be dropped, so the
    // count below rises by one and not two.
    button->click();
    ASSERT_TRUE(waitUntil([&] { return view.rows().size() == 100 && !view.act().isBusy(u"earlier"_s); }));
    EXPECT_EQ(standin().count(noaPath), before + 1);
    EXPECT_EQ(standin().last(noaPath).queryItem(u"before"_s), QString::number(anchor));
    // The reader's row comes back to where it was once the earlier rows are laid out above it.
    waitUntil([&] {
        QWidget *row = view.rowOf(anchor);
        return row && std::abs(row->mapTo(view.scroller()->viewport(), QPoint()).y() - 14) <= 2;
    });
    // The wait above may time out without failing the test. The row is looked up again here so
    // that a failure reports the real position. Its top has to lie 12 to 16 pixels below the top
    // of the viewport.
    QWidget *kept = view.rowOf(anchor);
    ASSERT_TRUE(kept) << bar->value() << " of " << bar->maximum();
    const int top = kept->mapTo(view.scroller()->viewport(), QPoint()).y();
    EXPECT_NEAR(top, 14, 2);
}

// One paging case: the replies to script and the state expected after a single call of earlier().
struct PagingRow
{
    const char *name;
    // The first page, or empty for the stand-in's own.
    std::function<QByteArray()> first;
    // The earlier page, or empty for the stand-in's own; a status of 500 fails it.
    std::function<QByteArray()> earlier;
    // Used only when `earlier` is set, since otherwise no reply is scripted for that request.
    int status;
    // How many messages the merge must add above the first page, not how many the reply carried.
    int older;
    bool more;
    bool failed;
};

class Paging : public WorkspacesTest, public testing::WithParamInterface<PagingRow>
{
};

TEST_P(Paging, MergesOnlyNewMessagesAboveTheOldFirst)
{
    if (GetParam().first)
        standin().answer(noaPath, 200, GetParam().first(), "application/json", 1);
    WorkspaceMemberView &view = openMember(u"u_noa"_s);
    ASSERT_TRUE(firstPage());
    const QList<qint64> newest = seqs(view.rows());
    QAbstractButton *button = view.findChild<QAbstractButton *>(u"admin.workspace.earlier"_s);
    if (GetParam().earlier)
        standin().answer(noaPath, GetParam().status, GetParam().earlier(), "application/json", 1);
    view.earlier();
    // Relies on earlier() being busy by the time it returns, or the wait would end before the
    // reply came. Where there is nothing more to load it ends at once, which suits that case.
    ASSERT_TRUE(waitUntil([&] { return !view.act().isBusy(u"earlier"_s); }));
    EXPECT_EQ(view.older().size(), GetParam().older);
    EXPECT_EQ(view.more(), GetParam().more);
    EXPECT_EQ(button->isVisibleTo(&view), GetParam().more);
    const QList<qint64> rows = seqs(view.rows());
    // A set drops repeats, so equal sizes mean that no message appears twice. The next check makes
    // sure the merge left the first page unchanged at the end of the list.
    EXPECT_EQ(QSet<qint64>(rows.begin(), rows.end()).size(), rows.size());
    EXPECT_EQ(rows.mid(rows.size() - newest.size()), newest);
    EXPECT_EQ(view.act().failure().isEmpty(), !GetParam().failed) << view.act().failure().toStdString();
    EXPECT_EQ(
        view.findChild<QLabel *>(u"admin.workspace.earlierFailure"_s)->isVisibleTo(&view), GetParam().failed);
}

// Counts follow from a first page of indexes 130 to 179. In "overlapping", 90 to 139 arrive, the
// last ten are known and 40 are added. In "knownOnly" nothing is new, so `more` turns false
// although the reply said true; otherwise the button would keep asking for the same page. A
// failure leaves `more` true, so the reader can try again.
const PagingRow pagingRows[] = {
    {"firstWithoutMore", [] { return page(slice(170, 180), false); }, {}, 200, 0, false, false},
    {"knownOnly", {}, [] { return page(slice(140, 180), true); }, 200, 0, false, false},
    {"overlapping", {}, [] { return page(slice(90, 140), true); }, 200, 40, true, false},
    {"lastPage", {}, [] { return page(slice(100, 130), false); }, 200, 30, false, false},
    {"duplicatesInThePage", {},
        [] {
            // Sends indexes 120 to 124 twice over, ten entries in all, of which five may be kept.
            const QJsonArray once = slice(120, 125);
            QJsonArray twice;
            for (int round = 0; round < 2; ++round) {
                for (qsizetype i = 0; i < once.size(); ++i)
                    twice.append(once.at(i));
            }
            return page(twice, true);
        },
        200, 5, true, false},
    {"failure", {}, [] { return QByteArray(R"({"detail":"Paging broke"})"); }, 500, 0, true, true},
};

INSTANTIATE_TEST_SUITE_P(Rows, Paging, testing::ValuesIn(pagingRows),
    [](const testing::TestParamInfo<PagingRow> &info) { return std::string(info.param.name); });

// Checks that duplicates are judged against the rows present when the earlier page lands, not
// those present when it was asked for.
TEST_F(WorkspacesTest, EarlierPageMergesAgainstARowsReloadThatLandedFirst)
{
    WorkspaceMemberView &view = openMember(u"u_noa"_s);
    ASSERT_TRUE(firstPage());
    standin().delay(noaPath, 500, 1);
    const int sent = standin().count(noaPath);
    view.earlier();
    // The delayed reply has to be taken by the earlier request. Only once that request has arrived
    // is the next answer scripted, so that the reload gets it.
    ASSERT_TRUE(waitUntil([&] { return standin().count(noaPath) == sent + 1; }));
    // The newest page reloads with ten messages that the earlier page brings too.
    standin().answer(noaPath, 200, page(slice(120, 180), true), "application/json", 1);
    // Showing the view again is what reloads the newest page.
    view.hide();
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.rows().size() == 60; }));
    ASSERT_TRUE(waitUntil([&] { return !view.act().isBusy(u"earlier"_s); }));
    // The earlier page covers indexes 80 to 129. The reload already brought 120 to 179, so 120 to
    // 129 are dropped and 80 to 119 remain: 40 older plus 60 newest make 100 rows starting at
    // index 80.
    EXPECT_EQ(view.older().size(), 40);
    const QList<qint64> rows = seqs(view.rows());
    EXPECT_EQ(rows.size(), 100);
    EXPECT_EQ(QSet<qint64>(rows.begin(), rows.end()).size(), 100);
    EXPECT_EQ(rows.first(), seqAt(80));
}

// With no rows to fall back on, the failure takes the placeholder's title and the message list is
// hidden. This differs from a failed earlier page, which leaves the rows and shows its own label.
TEST_F(WorkspacesTest, FirstPageFailureReplacesTheList)
{
    standin().answer(noaPath, 500, R"({"detail":"Transcript broke"})", "application/json", 1);
    WorkspaceMemberView &view = openMember(u"u_noa"_s);
    ASSERT_TRUE(waitUntil([&] { return !view.feed()->failure().isEmpty(); }));
    auto *placeholder = view.findChild<Placeholder *>(u"admin.workspace.placeholder"_s);
    EXPECT_TRUE(placeholder->isVisibleTo(&view));
    EXPECT_TRUE(placeholder->titleLabel()->text().contains(u"Transcript broke"_s));
    EXPECT_FALSE(view.findChild<QWidget *>(u"admin.workspace.messages"_s)->isVisibleTo(&view));
}

struct FileRow
{
    const char *name;
    const char *url;
    // The address expected back, or "none" where adminFile returns no value.
    const char *kept;
};

class AdminFiles : public testing::TestWithParam<FileRow>
{
};

TEST_P(AdminFiles, OnlyFilesThatStayUnderTheConsolesPrefix)
{
    const std::optional<QString> kept = WorkspaceMemberView::adminFile(QString::fromUtf8(GetParam().url));
    EXPECT_EQ(kept.value_or(u"none"_s), QString::fromUtf8(GetParam().kept));
}

// Dot segments are resolved before the prefix is compared, in plain or escaped form. So
// "/webapi/admin/x/../files/a1" becomes "/webapi/admin/files/a1" and is kept, while
// "/webapi/admin/../auth/me" becomes "/webapi/auth/me" and is refused. The prefix ends in a slash,
// which rules out "administrator", and something must follow it.
const FileRow fileRows[] = {
    {"plain", "/webapi/admin/files/a1", "/webapi/admin/files/a1"},
    {"withQuery", "/webapi/admin/files/a1?inline=1", "/webapi/admin/files/a1?inline=1"},
    {"dotInside", "/webapi/admin/./files/a1", "/webapi/admin/files/a1"},
    {"climbsBackIn", "/webapi/admin/x/../files/a1", "/webapi/admin/files/a1"},
    {"climbsOut", "/webapi/admin/../auth/me", "none"},
    {"escapedDots", "/webapi/admin/%2e%2e/auth/me", "none"},
    {"escapedSlash", "/webapi/admin/..%2fauth", "none"},
    {"backslash", "/webapi/admin/..\\auth", "none"},
    {"otherPrefix", "/webapi/files/a1", "none"},
    {"prefixAlone", "/webapi/admin/", "none"},
    {"lookalike", "/webapi/administrator/a1", "none"},
    {"relative", "webapi/admin/files/a1", "none"},
    {"scheme", "https://elsewhere.example/webapi/admin/files/a1", "none"},
    {"host", "//elsewhere.example/webapi/admin/files/a1", "none"},
    {"javascript", "javascript:alert(1)", "none"},
    {"empty", "", "none"},
};

INSTANTIATE_TEST_SUITE_P(Rows, AdminFiles, testing::ValuesIn(fileRows),
    [](const testing::TestParamInfo<FileRow> &info) { return std::string(info.param.name); });

TEST_F(WorkspacesTest, RowsCarryPillsTimesAndOnlyAdminFiles)
{
    const QJsonObject files {{u"id"_s, u"f1"_s}, {u"name"_s, u"a.png"_s}, {u"mime"_s, u"image/png"_s},
        {u"url"_s, u"/webapi/admin/files/adm-photo"_s}};
    // Starts with the right prefix but resolves to /webapi/files/f-photo. That is the path whose
    // request count must stay at zero below.
    const QJsonObject outside {{u"id"_s, u"f2"_s}, {u"name"_s, u"b.png"_s}, {u"mime"_s, u"image/png"_s},
        {u"url"_s, u"/webapi/admin/../files/f-photo"_s}};
    const QJsonArray messages {QJsonObject {{u"seq"_s, 1}, {u"role"_s, u"user"_s}, {u"text"_s, u"lunch?"_s},
                                   {u"created_at"_s, 0}, {u"focus"_s, u"other"_s},
                                   {u"project_title"_s, u"Roof"_s}, {u"attachments"_s, QJsonArray {outside}}},
        QJsonObject {{u"seq"_s, 2}, {u"role"_s, u"assistant"_s}, {u"text"_s, u"Pasta."_s},
            {u"created_at"_s, 1766100000}, {u"focus"_s, u"other"_s},
            {u"attachments"_s, QJsonArray {files, outside}}},
        QJsonObject {{u"seq"_s, 3}, {u"role"_s, u"user"_s}, {u"text"_s, u"thanks"_s},
            {u"created_at"_s, 1766100100}, {u"focus"_s, u""_s}}};
    standin().answer(noaPath, 200, page(messages, false), "application/json", 1);
    WorkspaceMemberView &view = openMember(u"u_noa"_s);
    ASSERT_TRUE(firstPage());
    ASSERT_TRUE(waitUntil([&] { return view.rowOf(1) && view.rowOf(2) && view.rowOf(3); }));
    // The pill needs both a focus of "other" and the member as the sender. Message 2 has that
    // focus but comes from the assistant, and message 3 has an empty focus.
    EXPECT_EQ(all<Pill>(view.rowOf(1), u"admin.workspace.offwork"_s).size(), 1);
    EXPECT_EQ(all<Pill>(view.rowOf(2), u"admin.workspace.offwork"_s).size(), 0);
    EXPECT_EQ(all<Pill>(view.rowOf(3), u"admin.workspace.offwork"_s).size(), 0);
    EXPECT_EQ(all<Pill>(view.rowOf(1), u"admin.workspace.project"_s).value(0)->text(), u"Roof"_s);
    // Dereferences the row without a check, so it may be used only after the wait above has seen
    // all three rows built.
    const auto card = [&](qint64 seq) { return view.rowOf(seq)->findChild<TaskThreadRow *>(); };
    // A created_at of 0 counts as no time, so the row carries none instead of a date in 1970.
    EXPECT_FALSE(card(1)->content().when.has_value());
    EXPECT_TRUE(card(1)->content().attachments.isEmpty());
    EXPECT_EQ(card(1)->content().label.value_or(QString()), u"noa"_s);
    EXPECT_EQ(card(2)->content().label.value_or(QString()), u"AI"_s);
    ASSERT_EQ(card(2)->content().attachments.size(), 1);
    EXPECT_EQ(card(2)->content().attachments[0].url.value_or(QString()), u"/webapi/admin/files/adm-photo"_s);
    EXPECT_TRUE(card(2)->content().fetchByURL);
    // The file under the console's prefix loads with the session.
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/admin/files/adm-photo"_s) >= 1; }));
    // Asked after the permitted file has been requested, so the rows have already had their chance
    // to load attachments.
    EXPECT_EQ(standin().count(u"webapi/files/f-photo"_s), 0);
    EXPECT_FALSE(view.findChild<QAbstractButton *>(u"admin.workspace.earlier"_s)->isVisibleTo(&view));
}

TEST_F(WorkspacesTest, BadInputStaysResponsive)
{
    // Out of order, duplicated and one message of a megabyte.
    QJsonArray messages;
    // 7919 leaves 19 when divided by 50 and shares no factor with 50, so the formula gives each
    // number from 5000 to 5049 once, in mixed order: 5000, 5019, 5038, 5007 and so on.
    for (int i = 0; i < 50; ++i)
        messages.append(
            QJsonObject {{u"seq"_s, (i * 7919) % 50 + 5000}, {u"role"_s, i % 2 ? u"assistant"_s : u"user"_s},
                {u"text"_s, i == 10 ? QString(1 << 20, u'x') : u"m %1"_s.arg(i)}});
    messages.append(messages[3]);
    standin().answer(noaPath, 200, page(messages, true), "application/json", 1);
    WorkspaceMemberView &view = openMember(u"u_noa"_s);
    ASSERT_TRUE(waitUntil([&] { return view.feed()->value() != nullptr; }));
    // The repeated message stays: 50 plus 1 rows. Duplicates are dropped when an earlier page is
    // merged, not within the first page itself.
    EXPECT_EQ(view.rows().size(), 51);
    // A hundred pages of fifty, none known.
    for (int p = 0; p < 100; ++p) {
        QJsonArray older;
        for (int i = 0; i < 50; ++i)
            older.append(
                QJsonObject {{u"seq"_s, 4999 - p * 50 - i}, {u"role"_s, u"user"_s}, {u"text"_s, u"o"_s}});
        standin().answer(noaPath, 200, page(older, true), "application/json", 1);
        view.earlier();
        ASSERT_TRUE(waitUntil([&] { return !view.act().isBusy(u"earlier"_s); }));
    }
    EXPECT_EQ(view.older().size(), 5000);
    EXPECT_TRUE(view.more());
}

class WorkspaceShots : public WorkspacesTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(WorkspaceShots, SectionAndMemberPage)
{
    // Comes before any widget is opened, so an ordinary run spends no time here.
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"admin"_s, QString());
    qputenv("QV_ADMIN_PAGE", "workspaces");
    AdminView *console = openConsole();
    // Waits for both replies, because content that arrived later could move the section after its
    // position has been measured.
    ASSERT_TRUE(waitUntil([&] { return console->spaces().value() && console->feed().value(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget *section = console->findChild<QWidget *>(u"admin.workspaces.section"_s);
    ASSERT_TRUE(section);
    // Brought into the console's view, where its rows are built.
    QScrollArea *scroll = console->findChild<QScrollArea *>();
    // The section's offset inside the scrolled content is the bar value that puts its top at the
    // top of the viewport.
    scroll->verticalScrollBar()->setValue(section->mapTo(scroll->widget(), QPoint()).y());
    QTest::qWait(150);
    shots.save(*section, u"workspaces"_s);

    console->findChild<QAbstractButton *>(u"admin.workspace.member.u_noa"_s)->click();
    auto *view = qobject_cast<WorkspaceMemberView *>(stack->current());
    ASSERT_TRUE(view);
    ASSERT_TRUE(waitUntil([&] { return view->feed()->value() != nullptr; }));
    QTest::qWait(300);
    // Up to the message with files, with the earlier button above it.
    view->earlier();
    // The 50 older messages are indexes 80 to 129, which brings in index 92, the message looked
    // for below.
    ASSERT_TRUE(waitUntil([&] { return view->older().size() == 50; }));
    QTest::qWait(300);
    // Scrolled by the reader, as a wheel or the keys would.
    const qint64 files = seqAt(92);
    QScrollBar *bar = view->scroller()->verticalScrollBar();
    // A row's widget may not exist until the list is scrolled near it, so this pages upwards until
    // it does. The limit of 60 steps keeps a missing row from looping forever.
    for (int i = 0; i < 60 && !view->rowOf(files); ++i) {
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        QTest::qWait(20);
    }
    // Moves in single steps until the row's top is less than 40 pixels from 200 in the viewport. A
    // row at 300 is too low, so the bar moves down and the row rises. It gives up after 40 steps
    // or when the row's widget is gone, and the picture is taken anyway.
    for (int i = 0; i < 40; ++i) {
        QWidget *row = view->rowOf(files);
        if (!row || std::abs(row->mapTo(view->scroller()->viewport(), QPoint()).y() - 200) < 40)
            break;
        bar->triggerAction(row->mapTo(view->scroller()->viewport(), QPoint()).y() > 200
                ? QAbstractSlider::SliderSingleStepAdd
                : QAbstractSlider::SliderSingleStepSub);
        QTest::qWait(5);
    }
    QTest::qWait(600);
    shots.save(*stack, u"member"_s);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    QTest::qWait(300);
    shots.save(*stack, u"member-top"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, WorkspaceShots, testing::ValuesIn(everyLook()), shotName);
// Runs the same test in Russian by day and by night. The prefix has to differ from "Looks",
// because two instantiations of one suite may not share a name.
INSTANTIATE_TEST_SUITE_P(Russian, WorkspaceShots,
    testing::Values(
        ShotCase {"ru_day", L::Language::Ru, false}, ShotCase {"ru_night", L::Language::Ru, true}),
    shotName);

} // namespace

} // namespace workspaces_view_test
