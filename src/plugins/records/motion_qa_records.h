#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

#include "core/decode.h"

// The motion-design QA plugin's records: the films it judged as the plugins reply lists them, and
// one film's whole run. Decoded strictly: a missing or null optional key is the only gap allowed,
// and the first wrong kind anywhere fails the whole reply. Every verdict is three-valued; only true
// counts as passed or clean.

// One defect found by a check. Its whole value is its identity on the film page: equal, and hashed
// alike, over every field, the review's three included.
struct MotionQADefect
{
    struct Review
    {
        std::optional<QString> verdict; // "false_alarm" dismisses; anything else confirms
        std::optional<QString> note;
        std::optional<QString> by;

        bool falseAlarm() const { return verdict == QStringLiteral("false_alarm"); }

        static constexpr const char *decodeName = "MotionQADefect.Review";
        static Review decode(const Json &json);

        bool operator==(const Review &) const = default;
    };

    std::optional<QString> check;
    std::optional<QString> segment;
    std::optional<double> t; // seconds into the film
    std::optional<double> tTo; // t_to
    std::optional<QString> kind;
    std::optional<QString> what;
    std::optional<Review> review; // absent: not reviewed

    static constexpr const char *decodeName = "MotionQADefect";
    static MotionQADefect decode(const Json &json);

    bool operator==(const MotionQADefect &) const = default;
};

size_t qHash(const MotionQADefect::Review &review, size_t seed = 0) noexcept;
size_t qHash(const MotionQADefect &defect, size_t seed = 0) noexcept;

// One check of a run.
struct MotionQACheck
{
    std::optional<bool> passed;
    std::optional<QString> detail;
    std::optional<QList<MotionQADefect>> defects;
    std::optional<QStringList> sheets; // image names, each addressed with the run's id

    static constexpr const char *decodeName = "MotionQACheck";
    static MotionQACheck decode(const Json &json);

    bool operator==(const MotionQACheck &) const = default;
};

// The reply of webapi/plugins/motion-design-qa/runs/<id>.
struct MotionQARunPayload
{
    struct Run
    {
        QString id; // also the run of every frame sheet's reference
        std::optional<QString> title;
        std::optional<double> at; // seconds since 1970
        std::optional<bool> passed;
        std::optional<double> seconds;
        std::optional<QString> judge;
        // Any key is kept; only the four known ones are ever shown.
        std::optional<QMap<QString, MotionQACheck>> checks;

        static constexpr const char *decodeName = "MotionQARunPayload.Run";
        static Run decode(const Json &json);

        bool operator==(const Run &) const = default;
    };

    std::optional<Run> run; // absent or null: the reply carries no run

    static constexpr const char *decodeName = "MotionQARunPayload";
    static MotionQARunPayload decode(const Json &json);

    bool operator==(const MotionQARunPayload &) const = default;
};

// One film of the plugin's list; its identity is `id`, also the segment of its page's path.
struct MotionQAFilm
{
    QString id;
    std::optional<QString> title;
    std::optional<double> at;
    std::optional<bool> passed;
    std::optional<double> seconds;
    std::optional<QMap<QString, bool>> checks; // true: clean
    std::optional<QList<MotionQADefect>> defects;

    static constexpr const char *decodeName = "MotionQAFilm";
    static MotionQAFilm decode(const Json &json);

    bool operator==(const MotionQAFilm &) const = default;
};

// One entry of the plugins reply as the plugin's page reads it; every entry is read so, not only
// the plugin's own, so a faulty entry of another plugin fails the page too.
struct MotionQACard
{
    struct Stats
    {
        std::optional<qint64> runs;
        std::optional<qint64> passed;
        std::optional<qint64> failing;
        std::optional<qint64> fixes;

        static constexpr const char *decodeName = "MotionQACard.Stats";
        static Stats decode(const Json &json);

        bool operator==(const Stats &) const = default;
    };

    QString id;
    std::optional<QString> section;
    std::optional<bool> enabled; // absent counts as on
    std::optional<Stats> stats;
    std::optional<QList<MotionQAFilm>> films;

    static constexpr const char *decodeName = "MotionQACard";
    static MotionQACard decode(const Json &json);

    bool operator==(const MotionQACard &) const = default;
};

// The plugins reply as the plugin's page reads it; the rest of the reply is ignored.
struct MotionQAPayload
{
    std::optional<QList<MotionQACard>> plugins;

    // The first entry whose id is exactly "motion-design-qa"; a later one is never reached.
    std::optional<MotionQACard> motion() const;

    static constexpr const char *decodeName = "MotionQAPayload";
    static MotionQAPayload decode(const Json &json);

    bool operator==(const MotionQAPayload &) const = default;
};
