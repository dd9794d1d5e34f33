#pragma once

#include <QString>

#include <cstdint>
#include <cstring>
#include <string>

// The fuzzer's bytes as text. The first byte picks the road: UTF-8, where invalid sequences turn
// into U+FFFD as they do in a network reply, or raw UTF-16, which may hold lone surrogates as a
// JSON escape can.
inline QString fuzzText(const uint8_t *data, size_t size)
{
    if (size == 0)
        return {};
    const uint8_t road = data[0];
    ++data;
    --size;
    if (road & 1)
        return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
    return QString::fromStdU16String(units);
}
