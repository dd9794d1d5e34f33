/*
 * Draws skill clusters as bubbles on a spiral or, when one is open, that cluster in the middle
 * with its members in rings around it, and turns taps and pinches into signals and zoom. Nothing
 * of the picture is cached: painting and tapping both call bubbles(), which computes it anew from
 * the held patterns, labels, open id and widget size. Placement works around the origin, fit()
 * then scales it onto the canvas, and spread() decides which bubbles get a label. Zoom is no part
 * of that layout; paintEvent() applies it and nearest() undoes it, so the two must use the same
 * centre and factor.
 */
#include "knowledge/skills/skill_map.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextOption>
#include <QTransform>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/text_style.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double pi = std::numbers::pi;
// In radians, about 137.5 degrees. Turning by this much from one bubble to the next keeps them
// from lining up in spokes.
constexpr double goldenAngle = 2.399963229728653; // π × (3 − √5)
constexpr double spiralStep = 22;
constexpr double clusterGrowth = 3.1;
constexpr double clusterBase = 5;
constexpr double middleRadius = 26;
constexpr double memberGrowth = 2.4;
constexpr double memberBase = 9;
constexpr double leastRadius = 3;
constexpr double labelCharWidth = 4.6;
constexpr double labelPad = 6;
constexpr double backgroundRadius = 12;
constexpr double fillOpacity = 0.32;
constexpr double outlineWidth = 1.2;
constexpr int labelPixels = 9;
// A press that moves less than this before it is let go is a tap.
constexpr double tapSlop = 5;
// A pinch starts counting once it has moved this much.
constexpr double pinchStart = 0.01;
// Marks the id of the open cluster's middle bubble; tap() reads it to tell closing from opening,
// so star() and tap() must agree on it.
const QString middlePrefix = u"p:"_s;

// The server never sends negative counts; should one come, the bubble takes the size of none
// rather than a square root that is not a number.
double root(qint64 count)
{
    return std::sqrt(double(std::max<qint64>(count, 0)));
}

// Printable units below the combining marks: each is one character on its own.
bool plainUnits(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(),
        [](QChar unit) { return unit.unicode() >= 0x20 && unit.unicode() < 0x300; });
}

// A label as shown and its length in characters as a reader counts them (a letter with its
// marks, an emoji), so a cut never splits one.
struct Shown
{
    QString text;
    qsizetype characters = 0;
};

// Counts the characters of `text` up to one past the whole length. When `head` is set the text
// is only the start of the label, and its end is no boundary of the label's own.
std::optional<Shown> counted(const QString &label, QStringView text, bool head)
{
    // With a length of 26, a label of 26 characters comes back whole, while one of 27 or more
    // becomes its first 25 and an ellipsis, 26 again. That is why the loop has to see one
    // character past the limit before it cuts.
    const qsizetype whole = ClusterMap::labelLength;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    qsizetype cut = 0; // where the 25th character ends
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) {
        // The slice may stop in the middle of a character, so a boundary at its very end is not
        // trusted. Giving up here makes shown() count the full label instead.
        if (head && at == text.size())
            return std::nullopt;
        ++count;
        if (count == whole - 1)
            cut = at;
        if (count > whole)
            return Shown {label.left(cut) + u'…', whole};
    }
    return Shown {label, count};
}

Shown shown(const QString &label)
{
    // The plain test looks one unit past the limit because that unit may be a combining mark: 26
    // letters with a mark on the last are 27 units but 26 characters, and must not be cut.
    const qsizetype whole = ClusterMap::labelLength;
    // Only the first 27 units matter when they are plain, so a huge label costs no more.
    if (plainUnits(QStringView(label).left(whole + 1))) {
        // In plain text units and characters are the same number, so the size can stand for the
        // count.
        if (label.size() <= whole)
            return {label, label.size()};
        return {label.left(whole - 1) + u'…', whole};
    }
    // 27 characters fit in this many units in any ordinary text; only a contrived one needs all.
    constexpr qsizetype headUnits = 256;
    if (label.size() > headUnits)
        if (std::optional<Shown> cut = counted(label, QStringView(label).left(headUnits), true))
            return *std::move(cut);
    // With head false, counted() returns a value on every path, so the result is dereferenced
    // without a check.
    return *counted(label, label, false);
}

QList<ClusterMap::Bubble> noBubbles()
{
    return {};
}

} // namespace

ClusterMap::ClusterMap(QWidget *parent)
    : QWidget(parent)
{
    // The picture is geometry, not reading order: it stays as it is in Hebrew.
    setLayoutDirection(Qt::LeftToRight);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    // paintEvent() fills only a rounded frame, so what lies behind the widget has to show through
    // at the corners.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// The open id is left alone. If the new list lacks it, layout() falls back to the spiral, and the
// star returns should a later list hold that id again.
void ClusterMap::setPatterns(const QList<SkillPattern> &patterns)
{
    m_patterns = patterns;
    update();
}

void ClusterMap::setLabels(const Labels &labels)
{
    m_labels = labels;
    update();
}

// Does not emit openChanged; tapAt() does that itself, so code that sets the open cluster gets no
// signal back.
void ClusterMap::setOpen(const QString &id)
{
    if (m_open == id)
        return;
    m_open = id;
    update();
}

// The product is clamped as well as the held part, so a pinch under way cannot show a zoom beyond
// the limits.
double ClusterMap::zoom() const
{
    return clampZoom(m_held * m_pinch);
}

// The magnification is the total since the pinch began, so it replaces the last value rather than
// multiplying it.
void ClusterMap::pinchMoved(double magnification)
{
    if (!std::isfinite(magnification))
        return;
    m_pinch = magnification;
    update();
}

// Folds the pinch into the held zoom: 2 held and a pinch of 1.5 give 3 before clamping. The live
// factor goes back to 1 even when the magnification is unusable, or it would stay applied on top
// of the held zoom.
void ClusterMap::pinchEnded(double magnification)
{
    if (std::isfinite(magnification))
        m_held = clampZoom(m_held * magnification);
    m_pinch = 1;
    update();
}

QList<ClusterMap::Bubble> ClusterMap::bubbles() const
{
    return layout(m_patterns, m_labels, m_open, QSizeF(size()));
}

// Uses the same bubbles and zoom as painting, so a tap meets what is on screen. The open id is
// changed before the signal goes out, so a slot that asks the map already finds the new state.
void ClusterMap::tapAt(const QPointF &point)
{
    const Tap meant = tap(point, QSizeF(size()), bubbles(), zoom());
    switch (meant.kind) {
    case Tap::Kind::Nothing:
        break;
    case Tap::Kind::Skill:
        Q_EMIT skillTapped(meant.id);
        break;
    case Tap::Kind::Close:
        setOpen(QString());
        Q_EMIT openChanged(m_open);
        break;
    case Tap::Kind::Open:
        setOpen(meant.id);
        Q_EMIT openChanged(m_open);
        break;
    }
}

// ---- the picture

std::optional<qsizetype> ClusterMap::openIndex(const QList<SkillPattern> &patterns, const QString &open)
{
    for (qsizetype i = 0; i < patterns.size(); ++i)
        if (patterns[i].id == open)
            return i;
    return std::nullopt;
}

QList<ClusterMap::Bubble> ClusterMap::layout(
    const QList<SkillPattern> &patterns, const Labels &labels, const QString &open, const QSizeF &size)
{
    // Written as negated comparisons so that a size that is not a number is turned away too.
    if (!(size.width() > 1) || !(size.height() > 1))
        return noBubbles();
    // An id that matches no pattern is no error; it simply gives the spiral.
    if (const std::optional<qsizetype> index = openIndex(patterns, open))
        return star(patterns[*index], labels, size);
    return spiral(patterns, size);
}

Tone ClusterMap::statusTone(const QString &status)
{
    if (status == u"established"_s)
        return Ink::green();
    if (status == u"candidate"_s)
        return Ink::amber();
    if (status == u"demoted"_s)
        return Ink::pink();
    return Skins::current().accent2;
}

QList<ClusterMap::Bubble> ClusterMap::spiral(const QList<SkillPattern> &patterns, const QSizeF &size)
{
    QList<Bubble> placed;
    placed.reserve(patterns.size());
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        const SkillPattern &pattern = patterns[i];
        // The square root keeps the bubbles about equally dense as the spiral grows. The first
        // pattern lies at the centre, the one at index 4 at 22 × 2 = 44, so the list's order
        // decides who is near the middle.
        const double distance = spiralStep * std::sqrt(double(i));
        const double angle = double(i) * goldenAngle;
        Bubble bubble;
        bubble.id = pattern.id;
        bubble.label = pattern.title;
        bubble.center = QPointF(distance * std::cos(angle), distance * std::sin(angle));
        // Area rather than radius follows the count, roughly: 9 members give 3.1 × 3 + 5 = 14.3
        // before fitting, none gives 5.
        bubble.radius = clusterGrowth * root(pattern.memberCount) + clusterBase;
        bubble.tone = statusTone(pattern.status);
        placed.append(std::move(bubble));
    }
    return spread(fit(std::move(placed), size), spiralLabels, size);
}

QList<ClusterMap::Bubble> ClusterMap::star(
    const SkillPattern &pattern, const Labels &labels, const QSizeF &size)
{
    const Skin &skin = Skins::current();
    QList<Bubble> placed;
    placed.reserve(pattern.members.size() + 1);
    Bubble middle;
    middle.id = middlePrefix + pattern.id;
    middle.label = pattern.title;
    middle.radius = middleRadius;
    middle.tone = statusTone(pattern.status);
    placed.append(std::move(middle));

    const qsizetype n = pattern.members.size();
    // Past oneRing the members split in two, the odd one going inside: 15 become 8 inner and 7
    // outer.
    const qsizetype inner = n <= oneRing ? n : (n + 1) / 2;
    const qsizetype outer = n - inner;
    for (qsizetype t = 0; t < n; ++t) {
        const QString &id = pattern.members[t];
        const bool outside = t >= inner;
        const qsizetype step = outside ? t - inner : t;
        // The outer ring is turned by half its own step, so with 7 outside the first sits at π/7
        // rather than on the same ray as the first inner one. The divisors cannot be zero, since
        // an outside member implies outer is at least 1.
        const double angle = outside ? 2 * pi * double(step) / double(outer) + pi / double(outer)
                                     : 2 * pi * double(step) / double(inner);
        const double distance = outside ? outerRing : innerRing;
        Bubble member;
        member.id = id;
        member.center = QPointF(distance * std::cos(angle), distance * std::sin(angle));
        qint64 reuse = 0;
        const auto node = labels.constFind(id);
        if (node != labels.cend()) {
            member.label = node->label;
            reuse = node->reuse;
            // Demotion wins over use: a demoted skill is pink whatever its count, and the dim tone
            // is for those not yet retrieved.
            member.tone = node->status == u"demoted"_s ? Ink::pink() : reuse <= 0 ? skin.dim : skin.accent;
        } else {
            // A member without a label entry is still drawn, named from its id ("read-file"
            // becomes "read file") and sized as if never used.
            member.label = QString(id).replace(u'-', u' ');
            member.tone = skin.dim;
        }
        member.radius = memberGrowth * root(reuse) + memberBase;
        member.named = true;
        member.skill = true;
        placed.append(std::move(member));
    }

    // The middle bubble takes part in fitting, so it shares the scale, but is taken out before
    // spread() so that it does not compete for label room. It must go back in first place, because
    // paintEvent() draws the spokes from the first bubble. The cap counts it too, so it never
    // limits the members' labels.
    QList<Bubble> fitted = fit(std::move(placed), size);
    const qsizetype cap = fitted.size();
    const Bubble fittedMiddle = fitted.takeFirst();
    QList<Bubble> result = spread(std::move(fitted), cap, size);
    result.prepend(fittedMiddle);
    return result;
}

// Reach is measured from the origin, not from a bounding box, so the origin lands exactly in the
// canvas's middle. The scale may be above 1: a small picture is enlarged to fill the space inside
// the margin.
QList<ClusterMap::Bubble> ClusterMap::fit(QList<Bubble> bubbles, const QSizeF &size)
{
    if (bubbles.isEmpty())
        return bubbles;
    double reachX = 0;
    double reachY = 0;
    for (const Bubble &bubble : std::as_const(bubbles)) {
        reachX = std::max(reachX, std::abs(bubble.center.x()) + bubble.radius);
        reachY = std::max(reachY, std::abs(bubble.center.y()) + bubble.radius);
    }
    const double width = size.width();
    const double height = size.height();
    const double scale = std::min(
        (width / 2 - margin) / std::max(1.0, reachX), (height / 2 - margin) / std::max(1.0, reachY));
    for (Bubble &bubble : bubbles) {
        bubble.center
            = QPointF(bubble.center.x() * scale + width / 2, bubble.center.y() * scale + height / 2);
        // The floor is applied after scaling, so a crowded map cannot shrink a bubble out of
        // sight.
        bubble.radius = std::max(bubble.radius * scale, leastRadius);
    }
    return bubbles;
}

QString ClusterMap::shownLabel(const QString &label)
{
    return shown(label).text;
}

// The width is estimated from the character count, not measured: 10 characters take 4.6 × 10 + 6 =
// 52. The box is in unzoomed canvas coordinates, just under the bubble.
ClusterMap::LabelBox ClusterMap::labelBox(const Bubble &bubble, double canvasWidth)
{
    Shown text = shown(bubble.label);
    const double width = labelCharWidth * double(text.characters) + labelPad;
    // Pushes the box back inside the side edges. When the label is wider than the canvas the left
    // limit wins, so its start stays visible.
    const double left = std::min(std::max(bubble.center.x() - width / 2, labelGap),
        std::max(canvasWidth - width - labelGap, labelGap));
    return {std::move(text.text), QRectF(left, bubble.center.y() + bubble.radius + 1, width, labelHeight)};
}

// Hands out labels greedily, largest bubble first; the stable sort lets equal sizes keep their
// given order. The bubbles themselves are not reordered, only their named flags change.
QList<ClusterMap::Bubble> ClusterMap::spread(QList<Bubble> bubbles, qsizetype cap, const QSizeF &size)
{
    std::vector<qsizetype> order(size_t(bubbles.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
        [&bubbles](qsizetype a, qsizetype b) { return bubbles[a].radius > bubbles[b].radius; });

    // Decided per bubble, not per id: two members that share an id each need room of their own.
    std::vector<bool> named(size_t(bubbles.size()), false);
    QList<QRectF> accepted;
    for (const qsizetype index : order) {
        if (accepted.size() >= cap)
            break;
        const QRectF box = labelBox(bubbles[index], size.width()).box;
        // A label that would leave the canvas at the top or bottom is skipped without using up one
        // of the cap's places.
        if (box.top() < 0 || box.bottom() > size.height())
            continue;
        // Growing one box of the pair is enough to keep labelGap between them. The distance
        // between centres is tested as well, so short labels that do not touch can still be too
        // close.
        const QRectF grown = box.adjusted(-labelGap, -labelGap, labelGap, labelGap);
        const QPointF middle = box.center();
        const bool crowded = std::any_of(accepted.cbegin(), accepted.cend(), [&](const QRectF &other) {
            const QPointF apart = other.center() - middle;
            return grown.intersects(other) || std::hypot(apart.x(), apart.y()) < labelDistance;
        });
        if (crowded)
            continue;
        accepted.append(box);
        named[size_t(index)] = true;
    }
    for (qsizetype i = 0; i < bubbles.size(); ++i)
        bubbles[i].named = named[size_t(i)];
    return bubbles;
}

std::optional<qsizetype> ClusterMap::nearest(
    const QPointF &point, const QSizeF &size, const QList<Bubble> &bubbles, double zoom)
{
    const double z = clampZoom(zoom);
    const QPointF centre(size.width() / 2, size.height() / 2);
    // The inverse of the painter's transform: on a canvas 400 wide at zoom 2, a tap at x = 300
    // means 250 in the layout.
    const QPointF unzoomed = (point - centre) / z + centre;
    std::optional<qsizetype> best;
    double bestEdge = 0;
    for (qsizetype i = 0; i < bubbles.size(); ++i) {
        const QPointF apart = unzoomed - bubbles[i].center;
        // Measured to the rim, so it is negative inside a bubble. Where bubbles overlap, the one
        // the point lies deepest in wins, and a tie goes to the earlier one.
        const double edge = std::hypot(apart.x(), apart.y()) - bubbles[i].radius;
        // Dividing by the zoom keeps the reach the same number of pixels on screen.
        if (edge > tapReach / z)
            continue;
        if (!best || edge < bestEdge) {
            best = i;
            bestEdge = edge;
        }
    }
    return best;
}

ClusterMap::Tap ClusterMap::tap(
    const QPointF &point, const QSizeF &size, const QList<Bubble> &bubbles, double zoom)
{
    const std::optional<qsizetype> index = nearest(point, size, bubbles, zoom);
    if (!index)
        return {};
    const Bubble &bubble = bubbles[*index];
    // Skills are tested first, so a member whose id happens to begin with the prefix still opens
    // as a skill.
    if (bubble.skill)
        return {Tap::Kind::Skill, bubble.id};
    if (bubble.id.startsWith(middlePrefix))
        return {Tap::Kind::Close, QString()};
    return {Tap::Kind::Open, bubble.id};
}

double ClusterMap::clampZoom(double zoom)
{
    // The negated test also catches a value that is not a number, which std::min would not
    // reliably do.
    if (!(zoom > leastZoom)) // below, or not a number
        return leastZoom;
    return std::min(zoom, mostZoom);
}

// ---- the widget

void ClusterMap::paintEvent(QPaintEvent *)
{
    const Skin &skin = Skins::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()), backgroundRadius, backgroundRadius);
    painter.fillPath(frame, skin.raised.resolve());
    // Set before the zoom transform, so the frame stays put while zoomed bubbles are cut off at
    // its edge.
    painter.setClipPath(frame);

    const QSizeF canvas(size());
    const QList<Bubble> shownBubbles = bubbles();
    if (shownBubbles.isEmpty())
        return;
    const double z = zoom();
    QTransform zoomed;
    // Read from the last call to the first: move the canvas centre to the origin, scale, move
    // back. The centre therefore stays fixed at any zoom.
    zoomed.translate(canvas.width() / 2, canvas.height() / 2);
    zoomed.scale(z, z);
    zoomed.translate(-canvas.width() / 2, -canvas.height() / 2);
    painter.setTransform(zoomed);

    if (openIndex(m_patterns, m_open) && shownBubbles.size() >= 2) {
        // Pen widths are divided by the zoom so that lines keep their thickness on screen. The
        // spokes come before the bubbles and so lie beneath them.
        painter.setPen(QPen(skin.line.resolve(), 1 / z));
        const QPointF middle = shownBubbles.first().center;
        for (qsizetype i = 1; i < shownBubbles.size(); ++i)
            painter.drawLine(middle, shownBubbles[i].center);
    }
    for (const Bubble &bubble : shownBubbles) {
        painter.setBrush(bubble.tone.opacity(fillOpacity).resolve());
        painter.setPen(QPen(bubble.tone.resolve(), outlineWidth / z));
        painter.drawEllipse(bubble.center, bubble.radius, bubble.radius);
    }

    // Labels keep their size on screen, so they are set unscaled at their zoomed places.
    painter.resetTransform();
    const QFont font = TextStyle::system(labelPixels, QFont::Medium);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(skin.text.resolve());
    QTextOption option(Qt::AlignHCenter | Qt::AlignTop);
    option.setWrapMode(QTextOption::NoWrap);
    // A Hebrew label reads right to left inside the left-to-right picture.
    option.setTextDirection(Qt::LayoutDirectionAuto);
    for (const Bubble &bubble : shownBubbles) {
        if (!bubble.named)
            continue;
        const LabelBox label = labelBox(bubble, canvas.width());
        if (label.text.isEmpty())
            continue;
        // Only the anchor is zoomed, so zooming in moves labels apart without enlarging them. The
        // drawing width comes from the real font, centred where the estimated box was.
        const QPointF anchor = zoomed.map(QPointF(label.box.center().x(), label.box.top()));
        const double width = metrics.horizontalAdvance(label.text) + 2;
        painter.drawText(
            QRectF(anchor.x() - width / 2, anchor.y(), width, metrics.height() + 2), label.text, option);
    }
}

bool ClusterMap::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        pinch(event);
        return true;
    }
    return QWidget::event(event);
}

void ClusterMap::pinch(QEvent *event)
{
    // The cast relies on event() passing on nothing but native gestures.
    auto *gesture = static_cast<QNativeGestureEvent *>(event);
    switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
        m_gesture = 1;
        m_pinching = false;
        break;
    case Qt::ZoomNativeGesture:
        // Each event carries the change since the one before.
        m_gesture *= 1 + gesture->value();
        // Once past the threshold the pinch stays begun, even if the fingers return to where they
        // started; otherwise the picture would stick at the last value sent.
        if (!m_pinching && std::abs(m_gesture - 1) >= pinchStart)
            m_pinching = true;
        if (m_pinching)
            pinchMoved(m_gesture);
        break;
    case Qt::EndNativeGesture:
        // A gesture that stayed under the threshold leaves the held zoom untouched.
        if (m_pinching)
            pinchEnded(m_gesture);
        m_gesture = 1;
        m_pinching = false;
        break;
    default:
        break;
    }
}

void ClusterMap::wheelEvent(QWheelEvent *event)
{
    // Only with Ctrl: the wheel alone scrolls the page the map sits on.
    const int delta = event->angleDelta().y();
    // During a pinch the wheel is passed on, since a notch would end by resetting the live factor
    // the pinch is using.
    if (!(event->modifiers() & Qt::ControlModifier) || delta == 0 || m_pinching) {
        QWidget::wheelEvent(event);
        return;
    }
    // Each notch is a whole pinch, begun and ended.
    const double factor = std::pow(wheelNotchFactor, delta / 120.0);
    // A usual notch is 120, and finer wheels send fractions of it. As the factor is a power, a
    // notch up and a notch down cancel out within the limits. A step that changes the zoom by less
    // than 1% is dropped, though the event still counts as handled.
    if (std::abs(factor - 1) >= pinchStart) {
        pinchMoved(factor);
        pinchEnded(factor);
    }
    event->accept();
}

void ClusterMap::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_press = event->position();
    event->accept();
}

void ClusterMap::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_press) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPointF moved = event->position() - *m_press;
    // Cleared before tapAt(), whose signals may run other code, and so that one press gives at
    // most one tap.
    m_press.reset();
    event->accept();
    // Only the two end points count, so a drag that returns to its start is still a tap. Moving 3
    // across and 4 down is exactly 5 and is not.
    if (std::hypot(moved.x(), moved.y()) < tapSlop)
        tapAt(event->position());
}
