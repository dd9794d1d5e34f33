#include "kit/night_area.h"
#include "kit/clamped_text.h"

#include <algorithm>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include "core/bidi.h"
#include "kit/measure_cut.h"
#include "kit/skins.h"
#include "kit/tint.h"

namespace {

constexpr int clampedHintWidth = 4096; // wider than any window

} // namespace

ClampedText::ClampedText(const QFont &font, Tone Skin::*tone, int lines, QWidget *parent)
    : QWidget(parent)
    , m_font(font)
    , m_tone(tone)
    , m_lines(std::max(1, lines))
{
    setFont(font);
    m_lean = Bidi::direction(m_text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    Tint::repaint(this);
}

void ClampedText::setFixedTone(const Tone &tone)
{
    m_fixedTone = tone;
    update();
}

void ClampedText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The lean of what can show: a text of megabytes is not read whole for it.
    m_lean = Bidi::direction(MeasureCut::head(m_text, MeasureCut::tallest));
    forget();
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ClampedText::setShrinkLimit(qreal share)
{
    m_shrinkLimit = std::clamp(share, 0.1, 1.0);
    forget();
    updateGeometry();
    update();
}

QString ClampedText::laid(const QFont &font, int width) const
{
    return MeasureCut::shown(m_text, font, width, m_lines);
}

QList<std::pair<int, int>> ClampedText::spans(const QString &laid, const QFont &font, int width) const
{
    QList<std::pair<int, int>> out;
    if (laid.isEmpty() || width <= 0)
        return out;
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(textDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        out.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    return out;
}

QFont ClampedText::fittedFont(int width) const
{
    if (m_shrinkLimit >= 1.0)
        return m_font;
    if (const auto found = m_fits.constFind(width); found != m_fits.constEnd())
        return *found;
    QFont font = m_font;
    const int full = m_font.pixelSize() > 0 ? m_font.pixelSize() : QFontInfo(m_font).pixelSize();
    const int smallest = qCeil(full * m_shrinkLimit);
    for (int pixels = full; pixels >= smallest; --pixels) {
        font.setPixelSize(pixels);
        if (spans(laid(font, width), font, width).size() <= m_lines)
            break;
    }
    if (m_fits.size() > 8)
        m_fits.clear();
    m_fits.insert(width, font);
    return font;
}

QStringList ClampedText::shown(const QFont &font, int width) const
{
    QStringList out;
    const QString text = laid(font, width);
    const QList<std::pair<int, int>> lines = spans(text, font, width);
    const QFontMetrics metrics(font);
    for (qsizetype i = 0; i < lines.size() && i < m_lines; ++i) {
        if (i == m_lines - 1 && lines.size() > m_lines)
            out.append(metrics.elidedText(text.mid(lines[i].first).simplified(), Qt::ElideRight, width));
        else
            out.append(text.mid(lines[i].first, lines[i].second).trimmed());
    }
    return out;
}

QStringList ClampedText::shownLines(int width) const
{
    // Layouts ask again and again for the same few widths, and every paint draws at one of them;
    // breaking the lines is the cost.
    if (const auto found = m_shown.constFind(width); found != m_shown.constEnd())
        return *found;
    const QStringList lines = shown(fittedFont(width), width);
    if (m_shown.size() > 8)
        m_shown.clear();
    m_shown.insert(width, lines);
    return lines;
}

int ClampedText::heightForWidth(int width) const
{
    return int(shownLines(width).size()) * QFontMetrics(fittedFont(width)).lineSpacing();
}

QColor ClampedText::color() const
{
    return NightArea::resolve(m_fixedTone ? *m_fixedTone : Skins::current().*m_tone, this);
}

QSize ClampedText::sizeHint() const
{
    if (m_hint)
        return *m_hint;
    // The width of the text on one line; no layout gives more than the widest plausible line.
    const int width = MeasureCut::oneLineWidth(m_text, m_font, clampedHintWidth) + 1;
    // A text that shrinks, or breaks its own lines, has its height measured at that width. Any
    // other takes one line when it fits there, and when wider the lines its length asks for: a
    // layout at a width no window gives it would shape it once more, for a hint that the height
    // at the width it is given overrides.
    const QString shown = laid(m_font, width);
    if (m_shrinkLimit < 1.0 || shown.isEmpty() || shown.contains(u'\n')
        || shown.contains(QChar::LineSeparator)) {
        m_hint = QSize(width, heightForWidth(width));
    } else {
        const qsizetype lines = width <= clampedHintWidth
            ? 1
            : std::min<qsizetype>(
                m_lines, MeasureCut::guessedLines(shown, QFontMetricsF(m_font).averageCharWidth(), width));
        m_hint = QSize(width, int(lines) * QFontMetrics(m_font).lineSpacing());
    }
    return *m_hint;
}

QSize ClampedText::minimumSizeHint() const
{
    return {0, m_text.isEmpty() ? 0 : QFontMetrics(fittedFont(width())).lineSpacing()};
}

void ClampedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setLayoutDirection(textDirection());
    painter.setPen(color());
    const QFont font = fittedFont(width());
    painter.setFont(font);
    // The widget's leading edge, whichever way the text itself reads.
    const Qt::Alignment edge = m_centred       ? Qt::AlignHCenter
        : layoutDirection() == Qt::RightToLeft ? Qt::AlignRight | Qt::AlignAbsolute
                                               : Qt::AlignLeft | Qt::AlignAbsolute;
    const int step = QFontMetrics(font).lineSpacing();
    int top = 0;
    for (const QString &line : shownLines(width())) {
        painter.drawText(QRect(0, top, width(), step), int(edge | Qt::AlignVCenter), line);
        top += step;
    }
}

void ClampedText::setCentred(bool centred)
{
    if (centred == m_centred)
        return;
    m_centred = centred;
    update();
}

void ClampedText::setOwnDirection(bool own)
{
    if (own == m_ownDirection)
        return;
    m_ownDirection = own;
    forget();
    updateGeometry();
    update();
}

Qt::LayoutDirection ClampedText::textDirection() const
{
    return m_ownDirection ? m_lean : layoutDirection();
}

void ClampedText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        forget();
        updateGeometry();
    }
}

void ClampedText::forget()
{
    m_fits.clear();
    m_shown.clear();
    m_hint.reset();
}
