#pragma once

#include <QString>

#include <optional>

#include "core/decode.h"

// The service's answer to a voice note, from its upload and from the status check while the note
// is processed. A present value of the wrong kind fails the decoding.
struct VoiceReply
{
    bool ok = false; // missing or null reads false
    std::optional<QString> text; // the transcript
    std::optional<QString> runId; // the run the note started
    std::optional<qint64> userSeq; // the seq the service gave the user's message
    std::optional<QString> error;
    std::optional<bool> processing; // still being processed

    static constexpr const char *decodeName = "VoiceReply";
    static VoiceReply decode(const Json &json);
    bool operator==(const VoiceReply &) const = default;
};
