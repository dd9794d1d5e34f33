#include "directed_text.h"

#include <QEvent>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <variant>
#include <vector>

#include "core/bidi.h"
#include "core/markup.h"
#include "core/open_address.h"
#include "core/text_size_memo.h"
#include "kit/skins.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qreal pieceGap = 10; // between a text and a table, as the chat bubble stacks them
constexpr qreal cellPaddingX = 6;
constexpr qreal cellPaddingY = 3;
constexpr qreal unbounded = 1e7; // the line width of an ideal-size measurement
constexpr int hintColumns = 70; // the widest size hint, in average characters

// One line of a block, laid out on its own so that its mark decides its direction.
struct Paragraph
{
    QString text;
    QList<Markup::Run> runs; // positions within text
    bool rtl = false;
};

struct TextPart
{
    QList<Paragraph> paragraphs;
    bool alignRtl = false; // the edge its lines align to
};

struct Cell
{
    Markup::Styled text;
    bool rtl = false;
};

struct TablePart
{
    QList<QList<Cell>> rows; // the head first
    qsizetype columns = 0;
    bool rtl = false;
};

QList<Markup::Run> runsWithin(const QList<Markup::Run> &runs, qsizetype start, qsizetype end)
{
    QList<Markup::Run> out;
    auto run = std::upper_bound(runs.cbegin(), runs.cend(), start,
        [](qsizetype at, const Markup::Run &candidate) { return at < candidate.start; });
    if (run != runs.cbegin())
        --run;
    for (; run != runs.cend() && run->start < end; ++run) {
        const qsizetype a = std::max(run->start, start);
        const qsizetype b = std::min(run->start + run->length, end);
        if (b > a)
            out.append(Markup::Run {a - start, b - a, run->intents, run->link});
    }
    return out;
}

// Cuts a block at every line feed. A line feed after a carriage return does not start a new
// marked line, so such a paragraph has no mark and keeps the direction of the one before it.
QList<Paragraph> paragraphsOf(const Markup::Styled &styled, bool rtl)
{
    QList<Paragraph> out;
    const QStringView text(styled.text);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\n')
            continue;
        qsizetype end = i;
        if (end > start && text[end - 1] == u'\r')
            --end;
        const QStringView line = text.sliced(start, end - start);
        if (line.startsWith(QChar(Bidi::rightToLeftMark)))
            rtl = true;
        else if (line.startsWith(QChar(Bidi::leftToRightMark)))
            rtl = false;
        out.append(Paragraph {line.toString(), runsWithin(styled.runs, start, end), rtl});
        start = i + 1;
    }
    return out;
}

TablePart tableOf(const Markup::Piece &piece)
{
    TablePart table;
    table.columns = piece.head.size();
    QString all;
    for (const QStringList &row : QList<QStringList> {piece.head} + piece.rows)
        all += row.join(u' ') + u' ';
    table.rtl = Markup::lean(all).value_or(false);
    for (const QStringList &row : QList<QStringList> {piece.head} + piece.rows) {
        QList<Cell> cells;
        for (const QString &cell : row)
            cells.append(Cell {Markup::attributed(cell), Markup::lean(cell).value_or(table.rtl)});
        table.rows.append(cells);
    }
    return table;
}

// The memo's text for a table: its cells, kept apart by separators that cells never hold.
QString tableKey(const Markup::Piece &piece)
{
    QStringList rows {piece.head.join(QChar(0x1F))};
    for (const QStringList &row : piece.rows)
        rows.append(row.join(QChar(0x1F)));
    return rows.join(QChar(0x1E));
}

const QString &fixedFamily()
{
    static const QString family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    return family;
}

QList<QTextLayout::FormatRange> formatsOf(const QList<Markup::Run> &runs, const QColor &linkColour)
{
    QList<QTextLayout::FormatRange> out;
    for (const Markup::Run &run : runs) {
        if (!run.intents && run.link.isEmpty())
            continue;
        QTextCharFormat format;
        if (run.intents.testFlag(Markup::Intent::StronglyEmphasized))
            format.setFontWeight(QFont::Bold);
        if (run.intents.testFlag(Markup::Intent::Emphasized))
            format.setFontItalic(true);
        if (run.intents.testFlag(Markup::Intent::Code)) {
            format.setFontFamilies(QStringList {fixedFamily()});
            format.setFontFixedPitch(true);
        }
        if (run.intents.testFlag(Markup::Intent::Strikethrough))
            format.setFontStrikeOut(true);
        if (!run.link.isEmpty()) {
            format.setForeground(linkColour);
            format.setFontUnderline(true);
        }
        out.append(QTextLayout::FormatRange {int(run.start), int(run.length), format});
    }
    return out;
}

struct LaidParagraph
{
    std::unique_ptr<QTextLayout> layout;
    QList<Markup::Run> runs;
};

// What a measurement produces; painting keeps the layouts, a measurement only the size.
struct Sink
{
    std::vector<LaidParagraph> *paragraphs = nullptr;
    std::vector<QRectF> *cells = nullptr;
    std::vector<QRectF> *heads = nullptr;
};

struct Setting
{
    QFont font;
    std::optional<int> lineLimit;
    QColor linkColour;
};

// Lays out one paragraph with its lines at (x, top…) in a box of the given width (unbounded when
// absent); returns its widest line and its height.
QSizeF layOut(const QString &text, const QList<Markup::Run> &runs, bool rtl, bool alignRtl, const QFont &font,
    const QColor &linkColour, qreal x, qreal top, std::optional<qreal> width, int maxLines, Sink sink,
    int *linesMade = nullptr)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    layout->setFormats(formatsOf(runs, linkColour));
    QTextOption option;
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignAbsolute | (alignRtl ? Qt::AlignRight : Qt::AlignLeft));
    option.setWrapMode(width ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(sink.paragraphs != nullptr);
    qreal y = top;
    qreal widest = 0;
    int lines = 0;
    layout->beginLayout();
    while (lines < maxLines) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width ? std::max<qreal>(*width, 0) : unbounded);
        line.setPosition(QPointF(x, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
        ++lines;
    }
    layout->endLayout();
    if (linesMade)
        *linesMade = lines;
    if (sink.paragraphs)
        sink.paragraphs->push_back(LaidParagraph {std::move(layout), runs});
    return {widest, y - top};
}

QSizeF layOutText(
    const TextPart &part, const Setting &setting, qreal top, std::optional<qreal> width, Sink sink)
{
    qreal widest = 0;
    qreal height = 0;
    int linesLeft = setting.lineLimit.value_or(std::numeric_limits<int>::max());
    for (const Paragraph &paragraph : part.paragraphs) {
        if (linesLeft <= 0)
            break;
        int made = 0;
        const QSizeF size = layOut(paragraph.text, paragraph.runs, paragraph.rtl, part.alignRtl, setting.font,
            setting.linkColour, 0, top + height, width, linesLeft, sink, &made);
        linesLeft -= made;
        widest = std::max(widest, size.width());
        height += size.height();
    }
    return {widest, height};
}

QSizeF layOutTable(
    const TablePart &table, const Setting &setting, qreal top, std::optional<qreal> width, Sink sink)
{
    if (table.columns == 0)
        return {};
    QFont headFont = setting.font;
    headFont.setBold(true);
    const auto fontOf = [&](qsizetype row) -> const QFont & { return row == 0 ? headFont : setting.font; };

    QList<qreal> natural(table.columns, 0);
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        for (qsizetype c = 0; c < table.columns; ++c) {
            const Cell &cell = table.rows[r][c];
            const QSizeF size = layOut(cell.text.text, cell.text.runs, cell.rtl, table.rtl, fontOf(r),
                setting.linkColour, 0, 0, std::nullopt, std::numeric_limits<int>::max(), {});
            natural[c] = std::max(natural[c], size.width() + 2 * cellPaddingX);
        }
    }
    qreal total = std::accumulate(natural.cbegin(), natural.cend(), qreal(0));
    QList<qreal> widths = natural;
    if (width && total > *width) {
        // Columns that fit in an even share keep their natural width; the columns too wide for
        // it share what is left evenly and wrap their cells.
        QList<bool> open(table.columns, true);
        qreal left = *width;
        qsizetype openCount = table.columns;
        bool settled = false;
        while (!settled && openCount > 0) {
            settled = true;
            const qreal share = left / openCount;
            for (qsizetype c = 0; c < table.columns; ++c) {
                if (open[c] && natural[c] <= share) {
                    open[c] = false;
                    left -= natural[c];
                    --openCount;
                    settled = false;
                }
            }
        }
        const qreal floor = 2 * cellPaddingX + QFontMetricsF(setting.font).horizontalAdvance(u'M');
        for (qsizetype c = 0; c < table.columns; ++c) {
            if (open[c])
                widths[c] = std::max(floor, left / openCount);
        }
        total = std::accumulate(widths.cbegin(), widths.cend(), qreal(0));
    }
    // The table stands at its leading edge: columns run from the right in a right-to-left table.
    const qreal edge = table.rtl ? width.value_or(total) : 0;
    qreal y = top;
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        qreal rowHeight = 0;
        qreal x = table.rtl ? edge : 0;
        for (qsizetype c = 0; c < table.columns; ++c) {
            const Cell &cell = table.rows[r][c];
            const qreal cellX = table.rtl ? x - widths[c] : x;
            const QSizeF size = layOut(cell.text.text, cell.text.runs, cell.rtl, table.rtl, fontOf(r),
                setting.linkColour, cellX + cellPaddingX, y + cellPaddingY, widths[c] - 2 * cellPaddingX,
                std::numeric_limits<int>::max(), sink);
            rowHeight = std::max(rowHeight, size.height() + 2 * cellPaddingY);
            x = table.rtl ? x - widths[c] : x + widths[c];
        }
        if (sink.cells) {
            qreal cellX = table.rtl ? edge : 0;
            for (qsizetype c = 0; c < table.columns; ++c) {
                const qreal left = table.rtl ? cellX - widths[c] : cellX;
                sink.cells->push_back(QRectF(left, y, widths[c], rowHeight));
                cellX = table.rtl ? cellX - widths[c] : cellX + widths[c];
            }
            if (r == 0 && sink.heads)
                sink.heads->push_back(QRectF(table.rtl ? edge - total : 0, y, total, rowHeight));
        }
        y += rowHeight;
    }
    return {total, y - top};
}

} // namespace

struct DirectedText::Content
{
    struct Part
    {
        std::variant<TextPart, TablePart> shape;
        int piece = 0;
        QString memoText;
        int block = 0;
        std::optional<TextSizeMemo> memo;
    };
    std::vector<Part> parts;
};

struct DirectedText::Laid
{
    int width = -1;
    std::vector<LaidParagraph> paragraphs;
    std::vector<QRectF> cells;
    std::vector<QRectF> heads;
};

DirectedText::DirectedText(QWidget *parent)
    : DirectedText(QString(), parent)
{ }

DirectedText::DirectedText(const QString &raw, QWidget *parent)
    : QWidget(parent)
    , m_raw(raw)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    rebuild();
}

DirectedText::~DirectedText() = default;

void DirectedText::setRaw(const QString &raw)
{
    if (raw == m_raw && m_content)
        return;
    m_raw = raw;
    rebuild();
}

void DirectedText::setLineLimit(std::optional<int> lines)
{
    if (lines == m_lineLimit)
        return;
    m_lineLimit = lines;
    remember();
}

void DirectedText::rebuild()
{
    auto content = std::make_unique<Content>();
    int pieceIndex = 0;
    for (const Markup::Piece &piece : Markup::pieces(m_raw)) {
        if (piece.kind == Markup::Piece::Kind::Table) {
            content->parts.push_back({tableOf(piece), pieceIndex, tableKey(piece), 0, std::nullopt});
        } else {
            const QList<Markup::Block> blocks = Markup::blocks(piece.text);
            if (blocks.size() > 1) {
                for (qsizetype i = 0; i < blocks.size(); ++i) {
                    const TextPart part {paragraphsOf(blocks[i].text, blocks[i].rtl), blocks[i].rtl};
                    content->parts.push_back({part, pieceIndex, piece.text, int(i), std::nullopt});
                }
            } else {
                // One block: its lines align by the lean of the whole text, markup included,
                // not by the block's own mark.
                const bool rtl = Markup::lean(piece.text).value_or(false);
                const TextPart part {
                    blocks.isEmpty() ? QList<Paragraph>() : paragraphsOf(blocks[0].text, rtl), rtl};
                content->parts.push_back({part, pieceIndex, piece.text, 0, std::nullopt});
            }
        }
        ++pieceIndex;
    }
    m_content = std::move(content);
    remember();
}

void DirectedText::remember()
{
    // The blocks of one piece share its text in the memo's key, hashed once.
    std::optional<TextSizeMemo> pieceMemo;
    int memoPiece = -1;
    for (Content::Part &part : m_content->parts) {
        if (part.piece != memoPiece) {
            pieceMemo.emplace(part.memoText, 0, font(), m_lineLimit);
            memoPiece = part.piece;
        }
        part.memo = pieceMemo->forBlock(part.block);
    }
    relayout();
}

void DirectedText::relayout()
{
    m_laid.reset();
    updateGeometry();
    update();
}

namespace {

QColor linkColourOf(const QWidget &widget)
{
    Q_UNUSED(widget);
    return Skins::current().accent.resolve();
}

} // namespace

const DirectedText::Laid &DirectedText::laid() const
{
    if (m_laid && m_laid->width == width())
        return *m_laid;
    auto laid = std::make_unique<Laid>();
    laid->width = width();
    const Setting setting {font(), m_lineLimit, linkColourOf(*this)};
    const Sink sink {&laid->paragraphs, &laid->cells, &laid->heads};
    qreal top = 0;
    int piece = -1;
    for (const Content::Part &part : m_content->parts) {
        if (piece >= 0 && part.piece != piece)
            top += pieceGap;
        piece = part.piece;
        if (const auto *text = std::get_if<TextPart>(&part.shape))
            top += layOutText(*text, setting, top, qreal(width()), sink).height();
        else
            top += layOutTable(std::get<TablePart>(part.shape), setting, top, qreal(width()), sink).height();
    }
    m_laid = std::move(laid);
    return *m_laid;
}

bool DirectedText::hasHeightForWidth() const
{
    return true;
}

int DirectedText::heightForWidth(int width) const
{
    const Setting setting {font(), m_lineLimit, linkColourOf(*this)};
    qreal height = 0;
    int piece = -1;
    for (const Content::Part &part : m_content->parts) {
        if (piece >= 0 && part.piece != piece)
            height += pieceGap;
        piece = part.piece;
        height
            += part.memo
                   ->sizeThatFits(qreal(width), std::nullopt,
                       [&] {
                           if (const auto *text = std::get_if<TextPart>(&part.shape))
                               return layOutText(*text, setting, 0, qreal(width), {});
                           return layOutTable(std::get<TablePart>(part.shape), setting, 0, qreal(width), {});
                       })
                   .height();
    }
    return int(std::ceil(height));
}

QSize DirectedText::sizeHint() const
{
    const Setting setting {font(), m_lineLimit, linkColourOf(*this)};
    qreal widest = 0;
    for (const Content::Part &part : m_content->parts) {
        const QSizeF ideal = part.memo->sizeThatFits(std::nullopt, std::nullopt, [&] {
            if (const auto *text = std::get_if<TextPart>(&part.shape))
                return layOutText(*text, setting, 0, std::nullopt, {});
            return layOutTable(std::get<TablePart>(part.shape), setting, 0, std::nullopt, {});
        });
        widest = std::max(widest, ideal.width());
    }
    const int width = int(std::ceil(std::min<qreal>(widest, hintColumns * fontMetrics().averageCharWidth())));
    return {width, heightForWidth(width)};
}

QSize DirectedText::minimumSizeHint() const
{
    const int width = 4 * fontMetrics().horizontalAdvance(u'M');
    return {width, 0};
}

QUrl DirectedText::linkAt(const QPointF &point) const
{
    for (const LaidParagraph &paragraph : laid().paragraphs) {
        const QTextLayout &layout = *paragraph.layout;
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            const QRectF box = line.naturalTextRect();
            if (point.y() < box.top() || point.y() >= box.bottom() || point.x() < box.left()
                || point.x() >= box.right())
                continue;
            const int at = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
            for (const Markup::Run &run : paragraph.runs) {
                if (at >= run.start && at < run.start + run.length)
                    return run.link;
            }
            return {};
        }
    }
    return {};
}

void DirectedText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        remember(); // the memo's key holds the font
    else if (event->type() == QEvent::PaletteChange)
        relayout(); // links carry their colour in the layouts
}

void DirectedText::paintEvent(QPaintEvent *event)
{
    const Laid &drawn = laid();
    QPainter painter(this);
    painter.setClipRect(event->rect());
    const Skin &skin = Skins::current();
    const QColor rule = skin.line.resolve();
    for (const QRectF &head : drawn.heads)
        painter.fillRect(head, skin.raised.resolve());
    painter.setPen(rule);
    for (const QRectF &cell : drawn.cells)
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    painter.setPen(skin.text.resolve());
    const QRectF clip = event->rect();
    for (const LaidParagraph &paragraph : drawn.paragraphs) {
        if (paragraph.layout->boundingRect().intersects(clip))
            paragraph.layout->draw(&painter, QPointF(), {}, clip);
    }
}

void DirectedText::mouseMoveEvent(QMouseEvent *event)
{
    if (linkAt(event->position()).isEmpty())
        unsetCursor();
    else
        setCursor(Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

void DirectedText::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? linkAt(event->position()) : QUrl();
    if (m_pressed.isEmpty())
        QWidget::mousePressEvent(event);
}

void DirectedText::mouseReleaseEvent(QMouseEvent *event)
{
    const QUrl pressed = std::exchange(m_pressed, QUrl());
    if (event->button() != Qt::LeftButton || pressed.isEmpty() || linkAt(event->position()) != pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    openAddress(pressed);
    Q_EMIT linkActivated(pressed);
}

void DirectedText::leaveEvent(QEvent *event)
{
    unsetCursor();
    QWidget::leaveEvent(event);
}
