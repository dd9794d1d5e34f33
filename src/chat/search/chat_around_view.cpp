/*
 * Shows the stretch of a chat around one message, the hit, loaded page by page from the server.
 * The first showing loads both sides of the hit; the two paging buttons then extend the list from
 * its outermost rows. All of these go through one loading coroutine, which drops messages already
 * listed, passes the rest on to be placed and takes over the flags that say whether more can be
 * had. One paging flag keeps a second request from starting meanwhile. What is visible follows
 * from the rows, the flags and the failure, and is worked out again after each change.
 */
#include "chat/search/chat_around_view.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

#include "chat/search/search_mark.h"
#include "core/decode.h"
#include "core/lang.h"
#include "kit/directed_text.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/api.h"
#include "kit/spinner.h"
#include "chat/store/chat_store.h"
#include "chat/timeline/remote_image_look.h"
#include "chat/timeline/spin_turn.h"
#include "chat/timeline/task_thread_row.h"

using namespace Qt::StringLiterals;

namespace chat_around_view_file {

// Held in coroutine frames, so not anonymous (-Wsubobject-linkage in a unity build).

// The around endpoint's reply: every key is required.
struct AroundWindow
{
    QList<ChatMessage> messages;
    bool hasEarlier = false;
    bool hasLater = false;

    static constexpr const char *decodeName = "AroundWindow";
    static AroundWindow decode(const Json &json)
    {
        Fields<AroundWindow> f(json);
        // The braces fill the fields in the order they are declared, so the two flags would
        // silently swap if either order changed alone.
        return {f.req<QList<ChatMessage>>(u"messages"_s), f.req<bool>(u"has_earlier"_s),
            f.req<bool>(u"has_later"_s)};
    }
};

namespace {

// Coroutines log through qWarning(lcAround) and the like: the loop of qCWarning holds a type of
// Qt's anonymous namespace, which a coroutine frame may not hold in a unity build.
Q_LOGGING_CATEGORY(lcAround, "qv.chat.around")

constexpr int padding = 14;
// The hit is centred once the first window has been laid out.
constexpr int centreDelayMs = 150;

QString threadLabel(qint64 number)
{
    return L::t(u"כל השרשור של משימה"_s, u"Whole thread of task"_s, u"Вся ветка задачи"_s) + u" #"_s
        + QString::number(number);
}

QString assistantText()
{
    return L::t(u"העוזר"_s, u"Assistant"_s, u"Ассистент"_s);
}

// A task's thread: the symbol and "#12", in the accent colour.
class ThreadButton : public QAbstractButton
{
public:
    ThreadButton(qint64 number, QFont font, int height, QWidget *parent)
        : QAbstractButton(parent)
        , m_height(height)
    {
        // Only "#12" is drawn, so the full sentence is given to screen readers and the tooltip.
        setText(u"#"_s + QString::number(number));
        setFont(font);
        setAccessibleName(threadLabel(number));
        setToolTip(threadLabel(number));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const int symbol = fontMetrics().height();
        // With a 16 pixel symbol and 20 of text this is 4 + 16 + 4 + 20 + 4 = 48 wide, the margins
        // and gap that paintEvent draws with.
        return {symbol + 4 + fontMetrics().horizontalAdvance(text()) + 8, std::max(m_height, symbol + 4)};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor ink = Skins::current().accent.resolve();
        const int symbol = fontMetrics().height();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRect icon(rtl ? width() - 4 - symbol : 4, (height() - symbol) / 2, symbol, symbol);
        RemoteImageLook::drawSymbol(painter, icon, u"text.bubble"_s, ink, layoutDirection());
        painter.setPen(ink);
        painter.setFont(font());
        // QRect::right() is the last pixel inside, hence the extra 1. In a button 48 wide with a
        // 16 pixel icon, the text gets 24 to 47 from left to right and 0 to 23 when mirrored.
        const QRect label = rtl ? QRect(0, 0, icon.left() - 4, height())
                                : QRect(icon.right() + 1 + 4, 0, width() - icon.right() - 5, height());
        painter.drawText(label, int(Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft)), text());
        if (hasFocus()) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(ink, 1.5));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
    }

private:
    int m_height;
};

// "Earlier messages" or "Later messages": a full-width capsule, with a spinner while a page loads.
class PagingButton : public QAbstractButton
{
public:
    PagingButton(QString text, QWidget *parent)
        : QAbstractButton(parent)
        , m_turn(new SpinTurn(this))
    {
        setText(text);
        setAccessibleName(text);
        setFont(TextStyle::weighted(TextStyle::caption(), QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setPaging(bool paging)
    {
        m_paging = paging;
        setEnabled(!paging);
        m_turn->setWanted(paging);
        update();
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 60, 40}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Skin &skin = Skins::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(skin.panel.resolve());
        const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        const QColor ink = skin.accent.resolve();
        const int textWidth = fontMetrics().horizontalAdvance(text());
        const int spinner = m_paging ? 18 + 6 : 0;
        // Spinner and text are centred as one block. For a width of 300, a text of 120 and a
        // spinner with gap of 24, left is 78: the spinner starts at 78, the text at 102. Mirrored,
        // the text starts at 78 and the spinner at 204.
        const int left = (width() - textWidth - spinner) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        if (m_paging) {
            const QRect box(rtl ? width() - left - 18 : left, (height() - 18) / 2, 18, 18);
            RemoteImageLook::drawSpinner(painter, box, ink, m_turn->step());
        }
        painter.setPen(ink);
        painter.setFont(font());
        const int textLeft = rtl ? left : left + spinner;
        painter.drawText(QRect(textLeft, 0, textWidth + 1, height()), int(Qt::AlignCenter), text());
        if (hasFocus()) {
            painter.setPen(QPen(ink, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(
                capsule.adjusted(1, 1, -1, -1), capsule.height() / 2 - 1, capsule.height() / 2 - 1);
        }
    }

private:
    bool m_paging = false;
    SpinTurn *m_turn;
};

// Valid only for the two paging buttons, which the constructor makes as PagingButton; another
// button passed here would be undefined behaviour.
PagingButton *pagingOf(QAbstractButton *button)
{
    return static_cast<PagingButton *>(button);
}

} // namespace

} // namespace chat_around_view_file

using namespace chat_around_view_file;

std::optional<qint64> ChatAroundView::taskOf(const ChatMessage &message)
{
    if (!message.taskNo)
        return std::nullopt;
    QStringView text = *message.taskNo;
    bool negative = false;
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Checked by hand so that just ASCII digits pass: "12" and "+12" give 12, while " 12", "12a"
    // and digits of other scripts give nothing.
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    // A minus sign passes the digit check and is refused only here, as are 0 and a number too
    // large for 64 bits.
    if (!ok || negative || number <= 0)
        return std::nullopt;
    return number;
}

// A task of zero or less is treated as no task, so the thread button at the top is left out.
// Nothing is fetched here; the first load waits for showEvent.
ChatAroundView::ChatAroundView(
    ChatStore &store, qint64 seq, std::optional<qint64> task, QString phrase, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_seq(seq)
    , m_task(task && *task > 0 ? task : std::nullopt)
    , m_phrase(std::move(phrase))
    , m_scroll(new QScrollArea(this))
    , m_content(new QWidget)
    , m_column(new QVBoxLayout(m_content))
    , m_spinner(new Spinner(
          24, [] { return Skins::current().accent; }, m_content))
    , m_missing(new QLabel(m_content))
    , m_cause(new QLabel(m_content))
    , m_earlierButton(
          new PagingButton(L::t(u"הודעות קודמות"_s, u"Earlier messages"_s, u"Ранние сообщения"_s), m_content))
    , m_laterButton(new PagingButton(
          L::t(u"הודעות מאוחרות יותר"_s, u"Later messages"_s, u"Более поздние сообщения"_s), m_content))
{
    setObjectName(u"around.page"_s);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    if (m_task) {
        auto *bar = new QHBoxLayout;
        bar->setContentsMargins(padding, 6, padding, 0);
        bar->addStretch(1);
        m_thread = new ThreadButton(
            *m_task, TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold), 32, this);
        m_thread->setObjectName(u"around.thread"_s);
        connect(m_thread, &QAbstractButton::clicked, this, [this] { Q_EMIT openTask(*m_task); });
        bar->addWidget(m_thread);
        frame->addLayout(bar);
    }

    m_scroll->setObjectName(u"around.scroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    m_column->setContentsMargins(padding, padding, padding, padding);
    m_column->setSpacing(10);
    m_scroll->setWidget(m_content);
    frame->addWidget(m_scroll, 1);

    m_spinner->setObjectName(u"around.loading"_s);
    auto *spinning = new QVBoxLayout(m_spinner);
    spinning->setContentsMargins(0, 40, 0, 40);
    spinning->addWidget(new Spinner(
                            24, [] { return Skins::current().accent; }, m_spinner),
        0, Qt::AlignHCenter);
    m_missing->setObjectName(u"around.missing"_s);
    m_missing->setText(L::t(u"ההודעה הזאת כבר לא זמינה."_s, u"This message is no longer available."_s,
        u"Это сообщение больше недоступно."_s));
    m_missing->setTextFormat(Qt::PlainText);
    m_missing->setWordWrap(true);
    m_missing->setAlignment(Qt::AlignCenter);
    m_missing->setFont(TextStyle::footnote());
    Tint::text(m_missing, &Skin::dim);
    m_missing->setContentsMargins(0, 40, 0, 0);
    m_cause->setObjectName(u"around.failure"_s);
    m_cause->setTextFormat(Qt::PlainText);
    m_cause->setWordWrap(true);
    m_cause->setAlignment(Qt::AlignCenter);
    m_cause->setFont(TextStyle::caption());
    Tint::text(m_cause, &Skin::faint);
    m_earlierButton->setObjectName(u"around.earlier"_s);
    m_laterButton->setObjectName(u"around.later"_s);
    connect(m_earlierButton, &QAbstractButton::clicked, this, &ChatAroundView::pageEarlier);
    connect(m_laterButton, &QAbstractButton::clicked, this, &ChatAroundView::pageLater);

    // The order here is what place() relies on: it finds its spot by the index of the two paging
    // buttons, and the stretch stays last and holds a short list at the top.
    m_column->addWidget(m_missing);
    m_column->addWidget(m_cause);
    m_column->addWidget(m_spinner);
    m_column->addWidget(m_earlierButton);
    // Rows go between the two paging buttons.
    m_column->addWidget(m_laterButton);
    m_column->addStretch(1);
    showState();
}

ChatAroundView::~ChatAroundView() = default;

QString ChatAroundView::title() const
{
    return L::t(u"בשיחה"_s, u"In the chat"_s, u"В чате"_s);
}

TaskThreadRow *ChatAroundView::hitRow() const
{
    QWidget *item = m_items.value(m_seq);
    return item ? item->findChild<TaskThreadRow *>() : nullptr;
}

void ChatAroundView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loads only when there is nothing yet. Hiding and showing again keeps the rows, does not
    // repeat a failed first load, and does not start a second request while one is running.
    if (m_rows.isEmpty() && !m_failed && !m_paging)
        QCoro::connect(load(m_seq, side, side), this, [] {});
}

void ChatAroundView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The viewport and the content do not fill their own background, so this colour shows through
    // behind the rows.
    painter.fillRect(rect(), Skins::current().shell.resolve());
}

void ChatAroundView::pageEarlier()
{
    if (m_rows.isEmpty() || m_paging)
        return;
    // Counts from the first row held, with nothing asked for on the later side. If the reply
    // repeats that row, load() drops it.
    QCoro::connect(load(m_rows.first().seq, side, 0), this, [] {});
}

void ChatAroundView::pageLater()
{
    if (m_rows.isEmpty() || m_paging)
        return;
    QCoro::connect(load(m_rows.last().seq, 0, side), this, [] {});
}

QCoro::Task<> ChatAroundView::load(qint64 seq, int before, int after)
{
    // The page can be closed while the request is on its way; after the co_await the members are
    // touched only once this pointer has been found alive.
    QPointer self(this);
    try {
        if (!m_store)
            co_return;
        // Set before the first suspension, so a click or a showing in the meantime sees it and
        // returns.
        m_paging = true;
        showState();
        const QString path = m_store->scope().path(
            u"webapi/messages/around?seq=%1&before=%2&after=%3"_s.arg(seq).arg(before).arg(after));
        std::shared_ptr<const AroundWindow> window;
        std::exception_ptr error;
        try {
            API::Typed<AroundWindow> page = co_await API::page<AroundWindow>(path);
            window = page.value;
        } catch (...) {
            error = std::current_exception();
        }
        if (!self)
            co_return;
        // The count before the reply tells a first load, 0, from a further page, and afterwards
        // whether any row was added.
        const qsizetype held = m_rows.size();
        if (window) {
            // A seq stands for one message on this page: one already listed, or listed twice in
            // the same window, is shown once.
            QSet<qint64> seen;
            for (const ChatMessage &row : std::as_const(m_rows))
                seen.insert(row.seq);
            QList<ChatMessage> fresh;
            for (const ChatMessage &message : window->messages) {
                if (seen.contains(message.seq))
                    continue;
                seen.insert(message.seq);
                fresh.append(message);
            }
            // A flag comes only from a reply that looked in its direction.
            if (before > 0 || held == 0)
                m_earlier = window->hasEarlier;
            if (after > 0 || held == 0)
                m_later = window->hasLater;
            // The first load also asks for earlier messages, but there is no row to stand in front
            // of, so it is appended.
            place(fresh, held > 0 && before > 0);
        } else if (held == 0) {
            m_failed = true;
            m_failure = Say::failure(error).value_or(QString());
        } else {
            // A further page that fails changes nothing: the button is there to try again.
            qDebug(lcAround) << "around" << seq << "failed:" << Say::failure(error).value_or(QString());
        }
        // Cleared before showState(), which would otherwise leave the buttons disabled and
        // turning.
        m_paging = false;
        showState();
        Q_EMIT changed();
        if (m_rows.size() != held)
            centreOnce();
    } catch (...) {
        qWarning(lcAround) << "loading messages around" << seq << "failed unexpectedly";
        if (self) {
            m_paging = false;
            showState();
        }
    }
}

void ChatAroundView::place(const QList<ChatMessage> &fresh, bool front)
{
    if (fresh.isEmpty())
        return;
    // Rows sit between the two paging buttons.
    const int firstRow = m_column->indexOf(m_earlierButton) + 1;
    QWidget *anchor = front && !m_rows.isEmpty() ? m_items.value(m_rows.first().seq) : nullptr;
    // Measured against the viewport before anything is inserted. A first row at 60 with the bar at
    // 20 stands at 40; if new rows push it down to 360, the bar goes to 320 and the row is at 40
    // again.
    const int anchorTop = anchor ? anchor->y() - m_scroll->verticalScrollBar()->value() : 0;
    int at = front ? firstRow : m_column->indexOf(m_laterButton);
    for (const ChatMessage &message : fresh) {
        QWidget *item = rowItem(message);
        m_items.insert(message.seq, item);
        // The index moves on with each row, so the reply's order is kept; paging later takes the
        // first and last row as the edges.
        m_column->insertWidget(at++, item);
        item->show();
    }
    if (front) {
        m_rows = fresh + m_rows;
        // Keep the rows the user was reading where they were: the new ones grow above them.
        if (anchor) {
            // The layout has not moved the rows yet, so the scroll is put off to the next turn of
            // the event loop; the row's position read now would be the old one.
            QPointer<QWidget> kept = anchor;
            QTimer::singleShot(0, this, [this, kept, anchorTop] {
                if (kept)
                    m_scroll->verticalScrollBar()->setValue(kept->y() - anchorTop);
            });
        }
    } else {
        m_rows += fresh;
    }
}

QWidget *ChatAroundView::rowItem(const ChatMessage &message)
{
    auto *item = new QWidget(m_content);
    const bool hit = message.seq == m_seq;
    item->setObjectName(hit ? u"around.hit"_s : u"around.row."_s + QString::number(message.seq));
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const bool mine = message.role == u"user"_s;
    auto *row = new TaskThreadRow(*m_store,
        {message.text, mine, message.createdAt, message.attachments.value_or(QList<ChatAttachment>()),
            mine ? std::nullopt : std::optional<QString>(assistantText()), false},
        item);
    row->setFramed(hit);
    if (hit && !m_phrase.isEmpty()) {
        QList<DirectedText::Mark> marks;
        // The ranges are found in the text the row itself offers, so their offsets fit what is
        // drawn even where it differs from message.text.
        for (const SearchMark::Range &range : SearchMark::marked(row->text()->selectable(), m_phrase))
            marks.append({range.start, range.length});
        row->text()->setMarks(std::move(marks));
    }
    column->addWidget(row);
    // For a page opened for task 12, the hit gets no button when it belongs to 12; another row of
    // task 12 still gets one, and so does a hit of another task.
    const std::optional<qint64> task = taskOf(message);
    // The hit's own task is already offered at the top.
    if (task && !(hit && m_task == task)) {
        auto *thread
            = new ThreadButton(*task, TextStyle::weighted(TextStyle::caption2(), QFont::DemiBold), 28, item);
        thread->setObjectName(u"around.rowthread."_s + QString::number(message.seq));
        const qint64 number = *task;
        connect(thread, &QAbstractButton::clicked, this, [this, number] { Q_EMIT openTask(number); });
        column->addWidget(thread, 0, Qt::AlignTrailing);
    }
    return item;
}

// The one place that turns the state into what is visible: missing note, spinner or rows, one at a
// time. Call it after changing m_failed, m_rows, m_paging or the two flags, or the page shows the
// old state.
void ChatAroundView::showState()
{
    const bool shown = !m_failed && !m_rows.isEmpty();
    m_missing->setVisible(m_failed);
    m_cause->setText(m_failure);
    m_cause->setVisible(m_failed && !m_failure.isEmpty());
    m_spinner->setVisible(!m_failed && m_rows.isEmpty());
    m_earlierButton->setVisible(shown && m_earlier);
    m_laterButton->setVisible(shown && m_later);
    pagingOf(m_earlierButton)->setPaging(m_paging && shown);
    pagingOf(m_laterButton)->setPaging(m_paging && shown);
}

void ChatAroundView::centreOnce()
{
    // A hit that is not listed yet leaves m_centred unset, so a later page can still centre it.
    // Once done, further pages no longer pull the view away from what is being read.
    if (m_centred || !m_items.contains(m_seq))
        return;
    m_centred = true;
    QPointer<QWidget> hit = m_items.value(m_seq);
    QTimer::singleShot(centreDelayMs, this, [this, hit] {
        if (!hit)
            return;
        QScrollBar *bar = m_scroll->verticalScrollBar();
        // A hit at 900, 80 high, in a viewport of 600 gives 900 + 40 - 300 = 640. The bar keeps
        // the value within its range, so a hit near either end is shown off centre.
        bar->setValue(hit->y() + hit->height() / 2 - m_scroll->viewport()->height() / 2);
    });
}
