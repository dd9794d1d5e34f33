#pragma once

#include <mutex>
#include <utility>

// One value that other threads read while the main thread may set it: each read is a copy taken
// under the lock, so no reader ever holds what a later set frees.
template <typename T> class Guarded
{
public:
    Guarded() = default;
    explicit Guarded(T value)
        : m_value(std::move(value))
    { }

    T get() const
    {
        const std::lock_guard hold(m_lock);
        return m_value;
    }
    void set(T value)
    {
        const std::lock_guard hold(m_lock);
        m_value = std::move(value);
    }

private:
    mutable std::mutex m_lock;
    T m_value {};
};
