#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

#include "core/connection_records.h"
#include "core/decode.h"

// The owner console's overview: seats and connections. Seats and connections are required, so a
// reply that lacks either fails as a whole; a seat's other fields are lenient.
struct AdminOverview
{
    static constexpr const char *decodeName = "Overview";

    struct Seat
    {
        static constexpr const char *decodeName = "Seat";
        QString username;
        QString accountScope;
        QString role;
        qint64 totalRuns = 0;
        static Seat decode(const Json &json);
        bool operator==(const Seat &) const = default;
    };

    QList<Seat> seats;
    QList<Connection> connections;
    std::optional<qint64> quota;

    static AdminOverview decode(const Json &json);
};

size_t qHash(const AdminOverview::Seat &seat, size_t seed = 0);

// The landing-page figures the console reads from the untyped metrics reply; none when the reply
// carries no `landing` object or its `totals` is not an object of whole numbers.
struct AdminLanding
{
    qint64 people = 0;
    qint64 views = 0;
    qint64 leads = 0;
    static std::optional<AdminLanding> of(const QJsonObject &metrics);
    bool operator==(const AdminLanding &) const = default;
};

// Every workspace with its members, their seven-day usage and work focus, and what the
// sub-agents saved. Lenient throughout but for the identities (a space's `id`, a member's
// `username`); the nested usage, focus and saving records fall back to all zeros.
struct WorkspacesFeed
{
    static constexpr const char *decodeName = "WorkspacesFeed";

    struct Usage
    {
        static constexpr const char *decodeName = "Usage";
        qint64 runs = 0;
        qint64 inputTokens = 0;
        qint64 outputTokens = 0;
        double costUsd = 0;
        static Usage decode(const Json &json);
        bool operator==(const Usage &) const = default;
    };

    struct Focus
    {
        static constexpr const char *decodeName = "Focus";
        qint64 judged = 0;
        qint64 other = 0;
        qint64 pending = 0;
        static Focus decode(const Json &json);
        bool operator==(const Focus &) const = default;
    };

    struct Saving
    {
        static constexpr const char *decodeName = "Saving";
        qint64 calls = 0;
        qint64 runs = 0;
        qint64 tokens = 0;
        double costUsd = 0;
        double leadCostUsd = 0;
        double savedUsd = 0;
        double savedPercent = 0;
        static Saving decode(const Json &json);
        bool operator==(const Saving &) const = default;
    };

    struct MemberSaving
    {
        static constexpr const char *decodeName = "MemberSaving";
        Saving week;
        Saving all;
        static MemberSaving decode(const Json &json);
        bool operator==(const MemberSaving &) const = default;
    };

    struct Subagents
    {
        static constexpr const char *decodeName = "Subagents";
        QString leadModel;
        double since = 0;
        Saving week;
        Saving all;
        // None when the service sends none; the console reads that as an empty map.
        std::optional<QMap<QString, MemberSaving>> members;
        static Subagents decode(const Json &json);
        bool operator==(const Subagents &) const = default;
    };

    struct Member
    {
        static constexpr const char *decodeName = "Member";
        QString username;
        QString accountScope;
        qint64 messages = 0;
        double lastActive = 0;
        Usage usage7d;
        Focus focus;
        static Member decode(const Json &json);
        bool operator==(const Member &) const = default;
        // The scope, else the user name: members of one scope are one member.
        QString identity() const { return accountScope.isEmpty() ? username : accountScope; }
    };

    struct Space
    {
        static constexpr const char *decodeName = "Space";
        QString id;
        QString name;
        QString host;
        QString model;
        QList<Member> members;
        QString subagentModel;
        std::optional<Subagents> subagents;
        static Space decode(const Json &json);
        bool operator==(const Space &) const = default;
        const QString &identity() const { return id; }
        QString modelName() const;
    };

    QList<Space> workspaces;

    static WorkspacesFeed decode(const Json &json);
};

// The display name of a model identifier: "claude-opus-4-5-<date>" reads "Opus 4.5"; anything
// without that prefix reads as it came.
QString modelName(const QString &model);

// One page of what a member wrote, oldest first.
struct WorkspaceTranscript
{
    static constexpr const char *decodeName = "WorkspaceTranscript";

    struct Member
    {
        static constexpr const char *decodeName = "Member";
        QString username;
        static Member decode(const Json &json);
    };

    struct File
    {
        static constexpr const char *decodeName = "File";
        QString id;
        QString name;
        QString mime;
        QString url;
        static File decode(const Json &json);
        bool operator==(const File &) const = default;
    };

    struct Message
    {
        static constexpr const char *decodeName = "Message";
        qint64 seq = 0;
        QString role;
        QString text;
        double createdAt = 0;
        QString projectTitle;
        QList<File> attachments;
        QString focus;
        static Message decode(const Json &json);
        bool operator==(const Message &) const = default;
        qint64 identity() const { return seq; }
    };

    std::optional<Member> member;
    QList<Message> messages;
    bool hasMore = false;

    static WorkspaceTranscript decode(const Json &json);
};

size_t qHash(const WorkspacesFeed::Usage &value, size_t seed = 0);
size_t qHash(const WorkspacesFeed::Focus &value, size_t seed = 0);
size_t qHash(const WorkspacesFeed::Saving &value, size_t seed = 0);
size_t qHash(const WorkspacesFeed::MemberSaving &value, size_t seed = 0);
size_t qHash(const WorkspacesFeed::Subagents &value, size_t seed = 0);
size_t qHash(const WorkspacesFeed::Member &value, size_t seed = 0);
size_t qHash(const WorkspacesFeed::Space &value, size_t seed = 0);
size_t qHash(const WorkspaceTranscript::File &value, size_t seed = 0);
size_t qHash(const WorkspaceTranscript::Message &value, size_t seed = 0);

// The plan-usage page: the outside AI accounts and how each person uses them. Nothing is
// required; lists fall back to empty, everything else is absent when missing or null, so an
// absent figure stays distinct from zero.
struct PlanUsageFeed
{
    static constexpr const char *decodeName = "PlanUsageFeed";

    struct Weekly
    {
        static constexpr const char *decodeName = "Weekly";
        std::optional<QString> status;
        std::optional<double> usedPercent;
        std::optional<double> remainingPercent;
        std::optional<QString> resetsAt;
        static Weekly decode(const Json &json);
        bool operator==(const Weekly &) const = default;
        // The stated remainder, else what the used share leaves, else none.
        std::optional<double> remaining() const;
    };

    struct Share
    {
        static constexpr const char *decodeName = "Share";
        std::optional<QString> scope;
        std::optional<QString> username;
        std::optional<double> sharePercent;
        std::optional<bool> unmetered;
        static Share decode(const Json &json);
        bool operator==(const Share &) const = default;
        // Only a true value marks use made outside the app.
        bool isUnmetered() const { return unmetered.value_or(false); }
    };

    struct Account
    {
        static constexpr const char *decodeName = "Account";
        QString id;
        std::optional<QString> engine;
        std::optional<QString> label;
        std::optional<QList<qint64>> slots;
        std::optional<QString> plan;
        std::optional<Weekly> weekly;
        std::optional<double> weekCostUsd;
        std::optional<double> weekTokens;
        QList<Share> users;
        static Account decode(const Json &json);
        bool operator==(const Account &) const = default;
        const QString &identity() const { return id; }
    };

    struct Ref
    {
        static constexpr const char *decodeName = "Ref";
        QString id;
        std::optional<QString> engine;
        std::optional<QString> label;
        static Ref decode(const Json &json);
        const QString &identity() const { return id; }
    };

    struct Tally
    {
        static constexpr const char *decodeName = "Tally";
        std::optional<QString> day;
        std::optional<double> messages;
        std::optional<double> runs;
        std::optional<double> tokens;
        std::optional<double> costUsd;
        std::optional<double> quotaPercent;
        static Tally decode(const Json &json);
    };

    struct Part
    {
        static constexpr const char *decodeName = "Part";
        std::optional<QString> id;
        std::optional<double> percent;
        static Part decode(const Json &json);
    };

    struct User
    {
        static constexpr const char *decodeName = "User";
        QString scope;
        QString username;
        std::optional<QString> role;
        std::optional<QString> kind;
        std::optional<QString> workspace;
        std::optional<double> lastActive;
        QList<Ref> accounts;
        std::optional<Tally> today;
        std::optional<Tally> week;
        QList<Tally> daily;
        QList<Part> quotaByAccount;
        static User decode(const Json &json);
        // The scope, else the user name; the key that opens the person.
        const QString &identity() const { return scope.isEmpty() ? username : scope; }
    };

    struct Metered
    {
        static constexpr const char *decodeName = "Metered";
        std::optional<QString> claudeSeats;
        std::optional<QString> codexScope;
        static Metered decode(const Json &json);
    };

    std::optional<QString> generatedAt;
    QList<QString> days;
    QList<Account> accounts;
    QList<User> users;
    std::optional<Metered> meteredSince;

    static PlanUsageFeed decode(const Json &json);
};

// Of every field, so that a row drawn from a person is drawn again whenever the person changed.
size_t qHash(const PlanUsageFeed::Ref &value, size_t seed = 0);
size_t qHash(const PlanUsageFeed::Tally &value, size_t seed = 0);
size_t qHash(const PlanUsageFeed::Part &value, size_t seed = 0);
size_t qHash(const PlanUsageFeed::User &value, size_t seed = 0);
