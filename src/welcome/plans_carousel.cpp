/*
 * Keeps the plan cards in a row inside a scroll area and makes the horizontal scroll bar's value
 * the one source of position. Drags, glides and outside scrolling all change that value, and its
 * signal leads to scrolled(), which leans the cards anew and, unless a glide or a press is under
 * way, starts the timer that ends in settle(). The flags for gliding and pressing keep the
 * carousel's own movement from starting another settle.
 */
#include "welcome/plans_carousel.h"

#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QtMath>

#include <algorithm>
#include <cmath>

#include "kit/motion.h"
#include "welcome/plans_card.h"

using namespace Qt::StringLiterals;

namespace PlansTilt {

// At phase 1 this gives -26 degrees, scale 0.91 and opacity 0.65; at -1 only the sign of the turn
// changes.
Look look(double phase)
{
    // std::clamp would hand a NaN straight through into the transform, so a phase that isn't
    // finite counts as rest.
    const double v = std::isfinite(phase) ? std::clamp(phase, -1.0, 1.0) : 0.0;
    return {-26 * v, 1 - 0.09 * std::abs(v), 1 - 0.35 * std::abs(v)};
}

// A card 288 wide at 100 in a strip starting at 244 has 144 cut off on the left, so its phase is
// -144 / 288 = -0.5.
double phase(double left, double width, double viewLeft, double viewWidth)
{
    if (!(width > 0))
        return 0;
    // The left edge is tested first, so a card cut on both sides leans as one leaving to the left.
    if (left < viewLeft)
        return std::clamp((left - viewLeft) / width, -1.0, 0.0);
    const double overhang = left + width - (viewLeft + viewWidth);
    if (overhang > 0)
        return std::clamp(overhang / width, 0.0, 1.0);
    return 0;
}

QTransform transform(double phase, QSizeF card)
{
    const Look seen = look(phase);
    const QPointF centre(card.width() / 2, card.height() / 2);
    // A vanishing point at 1 / 0.55 of the card's longer side.
    const double distance = std::max(card.width(), card.height()) / 0.55;
    // A turn about the vertical axis seen from `distance` away: positive turns take the right
    // edge away from the viewer.
    const double angle = qDegreesToRadians(seen.rotation);
    // The third column makes the divisor 1 + x * sin / distance: with a positive angle it grows
    // towards the right edge, which therefore shrinks.
    const QTransform turn(std::cos(angle), 0, std::sin(angle) / distance, 0, 1, 0, 0, 0, 1);
    // QTransform applies the leftmost factor first: the centre moves to the origin, the turn and
    // the scale happen there, then it moves back. At phase 0 the product is the identity.
    return QTransform::fromTranslate(-centre.x(), -centre.y()) * turn
        * QTransform::fromScale(seen.scale, seen.scale) * QTransform::fromTranslate(centre.x(), centre.y());
}

} // namespace PlansTilt

namespace {

// Draws a card from its own rendering, leaning by its phase; at rest it draws it as it is.
class TiltEffect final : public QGraphicsEffect
{
public:
    using QGraphicsEffect::QGraphicsEffect;

    void setPhase(double phase)
    {
        // Scrolling sets the phase of every card, and those that stay fully inside keep 0 and skip
        // the repaint.
        if (phase == m_phase)
            return;
        m_phase = phase;
        update();
    }

protected:
    void draw(QPainter *painter) override
    {
        if (m_phase == 0) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        if (picture.isNull())
            return;
        // The pixmap counts device pixels: 576 across at ratio 2 is a card 288 wide, the unit the
        // transform works in.
        const QSizeF size = QSizeF(picture.size()) / picture.devicePixelRatio();
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setOpacity(painter->opacity() * PlansTilt::look(m_phase).opacity);
        painter->translate(offset);
        // Combined with the painter's transform, so the lean happens in the card's own
        // coordinates, before the move by `offset`.
        painter->setTransform(PlansTilt::transform(m_phase, size), true);
        painter->drawPixmap(QPointF(0, 0), picture);
        painter->restore();
    }

private:
    double m_phase = 0;
};

} // namespace

PlansCarousel::PlansCarousel(QWidget *parent)
    : QScrollArea(parent)
    , m_row(new QWidget)
{
    setObjectName(u"plans.carousel"_s);
    // Fixed because the phase signs and the drag arithmetic take a growing scroll value to mean
    // moving right.
    setLayoutDirection(Qt::LeftToRight);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    // A strip wider than the cards holds them in its middle, with no empty room after the last.
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    m_row->setObjectName(u"plans.row"_s);
    m_row->setAutoFillBackground(false);
    m_row->setLayoutDirection(Qt::LeftToRight);
    auto *line = new QHBoxLayout(m_row);
    line->setContentsMargins(28, 0, 28, 0);
    line->setSpacing(14);
    line->setSizeConstraint(QLayout::SetFixedSize);
    setWidget(m_row);

    m_glide.setDuration(350);
    m_glide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_glide, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { horizontalScrollBar()->setValue(value.toInt()); });
    connect(&m_glide, &QVariantAnimation::finished, this, [this] { m_gliding = false; });
    m_settle.setSingleShot(true);
    // Every scroll step restarts the timer, so it fires 140 ms after the last one.
    m_settle.setInterval(140);
    connect(&m_settle, &QTimer::timeout, this, &PlansCarousel::settle);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &PlansCarousel::scrolled);
}

// Takes the cards over. They must be new ones: a card already held would be shown again and then
// deleted by the deferred delete.
void PlansCarousel::setCards(const QList<PlanCard *> &cards)
{
    const int kept = horizontalScrollBar()->value();
    for (PlanCard *card : std::as_const(m_cards)) {
        card->hide();
        card->deleteLater();
    }
    m_cards = cards;
    auto *line = static_cast<QHBoxLayout *>(m_row->layout());
    // Deletes only the layout items; the widgets they held are not touched by this.
    while (QLayoutItem *item = line->takeAt(0))
        delete item;
    for (PlanCard *card : cards) {
        card->setParent(m_row);
        card->setFixedSize(cardWidth, height);
        card->setGraphicsEffect(new TiltEffect(card));
        line->addWidget(card, 0, Qt::AlignVCenter);
        card->show();
    }
    // Places the cards now, since the phases are worked out from their geometry.
    line->activate();
    m_row->adjustSize();
    horizontalScrollBar()->setValue(kept);
    // Needed even after setting the value, because an unchanged value emits no signal and the new
    // cards would stay at phase 0.
    tilt();
}

int PlansCarousel::centring(int card) const
{
    if (card < 0 || card >= m_cards.size())
        return horizontalScrollBar()->value();
    const QRect at = m_cards.at(card)->geometry();
    // QRect::center() rounds down: a card at 28, 288 wide, gives 171, and the 1 makes it 172. In a
    // viewport of 600 that yields -128, which is clamped to 0.
    const int middle = at.center().x() + 1 - viewport()->width() / 2;
    const int most = std::max(0, m_row->width() - viewport()->width());
    return std::clamp(middle, 0, most);
}

int PlansCarousel::nearest() const
{
    if (m_cards.isEmpty())
        return -1;
    const double middle = horizontalScrollBar()->value() + viewport()->width() / 2.0;
    int best = 0;
    for (int i = 1; i < m_cards.size(); ++i) {
        const auto distance
            = [&](int index) { return std::abs(m_cards.at(index)->geometry().center().x() + 0.5 - middle); };
        // The strict comparison gives a tie to the card further left.
        if (distance(i) < distance(best))
            best = i;
    }
    return best;
}

double PlansCarousel::phaseOf(int card) const
{
    if (card < 0 || card >= m_cards.size())
        return 0;
    const QRect at = m_cards.at(card)->geometry();
    return PlansTilt::phase(at.x(), at.width(), horizontalScrollBar()->value(), viewport()->width());
}

void PlansCarousel::centre(const QString &key)
{
    for (int i = 0; i < m_cards.size(); ++i) {
        if (m_cards.at(i)->key() == key) {
            glide(centring(i));
            return;
        }
    }
}

// The flag is up while the value moves, also for the immediate jump; otherwise scrolled() would
// start the settle timer for the glide's own steps.
void PlansCarousel::glide(int to)
{
    m_settle.stop();
    m_glide.stop();
    const int from = horizontalScrollBar()->value();
    if (from == to || Motion::reduced()) {
        m_gliding = true;
        horizontalScrollBar()->setValue(to);
        m_gliding = false;
        return;
    }
    m_gliding = true;
    m_glide.setStartValue(from);
    m_glide.setEndValue(to);
    m_glide.start();
}

void PlansCarousel::tilt()
{
    for (int i = 0; i < m_cards.size(); ++i) {
        if (auto *effect = static_cast<TiltEffect *>(m_cards.at(i)->graphicsEffect()))
            effect->setPhase(phaseOf(i));
    }
}

void PlansCarousel::scrolled()
{
    tilt();
    if (!m_gliding && !m_pressedAt)
        m_settle.start();
}

void PlansCarousel::settle()
{
    if (m_pressedAt || m_cards.isEmpty())
        return;
    glide(centring(nearest()));
}

void PlansCarousel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QScrollArea::mousePressEvent(event);
    m_glide.stop();
    // Stopping an animation before its end emits no finished(), so the flag is cleared by hand.
    m_gliding = false;
    m_settle.stop();
    m_pressedAt = event->position();
    m_pressedValue = horizontalScrollBar()->value();
    m_dragging = false;
    event->accept();
}

void PlansCarousel::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressedAt)
        return QScrollArea::mouseMoveEvent(event);
    const double moved = event->position().x() - m_pressedAt->x();
    // Up to 6 pixels count as a still press; once passed, the drag goes on even back near the
    // start.
    if (!m_dragging && std::abs(moved) < 6)
        return;
    m_dragging = true;
    // Measured from the press, not the last move: from value 100, a pull of 50 to the left gives
    // 150.
    horizontalScrollBar()->setValue(m_pressedValue - int(std::lround(moved)));
}

void PlansCarousel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressedAt)
        return QScrollArea::mouseReleaseEvent(event);
    // Cleared before settle(), which does nothing while a press is held.
    m_pressedAt.reset();
    m_dragging = false;
    settle();
}

void PlansCarousel::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // The phases depend on the viewport's width, which can change without any scroll signal.
    tilt();
}
