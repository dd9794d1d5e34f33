#include "directed_text.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/open_address.h"
#include "kit/project_table.h"
#include "kit/skins.h"

namespace {

constexpr int hintColumns = 70; // the widest size hint, in average characters

} // namespace

DirectedText::DirectedText(QWidget *parent)
    : DirectedText(QString(), parent)
{ }

DirectedText::DirectedText(const QString &raw, QWidget *parent)
    : QWidget(parent)
    , m_layout(raw, font())
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
}

DirectedText::~DirectedText() = default;

void DirectedText::setRaw(const QString &raw)
{
    if (raw == m_layout.raw())
        return;
    m_layout.setRaw(raw);
    relayout();
}

void DirectedText::setTone(std::function<Tone()> tone)
{
    m_tone = std::move(tone);
    update();
}

void DirectedText::setLineLimit(std::optional<int> lines)
{
    if (lines == m_layout.lineLimit())
        return;
    m_layout.setLineLimit(lines);
    relayout();
}

void DirectedText::relayout()
{
    updateGeometry();
    update();
}

bool DirectedText::hasHeightForWidth() const
{
    return true;
}

int DirectedText::heightForWidth(int width) const
{
    return m_layout.heightForWidth(width);
}

QSize DirectedText::sizeHint() const
{
    const qreal widest
        = std::min<qreal>(m_layout.idealWidth(), hintColumns * fontMetrics().averageCharWidth());
    const int width = int(std::ceil(widest));
    return {width, heightForWidth(width)};
}

QSize DirectedText::minimumSizeHint() const
{
    const int width = 4 * fontMetrics().horizontalAdvance(u'M');
    return {width, 0};
}

QUrl DirectedText::linkAt(const QPointF &point) const
{
    return m_layout.linkAt(point, width());
}

void DirectedText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_layout.setFont(font());
        relayout();
    } else if (event->type() == QEvent::PaletteChange) {
        update();
    }
}

void DirectedText::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRect(event->rect());
    m_layout.paint(painter, QPointF(), width(), (m_tone ? m_tone() : Skins::current().text).resolve());
}

void DirectedText::mouseMoveEvent(QMouseEvent *event)
{
    if (linkAt(event->position()).isEmpty())
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

void DirectedText::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? linkAt(event->position()) : QUrl();
    if (m_pressed.isEmpty())
        QWidget::mousePressEvent(event);
}

void DirectedText::mouseReleaseEvent(QMouseEvent *event)
{
    const QUrl pressed = std::exchange(m_pressed, QUrl());
    if (event->button() != Qt::LeftButton || pressed.isEmpty() || linkAt(event->position()) != pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    openAddress(pressed);
    Q_EMIT linkActivated(pressed);
}

void DirectedText::leaveEvent(QEvent *event)
{
    unsetCursor();
    QWidget::leaveEvent(event);
}

void DirectedText::wheelEvent(QWheelEvent *event)
{
    const std::optional<qreal> dx = ProjectTable::sideways(*event);
    if (dx && m_layout.scrollAt(event->position(), width(), *dx)) {
        update();
        event->accept();
        return;
    }
    QWidget::wheelEvent(event); // the page around it scrolls
}
