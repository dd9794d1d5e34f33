#include "diagnostics_feed.h"

DiagnosticsFeed &DiagnosticsFeed::shared()
{
    // Never destroyed: a source may still deliver from another thread while the process ends.
    static auto *feed = new DiagnosticsFeed;
    return *feed;
}

void DiagnosticsFeed::subscribe(Receiver receiver)
{
    const std::lock_guard hold(m_lock);
    m_receivers.push_back(std::move(receiver));
}

void DiagnosticsFeed::deliver(Kind kind, const QList<QByteArray> &payloads)
{
    std::vector<Receiver> receivers;
    {
        // Called outside the lock, so a receiver may subscribe or deliver in turn.
        const std::lock_guard hold(m_lock);
        receivers = m_receivers;
    }
    for (const Receiver &receiver : receivers)
        receiver(kind, payloads);
}
