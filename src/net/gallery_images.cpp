#include "net/gallery_images.h"

#include <QBuffer>
#include <QFuture>
#include <QImageReader>
#include <QPromise>
#include <QtConcurrent>

#include <QCoroFuture>

#include <cmath>

#include "core/decode/lenient.h"
#include "core/numbers.h"
#include "net/api.h"

// One load in flight: the loads of the same path that come while it runs await its future; a
// null image stands for no picture.
struct GalleryImages::Pending
{
    QPromise<QImage> promise;
    QFuture<QImage> future = promise.future();
};

GalleryImages &GalleryImages::shared()
{
    // Never freed: the session clears it at sign-out, and pictures may still be on their way.
    static GalleryImages *images = new GalleryImages;
    return *images;
}

GalleryImages::GalleryImages()
{
    m_memory.setMaxCost(defaultCapacity);
}

std::optional<QImage> GalleryImages::cached(const QString &path) const
{
    if (const QImage *image = m_memory.object(path))
        return *image;
    return std::nullopt;
}

void GalleryImages::clear()
{
    m_memory.clear();
    m_pending.clear();
    m_accounts.drop();
}

QImage GalleryImages::decode(const QByteArray &bytes, QSize shown)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && !shown.isEmpty()) {
        const QSize covering = size.scaled(shown, Qt::KeepAspectRatioByExpanding);
        if (covering.width() < size.width() && covering.height() < size.height())
            reader.setScaledSize(covering);
    }
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    return image.convertToFormat(
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

QCoro::Task<std::optional<QImage>> GalleryImages::load(QString path, QSize shown)
{
    if (std::optional<QImage> hit = cached(path))
        co_return hit;
    std::shared_ptr<Pending> pending = m_pending.value(path);
    if (!pending) {
        pending = std::make_shared<Pending>();
        pending->promise.start();
        m_pending.insert(path, pending);
        // Started here, it runs on until its end and then wakes every waiter of the path.
        run(path, shown, pending, m_accounts.current());
    }
    QFuture<QImage> waiting = pending->future;
    const QImage image = co_await waiting;
    if (image.isNull())
        co_return std::nullopt;
    co_return image;
}

QCoro::Task<void> GalleryImages::run(
    QString path, QSize shown, std::shared_ptr<Pending> pending, NewestStamp::Ticket generation)
{
    std::optional<QImage> result;
    try {
        const QByteArray bytes = co_await API::fetch(path);
        QFuture<QImage> decoding = QtConcurrent::run(&GalleryImages::decode, bytes, shown);
        const QImage image = co_await decoding;
        if (!image.isNull())
            result = image;
    } catch (...) {
        // A picture that cannot be had leaves its placeholder; showing it again tries again.
    }
    // Pictures fetched for an account that has since signed out are not kept nor shown.
    if (!m_accounts.isNewest(generation)) {
        result.reset();
    } else {
        m_pending.remove(path);
        if (result)
            m_memory.insert(path, new QImage(*result), qsizetype(result->sizeInBytes()));
    }
    pending->promise.addResult(result.value_or(QImage()));
    pending->promise.finish();
}

QString galleryTime(double seconds)
{
    // A negative length, or one past a 64-bit count of seconds, is no length: nothing is shown.
    const std::optional<qint64> total
        = seconds >= 0 ? Lenient::truncatedWithin(std::round(seconds)) : std::nullopt;
    if (!total)
        return {};
    return Numbers::format(
        "%lld:%02lld", static_cast<long long>(*total / 60), static_cast<long long>(*total % 60));
}
