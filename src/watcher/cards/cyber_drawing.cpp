/*
 * Draws the page's moving sky, radar and pulse line, and its ring gauges. The functions in
 * CyberDrawing turn a time, a size and some data into frames of plain values, and the widgets only
 * paint those frames. CyberAnimated gives the moving widgets their time and timer, and one fixed
 * time when motion is reduced. The sky also compares each new frame with the last one painted, so
 * that a tick repaints only what has changed. The gauge has no timer and repaints when its value
 * changes.
 */
#include "watcher/cards/cyber_drawing.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QRadialGradient>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/clock.h"
#include "core/decode/lenient.h"
#include "kit/ink.h"
#include "kit/motion.h"
#include "kit/skins.h"
#include "kit/text_style.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double twoPi = 2 * std::numbers::pi;
// 2001-01-01T00:00:00Z in seconds since 1970.
constexpr double referenceDate = 978307200;

QColor withAlpha(QColor colour, double alpha)
{
    // Replaces the colour's own alpha instead of multiplying it.
    colour.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

// The remainder towards zero, made positive, of a huge or small double alike.
double positiveRemainder(double value, double by)
{
    // fmod keeps the sign of its first argument: -30 by 120 leaves -30, which becomes 90.
    const double rest = std::fmod(value, by);
    return rest < 0 ? rest + by : rest;
}

} // namespace

namespace CyberDrawing {

QColor night(const Tone &tone)
{
    return tone.resolve(true);
}

void textColour(QWidget *widget, const QColor &color)
{
    // Labels take their text colour from WindowText, text fields from Text and buttons from
    // ButtonText, so setting all three makes this work for each kind.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

void nightScrollBars(QAbstractScrollArea *area)
{
    const QString sheet
        = u"QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }"
          "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0 2px 2px 2px; }"
          "QScrollBar::handle { background: rgba(255, 255, 255, 56); border-radius: 3px; }"
          "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: rgba(255, 255, "
          "255, 110); }"
          "QScrollBar::handle:vertical { min-height: 32px; }"
          "QScrollBar::handle:horizontal { min-width: 32px; }"
          "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
          "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"_s;
    // Set on the two bars and not on the area, so a style sheet of the area itself is not
    // replaced.
    area->verticalScrollBar()->setStyleSheet(sheet);
    area->horizontalScrollBar()->setStyleSheet(sheet);
}

QString nightTextSheet(const QColor &color)
{
    const QColor glow = CyberWorlds::sky(CyberWorld::Autonomy).glow;
    // name() writes the glow as #rrggbb without alpha, while the text colour keeps its alpha as a
    // number from 0 to 255.
    return u"color: rgba(%1, %2, %3, %4); selection-background-color: %5; selection-color: #000000;"_s.arg(
        QString::number(color.red()), QString::number(color.green()), QString::number(color.blue()),
        QString::number(color.alpha()), glow.name());
}

QColor mixed(const QColor &from, const QColor &to, double t)
{
    // std::clamp lets NaN through, so it is caught first and counts as 0, which gives the from
    // colour. Outside 0 to 1 the nearer end wins, and the result is opaque in every case.
    const double share = std::isnan(t) ? 0 : std::clamp(t, 0.0, 1.0);
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * share),
        float(a.greenF() + (b.greenF() - a.greenF()) * share),
        float(a.blueF() + (b.blueF() - a.blueF()) * share), 1.0f);
}

double now()
{
    return Clock::shared().now() - referenceDate;
}

// Nothing about a star is stored between frames: its place, size and brightness all follow from
// its index, the time and the size. Equal arguments therefore give equal stars, which the sky view
// relies on when it compares frames.
SkyFrame sky(CyberWorld from, CyberWorld to, double t, double time, QSizeF size)
{
    const CyberSky a = CyberWorlds::sky(from);
    const CyberSky b = CyberWorlds::sky(to);
    SkyFrame frame;
    frame.colours = {mixed(a.top, b.top, t), mixed(a.glow, b.glow, t), mixed(a.floor, b.floor, t)};
    const double width = size.width();
    const double height = size.height();
    // The centre sways between 22% and 78% of the width; one full swing takes 2 pi times 9, about
    // 57 seconds.
    frame.glowCentre = {(0.5 + 0.28 * std::sin(time / 9)) * width, 0.18 * height};
    frame.glowRadius = 0.95 * width;
    // A height of zero would make the fmod below yield NaN.
    const double tall = std::max(height, 1.0);
    frame.stars.reserve(46);
    for (int i = 0; i < 46; ++i) {
        const double angle = 12.9898 * i;
        // The fraction of a large multiple of a sine scatters the stars but gives each index the
        // same value in every frame. Star 0 has angle 0, so hx and hy are 0 and it starts at the
        // left edge.
        const double hx = std::abs(std::fmod(std::sin(angle) * 43758.5453, 1.0));
        const double hy = std::abs(std::fmod(std::sin(1.7 * angle) * 24634.6345, 1.0));
        // Between 1.2 and 3.6 points.
        const double side = 2 * (0.6 + 1.2 * hx);
        const double x = hx * width + 10 * std::sin(time / 14 + angle);
        // Stars sink 4 points a second and start again at the top: in a view 400 points high, one
        // pass takes 100 seconds.
        const double y = std::fmod(3.0 * i + hy * tall + 4 * time, tall);
        // The opacity swings between 0.25 and 0.6, and every fifth star, 10 of the 46, is marked
        // to take the glow colour.
        frame.stars.append(
            {QRectF(x, y, side, side), 0.25 + 0.35 * (std::sin(angle + 1.3 * time) + 1) / 2, i % 5 == 0});
    }
    return frame;
}

RadarFrame radar(const QList<CyberMachine> &machines, double time, QSizeF size)
{
    RadarFrame frame;
    frame.centre = {size.width() / 2, size.height() / 2};
    // Leaves a margin of 4 points. A widget too small for it gets radius 0, on which the paint
    // draws nothing.
    frame.radius = std::max(0.0, std::min(size.width(), size.height()) / 2 - 4);
    // One turn takes 4 seconds: at time 1 the sweep is a quarter turn, which points down because y
    // grows downwards.
    frame.sweep = twoPi * positiveRemainder(time / 4, 1.0);
    const qsizetype count = machines.size();
    frame.blips.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const CyberMachine &machine = machines.at(i);
        // Machines are spread evenly by their place in the list, so a changed order or count moves
        // the blips. An empty list never gets here, so there is no division by zero.
        const double angle = twoPi * double(i) / double(count) + 0.7;
        // Watched machines sit nearer the centre, and odd places are drawn in a little so that
        // neighbours differ. At radius 100 that gives 48 or 41.28 for watched ones, 80 or 68.8 for
        // the rest.
        const double distance = frame.radius * (machine.watched ? 0.48 : 0.8) * (i % 2 == 0 ? 1 : 0.86);
        Blip blip;
        blip.at = frame.centre + QPointF(distance * std::cos(angle), distance * std::sin(angle));
        blip.online = machine.online;
        if (machine.online) {
            // The share of a turn since the line crossed this blip. Just crossed gives brightness
            // 1, a quarter turn later 0.6, and from about 0.47 of a turn on it stays at 0.25 until
            // the line returns.
            const double passed = positiveRemainder(frame.sweep - angle, twoPi) / twoPi;
            blip.brightness = std::max(0.25, 1 - 1.6 * passed);
        } else {
            blip.brightness = 0.3;
        }
        blip.colour = machine.tone().resolve(true);
        frame.blips.append(blip);
    }
    return frame;
}

QList<QPointF> pulse(double time, QSizeF size)
{
    const double mid = size.height() / 2;
    const double height = size.height();
    QList<QPointF> points {{0, mid}};
    // Starts up to one beat left of the edge, so that a beat half out of view is still drawn.
    // Beats are 120 points long and move right at 60 points a second: at time 0.5 they begin at
    // -90, 30, 150 and so on.
    for (double x = positiveRemainder(60 * time, 120) - 120; x < size.width() + 120; x += 120) {
        points << QPointF(x + 40, mid) << QPointF(x + 50, mid - 0.35 * height)
               << QPointF(x + 60, mid + 0.4 * height) << QPointF(x + 68, mid - 0.12 * height)
               << QPointF(x + 76, mid) << QPointF(x + 120, mid);
    }
    return points;
}

GaugeLook gauge(double value)
{
    GaugeLook look;
    // The colour follows the raw value and the text the rounded one. NaN fails both comparisons
    // and comes out green, with an empty ring and a dash for its figure.
    look.colour = value >= 90 ? Ink::red() : value >= 75 ? Ink::amber() : Ink::green();
    // Only the ring is limited to a full one: 150 fills it and still reads "150%".
    look.share = std::isnan(value) ? 0 : std::clamp(value / 100, 0.0, 1.0);
    const std::optional<qint64> whole
        = std::isfinite(value) ? Lenient::truncatedWithin(std::round(value)) : std::nullopt;
    look.text = (whole ? QString::number(*whole) : u"–"_s) + u'%';
    return look;
}

} // namespace CyberDrawing

CyberAnimated::CyberAnimated(int interval, double stillTime, QWidget *parent)
    : QWidget(parent)
    , m_stillTime(stillTime)
    , m_hold(*this, m_timer, CyberDrawing::now)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Pictures only: nothing here for a screen reader.
    setAccessibleName({});
    m_timer.setInterval(interval);
    // A timeout that arrives while motion is reduced or settled draws no new frame; m_hold is told
    // to follow the change instead.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (Motion::reduced() || Motion::settled()) {
            m_hold.follow();
            return;
        }
        tick();
    });
    connect(&Motion::changes(), &Motion::Changes::changed, this, [this] {
        m_hold.follow();
        // Repaints at once, because with motion reduced no tick may come to show the still
        // picture.
        update();
    });
}

CyberAnimated::~CyberAnimated() = default;

double CyberAnimated::time() const
{
    // Each widget names the moment that stands for its still picture: 1.2 for the radar puts the
    // sweep at 0.3 of a turn, or 108 degrees.
    if (Motion::reduced())
        return m_stillTime;
    return m_hold.time();
}

void CyberAnimated::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_hold.follow();
}

void CyberAnimated::hideEvent(QHideEvent *event)
{
    // A hidden picture needs no ticks; showEvent lets m_hold take up the timer again.
    m_timer.stop();
    QWidget::hideEvent(event);
}

CyberSkyView::CyberSkyView(QWidget *parent)
    : CyberAnimated(33, 0, parent)
{
    setObjectName(u"cyber.sky"_s);
}

void CyberSkyView::setBlend(CyberWorld from, CyberWorld to, double t)
{
    if (from == m_from && to == m_to && t == m_t)
        return;
    m_from = from;
    m_to = to;
    m_t = t;
    // New colours touch every pixel, so repainting star regions is not enough; the flag holds
    // until a paint clears it. A waiting m_next was worked out for the old blend and has to go.
    m_whole = true;
    m_next.reset();
    update();
}

CyberDrawing::SkyFrame CyberSkyView::shown(double time) const
{
    // Snaps the frame to coarse steps so that neighbouring frames are often equal in part. The
    // glow moves in steps of 4 points (501.3 becomes 500), stars in half points (10.3 becomes
    // 10.5) and opacity in 64ths. Without this, nearly every tick would move the glow and force a
    // repaint of the whole sky.
    CyberDrawing::SkyFrame frame = CyberDrawing::sky(m_from, m_to, m_t, time, size());
    frame.glowCentre.setX(std::round(frame.glowCentre.x() / 4) * 4);
    for (CyberDrawing::Star &star : frame.stars) {
        star.box.moveTo(std::round(star.box.x() * 2) / 2, std::round(star.box.y() * 2) / 2);
        star.opacity = std::round(star.opacity * 64) / 64;
    }
    return frame;
}

void CyberSkyView::resizeEvent(QResizeEvent *event)
{
    CyberAnimated::resizeEvent(event);
    m_whole = true;
    // The waiting frame was laid out for the old size.
    m_next.reset();
}

void CyberSkyView::tick()
{
    const CyberDrawing::SkyFrame next = shown(time());
    // The paint draws this very frame: the regions below were worked out against it.
    m_next = next;
    // A moved glow changes the whole ground. Before the first paint m_last holds no stars, so the
    // counts differ and the whole view is painted as well.
    if (m_whole || next.glowCentre != m_last.glowCentre || next.stars.size() != m_last.stars.size()) {
        m_whole = true;
        update();
        return;
    }
    QRegion moved;
    for (qsizetype i = 0; i < next.stars.size(); ++i) {
        const CyberDrawing::Star &now = next.stars.at(i);
        const CyberDrawing::Star &before = m_last.stars.at(i);
        // Covers the old box as well as the new one, so that the star is wiped from where it was;
        // the extra point on each side takes in the smoothed edges.
        if (now.box != before.box || now.opacity != before.opacity)
            moved += now.box.united(before.box).toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    if (!moved.isEmpty())
        update(moved);
}

void CyberSkyView::paintEvent(QPaintEvent *)
{
    // A paint without a tick before it, such as the first one or one after a new blend or size,
    // works out its own frame. Storing it in m_last keeps the next tick comparing with what is
    // really on screen.
    const CyberDrawing::SkyFrame frame = m_next ? *m_next : shown(time());
    m_next.reset();
    m_last = frame;
    m_whole = false;
    // The two gradients are smooth over hundreds of points: drawn at a quarter of the size and
    // stretched, they look the same and cost a sixteenth, which matters thirty times a second.
    constexpr int shrink = 4;
    // Rounded up, so that the small image covers the full size: a width of 401 gives 101, which
    // stands for 404.
    const QSize small((width() + shrink - 1) / shrink, (height() + shrink - 1) / shrink);
    if (m_ground.size() != small)
        m_ground = QImage(small, QImage::Format_RGB32);
    // The ground depends on these values alone, so frames in which only stars moved reuse the
    // stretched pixmap.
    const auto groundOf = std::tuple(frame.colours, frame.glowCentre, frame.glowRadius, size());
    if (m_groundOf != groundOf || m_groundWhole.size() != size()) {
        m_groundOf = groundOf;
        QPainter ground(&m_ground);
        // With this scale the gradients below can be given in the widget's full-size coordinates.
        ground.scale(1.0 / shrink, 1.0 / shrink);
        QLinearGradient fall(0, 0, 0, height());
        fall.setColorAt(0, frame.colours.top);
        fall.setColorAt(1, frame.colours.floor);
        // The blended colours are opaque, so this fill replaces whatever the reused image held
        // before.
        ground.fillRect(rect(), fall);
        if (frame.glowRadius > 0) {
            QRadialGradient glow(frame.glowCentre, frame.glowRadius);
            glow.setColorAt(0, withAlpha(frame.colours.glow, 0.32));
            glow.setColorAt(1, withAlpha(frame.colours.glow, 0));
            ground.fillRect(rect(), glow);
        }
        // Painting on the image has to be finished before it is read for stretching.
        ground.end();
        m_groundWhole
            = QPixmap::fromImage(m_ground.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_groundWhole);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const CyberDrawing::Star &star : frame.stars) {
        painter.setBrush(withAlpha(star.glow ? frame.colours.glow : QColor(Qt::white), star.opacity));
        painter.drawEllipse(star.box);
    }
}

// Ticks about 60 times a second, against about 30 for the sky and the pulse.
CyberRadar::CyberRadar(QList<CyberMachine> machines, QColor glow, QWidget *parent)
    : CyberAnimated(16, 1.2, parent)
    , m_machines(std::move(machines))
    , m_glow(std::move(glow))
{
    setObjectName(u"cyber.radar"_s);
    setMinimumSize(236, 236);
}

void CyberRadar::setMachines(QList<CyberMachine> machines)
{
    m_machines = std::move(machines);
    // Repaints at once, as the timer may be standing still. The ring pixmap does not depend on the
    // machines and stays.
    update();
}

void CyberRadar::paintEvent(QPaintEvent *)
{
    const CyberDrawing::RadarFrame frame = CyberDrawing::radar(m_machines, time(), size());
    if (frame.radius <= 0)
        return;
    const QPointF c = frame.centre;
    const double r = frame.radius;
    const qreal ratio = devicePixelRatioF();
    // The rings are kept in device pixels, so they are redrawn on a new size or pixel ratio: 236
    // points at ratio 2 need 472 pixels. m_glow is not part of the check, so code that changes it
    // must also drop m_rings.
    if (m_rings.size() != size() * ratio || m_rings.devicePixelRatio() != ratio) {
        m_rings = QPixmap(size() * ratio);
        m_rings.setDevicePixelRatio(ratio);
        m_rings.fill(Qt::transparent);
        QPainter rings(&m_rings);
        rings.setRenderHint(QPainter::Antialiasing);
        rings.setBrush(Qt::NoBrush);
        for (int k = 1; k <= 4; ++k) {
            rings.setPen(QPen(withAlpha(m_glow, k == 4 ? 0.45 : 0.18), k == 4 ? 1.2 : 0.8));
            rings.drawEllipse(c, k * r / 4, k * r / 4);
        }
        rings.setPen(QPen(withAlpha(m_glow, 0.14), 0.8));
        rings.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        rings.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_rings);
    painter.setRenderHint(QPainter::Antialiasing);
    // Qt's conical gradient turns counter-clockwise from its angle, in degrees with y up: start it
    // at the sweep line and mirror the stops so the wedge trails the line clockwise.
    QConicalGradient sweep(c, -frame.sweep * 180 / std::numbers::pi);
    sweep.setColorAt(0, withAlpha(m_glow, 0));
    sweep.setColorAt(0.001, withAlpha(m_glow, 0.42));
    sweep.setColorAt(0.2, withAlpha(m_glow, 0));
    sweep.setColorAt(1, withAlpha(m_glow, 0));
    // Only the wedge holds colour: filling just its slice of the disc spares the gradient's angle
    // at four pixels in five.
    QPainterPath wedge(c);
    // 73 degrees reaches just past the stop at 0.2, which is 72 degrees, so the wedge's rear edge
    // lies where the gradient is already clear. A change to one needs a change to the other.
    wedge.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), -frame.sweep * 180 / std::numbers::pi, 73);
    wedge.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(sweep);
    painter.drawPath(wedge);
    painter.setPen(QPen(withAlpha(m_glow, 0.9), 1.5));
    // Painter coordinates have y down, so this angle runs clockwise like the blips' angles and
    // needs no minus sign, unlike the gradient and the arc.
    painter.drawLine(c, c + QPointF(r * std::cos(frame.sweep), r * std::sin(frame.sweep)));
    for (const CyberDrawing::Blip &blip : frame.blips) {
        // Clears the outline pen that an offline blip before this one leaves set.
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(blip.colour, 0.28 * blip.brightness));
        // The halo shrinks as the blip fades: radius 17 at brightness 1, 8 at 0.25.
        const double halo = 5 + 12 * blip.brightness;
        painter.drawEllipse(blip.at, halo, halo);
        if (blip.online) {
            painter.setBrush(withAlpha(blip.colour, 0.55 + 0.45 * blip.brightness));
        } else {
            // An offline machine is an empty circle, so it differs from a faded online one by
            // shape too.
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(withAlpha(blip.colour, 0.7), 1.2));
        }
        painter.drawEllipse(blip.at, 4.5, 4.5);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_glow);
    painter.drawEllipse(c, 3, 3);
}

CyberPulse::CyberPulse(QColor tone, QWidget *parent)
    : CyberAnimated(33, 0, parent)
    , m_tone(std::move(tone))
{
    setObjectName(u"cyber.pulse"_s);
    setFixedHeight(38);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CyberPulse::paintEvent(QPaintEvent *)
{
    const QList<QPointF> points = CyberDrawing::pulse(time(), size());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The line comes in from nothing at the left, is strongest in the middle and fades to a fifth
    // at the right.
    QLinearGradient fade(0, 0, width(), 0);
    fade.setColorAt(0, withAlpha(m_tone, 0));
    fade.setColorAt(0.5, m_tone);
    fade.setColorAt(1, withAlpha(m_tone, 0.2));
    // Round joins keep the steep peaks from growing long pointed corners.
    QPen pen(QBrush(fade), 1.8, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPolyline(points.constData(), int(points.size()));
}

CyberGauge::CyberGauge(const QString &label, double value, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_value(value)
{
    setObjectName(u"cyber.gauge"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label + u' ' + CyberDrawing::gauge(value).text);
    // The ring fills clockwise and its figure reads the same in every language.
    setLayoutDirection(Qt::LeftToRight);
}

void CyberGauge::setValue(double value)
{
    // NaN never equals itself, so without the second test a gauge that stays without a value would
    // repaint on every call.
    if (value == m_value || (std::isnan(value) && std::isnan(m_value)))
        return;
    m_value = value;
    setAccessibleName(m_label + u' ' + CyberDrawing::gauge(value).text);
    update();
}

QSize CyberGauge::sizeHint() const
{
    // The ring's 54 points, a gap of 5 and one line for the label. The vertical policy is fixed,
    // so this is the height the gauge gets, and paintEvent counts on the same 59 points above the
    // label.
    return {60, 54 + 5 + QFontMetrics(TextStyle::caption2()).height()};
}

void CyberGauge::paintEvent(QPaintEvent *)
{
    const CyberDrawing::GaugeLook look = CyberDrawing::gauge(m_value);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square((width() - 54) / 2.0, 0, 54, 54);
    // Half the 5-point pen on each side keeps the track inside the square.
    const QRectF ring = square.adjusted(2.5, 2.5, -2.5, -2.5);
    // Qt counts degrees counter-clockwise from three o'clock; the ring opens at the bottom and
    // fills clockwise from the lower left (225°).
    QPen track(QColor(255, 255, 255, 26), 5, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(track);
    // drawArc counts in sixteenths of a degree, and a negative span runs clockwise. 270 degrees
    // leave a gap of 90 at the bottom.
    painter.drawArc(ring, 225 * 16, -270 * 16);
    // At zero the round caps would still leave a dot, so nothing is drawn over the track.
    if (look.share > 0) {
        const QColor colour = look.colour.resolve(true);
        // The shadow: the same arc wider and faint beneath it.
        painter.setPen(QPen(withAlpha(colour, 0.25), 9, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(ring, 225 * 16, -int(270 * 16 * look.share));
        painter.setPen(QPen(colour, 5, Qt::SolidLine, Qt::RoundCap));
        // A share of 0.5 spans 135 degrees clockwise from 225 and so ends at 90, the top of the
        // ring.
        painter.drawArc(ring, 225 * 16, -int(270 * 16 * look.share));
    }
    QFont figure = TextStyle::weighted(TextStyle::caption(), QFont::Bold);
    painter.setFont(figure);
    painter.setPen(Skins::current().text.resolve(true));
    painter.drawText(square, Qt::AlignCenter, look.text);
    painter.setFont(TextStyle::caption2());
    painter.setPen(Skins::current().dim.resolve(true));
    const QRectF under(0, 59, width(), height() - 59);
    // A label wider than the gauge is cut with an ellipsis; the accessible name keeps it whole.
    painter.drawText(under, Qt::AlignHCenter | Qt::AlignTop,
        QFontMetrics(TextStyle::caption2()).elidedText(m_label, Qt::ElideRight, width()));
}
