/*
 * Paints shadows as sibling widgets inside a layer shared by the children of one parent. cast()
 * creates the shadow, which watches its target through an event filter; on each relevant event
 * follow() asks layer() for the right layer, moves the shadow into it and sets its geometry and
 * visibility. Painting takes a small blurred image from piece(), kept in the pixmap cache, and
 * stretches it to the shadow's size. The table of layers is shared by all shadows and keyed by
 * parent.
 */
#include "soft_shadow.h"

#include <QEvent>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QWindow>
#include <qdrawutil.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One pass of a box blur over the alpha channel, along rows (`step` 1) or columns.
void boxBlur(std::vector<int> &alpha, int width, int height, int reach, bool rows)
{
    const int lines = rows ? height : width;
    const int length = rows ? width : height;
    std::vector<int> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> int & {
            return rows ? alpha[size_t(l * width + i)] : alpha[size_t(i * width + l)];
        };
        // The results overwrite the line in place, so the sums must read from a copy of the old
        // values.
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = at(i);
        int sum = 0;
        const int span = 2 * reach + 1;
        for (int i = -reach; i <= reach; ++i)
            sum += line[size_t(std::clamp(i, 0, length - 1))];
        for (int i = 0; i < length; ++i) {
            at(i) = sum / span;
            sum += line[size_t(std::clamp(i + reach + 1, 0, length - 1))];
            sum -= line[size_t(std::clamp(i - reach, 0, length - 1))];
        }
    }
}

// The shadow of a rounded rectangle just big enough for its corners and a one-pixel middle,
// blurred by three box passes each way (close to a Gaussian), in `color`.
QPixmap piece(int blur, qreal radius, const QColor &color, qreal ratio)
{
    // Holds everything the pixels depend on, the colour's alpha included. A new input to the
    // drawing must go in here too, or a stale image would be found.
    const QString key = u"soft-shadow/%1/%2/%3/%4"_s.arg(blur).arg(radius).arg(color.rgba()).arg(ratio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    // With blur 20 and radius 16 the corner is 36 and the image 73 logical pixels wide, 146 at
    // ratio 2. The rectangle in it is 33 wide: two radii and the one pixel that gets stretched.
    const int corner = blur + int(std::ceil(radius));
    const int side = int(std::ceil((2 * corner + 1) * ratio));
    QImage shape(side, side, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(ratio, ratio);
        QPainterPath path;
        path.addRoundedRect(
            QRectF(blur, blur, 2 * corner + 1 - 2 * blur, 2 * corner + 1 - 2 * blur), radius, radius);
        painter.fillPath(path, Qt::black);
    }
    std::vector<int> alpha(size_t(side) * size_t(side));
    for (int y = 0; y < side; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(shape.constScanLine(y));
        for (int x = 0; x < side; ++x)
            alpha[size_t(y * side + x)] = qAlpha(line[x]);
    }
    // Three passes of a third each spread the edge by about the whole blur: 20 at ratio 1 gives a
    // reach of 7, so 21 pixels. The reach is never below 1.
    const int reach = std::max(1, int(std::lround(blur * ratio / 3.0)));
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(alpha, side, side, reach, true);
        boxBlur(alpha, side, side, reach, false);
    }
    QImage shadow(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        for (int x = 0; x < side; ++x) {
            // Scales the coverage by the colour's own alpha: coverage 100 with alpha 51 gives 20.
            const int a = alpha[size_t(y * side + x)] * color.alpha() / 255;
            line[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), a));
        }
    }
    cached = QPixmap::fromImage(shadow);
    cached.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, cached);
    return cached;
}

} // namespace

namespace soft_shadow {

// The shadows' layer of one parent: transparent, without a layout, always the parent's size.
class Layer final : public QWidget
{
public:
    explicit Layer(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(parent->rect());
        parent->installEventFilter(this);
        // A child added to a parent that is already visible stays hidden until it is shown.
        show();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
    // Setting the geometry back sends another move or resize event, but by then it matches the
    // parent's and the recursion ends.
    bool event(QEvent *event) override
    {
        // A parent that places all its children by hand does not move this one for long.
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && parentWidget()
            && geometry() != parentWidget()->rect())
            setGeometry(parentWidget()->rect());
        return QWidget::event(event);
    }
};

// One layer per parent, keyed by address. The QPointer turns null when the layer is deleted with
// its parent.
QHash<const QWidget *, QPointer<QWidget>> &layers()
{
    static QHash<const QWidget *, QPointer<QWidget>> byParent;
    return byParent;
}

} // namespace soft_shadow

SoftShadow *SoftShadow::cast(QWidget *target, Look look)
{
    return new SoftShadow(target, std::move(look));
}

SoftShadow::SoftShadow(QWidget *target, Look look)
    : QWidget(nullptr)
    , m_target(target)
    , m_look(std::move(look))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // The shadow is a child of the layer, not of the target, so it learns of the target's changes
    // through this filter.
    target->installEventFilter(this);
    // The shadow goes with its widget.
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    restyle();
}

void SoftShadow::restyle()
{
    // The colour is kept until the next restyle(). It must be read before follow(), which hides
    // the shadow when the alpha is 0.
    m_color = m_look.color ? m_look.color() : QColor();
    follow();
    update();
}

bool SoftShadow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        // A widget hidden or shown while its window is not on screen gets only these.
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::ParentChange:
            follow();
            break;
        // Clearing m_layerParent defeats the shortcut in layer(), which then compares the stacking
        // order afresh.
        case QEvent::ZOrderChange:
            // Raised or lowered below the layer: the layer goes under it again.
            m_layerParent = nullptr;
            follow();
            break;
        default:
            break;
        }
    }
    return false;
}

QWidget *SoftShadow::layer()
{
    QWidget *parent = m_target ? m_target->parentWidget() : nullptr;
    if (!parent)
        return nullptr;
    if (m_layer && m_layerParent == parent)
        return m_layer;
    QPointer<QWidget> &found = soft_shadow::layers()[parent];
    if (!found) {
        found = new soft_shadow::Layer(parent);
        const QWidget *key = parent;
        // Drops the entry along with the layer, so the table does not collect parents that are
        // gone.
        connect(found, &QObject::destroyed, found, [key] { soft_shadow::layers().remove(key); });
        found->stackUnder(m_target);
    } else {
        // Later children lie on top. A target at index 1 with the layer at 3 would be covered by
        // it, so the layer moves down; it is never moved up here.
        const QObjectList &order = parent->children();
        if (order.indexOf(m_target.data()) < order.indexOf(found.data()))
            found->stackUnder(m_target);
    }
    m_layer = found;
    m_layerParent = parent;
    return m_layer;
}

void SoftShadow::follow()
{
    if (!m_target)
        return;
    QWidget *into = layer();
    // Without a parent for the target `into` is null, and the shadow waits hidden and parentless.
    if (parentWidget() != into)
        setParent(into); // hides it
    // isHidden() rather than isVisible(): a target in a window not yet on screen already gets its
    // shadow.
    const bool shown = into && !m_target->isHidden() && m_color.alpha() > 0;
    if (!shown) {
        if (!isHidden())
            hide();
        return;
    }
    // A target at (10, 10) of 100 by 40 with blur 20 and offset (0, 3) gives a shadow at (-10, -7)
    // of 140 by 80.
    const int blur = m_look.blur;
    // The layer covers its parent from the origin: the target's geometry holds in it as it is.
    setGeometry(m_target->geometry().adjusted(-blur, -blur, blur, blur).translated(m_look.offset));
    if (isHidden())
        show();
}

void SoftShadow::paintEvent(QPaintEvent *)
{
    if (m_color.alpha() == 0)
        return;
    const qreal ratio = devicePixelRatioF();
    const QPixmap image = piece(m_look.blur, m_look.radius, m_color, ratio);
    // Must be the same sum as in piece(), or the cuts would miss the rounded corners.
    const int corner = m_look.blur + int(std::ceil(m_look.radius));
    QPainter painter(this);
    qDrawBorderPixmap(&painter, rect(), QMargins(corner, corner, corner, corner), image);
}
