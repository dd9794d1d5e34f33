#pragma once

#include <QByteArray>

#include <QList>
#include <QString>

#include <limits>
#include <exception>
#include <optional>

#include "core/decode.h"

// The records in which the coach service answers a running session. Every coach record decodes
// strictly: exact keys, a missing key or null leaves an optional field absent (no default put in
// its place), a required field must be present and non-null, and a value of another JSON type
// fails the whole payload. Keys a record does not list are ignored.

// The short line a reply may carry, shown in the cue panel and spoken.
struct CoachCue
{
    static constexpr const char *decodeName = "CoachCue";
    static CoachCue decode(const Json &json);

    std::optional<QString> id;
    std::optional<QString> category;
    std::optional<QString> text; // absent or empty counts as no cue
    std::optional<QString> spoken; // what a device voice says instead of text
    std::optional<double> probability;

    // Texts compare as canonically equivalent, so the same words in NFC and NFD are one cue.
    bool operator==(const CoachCue &other) const;
};

// Hashes agree with ==: texts are hashed in their composed form.
size_t qHash(const CoachCue &cue, size_t seed = 0);

// The state of the service's System 2 work for a session.
struct CoachSystem2
{
    static constexpr const char *decodeName = "CoachSystem2";
    static CoachSystem2 decode(const Json &json);

    std::optional<QString> status;
    std::optional<QString> model;
    std::optional<qint64> rounds;
    std::optional<qint64> staleRounds;
    std::optional<qint64> patience;
    std::optional<double> lastSeconds;
    std::optional<QString> lastError;
    std::optional<QString> reason;

    bool operator==(const CoachSystem2 &) const = default;
};

// The service's answer to one processed segment: the body of a segment upload, an element of a
// responses page and a "response" (or "error") frame of the audio socket.
struct CoachSegmentReply
{
    static constexpr const char *decodeName = "CoachSegmentReply";
    static CoachSegmentReply decode(const Json &json);

    std::optional<qint64> seq;
    std::optional<QString> at; // ISO 8601, read by CoachText::parse
    std::optional<QString> type; // "error" marks a failure reply
    std::optional<QString> message;
    std::optional<CoachCue> cue;
    std::optional<double> covered;
    std::optional<qint64> dictionaryVersion;
    std::optional<CoachSystem2> system2;
    std::optional<qint64> latencyMs;
    std::optional<bool> duplicate;

    bool operator==(const CoachSegmentReply &) const = default;
};

// One page of replies after a cursor.
struct CoachResponses
{
    static constexpr const char *decodeName = "CoachResponses";
    static CoachResponses decode(const Json &json);

    QList<CoachSegmentReply> responses; // required; may be empty
    qint64 cursor = 0; // required: the position for the next after= query

    bool operator==(const CoachResponses &) const = default;
};

// The speech stream of a cue; here only the record of one of its newline-delimited lines.
struct CoachSpeechStream
{
    struct Frame
    {
        static constexpr const char *decodeName = "CoachSpeechStream.Frame";
        static Frame decode(const Json &json);

        QString type; // required
        std::optional<QString> data;

        bool operator==(const Frame &) const = default;
    };

    // A breach of the stream's rules.
    struct Invalid : std::exception
    {
        const char *what() const noexcept override { return "the speech stream broke its rules"; }
    };

    // The longest line kept before its line feed, and the longest `accept` takes.
    static constexpr qsizetype longestKept = 3840127;
    static constexpr qsizetype longestLine = 3840128;
    // 60 s of 24 kHz 16-bit mono audio.
    static constexpr qint64 mostAudio = 2880000;

    qint64 bytes = 0; // audio accepted so far
    bool done = false;

    // Checks one line: the audio of an "audio" frame, nothing for the final "done". Throws
    // Invalid, or the decoding error of a line that is no frame.
    std::optional<QByteArray> accept(const QString &line);
};

// Cuts a byte stream into lines at line feeds, keeping at most `longestKept` bytes of a line:
// one byte more throws CoachSpeechStream::Invalid, so memory stays bounded.
class CoachSpeechLines
{
public:
    QList<QString> feed(const QByteArray &bytes);
    qsizetype held() const { return m_line.size(); }

private:
    QByteArray m_line;
};

// The server speech of the cue being played: 24 kHz s16le mono, 48,000 bytes a second.
struct CoachCueAudio
{
    QByteArray pcm;
    qsizetype scheduled = 0;
    qsizetype played = 0;
    bool ended = false;
    bool started = false;
    int restarts = 0;
    double startedAt = std::numeric_limits<double>::max();

    bool operator==(const CoachCueAudio &) const = default;

    // The buffers due now, by the buffering rule: one second before the first, half a second
    // after it while the stream delivers; once it has ended, everything, in 24,000-byte chunks
    // while 48,000 remain, then the rest. Marks them scheduled.
    QList<QByteArray> pour(double now);
};
