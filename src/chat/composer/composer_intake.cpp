/*
 * Brings pasted clipboard contents, gallery picks, chosen files and camera shots into the chat
 * store, as attachments or as draft text. Paste, gallery and file picking hand their files one at
 * a time to stage(), which shrinks videos, applies the size limit, reads the bytes and attaches
 * them; a camera shot is encoded in memory and attached directly. These flows are coroutines that
 * the composer may not outlive, so each holds a QPointer and tests it after a suspension before
 * touching members again. Problems reach the user through the store's send error, and paste and
 * gallery failures are also posted as reports that do not depend on the composer.
 */
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QMimeData>
#include <QMimeDatabase>

#include <exception>

#include "core/app_paths.h"
#include "core/lang.h"
#include "net/api.h"
#include "app/client_report.h"
#include "app/run_note.h"
#include "chat/store/chat_store.h"
#include "chat/composer/composer_bar.h"
#include "chat/composer/shared_items.h"
#include "chat/composer/video_compress.h"
#include "platform/pickers.h"

using namespace Qt::StringLiterals;

namespace composer_intake_file {

namespace {

QString couldNotPaste()
{
    return L::t(
        u"לא הצלחנו להדביק את הקובץ."_s, u"Could not paste that file."_s, u"Не удалось вставить файл."_s);
}

// Scratch copies belong to their receiver: gone once the bytes are in the outbox.
void removeQuietly(const QString &path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

// A copy of what the clipboard holds now: the clipboard may change while the paste runs.
std::shared_ptr<const QMimeData> snapshot(const QMimeData *data)
{
    // Null input gives an empty object, not a null pointer, so the result can be dereferenced
    // without a check.
    auto copy = std::make_shared<QMimeData>();
    if (!data)
        return copy;
    for (const QString &format : data->formats())
        copy->setData(format, data->data(format));
    // The image is carried over as a QImage variant besides the raw formats, because the loaders
    // ask for it through hasImage() and imageData().
    if (data->hasImage())
        copy->setImageData(data->imageData());
    return copy;
}

// Outside the composer's life: a report goes even when the composer is closed meanwhile.
QCoro::Task<> postReport(QJsonObject report)
{
    // The callers do not await this task, so an exception has nobody to handle it and ends here.
    try {
        co_await ClientReport::post(std::move(report));
    } catch (const std::exception &) {
        // a report that cannot go is simply lost
    }
}

} // namespace

// Held in coroutine frames, so not anonymous (-Wsubobject-linkage in a unity build).

// Removes the scratch copy at `path` once it goes out of scope.
struct CopyRemover
{
    // A reference, not a copy: stage() creates the remover while the string is still empty and
    // fills the string in later, and the destructor sees the later value. The string must be
    // declared before the remover so that it is destroyed after it.
    const QString &path;
    ~CopyRemover() { removeQuietly(path); }
};

} // namespace composer_intake_file

using namespace composer_intake_file;

void ComposerBar::readClipboard()
{
    m_clipboardSeen = m_clipboardCount;
    bool hasFile = false;
    // paste() copies the count into m_clipboardSettled. While the two are equal, the contents have
    // already been pasted, so they are not inspected and no file is offered.
    if (m_clipboardCount != m_clipboardSettled) {
        if (const QClipboard *clipboard = QGuiApplication::clipboard()) {
            if (const QMimeData *data = clipboard->mimeData())
                hasFile = SharedItems::pasteboardHasFile(data->formats());
        }
    }
    if (hasFile != m_clipboardHasFile) {
        m_clipboardHasFile = hasFile;
        render();
    }
}

QCoro::Task<> ComposerBar::paste()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || data->formats().isEmpty()) {
        if (m_store)
            m_store->setSendError(couldNotPaste());
        co_return;
    }
    // Everything after this works on the copy; `data` belongs to the clipboard and must not be
    // used across a co_await.
    const std::shared_ptr<const QMimeData> held = snapshot(data);
    const QStringList formats = held->formats();
    QPointer<ComposerBar> self(this);
    // Taken before the first suspension, so it marks the contents just copied. If the count moves
    // on during the load, the two differ and readClipboard() looks at the clipboard again.
    m_clipboardSettled = m_clipboardCount;
    m_clipboardHasFile = false;
    if (m_store)
        m_store->setSendError(QString());
    setImporting(true);

    SharedItems::Loaded loaded = co_await SharedItems::load(held);
    if (!self)
        co_return;
    QList<SharedItem> items = loaded.items;
    bool owed = false;
    // With some items loaded, those are still added and the error is shown as well: two good parts
    // and one failed give two items plus the message. With none loaded, fromPasteboard() gets a
    // second try at the same copy, and the error is owed only if that fails too.
    if (loaded.failed > 0) {
        reportPasteFailure(loaded.why, formats);
        if (!items.isEmpty()) {
            owed = true;
        } else if (std::optional<SharedItem> file = SharedItems::fromPasteboard(*held)) {
            items = {*file};
        } else {
            owed = true;
        }
    }
    for (const SharedItem &item : std::as_const(items)) {
        if (item.kind == SharedItem::Kind::File) {
            co_await stage(item.path, item.name, item.mime);
            if (!self)
                co_return;
            // The loader puts each file in a new folder of its own, so removing the folder takes
            // the file with it and touches no other item.
            AppPaths::removeFolder(QFileInfo(item.path).absolutePath());
        } else if (m_store) {
            // Text joins what is already typed with one space: a draft "see" and an item "this"
            // give "see this".
            const QString draft = m_store->draft().text();
            m_store->draft().setText(draft.isEmpty() ? item.text : draft + u' ' + item.text);
            m_store->scheduleComposerSave();
        }
    }
    // Set after the loop, so it replaces any message that stage() left for a single item.
    if (owed && m_store)
        m_store->setSendError(couldNotPaste());
    setImporting(false);
}

// The parameters are taken by value: they live in the coroutine frame across suspensions, and a
// shrunk video overwrites all three. The file at the original path stays the caller's to remove.
QCoro::Task<> ComposerBar::stage(QString path, QString name, QString mime)
{
    QPointer<ComposerBar> self(this);
    QString compressed;
    // Whatever happens below, a compressed copy made here does not outlive the staging.
    const CopyRemover cleanup {compressed};
    if (mime.startsWith(u"video/"_s)) {
        setCompressing(0.0);
        std::optional<QString> shrunk;
        bool tooLong = false;
        try {
            QPointer<ComposerBar> reporter(this);
            // Progress is posted to the application's event loop, so the composer is examined
            // there and not wherever the callback runs. A report that arrives after m_compressing
            // has been cleared is dropped, and cannot bring the progress display back.
            const std::function<void(double)> progress = [reporter](double fraction) {
                QMetaObject::invokeMethod(
                    qApp,
                    [reporter, fraction] {
                        if (reporter && reporter->m_compressing)
                            reporter->setCompressing(fraction);
                    },
                    Qt::QueuedConnection);
            };
            shrunk = co_await VideoCompress::shrink(path, progress, m_alive.get_token());
        } catch (const VideoCompress::TooLong &) {
            tooLong = true;
        } catch (const std::exception &) {
            shrunk.reset(); // sent as it was
        }
        if (!self)
            co_return;
        // Cleared here for all outcomes: shrunk, too long, or failed and sent unshrunk.
        setCompressing(std::nullopt);
        if (tooLong) {
            if (m_store)
                m_store->setSendError(L::t(u"הסרטון ארוך מדי לשליחה בצ'אט. אפשר לחתוך אותו ולשלוח בחלקים."_s,
                    u"This video is too long to send in chat. Trim it and send it in parts."_s,
                    u"Видео слишком длинное для чата. Обрежьте его и отправьте частями."_s));
            co_return;
        }
        if (shrunk) {
            compressed = *shrunk;
            path = *shrunk;
            // Only the last extension is replaced: "trip.day1.mov" becomes "trip.day1.mp4".
            name = QFileInfo(QFileInfo(name).fileName()).completeBaseName() + u".mp4"_s;
            mime = u"video/mp4"_s;
        }
    }
    // The size gate comes before any read: a link to a device or a huge file is refused unread.
    const QFileInfo info(path);
    // A file of exactly `largest` bytes passes. A missing path or a non-regular file falls through
    // to the "could not open" message below.
    if (info.exists() && info.isFile() && info.size() > largest) {
        if (m_store)
            m_store->setSendError(tooLargeText(info.size()));
        co_return;
    }
    QFile file(path);
    QByteArray bytes;
    bool read = info.isFile() && file.open(QIODevice::ReadOnly);
    // Mapped bytes are copied into the array, so they stay valid once the file closes. The
    // fallback asks for one byte over the limit, so a file that has grown since the size check
    // comes back too long and is refused. An empty file is accepted, but no bytes from a file with
    // a size counts as a failed read.
    if (read) {
        // Mapped where the system allows it, read otherwise.
        if (uchar *mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr)
            bytes = QByteArray(reinterpret_cast<const char *>(mapped), file.size());
        else
            bytes = file.read(largest + 1);
        read = bytes.size() <= largest && (file.size() == 0 || !bytes.isEmpty());
    }
    if (!read) {
        if (m_store)
            m_store->setSendError(L::t(u"לא הצלחנו לפתוח את הקובץ."_s, u"Could not open this file."_s,
                u"Не удалось открыть файл."_s));
        co_return;
    }
    if (m_store)
        m_store->attach(std::move(bytes), name, mime);
}

QCoro::Task<> ComposerBar::pickPhotos()
{
    QPointer<ComposerBar> self(this);
    const QList<Pickers::GalleryItem> picked = co_await Pickers::photos(window());
    if (!self || picked.isEmpty())
        co_return;
    setImporting(true);
    static const QMimeDatabase types;
    for (const Pickers::GalleryItem &item : picked) {
        // One unreadable item does not stop the others: it sets the error, is reported, and the
        // loop goes on.
        if (!item.path) {
            if (m_store)
                m_store->setSendError(L::t(u"לא הצלחנו לפתוח את הקובץ מהגלריה."_s,
                    u"Could not open this item from Photos."_s, u"Не удалось открыть файл из галереи."_s));
            reportGalleryFailure(item.error, item.types);
            continue;
        }
        // The type comes from the extension alone, without opening the file. The name is made
        // generic, keeping only the extension: a path ending in "IMG_7.png" is sent as "photo.png"
        // with image/png.
        const QMimeType type = types.mimeTypeForFile(*item.path, QMimeDatabase::MatchExtension);
        const bool movie = type.name().startsWith(u"video/"_s);
        const QString suffix = QFileInfo(*item.path).suffix();
        QString name;
        QString mime;
        if (movie) {
            name = u"video."_s + (suffix.isEmpty() ? u"mov"_s : suffix);
            mime = type.isDefault() ? u"video/quicktime"_s : type.name();
        } else {
            name = u"photo."_s + (suffix.isEmpty() ? u"jpg"_s : suffix);
            mime = type.isDefault() ? u"application/octet-stream"_s : type.name();
        }
        co_await stage(*item.path, name, mime);
        // Removed before the composer is tested, so the copy just staged goes even if the composer
        // closed meanwhile.
        removeQuietly(*item.path);
        if (!self)
            co_return;
    }
    setImporting(false);
}

QCoro::Task<> ComposerBar::pickFiles()
{
    QPointer<ComposerBar> self(this);
    const QList<Picked> picked = co_await Pickers::files(window());
    if (!self || picked.isEmpty())
        co_return;
    // Set only once something was picked, so a cancelled picker never shows an import.
    setImporting(true);
    for (const Picked &document : picked) {
        co_await stage(document.path, document.name, document.mime);
        removeQuietly(document.path);
        if (!self)
            co_return;
    }
    setImporting(false);
}

QCoro::Task<> ComposerBar::takePhoto()
{
    QPointer<ComposerBar> self(this);
    const std::optional<QImage> image = co_await Pickers::camera(window());
    // No picture, or one that cannot be encoded below, ends quietly without an error message.
    if (!self || !image || image->isNull() || !m_store)
        co_return;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image->save(&buffer, "JPEG", 80) || jpeg.isEmpty())
        co_return;
    m_store->attach(std::move(jpeg), u"photo.jpg"_s, u"image/jpeg"_s);
}

void ComposerBar::reportPasteFailure(const QStringList &why, const QStringList &formats)
{
    // The context is qApp and not the composer, so destroying the composer does not cut the report
    // off. The trace lists the names of the clipboard's formats, not their data.
    QCoro::connect(
        postReport({{u"kind"_s, u"paste_failed"_s}, {u"surface"_s, u"chat"_s},
            {u"reason"_s, why.join(u" | "_s)}, {u"build"_s, API::build()},
            {u"os"_s, RunNote::systemVersion()}, {u"trace"_s, u"clipboard types: "_s + formats.join(u',')}}),
        qApp, [] {});
}

void ComposerBar::reportGalleryFailure(const QString &reason, const QStringList &types)
{
    QCoro::connect(postReport({{u"kind"_s, u"gallery_failed"_s}, {u"surface"_s, u"chat"_s},
                       {u"reason"_s, reason}, {u"build"_s, API::build()}, {u"os"_s, RunNote::systemVersion()},
                       {u"trace"_s, u"types: "_s + types.join(u',')}}),
        qApp, [] {});
}
