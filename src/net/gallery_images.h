#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

#include "core/newest_stamp.h"

// The process-wide memory of the gallery's pictures, decoded and ready to draw, keyed by their
// service path exactly as given (query included), so an item's thumbnail and its full picture
// are two entries. The memory is bounded by the bytes its pictures hold, and it is emptied at
// sign-out, since the pictures belong to the account that fetched them.
class GalleryImages : public QObject
{
    Q_OBJECT
public:
    // Enough for a few screens of thumbnails and some full pictures.
    static constexpr qsizetype defaultCapacity = 96 * 1024 * 1024;

    static GalleryImages &shared();

    // The picture of `path` if it is in memory; nothing otherwise. Never fetches.
    std::optional<QImage> cached(const QString &path) const;

    // The picture of `path` from memory, else fetched with the session and decoded off the main
    // thread so that it covers `shown` (device pixels; empty: its own size). Loads of one path
    // that overlap share one fetch and end in one entry. Nothing when no picture can be had; it
    // never throws.
    QCoro::Task<std::optional<QImage>> load(QString path, QSize shown = {});

    // Forgets every picture; loads in flight finish without storing what they got.
    void clear();

    int count() const { return int(m_memory.count()); }
    qsizetype bytes() const { return m_memory.totalCost(); }
    qsizetype capacity() const { return m_memory.maxCost(); }
    void setCapacity(qsizetype bytes) { m_memory.setMaxCost(bytes); }

    // Decodes `bytes` as a picture scaled down (never up) to cover `shown`, converted to a format
    // that draws without conversion; a null image when the bytes are no picture.
    static QImage decode(const QByteArray &bytes, QSize shown);

private:
    GalleryImages();

    struct Pending;
    QCoro::Task<void> run(
        QString path, QSize shown, std::shared_ptr<Pending> pending, NewestStamp::Ticket generation);

    QCache<QString, QImage> m_memory;
    QHash<QString, std::shared_ptr<Pending>> m_pending;
    NewestStamp m_accounts; // clear() makes every fetch in flight stale
};

// The duration text of a gallery item: whole minutes without bound, a colon and two-digit
// seconds, the seconds rounded half away from zero ("0:05", "2:05", "120:00"). Nothing for a
// duration that is negative, not finite or beyond a 64-bit count of seconds.
QString galleryTime(double seconds);
