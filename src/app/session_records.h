/*
 * Declares the plain records that carry account data between JSON and the session: four are read
 * from service replies, and one is also written to disk. Optional members let a reply leave a
 * value out without it passing for an empty or zero one. The decoders fill members by position, so
 * reordering or inserting one here means changing the matching decode() too.
 */
#pragma once

#include <QMap>
#include <QString>

#include <optional>

#include "core/decode.h"

// What the service says about the signed-in account (webapi/me, webapi/entitlements,
// webapi/prefs).
struct SessionMe
{
    bool ok = false;
    bool authenticated = false;
    std::optional<QString> user;
    std::optional<QString> role;
    std::optional<QList<QString>> pages;
    std::optional<bool> voice_live;
    // A map here, whereas SessionProfile keeps the workspace as a single string.
    std::optional<QMap<QString, QString>> workspace;

    static constexpr const char *decodeName = "Me";
    static SessionMe decode(const Json &json);
};

struct SessionCredits
{
    qint64 used = 0;
    // Empty means that no limit was given, which differs from a limit of 0.
    std::optional<qint64> limit;

    static constexpr const char *decodeName = "Credits";
    static SessionCredits decode(const Json &json);
    bool operator==(const SessionCredits &) const = default;
};

struct SessionEntitlements
{
    std::optional<QString> plan;
    std::optional<QString> label;
    std::optional<SessionCredits> credits;
    std::optional<SessionCredits> daily;
    std::optional<QString> email;

    static constexpr const char *decodeName = "Entitlements";
    static SessionEntitlements decode(const Json &json);
};

struct SessionPrefs
{
    std::optional<QMap<QString, QString>> prefs;

    static constexpr const char *decodeName = "Prefs";
    static SessionPrefs decode(const Json &json);
};

// The offline profile kept in session-profile.json.
struct SessionProfile
{
    QString sessionHash;
    QString user;
    QString role;
    QList<QString> pages;
    bool voiceLive = false;
    QMap<QString, QString> prefs;
    std::optional<QString> workspace;
    // Preference writes that had not reached the service; absent in a profile written before.
    std::optional<QMap<QString, QString>> waitingPrefs;

    static constexpr const char *decodeName = "SessionProfile";
    static SessionProfile decode(const Json &json);
    QByteArray encode() const;
};
