#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/decode.h"

// The forum's records as the service sends them, in the board reply and in a topic thread.
// Strict: a missing required key or any wrongly typed value fails the whole reply that holds
// them; absent differs from empty, false or zero.
struct BoardTopic
{
    static constexpr const char *decodeName = "BoardTopic";

    qint64 id = 0;
    QString category;
    QString title;
    QString by;
    double createdAt = 0;
    double lastAt = 0;
    qint64 replies = 0;
    qint64 votes = 0;
    bool voted = false;
    qint64 views = 0;
    bool pinned = false;
    QString excerpt;
    double hot = 0;
    double top = 0;

    static BoardTopic decode(const Json &json);
    bool operator==(const BoardTopic &) const = default;
};

struct BoardPost
{
    static constexpr const char *decodeName = "BoardPost";

    QString id;
    double ts = 0;
    QString from;
    QString text;
    std::optional<bool> opening;

    static BoardPost decode(const Json &json);
    bool operator==(const BoardPost &) const = default;
    bool opens() const { return opening.value_or(false); }
};

struct BoardCurator
{
    static constexpr const char *decodeName = "BoardCurator";

    struct Opened
    {
        static constexpr const char *decodeName = "Opened";

        qint64 id = 0;
        QString title;

        static Opened decode(const Json &json);
        bool operator==(const Opened &) const = default;
    };

    QString state;
    std::optional<QList<Opened>> opened;
    std::optional<QString> error;
    std::optional<double> finishedAt;

    static BoardCurator decode(const Json &json);
    bool operator==(const BoardCurator &) const = default;
};

struct TopicThread
{
    static constexpr const char *decodeName = "TopicThread";

    BoardTopic topic;
    QList<BoardPost> posts;

    static TopicThread decode(const Json &json);
};
