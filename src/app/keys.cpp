/*
 * Keeps each key as UTF-8 text in a file of its own, named after the key, in a private folder.
 * write(), remove() and read() get their path from fileOf(), which makes the folder on the way. An
 * empty path means there is no data folder: writing and removing then do nothing, and reading
 * finds no key.
 */
#include "keys.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <unistd.h>

#include "core/app_paths.h"

using namespace Qt::StringLiterals;

namespace Keys {

namespace {

QString folder()
{
    const QString data = AppPaths::data();
    if (data.isEmpty())
        return {};
    const QString dir = data + u"/Palivondra"_s;
    AppPaths::makePrivateFolder(dir);
    return dir;
}

} // namespace

QString fileOf(const QString &name)
{
    const QString dir = folder();
    if (dir.isEmpty())
        return {};
    // A slash becomes an underscore, so "a/b" is stored as key-a_b in this folder instead of
    // pointing into a subfolder.
    QString safe = name;
    safe.replace(u'/', u'_');
    return dir + u"/key-"_s + safe;
}

void write(const QString &name, const QString &value)
{
    const QString file = fileOf(name);
    if (!file.isEmpty())
        AppPaths::writeWhole(file, value.toUtf8());
}

void remove(const QString &name)
{
    const QString file = fileOf(name);
    if (!file.isEmpty())
        QFile::remove(file);
}

std::optional<QString> read(const QString &name)
{
    const QString file = fileOf(name);
    if (file.isEmpty())
        return std::nullopt;
    // A key others could read, or one that is not ours, is not trusted: its secret may be
    // known elsewhere. It is dropped, and the user signs in again.
    const QFileInfo info(file);
    constexpr auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    if (info.exists() && ((info.permissions() & others) || info.ownerId() != ::getuid())) {
        QFile::remove(file);
        return std::nullopt;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Turning the decoded result into a QString is what runs the decoder, so hasError() can answer
    // only after this line.
    const QString value = utf8.decode(in.readAll());
    if (utf8.hasError())
        return std::nullopt;
    return value;
}

} // namespace Keys
