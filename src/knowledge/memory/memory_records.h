#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/decode.h"

// The memory overview (webapi/memory/overview): how much the memory holds, what came today, how it
// grew, its kinds of entities and its most connected ones. Read-only; the three lists are
// required, and any field of the wrong JSON type fails the whole reply.
struct MemoryOverview
{
    // One entity type and how many entities have it.
    struct Kind
    {
        QString type;
        qint64 count = 0;

        static constexpr const char *decodeName = "MemoryView.Overview.Kind";
        static Kind decode(const Json &json);

        bool operator==(const Kind &) const = default;
    };

    // One strongly connected entity; the server's order is the ranking.
    struct Hub
    {
        QString id;
        QString type;
        qint64 degree = 0;

        static constexpr const char *decodeName = "MemoryView.Overview.Hub";
        static Hub decode(const Json &json);

        bool operator==(const Hub &) const = default;
    };

    // One tracked day.
    struct Day
    {
        QString day;
        qint64 relations = 0;
        qint64 entities = 0;
        std::optional<QStringList> themes;

        static constexpr const char *decodeName = "MemoryView.Overview.Day";
        static Day decode(const Json &json);

        bool operator==(const Day &) const = default;
    };

    qint64 entities = 0;
    qint64 relations = 0;
    qint64 daysTracked = 0; // days_tracked
    std::optional<bool> graphAvailable; // graph_available: false hides the graph
    std::optional<QString> firstDay; // first_day, shown as sent
    QList<Kind> types;
    QList<Hub> hubs;
    QList<Day> growth;
    std::optional<Day> today;

    static constexpr const char *decodeName = "MemoryView.Overview";
    static MemoryOverview decode(const Json &json);

    bool operator==(const MemoryOverview &) const = default;
};

// What a reply of webapi/memory/ask says.
struct MemoryAnswer
{
    // The answer text: `answer` when it is a text, even an empty one; else the first text
    // `content` among the chunks; else empty.
    QString text;
    // The ids of the entities that came with it, in reply order.
    QStringList entities;

    static MemoryAnswer of(const QJsonObject &reply);
};
