#pragma once

#include <QString>

#include <optional>
#include <tuple>

#include "core/decode.h"

// One entry of a device's work history: a session in which an automation (or another owner) held
// the device, or an event of its work queue. Lenient throughout.
struct MarketingSession
{
    static constexpr const char *decodeName = "MarketingSession";

    QString kind;
    QString owner;
    qint64 started = 0;
    qint64 ended = 0;
    bool open = false;
    QString purpose;
    QString first;
    QString last;
    QString reason;
    qint64 actions = 0;
    QString automationName;
    std::optional<QString> automationNameHe;
    std::optional<QString> purposeHe;
    qint64 dropped = 0;

    static MarketingSession decode(const Json &json);
    // "<kind>-<owner>-<started>-<ended>": not unique, two sessions alike share it.
    QString id() const;

    auto fields() const
    {
        return std::tie(kind, owner, started, ended, open, purpose, first, last, reason, actions,
            automationName, automationNameHe, purposeHe, dropped);
    }
    bool operator==(const MarketingSession &other) const;
};

size_t qHash(const MarketingSession &session, size_t seed = 0);
