/*
 * Shows one member's messages, newest page first loaded, with earlier pages put in front on
 * request. The feed holds the newest page and m_older what was fetched before it; rows() joins the
 * two, and render() passes them to a column that builds message cards lazily. Because row heights
 * become known only as rows are built, every jump is made in rounds of scroll, lay out and aim
 * again. An anchor, a message and its distance from the top of the view, or else the bottom, keeps
 * the reader's place when the content changes size. Coroutines check after each wait that the page
 * still exists.
 */
#include "system/admin/workspace_member_view.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "core/clock.h"
#include "core/lang.h"
#include "chat/store/chat_store.h"
#include "chat/timeline/task_thread_row.h"
#include "kit/ink.h"
#include "kit/lazy_column.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "net/act.h"
#include "net/api.h"
#include "net/path_segment.h"
#include "system/admin/workspace_text.h"

using namespace Qt::StringLiterals;

namespace workspace_member_view {

// Sent as the limit of every request, for the newest page and the earlier ones alike.
constexpr int pageSize = 50;
// Seconds to wait before the jump to the newest message, and below it before the second jump to
// the anchor after an earlier page.
constexpr double bottomWait = 0.150;
constexpr double anchorWait = 0.100;
// Used both as the margin of the list and in the arithmetic of scrollTo(), so that a message
// brought to an edge keeps this gap.
constexpr int listPad = 14;

// The messages of the page, built only as they come near the visible part.
class MessageColumn : public LazyColumn
{
public:
    explicit MessageColumn(QWidget *parent = nullptr)
        : LazyColumn(parent)
    {
        setSpacing(10);
        setFirstGuess(90);
    }

    // The index and the name are replaced before reload(), since the row hash and the lookups by
    // seq read them. The growth counts in m_grew are kept, so a row that has grown does not fall
    // back to an earlier hash. Should a seq occur twice, the index points to its last row.
    void setRows(QList<WorkspaceTranscript::Message> rows, QString who)
    {
        m_rows = std::move(rows);
        m_index.clear();
        for (int i = 0; i < m_rows.size(); ++i)
            m_index.insert(m_rows[i].seq, i);
        m_who = std::move(who);
        reload();
    }
    int indexOf(qint64 seq) const { return m_index.value(seq, -1); }
    // Told when the row of a message moves in the column.
    void setOnMoved(std::function<void(qint64 seq)> moved) { m_moved = std::move(moved); }
    QWidget *widgetOf(qint64 seq) const { return rowWidget(QString::number(seq)); }

protected:
    int rowCount() const override { return int(m_rows.size()); }
    QString rowKey(int row) const override { return QString::number(m_rows[row].seq); }
    // Takes in what the card shows, the message and the reader's name, and also the growth count,
    // so a row can be marked as changed although its message is the same.
    size_t rowHash(int row) const override
    {
        return qHashMulti(0, m_rows[row], m_who, m_grew.value(m_rows[row].seq));
    }

    // The layout is activated first, because its hints may still be those from before the content
    // changed. Wrapped text makes the height depend on the width, hence the two ways of asking.
    int measureRow(const QWidget *widget, int, int width) const override
    {
        QLayout *layout = widget->layout();
        layout->activate();
        return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                           : layout->totalSizeHint().height();
    }

    // A row whose content grew or shrank on its own (a picture that arrived) is measured again.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The seq is read from the box itself, as a box can be given another message and a row
        // number can shift.
        if (event->type() == QEvent::Move && m_moved) {
            if (auto *box = qobject_cast<QWidget *>(watched); box && box->parentWidget() == this)
                m_moved(box->property("seq").toLongLong());
        }
        if (event->type() == QEvent::LayoutRequest) {
            auto *box = qobject_cast<QWidget *>(watched);
            const int row = box ? indexOf(box->property("seq").toLongLong()) : -1;
            // Goes on only if the box is still the one in use for that message and its measured
            // height differs from its present one. The second test stops the chain: a request that
            // leaves the height as it is asks for nothing more.
            if (row >= 0 && rowWidget(rowKey(row)) == box
                && measureRow(box, row, box->width()) != box->height()) {
                // Not from inside the row's own event: refilling may set the row's widget aside.
                const qint64 seq = m_rows[row].seq;
                QMetaObject::invokeMethod(
                    this,
                    [this, seq] {
                        // Looked up again by seq, since setRows() may have run in between and
                        // moved or dropped the row.
                        const int now = indexOf(seq);
                        if (now < 0)
                            return;
                        // The higher count changes the row's hash, which marks the row as
                        // different for the refresh that follows.
                        ++m_grew[seq];
                        refresh(now, now);
                    },
                    Qt::QueuedConnection);
            }
        }
        return LazyColumn::eventFilter(watched, event);
    }

    // Three outcomes: a box that already shows this message for this name is returned untouched, a
    // box with something else is emptied and filled again, and with no box a new one is made. The
    // properties seq, who and hash on the box are what the first test compares.
    QWidget *fillRow(int row, QWidget *reused) override
    {
        QWidget *box = reused;
        const WorkspaceTranscript::Message &shown = m_rows[row];
        // The same message for the same reader: the built row stands.
        if (box && box->property("seq").toLongLong() == shown.seq && box->property("who").toString() == m_who
            && box->property("hash").toULongLong() == qHash(shown))
            return box;
        if (box) {
            // A message card cannot take another message; its row is built again in place.
            const QList<QWidget *> old = box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
            for (QWidget *child : old)
                delete child;
            // A widget that has a layout does not accept a second one, so the old layout must be
            // gone before the new column is made.
            delete box->layout();
        } else {
            box = new QWidget(this);
            // Installed only on a new box; a reused one has the filter already.
            box->installEventFilter(this);
        }
        const WorkspaceTranscript::Message &message = shown;
        // Written before the card is built, so that events of the box can be matched to its
        // message by the filter above.
        box->setProperty("seq", message.seq);
        box->setProperty("who", m_who);
        box->setProperty("hash", quint64(qHash(message)));
        box->setObjectName(u"admin.workspace.message."_s + QString::number(message.seq));
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins({});
        column->setSpacing(4);
        const bool mine = message.role == u"user";
        if (mine && message.focus == u"other") {
            auto *pill = new Pill(WorkspaceText::offWork(), Ink::pink(), box);
            pill->setObjectName(u"admin.workspace.offwork"_s);
            column->addWidget(pill, 0, Qt::AlignLeading);
        }
        if (!message.projectTitle.isEmpty()) {
            auto *pill = new Pill(message.projectTitle, Ink::amber(), box);
            pill->setObjectName(u"admin.workspace.project"_s);
            column->addWidget(pill, 0, Qt::AlignLeading);
        }
        TaskThreadRow::Content content;
        content.text = message.text;
        content.mine = mine;
        // Zero or less stands for no time, and the card's time is then left unset.
        if (message.createdAt > 0)
            content.when = message.createdAt;
        content.attachments = WorkspaceMemberView::attachments(message);
        content.label = mine ? m_who : u"AI"_s;
        content.fetchByURL = true;
        auto *card = new TaskThreadRow(ChatStore::shared(), std::move(content), box);
        card->setObjectName(u"admin.workspace.card"_s);
        column->addWidget(card);
        // A box that is already shown shows what it is given only later: show it now, so that
        // the row is measured with it.
        for (QWidget *child : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->show();
        return box;
    }

private:
    QList<WorkspaceTranscript::Message> m_rows;
    QHash<qint64, int> m_index;
    QHash<qint64, int> m_grew;
    QString m_who;
    std::function<void(qint64)> m_moved;
};

// Whether a path segment, once its escaped dots are read, climbs or stands still.
QString plainSegment(QString segment)
{
    // Used for comparison only: "%2E%2e" becomes "..", and "a%2eb" becomes "a.b", while the caller
    // keeps the segment as it was written.
    segment.replace(u"%2e"_s, u"."_s, Qt::CaseInsensitive);
    return segment;
}

} // namespace workspace_member_view

using namespace workspace_member_view;

WorkspaceMemberView::WorkspaceMemberView(QString scope, QString name, QWidget *parent)
    : QWidget(parent)
    , m_scope(std::move(scope))
    , m_name(std::move(name))
    , m_act(new Act({}, this))
    , m_scroll(new QScrollArea(this))
    , m_content(new QWidget)
{
    setObjectName(u"admin.workspace.member"_s);
    // A scope that makes no path leaves m_feed null. The methods that use it test for that, and
    // the page then shows its placeholder for no messages.
    if (const std::optional<QString> first = path(m_scope))
        m_feed = std::make_unique<Feed<WorkspaceTranscript>>(*first, 0);

    setAutoFillBackground(true);
    Tint::repaint(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setObjectName(u"admin.workspace.scroll"_s);
    m_content->setObjectName(u"admin.workspace.content"_s);
    auto *stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(listPad, listPad, listPad, listPad);
    stack->setSpacing(10);

    m_spinner = new QWidget;
    m_spinner->setObjectName(u"admin.workspace.loading"_s);
    auto *spinRow = new QHBoxLayout(m_spinner);
    spinRow->setContentsMargins(0, 40, 0, 40);
    spinRow->addWidget(new Spinner(22, [] { return Skins::current().accent; }), 0, Qt::AlignHCenter);
    stack->addWidget(m_spinner);

    m_placeholder = new Placeholder(u"text.bubble"_s, WorkspaceText::noMessages());
    m_placeholder->setObjectName(u"admin.workspace.placeholder"_s);
    stack->addWidget(m_placeholder);

    m_earlier = new ToneButton(
        {u"arrow.up"_s, false, [] { return Skins::current().accent; }, TextStyle::callout(), 34, 12});
    m_earlier->setObjectName(u"admin.workspace.earlier"_s);
    m_earlier->setText(WorkspaceText::earlier());
    m_earlier->setAccessibleName(WorkspaceText::earlier());
    m_earlier->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The layout sits on the button itself, so the spinner is drawn inside it; render() empties
    // the button's text while the spinner shows.
    auto *busyRow = new QHBoxLayout(m_earlier);
    busyRow->setContentsMargins({});
    m_earlierSpinner = new Spinner(16, [] { return Skins::current().accent; });
    busyRow->addWidget(m_earlierSpinner, 0, Qt::AlignCenter);
    connect(m_earlier, &QAbstractButton::clicked, this, &WorkspaceMemberView::earlier);
    stack->addWidget(m_earlier);

    m_failure = new QLabel;
    m_failure->setObjectName(u"admin.workspace.earlierFailure"_s);
    m_failure->setFont(TextStyle::caption());
    m_failure->setTextFormat(Qt::PlainText);
    m_failure->setWordWrap(true);
    Tint::text(m_failure, Ink::pink());
    stack->addWidget(m_failure);

    m_column = new MessageColumn;
    m_column->setObjectName(u"admin.workspace.messages"_s);
    stack->addWidget(m_column);
    stack->addStretch(1);
    m_scroll->setWidget(m_content);
    // The content's resize is the sign that rows changed height; the filter below answers it by
    // restoring the reader's place.
    m_content->installEventFilter(this);
    // Reacts to the anchor's own row alone, and not while a scroll made here is under way, since
    // that scroll moves rows itself and would set off another restore.
    m_column->setOnMoved([this](qint64 seq) {
        if (!m_restoring && m_anchor && m_anchor->first == seq)
            QMetaObject::invokeMethod(this, &WorkspaceMemberView::restoreAnchor, Qt::QueuedConnection);
    });
    // Only the reader's own scrolling picks the message to stay on; the scroll area's own moves
    // while rows are measured do not.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // actionTriggered comes before the bar takes its new value, so the position is read from the
    // event queue, once the bar has moved.
    const auto readerMoved
        = [this] { QMetaObject::invokeMethod(this, &WorkspaceMemberView::keepAnchor, Qt::QueuedConnection); };
    connect(bar, &QScrollBar::actionTriggered, this, readerMoved);
    connect(bar, &QScrollBar::sliderMoved, this, readerMoved);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_scroll);

    if (m_feed)
        connect(m_feed.get(), &FeedBase::changed, this, &WorkspaceMemberView::render);
    // The act's state decides the spinner and the failure under the button, so its changes lead to
    // the same render as the feed's.
    connect(m_act, &Act::changed, this, &WorkspaceMemberView::render);
    render();
}

WorkspaceMemberView::~WorkspaceMemberView()
{
    m_showing.request_stop();
}

// With the segment "u1" and before 120 the result ends in
// "members/u1/messages?limit=50&before=120"; without before, the service is asked for its newest
// page. None when the scope cannot be a path segment.
std::optional<QString> WorkspaceMemberView::path(const QString &scope, std::optional<qint64> before)
{
    const std::optional<QString> segment = pathSegment(scope);
    if (!segment)
        return std::nullopt;
    QString out = u"webapi/admin/workspaces/members/"_s + *segment + u"/messages?limit="_s
        + QString::number(pageSize);
    if (before)
        out += u"&before="_s + QString::number(*before);
    return out;
}

// Resolves the dots in the path first and tests the outcome afterwards, so the test sees where the
// address really leads. "/webapi/admin/x/../files/7?w=1" gives "/webapi/admin/files/7?w=1", while
// "/webapi/admin/../files/7" is reduced to "/webapi/files/7" and refused. A fragment is dropped,
// as the result is put together from path and query alone.
std::optional<QString> WorkspaceMemberView::adminFile(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    // Takes just an address without scheme and host; an empty text is not valid and gives none as
    // well.
    if (!parsed.isValid() || !parsed.scheme().isEmpty() || !parsed.authority().isEmpty())
        return std::nullopt;
    const QString encoded = parsed.path(QUrl::FullyEncoded);
    // Escaped separators could be read as separators by the service: such a path is not ours.
    if (!encoded.startsWith(u'/') || encoded.contains(u'\\')
        || encoded.contains(u"%2f"_s, Qt::CaseInsensitive) || encoded.contains(u"%5c"_s, Qt::CaseInsensitive))
        return std::nullopt;
    QStringList kept;
    const QStringList segments = encoded.mid(1).split(u'/');
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString segment = plainSegment(segments[i]);
        const bool last = i == segments.size() - 1;
        // A dot at the end names a directory, so it leaves an empty last segment, like a trailing
        // slash, and the final test refuses it.
        if (segment == u".") {
            if (last)
                kept.append(QString());
        } else if (segment == u"..") {
            // Climbing above the root is refused here and not ignored.
            if (kept.isEmpty())
                return std::nullopt;
            kept.removeLast();
            if (last)
                kept.append(QString());
        } else {
            // The segment is kept with its escapes, not in the form used for the comparison.
            kept.append(segments[i]);
        }
    }
    // Requires something after the two fixed segments, and a last segment that is not empty.
    if (kept.size() < 3 || kept[0] != u"webapi" || kept[1] != u"admin" || kept.last().isEmpty())
        return std::nullopt;
    QString out = u'/' + kept.join(u'/');
    if (parsed.hasQuery())
        out += u'?' + parsed.query(QUrl::FullyEncoded);
    return out;
}

// A file whose address is refused is left out whole, name included, so the result may be shorter
// than the message's list.
QList<ChatAttachment> WorkspaceMemberView::attachments(const Message &message)
{
    QList<ChatAttachment> out;
    for (const WorkspaceTranscript::File &file : message.attachments) {
        const std::optional<QString> address = adminFile(file.url);
        if (!address)
            continue;
        ChatAttachment one;
        one.fileId = file.id;
        one.name = file.name;
        one.mime = file.mime;
        one.url = *address;
        out.append(one);
    }
    return out;
}

// Earlier messages come first. earlier() takes the first row as the oldest and loadFirst() the
// last as the newest, so this order must hold.
QList<WorkspaceMemberView::Message> WorkspaceMemberView::rows() const
{
    QList<Message> out = m_older;
    if (m_feed && m_feed->value())
        out += m_feed->value()->messages;
    return out;
}

// Once an earlier page has been merged its answer counts, because the feed's hasMore speaks of
// what precedes the newest page alone and would keep the button up past the end.
bool WorkspaceMemberView::more() const
{
    if (m_olderMore)
        return *m_olderMore;
    return m_feed && m_feed->value() && m_feed->value()->hasMore;
}

// The name in the service's answer wins over the one handed in, and the scope stands in when both
// are empty. The name is part of each row's hash, so a changed one has the rows filled again.
QString WorkspaceMemberView::who() const
{
    if (m_feed && m_feed->value() && m_feed->value()->member && !m_feed->value()->member->username.isEmpty())
        return m_feed->value()->member->username;
    return m_name.isEmpty() ? m_scope : m_name;
}

QWidget *WorkspaceMemberView::rowOf(qint64 seq) const
{
    return m_column->widgetOf(seq);
}

// Settles on one of four states, loading, failed, empty or list, and sets every part from it, so
// it can be run at any time. Loading counts only before the first page, which leaves the list in
// place during a reload.
void WorkspaceMemberView::render()
{
    const QList<Message> shown = rows();
    const bool hasPage = m_feed && m_feed->value();
    const bool loading = m_feed && m_feed->loading() && !hasPage;
    const QString failure = m_feed ? m_feed->failure() : QString();
    m_spinner->setVisible(loading);
    const bool failed = !loading && !failure.isEmpty();
    const bool empty = !loading && !failed && shown.isEmpty();
    m_placeholder->setVisible(failed || empty);
    if (failed) {
        m_placeholder->setIcon(u"exclamationmark.triangle"_s);
        m_placeholder->setTitle(failure);
    } else {
        m_placeholder->setIcon(u"text.bubble"_s);
        m_placeholder->setTitle(WorkspaceText::noMessages());
    }
    const bool list = !loading && !failed && !empty;
    const bool busy = m_act->isBusy(u"earlier"_s);
    m_earlier->setVisible(list && more());
    m_earlier->setText(busy ? QString() : WorkspaceText::earlier());
    m_earlierSpinner->setVisible(busy);
    m_failure->setText(m_act->failure());
    m_failure->setVisible(list && !m_act->failure().isEmpty());
    m_column->setVisible(list);
    // Outside the list state the column is given no rows, so it holds no messages while it is
    // hidden.
    m_column->setRows(list ? shown : QList<Message>(), who());
    if (PageStack *stack = PageStack::of(this))
        stack->setTitle(this, who());
}

// Each showing loads the newest page and gets a stop source of its own, as one that was asked to
// stop stays stopped. The request before it ends a showing whose load is still under way.
void WorkspaceMemberView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_showing.request_stop();
    m_showing = std::stop_source();
    QCoro::connect(loadFirst(m_showing.get_token()), this, [] {});
}

void WorkspaceMemberView::hideEvent(QHideEvent *event)
{
    m_showing.request_stop();
    QWidget::hideEvent(event);
}

// After the load it goes on only if the page exists and is still shown, so a page hidden in the
// meantime is not scrolled. The short wait lets the rows be laid out before the jump to the newest
// message.
QCoro::Task<> WorkspaceMemberView::loadFirst(std::stop_token stop)
{
    QPointer<WorkspaceMemberView> self(this);
    if (!m_feed)
        co_return;
    co_await m_feed->load();
    if (!self || stop.stop_requested())
        co_return;
    const QList<Message> shown = rows();
    if (shown.isEmpty())
        co_return;
    co_await scrollLater(bottomWait, shown.last().seq, false);
    if (self)
        Q_EMIT settledAtBottom();
}

void WorkspaceMemberView::earlier()
{
    // Only the button, shown while there are more, asks; nothing is asked past the end.
    const QList<Message> shown = rows();
    if (shown.isEmpty() || !m_feed || !more())
        return;
    // The oldest seq held serves twice: the service is asked for what comes before it, and the
    // view is brought back to it afterwards.
    const qint64 first = shown.first().seq;
    m_act->run(u"earlier"_s, [this, first] { return fetchEarlier(first, first); });
}

// The address is worked out again from the scope; with none the act simply ends. The guard pointer
// is taken before the wait, because the page may be closed while the request runs.
QCoro::Task<> WorkspaceMemberView::fetchEarlier(qint64 before, qint64 anchor)
{
    QPointer<WorkspaceMemberView> self(this);
    const std::optional<QString> address = path(m_scope, before);
    if (!address)
        co_return;
    // A failure goes up to the act, which shows its text; nothing here changes.
    const API::Typed<WorkspaceTranscript> page = co_await API::page<WorkspaceTranscript>(*address);
    if (!self)
        co_return;
    merge(*page.value, anchor);
    // merge() has scrolled once already; this second jump corrects the place after the new rows
    // had time to settle. It is not awaited, so the act does not stay busy for it.
    QCoro::connect(scrollLater(anchorWait, anchor, true), this, [] {});
}

// Puts the messages not yet held in front of the older ones. With 40 to 42 held and a page of 37
// to 40, the rows 37 to 39 are added and 40 is passed over. The service's order within the page is
// kept.
void WorkspaceMemberView::merge(const WorkspaceTranscript &page, qint64 anchor)
{
    // Compared with the rows as they stand now: a newest page may have landed meanwhile.
    QSet<qint64> known;
    for (const Message &message : rows())
        known.insert(message.seq);
    QList<Message> kept;
    for (const Message &message : page.messages) {
        if (known.contains(message.seq))
            continue;
        known.insert(message.seq);
        kept.append(message);
    }
    m_older = kept + m_older;
    // A page that brings nothing new ends the paging even if it says there is more; the next
    // request would start from the same seq again.
    m_olderMore = page.hasMore && !kept.isEmpty();
    render();
    // The order matters: the column needs its new rows before it can be laid out, and scrollTo()
    // reads the positions that result.
    settleLayout();
    scrollTo(anchor, true);
    Q_EMIT merged();
}

// Positions are read after the wait and not before, since rows may be added or grow while it
// lasts. A seq that has gone by then leaves the view where it is.
QCoro::Task<> WorkspaceMemberView::scrollLater(double seconds, qint64 seq, bool top)
{
    QPointer<WorkspaceMemberView> self(this);
    co_await Clock::shared().sleep(seconds);
    if (!self)
        co_return;
    settleLayout();
    scrollTo(seq, top);
}

// Layout requests are normally posted and handled later. Activating the content's layout and
// sending the request straight to the scroll area brings the positions and the bar's range up to
// date before the next line reads them.
void WorkspaceMemberView::settleLayout()
{
    m_content->layout()->activate();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scroll, &request);
}

// The restore is queued so that it runs after the resize has been dealt with. The event is passed
// on in either case.
bool WorkspaceMemberView::eventFilter(QObject *watched, QEvent *event)
{
    // Rows above the reader that grow (a picture arriving) or change move the content; the reader
    // stays on the message they were reading, or at the bottom.
    if (watched == m_content && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &WorkspaceMemberView::restoreAnchor, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// Measured in the content's own coordinates, the scale of the bar's value, so a row's top less
// that value is its distance from the top of the view.
int WorkspaceMemberView::rowTop(int row) const
{
    return m_column->mapTo(m_content, m_column->rowRect(row).topLeft()).y();
}

// Records the reader's place in two forms, whether they are at the bottom and which message is
// near the top; restoreAnchor() prefers the first.
void WorkspaceMemberView::keepAnchor()
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // Two pixels of slack: with a maximum of 1000, 998 is the bottom and 997 is not. Content that
    // fits the view has a maximum of 0 and does not count as being at the bottom.
    m_atBottom = bar->maximum() > 0 && bar->value() >= bar->maximum() - 2;
    const QList<Message> shown = rows();
    if (shown.isEmpty() || !m_column->isVisible()) {
        m_anchor.reset();
        return;
    }
    // The first row that starts at or below the top of the view: rows above it may still grow
    // (a picture arriving) without moving what the reader reads.
    int low = 0;
    int high = int(shown.size()) - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (rowTop(middle) < bar->value())
            low = middle + 1;
        else
            high = middle;
    }
    // In that example the distance stored is 300 - 120 = 180.
    m_anchor = std::make_pair(shown[low].seq, rowTop(low) - bar->value());
}

// Puts the anchor back at its stored distance. If the row at 300 with distance 180 has moved down
// to 350, the bar goes from 120 to 170. An anchor that is unset or no longer among the rows leaves
// the bar alone.
void WorkspaceMemberView::restoreAnchor()
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    m_restoring = true;
    // Moving the bar can change the heights and with them the target, so it is worked out anew
    // each round; four rounds bound the loop if it does not come to rest.
    for (int attempt = 0; attempt < 4; ++attempt) {
        int target = bar->maximum();
        if (!m_atBottom) {
            const int row = m_anchor ? m_column->indexOf(m_anchor->first) : -1;
            if (row < 0)
                break;
            target = std::clamp(rowTop(row) - m_anchor->second, bar->minimum(), bar->maximum());
        }
        if (bar->value() == target)
            break;
        bar->setValue(target);
        settleLayout();
    }
    m_restoring = false;
}

void WorkspaceMemberView::scrollTo(qint64 seq, bool top)
{
    const int row = m_column->indexOf(seq);
    if (row < 0)
        return;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    m_restoring = true;
    // Scrolling builds and measures the rows that come into view, which can move the row itself:
    // aim again until it stays.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int y = rowTop(row);
        const int viewport = m_scroll->viewport()->height();
        // For a row at 900 with height 100 in a view of 600, the top case gives 900 - 14 = 886 and
        // the bottom case 900 + 100 + 14 - 600 = 414. The clamp then keeps the value within what
        // the bar can reach.
        const int value = top ? y - listPad : y + m_column->rowRect(row).height() + listPad - viewport;
        const int target = std::clamp(value, bar->minimum(), bar->maximum());
        if (bar->value() == target)
            break;
        bar->setValue(target);
        settleLayout();
    }
    m_restoring = false;
    // Setting the bar's value does not raise the signals of the reader's own scrolling, so the new
    // place has to be recorded here; otherwise the next resize would return to the old one.
    keepAnchor();
    // Brought to the newest message: the view follows the bottom until the reader scrolls.
    if (!top)
        m_atBottom = true;
}
