#include "platform/pickers.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFuture>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMimeDatabase>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroSignal>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/app_paths.h"
#include "core/common_words.h"
#include "core/lang.h"
#include "platform/media_module.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype nameLimit = 255; // bytes in one file name on the file systems we write to
constexpr qsizetype galleryLimit = 10;
const QString octetStream = u"application/octet-stream"_s;

std::function<QStringList(const QString &, bool)> &testingDialog()
{
    static std::function<QStringList(const QString &, bool)> choose;
    return choose;
}

struct Descriptor
{
    explicit Descriptor(int opened)
        : fd(opened)
    { }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int fd;
};

QString systemError(int error)
{
    return qt_error_string(error);
}

QString notRegular()
{
    return u"Not a regular file"_s;
}

// Opens a regular file for reading. Anything else is refused before it is opened, since opening
// some devices already does something; the check is repeated on what was opened, in case the
// path was swapped in between. A pipe cannot hold the open up: it is opened without blocking.
int openRegular(const QString &path, QString *failure)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {
    };
    if (::stat(name.constData(), &info) != 0) {
        *failure = systemError(errno);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        *failure = notRegular();
        return -1;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *failure = systemError(errno);
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *failure = notRegular();
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool writeAll(int out, const char *bytes, qint64 size, off_t at)
{
    while (size > 0) {
        const ssize_t done = ::pwrite(out, bytes, size_t(size), at);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += done;
        size -= done;
        at += done;
    }
    return true;
}

// Copies bytes [from, to) of `in` to the same place in `out`, through the kernel where it can
// (no trip through our memory, shared blocks on file systems that share them), else through a
// small buffer. `reached` is where the source really ended: earlier than `to` if it shrank meanwhile.
bool copyRange(int in, int out, off_t from, off_t to, off_t *reached)
{
    off_t inAt = from;
    off_t outAt = from;
    bool kernel = true;
    std::vector<char> buffer;
    while (inAt < to) {
        const size_t want = size_t(std::min<off_t>(to - inAt, off_t(1) << 30));
        if (kernel) {
            const ssize_t done = ::copy_file_range(in, &inAt, out, &outAt, want, 0);
            if (done > 0)
                continue;
            if (done == 0)
                break;
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EPERM)
                return false;
            kernel = false;
        }
        if (buffer.empty())
            buffer.resize(1 << 20);
        const ssize_t got = ::pread(in, buffer.data(), std::min(want, buffer.size()), inAt);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        if (!writeAll(out, buffer.data(), got, outAt))
            return false;
        inAt += got;
        outAt += got;
    }
    *reached = inAt;
    return true;
}

// Copies the data parts only and sets the length at the end, so a sparse file (a disk image of
// many gigabytes, mostly empty) is copied in moments and takes no more room than the original.
std::optional<QString> copyContent(int in, int out, off_t size)
{
    off_t at = 0;
    off_t end = size;
    while (at < size) {
        off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break; // nothing but a hole up to the end
            data = at; // a file system that cannot tell holes: all of it is data
        }
        if (data >= size)
            break;
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0 || hole > size)
            hole = size;
        off_t reached = data;
        if (!copyRange(in, out, data, hole, &reached))
            return systemError(errno);
        if (reached < hole) {
            end = reached;
            break;
        }
        at = hole;
    }
    if (::ftruncate(out, end) != 0)
        return systemError(errno);
    return std::nullopt;
}

// <UUID>.<extension of the source>, or the UUID alone when the source has no extension (or one
// too long to fit a file name).
QString copyName(const QString &source)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString extension = Pickers::extensionOf(QFileInfo(source).fileName());
    if (extension.isEmpty())
        return uuid;
    const QString named = uuid + u'.' + extension;
    return QFile::encodeName(named).size() <= nameLimit ? named : uuid;
}

// Runs on a worker thread: the chosen files may be large.
QList<Picked> copyDocuments(QStringList chosen, QString root)
{
    QList<Picked> picked;
    if (root.isEmpty())
        return picked;
    for (const QString &source : std::as_const(chosen)) {
        const QString target = root + u'/' + copyName(source);
        if (Pickers::copyFile(source, target))
            continue; // left out without a word, as the user expects of a file that cannot be read
        const QString name = QFileInfo(source).fileName();
        picked.append({target, name, Pickers::declaredMime(name).value_or(octetStream)});
    }
    return picked;
}

QStringList typesOf(const QString &path, bool readable)
{
    const QMimeDatabase types;
    QStringList names;
    if (readable) {
        const QMimeType type = types.mimeTypeForFile(path);
        if (type.isValid())
            names.append(type.name());
        return names;
    }
    // Never looked into: it could be a device.
    for (const QMimeType &type : types.mimeTypesForFileName(QFileInfo(path).fileName()))
        names.append(type.name());
    return names;
}

// Runs on a worker thread, like copyDocuments.
QList<Pickers::GalleryItem> copyGallery(QStringList chosen, QString root)
{
    QList<Pickers::GalleryItem> items;
    for (const QString &source : std::as_const(chosen)) {
        Pickers::GalleryItem item;
        const QString target = root + u'/' + copyName(source);
        const std::optional<QString> failure = root.isEmpty()
            ? std::optional(u"No folder for temporary files"_s)
            : Pickers::copyFile(source, target);
        if (failure) {
            item.error = *failure;
            item.types = typesOf(source, false);
        } else {
            item.path = target;
            item.types = typesOf(target, true);
        }
        items.append(item);
    }
    return items;
}

// Runs on a worker thread: decoding a large photo takes a while.
std::optional<QImage> readImage(QString path)
{
    QString failure;
    const int fd = openRegular(path, &failure);
    if (fd < 0)
        return std::nullopt;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    QImageReader reader(&file);
    reader.setAutoTransform(true); // upright, as the camera meant it
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

QString mediaFilter(const QString &label, bool videos)
{
    const QMimeDatabase types;
    QStringList globs;
    for (const QMimeType &type : types.allMimeTypes()) {
        if (type.name().startsWith(u"image/"_s) || (videos && type.name().startsWith(u"video/"_s)))
            globs.append(type.globPatterns());
    }
    globs.removeDuplicates();
    globs.sort();
    return label + u" ("_s + globs.join(u' ') + u')';
}

// Lets a coroutine wait for a dialog that may also vanish with its parent.
class Ending : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void ended();
};

// Shows the dialog over its window (a nested event loop would let callers resume under a half-closed
// dialog) and resumes once it is closed or destroyed.
QCoro::Task<> shown(QDialog *dialog)
{
    Ending ending;
    QObject::connect(dialog, &QDialog::finished, &ending, &Ending::ended);
    QObject::connect(dialog, &QObject::destroyed, &ending, &Ending::ended);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    co_await qCoro(&ending, &Ending::ended);
}

QCoro::Task<QStringList> choosePaths(QWidget *parent, QString title, QString filter, bool many)
{
    if (const auto &choose = testingDialog())
        co_return choose(filter, many);
    QPointer<QFileDialog> dialog = new QFileDialog(parent, title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(many ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!filter.isEmpty())
        dialog->setNameFilter(filter);
    co_await shown(dialog);
    if (!dialog)
        co_return QStringList();
    const QStringList chosen
        = dialog->result() == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    co_return chosen;
}

} // namespace

// In a namespace of this file's rather than an anonymous one: Pickers::camera holds it in its
// coroutine frame, and g++ warns of an anonymous type there once a unity batch includes this file.
namespace pickers {

struct Shot
{
    std::optional<QImage> image;
    bool broken = false; // the camera failed: the caller falls back to a photo from disk
};

} // namespace pickers

using pickers::Shot;

namespace {

QCoro::Task<Shot> cameraShot(QWidget *parent, media::Backend *backend)
{
    // Signals may still arrive after this coroutine has ended, so they write into shared state.
    auto shot = std::make_shared<Shot>();
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setWindowTitle(L::t(u"מצלמה"_s, u"Camera"_s, u"Камера"_s));

    auto *preview = new QLabel;
    preview->setObjectName(u"camera.preview"_s);
    preview->setAlignment(Qt::AlignCenter);
    preview->setMinimumSize(480, 360);
    // Ignored: a frame scaled to the label must not grow the label for the next frame.
    preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto *cancel = new QPushButton(CommonWords::cancel());
    cancel->setObjectName(u"camera.cancel"_s);
    cancel->setAccessibleName(cancel->text());
    auto *shutter = new QPushButton(L::t(u"צילום"_s, u"Take photo"_s, u"Сделать снимок"_s));
    shutter->setObjectName(u"camera.shutter"_s);
    shutter->setAccessibleName(shutter->text());
    shutter->setDefault(true);
    shutter->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(shutter);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(preview, 1);
    layout->addLayout(buttons);

    // The camera's reports may outlive the widgets they go to.
    const QPointer<QLabel> previewGuard(preview);
    const QPointer<QPushButton> shutterGuard(shutter);
    media::Camera::Events events;
    events.frame = [previewGuard](const QImage &image) {
        if (previewGuard && !image.isNull())
            previewGuard->setPixmap(QPixmap::fromImage(image).scaled(
                previewGuard->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    };
    events.ready = [shutterGuard](bool ready) {
        if (shutterGuard)
            shutterGuard->setEnabled(ready);
    };
    events.captured = [shot, window = dialog](const QImage &image) {
        shot->image = image;
        if (window)
            window->accept();
    };
    events.failed = [shot, window = dialog] {
        shot->broken = true;
        if (window)
            window->reject();
    };
    std::unique_ptr<media::Camera> camera = backend->camera(std::move(events));
    QObject::connect(shutter, &QPushButton::clicked, shutter, [camera = camera.get(), shutter] {
        shutter->setEnabled(false); // one photo per press
        camera->capture();
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    camera->start();

    co_await shown(dialog);
    camera->stop();
    if (dialog)
        dialog->deleteLater();
    co_return *shot;
}

} // namespace

namespace Pickers {

QString extensionOf(const QString &name)
{
    const QString last = name.section(u'/', -1);
    const qsizetype dot = last.lastIndexOf(u'.');
    return dot > 0 ? last.mid(dot + 1) : QString();
}

std::optional<QString> declaredMime(const QString &name)
{
    if (extensionOf(name).isEmpty())
        return std::nullopt;
    const QMimeDatabase types;
    for (const QMimeType &type : types.mimeTypesForFileName(name.section(u'/', -1))) {
        if (type.isValid() && !type.name().startsWith(u"inode/"_s))
            return type.name();
    }
    return std::nullopt;
}

std::optional<QString> copyFile(const QString &source, const QString &target)
{
    QString failure;
    const Descriptor in {openRegular(source, &failure)};
    if (in.fd < 0)
        return failure;
    struct stat info
    {
    };
    if (::fstat(in.fd, &info) != 0)
        return systemError(errno);
    const QByteArray to = QFile::encodeName(target);
    // Created private from the start, and never through a link someone left at the name.
    Descriptor out {
        ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR)};
    if (out.fd < 0)
        return systemError(errno);
    std::optional<QString> copied = copyContent(in.fd, out.fd, info.st_size);
    const int closed = ::close(out.fd);
    out.fd = -1;
    if (!copied && closed != 0)
        copied = systemError(errno);
    if (copied)
        ::unlink(to.constData());
    return copied;
}

QCoro::Task<QList<Picked>> files(QWidget *parent)
{
    QList<Picked> picked;
    try {
        const QStringList chosen
            = co_await choosePaths(parent, L::t(u"קובץ"_s, u"File"_s, u"Файл"_s), QString(), true);
        if (chosen.isEmpty())
            co_return picked;
        QFuture<QList<Picked>> copying = QtConcurrent::run(copyDocuments, chosen, AppPaths::scratch());
        picked = co_await copying;
    } catch (const std::exception &) {
        picked.clear(); // nothing to hand back: the composer's pick simply ends
    }
    co_return picked;
}

QCoro::Task<QList<GalleryItem>> photos(QWidget *parent)
{
    QList<GalleryItem> items;
    try {
        const QString title = L::t(u"תמונות וסרטונים"_s, u"Photos and videos"_s, u"Фото и видео"_s);
        QStringList chosen = co_await choosePaths(parent, title, mediaFilter(title, true), true);
        if (chosen.size() > galleryLimit)
            chosen = chosen.first(galleryLimit);
        if (chosen.isEmpty())
            co_return items;
        QFuture<QList<GalleryItem>> copying = QtConcurrent::run(copyGallery, chosen, AppPaths::scratch());
        items = co_await copying;
    } catch (const std::exception &) {
        items.clear();
    }
    co_return items;
}

QCoro::Task<std::optional<QString>> image(QWidget *parent)
{
    try {
        const QString title = L::t(u"תמונות"_s, u"Photos"_s, u"Фото"_s);
        const QStringList chosen = co_await choosePaths(parent, title, mediaFilter(title, false), false);
        if (chosen.isEmpty())
            co_return std::nullopt;
        QFuture<QList<GalleryItem>> copying
            = QtConcurrent::run(copyGallery, chosen.first(1), AppPaths::scratch());
        const QList<GalleryItem> items = co_await copying;
        if (items.isEmpty())
            co_return std::nullopt;
        co_return items.first().path;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QImage>> camera(QWidget *parent)
{
    try {
        const QString title = L::t(u"מצלמה"_s, u"Camera"_s, u"Камера"_s);
        media::Backend *backend = testingDialog() ? nullptr : media::backend();
        if (backend && backend->hasCamera()) {
            const Shot shot = co_await cameraShot(parent, backend);
            if (shot.image)
                co_return shot.image;
            if (!shot.broken)
                co_return std::nullopt; // the user closed the camera
        }
        const QStringList chosen = co_await choosePaths(parent, title, mediaFilter(title, false), false);
        if (chosen.isEmpty())
            co_return std::nullopt;
        QFuture<std::optional<QImage>> reading = QtConcurrent::run(readImage, chosen.first());
        std::optional<QImage> image = co_await reading;
        co_return image;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

void setDialogForTesting(std::function<QStringList(const QString &filter, bool many)> choose)
{
    testingDialog() = std::move(choose);
}

} // namespace Pickers

#include "pickers.moc"
