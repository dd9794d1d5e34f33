#include "styled_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "kit/measure_cut.h"
#include "kit/night_area.h"
#include "kit/skins.h"
#include "kit/text_paint.h"
#include "kit/tint.h"

namespace {

constexpr int labelHintColumns = 70; // the widest size hint, in average characters
constexpr qreal unwrappedWidth = 1e6; // a line width no text reaches
constexpr int sizeMemo = 8; // widths whose heights are remembered besides the laid-out one
// A text the size hint's width shows in more lines than this has its hint's height counted, not
// laid out.
constexpr int hintLines = 4;

} // namespace

// The lines of the text as laid out at one width, in one direction, with one link colour.
struct StyledLabel::Laid
{
    int width = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight; // the alignment's
    Qt::LayoutDirection textDirection = Qt::LeftToRight;
    QColor link;
    QTextLayout layout;
    int height = 0;
};

StyledLabel::StyledLabel(QWidget *parent)
    : StyledLabel(Markup::Styled(), QFont(), parent)
{ }

StyledLabel::StyledLabel(Markup::Styled text, QFont font, QWidget *parent)
    : LinkView(parent)
    , m_text(std::move(text))
    , m_font(std::move(font))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    Tint::repaint(this);
}

StyledLabel::~StyledLabel() = default;

void StyledLabel::leanLike(const QString &text)
{
    std::optional<Qt::LayoutDirection> direction;
    if (const std::optional<bool> rightToLeft = Markup::lean(text))
        direction = *rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    if (direction == m_textDirection)
        return;
    m_textDirection = direction;
    changed();
}

void StyledLabel::setText(Markup::Styled text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
    changed();
}

void StyledLabel::setTextFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    changed();
}

void StyledLabel::setTone(std::function<QColor()> tone)
{
    m_tone = std::move(tone);
    update();
}

void StyledLabel::setTone(std::function<Tone()> tone)
{
    setTone([this, tone = std::move(tone)] { return NightArea::resolve(tone(), this); });
}

void StyledLabel::setMaximumLines(int lines)
{
    if (lines != m_maximumLines) {
        m_maximumLines = std::max(0, lines);
        changed();
    }
    const qreal line = QFontMetricsF(m_font).lineSpacing() + m_spacing;
    setMaximumHeight(int(std::ceil(line * lines)) + 2);
}

void StyledLabel::setLineSpacing(qreal spacing)
{
    if (qFuzzyCompare(spacing + 1, m_spacing + 1))
        return;
    m_spacing = spacing;
    changed();
}

void StyledLabel::setStrike(std::function<std::optional<QColor>()> strike)
{
    m_strike = std::move(strike);
    update();
}

void StyledLabel::changed()
{
    m_laid.reset();
    m_naturalWidth.reset();
    m_heights.clear();
    updateGeometry();
    update();
}

const StyledLabel::Laid &StyledLabel::laid(int width) const
{
    const QColor link = NightArea::resolve(Skins::current().accent, this);
    const Qt::LayoutDirection direction = layoutDirection();
    const Qt::LayoutDirection textDirection = m_textDirection.value_or(direction);
    if (m_laid && m_laid->width == width && m_laid->direction == direction
        && m_laid->textDirection == textDirection && m_laid->link == link)
        return *m_laid;

    auto laid = std::make_unique<Laid>();
    laid->width = width;
    laid->direction = direction;
    laid->textDirection = textDirection;
    laid->link = link;
    QTextLayout &layout = laid->layout;
    // A line feed ends a line; QTextLayout breaks only at the line separator.
    QString text = shownText(width);
    const qsizetype shown = std::min(text.size(), m_text.text.size());
    text.replace(u'\n', QChar::LineSeparator);
    layout.setText(text);
    layout.setFont(m_font);
    layout.setFormats(shownFormats(link, shown));
    QTextOption option;
    option.setTextDirection(textDirection);
    // Absolute, so that the leading edge is the layout direction's whatever the text's is.
    option.setAlignment(Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);

    qreal y = 0;
    if (!m_text.text.isEmpty()) {
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(width, 1));
            if (y > 0)
                y += m_spacing;
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
    }
    laid->height = int(std::ceil(y));
    m_laid = std::move(laid);
    return *m_laid;
}

int StyledLabel::heightForWidth(int width) const
{
    if (m_laid && m_laid->width == width && m_laid->direction == layoutDirection())
        return m_laid->height;
    if (const auto known = m_heights.constFind(width); known != m_heights.cend())
        return *known;
    // Layouts ask for a few widths in turn; remembering them keeps one pass from laying out twice.
    const int height = laid(width).height;
    if (m_heights.size() >= sizeMemo)
        m_heights.clear();
    m_heights.insert(width, height);
    return height;
}

QSize StyledLabel::sizeHint() const
{
    // The unwrapped width costs a layout of the whole text: asked again at every layout pass, a
    // long text would be laid out over and over.
    if (!m_naturalWidth)
        m_naturalWidth = naturalWidth();
    return {*m_naturalWidth, hintHeight(std::max(*m_naturalWidth, 1))};
}

int StyledLabel::hintHeight(int width) const
{
    if (m_laid && m_laid->width == width && m_laid->direction == layoutDirection())
        return m_laid->height;
    if (const auto known = m_heights.constFind(width); known != m_heights.cend())
        return *known;
    // The hint's width is rarely the one the label is shown at: its layouts ask the height at
    // their own width. Shaping thousands of characters there would be work thrown away, so a text
    // longer than a few lines counts its lines at the font's average width instead.
    const QString text = shownText(width);
    if (text.size() <= MeasureCut::fitting(m_font, width, hintLines))
        return heightForWidth(width);
    const QFontMetricsF metrics(m_font);
    const qreal perLine = std::max<qreal>(1, width / std::max<qreal>(1, metrics.averageCharWidth()));
    qsizetype lines = 0;
    for (qsizetype from = 0;;) {
        const qsizetype found = text.indexOf(u'\n', from);
        const qsizetype end = found < 0 ? text.size() : found;
        lines += std::max<qsizetype>(1, qsizetype(std::ceil(qreal(end - from) / perLine)));
        if (found < 0)
            break;
        from = found + 1;
    }
    if (m_maximumLines > 0)
        lines = std::min<qsizetype>(lines, m_maximumLines);
    return int(std::ceil(qreal(lines) * metrics.height() + qreal(lines - 1) * m_spacing));
}

QString StyledLabel::shownText(int width) const
{
    return MeasureCut::shown(m_text.text, m_font, width, m_maximumLines);
}

QList<QTextLayout::FormatRange> StyledLabel::shownFormats(const QColor &link, qsizetype shown) const
{
    QList<QTextLayout::FormatRange> formats = TextPaint::formats(m_text.runs, link);
    if (shown >= m_text.text.size())
        return formats;
    QList<QTextLayout::FormatRange> out;
    for (QTextLayout::FormatRange range : std::as_const(formats)) {
        if (range.start >= shown)
            continue;
        range.length = int(std::min<qsizetype>(range.length, shown - range.start));
        out.append(range);
    }
    return out;
}

int StyledLabel::naturalWidth() const
{
    const QFontMetricsF metrics(m_font);
    const qreal widestHint = labelHintColumns * metrics.averageCharWidth();
    // No hint is wider than its widest line; the lines looked at are those a hint's height is
    // laid out for (see hintHeight), as many as can show when fewer.
    const qsizetype most = std::min(MeasureCut::fitting(m_font, widestHint, hintLines),
        MeasureCut::fitting(m_font, widestHint, m_maximumLines));
    QString text = MeasureCut::head(m_text.text, most);
    // A paragraph of more characters than one line of the widest hint holds is at least that
    // wide: the hint is the widest, and its thousands of characters need no shaping to say so.
    const qsizetype holds = MeasureCut::fitting(m_font, widestHint, 1);
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype end = text.indexOf(u'\n', from);
        const qsizetype to = end < 0 ? text.size() : end;
        if (to - from > holds)
            return int(std::ceil(widestHint));
        from = to + 1;
    }
    const qsizetype shown = std::min(text.size(), m_text.text.size());
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout probe(text, m_font);
    probe.setFormats(shownFormats(QColor(), shown));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    probe.setTextOption(option);
    probe.beginLayout();
    qreal widest = 0;
    for (QTextLine line = probe.createLine(); line.isValid(); line = probe.createLine()) {
        line.setLineWidth(unwrappedWidth);
        widest = std::max(widest, line.naturalTextWidth());
    }
    probe.endLayout();
    return int(std::ceil(std::min<qreal>(widest, widestHint)));
}

QSize StyledLabel::minimumSizeHint() const
{
    const int width = int(std::ceil(4 * QFontMetricsF(m_font).horizontalAdvance(u'M')));
    return {width, 0};
}

QUrl StyledLabel::linkAt(const QPointF &point) const
{
    const std::optional<int> at = TextPaint::characterAt(laid(width()).layout, point);
    return at ? m_text.linkAt(*at) : QUrl();
}

bool StyledLabel::scrollAt(QPointF, qreal)
{
    return false; // no tables here
}

void StyledLabel::changeEvent(QEvent *event)
{
    LinkView::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        m_heights.clear();
        updateGeometry();
        update();
    } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        update();
    }
}

void StyledLabel::paintEvent(QPaintEvent *event)
{
    const Laid &drawn = laid(width());
    QPainter painter(this);
    painter.setClipRect(event->rect());
    painter.setPen(m_tone ? m_tone() : NightArea::resolve(Skins::current().text, this));
    // Only the lines in the rectangle asked for: a long text in a scrolled page draws a screenful.
    drawn.layout.draw(&painter, QPointF(), {}, QRectF(event->rect()));

    const std::optional<QColor> strike = m_strike ? m_strike() : std::nullopt;
    if (!strike || !strike->isValid())
        return;
    // One rule through each line's text at the font's own strike-out height.
    const QFontMetricsF metrics(m_font);
    QPen pen(*strike);
    pen.setWidthF(std::max<qreal>(1, metrics.lineWidth()));
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < drawn.layout.lineCount(); ++i) {
        const QTextLine line = drawn.layout.lineAt(i);
        const QRectF text = line.naturalTextRect();
        if (text.width() <= 0)
            continue;
        const qreal y = line.y() + line.ascent() - metrics.strikeOutPos();
        painter.drawLine(QPointF(text.left(), y), QPointF(text.right(), y));
    }
}
