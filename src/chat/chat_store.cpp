/*
 * Keeps the state of one conversation for one account: its messages, lanes, queued turns and
 * unsent composer text. activate() binds a store to the signed-in user and restores the outbox and
 * the cached transcript; load() and refresh() then fetch pages from m_cursor onwards and hand them
 * to absorb(), which merges, orders and persists them. A fetch can outlast the store or the
 * account it began with, so both are checked again after a wait. m_cursor says how far the server
 * has been read, and m_cachedSeq how far the transcript file matches memory.
 */
#include "chat/chat_store.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "net/api.h"
#include "net/session_link.h"
#include "platform/network_path.h"
#include "app/mac_nav.h"
#include "chat/transcript.h"

using namespace Qt::StringLiterals;

namespace {

// hydrate() and persist() pass the same version, so that both name the same transcript file.
constexpr int transcriptVersion = 5;
constexpr double composerQuiet = 0.5; // seconds after the last edit of a burst
constexpr double composerLongest = 2; // seconds of unsaved edits before a save at once
// Ends a refresh even if the server keeps reporting more pages.
constexpr int pagesPerRefresh = 100;
constexpr qsizetype tasksAsked = 200;

// The key carries the user's id, so each account has its own list of projects.
QString projectsKey()
{
    return u"chat.projects."_s + SessionLink::shared().currentUser();
}

// The project ids stored under the key; anything but a list of integers reads as none. The
// settings file gives a list back as texts, and a one-element list as a plain text.
QList<qint64> storedProjects(const QString &key)
{
    const QVariant stored = Defaults::value(key);
    QStringList texts;
    if (stored.typeId() == QMetaType::QStringList || stored.typeId() == QMetaType::QVariantList) {
        for (const QVariant &item : stored.toList())
            texts.append(item.toString());
    } else if (stored.isValid()) {
        texts.append(stored.toString());
    }
    QList<qint64> ids;
    for (const QString &text : std::as_const(texts)) {
        bool ok = false;
        const qint64 id = text.toLongLong(&ok);
        // One unreadable entry discards the whole list rather than only itself.
        if (!ok)
            return {};
        ids.append(id);
    }
    return ids;
}

// Times that are not numbers would make the order inconsistent; they sort as 0.
double sortable(double seconds)
{
    return std::isfinite(seconds) ? seconds : 0;
}

// The Telegram id as a number when it reads as a decimal integer (an optional sign).
std::optional<qint64> telegramNumber(const ChatMessage &message)
{
    // Stricter than toLongLong() alone, which accepts surrounding spaces. "+15" gives 15, while "
    // 7", a lone "-" and a number too large for 64 bits give nothing, and ordered() then falls
    // back to the seq.
    if (!message.tgMessageId)
        return std::nullopt;
    const QString &text = *message.tgMessageId;
    qsizetype at = (text.startsWith(u'+') || text.startsWith(u'-')) ? 1 : 0;
    if (at == text.size())
        return std::nullopt;
    for (qsizetype i = at; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

bool sameId(const ChatMessage &a, const ChatMessage &b)
{
    // As soon as either side has a server seq, the seqs decide, so a local entry with seq 0 never
    // equals a server message. Two local entries are compared by id().
    if (a.seq >= 1 || b.seq >= 1)
        return a.seq == b.seq;
    return a.id() == b.id();
}

// The index of the first message with that seq; -1 when there is none.
qsizetype indexOfSeq(const QList<ChatMessage> &messages, qint64 seq)
{
    const auto found = std::find_if(
        messages.cbegin(), messages.cend(), [seq](const ChatMessage &message) { return message.seq == seq; });
    return found == messages.cend() ? -1 : found - messages.cbegin();
}

// Which of the ways a page fetch ends.
enum class Outcome { Page, Silent, Offline, Shown };

} // namespace

// ---- instances

std::unique_ptr<ChatStore> &ChatStore::sharedSlot()
{
    static std::unique_ptr<ChatStore> store;
    return store;
}

std::map<qint64, std::unique_ptr<ChatStore>> &ChatStore::projectSlots()
{
    static std::map<qint64, std::unique_ptr<ChatStore>> stores;
    return stores;
}

ChatStore &ChatStore::shared()
{
    auto &slot = sharedSlot();
    if (!slot)
        slot.reset(new ChatStore(ChatScope {}));
    return *slot;
}

ChatStore &ChatStore::project(qint64 id)
{
    auto &stores = projectSlots();
    // A store stays in the map until resetAll() or resetForTesting(), so repeated calls for one id
    // return the same object.
    if (const auto found = stores.find(id); found != stores.end())
        return *found->second;
    auto &store = stores[id];
    store.reset(new ChatStore(ChatScope {id}));
    const QString key = projectsKey();
    QList<qint64> ids = storedProjects(key);
    // The id is also written to the settings, and only when it is new there. The map lasts as long
    // as the process; the stored list is still there on the next start.
    if (!ids.contains(id)) {
        ids.append(id);
        QVariantList list;
        for (const qint64 each : std::as_const(ids))
            list.append(each);
        Defaults::set(key, list);
    }
    return *store;
}

QList<qint64> ChatStore::projectIds()
{
    // Lists the projects whose stores exist in this process, in ascending order as the map keeps
    // them, not the ids kept in the settings.
    QList<qint64> ids;
    for (const auto &[id, store] : projectSlots())
        ids.append(id);
    return ids;
}

void ChatStore::resetAll()
{
    // The shared store is cleared in place and stays the same object, so references to it remain
    // valid. Project stores are cleared and then deleted.
    shared().reset();
    // The map is emptied before the loop because reset() emits signals: a listener that calls
    // project() then adds to the fresh map instead of changing the one being walked.
    auto stores = std::move(projectSlots());
    projectSlots().clear();
    for (auto &[id, store] : stores) {
        store->reset();
        // Its coroutines may be waiting: they find the store gone when they wake.
        store.release()->deleteLater();
    }
}

void ChatStore::resetForTesting()
{
    // Deletes the stores right here, without the reset() and the deferred deletion that resetAll()
    // uses.
    sharedSlot().reset();
    projectSlots().clear();
}

ChatStore::ChatStore(ChatScope scope)
    : m_scope(scope)
    , m_draft(new ComposerDraft(this))
{
    connect(&NetworkPath::shared(), &NetworkPath::updated, this, &ChatStore::networkChanged);
    // Leaving the active state, or quitting, may be the last chance to keep what was typed.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                saveComposer();
        });
    }
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ChatStore::saveComposer);
}

QString ChatStore::conversation() const
{
    return m_scope.projectID ? u"project:"_s + QString::number(*m_scope.projectID) : u"main"_s;
}

// ---- plain setters

void ChatStore::setUnread(int unread)
{
    // An unchanged value emits nothing. This also stops a listener that sets the count from inside
    // changed, as ChatPage::render() does, from going round in circles.
    if (m_unread == unread)
        return;
    m_unread = unread;
    Q_EMIT changed();
}

void ChatStore::setReplyTo(std::optional<ChatMessage> message)
{
    if (m_replyTo == message)
        return;
    m_replyTo = std::move(message);
    Q_EMIT changed();
}

void ChatStore::jumpToNewest()
{
    // A counter instead of a flag: each page compares it with the tick it saw last, so several
    // pages can react to one request and nobody has to clear it.
    ++m_jumpTick;
    Q_EMIT changed();
}

void ChatStore::setMessages(QList<ChatMessage> messages)
{
    // Emits without comparing, unlike the setters around it. Callers that may have nothing new,
    // such as orderMessages(), check for that first.
    m_messages = std::move(messages);
    Q_EMIT messagesChanged();
    Q_EMIT changed();
}

void ChatStore::setBanner(const QString &banner)
{
    if (m_banner == banner)
        return;
    m_banner = banner;
    Q_EMIT changed();
}

void ChatStore::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT changed();
}

void ChatStore::setConnected(bool connected)
{
    if (m_connected == connected)
        return;
    m_connected = connected;
    Q_EMIT changed();
}

// ---- binding and opening

void ChatStore::reset()
{
    // The order matters. This save still runs under the old account, so its last edits are kept.
    // Once m_account is empty saveComposer() returns early, so clearing the draft below cannot
    // overwrite the stored text. The two signals at the end wait until the fields have been
    // replaced, so their listeners don't find a mixture of old and new state.
    saveComposer();
    m_composerSave = 0;
    m_messages.clear();
    m_lanes.clear();
    m_activityHistory.clear();
    m_seen.clear();
    m_awaitingRun.clear();
    m_polling.clear();
    m_cancellingTasks.clear();
    m_cursor = 0;
    m_activityCursor = 0;
    m_cachedSeq = 0;
    m_account.clear();
    m_replyTo.reset();
    saveComposer(); // unbound now: writes nothing
    m_draft->setText({});
    scheduleComposerSave();
    m_outbox = {};
    m_queuedCount = 0;
    m_connected = false;
    m_banner.clear();
    m_sendError.clear();
    m_loading = true;
    Q_EMIT messagesChanged();
    Q_EMIT changed();
}

void ChatStore::activate()
{
    const QString user = SessionLink::shared().currentUser();
    // A second call for the account already bound does nothing, so open() and continueTask() can
    // both begin with it. Without a signed-in user the store keeps its present binding.
    if (user.isEmpty() || user == m_account)
        return;
    reset();
    m_account = user;
    // Read before hydrate(), which needs the queued turns to order the cached messages around
    // them.
    m_outbox = ChatOutbox::read(storageKey());
    m_draft->setText(m_outbox.composerText.value_or(QString()));
    scheduleComposerSave();
    // Has to be restored before the save below. writeComposer() copies the draft and m_replyTo
    // into the outbox, so with the reply still empty it would erase the stored one.
    m_replyTo = m_outbox.replyTo;
    saveComposer();
    hydrate();
    restorePending();
    Q_EMIT changed();
}

QCoro::Task<> ChatStore::open()
{
    QPointer self(this);
    activate();
    // A cached transcript makes the first load unnecessary: hydrate() has already set the cursor,
    // and the refresh() below asks only for what came after it.
    if (m_messages.isEmpty()) {
        hydrate();
        co_await load();
        if (!self)
            co_return;
    }
    connectSocket();
    startPolling();
    co_await refresh();
    if (!self)
        co_return;
    co_await drain();
}

void ChatStore::reveal(qint64 seq)
{
    // The seq is kept for the page to read. Only the main chat also raises the focus tick; a
    // project's store just reports the change.
    m_revealSeq = seq;
    if (!m_scope.projectID)
        ++m_focusTick;
    Q_EMIT changed();
}

void ChatStore::networkChanged(bool usable)
{
    if (m_networkAvailable != usable) {
        m_networkAvailable = usable;
        Q_EMIT changed();
    }
    // Only the changed signal depends on the state having flipped. A further report of a usable
    // network still refreshes and drains, provided the session is inside.
    if (!usable || !SessionLink::shared().inside())
        return;
    // The store is passed as a parameter and not captured. Parameters are copied into the
    // coroutine's frame, while the lambda object with its captures is gone after this statement,
    // before the first wait has ended.
    QCoro::connect(
        [](QPointer<ChatStore> self) -> QCoro::Task<> {
            if (self)
                co_await self->refresh();
            if (self)
                co_await self->drain();
        }(this),
        this, [] {});
}

// ---- composer

void ChatStore::saveComposer()
{
    // Takes the ticket away from a save still sleeping in composerSaveLater(), which then does
    // nothing when it wakes. Clearing m_firstUnsaved starts the next burst from zero.
    m_composerSave = 0;
    m_firstUnsaved.reset();
    if (m_account.isEmpty())
        return;
    writeComposer();
}

void ChatStore::writeComposer()
{
    m_outbox.composerText = m_draft->text();
    m_outbox.replyTo = m_replyTo;
    try {
        ChatOutbox::write(storageKey(), m_outbox);
    } catch (...) {
        // The next save tries again with the whole state.
    }
}

void ChatStore::scheduleComposerSave()
{
    // Saves after a pause of 0.5 seconds, but lets no burst of edits run much beyond 2. With an
    // edit every 0.3 seconds each call replaces the ticket and no sleeper gets to save; the call
    // at 2.1 seconds finds 2.1 > 2 and saves at once.
    const double now = Clock::shared().now();
    if (!m_firstUnsaved) {
        m_firstUnsaved = now;
    } else if (now - *m_firstUnsaved > composerLongest) {
        saveComposer();
        return;
    }
    // The new ticket makes the earlier ones stale, so only the last sleeper of a burst writes.
    m_composerSave = ++m_tickets;
    QCoro::connect(composerSaveLater(m_composerSave), this, [] {});
}

QCoro::Task<> ChatStore::composerSaveLater(int ticket)
{
    QPointer self(this);
    co_await Clock::shared().sleep(composerQuiet);
    // The store is tested first: it may have been deleted during the sleep, and then its ticket
    // can no longer be read.
    if (self && m_composerSave == ticket)
        saveComposer();
}

void ChatStore::continueTask(qint64 number, QString text)
{
    // Binding comes first, because activate() may reset the store and would wipe a reply target
    // set before it. The target is then saved at once, without waiting for the composer's quiet
    // time.
    activate();
    setReplyTo(ChatMessage::taskTarget(number, text));
    saveComposer();
    if (!m_scope.projectID) {
        ++m_focusTick;
        Q_EMIT changed();
        MacNav::shared().setPick(MacPage::surface(Surface::Chat));
    }
}

namespace {

// The dictation reply.
struct Heard
{
    std::optional<bool> ok;
    std::optional<QString> text;
    std::optional<QString> error;

    static constexpr const char *decodeName = "Heard";
    static Heard decode(const Json &json)
    {
        // All three fields are optional, so a reply lacking some of them still decodes, and
        // transcribe() decides what counts as heard.
        Fields<Heard> f(json);
        return {f.opt<bool>(u"ok"_s), f.opt<QString>(u"text"_s), f.opt<QString>(u"error"_s)};
    }
};

} // namespace

QCoro::Task<std::optional<QString>> ChatStore::transcribe(QByteArray audio, float peak)
{
    std::shared_ptr<const Heard> heard;
    try {
        // The service tells dictation apart by this device name; it stays as the service knows it.
        const QList<std::pair<QString, QString>> fields {{u"submit"_s, u"0"_s},
            {u"device"_s, u"iphone-native"_s}, {u"peak"_s, Numbers::shortestFloat(peak)}};
        Erased value = co_await API::upload(u"webapi/voice"_s, u"audio"_s, std::move(audio), u"note.wav"_s,
            u"audio/wav"_s, fields, std::nullopt, QString(), Decoder::of<Heard>());
        // The cast is valid because the upload was given the decoder for this very type.
        heard = std::static_pointer_cast<const Heard>(value);
    } catch (...) {
        co_return std::nullopt;
    }
    // A missing "ok" counts as a refusal, just like false. Failed uploads, refusals and blank
    // texts all end as nullopt, so the caller cannot tell them apart.
    if (!heard || heard->ok != true || !heard->text)
        co_return std::nullopt;
    const QString text = heard->text->trimmed();
    if (text.isEmpty())
        co_return std::nullopt;
    co_return text;
}

// ---- route vote

QCoro::Task<bool> ChatStore::voteRoute(
    qint64 seq, QString vote, QString want, QString level, QString note, QJsonObject rating)
{
    QPointer self(this);
    // The vote is shown before the service has confirmed it, and the former value is kept to put
    // back on failure. A seq that is not in the list returns false and sends nothing.
    const qsizetype at = indexOfSeq(m_messages, seq);
    if (at < 0)
        co_return false;
    const std::optional<QString> before = m_messages[at].routeVote;
    QList<ChatMessage> shown = m_messages;
    shown[at].routeVote = vote.isEmpty() ? std::nullopt : std::optional<QString>(vote);
    setMessages(std::move(shown));

    QJsonObject body {
        {u"seq"_s, seq}, {u"vote"_s, vote}, {u"want"_s, want}, {u"level"_s, level}, {u"note"_s, note}};
    // Keys of the rating replace fixed fields of the same name, since insert() overwrites.
    for (auto it = rating.begin(); it != rating.end(); ++it)
        body.insert(it.key(), it.value());
    bool confirmed = false;
    try {
        const QJsonObject reply = co_await API::post(u"webapi/router/feedback"_s, body);
        const QJsonValue ok = reply.value(u"ok"_s);
        confirmed = ok.isBool() && ok.toBool();
    } catch (...) {
        confirmed = false;
    }
    if (!self)
        co_return confirmed;
    if (confirmed) {
        // persist() skips writing while m_cachedSeq has reached the highest seq. For a vote on 40
        // in a transcript cached up to 50 this lowers it to 39, so the file is written again with
        // the vote in it.
        m_cachedSeq = std::min(m_cachedSeq, seq - 1);
        persist();
        co_return true;
    }
    // The message may have moved meanwhile: look it up again.
    if (const qsizetype again = indexOfSeq(m_messages, seq); again >= 0) {
        QList<ChatMessage> restored = m_messages;
        restored[again].routeVote = before;
        setMessages(std::move(restored));
    }
    setBanner(L::t(u"ההצבעה לא נשמרה"_s, u"Vote not saved"_s, u"Голос не сохранён"_s));
    co_return false;
}

// ---- load and refresh

QString ChatStore::taskList(const QList<ChatLane> &history, const QList<ChatLane> &lanes)
{
    // Collects task numbers from both lists; the set removes duplicates and sorts them. "#12", "12
    // #" and "+12" all give 12, while words, mixed labels such as "12a" and numbers beyond 64 bits
    // are passed over.
    std::set<qint64> numbers;
    const auto take = [&numbers](const QList<ChatLane> &from) {
        for (const ChatLane &lane : from) {
            QStringView label(lane.label);
            while (!label.isEmpty() && (label.front() == u'#' || label.front() == u' '))
                label = label.mid(1);
            while (!label.isEmpty() && (label.back() == u'#' || label.back() == u' '))
                label.chop(1);
            if (label.startsWith(u'+'))
                label = label.mid(1);
            if (label.isEmpty()
                || !std::all_of(label.begin(), label.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
                continue;
            bool ok = false;
            const qint64 number = label.toLongLong(&ok);
            if (ok)
                numbers.insert(number);
        }
    };
    take(history);
    take(lanes);
    QStringList texts;
    // Drops the lowest numbers when there are too many: of 205 the first 5 are skipped and the
    // highest 200 remain, in ascending order.
    const qsizetype skip = std::max<qsizetype>(0, qsizetype(numbers.size()) - tasksAsked);
    qsizetype index = 0;
    for (const qint64 number : numbers) {
        if (index++ >= skip)
            texts.append(QString::number(number));
    }
    return texts.join(u',');
}

QCoro::Task<> ChatStore::load()
{
    QPointer self(this);
    // Remembered so that a page arriving after the account has changed is dropped and not merged
    // into the new account's chat.
    const QString account = m_account;
    const QString path
        = m_scope.path(u"webapi/messages?since=%1&activity_since=%2"_s.arg(m_cursor).arg(m_activityCursor));
    std::shared_ptr<const MessagesFeed> page;
    Outcome outcome = Outcome::Page;
    QString failure;
    try {
        page = co_await fetch(path);
    } catch (const API::Unauthorized &) {
        outcome = Outcome::Silent; // the session signs out on its own
    } catch (const API::TransportError &error) {
        outcome = error.cancelled() ? Outcome::Silent : Outcome::Offline;
    } catch (const Decode::Error &error) {
        outcome = Outcome::Shown;
        failure = L::t(u"השרת ענה במבנה לא צפוי: "_s, u"The server answered in an unexpected shape: "_s)
            + Decode::describe(error);
    } catch (const API::Failed &error) {
        outcome = Outcome::Shown;
        failure = error.text();
    } catch (...) {
        outcome = Outcome::Shown;
        failure = L::t(u"לא הצלחנו לטעון את השיחה."_s, u"Could not load the conversation."_s);
    }
    if (!self)
        co_return;
    // Only transport trouble marks the store as disconnected, and only failures with a text reach
    // the banner. A cancelled request or a lost session ends the loading quietly.
    if (outcome != Outcome::Page) {
        if (outcome == Outcome::Offline)
            setConnected(false);
        if (outcome == Outcome::Shown)
            setBanner(failure);
        setLoading(false);
        co_return;
    }
    if (m_account != account || !page)
        co_return;
    // A cursor of 0 means nothing has been read yet, so this page replaces the server messages
    // held instead of adding to them.
    if (!absorb(*page, m_cursor == 0))
        co_return;
    co_await absorbActivity(page);
    if (!self || m_account != account)
        co_return;
    reconcile(*page);
    // Only one page is fetched here; refresh() goes on from the cursors that this page has
    // advanced.
    if (page->hasMore.value_or(false) || page->activityHasMore.value_or(false)) {
        co_await refresh();
        if (!self)
            co_return;
    }
    setLoading(false);
}

QCoro::Task<std::shared_ptr<const MessagesFeed>> ChatStore::fetch(QString path)
{
    API::Typed<MessagesFeed> page = co_await API::page<MessagesFeed>(std::move(path));
    co_return page.value;
}

QCoro::Task<> ChatStore::refresh()
{
    // A store not bound to the current user fetches nothing, which also holds for a project store
    // that was made but never activated.
    if (m_account.isEmpty() || m_account != SessionLink::shared().currentUser())
        co_return;
    // One refresh runs at a time. Calls made meanwhile only set the flag, so three of them lead to
    // one further run, which also picks up what arrived after the running fetch had passed.
    if (m_refreshing) {
        m_refreshPending = true;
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
        // A new run of its own, after this one has returned.
        QTimer::singleShot(0, this, [this] { QCoro::connect(refresh(), this, [] {}); });
    }
}

QCoro::Task<> ChatStore::runRefresh()
{
    QPointer self(this);
    const QString account = m_account;
    for (int pages = 1;; ++pages) {
        // Both cursors are noted before the fetch to tell afterwards whether the page brought any
        // progress.
        const qint64 cursorBefore = m_cursor;
        const qint64 activityBefore = m_activityCursor;
        const QString path
            = m_scope.path(u"webapi/messages?since=%1&tasks=%2&activity_since=%3"_s.arg(m_cursor)
                               .arg(taskList(m_activityHistory, m_lanes))
                               .arg(m_activityCursor));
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
        // Failures are not shown in the banner here, unlike in load(): the store only goes to
        // disconnected, or stays as it was when the session was refused. Returning also skips the
        // drain below.
        if (!page) {
            if (!unauthorized)
                setConnected(false);
            co_return;
        }
        if (m_account != account || !absorb(*page, false))
            co_return;
        co_await absorbActivity(page);
        if (!self || m_account != account)
            co_return;
        reconcile(*page);
        setBanner({});
        const bool more = page->hasMore.value_or(false) || page->activityHasMore.value_or(false);
        // Guards against a server that reports more pages without advancing: with neither cursor
        // moved, the next request would ask for the same page again.
        const bool moved = m_cursor > cursorBefore || m_activityCursor > activityBefore;
        if (!more || !moved || pages >= pagesPerRefresh)
            break;
    }
    // Queued for the event loop, so the drain starts after this coroutine has given control back.
    // It is reached only when the last page was taken in.
    QTimer::singleShot(0, this, [this] { QCoro::connect(drain(), this, [] {}); });
}

// ---- absorbing and ordering

bool ChatStore::absorb(const MessagesFeed &page, bool replacing)
{
    // A page that names no conversation counts as the main chat's, so a project's store rejects
    // it. Nothing has been changed by then, and false tells the caller to stop.
    if (page.conversationId.value_or(u"main"_s) != conversation()) {
        setBanner(L::t(u"השיחה שהתקבלה אינה שייכת לפרויקט הזה."_s,
            u"The received conversation does not belong to this project."_s,
            u"Полученный чат не относится к этому проекту."_s));
        return false;
    }
    QList<ChatMessage> messages = m_messages;
    bool touched = false;
    if (replacing) {
        // Local entries with seq 0 stay, since the server's page need not contain them yet. m_seen
        // is cleared along with the server messages; otherwise their new copies would be taken for
        // updates of messages no longer held and be dropped.
        touched = messages.removeIf([](const ChatMessage &message) { return message.seq > 0; }) > 0;
        m_seen.clear();
    }
    QList<QString> started;
    for (const ChatMessage &m : page.messages) {
        if (m.seq > 0) {
            const QString key = u"seq:"_s + QString::number(m.seq);
            if (m_seen.contains(key)) {
                // An update of a message already taken in; one no longer held is dropped.
                const auto held = std::find_if(messages.begin(), messages.end(),
                    [&m](const ChatMessage &message) { return message.seq == m.seq; });
                if (held != messages.end()) {
                    *held = m;
                    touched = true;
                    // Lowers the mark below the updated message, so that persist() rewrites the
                    // file although no higher seq has come.
                    m_cachedSeq = std::min(m_cachedSeq, m.seq - 1);
                }
                continue;
            }
            m_seen.insert(key);
        }
        if (m.role == u"user"_s && m.clientRequestId) {
            const QString &turnId = *m.clientRequestId;
            const bool queued = std::any_of(m_outbox.turns.cbegin(), m_outbox.turns.cend(),
                [&turnId](const ChatOutbox::Turn &turn) { return turn.id == turnId; });
            // A user message that carries a queued turn's id shows that the server has received
            // that turn. Its run, if it names one, is collected here and gets its lane only after
            // the new message list is in place.
            if (queued) {
                acknowledge(turnId);
                if (m.runId && !m.runId->isEmpty()) {
                    m_awaitingRun.insert(*m.runId);
                    started.append(*m.runId);
                    poll(*m.runId);
                }
            }
        }
        const bool fromTelegram = m.source == u"telegram"_s && m.tgMessageId && !m.tgMessageId->isEmpty();
        // Looks for an entry that this message replaces: one with the same Telegram id, or a local
        // user entry. Local ones match by request id when both sides have one, and by equal text
        // only when neither has. An id on one side alone never matches, so a repeated text cannot
        // swallow a different queued turn.
        const auto replaced
            = std::find_if(messages.begin(), messages.end(), [&m, fromTelegram](const ChatMessage &x) {
                  if (fromTelegram && x.tgMessageId == m.tgMessageId)
                      return true;
                  if (x.seq != 0 || x.role != u"user"_s)
                      return false;
                  if (x.clientRequestId && m.clientRequestId)
                      return *x.clientRequestId == *m.clientRequestId;
                  return !x.clientRequestId && !m.clientRequestId && x.text == m.text;
              });
        touched = true;
        if (replaced == messages.end()) {
            messages.append(m);
            continue;
        }
        const qint64 old = replaced->seq;
        // If a message held as 17 comes back as 23, lanes and queued turns anchored after 17 now
        // point to 23. Otherwise ordered() would no longer find the turns' anchor.
        if (old > 0 && old != m.seq) {
            // Telegram renumbered the message: what was anchored after it follows.
            for (ChatLane &lane : m_lanes) {
                if (lane.after == old)
                    lane.after = m.seq;
            }
            for (ChatLane &lane : m_activityHistory) {
                if (lane.after == old)
                    lane.after = m.seq;
            }
            for (ChatOutbox::Turn &turn : m_outbox.turns) {
                if (turn.afterSeq == old)
                    turn.afterSeq = m.seq;
            }
        }
        *replaced = m;
    }
    if (touched) {
        m_messages = ordered(messages, m_outbox.turns);
        Q_EMIT messagesChanged();
    }
    for (const QString &run : std::as_const(started))
        upsert(run, {}, L::t(u"עובד על זה"_s, u"Working on it"_s), std::nullopt);
    // Advanced before persist(), which keeps only messages up to the cursor; the other way round,
    // this page's new messages would be left out of the file. max() keeps an older page from
    // moving it back.
    m_cursor = std::max(m_cursor, page.cursor);
    persist();
    for (const LiveLane &run : page.runs.value_or(QList<LiveLane> {})) {
        m_awaitingRun.insert(run.id);
        poll(run.id);
    }
    Q_EMIT changed();
    return true;
}

QList<ChatMessage> ChatStore::ordered(
    const QList<ChatMessage> &messages, const QList<ChatOutbox::Turn> &turns)
{
    // Server order: time, then the Telegram number (else seq), then seq.
    std::vector<qsizetype> server;
    server.reserve(size_t(messages.size()));
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (messages[i].seq > 0)
            server.push_back(i);
    }
    // Worked out once per message, so the comparisons of the sort don't parse the Telegram id
    // again and again.
    std::vector<qint64> secondKey(size_t(messages.size()), 0);
    for (const qsizetype i : server)
        secondKey[size_t(i)] = telegramNumber(messages[i]).value_or(messages[i].seq);
    std::stable_sort(server.begin(), server.end(), [&](qsizetype a, qsizetype b) {
        const double ta = sortable(messages[a].createdAt);
        const double tb = sortable(messages[b].createdAt);
        if (ta != tb)
            return ta < tb;
        if (secondKey[size_t(a)] != secondKey[size_t(b)])
            return secondKey[size_t(a)] < secondKey[size_t(b)];
        return messages[a].seq < messages[b].seq;
    });
    QHash<qint64, qsizetype> position;
    position.reserve(qsizetype(server.size()));
    for (size_t at = 0; at < server.size(); ++at)
        position.insert(messages[server[at]].seq, qsizetype(at) + 1); // keeps the first
    std::vector<double> serverTimes;
    serverTimes.reserve(server.size());
    for (const qsizetype i : server)
        serverTimes.push_back(sortable(messages[i].createdAt));

    // Each entry's slot: a server message's position, anyone else's anchor's position.
    std::vector<qsizetype> slot(size_t(messages.size()), 0);
    // Server messages take slots from 1 up, and slot 0 lies before them all. With seqs 10, 11 and
    // 12 in slots 1, 2 and 3, a queued turn whose afterSeq is 11 also gets slot 2 and shows
    // between 11 and 12, whatever its own time says.
    for (const qsizetype i : server)
        slot[size_t(i)] = position.value(messages[i].seq);
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const ChatMessage &local = messages[i];
        if (local.seq > 0)
            continue;
        std::optional<qint64> anchor;
        if (local.clientRequestId) {
            const auto turn = std::find_if(turns.cbegin(), turns.cend(),
                [&local](const ChatOutbox::Turn &each) { return each.id == *local.clientRequestId; });
            if (turn != turns.cend())
                anchor = turn->afterSeq;
        }
        // Entries without a turn's anchor are placed by time. With server times 100, 200, 200 and
        // 300, a local time of 200 makes upper_bound stop at 300, so the anchor is the second
        // message of 200. A time before 100 gives anchor 0 and the top of the list.
        if (!anchor) {
            // The last server message not later than the local one.
            const auto after
                = std::upper_bound(serverTimes.begin(), serverTimes.end(), sortable(local.createdAt));
            anchor = after == serverTimes.begin()
                ? 0
                : messages[server[size_t(after - serverTimes.begin() - 1)]].seq;
        }
        // An anchor that is not among the server messages gives slot 0 too.
        slot[size_t(i)] = position.value(*anchor, 0);
    }

    std::vector<qsizetype> order(size_t(messages.size()));
    std::iota(order.begin(), order.end(), 0);
    // Within a slot the server message comes first and the local entries anchored to it follow, by
    // time and then by id, so entries of the same moment keep a fixed order.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (slot[size_t(a)] != slot[size_t(b)])
            return slot[size_t(a)] < slot[size_t(b)];
        const bool serverA = messages[a].seq > 0;
        const bool serverB = messages[b].seq > 0;
        if (serverA != serverB)
            return serverA;
        const double ta = sortable(messages[a].createdAt);
        const double tb = sortable(messages[b].createdAt);
        if (ta != tb)
            return ta < tb;
        if (serverA)
            return false; // the same seq twice: the list's own order
        return messages[a].id() < messages[b].id();
    });
    QList<ChatMessage> out;
    out.reserve(messages.size());
    for (const qsizetype i : order)
        out.append(messages[i]);
    return out;
}

void ChatStore::orderMessages()
{
    // Sorting keeps the number of entries, so both lists can be compared index by index. Listeners
    // are told only if some position holds a different message.
    QList<ChatMessage> sorted = ordered(m_messages, m_outbox.turns);
    bool same = true;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        if (!sameId(sorted[i], m_messages[i])) {
            same = false;
            break;
        }
    }
    if (same)
        return;
    setMessages(std::move(sorted));
}

// ---- transcript cache

void ChatStore::hydrate()
{
    const QString file = Transcript::file(storageKey(), transcriptVersion);
    if (file.isEmpty())
        return;
    QList<ChatMessage> read = Transcript::read(file);
    // Without a usable cache the cursor and the loading state stay as they are, so a first load()
    // still asks from the beginning.
    if (read.isEmpty())
        return;
    qint64 highest = 0;
    m_seen.clear();
    for (const ChatMessage &message : std::as_const(read)) {
        // Marks the cached messages as seen, so that a later page carrying one of them updates it
        // in place and does not add it twice.
        m_seen.insert(u"seq:"_s + QString::number(message.seq));
        highest = std::max(highest, message.seq);
    }
    setMessages(ordered(read, m_outbox.turns));
    m_cursor = highest;
    // The file has just been read and matches memory, so persist() has nothing to write until
    // something newer or changed arrives.
    m_cachedSeq = highest;
    setLoading(false);
}

void ChatStore::persist()
{
    // Named by the account the store holds, not by whoever is signed in when this runs, so a
    // late page of one account never lands in another's file; nothing is written once nobody
    // or somebody else is signed in.
    if (m_account.isEmpty() || SessionLink::shared().currentUser() != m_account)
        return;
    QList<ChatMessage> kept;
    qint64 highest = 0;
    for (const ChatMessage &message : std::as_const(m_messages)) {
        // Local entries have seq 0 and stay out of the transcript; queued turns are kept in the
        // outbox instead.
        if (message.seq >= 1 && message.seq <= m_cursor) {
            kept.append(message);
            highest = std::max(highest, message.seq);
        }
    }
    // With 50 cached and 50 the highest kept, nothing is written. A new message 51, or a mark
    // lowered by an update or a vote, lets the write go ahead.
    if (m_cachedSeq >= highest)
        return;
    // Set before the write starts, so another persist() with the same messages does not begin a
    // second one while the first is running.
    m_cachedSeq = highest;
    const QString file = Transcript::file(storageKey(), transcriptVersion);
    if (!file.isEmpty())
        QCoro::connect(Transcript::write(file, std::move(kept)), this, [] {});
}

// ---- outbox

void ChatStore::saveOutbox()
{
    // Writes the queue and the composer together, so a composer save still waiting has nothing
    // left to do and loses its ticket.
    m_composerSave = 0;
    m_outbox.composerText = m_draft->text();
    m_outbox.replyTo = m_replyTo;
    // Unlike in writeComposer(), an exception goes on to the caller, and then neither the count
    // below is updated nor the signal sent.
    ChatOutbox::write(storageKey(), m_outbox);
    m_firstUnsaved.reset();
    // Turns that carry an error are not counted: of three turns with one failed, the count is 2.
    m_queuedCount = int(std::count_if(m_outbox.turns.cbegin(), m_outbox.turns.cend(),
        [](const ChatOutbox::Turn &turn) { return turn.error.isEmpty(); }));
    Q_EMIT changed();
}

// ---- filled in by the live chat and the delivery

QCoro::Task<> ChatStore::absorbActivity(std::shared_ptr<const MessagesFeed>)
{
    // The co_return makes this a coroutine that finishes at once, so load() and runRefresh() can
    // wait for it like any other. Taking the page as a shared_ptr keeps it alive for as long as
    // the coroutine's frame exists.
    co_return;
}

void ChatStore::reconcile(const MessagesFeed &) { }

void ChatStore::upsert(const QString &, const QString &, const QString &, std::optional<qint64>) { }

void ChatStore::poll(const QString &) { }

void ChatStore::acknowledge(const QString &) { }

QCoro::Task<> ChatStore::drain()
{
    // Finishes at once when awaited, so open() and networkChanged() go straight on from here.
    co_return;
}

void ChatStore::restorePending() { }

void ChatStore::resumeBackgroundTransfers() { }

void ChatStore::connectSocket() { }

void ChatStore::startPolling() { }
