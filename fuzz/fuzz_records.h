#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

#include "core/decode.h"

// A service reply decoded as each of the given page records, as the page that reads it would:
// each decoding gives a record or fails with an error the kit can put into words. Anything else
// escapes and the fuzzer reports it. Gives the parsed reply, none when it is not JSON.
template <typename... Records> std::optional<Json> decodeAsEach(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Json root;
    try {
        root = Json::parse(bytes);
    } catch (const Decode::Error &error) {
        (void)Decode::describe(error);
        return std::nullopt;
    }
    const auto decodeOne = [&root]<typename Record>(const Record *) {
        try {
            (void)root.as<Record>();
        } catch (const Decode::Error &error) {
            (void)Decode::describe(error);
        }
    };
    (decodeOne(static_cast<const Records *>(nullptr)), ...);
    return root;
}
