#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/decode.h"

// One outside app connected through the service's toolkit.
struct Connection
{
    QString id;
    std::optional<QString> name;
    std::optional<QString> app;
    std::optional<QString> toolkit;
    // Address of the app's logo image.
    std::optional<QString> logo;
    // A connection is live when this, upper-cased, is "ACTIVE".
    QString status;

    static constexpr const char *decodeName = "Connection";
    static Connection decode(const Json &json);

    bool operator==(const Connection &) const = default;
};

// One computer enrolled for the agent to work on.
struct Machine
{
    QString id;
    QString label;
    QString os;
    std::optional<QString> role;
    bool online = false;
    bool enrolled = false;
    // Seconds since 1970.
    std::optional<double> lastSeen;

    static constexpr const char *decodeName = "Machine";
    static Machine decode(const Json &json);

    bool operator==(const Machine &) const = default;
};

// The machines page.
struct FleetFeed
{
    QList<Machine> devices;

    static constexpr const char *decodeName = "FleetFeed";
    static FleetFeed decode(const Json &json);
};
