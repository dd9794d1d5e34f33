#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/decode.h"

// The service's fine-tuned decision models beside the decision engine on the same held-out cases
// (webapi/learning-loops/finetunes), decoded strictly: a required key present and not null, an
// optional one absent or null meaning no value, a value of the wrong kind anywhere failing the
// whole reply. Nothing here is ever sent.
struct FineTunesPayload
{
    // One text in the three interface languages.
    struct Words
    {
        std::optional<QString> he;
        std::optional<QString> en;
        std::optional<QString> ru;

        // The form of the interface language, falling back to English and then to nothing;
        // Hebrew and Russian never stand in for English. A present empty form counts.
        QString text() const;

        static constexpr const char *decodeName = "FineTunesPayload.Words";
        static Words decode(const Json &json);
        bool operator==(const Words &) const = default;
    };

    struct Metric
    {
        Words label; // required
        std::optional<QString> ours;
        std::optional<QString> rux;
        std::optional<Words> note;

        static constexpr const char *decodeName = "FineTunesPayload.Metric";
        static Metric decode(const Json &json);
        bool operator==(const Metric &) const = default;
    };

    struct Progress
    {
        qint64 done = 0; // required
        qint64 needed = 0; // required

        static constexpr const char *decodeName = "FineTunesPayload.Progress";
        static Progress decode(const Json &json);
        bool operator==(const Progress &) const = default;
    };

    struct Model
    {
        QString id; // required
        QString name; // required
        std::optional<Words> decides;
        std::optional<QString> base;
        std::optional<QString> label;
        std::optional<bool> ruxLabels;
        std::optional<Words> learnedFrom;
        QString status; // required
        std::optional<QString> trained;
        std::optional<QString> link;
        std::optional<QList<Metric>> metrics;
        std::optional<QList<Words>> activity;
        std::optional<Progress> progress;
        std::optional<Words> next;

        static constexpr const char *decodeName = "FineTunesPayload.Model";
        static Model decode(const Json &json);
        bool operator==(const Model &) const = default;
    };

    struct Counts
    {
        std::optional<qint64> models;
        std::optional<qint64> serving;
        std::optional<qint64> outcomeOrPublic;
        std::optional<qint64> ruxLabels;

        static constexpr const char *decodeName = "FineTunesPayload.Counts";
        static Counts decode(const Json &json);
        bool operator==(const Counts &) const = default;
    };

    std::optional<Words> rule;
    QList<Model> models; // required
    std::optional<Counts> counts;

    static constexpr const char *decodeName = "FineTunesPayload";
    static FineTunesPayload decode(const Json &json);
    bool operator==(const FineTunesPayload &) const = default;
};
