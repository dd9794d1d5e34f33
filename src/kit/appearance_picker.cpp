/*
 * Shows one tile per appearance mode, each with a miniature of the current skin, and a caption
 * that explains the picked mode. A click only asks Appearance to store the mode; the tiles are
 * checked in render(), which reads the stored value back. LookStore's changed signal leads to
 * render(), so the tiles and caption also follow changes made elsewhere. The tiles take their skin
 * and colours at paint time and keep none of them.
 */
#include "appearance_picker.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/look_store.h"
#include "kit/night_area.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int tilePad = 8;
constexpr int swatchHeight = 54;
constexpr int modeSymbolSize = 17;

// A miniature of the current skin in one tone, whatever tone is in force.
void paintSwatch(QPainter &painter, const QRectF &area, bool night)
{
    const Skin &skin = Skins::current();
    painter.save();
    // Intersecting keeps the rounded clip the tile has already set; replacing it would let the
    // swatch fill the square corners.
    painter.setClipRect(area, Qt::IntersectClip);
    painter.fillRect(area, skin.shell.resolve(night));
    QPainterPath bar;
    bar.addRoundedRect(QRectF(area.left() + 8, area.top() + 8, 30, 6), 3, 3);
    painter.fillPath(bar, skin.raised.resolve(night));
    const QColor accent = skin.accent.resolve(night);
    // The glow is centred on the bottom right corner and fades to nothing 60 pixels away, so just
    // a quarter of the circle falls inside the swatch.
    QRadialGradient glow(area.bottomRight(), 60, area.bottomRight(), 2);
    glow.setColorAt(0, Tone::faded(accent, 0.35));
    glow.setColorAt(1, Tone::faded(accent, 0));
    painter.fillRect(area, glow);
    painter.restore();
}

QString iconOf(Appearance::Mode mode)
{
    switch (mode) {
    case Appearance::Day:
        return u"sun.max.fill"_s;
    case Appearance::Night:
        return u"moon.stars.fill"_s;
    case Appearance::Auto:
        break;
    }
    return u"circle.lefthalf.filled"_s;
}

// A checkable button that draws itself completely: ground, border, swatch, badge and title. Its
// checked state means "this is the stored mode" and is set from outside by render().
class AppearanceTile : public QAbstractButton
{
public:
    AppearanceTile(Appearance::Mode mode, QWidget *parent)
        : QAbstractButton(parent)
        , m_mode(mode)
    {
        setObjectName(u"appearance."_s + Appearance::raw(mode));
        setAccessibleName(Appearance::title(mode));
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        Tint::repaint(this);
        // The click leaves the check mark alone. Were it to toggle, clicking the picked tile would
        // uncheck it, and pick() returns early for a mode already stored, so nothing would set it
        // right.
        connect(this, &QAbstractButton::clicked, this, [mode] { Appearance::pick(mode); });
    }

    Appearance::Mode mode() const { return m_mode; }

    QSize sizeHint() const override
    {
        // Measured in the heavier font of the selected state, so that picking a tile does not
        // change its size hint. With a text height of 20 the tile is 8 + 54 + 8 + 20 + 8 = 98
        // high.
        const QFontMetrics metrics(TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold));
        return {std::max(90, metrics.horizontalAdvance(Appearance::title(m_mode)) + 2 * tilePad),
            tilePad + swatchHeight + 8 + metrics.height() + tilePad};
    }
    // The width may shrink below what the title needs, and paintEvent() elides the text then; the
    // height may not, as the rows inside have fixed places.
    QSize minimumSizeHint() const override { return {60, sizeHint().height()}; }

protected:
    // The picked mode follows the stored value, never the click itself.
    void nextCheckState() override { }

    // Only a focus reached from the keyboard shows its ring.
    void focusInEvent(QFocusEvent *event) override
    {
        QAbstractButton::focusInEvent(event);
        m_ring = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QAbstractButton::focusOutEvent(event);
        m_ring = false;
        update();
    }

    void paintEvent(QPaintEvent *) override
    {
        const Skin &skin = Skins::current();
        const bool selected = isChecked();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);

        QPainterPath ground;
        ground.addRoundedRect(rect(), 16, 16);
        painter.fillPath(ground, NightArea::resolve(skin.panel, this));
        const qreal border = selected ? 2 : 1;
        // A pen is centred on its path, so half its width is taken off each side to keep the
        // stroke inside the widget. A selected tile has a border of 2, an inset of 1 and a corner
        // radius of 15.
        const qreal inset = border / 2;
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 16 - inset, 16 - inset);
        painter.setPen(QPen(
            selected ? NightArea::resolve(skin.accent, this) : NightArea::resolve(skin.line, this), border));
        painter.drawPath(outline);
        // The dashed ring runs along the same outline, over the border, so it takes no extra room.
        if (m_ring) {
            painter.setPen(QPen(NightArea::resolve(skin.accent.opacity(0.7), this), 1.5, Qt::DashLine));
            painter.drawPath(outline);
        }

        // The swatches keep left for day and right for night in either reading direction.
        const QRectF area(tilePad, tilePad, width() - 2 * tilePad, swatchHeight);
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(area, 12, 12);
        painter.setClipPath(clip);
        switch (m_mode) {
        case Appearance::Auto: {
            // The right part takes the remaining width, so the two meet without a gap: a tile 106
            // wide has an area of 90, split into 45 and 45.
            const qreal half = area.width() / 2;
            paintSwatch(painter, QRectF(area.left(), area.top(), half, area.height()), false);
            paintSwatch(
                painter, QRectF(area.left() + half, area.top(), area.width() - half, area.height()), true);
            break;
        }
        case Appearance::Day:
            paintSwatch(painter, area, false);
            break;
        case Appearance::Night:
            paintSwatch(painter, area, true);
            break;
        }
        // The clip has to go before the title is drawn, since the title lies below the swatch area
        // and would be cut away entirely.
        painter.restore();

        // The disc is 17 + 14 = 31 across, and taking 7 off each side below leaves the symbol its
        // 17 pixels.
        const qreal disc = modeSymbolSize + 14;
        const QRectF badge(area.center() - QPointF(disc / 2, disc / 2), QSizeF(disc, disc));
        painter.setPen(Qt::NoPen);
        painter.setBrush(NightArea::resolve(skin.panel, this));
        painter.drawEllipse(badge);
        Symbols::paint(
            painter, badge.adjusted(7, 7, -7, -7), iconOf(m_mode), NightArea::resolve(skin.accent, this));

        QFont font = TextStyle::subheadline();
        font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
        painter.setFont(font);
        painter.setPen(selected ? NightArea::resolve(skin.text, this) : NightArea::resolve(skin.dim, this));
        // Starts at 8 + 54 + 8 = 70 from the top, the same sum as in sizeHint(); a change to one
        // needs the other changed too.
        const QRectF title(tilePad, area.bottom() + 8, width() - 2 * tilePad, QFontMetricsF(font).height());
        painter.drawText(title, Qt::AlignCenter | Qt::TextSingleLine,
            QFontMetricsF(font).elidedText(Appearance::title(m_mode), Qt::ElideRight, title.width()));
    }

private:
    Appearance::Mode m_mode;
    bool m_ring = false;
};

} // namespace

AppearancePicker::AppearancePicker(QWidget *parent)
    : QWidget(parent)
    , m_caption(new QLabel(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *heading = new QLabel(L::t(u"מצב תצוגה"_s, u"Appearance"_s, u"Режим"_s), this);
    heading->setFont(TextStyle::weighted(TextStyle::caption(), QFont::DemiBold));
    Tint::text(heading, &Skin::dim);
    column->addWidget(heading);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    for (const Appearance::Mode mode : Appearance::all()) {
        auto *tile = new AppearanceTile(mode, this);
        m_tiles.append(tile);
        row->addWidget(tile);
    }
    column->addLayout(row);

    m_caption->setObjectName(u"appearance.caption"_s);
    m_caption->setFont(TextStyle::footnote());
    m_caption->setWordWrap(true);
    m_caption->setTextFormat(Qt::PlainText);
    Tint::text(m_caption, &Skin::dim);
    column->addWidget(m_caption);

    // The changed signal, not only the picking of a mode, has to lead here: the caption for Auto
    // names the current tone and the swatches show the current skin.
    connect(&LookStore::shared(), &LookStore::changed, this, &AppearancePicker::render);
    render();
}

QString AppearancePicker::caption(Appearance::Mode mode)
{
    switch (mode) {
    case Appearance::Day:
        return L::t(u"תמיד יום. הסקין נשאר, בגרסת האור שלו."_s,
            u"Always day. Your skin stays, in its light tone."_s,
            u"Всегда день. Скин остаётся, в своём светлом тоне."_s);
    case Appearance::Night:
        return L::t(u"תמיד לילה. הסקין נשאר, בגרסה הכהה שלו."_s,
            u"Always night. Your skin stays, in its dark tone."_s,
            u"Всегда ночь. Скин остаётся, в своём тёмном тоне."_s);
    case Appearance::Auto:
        break;
    }
    // Reads the tone in force, not the system's, so an open night cover gives "Now: night" here
    // even when the system is light.
    const QString now
        = Appearance::night() ? L::t(u"לילה"_s, u"night"_s, u"ночь"_s) : L::t(u"יום"_s, u"day"_s, u"день"_s);
    return L::t(u"עובר לבד בין יום ללילה יחד עם המכשיר. עכשיו: "_s,
               u"Switches between day and night with your device. Now: "_s,
               u"Сам переключается между днём и ночью вместе с устройством. Сейчас: "_s)
        + now + u"."_s;
}

void AppearancePicker::render()
{
    const Appearance::Mode picked = Appearance::picked();
    for (QAbstractButton *tile : std::as_const(m_tiles)) {
        // The cast relies on the constructor putting nothing but AppearanceTile objects into
        // m_tiles.
        const bool selected = static_cast<AppearanceTile *>(tile)->mode() == picked;
        // The tiles are not auto-exclusive; in an exclusive group Qt would refuse to uncheck the
        // current one, and the result would depend on the order of this loop.
        tile->setChecked(selected);
        // Repaints even when the check state stays the same, as the skin or tone may be what
        // changed.
        tile->update();
    }
    m_caption->setText(caption(picked));
}
