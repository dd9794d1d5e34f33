#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include "core/newest_stamp.h"

// The progress of uploads, by transfer key, for the pending bubbles and the upload bar. Reports
// come from any thread, as often as the network layer sends them; the main thread sees them at
// most about five times a second per upload, and always sees the last one of a finished body.
// Uploads under 32 KiB are not tracked at all.
class UploadMeter final : public QObject
{
    Q_OBJECT
public:
    struct Reading
    {
        qint64 sent = 0;
        qint64 total = 0;
        double moved = 0; // app-clock time of the last accepted report
        bool operator==(const Reading &) const = default;
    };

    static UploadMeter &shared();

    // Any thread; never waits for the main thread.
    void report(const QString &key, qint64 sent, qint64 total);
    // Whether the key had an accepted report less than `within` seconds ago. Any thread.
    bool moving(const QString &key, double within) const;
    void clear(const QString &key);

    // Main thread.
    const QHash<QString, Reading> &readings() const { return m_readings; }

    // Tests: forgets every reading; publications already on their way publish nothing.
    void resetForTesting();

Q_SIGNALS:
    void changed();

private:
    UploadMeter() = default;
    void publish(const QString &key, const Reading &reading, NewestStamp::Ticket generation);
    bool current(NewestStamp::Ticket generation) const;
    // The delayed publication: waits on the app clock, then publishes the newest reading.
    static QCoro::Task<> payLater(UploadMeter *meter, QString key, NewestStamp::Ticket generation);
    void payOwed(const QString &key, NewestStamp::Ticket generation);

    QHash<QString, Reading> m_readings;

    mutable QMutex m_lock;
    QHash<QString, Reading> m_latest;
    QHash<QString, double> m_shown; // when the key was last published at once
    QSet<QString> m_owed; // keys with a delayed publication on its way
    // Under the lock; a reset drops it, and publications stamped before go nowhere.
    NewestStamp m_generation;
};
