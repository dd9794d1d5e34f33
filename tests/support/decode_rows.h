#pragma once

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "core/decode.h"
#include "support/printers.h"

// The text a reply's decoding fails with, or empty when it decodes.
template <typename T> QString failureOf(const QByteArray &json)
{
    try {
        decodeReply<T>(json);
    } catch (const Decode::Error &error) {
        return Decode::describe(error);
    }
    return {};
}

// The reply decoded, or the text its decoding fails with: one of the two is set.
template <typename T> struct Decoded
{
    std::optional<T> value;
    std::optional<QString> failure;
};

template <typename T> Decoded<T> decodedOrFailure(const QByteArray &json)
{
    try {
        return {decodeReply<T>(json), std::nullopt};
    } catch (const Decode::Error &error) {
        return {std::nullopt, Decode::describe(error)};
    }
}

// One row of a record's decoding table: the reply either fails with `failure`, or decodes
// and passes `check`.
template <typename T> struct DecodeCase
{
    const char *name;
    const char *json;
    QString failure;
    std::function<void(const T &)> check;
};

template <typename T> void checkDecodeRow(const DecodeCase<T> &row)
{
    const QByteArray json(row.json);
    if (!row.failure.isEmpty()) {
        EXPECT_EQ(failureOf<T>(json), row.failure);
        return;
    }
    ASSERT_EQ(failureOf<T>(json), QString());
    row.check(decodeReply<T>(json));
}
