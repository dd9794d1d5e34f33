/*
 * Paints a miniature chat screen in a given skin: title bar, sent message, card with chips, and
 * composer. The height helpers at the top serve both sizeHint and paintEvent, which walks down the
 * widget with a running y, so the two must add up the same parts in the same order. Positions are
 * worked out left to right and pass through Mirror just before drawing. Sample texts are looked up
 * during painting, so a repaint uses the current language.
 */
#include "skin_preview.h"

#include <QPainter>
#include <QPainterPath>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/night_area.h"
#include "kit/skin_dots.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qreal pad = 12;
constexpr qreal gap = 8;
constexpr qreal composerHeight = 22;

QFont brandFont()
{
    return TextStyle::weighted(TextStyle::caption(), QFont::Bold);
}
QFont bubbleFont()
{
    return TextStyle::weighted(TextStyle::caption2(), QFont::Medium);
}
QFont chipFont()
{
    return TextStyle::system(9, QFont::DemiBold);
}

// At least 12, the size of the mark and of the dots, so a small font cannot make the row shorter
// than they are.
qreal titleHeight()
{
    return std::max<qreal>(12, QFontMetricsF(brandFont()).height());
}
qreal bubbleHeight()
{
    return QFontMetricsF(bubbleFont()).height() + 12;
}
qreal chipHeight()
{
    return QFontMetricsF(chipFont()).height() + 4;
}
// From the top: margin, text line, gap, chips, margin. paintEvent places the line at 9 and the
// chips 6 below it, so a change there needs the same change here.
qreal cardHeight()
{
    return 9 + QFontMetricsF(TextStyle::caption2()).height() + 6 + chipHeight() + 9;
}

QPainterPath rounded(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Places rectangles laid out left to right at their mirrored spot when drawing right to left.
struct Mirror
{
    qreal width;
    bool rtl;
    QRectF operator()(const QRectF &rect) const
    {
        return rtl ? QRectF(width - rect.right(), rect.y(), rect.width(), rect.height()) : rect;
    }
    Qt::Alignment leading() const { return (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute; }
};

// Returns the chip's width.
qreal chip(
    QPainter &painter, const Mirror &mirror, qreal x, qreal y, const QString &text, const QColor &color)
{
    const QFontMetricsF metrics(chipFont());
    const QRectF box(x, y, metrics.horizontalAdvance(text) + 12, chipHeight());
    const QRectF placed = mirror(box);
    painter.fillPath(rounded(placed, placed.height() / 2), Tone::faded(color, 0.18));
    painter.setFont(chipFont());
    painter.setPen(color);
    painter.drawText(placed, Qt::AlignCenter | Qt::TextSingleLine, text);
    return box.width();
}

} // namespace

SkinPreview::SkinPreview(const Skin &skin, QWidget *parent)
    : QWidget(parent)
    , m_skin(skin)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Tint::repaint(this);
}

QSize SkinPreview::sizeHint() const
{
    // Each term matches a step of y in paintEvent; a new row there needs its height and gap added
    // here.
    const qreal height
        = pad + titleHeight() + gap + bubbleHeight() + gap + cardHeight() + gap + composerHeight + pad;
    return {280, int(std::ceil(height))};
}

QSize SkinPreview::minimumSizeHint() const
{
    return {180, sizeHint().height()};
}

void SkinPreview::paintEvent(QPaintEvent *)
{
    const Skin &skin = m_skin;
    const Mirror mirror {qreal(width()), layoutDirection() == Qt::RightToLeft};
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setLayoutDirection(layoutDirection());

    // Ground: the panel, lit from the top trailing corner by the accent.
    const QRectF box = rect();
    const QPainterPath frame = rounded(box, 16);
    painter.fillPath(frame, NightArea::resolve(skin.panel, this));
    const QColor accent = NightArea::resolve(skin.accent, this);
    // The trailing corner is on the left when reading from right to left.
    const QPointF glowAt = mirror.rtl ? box.topLeft() : box.topRight();
    QRadialGradient glow(glowAt, 180, glowAt, 2);
    glow.setColorAt(0, Tone::faded(accent, 0.22));
    glow.setColorAt(1, Tone::faded(accent, 0));
    painter.fillPath(frame, glow);
    // Set after the ground is filled, so that what follows cannot paint over the round corners.
    painter.setClipPath(frame);

    const qreal inner = width() - 2 * pad;
    qreal y = pad;

    // Title bar: the app mark, the product name, the skin's dots at the trailing end.
    const qreal titleH = titleHeight();
    painter.fillPath(rounded(mirror(QRectF(pad, y + (titleH - 12) / 2, 12, 12)), 3), accent);
    const qreal dotsWidth = SkinDots::widthFor(12);
    const QRectF dots = mirror(QRectF(width() - pad - dotsWidth, y + (titleH - 12) / 2, dotsWidth, 12));
    SkinDots::paint(painter, dots.topLeft(), skin, 12, layoutDirection());
    painter.setFont(brandFont());
    painter.setPen(NightArea::resolve(skin.text, this));
    // What remains for the name at a width of 280: 256 inside the padding, less 18 for the mark
    // and its gap and 33.6 for the dots and theirs, gives 204.4.
    painter.drawText(mirror(QRectF(pad + 12 + 6, y, inner - 12 - 6 - dotsWidth - 6, titleH)),
        mirror.leading() | Qt::AlignVCenter, u"Palivondra"_s);
    y += titleH + gap;

    // A sent message, pushed to the trailing edge.
    const QString message = L::t(u"תכין לי את היום"_s, u"Plan my day"_s, u"Спланируй мой день"_s);
    const QFontMetricsF bubbleMetrics(bubbleFont());
    // The bubble fits its text plus 10 on either side but leaves at least 60 free on the leading
    // side. At a width of 280 it stops at 196, and a longer message is elided to 176.
    const qreal bubbleWidth = std::min(bubbleMetrics.horizontalAdvance(message) + 20, inner - 60);
    const QRectF bubble = mirror(QRectF(width() - pad - bubbleWidth, y, bubbleWidth, bubbleHeight()));
    painter.fillPath(rounded(bubble, 12), accent);
    painter.setFont(bubbleFont());
    painter.setPen(Qt::white);
    painter.drawText(bubble.adjusted(10, 0, -10, 0), Qt::AlignCenter | Qt::TextSingleLine,
        bubbleMetrics.elidedText(message, Qt::ElideRight, bubbleWidth - 20));
    y += bubbleHeight() + gap;

    // A card with a line of text and three status chips.
    const QRectF card = QRectF(pad, y, inner, cardHeight());
    const QPainterPath cardPath = rounded(card, 12);
    painter.fillPath(cardPath, NightArea::resolve(skin.raised, this));
    painter.setPen(QPen(NightArea::resolve(skin.line, this), 1));
    painter.drawPath(rounded(card.adjusted(0.5, 0.5, -0.5, -0.5), 11.5));
    const QString line = L::t(
        u"שלוש פגישות, אימון ב-18:00."_s, u"Three meetings, gym at 18:00."_s, u"Три встречи, зал в 18:00."_s);
    const QFontMetricsF lineMetrics(TextStyle::caption2());
    painter.setFont(TextStyle::caption2());
    painter.setPen(NightArea::resolve(skin.text, this));
    const QRectF lineBox(pad + 9, y + 9, inner - 18, lineMetrics.height());
    painter.drawText(mirror(lineBox), mirror.leading() | Qt::AlignVCenter | Qt::TextSingleLine,
        lineMetrics.elidedText(line, Qt::ElideRight, lineBox.width()));
    // Advances in left-to-right coordinates even when drawing right to left; chip mirrors each
    // box, so the first one still ends up at the leading edge.
    qreal chipX = pad + 9;
    const qreal chipY = lineBox.bottom() + 6;
    chipX += chip(painter, mirror, chipX, chipY, L::t(u"רץ"_s, u"running"_s, u"идёт"_s),
                 NightArea::resolve(Ink::green(), this))
        + 5;
    chipX += chip(painter, mirror, chipX, chipY, L::t(u"מחכה"_s, u"queued"_s, u"ждёт"_s),
                 NightArea::resolve(Ink::amber(), this))
        + 5;
    chip(painter, mirror, chipX, chipY, L::t(u"פרויקט"_s, u"project"_s, u"проект"_s),
        NightArea::resolve(skin.accent2, this));
    y += cardHeight() + gap;

    // The composer: a text field and the send button.
    const QRectF field(pad, y, inner - composerHeight - 6, composerHeight);
    const QRectF placedField = mirror(field);
    painter.fillPath(rounded(placedField, composerHeight / 2), NightArea::resolve(skin.panel, this));
    painter.setPen(QPen(NightArea::resolve(skin.line, this), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rounded(placedField.adjusted(0.5, 0.5, -0.5, -0.5), composerHeight / 2 - 0.5));
    const QRectF send = mirror(QRectF(width() - pad - composerHeight, y, composerHeight, composerHeight));
    // The field's outline pen is still set and would otherwise draw a rim around the button.
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(send);
    // Half the symbol's size is taken off the centre to get its top left corner.
    Symbols::paint(painter, QRectF(send.center() - QPointF(5, 5), QSizeF(10, 10)), u"arrow.up"_s, Qt::white);
}
