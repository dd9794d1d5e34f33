#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/app_error.h"
#include "core/decode.h"

// The router plugin's reply (webapi/plugins/rux-router): what the plugin is and how it learns.
// Decoded strictly: keys exactly as written, `plugin` and each vote's `seq` required, an optional
// field absent or null meaning no value, and any error anywhere failing the whole reply.
struct RuxRouterPlugin
{
    // One user-facing text in Hebrew and English; Russian comes from the shared table.
    struct Words
    {
        std::optional<QString> he;
        std::optional<QString> en;

        // The text for the language in use, read at every call. A present empty text counts as
        // present, so an empty Hebrew text is what a Hebrew reader sees.
        QString shown() const;

        static constexpr const char *decodeName = "RuxRouterPlugin.Words";
        static Words decode(const Json &json);

        bool operator==(const Words &) const = default;
    };

    struct Step
    {
        std::optional<Words> title;
        std::optional<Words> detail;

        static constexpr const char *decodeName = "RuxRouterPlugin.Step";
        static Step decode(const Json &json);

        bool operator==(const Step &) const = default;
    };

    struct Review
    {
        std::optional<qint64> routes;
        std::optional<qint64> wrong;
        std::optional<QString> summary;

        static constexpr const char *decodeName = "RuxRouterPlugin.Review";
        static Review decode(const Json &json);

        bool operator==(const Review &) const = default;
    };

    // One learning pass; its identity is `at`, the empty text when absent.
    struct Pass
    {
        std::optional<QString> at;
        std::optional<QString> outcome; // "system2_…" marks a failed pass
        std::optional<QString> score; // a text, shown as it comes
        std::optional<QString> candidateScore; // candidate_score; absent or empty: no edit proposed
        std::optional<QString> rubric;
        std::optional<bool> promoted;
        std::optional<QStringList> casesKept; // cases_kept
        std::optional<qint64> casesDropped; // cases_dropped
        std::optional<QString> notes;
        std::optional<Review> review;
        std::optional<qint64> votesUp; // votes_up
        std::optional<qint64> votesDown; // votes_down
        std::optional<QString> trigger; // "votes", "manual"; anything else is the scheduled pass
        std::optional<QString> effort;
        std::optional<AppErrorPayload> error;
        std::optional<QString> brain;
        std::optional<QStringList> fallback;

        QString identity() const { return at.value_or(QString()); }

        static constexpr const char *decodeName = "RuxRouterPlugin.Pass";
        static Pass decode(const Json &json);

        bool operator==(const Pass &) const = default;
    };

    // One route vote as the server keeps it; its identity is `seq`.
    struct Vote
    {
        qint64 seq = 0; // required
        std::optional<QString> vote;
        std::optional<QString> want;
        std::optional<QString> lane;
        std::optional<qint64> task;
        std::optional<QString> message;
        std::optional<bool> learned;
        std::optional<QString> effort;
        std::optional<QString> level;
        std::optional<QString> note;
        std::optional<QString> routeCase; // case
        std::optional<QMap<QString, QString>> aspects; // "lane", "level", "split", "task": "up" or "down"
        std::optional<qint64> parts;
        std::optional<qint64> partsRan; // parts_ran
        std::optional<QString> partsNote; // parts_note
        std::optional<qint64> continueTask; // continue_task

        qint64 identity() const { return seq; }

        static constexpr const char *decodeName = "RuxRouterPlugin.Vote";
        static Vote decode(const Json &json);

        bool operator==(const Vote &) const = default;
    };

    struct Learning
    {
        struct Votes
        {
            std::optional<qint64> up;
            std::optional<qint64> down;
            std::optional<qint64> waiting;

            static constexpr const char *decodeName = "RuxRouterPlugin.Learning.Votes";
            static Votes decode(const Json &json);

            bool operator==(const Votes &) const = default;
        };

        std::optional<qint64> everyDays; // every_days
        std::optional<QString> nextPass; // next_pass
        std::optional<qint64> votesPerPass; // votes_per_pass
        std::optional<QString> votePassEffort; // vote_pass_effort
        std::optional<qint64> votesTowardPass; // votes_toward_pass
        std::optional<Votes> votes;
        std::optional<QList<Pass>> passes;
        std::optional<QList<Vote>> recentVotes; // recent_votes

        static constexpr const char *decodeName = "RuxRouterPlugin.Learning";
        static Learning decode(const Json &json);

        bool operator==(const Learning &) const = default;
    };

    std::optional<QString> name;
    std::optional<Words> title;
    std::optional<Words> summary;
    std::optional<QList<Words>> features;
    std::optional<QList<Step>> process;
    std::optional<Learning> learning;

    static constexpr const char *decodeName = "RuxRouterPlugin";
    static RuxRouterPlugin decode(const Json &json);

    bool operator==(const RuxRouterPlugin &) const = default;
};

struct RuxRouterPluginPayload
{
    RuxRouterPlugin plugin; // required

    static constexpr const char *decodeName = "RuxRouterPluginPayload";
    static RuxRouterPluginPayload decode(const Json &json);

    bool operator==(const RuxRouterPluginPayload &) const = default;
};
