#include "kit/lazy_column.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Rows this far past either edge of the visible part exist already, so a scroll step finds them
// laid out.
constexpr int overscan = 400;
// Spare widgets kept for reuse: a scroll step's worth; more would only hold memory.
constexpr int spares = 8;
// Rounds of measuring the rows near sight and putting the one in sight back in its place: each
// round measures only the rows that came near in the one before, so a few settle it even where the
// guess was ten times off.
constexpr int placings = 8;

} // namespace

LazyColumn::LazyColumn(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

LazyColumn::~LazyColumn()
{
    for (const QPointer<QWidget> &watched : std::as_const(m_between)) {
        if (watched)
            watched->removeEventFilter(this);
    }
}

QRect LazyColumn::rowRect(int row) const
{
    if (row < 0 || row >= m_heights.size())
        return {};
    return {0, m_tops[row] + m_offset, width(), m_heights[row]};
}

bool LazyColumn::scrollToRow(int row)
{
    if (row < 0 || row >= m_heights.size())
        return false;
    if (!m_scroller)
        findScroller();
    if (!m_scroller || !isVisible())
        return false;
    const QWidget *viewport = m_scroller->viewport();
    const auto inSight = [&] {
        const QRect sight(mapFrom(viewport, QPoint(0, 0)), viewport->size());
        return rowRect(row).intersects(sight) && m_shown.contains(m_keys[row]);
    };
    // Where the row stands is a guess until the rows around it are measured, which moves it: aimed
    // again until it stays.
    for (int attempt = 0; attempt < placings; ++attempt) {
        settleHeight();
        QScrollBar *bar = m_scroller->verticalScrollBar();
        const int shift = m_tops[row] - mapFrom(viewport, QPoint(0, 0)).y();
        const int before = bar->value();
        if (shift != 0) {
            m_placing = true; // placed below, with this row as the one kept in its place
            bar->setValue(before + shift);
            m_placing = false;
        }
        place(anchorAt(row));
        if (inSight() && (bar->value() == before || shift == 0))
            break;
    }
    return inSight();
}

QSize LazyColumn::sizeHint() const
{
    return {320, m_drag ? m_drag->height : m_total};
}

QSize LazyColumn::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

int LazyColumn::estimateRow(int, int) const
{
    return -1;
}

int LazyColumn::measureRow(const QWidget *widget, int, int width) const
{
    // A row whose height does not follow its width answers no height for one: taken as unmeasured,
    // it would be measured again at every placing, and placed again for ever.
    return naturalHeight(widget, width);
}

int LazyColumn::naturalHeight(const QWidget *widget, int width)
{
    const int height = widget->heightForWidth(width);
    return height >= 0 ? height : widget->sizeHint().height();
}

void LazyColumn::setSpacing(int spacing)
{
    m_spacing = spacing;
    restack();
}

void LazyColumn::setPadding(int top, int bottom)
{
    m_padTop = top;
    m_padBottom = bottom;
    restack();
}

void LazyColumn::setFirstGuess(int height)
{
    m_firstGuess = height;
}

QWidget *LazyColumn::rowWidget(const QString &key) const
{
    return m_shown.value(key);
}

QList<QWidget *> LazyColumn::rowWidgets() const
{
    return m_shown.values();
}

QList<QWidget *> LazyColumn::rowWidgetsInOrder() const
{
    QList<QWidget *> out;
    out.reserve(m_shown.size());
    for (const QString &key : m_keys) {
        if (out.size() == m_shown.size())
            break;
        if (QWidget *widget = m_shown.value(key))
            out.append(widget);
    }
    return out;
}

void LazyColumn::reload()
{
    // A view at the end of the list stays there while the heights change, but not when rows come:
    // a page of them added below would be skipped over.
    const std::optional<Anchor> anchor = anchorInSight(std::max(0, rowCount()) == m_keys.size());
    // While the bar is dragged a row not yet made keeps the height it was guessed at, or every
    // place under the pointer would come to mean other rows.
    const bool holding = dragging();
    const QStringList keysBefore = holding ? m_keys : QStringList();
    const QList<int> heightsBefore = holding ? m_heights : QList<int>();
    const int count = std::max(0, rowCount());
    m_keys.resize(count);
    QList<size_t> hashes(count);
    for (int row = 0; row < count; ++row) {
        m_keys[row] = rowKey(row);
        hashes[row] = qHash(m_keys[row]);
    }
    nameRepeats(hashes);
    m_heights.resize(count);
    for (int row = 0; row < count; ++row) {
        const int height = known(row);
        m_heights[row] = height < 0 && row < keysBefore.size() && keysBefore[row] == m_keys[row]
            ? heightsBefore[row]
            : height;
    }
    if (!m_shown.isEmpty()) {
        // The few rows with widgets are looked for among the new keys, by their hashes first: no
        // set of every key is built for a list of any length.
        QHash<QString, bool> stays;
        stays.reserve(m_shown.size());
        QList<size_t> shownHashes;
        shownHashes.reserve(m_shown.size());
        for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it) {
            stays.insert(it.key(), false);
            shownHashes.append(qHash(it.key()));
        }
        std::sort(shownHashes.begin(), shownHashes.end());
        for (int row = 0; row < count; ++row) {
            if (!std::binary_search(shownHashes.cbegin(), shownHashes.cend(), hashes[row]))
                continue;
            if (const auto found = stays.find(m_keys[row]); found != stays.end())
                *found = true;
        }
        for (auto it = m_shown.begin(); it != m_shown.end();)
            it = stays.value(it.key()) ? std::next(it) : setAside(it);
    }
    if (m_measures.size() > 4 * count + 256) {
        // Measures of rows long gone make room.
        const QSet<QString> keys(m_keys.cbegin(), m_keys.cend());
        for (auto it = m_measures.begin(); it != m_measures.end();)
            it = keys.contains(it.key()) ? std::next(it) : m_measures.erase(it);
    }
    restack();
    place(anchor);
}

void LazyColumn::nameRepeats(QList<size_t> &hashes)
{
    // A table of the rows by the hash of their key, each slot the last row of its chain: only keys
    // of one hash are compared, so a list of distinct keys costs a look at one slot per row.
    const qsizetype count = m_keys.size();
    qsizetype slots = 16;
    while (slots < 2 * count)
        slots *= 2;
    QList<int> last(slots, -1); // by slot, the last row seen there
    QList<int> earlier(count, -1); // by row, the row before it in its slot
    QList<int> comings(count, 0); // by row, how many rows before it have its key
    for (qsizetype row = 0; row < count; ++row) {
        int &slot = last[qsizetype(hashes[row] & size_t(slots - 1))];
        for (int before = slot; before >= 0; before = earlier[before]) {
            if (hashes[before] == hashes[row] && m_keys[before] == m_keys[row]) {
                comings[row] = comings[before] + 1;
                break;
            }
        }
        earlier[row] = slot;
        slot = int(row);
    }
    for (qsizetype row = 0; row < count; ++row) {
        if (comings[row] == 0)
            continue;
        const QString number = QString::number(comings[row]);
        QString key;
        key.reserve(m_keys[row].size() + 1 + number.size());
        key.append(m_keys[row]).append(u'\n').append(number);
        m_keys[row] = std::move(key);
        // The hash follows the name: the shown rows are looked for by it.
        hashes[row] = qHash(m_keys[row]);
    }
}

void LazyColumn::refresh(int first, int last)
{
    const std::optional<Anchor> anchor = anchorInSight();
    for (int row = std::max(0, first); row <= last && row < m_heights.size(); ++row)
        m_heights[row] = known(row);
    restack();
    place(anchor);
}

int LazyColumn::known(int row) const
{
    const auto found = m_measures.constFind(m_keys[row]);
    if (found != m_measures.cend() && found->width == m_width && found->height > 0
        && found->hash == rowHash(row))
        return found->height;
    return estimateRow(row, m_width);
}

int LazyColumn::guess() const
{
    // Rows of one list look alike: the ones measured at this width are the best guess for the rest.
    qint64 sum = 0;
    int measured = 0;
    for (const Measure &found : m_measures) {
        if (found.width == m_width && found.height > 0) {
            sum += found.height;
            ++measured;
        }
    }
    return measured > 0 ? int(sum / measured) : m_firstGuess;
}

void LazyColumn::restack()
{
    // Worked out once per stacking, and only when some row needs it.
    int guessed = -1;
    for (int &height : m_heights) {
        if (height >= 0)
            continue;
        if (guessed < 0)
            guessed = guess();
        height = guessed;
    }
    const qsizetype count = m_heights.size();
    m_tops.resize(count + 1);
    int top = m_padTop;
    for (qsizetype row = 0; row < count; ++row) {
        m_tops[row] = top;
        top += m_heights[row] + (row + 1 < count ? m_spacing : 0);
    }
    m_tops[count] = top;
    const int total = count == 0 ? 0 : top + m_padBottom;
    if (total != m_total) {
        m_total = total;
        updateGeometry();
    }
}

QRect LazyColumn::visibleSpan() const
{
    if (m_scroller) {
        const QWidget *viewport = m_scroller->viewport();
        return QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size()).intersected(rect());
    }
    const QWidget *top = window();
    return QRect(mapFrom(top, QPoint(0, 0)), top->size()).intersected(rect());
}

QHash<QString, QWidget *>::iterator LazyColumn::setAside(QHash<QString, QWidget *>::iterator it)
{
    QWidget *widget = it.value();
    // A spare carries no row's name: a search by name finds only rows that are there. It stays
    // on screen until the rows coming in stand in their places (see hideSpares).
    widget->setObjectName({});
    m_spare.append(widget);
    m_spareKeys.append(it.key());
    return m_shown.erase(it);
}

QWidget *LazyColumn::take(int row)
{
    const QString &key = m_keys[row];
    if (QWidget *shown = m_shown.value(key)) {
        QWidget *filled = fillRow(row, shown);
        Q_ASSERT(filled == shown);
        return filled;
    }
    // A spare that showed this row before brings it back in the same widget (its focus, an open
    // menu); any other will do but the one in focus, which would carry the focus ring to a row the
    // user never chose.
    qsizetype at = m_spareKeys.lastIndexOf(key);
    if (at < 0) {
        const QWidget *focus = QApplication::focusWidget();
        at = m_spare.size() - 1;
        if (focus && at >= 0 && (m_spare[at] == focus || m_spare[at]->isAncestorOf(focus)))
            --at;
    }
    QWidget *widget = nullptr;
    if (at >= 0) {
        m_spareKeys.removeAt(at);
        widget = fillRow(row, m_spare.takeAt(at));
    } else {
        widget = fillRow(row, nullptr);
        if (widget->parentWidget() != this)
            widget->setParent(this);
    }
    m_shown.insert(key, widget);
    return widget;
}

QList<int> LazyColumn::rowsNear() const
{
    const int count = int(m_heights.size());
    const QRect span = visibleSpan().adjusted(0, -overscan, 0, overscan).translated(0, -m_offset);
    if (count == 0 || span.isEmpty())
        return {};
    const auto firstAfter = [&](int y) {
        return int(std::upper_bound(m_tops.cbegin(), m_tops.cbegin() + count, y) - m_tops.cbegin());
    };
    QList<int> rows;
    for (int row = std::max(0, firstAfter(span.top()) - 1), last = firstAfter(span.bottom()) - 1; row <= last;
         ++row) {
        if (m_tops[row] + m_heights[row] >= span.top())
            rows.append(row);
    }
    return rows;
}

void LazyColumn::keepOnly(const QList<int> &rows)
{
    QSet<QString> wanted;
    wanted.reserve(rows.size());
    for (const int row : rows)
        wanted.insert(m_keys[row]);
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (wanted.contains(it.key()))
            ++it;
        else
            it = setAside(it);
    }
}

void LazyColumn::place()
{
    place(std::nullopt);
}

void LazyColumn::place(std::optional<Anchor> anchor)
{
    if (m_placing)
        return;
    m_placing = true;
    m_placeDue = false;
    const int count = int(m_heights.size());
    const bool inView = isVisible() && !rect().isEmpty();
    if (!anchor && inView)
        anchor = anchorInSight();
    if (width() != m_width) {
        m_width = width();
        for (int row = 0; row < count; ++row)
            m_heights[row] = known(row);
        restack();
    }
    if (!isVisible() || rect().isEmpty()) {
        // Hidden or not laid out for a moment (the page reloading): the rows keep their widgets,
        // brought up to date, so that the same row comes back in the same widget.
        if (!m_shown.isEmpty()) {
            for (int row = 0; row < count; ++row) {
                if (m_shown.contains(m_keys[row]))
                    take(row);
            }
        }
        hideSpares();
        m_placing = false;
        return;
    }
    if (m_drag)
        followBar();
    else if (anchor)
        keepAnchor(*anchor);
    QList<int> rows; // the rows that get a widget, in order
    // A row laid out for the first time may turn out taller or shorter than its guess, which moves
    // the rows after it and, above the one in sight, that one too: it is put back, and the rows
    // that came near on the way are measured in turn.
    bool settled = false;
    // The rows stacked anew, with the one in sight (or the dragged bar) held where it was.
    const auto restackHeld = [&] {
        restack();
        if (m_drag)
            followBar();
        else if (anchor)
            keepAnchor(*anchor);
    };
    for (int pass = 0; pass < placings && !settled; ++pass) {
        // Rows that leave give up their widgets first, so that the rows coming in take them rather
        // than new ones, however far the list moved.
        keepOnly(rowsNear());
        rows = rowsNear();
        settled = true;
        for (qsizetype at = 0; at < rows.size(); ++at) {
            const int row = rows[at];
            const QWidget *widget = take(row);
            const int exact = measureRow(widget, row, m_width);
            m_measures.insert(m_keys[row], {rowHash(row), m_width, exact});
            if (exact == m_heights[row])
                continue;
            const bool grew = exact > m_heights[row];
            m_heights[row] = exact;
            settled = false;
            if (!grew)
                continue;
            // A row taller than its guess may push the rows after it out of reach: those are not
            // made and measured for nothing. Rows a shorter one brought near come next round.
            restackHeld();
            const QList<int> near = rowsNear();
            rows.erase(std::remove_if(rows.begin() + at + 1, rows.end(),
                           [&near](int later) { return !near.contains(later); }),
                rows.end());
        }
        if (settled)
            break;
        restackHeld();
    }
    if (!settled) {
        // Still moving after every round: the rows now near are measured and stand where that
        // puts them, and the next turn puts the one in sight back.
        keepOnly(rowsNear());
        rows = rowsNear();
        for (const int row : std::as_const(rows)) {
            const int exact = measureRow(take(row), row, m_width);
            m_measures.insert(m_keys[row], {rowHash(row), m_width, exact});
            m_heights[row] = exact;
        }
        restack();
        schedulePlace();
    }
    keepOnly(rows);
    QWidget *before = nullptr;
    for (const int row : std::as_const(rows)) {
        QWidget *widget = m_shown.value(m_keys[row]);
        widget->setGeometry(0, m_tops[row] + m_offset, m_width, m_heights[row]);
        widget->show();
        // Reused widgets come in any order; the keyboard goes through them as they stand.
        if (before)
            QWidget::setTabOrder(before, widget);
        before = widget;
    }
    hideSpares();
    m_placing = false;
}

void LazyColumn::hideSpares()
{
    const QWidget *focus = QApplication::focusWidget();
    for (QWidget *spare : std::as_const(m_spare)) {
        if (spare->isHidden())
            continue;
        if (focus && (focus == spare || spare->isAncestorOf(focus))) {
            // Hiding the row in focus would hand the focus on along the chain, and the scroll
            // area would scroll to wherever that lands: a row on screen takes it instead.
            QWidget *next = nullptr;
            const QRect span = visibleSpan();
            for (QWidget *shown : std::as_const(m_shown)) {
                if (shown->geometry().intersects(span) && (!next || shown->y() < next->y()))
                    next = shown;
            }
            if (next)
                next->setFocus(Qt::OtherFocusReason);
            else
                spare->clearFocus();
        }
        spare->hide();
    }
    while (m_spare.size() > spares) {
        m_spareKeys.removeFirst();
        delete m_spare.takeFirst();
    }
}

bool LazyColumn::rowsResized() const
{
    // A fill lays its row out again on a later turn, which asks the column for a layout too; the
    // row measured as it was filled asks for nothing, or a row drawn anew at each fill would have
    // the column placing it for ever.
    if (!isVisible() || rect().isEmpty() || width() != m_width)
        return true;
    for (const int row : rowsNear()) {
        const QWidget *widget = m_shown.value(m_keys[row]);
        if (!widget || measureRow(widget, row, m_width) != m_heights[row])
            return true;
    }
    return false;
}

void LazyColumn::schedulePlace()
{
    if (m_placeDue)
        return;
    m_placeDue = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_placeDue)
                place();
        },
        Qt::QueuedConnection);
}

void LazyColumn::findScroller()
{
    QAbstractScrollArea *found = nullptr;
    for (QWidget *at = parentWidget(); at; at = at->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(at);
            area && area->viewport()->isAncestorOf(this)) {
            found = area;
            break;
        }
    }
    // What stands above the column inside the page grows and shrinks (a failure line, a section
    // that comes and goes) and moves the column without moving it inside its own parent: every
    // widget between the column and the visible part is watched, the viewport too.
    for (const QPointer<QWidget> &watched : std::as_const(m_between)) {
        if (watched)
            watched->removeEventFilter(this);
    }
    m_between.clear();
    for (QWidget *at = parentWidget(); at; at = at->parentWidget()) {
        m_between.append(at);
        if (found && at == found->viewport())
            break;
    }
    for (const QPointer<QWidget> &watched : std::as_const(m_between))
        watched->installEventFilter(this);
    if (found == m_scroller)
        return;
    if (m_scroller)
        disconnect(m_scroller->verticalScrollBar(), nullptr, this, nullptr);
    // A bar held in the scroll area left behind lets go of the rows.
    m_drag.reset();
    m_offset = 0;
    m_scroller = found;
    if (found) {
        QScrollBar *bar = found->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, [this] { place(); });
        connect(bar, &QScrollBar::sliderPressed, this, &LazyColumn::pressBar);
        connect(bar, &QScrollBar::sliderReleased, this, &LazyColumn::releaseBar);
    }
}

std::optional<LazyColumn::Anchor> LazyColumn::anchorAt(int row) const
{
    if (row < 0 || row >= m_heights.size())
        return std::nullopt;
    return Anchor {m_keys[row], row, m_tops[row], false};
}

std::optional<LazyColumn::Anchor> LazyColumn::anchorInSight(bool end) const
{
    const int count = int(m_heights.size());
    if (!m_scroller || !isVisible() || count == 0)
        return std::nullopt;
    const QWidget *viewport = m_scroller->viewport();
    const int viewTop = mapFrom(viewport, QPoint(0, 0)).y();
    if (viewTop + viewport->height() <= 0 || viewTop >= m_tops[count])
        return std::nullopt;
    const QScrollBar *bar = m_scroller->verticalScrollBar();
    if (end && bar->maximum() > 0 && bar->value() >= bar->maximum()
        && viewTop + viewport->height() >= m_tops[count])
        return Anchor {{}, -1, 0, true};
    const int y = std::max(viewTop, 0);
    int row = int(std::upper_bound(m_tops.cbegin(), m_tops.cbegin() + count, y) - m_tops.cbegin()) - 1;
    row = std::clamp(row, 0, count - 1);
    if (m_tops[row] + m_heights[row] <= y && row + 1 < count)
        ++row; // in the gap after a row: the next one is the first in sight
    return anchorAt(row);
}

bool LazyColumn::dragging() const
{
    return m_scroller && m_scroller->verticalScrollBar()->isSliderDown();
}

void LazyColumn::keepAnchor(Anchor &anchor)
{
    if (m_scroller && anchor.end && !dragging()) {
        settleHeight();
        QScrollBar *bar = m_scroller->verticalScrollBar();
        bar->setValue(bar->maximum());
        return;
    }
    if (!m_scroller || anchor.row < 0 || anchor.row >= m_keys.size() || m_keys[anchor.row] != anchor.key)
        return; // rows came or went above it: the list keeps its scroll value, as it always did
    const int row = anchor.row;
    if (dragging())
        return; // the bar follows the pointer: a value set now would be undone by its next move
    // Only what moved the row inside the column is made up for: the column itself moving in its
    // page (a section above it laid out at last) moves the row with it, as it always did.
    const int shift = m_tops[row] - anchor.top;
    if (shift == 0)
        return;
    // The value before the new height reaches the bar, which may have to clamp it.
    QScrollBar *bar = m_scroller->verticalScrollBar();
    const int value = bar->value();
    settleHeight();
    bar->setValue(value + shift);
    anchor.top = m_tops[row];
}

void LazyColumn::settleHeight()
{
    if (!m_scroller || height() == sizeHint().height())
        return;
    // From the column outwards, as Qt would on its next turn: each widget's new size reaches the
    // one around it before that one is laid out, and the scroll area takes the new range last.
    const QWidget *viewport = m_scroller->viewport();
    for (const QPointer<QWidget> &at : std::as_const(m_between)) {
        if (!at || at == viewport)
            break;
        if (QLayout *layout = at->layout(); layout && layout->isEnabled())
            layout->activate();
    }
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scroller, &request);
}

double LazyColumn::placeOf(int y) const
{
    const int count = int(m_heights.size());
    const int unit = m_drag ? m_drag->unit : 1;
    if (count == 0)
        return double(y) / unit;
    if (y < m_tops[0])
        return double(y - m_tops[0]) / unit;
    if (y >= m_tops[count])
        return count + double(y - m_tops[count]) / unit;
    const int row = int(std::upper_bound(m_tops.cbegin(), m_tops.cbegin() + count, y) - m_tops.cbegin()) - 1;
    // A row's place runs to the next one's top, the spacing after it included.
    return row + double(y - m_tops[row]) / std::max(1, m_tops[row + 1] - m_tops[row]);
}

int LazyColumn::yOf(double place) const
{
    const int count = int(m_heights.size());
    const int unit = m_drag ? m_drag->unit : 1;
    if (count == 0)
        return int(std::lround(place * unit));
    if (place < 0)
        return m_tops[0] + int(std::lround(place * unit));
    if (place >= count)
        return m_tops[count] + int(std::lround((place - count) * unit));
    const int row = std::clamp(int(place), 0, count - 1);
    return m_tops[row] + int(std::lround((place - row) * (m_tops[row + 1] - m_tops[row])));
}

void LazyColumn::pressBar()
{
    if (!m_scroller)
        return;
    QScrollBar *bar = m_scroller->verticalScrollBar();
    const int count = int(m_heights.size());
    if (!isVisible() || count == 0 || bar->maximum() <= 0)
        return;
    const QWidget *viewport = m_scroller->viewport();
    const int viewTop = mapFrom(viewport, QPoint(0, 0)).y();
    Drag drag;
    drag.height = height();
    drag.value = bar->value();
    drag.maximum = bar->maximum();
    drag.unit = std::max(1, guess());
    drag.fromEnd = drag.height - (viewTop + drag.maximum - drag.value);
    m_drag = drag;
    m_offset = 0;
    m_drag->start = placeOf(viewTop - drag.value);
    m_drag->pressed = placeOf(viewTop);
    // The rows that fill the view at the bar's end are measured now: where the end is among the
    // rows then stays put while the rest are measured on the way.
    bool changed = false;
    for (int row = count - 1, filled = m_padBottom; row >= 0 && filled < drag.fromEnd; --row) {
        const int exact = measureRow(take(row), row, m_width);
        m_measures.insert(m_keys[row], {rowHash(row), m_width, exact});
        changed = changed || exact != m_heights[row];
        m_heights[row] = exact;
        filled += m_heights[row] + (row + 1 < count ? m_spacing : 0);
    }
    if (changed)
        restack();
    place();
}

void LazyColumn::followBar()
{
    if (!m_drag || !m_scroller)
        return;
    const Drag &drag = *m_drag;
    const int value = m_scroller->verticalScrollBar()->value();
    const double end = placeOf(m_tops[m_heights.size()] + m_padBottom - drag.fromEnd);
    double place = drag.pressed;
    if (value < drag.value)
        place = drag.start + (drag.pressed - drag.start) * value / drag.value;
    else if (value > drag.value && drag.maximum > drag.value)
        place = drag.pressed + (end - drag.pressed) * (value - drag.value) / (drag.maximum - drag.value);
    const int viewTop = mapFrom(m_scroller->viewport(), QPoint(0, 0)).y();
    m_offset = viewTop - yOf(place);
}

void LazyColumn::releaseBar()
{
    if (!m_drag)
        return;
    QScrollBar *bar = m_scroller ? m_scroller->verticalScrollBar() : nullptr;
    const int count = int(m_heights.size());
    if (!bar || count == 0) {
        m_drag.reset();
        m_offset = 0;
        updateGeometry();
        return;
    }
    // The row at the top of the view keeps its place on screen once the rows stand where their
    // heights put them and the bar takes the column's real height.
    const QWidget *viewport = m_scroller->viewport();
    const bool atEnd = bar->value() >= bar->maximum();
    const int viewTop = mapFrom(viewport, QPoint(0, 0)).y();
    const int y = std::max(viewTop - m_offset, 0);
    int row = int(std::upper_bound(m_tops.cbegin(), m_tops.cbegin() + count, y) - m_tops.cbegin()) - 1;
    row = std::clamp(row, 0, count - 1);
    const int onScreen = m_tops[row] + m_offset - viewTop;
    m_drag.reset();
    m_offset = 0;
    updateGeometry();
    settleHeight();
    m_placing = true; // placed below
    if (atEnd)
        bar->setValue(bar->maximum());
    else
        bar->setValue(bar->value() + m_tops[row] - onScreen - mapFrom(viewport, QPoint(0, 0)).y());
    m_placing = false;
    place(atEnd ? anchorInSight() : anchorAt(row));
}

void LazyColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void LazyColumn::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    findScroller();
    schedulePlace();
}

bool LazyColumn::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        findScroller();
    else if (event->type() == QEvent::Move)
        schedulePlace();
    else if (event->type() == QEvent::LayoutRequest && !m_placing && rowsResized())
        schedulePlace(); // a row grew or shrank inside (a part opened): measured and placed again
    return QWidget::event(event);
}

bool LazyColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        schedulePlace();
    return QWidget::eventFilter(watched, event);
}
