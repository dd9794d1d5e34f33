#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/app_paths.h"
#include "core/decode.h"
#include "core/defaults.h"
#include "core/graphemes.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/skins.h"
#include "net/api.h"
#include "app/session.h"
#include "platform/pickers.h"
#include "standin/work/work_projects.h"
#include "work/detail/project_detail.h"
#include "work/projects/project_draft_sheet.h"
#include "work/detail/project_workspace_picker.h"
#include "support/json_text.h"
#include "support/thread_clock.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shell_styled.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace project_draft_sheet_test_file {

namespace {

using State = ProjectDraftSheet::State;

// Creation posts here, while photos go to a path below it, see filesPath(). The two steps of a
// save can therefore be counted and failed separately.
const QString projectsPath = u"webapi/projects"_s;
constexpr qint64 personal = 31; // the demo owner's first workspace
constexpr qint64 newId = 700; // the id the stand-in gives the next project, set by the tests

// ---- the title a request starts with

struct TitleCase
{
    // Ends up in the test's name, so it must be unique in its table and hold only letters, digits
    // and underscores.
    const char *name;
    QString text;
    QString expected;
};
using rows::PrintTo; // a failing row prints as its name
class InitialTitle : public testing::TestWithParam<TitleCase>
{
};

TEST_P(InitialTitle, TakesTwoHundredWholeCharactersOfTheTrimmedRequest)
{
    // The text is trimmed at both ends first and then cut to its first 200 characters; line breaks
    // and blanks inside it stay.
    const QString title = ProjectDraftSheet::initialTitle(GetParam().text);
    EXPECT_EQ(title, GetParam().expected);
    // Counted in whole characters. Two hundred family emoji are 1600 code units, so a plain length
    // check would wrongly fail.
    EXPECT_LE(Graphemes::count(title), ProjectDraftSheet::titleLimit);
}

// Written as escapes so that the joiners and marks can be seen. The family is five code points,
// the accented letter three, and each counts as one character. The Save rule further down uses
// them again.
const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;
const QString accented = u"e\u0301\u0323"_s;

// Order matters in trimmedBeforeCounting: 30 blanks, 200 b and a c trim to 201 characters and are
// cut to the 200 b, while cutting first would leave 170. In flagAtTheCut the flag is two code
// points but the 200th character, so it stays whole and only the z goes.
INSTANTIATE_TEST_SUITE_P(Rows, InitialTitle,
    testing::Values(TitleCase {"empty", QString(), QString()}, TitleCase {"blank", u"  \t \n "_s, QString()},
        TitleCase {"leadingSpaces", u"   Fix the fence"_s, u"Fix the fence"_s},
        TitleCase {"lineBreaksBothEnds", u"\n\r\nFence\n  plan\n\n"_s, u"Fence\n  plan"_s},
        TitleCase {"twoHundredFifty", u"a"_s.repeated(250), u"a"_s.repeated(200)},
        TitleCase {"trimmedBeforeCounting", u" "_s.repeated(30) + u"b"_s.repeated(200) + u"c"_s,
            u"b"_s.repeated(200)},
        TitleCase {"emojiFamilies", family.repeated(201), family.repeated(200)},
        TitleCase {"combiningMarks", accented.repeated(205), accented.repeated(200)},
        TitleCase {"hebrewWithPoints", u"שָׁ"_s.repeated(230), u"שָׁ"_s.repeated(200)},
        TitleCase {"flagAtTheCut", u"a"_s.repeated(199) + u"\U0001F1EE\U0001F1F1"_s + u"z"_s,
            u"a"_s.repeated(199) + u"\U0001F1EE\U0001F1F1"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- photo files

QByteArray pngBytes(QSize size, bool transparent = false)
{
    // A format with an alpha channel, since the same helper also makes the see-through picture.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(transparent ? Qt::transparent : QColor(30, 120, 200));
    // The opaque picture gets a second colour in its top left quarter, so it is not one flat area.
    // The painter lives in this block and has finished before the image is saved.
    if (!transparent) {
        QPainter painter(&image);
        painter.fillRect(QRect(QPoint(0, 0), size / 2), QColor(240, 180, 40));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The checksum that PNG chunks carry, worked out bit by bit: it starts with all bits set and is
// inverted at the end.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise widen to a
        // negative number and flip the upper bits too.
        crc ^= quint8(byte);
        // Subtracting the low bit from zero gives a mask, all ones for 1 and zero for 0, so the
        // polynomial is mixed in only when the bit shifted out was set.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Puts one PNG chunk together: length, type, data, checksum, with both numbers big-endian. The
// length counts the data alone, the checksum covers type and data. An empty IEND is thus 12 bytes
// long with a length of 0.
QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    out += type + data;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(type + data), crc.data());
    return out + crc;
}

// A well-formed PNG claiming a picture of that size, with a few bytes of pixels behind it.
QByteArray claimedPng(quint32 width, quint32 height)
{
    // The 13 bytes of an IHDR chunk: width, height, sample depth, colour type, then three that
    // stay zero for the standard compression and filter and for no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 6; // RGBA
    // Some pixel data, so that a reader goes on from the header to allocating the picture.
    const QByteArray pixels = qCompress(QByteArray(4096, '\0')).mid(4);
    // The signature's length is given outright. The pixel data lost its first four bytes above
    // because qCompress puts a size there that does not belong in a PNG. At 30000 pixels wide one
    // RGBA row is 120001 bytes, so the 4096 behind the header do not fill even the first.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", pixels)
        + chunk("IEND", {});
}

// Returns the path so that a call can be nested in the one that reads the file; the file is closed
// by then, as it goes out of scope here. The check is an EXPECT because ASSERT cannot be used in a
// function that returns a value.
QString write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Calls the static conversion directly, with no sheet and no session. The folder is new for each
// test and is removed with the fixture.
class Reencode : public testing::Test
{
protected:
    QString path(const QString &name) const { return m_folder.filePath(name); }
    QTemporaryDir m_folder;
};

TEST_F(Reencode, TurnsAPictureIntoAJpegOfTheSameSize)
{
    const auto jpeg = ProjectDraftSheet::reencode(write(path(u"shot.png"_s), pngBytes({64, 48})));
    ASSERT_TRUE(jpeg);
    // The two bytes that open a JPEG stream.
    EXPECT_TRUE(jpeg->startsWith("\xFF\xD8"));
    QByteArray bytes = *jpeg;
    // QBuffer wants an array it may write to, hence the copy. The reader is given no format, so
    // the answer below comes from the bytes.
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(64, 48));
}

TEST_F(Reencode, PutsSeeThroughPartsOnWhite)
{
    // A transparent PNG must not become a black photo.
    const auto jpeg = ProjectDraftSheet::reencode(write(path(u"clear.png"_s), pngBytes({16, 16}, true)));
    ASSERT_TRUE(jpeg);
    const QImage decoded = QImage::fromData(*jpeg, "JPEG");
    // JPEG loses a little, so white is tested as nearly white. Had transparency been dropped onto
    // black, the grey value would be close to 0.
    EXPECT_GT(qGray(decoded.pixel(8, 8)), 240);
}

// The input is a function, so its bytes are made when its own test runs and not while the table is
// being registered.
struct RefusedCase
{
    const char *name;
    std::function<QByteArray()> bytes;
    qint64 padTo = 0; // the file's length, zeros after the bytes, when larger
};
class ReencodeRefuses : public Reencode, public testing::WithParamInterface<RefusedCase>
{
};

TEST_P(ReencodeRefuses, QuicklyAndWithoutDecodingTheWholeClaim)
{
    // The file's name has no ending, so the kind of content must be found from the bytes.
    const QString file = write(path(u"photo"_s), GetParam().bytes());
    if (GetParam().padTo > 0) {
        QFile padded(file);
        ASSERT_TRUE(padded.resize(GetParam().padTo)); // sparse: no disk taken
    }
    const ThreadClock clock; // decoding a whole 30000² claim would take this thread seconds
    // A refusal is an empty optional. The case that claims 30000 by 30000 pixels would need 3.6
    // billion bytes at four per pixel, so it has to be turned down from the header.
    EXPECT_EQ(ProjectDraftSheet::reencode(file), std::nullopt);
    EXPECT_LT(clock.elapsed(), 1000);
}

// cutShort keeps the signature and the header, 8 and 25 bytes, so the size can be read but the
// picture behind it is broken. The last case is a good picture in a file of 201 MiB.
INSTANTIATE_TEST_SUITE_P(Rows, ReencodeRefuses,
    testing::Values(RefusedCase {"notAnImage", [] { return QByteArray("just some notes, not a photo\n"); }},
        RefusedCase {"empty", [] { return QByteArray(); }},
        RefusedCase {"thirtyThousandSquared", [] { return claimedPng(30000, 30000); }},
        RefusedCase {"cutShort",
            [] {
                return pngBytes({64, 48}).left(60);
            }},
        // A real picture with padding behind it decodes fine; its size alone refuses it.
        RefusedCase {"overTwoHundredMegabytes",
            [] {
                return pngBytes({64, 48});
            },
            201 * 1024 * 1024}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Reencode, RefusesAMissingFileAndAFolder)
{
    // Paths that cannot be read as a file give the same empty result as bad content, so callers
    // have one failure to handle.
    EXPECT_EQ(ProjectDraftSheet::reencode(path(u"gone.png"_s)), std::nullopt);
    EXPECT_EQ(ProjectDraftSheet::reencode(m_folder.path()), std::nullopt);
}

TEST_F(Reencode, AcceptsAJpegOfExactlyTheLimit)
{
    // The second argument caps the size of the JPEG in bytes. The first call finds the natural
    // size; that size as the cap passes and gives equal bytes, one less is refused. A picture over
    // the cap is therefore not squeezed further to fit.
    const QString file = write(path(u"shot.png"_s), pngBytes({120, 80}));
    const auto jpeg = ProjectDraftSheet::reencode(file);
    ASSERT_TRUE(jpeg);
    const qint64 size = jpeg->size();
    EXPECT_EQ(ProjectDraftSheet::reencode(file, size), jpeg);
    EXPECT_EQ(ProjectDraftSheet::reencode(file, size - 1), std::nullopt);
}

// ---- the sheet on the stand-in

class SheetTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        standin().state<standin::WorkProjects>().nextProject = newId;
    }
    // The sheet goes before the session it uses. The test dialog is set through a static function
    // and would otherwise carry over to the next test with a lambda that refers to locals of this
    // one.
    void TearDown() override
    {
        m_sheet.reset();
        Pickers::setDialogForTesting({});
        SignedInTest::TearDown();
    }

    // A shown sheet after its picker's first load.
    ProjectDraftSheet &open(const QString &text, qint64 workspace)
    {
        // The callback counts how often the sheet reports a finished save; tests check that this
        // happens once per project and not for a half-done one.
        m_sheet = std::make_unique<ProjectDraftSheet>(
            text, [this] { ++m_saved; }, workspace);
        m_sheet->show();
        auto *picker = m_sheet->findChild<ProjectWorkspacePicker *>();
        EXPECT_TRUE(picker);
        // Save needs a workspace, so the sheet is ready once the picker's feed has a value, is not
        // loading and has left -1, the shared workspace. The null check inside keeps a missing
        // picker a reported failure instead of a crash.
        EXPECT_TRUE(waitUntil([&] {
            return picker && picker->feed().value() && !picker->feed().loading()
                && m_sheet->workspace() != -1;
        }));
        return *m_sheet;
    }
    // Looks up a child by name, a push button unless told otherwise. Null when missing, and
    // m_sheet must be set.
    template <typename T = QPushButton> T *find(const QString &name) const
    {
        return m_sheet->findChild<T *>(name);
    }
    // Checks the button before clicking, because a click on a disabled one is silently ignored and
    // the test would then wait for nothing. The asserts leave just this helper, not the test that
    // called it.
    void press(const QString &name)
    {
        auto *button = find(name);
        ASSERT_TRUE(button) << name.toStdString();
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Returns when the sheet is idle again, after a success or a failure alike; the caller reads
    // state() to tell which.
    void pressSave()
    {
        press(u"project.save"_s);
        EXPECT_TRUE(waitUntil([&] { return !m_sheet->busy(); }));
    }
    // The size can be set so that a second photo differs from the first.
    QString photoFile(const QString &name, QSize size = {96, 64})
    {
        return write(dataFolder() + u'/' + name, pngBytes(size));
    }
    // Reads a photo as the pickers would have it read, and checks on the way that nothing can be
    // saved or picked meanwhile. It works for a file that gets refused too, since it expects only
    // that the reading ends.
    void usePhoto(const QString &file)
    {
        bool loading = false;
        bool savable = false;
        // Connected before the reading starts, as the sheet is already loading when usePhoto
        // returns. The lambda refers to locals of this function and is therefore disconnected
        // before it ends.
        const auto watch = QObject::connect(m_sheet.get(), &ProjectDraftSheet::stateChanged, [&] {
            if (!m_sheet->loadingPhoto())
                return;
            loading = true;
            // Once true it stays true, so a single moment in which Save or Gallery was enabled
            // fails the check.
            savable = savable || m_sheet->canSave() || find(u"project.save"_s)->isEnabled()
                || find(u"project.gallery"_s)->isEnabled();
        });
        auto reading = m_sheet->usePhoto(file);
        EXPECT_TRUE(waitUntil([&] { return reading.isReady(); }));
        QObject::disconnect(watch);
        EXPECT_TRUE(loading);
        EXPECT_FALSE(savable); // neither Save nor another pick while a photo is read
        EXPECT_FALSE(m_sheet->loadingPhoto());
    }
    QList<QJsonObject> posts(const QString &path) { return postedBodies(standin(), path); }
    int postCount(const QString &path) { return int(posts(path).size()); }
    standin::WorkProjects::Project *made() { return standin().state<standin::WorkProjects>().find(newId); }
    static QString filesPath() { return u"webapi/projects/"_s + QString::number(newId) + u"/files"_s; }

    std::unique_ptr<ProjectDraftSheet> m_sheet;
    // Belongs to the fixture, so it starts at 0 in each test.
    int m_saved = 0;
};

TEST_F(SheetTest, SavesWithoutPhotoAndTurnsIntoTheProjectsPage)
{
    ProjectDraftSheet &sheet = open(u"  Build a shed\nfor the bikes "_s, personal);
    EXPECT_EQ(sheet.state(), State::Editing);
    // The proposed title is the request trimmed, with its line break kept.
    EXPECT_EQ(find<QLineEdit>(u"project.title"_s)->text(), u"Build a shed\nfor the bikes"_s);
    find<QLineEdit>(u"project.title"_s)->setText(u" Bike shed "_s);
    pressSave();

    ASSERT_EQ(sheet.state(), State::Finished);
    EXPECT_EQ(m_saved, 1);
    EXPECT_EQ(sheet.projectId(), newId);
    EXPECT_NE(sheet.windowTitle(), u"Add to Projects?"_s) << "saved, it no longer asks";
    const QList<QJsonObject> sent = posts(projectsPath);
    ASSERT_EQ(sent.size(), 1);
    // The title goes as typed; the request goes unchanged.
    EXPECT_EQ(sent.first().value(u"title"_s).toString(), u" Bike shed "_s);
    EXPECT_EQ(sent.first().value(u"context"_s).toString(), u"  Build a shed\nfor the bikes "_s);
    EXPECT_EQ(sent.first().value(u"workspace_id"_s).toInteger(), personal);
    EXPECT_EQ(sent.first().value(u"client_request_id"_s).toString(), sheet.requestId());
    ASSERT_TRUE(made());
    EXPECT_EQ(made()->workspace, personal);
    // Without a photo the second step is left out entirely, so no upload is counted.
    EXPECT_EQ(standin().count(filesPath()), 0);

    auto *done = find(u"project.done"_s);
    ASSERT_TRUE(done);
    ASSERT_TRUE(waitUntil([&] { return done->isVisible(); }));
    EXPECT_TRUE(sheet.findChild<QWidget *>(u"page.project."_s + QString::number(newId)));
    // The page heads itself: its title once, the project's name once, in its header.
    ASSERT_TRUE(waitUntil([&] {
        // The finished sheet shows the project's page, which loads by itself, so the heading is
        // waited for until it has text.
        auto *heading = sheet.findChild<QLabel *>(u"project.head.title"_s);
        return heading && heading->isVisible() && !heading->text().isEmpty();
    }));
    const QString name = sheet.findChild<QLabel *>(u"project.head.title"_s)->text();
    // Everything over the page's content (the sheet's bar, the screen's bar), then its header.
    QWidget *content = sheet.findChild<QWidget *>(u"project.content"_s);
    ASSERT_TRUE(content);
    QStringList titles;
    for (QLabel *label : sheet.findChildren<QLabel *>()) {
        // Looks at visible labels that read as the project's name or the page's title and skips
        // the rest.
        if (!label->isVisible() || (label->text() != name && label->text() != ProjectDetail::title()))
            continue;
        // The name in the page's header is noted as "header", and labels outside the content by
        // their text. Others inside the content are left out, as a page may well repeat the name
        // there. A doubled heading would make the list longer than two.
        if (label->objectName() == u"project.head.title"_s)
            titles.append(u"header"_s);
        else if (!content->isAncestorOf(label))
            titles.append(label->text());
    }
    // Sorted so that the comparison does not depend on the order in which the widgets were
    // created.
    titles.sort();
    EXPECT_EQ(titles, (QStringList {ProjectDetail::title(), u"header"_s}));
    QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // Done closes the sheet as accepted, but the save was reported earlier and must not be
    // reported again.
    EXPECT_EQ(m_saved, 1);
}

TEST_F(SheetTest, RetriedCreationCarriesTheSameRequestId)
{
    ProjectDraftSheet &sheet = open(u"Paint the hall"_s, personal);
    standin().answer(projectsPath, 500, R"({"detail":"Resting"})", "application/json", 1);
    pressSave();
    EXPECT_EQ(sheet.state(), State::Editing);
    EXPECT_EQ(sheet.failure(), u"Save did not finish. Your text and photo are still here."_s);
    EXPECT_TRUE(find<QLabel>(u"project.failure"_s)->isVisible());
    EXPECT_EQ(sheet.title(), u"Paint the hall"_s);
    EXPECT_TRUE(find(u"project.cancel"_s)->isEnabled());
    EXPECT_EQ(m_saved, 0);

    pressSave();
    EXPECT_EQ(sheet.state(), State::Finished);
    const QList<QJsonObject> sent = posts(projectsPath);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).value(u"client_request_id"_s), sent.at(1).value(u"client_request_id"_s));
    EXPECT_FALSE(sent.at(0).value(u"client_request_id"_s).toString().isEmpty());
    EXPECT_EQ(m_saved, 1);
}

TEST_F(SheetTest, ReplyWithoutProjectIsAFailedCreation)
{
    ProjectDraftSheet &sheet = open(u"Paint the hall"_s, personal);
    // A good status without a project in the reply leaves the sheet with no id to go on with, so
    // it counts as a failed creation and stays in Editing.
    standin().answer(projectsPath, 200, R"({"ok":true})", "application/json", 1);
    pressSave();
    EXPECT_EQ(sheet.state(), State::Editing);
    EXPECT_EQ(sheet.projectId(), std::nullopt);
    EXPECT_EQ(sheet.failure(), u"Save did not finish. Your text and photo are still here."_s);
}

TEST_F(SheetTest, FailedUploadLeavesAHalfDoneSheetThatRepeatsOnlyTheUpload)
{
    ProjectDraftSheet &sheet = open(u"Garden shed"_s, personal);
    usePhoto(photoFile(u"shed.png"_s));
    ASSERT_TRUE(sheet.imageData());
    // Copied now, because the sheet lets go of its photo once the save is finished.
    const QByteArray jpeg = *sheet.imageData();
    EXPECT_TRUE(find<QLabel>(u"project.photo.preview"_s)->isVisible());
    EXPECT_LE(find<QLabel>(u"project.photo.preview"_s)->height(), 180);
    // Set up before the project exists, which works because its id is fixed in SetUp.
    standin().answer(filesPath(), 502, "{}", "application/json", 1);
    pressSave();

    ASSERT_EQ(sheet.state(), State::HalfDone);
    EXPECT_EQ(sheet.failure(), u"Project saved, but the photo was not attached. Tap Save to attach it."_s);
    // The project has its title and workspace by now, so these are locked and Cancel is off. The
    // photo can still be exchanged, as it is the one part not yet stored.
    EXPECT_FALSE(find<QLineEdit>(u"project.title"_s)->isEnabled());
    EXPECT_FALSE(sheet.findChild<ProjectWorkspacePicker *>()->isEnabled());
    EXPECT_FALSE(find(u"project.cancel"_s)->isEnabled());
    EXPECT_TRUE(find(u"project.gallery"_s)->isEnabled());
    EXPECT_EQ(m_saved, 0);
    // Nothing closes it now: the project exists and still waits for its photo.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet.isVisible());
    // close() returns false when the window refuses. Escape, close() and reject() are tried one
    // after the other, since each is a different way in.
    EXPECT_FALSE(sheet.close());
    EXPECT_TRUE(sheet.isVisible());
    sheet.reject();
    EXPECT_TRUE(sheet.isVisible());

    pressSave();
    ASSERT_EQ(sheet.state(), State::Finished);
    // One creation and two uploads: the second Save goes on from the step that failed.
    EXPECT_EQ(postCount(projectsPath), 1);
    EXPECT_EQ(postCount(filesPath()), 2);
    EXPECT_EQ(m_saved, 1);
    ASSERT_TRUE(made());
    ASSERT_EQ(made()->files.size(), 1);
    EXPECT_EQ(made()->files.first().name, u"photo.jpg"_s);
    EXPECT_EQ(made()->files.first().type, u"image/jpeg"_s);
    // The stored file has the size of the JPEG the sheet held before the failure, so the retry
    // sent the photo it had kept.
    EXPECT_EQ(made()->files.first().size, jpeg.size());
    EXPECT_EQ(sheet.imageData(), std::nullopt);
}

TEST_F(SheetTest, UploadReplyWithoutOkIsAFailedUpload)
{
    ProjectDraftSheet &sheet = open(u"Garden shed"_s, personal);
    usePhoto(photoFile(u"shed.png"_s));
    // The text "yes" is not the value true, so the reply does not count as a stored photo even
    // with status 200.
    standin().answer(filesPath(), 200, R"({"ok":"yes"})", "application/json", 1);
    pressSave();
    EXPECT_EQ(sheet.state(), State::HalfDone);
    EXPECT_EQ(m_saved, 0);
}

TEST_F(SheetTest, RemovingThePhotoAfterAFailedUploadFinishesWithoutARequest)
{
    ProjectDraftSheet &sheet = open(u"Garden shed"_s, personal);
    usePhoto(photoFile(u"shed.png"_s));
    standin().answer(filesPath(), 500, "{}", "application/json", 1);
    pressSave();
    ASSERT_EQ(sheet.state(), State::HalfDone);
    // With the photo gone there is no step left to repeat, and Save has just to finish.
    press(u"project.photo.remove"_s);
    EXPECT_EQ(sheet.imageData(), std::nullopt);
    EXPECT_FALSE(find<QLabel>(u"project.photo.preview"_s)->isVisible());
    // Taken after the failed upload, so that any request from the second Save would raise the sum.
    const int before = standin().count(projectsPath) + standin().count(filesPath());

    pressSave();
    EXPECT_EQ(sheet.state(), State::Finished);
    EXPECT_EQ(standin().count(projectsPath) + standin().count(filesPath()), before);
    EXPECT_EQ(m_saved, 1);
    EXPECT_TRUE(made() && made()->files.isEmpty());
}

TEST_F(SheetTest, UnreadablePhotoKeepsTheOneChosenBefore)
{
    ProjectDraftSheet &sheet = open(u"Garden shed"_s, personal);
    usePhoto(photoFile(u"shed.png"_s));
    ASSERT_TRUE(sheet.imageData());
    // Kept to show that the refused file neither replaces nor clears the earlier photo.
    const QByteArray earlier = *sheet.imageData();
    // A file of small size that claims a huge picture; the reading ends with a failure, and the
    // sheet can still be saved with the old photo.
    usePhoto(write(dataFolder() + u"/huge.png"_s, claimedPng(30000, 30000)));
    EXPECT_EQ(sheet.failure(), u"Could not open the photo. Please choose again."_s);
    EXPECT_EQ(sheet.imageData(), earlier);
    EXPECT_TRUE(find<QLabel>(u"project.photo.preview"_s)->isVisible());
    EXPECT_TRUE(sheet.canSave());

    // A good photo afterwards takes the failure away.
    usePhoto(photoFile(u"other.png"_s, {40, 40}));
    EXPECT_TRUE(sheet.failure().isEmpty());
    EXPECT_NE(sheet.imageData(), earlier);
}

TEST_F(SheetTest, GalleryPicksOneImageAndRemovesItsCopy)
{
    ProjectDraftSheet &sheet = open(u"Garden shed"_s, personal);
    const QString original = photoFile(u"chosen.png"_s);
    // Starts as true, so the check for false also proves that the dialog was really asked, and for
    // a single file.
    bool many = true;
    Pickers::setDialogForTesting([&](const QString &, bool several) {
        many = several;
        return QStringList {original};
    });
    press(u"project.gallery"_s);
    // The press returns before the photo has been read, so the wait is for both the data and the
    // end of loading.
    ASSERT_TRUE(waitUntil([&] { return sheet.imageData().has_value() && !sheet.loadingPhoto(); }));
    EXPECT_FALSE(many);
    EXPECT_TRUE(QFile::exists(original)); // the user's own file is never touched
    // The private copy goes once its bytes are read.
    const QDir scratch(AppPaths::scratch());
    // Waited for, since the copy may be removed a moment after the photo data is there.
    EXPECT_TRUE(waitUntil([&] { return scratch.entryList(QDir::Files).isEmpty(); }));
}

TEST_F(SheetTest, SharedWorkspaceIsNeverPostedEvenRightAfterJoining)
{
    // Accepting the invitation gives this account a shared workspace before the sheet exists.
    const QJsonObject joined = run(API::post(u"webapi/collab/invites/501"_s, {{u"accept"_s, true}}));
    ASSERT_TRUE(joined.value(u"accepted"_s).toBool());

    // Built by hand and not through open(), which would wait for the picker and so skip the state
    // to be checked here: workspace -1 and nothing loaded.
    m_sheet = std::make_unique<ProjectDraftSheet>(
        u"Shared idea"_s, [this] { ++m_saved; }, -1);
    // Before the picker has loaded there is nowhere to create the project.
    EXPECT_FALSE(m_sheet->canSave());
    EXPECT_FALSE(find(u"project.save"_s)->isEnabled());
    m_sheet->show();
    // Once loaded, the picker replaces -1 by a workspace of the user's own, and Save becomes
    // possible.
    ASSERT_TRUE(waitUntil([&] { return m_sheet->workspace() == personal; }));
    EXPECT_TRUE(m_sheet->canSave());
    pressSave();
    EXPECT_EQ(m_sheet->state(), State::Finished);
    const QList<QJsonObject> sent = posts(projectsPath);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().value(u"workspace_id"_s).toInteger(), personal);
}

TEST_F(SheetTest, EditingSheetClosesOnEscapeAndCancel)
{
    ProjectDraftSheet &sheet = open(QString(), personal);
    EXPECT_TRUE(find<QLabel>(u"project.request"_s)->text().isEmpty());
    EXPECT_FALSE(find(u"project.save"_s)->isEnabled()); // nothing to call it yet
    // While editing, Escape counts as a rejection; once a project has been created the same key
    // does nothing.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Rejected);

    // The same sheet is shown again for the second way out. The final count covers both: neither
    // sent anything.
    sheet.show();
    press(u"project.cancel"_s);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(postCount(projectsPath), 0);
}

// "Your request" headed nothing when the sheet opened without a request, as the projects page
// opens it: the request now stands in a field of its own under the header, empty or not.
class RequestField : public SheetTest, public testing::WithParamInterface<QString>
{
};

TEST_P(RequestField, StandsUnderItsHeader)
{
    ProjectDraftSheet &sheet = open(GetParam(), personal);
    auto *request = find<QLabel>(u"project.request"_s);
    auto *box = find<QWidget>(u"project.request.box"_s);
    ASSERT_TRUE(request && box);
    EXPECT_TRUE(box->isAncestorOf(request));
    EXPECT_TRUE(box->isVisible());
    // Holds for an empty request too, where a box sized by its text would shrink. Two pixels of
    // slack allow for frames.
    EXPECT_GE(box->height(), find<QLineEdit>(u"project.title"_s)->height() - 2); // a field's height
    EXPECT_EQ(request->text(), GetParam());
    QLabel *header = nullptr;
    for (QLabel *label : sheet.findChildren<QLabel *>()) {
        // The header is found by its English text; should several labels match, the last one
        // counts.
        if (label->text() == u"Your request"_s)
            header = label;
    }
    ASSERT_TRUE(header);
    // Header and box may have different parents, so both edges are mapped to the sheet before they
    // are compared.
    const int headerBottom = header->mapTo(&sheet, QPoint(0, header->height())).y();
    const int boxTop = box->mapTo(&sheet, QPoint(0, 0)).y();
    EXPECT_GE(boxTop, headerBottom);
    EXPECT_LE(boxTop, headerBottom + 10); // right under it, not after another section
}

INSTANTIATE_TEST_SUITE_P(Requests, RequestField, testing::Values(QString(), u"Build a shed for the bikes"_s),
    [](const auto &row) { return std::string(row.param.isEmpty() ? "empty" : "written"); });

// The sheet opened with the focus on Cancel, so Enter closed it instead of saving.
TEST_F(SheetTest, OpensWithTheNameToTypeAndEnterSaves)
{
    ProjectDraftSheet &sheet = open(u"A shed"_s, personal);
    // Focus and key handling depend on the window being active, so that is arranged and waited for
    // first.
    QApplication::setActiveWindow(&sheet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    auto *title = find<QLineEdit>(u"project.title"_s);
    EXPECT_EQ(sheet.focusWidget(), title);
    // Return in a one-line field of a dialog presses its default button, so Save has to be that
    // button. The count of one below shows that a single key press saves once.
    EXPECT_TRUE(find(u"project.save"_s)->isDefault());
    QTest::keyClick(title, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return sheet.state() == State::Finished; }));
    EXPECT_EQ(postCount(projectsPath), 1);
}

TEST_F(SheetTest, SavingSheetRefusesEveryWayOut)
{
    ProjectDraftSheet &sheet = open(u"Slow one"_s, personal);
    // Keeps the creation out long enough to look at the sheet while it is saving.
    standin().delay(projectsPath, 300, 1);
    press(u"project.save"_s);
    ASSERT_EQ(sheet.state(), State::Saving);
    EXPECT_FALSE(find(u"project.save"_s)->isEnabled());
    EXPECT_FALSE(find(u"project.cancel"_s)->isEnabled());
    EXPECT_FALSE(find<QLineEdit>(u"project.title"_s)->isEnabled());
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.close());
    EXPECT_TRUE(sheet.isVisible());
    // The refused attempts leave the running save alone: it finishes and is reported once.
    ASSERT_TRUE(waitUntil([&] { return sheet.state() == State::Finished; }));
    EXPECT_EQ(m_saved, 1);
}

TEST_F(SheetTest, ClosingWhileAPhotoIsReadTouchesNothing)
{
    open(u"Garden shed"_s, personal);
    // A picture that is large and valid, so a refusal cannot be what ends the reading.
    QImage large(3000, 2000, QImage::Format_RGB32);
    large.fill(QColor(90, 140, 60));
    const QString file = dataFolder() + u"/large.jpg"_s;
    ASSERT_TRUE(large.save(file, "JPEG", 90));
    // The one worker the read may take is held busy, so the sheet surely closes mid-read.
    QThreadPool &pool = *QThreadPool::globalInstance();
    // The global pool is shared by the whole process, so its size is remembered and put back by
    // the guard.
    const int workers = pool.maxThreadCount();
    pool.setMaxThreadCount(1);
    QSemaphore started;
    QSemaphore held;
    // Takes the only worker and keeps it until held is released; started tells that it has been
    // taken.
    pool.start([&started, &held] {
        started.release();
        held.acquire();
    });
    // Runs on an early exit from an assert as well, so the pool is not left blocked or small. On
    // the normal way held has been released already, and the extra release just adds one to the
    // count. Declared after the semaphores, the guard runs before they are destroyed.
    const auto release = qScopeGuard([&] {
        held.release();
        pool.setMaxThreadCount(workers);
    });
    // Without this wait the photo's job could reach the worker before the blocker does.
    ASSERT_TRUE(started.tryAcquire(1, 2000));
    // The task is kept in the test and not in the sheet, so its end can still be seen after the
    // sheet is gone.
    auto reading = m_sheet->usePhoto(file);
    ASSERT_TRUE(m_sheet->loadingPhoto());
    // Destroys the sheet while its job is still queued behind the blocker.
    m_sheet.reset();
    held.release();
    // The worker ends after the sheet is gone; the coroutine must not write into it.
    EXPECT_TRUE(waitUntil([&] { return reading.isReady(); }));
}

// ---- the Save rule

struct RuleCase
{
    const char *name;
    QString title;
    qint64 workspace;
    bool enabled;
};
// Checks the rule on a sheet that is never shown, with title and workspace set directly.
class SaveRule : public SheetTest, public testing::WithParamInterface<RuleCase>
{
};

TEST_P(SaveRule, EnablesSaveOnlyForATitleAndAnOwnWorkspace)
{
    m_sheet = std::make_unique<ProjectDraftSheet>(
        QString(), [] {}, GetParam().workspace);
    // Setting the text must update the button at once; there is no wait before the checks.
    find<QLineEdit>(u"project.title"_s)->setText(GetParam().title);
    EXPECT_EQ(m_sheet->canSave(), GetParam().enabled);
    EXPECT_EQ(find(u"project.save"_s)->isEnabled(), GetParam().enabled);
}

// Save needs a title that is not blank, of at most 200 whole characters, and a workspace above
// zero. Unlike the proposed title, a typed one is not trimmed before it is counted.
INSTANTIATE_TEST_SUITE_P(Rows, SaveRule,
    testing::Values(RuleCase {"plain", u"Fence"_s, personal, true},
        RuleCase {"twoHundred", u"a"_s.repeated(200), personal, true},
        RuleCase {"twoHundredOne", u"a"_s.repeated(201), personal, false},
        // Counted untrimmed: a space makes the 201st character.
        RuleCase {"twoHundredAndASpace", u"a"_s.repeated(200) + u" "_s, personal, false},
        RuleCase {"twoHundredFamilies", family.repeated(200), personal, true},
        RuleCase {"twoHundredOneAccented", accented.repeated(201), personal, false},
        RuleCase {"blank", u"  \n "_s, personal, false}, RuleCase {"empty", QString(), personal, false},
        RuleCase {"noWorkspace", u"Fence"_s, 0, false}, RuleCase {"sharedWorkspace", u"Fence"_s, -1, false}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the stand-in's creation route

TEST_F(SheetTest, StandinAnswersARepeatedRequestIdWithTheSameProject)
{
    // Posts directly, without a sheet, so that the same body can be sent twice. Workspace 32 is
    // another one the owner may use.
    const QJsonObject body {{u"title"_s, u"Once"_s}, {u"context"_s, QString()},
        {u"client_request_id"_s, u"9F1C"_s}, {u"workspace_id"_s, 32}};
    const QJsonObject first = run(API::post(projectsPath, body));
    const QJsonObject again = run(API::post(projectsPath, body));
    EXPECT_EQ(first.value(u"project"_s).toObject().value(u"id"_s).toInteger(), newId);
    EXPECT_EQ(again.value(u"project"_s), first.value(u"project"_s));
    const auto &projects = standin().state<standin::WorkProjects>().projects;
    // Counts by title, because two equal replies alone would not show that a second project had
    // been stored.
    EXPECT_EQ(std::count_if(projects.cbegin(), projects.cend(),
                  [](const auto &project) { return project.fields.value(u"title"_s) == u"Once"_s; }),
        1);
    // Another account's same id is another request.
    signIn(u"member"_s);
    // The member gets a workspace of their own, since 32 is the owner's; the request id stays the
    // same on purpose.
    QJsonObject own = body;
    own.insert(u"workspace_id"_s, 41);
    const QJsonObject theirs = run(API::post(projectsPath, own));
    EXPECT_NE(theirs.value(u"project"_s).toObject().value(u"id"_s),
        first.value(u"project"_s).toObject().value(u"id"_s));
    // The new project is on the owner's page, in the workspace it was made in.
    signIn();
    const auto page = run(API::page<ProjectsFeed>(projectsPath));
    ASSERT_FALSE(page.value->projects.isEmpty());
    // The new project comes first on the page, and the repeated post has not pushed another one in
    // front of it.
    EXPECT_EQ(page.value->projects.first().id, newId);
    EXPECT_EQ(page.value->projects.first().workspaceId, 32);
}

struct RefusalCase
{
    const char *name;
    QJsonObject body;
    int status;
};
class StandinRefuses : public SheetTest, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(StandinRefuses, AProjectItCannotFile)
{
    // Stays 0 when the post succeeds, so a creation that should have been refused fails the
    // comparison.
    int status = 0;
    try {
        run(API::post(projectsPath, GetParam().body));
    } catch (const API::Failed &failed) {
        status = failed.status;
    }
    EXPECT_EQ(status, GetParam().status);
    // A refusal must also leave nothing behind under the id that would have come next.
    EXPECT_EQ(standin().state<standin::WorkProjects>().find(newId), nullptr);
}

// The workspace is a QJsonValue, so a row can pass text where a number is expected.
QJsonObject creation(const QString &title, const QJsonValue &workspace)
{
    return {{u"title"_s, title}, {u"context"_s, u""_s}, {u"client_request_id"_s, u"r-1"_s},
        {u"workspace_id"_s, workspace}};
}

// workspaceAsText names the owner's own workspace, so it can be refused for its type alone. 41 is
// the member's workspace and 999 nobody's; both are answered alike.
INSTANTIATE_TEST_SUITE_P(Rows, StandinRefuses,
    testing::Values(RefusalCase {"sharedWorkspace", creation(u"A"_s, -1), 400},
        RefusalCase {"noWorkspace", creation(u"A"_s, 0), 400},
        RefusalCase {"othersWorkspace", creation(u"A"_s, 41), 400},
        RefusalCase {"unknownWorkspace", creation(u"A"_s, 999), 400},
        RefusalCase {"workspaceAsText", creation(u"A"_s, u"31"_s), 400},
        RefusalCase {"blankTitle", creation(u"  "_s, 31), 400},
        RefusalCase {"noTitle", QJsonObject {{u"workspace_id"_s, 31}}, 400}),
    [](const auto &row) { return std::string(row.param.name); });

// Describes the upload's reply to the decoder, which reads the one field the test needs.
struct OkReply
{
    bool ok = false;

    static constexpr const char *decodeName = "OkReply";
    static OkReply decode(const Json &json)
    {
        Fields<OkReply> f(json);
        return {f.req<bool>(u"ok"_s)};
    }
};

TEST_F(SheetTest, StandinTakesFilesOnlyFromTheOwner)
{
    // The part's name is taken by value: a coroutine keeps its parameters in its frame, and a
    // reference could dangle once it is suspended. The lambda captures nothing for the same
    // reason.
    const auto upload = [](qint64 project, QString part) -> QCoro::Task<bool> {
        Erased value = co_await API::upload(u"webapi/projects/"_s + QString::number(project) + u"/files"_s,
            part, QByteArray("jpeg bytes"), u"photo.jpg"_s, u"image/jpeg"_s, {}, std::nullopt, QString(),
            Decoder::of<OkReply>());
        // The reply comes back without its type, so the cast has to name the type the decoder
        // above was made for.
        co_return std::static_pointer_cast<const OkReply>(value)->ok;
    };
    EXPECT_TRUE(run(upload(12, u"file"_s)));
    const auto *roof = standin().state<standin::WorkProjects>().find(12);
    ASSERT_EQ(roof->files.size(), 1);
    // Ten is the length of "jpeg bytes", so the content arrived without its multipart wrapping.
    EXPECT_EQ(roof->files.first().size, 10);

    // Turns the outcome into a status: the failure's own, or 200 when nothing was thrown.
    const auto statusOf = [&](qint64 project, const QString &part) {
        try {
            run(upload(project, part));
        } catch (const API::Failed &failed) {
            return failed.status;
        }
        return 200;
    };
    EXPECT_EQ(statusOf(12, u"picture"_s), 400); // no part named "file"
    EXPECT_EQ(statusOf(404404, u"file"_s), 404);
    // The member can see project 12 but gets the same 404 as for a project that does not exist.
    signIn(u"member"_s);
    EXPECT_EQ(statusOf(12, u"file"_s), 404); // shared with them, not theirs
}

// ---- screenshots, for looking

class SheetShots : public SheetTest, public testing::WithParamInterface<ShotCase>
{
protected:
    // Skin, appearance and layout direction hold for the whole process, and the appearance is
    // stored as a setting too. They are put back so that later tests do not run at night or
    // mirrored.
    void TearDown() override
    {
        Skins::forgetForTesting();
        Appearance::resetForTesting();
        Defaults::remove(u"qv.appearance"_s);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        SheetTest::TearDown();
    }
};

TEST_P(SheetShots, Grab)
{
    // Nothing is compared here, so without a folder for the pictures the test is skipped.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const ShellStyled styled; // stock controls as the app draws them
    const Shots shots(GetParam(), u"draft"_s, dataFolder() + u"/shots"_s);
    const bool hebrew = GetParam().language == L::Language::He;
    ProjectDraftSheet &sheet = open(hebrew ? u"לבנות מחסן לאופניים בחצר (bike shed), עד הקיץ."_s
                                           : u"Build a bike shed in the yard before the summer."_s,
        personal);
    usePhoto(photoFile(u"yard.png"_s, {640, 420}));
    shots.save(sheet, u"editing"_s);
    // One failed upload is what brings the sheet to HalfDone for the second picture; the next Save
    // succeeds and gives the third.
    standin().answer(filesPath(), 500, "{}", "application/json", 1);
    pressSave();
    ASSERT_EQ(sheet.state(), State::HalfDone);
    shots.save(sheet, u"halfdone"_s);
    pressSave();
    ASSERT_EQ(sheet.state(), State::Finished);
    shots.save(sheet, u"finished"_s);
}

// Two languages by day and by night, with three pictures for each of the four.
INSTANTIATE_TEST_SUITE_P(Looks, SheetShots,
    testing::Values(ShotCase {"en_day", L::Language::En, false}, ShotCase {"he_day", L::Language::He, false},
        ShotCase {"en_night", L::Language::En, true}, ShotCase {"he_night", L::Language::He, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace project_draft_sheet_test_file
