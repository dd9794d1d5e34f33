/*
 * Holds one chat, the main one or a project's, by joining parts for history, composer, lanes, live
 * connection, voice notes, delivery and loading. The parts reach each other through the references
 * and callbacks the constructor hands them, and many methods here only pass a call on. activate()
 * binds the store to the signed-in user and reads that user's files; open() then loads, connects,
 * refreshes and delivers the queue. Received pages go through absorb(), which merges messages,
 * settles queued turns and starts following runs. Stores live in static slots, and coroutines that
 * touch a store after a wait check first that it still exists.
 */
#include "chat/store/chat_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QPointer>

#include "core/app_paths.h"
#include "core/decode/lenient.h"
#include "core/defaults.h"
#include "core/digest.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "net/api.h"
#include "net/session_link.h"
#include "platform/network_path.h"
#include "app/mac_nav.h"
#include "chat/store/attachment_cache.h"
#include "chat/store/chat_background_transfer.h"
#include "chat/store/here.h"
#include "chat/store/transcript.h"
#include "chat/store/voice_player.h"

using namespace Qt::StringLiterals;

// ---- instances

// The project ids remembered for the user; anything but a list of integers reads as none. The
// settings file gives a list back as texts, and a one-element list as a plain text.
QList<qint64> ChatStore::rememberedProjects(const QString &user)
{
    return Defaults::wholeNumbers(u"chat.projects."_s + user);
}

std::unique_ptr<ChatStore> &ChatStore::sharedSlot()
{
    // Made on first use. Callers that must not create a store, such as showFirstPage(), look into
    // this slot directly instead of calling shared(), which would fill it.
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
    // The map holds pointers, so a returned reference stays valid while other projects are added.
    // It ends with resetAll() or resetForTesting(), so callers should not keep it across those.
    auto &stores = projectSlots();
    if (const auto found = stores.find(id); found != stores.end())
        return *found->second;
    auto &store = stores[id];
    store.reset(new ChatStore(ChatScope {id}));
    const QString user = SessionLink::shared().currentUser();
    if (user.isEmpty())
        return *store; // nobody to remember it for
    QList<qint64> ids = rememberedProjects(user);
    // The store is new in this run, but its id may be in the settings from an earlier one; the
    // check keeps the list free of duplicates. resumeAllBackgroundTransfers() reads this list to
    // know which projects to bring back.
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
    // This is the store's own reset(), not the slot's: the main store is emptied but stays the
    // same object, so references to it remain good. The project stores below are removed
    // altogether.
    shared().reset();
    // The map is taken out before the loop because reset() emits signals, and a listener that
    // calls project() would otherwise change the map being walked. The clear() that follows is
    // needed since a moved-from map has no promised content.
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
    // Works by prefix, so the project lists of all users go, not only that of the user signed in
    // last.
    Defaults::removeStartingWith(u"chat.projects."_s);
    AttachmentCache::forgetAll();
}

void ChatStore::resetForTesting()
{
    // Destroys the stores on the spot, where resetAll() defers it to the event loop, and leaves
    // the settings and files alone.
    sharedSlot().reset();
    projectSlots().clear();
}

ChatStore::ChatStore(ChatScope scope)
    : m_scope(scope)
{
    // The order of construction below matters. A host that takes a part directly, as in
    // m_history->messages(), *m_lanes or m_composer->draft(), needs that part built already. A
    // part built later can only be named inside a lambda, which looks the pointer up when called;
    // here m_lanes is still null, so the history must not call these lambdas while it is being
    // constructed.
    m_history = std::make_unique<ChatHistory>(ChatHistory::Host {
        .scope = m_scope,
        .account = m_account,
        .outbox = m_outbox,
        .history = [this]() -> const QList<Lane> & { return m_lanes->history(); },
        .lanes = [this]() -> const QList<Lane> & { return m_lanes->lanes(); },
        .renumber = [this](qint64 from, qint64 to) { return m_lanes->renumber(from, to); },
    });
    connect(m_history.get(), &ChatHistory::messagesChanged, this, &ChatStore::messagesChanged);
    connect(m_history.get(), &ChatHistory::rowsChanged, this, &ChatStore::rowsChanged);
    connect(m_history.get(), &ChatHistory::changed, this, &ChatStore::changed);
    m_composer = std::make_unique<ChatComposer>(ChatComposer::Host {
        .account = m_account,
        .outbox = m_outbox,
        .tickets = m_tickets,
        .storageKey = [this] { return storageKey(); },
    });
    connect(m_composer.get(), &ChatComposer::changed, this, &ChatStore::changed);
    // The voice notes and the delivery need each other. The delivery is built second and takes
    // *m_voice directly, while the voice notes reach the delivery through lambdas such as this
    // one.
    const auto accepted
        = [this](const QString &turnId, qint64 seq, const QString &text, std::optional<QString> runId) {
              m_delivery->accepted(turnId, seq, text, std::move(runId));
          };
    const auto setOrdered
        = [this](QList<ChatMessage> messages) { m_history->setOrderedMessages(std::move(messages)); };
    // The delivery and the voice notes change the reply target in place and then announce it.
    const auto composerChanged = [this] {
        Q_EMIT m_composer->changed(); // the store's changed() follows through the connection
    };
    m_lanes = std::make_unique<ChatLanes>(ChatLanes::Host {
        .scope = m_scope,
        .account = m_account,
        .messages = m_history->messages(),
        .awaitingRun = m_awaitingRun,
        .cancellingTasks = m_cancellingTasks,
        .tickets = m_tickets,
        .anchorSeq = [this] { return anchorSeq(); },
        .orderMessages = [this] { orderMessages(); },
        .rowsMoved = [this] { m_history->rowsMoved(); },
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
        .replyTo = m_composer->replyToSlot(),
        .draft = m_composer->draft(),
        .sentTick = m_sentTick,
        .activate = [this] { activate(); },
        .saveOutbox = [this] { saveOutbox(); },
        .saveComposer = [this] { saveComposer(); },
        .scheduleComposerSave = [this] { scheduleComposerSave(); },
        .anchorSeq = [this] { return anchorSeq(); },
        .setSendError = [this](const QString &text) { setSendError(text); },
        .changed = composerChanged,
        .restorePending = [this] { m_delivery->restorePending(); },
        .drain = [this] { return m_delivery->drain(); },
        .accepted = accepted,
    });
    m_delivery = std::make_unique<ChatDelivery>(ChatDelivery::Host {
        .scope = m_scope,
        .account = m_account,
        .messages = m_history->messages(),
        .seen = m_history->seen(),
        .outbox = m_outbox,
        .replyTo = m_composer->replyToSlot(),
        .draft = m_composer->draft(),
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
        .setMessages = [this](QList<ChatMessage> messages) { m_history->setMessages(std::move(messages)); },
        .setOrderedMessages = setOrdered,
        .orderMessages = [this] { orderMessages(); },
        .setLoading = [this](bool loading) { m_loading->setLoading(loading); },
        .setConnected = [this](bool connected) { setConnected(connected); },
        .setSendError = [this](const QString &text) { setSendError(text); },
        .changed = composerChanged,
    });
    m_loading = std::make_unique<ChatLoading>(ChatLoading::Host {
        .scope = m_scope,
        .account = m_account,
        .history = *m_history,
        .lanes = *m_lanes,
        .conversation = [this] { return conversation(); },
        .absorb = [this](const MessagesFeed &page, bool replacing) { return absorb(page, replacing); },
        .setConnected = [this](bool connected) { setConnected(connected); },
        .setBanner = [this](const QString &banner) { setBanner(banner); },
        .drain = [this] { return drain(); },
    });
    connect(m_loading.get(), &ChatLoading::changed, this, &ChatStore::changed);
    connect(&NetworkPath::shared(), &NetworkPath::updated, this, &ChatStore::networkChanged);
    // Leaving the active state, or quitting, may be the last chance to keep what was typed.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                saveComposer();
        });
    }
    // Outside a GUI application the cast above gives null and only this connection saves the text
    // at exit. With no application object at all, neither is made.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ChatStore::saveComposer);
}

// The live side closes its socket and ends its loops as it goes; the loading stops its worker.
ChatStore::~ChatStore() = default;

QString ChatStore::conversation() const
{
    // Project 7 gives "project:7" and the main chat "main". absorb() and showFirstPage() compare
    // this text with the conversation named in a reply, so it has to match the service's form
    // exactly.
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

void ChatStore::jumpToNewest()
{
    // A counter rather than a flag: two requests in a row give two different values, so the second
    // is still seen as a change.
    ++m_jumpTick;
    Q_EMIT changed();
}

void ChatStore::setBanner(const QString &banner)
{
    if (m_banner == banner)
        return;
    m_banner = banner;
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
    // Must come first: the account and the composer's content are cleared further down, and after
    // that there is nothing left to save or to say whose it was. activate() relies on this when
    // the user changes, since it calls reset() while m_account still names the previous one.
    saveComposer();
    m_live->stop();
    m_lanes->dropDiskWork();
    m_loading->reset();
    m_history->clear();
    m_lanes->clear(); // the activity cursor too
    m_awaitingRun.clear();
    m_live->forgetPolls();
    m_cancellingTasks.clear();
    m_delivery->clearAttachments();
    m_account.clear();
    m_composer->clear();
    m_outbox = {};
    m_queuedCount = 0;
    // Written directly and not through setConnected() and setBanner(), which would each emit
    // changed() while the store is half cleared. The signals below go out once everything is
    // empty.
    m_connected = false;
    m_banner.clear();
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
    // The two keys can be equal, when the chat's key never changed form; then there is nothing to
    // move.
    if (data.isEmpty() || legacy == key)
        return;
    const QString outbox = data + u"/chat-outbox/"_s;
    const QString to = outbox + sha256Hex(key.toUtf8());
    // The link is tested separately because exists() follows links and answers false for one whose
    // target is missing. Anything at the new place, even such a link, counts as the move being
    // done.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return;
    const QFileInfo from(outbox + sha256Hex(legacy.toUtf8()));
    // The folder is renamed as a whole, so "state.json" and the bytes files its entries refer to
    // stay together. A failure is logged only, and the transcript and the anchors are still moved.
    if (from.isDir() && !from.isSymLink() && !QDir().rename(from.filePath(), to))
        qCWarning(lcStore) << "could not move a project chat's outbox to its own key";
    Transcript::adopt(legacy, key);
    ChatLanes::moveAnchors(legacy, key);
}

} // namespace

void ChatStore::activate()
{
    const QString user = SessionLink::shared().currentUser();
    // Makes the call cheap to repeat: for the account already bound nothing happens, so send paths
    // and open() can call it freely. With nobody signed in the store also stays as it is; emptying
    // it then is the job of resetAll().
    if (user.isEmpty() || user == m_account)
        return;
    reset();
    m_account = user;
    // Has to run before ChatOutbox::read(), which creates the folder of the new key; the adoption
    // would take that folder as proof that the move was already made. m_account is set just above
    // so that the key is that of the new user.
    adoptLegacyFiles(m_scope.legacyStorageKey(user), storageKey());
    // Started without being waited for, as activate() is a plain function: the outbox and the
    // composer are taken up whether or not the activity has been loaded.
    QCoro::connect(m_lanes->loadActivity(storageKey()), this, [] {});
    m_outbox = ChatOutbox::read(storageKey());
    m_composer->takeStored(m_outbox);
    m_loading->hydrate();
    restorePending();
    Q_EMIT changed();
}

QCoro::Task<> ChatStore::open()
{
    // The store can be deleted while this coroutine waits, for instance when resetAll() drops a
    // project's store. The pointer then reads null, and each wait that is followed by more work is
    // followed by a check before any member is touched.
    QPointer self(this);
    activate();
    Here::shared().checkAuthorization();
    co_await m_loading->transcriptLoaded();
    if (!self)
        co_return;
    // The first page is asked for only when the stored transcript brought no messages. A chat with
    // a transcript goes straight on to connecting and refreshing.
    if (messages().isEmpty()) {
        co_await m_loading->loadFirst();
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
    m_revealSeq = seq;
    // Only the main chat raises the focus counter; for a project the message to reveal is recorded
    // and announced, nothing more.
    if (!m_scope.projectID)
        ++m_focusTick;
    Q_EMIT changed();
}

void ChatStore::networkChanged(bool usable)
{
    // changed() is emitted only when the state flips, but the retries below run on each update
    // that reports a usable network, also when it was usable before.
    if (m_networkAvailable != usable) {
        m_networkAvailable = usable;
        Q_EMIT changed();
    }
    if (!usable || !SessionLink::shared().inside())
        return;
    // Transfers that someone waits for try again at once rather than at their next wait.
    ChatBackgroundTransfer::shared().nudgeWaiting();
    // The store is passed as a parameter and not captured, because the lambda object is gone at
    // the end of this statement while the coroutine may still be waiting. Parameters are kept in
    // the coroutine's own frame; a capture would be read from a destroyed object.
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

void ChatStore::continueTask(qint64 number, QString text)
{
    // Comes before the reply target is set: if it has to bind a new account it clears the
    // composer, and a target set earlier would be lost.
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

using namespace chat_store_file;

QCoro::Task<std::optional<QString>> ChatStore::transcribe(QByteArray audio, float peak)
{
    std::shared_ptr<const Heard> heard;
    try {
        // The service tells dictation apart by this device name; it stays as the service knows it.
        const QList<std::pair<QString, QString>> fields {{u"submit"_s, u"0"_s},
            {u"device"_s, u"iphone-native"_s}, {u"peak"_s, Numbers::shortestFloat(peak)}};
        Erased value = co_await API::upload(u"webapi/voice"_s, u"audio"_s, std::move(audio), u"note.wav"_s,
            u"audio/wav"_s, fields, std::nullopt, QString(), Decoder::of<Heard>());
        // The upload returns its result with the type erased. The cast is right only because
        // Decoder::of<Heard>() was given in the same call, so the two must be changed together.
        heard = std::static_pointer_cast<const Heard>(value);
    } catch (...) {
        // Each way to fail ends in the same empty result: a failed upload, a reply that does not
        // decode, a refusal or a text of blanks only. Callers need no exception handling, but they
        // cannot tell the cases apart.
        co_return std::nullopt;
    }
    // ok is optional, and an empty optional compared with true is unequal, so a reply without the
    // field is treated like one that says false.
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
    // The vote is shown at once, sent, and put back if the service does not accept it. The
    // reference and the iterator into the list are used only up to setRouteVote(), which may
    // change the list; the earlier vote is copied out for that reason.
    const QList<ChatMessage> &held = messages();
    const auto shown = std::find_if(
        held.cbegin(), held.cend(), [seq](const ChatMessage &message) { return message.seq == seq; });
    if (shown == held.cend())
        co_return false;
    const std::optional<QString> before = shown->routeVote;
    m_history->setRouteVote(seq, vote.isEmpty() ? std::nullopt : std::optional<QString>(vote));

    QJsonObject body {
        {u"seq"_s, seq}, {u"vote"_s, vote}, {u"want"_s, want}, {u"level"_s, level}, {u"note"_s, note}};
    // insert() replaces a key that is already there, so an entry in rating wins over the field of
    // the same name above: a "note" in it would replace the note argument.
    for (auto it = rating.begin(); it != rating.end(); ++it)
        body.insert(it.key(), it.value());
    bool confirmed = false;
    try {
        const QJsonObject reply = co_await API::post(u"webapi/router/feedback"_s, body);
        confirmed = Lenient::accepted(reply);
    } catch (...) {
        confirmed = false;
    }
    // The vote's outcome is still returned to the caller when the store is gone, but the history
    // and the banner can no longer be touched.
    if (!self)
        co_return confirmed;
    if (confirmed) {
        m_history->lowerCachedSeq(seq - 1);
        m_history->persist();
        co_return true;
    }
    // The message may have moved meanwhile: it is looked up again.
    m_history->setRouteVote(seq, before);
    setBanner(L::t(u"ההצבעה לא נשמרה"_s, u"Vote not saved"_s, u"Голос не сохранён"_s));
    co_return false;
}

// ---- pages

void ChatStore::showFirstPage(quint64 wish, FirstPage::Newest newest)
{
    // The pointers are gathered first so that the map is not being walked while takeFirstPage()
    // runs.
    QList<ChatStore *> stores;
    if (sharedSlot())
        stores.append(sharedSlot().get());
    for (const auto &[id, store] : projectSlots())
        stores.append(store.get());
    for (ChatStore *store : std::as_const(stores)) {
        // Both must fit: the number says which request this answers, the conversation which chat
        // it belongs to. A page that no store is waiting for is dropped without a trace. At most
        // one store takes it, so the messages can be moved.
        if (store->m_loading->firstPageWish() == wish && store->conversation() == newest.conversation) {
            store->m_loading->takeFirstPage(wish, std::move(newest.messages));
            return;
        }
    }
}

bool ChatStore::absorb(const MessagesFeed &page, bool replacing)
{
    // A page that names no conversation counts as the main chat's, so a project's store refuses
    // it. The check stands before any change: on false the messages, lanes and cursor are as they
    // were.
    if (page.conversationId.value_or(u"main"_s) != conversation()) {
        setBanner(L::t(u"השיחה שהתקבלה אינה שייכת לפרויקט הזה."_s,
            u"The received conversation does not belong to this project."_s,
            u"Полученный чат не относится к этому проекту."_s));
        return false;
    }
    // Copied beforehand because the history can renumber lanes through its host while it absorbs
    // the page. The comparison below then tells whether the lanes have to be told that they moved.
    const QList<Lane> lanesBefore = m_lanes->lanes();
    if (replacing)
        m_loading->dropTranscriptReads();
    ChatHistory::Absorbed absorbed = m_history->absorb(page.messages, replacing);
    if (m_lanes->lanes() != lanesBefore)
        m_lanes->lanesMoved(lanesBefore);
    // Settling and polling read the store, so they run once the list is back in place. A turn
    // whose message an earlier read already holds (the transcript of a run that lost the post's
    // reply) settles with this read too: the page brings it no more, and its post may never answer.
    for (const QString &turn : m_delivery->heldByService()) {
        // A turn may be settled by this page and also be held by the service already; the check
        // keeps it from being acknowledged twice.
        if (!absorbed.settled.contains(turn))
            absorbed.settled.append(turn);
    }
    for (const QString &turn : std::as_const(absorbed.settled))
        acknowledge(turn);
    for (const QString &run : std::as_const(absorbed.started))
        awaitRun(run, {});
    m_history->raiseCursor(page.cursor);
    m_history->persist();
    const QList<LiveLane> runs = page.runs.value_or(QList<LiveLane> {});
    // first() requires a count no larger than the list, hence the minimum: a page with two runs
    // gives both when the limit is higher, and a longer list is cut to the limit. A page without
    // runs gives an empty list and the loop does nothing.
    for (const LiveLane &run : runs.first(std::min(ChatLanes::mostLive, runs.size()))) {
        m_awaitingRun.insert(run.id);
        poll(run.id);
    }
    Q_EMIT changed();
    return true;
}

void ChatStore::append(ChatMessage message)
{
    // The role is read before the message is moved into the history, after which it can no longer
    // be relied on. Unread grows only when append() answers true and the message is not the user's
    // own.
    const bool fromUser = message.role == u"user"_s;
    if (m_history->append(std::move(message)) && !fromUser)
        setUnread(m_unread + 1);
}

// ---- outbox

void ChatStore::saveOutbox()
{
    // The composer's content is put into m_outbox first, so one write stores it together with the
    // queue. write() throws when it fails, and then the lines after it do not run: the composer is
    // not marked as written, the count stays as it was, and the exception reaches the caller.
    m_composer->fillOutbox();
    ChatOutbox::write(storageKey(), m_outbox);
    m_composer->writtenWithOutbox();
    // Turns with a stored error are left out: of three queued turns with one failed, the count is
    // 2.
    m_queuedCount = m_outbox.waiting();
    Q_EMIT changed();
}

// ---- the start-up re-drive

void ChatStore::resumeAllBackgroundTransfers()
{
    const QString user = SessionLink::shared().currentUser();
    QList<ChatStore *> stores {&shared()};
    // project() makes the store when it does not exist yet, so this brings back each remembered
    // project after a start, not only those that have been opened.
    for (const qint64 id : rememberedProjects(user))
        stores.append(&project(id));
    QSet<QString> scopes;
    for (ChatStore *store : std::as_const(stores))
        scopes.insert(store->m_scope.storageKey(user));
    // The full set of scopes is announced before the first store resumes, so the loop below must
    // stay after it.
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
    // Not a coroutine itself: it hands back the task of the part that does the work, and the
    // caller awaits that directly. The other methods here that return a task in this way do the
    // same.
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
    // The decrement stands first so that it also happens for the main chat, whose polling is never
    // stopped here. With two viewers of a project, the first to leave brings the count to 1 and
    // polling goes on; the second brings it to 0 and ends it.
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
    // absorb() calls this for each settled turn only after the history has taken in the page, so
    // the delivery finds the message that replaces the turn in the list.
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
    // At start-up this is called by resumeAllBackgroundTransfers() for each store in turn.
    m_delivery->resumeBackgroundTransfers();
}

// ---- handed on to the voice notes

QCoro::Task<> ChatStore::submitVoice(QByteArray data, float peak)
{
    return m_voice->submitVoice(std::move(data), peak);
}
