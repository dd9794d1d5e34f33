/*
 * Draws one short line of text centred in a tinted capsule. The colour is held as a callable that
 * paintEvent() runs at each paint, while the text is kept twice: whole for comparison and the
 * accessible name, and as a shortened head for measuring and drawing. sizeHint() and paintEvent()
 * start from the same font and head, so a pill given its hinted width draws that head at full
 * size.
 */
#include "pill.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "core/word.h"
#include "kit/night_area.h"
#include "kit/ink.h"
#include "kit/measure_cut.h"
#include "kit/text_style.h"
#include "kit/tint.h"

namespace {

constexpr int padX = 8;
constexpr int padY = 3;
constexpr double smallest = 0.75;

QFont pillFont()
{
    return TextStyle::weighted(TextStyle::caption2(), QFont::DemiBold);
}

} // namespace

Pill::Pill(const QString &text, const Tone &tone, QWidget *parent)
    : Pill(
        text, [tone] { return tone; }, parent)
{ }

Pill::Pill(const QString &text, std::function<Tone()> tone, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_shown(MeasureCut::head(text))
    , m_tone(std::move(tone))
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(text);
    Tint::repaint(this);
}

Pill *Pill::status(const QString &word, QWidget *parent)
{
    // The colour is read at each paint: a word like "paused" takes the current skin's colour.
    return new Pill(
        Word::of(word), [word] { return Ink::state(word); }, parent);
}

void Pill::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    m_shown = MeasureCut::head(text);
    setAccessibleName(text);
    updateGeometry();
    update();
}

void Pill::setTone(const Tone &tone)
{
    // Replaces the callable, so a pill made by status() stops following its word's colour from
    // here on. The size does not depend on the colour, hence no updateGeometry().
    m_tone = [tone] { return tone; };
    update();
}

QSize Pill::sizeHint() const
{
    const QFontMetricsF metrics(pillFont());
    return {int(std::ceil(metrics.horizontalAdvance(m_shown))) + 2 * padX,
        int(std::ceil(metrics.height())) + 2 * padY};
}

QSize Pill::minimumSizeHint() const
{
    const QFontMetricsF metrics(pillFont());
    // A layout may squeeze the pill until just an ellipsis fits between the paddings.
    return {int(std::ceil(metrics.horizontalAdvance(QChar(0x2026)))) + 2 * padX,
        int(std::ceil(metrics.height())) + 2 * padY};
}

void Pill::paintEvent(QPaintEvent *)
{
    const QColor tone = NightArea::resolve(m_tone(), this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    QColor fill = tone;
    fill.setAlphaF(tone.alphaF() * 0.16f);
    painter.fillPath(capsule, fill);

    QFont font = pillFont();
    const QRectF inner = QRectF(rect()).adjusted(padX, 0, -padX, 0);
    const qreal natural = QFontMetricsF(font).horizontalAdvance(m_shown);
    // Shrink first, down to three quarters of the size; only then cut.
    if (natural > inner.width() + 0.5 && inner.width() > 0) {
        const int size = font.pixelSize();
        const double scale = std::max(smallest, inner.width() / natural);
        // Rounding the scaled size down keeps the text within the room, and rounding the limit up
        // keeps it at three quarters or more. At 12 pixels, with room for 54 of 60, the scale 0.9
        // gives 10.8 and so 10; with room for 30 the limit holds it at 9 and the text is cut
        // below.
        font.setPixelSize(std::max(int(std::ceil(size * smallest)), int(std::floor(size * scale))));
    }
    const QFontMetricsF metrics(font);
    const QString shown = metrics.horizontalAdvance(m_shown) <= inner.width() + 0.5
        ? m_shown
        : metrics.elidedText(m_shown, Qt::ElideRight, inner.width());
    painter.setFont(font);
    painter.setPen(tone);
    painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, shown);
}
