#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/decode.h"

// The service's summary of the Health data this account uploaded, as the health page, the
// disconnect reply and a project app's health page carry it. Every field is lenient; `week` and
// `month` are plain optional records (null or missing: absent; anything but an object fails).
struct HealthView
{
    struct Window
    {
        double days = 0;
        double workouts = 0;
        double minutes = 0;
        double kcal = 0;
        double distance_km = 0;
        double avg_hr = 0;
        double active_days = 0;
        double steps = 0;
        double active_kcal = 0;

        static constexpr const char *decodeName = "HealthView.Window";
        static Window decode(const Json &json);
        bool operator==(const Window &) const = default;
    };

    struct Activity
    {
        QString activity;
        double count = 0;
        double minutes = 0;
        double kcal = 0;

        static constexpr const char *decodeName = "HealthView.Activity";
        static Activity decode(const Json &json);
        bool operator==(const Activity &) const = default;
    };

    struct Workout
    {
        QString uuid;
        QString activity;
        double start_at = 0;
        double end_at = 0;
        double minutes = 0;
        double kcal = 0;
        double distance_m = 0;
        double avg_hr = 0;
        double max_hr = 0;
        QString source;

        const QString &id() const { return uuid; }
        static constexpr const char *decodeName = "HealthView.Workout";
        static Workout decode(const Json &json);
        bool operator==(const Workout &) const = default;
    };

    bool connected = false;
    QString device;
    double last_sync_at = 0;
    double total_workouts = 0;
    double streak = 0;
    std::optional<Window> week;
    std::optional<Window> month;
    QList<Activity> by_activity;
    QList<Workout> workouts;

    static constexpr const char *decodeName = "HealthView";
    static HealthView decode(const Json &json);
    bool operator==(const HealthView &) const = default;

    struct Wire;
    using Reply = Wire;
};

// By value over every field in declaration order, so equal summaries hash alike.
size_t qHash(const HealthView::Window &window, size_t seed = 0) noexcept;
size_t qHash(const HealthView::Activity &activity, size_t seed = 0) noexcept;
size_t qHash(const HealthView::Workout &workout, size_t seed = 0) noexcept;
size_t qHash(const HealthView &view, size_t seed = 0) noexcept;

// The health page (`webapi/health`) and the disconnect reply: `{health}`, absent when missing or
// null; a present `health` that does not decode fails the whole reply.
struct HealthView::Wire
{
    std::optional<HealthView> health;

    static constexpr const char *decodeName = "HealthView.Wire";
    static Wire decode(const Json &json);
};
