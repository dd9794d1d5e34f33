#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/decode.h"
#include "work/records/collab_records.h"
#include "work/records/project_automation.h"

// Any JSON scalar read as text: a metric may come as a string, a number or a flag, and its kind
// must never fail the page that carries it. Decoded through its own Coder below, from the value
// itself, so JSON null, a list or an object read as empty text instead of failing.
struct LooseText
{
    QString text;

    bool operator==(const LooseText &) const = default;
};

template <> struct Coder<LooseText>
{
    // A string as it is; a whole number (3.0 included) in decimal digits; any other number in
    // its shortest round-trip form (2.5, 1e+20); true and false as "yes" and "no"; else empty.
    static LooseText decode(const Json &json);
    static LooseText fallback() { return {}; }
    static QString name() { return QStringLiteral("LooseText"); }
};

// The summary of a project's app pages.
struct ProjectAppSummary
{
    QString title;
    QString subtitle;
    qint64 pages = 0;
    QStringList tabs;
    std::optional<double> updatedAt;
    // Shown by the app card as the count of the app's deliverable items.
    qint64 galleryItems = 0;
    QString galleryTitle;

    static constexpr const char *decodeName = "ProjectAppSummary";
    static ProjectAppSummary decode(const Json &json);

    bool operator==(const ProjectAppSummary &) const = default;
};

// One project as the service describes it; every screen of projects reads this record. Times
// are seconds since 1970; a lenient time of 0 is not set.
struct ProjectRow
{
    // A WhatsApp person or group linked to the project.
    struct Connection
    {
        QString jid;
        QString name;
        // "group" for a group; any other word is a person.
        QString kind;
        QString role;
        QString rule;

        bool isGroup() const { return kind == u"group"; }

        static constexpr const char *decodeName = "ProjectRow.Connection";
        static Connection decode(const Json &json);

        bool operator==(const Connection &) const = default;
    };

    struct KPI
    {
        QString key;
        QString label;
        // Already formatted by the service.
        QString current;
        QString target;
        QString health;

        static constexpr const char *decodeName = "ProjectRow.KPI";
        static KPI decode(const Json &json);

        bool operator==(const KPI &) const = default;
    };

    struct Milestone
    {
        QString title;
        QString target;
        std::optional<double> dueAt;
        // "done", "doing", "missed"; anything else is not started.
        QString status;

        static constexpr const char *decodeName = "ProjectRow.Milestone";
        static Milestone decode(const Json &json);

        bool operator==(const Milestone &) const = default;
    };

    struct Action
    {
        qint64 id = 0;
        // "agent" or "user": who carries it.
        QString owner;
        QString phase;
        QString title;
        QString plan;
        // "done", "doing", "blocked"; anything else is open.
        QString status;
        // Empty for a one-off action.
        QString cadence;
        qint64 everyDays = 0;
        std::optional<double> dueAt;
        std::optional<double> lastRunAt;

        static constexpr const char *decodeName = "ProjectRow.Action";
        static Action decode(const Json &json);

        bool operator==(const Action &) const = default;
    };

    // One progress update.
    struct Update
    {
        qint64 id = 0;
        QString summary;
        QString changes;
        QString health;
        double createdAt = 0;
        QMap<QString, LooseText> metrics;

        static constexpr const char *decodeName = "ProjectRow.Update";
        static Update decode(const Json &json);

        bool operator==(const Update &) const = default;
    };

    struct File
    {
        qint64 id = 0;
        QString name;
        QString contentType;
        // Bytes.
        qint64 size = 0;
        QString note;

        static constexpr const char *decodeName = "ProjectRow.File";
        static File decode(const Json &json);

        bool operator==(const File &) const = default;
    };

    // The project's actions by state.
    struct Counts
    {
        qint64 agentOpen = 0;
        qint64 userOpen = 0;
        qint64 running = 0;
        qint64 done = 0;

        static constexpr const char *decodeName = "ProjectRow.Counts";
        static Counts decode(const Json &json);

        bool operator==(const Counts &) const = default;
    };

    // The latest progress update in short.
    struct Digest
    {
        QString summary;
        QString health;
        double createdAt = 0;

        static constexpr const char *decodeName = "ProjectRow.Digest";
        static Digest decode(const Json &json);

        bool operator==(const Digest &) const = default;
    };

    // The latest message of the project's chat; all three keys required.
    struct MessageDigest
    {
        // Compared with the user's read mark by the project inbox.
        qint64 seq = 0;
        QString text;
        double createdAt = 0;

        static constexpr const char *decodeName = "ProjectRow.MessageDigest";
        static MessageDigest decode(const Json &json);

        bool operator==(const MessageDigest &) const = default;
    };

    qint64 id = 0;
    std::optional<qint64> workspaceId;
    QList<ProjectAutomation> automations;
    QList<Connection> connections;
    QString deviceNotes;
    QString supplierNotes;
    QString title;
    QString summary;
    QString context;
    QString goal;
    // "archived" for an archived project.
    QString status;
    // 0 while the project is not archived.
    double archivedAt = 0;
    // Days between the agent's progress checks.
    qint64 updateDays = 0;
    // Percent of the milestones reached.
    qint64 milestoneProgress = 0;
    // Seconds until the next progress update; negative when overdue; none when unscheduled.
    std::optional<double> updateDueInSec;
    bool updateOverdue = false;
    bool stalled = false;
    std::optional<double> lastProgressAt;
    QList<KPI> kpis;
    QList<Milestone> milestones;
    QList<Action> actions;
    QList<Update> updates;
    QList<File> files;
    std::optional<ProjectAppSummary> app;
    std::optional<Counts> actionCounts;
    std::optional<Digest> lastUpdate;
    std::optional<MessageDigest> lastMessage;
    std::optional<ProjectTeam> team;
    QList<ProjectKnowledge> knowledge;

    static constexpr const char *decodeName = "ProjectRow";
    static ProjectRow decode(const Json &json);

    bool operator==(const ProjectRow &) const = default;
};

// A workspace that groups projects. Id -1 is the workspace of projects other accounts share
// with the user; the views use 0 for "none chosen".
struct ProjectWorkspace
{
    qint64 id = 0;
    // As stored; the user sees label().
    QString name;

    // "Personal projects" in the interface language (the name decides, before the id);
    // "Shared with me" for id -1; otherwise the name unchanged.
    QString label() const;

    static constexpr const char *decodeName = "ProjectWorkspace";
    static ProjectWorkspace decode(const Json &json);

    bool operator==(const ProjectWorkspace &) const = default;
};

// The projects page, webapi/projects.
struct ProjectsFeed
{
    // The projects that are not archived.
    QList<ProjectRow> projects;
    QList<ProjectRow> archived;
    QList<ProjectWorkspace> workspaces;
    // Pending invitations to the user.
    QList<ProjectInvite> invites;

    static constexpr const char *decodeName = "ProjectsFeed";
    static ProjectsFeed decode(const Json &json);

    bool operator==(const ProjectsFeed &) const = default;
};

// The project page webapi/projects/<id> as the project screen reads it: an absent or null
// project is no project, not a failure.
struct ProjectResponse
{
    std::optional<ProjectRow> project;

    static constexpr const char *decodeName = "ProjectResponse";
    static ProjectResponse decode(const Json &json);

    bool operator==(const ProjectResponse &) const = default;
};

// A reply that must carry a project: the reply of creating one, and the project page as the
// notes and linked-people views read it.
struct ProjectReply
{
    ProjectRow project;

    static constexpr const char *decodeName = "ProjectReply";
    static ProjectReply decode(const Json &json);

    bool operator==(const ProjectReply &) const = default;
};

// The reply of creating a workspace.
struct WorkspaceCreated
{
    ProjectWorkspace workspace;

    static constexpr const char *decodeName = "WorkspaceCreated";
    static WorkspaceCreated decode(const Json &json);

    bool operator==(const WorkspaceCreated &) const = default;
};

size_t qHash(const LooseText &text, size_t seed = 0) noexcept;
size_t qHash(const ProjectAppSummary &app, size_t seed = 0) noexcept;
size_t qHash(const ProjectRow::Connection &connection, size_t seed = 0) noexcept;
size_t qHash(const ProjectRow::KPI &kpi, size_t seed = 0) noexcept;
size_t qHash(const ProjectRow::Milestone &milestone, size_t seed = 0) noexcept;
size_t qHash(const ProjectRow::Action &action, size_t seed = 0) noexcept;
size_t qHash(const ProjectRow::Update &update, size_t seed = 0) noexcept;
size_t qHash(const ProjectRow::File &file, size_t seed = 0) noexcept;
size_t qHash(const ProjectRow::Counts &counts, size_t seed = 0) noexcept;
size_t qHash(const ProjectRow::Digest &digest, size_t seed = 0) noexcept;
size_t qHash(const ProjectRow::MessageDigest &digest, size_t seed = 0) noexcept;
size_t qHash(const ProjectRow &project, size_t seed = 0) noexcept;
size_t qHash(const ProjectWorkspace &workspace, size_t seed = 0) noexcept;
