#include "chat/store/attachment_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QStringDecoder>

#include "core/app_paths.h"
#include "core/file_names.h"
#include "core/digest.h"
#include "net/api.h"
#include "chat/store/chat_outbox.h"

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcCache, "qv.chat.cache")

const QString nameFile = u"name"_s;
const QString fallbackName = u"attachment"_s;

constexpr qint64 longestNameFile = 4096;

QString lastComponent(const QString &path)
{
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

bool reserved(const QString &name)
{
    return name.isEmpty() || name == u"."_s || name == u".."_s || name == nameFile;
}

// The dot of the extension; -1 when there is none (a leading dot starts a name, not an extension).
qsizetype extensionDot(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 && dot < name.size() - 1 ? dot : -1;
}

// A stored file is found again through "name", never by making its name anew, so a file stored
// under another rule's name still opens.
QString storedName(const QString &wantedName, const QByteArray &bytes)
{
    QString name = FileNames::safe(wantedName, fallbackName);
    if (name == nameFile)
        name = fallbackName;
    if (extensionDot(name) < 0 && !QImage::fromData(bytes).isNull())
        name = FileNames::safe(name + u".png"_s, fallbackName);
    return name;
}

// Neither a link nor anything but a regular file.
bool plainFile(const QString &path)
{
    const QFileInfo info(path);
    return !info.isSymLink() && info.isFile();
}

// A link in place of a folder would carry the entry elsewhere: refused, never followed.
bool makeEntryLevel(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        return false;
    return AppPaths::makePrivateFolder(path);
}

// The atomic write follows a link at its target, so a link found there is removed first and the
// file takes its place.
bool writeInPlace(const QString &path, const QByteArray &bytes)
{
    if (QFileInfo(path).isSymLink() && !QFile::remove(path))
        return false;
    return AppPaths::writeWhole(path, bytes);
}

} // namespace

namespace AttachmentCache {

QString folder(const QString &key, const QString &user)
{
    const QString received = ChatOutbox::directory(user) + u"/received"_s;
    const QString entry = received + u'/' + sha256Hex(key.toUtf8());
    if (!makeEntryLevel(received) || !makeEntryLevel(entry))
        throw ChatOutbox::WriteError("cannot make the attachment's folder");
    return entry;
}

std::optional<QString> cached(const QString &key, const QString &user)
{
    try {
        const QString entry = folder(key, user);
        const QString names = entry + u'/' + nameFile;
        if (!plainFile(names))
            return std::nullopt;
        QFile in(names);
        if (!in.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray bytes = in.read(longestNameFile);
        if (in.error() != QFileDevice::NoError)
            return std::nullopt;
        auto decode = QStringDecoder(QStringDecoder::Utf8);
        const QString text = decode(bytes);
        if (decode.hasError())
            return std::nullopt;
        const QString name = lastComponent(text);
        if (reserved(name))
            return std::nullopt;
        const QString file = entry + u'/' + name;
        if (!plainFile(file))
            return std::nullopt;
        return file;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<QString> store(
    const QByteArray &bytes, const QString &wantedName, const QString &key, const QString &user)
{
    QString entry;
    try {
        entry = folder(key, user);
    } catch (const API::Unauthorized &) {
        qCInfo(lcCache) << "attachment not stored: no account";
        return std::nullopt;
    } catch (const std::exception &error) {
        qCWarning(lcCache) << "attachment not stored:" << error.what();
        return std::nullopt;
    }
    const QString name = storedName(wantedName, bytes);
    const QString file = entry + u'/' + name;
    // The data first: until "name" is rewritten, readers keep finding the earlier whole file.
    if (!writeInPlace(file, bytes)) {
        qCWarning(lcCache) << "attachment not stored: cannot write the file";
        return std::nullopt;
    }
    if (!writeInPlace(entry + u'/' + nameFile, name.toUtf8())) {
        qCWarning(lcCache) << "attachment not stored: cannot write its name";
        return std::nullopt;
    }
    return file;
}

void forgetAll()
{
    const QString data = AppPaths::data();
    if (data.isEmpty())
        return;
    const QString root = data + u"/chat-outbox"_s;
    const QFileInfo rootInfo(root);
    if (rootInfo.isSymLink() || !rootInfo.isDir())
        return;
    const QStringList chats
        = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &chat : chats) {
        const QString folder = root + u'/' + chat;
        if (!QFileInfo(folder).isSymLink())
            AppPaths::removeFolder(folder + u"/received"_s);
    }
}

} // namespace AttachmentCache
