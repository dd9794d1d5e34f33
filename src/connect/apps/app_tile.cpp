#include "connect/apps/app_tile.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/measure_cut.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/app_icon.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int logoEdge = 44;
constexpr int padTop = 10;
constexpr int padSide = 4;
constexpr int tileSpacing = 6;
constexpr int nameBox = 30;
constexpr int nameLines = 2;
constexpr int narrowest = 78; // the catalogue grid's narrowest cell
constexpr qreal tileRadius = 14;

QFont nameFont()
{
    return TextStyle::system(11);
}

QFont captionFont()
{
    return TextStyle::system(9, QFont::DemiBold);
}

int captionHeight()
{
    return QFontMetrics(captionFont()).height();
}

// The name wrapped to `width`, at most two lines, the second cut short with an ellipsis when the
// name needs more.
QStringList wrapped(const QString &text, const QFont &font, int width, Qt::LayoutDirection direction)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == nameLines - 1) {
            const QString rest = text.mid(line.textStart());
            lines.append(QFontMetrics(font).elidedText(rest.simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace

AppTile::AppTile(const CatalogApp &app, QWidget *parent)
    : QAbstractButton(parent)
    , m_app(app)
    , m_icon(new AppIcon(app.slug, logoEdge, this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Clicks anywhere on the tile are the tile's, the logo included.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    Tint::repaint(this);
    describe();
}

void AppTile::setApp(const CatalogApp &app)
{
    m_app = app;
    m_icon->setSlug(app.slug);
    describe();
    update();
}

QString AppTile::title() const
{
    return titleOf(m_app);
}

QString AppTile::caption() const
{
    return captionOf(m_app);
}

void AppTile::describe()
{
    setAccessibleName(connected() ? title() + u", "_s + caption() : title());
}

QSize AppTile::sizeHint() const
{
    return {narrowest, tileHeight()};
}

QSize AppTile::minimumSizeHint() const
{
    return sizeHint();
}

void AppTile::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    m_icon->move((width() - logoEdge) / 2, padTop);
}

void AppTile::focusInEvent(QFocusEvent *event)
{
    // The ring is for those who move with the keyboard, not for a focus that landed here.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void AppTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The logo is the icon's own child widget, which loads it.
    paintTile(painter, rect(), m_app, std::nullopt, false, isDown(), hasFocus() && m_keyboardFocus,
        layoutDirection());
}

int AppTile::tileHeight()
{
    return padTop + logoEdge + tileSpacing + nameBox + tileSpacing + captionHeight() + padTop;
}

QString AppTile::titleOf(const CatalogApp &app)
{
    return app.name.isEmpty() ? app.slug : app.name;
}

QString AppTile::captionOf(const CatalogApp &app)
{
    return app.connected.value_or(false) ? L::t(u"מחובר"_s, u"Connected"_s, u"Подключено"_s) : u" "_s;
}

void AppTile::paintTile(QPainter &painter, const QRect &rect, const CatalogApp &app,
    const std::optional<QImage> &logo, bool drawIcon, bool pressed, bool focused,
    Qt::LayoutDirection direction)
{
    const Skin &skin = Skins::current();
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (pressed)
        painter.setOpacity(0.7);
    const bool connected = app.connected.value_or(false);

    const QRectF frame(rect);
    QPainterPath ground;
    ground.addRoundedRect(frame, tileRadius, tileRadius);
    painter.fillPath(ground, skin.panel.resolve());
    // The border lies inside the ground: half a pixel in, so its one pixel is crisp.
    const QRectF edge = frame.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(connected ? Ink::green().opacity(0.4).resolve() : skin.line.resolve(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(edge, tileRadius - 0.5, tileRadius - 0.5);

    if (drawIcon)
        AppIcon::paint(painter,
            QRectF(rect.x() + (rect.width() - logoEdge) / 2, rect.y() + padTop, logoEdge, logoEdge), app.slug,
            logo);

    const int textWidth = std::max(rect.width() - 2 * padSide, 1);
    int top = rect.y() + padTop + logoEdge + tileSpacing;
    painter.setFont(nameFont());
    painter.setPen(skin.text.resolve());
    const int lineHeight = QFontMetrics(nameFont()).height();
    // A name reads in its own direction whatever the interface's, so a Latin name cut short
    // keeps its ellipsis at its end in Hebrew too.
    // Only what the tile's lines can show is laid out: a name of megabytes is cut first.
    const QString name = MeasureCut::shown(titleOf(app), nameFont(), textWidth, nameLines + 1);
    const Qt::LayoutDirection own = name.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    painter.setLayoutDirection(own);
    for (const QString &line : wrapped(name, nameFont(), textWidth, own)) {
        painter.drawText(
            QRect(rect.x() + padSide, top, textWidth, lineHeight), Qt::AlignHCenter | Qt::AlignTop, line);
        top += lineHeight;
    }

    top = rect.y() + padTop + logoEdge + tileSpacing + nameBox + tileSpacing;
    painter.setLayoutDirection(direction);
    painter.setFont(captionFont());
    painter.setPen(Ink::green().resolve());
    painter.drawText(QRect(rect.x() + padSide, top, textWidth, captionHeight()),
        Qt::AlignHCenter | Qt::AlignTop, captionOf(app));

    if (focused) {
        painter.setOpacity(0.5);
        painter.setPen(QPen(skin.accent.resolve(), 1.5));
        painter.drawRoundedRect(frame.adjusted(2, 2, -2, -2), tileRadius - 2, tileRadius - 2);
    }
    painter.restore();
}
