#pragma once

#include <QSharedData>
#include <QSharedDataPointer>

#include <optional>
#include <type_traits>
#include <utility>

template <typename T> class Sparse;

namespace sparse_detail {

template <typename U> constexpr bool isSparse = false;
template <typename T> constexpr bool isSparse<Sparse<T>> = true;

template <typename U, typename T>
constexpr bool isAbsence
    = isSparse<U> || std::is_same_v<U, std::nullopt_t> || std::is_same_v<U, std::optional<T>>;

// What a Sparse<T> is made from as a value of its own, and compared with: anything but an absence.
template <typename U, typename T>
concept Makes = !isAbsence<std::remove_cvref_t<U>, T> && std::is_constructible_v<T, U &&>;
template <typename U, typename T>
concept ComparesWith = !isAbsence<std::remove_cvref_t<U>, T> && requires(const T &t, const U &u)
{
    t == u;
};

} // namespace sparse_detail

// A value that is mostly absent, held as std::optional holds it but one pointer wide. A long
// chat keeps thousands of messages whose dozen optional fields are nearly all empty, and an empty
// std::optional<QString> still takes the string's room: 32 bytes a field against 8. Copies share
// the value; the first write through a copy gives it its own.
template <typename T> class Sparse
{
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
    template <sparse_detail::Makes<T> U = T>
    Sparse(U &&value)
        : m_box(new Box(T(std::forward<U>(value))))
    { }

    bool has_value() const { return bool(m_box); }
    explicit operator bool() const { return bool(m_box); }

    const T &operator*() const { return m_box->value; }
    T &operator*() { return m_box->value; }
    const T *operator->() const { return &m_box->value; }
    T *operator->() { return &m_box->value; }

    template <typename U> T value_or(U &&fallback) const
    {
        return m_box ? m_box->value : T(std::forward<U>(fallback));
    }

    void reset() { m_box.reset(); }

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
    template <sparse_detail::ComparesWith<T> U> friend bool operator==(const Sparse &a, const U &u)
    {
        return a && *a == u;
    }

private:
    struct Box : QSharedData
    {
        explicit Box(T v)
            : value(std::move(v))
        { }
        T value;
    };
    QSharedDataPointer<Box> m_box;
};
