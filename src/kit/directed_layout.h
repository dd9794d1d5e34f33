#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

#include "core/markup.h"
#include "kit/text_paint.h"

class QPainter;

// The layout behind DirectedText and the chat's painted message text: a marked-up text cut into
// text runs and pipe tables, each run of lines of one direction laid out in its own direction and
// aligned to its own leading edge, each table a ProjectTable ("chat.table") fitted to the width,
// scrolling sideways when its columns cannot fit, and laid out right to left when its cells lean
// that way. Sizes go through TextSizeMemo, so a text measured once at a width is
// not measured again while lists scroll; the lines themselves are laid out only for painting and
// hit-testing, and kept for the last width until released; a block kept to a few lines shapes no
// more of each paragraph than those lines can hold. Main thread (fonts).
class DirectedLayout
{
public:
    DirectedLayout();
    explicit DirectedLayout(QString raw, QFont font = {}, std::optional<int> lineLimit = std::nullopt);
    ~DirectedLayout();
    DirectedLayout(DirectedLayout &&) noexcept;
    DirectedLayout &operator=(DirectedLayout &&) noexcept;

    const QString &raw() const { return m_raw; }
    void setRaw(const QString &raw);
    const QFont &font() const { return m_font; }
    void setFont(const QFont &font);
    // At most this many lines per block of text.
    std::optional<int> lineLimit() const { return m_lineLimit; }
    void setLineLimit(std::optional<int> lines);

    // Nothing to draw (no piece, or only white space).
    bool isEmpty() const;
    int heightForWidth(int width) const;
    // The widest piece laid out without wrapping; a table asks for all the width there is.
    qreal idealWidth() const;

    using Selection = TextSelection;
    // Draws the text with its top left corner at `origin`, laid out at `width`; table rules and
    // the head's fill come from the skin, links are drawn in the skin's accent. `marks` are drawn
    // like selections under the selection, in the text outside tables.
    void paint(QPainter &painter, QPointF origin, int width, const QColor &text,
        const std::optional<Selection> &selection = std::nullopt, const QList<Selection> &marks = {}) const;
    // The link under a point (relative to the text's top left corner) at `width`; empty where
    // there is none.
    QUrl linkAt(QPointF point, int width) const;
    // The character position nearest a point at `width`, counting the characters of every
    // paragraph and table cell in order as selectedText does; for selection by dragging.
    int positionAt(QPointF point, int width) const;
    // The characters between two positions, in order, paragraphs and cells joined by line feeds.
    QString selectedText(int from, int to) const;
    // Every character that positions count, direction marks included.
    QString selectable() const;

    // Scrolls the table under a point at `width` sideways by `dx` (see ProjectTable::scrollBy);
    // false when no table is there or it did not move.
    bool scrollAt(QPointF point, int width, qreal dx);

    // Where each table stands at `width`, for screen readers.
    struct TableRegion
    {
        QString identifier;
        QRectF rect;
        QString spoken; // cells by tabs, rows by line feeds
    };
    QList<TableRegion> tables(int width) const;

    // What a chat table's cell shows: backquoted spans as code, then the light markup.
    static Markup::Styled tableCell(const QString &cell);

    // Drops the laid-out lines (sizes stay in the memo); the next paint lays out again.
    void release() const;

private:
    struct Content;
    struct Laid;
    void rebuild();
    void remember();
    const Laid &laid(int width) const;

    QString m_raw;
    QFont m_font;
    std::optional<int> m_lineLimit;
    std::unique_ptr<Content> m_content;
    mutable std::unique_ptr<Laid> m_laid;
};
