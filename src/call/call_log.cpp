/*
 * Draws a scrolling box whose rows are supplied by callbacks. CallLogColumn hands those callbacks
 * to LazyColumn and remembers measured heights, while CallLog puts the column in a scroll area and
 * steers the scroll bar. scrollToEnd() just records the wish; settleEnd() carries it out on a
 * later turn of the event loop, and the range handler then holds the end in view until the user
 * scrolls. The owner has to update its data before calling reload() or refresh(), because the
 * callbacks read it directly.
 */
#include "call/call_log.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

#include "kit/motion.h"
#include "kit/skin.h"
#include "kit/skins.h"

CallLogColumn::CallLogColumn(CallLogRows rows, QWidget *parent)
    : LazyColumn(parent)
    , m_rows(std::move(rows))
{
    setFirstGuess(24);
}

int CallLogColumn::rowCount() const
{
    return m_rows.count();
}

QString CallLogColumn::rowKey(int row) const
{
    return m_rows.key(row);
}

size_t CallLogColumn::rowHash(int row) const
{
    return m_rows.hash(row);
}

QWidget *CallLogColumn::fillRow(int row, QWidget *reused)
{
    QWidget *widget = m_rows.fill(row, reused, this);
    // A child added to a parent that is already visible stays hidden until it is shown.
    widget->show();
    return widget;
}

// Looks for a height measured under the same key, hash and width before asking the widget. Going
// from width 300 to 260 and back to 300 measures twice, not three times; a changed text has a new
// hash and is measured again.
int CallLogColumn::measureRow(const QWidget *widget, int row, int width) const
{
    const QString key = rowKey(row);
    const size_t hash = rowHash(row);
    QList<Measured> &known = m_measured[key];
    for (const Measured &measured : std::as_const(known)) {
        if (measured.hash == hash && measured.width == width)
            return measured.height;
    }
    // A widget whose height does not depend on its width falls back to its size hint.
    int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
    if (height < 0)
        height = widget->sizeHint().height();
    // A box narrowed and widened again comes back to a width it had: the last few are kept.
    if (known.size() >= widthsKept)
        known.removeLast();
    known.prepend({hash, width, height});
    // Rows long gone make room.
    if (m_measured.size() > 4 * qsizetype(std::max(0, rowCount())) + 256) {
        // Copied first, because known refers into the table that clear() empties. With 100 rows
        // the table is dropped once it holds more than 656 keys, and just the current row's
        // heights survive.
        const QList<Measured> kept = known;
        m_measured.clear();
        m_measured.insert(key, kept);
    }
    return height;
}

CallLog::CallLog(CallLogRows rows, int spacing, int padding, QWidget *parent)
    : QWidget(parent)
    , m_scroller(new QScrollArea(this))
    , m_column(new CallLogColumn(std::move(rows)))
    , m_ease(new QVariantAnimation(this))
{
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(m_scroller);
    m_scroller->setFrameShape(QFrame::NoFrame);
    m_scroller->setWidgetResizable(true);
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroller->viewport()->setAutoFillBackground(false);
    m_scroller->setAutoFillBackground(false);
    auto *inside = new QWidget;
    inside->setAutoFillBackground(false);
    m_stack = new QVBoxLayout(inside);
    m_stack->setContentsMargins(padding, padding, padding, padding);
    m_stack->setSpacing(0);
    m_column->setSpacing(spacing);
    m_stack->addWidget(m_column);
    // Takes up the spare height, so a few rows sit at the top of the box instead of spreading out.
    m_stack->addStretch(1);
    m_scroller->setWidget(inside);

    m_ease->setDuration(200);
    m_ease->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_ease, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { m_scroller->verticalScrollBar()->setValue(value.toInt()); });
    // The column grows after the rows are told: an end asked for follows the range as it settles.
    // The column grows after the rows are told: the end stays in view as the range settles,
    // until the user moves the log.
    connect(m_scroller->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        // A running ease gets the new end as its target. While a request is still waiting, nothing
        // jumps here, since settleEnd() is about to move and may do so with easing.
        if (m_ease->state() == QAbstractAnimation::Running)
            m_ease->setEndValue(maximum);
        else if (m_pinned && !m_endDue)
            m_scroller->verticalScrollBar()->setValue(maximum);
    });
    // This signal comes from the user's scrolling and not from setValue(), so the log's own moves
    // do not release the end.
    connect(m_scroller->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
        m_pinned = false;
        m_ease->stop();
    });
}

void CallLog::setBoxHeight(int height)
{
    setFixedHeight(height);
}

void CallLog::setHead(QWidget *head)
{
    m_stack->insertWidget(0, head);
}

void CallLog::scrollToEnd(bool animated)
{
    ++m_follows;
    m_endDue = true;
    m_pinned = true;
    m_endAnimated = animated && !Motion::reduced();
    // The zero timer lets pending work run before the maximum is read. Of several requests made in
    // one turn, the first timer serves them all and the rest find m_endDue cleared.
    QTimer::singleShot(0, this, &CallLog::settleEnd);
}

void CallLog::scrollToStart()
{
    // Also cancels a settleEnd() that is already queued, which would otherwise pull the view back
    // down.
    m_endDue = false;
    m_pinned = false;
    m_ease->stop();
    m_scroller->verticalScrollBar()->setValue(0);
}

void CallLog::settleEnd()
{
    if (!m_endDue)
        return;
    QScrollBar *bar = m_scroller->verticalScrollBar();
    const int target = bar->maximum();
    // Easing is pointless in a hidden box or when the end is already reached, so those cases set
    // the value directly.
    if (m_endAnimated && isVisible() && bar->value() != target) {
        m_ease->stop();
        m_ease->setStartValue(bar->value());
        m_ease->setEndValue(target);
        m_ease->start();
    } else {
        m_ease->stop();
        bar->setValue(target);
    }
    m_endDue = false;
}

void CallLog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(box, Skins::current().shell.resolve());
}
