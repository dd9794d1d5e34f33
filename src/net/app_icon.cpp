#include "net/app_icon.h"

#include <QCoroTask>
#include <QPainter>
#include <QPainterPath>

#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/logo_cache.h"
#include "net/path_segment.h"

using namespace Qt::StringLiterals;

AppIcon::AppIcon(const QString &slug, int size, QWidget *parent)
    : QWidget(parent)
    , m_slug(slug)
    , m_size(size)
    , m_image(LogoCache::shared().cached(logoPath(slug)))
{
    setFixedSize(size, size);
    Tint::repaint(this);
}

QString AppIcon::logoPath(const QString &slug)
{
    // The file name as a whole is the segment, so an empty slug still names ".png" and "." or
    // ".." cannot climb out of logo/.
    return u"logo/"_s + pathSegment(slug + u".png"_s).value_or(QString()) + u"?v=1"_s;
}

QString AppIcon::letter(const QString &slug)
{
    if (slug.isEmpty())
        return {};
    const qsizetype length = slug.at(0).isHighSurrogate() && slug.size() > 1 ? 2 : 1;
    return slug.left(length).toUpper();
}

void AppIcon::setSlug(const QString &slug)
{
    if (slug == m_slug)
        return;
    m_slug = slug;
    m_logos.drop();
    m_image = LogoCache::shared().cached(logoPath(slug));
    update();
    if (isVisible())
        load();
}

void AppIcon::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    load();
}

void AppIcon::hideEvent(QHideEvent *event)
{
    m_logos.drop(); // off screen: whatever is on its way is no longer for us
    QWidget::hideEvent(event);
}

void AppIcon::load()
{
    if (m_image)
        return; // logos never change while the process lives
    const NewestStamp::Ticket ticket = m_logos.next();
    QCoro::connect(
        LogoCache::shared().image(logoPath(m_slug)), this, [this, ticket](std::optional<QImage> image) {
            if (!m_logos.isNewest(ticket))
                return;
            m_image = std::move(image);
            update();
        });
}

void AppIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size), m_slug, m_image);
}

void AppIcon::paint(
    QPainter &painter, const QRectF &frame, const QString &slug, const std::optional<QImage> &logo)
{
    painter.save();
    painter.setRenderHints(
        QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    const qreal size = frame.width();
    QPainterPath ground;
    ground.addRoundedRect(frame, size * 0.26, size * 0.26);
    // White in every skin and tone: logos are drawn for a light ground.
    painter.fillPath(ground, Qt::white);
    painter.setClipPath(ground);
    if (logo && !logo->isNull()) {
        const QRectF box = frame.adjusted(size * 0.14, size * 0.14, -size * 0.14, -size * 0.14);
        const QSizeF drawn = QSizeF(logo->size()).scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center() - QPointF(drawn.width(), drawn.height()) / 2, drawn);
        painter.drawImage(target, *logo);
    } else {
        painter.setFont(TextStyle::system(qRound(size * 0.42), QFont::DemiBold));
        // The page colour of the night look: dark on the white ground in either look (the day
        // look's page colour would vanish on white).
        painter.setPen(Skins::current().shell.resolve(true));
        painter.drawText(frame, Qt::AlignCenter, letter(slug));
    }
    painter.restore();
}
