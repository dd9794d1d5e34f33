#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/decode.h"

// The request-reliability plugin's runs: one line per run in the plugins reply, and the whole
// run on its own page. Decoded strictly: one bad field fails the reply that carries it.

// One run in the plugin's `runs` list; its identity is `id`.
struct ReliabilityRunSummary
{
    QString id; // also the last segment of the run page's path
    std::optional<QString> request;
    std::optional<QString> think;
    std::optional<qint64> complexity;
    std::optional<qint64> taskId; // task_id
    std::optional<QString> status;
    std::optional<qint64> requirements;
    std::optional<qint64> passed;
    std::optional<qint64> visual;
    std::optional<qint64> data;
    std::optional<qint64> qaRows; // qa_rows
    std::optional<double> createdAt; // created_at, seconds since 1970
    std::optional<double> updatedAt; // updated_at, seconds since 1970

    static constexpr const char *decodeName = "ReliabilityRunSummary";
    static ReliabilityRunSummary decode(const Json &json);

    bool operator==(const ReliabilityRunSummary &) const = default;
};

// The reply of webapi/plugins/request-reliability/runs/<id>.
struct ReliabilityRunPayload
{
    // One requirement of the PRD; its identity is `id`, which QA rows point to.
    struct Requirement
    {
        QString id;
        std::optional<QString> title;
        std::optional<QString> detail; // rich text
        std::optional<QString> qa; // "visual", or any other word for a data check
        std::optional<QString> check; // rich text

        static constexpr const char *decodeName = "ReliabilityRunPayload.Requirement";
        static Requirement decode(const Json &json);

        bool operator==(const Requirement &) const = default;
    };

    struct PRD
    {
        std::optional<QString> summary;
        std::optional<QList<Requirement>> requirements;
        std::optional<qint64> version;
        std::optional<double> writtenAt; // written_at, seconds since 1970

        static constexpr const char *decodeName = "ReliabilityRunPayload.PRD";
        static PRD decode(const Json &json);

        bool operator==(const PRD &) const = default;
    };

    // Equal, and hashed alike, by name and size; an absent size is a value of its own.
    struct Shot
    {
        QString name;
        std::optional<qint64> bytes;

        static constexpr const char *decodeName = "ReliabilityRunPayload.Shot";
        static Shot decode(const Json &json);

        bool operator==(const Shot &) const = default;
    };

    // One recorded QA check; the last row of a requirement is its latest check.
    struct QA
    {
        QString req; // the requirement's id
        std::optional<QString> kind; // "visual", or any other word for a data check
        std::optional<QString> result; // "pass", "fail", anything else: not decided
        std::optional<QString> steps;
        std::optional<QString> note;
        std::optional<QList<Shot>> screenshots;
        std::optional<QString> command;
        std::optional<qint64> exitCode; // exit_code
        std::optional<QString> output;
        std::optional<double> at; // seconds since 1970

        static constexpr const char *decodeName = "ReliabilityRunPayload.QA";
        static QA decode(const Json &json);

        bool operator==(const QA &) const = default;
    };

    struct Event
    {
        std::optional<double> at; // seconds since 1970
        std::optional<QString> kind;
        std::optional<QString> message;

        static constexpr const char *decodeName = "ReliabilityRunPayload.Event";
        static Event decode(const Json &json);

        bool operator==(const Event &) const = default;
    };

    // The delivery gate; open only when present with `ok` true.
    struct Gate
    {
        std::optional<bool> ok;
        std::optional<QString> reason;

        static constexpr const char *decodeName = "ReliabilityRunPayload.Gate";
        static Gate decode(const Json &json);

        bool operator==(const Gate &) const = default;
    };

    struct Run
    {
        QString id;
        std::optional<QString> request;
        std::optional<QString> think;
        std::optional<qint64> complexity;
        std::optional<qint64> taskId; // task_id
        std::optional<QString> status;
        std::optional<PRD> prd; // absent until one is written
        std::optional<QList<QA>> qa;
        std::optional<QList<Event>> events;
        std::optional<Gate> gateNow; // gate_now

        static constexpr const char *decodeName = "ReliabilityRunPayload.Run";
        static Run decode(const Json &json);

        bool operator==(const Run &) const = default;
    };

    Run run;

    static constexpr const char *decodeName = "ReliabilityRunPayload";
    static ReliabilityRunPayload decode(const Json &json);

    bool operator==(const ReliabilityRunPayload &) const = default;
};

size_t qHash(const ReliabilityRunPayload::Shot &shot, size_t seed = 0) noexcept;
