/*
 * Draws the two usage gauges, a thin meter and a small bar chart, and runs the grow-in they share.
 * The base class owns the progress value: its first show event starts an animation that moves
 * progress from 0 to 1 and asks for a repaint at each step. The subclasses hold the data and turn
 * it, with the current progress, into rectangles in static functions that need no widget. To skip
 * the grow-in, `setGrown` has to be called before the first showing; a later call cuts a running
 * one short.
 */
#include "system/admin/usage_meter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPauseAnimation>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "kit/motion.h"
#include "kit/skins.h"
#include "kit/tint.h"

namespace usage_meter {

constexpr int meterGrowMs = 700;
constexpr int barsGrowMs = 600;
constexpr int barsDelayMs = 50;
constexpr double barGap = 2;
constexpr double barFloor = 2;
constexpr double barStart = 0.05;

void capsule(QPainter &painter, const QRectF &rect, const QColor &color)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    QPainterPath path;
    // Half of the shorter side keeps the ends round: 60 by 6 gets radius 3, and a sliver 2 wide
    // gets radius 1.
    const double radius = std::min(rect.height(), rect.width()) / 2;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

} // namespace usage_meter

using namespace usage_meter;

UsageGauge::UsageGauge(int growMs, int delayMs, QWidget *parent)
    : QWidget(parent)
    , m_growMs(growMs)
    , m_delayMs(delayMs)
{ }

// The animation is stopped before progress is set, so no later step can pull the gauge back below
// full. Stopping midway does not reach the animation's end, so `grownIn` is not emitted for it.
void UsageGauge::setGrown()
{
    if (m_animation)
        m_animation->stop();
    m_grown = true;
    m_progress = 1;
    update();
}

void UsageGauge::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_grown)
        return;
    // Set when the grow-in begins, not when it ends, so hiding and showing the gauge midway does
    // not start a second one. `grown()` is therefore already true while the gauge is still moving.
    m_grown = true;
    Q_EMIT started();
    // Both signals are still sent, within this one call, so a listener waiting for the end is not
    // left hanging.
    if (Motion::reduced()) {
        m_progress = 1;
        update();
        Q_EMIT grownIn();
        return;
    }
    // A grow-in from 0 to 1 that settles like a lightly damped spring.
    auto *grow = new QVariantAnimation;
    grow->setStartValue(0.0);
    grow->setEndValue(1.0);
    grow->setDuration(m_growMs);
    grow->setEasingCurve(QEasingCurve::OutCubic);
    connect(grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        update();
    });
    QAbstractAnimation *animation = grow;
    // With a delay, the pause and the growth run in sequence as one animation, so `finished` comes
    // after both: 50 + 600 ms for the bars. Progress stays 0 during the pause.
    if (m_delayMs > 0) {
        auto *group = new QSequentialAnimationGroup;
        group->addAnimation(new QPauseAnimation(m_delayMs, group));
        group->addAnimation(grow);
        animation = group;
    }
    // The gauge owns the animation, so destroying it midway takes the animation along. Otherwise
    // the animation deletes itself when it stops, and the guarded pointer becomes null.
    animation->setParent(this);
    connect(animation, &QAbstractAnimation::finished, this, &UsageGauge::grownIn);
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

UsageMeter::UsageMeter(std::optional<double> fraction, std::function<Tone()> tone, QWidget *parent)
    : UsageGauge(meterGrowMs, 0, parent)
    , m_fraction(fraction)
    , m_tone(std::move(tone))
{
    setObjectName(QStringLiteral("admin.usage.meter"));
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(6);
    Tint::repaint(this);
}

QRectF UsageMeter::fill(const QRectF &track, std::optional<double> fraction, double progress)
{
    // Infinity is treated as unknown and gives no width, where clamping would have drawn a full
    // meter.
    if (!fraction || !std::isfinite(*fraction))
        return QRectF(track.topLeft(), QSizeF(0, track.height()));
    // Fraction and progress are clamped separately: on a track 120 wide, a fraction of 1.4 at
    // progress 0.5 fills 60.
    const double share = std::clamp(*fraction, 0.0, 1.0) * std::clamp(progress, 0.0, 1.0);
    return QRectF(track.topLeft(), QSizeF(track.width() * share, track.height()));
}

void UsageMeter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    capsule(painter, track, Skins::current().raised.resolve());
    if (m_fraction)
        capsule(painter, fill(track, m_fraction, progress()), m_tone().resolve());
}

UsageBars::UsageBars(QList<Tally> days, QWidget *parent)
    : UsageGauge(barsGrowMs, barsDelayMs, parent)
    , m_days(std::move(days))
{
    setObjectName(QStringLiteral("admin.usage.bars"));
    setLayoutDirection(Qt::LeftToRight);
    setFixedSize(64, 20);
    setAccessibleName(QString());
    Tint::repaint(this);
}

bool UsageBars::hasQuota(const QList<Tally> &days)
{
    return std::any_of(
        days.cbegin(), days.cend(), [](const Tally &day) { return day.quotaPercent.has_value(); });
}

QList<double> UsageBars::values(const QList<Tally> &days)
{
    // One unit is chosen for the whole chart, so percentages and dollars never share a scale. A
    // day without the chosen figure counts as 0, as does a non-finite one.
    const bool quota = hasQuota(days);
    QList<double> out;
    for (qsizetype i = std::max<qsizetype>(0, days.size() - 7); i < days.size(); ++i) {
        const double value = quota ? days[i].quotaPercent.value_or(0) : days[i].costUsd.value_or(0);
        out.append(std::isfinite(value) ? value : 0);
    }
    return out;
}

QList<UsageBars::Bar> UsageBars::geometry(const QList<Tally> &days, const QSizeF &size, double progress)
{
    const QList<double> shown = values(days);
    QList<Bar> out;
    if (shown.isEmpty())
        return out;
    // The tallest day sets the scale; the tiny minimum avoids dividing by zero when no day has any
    // use.
    const double top = std::max(*std::max_element(shown.cbegin(), shown.cend()), 0.0001);
    const qsizetype count = shown.size();
    const double width = std::max(0.0, (size.width() - barGap * double(count - 1)) / double(count));
    const double scale = barStart + (1 - barStart) * std::clamp(progress, 0.0, 1.0);
    for (qsizetype i = 0; i < count; ++i) {
        // Values 0, 5 and 10 in a 64 by 20 chart give bars 20 wide at x 0, 22 and 44. At full
        // progress their heights are 2, 10 and 20, the first raised to the floor so that an empty
        // day still shows. At progress 0.5 the scale is 0.525, and the tallest is 10.5.
        const double full = std::max(shown[i], 0.0) / top * size.height();
        const double height = std::clamp(full * scale, barFloor, size.height());
        const double x = double(i) * (width + barGap);
        out.append({QRectF(x, size.height() - height, width, height), i == count - 1, !(shown[i] > 0)});
    }
    return out;
}

void UsageBars::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Skin &skin = Skins::current();
    const double dim = hasQuota(m_days) ? 0.55 : 0.35;
    for (const Bar &bar : geometry(m_days, QSizeF(size()), progress())) {
        // Empty is tested before last, so a final day without use gets the neutral colour and not
        // the accent.
        const QColor color = bar.empty ? skin.raised.resolve()
            : bar.last                 ? skin.accent.resolve()
                                       : skin.accent.opacity(dim).resolve();
        QPainterPath path;
        path.addRoundedRect(bar.rect, 1.5, 1.5);
        painter.fillPath(path, color);
    }
}
