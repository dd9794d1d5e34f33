/*
 * Shows a marked-up text by handing the work to m_layout: measuring, link hits, sideways scrolling
 * and painting all go there with a width. Changes that can alter the height pass through
 * relayout(), which tells the parent layout and repaints, while a new tone or new marks only
 * repaint. The layout keeps its own copy of the font, so a font change has to reach it before
 * anything is measured again.
 */
#include "directed_text.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "kit/measure_cut.h"
#include "kit/night_area.h"
#include "kit/skins.h"

namespace {

constexpr int hintColumns = 70; // the widest size hint, in average characters

} // namespace

DirectedText::DirectedText(QWidget *parent)
    : DirectedText(QString(), parent)
{ }

DirectedText::DirectedText(const QString &raw, QWidget *parent)
    : LinkView(parent)
    , m_raw(raw)
    , m_layout(MeasureCut::head(raw, MeasureCut::tallest), font())
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
}

DirectedText::~DirectedText() = default;

void DirectedText::setRaw(const QString &raw)
{
    if (raw == m_raw)
        return;
    m_raw = raw;
    // Reading the markup costs as much as the text is long, and no page shows a megabyte of it.
    m_layout.setRaw(MeasureCut::head(raw, MeasureCut::tallest));
    relayout();
}

void DirectedText::setTone(std::function<Tone()> tone)
{
    m_tone = std::move(tone);
    update();
}

void DirectedText::setMarks(QList<Mark> marks)
{
    m_marks = std::move(marks);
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

int DirectedText::heightForWidth(int width) const
{
    return m_layout.heightForWidth(width);
}

QSize DirectedText::sizeHint() const
{
    // With average characters 7 pixels wide the cap is 490, so a text ideally 600 wide hints 490
    // and the height it wraps to there. The width is rounded up, as a fraction too little would
    // wrap a text that just fits.
    const qreal widest
        = std::min<qreal>(m_layout.idealWidth(), hintColumns * fontMetrics().averageCharWidth());
    const int width = int(std::ceil(widest));
    return {width, heightForWidth(width)};
}

QSize DirectedText::minimumSizeHint() const
{
    // Four capital Ms wide and no least height, so a parent layout may squeeze the text.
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
    const Skin &skin = Skins::current();
    // The colours are taken as the text is drawn, so the marks follow a change of appearance.
    QList<DirectedLayout::Selection> marks;
    marks.reserve(m_marks.size());
    for (const Mark &mark : std::as_const(m_marks)) {
        // The layout takes an end rather than a length: start 5 with length 3 becomes 5 to 8.
        marks.append({int(mark.start), int(mark.start + mark.length),
            NightArea::resolve(skin.accent.opacity(0.16), this), NightArea::resolve(skin.accent, this)});
    }
    m_layout.paint(painter, QPointF(), width(), NightArea::resolve(m_tone ? m_tone() : skin.text, this),
        std::nullopt, marks);
}

bool DirectedText::scrollAt(QPointF point, qreal dx)
{
    return m_layout.scrollAt(point, width(), dx);
}
