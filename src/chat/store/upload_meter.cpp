#include "chat/store/upload_meter.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

#include "core/clock.h"

namespace {

constexpr qint64 smallest = 32 * 1024; // bytes; smaller bodies are over before a bar could show
constexpr double publicationGap = 0.2; // seconds between two immediate publications of a key
constexpr double trailing = 0.3; // seconds a held report waits before it is published
constexpr double backwardGrace = 5; // seconds in which a lower count from another copy is noise

} // namespace

UploadMeter &UploadMeter::shared()
{
    static UploadMeter *meter = [] {
        auto *made = new UploadMeter;
        // Publications are posted to the meter, so it must live on the main thread whichever
        // thread reported first.
        if (QCoreApplication *app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return *meter;
}

void UploadMeter::report(const QString &key, qint64 sent, qint64 total)
{
    if (total < smallest)
        return;
    const double now = Clock::shared().now();
    const Reading reading {sent, total, now};
    QMutexLocker locker(&m_lock);
    const auto latest = m_latest.constFind(key);
    // Several copies of one transfer report under one key: a lower count just after a higher
    // one is another copy lagging behind, not the upload going back.
    if (latest != m_latest.cend() && sent < latest->sent && now - latest->moved < backwardGrace)
        return;
    m_latest.insert(key, reading);
    const NewestStamp::Ticket generation = m_generation.current();
    const auto shown = m_shown.constFind(key);
    if (sent >= total || shown == m_shown.cend() || now - *shown >= publicationGap) {
        m_shown.insert(key, now);
        locker.unlock();
        QMetaObject::invokeMethod(
            this, [this, key, reading, generation] { publish(key, reading, generation); },
            Qt::QueuedConnection);
        return;
    }
    if (m_owed.contains(key))
        return; // the delayed publication on its way will carry this reading
    m_owed.insert(key);
    locker.unlock();
    QMetaObject::invokeMethod(
        this, [this, key, generation] { payLater(this, key, generation); }, Qt::QueuedConnection);
}

bool UploadMeter::moving(const QString &key, double within) const
{
    const double now = Clock::shared().now();
    QMutexLocker locker(&m_lock);
    const auto latest = m_latest.constFind(key);
    return latest != m_latest.cend() && within > now - latest->moved;
}

void UploadMeter::clear(const QString &key)
{
    QMutexLocker locker(&m_lock);
    m_latest.remove(key);
    m_shown.remove(key);
    const NewestStamp::Ticket generation = m_generation.current();
    locker.unlock();
    QMetaObject::invokeMethod(
        this,
        [this, key, generation] {
            if (!current(generation) || !m_readings.remove(key))
                return;
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

bool UploadMeter::current(NewestStamp::Ticket generation) const
{
    QMutexLocker locker(&m_lock);
    return m_generation.isNewest(generation);
}

void UploadMeter::publish(const QString &key, const Reading &reading, NewestStamp::Ticket generation)
{
    if (!current(generation))
        return;
    m_readings.insert(key, reading);
    Q_EMIT changed();
}

// Runs on the main thread, where the publications were posted; the wait is on the app clock.
QCoro::Task<> UploadMeter::payLater(UploadMeter *meter, QString key, NewestStamp::Ticket generation)
{
    co_await Clock::shared().sleep(trailing);
    meter->payOwed(key, generation);
}

void UploadMeter::payOwed(const QString &key, NewestStamp::Ticket generation)
{
    QMutexLocker locker(&m_lock);
    if (!m_generation.isNewest(generation))
        return;
    m_owed.remove(key);
    const auto latest = m_latest.constFind(key);
    if (latest == m_latest.cend())
        return; // cleared meanwhile
    const Reading reading = *latest;
    locker.unlock();
    m_readings.insert(key, reading);
    Q_EMIT changed();
}

void UploadMeter::resetForTesting()
{
    {
        QMutexLocker locker(&m_lock);
        m_latest.clear();
        m_shown.clear();
        m_owed.clear();
        m_generation.drop();
    }
    m_readings.clear();
}
