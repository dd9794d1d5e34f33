/*
 * Relays a call's change signal or, without a call, stores the state given to set() and then emits
 * the signal.
 */
#include "call/call_card_source.h"

#include <utility>

CallCardSource::CallCardSource(Call *call, QObject *parent)
    : QObject(parent)
    , m_call(call)
{
    connect(call, &Call::changed, this, &CallCardSource::changed);
}

CallCardSource::CallCardSource(QObject *parent)
    : QObject(parent)
{ }

void CallCardSource::set(Call::State state)
{
    if (m_call)
        return;
    m_own = std::move(state);
    Q_EMIT changed();
}
