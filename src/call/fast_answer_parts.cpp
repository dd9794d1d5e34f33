/*
 * Turns the sources, text and badge of a fast answer into small widgets. sourceRow() decides once
 * whether a source is a link, and FastSourceRow takes its cursor, click, symbol and colour from
 * that verdict. FastSources rebuilds its rows when the list changes. FastAnswerText remembers
 * measured heights, so its text has to be changed through setAnswer(), which forgets them.
 */
#include "call/fast_answer_parts.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/lang.h"
#include "core/open_address.h"
#include "core/rux_perf.h"
#include "kit/ink.h"
#include "kit/skin.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"

using namespace Qt::StringLiterals;

namespace FastAnswerParts {

SourceRow sourceRow(const Call::FastAnswer::Source &source)
{
    if (!source.url.isEmpty()) {
        // StrictMode makes a malformed address invalid; the default mode would try to repair it
        // and might open something other than what was sent.
        const QUrl url(source.url, QUrl::StrictMode);
        // The service's address goes out only through openAddress: a scheme it refuses is no link.
        if (url.isValid() && canOpenAddress(url)) {
            const QString text = !source.title.isEmpty() ? source.title
                : !url.host().isEmpty()                  ? url.host()
                                                         : source.url;
            return {true, text, url};
        }
    }
    // The refused address is not shown either, so a source without a title gives an empty text
    // here.
    return {false, source.title, {}};
}

QString modelLabel(const QString &model)
{
    if (model == u"gpt-6-luna"_s)
        return u"GPT-6 Luna"_s;
    return RuxPerf::model(model);
}

QString badgeLead()
{
    return L::current() == L::Language::He ? u"\u200F"_s : QString();
}

} // namespace FastAnswerParts

namespace {

// Used by the size hints and by the painting, which must agree or the text would be cut short.
constexpr int sourceSymbolSize = 12;
constexpr int sourceGap = 6;

} // namespace

FastSourceRow::FastSourceRow(FastAnswerParts::SourceRow row, std::function<Tone()> linkTone, QWidget *parent)
    : QAbstractButton(parent)
    , m_row(std::move(row))
    , m_linkTone(std::move(linkTone))
{
    setFont(TextStyle::caption());
    // The row paints itself, but the button's text and accessible name are still set for code and
    // screen readers that ask for them.
    setText(m_row.text);
    setAccessibleName(m_row.text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_row.link) {
        setCursor(Qt::PointingHandCursor);
        setToolTip(m_row.url.toDisplayString());
        connect(this, &QAbstractButton::clicked, this, [this] { openAddress(m_row.url); });
    } else {
        // A plain row has no click handler, so tabbing to it would lead nowhere.
        setFocusPolicy(Qt::NoFocus);
    }
}

QSize FastSourceRow::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {sourceSymbolSize + sourceGap + metrics.horizontalAdvance(m_row.text),
        std::max(metrics.height(), sourceSymbolSize) + 2};
}

QSize FastSourceRow::minimumSizeHint() const
{
    // Leaves out the text: the row may shrink to 12 + 6 = 18 pixels wide, and paintEvent() elides
    // what does not fit.
    return {sourceSymbolSize + sourceGap, sizeHint().height()};
}

void FastSourceRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The link tone is asked for on each paint and for links alone; a plain row does not call the
    // function.
    const QColor color = m_row.link ? m_linkTone().resolve() : Skins::current().dim.resolve();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int symbolTop = (height() - sourceSymbolSize) / 2;
    const QRect symbol(rtl ? width() - sourceSymbolSize : 0, symbolTop, sourceSymbolSize, sourceSymbolSize);
    Symbols::paint(painter, symbol, m_row.link ? u"link"_s : u"globe"_s, color);
    // Mirrored by direction. In a row 200 wide, left to right puts the symbol at 0 and the text
    // from 18 on; right to left puts the symbol at 188 and ends the text at 182.
    const QRect text = rect().adjusted(
        rtl ? 0 : sourceSymbolSize + sourceGap, 0, rtl ? -(sourceSymbolSize + sourceGap) : 0, 0);
    painter.setPen(color);
    painter.setFont(font());
    const QString shown = painter.fontMetrics().elidedText(m_row.text, Qt::ElideRight, text.width());
    painter.drawText(text, int(Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft)), shown);
}

FastSources::FastSources(std::function<Tone()> linkTone, QWidget *parent)
    : QWidget(parent)
    , m_linkTone(std::move(linkTone))
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
}

void FastSources::setSources(const QList<Call::FastAnswer::Source> &sources)
{
    if (sources == m_sources && m_column->count() == sources.size())
        return;
    m_sources = sources;
    // takeAt() hands over the layout item but leaves its widget a child of this one, so both are
    // deleted. Deleting at once also keeps old rows out of rows(), which searches the children.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Call::FastAnswer::Source &source : sources)
        m_column->addWidget(new FastSourceRow(FastAnswerParts::sourceRow(source), m_linkTone));
    setVisible(!sources.isEmpty());
}

QList<FastSourceRow *> FastSources::rows() const
{
    return findChildren<FastSourceRow *>(Qt::FindDirectChildrenOnly);
}

FastAnswerText::FastAnswerText(QWidget *parent)
    : QLabel(parent)
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void FastAnswerText::setAnswer(const QString &text)
{
    if (text == QLabel::text())
        return;
    // Heights measured for the old text would be wrong for the new one. They go before setText(),
    // which can make the layout ask again.
    m_heights.clear();
    setText(text);
}

// Looks for the width among the remembered ones before measuring. New entries go in front and four
// are kept, so a fifth width pushes out the one measured longest ago.
int FastAnswerText::heightForWidth(int width) const
{
    for (const auto &[known, height] : m_heights)
        if (known == width)
            return height;
    const int height = QLabel::heightForWidth(width);
    m_heights.prepend({width, height});
    if (m_heights.size() > 4)
        m_heights.removeLast();
    return height;
}

QSize FastAnswerText::sizeHint() const
{
    // Before it is placed the layout asks its height for the width it gives.
    if (width() <= 0)
        return minimumSizeHint();
    return {width(), heightForWidth(width())};
}

QSize FastAnswerText::minimumSizeHint() const
{
    // No width of its own and one line of height, so a long word cannot force the page wider.
    return {0, fontMetrics().height()};
}

FastBadge::FastBadge(QWidget *parent)
    : QWidget(parent)
{
    setFont(TextStyle::semibold(TextStyle::caption2()));
    // Maximum keeps the capsule from stretching into spare width beside it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void FastBadge::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // The layout must learn the new width; update() is still needed, since a text of equal width
    // would cause no resize and so no repaint.
    updateGeometry();
    update();
}

QSize FastBadge::sizeHint() const
{
    // An advance of 100 asks for a width of 120, and paintEvent() elides at 120 - 12 = 108, which
    // leaves 8 pixels to spare.
    const QFontMetrics metrics(font());
    // A little beyond the advance: the middle dots' rounding must not cut the last letters.
    return {metrics.horizontalAdvance(m_text) + 20, metrics.height() + 8};
}

void FastBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath capsule;
    // A radius of half the height makes the ends full half circles.
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(capsule, Ink::amber().opacity(0.12).resolve());
    painter.setPen(Ink::amber().resolve());
    painter.setFont(font());
    const QString shown = painter.fontMetrics().elidedText(m_text, Qt::ElideRight, width() - 12);
    painter.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignCenter, shown);
}
