#pragma once

#include <QCoroTask>

#include <atomic>
#include <chrono>
#include <memory>
#include <semaphore>

#include "platform/contacts.h"

// An address book whose pass stops at a gate until the test opens it, so that a test can let go
// of the book while a worker is inside the pass. What it saw outlives it: whether it was destroyed
// with a pass still under way, which is the fault a reader that only points at its source makes.
class GatedContacts final : public ContactsSource
{
public:
    struct Seen
    {
        std::binary_semaphore entered {0};
        std::binary_semaphore open {0};
        std::atomic<int> reading = 0;
        std::atomic<bool> destroyed = false;
        std::atomic<bool> destroyedMidPass = false;
    };

    explicit GatedContacts(std::shared_ptr<Seen> seen, Reading reading)
        : m_seen(std::move(seen))
        , m_reading(std::move(reading))
    { }
    ~GatedContacts() override
    {
        if (m_seen->reading > 0)
            m_seen->destroyedMidPass = true;
        m_seen->destroyed = true;
    }

    Status status() const override { return Status::Authorized; }
    QCoro::Task<> requestAccess() override { co_return; }
    Reading enumerate() const override
    {
        ++m_seen->reading;
        m_seen->entered.release();
        // A deadline only so that a failed test cannot hang its worker for good.
        (void)m_seen->open.try_acquire_for(std::chrono::seconds(10));
        Reading copy = m_reading;
        --m_seen->reading;
        return copy;
    }

private:
    std::shared_ptr<Seen> m_seen;
    Reading m_reading;
};

// Opens the gate when it goes out of scope, whatever the test did before.
class GateOpener
{
public:
    explicit GateOpener(std::shared_ptr<GatedContacts::Seen> seen)
        : m_seen(std::move(seen))
    { }
    ~GateOpener() { open(); }
    void open()
    {
        if (!m_opened)
            m_seen->open.release();
        m_opened = true;
    }

private:
    std::shared_ptr<GatedContacts::Seen> m_seen;
    bool m_opened = false;
};
