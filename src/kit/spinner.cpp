#include "kit/night_area.h"
#include "kit/spinner.h"

#include <QPainter>
#include <QTimerEvent>

#include <algorithm>

#include "core/lang.h"
#include "kit/motion.h"
#include "kit/skins.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

Spinner::Spinner(int size, QWidget *parent)
    : Spinner(
        size, [] { return Skins::current().accent; }, parent)
{ }

Spinner::Spinner(int size, std::function<Tone()> tone, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_tone(std::move(tone))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(L::t(u"טוען…"_s, u"Loading…"_s, u"Загрузка…"_s));
    connect(&Motion::changes(), &Motion::Changes::changed, this, [this] { follow(); });
    Tint::repaint(this);
}

void Spinner::follow()
{
    if (isVisible() && !Motion::reduced()) {
        if (!m_turn.isActive())
            m_turn.start(turnEveryMs, this);
    } else {
        m_turn.stop();
    }
}

void Spinner::showEvent(QShowEvent *event)
{
    follow();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent *event)
{
    m_turn.stop();
    QWidget::hideEvent(event);
}

void Spinner::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_turn.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_step = (m_step + 1) % spokes;
    update();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), NightArea::resolve(m_tone(), this), m_step);
}

void Spinner::paint(QPainter &painter, const QRectF &box, QColor color, int step)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center());
    const double radius = std::min(box.width(), box.height()) / 2.0;
    const double alpha = color.alphaF();
    const int newest = ((step % spokes) + spokes) % spokes;
    QPen pen(color, std::max(1.5, radius / 5.0), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < spokes; ++i) {
        // The newest spoke is the darkest; the others fade behind it.
        const int age = (newest - i + spokes) % spokes;
        color.setAlphaF(float(alpha * (1.0 - 0.75 * age / double(spokes - 1))));
        pen.setColor(color);
        painter.setPen(pen);
        painter.save();
        painter.rotate(360.0 * i / spokes);
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        painter.restore();
    }
    painter.restore();
}
