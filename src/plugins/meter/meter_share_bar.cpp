/*
 * Turns agents' shares into segment rectangles and paints them over a rounded track. The
 * constructor keeps the leading agents; the first show event starts an animation whose ticks write
 * m_growth and ask for a repaint, and paintEvent works the rectangles out anew from m_growth. The
 * geometry and text functions are static and go through shareUsable, so the bar and its spoken
 * text start from the same bounded number.
 */
#include "plugins/meter/meter_share_bar.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/motion.h"
#include "kit/skins.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int growMs = 900;
constexpr double trackRadius = 4;
constexpr double segmentRadius = 3;

// A share that is not a number counts as none; one far past the whole stays past it (and reads
// 200 %) without turning the geometry's arithmetic or the spoken text into endless digits.
double shareUsable(std::optional<double> share)
{
    if (!share || !std::isfinite(*share))
        return 0;
    return std::clamp(*share, -1.0, 2.0);
}

} // namespace

MeterShareBar::MeterShareBar(const QList<MeterSummary::Agent> &agents, QWidget *parent)
    : QWidget(parent)
    , m_agents(agents.mid(0, drawn))
{
    setObjectName(u"plugin.task-token-meter.bar"_s);
    setAccessibleName(spoken(m_agents));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setLayoutDirection(Qt::LeftToRight);
    Tint::repaint(this);
}

QList<Tone> MeterShareBar::tones()
{
    return {Skins::current().accent, Skins::current().accent2, Ink::green(), Ink::amber(), Ink::pink()};
}

QString MeterShareBar::shareText(std::optional<double> share)
{
    const double p = shareUsable(share) * 100;
    // Judged before rounding: 0.004 gives 0.4 and reads "<1%", where plain rounding would show
    // "0%" for an agent that did use tokens. 0.634 gives "63%".
    if (p > 0 && p < 1)
        return u"<1%"_s;
    return QString::asprintf("%.0f%%", p);
}

QString MeterShareBar::spoken(const QList<MeterSummary::Agent> &agents)
{
    QStringList parts;
    for (const MeterSummary::Agent &agent : agents.mid(0, drawn)) {
        const QString name
            = agent.agent == u"lead"_s ? L::t(u"הסוכן הראשי"_s, u"Lead"_s, u"Ведущий"_s) : agent.agent;
        parts.append(name + u' ' + shareText(agent.share));
    }
    return parts.join(u", "_s);
}

QList<QRectF> MeterShareBar::segments(
    const QList<MeterSummary::Agent> &agents, const QRectF &track, double growth)
{
    QList<QRectF> out;
    double x = track.left();
    for (const MeterSummary::Agent &agent : agents.mid(0, drawn)) {
        // The minimum is applied after growth: on a 200-wide track a share of 0.5 at growth 0.02
        // comes to 2 and is raised to the 3 of sliver. A share of 0 also gets the sliver.
        const double width = std::max(track.width() * shareUsable(agent.share) * growth, sliver);
        const QRectF whole(x, track.top(), width, track.height());
        const QRectF cut = whole.intersected(track);
        // A segment wholly past the end still adds an entry, so the result keeps one rectangle per
        // drawn agent and paintEvent can pick the colour by index.
        out.append(cut.isValid() ? cut : QRectF(track.right(), track.top(), 0, track.height()));
        // Moves on by the uncut width. On a 100-wide track, shares 0.6 and 0.5 at full growth give
        // 0 to 60, then a start at 62 cut from 50 to 38 wide; the next would start at 114 and is
        // empty.
        x += width + gap;
    }
    return out;
}

QSize MeterShareBar::sizeHint() const
{
    return {200, barHeight};
}

QSize MeterShareBar::minimumSizeHint() const
{
    return {24, barHeight};
}

void MeterShareBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the widget is hidden and shown, so the flag lets the growth
    // run once in the widget's life.
    if (!m_started) {
        m_started = true;
        grow();
    }
}

void MeterShareBar::grow()
{
    // On this path no animation is made and m_growing stays null, the same end state as a finished
    // growth.
    if (Motion::reduced()) {
        m_growth = 1;
        update();
        return;
    }
    m_growing = new QVariantAnimation(this);
    m_growing->setStartValue(seed);
    m_growing->setEndValue(1.0);
    m_growing->setDuration(growMs);
    // A damped spring's settle, without its small overshoot past the full width.
    m_growing->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_growing, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_growth = value.toDouble();
        update();
    });
    connect(m_growing, &QVariantAnimation::finished, this, [this] {
        m_growth = 1;
        // The animation is still emitting this signal, so it is deleted later through the event
        // loop rather than here. Clearing the pointer at once keeps growing() from handing out an
        // object about to go.
        m_growing->deleteLater();
        m_growing = nullptr;
        update();
    });
    m_growing->start();
}

void MeterShareBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, (height() - barHeight) / 2.0, width(), barHeight);
    QPainterPath capsule;
    capsule.addRoundedRect(track, trackRadius, trackRadius);
    painter.fillPath(capsule, Skins::current().raised.resolve());
    // Without the clip, the segments' smaller corner radius would show outside the track's rounded
    // ends.
    painter.setClipPath(capsule);
    const QList<Tone> colours = tones();
    const QList<QRectF> parts = segments(m_agents, track, m_growth);
    for (qsizetype k = 0; k < parts.size(); ++k) {
        if (parts[k].width() <= 0)
            continue;
        QPainterPath segment;
        segment.addRoundedRect(parts[k], segmentRadius, segmentRadius);
        painter.fillPath(segment, colours[k % colours.size()].resolve());
    }
}
