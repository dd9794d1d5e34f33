/*
 * Fits, lays out, paints and hit-tests a table whose cells hold inline markup. The constructor
 * renders the cells once into a flat list, row by row with the head first, and stores each one's
 * measure. From these, laid() works out column widths, text layouts and boxes for one width and
 * keeps the result; height, scrolling, hit tests and painting all go through it. Boxes stay in
 * unscrolled grid coordinates, and the scroll offset is applied on top. ProjectTableView is the
 * widget around this, passing on its width, direction and paint events.
 */
#include "project_table.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/open_address.h"
#include "kit/skins.h"
#include "kit/text_paint.h"
#include "kit/text_style.h"

using namespace Qt::StringLiterals;

namespace {

// The fitting's constants, in points and characters.
constexpr qsizetype needFloor = 4;
constexpr qsizetype needCap = 60;
constexpr qreal headPerCharacter = 10;
constexpr qreal bodyPerCharacter = 8;
// Equal to cellPadding on both sides of a cell, so the two should change together.
constexpr qreal wordPadding = 20;
constexpr qreal bodyCap = 84;
constexpr qreal minimumFloor = 48;
constexpr qreal minimumCap = 110;
constexpr qreal scrollingPerCharacter = 6;
constexpr qreal scrollingCap = 220;

// The look.
constexpr qreal cellPadding = 10;
constexpr qreal bodyLineSpacing = 2;
constexpr qreal divider = 1;
constexpr qreal cornerRadius = 12;
constexpr qreal headFill = 0.04;
constexpr qreal bodyInk = 0.92;
// A wheel's notch (120 eighths of a degree) moves the grid this far.
constexpr qreal notchStep = 48;
// A cell word this long is wrapped anywhere: looking for a word boundary in it costs a scan to
// its end for every line.
constexpr qsizetype longestWrappedWord = 4096;

} // namespace

// In a namespace of this file's rather than an anonymous one: Cell, which has linkage, holds it,
// and g++ warns of an anonymous type inside it once a unity batch includes this file.
namespace project_table {

// A text's length and its longest word, in user-perceived characters.
struct Measure
{
    qsizetype length = 0;
    qsizetype word = 0;
};

} // namespace project_table

using project_table::Measure;

namespace {

// Counts characters and tracks the current run of non-space ones; "go home" gives length 7 and
// word 4. Plain text takes a quick path, and the rest is split at grapheme boundaries.
Measure measure(QStringView text)
{
    Measure out;
    qsizetype run = 0;
    const auto take = [&](bool space) {
        ++out.length;
        run = space ? 0 : run + 1;
        out.word = std::max(out.word, run);
    };
    // Below U+0300 nothing joins a character to the one before it but a line feed to its carriage
    // return, so each code unit is a character and no boundary search is needed.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x0300; })) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            // The carriage return has already been counted, so the pair makes one character.
            if (text[i] == u'\n' && i > 0 && text[i - 1] == u'\r')
                continue;
            take(text[i].isSpace());
        }
        return out;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        // A character is white space by its first code point (a space with a combining mark on
        // it still parts two words).
        char32_t first = text[start].unicode();
        // A code point above U+FFFF is stored as two units, which must be joined before the test
        // for white space; a lone half is tested as it stands.
        if (text[start].isHighSurrogate() && start + 1 < end && text[start + 1].isLowSurrogate())
            first = QChar::surrogateToUcs4(text[start], text[start + 1]);
        take(QChar::isSpace(first));
        start = end;
    }
    return out;
}

// The fitting, over a column count, a row count and the measure of each cell (row 0 is the head).
template <typename MeasureOf>
ProjectTable::Columns fit(qsizetype columns, qsizetype rows, const MeasureOf &measureOf, qreal available)
{
    ProjectTable::Columns out;
    if (columns == 0)
        return out; // no head: nothing to fit, nothing to scroll
    QList<qreal> minimum(columns);
    QList<qreal> need(columns);
    qreal minimums = 0;
    qreal needs = 0;
    for (qsizetype c = 0; c < columns; ++c) {
        const Measure head = measureOf(0, c);
        qsizetype longest = head.length;
        qsizetype bodyWord = 0;
        for (qsizetype r = 1; r <= rows; ++r) {
            const Measure cell = measureOf(r, c);
            longest = std::max(longest, cell.length);
            bodyWord = std::max(bodyWord, cell.word);
        }
        // The cap keeps one very long cell from drawing nearly all the spare width to its column.
        need[c] = qreal(std::clamp(longest, needFloor, needCap));
        const qreal headTerm = headPerCharacter * qreal(head.word) + wordPadding;
        // A body word asks for at most 84, while a head word may raise the minimum to 110. A
        // 12-letter body word would need 116 and is held at 84, so it may be broken; an 8-letter
        // head word gets its 100.
        const qreal bodyTerm = std::min(bodyPerCharacter * qreal(bodyWord) + wordPadding, bodyCap);
        minimum[c] = std::clamp(std::max(headTerm, bodyTerm), minimumFloor, minimumCap);
        minimums += minimum[c];
        needs += need[c];
    }
    const qreal spare = available - minimums;
    out.widths.resize(columns);
    out.fits = spare >= 0 && needs > 0;
    for (qsizetype c = 0; c < columns; ++c) {
        // When the minimums fit, the spare width is shared by need, so the columns fill the width
        // exactly. Minimums 60 and 110 with needs 10 and 30 leave 150 of 320, giving 97.5 and
        // 222.5. At 150 they do not fit: the widths become 60 and 180, and the grid of 240
        // scrolls.
        out.widths[c] = out.fits
            ? minimum[c] + spare * need[c] / needs
            : std::min(scrollingCap, std::max(minimum[c], scrollingPerCharacter * need[c]));
    }
    return out;
}

qreal availableFor(qreal width)
{
    return width > 0 ? width : ProjectTable::unmeasured;
}

QFont headFont()
{
    QFont font = TextStyle::weighted(TextStyle::caption(), QFont::Bold);
    // Capitals are a matter of drawing: the cell's text keeps its own case for selection and
    // speech.
    font.setCapitalization(QFont::AllUppercase);
    return font;
}

} // namespace

// Cell (r, c) stands at r * columns + c in m_cells, with the head as row 0. The same index is used
// for the boxes and layouts in Laid.
struct ProjectTable::Cell
{
    Markup::Styled text;
    Measure measure;
    bool rtl = false;
    bool head = false;
    qsizetype start = 0; // its first character in selectable()
};

struct ProjectTable::Laid
{
    qreal width = 0; // the available width it was laid out for
    Columns columns;
    qreal content = 0; // the grid's width
    qreal height = 0;
    // Part of the cache key, because the link colour is baked into the text formats.
    QColor link;
    std::vector<qreal> tops; // of each row
    std::vector<qreal> heights;
    std::vector<QRectF> boxes; // of each cell, in the grid's coordinates
    std::vector<std::unique_ptr<QTextLayout>> layouts;
};

ProjectTable::Columns ProjectTable::columns(
    const QStringList &head, const QList<QStringList> &rows, qreal available)
{
    return fit(
        head.size(), rows.size(),
        [&](qsizetype r, qsizetype c) {
            // Measures the strings as given, with no inline rendering, unlike fitted(), which uses
            // the measures of the rendered cells.
            if (r == 0)
                return measure(head[c]);
            const QStringList &row = rows[r - 1];
            return c < row.size() ? measure(row[c]) : Measure {};
        },
        available);
}

ProjectTable::ProjectTable(QStringList head, QList<QStringList> rows, Inline render, QString identifier)
    : m_head(std::move(head))
    , m_rows(std::move(rows))
    , m_identifier(std::move(identifier))
{
    const qsizetype columns = m_head.size();
    m_cells.reserve(size_t(columns * (m_rows.size() + 1)));
    const auto add = [&](const QString &raw, bool head) {
        Cell cell;
        // Without a renderer the raw text is shown and has no runs.
        cell.text = render ? render(raw) : Markup::Styled {raw, {}};
        // Only addresses that can be opened are links; any other scheme reads as plain text.
        for (Markup::Run &run : cell.text.runs) {
            if (!run.link.isEmpty() && !canOpenAddress(run.link))
                run.link = QUrl();
        }
        cell.measure = measure(cell.text.text);
        cell.head = head;
        // Tests for an earlier cell, not for earlier text, so an empty first cell still gets its
        // separator. Cells "A", "" and "B" make "A\n\nB" with starts 0, 2 and 3.
        if (!m_cells.empty())
            m_selectable += u'\n';
        cell.start = m_selectable.size();
        m_selectable += cell.text.text;
        m_cells.push_back(std::move(cell));
    };
    for (const QString &cell : std::as_const(m_head))
        add(cell, true);
    for (const QStringList &row : std::as_const(m_rows)) {
        // The head sets the column count: a short row is filled up with empty cells and a long one
        // loses its extra cells. This keeps m_cells a full rectangle, which the index arithmetic
        // relies on.
        for (qsizetype c = 0; c < columns; ++c)
            add(c < row.size() ? row[c] : QString(), false);
    }
    for (Cell &cell : m_cells)
        cell.rtl = Markup::lean(cell.text.text).value_or(false);
}

// These are defined here because Cell and Laid are complete types only from this point on.
ProjectTable::~ProjectTable() = default;
ProjectTable::ProjectTable(ProjectTable &&) noexcept = default;
ProjectTable &ProjectTable::operator=(ProjectTable &&) noexcept = default;

void ProjectTable::setDirection(Qt::LayoutDirection direction)
{
    if (direction == m_direction)
        return;
    m_direction = direction;
    // A cell reads in its own direction; one without letters takes the table's.
    for (Cell &cell : m_cells)
        cell.rtl = Markup::lean(cell.text.text).value_or(direction == Qt::RightToLeft);
    // Column order, alignment and the cells' reading direction are all built into the layout.
    m_laid.reset();
}

bool ProjectTable::setWidth(qreal width)
{
    width = std::max<qreal>(width, 0);
    if (width == m_width)
        return false;
    m_width = width;
    // Must follow the assignment above, since scrollRange() lays the table out for m_width. A
    // table that now fits goes back to 0.
    m_scroll = std::clamp<qreal>(m_scroll, 0, scrollRange());
    return true;
}

ProjectTable::Columns ProjectTable::fitted(qreal width) const
{
    const qsizetype columns = m_head.size();
    return fit(
        columns, m_rows.size(),
        [&](qsizetype r, qsizetype c) { return m_cells[size_t(r * columns + c)].measure; },
        availableFor(width));
}

qreal ProjectTable::heightFor(qreal width) const
{
    // There is a single cached layout, so asking for the height at another width replaces the one
    // used for painting.
    return laid(width).height;
}

qreal ProjectTable::scrollRange() const
{
    const Laid &l = laid(m_width);
    return std::max<qreal>(0, l.content - l.width);
}

qreal ProjectTable::scroll() const
{
    return std::clamp<qreal>(m_scroll, 0, scrollRange());
}

bool ProjectTable::scrollBy(qreal dx)
{
    const qreal was = scroll();
    // m_scroll counts from the leading edge, so in a right-to-left table a move to the left
    // increases it. With a range of 100, a move of 30 from 90 stops at 100 and returns true; the
    // next one returns false.
    m_scroll = std::clamp<qreal>(was + (m_direction == Qt::RightToLeft ? -dx : dx), 0, scrollRange());
    return m_scroll != was;
}

std::optional<qreal> ProjectTable::sideways(const QWheelEvent &event)
{
    const QPoint pixels = event.pixelDelta();
    const QPoint angle = event.angleDelta();
    const bool shifted = event.modifiers().testFlag(Qt::ShiftModifier);
    // A turn away from the user, or to the left, moves the view towards the left.
    if (pixels.x() != 0)
        return -qreal(pixels.x());
    if (angle.x() != 0)
        return -qreal(angle.x()) / 120 * notchStep;
    if (shifted && pixels.y() != 0)
        return -qreal(pixels.y());
    if (shifted && angle.y() != 0)
        return -qreal(angle.y()) / 120 * notchStep;
    return std::nullopt;
}

QString ProjectTable::spoken() const
{
    QString out;
    const qsizetype columns = m_head.size();
    for (size_t i = 0; i < m_cells.size(); ++i) {
        if (i > 0)
            out += (qsizetype(i) % columns == 0) ? u'\n' : u'\t';
        out += m_cells[i].text.text;
    }
    return out;
}

const ProjectTable::Laid &ProjectTable::laid(qreal width) const
{
    const qreal available = availableFor(width);
    const QColor link = Skins::current().accent.resolve();
    // The returned reference lasts until a call with another width or link colour, or until a
    // reset. paint() and the hit tests can hold it while calling scroll(), because that asks for
    // the same m_width.
    if (m_laid && m_laid->width == available && m_laid->link == link)
        return *m_laid;

    auto laid = std::make_unique<Laid>();
    laid->width = available;
    laid->link = link;
    laid->columns = fitted(width);
    const QList<qreal> &widths = laid->columns.widths;
    const qsizetype columns = widths.size();
    for (const qreal w : widths)
        laid->content += w;
    // Returned with empty lists, before the row count is found by dividing by the columns.
    if (columns == 0) {
        m_laid = std::move(laid);
        return *m_laid;
    }
    const bool rtl = m_direction == Qt::RightToLeft;
    const QFont head = headFont();
    const QFont body = TextStyle::footnote();
    QList<qreal> lefts(columns);
    // Columns run from the leading edge. Widths 100 and 50 start at 0 and 100 from left to right;
    // from right to left the first starts at 50 and the second at 0.
    qreal edge = rtl ? laid->content : 0;
    for (qsizetype c = 0; c < columns; ++c) {
        lefts[c] = rtl ? edge - widths[c] : edge;
        edge = rtl ? edge - widths[c] : edge + widths[c];
    }

    const qsizetype rows = qsizetype(m_cells.size()) / columns;
    laid->boxes.reserve(m_cells.size());
    laid->layouts.reserve(m_cells.size());
    qreal top = 0;
    for (qsizetype r = 0; r < rows; ++r) {
        // Leaves a gap above each row but the first, into which paint() draws the dividing line.
        if (r > 0)
            top += divider;
        qreal tallest = 0;
        for (qsizetype c = 0; c < columns; ++c) {
            const Cell &cell = m_cells[size_t(r * columns + c)];
            auto layout = std::make_unique<QTextLayout>(cell.text.text, cell.head ? head : body);
            layout->setFormats(TextPaint::formats(cell.text.runs, link));
            QTextOption option;
            option.setTextDirection(cell.rtl ? Qt::RightToLeft : Qt::LeftToRight);
            // Lines stand at the table's leading edge, whichever way each cell reads.
            option.setAlignment(Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
            option.setWrapMode(cell.measure.word > longestWrappedWord
                    ? QTextOption::WrapAnywhere
                    : QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout->setTextOption(option);
            layout->setCacheEnabled(true);
            const qreal lineWidth = std::max<qreal>(widths[c] - 2 * cellPadding, 1);
            const qreal spacing = cell.head ? 0 : bodyLineSpacing;
            qreal y = top + cellPadding;
            layout->beginLayout();
            bool first = true;
            for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
                // The extra spacing goes between lines, not before the first one.
                if (!std::exchange(first, false))
                    y += spacing;
                line.setLineWidth(lineWidth);
                // Lines are placed in grid coordinates, so paint() can draw each layout at the
                // origin and hit tests need no offset for the cell.
                line.setPosition(QPointF(lefts[c] + cellPadding, y));
                y += line.height();
            }
            layout->endLayout();
            // The height of the text alone: two body lines of 14 with 2 between make 30, and the
            // paddings bring the row to 50.
            tallest = std::max(tallest, y - top - cellPadding);
            laid->layouts.push_back(std::move(layout));
        }
        const qreal height = tallest + 2 * cellPadding;
        // A second pass, because the row's height is known only once all its cells are laid out.
        // Each box spans the full row, even where its text is shorter.
        for (qsizetype c = 0; c < columns; ++c)
            laid->boxes.push_back(QRectF(lefts[c], top, widths[c], height));
        laid->tops.push_back(top);
        laid->heights.push_back(height);
        top += height;
    }
    laid->height = top;
    m_laid = std::move(laid);
    return *m_laid;
}

// The grid's point under a point of the table, at width(): where the scrolled grid stands.
std::optional<QPointF> ProjectTable::contentPoint(QPointF point) const
{
    const Laid &l = laid(m_width);
    if (l.boxes.empty())
        return std::nullopt;
    // From right to left, scroll 0 puts the grid's right edge at the table's right edge: width 300
    // and content 500 shift by -200, and scroll 200 brings the shift to 0. paint() moves the grid
    // by the same formula, and the two must stay equal or clicks would miss what is drawn.
    const qreal shift = m_direction == Qt::RightToLeft ? l.width - l.content + scroll() : -scroll();
    return point - QPointF(shift, 0);
}

QUrl ProjectTable::linkAt(QPointF point) const
{
    const Laid &l = laid(m_width);
    if (!QRectF(0, 0, l.width, l.height).contains(point))
        return {}; // outside the border, where the grid is clipped away
    const std::optional<QPointF> at = contentPoint(point);
    if (!at)
        return {};
    for (size_t i = 0; i < l.boxes.size(); ++i) {
        if (!l.boxes[i].contains(*at))
            continue;
        // Being inside the box is not enough: a point on no character, such as in the padding,
        // gives no link.
        const std::optional<int> cursor = TextPaint::characterAt(*l.layouts[i], *at);
        if (!cursor)
            return {};
        for (const Markup::Run &run : m_cells[i].text.runs) {
            // The end of a run is exclusive, so the character right after a link does not belong
            // to it.
            if (*cursor >= run.start && *cursor < run.start + run.length)
                return run.link;
        }
        return {};
    }
    return {};
}

int ProjectTable::positionAt(QPointF point) const
{
    const Laid &l = laid(m_width);
    const std::optional<QPointF> at = contentPoint(point);
    if (!at)
        return 0;
    // Unlike linkAt(), this takes points outside the table too, so a selection dragged past the
    // edge still finds the nearest cell and line.
    size_t nearest = 0;
    qreal best = std::numeric_limits<qreal>::max();
    for (size_t i = 0; i < l.boxes.size(); ++i) {
        const qreal d = TextPaint::distance(*at, l.boxes[i]);
        if (d < best) {
            best = d;
            nearest = i;
            if (d == 0)
                break;
        }
    }
    const Cell &cell = m_cells[nearest];
    const QRectF &box = l.boxes[nearest];
    const std::optional<QTextLine> closest
        = TextPaint::nearestLine(*l.layouts[nearest], *at, box.left(), box.width());
    if (!closest)
        return int(cell.start);
    // Picks the gap between characters nearest to the point. Cursor 3 in a cell that starts at 12
    // gives 15 in selectable().
    const int cursor = closest->xToCursor(at->x(), QTextLine::CursorBetweenCharacters);
    return int(cell.start + std::clamp<qsizetype>(cursor, 0, cell.text.text.size()));
}

void ProjectTable::paint(QPainter &painter, QPointF origin, const std::optional<Selection> &selection) const
{
    const Laid &l = laid(m_width);
    if (l.boxes.empty())
        return;
    const Skin &skin = Skins::current();
    const QRectF box(0, 0, l.width, l.height);
    painter.save();
    painter.translate(origin);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(box, cornerRadius, cornerRadius);
    // Keeps a clip the caller has set, such as the widget's damaged area, and narrows it to the
    // rounded frame.
    painter.setClipPath(frame, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter.translate(m_direction == Qt::RightToLeft ? l.width - l.content + scroll() : -scroll(), 0);
    // Taken after both moves, because it is compared with boxes in grid coordinates.
    const QRectF area = TextPaint::visibleArea(painter);
    const auto inSight = [&](const QRectF &rect) { return area.isNull() || rect.intersects(area); };

    painter.fillRect(QRectF(0, 0, l.content, l.heights.front()), skin.frost.opacity(headFill).resolve());
    const QColor rule = skin.line.resolve();
    for (size_t r = 1; r < l.tops.size(); ++r)
        painter.fillRect(QRectF(0, l.tops[r] - divider, l.content, divider), rule);

    const QColor headInk = skin.accent.resolve();
    const QColor bodyColour = skin.text.opacity(bodyInk).resolve();
    for (size_t i = 0; i < l.boxes.size(); ++i) {
        if (!inSight(l.boxes[i]))
            continue;
        const Cell &cell = m_cells[i];
        // Translates a selection over the whole table's text into ranges within this cell.
        const QList<QTextLayout::FormatRange> selections
            = TextPaint::selected(selection, cell.start, cell.text.text.size());
        painter.setPen(cell.head ? headInk : bodyColour);
        l.layouts[i]->draw(&painter, QPointF(), selections, area);
    }
    // Drops the scroll offset and the rounded clip, so that the border below stays in place and is
    // not trimmed by them.
    painter.restore();

    painter.save();
    painter.translate(origin);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(rule, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    painter.restore();
}

void ProjectTable::release() const
{
    // Frees the text layouts; the next call that needs them builds them again.
    m_laid.reset();
}

// ---- ProjectTableView

ProjectTableView::ProjectTableView(ProjectTable table, QWidget *parent)
    : LinkView(parent)
    , m_table(std::move(table))
{
    setObjectName(m_table.identifier());
    setAccessibleName(m_table.identifier());
    setAccessibleDescription(m_table.spoken());
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Containers that ask hasHeightForWidth(), as BlockRow does, then use heightForWidth() and not
    // the size hint.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Mouse moves then arrive without a pressed button.
    setMouseTracking(true);
    // Takes the direction in force at construction; a later change comes through changeEvent().
    m_table.setDirection(layoutDirection());
}

ProjectTableView::~ProjectTableView() = default;

QUrl ProjectTableView::linkAt(const QPointF &point) const
{
    return m_table.linkAt(point);
}

int ProjectTableView::heightForWidth(int width) const
{
    return int(std::ceil(m_table.heightFor(width)));
}

QSize ProjectTableView::sizeHint() const
{
    const qreal width = m_table.available();
    return {int(std::ceil(width)), int(std::ceil(m_table.heightFor(width)))};
}

QSize ProjectTableView::minimumSizeHint() const
{
    // The view may be narrower than its grid, which then scrolls.
    return {0, 0};
}

bool ProjectTableView::scrollAt(QPointF, qreal dx)
{
    // The point does not matter, as the whole widget is one table.
    return m_table.scrollBy(dx);
}

void ProjectTableView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        // Other alignment and reading order may also change the height, hence the new geometry
        // request.
        m_table.setDirection(layoutDirection());
        updateGeometry();
        update();
    }
}

void ProjectTableView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // False when the width is unchanged, so a resize in height alone asks for no new geometry.
    if (m_table.setWidth(width())) {
        updateGeometry(); // the new widths wrap the cells into another height
        update();
    }
}

void ProjectTableView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Lets paint() leave out the cells outside the damaged area.
    painter.setClipRect(event->rect());
    m_table.paint(painter, QPointF());
}
