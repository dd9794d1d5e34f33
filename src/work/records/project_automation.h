#pragma once

#include <QString>

#include <optional>

#include "core/decode.h"

// One job the service runs on a schedule or on request; it may be linked to several projects.
// Strict: every key but `next_run_at` must be there with its type.
struct ProjectAutomation
{
    // The identity in lists, sent back as "key" in every write.
    QString key;
    QString title;
    QString description;
    // "manual" and "once" mean something; anything else recurs.
    QString kind;
    QString scheduleSpec;
    // The schedule as a sentence; the Hebrew interface shows it.
    QString schedule;
    QString timezone;
    bool enabled = false;
    // An ISO-8601 instant, kept as the service wrote it.
    std::optional<QString> nextRunAt;

    static constexpr const char *decodeName = "ProjectAutomation";
    static ProjectAutomation decode(const Json &json);

    bool operator==(const ProjectAutomation &) const = default;
};

size_t qHash(const ProjectAutomation &automation, size_t seed = 0) noexcept;
