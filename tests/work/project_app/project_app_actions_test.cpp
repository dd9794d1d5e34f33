#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app_paths.h"
#include "net/act.h"
#include "net/project_cache.h"
#include "platform/desktop_files.h"
#include "platform/haptics.h"
#include "app/files/stored_files.h"
#include "work/project_app/finish_sheet.h"
#include "work/project_app/project_app_view.h"
#include "work/project_app/target_sheet.h"
#include "work/project_app/workout_video_sheet.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace project_app_actions_test_file {

namespace {

// The paths below spell this id out, so a change here has to be made in them too.
constexpr qint64 projectId = 12;
const QString appPath = u"webapi/projects/12/app"_s;
const QString checkPath = u"webapi/projects/12/app/plan/check"_s;
const QString finishPath = u"webapi/projects/12/app/plan/finish"_s;
const QString targetPath = u"webapi/projects/12/app/plan/target"_s;
// Four tasks, while the tests pass at most three keys. Tasks pair with keys by position from 0, so
// "Stretch" at ordinal 3 has no key and its own box decides whether it is done.
const QString tasks = u"- [ ] **Squats** — 20 reps\n- [ ] **Plank**\n- [ ] **Lunges**\n- [x] Stretch"_s;

// Entries of extra go in last, so one named "day", "keys" or "done" would replace the default. The
// tests use it to add "finished" or "targets".
QJsonObject checklistJson(const QStringList &keys, const QStringList &done, const QJsonObject &extra = {})
{
    QJsonObject list {{u"day"_s, u"2026-03-07"_s}, {u"keys"_s, QJsonArray::fromStringList(keys)},
        {u"done"_s, QJsonArray::fromStringList(done)}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        list.insert(it.key(), it.value());
    return list;
}

QByteArray appWith(const QJsonObject &checklist, const QString &slug = u"plan"_s)
{
    const QJsonObject page {
        {u"slug"_s, slug}, {u"title"_s, u"Plan"_s}, {u"body_md"_s, tasks}, {u"checklist"_s, checklist}};
    const QJsonObject app {{u"title"_s, u"Training"_s}, {u"pages"_s, QJsonArray {page}}};
    return QJsonDocument(QJsonObject {{u"app"_s, app}}).toJson(QJsonDocument::Compact);
}

// With nullopt the reply is an empty object, which is a success that brings no new checklist.
QByteArray replyWith(const std::optional<QJsonObject> &checklist)
{
    QJsonObject reply;
    if (checklist)
        reply.insert(u"checklist"_s, *checklist);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// A body that is not a JSON object comes back as an empty object, so a caller's field checks fail
// instead of crashing.
QJsonObject bodyOf(const Standin::Seen &seen)
{
    return QJsonDocument::fromJson(seen.body).object();
}

// The order matters: it is the order in which the done list is expected, and the position ties
// each key to its task.
const QStringList abc {u"a"_s, u"b"_s, u"c"_s};

class ProjectAppActionsTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // The taken list is thrown away so that feedback left from before cannot count towards
        // this test.
        Haptics::takeForTesting();
    }
    void TearDown() override
    {
        // The views go while the base fixture is still up, since its own tear-down runs last.
        m_views.clear();
        // The hooks a test installs capture locals of its body, which are gone by now. Clearing
        // both keeps a later call from reaching dead references.
        DesktopFiles::setOpenerForTesting({});
        StoredFiles::setMessageForTesting({});
        SignedInTest::TearDown();
    }

    // A screen showing one checklist page "plan"; the service keeps answering with that app.
    ProjectAppView &openWith(const QJsonObject &checklist)
    {
        // Without a trailing count the answer stands for repeated requests, so a reload after a
        // failed tick gets this same checklist. Answers queued with a final 1 serve a single
        // request.
        standin().answer(appPath, 200, appWith(checklist));
        auto view = std::make_unique<ProjectAppView>(projectId, 0);
        view->resize(640, 720);
        view->show();
        m_views.push_back(std::move(view));
        // The reference is to the view on the heap, so it stays valid even if the vector moves its
        // pointers.
        ProjectAppView &shown = *m_views.back();
        // An ASSERT cannot be used here because the function returns a value; a failed load is
        // recorded and the test goes on.
        EXPECT_TRUE(waitUntil([&] { return shown.checklist(u"plan"_s).has_value(); }));
        Haptics::takeForTesting();
        return shown;
    }

    // The placeholder keeps a missing checklist apart from one with nothing done, which would
    // otherwise both read as an empty list.
    static QStringList doneOf(const ProjectAppView &view)
    {
        const auto list = view.checklist(u"plan"_s);
        return list ? list->done : QStringList {u"<no checklist>"_s};
    }
    // Idle means that no request of the view is under way, so its reply has been dealt with and
    // the state can be read.
    static bool idle(const ProjectAppView &view) { return view.act().busy().isEmpty(); }
    // Reads the label the user would see rather than the stored failure. A missing label and a
    // hidden one both count as no failure shown.
    static QString shownFailure(ProjectAppView &view)
    {
        auto *label = view.findChild<QLabel *>(u"project.app.write.failure"_s);
        return label && !label->isHidden() ? label->text() : QString();
    }

    // Owns the views past the end of openWith and of the test body, until TearDown.
    std::vector<std::unique_ptr<ProjectAppView>> m_views;
};

// ---- ticks

struct ToggleCase
{
    const char *name;
    QStringList done;
    QString key;
    // The done list expected right after the toggle, in the order of the keys.
    QStringList after;
    // The "done" value the request must carry: true for a tick, false when a tick is taken away.
    bool sent;
    Haptics::Kind feel;
};
class ProjectAppToggle : public ProjectAppActionsTest, public testing::WithParamInterface<ToggleCase>
{
};

TEST_P(ProjectAppToggle, ChangesAtOnceInKeyOrderAndTellsTheService)
{
    const ToggleCase &row = GetParam();
    ProjectAppView &view = openWith(checklistJson(abc, row.done));
    // A reply without a checklist: the optimistic state is what stays.
    standin().answer(checkPath, 200, replyWith(std::nullopt), "application/json", 1);

    view.toggle(u"plan"_s, row.key);
    EXPECT_EQ(doneOf(view), row.after); // before any reply
    EXPECT_EQ(Haptics::takeForTesting(), QList<Haptics::Kind> {row.feel});

    // The count shows that the request arrived, and idle that its reply was handled; either alone
    // could be true too early for the checks below.
    ASSERT_TRUE(waitUntil([&] { return standin().count(checkPath) == 1 && idle(view); }));
    const QJsonObject body = bodyOf(standin().last(checkPath));
    EXPECT_EQ(body.value(u"key"_s).toString(), row.key);
    // Compared as a JSON value because toBool() would read a missing field as false and let the
    // "cleared" row pass without it.
    EXPECT_EQ(body.value(u"done"_s), QJsonValue(row.sent));
    EXPECT_EQ(doneOf(view), row.after);
    EXPECT_TRUE(view.act().failure().isEmpty());
}

// With keys a, b, c: ticking b on [a, c] gives [a, b, c], which completes the list and feels like
// Success. Clearing a leaves [c] and feels Light. Ticking c on [a] leaves b open, so Medium. In
// the last row "zz" is not a key: ticking a on [zz, c] gives [a, c], still short of three, so
// Medium again.
INSTANTIATE_TEST_SUITE_P(Rows, ProjectAppToggle,
    testing::Values(ToggleCase {"lastOneDone", {u"a"_s, u"c"_s}, u"b"_s, abc, true, Haptics::Kind::Success},
        ToggleCase {"cleared", {u"a"_s, u"c"_s}, u"a"_s, {u"c"_s}, false, Haptics::Kind::Light},
        ToggleCase {"someStillOpen", {u"a"_s}, u"c"_s, {u"a"_s, u"c"_s}, true, Haptics::Kind::Medium},
        ToggleCase {
            "unknownEntryDropped", {u"zz"_s, u"c"_s}, u"a"_s, {u"a"_s, u"c"_s}, true, Haptics::Kind::Medium}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ProjectAppActionsTest, ASecondTapWhileTheFirstRunsChangesNothing)
{
    ProjectAppView &view = openWith(checklistJson(abc, {}));
    // The delay keeps the first post under way while the second tap comes.
    standin().delay(checkPath, 300, 1);
    standin().answer(checkPath, 200, replyWith(checklistJson(abc, {u"a"_s})), "application/json", 1);

    view.toggle(u"plan"_s, u"a"_s);
    // Had this tap counted, it would have cleared the tick again and left the list empty. It also
    // gives no feedback and sends no second post.
    view.toggle(u"plan"_s, u"a"_s);
    EXPECT_EQ(doneOf(view), QStringList {u"a"_s});
    EXPECT_EQ(Haptics::takeForTesting().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return idle(view); }));
    EXPECT_EQ(standin().count(checkPath), 1);
    EXPECT_EQ(doneOf(view), QStringList {u"a"_s});
}

TEST_F(ProjectAppActionsTest, ATickThroughTheTaskCardReachesTheService)
{
    ProjectAppView &view = openWith(checklistJson(abc, {}));
    standin().answer(checkPath, 200, replyWith(checklistJson(abc, {u"b"_s})), "application/json", 1);
    QAbstractButton *mark = nullptr;
    // The task cards may be built some time after the checklist is known, so the button is looked
    // up again on each pass.
    ASSERT_TRUE(waitUntil([&] {
        mark = view.findChild<QAbstractButton *>(u"project.app.check.1"_s);
        return mark && mark->isVisible();
    }));
    mark->click();
    ASSERT_TRUE(waitUntil([&] { return standin().count(checkPath) == 1 && idle(view); }));
    // The button's number is the task's ordinal, so check.1 stands for the second key, b.
    EXPECT_EQ(bodyOf(standin().last(checkPath)).value(u"key"_s).toString(), u"b"_s);
    EXPECT_EQ(doneOf(view), QStringList {u"b"_s});
}

TEST_F(ProjectAppActionsTest, AFailedTickReloadsTheAppAndShowsTheFailure)
{
    ProjectAppView &view = openWith(checklistJson(abc, {u"a"_s}));
    standin().answer(checkPath, 500, R"({"detail":"The log is resting"})", "application/json", 1);
    QStringList order;
    // Connected after openWith, so the first load of the app is not in the list and an appPath
    // entry means a reload.
    QObject::connect(&standin(), &Standin::requestSeen, &view, [&order](const QString &path) {
        if (path == appPath || path == checkPath)
            order.append(path);
    });

    view.toggle(u"plan"_s, u"b"_s);
    // The tick is shown although the post is going to fail; the reload below takes it back.
    EXPECT_EQ(doneOf(view), (QStringList {u"a"_s, u"b"_s}));
    ASSERT_TRUE(waitUntil([&] { return !shownFailure(view).isEmpty(); }));
    EXPECT_EQ(shownFailure(view), u"The log is resting"_s);
    EXPECT_EQ(order, (QStringList {checkPath, appPath})); // the app is asked again after the post
    EXPECT_EQ(doneOf(view), QStringList {u"a"_s}); // the service's state is back
}

TEST_F(ProjectAppActionsTest, AnOlderReplyArrivingLastDoesNotUndoANewerTick)
{
    ProjectAppView &view = openWith(checklistJson(abc, {}));
    // The service answers each tick with its state after that tick; the first answer is held.
    standin().route(checkPath, [](const Standin::Seen &seen) {
        const QString key = bodyOf(seen).value(u"key"_s).toString();
        const QStringList done = key == u"a"_s ? QStringList {u"a"_s} : QStringList {u"a"_s, u"b"_s};
        return standin::Reply::json(200, QJsonObject {{u"checklist"_s, checklistJson(abc, done)}});
    });
    // Delays are used up in order, 400 ms for the first post and none for the second, so the
    // answer for b overtakes the one for a.
    standin().delay(checkPath, 400, 1);
    standin().delay(checkPath, 0, 1);

    view.toggle(u"plan"_s, u"a"_s);
    // The second tick waits until the first post has arrived; otherwise the two could swap delays.
    // Unlike a second tap on the same key, a tick of another key goes out while the first is still
    // running.
    ASSERT_TRUE(waitUntil([&] { return standin().count(checkPath) == 1; }));
    view.toggle(u"plan"_s, u"b"_s);
    ASSERT_TRUE(waitUntil([&] { return idle(view); }));
    EXPECT_EQ(standin().count(checkPath), 2);
    // The late answer says [a]. Applied as it stands, it would have wiped out the tick on b.
    EXPECT_EQ(doneOf(view), (QStringList {u"a"_s, u"b"_s}));
}

TEST_F(ProjectAppActionsTest, ApplyReplacesTheWholeChecklistOnlyWithOne)
{
    ProjectAppView &view = openWith(checklistJson(abc, {u"a"_s}));
    // This is what a reply without a checklist comes to: the shown state stays.
    view.apply(u"plan"_s, std::nullopt);
    EXPECT_EQ(doneOf(view), QStringList {u"a"_s});
    ProjectChecklist fresh;
    fresh.keys = QStringList {u"x"_s};
    fresh.done = QStringList {u"x"_s};
    view.apply(u"other"_s, fresh); // no such page
    EXPECT_EQ(doneOf(view), QStringList {u"a"_s});
    view.apply(u"plan"_s, fresh);
    // Compares the whole checklist, so the keys must have been replaced along with the done list.
    EXPECT_EQ(view.checklist(u"plan"_s), fresh);
}

struct DoneCase
{
    const char *name;
    int ordinal;
    // The state of the box in the page text, which counts just for a task without a key.
    bool marked;
    bool done;
};
class ProjectAppIsDone : public ProjectAppActionsTest, public testing::WithParamInterface<DoneCase>
{
};

// The page has keys a and b with b done. Ordinal 0 is keyed by a and open even though its box is
// marked, and ordinal 1 is keyed by b and done with an empty box. Ordinals 2 and 3 lie past the
// keys, so the box decides.
TEST_P(ProjectAppIsDone, FollowsTheKeyRule)
{
    ProjectAppView &view = openWith(checklistJson({u"a"_s, u"b"_s}, {u"b"_s}));
    ProjectTask task;
    task.ordinal = GetParam().ordinal;
    task.marked = GetParam().marked;
    EXPECT_EQ(view.isDone(u"plan"_s, task), GetParam().done);
}

INSTANTIATE_TEST_SUITE_P(Rows, ProjectAppIsDone,
    testing::Values(DoneCase {"keyedOpenDespiteItsBox", 0, true, false},
        DoneCase {"keyedDone", 1, false, true}, DoneCase {"pastTheKeysByItsBox", 2, true, true},
        DoneCase {"pastTheKeysOpen", 3, false, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ProjectAppActionsTest, IsDoneWithoutSuchAPageFollowsTheBox)
{
    // Asked straight after construction, before the event loop has run, so no app reply can have
    // brought a page yet.
    ProjectAppView view(projectId, 0);
    ProjectTask task;
    task.marked = true;
    EXPECT_TRUE(view.isDone(u"plan"_s, task));
}

// ---- paths

struct PathCase
{
    const char *name;
    QString slug;
    QString path;
};
// Needs neither service nor signed-in fixture, because pagePath is static and works from its
// arguments alone.
class ProjectAppPagePath : public testing::TestWithParam<PathCase>
{
};

TEST_P(ProjectAppPagePath, KeepsTheSlugOneSegment)
{
    EXPECT_EQ(ProjectAppView::pagePath(projectId, GetParam().slug, u"check"_s), GetParam().path);
}

// A slash in a slug is encoded, so "a/b" becomes a%2Fb and cannot add a segment. "." and ".." hold
// nothing that encoding would change and would still be resolved as steps in the path, so they
// give an empty path, as does an empty slug.
INSTANTIATE_TEST_SUITE_P(Rows, ProjectAppPagePath,
    testing::Values(PathCase {"plain", u"plan"_s, u"webapi/projects/12/app/plan/check"_s},
        PathCase {"space", u"my plan"_s, u"webapi/projects/12/app/my%20plan/check"_s},
        PathCase {"slash", u"a/b"_s, u"webapi/projects/12/app/a%2Fb/check"_s},
        PathCase {"climbing", u"../x"_s, u"webapi/projects/12/app/..%2Fx/check"_s},
        PathCase {"dotdot", u".."_s, QString()}, PathCase {"dot", u"."_s, QString()},
        PathCase {"empty", QString(), QString()}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ProjectAppActionsTest, ASlugThatCannotBeASegmentSendsNothing)
{
    // Set up by hand because openWith waits for the page "plan", which this app does not have.
    standin().answer(appPath, 200, appWith(checklistJson(abc, {}), u".."_s));
    ProjectAppView view(projectId, 0);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.checklist(u".."_s).has_value(); }));
    view.toggle(u".."_s, u"a"_s);
    view.finish(u".."_s, u"note"_s);
    // The tick must be refused before the early change to the list and before any feedback, since
    // no reply would come to correct them.
    EXPECT_TRUE(view.checklist(u".."_s)->done.isEmpty());
    EXPECT_TRUE(idle(view));
    EXPECT_TRUE(Haptics::takeForTesting().isEmpty());
}

// ---- finish and targets: what was typed survives a failure

TEST_F(ProjectAppActionsTest, AFailedFinishKeepsItsNoteForTheNextSheet)
{
    const QJsonObject saved {{u"note"_s, u"Felt strong"_s}, {u"day"_s, u"2026-03-07"_s}};
    // The day already has a saved note, so the sheet below has to choose between that and the one
    // that failed to send.
    ProjectAppView &view = openWith(checklistJson(abc, {u"a"_s}, {{u"finished"_s, saved}}));
    standin().answer(finishPath, 502, R"({"detail":"Try again"})", "application/json", 1);
    const QString note = QString(100000, u'n'); // a very long note goes whole

    view.finish(u"plan"_s, note);
    ASSERT_TRUE(waitUntil([&] { return idle(view); }));
    EXPECT_EQ(bodyOf(standin().last(finishPath)).value(u"note"_s).toString(), note);
    EXPECT_EQ(view.unsentNote(u"plan"_s), note);
    EXPECT_TRUE(Haptics::takeForTesting().isEmpty());

    view.setSheet(ProjectSheet::finish(u"plan"_s));
    auto *sheet = qobject_cast<FinishSheet *>(view.presented());
    ASSERT_TRUE(sheet);
    // The unsent note wins over the saved "Felt strong".
    EXPECT_EQ(sheet->note(), note);
    sheet->reject();
    ASSERT_TRUE(waitUntil([&] { return !view.sheet(); }));

    // The service answers with a note other than the one sent, so the last check can tell its
    // state from a leftover of what was typed.
    standin().answer(finishPath, 200,
        replyWith(checklistJson(abc, {u"a"_s}, {{u"finished"_s, QJsonObject {{u"note"_s, u"Saved"_s}}}})),
        "application/json", 1);
    view.finish(u"plan"_s, note);
    ASSERT_TRUE(waitUntil([&] { return idle(view); }));
    EXPECT_FALSE(view.unsentNote(u"plan"_s));
    EXPECT_EQ(Haptics::takeForTesting(), QList<Haptics::Kind> {Haptics::Kind::Success});
    view.setSheet(ProjectSheet::finish(u"plan"_s));
    sheet = qobject_cast<FinishSheet *>(view.presented());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->note(), u"Saved"_s); // the saved day's note again
}

TEST_F(ProjectAppActionsTest, AFailedTargetKeepsItsValuesForTheNextSheet)
{
    const QJsonObject targets {{u"b"_s, QJsonObject {{u"amount"_s, 10}, {u"rounds"_s, 3}}}};
    ProjectAppView &view = openWith(checklistJson(abc, {}, {{u"targets"_s, targets}}));
    ProjectTask second;
    // Ordinal 1 is the second task, whose key is b, so the sheet and the setTarget calls concern
    // the same target.
    second.ordinal = 1;
    second.title = u"Plank"_s;
    const qint64 amount = 25;
    // The connection is dropped without an answer, so the failure text checked below comes from
    // the client and not from a service's "detail".
    standin().drop(targetPath, 1);

    view.setTarget(u"plan"_s, u"b"_s, amount, 4);
    ASSERT_TRUE(waitUntil([&] { return idle(view); }));
    const QJsonObject sent = bodyOf(standin().last(targetPath));
    EXPECT_EQ(sent.value(u"key"_s).toString(), u"b"_s);
    EXPECT_EQ(sent.value(u"amount"_s).toInteger(), amount);
    EXPECT_EQ(sent.value(u"rounds"_s).toInteger(), 4);
    EXPECT_EQ(view.act().failure(), u"Cannot reach the server."_s);

    view.setSheet(ProjectSheet::target(u"plan"_s, second));
    auto *sheet = qobject_cast<TargetSheet *>(view.presented());
    ASSERT_TRUE(sheet);
    // The unsent 25 and 4 are shown in place of the saved 10 and 3.
    EXPECT_EQ(sheet->amount(), amount);
    EXPECT_EQ(sheet->rounds(), 4);
    sheet->reject();
    ASSERT_TRUE(waitUntil([&] { return !view.sheet(); }));

    // The amount of 12 differs from the 25 sent, which shows that the last sheet reads the
    // service's answer.
    const QJsonObject after {{u"b"_s, QJsonObject {{u"amount"_s, 12}, {u"rounds"_s, 4}}}};
    standin().answer(
        targetPath, 200, replyWith(checklistJson(abc, {}, {{u"targets"_s, after}})), "application/json", 1);
    view.setTarget(u"plan"_s, u"b"_s, amount, 4);
    ASSERT_TRUE(waitUntil([&] { return idle(view); }));
    EXPECT_FALSE(view.unsentTarget(u"plan"_s, u"b"_s));
    view.setSheet(ProjectSheet::target(u"plan"_s, second));
    sheet = qobject_cast<TargetSheet *>(view.presented());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->amount(), 12); // as the service now has it
}

// ---- sheets

TEST_F(ProjectAppActionsTest, SheetsOpenWithTheirStateAndCloseBackToNone)
{
    ProjectAppView &view = openWith(checklistJson({u"a"_s, u"b"_s}, {u"a"_s}));
    ProjectTask first;
    first.ordinal = 0;
    first.title = u"Squats"_s;
    ProjectTask keyless;
    // The page has two keys, at ordinals 0 and 1, so ordinal 3 lies past them.
    keyless.ordinal = 3;
    keyless.title = u"Stretch"_s;
    keyless.marked = true;

    view.setSheet(ProjectSheet::watch(u"plan"_s, first));
    auto *video = qobject_cast<WorkoutVideoSheet *>(view.presented());
    ASSERT_TRUE(video);
    // Task 0 has the key a, which is in the done list; its own box is left unmarked.
    EXPECT_TRUE(video->done());
    EXPECT_TRUE(video->isModal());
    video->reject();
    ASSERT_TRUE(waitUntil([&] { return !view.sheet() && !view.presented(); }));

    view.setSheet(ProjectSheet::watch(u"plan"_s, keyless));
    video = qobject_cast<WorkoutVideoSheet *>(view.presented());
    ASSERT_TRUE(video);
    EXPECT_TRUE(video->done()); // its own box

    // A task past the keys has no target to set: no sheet at all.
    view.setSheet(ProjectSheet::target(u"plan"_s, keyless));
    // The request is dropped entirely: sheet() is empty as well, so the view does not believe that
    // a sheet is open.
    EXPECT_FALSE(view.presented());
    EXPECT_FALSE(view.sheet());
    // Nor has a page without a checklist a finish sheet.
    view.setSheet(ProjectSheet::finish(u"elsewhere"_s));
    EXPECT_FALSE(view.presented());
    EXPECT_FALSE(view.sheet());
}

// ---- files

struct FileCase
{
    const char *name;
    QString fileName;
    // The expected name of the copy within its folder, whatever the service called the file.
    QString saved;
};
class ProjectAppOpenFile : public ProjectAppActionsTest, public testing::WithParamInterface<FileCase>
{
};

TEST_P(ProjectAppOpenFile, WritesAPrivateCopyUnderASafeNameAndHandsItOn)
{
    ProjectAppView view(projectId, 0);
    QList<QUrl> opened;
    DesktopFiles::setOpenerForTesting([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    QStringList told;
    StoredFiles::setMessageForTesting([&told](const QString &text) { told.append(text); });
    const QString filePath = u"webapi/projects/12/files/7"_s;
    // The two answers are served in turn, so the content of the copy tells which fetch wrote it.
    standin().answer(filePath, 200, "%PDF-1.4 first", "application/pdf", 1);
    standin().answer(filePath, 200, "%PDF-1.4 second", "application/pdf", 1);
    ProjectRow::File file;
    file.id = 7;
    file.name = GetParam().fileName;
    file.contentType = u"application/pdf"_s;

    view.open(file);
    ASSERT_TRUE(waitUntil([&] { return !view.preview().isEmpty(); }));
    // The folder is named after the project and file ids, 12 and 7, so files with equal names but
    // different ids do not share one.
    const QString folder = QDir(AppPaths::scratch()).filePath(u"project-app-12-7"_s);
    EXPECT_EQ(view.preview(), QDir(folder).filePath(GetParam().saved));
    // Canonical paths have links and ".." resolved, so this checks where the copy really lies and
    // not just how its path is spelled.
    EXPECT_TRUE(
        QFileInfo(view.preview()).canonicalFilePath().startsWith(QFileInfo(folder).canonicalFilePath()));
    ASSERT_TRUE(waitUntil([&] { return idle(view); }));
    EXPECT_EQ(opened, QList<QUrl> {QUrl::fromLocalFile(view.preview())});
    EXPECT_TRUE(told.isEmpty());

    view.open(file); // again: the earlier copy is replaced
    // The preview is already set from the first round, so waiting for it would end at once; the
    // second call of the opener marks the end of this round.
    ASSERT_TRUE(waitUntil([&] { return idle(view) && opened.size() == 2; }));
    QFile copy(view.preview());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("%PDF-1.4 second"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}

// A name with folders keeps its last part, so "../../reports/march.pdf" is saved as "march.pdf".
// ".." and an empty name leave nothing usable and become "file".
INSTANTIATE_TEST_SUITE_P(Rows, ProjectAppOpenFile,
    testing::Values(FileCase {"plain", u"report.pdf"_s, u"report.pdf"_s},
        FileCase {"path", u"../../reports/march.pdf"_s, u"march.pdf"_s},
        FileCase {"dotdot", u".."_s, u"file"_s}, FileCase {"noName", QString(), u"file"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ProjectAppActionsTest, AFailedFetchLeavesThePreviewAndTellsWhy)
{
    ProjectAppView view(projectId, 0);
    standin().answer(
        u"webapi/projects/12/files/9"_s, 404, R"({"detail":"No such file"})", "application/json", 1);
    ProjectRow::File file;
    file.id = 9;
    file.name = u"gone.pdf"_s;
    view.open(file);
    ASSERT_TRUE(waitUntil([&] { return idle(view); }));
    // The text comes from the "detail" of the 404 answer, and no preview is set for a file that
    // never arrived.
    EXPECT_EQ(view.act().failure(), u"No such file"_s);
    EXPECT_TRUE(view.preview().isEmpty());
}

} // namespace

} // namespace project_app_actions_test_file
