#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/decode.h"
#include "system/board/forum_record.h"

// The agents board reply and its records. Strict, like the forum records it carries: one bad
// agent, sub-agent, note, link or topic fails the whole reply, and the page keeps the board it
// showed before.
struct BoardSub
{
    static constexpr const char *decodeName = "BoardSub";

    QString id;
    QString type;
    QString description;
    std::optional<QString> model;
    QString state;
    std::optional<QString> doing;

    static BoardSub decode(const Json &json);
    bool operator==(const BoardSub &) const = default;
};

struct BoardAgent
{
    static constexpr const char *decodeName = "BoardAgent";

    QString id;
    QString kind;
    std::optional<qint64> taskId;
    QString title;
    QString status;
    bool live = false;
    std::optional<double> elapsedSeconds;
    std::optional<QString> resource;
    std::optional<QString> engine;
    std::optional<QString> whoName;
    QList<BoardSub> subagents;

    static BoardAgent decode(const Json &json);
    bool operator==(const BoardAgent &) const = default;

    // The short name the board shows: "#<task>", else the person's name, else the developer
    // word in the interface language.
    QString handle() const;
    // Sub-agents whose state is exactly "working".
    int working() const;
};

struct BoardNote
{
    static constexpr const char *decodeName = "BoardNote";

    QString id;
    double ts = 0;
    QString from;
    QString to;
    QString kind;
    QString text;

    static BoardNote decode(const Json &json);
    bool operator==(const BoardNote &) const = default;
};

struct BoardLink
{
    static constexpr const char *decodeName = "BoardLink";

    QString a;
    QString b;
    QStringList reasons;

    static BoardLink decode(const Json &json);
    bool operator==(const BoardLink &) const = default;
};

struct AgentsBoardData
{
    static constexpr const char *decodeName = "AgentsBoardData";

    // Counted by the service; shown as sent, never recounted from the lists.
    struct Counts
    {
        static constexpr const char *decodeName = "Counts";

        qint64 working = 0;
        qint64 subagentsWorking = 0;
        qint64 notesToday = 0;

        static Counts decode(const Json &json);
        bool operator==(const Counts &) const = default;
    };

    double at = 0;
    QList<BoardAgent> agents;
    QList<BoardNote> notes;
    QList<BoardLink> links;
    Counts counts;
    QStringList kinds;
    std::optional<QList<BoardTopic>> topics;
    std::optional<QStringList> categories;
    std::optional<BoardCurator> curator;

    static AgentsBoardData decode(const Json &json);

    // The agent with this id, or null.
    const BoardAgent *agent(const QString &id) const;
    // The handle of the agent with this id; the id itself when no agent has it.
    QString handle(const QString &id) const;
};
