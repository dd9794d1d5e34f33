/*
 * Decodes the service's health summary from JSON and hashes the resulting records by value.
 * Decoding goes from the reply to the summary and on to its windows, activities and workouts, each
 * record reading its own fields. The hashes follow the same nesting, from the summary down to its
 * parts.
 */
#include "core/health_view.h"

#include <QHashFunctions>

#include "core/optional_hash.h"

using namespace Qt::StringLiterals;

HealthView::Window HealthView::Window::decode(const Json &json)
{
    const Fields<Window> f(json);
    // The values are matched to members by position, not by name. All nine are doubles, so two
    // swapped reads would still compile and silently exchange their figures.
    return Window {f.lax<double>(u"days"_s), f.lax<double>(u"workouts"_s), f.lax<double>(u"minutes"_s),
        f.lax<double>(u"kcal"_s), f.lax<double>(u"distance_km"_s), f.lax<double>(u"avg_hr"_s),
        f.lax<double>(u"active_days"_s), f.lax<double>(u"steps"_s), f.lax<double>(u"active_kcal"_s)};
}

HealthView::Activity HealthView::Activity::decode(const Json &json)
{
    const Fields<Activity> f(json);
    return Activity {f.lax<QString>(u"activity"_s), f.lax<double>(u"count"_s), f.lax<double>(u"minutes"_s),
        f.lax<double>(u"kcal"_s)};
}

HealthView::Workout HealthView::Workout::decode(const Json &json)
{
    const Fields<Workout> f(json);
    return Workout {f.lax<QString>(u"uuid"_s), f.lax<QString>(u"activity"_s), f.lax<double>(u"start_at"_s),
        f.lax<double>(u"end_at"_s), f.lax<double>(u"minutes"_s), f.lax<double>(u"kcal"_s),
        f.lax<double>(u"distance_m"_s), f.lax<double>(u"avg_hr"_s), f.lax<double>(u"max_hr"_s),
        f.lax<QString>(u"source"_s)};
}

HealthView HealthView::decode(const Json &json)
{
    const Fields<HealthView> f(json);
    // The optional read keeps a missing week or month apart from one whose figures are all zero.
    return HealthView {f.lax<bool>(u"connected"_s), f.lax<QString>(u"device"_s),
        f.lax<double>(u"last_sync_at"_s), f.lax<double>(u"total_workouts"_s), f.lax<double>(u"streak"_s),
        f.opt<Window>(u"week"_s), f.opt<Window>(u"month"_s), f.lax<QList<Activity>>(u"by_activity"_s),
        f.lax<QList<Workout>>(u"workouts"_s)};
}

HealthView::Wire HealthView::Wire::decode(const Json &json)
{
    const Fields<Wire> f(json);
    return Wire {f.opt<HealthView>(u"health"_s)};
}

size_t qHash(const HealthView::Window &window, size_t seed) noexcept
{
    // Leaving a member out here would not break equality, but windows differing only in it would
    // collide.
    return qHashMulti(seed, window.days, window.workouts, window.minutes, window.kcal, window.distance_km,
        window.avg_hr, window.active_days, window.steps, window.active_kcal);
}

size_t qHash(const HealthView::Activity &activity, size_t seed) noexcept
{
    return qHashMulti(seed, activity.activity, activity.count, activity.minutes, activity.kcal);
}

size_t qHash(const HealthView::Workout &workout, size_t seed) noexcept
{
    return qHashMulti(seed, workout.uuid, workout.activity, workout.start_at, workout.end_at, workout.minutes,
        workout.kcal, workout.distance_m, workout.avg_hr, workout.max_hr, workout.source);
}

size_t qHash(const HealthView &view, size_t seed) noexcept
{
    seed = qHashMulti(seed, view.connected, view.device, view.last_sync_at, view.total_workouts, view.streak);
    // Each result seeds the next call, so the same window held as `week` or as `month` feeds the
    // hash at a different step.
    seed = hashOptional(view.week, seed);
    seed = hashOptional(view.month, seed);
    // The lists are hashed element by element through the overloads above, so their order counts.
    return qHashMulti(seed, view.by_activity, view.workouts);
}
