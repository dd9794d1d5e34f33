/*
 * Feeds clipboard contents to SharedItems and checks what comes back: a file item, copied into its
 * own folder, or a text item. Naming, type choice and the format check are covered by tables of
 * rows that touch no disk. The loading tests share a fixture that points AppPaths at a temporary
 * folder, so a listing taken before and after a load shows what was written. load() goes through
 * run() and yields items, a failure count and reasons, while fromPasteboard() is called directly
 * and yields at most one file item.
 */
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "chat/composer/shared_items.h"
#include "core/app_paths.h"
#include "support/files.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace shared_items_test_file {

namespace {

// An unknown name such as x-unknown/thing gives an invalid QMimeType rather than an error, and
// several rows below depend on that.
QMimeType typeNamed(const QString &name)
{
    return QMimeDatabase().mimeTypeForName(name);
}

// The same size gives the same bytes on each call, so a test can put one result on the clipboard
// and compare the copied file with another.
QByteArray pngBytes(QSize size = {3, 2})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    // The buffer writes straight into png, so png holds the encoded picture once save() returns.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Only a header and an end marker. The tests compare these bytes and take the type from the
// extension or the clipboard format, so no page content is needed.
const QByteArray pdfBytes = "%PDF-1.4\n%%EOF\n";

// Gives each test an empty data folder and a separate place for the files it attaches. Tests that
// compare listings rely on the two being apart.
class SharedItemsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here keeps the test body from running, so no test works with a folder
        // that could not be made.
        ASSERT_TRUE(m_data.isValid());
        ASSERT_TRUE(m_sources.isValid());
        AppPaths::setDataForTesting(m_data.path());
        ASSERT_FALSE(AppPaths::scratch().isEmpty()); // there before the test looks
    }
    // Runs before the members are destroyed, so AppPaths lets go of the path while the folder
    // still exists.
    void TearDown() override { AppPaths::setDataForTesting({}); }

    // The name may contain folders, as in "a/photo.png", which lets two source files share a last
    // name.
    QString source(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_sources.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        put(path, bytes);
        return path;
    }
    QString sources() const { return m_sources.path(); }

    // Every file and folder below the data folder, relative to it.
    QStringList everything() const
    {
        QStringList found;
        // Hidden and System bring in dot files, pipes and broken links too, so a leftover of an
        // unusual kind also shows up in a comparison.
        QDirIterator walk(m_data.path(),
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
            QDirIterator::Subdirectories);
        while (walk.hasNext())
            found.append(QDir(m_data.path()).relativeFilePath(walk.next()));
        // The iterator promises no order, and callers compare whole lists, so the sort is what
        // makes two listings comparable.
        found.sort();
        return found;
    }

    // The item is alone in a fresh shared-<UUID> folder of the scratch folder.
    static void expectOwnFolder(const SharedItem &item)
    {
        const QFileInfo file(item.path);
        // The listing must hold exactly this one name, so a temporary file left beside the copy
        // fails the check.
        EXPECT_EQ(file.dir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList {file.fileName()});
        // file.path() is the item's folder, and the path of that is its parent, so the folder must
        // sit directly in scratch and not deeper.
        EXPECT_EQ(QFileInfo(file.path()).path(), AppPaths::scratch());
        // Static, so the pattern is compiled once. It accepts upper-case hex digits only, so a
        // lower-case UUID would fail.
        static const QRegularExpression folder(
            u"^shared-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"_s);
        EXPECT_TRUE(folder.match(file.dir().dirName()).hasMatch()) << file.dir().dirName().toStdString();
        EXPECT_EQ(file.fileName(), item.name);
    }

    // The data is shared because load() works as a task. A test that needs its own time limit
    // calls run() itself.
    static SharedItems::Loaded load(std::shared_ptr<QMimeData> data)
    {
        return run(SharedItems::load(std::move(data)));
    }

private:
    QTemporaryDir m_data;
    // Lies outside m_data, so source files do not appear in everything().
    QTemporaryDir m_sources;
};

// setUrls() stores the list as text/uri-list. Callers can add more formats to the result before
// loading it.
std::shared_ptr<QMimeData> urlsOf(const QList<QUrl> &urls)
{
    auto data = std::make_shared<QMimeData>();
    data->setUrls(urls);
    return data;
}

// --- naming and types -----------------------------------------------------------------------

struct NamedCase
{
    // Becomes the end of the test's name, so it must be unique within the table and hold only
    // letters, digits and underscores.
    const char *name;
    // No value means the clipboard offered no name; the emptyNameIsNone row expects an empty
    // string to behave the same.
    std::optional<QString> suggested;
    QString type;
    QString expected;
};
class Named : public testing::TestWithParam<NamedCase>
{
};

TEST_P(Named, NamesDataByTypeAndSuggestion)
{
    EXPECT_EQ(SharedItems::named(GetParam().suggested, typeNamed(GetParam().type)), GetParam().expected);
}

// Slashes turn into underscores and dots stay, so "../../x" becomes ".._.._x". An extension is
// added only when the name has none: "report" gains .pdf, "notes.txt" keeps its own, and ".hidden"
// counts as having none. Octet-stream and unknown types add nothing.
INSTANTIATE_TEST_SUITE_P(Rows, Named,
    testing::Values(NamedCase {"pngWithoutName", std::nullopt, u"image/png"_s, u"photo.png"_s},
        NamedCase {"pdfWithoutName", std::nullopt, u"application/pdf"_s, u"file.pdf"_s},
        NamedCase {"emptyNameIsNone", u""_s, u"image/jpeg"_s, u"photo.jpg"_s},
        NamedCase {"extensionAdded", u"report"_s, u"application/pdf"_s, u"report.pdf"_s},
        NamedCase {"ownExtensionKept", u"notes.txt"_s, u"application/pdf"_s, u"notes.txt"_s},
        NamedCase {"slashesReplaced", u"a/b"_s, u"application/octet-stream"_s, u"a_b"_s},
        NamedCase {"climbingNameFlattened", u"../../x"_s, u"application/octet-stream"_s, u".._.._x"_s},
        NamedCase {"leadingDotIsNoExtension", u".hidden"_s, u"application/pdf"_s, u".hidden.pdf"_s},
        NamedCase {"unknownTypeGivesFile", std::nullopt, u"x-unknown/thing"_s, u"file"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct MimeCase
{
    const char *name;
    QString file;
    std::optional<QString> type;
    QString expected;
};
class Mime : public testing::TestWithParam<MimeCase>
{
};

TEST_P(Mime, ExtensionFirstThenTypeThenOctetStream)
{
    // Stays empty for rows without a type. The unknownTypeIsNone row instead passes a value
    // holding an invalid type, and both must end in octet-stream.
    std::optional<QMimeType> type;
    if (GetParam().type)
        type = typeNamed(*GetParam().type);
    EXPECT_EQ(SharedItems::mime(GetParam().file, type), GetParam().expected);
}

// The first row sets the two sources against each other: report.pdf offered as image/png is still
// a PDF. Makefile has no extension, so its whole name must not be used for a lookup, and without a
// type it falls to octet-stream.
INSTANTIATE_TEST_SUITE_P(Rows, Mime,
    testing::Values(MimeCase {"extensionWinsOverType", u"report.pdf"_s, u"image/png"_s, u"application/pdf"_s},
        MimeCase {"extensionWithoutType", u"report.pdf"_s, std::nullopt, u"application/pdf"_s},
        MimeCase {"upperCaseExtension", u"IMG_1.JPG"_s, std::nullopt, u"image/jpeg"_s},
        MimeCase {"unknownExtensionTakesType", u"scan.zzqx"_s, u"image/png"_s, u"image/png"_s},
        MimeCase {"unknownExtensionNoType", u"scan.zzqx"_s, std::nullopt, u"application/octet-stream"_s},
        MimeCase {"noExtensionTakesType", u"report"_s, u"application/pdf"_s, u"application/pdf"_s},
        MimeCase {"wholeNameIsNoExtension", u"Makefile"_s, std::nullopt, u"application/octet-stream"_s},
        MimeCase {"unknownTypeIsNone", u"file"_s, u"x-unknown/thing"_s, u"application/octet-stream"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct HasFileCase
{
    const char *name;
    QStringList formats;
    bool expected;
};
class HasFile : public testing::TestWithParam<HasFileCase>
{
};

TEST_P(HasFile, LooksAtFormatsOnly)
{
    // Only the list of format names is passed, so the answer cannot depend on whether the data
    // behind them has bytes.
    EXPECT_EQ(SharedItems::pasteboardHasFile(GetParam().formats), GetParam().expected);
}

// text/uri-list alone is not enough, because web links arrive that way too; a file manager's own
// format beside it turns the answer to true. Image data counts even next to HTML, while a saved
// web page does not, although its type starts with application/.
INSTANTIATE_TEST_SUITE_P(Rows, HasFile,
    testing::Values(HasFileCase {"empty", {}, false},
        HasFileCase {"textOnly", {u"text/plain"_s, u"text/html"_s}, false},
        HasFileCase {"link", {u"text/uri-list"_s, u"text/plain"_s}, false},
        HasFileCase {"png", {u"text/html"_s, u"image/png"_s}, true},
        HasFileCase {"pdf", {u"application/pdf"_s}, true},
        HasFileCase {"fileManagerCopy",
            {u"x-special/gnome-copied-files"_s, u"text/uri-list"_s, u"text/plain"_s}, true},
        HasFileCase {"kdeFileCopy", {u"text/uri-list"_s, u"application/x-kde4-urilist"_s}, true},
        HasFileCase {"inProcessImage", {u"application/x-qt-image"_s}, true},
        HasFileCase {"madeUpFormat", {u"x-unknown/thing"_s, u"chromium/x-renderer-taint"_s}, false},
        HasFileCase {"savedWebPage", {u"application/x-mimearchive"_s, u"text/html"_s}, false}),
    [](const auto &row) { return std::string(row.param.name); });

// --- loading a clipboard --------------------------------------------------------------------

TEST_F(SharedItemsTest, FilesAndLinksKeepTheClipboardOrder)
{
    const QString report = source(u"report.pdf"_s, pdfBytes);
    // Lies in a subfolder and has no extension: the item must be called just "notes" and fall back
    // to octet-stream.
    const QString plain = source(u"other/notes"_s, "no extension");
    const SharedItems::Loaded loaded = load(urlsOf(
        {QUrl::fromLocalFile(report), QUrl(u"https://example.com/a b"_s), QUrl::fromLocalFile(plain)}));

    EXPECT_EQ(loaded.failed, 0);
    EXPECT_TRUE(loaded.why.isEmpty());
    // An assertion, not an expectation, because at() below needs these entries to exist.
    ASSERT_EQ(loaded.items.size(), 3);
    const SharedItem &first = loaded.items.at(0);
    EXPECT_EQ(first.kind, SharedItem::Kind::File);
    EXPECT_EQ(first.name, u"report.pdf"_s);
    EXPECT_EQ(first.mime, u"application/pdf"_s);
    EXPECT_EQ(contentOf(first.path), pdfBytes);
    // The copy must be readable and writable by its owner only.
    EXPECT_EQ(modeOf(first.path), 0600);
    expectOwnFolder(first);
    EXPECT_EQ(loaded.items.at(1).kind, SharedItem::Kind::Text);
    // The link comes back in encoded form, with the space as %20.
    EXPECT_EQ(loaded.items.at(1).text, u"https://example.com/a%20b"_s);
    const SharedItem &third = loaded.items.at(2);
    EXPECT_EQ(third.name, u"notes"_s);
    EXPECT_EQ(third.mime, u"application/octet-stream"_s);
    EXPECT_EQ(contentOf(third.path), "no extension");
    expectOwnFolder(third);
}

TEST_F(SharedItemsTest, SameNamesGoToSeparateFolders)
{
    const QString one = source(u"a/photo.png"_s, "one");
    const QString two = source(u"b/photo.png"_s, "two");
    const SharedItems::Loaded loaded = load(urlsOf({QUrl::fromLocalFile(one), QUrl::fromLocalFile(two)}));
    ASSERT_EQ(loaded.items.size(), 2);
    // Both copies keep the name photo.png, so only separate folders stop the second from
    // overwriting the first.
    EXPECT_NE(loaded.items.at(0).path, loaded.items.at(1).path);
    EXPECT_EQ(contentOf(loaded.items.at(0).path), "one");
    EXPECT_EQ(contentOf(loaded.items.at(1).path), "two");
}

TEST_F(SharedItemsTest, ImageDataIsOneFileAndItsTextIsNotAdded)
{
    auto data = std::make_shared<QMimeData>();
    // The HTML, the address and the PNG all describe one picture, so they must yield one item and
    // not three.
    data->setHtml(u"<img src=\"https://example.com/cat.png\">"_s);
    data->setText(u"https://example.com/cat.png"_s);
    data->setData(u"image/png"_s, pngBytes());
    // The suggestion has no extension, so "cat" takes .png from the data's type.
    data->setData(u"application/x-kde-suggestedfilename"_s, QByteArrayLiteral("cat"));
    const SharedItems::Loaded loaded = load(data);
    ASSERT_EQ(loaded.items.size(), 1);
    EXPECT_EQ(loaded.failed, 0);
    EXPECT_EQ(loaded.items.at(0).kind, SharedItem::Kind::File);
    EXPECT_EQ(loaded.items.at(0).name, u"cat.png"_s);
    EXPECT_EQ(loaded.items.at(0).mime, u"image/png"_s);
    // Equal bytes show that PNG data is stored as it came and not encoded again.
    EXPECT_EQ(contentOf(loaded.items.at(0).path), pngBytes());
    expectOwnFolder(loaded.items.at(0));
}

TEST_F(SharedItemsTest, DataWithExtensionComesFirst)
{
    auto data = std::make_shared<QMimeData>();
    // Added first on purpose of order: the PDF must win although octet-stream is listed before it,
    // because its type gives an extension.
    data->setData(u"application/octet-stream"_s, "raw");
    data->setData(u"application/pdf"_s, pdfBytes);
    const SharedItems::Loaded loaded = load(data);
    ASSERT_EQ(loaded.items.size(), 1);
    EXPECT_EQ(loaded.items.at(0).name, u"file.pdf"_s);
    EXPECT_EQ(contentOf(loaded.items.at(0).path), pdfBytes);
}

TEST_F(SharedItemsTest, ImageWithoutDataBecomesJpeg)
{
    // Transparent pixels have zero in each colour channel, so simply dropping alpha would turn
    // them black. JPEG has no alpha, hence the brightness check below, which allows for lossy
    // values a little under 255.
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    auto data = std::make_shared<QMimeData>();
    // Sets a decoded picture only. There are no PNG or JPEG bytes to copy, so the loader has to
    // encode one itself.
    data->setImageData(image);
    const SharedItems::Loaded loaded = load(data);
    ASSERT_EQ(loaded.items.size(), 1);
    const SharedItem &item = loaded.items.at(0);
    EXPECT_EQ(item.name, u"photo.jpg"_s);
    EXPECT_EQ(item.mime, u"image/jpeg"_s);
    QImageReader reader(item.path);
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage back = reader.read();
    EXPECT_EQ(back.size(), QSize(40, 30));
    // A transparent picture arrives white, not black.
    EXPECT_GT(qGray(back.pixel(20, 15)), 240);
    expectOwnFolder(item);
}

TEST_F(SharedItemsTest, TextAloneIsText)
{
    auto data = std::make_shared<QMimeData>();
    data->setText(u"שלום, world"_s);
    const SharedItems::Loaded loaded = load(data);
    ASSERT_EQ(loaded.items.size(), 1);
    EXPECT_EQ(loaded.items.at(0).kind, SharedItem::Kind::Text);
    EXPECT_EQ(loaded.items.at(0).text, u"שלום, world"_s);
    // A text item needs no file, so no shared- folder may appear.
    EXPECT_TRUE(everything().filter(u"shared-"_s).isEmpty());
}

TEST_F(SharedItemsTest, HugeTextStaysTextAndWritesNothing)
{
    auto data = std::make_shared<QMimeData>();
    // 52,428,800 characters, about 100 MB in memory at two bytes each.
    data->setText(QString(50 * 1024 * 1024, u'x'));
    EXPECT_FALSE(SharedItems::pasteboardHasFile(data->formats()));
    EXPECT_FALSE(SharedItems::fromPasteboard(*data).has_value());
    // Calls run() directly to give this large load ten seconds.
    const SharedItems::Loaded loaded = run(SharedItems::load(data), std::chrono::seconds(10));
    ASSERT_EQ(loaded.items.size(), 1);
    EXPECT_EQ(loaded.items.at(0).text.size(), 50 * 1024 * 1024);
    EXPECT_TRUE(everything().filter(u"shared-"_s).isEmpty());
}

TEST_F(SharedItemsTest, EmptyClipboardGivesNothingAndNoFailure)
{
    const SharedItems::Loaded loaded = load(std::make_shared<QMimeData>());
    EXPECT_TRUE(loaded.items.isEmpty());
    EXPECT_EQ(loaded.failed, 0);
    EXPECT_TRUE(loaded.why.isEmpty());
}

// --- failures -------------------------------------------------------------------------------

TEST_F(SharedItemsTest, FileDataWithoutBytesFailsAndNeverFallsBackToText)
{
    auto data = std::make_shared<QMimeData>();
    // Setting empty bytes still registers the format, so the clipboard claims two pictures and
    // delivers neither.
    data->setData(u"image/png"_s, QByteArray());
    data->setData(u"image/jpeg"_s, QByteArray());
    data->setText(u"caption"_s);
    const QStringList before = everything();
    const SharedItems::Loaded loaded = load(data);
    EXPECT_TRUE(loaded.items.isEmpty());
    // Two empty formats count as one failed item with one reason, which begins with the joined
    // format list.
    EXPECT_EQ(loaded.failed, 1);
    ASSERT_EQ(loaded.why.size(), 1);
    EXPECT_TRUE(loaded.why.at(0).startsWith(data->formats().join(u',') + u": "_s))
        << loaded.why.at(0).toStdString();
    EXPECT_FALSE(SharedItems::fromPasteboard(*data).has_value());
    EXPECT_EQ(everything(), before);
}

TEST_F(SharedItemsTest, UnreadableEntriesFailAloneAndLeaveNothing)
{
    const QString good = source(u"good.txt"_s, "good");
    const QString zeroLink = sources() + u"/zero.png"_s;
    // Reading /dev/zero never reaches an end, so a plain copy until end of file would not finish.
    ASSERT_TRUE(QFile::link(u"/dev/zero"_s, zeroLink));
    const QString pipe = sources() + u"/pipe.jpg"_s;
    // Opening a pipe for reading normally blocks until something opens it for writing, and here
    // nothing does.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = sources() + u"/folder"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString before = everything().join(u'|');

    const SharedItems::Loaded loaded
        = load(urlsOf({QUrl::fromLocalFile(zeroLink), QUrl::fromLocalFile(good), QUrl::fromLocalFile(pipe),
            QUrl::fromLocalFile(folder), QUrl::fromLocalFile(sources() + u"/missing.pdf"_s)}));

    ASSERT_EQ(loaded.items.size(), 1);
    EXPECT_EQ(contentOf(loaded.items.at(0).path), "good");
    // The link, the pipe, the folder and the missing file each count once; the good file between
    // them is unaffected.
    EXPECT_EQ(loaded.failed, 4);
    for (const QString &why : loaded.why)
        EXPECT_TRUE(why.startsWith(u"text/uri-list: "_s)) << why.toStdString();
    // Only the good item's folder is new.
    QStringList now = everything();
    // Takes out the copied file and then its folder; whatever remains must match the listing from
    // before.
    now.removeAll(QDir(AppPaths::data()).relativeFilePath(loaded.items.at(0).path));
    now.removeAll(QDir(AppPaths::data()).relativeFilePath(QFileInfo(loaded.items.at(0).path).path()));
    EXPECT_EQ(now.join(u'|'), before);
}

// An empty file on disk is a valid item, unlike a clipboard format without bytes, which counts as
// a failure.
TEST_F(SharedItemsTest, EmptyFileIsCopiedEmpty)
{
    const QString empty = source(u"empty.bin"_s, QByteArray());
    const SharedItems::Loaded loaded = load(urlsOf({QUrl::fromLocalFile(empty)}));
    ASSERT_EQ(loaded.items.size(), 1);
    EXPECT_TRUE(QFileInfo(loaded.items.at(0).path).isFile());
    EXPECT_EQ(QFileInfo(loaded.items.at(0).path).size(), 0);
}

// A suggested name was once joined to the scratch folder as it came, so "../../x" wrote outside it.
struct ClimbCase
{
    const char *name;
    QString suggested;
    QString expected;
};
// Joins the fixture's folders with a row parameter, so each name is tried against a real copy.
class SuggestedNames : public SharedItemsTest, public testing::WithParamInterface<ClimbCase>
{
};

TEST_P(SuggestedNames, StayInsideTheirFolder)
{
    const QString file = source(u"original.pdf"_s, pdfBytes);
    auto data = urlsOf({QUrl::fromLocalFile(file)});
    // Sits beside the file's URL, and the suggestion must win over the name original.pdf.
    data->setData(u"application/x-kde-suggestedfilename"_s, GetParam().suggested.toUtf8());
    const QStringList before = everything();

    const SharedItems::Loaded loaded = load(data);

    ASSERT_EQ(loaded.items.size(), 1);
    const SharedItem &item = loaded.items.at(0);
    EXPECT_EQ(item.name, GetParam().expected);
    EXPECT_EQ(contentOf(item.path), pdfBytes);
    expectOwnFolder(item);
    QStringList added = everything();
    for (const QString &old : before)
        added.removeAll(old);
    const QString folder = QDir(AppPaths::data()).relativeFilePath(QFileInfo(item.path).path());
    // Exactly two entries may be new, anywhere below the data folder. The listing is sorted, so
    // the folder comes before the file in it.
    EXPECT_EQ(added, QStringList({folder, folder + u'/' + item.name}));
}

// Here only the part after the last slash counts, so "../../x" gives "x", where named() alone
// gives ".._.._x". Names with nothing usable left ("..", "." or a trailing slash) become "file",
// and an embedded zero character is dropped.
INSTANTIATE_TEST_SUITE_P(Rows, SuggestedNames,
    testing::Values(ClimbCase {"climbing", u"../../x"_s, u"x"_s}, ClimbCase {"parent", u".."_s, u"file"_s},
        ClimbCase {"here", u"."_s, u"file"_s}, ClimbCase {"absolute", u"/etc/passwd"_s, u"passwd"_s},
        ClimbCase {"trailingSlash", u"folder/"_s, u"file"_s},
        ClimbCase {"plain", u"Quarterly report.pdf"_s, u"Quarterly report.pdf"_s},
        ClimbCase {"nul", QString(u"a\0b.pdf"_s), u"ab.pdf"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SharedItemsTest, LongNameIsCutToOneFileNameKeepingItsExtension)
{
    // Hebrew letters take two bytes and the emoji four, so the cut falls inside both kinds.
    QString name = u"\u202E"_s;
    // Each round adds four UTF-16 units and eight UTF-8 bytes. From the one-unit mark, 73 rounds
    // give 293 units, or 587 bytes, well above the limit.
    while (name.size() < 290)
        name += u"שם😀"_s;
    name += u".pdf"_s;
    auto data = std::make_shared<QMimeData>();
    data->setData(u"application/pdf"_s, pdfBytes);
    data->setData(u"application/x-kde-suggestedfilename"_s, name.toUtf8());

    const SharedItems::Loaded loaded = load(data);

    ASSERT_EQ(loaded.items.size(), 1);
    const SharedItem &item = loaded.items.at(0);
    // 200 bytes leave room for a temporary name beside it; the override mark is no part of a name.
    EXPECT_LE(item.name.toUtf8().size(), 200);
    // The lower bound catches cutting too much: dropping one whole character costs at most four
    // bytes, so 197 to 200 remain.
    EXPECT_GT(item.name.toUtf8().size(), 195);
    EXPECT_TRUE(item.name.endsWith(u".pdf"_s));
    EXPECT_TRUE(item.name.startsWith(u"שם"_s));
    // An emoji is a surrogate pair, and cutting between its halves would leave invalid UTF-16.
    EXPECT_TRUE(item.name.isValidUtf16());
    // Skips the override mark in the original and the .pdf in the result; what is left must be an
    // unchanged beginning of the name.
    EXPECT_TRUE(name.mid(1).startsWith(item.name.chopped(4)));
    EXPECT_EQ(item.mime, u"application/pdf"_s);
    EXPECT_EQ(contentOf(item.path), pdfBytes);
    expectOwnFolder(item);
}

// Files on disk under names the rule does not give (254 bytes, a backslash) still attach, under
// the rule's name.
TEST_F(SharedItemsTest, FilesSavedUnderEarlierNamesStillAttach)
{
    // 250 letters and .pdf make 254 bytes, which common file systems still accept but which is
    // over the 200-byte rule.
    const QString longName = QString(250, u'a') + u".pdf"_s;
    const SharedItems::Loaded loaded = load(urlsOf({QUrl::fromLocalFile(source(longName, pdfBytes)),
        QUrl::fromLocalFile(source(u"a\\b.pdf"_s, "kept"))}));

    ASSERT_EQ(loaded.items.size(), 2);
    EXPECT_EQ(loaded.failed, 0);
    // 196 letters plus the four bytes of .pdf make exactly 200.
    EXPECT_EQ(loaded.items.at(0).name, QString(196, u'a') + u".pdf"_s);
    EXPECT_EQ(contentOf(loaded.items.at(0).path), pdfBytes);
    // The backslash is an ordinary character in the source's name on disk, but the rule treats it
    // as a separator, so only "b.pdf" remains.
    EXPECT_EQ(loaded.items.at(1).name, u"b.pdf"_s);
    EXPECT_EQ(contentOf(loaded.items.at(1).path), "kept");
    EXPECT_EQ(loaded.items.at(1).mime, u"application/pdf"_s);
}

// --- the clipboard fallback -----------------------------------------------------------------

TEST_F(SharedItemsTest, PasteboardSkipsEmptyDataAndNamesByType)
{
    QMimeData data;
    // Listed first but empty, so it must be passed over for the PDF instead of ending the search.
    data.setData(u"image/png"_s, QByteArray());
    data.setData(u"application/pdf"_s, pdfBytes);
    const std::optional<SharedItem> item = SharedItems::fromPasteboard(data);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->name, u"file.pdf"_s);
    EXPECT_EQ(item->mime, u"application/pdf"_s);
    EXPECT_EQ(contentOf(item->path), pdfBytes);
    expectOwnFolder(*item);
}

TEST_F(SharedItemsTest, PasteboardImageBecomesJpeg)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QMimeData data;
    data.setImageData(image);
    const std::optional<SharedItem> item = SharedItems::fromPasteboard(data);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->name, u"photo.jpg"_s);
    EXPECT_EQ(item->mime, u"image/jpeg"_s);
    EXPECT_EQ(QImageReader(item->path).format(), "jpeg");
}

TEST_F(SharedItemsTest, FileListAloneOffersAFileButGivesNoneFromThePasteboard)
{
    QMimeData data;
    // The format alone makes pasteboardHasFile() say yes, but its bytes are a list of paths and
    // not file content, so fromPasteboard() must return nothing. A yes from the first is therefore
    // no promise of an item from the second.
    data.setData(u"x-special/gnome-copied-files"_s, "copy\nfile:///nowhere");
    EXPECT_TRUE(SharedItems::pasteboardHasFile(data.formats()));
    EXPECT_FALSE(SharedItems::fromPasteboard(data).has_value());
}

} // namespace

} // namespace shared_items_test_file
