#pragma once

#include <QSharedData>
#include <QSharedDataPointer>

#include <optional>
#include <type_traits>
#include <utility>

// A value that is mostly absent, held as std::optional holds it but one pointer wide. A long
// chat keeps thousands of messages whose dozen optional fields are nearly all empty, and an empty
// std::optional<QString> still takes the string's room: 32 bytes a field against 8. Copies share
// the value; the first write through a copy gives it its own.
template <typename T> class Sparse
{
    template <typename U>
    static constexpr bool isValue = !std::is_same_v<std::remove_cvref_t<U>, Sparse>
        && !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>
        && !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>>;

public:
    using value_type = T;

    Sparse() = default;
    Sparse(std::nullopt_t) { }
    Sparse(const std::optional<T> &value)
    {
        if (value)
            m_box = new Box(*value);
    }
    Sparse(std::optional<T> &&value)
    {
        if (value)
            m_box = new Box(std::move(*value));
    }
    template <typename U = T>
        requires(isValue<U> && std::is_constructible_v<T, U &&>)
    Sparse(U &&value)
        : m_box(new Box(T(std::forward<U>(value))))
    {
    }

    bool has_value() const { return bool(m_box); }
    explicit operator bool() const { return bool(m_box); }

    const T &operator*() const { return m_box->value; }
    T &operator*() { return m_box->value; }
    const T *operator->() const { return &m_box->value; }
    T *operator->() { return &m_box->value; }

    const T &value() const
    {
        if (!m_box)
            throw std::bad_optional_access();
        return m_box->value;
    }
    T &value()
    {
        if (!m_box)
            throw std::bad_optional_access();
        return m_box->value;
    }
    template <typename U> T value_or(U &&fallback) const
    {
        return m_box ? m_box->value : T(std::forward<U>(fallback));
    }

    void reset() { m_box.reset(); }
    template <typename... Args> T &emplace(Args &&...args)
    {
        m_box = new Box(T(std::forward<Args>(args)...));
        return m_box->value;
    }

    operator std::optional<T>() const { return m_box ? std::optional<T>(m_box->value) : std::nullopt; }

    friend bool operator==(const Sparse &a, const Sparse &b)
    {
        if (!a || !b)
            return !a && !b;
        return a.m_box.constData() == b.m_box.constData() || *a == *b;
    }
    friend bool operator==(const Sparse &a, std::nullopt_t) { return !a; }
    friend bool operator==(const Sparse &a, const std::optional<T> &b)
    {
        if (!a || !b)
            return !a && !b;
        return *a == *b;
    }
    template <typename U>
        requires(isValue<U> && requires(const T &t, const U &u) { bool(t == u); })
    friend bool operator==(const Sparse &a, const U &u)
    {
        return a && *a == u;
    }

private:
    struct Box : QSharedData
    {
        explicit Box(T v)
            : value(std::move(v))
        {
        }
        T value;
    };
    QSharedDataPointer<Box> m_box;
};
