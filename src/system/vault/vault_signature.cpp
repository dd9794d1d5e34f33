#include "system/vault/vault_signature.h"

#include <QBuffer>
#include <QImageReader>

#include "kit/image_fit.h"

namespace VaultSignature {

QImage decode(const QString &stored, QSize box)
{
    if (stored.isEmpty())
        return {};
    // Characters beyond Latin-1 become '?', which strict decoding refuses like any other stray.
    const QByteArray text = stored.toLatin1();
    const QByteArray::FromBase64Result bytes
        = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes || bytes.decoded.isEmpty())
        return {};
    QByteArray data = *bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(allocationLimitMB);
    // A reader that scales while it decodes checks only the scaled picture against the limit, so
    // the stored size is held to it here as well.
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() * 4 > qint64(allocationLimitMB) * 1024 * 1024)
        return {};
    return ImageFit::read(reader, box);
}

} // namespace VaultSignature
