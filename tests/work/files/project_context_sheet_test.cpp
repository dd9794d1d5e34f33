#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "core/lang.h"
#include "net/project_cache.h"
#include "app/session.h"
#include "app/files/stored_files.h"
#include "platform/desktop_files.h"
#include "standin/work/work_project_chat.h"
#include "work/files/project_context_sheet.h"
#include "work/files/project_context_state.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace project_context_sheet_test_file {

namespace {

constexpr qint64 roofProject = 12;

// One ready file with a detail, one with two limitations, one pending without id; a record and a
// note beside the files' own sources.
const QByteArray fullContext = R"({
  "counts": {"sources": 5, "ready": 3}, "runtime_ready": false, "status": "partial", "mode": "selected",
  "summary": "Three of five.", "revision": "r4",
  "files": [
    {"id": 301, "name": "north-roofs-quote.pdf", "status": "ready", "detail": "Full text extracted.",
     "limitations": []},
    {"id": 331, "name": "receipts-2025.xlsx", "status": "ready",
     "detail": "All document text and spreadsheet cells extracted; embedded images are not visually interpreted.",
     "limitations": ["Text extracted from every page; page imagery requires visual examination.",
                     "Formulas are read as their last saved values."]},
    {"id": 0, "name": "site-visit.m4a", "status": "pending", "detail": "", "limitations": []}],
  "sources": [
    {"id": "file-301", "name": "north-roofs-quote.pdf", "kind": "file", "status": "ready", "detail": ""},
    {"id": "project-12", "name": "Roof repair", "kind": "record", "status": "ready",
     "detail": "All registered project fields."},
    {"id": "note-71", "name": "Go with North Roofs", "kind": "note", "status": "pending", "detail": ""}]
})";

class ContextSheetTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        StoredFiles::setMessageForTesting([](QString) {});
        // Returning true reports the file as opened, so the sheet takes the desktop path to its
        // end while the test only collects the URL.
        DesktopFiles::setOpenerForTesting([this](const QUrl &url) {
            m_desktop.append(url);
            return true;
        });
    }
    void TearDown() override
    {
        // The opener captures this fixture, so both hooks are cleared while the fixture still
        // exists; left in place, the next caller would reach a destroyed object.
        StoredFiles::setMessageForTesting({});
        DesktopFiles::setOpenerForTesting({});
        SignedInTest::TearDown();
    }

    static QString path() { return ProjectContextState::path(roofProject); }
    // Files the context under the path the state itself computes and under the signed-in user,
    // which is how a state built afterwards finds it. The digest is taken from the same bytes that
    // are decoded.
    void remember(const QByteArray &json)
    {
        const Decoder decoder = Decoder::of<ProjectChatContextReply>();
        ProjectCache::remember(
            decoder.decode(json), ProjectCache::digest(json), path(), session().user, decoder);
    }
    void fail(ProjectContextState &state, const QByteArray &detail)
    {
        standin().answer(path(), 500, R"({"detail":")" + detail + R"("})", "application/json", 1);
        run(state.loadContext());
    }
    // Gives an empty string both for a missing label and for one without text; has() tells the two
    // apart.
    static QString text(const QWidget &sheet, const QString &name)
    {
        const auto *label = sheet.findChild<QLabel *>(name);
        return label ? label->text() : QString();
    }
    static bool has(const QWidget &sheet, const QString &name) { return sheet.findChild<QWidget *>(name); }
    // Collects label texts in the order of the object tree, not by position on the screen. Buttons
    // are not QLabels, so captions such as "Open file" do not appear in the result.
    static QStringList captions(const QWidget &sheet)
    {
        QStringList out;
        const auto *content = sheet.findChild<QWidget *>(u"project.chat.context.content"_s);
        for (const QLabel *label : content->findChildren<QLabel *>())
            out.append(label->text());
        return out;
    }

    QList<QUrl> m_desktop;
};

struct SectionCase
{
    const char *name;
    // No value leaves the cache untouched, which is a different start from remembering a context
    // with empty fields.
    std::optional<QByteArray> context;
    // The failure comes after the context is remembered, so a row can have both a context and an
    // error.
    bool failed;
    QStringList present;
    // A widget named in neither list is simply not checked by that row.
    QStringList absent;
};
class ContextSheetSections : public ContextSheetTest, public testing::WithParamInterface<SectionCase>
{
};

TEST_P(ContextSheetSections, ShowWhatTheContextHolds)
{
    // The state takes its context from the cache when it is built, so remembering comes first.
    if (GetParam().context)
        remember(*GetParam().context);
    ProjectContextState state(roofProject);
    if (GetParam().failed)
        fail(state, "Files are resting");
    ProjectContextSheet sheet(state);
    for (const QString &name : GetParam().present)
        EXPECT_TRUE(has(sheet, name)) << name.toStdString();
    for (const QString &name : GetParam().absent)
        EXPECT_FALSE(has(sheet, name)) << name.toStdString();
    // The sheet must repeat the state's own line, whatever it says; the wording for each status is
    // a matter for the state's tests.
    EXPECT_EQ(text(sheet, u"project.chat.context.state"_s), state.contextLabel());
}

const QString files = u"project.chat.files"_s;
const QString records = u"project.chat.records"_s;
const QString runtime = u"project.chat.context.runtime"_s;
const QString summary = u"project.chat.context.summary"_s;
const QString selected = u"project.chat.context.selected"_s;
const QString error = u"project.chat.context.error"_s;
const QString refresh = u"project.chat.context.refresh"_s;

// The rows fix when each section exists. A source of kind "file" does not bring up the records
// section, so file_sources_only has files but no records. Only an explicit false for runtime_ready
// shows the runtime line; null and true both hide it. Mode "selected" shows its line even without
// a summary. In the full row the pending file has id 0 and so gets no button, while 301 and 331
// do.
INSTANTIATE_TEST_SUITE_P(Rows, ContextSheetSections,
    testing::Values(SectionCase {"no_context", std::nullopt, false, {refresh},
                        {files, records, runtime, summary, selected, error}},
        SectionCase {"no_context_failed", std::nullopt, true, {refresh, error}, {files, records, summary}},
        SectionCase {"empty_lists", QByteArray(R"({"status":"ready","summary":"Fine."})"), false,
            {summary, refresh}, {files, records, runtime, selected, error}},
        SectionCase {"file_sources_only",
            QByteArray(R"({"files":[{"id":1,"name":"a.txt"}],"sources":[{"id":"f","kind":"file"}]})"), false,
            {files, u"project.chat.file.1"_s}, {records, summary}},
        SectionCase {"records_only", QByteArray(R"({"sources":[{"id":"r","name":"Roof","kind":"record"}]})"),
            false, {records}, {files}},
        SectionCase {"runtime_absent", QByteArray(R"({"runtime_ready":null,"mode":"complete"})"), false, {},
            {runtime, selected}},
        SectionCase {"runtime_true", QByteArray(R"({"runtime_ready":true})"), false, {}, {runtime}},
        SectionCase {"selected_without_summary", QByteArray(R"({"mode":"selected","counts":{}})"), false,
            {selected}, {summary}},
        SectionCase {"full", fullContext, true,
            {files, records, runtime, summary, selected, error, u"project.chat.file.301"_s,
                u"project.chat.file.331"_s},
            {u"project.chat.file.0"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

// The expected list follows fullContext from top to bottom. The failed load decides the first
// line, and the counts 3 and 5 fill the prepared sentence in place of the service's own "Three of
// five.". An entry with a detail shows that detail, and one with an empty detail shows its status,
// hence the two "pending" lines. Source file-301 is not repeated under the records, because its
// kind is "file".
TEST_F(ContextSheetTest, ShowsTheFullContextInTheOrderOfThePart)
{
    remember(fullContext);
    ProjectContextState state(roofProject);
    fail(state, "Files are resting");
    ProjectContextSheet sheet(state);
    EXPECT_EQ(sheet.windowTitle(), u"Project context"_s);
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    EXPECT_EQ(captions(sheet),
        (QStringList {u"Could not check files. Tap for details."_s,
            u"History and files remain available. An unsent message stays on this device for retry after the update."_s,
            u"Text prepared for 3 of 5 sources. Relevant sections are selected for each turn; the full "
            u"inventory "
            u"stays available."_s,
            u"Each answer loads relevant sections. Original files remain available here."_s,
            u"Files are resting"_s, u"Project files"_s, u"north-roofs-quote.pdf"_s, u"Full text extracted."_s,
            u"receipts-2025.xlsx"_s,
            u"All document text and spreadsheet cells extracted; embedded images are not visually interpreted."_s,
            u"Text extracted from every page; page imagery requires visual examination."_s,
            u"Formulas are read as their last saved values."_s, u"site-visit.m4a"_s, u"pending"_s,
            u"Project records"_s, u"Roof repair"_s, u"All registered project fields."_s,
            u"Go with North Roofs"_s, u"pending"_s}));
}

TEST_F(ContextSheetTest, RussianTranslatesTheKnownSentencesAndTheWords)
{
    remember(fullContext);
    // Set before the sheet is built, so its texts are created in Russian from the start.
    L::setCurrent(L::Language::Ru);
    ProjectContextState state(roofProject);
    ProjectContextSheet sheet(state);
    const QStringList shown = captions(sheet);
    EXPECT_TRUE(shown.contains(u"Текст извлечён полностью."_s));
    EXPECT_TRUE(shown.contains(u"Текст извлечён из всех страниц. Изображения требуют просмотра."_s));
    EXPECT_TRUE(shown.contains(u"Formulas are read as their last saved values."_s)); // unknown: as sent
    EXPECT_TRUE(shown.contains(u"ожидает"_s)); // "pending"
    EXPECT_TRUE(shown.contains(u"Файлы проекта"_s));
    EXPECT_TRUE(shown.contains(u"Материалы проекта"_s));
    EXPECT_EQ(sheet.windowTitle(), u"Контекст проекта"_s);
}

TEST_F(ContextSheetTest, CheckAgainLoadsOnceAndTheSheetFollowsInPlace)
{
    remember(fullContext);
    ProjectContextState state(roofProject);
    ProjectContextSheet sheet(state);
    sheet.show();
    ASSERT_TRUE(has(sheet, u"project.chat.file.331"_s));
    // Counted right before the click, so the comparison below measures only what the click causes.
    const int before = standin().count(path());
    auto *again = sheet.findChild<QAbstractButton *>(refresh);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text(), u"Check again"_s);
    again->click();
    // The stand-in's own context of the project: its demo files, still being prepared.
    ASSERT_TRUE(waitUntil(
        [&] { return text(sheet, u"project.chat.context.state"_s) == u"Preparing project files…"_s; }));
    EXPECT_EQ(standin().count(path()), before + 1);
    // File 331 exists only in the remembered context and 301 in both, so losing one and keeping
    // the other shows that the new reply replaced the old content in the same sheet.
    EXPECT_FALSE(has(sheet, u"project.chat.file.331"_s));
    EXPECT_TRUE(has(sheet, u"project.chat.file.301"_s));
    EXPECT_FALSE(has(sheet, runtime));
    EXPECT_TRUE(sheet.isVisible());

    // A failed load while open shows its text in place.
    standin().answer(path(), 500, R"({"detail":"Preparation is slow"})", "application/json", 1);
    // The button is looked up again, so the test does not rely on the earlier one outliving the
    // redraw.
    sheet.findChild<QAbstractButton *>(refresh)->click();
    ASSERT_TRUE(waitUntil([&] { return text(sheet, error) == u"Preparation is slow"_s; }));
    EXPECT_EQ(text(sheet, u"project.chat.context.state"_s), u"Could not check files. Tap for details."_s);
}

TEST_F(ContextSheetTest, OpenFileDownloadsThatRowsFile)
{
    remember(fullContext);
    ProjectContextState state(roofProject);
    ProjectContextSheet sheet(state);
    sheet.show();
    auto *open = sheet.findChild<QAbstractButton *>(u"project.chat.file.301"_s);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->text(), u"Open file"_s);
    open->click();
    ASSERT_TRUE(waitUntil([&] { return !m_desktop.isEmpty(); }));
    // The folder name carries the project and the file id, 12 and 301, which ties the download to
    // the row that was clicked.
    EXPECT_TRUE(m_desktop.first().toLocalFile().endsWith(u"/project-chat-12-301/north-roofs-quote.pdf"_s));

    // A file the service no longer has: its text in pink, the sheet stays.
    sheet.findChild<QAbstractButton *>(u"project.chat.file.331"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !text(sheet, error).isEmpty(); }));
    EXPECT_EQ(text(sheet, error), u"No such file."_s);
    // Still the one file from the first click: the failed download opened nothing.
    EXPECT_EQ(m_desktop.size(), 1);
    EXPECT_TRUE(sheet.isVisible());
}

TEST_F(ContextSheetTest, DoneCloses)
{
    // Locals are destroyed in reverse order, so the window and any sheet still under it go before
    // the state they refer to.
    ProjectContextState state(roofProject);
    QWidget window;
    window.show();
    QPointer sheet = new ProjectContextSheet(state, &window);
    // With this attribute closing also deletes the sheet, and the QPointer turning null is what
    // proves that Done closed it.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    auto *done = sheet->findChild<QAbstractButton *>(u"project.chat.context.done"_s);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->text(), u"Done"_s);
    done->click();
    EXPECT_TRUE(waitUntil([&] { return !sheet; }));
}

// ---- screenshots

class ContextSheetShots : public ContextSheetTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(ContextSheetShots, Grab)
{
    // Saving pictures is opt-in, so an ordinary run skips each look here before any state or sheet
    // is built.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"project-context"_s, dataFolder() + u"/shots"_s);
    remember(fullContext);
    ProjectContextState state(roofProject);
    fail(state, "Files are resting");
    ProjectContextSheet sheet(state);
    sheet.resize(460, 900);
    sheet.show();
    shots.save(sheet, u"sheet"_s);

    // Replaces the entry for the same path with a null context, so the next state starts with
    // nothing to show and the second picture is of the bare sheet.
    remember("null");
    ProjectContextState none(roofProject);
    ProjectContextSheet empty(none);
    empty.resize(460, 320);
    empty.show();
    shots.save(empty, u"empty"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, ContextSheetShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace project_context_sheet_test_file
