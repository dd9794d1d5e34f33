#include "kit/image_fit.h"

#include <QImageReader>

namespace ImageFit {

QImage read(QImageReader &reader, QSize box)
{
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid())
        return {};
    // The scaled size applies before the turn, so a photo taken sideways fits the turned box.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize bounds = turned ? box.transposed() : box;
    if (size.width() > bounds.width() || size.height() > bounds.height())
        reader.setScaledSize(size.scaled(bounds, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

QImage read(const QString &file, QSize box)
{
    QImageReader reader(file);
    return read(reader, box);
}

} // namespace ImageFit
