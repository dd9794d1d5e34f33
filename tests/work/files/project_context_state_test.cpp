#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <stop_token>

#include "core/app_paths.h"
#include "core/clock.h"
#include "core/decode.h"
#include "core/lang.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "app/session.h"
#include "app/files/stored_files.h"
#include "chat/store/chat_store.h"
#include "platform/desktop_files.h"
#include "standin/work/work_project_chat.h"
#include "work/files/project_context_state.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace project_context_state_test_file {

namespace {

using Setting = standin::WorkProjectChat::Setting;

constexpr qint64 roofProject = 12; // the demo's project with a PDF and a photo
constexpr qint64 pricesProject = 26; // a CSV and a PDF
constexpr qint64 taxProject = 18; // a spreadsheet
constexpr qint64 plainProject = 21; // no files

class ContextStateTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // These tests hear every wait asked of the clock. The main chat, once an earlier test of
        // the process opened it, refreshes for as long as the process lives, so it goes first.
        ChatStore::resetForTesting();
    }
    // Clears the hooks here for derived fixtures too: ContextOpenTest installs ones that capture
    // the fixture, and they must not outlive it.
    void TearDown() override
    {
        StoredFiles::setMessageForTesting({});
        DesktopFiles::setOpenerForTesting({});
        SignedInTest::TearDown();
    }

    static QString path(qint64 project) { return ProjectContextState::path(project); }

    // As if the page was loaded earlier in this run: the memo holds it.
    void remember(qint64 project, const QByteArray &json)
    {
        const Decoder decoder = Decoder::of<ProjectChatContextReply>();
        ProjectCache::remember(
            decoder.decode(json), ProjectCache::digest(json), path(project), session().user, decoder);
    }
    standin::WorkProjectChat &chat() { return standin().state<standin::WorkProjectChat>(); }

    // Every wait asked of the clock, in app seconds.
    QList<double> &observeWaits()
    {
        // The watch is a member, so it keeps listening until the fixture goes. It is declared
        // after m_waits and is therefore destroyed first, before the list its callback appends to.
        // The returned reference grows as the test runs.
        m_clockWatch.emplace([this](double seconds) { m_waits.append(seconds); });
        return m_waits;
    }

    QList<double> m_waits;
    std::optional<ClockWatch> m_clockWatch;
};

// Uses lstat, so a symbolic link would be judged itself and not through its target. The mask keeps
// the permission bits alone: a regular file's mode 0100600 gives 0600. A missing path gives -1,
// which matches no expected mode.
int permissionsOf(const QString &path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

// Both arguments are pasted into the JSON unescaped. Anything in extra follows the mode field
// directly, so it has to begin with a comma.
QByteArray contextWith(const QString &status, const QString &extra = {})
{
    return (u"{\"status\":\""_s + status + u"\",\"mode\":\"complete\""_s + extra + u"}"_s).toUtf8();
}

// ---- the bar's line and symbol

struct LabelCase
{
    const char *name;
    std::optional<QByteArray> context; // remembered; none: the memo is empty
    bool failed; // a load failed after it
    L::Language language;
    QString label;
    QString icon;
};
class ContextLabels : public ContextStateTest, public testing::WithParamInterface<LabelCase>
{
};

// Runs one row: an optional remembered context, an optional failed load on top of it, then the
// label and the symbol in the row's language.
TEST_P(ContextLabels, FirstMatchingRuleAndItsSymbol)
{
    const LabelCase &row = GetParam();
    if (row.context)
        remember(roofProject, *row.context);
    ProjectContextState state(roofProject);
    if (row.failed) {
        standin().answer(path(roofProject), 500, R"({"detail":"Resting"})");
        run(state.loadContext());
        // Stops the row if the failure did not register, since the label checked below would then
        // be testing a different rule.
        ASSERT_EQ(state.contextError(), u"Resting"_s);
    }
    // The language changes after the state is built and loaded, so the label has to be put
    // together when it is asked for and not stored earlier.
    L::setCurrent(row.language);
    EXPECT_EQ(state.contextLabel(), row.label);
    EXPECT_EQ(state.contextIcon(), row.icon);
}

const QString check = u"checkmark.circle"_s;
const QString glass = u"doc.text.magnifyingglass"_s;

// Rows that combine conditions fix which rule wins. A failed load comes before everything, even a
// ready context. Next come a missing context and then runtime_ready false, which beats preparing,
// error and partial. After these statuses the mode decides: "complete" gives "Project context
// ready", anything else "Project sources available". Statuses match exactly, so "Preparing" falls
// through to the mode. The symbol follows its own rule: the checkmark needs status "ready" without
// runtime_ready false, and a failed load does not take it away, as ready_then_failed shows.
INSTANTIATE_TEST_SUITE_P(Rows, ContextLabels,
    testing::Values(
        LabelCase {"none", std::nullopt, false, L::Language::En, u"Preparing project context…"_s, glass},
        LabelCase {
            "null_reply", QByteArray("null"), false, L::Language::En, u"Preparing project context…"_s, glass},
        LabelCase {"none_failed", std::nullopt, true, L::Language::En,
            u"Could not check files. Tap for details."_s, glass},
        LabelCase {"ready_complete", QByteArray(R"({"status":"ready","mode":"complete"})"), false,
            L::Language::En, u"Project context ready"_s, check},
        LabelCase {"ready_other_mode", QByteArray(R"({"status":"ready","mode":"selected"})"), false,
            L::Language::En, u"Project sources available"_s, check},
        LabelCase {"ready_no_mode", QByteArray(R"({"status":"ready"})"), false, L::Language::En,
            u"Project sources available"_s, check},
        LabelCase {"ready_runtime_true", QByteArray(R"({"status":"ready","runtime_ready":true})"), false,
            L::Language::En, u"Project sources available"_s, check},
        LabelCase {"ready_runtime_false",
            QByteArray(R"({"status":"ready","runtime_ready":false,"mode":"complete"})"), false,
            L::Language::En, u"Project chat is waiting for the service update"_s, glass},
        LabelCase {"runtime_over_preparing", QByteArray(R"({"status":"preparing","runtime_ready":false})"),
            false, L::Language::En, u"Project chat is waiting for the service update"_s, glass},
        LabelCase {"runtime_over_error", QByteArray(R"({"status":"error","runtime_ready":false})"), false,
            L::Language::En, u"Project chat is waiting for the service update"_s, glass},
        LabelCase {"runtime_over_partial", QByteArray(R"({"status":"partial","runtime_ready":false})"), false,
            L::Language::En, u"Project chat is waiting for the service update"_s, glass},
        LabelCase {"preparing", QByteArray(R"({"status":"preparing","mode":"complete"})"), false,
            L::Language::En, u"Preparing project files…"_s, glass},
        LabelCase {"error", QByteArray(R"({"status":"error","mode":"complete"})"), false, L::Language::En,
            u"File preparation needs attention. Tap for details."_s, glass},
        LabelCase {"partial", QByteArray(R"({"status":"partial","mode":"complete"})"), false, L::Language::En,
            u"Some files need attention"_s, glass},
        LabelCase {"unknown_status_complete", QByteArray(R"({"status":"indexed","mode":"complete"})"), false,
            L::Language::En, u"Project context ready"_s, glass},
        LabelCase {"capital_preparing", QByteArray(R"({"status":"Preparing"})"), false, L::Language::En,
            u"Project sources available"_s, glass},
        LabelCase {"ready_then_failed", QByteArray(R"({"status":"ready","mode":"complete"})"), true,
            L::Language::En, u"Could not check files. Tap for details."_s, check},
        LabelCase {"hebrew_failed", QByteArray(R"({"status":"ready"})"), true, L::Language::He,
            u"לא ניתן לבדוק את הקבצים. הקש לפרטים."_s, check},
        LabelCase {"hebrew_preparing", QByteArray(R"({"status":"preparing"})"), false, L::Language::He,
            u"מכין את קובצי הפרויקט…"_s, glass},
        LabelCase {"russian_error", QByteArray(R"({"status":"error"})"), false, L::Language::Ru,
            u"При подготовке файлов возникла проблема."_s, glass},
        LabelCase {
            "russian_none", std::nullopt, false, L::Language::Ru, u"Подготовка контекста проекта…"_s, glass},
        LabelCase {"russian_runtime", QByteArray(R"({"runtime_ready":false})"), false, L::Language::Ru,
            u"Чат проекта ожидает обновления сервиса"_s, glass}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- loading

TEST_F(ContextStateTest, StartsFromTheMemoWithoutDiskOrNetwork)
{
    remember(roofProject, contextWith(u"partial"_s));
    // A disk copy of another state must not be read at construction.
    ProjectCache::write(contextWith(u"error"_s), path(pricesProject), session().user);
    ProjectContextState remembered(roofProject);
    ProjectContextState unread(pricesProject);
    ASSERT_TRUE(remembered.context());
    EXPECT_EQ(remembered.context()->status, u"partial"_s);
    EXPECT_FALSE(unread.context());
    // The two counts are added, so a single request by either state would already fail the check.
    EXPECT_EQ(standin().count(path(roofProject)) + standin().count(path(pricesProject)), 0);
}

// The cache in memory is empty here, so the load first takes the copy from disk and then asks the
// server. The failed request leaves that copy in place, and the state ends up with both a context
// and an error.
TEST_F(ContextStateTest, ReadsTheDiskCopyWhileItHoldsNoContext)
{
    ProjectCache::write(contextWith(u"partial"_s), path(roofProject), session().user);
    standin().answer(path(roofProject), 500, R"({"detail":"Down for a moment"})");
    ProjectContextState state(roofProject);
    run(state.loadContext());
    ASSERT_TRUE(state.context());
    EXPECT_EQ(state.context()->status, u"partial"_s);
    EXPECT_EQ(state.contextError(), u"Down for a moment"_s);
}

TEST_F(ContextStateTest, AFailedLoadKeepsTheContextAndTheNextGoodOneClearsTheError)
{
    remember(roofProject, contextWith(u"ready"_s));
    ProjectContextState state(roofProject);
    QSignalSpy changes(&state, &ProjectContextState::changed);
    standin().answer(path(roofProject), 500, R"({"detail":"Service resting"})", "application/json", 1);
    run(state.loadContext());
    ASSERT_TRUE(state.context());
    EXPECT_EQ(state.context()->status, u"ready"_s);
    EXPECT_EQ(state.contextError(), u"Service resting"_s);
    // One signal for each load, failed or not: 1 here and 3 after the third load below.
    EXPECT_EQ(changes.size(), 1);

    // Wrong kinds: the context stays, the error says so.
    standin().answer(
        path(roofProject), 200, R"({"status":"ready","files":[{"id":"301"}]})", "application/json", 1);
    // The reply has status 200 but a file id of "301" as text where a number is expected. Decoding
    // fails as a whole, so none of the reply reaches the state.
    run(state.loadContext());
    EXPECT_EQ(state.context()->status, u"ready"_s);
    EXPECT_TRUE(state.contextError().startsWith(u"The server answered in an unexpected shape"_s))
        << state.contextError().toStdString();

    chat().settings.insert(roofProject, Setting {u"partial"_s, {}, {}});
    run(state.loadContext());
    ASSERT_TRUE(state.context());
    EXPECT_EQ(state.context()->status, u"partial"_s);
    EXPECT_FALSE(state.context()->files.isEmpty());
    EXPECT_TRUE(state.contextError().isEmpty());
    EXPECT_EQ(changes.size(), 3);
}

TEST_F(ContextStateTest, ANullReplyClearsTheContext)
{
    remember(plainProject, contextWith(u"ready"_s));
    ProjectContextState state(plainProject);
    ASSERT_TRUE(state.context());
    run(state.loadContext());
    EXPECT_FALSE(state.context());
    EXPECT_TRUE(state.contextError().isEmpty());
    EXPECT_EQ(state.contextLabel(), u"Preparing project context…"_s);
}

// ---- polling through the clock

TEST_F(ContextStateTest, PollsEveryTwoSecondsWhilePreparingAndStopsAtReady)
{
    QList<double> &waits = observeWaits();
    ProjectContextState state(roofProject);
    // A default stop_token can never be stopped, so follow() can end only through the status it
    // loads. The sequence is load, wait 2, load, wait 2, load, wait 2, load: three waits and four
    // requests.
    run(state.follow(std::stop_token()));
    EXPECT_EQ(waits, (QList<double> {2, 2, 2}));
    EXPECT_EQ(standin().count(path(roofProject)), 4); // three of "preparing", then "ready"
    ASSERT_TRUE(state.context());
    EXPECT_EQ(state.context()->status, u"ready"_s);
    EXPECT_EQ(state.contextIcon(), u"checkmark.circle"_s);
}

TEST_F(ContextStateTest, AFailedReloadStopsThePolling)
{
    chat().settings.insert(roofProject, Setting {u"preparing"_s, {}, {}});
    // The count already includes the wait being reported. The failure is thus planted during the
    // second wait and met by the third request: two waits, three requests, and the context of the
    // second load is kept.
    const ClockWatch waits([&](double) {
        if (waits.count() == 2)
            standin().answer(path(roofProject), 500, R"({"detail":"Gateway"})");
    });
    ProjectContextState state(roofProject);
    run(state.follow(std::stop_token()));
    EXPECT_EQ(waits.count(), 2);
    EXPECT_EQ(standin().count(path(roofProject)), 3);
    EXPECT_EQ(state.contextError(), u"Gateway"_s);
    ASSERT_TRUE(state.context());
    EXPECT_EQ(state.context()->status, u"preparing"_s);
}

// A failed first load does not end the polling by itself, because the remembered context still
// says "preparing". One wait and one more request follow, and the failure of that reload ends it.
TEST_F(ContextStateTest, AFailedFirstLoadUnderARememberedPreparingTriesOnceMore)
{
    remember(roofProject, contextWith(u"preparing"_s));
    // Given without a limit, so both requests of this test fail.
    standin().answer(path(roofProject), 500, R"({"detail":"Busy"})");
    QList<double> &waits = observeWaits();
    ProjectContextState state(roofProject);
    run(state.follow(std::stop_token()));
    EXPECT_EQ(waits, QList<double> {2});
    EXPECT_EQ(standin().count(path(roofProject)), 2);
    EXPECT_EQ(state.contextError(), u"Busy"_s);
}

// The stop arrives during the third wait. The token is looked at after the wait and before the
// next load, so the fourth request is never sent: three waits, three requests.
TEST_F(ContextStateTest, StopEndsThePollingAfterTheWait)
{
    chat().settings.insert(roofProject, Setting {u"preparing"_s, {}, {}});
    std::stop_source stop;
    int waits = 0;
    const ClockWatch clockWatch([&](double) {
        if (++waits == 3)
            stop.request_stop();
    });
    ProjectContextState state(roofProject);
    run(state.follow(stop.get_token()));
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(standin().count(path(roofProject)), 3);
}

struct QuietCase
{
    const char *name;
    qint64 project;
    std::optional<QString> status;
};
class ContextNoPolling : public ContextStateTest, public testing::WithParamInterface<QuietCase>
{
};

// Only the exact text "preparing" keeps the polling going. A capital letter or a trailing blank
// counts as another status, so follow() returns after its first load without a single wait.
TEST_P(ContextNoPolling, LoadsOnceAndWaitsForNothing)
{
    if (GetParam().status)
        chat().settings.insert(GetParam().project, Setting {*GetParam().status, {}, {}});
    QList<double> &waits = observeWaits();
    ProjectContextState state(GetParam().project);
    run(state.follow(std::stop_token()));
    EXPECT_TRUE(waits.isEmpty());
    EXPECT_EQ(standin().count(path(GetParam().project)), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, ContextNoPolling,
    testing::Values(QuietCase {"capital_preparing", roofProject, u"Preparing"_s},
        QuietCase {"error", roofProject, u"error"_s}, QuietCase {"partial", roofProject, u"partial"_s},
        QuietCase {"preparing_with_blank", roofProject, u"preparing "_s},
        QuietCase {"null_context", plainProject, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- opening a file

class ContextOpenTest : public ContextStateTest
{
protected:
    void SetUp() override
    {
        ContextStateTest::SetUp();
        // Collects what the user would be told, so tests can check both that a message came and
        // that none did.
        StoredFiles::setMessageForTesting([this](QString text) { m_told.append(text); });
        DesktopFiles::setOpenerForTesting([this](const QUrl &url) {
            m_desktop.append(url);
            return true;
        });
        m_window.resize(640, 480);
        m_window.show();
        // The window has to be on screen first: a preview opened as its child can count as visible
        // only when its parent is shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    // Builds the file entry by hand, so opening is tested without any context being loaded. The id
    // selects what is downloaded, and the name is what the local copy is called after.
    void openFile(ProjectContextState &state, qint64 id, const QString &name)
    {
        run(state.open(ProjectChatContext::File {id, name, u"ready"_s, {}, {}}, &m_window));
    }

    QWidget m_window;
    QStringList m_told;
    QList<QUrl> m_desktop;
};

struct OpenCase
{
    const char *name;
    qint64 project;
    qint64 file;
    QString fileName;
    QString view; // the in-app preview; empty: the desktop
};
class ContextOpens : public ContextOpenTest, public testing::WithParamInterface<OpenCase>
{
};

// Checks the local copy first and then the way it was shown: exactly one of the desktop and the
// in-app preview may have received it.
TEST_P(ContextOpens, ThePrivateCopyOpensTheRightWay)
{
    const OpenCase &row = GetParam();
    ProjectContextState state(row.project);
    openFile(state, row.file, row.fileName);
    EXPECT_TRUE(state.contextError().isEmpty()) << state.contextError().toStdString();
    EXPECT_TRUE(m_told.isEmpty());

    const QString folder = AppPaths::scratch() + u"/project-chat-%1-%2"_s.arg(row.project).arg(row.file);
    EXPECT_EQ(state.lastOpened(), folder + u'/' + row.fileName);
    const QFileInfo copy(state.lastOpened());
    ASSERT_TRUE(copy.isFile());
    EXPECT_GT(copy.size(), 0);
    // The copy and its folder are for the owner alone. The modes are compared exactly, so a looser
    // file or folder mode fails even when the other one is right.
    EXPECT_EQ(permissionsOf(state.lastOpened()), 0600);
    EXPECT_EQ(permissionsOf(folder), 0700);

    if (row.view.isEmpty()) {
        ASSERT_EQ(m_desktop.size(), 1);
        EXPECT_EQ(m_desktop.first().toLocalFile(), state.lastOpened());
    } else {
        EXPECT_TRUE(m_desktop.isEmpty());
        // Searches direct children only, so the preview must hang on the very window that was
        // passed to open().
        QPointer preview = m_window.findChild<QWidget *>(row.view, Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(preview);
        EXPECT_TRUE(preview->isVisible());
        // Deleted while the state still lives; otherwise the preview would stay until the
        // fixture's window goes, which is after the state.
        delete preview;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ContextOpens,
    testing::Values(
        OpenCase {"photo_in_the_app", roofProject, 302, u"attic-leak.jpg"_s, u"chat.image.preview"_s},
        OpenCase {"text_in_the_app", pricesProject, 351, u"clay-prices.csv"_s, u"chat.text.preview"_s},
        OpenCase {"pdf_on_the_desktop", roofProject, 301, u"north-roofs-quote.pdf"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ContextOpenTest, AgainReplacesTheCopy)
{
    ProjectContextState state(roofProject);
    openFile(state, 301, u"quote.pdf"_s);
    const QString first = state.lastOpened();
    // Puts other content under the same name. The final "%PDF" can then only come from a second
    // download, not from reusing the file that was there.
    QFile::remove(first);
    QFile planted(first);
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("old");
    planted.close();
    openFile(state, 301, u"quote.pdf"_s);
    QFile copy(first);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll().startsWith("%PDF"));
}

// A copy in the file's folder under a name the rule does not give (a reordering mark in it) is in
// no one's way: the file downloads again and opens under the rule's name.
TEST_F(ContextOpenTest, ACopyUnderAnEarlierNameOpensAgain)
{
    // Contains U+202E, the right-to-left override. The copy's name drops that character and keeps
    // the rest, so the file planted under the asked name and the new download are two different
    // paths.
    const QString asked = u"north\u202Efdp.pdf"_s;
    const QString folder = AppPaths::scratch() + u"/project-chat-12-301"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile planted(folder + u'/' + asked);
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("old");
    planted.close();

    ProjectContextState state(roofProject);
    openFile(state, 301, asked);

    EXPECT_TRUE(state.contextError().isEmpty()) << state.contextError().toStdString();
    EXPECT_EQ(state.lastOpened(), folder + u"/northfdp.pdf"_s);
    QFile copy(state.lastOpened());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll().startsWith("%PDF"));
    ASSERT_EQ(m_desktop.size(), 1);
    EXPECT_EQ(m_desktop.first().toLocalFile(), state.lastOpened());
}

struct EscapeCase
{
    const char *name;
    QString fileName;
    QString written;
};
class ContextOpenNames : public ContextOpenTest, public testing::WithParamInterface<EscapeCase>
{
};

// A name from the service never writes outside the file's own folder.
TEST_P(ContextOpenNames, WriteOnlyInsideTheFilesFolder)
{
    const QString scratch = AppPaths::scratch();
    ProjectContextState state(roofProject);
    openFile(state, 301, GetParam().fileName);
    const QString folder = scratch + u"/project-chat-12-301"_s;
    // The name is checked exactly, and the walk below then shows that this copy is the only file
    // the download left in the data folder.
    EXPECT_EQ(state.lastOpened(), folder + u'/' + GetParam().written);
    QStringList everything;
    QDirIterator walk(
        dataFolder(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString file = walk.next();
        // The project cache and settings files are written by the running app itself and are left
        // out; everything else, hidden files included, counts as output of the download.
        if (!file.contains(u"/project-cache/"_s) && !file.endsWith(u".ini"_s))
            everything.append(file);
    }
    EXPECT_EQ(everything, QStringList {state.lastOpened()});
}

// Only the last part of a name is kept, with both the slash and the backslash taken as separators:
// "..\\..\\escape.pdf" becomes "escape.pdf". A name with nothing usable left, such as ".." or an
// empty one, becomes "file".
INSTANTIATE_TEST_SUITE_P(Rows, ContextOpenNames,
    testing::Values(EscapeCase {"climbing", u"../../../escape.pdf"_s, u"escape.pdf"_s},
        EscapeCase {"absolute", u"/tmp/escape.pdf"_s, u"escape.pdf"_s},
        EscapeCase {"windows", u"..\\..\\escape.pdf"_s, u"escape.pdf"_s},
        EscapeCase {"dotdot", u".."_s, u"file"_s}, EscapeCase {"empty", QString(), u"file"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ContextOpenTest, AServerFailureSetsTheErrorAndOpensNothing)
{
    ProjectContextState state(roofProject);
    QSignalSpy changes(&state, &ProjectContextState::changed);
    openFile(state, 999, u"gone.pdf"_s);
    EXPECT_EQ(state.contextError(), u"No such file."_s);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_TRUE(state.lastOpened().isEmpty());
    EXPECT_TRUE(m_desktop.isEmpty());
    // A failed download leaves no folder behind, not even an empty one.
    EXPECT_FALSE(QFileInfo::exists(AppPaths::scratch() + u"/project-chat-12-999"_s));
    // Opening and loading share one error text, so a failed download also changes the bar's line.
    EXPECT_EQ(state.contextLabel(), u"Could not check files. Tap for details."_s);

    // A later good download keeps the text until a context load succeeds.
    openFile(state, 301, u"quote.pdf"_s);
    EXPECT_EQ(m_desktop.size(), 1);
    EXPECT_EQ(state.contextError(), u"No such file."_s);
    run(state.loadContext());
    EXPECT_TRUE(state.contextError().isEmpty());
}

// The download itself works, but a spreadsheet has neither a preview nor leave to go to the
// desktop. The user gets one message and the state keeps its own error text.
TEST_F(ContextOpenTest, AFileNothingMayOpenIsRefusedWithAnError)
{
    ProjectContextState state(taxProject);
    openFile(state, 331, u"receipts-2025.xlsx"_s);
    EXPECT_TRUE(m_desktop.isEmpty());
    EXPECT_EQ(m_told.size(), 1);
    EXPECT_EQ(state.contextError(), u"This kind of file can’t be opened here."_s);
}

// A large download is written whole, off the window's thread, and refused like any opaque file.
TEST_F(ContextOpenTest, ALargeFileIsCopiedWhole)
{
    // 32 * 1024 * 1024 is 33,554,432 zero bytes, with nothing in them that would mark a known kind
    // of file.
    const QByteArray big(32 * 1024 * 1024, '\0');
    standin().setDownload(u"webapi/projects/12/files/301"_s, big, "attachment; filename=\"big.bin\"");
    // At the test clock's speed the request's time limits would cut a busy machine's transfer short.
    Clock::shared().setScale(1.0);
    ProjectContextState state(roofProject);
    // The longer limit gives the whole transfer time to finish, now that the clock runs at normal
    // speed.
    run(state.open(ProjectChatContext::File {301, u"big.bin"_s, {}, {}, {}}, &m_window),
        std::chrono::seconds(20));
    // Refusal is the expected end here. The copy is written before the kind is judged, so it can
    // still be read back and compared byte for byte.
    EXPECT_EQ(state.contextError(), u"This kind of file can’t be opened here."_s);
    QFile copy(state.lastOpened());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.size(), big.size());
    EXPECT_EQ(copy.readAll(), big);
}

// ---- the stand-in's routes, as the client reads them

struct ServedCase
{
    const char *name;
    QString path;
    int status;
    QByteArray type; // Content-Type up to its parameters
    QByteArray start; // the body's first bytes
    QString fileName; // as the client reads Content-Disposition
};
class ContextStandinFiles : public ContextStateTest, public testing::WithParamInterface<ServedCase>
{
};

TEST_P(ContextStandinFiles, ServeRealBytesByType)
{
    const ServedCase &row = GetParam();
    if (row.status != 200) {
        try {
            // The call has to throw for these rows. Returning normally reaches ADD_FAILURE, so a
            // reply that wrongly succeeds does not pass unnoticed.
            run(API::fetchNamed(row.path));
            ADD_FAILURE() << "no failure";
        } catch (const API::Failed &failed) {
            EXPECT_EQ(failed.status, row.status);
        }
        return;
    }
    // Goes one level below fetchNamed to see the raw headers, and so has to pass the session
    // cookie itself.
    const API::Reply reply = run(API::exchange(API::build(row.path, "GET", session().cookie)));
    // Cuts off the parameters, so "text/csv; charset=utf-8" would compare as "text/csv".
    EXPECT_EQ(reply.header("Content-Type").split(';').first(), row.type);
    EXPECT_TRUE(reply.data.startsWith(row.start));
    EXPECT_EQ(run(API::fetchNamed(row.path)).fileName, row.fileName);
}

// File 351 is served under project 26 but gives 404 under project 12, so an id is valid only
// within its own project. In the png row the escape \x89 ends before the P, because P is not a
// hexadecimal digit.
INSTANTIATE_TEST_SUITE_P(Rows, ContextStandinFiles,
    testing::Values(ServedCase {"png", u"webapi/projects/12/files/302"_s, 200, "image/png", "\x89PNG",
                        u"attic-leak.jpg"_s},
        ServedCase {"pdf", u"webapi/projects/12/files/301"_s, 200, "application/pdf", "%PDF-",
            u"north-roofs-quote.pdf"_s},
        ServedCase {"text", u"webapi/projects/26/files/351"_s, 200, "text/csv", "clay-prices.csv",
            u"clay-prices.csv"_s},
        ServedCase {"unknown_file", u"webapi/projects/12/files/999"_s, 404, {}, {}, {}},
        ServedCase {"another_projects_file", u"webapi/projects/12/files/351"_s, 404, {}, {}, {}},
        ServedCase {"unknown_project", u"webapi/projects/999/files/301"_s, 404, {}, {}, {}},
        ServedCase {"not_a_number", u"webapi/projects/12/files/x1"_s, 404, {}, {}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ContextStateTest, TheStandinCountsPollsPerAccountAndProject)
{
    standin().addUser(u"member"_s, u"pass"_s);
    ProjectContextState roof(roofProject);
    // Three loads still say "preparing" and the fourth says "ready", the same progress that gives
    // the polling test its three waits.
    for (int i = 0; i < 3; ++i)
        run(roof.loadContext());
    EXPECT_EQ(roof.context()->status, u"preparing"_s);
    run(roof.loadContext());
    EXPECT_EQ(roof.context()->status, u"ready"_s);
    ASSERT_TRUE(roof.context()->counts);
    // Recordings and files without a type stay for a person to review; the rest are prepared.
    EXPECT_GT(roof.context()->counts->ready, 0);
    EXPECT_LE(roof.context()->counts->ready, roof.context()->counts->sources);

    // A member of the shared project starts from the beginning.
    signIn(u"member"_s);
    ProjectContextState shared(roofProject);
    run(shared.loadContext());
    ASSERT_TRUE(shared.context());
    EXPECT_EQ(shared.context()->status, u"preparing"_s);
    QStringList kinds;
    for (const auto &source : shared.context()->sources)
        kinds.append(source.kind);
    // Keeps the first occurrence of each kind, so the comparison also checks the order in which
    // the kinds first appear: files, then records, then notes.
    kinds.removeDuplicates();
    EXPECT_EQ(kinds, (QStringList {u"file"_s, u"record"_s, u"note"_s}));
}

} // namespace

} // namespace project_context_state_test_file
