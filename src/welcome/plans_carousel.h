#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QSizeF>
#include <QTimer>
#include <QTransform>
#include <QVariantAnimation>

#include <optional>

class PlanCard;

// How a card of the plans carousel leans as it leaves the visible strip: its phase is -1 fully
// off to the left, 0 fully inside and +1 fully off to the right.
namespace PlansTilt {

struct Look
{
    double rotation; // degrees about the vertical axis
    double scale;
    double opacity;
};
Look look(double phase);
// The phase of a card spanning [left, left + width) in a strip [viewLeft, viewLeft + viewWidth).
double phase(double left, double width, double viewLeft, double viewWidth);
// The drawing transform of a card of this size at this phase: turned about its vertical centre
// line in perspective, then scaled about its centre.
QTransform transform(double phase, QSizeF card);

} // namespace PlansTilt

// The plan cards side by side, left to right in every language, scrolled by dragging or by a
// sideways wheel; when a scroll ends it settles with the nearest card in the middle.
class PlansCarousel : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int height = 512;
    static constexpr int cardWidth = 288;

    explicit PlansCarousel(QWidget *parent = nullptr);

    // Replaces the cards and keeps the scroll position.
    void setCards(const QList<PlanCard *> &cards);
    const QList<PlanCard *> &cards() const { return m_cards; }
    // Brings the card with this key to the middle: eased over 0.35 s, at once with reduced motion.
    void centre(const QString &key);
    // The scroll position that puts `card` in the middle, within the scroll range.
    int centring(int card) const;
    // The card whose middle is nearest the strip's middle; -1 without cards.
    int nearest() const;
    double phaseOf(int card) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void glide(int to);
    void tilt();
    void scrolled();
    void settle();

    QWidget *m_row;
    QList<PlanCard *> m_cards;
    QVariantAnimation m_glide;
    QTimer m_settle;
    std::optional<QPointF> m_pressedAt;
    int m_pressedValue = 0;
    bool m_dragging = false;
    bool m_gliding = false;
};
