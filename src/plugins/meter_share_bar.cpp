/*
 * Fits the agents' shares into one bar at construction and paints the fitted parts later. The
 * constructor walks the agents once, storing each part and collecting the text for screen readers
 * and the tooltip. paintEvent reads m_parts and m_agents by the same index, so the two lists must
 * keep the same length and order.
 */
#include "plugins/meter_share_bar.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "core/plugin_text.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int barHeight = 8;

Tone segmentTone(const QString &agent, qsizetype index)
{
    if (agent == u"lead"_s)
        return Skins::current().accent;
    const Tone others[]
        = {Skins::current().accent2, Ink::green(), Ink::amber(), Ink::pink(), Skins::current().dim};
    // The index counts the whole list, the lead included: with the lead at 0, the agent at 1 gets
    // green. From index 5 on the colours repeat.
    return others[index % std::size(others)];
}

} // namespace

MeterShareBar::MeterShareBar(const QList<MeterSummary::Agent> &agents, QWidget *parent)
    : QWidget(parent)
    , m_agents(agents)
{
    setObjectName(u"plugin.task-token-meter.bar"_s);
    double left = 1.0;
    QStringList spoken;
    for (const MeterSummary::Agent &agent : agents) {
        // A share that is not a number, below 0 or past what is left must not paint outside the bar.
        const double share
            = agent.share && std::isfinite(*agent.share) ? std::clamp(*agent.share, 0.0, 1.0) : 0.0;
        // Earlier agents take their space first: shares 0.7 and 0.5 become parts 0.7 and 0.3, and
        // later ones get 0. The text below still uses the uncut share and says 50% for the second.
        const double part = std::min(share, left);
        left -= part;
        m_parts.append(part);
        spoken.append(
            PluginText::agentName(agent.agent) + u' ' + QString::number(std::lround(share * 100)) + u'%');
    }
    setAccessibleName(spoken.join(u", "_s));
    setToolTip(spoken.join(u'\n'));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Tint::repaint(this);
}

QSize MeterShareBar::sizeHint() const
{
    return {200, barHeight};
}

QSize MeterShareBar::minimumSizeHint() const
{
    return {24, barHeight};
}

void MeterShareBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, (height() - barHeight) / 2.0, width(), barHeight);
    QPainterPath capsule;
    capsule.addRoundedRect(track, barHeight / 2.0, barHeight / 2.0);
    painter.fillPath(capsule, Skins::current().line.resolve());
    // The segments are plain rectangles; the clip gives the outer ones the capsule's round ends.
    painter.setClipPath(capsule);
    const bool rtl = isRightToLeft();
    qreal at = 0;
    for (qsizetype k = 0; k < m_parts.size(); ++k) {
        const qreal span = m_parts[k] * track.width();
        // A part of 0 draws nothing and takes no space, but k still moves on, so the other agents
        // keep their colours.
        if (span <= 0)
            continue;
        // In a right-to-left layout the offset is measured from the right edge: on a 200-wide
        // track with 140 already used, a span of 60 starts at 0.
        const qreal start = rtl ? track.width() - at - span : at;
        painter.fillRect(
            QRectF(start, track.top(), span, track.height()), segmentTone(m_agents[k].agent, k).resolve());
        at += span;
    }
}
