#include "card.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "kit/appearance.h"
#include "kit/ink.h"
#include "kit/look_store.h"
#include "kit/skins.h"

namespace {

constexpr qreal radius = 16;
// The day shadow is a graphics effect that renders the whole card off-screen and blurs it at
// every paint, however little of it shows: a card many screens tall (hundreds of rows) would
// take a second per scroll step. Past this height a card casts no shadow.
constexpr int tallestShadowed = 3000;

} // namespace

Card::Card(QWidget *parent)
    : QWidget(parent)
    , m_content(new QVBoxLayout(this))
{
    m_content->setContentsMargins(14, 14, 14, 14);
    m_content->setSpacing(10);
    m_content->setAlignment(Qt::AlignTop);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    restyle();
    connect(&LookStore::shared(), &LookStore::changed, this, &Card::restyle);
}

void Card::add(QWidget *widget)
{
    m_content->addWidget(widget);
}

void Card::restyle()
{
    if (Appearance::night() || height() > tallestShadowed) {
        // Ink.lift is clear by night: no shadow to draw, and no effect to pay for.
        setGraphicsEffect(nullptr);
    } else {
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(graphicsEffect());
        if (!shadow) {
            shadow = new QGraphicsDropShadowEffect(this);
            setGraphicsEffect(shadow);
        }
        shadow->setBlurRadius(20);
        shadow->setOffset(0, 3);
        shadow->setColor(Ink::lift().resolve(false));
    }
    update();
}

void Card::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Crossing the height where the shadow stops (or starts again).
    if ((event->oldSize().height() > tallestShadowed) != (height() > tallestShadowed))
        restyle();
}

void Card::paintEvent(QPaintEvent *)
{
    const Skin &skin = Skins::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(outline, radius, radius);
    painter.fillPath(path, skin.panel.resolve());
    painter.setPen(QPen(skin.line.resolve(), 1));
    painter.drawPath(path);
}
