#include "chat/store/chat_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

#include <QCoroFuture>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/app_paths.h"
#include "core/clock.h"
#include "core/decode/lenient.h"
#include "core/defaults.h"
#include "core/digest.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "core/work_under_way.h"
#include "net/api.h"
#include "net/session_link.h"
#include "platform/first_paint.h"
#include "platform/network_path.h"
#include "app/heap_trim.h"
#include "app/mac_nav.h"
#include "chat/store/attachment_cache.h"
#include "chat/store/chat_background_transfer.h"
#include "chat/store/common_texts.h"
#include "chat/store/here.h"
#include "chat/store/transcript.h"
#include "chat/store/voice_player.h"

using namespace Qt::StringLiterals;

namespace chat_store_file {

// Held in coroutine frames, so not anonymous (-Wsubobject-linkage in a unity build).

// Which of the ways a page fetch ends.
enum class Outcome { Page, Silent, Offline, Shown };

namespace {

constexpr int transcriptVersion = 5;
constexpr double composerQuiet = 0.5; // seconds after the last edit of a burst
constexpr double composerLongest = 2; // seconds of unsaved edits before a save at once
constexpr int pagesPerRefresh = 100;
// What of a transcript is decoded on the main thread before the first paint: its newest messages
// that lie in its last 128 KiB, at most 120 (a screenful is at most 80 rows). About 1 ms.
constexpr qsizetype tailWindow = 128 * 1024;
constexpr int tailCount = 120;
// A load that took this many messages in leaves their pages' buffers freed in the workers' heaps.
constexpr qsizetype longLoad = 1000;
// A page of the messages path this large has its newest messages shown before the whole is
// decoded (tens of milliseconds a megabyte); a smaller one decodes whole in a few.
constexpr qsizetype firstPageBytes = 256 * 1024;

// Times that are not numbers would make the order inconsistent; they sort as 0.
double sortable(double seconds)
{
    return std::isfinite(seconds) ? seconds : 0;
}

// The Telegram id as a number when it reads as a decimal integer.
std::optional<qint64> telegramNumber(const ChatMessage &message)
{
    return message.tgMessageId ? Numbers::decimal(*message.tgMessageId) : std::nullopt;
}

bool sameId(const ChatMessage &a, const ChatMessage &b)
{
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

// How many stores wait for a first page: while none does, the decoder scans no page for one.
std::atomic_int &firstPagesWanted()
{
    static std::atomic_int wanted {0};
    return wanted;
}

// The decoder of the messages path's pages, on a worker. The whole page decodes as any page does;
// before that, while a store waits for a first page, the newest messages of a long page are
// found and handed to the main thread, where the store they belong to shows them.
Erased decodeMessagesPage(const QByteArray &bytes)
{
    if (bytes.size() >= firstPageBytes && firstPagesWanted().load(std::memory_order_relaxed) > 0) {
        std::optional<FirstPage::Newest> newest = FirstPage::newest(bytes, tailCount);
        if (QCoreApplication *app = QCoreApplication::instance(); app && newest) {
            QMetaObject::invokeMethod(
                app, [newest = std::move(*newest)]() mutable { ChatStore::showFirstPage(std::move(newest)); },
                Qt::QueuedConnection);
        }
    }
    return std::make_shared<const MessagesFeed>(decodeReply<MessagesFeed>(bytes));
}

Decoder messagesDecoder()
{
    // Typed as Decoder::of<MessagesFeed>(): the page cache's memo keeps one value per type.
    return {typeid(MessagesFeed), &decodeMessagesPage};
}

} // namespace

// Held in the frame of a load while it may take a first page.
struct FirstPageWish
{
    FirstPageWish() { firstPagesWanted().fetch_add(1); }
    ~FirstPageWish() { firstPagesWanted().fetch_sub(1); }
    FirstPageWish(const FirstPageWish &) = delete;
    FirstPageWish &operator=(const FirstPageWish &) = delete;
};

} // namespace chat_store_file

using namespace chat_store_file;

// ---- instances

// The project ids remembered for the user; anything but a list of integers reads as none. The
// settings file gives a list back as texts, and a one-element list as a plain text.
QList<qint64> ChatStore::rememberedProjects(const QString &user)
{
    return Defaults::wholeNumbers(u"chat.projects."_s + user);
}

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
    if (const auto found = stores.find(id); found != stores.end())
        return *found->second;
    auto &store = stores[id];
    store.reset(new ChatStore(ChatScope {id}));
    const QString user = SessionLink::shared().currentUser();
    if (user.isEmpty())
        return *store; // nobody to remember it for
    QList<qint64> ids = rememberedProjects(user);
    if (!ids.contains(id)) {
        ids.append(id);
        QVariantList list;
        for (const qint64 each : std::as_const(ids))
            list.append(each);
        Defaults::set(u"chat.projects."_s + user, list);
    }
    return *store;
}

void ChatStore::resetAll()
{
    // The message being heard belongs to the chats that go now.
    VoicePlayer::shared().stop();
    shared().reset();
    auto stores = std::move(projectSlots());
    projectSlots().clear();
    for (auto &[id, store] : stores) {
        store->reset();
        // Its coroutines may be waiting: they find the store gone when they wake.
        store.release()->deleteLater();
    }
    // What the chats kept of the account beside their stores goes with them: the lanes' places
    // and the project list in the settings, and the copies of received files. Once the stores
    // are reset nothing writes them again.
    ChatLanes::forgetAnchors();
    Defaults::removeStartingWith(u"chat.projects."_s);
    AttachmentCache::forgetAll();
}

void ChatStore::resetForTesting()
{
    sharedSlot().reset();
    projectSlots().clear();
}

ChatStore::ChatStore(ChatScope scope)
    : m_scope(scope)
    , m_draft(new ComposerDraft(this))
{
    // A quitting app waits for its workers: the decoding of a transcript nobody will see stops.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ChatStore::stopTranscriptRead);
    const auto accepted
        = [this](const QString &turnId, qint64 seq, const QString &text, std::optional<QString> runId) {
              m_delivery->accepted(turnId, seq, text, std::move(runId));
          };
    const auto setOrdered
        = [this](QList<ChatMessage> messages) { setMessages(ordered(std::move(messages), m_outbox.turns)); };
    m_lanes = std::make_unique<ChatLanes>(ChatLanes::Host {
        .scope = m_scope,
        .account = m_account,
        .messages = m_messages,
        .awaitingRun = m_awaitingRun,
        .cancellingTasks = m_cancellingTasks,
        .tickets = m_tickets,
        .anchorSeq = [this] { return anchorSeq(); },
        .orderMessages = [this] { orderMessages(); },
        .rowsMoved = [this] { rowsMoved(); },
        .changed = [this] { Q_EMIT changed(); },
    });
    m_live = std::make_unique<ChatLiveSide>(ChatLiveSide::Host {
        .scope = m_scope,
        .account = m_account,
        .awaitingRun = m_awaitingRun,
        .cancellingTasks = m_cancellingTasks,
        .lanes = *m_lanes,
        .conversation = [this] { return conversation(); },
        .refresh = [this] { return refresh(); },
        .setConnected = [this](bool connected) { setConnected(connected); },
        .setBanner = [this](const QString &banner) { setBanner(banner); },
        .stamp = [this](qint64 seq, const QString &requestId) { stamp(seq, requestId); },
        .append = [this](ChatMessage message) { append(std::move(message)); },
        .changed = [this] { Q_EMIT changed(); },
    });
    m_voice = std::make_unique<ChatVoiceNotes>(ChatVoiceNotes::Host {
        .scope = m_scope,
        .account = m_account,
        .outbox = m_outbox,
        .replyTo = m_replyTo,
        .draft = *m_draft,
        .sentTick = m_sentTick,
        .activate = [this] { activate(); },
        .saveOutbox = [this] { saveOutbox(); },
        .saveComposer = [this] { saveComposer(); },
        .scheduleComposerSave = [this] { scheduleComposerSave(); },
        .anchorSeq = [this] { return anchorSeq(); },
        .setSendError = [this](const QString &text) { setSendError(text); },
        .changed = [this] { Q_EMIT changed(); },
        .restorePending = [this] { m_delivery->restorePending(); },
        .drain = [this] { return m_delivery->drain(); },
        .accepted = accepted,
    });
    m_delivery = std::make_unique<ChatDelivery>(ChatDelivery::Host {
        .scope = m_scope,
        .account = m_account,
        .messages = m_messages,
        .seen = m_seen,
        .outbox = m_outbox,
        .replyTo = m_replyTo,
        .draft = *m_draft,
        .cancellingTasks = m_cancellingTasks,
        .networkAvailable = m_networkAvailable,
        .queuedCount = m_queuedCount,
        .sentTick = m_sentTick,
        .live = *m_live,
        .voice = *m_voice,
        .activate = [this] { activate(); },
        .saveOutbox = [this] { saveOutbox(); },
        .saveComposer = [this] { saveComposer(); },
        .scheduleComposerSave = [this] { scheduleComposerSave(); },
        .anchorSeq = [this] { return anchorSeq(); },
        .setMessages = [this](QList<ChatMessage> messages) { setMessages(std::move(messages)); },
        .setOrderedMessages = setOrdered,
        .orderMessages = [this] { orderMessages(); },
        .setLoading = [this](bool loading) { setLoading(loading); },
        .setConnected = [this](bool connected) { setConnected(connected); },
        .setSendError = [this](const QString &text) { setSendError(text); },
        .changed = [this] { Q_EMIT changed(); },
    });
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

// The live side closes its socket and ends its loops as it goes.
ChatStore::~ChatStore()
{
    stopTranscriptRead();
}

void ChatStore::stopTranscriptRead()
{
    if (m_transcriptStop)
        m_transcriptStop->store(true);
}

QString ChatStore::conversation() const
{
    return m_scope.projectID ? u"project:"_s + QString::number(*m_scope.projectID) : u"main"_s;
}

// ---- plain setters

void ChatStore::setUnread(int unread)
{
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

void ChatStore::setSendError(const QString &text)
{
    if (m_sendError == text)
        return;
    m_sendError = text;
    Q_EMIT changed();
}

void ChatStore::jumpToNewest()
{
    ++m_jumpTick;
    Q_EMIT changed();
}

void ChatStore::setMessages(QList<ChatMessage> messages)
{
    m_messages = std::move(messages);
    m_builtRows.reset();
    m_builtIds.reset();
    Q_EMIT messagesChanged();
    Q_EMIT rowsChanged();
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
    saveComposer();
    m_live->stop();
    m_composerSave = 0;
    m_lanes->dropDiskWork();
    endTranscriptLoad();
    m_firstLoad.drop();
    m_firstPageWanted = false;
    m_firstPageShown = false;
    m_messages.clear();
    m_builtRows.reset();
    m_builtIds.reset();
    m_lanes->clear(); // the activity cursor too
    m_seen.clear();
    m_awaitingRun.clear();
    m_live->forgetPolls();
    m_cancellingTasks.clear();
    m_delivery->clearAttachments();
    m_cursor = 0;
    m_cachedSeq = 0;
    m_account.clear();
    m_replyTo.reset();
    saveComposer(); // unbound now: writes nothing
    m_draft->setText({});
    scheduleComposerSave();
    m_outbox = {};
    m_composerStored = false;
    m_queuedCount = 0;
    m_connected = false;
    m_banner.clear();
    m_sendError.clear();
    m_loading = true;
    Q_EMIT messagesChanged();
    Q_EMIT rowsChanged();
    Q_EMIT changed();
}

Q_LOGGING_CATEGORY(lcStore, "qv.chat.store")

namespace {

// Earlier versions keyed a project chat "<user>-project-<id>", a key that a user of that name
// shared, and a main chat by the name as it was, its unit separators undoubled. The files move
// to the chat's own key once: the outbox folder of the new key, which the first read of the
// outbox makes, says the move is done, so files a user of that name keeps later under the same
// name are never taken.
void adoptLegacyFiles(const QString &legacy, const QString &key)
{
    const QString data = AppPaths::data();
    if (data.isEmpty() || legacy == key)
        return;
    const QString outbox = data + u"/chat-outbox/"_s;
    const QString to = outbox + sha256Hex(key.toUtf8());
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return;
    const QFileInfo from(outbox + sha256Hex(legacy.toUtf8()));
    if (from.isDir() && !from.isSymLink() && !QDir().rename(from.filePath(), to))
        qCWarning(lcStore) << "could not move a project chat's outbox to its own key";
    Transcript::adopt(legacy, key);
    ChatLanes::moveAnchors(legacy, key);
}

} // namespace

void ChatStore::activate()
{
    const QString user = SessionLink::shared().currentUser();
    if (user.isEmpty() || user == m_account)
        return;
    reset();
    m_account = user;
    adoptLegacyFiles(m_scope.legacyStorageKey(user), storageKey());
    QCoro::connect(m_lanes->loadActivity(storageKey()), this, [] {});
    m_outbox = ChatOutbox::read(storageKey());
    // What read() gives is what the file holds (a damaged file's kept part goes back at once).
    m_composerStored = true;
    m_draft->setText(m_outbox.composerText.value_or(QString()));
    m_replyTo = m_outbox.replyTo;
    // The composer as read is what the file holds already: writing it again (a synced write of
    // the whole outbox) would only delay the first paint. No save of before stays pending.
    m_composerSave = 0;
    m_firstUnsaved.reset();
    hydrate();
    restorePending();
    Q_EMIT changed();
}

QCoro::Task<> ChatStore::open()
{
    QPointer self(this);
    activate();
    Here::shared().checkAuthorization();
    co_await transcriptLoaded();
    if (!self)
        co_return;
    if (m_messages.isEmpty()) {
        // The app coming to the front opens the chat again while the first opening still loads:
        // that one's load serves both, rather than a second fetch of the whole chat beside it.
        if (m_firstLoad.running()) {
            co_await m_firstLoad.ended();
            if (!self)
                co_return;
        } else {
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
            if (!self)
                co_return;
        }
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
    if (!usable || !SessionLink::shared().inside())
        return;
    // Transfers that someone waits for try again at once rather than at their next wait.
    ChatBackgroundTransfer::shared().nudgeWaiting();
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
    m_composerSave = 0;
    m_firstUnsaved.reset();
    if (m_account.isEmpty())
        return;
    writeComposer();
}

void ChatStore::writeComposer()
{
    // A quit or a lost focus saves the composer whether or not it changed: the same bytes again
    // would still cost a synced write of the whole outbox.
    if (m_composerStored && m_outbox.composerText.value_or(QString()) == m_draft->text()
        && m_outbox.replyTo == m_replyTo)
        return;
    m_outbox.composerText = m_draft->text();
    m_outbox.replyTo = m_replyTo;
    m_composerStored = false;
    try {
        ChatOutbox::write(storageKey(), m_outbox);
        m_composerStored = true;
    } catch (...) {
        // The next save tries again with the whole state.
    }
}

void ChatStore::scheduleComposerSave()
{
    const double now = Clock::shared().now();
    if (!m_firstUnsaved) {
        m_firstUnsaved = now;
    } else if (now - *m_firstUnsaved > composerLongest) {
        saveComposer();
        return;
    }
    m_composerSave = ++m_tickets;
    QCoro::connect(composerSaveLater(m_composerSave), this, [] {});
}

QCoro::Task<> ChatStore::composerSaveLater(int ticket)
{
    QPointer self(this);
    co_await Clock::shared().sleep(composerQuiet);
    if (self && m_composerSave == ticket)
        saveComposer();
}

void ChatStore::continueTask(qint64 number, QString text)
{
    activate();
    setReplyTo(ChatMessage::taskTarget(number, text));
    saveComposer();
    if (!m_scope.projectID) {
        ++m_focusTick;
        Q_EMIT changed();
        MacNav::shared().setPick(MacPage::surface(Surface::Chat));
    }
}

namespace chat_store_file {

// Held in coroutine frames, so not anonymous (-Wsubobject-linkage in a unity build).

// The dictation reply.
struct Heard
{
    std::optional<bool> ok;
    std::optional<QString> text;
    std::optional<QString> error;

    static constexpr const char *decodeName = "Heard";
    static Heard decode(const Json &json)
    {
        Fields<Heard> f(json);
        return {f.opt<bool>(u"ok"_s), f.opt<QString>(u"text"_s), f.opt<QString>(u"error"_s)};
    }
};

} // namespace chat_store_file

QCoro::Task<std::optional<QString>> ChatStore::transcribe(QByteArray audio, float peak)
{
    std::shared_ptr<const Heard> heard;
    try {
        // The service tells dictation apart by this device name; it stays as the service knows it.
        const QList<std::pair<QString, QString>> fields {{u"submit"_s, u"0"_s},
            {u"device"_s, u"iphone-native"_s}, {u"peak"_s, Numbers::shortestFloat(peak)}};
        Erased value = co_await API::upload(u"webapi/voice"_s, u"audio"_s, std::move(audio), u"note.wav"_s,
            u"audio/wav"_s, fields, std::nullopt, QString(), Decoder::of<Heard>());
        heard = std::static_pointer_cast<const Heard>(value);
    } catch (...) {
        co_return std::nullopt;
    }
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
    const qsizetype at = indexOfSeq(m_messages, seq);
    if (at < 0)
        co_return false;
    const std::optional<QString> before = m_messages.at(at).routeVote;
    QList<ChatMessage> shown = m_messages;
    shown[at].routeVote = vote.isEmpty() ? std::nullopt : std::optional<QString>(vote);
    setMessages(std::move(shown));

    QJsonObject body {
        {u"seq"_s, seq}, {u"vote"_s, vote}, {u"want"_s, want}, {u"level"_s, level}, {u"note"_s, note}};
    for (auto it = rating.begin(); it != rating.end(); ++it)
        body.insert(it.key(), it.value());
    bool confirmed = false;
    try {
        const QJsonObject reply = co_await API::post(u"webapi/router/feedback"_s, body);
        confirmed = Lenient::accepted(reply);
    } catch (...) {
        confirmed = false;
    }
    if (!self)
        co_return confirmed;
    if (confirmed) {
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

QCoro::Task<> ChatStore::load()
{
    QPointer self(this);
    const WorkUnderWay::Mark busy;
    const QString account = m_account;
    co_await m_lanes->activityLoaded();
    if (!self || m_account != account)
        co_return;
    co_await transcriptLoaded();
    if (!self || m_account != account)
        co_return;
    const qsizetype heldBefore = m_messages.size();
    const QString path
        = m_scope.path(u"webapi/messages?since=%1&activity_since=%2"_s.arg(m_cursor).arg(m_lanes->cursor()));
    // The whole chat of a store that holds none of it yet: its newest messages may show first.
    std::optional<FirstPageWish> wish;
    if (m_cursor == 0 && m_seen.isEmpty()) {
        wish.emplace();
        m_firstPageWanted = true;
    }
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
        failure = Say::unexpectedShape(error);
    } catch (const API::Failed &error) {
        outcome = Outcome::Shown;
        failure = error.text();
    } catch (...) {
        outcome = Outcome::Shown;
        failure = L::t(u"לא הצלחנו לטעון את השיחה."_s, u"Could not load the conversation."_s);
    }
    wish.reset();
    if (!self)
        co_return;
    m_firstPageWanted = false;
    if (outcome != Outcome::Page || m_account != account || !page)
        withdrawFirstPage(); // the list is as it was before the page, as when none was shown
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
    const bool absorbed = absorb(*page, m_cursor == 0);
    if (!absorbed) {
        withdrawFirstPage();
        co_return;
    }
    // The replacing page took the first page's messages out with the rest of the server's.
    m_firstPageShown = false;
    co_await m_lanes->absorbActivity(page);
    if (!self || m_account != account)
        co_return;
    m_lanes->reconcile(*page);
    if (page->hasMore.value_or(false) || page->activityHasMore.value_or(false)) {
        page.reset(); // each page goes once taken in: a long load never holds them all
        co_await refresh();
        if (!self)
            co_return;
    }
    setLoading(false);
    if (m_messages.size() - heldBefore >= longLoad)
        HeapTrim::soon();
}

QCoro::Task<std::shared_ptr<const MessagesFeed>> ChatStore::fetch(QString path)
{
    QPointer self(this);
    ++m_fetching;
    API::Page page;
    std::exception_ptr failed;
    try {
        page = co_await API::page(std::move(path), messagesDecoder());
    } catch (...) {
        failed = std::current_exception();
    }
    if (self)
        --m_fetching;
    if (failed)
        std::rethrow_exception(failed);
    co_return std::static_pointer_cast<const MessagesFeed>(page.value);
}

void ChatStore::showFirstPage(FirstPage::Newest newest)
{
    QList<ChatStore *> stores;
    if (sharedSlot())
        stores.append(sharedSlot().get());
    for (const auto &[id, store] : projectSlots())
        stores.append(store.get());
    for (ChatStore *store : std::as_const(stores)) {
        if (store->conversation() == newest.conversation) {
            store->takeFirstPage(std::move(newest.messages));
            return;
        }
    }
}

void ChatStore::takeFirstPage(QList<ChatMessage> newest)
{
    // Only the page the first load waits for: with a second fetch on its way (a refresh, or a load
    // of an account signed out meanwhile) the page could be that one's.
    if (!m_firstPageWanted || m_fetching != 1 || !m_seen.isEmpty() || m_cursor != 0)
        return;
    m_firstPageWanted = false;
    QList<ChatMessage> messages = m_messages; // the local turns alone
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
    setMessages(ordered(std::move(messages), m_outbox.turns));
    setLoading(false);
}

void ChatStore::withdrawFirstPage()
{
    if (!std::exchange(m_firstPageShown, false))
        return;
    QList<ChatMessage> messages = m_messages;
    messages.removeIf(
        [this](const ChatMessage &message) { return message.seq > 0 && !m_seen.contains(message.seq); });
    setMessages(std::move(messages));
}

QCoro::Task<> ChatStore::refresh()
{
    if (m_account.isEmpty() || m_account != SessionLink::shared().currentUser())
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
        // promise goes with the timer and its waiters resume.
        QTimer::singleShot(0, this, [this, followUp = std::exchange(m_followUp, {})] {
            QCoro::connect(followUpRefresh(followUp), this, [] {});
        });
    }
}

QCoro::Task<> ChatStore::followUpRefresh(std::shared_ptr<QPromise<void>> done)
{
    try {
        co_await refresh();
    } catch (const std::exception &) { }
    if (done)
        done->finish();
}

QCoro::Task<> ChatStore::runRefresh()
{
    QPointer self(this);
    const QString account = m_account;
    co_await m_lanes->activityLoaded();
    if (!self || m_account != account)
        co_return;
    co_await transcriptLoaded();
    if (!self || m_account != account)
        co_return;
    for (int pages = 1;; ++pages) {
        const qint64 cursorBefore = m_cursor;
        const qint64 activityBefore = m_lanes->cursor();
        const QString path
            = m_scope.path(u"webapi/messages?since=%1&tasks=%2&activity_since=%3"_s.arg(m_cursor)
                               .arg(ChatLanes::taskList(m_lanes->history(), m_lanes->lanes()))
                               .arg(m_lanes->cursor()));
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
                setConnected(false);
            co_return;
        }
        if (m_account != account || !absorb(*page, false))
            co_return;
        co_await m_lanes->absorbActivity(page);
        if (!self || m_account != account)
            co_return;
        m_lanes->reconcile(*page);
        setBanner({});
        const bool more = page->hasMore.value_or(false) || page->activityHasMore.value_or(false);
        const bool moved = m_cursor > cursorBefore || m_lanes->cursor() > activityBefore;
        if (!more || !moved || pages >= pagesPerRefresh)
            break;
    }
    QTimer::singleShot(0, this, [this] { QCoro::connect(drain(), this, [] {}); });
}

// ---- absorbing and ordering

bool ChatStore::absorb(const MessagesFeed &page, bool replacing)
{
    if (page.conversationId.value_or(u"main"_s) != conversation()) {
        setBanner(L::t(u"השיחה שהתקבלה אינה שייכת לפרויקט הזה."_s,
            u"The received conversation does not belong to this project."_s,
            u"Полученный чат не относится к этому проекту."_s));
        return false;
    }
    // Worked on in place (taken, not copied: a long chat is megabytes of messages) and given back
    // below; nothing in between reads m_messages.
    QList<ChatMessage> messages = std::exchange(m_messages, {});
    const QList<Lane> lanesBefore = m_lanes->lanes();
    bool touched = false;
    if (replacing) {
        touched = messages.removeIf([](const ChatMessage &message) { return message.seq > 0; }) > 0;
        m_seen.clear();
        m_transcriptReads.drop(); // the service's whole chat: a transcript still decoding is older
    }
    QList<QString> started;
    QList<QString> settled;
    // Where a message of the page may land on one already held: a Telegram mirror by its
    // Telegram id, a queued turn of the user by its request id or text. Kept as indexes, so a
    // long chat is not scanned once per message of a page.
    QHash<QString, QList<qsizetype>> byTelegram;
    QList<qsizetype> queued;
    // Where each held server message is, made when the page first updates one: a page of
    // updates over a long chat must not search the chat once per message.
    std::optional<QHash<qint64, qsizetype>> bySeq;
    const auto heldAt = [&](qint64 wanted) -> qsizetype {
        if (!bySeq) {
            bySeq.emplace();
            bySeq->reserve(messages.size());
            for (qsizetype at = 0; at < messages.size(); ++at) {
                const qint64 seq = messages.at(at).seq;
                if (seq > 0 && !bySeq->contains(seq))
                    bySeq->insert(seq, at); // the first holder of a seq
            }
        }
        return bySeq->value(wanted, -1);
    };
    // Message `at` now holds seq `to` in place of `from`.
    const auto reseated = [&](qsizetype at, qint64 from, qint64 to) {
        if (!bySeq || from == to)
            return;
        if (from > 0 && bySeq->value(from, -1) == at) {
            bySeq->remove(from);
            for (qsizetype other = at + 1; other < messages.size(); ++other) {
                if (messages.at(other).seq == from) {
                    bySeq->insert(from, other);
                    break;
                }
            }
        }
        if (to > 0) {
            const qsizetype held = bySeq->value(to, -1);
            if (held < 0 || at < held)
                bySeq->insert(to, at);
        }
    };
    const auto sortedInsert = [](QList<qsizetype> &list, qsizetype at) {
        list.insert(std::lower_bound(list.begin(), list.end(), at), at);
    };
    const auto enter = [&](qsizetype at) {
        const ChatMessage &x = messages.at(at);
        if (x.tgMessageId && !x.tgMessageId->isEmpty())
            sortedInsert(byTelegram[*x.tgMessageId], at);
        if (x.seq == 0 && x.role == u"user"_s)
            sortedInsert(queued, at);
    };
    const auto leave = [&](qsizetype at) {
        const ChatMessage &x = messages.at(at);
        if (x.tgMessageId && !x.tgMessageId->isEmpty())
            byTelegram[*x.tgMessageId].removeOne(at);
        if (x.seq == 0 && x.role == u"user"_s)
            queued.removeOne(at);
    };
    for (qsizetype at = 0; at < messages.size(); ++at)
        enter(at);
    for (const ChatMessage &m : page.messages) {
        // A queued turn the service holds is settled, also when its message is one taken in
        // before (the list is the answer a lost reply did not bring).
        if (m.role == u"user"_s && m.clientRequestId && m_outbox.indexOf(*m.clientRequestId) >= 0
            && !settled.contains(*m.clientRequestId)) {
            settled.append(*m.clientRequestId);
            if (m.runId && !m.runId->isEmpty())
                started.append(*m.runId);
        }
        if (m.seq > 0) {
            if (m_seen.contains(m.seq)) {
                // An update of a message already taken in; one no longer held is dropped.
                // The same message again (a page that repeats what is held) changes nothing.
                if (const qsizetype at = heldAt(m.seq); at >= 0 && !(messages.at(at) == m)) {
                    ChatMessage *held = &messages[at];
                    *held = m;
                    CommonTexts::share(*held);
                    touched = true;
                    m_cachedSeq = std::min(m_cachedSeq, m.seq - 1);
                }
                continue;
            }
            m_seen.insert(m.seq);
        }
        const bool fromTelegram = m.source == u"telegram"_s && m.tgMessageId && !m.tgMessageId->isEmpty();
        // The first held message it lands on, in display order.
        qsizetype found = -1;
        if (fromTelegram) {
            const auto mirrored = byTelegram.constFind(*m.tgMessageId);
            if (mirrored != byTelegram.cend() && !mirrored->isEmpty())
                found = mirrored->first();
        }
        for (const qsizetype at : std::as_const(queued)) {
            if (found >= 0 && at > found)
                break;
            const ChatMessage &x = messages.at(at);
            const bool same = x.clientRequestId && m.clientRequestId
                ? *x.clientRequestId == *m.clientRequestId
                : !x.clientRequestId && !m.clientRequestId && x.text == m.text;
            if (same) {
                found = at;
                break;
            }
        }
        touched = true;
        if (found < 0) {
            messages.append(m);
            CommonTexts::share(messages.last()); // the page's copies go with the page
            enter(messages.size() - 1);
            reseated(messages.size() - 1, 0, m.seq);
            continue;
        }
        ChatMessage *replaced = &messages[found];
        const qint64 old = replaced->seq;
        if (old > 0 && old != m.seq) {
            // Telegram renumbered the message: what was anchored after it follows.
            if (m_lanes->renumber(old, m.seq)) {
                m_builtRows.reset();
                m_builtIds.reset();
            }
            for (ChatOutbox::Turn &turn : m_outbox.turns) {
                if (turn.afterSeq == old)
                    turn.afterSeq = m.seq;
            }
        }
        leave(found);
        *replaced = m;
        CommonTexts::share(*replaced);
        enter(found);
        reseated(found, old, m.seq);
    }
    if (touched)
        setMessages(ordered(std::move(messages), m_outbox.turns));
    else
        m_messages = std::move(messages);
    if (m_lanes->lanes() != lanesBefore)
        m_lanes->lanesMoved(lanesBefore);
    // Settling and polling read the store, so they run once the list is back in place. A turn
    // whose message an earlier read already holds (the transcript of a run that lost the post's
    // reply) settles with this read too: the page brings it no more, and its post may never answer.
    for (const QString &turn : m_delivery->heldByService()) {
        if (!settled.contains(turn))
            settled.append(turn);
    }
    for (const QString &turn : std::as_const(settled))
        acknowledge(turn);
    for (const QString &run : std::as_const(started))
        awaitRun(run, {});
    m_cursor = std::max(m_cursor, page.cursor);
    persist();
    const QList<LiveLane> runs = page.runs.value_or(QList<LiveLane> {});
    for (const LiveLane &run : runs.first(std::min(ChatLanes::mostLive, runs.size()))) {
        m_awaitingRun.insert(run.id);
        poll(run.id);
    }
    Q_EMIT changed();
    return true;
}

bool ChatStore::inDisplayOrder(const QList<ChatMessage> &messages)
{
    // Server messages alone, each not before the one above it by the order displayOrder() sorts
    // them in, and no seq twice (the sort puts the copies of a seq together): that order leaves
    // them where they are.
    std::optional<qint64> aboveKey;
    bool rising = true; // seqs rising down the list cannot repeat
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const ChatMessage &message = messages.at(i);
        if (message.seq < 1)
            return false;
        const qint64 key = telegramNumber(message).value_or(message.seq);
        if (i > 0) {
            const ChatMessage &above = messages.at(i - 1);
            const double ta = sortable(above.createdAt);
            const double tb = sortable(message.createdAt);
            if (tb < ta)
                return false;
            if (tb == ta && (key < *aboveKey || (key == *aboveKey && message.seq < above.seq)))
                return false;
            rising = rising && message.seq > above.seq;
        }
        aboveKey = key;
    }
    if (rising)
        return true;
    QSet<qint64> seqs;
    seqs.reserve(messages.size());
    for (const ChatMessage &message : messages) {
        if (seqs.contains(message.seq))
            return false;
        seqs.insert(message.seq);
    }
    return true;
}

QList<ChatMessage> ChatStore::ordered(
    const QList<ChatMessage> &messages, const QList<ChatOutbox::Turn> &turns)
{
    if (inDisplayOrder(messages))
        return messages; // shared, not copied
    const std::vector<qsizetype> order = displayOrder(messages, turns);
    QList<ChatMessage> out;
    out.reserve(messages.size());
    for (const qsizetype i : order)
        out.append(messages[i]);
    return out;
}

QList<ChatMessage> ChatStore::ordered(QList<ChatMessage> &&messages, const QList<ChatOutbox::Turn> &turns)
{
    if (inDisplayOrder(messages))
        return std::move(messages);
    const std::vector<qsizetype> order = displayOrder(messages, turns);
    QList<ChatMessage> out;
    out.reserve(messages.size());
    for (const qsizetype i : order)
        out.append(std::move(messages[i]));
    return out;
}

std::vector<qsizetype> ChatStore::displayOrder(
    const QList<ChatMessage> &messages, const QList<ChatOutbox::Turn> &turns)
{
    // Server order: time, then the Telegram number (else seq), then seq.
    std::vector<qsizetype> server;
    server.reserve(size_t(messages.size()));
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (messages[i].seq > 0)
            server.push_back(i);
    }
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
        if (!anchor) {
            // The last server message not later than the local one.
            const auto after
                = std::upper_bound(serverTimes.begin(), serverTimes.end(), sortable(local.createdAt));
            anchor = after == serverTimes.begin()
                ? 0
                : messages[server[size_t(after - serverTimes.begin() - 1)]].seq;
        }
        slot[size_t(i)] = position.value(*anchor, 0);
    }

    std::vector<qsizetype> order(size_t(messages.size()));
    std::iota(order.begin(), order.end(), 0);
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
    return order;
}

void ChatStore::orderMessages()
{
    QList<ChatMessage> sorted = ordered(m_messages, m_outbox.turns);
    bool same = true;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        if (!sameId(sorted[i], m_messages.at(i))) {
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
    if (m_transcriptLoad.running())
        return; // the whole file is on its way
    const QString file = Transcript::file(storageKey(), transcriptVersion);
    if (file.isEmpty())
        return;
    Transcript::Tail tail = Transcript::readTail(file, tailWindow, tailCount);
    const bool shown = !tail.messages.isEmpty();
    const qint64 highest = takeCached(std::move(tail.messages));
    if (shown)
        setLoading(false);
    if (!tail.partial) {
        // The whole file: as good as read.
        m_cursor = std::max(m_cursor, highest);
        m_cachedSeq = std::max(m_cachedSeq, highest);
        return;
    }
    m_transcriptStop = std::make_shared<std::atomic_bool>(false);
    QCoro::connect(hydrateRest(file, m_transcriptReads.next(), m_transcriptLoad.begin()), this, [] {});
}

QCoro::Task<> ChatStore::hydrateRest(QString file, NewestStamp::Ticket ticket, PendingLoad::Token load)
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
    if (self && m_transcriptReads.isNewest(ticket) && m_transcriptLoad.isNewest(load)) {
        // Nothing read means damage further up the file: the newest messages stay on screen, but
        // the cursor stays where it was, so the next load fetches the whole chat again.
        const qsizetype count = read.size();
        const qint64 highest = takeCached(std::move(read));
        if (count > 0) {
            m_cursor = std::max(m_cursor, highest);
            m_cachedSeq = std::max(m_cachedSeq, highest);
            setLoading(false);
        }
        if (count >= longLoad)
            HeapTrim::soon(); // the worker's buffers of the file are free now
    }
    if (self)
        m_transcriptLoad.forget(load);
    PendingLoad::end(load);
}

QCoro::Task<> ChatStore::transcriptLoaded()
{
    return m_transcriptLoad.ended();
}

void ChatStore::endTranscriptLoad()
{
    m_transcriptReads.drop();
    stopTranscriptRead();
    m_transcriptLoad.drop();
}

qint64 ChatStore::takeCached(QList<ChatMessage> cached)
{
    qint64 highest = 0;
    if (cached.isEmpty())
        return highest;
    QList<ChatMessage> messages = std::exchange(m_messages, {});
    const qsizetype held = messages.size();
    messages.reserve(held + cached.size());
    m_seen.reserve(m_seen.size() + cached.size());
    for (ChatMessage &message : cached) {
        highest = std::max(highest, message.seq);
        if (m_seen.contains(message.seq))
            continue;
        m_seen.insert(message.seq);
        messages.append(std::move(message));
    }
    cached = {};
    if (messages.size() == held) {
        m_messages = std::move(messages);
        return highest;
    }
    setMessages(ordered(std::move(messages), m_outbox.turns));
    return highest;
}

void ChatStore::persist()
{
    // Named by the account the store holds, not by whoever is signed in when this runs, so a
    // late page of one account never lands in another's file; nothing is written once nobody
    // or somebody else is signed in.
    if (m_account.isEmpty() || SessionLink::shared().currentUser() != m_account)
        return;
    qint64 highest = 0;
    for (const ChatMessage &message : std::as_const(m_messages)) {
        if (message.seq >= 1 && message.seq <= m_cursor)
            highest = std::max(highest, message.seq);
    }
    if (m_cachedSeq >= highest)
        return;
    m_cachedSeq = highest;
    const QString file = Transcript::file(storageKey(), transcriptVersion);
    if (!file.isEmpty())
        QCoro::connect(Transcript::write(file, m_messages, m_cursor), this, [] {});
}

// ---- outbox

void ChatStore::saveOutbox()
{
    m_composerSave = 0;
    m_outbox.composerText = m_draft->text();
    m_outbox.replyTo = m_replyTo;
    m_composerStored = false;
    ChatOutbox::write(storageKey(), m_outbox);
    m_composerStored = true;
    m_firstUnsaved.reset();
    m_queuedCount = m_outbox.waiting();
    Q_EMIT changed();
}

// ---- rows and lanes

const QList<ChatStore::Row> &ChatStore::rows() const
{
    if (!m_builtRows)
        m_builtRows = buildRows();
    return *m_builtRows;
}

const RowIds &ChatStore::rowKeys() const
{
    if (!m_builtIds)
        m_builtIds = rowIds(rows());
    return *m_builtIds;
}

QList<ChatStore::Row> ChatStore::buildRows() const
{
    QSet<qint64> loaded;
    for (const ChatMessage &message : m_messages) {
        if (message.seq > 0)
            loaded.insert(message.seq);
    }
    QList<Lane> shown;
    for (const Lane &lane : m_lanes->history()) {
        if (lane.after > 0 && loaded.contains(lane.after))
            shown.append(lane);
    }
    const QList<Lane> lanes = Lane::coalesced(shown + m_lanes->lanes());
    QList<Row> rows;
    rows.reserve(m_messages.size() + lanes.size());
    if (lanes.isEmpty()) {
        for (qsizetype i = 0; i < m_messages.size(); ++i)
            rows.append(Row {m_messages, i});
        return rows;
    }
    QHash<qint64, QList<qsizetype>> byAnchor;
    for (qsizetype i = 0; i < lanes.size(); ++i)
        byAnchor[lanes[i].after].append(i);
    std::vector<bool> placed(size_t(lanes.size()), false);
    for (qsizetype at = 0; at < m_messages.size(); ++at) {
        const ChatMessage &message = m_messages.at(at);
        rows.append(Row {m_messages, at});
        if (message.seq < 1)
            continue;
        const auto group = byAnchor.constFind(message.seq);
        if (group == byAnchor.cend())
            continue;
        for (const qsizetype i : *group) {
            // A message held twice under one seq takes its lanes once.
            if (placed[size_t(i)])
                continue;
            rows.append(Row {lanes[i]});
            placed[size_t(i)] = true;
        }
    }
    // Lanes without an anchor, or under a message not loaded, come last.
    for (qsizetype i = 0; i < lanes.size(); ++i) {
        if (!placed[size_t(i)])
            rows.append(Row {lanes[i]});
    }
    return rows;
}

RowIds ChatStore::rowIds(const QList<Row> &rows)
{
    RowIds ids;
    ids.reserve(rows.size());
    // The ids written out as text. A stored message's "seq:<n>" is not among them: a lane's id
    // begins "lane:", so none can be taken by one.
    QSet<QString> used;
    for (const Row &row : rows) {
        const ChatMessage *message = row.message();
        if (message && message->seq >= 1) {
            ids.appendSeq(message->seq);
            continue;
        }
        QString id = row.id();
        // Two runs of one task under one message share the row id of their form; the list, its
        // pins and reading positions need one key per row.
        if (row.isLane() && used.contains(id))
            id += u':' + row.lane()->id;
        used.insert(id);
        ids.append(id);
    }
    return ids;
}

qint64 ChatStore::anchorSeq() const
{
    for (auto it = m_messages.crbegin(); it != m_messages.crend(); ++it) {
        if (it->seq >= 1)
            return it->seq;
    }
    return 0;
}

void ChatStore::rowsMoved()
{
    m_builtRows.reset();
    m_builtIds.reset();
    Q_EMIT rowsChanged();
    Q_EMIT changed();
}

// ---- messages from the live side and the spoken replies

void ChatStore::stamp(qint64 seq, const QString &requestId)
{
    const auto found = std::find_if(m_messages.cbegin(), m_messages.cend(),
        [&requestId](const ChatMessage &m) { return m.seq == 0 && m.clientRequestId == requestId; });
    if (found == m_messages.cend())
        return;
    QList<ChatMessage> messages = m_messages;
    messages[found - m_messages.cbegin()].seq = seq;
    m_seen.insert(seq);
    setMessages(std::move(messages));
}

void ChatStore::append(ChatMessage message)
{
    if (message.seq > 0) {
        if (m_seen.contains(message.seq))
            return; // held already: from the socket, a run poll or a page
        m_seen.insert(message.seq);
        m_cachedSeq = std::min(m_cachedSeq, message.seq - 1);
    }
    CommonTexts::share(message);
    const bool fromUser = message.role == u"user"_s;
    QList<ChatMessage> messages = std::exchange(m_messages, {});
    messages.append(std::move(message));
    setMessages(ordered(std::move(messages), m_outbox.turns));
    if (!fromUser)
        setUnread(m_unread + 1);
    persist();
}

void ChatStore::attachVoice(qint64 seq, const QString &file)
{
    if (seq <= 0 || file.isEmpty())
        return;
    const qsizetype at = [&] {
        for (qsizetype i = 0; i < m_messages.size(); ++i) {
            if (m_messages.at(i).seq == seq)
                return i;
        }
        return qsizetype(-1);
    }();
    if (at < 0 || !m_messages.at(at).voiceFile.value_or(QString()).isEmpty())
        return;
    QList<ChatMessage> messages = m_messages;
    messages[at].voiceFile = file;
    setMessages(std::move(messages));
    m_cachedSeq = std::min(m_cachedSeq, seq - 1);
    persist();
}

// ---- the start-up re-drive

void ChatStore::resumeAllBackgroundTransfers()
{
    const QString user = SessionLink::shared().currentUser();
    QList<ChatStore *> stores {&shared()};
    for (const qint64 id : rememberedProjects(user))
        stores.append(&project(id));
    QSet<QString> scopes;
    for (ChatStore *store : std::as_const(stores))
        scopes.insert(store->m_scope.storageKey(user));
    ChatBackgroundTransfer::shared().expectRegistrations(scopes, [] {});
    for (ChatStore *store : std::as_const(stores))
        store->resumeBackgroundTransfers();
}

// ---- handed on to the lanes

QString ChatStore::taskList(const QList<ChatLane> &history, const QList<ChatLane> &lanes)
{
    return ChatLanes::taskList(history, lanes);
}

void ChatStore::lanesMoved(const QList<Lane> &previous)
{
    m_lanes->lanesMoved(previous);
}

void ChatStore::showLanes()
{
    m_lanes->showLanes();
}

void ChatStore::upsert(
    const QString &lane, const QString &label, const QString &text, std::optional<qint64> attempt)
{
    m_lanes->upsert(lane, label, text, attempt);
}

QCoro::Task<> ChatStore::absorbActivity(std::shared_ptr<const MessagesFeed> page)
{
    return m_lanes->absorbActivity(std::move(page));
}

void ChatStore::finishActivity(const QString &id, std::optional<QString> outcome)
{
    m_lanes->finishActivity(id, std::move(outcome));
}

void ChatStore::saveActivity()
{
    m_lanes->saveActivity();
}

QList<ChatStore::Lane> ChatStore::keptHistory(const QList<Lane> &history)
{
    return ChatLanes::keptHistory(history);
}

void ChatStore::archive(Lane lane)
{
    m_lanes->archive(std::move(lane));
}

void ChatStore::reconcile(const MessagesFeed &page)
{
    m_lanes->reconcile(page);
}

void ChatStore::merge(const QList<Lane> &incoming)
{
    m_lanes->merge(incoming);
}

// ---- handed on to the live side

void ChatStore::connectSocket()
{
    m_live->connectSocket();
}

void ChatStore::startPolling()
{
    m_live->startPolling();
}

void ChatStore::viewerLeft()
{
    if (--m_viewers > 0 || !m_scope.projectID)
        return;
    m_live->stopPolling();
}

void ChatStore::poll(const QString &runId)
{
    m_live->poll(runId);
}

void ChatStore::awaitRun(const QString &runId, const QString &label)
{
    m_live->awaitRun(runId, label);
}

QCoro::Task<> ChatStore::cancelTask(qint64 number)
{
    return m_live->cancelTask(number);
}

// ---- handed on to the delivery

void ChatStore::acknowledge(const QString &turnId)
{
    m_delivery->acknowledge(turnId);
}

QCoro::Task<> ChatStore::drain()
{
    return m_delivery->drain();
}

QCoro::Task<ChatStore::Delivery> ChatStore::deliver(ChatOutbox::Turn turn, QString user, QString credential)
{
    return m_delivery->deliver(std::move(turn), std::move(user), std::move(credential));
}

std::optional<qint64> ChatStore::stopNumber(const QString &text)
{
    return ChatDelivery::stopNumber(text);
}

void ChatStore::attach(QByteArray data, const QString &name, const QString &mime)
{
    m_delivery->attach(std::move(data), name, mime);
}

void ChatStore::removeAttachment(const QString &id)
{
    m_delivery->removeAttachment(id);
}

void ChatStore::restorePending()
{
    m_delivery->restorePending();
}

QCoro::Task<> ChatStore::send(QString text, bool fromVoice, bool control)
{
    return m_delivery->send(std::move(text), fromVoice, control);
}

void ChatStore::discardDeadReply(const QString &turnId)
{
    m_delivery->discardDeadReply(turnId);
}

ChatStore::PendingTurn ChatStore::pending(const ChatMessage &message) const
{
    return m_delivery->pending(message);
}

void ChatStore::resend(const std::optional<QString> &turnId)
{
    m_delivery->resend(turnId);
}

void ChatStore::retry(const std::optional<QString> &turnId)
{
    m_delivery->retry(turnId);
}

QString ChatStore::replyReference(const ChatMessage &message)
{
    return ChatDelivery::replyReference(message);
}

QString ChatStore::transferId(const QString &kind, const QString &id) const
{
    return m_delivery->transferId(kind, id);
}

void ChatStore::resumeBackgroundTransfers()
{
    m_delivery->resumeBackgroundTransfers();
}

// ---- handed on to the voice notes

QCoro::Task<> ChatStore::submitVoice(QByteArray data, float peak)
{
    return m_voice->submitVoice(std::move(data), peak);
}
