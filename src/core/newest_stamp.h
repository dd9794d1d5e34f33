#pragma once

#include <QtGlobal>

// The newest-reply rule of anything that may have several requests in flight (a loader, a store,
// a search box): each request takes a ticket, and only the holder of the newest one publishes.
// A reply that comes back after a newer request was made, or after drop(), is silence.
class NewestStamp
{
public:
    using Ticket = quint64;

    // The ticket of a new request; every ticket given before it is stale from now on.
    Ticket next() { return ++m_current; }
    // The newest ticket, for a request that continues the newest one (a further page of the same
    // list) and is overtaken with it.
    Ticket current() const { return m_current; }
    bool isNewest(Ticket ticket) const { return ticket == m_current; }
    // Every ticket given so far is stale (a cancel, a reset, a page left).
    void drop() { ++m_current; }

private:
    Ticket m_current = 0;
};
