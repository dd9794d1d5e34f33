#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "coach/coach_reply_records.h"
#include "core/decode.h"

// The records in which the coach service describes coaching sessions, under the strict rules of
// coach_reply_records.h. Times stay text; they are read only where they are shown or compared.

// The state of a session's preparation.
struct CoachPrep
{
    static constexpr const char *decodeName = "CoachPrep";
    static CoachPrep decode(const Json &json);

    std::optional<QString> state; // "preparing" while it still runs
    std::optional<double> progress;
    std::optional<double> seconds;

    bool operator==(const CoachPrep &) const = default;
};

struct CoachMetrics
{
    static constexpr const char *decodeName = "CoachMetrics";
    static CoachMetrics decode(const Json &json);

    std::optional<qint64> segments;
    std::optional<qint64> cues;
    std::optional<qint64> listens;
    std::optional<qint64> gaps;
    std::optional<qint64> ruxCalls; // rux_calls
    std::optional<qint64> ruxMsP50; // rux_ms_p50
    std::optional<double> ruxCostUsd; // rux_cost_usd
    std::optional<double> coverage;
    std::optional<double> bestCoverage; // best_coverage
    std::optional<qint64> dictionarySize; // dictionary_size

    bool operator==(const CoachMetrics &) const = default;
};

struct CoachEntry
{
    static constexpr const char *decodeName = "CoachEntry";
    static CoachEntry decode(const Json &json);

    std::optional<QString> id;
    std::optional<QString> category;
    std::optional<QString> text;
    std::optional<QString> when;

    bool operator==(const CoachEntry &) const = default;
};

struct CoachVersion
{
    static constexpr const char *decodeName = "CoachVersion";
    static CoachVersion decode(const Json &json);

    std::optional<qint64> version;
    std::optional<QString> source;
    std::optional<QString> createdAt; // created_at
    std::optional<QList<CoachEntry>> entries;
    std::optional<QString> note;
    std::optional<qint64> turns;
    std::optional<double> coverage;
    std::optional<qint64> cues;

    bool operator==(const CoachVersion &) const = default;
};

struct CoachEvent
{
    static constexpr const char *decodeName = "CoachEvent";
    static CoachEvent decode(const Json &json);

    std::optional<QString> id;
    std::optional<QString> at;
    std::optional<QString> kind;
    std::optional<QString> message;
    std::optional<qint64> version;

    bool operator==(const CoachEvent &) const = default;
};

// One line of the transcript's tail.
struct CoachLine
{
    static constexpr const char *decodeName = "CoachLine";
    static CoachLine decode(const Json &json);

    std::optional<qint64> seq;
    std::optional<QString> text;
    std::optional<QString> at;
    std::optional<QString> cueId; // cue_id

    bool operator==(const CoachLine &) const = default;
};

// A whole coaching session, identified by `id`: the reply of starting, reading and ending one.
struct CoachSession
{
    static constexpr const char *decodeName = "CoachSession";
    static CoachSession decode(const Json &json);

    QString id; // required: the <id> segment of every per-session request
    std::optional<QString> goal;
    std::optional<QString> language;
    std::optional<QString> status; // "live", "ended"
    std::optional<QString> createdAt; // created_at
    std::optional<QString> updatedAt; // updated_at
    std::optional<qint64> dictionaryVersion; // dictionary_version
    std::optional<qint64> segments;
    std::optional<qint64> cues;
    std::optional<QString> system2Status; // system2_status
    std::optional<CoachSystem2> system2;
    std::optional<QList<CoachVersion>> versions;
    std::optional<QList<CoachEvent>> events;
    std::optional<CoachMetrics> metrics;
    std::optional<CoachCue> lastCue; // last_cue
    std::optional<QList<CoachLine>> transcriptTail; // transcript_tail
    std::optional<CoachPrep> prep;

    bool operator==(const CoachSession &) const = default;
};

// One row of the sessions list: the session's first ten fields; nested records are ignored.
struct CoachSummary
{
    static constexpr const char *decodeName = "CoachSummary";
    static CoachSummary decode(const Json &json);

    QString id; // required
    std::optional<QString> goal;
    std::optional<QString> language;
    std::optional<QString> status;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;
    std::optional<qint64> dictionaryVersion;
    std::optional<qint64> segments;
    std::optional<qint64> cues;
    std::optional<QString> system2Status;

    bool operator==(const CoachSummary &) const = default;
};

// The body of the sessions list.
struct CoachSessionsPayload
{
    static constexpr const char *decodeName = "CoachSessionsPayload";
    static CoachSessionsPayload decode(const Json &json);

    std::optional<QList<CoachSummary>> sessions;

    bool operator==(const CoachSessionsPayload &) const = default;
};
