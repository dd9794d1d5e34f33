/*
 * Plain value records that static decode functions fill from a server reply, member by member in
 * declaration order. Where a record has fields(), that tuple is the one list both operator== and
 * qHash walk: a new member left out of it changes neither, so records that differ only there count
 * as equal. MarketingDevice is used alone and inside MarketingDevicePage, whose Live part reuses
 * MarketingDevice::Now for the holder.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <tuple>

#include "core/decode.h"
#include "system/marketing/marketing_session.h"

// One device as it works for one platform: a phone, a browser, a cloud machine or a computer.
struct MarketingDevice
{
    static constexpr const char *decodeName = "MarketingDevice";

    // Not stored: kindOf() works it out from the text in `kind` at each call.
    enum class Kind { Phone, Browser, Cloud, Computer };

    // The task that holds a device now.
    struct Now
    {
        static constexpr const char *decodeName = "Now";
        QString who;
        QString owner;
        QString why;
        QString action;
        qint64 since = 0;
        qint64 renewed = 0;
        qint64 actions = 0;
        // Unset and empty are different values here, to equality and to the hash alike.
        std::optional<QString> whoHe;
        std::optional<QString> whyHe;

        static Now decode(const Json &json);
        auto fields() const
        {
            // The tuple holds references into this record, so it must not outlive it. Reordering
            // the list changes hashes but not equality.
            return std::tie(who, owner, why, action, since, renewed, actions, whoHe, whyHe);
        }
        bool operator==(const Now &other) const;
    };

    QString id;
    QString name;
    QString kind;
    QString rail;
    QString role;
    std::optional<QString> nameHe;
    std::optional<QString> railHe;
    std::optional<QString> roleHe;
    bool connected = false;
    QString status;
    QString host;
    bool busy = false;
    // Decoded apart from busy, and nothing here ties the two together, so test this optional
    // itself before reading the holder.
    std::optional<Now> now;
    // Read from its own key, not counted from Live::waiting, so the two numbers may differ.
    qint64 waitingCount = 0;
    bool paused = false;

    static MarketingDevice decode(const Json &json);
    // The class of `kind`, compared case-sensitively: any word but the three is a computer.
    Kind kindOf() const;

    auto fields() const
    {
        return std::tie(id, name, kind, rail, role, nameHe, railHe, roleHe, connected, status, host, busy,
            now, waitingCount, paused);
    }
    bool operator==(const MarketingDevice &other) const;
};

// The reply of a device's page: the device, its live work queue, its session log and the
// automations that use it.
struct MarketingDevicePage
{
    static constexpr const char *decodeName = "MarketingDevicePage";

    // Has no fields() and no operator==, so neither it nor the whole page can be compared in one
    // go; its waiters, steps and holder can.
    struct Live
    {
        static constexpr const char *decodeName = "Live";

        struct Waiter
        {
            static constexpr const char *decodeName = "Waiter";
            QString who;
            QString owner;
            QString why;
            qint64 since = 0;
            QString action;
            std::optional<QString> whoHe;
            std::optional<QString> whyHe;

            static Waiter decode(const Json &json);
            // "<owner>-<since>": two waiting alike share it.
            QString id() const;
            auto fields() const { return std::tie(who, owner, why, since, action, whoHe, whyHe); }
            bool operator==(const Waiter &other) const;
        };

        struct Step
        {
            static constexpr const char *decodeName = "Step";
            qint64 at = 0;
            QString action;
            std::optional<QString> actionHe;
            QString detail;
            bool ok = false;
            qint64 ms = 0;

            static Step decode(const Json &json);
            // "<at>-<ms>-<the first 30 user-perceived characters of detail>".
            QString id() const;
            // Covers more than id() does: two steps that differ only in ok share an id yet are
            // unequal.
            auto fields() const { return std::tie(at, action, actionHe, detail, ok, ms); }
            bool operator==(const Step &other) const;
        };

        bool controls = false;
        std::optional<MarketingDevice::Now> now;
        QList<Waiter> waiting;
        bool paused = false;
        // Independent of paused: decode derives neither from the other, so a paused queue may have
        // no time set.
        std::optional<qint64> pausedAt;
        qint64 actionsToday = 0;
        QList<Step> recentActions;

        static Live decode(const Json &json);
    };

    struct Uses
    {
        static constexpr const char *decodeName = "Uses";
        QString id;
        QString name;
        std::optional<QString> nameHe;
        QString platform;

        static Uses decode(const Json &json);
        auto fields() const { return std::tie(id, name, nameHe, platform); }
        bool operator==(const Uses &other) const;
    };

    // Device and live are optional separately; one being set says nothing about the other, so
    // check each before use.
    std::optional<MarketingDevice> device;
    std::optional<Live> live;
    QList<MarketingSession> sessions;
    QList<Uses> automations;
    QList<Uses> planned;

    static MarketingDevicePage decode(const Json &json);
};

// These stand in the global namespace beside the records, where argument-dependent lookup finds
// them, nested types included; with operator== they let the records be keys of QHash and QSet.
size_t qHash(const MarketingDevice::Now &now, size_t seed = 0);
size_t qHash(const MarketingDevice &device, size_t seed = 0);
size_t qHash(const MarketingDevicePage::Live::Waiter &waiter, size_t seed = 0);
size_t qHash(const MarketingDevicePage::Live::Step &step, size_t seed = 0);
size_t qHash(const MarketingDevicePage::Uses &uses, size_t seed = 0);
