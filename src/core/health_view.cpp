#include "core/health_view.h"

using namespace Qt::StringLiterals;

HealthView::Window HealthView::Window::decode(const Json &json)
{
    const Fields<Window> f(json);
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
