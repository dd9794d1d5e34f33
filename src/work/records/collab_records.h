#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

#include "core/decode.h"

// A person the service names: a project's owner, the sender of an invitation.
struct CollabPerson
{
    QString username;
    QString name;

    static constexpr const char *decodeName = "CollabPerson";
    static CollabPerson decode(const Json &json);

    bool operator==(const CollabPerson &) const = default;
};

// Who shares a project, who is invited, whom the user could add, and the user's own standing.
struct ProjectTeam
{
    struct Member
    {
        QString id;
        QString name;
        QString username;
        // "owner" for the owner; anything else is an ordinary member.
        QString role;
        bool you = false;

        static constexpr const char *decodeName = "ProjectTeam.Member";
        static Member decode(const Json &json);

        bool operator==(const Member &) const = default;
    };

    struct Invite
    {
        qint64 id = 0;
        QString name;
        QString username;

        static constexpr const char *decodeName = "ProjectTeam.Invite";
        static Invite decode(const Json &json);

        bool operator==(const Invite &) const = default;
    };

    // Someone the user already works with, who can be added without an invitation.
    struct Mate
    {
        QString id;
        QString name;
        QString username;
        QString workspace;
        QString workspaceName;

        static constexpr const char *decodeName = "ProjectTeam.Mate";
        static Mate decode(const Json &json);

        bool operator==(const Mate &) const = default;
    };

    struct Me
    {
        QString username;
        bool needsUsername = false;

        static constexpr const char *decodeName = "ProjectTeam.Me";
        static Me decode(const Json &json);

        bool operator==(const Me &) const = default;
    };

    // The user's role here; "member" marks a project another account shared with the user.
    QString role;
    // The members as the service counts them; the list shows a team's size as this + 1.
    qint64 memberCount = 0;
    std::optional<CollabPerson> owner;
    QList<Member> members;
    QList<Invite> invites;
    QList<Mate> roster;
    bool canInvite = false;
    std::optional<Me> me;

    static constexpr const char *decodeName = "ProjectTeam";
    static ProjectTeam decode(const Json &json);

    // The owner record's name when it has one, else the name of the first member whose role is
    // "owner" (even an empty one), else empty. The owner's username is never used.
    QString ownerName() const;

    bool operator==(const ProjectTeam &) const = default;
};

// An invitation another account sent to the signed-in user.
struct ProjectInvite
{
    qint64 id = 0;
    qint64 projectId = 0;
    QString projectTitle;
    QString projectSummary;
    std::optional<CollabPerson> from;

    static constexpr const char *decodeName = "ProjectInvite";
    static ProjectInvite decode(const Json &json);

    bool operator==(const ProjectInvite &) const = default;
};

// One entry of a project's shared knowledge.
struct ProjectKnowledge
{
    struct Author
    {
        QString id;
        QString name;

        static constexpr const char *decodeName = "ProjectKnowledge.Author";
        static Author decode(const Json &json);

        bool operator==(const Author &) const = default;
    };

    qint64 id = 0;
    // One of Collab::kinds() as a rule; any text is taken.
    QString kind;
    QString title;
    QString body;
    std::optional<Author> author;
    // Seconds since 1970; 0 when not given.
    double createdAt = 0;
    bool canDelete = false;

    static constexpr const char *decodeName = "ProjectKnowledge";
    static ProjectKnowledge decode(const Json &json);

    bool operator==(const ProjectKnowledge &) const = default;
};

size_t qHash(const CollabPerson &person, size_t seed = 0) noexcept;
size_t qHash(const ProjectTeam::Member &member, size_t seed = 0) noexcept;
size_t qHash(const ProjectTeam::Invite &invite, size_t seed = 0) noexcept;
size_t qHash(const ProjectTeam::Mate &mate, size_t seed = 0) noexcept;
size_t qHash(const ProjectTeam::Me &me, size_t seed = 0) noexcept;
size_t qHash(const ProjectTeam &team, size_t seed = 0) noexcept;
size_t qHash(const ProjectInvite &invite, size_t seed = 0) noexcept;
size_t qHash(const ProjectKnowledge::Author &author, size_t seed = 0) noexcept;
size_t qHash(const ProjectKnowledge &knowledge, size_t seed = 0) noexcept;

// The texts of sharing, in the interface language.
namespace Collab {

// The knowledge kinds the knowledge card offers, in its order.
const QStringList &kinds();

// "Shared by " followed directly by the name; "Shared with you" when the name is empty.
QString sharedBy(const QString &name);
// The label of a knowledge kind, compared exactly; every unknown kind is a note.
QString kind(const QString &kind);
// The text of a failed collaboration write: the service's code (or, without one, its reason)
// looked up in the known codes, else the reason as sent, else "HTTP <status>"; anything that
// is not a service answer cannot reach the server. The say function of the sharing cards' Act.
QString say(const std::exception &error);

} // namespace Collab
