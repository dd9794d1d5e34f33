/*
 * Lays out gallery items as equal tiles in rows and columns, paints those that the exposed area
 * touches, and turns presses and keys into the opened signal. setItems stores the list and its
 * shape; metrics derives the tile sizes from a width, and layout, painting and hit-testing share
 * its numbers, so they agree on where a tile stands. Painting also drives loading: paintTile looks
 * in the image cache, calls request on a miss, and the answered load asks for another paint.
 * m_loading, m_failed and m_showings record what is awaited, what failed and which loads still
 * count; showing and hiding the grid resets them.
 */
#include "work/gallery/gallery_grid.h"

#include <QCoroTask>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "core/bidi.h"
#include "kit/ink.h"
#include "kit/motion.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/gallery_images.h"
#include "work/gallery/gallery_model.h"
#include "work/gallery/gallery_picture.h"
#include "work/gallery/status_badge.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int pillInset = 6;
constexpr int playMark = 40; // the play mark's disc, at most
constexpr int titleLines = 2;

QFont titleFont()
{
    return TextStyle::weighted(TextStyle::caption2(), QFont::Medium);
}

QFont pillFont()
{
    return TextStyle::weighted(TextStyle::caption2(), QFont::Bold);
}

// The kind decides a tile's dress: an item that is not an image gets a title, a play mark and,
// with a duration above zero, a pill.
bool isImage(const ProjectGallery::Item &item)
{
    return item.kind == u"image"_s;
}

// The title in at most two lines across `box`, the second cut short with an ellipsis when the
// title goes on, laid out in its own direction and aligned to its leading edge.
void drawTitle(QPainter &painter, const QRectF &box, const QString &title, const QColor &colour)
{
    const Qt::LayoutDirection direction = Bidi::direction(title);
    // AlignAbsolute stops Qt from mirroring left and right by itself. The side is already picked
    // from the title's own direction, and a second flip would put a right-to-left title on the
    // wrong edge.
    const Qt::Alignment align
        = Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    const QFont font = titleFont();
    QTextOption option(align);
    option.setTextDirection(direction);
    // A word wider than the box is broken inside, so a long title without spaces still wraps
    // instead of running out of the tile.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(title, font);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    int shown = 0;
    // Where the second line's text starts when the title runs past that line, or -1 when the title
    // fits. With 50 characters and 20 to a line, the second line starts at 20 and ends before 40;
    // 40 is below 50, so cut becomes 20.
    int cut = -1;
    for (int line = 0; line < titleLines; ++line) {
        QTextLine next = layout.createLine();
        if (!next.isValid())
            break;
        next.setLineWidth(box.width());
        next.setPosition(QPointF(0, y));
        y += next.height();
        ++shown;
        if (line == titleLines - 1 && next.textStart() + next.textLength() < title.size())
            cut = next.textStart();
    }
    layout.endLayout();
    painter.setPen(colour);
    if (cut < 0) {
        layout.draw(&painter, box.topLeft());
        return;
    }
    for (int line = 0; line < shown - 1; ++line)
        layout.lineAt(line).draw(&painter, box.topLeft());
    // The laid-out second line stops at its wrap point without an ellipsis, so the loop above
    // leaves it out and its text, from cut to the title's end, is elided to the box width and
    // drawn separately. simplified turns line breaks and runs of spaces into single spaces, as
    // this text must fit on one line.
    const QFontMetricsF metrics(font);
    const QString rest = metrics.elidedText(title.mid(cut).simplified(), Qt::ElideRight, box.width());
    const QTextLine last = layout.lineAt(shown - 1);
    painter.save();
    painter.setLayoutDirection(direction);
    painter.setFont(font);
    painter.drawText(QRectF(box.left(), box.top() + last.y(), box.width(), last.height()),
        int(align | Qt::AlignVCenter) | Qt::TextSingleLine, rest);
    painter.restore();
}

} // namespace

GalleryGrid::GalleryGrid(GalleryModel *model, QWidget *parent)
    : GalleryGrid(model, GalleryImages::shared(), parent)
{ }

GalleryGrid::GalleryGrid(GalleryModel *model, GalleryImages &images, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_images(images)
{
    setObjectName(u"gallery.grid"_s);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::StrongFocus);
    // Move events have to arrive with no button held, or the pointing hand would not appear on a
    // plain hover.
    setMouseTracking(true);
    // One timer turns the spinners of the whole grid. request starts it; hiding the grid, or an
    // answered load that leaves nothing awaited, stops it.
    m_spin.setInterval(Spinner::turnEveryMs);
    connect(&m_spin, &QTimer::timeout, this, &GalleryGrid::turnSpinners);
    // The colours are resolved as the tiles paint; a new skin or tone only needs a new paint.
    Tint::repaint(this);
}

// Replaces the list and carries over what still applies: the keyboard position and the loads under
// way. The press and the hover are forgotten, because their indices belong to the old list.
void GalleryGrid::setItems(QList<ProjectGallery::Item> items, int columns, double ratio)
{
    // Taken first, while the members still hold the old shape and before the list is moved from.
    const bool sameShape = columns == m_columns && ratio == m_ratio && items.size() == m_items.size();
    m_items = std::move(items);
    m_titled = std::any_of(m_items.cbegin(), m_items.cend(), [](const auto &item) { return !isImage(item); });
    // At least one column, because rows, metrics and tileRect divide by this number.
    m_columns = std::max(1, columns);
    // metrics divides by the ratio, so zero, a negative, an infinity or NaN falls back to square
    // pictures.
    m_ratio = ratio > 0 && std::isfinite(ratio) ? ratio : 1.0;
    // A position past the new end moves to the last tile: 9 in a list of 4 becomes 3. An empty
    // list leaves no position, -1.
    if (m_current >= m_items.size())
        m_current = m_items.isEmpty() ? -1 : int(m_items.size()) - 1;
    m_pressed = -1;
    m_hovered = -1;
    // Tiles are drawn from the memory by their path: a tile that now shows another item asks for
    // that item's picture, never keeps the last one's.
    if (!m_loading.isEmpty() && m_model) {
        // Awaited paths that are still in the list get their new index, which turnSpinners needs
        // to repaint the right picture. The others are dropped here; when their loads answer,
        // removing an absent path does nothing.
        QHash<QString, int> still;
        for (int index = 0; index < m_items.size(); ++index) {
            const QString path = m_model->path(m_items.at(index).id, true);
            if (m_loading.contains(path))
                still.insert(path, index);
        }
        m_loading = std::move(still);
    }
    if (!sameShape)
        updateGeometry();
    update();
}

// Sizes for a grid of the given width. At 360 wide with 3 columns the two gaps take 16, and 344 /
// 3 rounds down to 114 per tile; a ratio of 16:9 then gives a picture 64 high. The lower bounds
// keep a very narrow grid from producing empty or negative tiles.
GalleryGrid::Metrics GalleryGrid::metrics(int width) const
{
    Metrics out;
    out.tileWidth = std::max(10, (width - (m_columns - 1) * columnGap) / m_columns);
    out.pictureHeight = std::max(1, int(std::lround(out.tileWidth / m_ratio)));
    if (m_titled)
        out.titleHeight = titleGap + int(std::ceil(QFontMetricsF(titleFont()).lineSpacing() * titleLines));
    return out;
}

int GalleryGrid::rows() const
{
    // Rounds up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows, while no items give 2 / 3 = 0.
    return int((m_items.size() + m_columns - 1) / m_columns);
}

int GalleryGrid::heightForWidth(int width) const
{
    const int count = rows();
    // With no rows the formula below would count -1 gaps and return a negative height.
    if (count == 0)
        return 0;
    return count * metrics(width).rowHeight() + (count - 1) * rowGap;
}

QSize GalleryGrid::sizeHint() const
{
    const int width = 360;
    return {width, heightForWidth(width)};
}

QSize GalleryGrid::minimumSizeHint() const
{
    return {m_columns * 10 + (m_columns - 1) * columnGap, 0};
}

QRect GalleryGrid::tileRect(int index) const
{
    if (index < 0 || index >= m_items.size())
        return {};
    const Metrics m = metrics(width());
    const int row = index / m_columns;
    const int column = index % m_columns;
    const int used = m_columns * m.tileWidth + (m_columns - 1) * columnGap;
    // Shares out the pixels lost to rounding: at 360 wide, three tiles of 114 and two gaps use
    // 358, so the tiles start at x = 1.
    const int offset = std::max(0, (width() - used) / 2);
    int x = offset + column * (m.tileWidth + columnGap);
    // Mirrors the column about the grid's middle. In the same 360 wide grid the first column goes
    // from x = 1 to 360 - 1 - 114 = 245, so the list starts at the right.
    if (isRightToLeft())
        x = width() - x - m.tileWidth;
    return {x, row * (m.rowHeight() + rowGap), m.tileWidth, m.rowHeight()};
}

QRect GalleryGrid::pictureRect(int index) const
{
    QRect tile = tileRect(index);
    if (tile.isNull())
        return {};
    tile.setHeight(metrics(width()).pictureHeight);
    return tile;
}

int GalleryGrid::tileAt(QPoint point) const
{
    if (m_items.isEmpty() || point.y() < 0)
        return -1;
    const Metrics m = metrics(width());
    // The row comes from dividing by tile plus gap, so just that row's tiles are tested. With rows
    // 100 high, y = 105 falls in row 0 but below its tiles, and a point in such a gap returns -1.
    const int row = point.y() / (m.rowHeight() + rowGap);
    const int first = row * m_columns;
    for (int index = first; index < std::min<qsizetype>(first + m_columns, m_items.size()); ++index) {
        if (tileRect(index).contains(point))
            return index;
    }
    return -1;
}

QString GalleryGrid::tileName(int index) const
{
    if (index < 0 || index >= m_items.size())
        return {};
    return u"gallery.item."_s + QString::number(m_items.at(index).id);
}

bool GalleryGrid::showsTitle(int index) const
{
    return index >= 0 && index < m_items.size() && !isImage(m_items.at(index));
}

bool GalleryGrid::showsDuration(int index) const
{
    if (index < 0 || index >= m_items.size())
        return false;
    const ProjectGallery::Item &item = m_items.at(index);
    // An empty text from galleryTime also hides the pill, so paintTile does not draw a capsule
    // around nothing.
    return item.duration > 0 && !isImage(item) && !galleryTime(item.duration).isEmpty();
}

void GalleryGrid::paintEvent(QPaintEvent *event)
{
    if (m_items.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const Metrics m = metrics(width());
    // Turns the exposed area into a range of rows, so the cost follows what is exposed and not the
    // length of the list. With a pitch of 112, an area from y = 200 to 450 covers rows 1 to 4.
    const int pitch = m.rowHeight() + rowGap;
    const QRect area = event->rect();
    const int firstRow = std::max(0, area.top() / pitch);
    const int lastRow = std::min(rows() - 1, area.bottom() / pitch);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            const int index = row * m_columns + column;
            if (index >= m_items.size())
                break;
            if (tileRect(index).intersects(area))
                paintTile(painter, index, m);
        }
    }
}

void GalleryGrid::paintTile(QPainter &painter, int index, const Metrics &m)
{
    const ProjectGallery::Item &item = m_items.at(index);
    const Skin &skin = Skins::current();
    const QRectF picture = pictureRect(index);
    // Empty once the model is gone. That also keeps request, which uses the model without checking
    // it, from being called below.
    const QString path = m_model ? m_model->path(item.id, true) : QString();
    QPainterPath shape;
    shape.addRoundedRect(picture, corner, corner);

    const std::optional<QImage> image = m_images.cached(path);
    painter.setPen(Qt::NoPen);
    if (image && !image->isNull()) {
        GalleryPicture::draw(painter, *image, picture, false, corner);
    } else {
        painter.setBrush(skin.frost.opacity(0.04).resolve());
        painter.drawPath(shape);
        // Asks in device pixels, so the thumbnail is sharp on a high-density screen. request comes
        // before the m_loading test so that a load started now shows its spinner in this same
        // paint. A path that failed earlier is not asked for again and stays a plain panel.
        if (!path.isEmpty())
            request(index, (picture.size() * devicePixelRatioF()).toSize());
        if (m_loading.contains(path)) {
            const qreal side = std::min<qreal>(20, std::min(picture.width(), picture.height()) - 4);
            if (side > 4) {
                QRectF ring(QPointF(), QSizeF(side, side));
                ring.moveCenter(picture.center());
                Spinner::paint(painter, ring, skin.faint.resolve(), m_turn);
                painter.setPen(Qt::NoPen);
            }
        }
    }

    // A video or a short says so before it is opened: a play mark in the middle of its picture,
    // drawn the same way in both directions, as players draw it.
    if (!isImage(item) && !m_loading.contains(path)) {
        // Half the picture's shorter side, up to 40: a picture 114 by 64 gets a disc of 32, and
        // one 16 high or less gets none.
        const qreal side = std::min<qreal>(playMark, std::min(picture.width(), picture.height()) / 2);
        if (side > 8) {
            QRectF disc(QPointF(), QSizeF(side, side));
            disc.moveCenter(picture.center());
            painter.setBrush(QColor(0, 0, 0, 110));
            painter.drawEllipse(disc);
            const qreal glyph = side * 0.46;
            QRectF mark(QPointF(), QSizeF(glyph, glyph));
            // The triangle's weight sits left of its box's middle: nudged so it looks centred.
            mark.moveCenter(disc.center() + QPointF(glyph * 0.08, 0));
            Symbols::paint(painter, mark.toAlignedRect(), u"play.fill"_s, Qt::white, Qt::LeftToRight);
        }
    }

    const bool rtl = isRightToLeft();
    // The status mark in the top trailing corner, on a faint shadow.
    if (item.status == u"approved"_s || item.status == u"rejected"_s) {
        const qreal side = StatusBadge::symbolSize;
        const qreal x
            = rtl ? picture.left() + StatusBadge::margin : picture.right() - StatusBadge::margin - side;
        const QRectF disc(x, picture.top() + StatusBadge::margin, side, side);
        painter.setBrush(QColor(0, 0, 0, 46));
        painter.drawEllipse(disc.adjusted(-1, -1, 1, 1));
        StatusBadge::paint(painter, disc, item.status);
    }

    // The duration pill in the bottom leading corner.
    if (showsDuration(index)) {
        const QString text = galleryTime(item.duration);
        const QFont font = pillFont();
        const QFontMetricsF metrics(font);
        const QSizeF size(metrics.horizontalAdvance(text) + 12, metrics.height() + 6);
        const qreal x = rtl ? picture.right() - pillInset - size.width() : picture.left() + pillInset;
        const QRectF pill(QPointF(x, picture.bottom() - pillInset - size.height()), size);
        painter.setBrush(QColor(0, 0, 0, 140));
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(pill, Qt::AlignCenter, text);
        painter.setPen(Qt::NoPen);
    }

    if (showsTitle(index) && m.titleHeight > 0) {
        // titleHeight includes the gap above the text, so the gap is taken off again to leave the
        // height of two lines.
        const QRectF box(
            picture.left(), picture.bottom() + titleGap, picture.width(), m.titleHeight - titleGap);
        drawTitle(painter, box, item.title, skin.dim.resolve());
        painter.setPen(Qt::NoPen);
    }

    if (index == m_current && hasFocus()) {
        QPen ring(skin.accent.resolve(), 2);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        // The 2 wide pen is centred on its path; moving the path in by 1 keeps the ring inside the
        // picture, and the corner radius shrinks to match.
        painter.drawRoundedRect(picture.adjusted(1, 1, -1, -1), corner - 1, corner - 1);
        painter.setPen(Qt::NoPen);
    }
}

// Starts at most one load for a path while it is awaited. Paints repeat often, so without the
// m_loading test each would start another load, and without m_failed the update after a failure
// would ask again at once, in a loop.
void GalleryGrid::request(int index, QSize shown)
{
    const QString path = m_model->path(m_items.at(index).id, true);
    if (m_loading.contains(path) || m_failed.contains(path) || !isVisible())
        return;
    m_loading.insert(path, index);
    // Under reduce motion the spinners stand still and still read as loading.
    if (!m_spin.isActive() && !Motion::reduced())
        m_spin.start();
    // The ticket ties the load to the present showing. hideEvent drops it, so an answer that comes
    // after hiding leaves the state of a later showing alone. The callback goes by path and not by
    // index, as setItems may have moved the tile meanwhile.
    const NewestStamp::Ticket generation = m_showings.current();
    QCoro::connect(m_images.load(path, shown), this, [this, path, generation](std::optional<QImage> image) {
        if (!m_showings.isNewest(generation))
            return;
        m_loading.remove(path);
        if (!image)
            m_failed.insert(path);
        if (m_loading.isEmpty())
            m_spin.stop();
        update();
    });
}

void GalleryGrid::turnSpinners()
{
    ++m_turn;
    // The grid stands at its full height, so a tile that is still loading may be scrolled away;
    // just the pictures in the visible part are repainted.
    const QRect seen = visibleRegion().boundingRect();
    for (auto it = m_loading.cbegin(); it != m_loading.cend(); ++it) {
        const QRect picture = pictureRect(it.value());
        if (picture.intersects(seen))
            update(picture);
    }
}

void GalleryGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Pictures that could not be had are tried again each time the grid comes into view.
    m_failed.clear();
    update();
}

void GalleryGrid::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The loads go on and fill the memory; this grid no longer waits for them.
    m_showings.drop();
    m_loading.clear();
    m_spin.stop();
}

void GalleryGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    update();
}

void GalleryGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = tileAt(event->position().toPoint());
    event->accept();
}

void GalleryGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A tile opens when press and release land on the same one. The press is cleared in the same
    // step, so it cannot count twice.
    const int pressed = std::exchange(m_pressed, -1);
    if (pressed >= 0 && pressed == tileAt(event->position().toPoint())) {
        m_current = pressed;
        Q_EMIT opened(pressed);
    }
    event->accept();
}

void GalleryGrid::mouseMoveEvent(QMouseEvent *event)
{
    const int hovered = tileAt(event->position().toPoint());
    if (hovered != m_hovered) {
        m_hovered = hovered;
        if (hovered >= 0)
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
    QWidget::mouseMoveEvent(event);
}

void GalleryGrid::leaveEvent(QEvent *event)
{
    m_hovered = -1;
    unsetCursor();
    QWidget::leaveEvent(event);
}

void GalleryGrid::keyPressEvent(QKeyEvent *event)
{
    if (m_items.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int last = int(m_items.size()) - 1;
    // With no keyboard position yet, -1 counts as the first tile.
    const int at = std::clamp(m_current, 0, last);
    // Left and Right follow the screen: in a right-to-left layout the next item stands to the
    // left, so Right steps back in the list.
    const int forward = isRightToLeft() ? -1 : 1;
    switch (event->key()) {
    case Qt::Key_Right:
        focusTile(std::clamp(at + forward, 0, last));
        break;
    case Qt::Key_Left:
        focusTile(std::clamp(at - forward, 0, last));
        break;
    case Qt::Key_Down:
        // Stops at the last tile when the row below is short: with 7 items in 3 columns, Down from
        // 5 gives 8 and lands on 6.
        focusTile(std::min(at + m_columns, last));
        break;
    case Qt::Key_Up:
        focusTile(std::max(at - m_columns, 0));
        break;
    case Qt::Key_Home:
        focusTile(0);
        break;
    case Qt::Key_End:
        focusTile(last);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        m_current = at;
        Q_EMIT opened(at);
        break;
    default:
        QWidget::keyPressEvent(event);
        // Returns before accept, so that keys the grid has no use for can travel on to its
        // ancestors.
        return;
    }
    event->accept();
}

void GalleryGrid::focusTile(int index)
{
    if (index != m_current) {
        // Repaints the old tile to take its ring away. With a position of -1 the rectangle is
        // empty and nothing is repainted.
        update(tileRect(m_current));
        m_current = index;
    }
    const QRect tile = tileRect(index);
    update(tile);
    // The grid does not scroll itself, so the nearest enclosing scroll area is asked to. Margins
    // of half the tile plus a row gap around its centre bring the whole tile into view, with some
    // room beside it.
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(up); area && area->widget()) {
            const QPoint centre = mapTo(area->widget(), tile.center());
            area->ensureVisible(
                centre.x(), centre.y(), tile.width() / 2 + rowGap, tile.height() / 2 + rowGap);
            break;
        }
    }
}

void GalleryGrid::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Gives the ring a tile to stand on when focus first arrives; later the position from before
    // is kept.
    if (m_current < 0 && !m_items.isEmpty())
        m_current = 0;
    update(tileRect(m_current));
}

void GalleryGrid::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update(tileRect(m_current));
}

bool GalleryGrid::event(QEvent *event)
{
    // Tiles swap sides with the reading direction.
    if (event->type() == QEvent::LayoutDirectionChange)
        update();
    return QWidget::event(event);
}
