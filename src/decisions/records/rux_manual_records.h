#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/decode.h"

// The manual every new decision system is built by (webapi/learning-loops/manual), decoded
// strictly: a required key present and not null, an optional one absent or null meaning no
// value, a value of the wrong kind anywhere failing the whole reply.
struct RuxManualPayload
{
    struct Rule
    {
        std::optional<qint64> n;
        QString title; // required
        QString body; // required

        // "<n>-<title>", 0 standing in for a missing number.
        QString id() const;

        static constexpr const char *decodeName = "RuxManualPayload.Rule";
        static Rule decode(const Json &json);
        bool operator==(const Rule &) const = default;
    };

    struct Section
    {
        QString title; // required
        QList<Rule> rules; // required

        static constexpr const char *decodeName = "RuxManualPayload.Section";
        static Section decode(const Json &json);
        bool operator==(const Section &) const = default;
    };

    std::optional<QString> title;
    std::optional<QString> intro;
    std::optional<QString> updated;
    std::optional<QList<Section>> sections;
    std::optional<QStringList> checklist;

    static constexpr const char *decodeName = "RuxManualPayload";
    static RuxManualPayload decode(const Json &json);
    bool operator==(const RuxManualPayload &) const = default;
};
