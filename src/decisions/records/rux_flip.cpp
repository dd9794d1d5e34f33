/*
 * Runs one on/off write at a time as a coroutine and announces its state steps through changed().
 * flip() marks the write as running, sends it, stores the failure text, then takes the card or the
 * list ending, depending on which reload callback the factory stored. In the list ending a
 * successful write leaves the wanted value standing until setListed() sees the listed value move.
 */
#include "decisions/records/rux_flip.h"

#include <QPointer>

RuxFlip::RuxFlip(QString name, Write write, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_write(std::move(write))
{ }

RuxFlip *RuxFlip::card(QString name, Write write, PageReload reload, QObject *parent)
{
    auto *flip = new RuxFlip(std::move(name), std::move(write), parent);
    flip->m_pageReload = std::move(reload);
    return flip;
}

RuxFlip *RuxFlip::list(QString name, Write write, ListReload reload, QObject *parent)
{
    auto *flip = new RuxFlip(std::move(name), std::move(write), parent);
    flip->m_listReload = std::move(reload);
    return flip;
}

QCoro::Task<> RuxFlip::flip(bool on)
{
    if (m_sending)
        co_return;
    // The object can be destroyed while a co_await is suspended, so this pointer is checked before
    // members are touched again.
    QPointer self(this);
    m_sending = true;
    m_wanted = on;
    m_failure.clear();
    Q_EMIT changed();
    try {
        const RuxSystemAction::Write write = m_write(on);
        QString failure = co_await RuxSystemAction::send(m_name, write.action, write.body);
        if (!self)
            co_return;
        m_failure = std::move(failure);
        if (m_pageReload) {
            Q_EMIT changed();
            // A copy in this frame: the reload must stay callable if the card goes meanwhile.
            const PageReload reload = m_pageReload;
            QCoro::Task<> reloading = reload();
            co_await std::move(reloading);
            if (!self)
                co_return;
            m_wanted.reset();
            m_sending = false;
            Q_EMIT changed();
            co_return;
        }
        // After flip(true) on a listed false, an empty failure keeps the wanted value, so
        // shown(false) still gives true until setListed(true) arrives.
        if (!m_failure.isEmpty())
            m_wanted.reset();
        m_sending = false;
        Q_EMIT changed();
        if (m_listReload)
            m_listReload();
    } catch (...) {
        // A reload that threw: the write's outcome stands, and the control is usable again.
        if (self) {
            m_wanted.reset();
            m_sending = false;
            Q_EMIT changed();
        }
    }
}

void RuxFlip::setListed(bool enabled)
{
    const bool first = !m_listed.has_value();
    const bool moved = !first && *m_listed != enabled;
    m_listed = enabled;
    if (moved && m_wanted) {
        m_wanted.reset();
        Q_EMIT changed();
    }
}
