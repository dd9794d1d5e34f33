/*
 * Shows one skin as a button: a SkinPreview on top, then the name, a mood text of up to two lines
 * and a check symbol. The button's checked state is the single record of the selection;
 * setSelected changes it and calls restyle, which updates the symbol and the shadow, while
 * paintEvent reads it for the border. A click runs the pick callback and leaves the checked state
 * alone. Colours come from the card's own skin, resolved for this widget.
 */
#include "skin_card.h"

#include <QFocusEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

#include "core/lang.h"
#include "kit/look_store.h"
#include "kit/night_area.h"
#include "kit/skin_preview.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qreal skinCardRadius = 22;

// A text of at most `lines` lines, the last one cut with an ellipsis; the widget is as tall as
// the lines it shows.
class MoodText : public QWidget
{
public:
    MoodText(const QString &text, const QFont &font, int lines, QWidget *parent)
        : QWidget(parent)
        , m_text(text)
        , m_lines(lines)
    {
        setFont(font);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Lets the parent layout ask heightForWidth, so the row grows when a narrower card wraps
        // the text to a second line.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    // Rounded up, since a height of 29.2 cut to 29 could clip the last line.
    int heightForWidth(int width) const override { return int(std::ceil(layout(width).height)); }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }
    QSize minimumSizeHint() const override { return {40, QFontMetrics(font()).height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        const QStringList shown = layout(width()).lines;
        const QFontMetricsF metrics(font());
        // The side is already chosen from the direction here; AlignAbsolute stops Qt from
        // mirroring it a second time.
        const Qt::Alignment leading
            = (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
        qreal y = 0;
        for (const QString &line : shown) {
            painter.drawText(QRectF(0, y, width(), metrics.height()), leading | Qt::TextSingleLine, line);
            y += metrics.lineSpacing();
        }
    }

private:
    struct Laid
    {
        QStringList lines;
        qreal height = 0;
    };

    // Breaks the text for a width and measures the result. Both heightForWidth and paintEvent go
    // through here, so the height asked for matches the lines drawn. A width of 0 or less, or an
    // empty text, gives no lines and height 0.
    Laid layout(int width) const
    {
        Laid laid;
        if (width <= 0 || m_text.isEmpty())
            return laid;
        const QFontMetricsF metrics(font());
        QTextLayout text(m_text, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(layoutDirection());
        text.setTextOption(option);
        text.beginLayout();
        while (true) {
            QTextLine line = text.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            // With m_lines at 2, the first pass stores a wrapped line and the second, finding one
            // line stored, elides everything from its start. A text that fits on one line never
            // gets here, because createLine runs out first.
            if (laid.lines.size() == m_lines - 1) {
                // The last line allowed takes the rest of the text, cut to fit.
                laid.lines.append(metrics.elidedText(m_text.mid(line.textStart()), Qt::ElideRight, width));
                break;
            }
            // The space at which a line broke belongs to that line; trimming keeps it from
            // shifting right-aligned text.
            laid.lines.append(m_text.mid(line.textStart(), line.textLength()).trimmed());
        }
        text.endLayout();
        // The last line adds no spacing below itself: with a height of 14 and a line spacing of
        // 16, two lines need 14 + 16 = 30, and paintEvent draws the second from 16 to 30.
        laid.height
            = laid.lines.isEmpty() ? 0 : metrics.height() + (laid.lines.size() - 1) * metrics.lineSpacing();
        return laid;
    }

    QString m_text;
    int m_lines;
};

} // namespace

SkinCard::SkinCard(const Skin &skin, bool selected, std::function<void()> pick, QWidget *parent)
    : QAbstractButton(parent)
    , m_skin(skin)
    , m_pick(std::move(pick))
    , m_check(new SymbolView(
          u"circle"_s, 22, [] { return Tone(); }, this))
{
    setObjectName(u"skin."_s + skin.id);
    setAccessibleName(skin.name.shown());
    // Must come before setSelected below, as setChecked does nothing on a button that is not
    // checkable.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    column->addWidget(new SkinPreview(skin, this));

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *words = new QVBoxLayout;
    words->setSpacing(3);
    auto *name = new QLabel(skin.name.shown(), this);
    name->setFont(TextStyle::headline());
    Tint::text(name, skin.text);
    auto *mood = new MoodText(skin.mood.shown(), TextStyle::caption(), 2, this);
    Tint::text(mood, skin.text.opacity(0.66));
    words->addWidget(name);
    words->addWidget(mood);
    row->addLayout(words, 1);
    row->addSpacing(8);
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    column->addLayout(row);

    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_pick)
            m_pick();
    });
    // The shadow holds a fixed colour, so a change of look has to go through restyle, where a
    // repaint alone would keep the old one.
    connect(&LookStore::shared(), &LookStore::changed, this, &SkinCard::restyle);
    setSelected(selected);
}

void SkinCard::setSelected(bool selected)
{
    setChecked(selected);
    setAccessibleDescription(selected ? L::t(u"נבחר"_s, u"Selected"_s, u"Выбран"_s) : QString());
    restyle();
}

void SkinCard::restyle()
{
    const bool picked = isChecked();
    // The callbacks handed to the symbol capture this copy by value and so do not depend on the
    // card's lifetime.
    const Skin skin = m_skin;
    m_check->setName(picked ? u"checkmark.circle.fill"_s : u"circle"_s);
    m_check->setTone(picked ? std::function<Tone()>([skin] { return skin.accent; })
                            : std::function<Tone()>([skin] { return skin.text.opacity(0.3); }));
    if (picked) {
        // An effect already installed is reused, so repeated restyling of a picked card does not
        // replace it.
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(graphicsEffect());
        if (!shadow) {
            shadow = new QGraphicsDropShadowEffect(this);
            setGraphicsEffect(shadow);
        }
        shadow->setBlurRadius(28);
        shadow->setOffset(0, 4);
        shadow->setColor(NightArea::resolve(m_skin.accent.opacity(0.35), this));
    } else {
        // Qt deletes the installed effect here, which is why graphicsEffect() is asked anew each
        // time and no pointer is kept.
        setGraphicsEffect(nullptr);
    }
    update();
}

void SkinCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool picked = isChecked();
    const qreal border = picked ? 2 : 1;
    QPainterPath ground;
    ground.addRoundedRect(rect(), skinCardRadius, skinCardRadius);
    painter.fillPath(ground, NightArea::resolve(m_skin.shell, this));
    // A stroke is centred on its path, so moving the path in by half the pen keeps the whole
    // border inside the widget: 1 for the border of 2, 0.5 for the border of 1. The radius shrinks
    // by the same amount to stay concentric with the ground.
    const qreal inset = border / 2;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), skinCardRadius - inset,
        skinCardRadius - inset);
    const QColor edge = picked ? NightArea::resolve(m_skin.accent, this)
                               : NightArea::resolve(m_skin.text.opacity(0.12), this);
    painter.setPen(QPen(edge, border));
    painter.drawPath(outline);
    if (m_ring && !picked) {
        // Keyboard focus: a dashed ring inside the edge, in the card's own accent.
        QPen ring(NightArea::resolve(m_skin.accent.opacity(0.7), this), 1.5, Qt::DashLine);
        painter.setPen(ring);
        painter.drawPath(outline);
    }
}

void SkinCard::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    // A window becoming active again gives its own focus reason, so the ring stays off in that
    // case.
    m_ring = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
}

void SkinCard::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    m_ring = false;
    update();
}
