#include "directed_layout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>
#include <variant>
#include <vector>

#include "core/bidi.h"
#include "core/markup.h"
#include "core/text_size_memo.h"
#include "kit/measure_cut.h"
#include "kit/project_table.h"
#include "kit/skins.h"
#include "kit/text_paint.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qreal pieceGap = 10; // between a text and a table, as the chat bubble stacks them
constexpr qreal unbounded = 1e7; // the line width of an ideal-size measurement
// A table stretches to the whole width offered to it, so it asks for as much as there is.
constexpr qreal tableIdealWidth = 1e5;

} // namespace

// The layout's pieces, in a namespace of this file's rather than an anonymous one: Content and
// Laid, which have linkage, hold them, and g++ warns of anonymous types inside them once a unity
// batch includes this file.
namespace directed_layout {

// One line of a block, laid out on its own so that its mark decides its direction.
struct Paragraph
{
    QString text;
    QList<Markup::Run> runs; // positions within text
    bool rtl = false;
    qsizetype start = 0; // its first character among the selectable ones
};

struct TextPart
{
    QList<Paragraph> paragraphs;
    bool alignRtl = false; // the edge its lines align to
};

// What one paragraph or cell is laid out from.
struct Source
{
    const QString *text = nullptr;
    const QList<Markup::Run> *runs = nullptr;
    qsizetype start = 0; // its first character among the selectable ones
    bool rtl = false;
    bool alignRtl = false;
};

// One slice of a paragraph or cell as placed at one width. Its lines are laid out again only
// when it is drawn or hit, so a long text keeps in memory only what was in sight.
struct Unit
{
    Source source;
    qsizetype from = 0; // the slice of the source laid out
    qsizetype span = 0;
    qsizetype kept = 0; // characters on its kept lines
    int lines = 0;
    QTextOption::WrapMode wrap = QTextOption::WrapAtWordBoundaryOrAnywhere;
    qreal x = 0; // where its lines start
    qreal top = 0;
    qreal height = 0;
    qreal lineWidth = 0;
    qreal left = 0; // the span a pointer in it belongs to: the text's width, or the cell
    qreal right = 0;
    QRectF bounds; // of its lines' text
    mutable std::unique_ptr<QTextLayout> layout;
};

struct Setting
{
    QFont font;
    std::optional<int> lineLimit;
    QColor linkColour; // invalid while measuring: colour changes no size
};

} // namespace directed_layout

using directed_layout::Paragraph;
using directed_layout::Setting;
using directed_layout::Source;
using directed_layout::TextPart;
using directed_layout::Unit;

namespace {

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

// A cell shows a backquoted span as code. The span must close on its own line: a backquote
// left open across a line break stays as typed.
QString withCodeSpans(const QString &cell)
{
    if (!cell.contains(u'`'))
        return cell;
    static const QRegularExpression span = [] {
        QRegularExpression pattern(uR"(`([^`\n\x{0B}\f\r\x{85}\x{2028}\x{2029}]+)`)"_s);
        pattern.optimize();
        return pattern;
    }();
    QString out = cell;
    return out.replace(span, u"<code>\\1</code>"_s);
}

// The chat's table: its cells show backquoted spans as code, and it lays out right to left when
// all its cell texts together lean that way.
std::unique_ptr<ProjectTable> tableOf(const Markup::Piece &piece)
{
    auto table
        = std::make_unique<ProjectTable>(piece.head, piece.rows, DirectedLayout::tableCell, u"chat.table"_s);
    QStringList all {piece.head.join(u' ')};
    for (const QStringList &row : piece.rows)
        all.append(row.join(u' '));
    table->setDirection(Markup::lean(all.join(u' ')).value_or(false) ? Qt::RightToLeft : Qt::LeftToRight);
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

// A paragraph longer than this is laid out a slice at a time. Qt's line breaking grows faster
// than the text (a megabyte on one line takes seconds), so each slice is laid out alone and all
// but its last line are kept; the next slice starts where that line started, so the lines come
// out as one layout would make them.
constexpr qsizetype sliceLength = 8192;
// A run this long without a space is wrapped anywhere: looking for a word boundary in it costs
// a scan to its end for every line.
constexpr qsizetype longestWord = 4096;

bool hasLongWord(QStringView text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > longestWord)
            return true;
    }
    return false;
}

Setting settingOf(const QFont &font, std::optional<int> lineLimit, const QColor &linkColour = {})
{
    return {font, lineLimit, linkColour};
}

std::unique_ptr<QTextLayout> sliceLayout(const Source &source, qsizetype from, qsizetype span,
    QTextOption::WrapMode wrap, const Setting &setting, bool keep)
{
    auto layout = std::make_unique<QTextLayout>(source.text->mid(from, span), setting.font);
    layout->setFormats(TextPaint::formats(runsWithin(*source.runs, from, from + span), setting.linkColour));
    QTextOption option;
    option.setTextDirection(source.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignAbsolute | (source.alignRtl ? Qt::AlignRight : Qt::AlignLeft));
    option.setWrapMode(wrap);
    layout->setTextOption(option);
    layout->setCacheEnabled(keep);
    return layout;
}

// The unit's lines, laid out as they were when it was placed.
const QTextLayout &layoutOf(const Unit &unit, const Setting &setting)
{
    if (unit.layout)
        return *unit.layout;
    unit.layout = sliceLayout(unit.source, unit.from, unit.span, unit.wrap, setting, true);
    qreal y = unit.top;
    unit.layout->beginLayout();
    for (int i = 0; i < unit.lines; ++i) {
        QTextLine line = unit.layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(unit.lineWidth);
        line.setPosition(QPointF(unit.x, y));
        y += line.height();
    }
    unit.layout->endLayout();
    return *unit.layout;
}

struct Box
{
    qreal x = 0; // where its lines start
    qreal top = 0;
    std::optional<qreal> width; // unbounded, without wrapping, when absent
    qreal left = 0; // the span it answers for, for hit-testing
    qreal right = 0;
};

// Lays out one paragraph or cell in a box, at most maxLines lines; returns its widest line and
// its height. With `units` it records where each slice stands.
QSizeF layOut(const Source &source, const Setting &setting, const Box &box, int maxLines,
    std::vector<Unit> *units, int *linesMade = nullptr)
{
    const qsizetype size = source.text->size();
    const qreal lineWidth = box.width ? std::max<qreal>(*box.width, 0) : unbounded;
    qreal y = box.top;
    qreal widest = 0;
    int made = 0;
    qsizetype from = 0;
    // A slice needs no more than the lines left can hold: a text kept to a few lines shapes those.
    const qsizetype longest = box.width
        ? std::min(sliceLength, MeasureCut::fitting(setting.font, lineWidth, maxLines))
        : sliceLength;
    do {
        qsizetype span = std::min(size - from, longest);
        if (from + span < size && span > 1 && source.text->at(from + span - 1).isHighSurrogate())
            --span;
        const bool last = from + span >= size;
        const QTextOption::WrapMode wrap = !box.width ? QTextOption::NoWrap
            : hasLongWord(QStringView(*source.text).sliced(from, span))
            ? QTextOption::WrapAnywhere
            : QTextOption::WrapAtWordBoundaryOrAnywhere;
        const auto layout = sliceLayout(source, from, span, wrap, setting, false);
        // One line more than may be kept: it tells whether the slice ran out.
        const int room = maxLines - made;
        layout->beginLayout();
        int count = 0;
        bool ranOut = false;
        qreal lineY = y;
        while (count <= room) {
            QTextLine line = layout->createLine();
            if (!line.isValid()) {
                ranOut = true;
                break;
            }
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(box.x, lineY));
            lineY += line.height();
            ++count;
        }
        layout->endLayout();
        int keep = std::min(count, room);
        // The last line of a slice that is not the paragraph's last may continue in the next.
        if (ranOut && !last && box.width && keep > 1 && keep == count)
            --keep;
        if (keep == 0)
            break;
        QRectF bounds;
        for (int i = 0; i < keep; ++i) {
            const QTextLine line = layout->lineAt(i);
            widest = std::max(widest, line.naturalTextWidth());
            bounds |= line.naturalTextRect();
        }
        const QTextLine final = layout->lineAt(keep - 1);
        const qsizetype kept = final.textStart() + final.textLength();
        const qreal height = final.y() + final.height() - y;
        if (units) {
            units->push_back(Unit {source, from, span, kept, keep, wrap, box.x, y, height, lineWidth,
                box.left, box.right, bounds, nullptr});
        }
        y += height;
        made += keep;
        if (!ranOut)
            break; // no lines left to give
        from += std::max<qsizetype>(kept, 1);
    } while (from < size);
    if (linesMade)
        *linesMade = made;
    return {widest, y - box.top};
}

QSizeF layOutText(const TextPart &part, const Setting &setting, qreal top, std::optional<qreal> width,
    std::vector<Unit> *units)
{
    qreal widest = 0;
    qreal height = 0;
    int linesLeft = setting.lineLimit.value_or(std::numeric_limits<int>::max() - 1);
    for (const Paragraph &paragraph : part.paragraphs) {
        if (linesLeft <= 0)
            break;
        int made = 0;
        const Source source {&paragraph.text, &paragraph.runs, paragraph.start, paragraph.rtl, part.alignRtl};
        const Box box {0, top + height, width, 0, width.value_or(unbounded)};
        const QSizeF size = layOut(source, setting, box, linesLeft, units, &made);
        linesLeft -= made;
        widest = std::max(widest, size.width());
        height += size.height();
    }
    return {widest, height};
}

bool isDirectionControl(QChar c)
{
    const char16_t u = c.unicode();
    return u == Bidi::leftToRightMark || u == Bidi::rightToLeftMark
        || (u >= Bidi::leftToRightIsolate && u <= Bidi::popIsolate);
}

} // namespace

struct DirectedLayout::Content
{
    struct Part
    {
        std::variant<TextPart, std::unique_ptr<ProjectTable>> shape;
        int piece = 0;
        qsizetype start = 0; // a table's first character among the selectable ones
        QString memoText;
        int block = 0;
        std::optional<TextSizeMemo> memo;
    };
    std::vector<Part> parts;
    // Every paragraph and cell in order, joined by line feeds: what positions count.
    QString selectable;
};

struct DirectedLayout::Laid
{
    int width = -1;
    Setting setting;
    qreal height = 0;
    std::vector<QSizeF> sizes; // of each part
    std::vector<Unit> units;
    struct Table
    {
        ProjectTable *table = nullptr;
        QRectF box;
        qsizetype start = 0;
    };
    std::vector<Table> tables;
};

DirectedLayout::DirectedLayout()
    : DirectedLayout(QString())
{ }

DirectedLayout::DirectedLayout(QString raw, QFont font, std::optional<int> lineLimit)
    : m_raw(std::move(raw))
    , m_font(std::move(font))
    , m_lineLimit(lineLimit)
{
    rebuild();
}

DirectedLayout::~DirectedLayout() = default;
DirectedLayout::DirectedLayout(DirectedLayout &&) noexcept = default;
DirectedLayout &DirectedLayout::operator=(DirectedLayout &&) noexcept = default;

void DirectedLayout::setRaw(const QString &raw)
{
    if (raw == m_raw && m_content)
        return;
    m_raw = raw;
    rebuild();
}

void DirectedLayout::setFont(const QFont &font)
{
    if (font == m_font && m_content)
        return;
    m_font = font;
    remember(); // the memo's key holds the font
}

void DirectedLayout::setLineLimit(std::optional<int> lines)
{
    if (lines == m_lineLimit)
        return;
    m_lineLimit = lines;
    remember();
}

void DirectedLayout::rebuild()
{
    auto content = std::make_unique<Content>();
    QString &selectable = content->selectable;
    // Each paragraph and cell takes its place among the selectable characters, one line feed
    // after the one before it.
    bool placed = false;
    const auto place = [&](qsizetype &start, const QString &text) {
        if (std::exchange(placed, true))
            selectable += u'\n';
        start = selectable.size();
        selectable += text;
    };
    int pieceIndex = 0;
    for (const Markup::Piece &piece : Markup::pieces(m_raw)) {
        if (piece.kind == Markup::Piece::Kind::Table) {
            std::unique_ptr<ProjectTable> table = tableOf(piece);
            qsizetype start = 0;
            place(start, table->selectable());
            content->parts.push_back({std::move(table), pieceIndex, start, tableKey(piece), 0, std::nullopt});
        } else {
            const QList<Markup::Block> blocks = Markup::blocks(piece.text);
            QList<TextPart> parts;
            if (blocks.size() > 1) {
                for (const Markup::Block &block : blocks)
                    parts.append(TextPart {paragraphsOf(block.text, block.rtl), block.rtl});
            } else {
                // One block: its lines align by the lean of the whole text, markup included,
                // not by the block's own mark.
                const bool rtl = Markup::lean(piece.text).value_or(false);
                parts.append(TextPart {
                    blocks.isEmpty() ? QList<Paragraph>() : paragraphsOf(blocks[0].text, rtl), rtl});
            }
            for (qsizetype i = 0; i < parts.size(); ++i) {
                for (Paragraph &paragraph : parts[i].paragraphs)
                    place(paragraph.start, paragraph.text);
                content->parts.push_back(
                    {std::move(parts[i]), pieceIndex, 0, piece.text, int(i), std::nullopt});
            }
        }
        ++pieceIndex;
    }
    m_content = std::move(content);
    remember();
}

void DirectedLayout::remember()
{
    m_laid.reset();
    if (!m_content)
        return;
    // The blocks of one piece share its text in the memo's key, hashed once.
    std::optional<TextSizeMemo> pieceMemo;
    int memoPiece = -1;
    for (Content::Part &part : m_content->parts) {
        if (part.piece != memoPiece) {
            pieceMemo.emplace(part.memoText, 0, m_font, m_lineLimit);
            memoPiece = part.piece;
        }
        part.memo = pieceMemo->forBlock(part.block);
    }
}

bool DirectedLayout::isEmpty() const
{
    return !m_content || m_content->parts.empty()
        || std::all_of(m_raw.cbegin(), m_raw.cend(), [](QChar c) { return c.isSpace(); });
}

int DirectedLayout::heightForWidth(int width) const
{
    if (!m_content)
        return 0;
    if (m_laid && m_laid->width == width)
        return int(std::ceil(m_laid->height));
    // A part the memo does not know is measured by placing the whole text at this width, so that
    // the paint that usually follows finds it placed.
    qreal height = 0;
    int piece = -1;
    for (size_t i = 0; i < m_content->parts.size(); ++i) {
        const Content::Part &part = m_content->parts[i];
        if (piece >= 0 && part.piece != piece)
            height += pieceGap;
        piece = part.piece;
        height += part.memo->sizeThatFits(qreal(width), std::nullopt, [&] { return laid(width).sizes[i]; })
                      .height();
    }
    return int(std::ceil(height));
}

qreal DirectedLayout::idealWidth() const
{
    if (!m_content)
        return 0;
    const Setting setting = settingOf(m_font, m_lineLimit);
    qreal widest = 0;
    for (const Content::Part &part : m_content->parts) {
        const QSizeF ideal = part.memo->sizeThatFits(std::nullopt, std::nullopt, [&] {
            if (const auto *text = std::get_if<TextPart>(&part.shape))
                return layOutText(*text, setting, 0, std::nullopt, nullptr);
            return QSizeF(tableIdealWidth, 0);
        });
        widest = std::max(widest, ideal.width());
    }
    return widest;
}

const DirectedLayout::Laid &DirectedLayout::laid(int width) const
{
    const QColor linkColour = Skins::current().accent.resolve();
    if (m_laid && m_laid->width == width) {
        if (m_laid->setting.linkColour != linkColour) {
            // Links carry their colour in the lines: lay out again what was drawn.
            m_laid->setting.linkColour = linkColour;
            for (const Unit &unit : m_laid->units)
                unit.layout.reset();
        }
        return *m_laid;
    }
    auto laid = std::make_unique<Laid>();
    laid->width = width;
    laid->setting = settingOf(m_font, m_lineLimit, linkColour);
    if (m_content) {
        qreal top = 0;
        int piece = -1;
        for (const Content::Part &part : m_content->parts) {
            if (piece >= 0 && part.piece != piece)
                top += pieceGap;
            piece = part.piece;
            QSizeF size;
            if (const auto *text = std::get_if<TextPart>(&part.shape)) {
                size = layOutText(*text, laid->setting, top, qreal(width), &laid->units);
            } else {
                ProjectTable &table = *std::get<std::unique_ptr<ProjectTable>>(part.shape);
                table.setWidth(width);
                size = QSizeF(table.available(), table.height());
                laid->tables.push_back({&table, QRectF(QPointF(0, top), size), part.start});
            }
            laid->sizes.push_back(size);
            top += size.height();
        }
        laid->height = top;
    }
    m_laid = std::move(laid);
    return *m_laid;
}

void DirectedLayout::paint(QPainter &painter, QPointF origin, int width, const QColor &text,
    const std::optional<Selection> &selection, const QList<Selection> &marks) const
{
    const Laid &drawn = laid(width);
    painter.save();
    painter.translate(origin);
    const QRectF area = TextPaint::visibleArea(painter);
    const auto inSight = [&](const QRectF &box) { return area.isNull() || box.intersects(area); };
    for (const Laid::Table &placed : drawn.tables) {
        if (!inSight(placed.box))
            continue;
        std::optional<TextSelection> inTable;
        if (selection) {
            inTable = TextSelection {int(selection->from - placed.start), int(selection->to - placed.start),
                selection->background, selection->foreground};
        }
        placed.table->paint(painter, placed.box.topLeft(), inTable);
    }
    painter.setPen(text);
    for (const Unit &unit : drawn.units) {
        if (!inSight(unit.bounds))
            continue;
        QList<QTextLayout::FormatRange> selections;
        for (const Selection &mark : marks)
            selections += TextPaint::selected(mark, unit.source.start + unit.from, unit.kept);
        selections += TextPaint::selected(selection, unit.source.start + unit.from, unit.kept);
        layoutOf(unit, drawn.setting).draw(&painter, QPointF(), selections, area);
    }
    painter.restore();
}

QUrl DirectedLayout::linkAt(QPointF point, int width) const
{
    const Laid &laid = this->laid(width);
    for (const Laid::Table &placed : laid.tables) {
        if (placed.box.contains(point))
            return placed.table->linkAt(point - placed.box.topLeft());
    }
    for (const Unit &unit : laid.units) {
        if (!unit.bounds.contains(point))
            continue;
        const std::optional<int> cursor = TextPaint::characterAt(layoutOf(unit, laid.setting), point);
        if (!cursor)
            continue;
        const qsizetype at = unit.from + *cursor;
        const QList<Markup::Run> &runs = *unit.source.runs;
        const auto run = std::upper_bound(runs.cbegin(), runs.cend(), at,
            [](qsizetype position, const Markup::Run &candidate) { return position < candidate.start; });
        if (run != runs.cbegin() && at < std::prev(run)->start + std::prev(run)->length)
            return std::prev(run)->link;
        return {};
    }
    return {};
}

int DirectedLayout::positionAt(QPointF point, int width) const
{
    // The line nearest the point, each line answering for the whole width of its text or cell,
    // so that a drag past a line's end or into a cell's padding still lands on that line.
    const Laid &laid = this->laid(width);
    const Unit *nearest = nullptr;
    qreal best = std::numeric_limits<qreal>::max();
    for (const Unit &unit : laid.units) {
        const qreal d
            = TextPaint::distance(point, QRectF(unit.left, unit.top, unit.right - unit.left, unit.height));
        if (d < best) {
            best = d;
            nearest = &unit;
            if (d == 0)
                break;
        }
    }
    const Laid::Table *nearestTable = nullptr;
    for (const Laid::Table &placed : laid.tables) {
        const qreal d = TextPaint::distance(point, placed.box);
        if (d < best) {
            best = d;
            nearestTable = &placed;
        }
    }
    if (nearestTable) {
        return int(
            nearestTable->start + nearestTable->table->positionAt(point - nearestTable->box.topLeft()));
    }
    if (!nearest)
        return 0;
    const std::optional<QTextLine> closest = TextPaint::nearestLine(
        layoutOf(*nearest, laid.setting), point, nearest->left, nearest->right - nearest->left);
    if (!closest)
        return int(nearest->source.start + nearest->from);
    const int cursor = closest->xToCursor(point.x(), QTextLine::CursorBetweenCharacters);
    return int(nearest->source.start + nearest->from + std::clamp<qsizetype>(cursor, 0, nearest->kept));
}

QString DirectedLayout::selectedText(int from, int to) const
{
    if (!m_content)
        return {};
    const qsizetype size = m_content->selectable.size();
    const qsizetype a = std::clamp<qsizetype>(std::min(from, to), 0, size);
    const qsizetype b = std::clamp<qsizetype>(std::max(from, to), 0, size);
    // The marks and isolates that hold each line's direction on screen are ours, not the
    // writer's: they do not go to the clipboard.
    QString out = m_content->selectable.sliced(a, b - a);
    out.removeIf(isDirectionControl);
    return out;
}

QString DirectedLayout::selectable() const
{
    return m_content ? m_content->selectable : QString();
}

void DirectedLayout::release() const
{
    m_laid.reset();
    if (!m_content)
        return;
    for (const Content::Part &part : m_content->parts) {
        if (const auto *table = std::get_if<std::unique_ptr<ProjectTable>>(&part.shape))
            (*table)->release();
    }
}

bool DirectedLayout::scrollAt(QPointF point, int width, qreal dx)
{
    for (const Laid::Table &placed : laid(width).tables) {
        if (placed.box.contains(point))
            return placed.table->scrollBy(dx);
    }
    return false;
}

QList<DirectedLayout::TableRegion> DirectedLayout::tables(int width) const
{
    QList<TableRegion> out;
    for (const Laid::Table &placed : laid(width).tables)
        out.append({placed.table->identifier(), placed.box, placed.table->spoken()});
    return out;
}

Markup::Styled DirectedLayout::tableCell(const QString &cell)
{
    return Markup::attributed(withCodeSpans(cell));
}
