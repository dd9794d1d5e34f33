#include "chat/store/chat_loading.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

#include <QCoroFuture>

#include <optional>

#include "core/lang.h"
#include "core/work_under_way.h"
#include "net/api.h"
#include "net/session_link.h"
#include "platform/first_paint.h"
#include "app/heap_trim.h"
#include "chat/store/chat_history.h"
#include "chat/store/chat_lanes.h"
#include "chat/store/chat_store.h"
#include "chat/store/first_page.h"
#include "chat/store/transcript.h"

using namespace Qt::StringLiterals;

namespace chat_loading_file {

// Held in coroutine frames, so not anonymous (-Wsubobject-linkage in a unity build).

// Which of the ways a page fetch ends.
enum class Outcome { Page, Silent, Offline, Shown };

namespace {

constexpr int pagesPerRefresh = 100;
// The refreshes a first load runs at most: two million messages in pages of 200.
constexpr int refreshesPerLoad = 100;
// What of a transcript is decoded on the main thread before the first paint: its newest messages
// that lie in its last 128 KiB, at most 120 (a screenful is at most 80 rows). About 1 ms.
constexpr qsizetype tailWindow = 128 * 1024;
constexpr int tailCount = 120;
// A load that took this many messages in leaves their pages' buffers freed in the workers' heaps.
constexpr qsizetype longLoad = 1000;
// A page of the messages path this large has its newest messages shown before the whole is
// decoded (tens of milliseconds a megabyte); a smaller one decodes whole in a few.
constexpr qsizetype firstPageBytes = 256 * 1024;

QList<ChatMessage> readTranscriptUnlessStopped(QString file, std::shared_ptr<const std::atomic_bool> stop)
{
    return Transcript::read(file, stop.get());
}

// Done once the app's first page has painted; at once where no first paint is awaited.
QFuture<void> firstPaintDone()
{
    auto painted = std::make_shared<QPromise<void>>();
    painted->start();
    QFuture<void> done = painted->future();
    if (!FirstPaint::holding()) {
        painted->finish();
        return done;
    }
    FirstPaint::after(QCoreApplication::instance(), [painted] { painted->finish(); });
    return done;
}

// The decoder of the messages path's pages, on a worker.
Erased decodeMessagesPage(const QByteArray &bytes)
{
    return std::make_shared<const MessagesFeed>(decodeReply<MessagesFeed>(bytes));
}

// The same for the page of a first load, which waits for its newest messages under `wish`: before
// the whole page decodes, the newest messages of a long page are found and handed to the main
// thread, where the store whose load that is shows them. The wish, not the conversation, names the
// store: another store's load of the same conversation (another account's, after a sign-in) or a
// load that has taken its whole page in meanwhile does not take them.
Erased decodeFirstLoadPage(const QByteArray &bytes, quint64 wish)
{
    if (bytes.size() >= firstPageBytes) {
        std::optional<FirstPage::Newest> newest = FirstPage::newest(bytes, tailCount);
        if (QCoreApplication *app = QCoreApplication::instance(); app && newest) {
            QMetaObject::invokeMethod(
                app,
                [newest = std::move(*newest), wish]() mutable {
                    ChatStore::showFirstPage(wish, std::move(newest));
                },
                Qt::QueuedConnection);
        }
    }
    return decodeMessagesPage(bytes);
}

Decoder messagesDecoder(quint64 firstPageWish)
{
    // Typed as Decoder::of<MessagesFeed>(): the page cache's memo keeps one value per type.
    if (firstPageWish == 0)
        return {typeid(MessagesFeed), &decodeMessagesPage};
    return {typeid(MessagesFeed), &decodeMessagesPage, &decodeFirstLoadPage, firstPageWish};
}

} // namespace

// Held in the frame of a load or a refresh while its pages come: the history spaces out the
// transcript's writes meanwhile and writes the last state at the end.
struct Paging
{
    explicit Paging(ChatHistory &history)
        : history(&history)
    {
        history.setPaging(true);
    }
    ~Paging()
    {
        if (history)
            history->setPaging(false);
    }
    Paging(const Paging &) = delete;
    Paging &operator=(const Paging &) = delete;
    QPointer<ChatHistory> history;
};

} // namespace chat_loading_file

using namespace chat_loading_file;

ChatLoading::ChatLoading(Host host, QObject *parent)
    : QObject(parent)
    , m_host(std::move(host))
{
    // A quitting app waits for its workers: the decoding of a transcript nobody will see stops.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ChatLoading::stopTranscriptRead);
}

ChatLoading::~ChatLoading()
{
    stopTranscriptRead();
}

void ChatLoading::stopTranscriptRead()
{
    if (m_transcriptStop)
        m_transcriptStop->store(true);
}

void ChatLoading::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT changed();
}

void ChatLoading::reset()
{
    endTranscriptLoad();
    m_firstLoad.drop();
    m_firstPageWish = 0;
    m_firstPageShown = false;
    m_loading = true;
}

QCoro::Task<> ChatLoading::loadFirst()
{
    QPointer self(this);
    // The app coming to the front opens the chat again while the first opening still loads:
    // that one's load serves both, rather than a second fetch of the whole chat beside it.
    if (m_firstLoad.running()) {
        co_await m_firstLoad.ended();
        co_return;
    }
    const PendingLoad::Token loading = m_firstLoad.begin();
    hydrate();
    std::exception_ptr failed;
    try {
        co_await load();
    } catch (...) {
        failed = std::current_exception();
    }
    if (self)
        m_firstLoad.forget(loading);
    PendingLoad::end(loading);
    if (failed)
        std::rethrow_exception(failed);
}

QCoro::Task<> ChatLoading::load()
{
    QPointer self(this);
    const WorkUnderWay::Mark busy;
    const QString account = m_host.account;
    co_await m_host.lanes.activityLoaded();
    if (!self || m_host.account != account)
        co_return;
    co_await transcriptLoaded();
    if (!self || m_host.account != account)
        co_return;
    const qsizetype heldBefore = m_host.history.messages().size();
    const Paging paging(m_host.history);
    const QString path
        = m_host.scope.path(u"webapi/messages?since=%1&activity_since=%2"_s.arg(m_host.history.cursor())
                                .arg(m_host.lanes.cursor()));
    // The whole chat of a store that holds none of it yet: its newest messages may show first.
    static quint64 lastWish = 0;
    const quint64 wish = m_host.history.cursor() == 0 && m_host.history.seen().isEmpty() ? ++lastWish : 0;
    m_firstPageWish = wish;
    std::shared_ptr<const MessagesFeed> page;
    Outcome outcome = Outcome::Page;
    QString failure;
    try {
        page = co_await fetch(path, wish);
    } catch (const API::Unauthorized &) {
        outcome = Outcome::Silent; // the session signs out on its own
    } catch (const API::TransportError &error) {
        outcome = error.cancelled() ? Outcome::Silent : Outcome::Offline;
    } catch (const Decode::Error &error) {
        outcome = Outcome::Shown;
        failure = Say::unexpectedShape(error);
    } catch (const API::Failed &error) {
        outcome = Outcome::Shown;
        failure = error.text();
    } catch (...) {
        outcome = Outcome::Shown;
        failure = L::t(u"לא הצלחנו לטעון את השיחה."_s, u"Could not load the conversation."_s);
    }
    if (!self)
        co_return;
    if (m_firstPageWish == wish)
        m_firstPageWish = 0; // not a later load's, begun after a reset
    if (outcome != Outcome::Page || m_host.account != account || !page)
        withdrawFirstPage(); // the list is as it was before the page, as when none was shown
    if (outcome != Outcome::Page) {
        if (outcome == Outcome::Offline)
            m_host.setConnected(false);
        if (outcome == Outcome::Shown)
            m_host.setBanner(failure);
        setLoading(false);
        co_return;
    }
    if (m_host.account != account || !page)
        co_return;
    const bool absorbed = m_host.absorb(*page, m_host.history.cursor() == 0);
    if (!absorbed) {
        withdrawFirstPage();
        co_return;
    }
    // The replacing page took the first page's messages out with the rest of the server's.
    m_firstPageShown = false;
    co_await m_host.lanes.absorbActivity(page);
    if (!self || m_host.account != account)
        co_return;
    m_host.lanes.reconcile(*page);
    if (page->hasMore.value_or(false) || page->activityHasMore.value_or(false)) {
        page.reset(); // each page goes once taken in: a long load never holds them all
        co_await refresh();
        if (!self)
            co_return;
        // A refresh takes a hundred pages at most; the first load goes on until the whole chat
        // is in, rather than leave the rest to the polls 12 s apart.
        for (int rounds = 1; m_moreToFetch && rounds < refreshesPerLoad; ++rounds) {
            co_await refresh();
            if (!self)
                co_return;
        }
    }
    setLoading(false);
    if (m_host.history.messages().size() - heldBefore >= longLoad) {
        // The pages' buffers are free in the workers' heaps: given back before the load counts
        // as done, so that what the app holds after a load is what it keeps.
        QFuture<void> trimmed = QtConcurrent::run(&HeapTrim::now);
        co_await trimmed;
    }
}

QCoro::Task<std::shared_ptr<const MessagesFeed>> ChatLoading::fetch(QString path, quint64 firstPageWish)
{
    QPointer self(this);
    ++m_fetching;
    API::Page page;
    std::exception_ptr failed;
    try {
        page = co_await API::page(std::move(path), messagesDecoder(firstPageWish));
    } catch (...) {
        failed = std::current_exception();
    }
    if (self)
        --m_fetching;
    if (failed)
        std::rethrow_exception(failed);
    co_return std::static_pointer_cast<const MessagesFeed>(page.value);
}

void ChatLoading::takeFirstPage(quint64 wish, QList<ChatMessage> newest)
{
    // Only while the first load still waits for it, with no other page on its way.
    if (wish == 0 || wish != m_firstPageWish || m_fetching != 1 || !m_host.history.seen().isEmpty()
        || m_host.history.cursor() != 0)
        return;
    m_firstPageWish = 0;
    QList<ChatMessage> messages = m_host.history.messages(); // the local turns alone
    QHash<qint64, qsizetype> bySeq;
    for (ChatMessage &message : newest) {
        if (message.seq < 1)
            continue; // only messages that the whole page's seqs take out again
        // A seq twice is one message, with the later content, as the whole page will hold it.
        if (const auto held = bySeq.constFind(message.seq); held != bySeq.cend()) {
            messages[*held] = std::move(message);
            continue;
        }
        bySeq.insert(message.seq, messages.size());
        messages.append(std::move(message));
    }
    if (bySeq.isEmpty())
        return;
    m_firstPageShown = true;
    m_host.history.setOrderedMessages(std::move(messages));
    setLoading(false);
}

void ChatLoading::withdrawFirstPage()
{
    if (!std::exchange(m_firstPageShown, false))
        return;
    m_host.history.withdrawUnseen();
}

QCoro::Task<> ChatLoading::refresh()
{
    if (m_host.account.isEmpty() || m_host.account != SessionLink::shared().currentUser())
        co_return;
    if (m_refreshing) {
        // Folded into the one follow-up, and returns once that has run: whoever asked for a
        // refresh gets one that started after the asking.
        m_refreshPending = true;
        if (!m_followUp) {
            m_followUp = std::make_shared<QPromise<void>>();
            m_followUp->start();
        }
        QFuture<void> followed = m_followUp->future();
        co_await followed;
        co_return;
    }
    m_refreshing = true;
    QPointer self(this);
    co_await runRefresh();
    if (!self)
        co_return;
    m_refreshing = false;
    if (m_refreshPending) {
        m_refreshPending = false;
        // A new run of its own, after this one has returned. Should the store go first, the
        // promise goes with it and its waiters resume.
        m_followUpsDue.append(std::exchange(m_followUp, {}));
        QTimer::singleShot(0, this, [this] {
            if (!m_followUpsDue.isEmpty())
                QCoro::connect(followUpRefresh(m_followUpsDue.takeFirst()), this, [] {});
        });
    }
}

QCoro::Task<> ChatLoading::followUpRefresh(std::shared_ptr<QPromise<void>> done)
{
    try {
        co_await refresh();
    } catch (const std::exception &) { }
    if (done)
        done->finish();
}

QCoro::Task<> ChatLoading::runRefresh()
{
    QPointer self(this);
    const QString account = m_host.account;
    co_await m_host.lanes.activityLoaded();
    if (!self || m_host.account != account)
        co_return;
    co_await transcriptLoaded();
    if (!self || m_host.account != account)
        co_return;
    m_moreToFetch = false;
    const Paging paging(m_host.history);
    for (int pages = 1;; ++pages) {
        const qint64 cursorBefore = m_host.history.cursor();
        const qint64 activityBefore = m_host.lanes.cursor();
        const QString path = m_host.scope.path(
            u"webapi/messages?since=%1&tasks=%2&activity_since=%3"_s.arg(m_host.history.cursor())
                .arg(ChatLanes::taskList(m_host.lanes.history(), m_host.lanes.lanes()))
                .arg(m_host.lanes.cursor()));
        std::shared_ptr<const MessagesFeed> page;
        bool unauthorized = false;
        try {
            page = co_await fetch(path);
        } catch (const API::Unauthorized &) {
            unauthorized = true;
        } catch (...) {
            page.reset();
        }
        if (!self)
            co_return;
        if (!page) {
            if (!unauthorized)
                m_host.setConnected(false);
            co_return;
        }
        if (m_host.account != account || !m_host.absorb(*page, false))
            co_return;
        co_await m_host.lanes.absorbActivity(page);
        if (!self || m_host.account != account)
            co_return;
        m_host.lanes.reconcile(*page);
        m_host.setBanner({});
        const bool more = page->hasMore.value_or(false) || page->activityHasMore.value_or(false);
        const bool moved = m_host.history.cursor() > cursorBefore || m_host.lanes.cursor() > activityBefore;
        if (!more || !moved)
            break;
        if (pages >= pagesPerRefresh) {
            m_moreToFetch = true;
            break;
        }
    }
    QTimer::singleShot(0, this, [this] { QCoro::connect(m_host.drain(), this, [] {}); });
}

void ChatLoading::hydrate()
{
    if (m_transcriptLoad.running())
        return; // the whole file is on its way
    const QString file
        = Transcript::file(m_host.scope.storageKey(m_host.account), Transcript::messagesVersion);
    if (file.isEmpty())
        return;
    Transcript::Tail tail = Transcript::readTail(file, tailWindow, tailCount);
    const bool shown = !tail.messages.isEmpty();
    const qint64 highest = m_host.history.takeCached(std::move(tail.messages));
    if (shown)
        setLoading(false);
    if (!tail.partial) {
        // The whole file: as good as read.
        m_host.history.raiseCursor(highest);
        m_host.history.raiseCachedSeq(highest);
        return;
    }
    m_transcriptStop = std::make_shared<std::atomic_bool>(false);
    QCoro::connect(hydrateRest(file, m_transcriptReads.next(), m_transcriptLoad.begin()), this, [] {});
}

QCoro::Task<> ChatLoading::hydrateRest(QString file, NewestStamp::Ticket ticket, PendingLoad::Token load)
{
    QPointer self(this);
    const WorkUnderWay::Mark busy;
    const std::shared_ptr<const std::atomic_bool> stop = m_transcriptStop;
    QFuture<QList<ChatMessage>> reading = QtConcurrent::run(&readTranscriptUnlessStopped, file, stop);
    QList<ChatMessage> read = co_await reading;
    // Joining the rest orders the whole chat and builds its rows anew, tens of milliseconds that
    // the first picture of the tail does not need.
    QFuture<void> painted = firstPaintDone();
    co_await painted;
    bool trim = false;
    if (self && m_transcriptReads.isNewest(ticket) && m_transcriptLoad.isNewest(load)) {
        // Nothing read means damage further up the file: the newest messages stay on screen, but
        // the cursor stays where it was, so the next load fetches the whole chat again.
        const qsizetype count = read.size();
        const qint64 highest = m_host.history.takeCached(std::move(read));
        if (count > 0) {
            m_host.history.raiseCursor(highest);
            m_host.history.raiseCachedSeq(highest);
            setLoading(false);
        }
        trim = count >= longLoad;
    }
    if (self)
        m_transcriptLoad.forget(load);
    PendingLoad::end(load);
    if (trim) {
        // The worker's buffers of the file are free now: given back before the work counts as done.
        QFuture<void> trimmed = QtConcurrent::run(&HeapTrim::now);
        co_await trimmed;
    }
}

QCoro::Task<> ChatLoading::transcriptLoaded()
{
    return m_transcriptLoad.ended();
}

void ChatLoading::endTranscriptLoad()
{
    m_transcriptReads.drop();
    stopTranscriptRead();
    m_transcriptLoad.drop();
}
