/*
 * Sizes and paints a capsule-shaped button. measure adds up the widths of the parts, sizeHint
 * keeps the result in m_hint until a new look or a change of font or style clears it, and
 * paintEvent places the same parts in the same order. Both rely on leadWidth, the spacing and the
 * padding, so a change to how one counts them has to be made in the other. The checked state
 * decides the colours but not the size.
 */
#include "kit/night_area.h"
#include "kit/capsule_chip.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "kit/ink.h"
#include "kit/measure_cut.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"

// The title is cut from m_look because the parameter has been moved from by then; this needs
// m_look declared before m_title.
CapsuleChip::CapsuleChip(Look look, int spacing, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(std::move(look))
    , m_title(MeasureCut::head(m_look.title, titleMost))
    , m_spacing(spacing)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Tint::repaint(this);
}

// Follows the font, so a symbol grows with the text beside it.
int CapsuleChip::symbolSize() const
{
    return fontMetrics().ascent();
}

// A symbol wins over an icon text. 0 means no lead, and then the spacing after it is left out too.
int CapsuleChip::leadWidth() const
{
    if (!m_look.symbol.isEmpty())
        return symbolSize();
    if (!m_look.icon.isEmpty())
        return fontMetrics().horizontalAdvance(m_look.icon);
    return 0;
}

void CapsuleChip::setLook(Look look)
{
    if (look == m_look)
        return;
    m_look = std::move(look);
    m_title = MeasureCut::head(m_look.title, titleMost);
    // The old size is taken before the cache is cleared, and the new title is already in place
    // when sizeHint measures again.
    const QSize before = m_hint;
    m_hint = {};
    if (sizeHint() != before)
        updateGeometry();
    update();
}

QSize CapsuleChip::sizeHint() const
{
    if (!m_hint.isValid())
        m_hint = measure();
    return m_hint;
}

QSize CapsuleChip::measure() const
{
    const QFontMetrics metrics = fontMetrics();
    int width = metrics.horizontalAdvance(m_title);
    if (const int lead = leadWidth(); lead > 0)
        width += lead + m_spacing;
    if (!m_look.trailing.isEmpty())
        width += m_spacing + metrics.horizontalAdvance(m_look.trailing);
    // With a title of 50, a lead of 12, a trailing note of 14 and a spacing of 6, the width is 88
    // + 28 + 1 = 117. The spare point goes to the title when painting.
    return {width + 2 * padX + 1, metrics.height() + 2 * padY};
}

void CapsuleChip::changeEvent(QEvent *event)
{
    // Cleared before the base class handles the event, so a size asked for meanwhile is measured
    // afresh.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_hint = {};
    QAbstractButton::changeEvent(event);
}

QColor CapsuleChip::ink() const
{
    const Tone tone = isChecked() ? Ink::onAccent() : Skins::current().text;
    return NightArea::resolve(tone, this);
}

void CapsuleChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Skin &skin = Skins::current();
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const Tone fill = isChecked() ? skin.accent : skin.frost.opacity(0.06);
    painter.fillPath(capsule, NightArea::resolve(fill, this));
    const QColor ink = this->ink();
    painter.setPen(ink);
    painter.setFont(font());
    painter.setLayoutDirection(layoutDirection());

    // Laid out from the leading edge: the lead (symbol or icon text), the title, the trailing note.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect inner = rect().adjusted(padX, padY, -padX, -padY);
    int cursor = 0;
    // Hands out boxes from the leading edge, so the order of the calls is the order of the parts.
    // From right to left the 1 is added because QRect::right() is the last column inside, not the
    // edge after it.
    auto place = [&](int width) {
        const QRect box(rtl ? inner.right() + 1 - cursor - width : inner.left() + cursor, inner.top(), width,
            inner.height());
        cursor += width + m_spacing;
        return box;
    };
    const int lead = leadWidth();
    if (lead > 0) {
        const QRect box = place(lead);
        if (!m_look.symbol.isEmpty()) {
            const int size = symbolSize();
            const QPixmap symbol = Symbols::pixmap(m_look.symbol, size, ink, devicePixelRatioF());
            painter.drawPixmap(QRect(box.left(), box.center().y() - size / 2 + 1, size, size), symbol);
        } else {
            painter.drawText(box, int(Qt::AlignCenter), m_look.icon);
        }
    }
    const int trailing = m_look.trailing.isEmpty() ? 0 : fontMetrics().horizontalAdvance(m_look.trailing);
    // The title takes all that the lead and the note leave, which puts the note at the trailing
    // edge.
    const int titleWidth = inner.width() - cursor - (trailing > 0 ? trailing + m_spacing : 0);
    painter.drawText(place(std::max(0, titleWidth)), int(Qt::AlignLeading | Qt::AlignVCenter), m_title);
    if (trailing > 0) {
        // Set last, so that only the note is faded.
        painter.setOpacity(0.65);
        painter.drawText(place(trailing), int(Qt::AlignCenter), m_look.trailing);
    }
}
