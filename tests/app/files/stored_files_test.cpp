/*
 * Checks how StoredFiles sorts a file into image, text, desktop or refused, and what opening it or
 * saving a copy then does. The fixture replaces the message box and the desktop's opener with
 * recorders, so a test sees what the user would be told and which URLs would be handed over, and
 * no program is started. Small builders supply content of known kinds, which the rows pair with
 * honest or misleading names. The remaining tests present a ChatTextPreview directly and check its
 * text, size limit, speed, focus and closing.
 */
#include <QAbstractButton>
#include <QBuffer>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "app/files/image_preview.h"
#include "app/files/stored_files.h"
#include "app/files/text_preview.h"
#include "core/lang.h"
#include "platform/desktop_files.h"
#include "support/files.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace stored_files_test {

using Way = StoredFiles::Way;

namespace {

// Encodes a real picture in memory. The format has to be named, since a buffer has no file name to
// infer it from.
QByteArray pngBytes()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return bytes;
}

// Has a PDF's opening and closing marks but no cross-reference table: enough to be recognised by
// its content, which is as far as these tests take it.
QByteArray pdfBytes()
{
    return "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog >>\nendobj\ntrailer\n<< /Root 1 0 R "
           ">>\n%%EOF\n";
}

QByteArray elfBytes()
{
    // The literal is split because a hexadecimal escape takes in every hex digit that follows, and
    // the E of ELF is one.
    QByteArray bytes("\x7f"
                     "ELF\x02\x01\x01",
        7);
    bytes.append(QByteArray(9, '\0'));
    // The length is given because of the zero bytes inside; without it only the first byte would
    // be appended.
    bytes.append("\x02\x00\x3e\x00", 4); // an executable for x86-64
    bytes.append(QByteArray(100, '\0'));
    return bytes;
}

// The first line marks it as a script whatever the file is called; the rows store it as x.pdf.
QByteArray shellScript()
{
    return "#!/bin/sh\necho hello\n";
}

QByteArray desktopEntry()
{
    return "[Desktop Entry]\nType=Application\nName=Report\nExec=sh -c 'echo gotcha'\n";
}

// The first page of an Ogg Vorbis stream, as far as a reader looks.
QByteArray oggBytes()
{
    QByteArray bytes("OggS\x00\x02", 6);
    // Zero even for the checksum, so this is for recognising the type and not for playing.
    bytes.append(QByteArray(20, '\0')); // granule, serial, sequence, checksum
    bytes.append("\x01\x1e", 2); // one segment of 30 bytes
    bytes.append("\x01vorbis", 7);
    // Completes the 30 bytes announced above: 7 of the marker and these 23.
    bytes.append(QByteArray(23, '\0'));
    return bytes;
}

// Repeatable bytes that are neither text nor a known format: 13, 151, 38 and so on. 251 is prime,
// so each run of 251 bytes holds every value from 0 to 250 once, zero and control bytes included.
QByteArray noise()
{
    QByteArray bytes;
    for (int i = 0; i < 512; ++i)
        bytes.append(char((i * 7919 + 13) % 251));
    return bytes;
}

// Records messages and desktop requests in its members, and shows a 640 × 480 window to open files
// in.
class StoredFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The message check looks for English wording, so the language cannot be left to the
        // machine's settings.
        L::setCurrent(L::Language::En);
        StoredFiles::setMessageForTesting([this](QString text) { m_told.append(text); });
        // Reads `m_desktopOpens` when it is called, so a test may set the answer after SetUp. The
        // URL is recorded even when the answer is no.
        DesktopFiles::setOpenerForTesting([this](const QUrl &url) {
            m_opened.append(url);
            return m_desktopOpens;
        });
        m_window.resize(640, 480);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }
    // The recorders capture `this`, and GoogleTest destroys the fixture after each test, so none
    // of them may stay installed.
    void TearDown() override
    {
        StoredFiles::setMessageForTesting({});
        StoredFiles::setSaveDialogForTesting({});
        DesktopFiles::setOpenerForTesting({});
    }

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_folder.filePath(name);
        put(path, bytes);
        return path;
    }

    QTemporaryDir m_folder;
    QWidget m_window;
    QStringList m_told;
    QList<QUrl> m_opened;
    bool m_desktopOpens = true;
};

struct WayCase
{
    const char *name;
    QString fileName;
    // A function, so the bytes are built when the row runs and not when the tests are registered.
    std::function<QByteArray()> bytes;
    QString mime; // what the message said
    Way way;
};
class WayRows : public StoredFilesTest, public testing::WithParamInterface<WayCase>
{
};

TEST_P(WayRows, JudgesByContentFirst)
{
    EXPECT_EQ(
        StoredFiles::wayOf(file(GetParam().fileName, GetParam().bytes()), GetParam().mime), GetParam().way);
}

// In these rows a name or a claimed type can cost a file its way but not earn it one: plain text
// called run.sh is refused, while an executable stays refused as x.pdf or with a PDF's type. An
// empty file counts as text even as empty.pdf.
INSTANTIATE_TEST_SUITE_P(Rows, WayRows,
    testing::Values(WayCase {"pngWithoutExtension", u"photo"_s, pngBytes, {}, Way::Image},
        WayCase {"pngNamedAsText", u"notes.txt"_s, pngBytes, {}, Way::Image},
        WayCase {
            "plainText", u"notes.txt"_s, [] { return QByteArray("Buy milk.\nCall Dana.\n"); }, {}, Way::Text},
        WayCase {"json", u"data.json"_s, [] { return QByteArray(R"({"runs": [1, 2, 3]})"); }, {}, Way::Text},
        WayCase {"csv", u"table.csv"_s, [] { return QByteArray("a,b\n1,2\n"); }, {}, Way::Text},
        WayCase {"emptyFile", u"empty.pdf"_s, [] { return QByteArray(); }, {}, Way::Text},
        WayCase {"pdf", u"report.pdf"_s, pdfBytes, {}, Way::Desktop},
        WayCase {"pdfWithoutExtension", u"report"_s, pdfBytes, {}, Way::Desktop},
        WayCase {"oggAudio", u"voice.ogg"_s, oggBytes, {}, Way::Desktop},
        WayCase {"executableNamedPdf", u"x.pdf"_s, elfBytes, {}, Way::Refused},
        WayCase {"executableSaidToBePdf", u"report"_s, elfBytes, u"application/pdf"_s, Way::Refused},
        WayCase {"scriptNamedPdf", u"x.pdf"_s, shellScript, {}, Way::Refused},
        WayCase {
            "textNamedAsScript", u"run.sh"_s, [] { return QByteArray("echo hello\n"); }, {}, Way::Refused},
        WayCase {"desktopEntry", u"report.desktop"_s, desktopEntry, {}, Way::Refused},
        // The desktop would pick its program by the name: a PDF named as a desktop entry stays here.
        WayCase {"pdfNamedAsDesktopEntry", u"report.desktop"_s, pdfBytes, {}, Way::Refused},
        WayCase {"unknownBytesNamedPdf", u"x.pdf"_s, noise, u"application/pdf"_s, Way::Refused}),
    [](const auto &row) { return std::string(row.param.name); });

struct OpenCase
{
    const char *name;
    QString fileName;
    std::function<QByteArray()> bytes; // none: the file is missing
    bool desktopOpens;
    // What `open` returns. It differs from `toDesktop` when the desktop was asked but had no
    // program for the file.
    bool opened;
    bool toDesktop; // the desktop was asked
    bool told; // a message box explained
};
class OpenRows : public StoredFilesTest, public testing::WithParamInterface<OpenCase>
{
};

TEST_P(OpenRows, HandsOnlyAllowedFilesToTheDesktop)
{
    // Set before `open`, which asks the opener.
    m_desktopOpens = GetParam().desktopOpens;
    // An empty function tests as false; such a row gets a path where no file was written.
    const QString path = GetParam().bytes ? file(GetParam().fileName, GetParam().bytes())
                                          : m_folder.filePath(GetParam().fileName);
    EXPECT_EQ(StoredFiles::open(&m_window, path, {}), GetParam().opened);
    // Comparing whole lists also catches a file handed over twice, or under another path.
    EXPECT_EQ(m_opened, GetParam().toDesktop ? QList<QUrl> {QUrl::fromLocalFile(path)} : QList<QUrl> {});
    EXPECT_EQ(m_told.size(), GetParam().told ? 1 : 0);
    // EXPECT carries on after a failure, so the list may be empty here despite the check above,
    // and `first` must not be called on an empty list.
    if (GetParam().told && !m_told.isEmpty()) {
        EXPECT_TRUE(m_told.first().contains(u"“Save a copy…”"_s)) << m_told.first().toStdString();
    }
}

// A missing file is the one failure that stays silent: `open` returns false, with no request to
// the desktop and no message.
INSTANTIATE_TEST_SUITE_P(Rows, OpenRows,
    testing::Values(OpenCase {"pdf", u"report.pdf"_s, pdfBytes, true, true, true, false},
        OpenCase {"pdfWithNoProgramForIt", u"report.pdf"_s, pdfBytes, false, false, true, true},
        OpenCase {"executable", u"x.pdf"_s, elfBytes, true, false, false, true},
        OpenCase {"script", u"x.pdf"_s, shellScript, true, false, false, true},
        OpenCase {"desktopEntry", u"report.desktop"_s, desktopEntry, true, false, false, true},
        OpenCase {"missing", u"gone.pdf"_s, {}, true, false, false, false}),
    [](const auto &row) { return std::string(row.param.name); });

struct InsideCase
{
    const char *name;
    QString fileName;
    std::function<QByteArray()> bytes;
    QString view; // the preview's object name
};
class InsideRows : public StoredFilesTest, public testing::WithParamInterface<InsideCase>
{
};

TEST_P(InsideRows, ImagesAndTextOpenInsideTheApp)
{
    EXPECT_TRUE(StoredFiles::open(&m_window, file(GetParam().fileName, GetParam().bytes()), {}));
    // Looks among direct children only, because the preview has to lie over the whole window and
    // not inside some other widget.
    QPointer preview = m_window.findChild<QWidget *>(GetParam().view, Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->geometry(), m_window.rect());
    // The desktop must not be asked as well.
    EXPECT_TRUE(m_opened.isEmpty());
    delete preview;
}

INSTANTIATE_TEST_SUITE_P(Rows, InsideRows,
    testing::Values(InsideCase {"image", u"photo"_s, pngBytes, u"chat.image.preview"_s},
        InsideCase {"text", u"notes.txt"_s, [] { return QByteArray("Buy milk.\n"); }, u"chat.text.preview"_s},
        InsideCase {
            "json", u"data.json"_s, [] { return QByteArray(R"({"a": 1})"); }, u"chat.text.preview"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// A qsizetype, so that 2 * mebibyte, 2,097,152, is computed in the type Qt uses for sizes.
constexpr qsizetype mebibyte = 1024 * 1024;

struct TextCase
{
    const char *name;
    std::function<QByteArray()> bytes;
    std::function<QString()> shown;
    bool cut; // the line saying the rest was left out shows
};
class TextRows : public StoredFilesTest, public testing::WithParamInterface<TextCase>
{
};

// What the view shows, as a reader copying all of it gets it.
QString copiedWhole(QPlainTextEdit *view)
{
    // Goes through the selection and the application's clipboard, replacing what was there.
    view->selectAll();
    view->copy();
    return QGuiApplication::clipboard()->text();
}

TEST_P(TextRows, ShowsAtMostTheFirstTwoMebibytes)
{
    QPointer preview = ChatTextPreview::present(&m_window, file(u"notes.txt"_s, GetParam().bytes()));
    ASSERT_TRUE(preview);
    const QString shown = copiedWhole(preview->view());
    const QString expected = GetParam().shown();
    // Compared on its own first, because a difference in length is the quickest sign of text lost
    // or added.
    EXPECT_EQ(shown.size(), expected.size());
    // A plain comparison inside EXPECT_TRUE keeps a failure from printing two texts of up to two
    // million characters. The position comes from `mismatch`, which stops at the end of the
    // shorter text.
    EXPECT_TRUE(shown == expected)
        << "first difference at "
        << std::mismatch(shown.begin(), shown.end(), expected.begin(), expected.end()).first - shown.begin();
    EXPECT_TRUE(preview->view()->isReadOnly());
    auto *cut = preview->findChild<QLabel *>(u"chat.text.cut"_s);
    ASSERT_TRUE(cut);
    // The label has to exist in every row, and only its visibility tells whether something was
    // cut. That works because the window is shown: a child of a hidden window never counts as
    // visible.
    EXPECT_EQ(cut->isVisible(), GetParam().cut);
    delete preview;
}

// In `characterAcrossTheLimit` 2,097,151 letters leave room for one byte of a two-byte character,
// so just the letters are expected. `longLineOfWords` has 5 × 300000 = 1,500,000 bytes, under the
// limit, and is shown whole. Both `\r\n` and a lone `\r` become one line break.
INSTANTIATE_TEST_SUITE_P(Rows, TextRows,
    testing::Values(TextCase {"short", [] { return QByteArray("Buy milk.\nCall Dana.\n"); },
                        [] { return u"Buy milk.\nCall Dana.\n"_s; }, false},
        TextCase {"exactlyTwoMebibytes", [] { return QByteArray(2 * mebibyte, 'a'); },
            [] { return QString(2 * mebibyte, u'a'); }, false},
        // "é" takes two bytes and straddles the limit: it is left out whole, not shown broken.
        TextCase {"characterAcrossTheLimit",
            [] { return QByteArray(2 * mebibyte - 1, 'a') + "\xc3\xa9" + QByteArray(1000, 'b'); },
            [] { return QString(2 * mebibyte - 1, u'a'); }, true},
        TextCase {"longLineOfWords", [] { return QByteArray("word ").repeated(300000); },
            [] { return u"word "_s.repeated(300000); }, false},
        TextCase {"windowsLineEnds", [] { return QByteArray("one\r\ntwo\rthree\n"); },
            [] { return u"one\ntwo\nthree\n"_s; }, false},
        TextCase {"invalidUtf8",
            [] {
                // Split because b is a hex digit and would otherwise become part of the escape.
                return QByteArray("a\xff"
                                  "b");
            },
            [] { return u"a\ufffdb"_s; }, false},
        TextCase {"utf16WithByteOrderMark", [] { return QByteArray("\xff\xfe\xe9\x05\xdc\x05", 6); },
            [] { return u"של"_s; }, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(StoredFilesTest, MegabyteWithoutLineBreakShowsPromptly)
{
    const QString path = file(u"one-line.txt"_s, QByteArray(mebibyte, 'x'));
    // Started after the file is written, so only reading, layout and painting count. One unbroken
    // line is the hard case, as it offers no space to wrap at.
    const ThreadClock timer;
    QPointer preview = ChatTextPreview::present(&m_window, path);
    ASSERT_TRUE(preview);
    preview->grab(); // lays out and paints what shows
    EXPECT_LT(timer.elapsed(), 1500);
    delete preview;
}

struct CloseCase
{
    const char *name;
    std::function<void(ChatTextPreview *)> close;
};
// Named differently from the image preview's CloseRows: GoogleTest does not allow two fixture
// classes under one suite name in the same program.
class TextCloseRows : public StoredFilesTest, public testing::WithParamInterface<CloseCase>
{
};

TEST_P(TextCloseRows, TextPreviewCloses)
{
    QPointer preview = ChatTextPreview::present(&m_window, file(u"notes.txt"_s, "Buy milk.\n"));
    ASSERT_TRUE(preview);
    // Attached before the preview is closed, or the signal would be missed.
    QSignalSpy closed(preview.data(), &ChatTextPreview::closed);
    GetParam().close(preview);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview.isNull(); }, patientMs));
}

// Escape goes to the text view, the widget a reader has focused, so the key has to close the
// preview from inside it.
INSTANTIATE_TEST_SUITE_P(Rows, TextCloseRows,
    testing::Values(
        CloseCase {"escape", [](ChatTextPreview *p) { QTest::keyClick(p->view(), Qt::Key_Escape); }},
        CloseCase {"closeButton",
            [](ChatTextPreview *p) { p->findChild<QAbstractButton *>(u"chat.text.close"_s)->click(); }}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(StoredFilesTest, TabStaysOnTheTextPreview)
{
    // Somewhere outside the preview for the focus to escape to.
    auto *field = new QLineEdit(&m_window);
    field->show();
    QApplication::setActiveWindow(&m_window);
    QPointer preview = ChatTextPreview::present(&m_window, file(u"notes.txt"_s, "Buy milk.\n"));
    ASSERT_TRUE(preview);
    // Here the text view takes the focus, not the preview itself. The keys below go to the focused
    // widget, so this has to be settled first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->view()->hasFocus(); }, patientMs));
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(preview->isAncestorOf(QApplication::focusWidget())) << "after key " << i;
    }
    delete preview;
}

struct SaveCase
{
    const char *name;
    QString target; // relative to the test folder; empty: the dialog is cancelled
    // No value means nothing is there yet, which is not the same as an empty file.
    std::optional<QByteArray> before; // already at the target
    bool saved;
    bool told;
};
class SaveRows : public StoredFilesTest, public testing::WithParamInterface<SaveCase>
{
};

TEST_P(SaveRows, SavesACopyWholeOrNotAtAll)
{
    const QString source = file(u"report.pdf"_s, pdfBytes());
    // A null path is the answer of a cancelled dialog. It is kept apart because joining an empty
    // name to the folder would give the folder's own path.
    const QString target = GetParam().target.isEmpty() ? QString() : m_folder.filePath(GetParam().target);
    if (GetParam().before)
        put(target, *GetParam().before);
    QString suggested;
    StoredFiles::setSaveDialogForTesting([&](QWidget *, QString offered) {
        suggested = offered;
        return target;
    });
    // Listed after the source and any older target are written, so whatever appears later comes
    // from `saveCopy`.
    const QStringList filesBefore = QDir(m_folder.path()).entryList(QDir::Files);

    EXPECT_EQ(StoredFiles::saveCopy(&m_window, source), GetParam().saved);
    EXPECT_EQ(QFileInfo(suggested).fileName(), u"report.pdf"_s);
    // The dialog has to be offered a folder that exists, not just a file name.
    EXPECT_TRUE(QFileInfo(suggested).dir().exists());
    EXPECT_EQ(m_told.size(), GetParam().told ? 1 : 0);
    if (GetParam().saved) {
        // An older file has to be replaced completely: none of its bytes may remain.
        EXPECT_EQ(contentOf(target), pdfBytes());
    } else {
        if (GetParam().before) {
            // A failed or cancelled save leaves the older file as it was.
            EXPECT_EQ(contentOf(target), *GetParam().before);
        }
        // No half copy and no leftover scratch file.
        EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), filesBefore);
    }
    // Whatever the outcome, the stored file itself stays unchanged.
    EXPECT_EQ(contentOf(source), pdfBytes());
}

// Cancelling is the user's own choice and brings no message; a folder that does not exist is a
// failure and is explained.
INSTANTIATE_TEST_SUITE_P(Rows, SaveRows,
    testing::Values(SaveCase {"toTheChosenPlace", u"kept.pdf"_s, std::nullopt, true, false},
        SaveCase {"overAnOlderFile", u"kept.pdf"_s, QByteArray("older"), true, false},
        SaveCase {"cancelled", QString(), std::nullopt, false, false},
        SaveCase {"intoAMissingFolder", u"missing/kept.pdf"_s, std::nullopt, false, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace stored_files_test
