#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

class QWidget;

// A private copy, in the scratch folder, of a file the user chose. Its receiver removes it once
// the bytes are taken.
struct Picked
{
    QString path;
    QString name; // the chosen file's own name
    QString mime;
};

// The file, photo and camera pickers of the composer. Every dialog is window-modal over `parent`
// and awaited; nothing here reads a whole file into memory, so a caller can check a copy's size
// before it reads it.
namespace Pickers {

// Files of any kind, several at once, each copied as <UUID>.<ext>; a file that cannot be copied
// is left out without a word. Empty when the user cancels or nothing could be copied.
QCoro::Task<QList<Picked>> files(QWidget *parent);

struct GalleryItem
{
    std::optional<QString> path; // the copy; none when it could not be made
    QString error; // why the copy failed, for a report
    QStringList types; // the item's MIME types
};
// Photos and videos: at most ten, the first ten in the order given; one entry per item, a
// failed copy included.
QCoro::Task<QList<GalleryItem>> photos(QWidget *parent);

// One image, copied as <UUID>.<ext> like the photos: the copy's path, or none when the user cancels
// or the copy could not be made.
QCoro::Task<std::optional<QString>> image(QWidget *parent);

// The live camera with a shutter when the machine has a camera, else a photo chosen from
// disk; the image as taken or stored, or none when the user gives up.
QCoro::Task<std::optional<QImage>> camera(QWidget *parent);

// Copies a regular file (a link to one is followed) to `target`, which must not exist yet, as a
// file only we may read. Devices, pipes and folders are refused unread; holes stay holes. A failed
// copy leaves nothing at `target`. Gives the failure's description, or nothing on success.
std::optional<QString> copyFile(const QString &source, const QString &target);

// The name's extension: what follows its last dot, unless that dot begins the name.
QString extensionOf(const QString &name);
// The MIME type that the name's extension declares, if any does.
std::optional<QString> declaredMime(const QString &name);

// Tests: `choose` answers in place of every dialog, with the chosen paths (none: cancelled);
// `many` says whether several may be chosen. A camera is never used while it is installed.
// An empty function brings the dialogs back.
void setDialogForTesting(std::function<QStringList(const QString &filter, bool many)> choose);

} // namespace Pickers
