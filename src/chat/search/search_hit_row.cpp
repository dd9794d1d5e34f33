/*
 * Holds the found hits in a list model and draws each as a card with a header, up to five lines of
 * text and, for a task, a thread button. partsOf() is the one source of the geometry: sizeHint(),
 * paint() and controls() all call it, so what is measured, drawn and clicked agrees. Text goes
 * through shown(), which shortens it, and then layOutHit(), which breaks it into lines for both
 * measuring and painting. Measured heights are cached by row and dropped when the model resets.
 * Clicks arrive in editorEvent() and leave as the openHit or openThread signal.
 */
#include "chat/search/search_hit_row.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextCharFormat>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "chat/search/search_mark.h"
#include "core/clock.h"
#include "core/dates.h"
#include "core/lang.h"
#include "core/markup.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int sideMargin = 14; // the list's own padding
constexpr int cardGap = 8; // between cards
constexpr int cardPadding = 12; // inside a card
constexpr int partSpacing = 6; // between a card's parts
constexpr int cardRadius = 14;
// Bounds both the lines laid out and the line breaks shown() looks for, so the two stay in step.
constexpr int mostLines = 5;
constexpr int threadHeight = 32;
constexpr int symbolSize = 10;
constexpr int threadSymbolSize = 16;
// Five lines of the widest row never hold more than this; the rest of a long text is never laid
// out, so a megabyte-long hit draws as fast as a short one.
constexpr qsizetype mostShown = 3000;

// Measuring and painting both take the font from here; with different fonts the computed widths
// would not fit the drawn text. The same goes for threadFont().
QFont authorFont()
{
    return TextStyle::weighted(TextStyle::caption2(), QFont::Bold);
}

QFont threadFont()
{
    return TextStyle::weighted(TextStyle::caption(), QFont::DemiBold);
}

QString stampOf(const SearchHit &hit)
{
    // The clock counts in seconds, so 12.3456 becomes 12345 whole milliseconds.
    const auto now = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(Clock::shared().now() * 1000)));
    return Dates::stamp(hit.createdAt, now);
}

// The text lines of a hit laid out at `width`, at most five; the last one leaves room for an
// ellipsis when the text goes on past it. Returns whether it does.
bool layOutHit(QTextLayout &layout, const QString &text, bool more, bool rightToLeft, int width,
    const QList<QTextLayout::FormatRange> &marks = {})
{
    // The ellipsis is measured in the same font as the text, since its width is taken off the last
    // line here and paint() draws it into that room.
    const QFont font = TextStyle::callout();
    const qreal ellipsis = QFontMetricsF(font).horizontalAdvance(QChar(0x2026));
    QTextOption option;
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // The text's own leading edge, whatever the interface's direction.
    option.setAlignment(Qt::AlignAbsolute | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setText(text);
    layout.setFont(font);
    layout.setTextOption(option);
    // Set before the lines are broken, because bold marks are wider than plain text and can move a
    // break.
    layout.setFormats(marks);
    layout.beginLayout();
    qreal y = 0;
    bool cut = false;
    for (int count = 0; count < mostLines; ++count) {
        // An invalid line means the text is used up, so a short hit ends with fewer than five
        // lines.
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The full width is tried first to learn whether text remains. If it does, the fifth line
        // is broken again, narrower: at width 300 with an ellipsis of 12 it gets 288.
        // Right-to-left text then starts at x = 12, leaving the gap on its left, where the line
        // ends.
        if (count == mostLines - 1 && (more || line.textStart() + line.textLength() < text.size())) {
            cut = true;
            line.setLineWidth(std::max<qreal>(0, width - ellipsis));
            if (rightToLeft)
                line.setPosition({ellipsis, y});
            else
                line.setPosition({0, y});
        } else {
            line.setPosition({0, y});
        }
        y += line.height();
    }
    layout.endLayout();
    return cut;
}

qreal heightOf(const QTextLayout &layout)
{
    qreal height = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        height += layout.lineAt(i).height();
    return height;
}

} // namespace

// ---- model

void SearchHitModel::setHits(QList<SearchHit> hits, QString searched)
{
    // The sheet passes its hits on every render. Without this check each one would reset the view,
    // losing the scroll position, the current row and the cached heights.
    if (hits == m_hits && searched == m_searched)
        return;
    // A new phrase alone also resets the model: it moves the bold marks, which can change how the
    // text wraps and how high a card is.
    beginResetModel();
    m_hits = std::move(hits);
    m_searched = std::move(searched);
    endResetModel();
}

// Walks the list and gives the first match, or -1 when no hit has this seq.
int SearchHitModel::rowOf(qint64 seq) const
{
    for (int row = 0; row < m_hits.size(); ++row) {
        if (m_hits[row].seq == seq)
            return row;
    }
    return -1;
}

int SearchHitModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_hits.size());
}

QVariant SearchHitModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_hits.size())
        return {};
    const SearchHit &hit = m_hits[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return hit.text;
    case Qt::AccessibleTextRole:
        // Screen readers get what a glance at the card gives, not a megabyte of text.
        return SearchHitRow::author(hit.role) + u", "_s + stampOf(hit) + u": "_s + hit.text.left(300);
    case SeqRole:
        return hit.seq;
    case TaskRole: {
        // A hit without a task gives an invalid QVariant, which a reader can tell apart from a
        // number.
        const auto task = hit.task();
        return task ? QVariant(*task) : QVariant();
    }
    default:
        return {};
    }
}

// ---- row

SearchHitRow::SearchHitRow(SearchHitModel *model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{
    // The cache is keyed by row number, and after a reset the same row may hold another hit or
    // other marks.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { m_heights.clear(); });
}

QString SearchHitRow::author(const QString &role)
{
    // Any role other than "user" is labelled as the assistant.
    return role == u"user"_s ? L::t(u"אתה"_s, u"You"_s, u"Вы"_s)
                             : L::t(u"העוזר"_s, u"Assistant"_s, u"Ассистент"_s);
}

// One text for the button's measured width, its drawn label and its control label.
QString SearchHitRow::threadText(qint64 number)
{
    return L::t(u"כל השרשור של משימה"_s, u"Whole thread of task"_s, u"Вся ветка задачи"_s) + u" #"_s
        + QString::number(number);
}

SearchHitRow::Shown SearchHitRow::shown(const SearchHit &hit) const
{
    Shown out;
    // Two limits apply, and the earlier one wins: the length cap and the fifth line break.
    qsizetype end = std::min(hit.text.size(), mostShown);
    // Whatever follows the fifth line break starts a sixth line, which never shows.
    qsizetype breaks = 0;
    // For "a\nb\nc\nd\ne\nf" the fifth break is at index 9, so the text ends after "e" and `more`
    // is true, as 9 is less than the length of 11.
    for (qsizetype at = 0; at < end; ++at) {
        if (hit.text[at] == u'\n' && ++breaks == mostLines) {
            end = at;
            break;
        }
    }
    // A cut between the two halves of a surrogate pair would leave a broken character at the end,
    // so the first half goes too.
    if (end > 0 && end < hit.text.size() && hit.text[end - 1].isHighSurrogate())
        --end;
    out.text = hit.text.left(end);
    out.more = end < hit.text.size();
    // A text layout breaks lines only at line separators; same length, so the marks stay put.
    out.text.replace(u'\n', QChar::LineSeparator);
    out.text.replace(u'\r', QChar::LineSeparator);
    // Text without a lean of its own is laid out left to right.
    out.rightToLeft = Markup::lean(out.text).value_or(false);
    return out;
}

QList<QTextLayout::FormatRange> SearchHitRow::marks(const QString &text, const QColor &ink) const
{
    QTextCharFormat mark;
    // Measuring passes an invalid colour: the ink does not affect the width, while the bold weight
    // set below does.
    if (ink.isValid())
        mark.setForeground(ink);
    mark.setFontWeight(QFont::Bold);
    return SearchMark::formats(SearchMark::marked(text, m_model->searched()), mark);
}

int SearchHitRow::textHeight(const SearchHit &hit, int width) const
{
    const Shown text = shown(hit);
    QTextLayout layout;
    // Measured with the marks it is drawn with: a bold phrase can take the text onto a line more.
    layOutHit(layout, text.text, text.more, text.rightToLeft, width, marks(text.text, QColor()));
    const qreal measured = heightOf(layout);
    // Rounded up so the last line is not clipped by a fraction of a pixel, and at least one line
    // high even if the text is empty.
    return std::max(int(std::ceil(measured)), QFontMetrics(TextStyle::callout()).height());
}

// Works from the top down: header, text, then the thread button. Everything is computed left to
// right; the header and text span the full inner width, so here only the button needs mirroring. A
// row 560 wide at x = 0 gives a card from 14 with width 532 and an inner area from 26 with width
// 508.
SearchHitRow::Parts SearchHitRow::partsOf(
    const SearchHit &hit, const QRect &rowRect, Qt::LayoutDirection direction) const
{
    Parts parts;
    parts.card = rowRect.adjusted(sideMargin, cardGap / 2, -sideMargin, -cardGap / 2);
    const QRect inner = parts.card.adjusted(cardPadding, cardPadding, -cardPadding, -cardPadding);
    const int headerHeight = std::max(QFontMetrics(authorFont()).height(), symbolSize);
    parts.header = QRect(inner.left(), inner.top(), inner.width(), headerHeight);
    const int row = m_model->rowOf(hit.seq);
    int height = 0;
    const auto known = m_heights.constFind(row);
    // A cached height counts only for the width it was measured at; after a resize it is measured
    // again and the entry replaced. A hit not found in the model is measured without being cached.
    if (row >= 0 && known != m_heights.cend() && known->first == inner.width()) {
        height = known->second;
    } else {
        height = textHeight(hit, inner.width());
        if (row >= 0)
            m_heights.insert(row, {inner.width(), height});
    }
    // QRect::bottom() is the last row inside the rectangle, so the +1 gives the first row below
    // it.
    parts.text = QRect(inner.left(), parts.header.bottom() + 1 + partSpacing, inner.width(), height);
    if (const auto task = hit.task()) {
        const int labelWidth
            = threadSymbolSize + 6 + QFontMetrics(threadFont()).horizontalAdvance(threadText(*task));
        // A label wider than the card's inner area is capped, so the button does not stick out of
        // the card.
        const QRect thread(inner.left(), parts.text.bottom() + 1 + partSpacing,
            std::min(labelWidth, inner.width()), threadHeight);
        parts.thread = QStyle::visualRect(direction, parts.card, thread);
    }
    return parts;
}

QSize SearchHitRow::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_model->hits().size())
        return {};
    const SearchHit &hit = m_model->hits()[index.row()];
    // Keeps at least 40 pixels for the text when the view offers a tiny or empty rectangle: 2 *
    // (14 + 12) + 40 = 92.
    const int width = std::max(option.rect.width(), 2 * (sideMargin + cardPadding) + 40);
    // The height passed in is arbitrary: it affects only the card's bottom edge, which is not read
    // here.
    const Parts parts = partsOf(hit, QRect(0, 0, width, 10000), option.direction);
    const int bottom = parts.thread ? parts.thread->bottom() : parts.text.bottom();
    // Adds the card's lower padding and the lower half of the gap; partsOf() has already put the
    // other half above the card. Two neighbours thus stand 4 + 4 = 8 apart.
    return {width, bottom + 1 + cardPadding + cardGap / 2};
}

QList<SearchHitRow::Control> SearchHitRow::controls(
    const QModelIndex &index, const QRect &rowRect, Qt::LayoutDirection direction) const
{
    if (!index.isValid() || index.row() >= m_model->hits().size())
        return {};
    const SearchHit &hit = m_model->hits()[index.row()];
    const Parts parts = partsOf(hit, rowRect, direction);
    const QString seq = QString::number(hit.seq);
    QList<Control> out;
    // The whole card above the thread button opens the hit.
    const QRect open(parts.card.left(), parts.card.top(), parts.card.width(),
        (parts.text.bottom() + 1 + (parts.thread ? partSpacing / 2 : cardPadding)) - parts.card.top());
    // With a thread button this area ends 3 pixels below the text, short of the button, so the two
    // never overlap; without one it reaches the card's lower edge.
    out.append({u"search.hit."_s + seq, author(hit.role), open});
    if (parts.thread)
        out.append({u"search.thread."_s + seq, threadText(*hit.task()), *parts.thread});
    return out;
}

void SearchHitRow::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_model->hits().size())
        return;
    const SearchHit &hit = m_model->hits()[index.row()];
    const Skin &skin = Skins::current();
    const bool mine = hit.role == u"user"_s;
    const Qt::LayoutDirection direction = option.direction;
    const Parts parts = partsOf(hit, option.rect, direction);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(parts.card), cardRadius, cardRadius);
    painter->fillPath(card, mine ? skin.accent.opacity(0.14).resolve() : skin.panel.resolve());
    // Marks the current row for the keyboard, as the list shows no selection.
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(skin.accent.resolve(), 1.5));
        painter->drawPath(card);
    }

    // Header: author at the leading end, time and chevron at the trailing end.
    const QRect header = parts.header;
    const QString who = author(hit.role);
    painter->setFont(authorFont());
    painter->setPen((mine ? skin.accent : skin.accent2).resolve());
    const int whoWidth = QFontMetrics(authorFont()).horizontalAdvance(who);
    // The rectangle is exactly as wide as the name and already mirrored, so the alignment flag
    // does not move the text.
    painter->drawText(
        QStyle::visualRect(direction, header, QRect(header.left(), header.top(), whoWidth, header.height())),
        Qt::AlignVCenter | Qt::AlignLeft, who);
    const QRect chevron(
        header.right() + 1 - symbolSize, header.center().y() - symbolSize / 2, symbolSize, symbolSize);
    Symbols::paint(*painter, QStyle::visualRect(direction, header, chevron), u"chevron.forward"_s,
        skin.faint.resolve(), direction);
    const QFont stampFont = TextStyle::system(10);
    const QString when = stampOf(hit);
    const int whenWidth = QFontMetrics(stampFont).horizontalAdvance(when);
    // Placed back from the chevron: with the chevron at 524 and a stamp 40 wide, it starts at 524
    // - 6 - 40 = 478, and is then mirrored as needed.
    const QRect whenRect(chevron.left() - 6 - whenWidth, header.top(), whenWidth, header.height());
    painter->setFont(stampFont);
    painter->setPen(skin.faint.resolve());
    painter->drawText(
        QStyle::visualRect(direction, header, whenRect), Qt::AlignVCenter | Qt::AlignLeft, when);

    // The text in its own direction, whatever the interface's, with the phrase marked.
    const Shown text = shown(hit);
    QTextLayout layout;
    // Same text, width and bold marks as in textHeight(), so the lines break alike and fill the
    // height reserved for them.
    const bool cut = layOutHit(layout, text.text, text.more, text.rightToLeft, parts.text.width(),
        marks(text.text, skin.accent.resolve()));
    painter->setPen(skin.text.resolve());
    // Two spare pixels on each side let glyphs reach slightly past their line; above and below,
    // the clip is exact.
    painter->setClipRect(parts.text.adjusted(-2, 0, 2, 0));
    layout.draw(painter, parts.text.topLeft());
    if (cut && layout.lineCount() > 0) {
        const QTextLine last = layout.lineAt(layout.lineCount() - 1);
        const QFont font = TextStyle::callout();
        const qreal ellipsis = QFontMetricsF(font).horizontalAdvance(QChar(0x2026));
        const qreal x = text.rightToLeft ? parts.text.right() + 1 - last.naturalTextWidth() - ellipsis
                                         : parts.text.left() + last.naturalTextWidth();
        painter->setFont(font);
        painter->drawText(QPointF(x, parts.text.top() + last.y() + last.ascent()), QString(QChar(0x2026)));
    }
    // The button lies below the text area, so the clip has to be lifted before it is drawn.
    painter->setClipping(false);

    if (parts.thread) {
        const QRect button = *parts.thread;
        const QColor accent = skin.accent.resolve();
        // partsOf() has already mirrored the button within the card; this mirrors the symbol and
        // label within the button.
        const QRect symbol = QStyle::visualRect(direction, button,
            QRect(button.left(), button.center().y() - threadSymbolSize / 2, threadSymbolSize,
                threadSymbolSize));
        Symbols::paint(*painter, symbol, u"text.bubble"_s, accent, direction);
        const QRect label = QStyle::visualRect(direction, button,
            QRect(button.left() + threadSymbolSize + 6, button.top(), button.width() - threadSymbolSize - 6,
                button.height()));
        painter->setFont(threadFont());
        painter->setPen(accent);
        painter->drawText(label, Qt::AlignVCenter | Qt::AlignLeft, threadText(*hit.task()));
    }
    painter->restore();
}

// Acts on the release of the left button, computing the areas anew from the rectangle the row is
// drawn in.
bool SearchHitRow::editorEvent(
    QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !index.isValid() || index.row() >= m_model->hits().size())
        return false;
    const QPoint at = mouse->position().toPoint();
    for (const Control &control : controls(index, option.rect, option.direction)) {
        if (!control.rect.contains(at))
            continue;
        // The identifier's prefix tells the two controls apart, so it has to match the one given
        // in controls().
        if (control.identifier.startsWith(u"search.thread."_s)) {
            if (const auto task = m_model->hits()[index.row()].task())
                Q_EMIT openThread(*task);
        } else {
            Q_EMIT openHit(index.row());
        }
        return true;
    }
    // A release in the gaps, such as beside the thread button, opens nothing.
    return false;
}
