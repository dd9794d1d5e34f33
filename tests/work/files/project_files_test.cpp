#include <QAbstractButton>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

#include "core/app_paths.h"
#include "core/clock.h"
#include "core/decode.h"
#include "core/lang.h"
#include "net/act.h"
#include "net/api.h"
#include "app/session.h"
#include "app/files/stored_files.h"
#include "platform/desktop_files.h"
#include "work/files/project_files.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace project_files_test_file {

namespace {

// Going through the JSON parser lets a test leave keys out: {"id":12} with no "files" is a valid
// row here, and the block has to cope with it.
ProjectRow projectOf(const QString &json)
{
    return Json::parse(json.toUtf8()).as<ProjectRow>();
}

ProjectRow::File fileOf(
    qint64 id, const QString &name, const QString &type = {}, qint64 size = 0, const QString &note = {})
{
    return ProjectRow::File {id, name, type, size, note};
}

// Ids run from 1 to count. The first arg() replaces all the %1 marks at once and the second fills
// %2, so file 3 becomes sheet-3.pdf with size 3000 and the note "page 3".
QString filesJson(int count)
{
    QStringList files;
    for (int i = 1; i <= count; ++i)
        files.append(u"{\"id\":%1,\"name\":\"sheet-%1.pdf\",\"content_type\":\"application/pdf\","
                     "\"size\":%2,\"note\":\"page %1\"}"_s.arg(i)
                         .arg(i * 1000));
    return u"{\"id\":12,\"title\":\"Roof\",\"files\":["_s + files.join(u',') + u"]}"_s;
}

// Gives the nine permission bits, or -1 when the path can't be examined. No real mode equals -1,
// so a missing file fails the comparison instead of passing by chance.
int permissionsOf(const QString &path)
{
    struct stat info
    {
    };
    // lstat() doesn't follow a symbolic link, so the bits belong to the entry at this very path
    // and not to something it points to.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

// ---- the symbol and the detail line

struct IconCase
{
    const char *name;
    QString type;
    QString symbol;
};
class FileIcons : public testing::TestWithParam<IconCase>
{
};

TEST_P(FileIcons, FirstMatchingRule)
{
    EXPECT_EQ(ProjectFiles::fileIcon(GetParam().type), GetParam().symbol);
}

// The order of the rules matters: "pdf" anywhere in the type wins first, so image/pdf gets
// doc.richtext and not photo. The image, video and audio rules match only at the start of the
// type, and matching is case-sensitive, so Image/png and x-image/png both fall through to the
// plain doc symbol.
INSTANTIATE_TEST_SUITE_P(Rows, FileIcons,
    testing::Values(IconCase {"pdf", u"application/pdf"_s, u"doc.richtext"_s},
        IconCase {"pdf_anywhere", u"application/x-pdf-draft"_s, u"doc.richtext"_s},
        IconCase {"pdf_before_image", u"image/pdf"_s, u"doc.richtext"_s},
        IconCase {"image", u"image/png"_s, u"photo"_s}, IconCase {"video", u"video/mp4"_s, u"film"_s},
        IconCase {"audio", u"audio/mpeg"_s, u"waveform"_s}, IconCase {"empty", {}, u"doc"_s},
        IconCase {"text", u"text/plain"_s, u"doc"_s},
        IconCase {"case_sensitive_prefix", u"Image/png"_s, u"doc"_s},
        IconCase {"case_sensitive_pdf", u"application/PDF"_s, u"doc"_s},
        IconCase {"prefix_not_inside", u"x-image/png"_s, u"doc"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct DetailCase
{
    const char *name;
    qint64 size;
    QString note;
    QString detail;
};
class FileDetails : public testing::TestWithParam<DetailCase>
{
};

TEST_P(FileDetails, SizeThenNote)
{
    EXPECT_EQ(
        ProjectFiles::detail(fileOf(1, u"a"_s, {}, GetParam().size, GetParam().note)), GetParam().detail);
}

// Sizes count in steps of 1024, so 2048 reads "2 KB" while 512 stays in bytes. The dot separator
// belongs to the note and must vanish with it.
INSTANTIATE_TEST_SUITE_P(Rows, FileDetails,
    testing::Values(DetailCase {"with_note", 2048, u"X"_s, u"2 KB · X"_s},
        DetailCase {"without_note", 2048, {}, u"2 KB"_s},
        DetailCase {"bytes_with_note", 512, u"draft"_s, u"512 B · draft"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the block

class FilesTest : public SignedInTest
{
protected:
    // The base fixture is set up first, then the hooks, then the page. The page has to be exposed
    // before a test starts, because several tests check visibility and rows that are laid out in a
    // real window.
    void SetUp() override
    {
        SignedInTest::SetUp();
        StoredFiles::setMessageForTesting([this](QString text) { m_told.append(text); });
        // Records the URL in place of a launch, and returns true to report that the opening
        // worked.
        DesktopFiles::setOpenerForTesting([this](const QUrl &url) {
            m_desktop.append(url);
            return true;
        });
        m_act = std::make_unique<Act>();
        m_page.resize(480, 640);
        m_page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_page));
    }
    void TearDown() override
    {
        // Both hooks hold lambdas that capture this fixture. They are cleared here because they
        // are set through static functions and would otherwise outlive the object they point to.
        StoredFiles::setMessageForTesting({});
        DesktopFiles::setOpenerForTesting({});
        SignedInTest::TearDown();
    }

    // Each call makes a new block, owned by m_page as its parent, so a test can hold several at
    // once for different projects. They all share m_act, and so one set of busy keys and one
    // failure text.
    ProjectFiles &block(qint64 project = 12)
    {
        ProjectPageContext context;
        context.id = project;
        context.act = m_act.get();
        context.reload = [this]() -> QCoro::Task<> {
            ++m_reloads;
            co_return;
        };
        context.page = &m_page;
        auto *files = new ProjectFiles(context, &m_page);
        files->resize(m_page.size());
        files->show();
        return *files;
    }

    // Opens the file and waits for its download to end.
    void openFile(ProjectFiles &files, const ProjectRow::File &file)
    {
        // open() has to mark the file's key busy before it returns. If it did so later, the wait
        // below would see an idle runner and end before the download had begun.
        files.open(file);
        ASSERT_TRUE(waitUntil([&] { return !m_act->isBusy(ProjectFiles::key(file)); }));
    }

    // Spells out the folder the block is expected to use: project 12 and file 301 give
    // project-file-12-301 under the scratch folder. A change to the block's naming has to be
    // repeated here.
    static QString folder(qint64 project, qint64 file)
    {
        return AppPaths::scratch() + u"/project-file-%1-%2"_s.arg(project).arg(file);
    }

    // The in-app previews the opened copies brought up over the page.
    void closePreviews()
    {
        // findChildren() returns its own list, so deleting a child doesn't disturb the loop. Only
        // direct children are taken, which means no entry can already have been deleted along with
        // another one's parent.
        for (QWidget *child : m_page.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->objectName().startsWith(u"chat."_s))
                delete child;
        }
    }

    // A file that can't be opened reads as empty bytes, so comparing the result with any non-empty
    // text also proves that the file exists.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QWidget m_page;
    std::unique_ptr<Act> m_act;
    QStringList m_told;
    QList<QUrl> m_desktop;
    int m_reloads = 0;
};

TEST_F(FilesTest, AlwaysShownEmptyOrNotAndRefilledInPlace)
{
    ProjectFiles &files = block();
    files.setProject(projectOf(uR"({"id":12,"files":[]})"_s));
    // This pointer is kept to the end of the test, where it shows that later calls to setProject()
    // refill the same section.
    auto *section = files.findChild<QWidget *>(u"files"_s);
    ASSERT_TRUE(section);
    EXPECT_EQ(section->findChild<QLabel *>(u"files.title"_s)->text(), u"Files"_s);
    auto *empty = files.findChild<QLabel *>(u"files.empty"_s);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), u"Nothing attached yet."_s);
    EXPECT_FALSE(empty->isHidden());
    EXPECT_FALSE(files.isHidden());

    files.setProject(projectOf(
        uR"({"id":12,"files":[{"id":5,"name":"plan.pdf","content_type":"application/pdf","size":2048,"note":"X"}]})"_s));
    // The row is waited for because it need not exist yet when setProject() returns. The empty
    // label is checked afterwards, once the row is there.
    ASSERT_TRUE(waitUntil([&] { return files.findChild<QAbstractButton *>(u"files.row.5"_s) != nullptr; }));
    EXPECT_TRUE(empty->isHidden());
    const auto texts = files.findChild<QAbstractButton *>(u"files.row.5"_s)->findChildren<QLabel *>();
    QStringList shown;
    for (const QLabel *label : texts)
        shown.append(label->text());
    EXPECT_TRUE(shown.contains(u"plan.pdf"_s));
    EXPECT_TRUE(shown.contains(u"2 KB · X"_s));

    // A missing "files" key has to act like the empty list used at the start: the label returns,
    // and the section is still the same object.
    files.setProject(projectOf(uR"({"id":12})"_s));
    EXPECT_FALSE(empty->isHidden());
    EXPECT_EQ(files.findChild<QWidget *>(u"files"_s), section);
}

struct TitleCase
{
    const char *name;
    L::Language language;
    QString title;
    QString empty;
};
// FilesTest already brings in testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would add a second testing::Test base.
class FilesTitles : public FilesTest, public testing::WithParamInterface<TitleCase>
{
};

TEST_P(FilesTitles, InTheInterfaceLanguage)
{
    // The language is set before the block is built and filled, so whichever of the two steps
    // reads the texts finds the right one.
    L::setCurrent(GetParam().language);
    ProjectFiles &files = block();
    files.setProject(projectOf(uR"({"id":12})"_s));
    EXPECT_EQ(files.findChild<QLabel *>(u"files.title"_s)->text(), GetParam().title);
    EXPECT_EQ(files.findChild<QLabel *>(u"files.empty"_s)->text(), GetParam().empty);
}

INSTANTIATE_TEST_SUITE_P(Rows, FilesTitles,
    testing::Values(TitleCase {"en", L::Language::En, u"Files"_s, u"Nothing attached yet."_s},
        TitleCase {"ru", L::Language::Ru, u"Файлы"_s, u"Пока ничего не прикреплено."_s},
        TitleCase {"he", L::Language::He, u"קבצים"_s, u"עוד לא צורף כלום."_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Only the rows near the visible part exist, whatever the length of the list.
TEST_F(FilesTest, TwoHundredFilesMakeOnlyTheVisibleRows)
{
    QScrollArea scroller(&m_page);
    scroller.setWidgetResizable(true);
    scroller.resize(480, 600);
    ProjectFiles &files = block();
    files.setProject(projectOf(filesJson(200)));
    // setWidget() takes the block over from m_page, so from here on the scroll area owns it.
    scroller.setWidget(&files);
    scroller.show();
    ASSERT_TRUE(waitUntil([&] { return files.findChild<QAbstractButton *>(u"files.row.1"_s) != nullptr; }));
    const auto rows = files.findChildren<QAbstractButton *>();
    // With rows of at least 30 pixels, a 600-pixel view shows about 20 of them. The limit of 60
    // leaves room for extra rows near the edges, yet is far below 200.
    EXPECT_LT(rows.size(), 60);
    // The height must still cover all 200 files, here more than 6000 pixels, or the scroll bar
    // would not reach the rows that have no widget yet.
    EXPECT_GT(files.sizeHint().height(), 200 * 30);
    // takeWidget() gives the block back without an owner, so the test deletes it itself, before
    // the scroll area goes out of scope.
    delete scroller.takeWidget();
}

// ---- download and the private copy

TEST_F(FilesTest, DownloadsTheFileIntoItsPrivateCopyAndOpensIt)
{
    ProjectFiles &files = block(12);
    const auto file = fileOf(301, u"north-roofs-quote.pdf"_s, u"application/pdf"_s);
    openFile(files, file);
    EXPECT_TRUE(m_act->failure().isEmpty()) << m_act->failure().toStdString();
    EXPECT_EQ(standin().count(u"webapi/projects/12/files/301"_s), 1);

    const QString copy = folder(12, 301) + u"/north-roofs-quote.pdf"_s;
    EXPECT_EQ(files.lastOpened(), copy);
    EXPECT_TRUE(read(copy).startsWith("%PDF-"));
    // Only the owner may read or write the copy, and only the owner may enter its folder. Both
    // modes are compared exactly, so one extra bit for group or others fails the test.
    EXPECT_EQ(permissionsOf(copy), 0600);
    EXPECT_EQ(permissionsOf(folder(12, 301)), 0700);
    ASSERT_EQ(m_desktop.size(), 1);
    EXPECT_EQ(m_desktop.first().toLocalFile(), copy);
}

struct NameCase
{
    const char *name;
    QString fileName;
    QString stored;
};
class FilesNames : public FilesTest, public testing::WithParamInterface<NameCase>
{
};

TEST_P(FilesNames, StoredUnderTheLastPartInsideTheScratchFolder)
{
    // The body is a phrase that can be searched for, which lets the scan below find every copy of
    // it by content, whatever the copy is called.
    standin().setDownload(u"webapi/projects/12/files/401"_s, "plain words", {});
    ProjectFiles &files = block(12);
    openFile(files, fileOf(401, GetParam().fileName, u"text/plain"_s));
    EXPECT_TRUE(m_act->failure().isEmpty()) << m_act->failure().toStdString();
    EXPECT_EQ(files.lastOpened(), folder(12, 401) + u'/' + GetParam().stored);
    EXPECT_EQ(read(files.lastOpened()), "plain words");

    const QString scratch = AppPaths::scratch();
    // Walks the whole data folder, hidden and system entries included, so a copy that strayed out
    // of its own folder but stayed within the data folder is found too.
    QDirIterator all(dataFolder(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString path = all.next();
        if (read(path) == "plain words") {
            // Outside the scratch folder the same bytes may exist, since downloads are also kept
            // for offline use. Inside it the opened copy must be the only one.
            EXPECT_TRUE(path == files.lastOpened() || !path.startsWith(scratch)) << path.toStdString();
        }
    }
    closePreviews();
}

// Both slash kinds separate parts and only the last part counts: ../../../etc/passwd is stored as
// passwd inside project-file-12-401. When the name is empty or just "..", nothing usable is left
// and the copy is called "file".
INSTANTIATE_TEST_SUITE_P(Rows, FilesNames,
    testing::Values(NameCase {"plain", u"notes.txt"_s, u"notes.txt"_s}, NameCase {"empty", {}, u"file"_s},
        NameCase {"folders", u"a/b/c.txt"_s, u"c.txt"_s},
        NameCase {"climbing_out", u"../../../etc/passwd"_s, u"passwd"_s},
        NameCase {"backslashes", u"..\\..\\evil.txt"_s, u"evil.txt"_s},
        NameCase {"dot_dot", u".."_s, u"file"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Both files are called report.txt, so only the folder names, project-file-12-7 and
// project-file-26-8, keep the second download from overwriting the first.
TEST_F(FilesTest, TwoProjectsFilesOfOneNameKeepTheirOwnCopies)
{
    standin().setDownload(u"webapi/projects/12/files/7"_s, "roof report", {});
    standin().setDownload(u"webapi/projects/26/files/8"_s, "prices report", {});
    ProjectFiles &roof = block(12);
    ProjectFiles &prices = block(26);
    openFile(roof, fileOf(7, u"report.txt"_s));
    openFile(prices, fileOf(8, u"report.txt"_s));
    EXPECT_NE(roof.lastOpened(), prices.lastOpened());
    EXPECT_EQ(read(roof.lastOpened()), "roof report");
    EXPECT_EQ(read(prices.lastOpened()), "prices report");
    closePreviews();
}

TEST_F(FilesTest, OpeningAgainDownloadsAgainAndReplacesTheCopy)
{
    const QString path = u"webapi/projects/12/files/7"_s;
    standin().setDownload(path, "first", {});
    ProjectFiles &files = block(12);
    openFile(files, fileOf(7, u"a.txt"_s));
    standin().setDownload(path, "second", {});
    openFile(files, fileOf(7, u"a.txt"_s));
    // Two requests show that the copy on disk doesn't stand in for a download while the server can
    // be reached. The new body must replace the old one under the same name.
    EXPECT_EQ(standin().count(path), 2);
    EXPECT_EQ(read(files.lastOpened()), "second");
    closePreviews();
}

// ---- failures and the kept bytes

struct OfflineCase
{
    const char *name;
    bool openedBefore;
    int status; // 0: no connection; else the reply's status
    QString failure; // empty: opened from the kept bytes
};
class FilesOffline : public FilesTest, public testing::WithParamInterface<OfflineCase>
{
};

TEST_P(FilesOffline, KeptBytesOnlyWithoutAConnection)
{
    const OfflineCase &row = GetParam();
    const QString path = u"webapi/projects/12/files/7"_s;
    standin().setDownload(path, "kept words", {});
    ProjectFiles &files = block(12);
    if (row.openedBefore) {
        openFile(files, fileOf(7, u"a.txt"_s));
        // The copy is removed so that, if it exists after the second opening, that opening must
        // have written it again.
        QFile::remove(files.lastOpened());
    }
    // The working download is withdrawn first, then the row's fault takes its place: a dropped
    // connection, a 502 with an HTML page, or another status with a JSON reason.
    standin().removePage(path);
    if (row.status == 0)
        standin().drop(path);
    else if (row.status == 502)
        standin().answer(path, 502, "<html>Bad gateway</html>", "text/html");
    else
        standin().answer(path, row.status, R"({"detail":"Storage is down"})");

    openFile(files, fileOf(7, u"a.txt"_s));
    EXPECT_EQ(m_act->failure(), row.failure);
    const QString copy = folder(12, 7) + u"/a.txt"_s;
    // A copy may exist only when the opening succeeded. In the 500 row the earlier copy was
    // deleted above, so finding one would mean the kept bytes were used in spite of the error.
    EXPECT_EQ(QFileInfo::exists(copy), row.failure.isEmpty());
    if (row.failure.isEmpty()) {
        EXPECT_EQ(read(copy), "kept words");
    }
    EXPECT_FALSE(m_act->isBusy(u"f7"_s));
    closePreviews();
}

// A 502 counts as having no connection, so a file opened before still opens from its kept bytes. A
// 500 is the service's own reply: its detail text becomes the failure even though bytes are kept.
// With no connection and nothing kept, the cannot-reach message is shown.
INSTANTIATE_TEST_SUITE_P(Rows, FilesOffline,
    testing::Values(OfflineCase {"offline_opened_before", true, 0, {}},
        OfflineCase {"offline_never_opened", false, 0, Say::cannotReach()},
        OfflineCase {"edge_down_opened_before", true, 502, {}},
        OfflineCase {"server_error_opened_before", true, 500, u"Storage is down"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(FilesTest, AFailedWriteIsTheRunnersFailure)
{
    standin().setDownload(u"webapi/projects/12/files/7"_s, "words", {});
    // A file where the copy's folder belongs: nothing can be written there.
    QFile blocker(folder(12, 7));
    // QFile creates no parent folders, so this also depends on the scratch folder being there
    // already.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ProjectFiles &files = block(12);
    openFile(files, fileOf(7, u"a.txt"_s));
    EXPECT_EQ(m_act->failure(), u"The file could not be saved on this computer."_s);
    // The path of the last opened file is set only by success, so after a failed write on a new
    // block it is still empty.
    EXPECT_TRUE(files.lastOpened().isEmpty());
}

TEST_F(FilesTest, ATapWhileItsFileDownloadsIsDroppedAnotherFileRunsBesideIt)
{
    standin().setDownload(u"webapi/projects/12/files/7"_s, "seven", {});
    standin().setDownload(u"webapi/projects/12/files/8"_s, "eight", {});
    // The delay keeps file 7 in flight while the second click and the click on file 8 arrive.
    // Without it the first download could end early and the second click would rightly start
    // another.
    standin().delay(u"webapi/projects/12/files/7"_s, 300, 1);
    ProjectFiles &files = block(12);
    files.setProject(projectOf(uR"({"id":12,"files":[{"id":7,"name":"a.txt"},{"id":8,"name":"b.txt"}]})"_s));
    ASSERT_TRUE(waitUntil([&] { return files.findChild<QAbstractButton *>(u"files.row.7"_s) != nullptr; }));
    auto *row = files.findChild<QAbstractButton *>(u"files.row.7"_s);
    row->click();
    row->click();
    EXPECT_TRUE(m_act->isBusy(u"f7"_s));
    // isVisibleTo() asks about the spinner relative to its row, so the answer doesn't depend on
    // whether the windows above are showing.
    EXPECT_TRUE(row->findChild<QWidget *>(u"files.spinner"_s)->isVisibleTo(row));
    files.findChild<QAbstractButton *>(u"files.row.8"_s)->click();
    EXPECT_TRUE(m_act->isBusy(u"f8"_s));
    // Waits for the whole set of busy keys to empty, which covers both downloads. Only then are
    // the request counts final: one each, with the second click on file 7 adding none.
    ASSERT_TRUE(waitUntil([&] { return m_act->busy().isEmpty(); }));
    EXPECT_EQ(standin().count(u"webapi/projects/12/files/7"_s), 1);
    EXPECT_EQ(standin().count(u"webapi/projects/12/files/8"_s), 1);
    EXPECT_FALSE(row->findChild<QWidget *>(u"files.spinner"_s)->isVisibleTo(row));
    closePreviews();
}

// A large file is written whole off the window's thread, inside its own folder.
TEST_F(FilesTest, ALargeFileIsCopiedWhole)
{
    // 24 MiB, or 25,165,824 bytes. The size check at the end would catch a copy cut short.
    const QByteArray big(24 * 1024 * 1024, 'x');
    standin().setDownload(u"webapi/projects/12/files/9"_s, big, {});
    Clock::shared().setScale(1.0);
    ProjectFiles &files = block(12);
    files.open(fileOf(9, u"big.bin"_s));
    // The wait is four times the usual limit, because moving this much data can be slow on a busy
    // machine.
    ASSERT_TRUE(waitUntil([&] { return !m_act->isBusy(u"f9"_s); }, 4 * patientMs));
    EXPECT_EQ(QFileInfo(files.lastOpened()).size(), big.size());
    EXPECT_TRUE(files.lastOpened().startsWith(folder(12, 9) + u'/'));
}

// ---- screenshots

class FilesShots : public FilesTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(FilesShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"project-files"_s, dataFolder() + u"/shots"_s);
    const bool he = GetParam().language == L::Language::He;
    QWidget window;
    window.setLayoutDirection(QGuiApplication::layoutDirection());
    window.setAutoFillBackground(true);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    ProjectPageContext context;
    context.id = 12;
    context.act = m_act.get();
    context.page = &window;
    auto *files = new ProjectFiles(context, &window);
    // Only Hebrew has its own sample names; looks in any other language show the English ones. The
    // rows mix types, sizes and empty notes so that the different symbols and detail lines appear
    // in one picture.
    files->setProject(projectOf(he ? uR"({"id":12,"files":[
        {"id":1,"name":"הצעת מחיר גגות.pdf","content_type":"application/pdf","size":184320,"note":"גרסה סופית"},
        {"id":2,"name":"דליפה בעליית הגג.jpg","content_type":"image/jpeg","size":2411724,"note":""},
        {"id":3,"name":"סיור באתר.mp4","content_type":"video/mp4","size":48234496,"note":"צולם ביום שלישי"},
        {"id":4,"name":"רשימות.txt","content_type":"text/plain","size":512,"note":""}]})"_s
                                   : uR"({"id":12,"files":[
        {"id":1,"name":"north-roofs-quote.pdf","content_type":"application/pdf","size":184320,"note":"Final version"},
        {"id":2,"name":"attic-leak.jpg","content_type":"image/jpeg","size":2411724,"note":""},
        {"id":3,"name":"site-walk.mp4","content_type":"video/mp4","size":48234496,"note":"Recorded on Tuesday"},
        {"id":4,"name":"call-with-roofer.m4a","content_type":"audio/mp4","size":1048576,"note":""},
        {"id":5,"name":"notes.txt","content_type":"text/plain","size":512,"note":""}]})"_s));
    column->addWidget(files);
    // A second block without files sits below the first, so the same picture also shows the empty
    // text.
    auto *empty = new ProjectFiles(context, &window);
    empty->setProject(projectOf(uR"({"id":13})"_s));
    column->addWidget(empty);
    column->addStretch(1);
    window.resize(420, 520);
    window.show();
    shots.save(window, u"files"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, FilesShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace project_files_test_file
