/*
 * Finds a queued file's bytes in the outbox and turns them into the picture a row paints and the
 * copy a tap opens. The account key is fixed in the constructor, and both picture() and open()
 * reach the bytes through source(), so an empty key leaves both without a result. The picture is
 * read once and kept, while open() reads the disk anew on each call.
 */
#include "chat/timeline/local_attachment.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "core/lang.h"
#include "kit/image_fit.h"
#include "net/session_link.h"
#include "chat/store/attachment_cache.h"
#include "chat/store/chat_store.h"

using namespace Qt::StringLiterals;

namespace {

QSize decodeBox()
{
    return {2 * LocalAttachment::pictureSide, 2 * LocalAttachment::pictureSide};
}

} // namespace

LocalAttachment::LocalAttachment(const ChatStore &store, ChatOutbox::File file)
    : m_file(std::move(file))
{
    const QString user = SessionLink::shared().currentUser();
    // A project chat's key is never empty, so without a user there must be no key at all.
    if (!user.isEmpty())
        m_account = store.scope().storageKey(user);
}

std::optional<QString> LocalAttachment::source() const
{
    if (m_account.isEmpty())
        return std::nullopt;
    try {
        return ChatOutbox::directory(m_account) + u'/' + m_file.id + u".data"_s;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

const QImage &LocalAttachment::picture() const
{
    if (!m_picture) {
        // The null image goes in before the read, so a missing source or failed decode is
        // remembered too and not tried again.
        m_picture = QImage();
        if (const auto file = source()) {
            QImageReader reader(*file);
            m_picture = ImageFit::read(reader, decodeBox());
        }
    }
    return *m_picture;
}

QSize LocalAttachment::shownSize() const
{
    const QImage &image = picture();
    if (image.isNull())
        return {};
    // A smaller picture is enlarged as well: 100 × 50 gives 220 × 110.
    return image.size().scaled(pictureSide, pictureSide, Qt::KeepAspectRatio);
}

QString LocalAttachment::accessibleLabel() const
{
    const QString &name = m_file.name;
    return L::t(u"פתיחת "_s + name, u"Open "_s + name, u"Открыть "_s + name);
}

std::optional<LocalAttachment::Target> LocalAttachment::open() const
{
    const auto file = source();
    if (!file)
        return std::nullopt;
    QFile in(*file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = in.readAll();
    // readAll returns whatever it got before an error, so without this check a truncated file
    // could be cached.
    if (in.error() != QFileDevice::NoError)
        return std::nullopt;
    const auto stored = AttachmentCache::store(bytes, m_file.name, u"pending-"_s + m_file.id, m_account);
    if (!stored)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return Target {*stored, !ImageFit::read(reader, decodeBox()).isNull()};
}
