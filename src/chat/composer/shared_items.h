#pragma once

#include <QList>
#include <QMimeType>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <memory>
#include <optional>

class QMimeData;

// Something that came from outside the app for the composer to attach: a file, as a private copy
// in a scratch folder of its own (its receiver removes that folder once the bytes are taken), or
// a piece of text.
struct SharedItem
{
    enum class Kind { File, Text };
    Kind kind = Kind::Text;
    QString path; // File: the copy, <scratch>/shared-<UUID>/<name>
    QString name; // File: the name to show and send
    QString mime; // File
    QString text; // Text: the text, or the address of a link that is not a file
};

namespace SharedItems {

struct Loaded
{
    QList<SharedItem> items;
    int failed = 0; // always the number of `why` texts
    QStringList why; // per failed part: its formats joined by ",", ": ", what went wrong
};

// The items of a clipboard, or of any snapshot of one, in order: each file the clipboard lists
// (a link elsewhere gives its address as text); else the clipboard's own data as one file (or
// its image as a JPEG), or its text when it holds no file data at all. Everything needed is read
// before the first suspension, so the clipboard's own data may be passed; the copying happens off
// the main thread. Never throws.
QCoro::Task<Loaded> load(std::shared_ptr<const QMimeData> data);

// The clipboard's own file data, or its image, as one file item; never a text. Synchronous.
std::optional<SharedItem> fromPasteboard(const QMimeData &data);

// Whether the formats (never the data) include something to attach as a file.
bool pasteboardHasFile(const QStringList &formats);

// The file name for data of `type`: the suggested name ("/" made "_"), else "photo" for an image
// or "file", with the type's extension added when the name has none.
QString named(const std::optional<QString> &suggested, const QMimeType &type);

// The MIME type that the name's extension declares, else the type's, else
// "application/octet-stream".
QString mime(const QString &name, const std::optional<QMimeType> &type);

} // namespace SharedItems
