#include "chat/composer/shared_items.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QImage>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>
#include <QUrl>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <exception>
#include <utility>

#include "core/app_paths.h"
#include "core/file_names.h"
#include "platform/pickers.h"

using namespace Qt::StringLiterals;

namespace shared_items_file {

// Held in coroutine frames, so not anonymous (-Wsubobject-linkage in a unity build).

struct Candidate
{
    QString type; // the type's name: a QMimeType is looked up again on the worker
    QByteArray data;
};

// One part of a clipboard that gives one item, read whole on the main thread.
struct Provider
{
    QStringList formats;
    std::optional<QString> suggested;
    QList<Candidate> candidates;
    std::optional<QUrl> url;
    QImage image;
    std::optional<QString> text;
};

namespace {

constexpr int pastedJpegQuality = 90;
const QString octetStream = u"application/octet-stream"_s;
const QString jpegType = u"image/jpeg"_s;
// The name that file managers and image tools put beside copied data.
const QString suggestedNameFormat = u"application/x-kde-suggestedfilename"_s;

QString unreadable()
{
    return u"The item could not be read"_s;
}

bool isImage(const QMimeType &type)
{
    if (!type.isValid())
        return false;
    if (type.name().startsWith(u"image/"_s))
        return true;
    const QStringList ancestors = type.allAncestors();
    return std::any_of(
        ancestors.begin(), ancestors.end(), [](const QString &name) { return name.startsWith(u"image/"_s); });
}

// Formats that never become a file of their own: text (it is the text item, or another form of
// the data beside it), lists of addresses, and saved web pages that browsers put beside copied text.
bool excluded(const QMimeType &type)
{
    const QString name = type.name();
    return type.inherits(u"text/plain"_s) || name == u"text/uri-list"_s
        || name.startsWith(u"x-scheme-handler/"_s) || type.inherits(u"application/x-mimearchive"_s)
        || name == u"application/x-mimearchive"_s || name == u"application/x-webarchive"_s;
}

// A format Qt does not know is one some program made up: never a file.
bool isDataType(const QMimeType &type)
{
    if (!type.isValid() || excluded(type) || type.name().startsWith(u"inode/"_s))
        return false;
    return type.name() == octetStream || type.inherits(octetStream);
}

// This system has no packages, the bundles that are files and folders at once. What comes closest
// is a file manager's list of copied files: it says a file is there to paste, but its bytes come
// through the addresses it lists, never as data of its own. Qt's in-process image counts too.
bool isFileListFormat(const QString &format)
{
    return format == u"x-special/gnome-copied-files"_s || format == u"application/x-kde4-urilist"_s;
}

bool isQtImageFormat(const QString &format)
{
    return format == u"application/x-qt-image"_s;
}

// The data formats, each with its type: those with a file-name extension first, each group in
// the clipboard's order.
QList<std::pair<QString, QMimeType>> dataTypes(const QStringList &formats)
{
    const QMimeDatabase types;
    QList<std::pair<QString, QMimeType>> withExtension;
    QList<std::pair<QString, QMimeType>> without;
    for (const QString &format : formats) {
        const QMimeType type = types.mimeTypeForName(format);
        if (!isDataType(type))
            continue;
        (type.preferredSuffix().isEmpty() ? without : withExtension).append({format, type});
    }
    return withExtension + without;
}

struct Scratch
{
    QString folder;
    QString path;
    QString name;
};

// A new private folder shared-<UUID> in the scratch root, and the path of `name` inside it.
std::optional<Scratch> makeScratch(const QString &root, const QString &name, QString *failure)
{
    if (root.isEmpty()) {
        *failure = u"No folder for temporary files"_s;
        return std::nullopt;
    }
    Scratch scratch;
    scratch.name = FileNames::safe(name, u"file"_s);
    scratch.folder = root + u"/shared-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!AppPaths::makePrivateFolder(scratch.folder)) {
        *failure = u"Could not create a folder for the item"_s;
        return std::nullopt;
    }
    scratch.path = scratch.folder + u'/' + scratch.name;
    return scratch;
}

// A failed attempt leaves nothing behind. The folder is ours and new: its one entry is removed as
// an entry, never followed.
void discard(const Scratch &scratch)
{
    QFile::remove(scratch.path);
    QDir().rmdir(scratch.folder);
}

bool writeNew(const QString &path, const QByteArray &bytes, QString *failure)
{
    QFile out(path);
    // Only ever a new file, private from the start.
    if (!out.open(
            QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *failure = out.errorString();
        return false;
    }
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        *failure = out.errorString();
        out.close();
        QFile::remove(path);
        return false;
    }
    out.close();
    return true;
}

SharedItem fileItem(const Scratch &scratch, const QString &mime)
{
    SharedItem item;
    item.kind = SharedItem::Kind::File;
    item.path = scratch.path;
    item.name = scratch.name;
    item.mime = mime;
    return item;
}

SharedItem textItem(const QString &text)
{
    SharedItem item;
    item.kind = SharedItem::Kind::Text;
    item.text = text;
    return item;
}

std::optional<SharedItem> writeItem(const QString &root, const QString &name, const QByteArray &bytes,
    const std::optional<QMimeType> &type, QString *failure)
{
    const std::optional<Scratch> scratch = makeScratch(root, name, failure);
    if (!scratch)
        return std::nullopt;
    if (!writeNew(scratch->path, bytes, failure)) {
        discard(*scratch);
        return std::nullopt;
    }
    return fileItem(*scratch, SharedItems::mime(scratch->name, type));
}

std::optional<SharedItem> copyItem(const QString &root, const QString &name, const QString &source)
{
    QString failure;
    const std::optional<Scratch> scratch = makeScratch(root, name, &failure);
    if (!scratch)
        return std::nullopt;
    if (Pickers::copyFile(source, scratch->path)) {
        discard(*scratch);
        return std::nullopt;
    }
    return fileItem(*scratch, SharedItems::mime(scratch->name, std::nullopt));
}

// JPEG has no transparency: a transparent picture goes onto white rather than onto black.
QByteArray jpegOf(const QImage &image)
{
    if (image.isNull())
        return {};
    QImage opaque = image;
    if (image.hasAlphaChannel()) {
        opaque = QImage(image.size(), QImage::Format_RGB32);
        opaque.setDevicePixelRatio(image.devicePixelRatio());
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!opaque.save(&buffer, "JPEG", pastedJpegQuality))
        return {};
    return jpeg;
}

// A clipboard that lists addresses and has no file data of its own (a file manager's copy, a list
// of links) gives one part per address. Anything else is one part with all its forms, of which
// the best gives the item: an image copied in a browser comes with its address and its markup.
QList<Provider> providersOf(const QMimeData &data)
{
    QList<Provider> providers;
    const QStringList formats = data.formats();
    if (formats.isEmpty())
        return providers;
    std::optional<QString> suggested;
    if (data.hasFormat(suggestedNameFormat)) {
        const QString name = QString::fromUtf8(data.data(suggestedNameFormat));
        if (!name.isEmpty())
            suggested = name;
    }
    const QList<QUrl> urls = data.hasUrls() ? data.urls() : QList<QUrl>();
    const QList<std::pair<QString, QMimeType>> types = dataTypes(formats);
    if (!urls.isEmpty() && types.isEmpty() && !data.hasImage()) {
        for (const QUrl &url : urls) {
            Provider provider;
            provider.formats = {u"text/uri-list"_s};
            provider.url = url;
            if (urls.size() == 1)
                provider.suggested = suggested;
            providers.append(provider);
        }
        return providers;
    }
    Provider provider;
    provider.formats = formats;
    provider.suggested = suggested;
    bool someData = false;
    for (const auto &[format, type] : types) {
        provider.candidates.append({type.name(), data.data(format)});
        someData = someData || !provider.candidates.back().data.isEmpty();
    }
    if (!urls.isEmpty())
        provider.url = urls.first();
    // Converting the image costs a round trip to its owner; it only serves when no data does.
    if (!someData && data.hasImage())
        provider.image = qvariant_cast<QImage>(data.imageData());
    if (data.hasText())
        provider.text = data.text();
    providers.append(provider);
    return providers;
}

struct PartOutcome
{
    std::optional<SharedItem> item;
    QString error;
};

PartOutcome loadOne(const Provider &provider, const QString &root)
{
    const QMimeDatabase types;
    QString pending = unreadable();
    for (const Candidate &candidate : provider.candidates) {
        if (candidate.data.isEmpty()) {
            pending = unreadable();
            continue;
        }
        const QMimeType type = types.mimeTypeForName(candidate.type);
        QString failure;
        if (std::optional<SharedItem> item
            = writeItem(root, SharedItems::named(provider.suggested, type), candidate.data, type, &failure))
            return {item, {}};
        pending = failure;
    }
    if (provider.url) {
        if (!provider.url->isLocalFile())
            return {textItem(provider.url->toString(QUrl::FullyEncoded)), {}};
        // A failed copy is not this part's failure yet: its image or text may still serve.
        const QString name = provider.suggested.value_or(provider.url->fileName());
        if (std::optional<SharedItem> item = copyItem(root, name, provider.url->toLocalFile()))
            return {item, {}};
    }
    if (const QByteArray jpeg = jpegOf(provider.image); !jpeg.isEmpty()) {
        QString failure;
        if (std::optional<SharedItem> item = writeItem(root, u"photo.jpg"_s, jpeg, std::nullopt, &failure)) {
            item->mime = jpegType;
            return {item, {}};
        }
        return {std::nullopt, failure};
    }
    // File data that could not be read is not quietly replaced by the text beside it.
    if (provider.candidates.isEmpty() && provider.text)
        return {textItem(*provider.text), {}};
    return {std::nullopt, pending};
}

// Runs on a worker thread: the copies may be large.
SharedItems::Loaded loadAll(QList<Provider> providers, QString root)
{
    SharedItems::Loaded loaded;
    for (const Provider &provider : std::as_const(providers)) {
        PartOutcome outcome;
        try {
            outcome = loadOne(provider, root);
        } catch (const std::exception &e) {
            outcome = {std::nullopt, QString::fromLocal8Bit(e.what())};
        }
        if (outcome.item)
            loaded.items.append(*outcome.item);
        else
            loaded.why.append(provider.formats.join(u',') + u": "_s + outcome.error);
    }
    loaded.failed = int(loaded.why.size());
    return loaded;
}

} // namespace

} // namespace shared_items_file

using namespace shared_items_file;

namespace SharedItems {

QCoro::Task<Loaded> load(std::shared_ptr<const QMimeData> data)
{
    Loaded loaded;
    QStringList formats;
    try {
        if (!data)
            co_return loaded;
        formats = data->formats();
        QList<Provider> providers = providersOf(*data);
        if (providers.isEmpty())
            co_return loaded;
        QFuture<Loaded> loading = QtConcurrent::run(loadAll, std::move(providers), AppPaths::scratch());
        loaded = co_await loading;
    } catch (const std::exception &e) {
        loaded = Loaded();
        loaded.why.append(formats.join(u',') + u": "_s + QString::fromLocal8Bit(e.what()));
        loaded.failed = 1;
    }
    co_return loaded;
}

std::optional<SharedItem> fromPasteboard(const QMimeData &data)
{
    try {
        const QString root = AppPaths::scratch();
        QString failure;
        for (const auto &[format, type] : dataTypes(data.formats())) {
            const QByteArray bytes = data.data(format);
            if (bytes.isEmpty())
                continue;
            if (std::optional<SharedItem> item
                = writeItem(root, named(std::nullopt, type), bytes, type, &failure))
                return item;
        }
        if (!data.hasImage())
            return std::nullopt;
        const QByteArray jpeg = jpegOf(qvariant_cast<QImage>(data.imageData()));
        if (jpeg.isEmpty())
            return std::nullopt;
        std::optional<SharedItem> item = writeItem(root, u"photo.jpg"_s, jpeg, std::nullopt, &failure);
        if (item)
            item->mime = jpegType;
        return item;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool pasteboardHasFile(const QStringList &formats)
{
    const QMimeDatabase types;
    return std::any_of(formats.begin(), formats.end(), [&types](const QString &format) {
        return isFileListFormat(format) || isQtImageFormat(format)
            || isDataType(types.mimeTypeForName(format));
    });
}

QString named(const std::optional<QString> &suggested, const QMimeType &type)
{
    QString base = suggested && !suggested->isEmpty() ? *suggested : (isImage(type) ? u"photo"_s : u"file"_s);
    base.replace(u'/', u'_');
    if (Pickers::extensionOf(base).isEmpty() && type.isValid() && !type.preferredSuffix().isEmpty())
        base += u'.' + type.preferredSuffix();
    return base;
}

QString mime(const QString &name, const std::optional<QMimeType> &type)
{
    if (std::optional<QString> declared = Pickers::declaredMime(name))
        return *declared;
    if (type && type->isValid())
        return type->name();
    return octetStream;
}

} // namespace SharedItems
