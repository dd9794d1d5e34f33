#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/decode.h"

// The one reply of GET webapi/calls: the recorded calls, the caller id clients see and the voice
// agent's saved form. Lenient throughout but for a row's `id`, which keys the row; a wrong kind
// anywhere fails the whole reply.
struct CallsPayload
{
    static constexpr const char *decodeName = "Payload";

    struct Row
    {
        static constexpr const char *decodeName = "Row";
        QString id;
        QString at;
        QString direction;
        QString other;
        QString outcome;
        qint64 seconds = 0;
        QString recording;
        bool voicemail = false;
        QString status;
        QString transcript;
        QString summary;
        QString error;
        QString retry;
        static Row decode(const Json &json);
        bool operator==(const Row &) const = default;
    };

    struct Dialer
    {
        static constexpr const char *decodeName = "Dialer";
        QString to;
        QString brief;
        double updatedAt = 0;
        QString by;
        QString placedTo;
        double placedAt = 0;
        static Dialer decode(const Json &json);
        bool operator==(const Dialer &) const = default;
    };

    QList<Row> calls;
    QString number;
    QString callerId;
    qint64 agentProjectId = 0;
    std::optional<Dialer> agentDialer;

    static CallsPayload decode(const Json &json);
    bool operator==(const CallsPayload &) const = default;
};
