#pragma once

#include <QObject>
#include <QPointer>

#include "call/call.h"

// What the call page's cards read: the published state of the page's call, told anew by
// changed(). Without a call it holds a state of its own that set() replaces, so that a card can
// be shown over any state at all. Main thread.
class CallCardSource final : public QObject
{
    Q_OBJECT
public:
    // Follows `call`, which outlives the cards that read it.
    explicit CallCardSource(Call *call, QObject *parent = nullptr);
    // A state of its own.
    explicit CallCardSource(QObject *parent = nullptr);

    const Call::State &state() const { return m_call ? m_call->state() : m_own; }
    // Null without a call: actions then go nowhere.
    Call *call() const { return m_call; }
    // A state of its own only.
    void set(Call::State state);

Q_SIGNALS:
    void changed();

private:
    QPointer<Call> m_call;
    Call::State m_own;
};
