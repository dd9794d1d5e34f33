/*
 * Keeps the vault's item list in memory while the vault is unlocked, and carries every vault
 * request to the server. unlock() asks for the owner's authentication and then runs load(), which
 * fetches and publishes the list; save() loads it again, and lock() empties it as soon as the app
 * goes inactive. All requests pass through call(), and `changed` tells listeners that the
 * published state differs. The methods are coroutines that may outlive the store, so they check a
 * QPointer before touching members after a wait. Copying and generating passwords use no state of
 * the store.
 */
#include "system/vault/vault_store.h"

#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QtConcurrent>

#include <limits>

#include <QCoroFuture>

#include "core/lang.h"
#include "net/api.h"
#include "net/path_segment.h"
#include "net/session_link.h"
#include "platform/app_phase.h"
#include "platform/owner_auth.h"
#include "platform/secret_clipboard.h"
#include "system/vault/vault_text.h"

using namespace Qt::StringLiterals;

VaultStore::VaultStore(QObject *parent)
    : QObject(parent)
{
    // The app's own prompt keeps the app active, so only another application (or a hidden
    // window) locks the vault.
    connect(&AppPhase::shared(), &AppPhase::changed, this, [this](bool active) {
        if (!active)
            lock();
    });
}

void VaultStore::lock()
{
    // A load in flight must not bring the items back behind the lock.
    m_loads.drop();
    // Both members are changed before the single signal, so no listener sees a locked vault that
    // still has items. Locking an already locked, empty vault emits nothing.
    bool changedNow = false;
    if (m_unlocked) {
        m_unlocked = false;
        changedNow = true;
    }
    if (!m_items.isEmpty()) {
        m_items.clear();
        changedNow = true;
    }
    if (changedNow)
        Q_EMIT changed();
}

void VaultStore::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT changed();
}

QCoro::Task<> VaultStore::load()
{
    if (!m_unlocked)
        co_return;
    // The loading flag goes up only when there is nothing to show; a refresh of a filled list runs
    // without it.
    if (m_items.isEmpty() && !m_loading)
        setLoading(true);
    // The ticket decides later whether this reply may be published: a newer load or a lock makes
    // it stale. The running count is separate, as stale loads still have to finish.
    const NewestStamp::Ticket ticket = m_loads.next();
    ++m_loadsRunning;
    QPointer<VaultStore> self(this);
    // The outcome is collected here and applied after the try block, once the store is known to
    // exist. Until then nothing after the first wait touches a member.
    std::optional<QList<VaultItem>> fresh;
    std::optional<QString> failure;
    try {
        const QByteArray bytes = co_await call(u"webapi/vault"_s, "GET", std::nullopt);
        // A list of thousands takes tens of milliseconds to decode: off the main thread, in a
        // named future (see the toolchain notes).
        QFuture<VaultListBody> decoding = QtConcurrent::run(&decodeReply<VaultListBody>, bytes);
        try {
            VaultListBody list = co_await decoding;
            fresh = std::move(list.items);
        } catch (const QUnhandledException &wrapped) {
            // QtConcurrent wraps an exception that is not a QException. The inner one is thrown
            // again so that the handlers below can choose by its real type.
            if (wrapped.exception())
                std::rethrow_exception(wrapped.exception());
            throw;
        }
    } catch (const API::Unauthorized &) {
        // The session deals with a lost sign-in; the vault shows nothing of it.
    } catch (const API::Failed &refused) {
        failure = refused.text();
    } catch (...) {
        failure = L::t(u"אין חיבור לשרת."_s, u"Cannot reach the server."_s, u"Нет связи с сервером."_s);
    }
    if (!self)
        co_return;
    --m_loadsRunning;
    // With loads A and B started in that order, B publishes even if A is still running, and A's
    // later reply is dropped. After a lost sign-in neither `fresh` nor `failure` is set, so the
    // list and the old failure stay and only the loading flag falls. Equal data emits no signal.
    if (m_loads.isNewest(ticket)) {
        bool changedNow = false;
        if (fresh) {
            if (*fresh != m_items) {
                m_items = std::move(*fresh);
                changedNow = true;
            }
            if (!m_failure.isEmpty()) {
                m_failure.clear();
                changedNow = true;
            }
        } else if (failure && *failure != m_failure) {
            m_failure = *failure;
            changedNow = true;
        }
        if (m_loading) {
            m_loading = false;
            changedNow = true;
        }
        if (changedNow)
            Q_EMIT changed();
    } else if (m_loadsRunning == 0) {
        // A dropped reply publishes nothing, but the flag of its start must not stay up.
        setLoading(false);
    }
}

QJsonObject VaultStore::saveBody(VaultKind kind, const QMap<QString, QString> &fields, bool primary)
{
    return saveBody(Vault::rawValue(kind), fields, primary);
}

QJsonObject VaultStore::saveBody(const QString &kind, const QMap<QString, QString> &fields, bool primary)
{
    QJsonObject body {{u"kind"_s, kind}};
    // The key is sent only when true; false leaves it out of the body. The fields go beside it at
    // the top level, empty texts included.
    if (primary)
        body.insert(u"primary"_s, true);
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        body.insert(it.key(), it.value());
    return body;
}

QString VaultStore::itemPath(const QString &id)
{
    // An id that cannot form one path segment throws before any request is sent. The callers are
    // coroutines, so the exception reaches whoever awaits their task.
    const std::optional<QString> segment = pathSegment(id);
    if (!segment)
        throw BadId();
    return u"webapi/vault/"_s + *segment;
}

QCoro::Task<VaultItem> VaultStore::save(
    std::optional<QString> id, VaultKind kind, QMap<QString, QString> fields, bool primary)
{
    return save(std::move(id), Vault::rawValue(kind), std::move(fields), primary);
}

QCoro::Task<VaultItem> VaultStore::save(
    std::optional<QString> id, QString kind, QMap<QString, QString> fields, bool primary)
{
    // Without an id the item is created at the collection's path; with one, that item is changed.
    // Both are POST requests.
    const QString path = id ? itemPath(*id) : u"webapi/vault"_s;
    QPointer<VaultStore> self(this);
    const QByteArray bytes = co_await call(path, "POST", saveBody(kind, fields, primary));
    // Decoded before the reload, so the caller gets the saved item even if the store is gone by
    // then. load() keeps its own errors to itself, so a failed reload does not turn a successful
    // save into a failure; on a locked vault it does nothing.
    VaultItem item = decodeReply<VaultOneBody>(bytes).item;
    if (self)
        co_await self->load();
    co_return item;
}

QCoro::Task<> VaultStore::deleteItem(QString id)
{
    const QString path = itemPath(id);
    QPointer<VaultStore> self(this);
    const QByteArray bytes = co_await call(path, "DELETE", std::nullopt);
    Q_UNUSED(bytes);
    if (!self)
        co_return;
    // The item is taken out locally without a new load. If a lock has emptied the list meanwhile,
    // nothing is removed and no signal goes out. A failed request throws above and leaves the list
    // as it was.
    const qsizetype removed = m_items.removeIf([&](const VaultItem &item) { return item.id == id; });
    if (removed > 0)
        Q_EMIT changed();
}

QCoro::Task<> VaultStore::unlock(QWidget *host)
{
    if (m_unlocked) {
        co_await load();
        co_return;
    }
    // The lock reacts to the change to inactive, which has already happened here, so an unlock now
    // would not be undone by it.
    if (!AppPhase::shared().active())
        co_return;
    OwnerAuth &auth = OwnerAuth::shared();
    const OwnerAuth::Availability can = auth.available();
    if (!can.available) {
        const QString text = can.reason.isEmpty() ? VaultText::locked() : can.reason;
        if (text != m_authError) {
            m_authError = text;
            Q_EMIT changed();
        }
        co_return;
    }
    // One prompt at a time: a second ask while one is up would stack another over it.
    if (m_asking)
        co_return;
    m_asking = true;
    QPointer<VaultStore> self(this);
    // The vault stays locked during the wait, and the flag set above turns further calls away
    // until the answer arrives.
    const OwnerAuth::Answer answer = co_await auth.authenticate(VaultText::reason(), host);
    if (self)
        self->m_asking = false;
    if (!self)
        co_return;
    switch (answer.outcome) {
    case OwnerAuth::Outcome::Success:
        m_unlocked = true;
        m_authError.clear();
        break;
    // Cancelling is the user's choice and not an error, so it also clears the text of an earlier
    // failure.
    case OwnerAuth::Outcome::Cancelled:
        m_authError.clear();
        break;
    case OwnerAuth::Outcome::Failed:
        m_authError = answer.text;
        break;
    }
    Q_EMIT changed();
    // Tested again after the signal, because a listener may have locked the vault, and a cancelled
    // or failed prompt ends here.
    if (m_unlocked)
        co_await load();
}

QCoro::Task<QByteArray> VaultStore::call(QString path, QByteArray method, std::optional<QJsonObject> body)
{
    const QString cookie = SessionLink::shared().currentCookie();
    if (cookie.isEmpty())
        throw API::Unauthorized();
    // The exchange alone: no page cache, no background transfer, no copy on disk.
    API::Outgoing request = API::build(path, method, cookie);
    request.timeout = 60;
    // No body and an empty object differ: the GET of load() sends none, while reveal() passes an
    // empty object and so sends "{}" with its content type.
    if (body) {
        request.setHeader("Content-Type", "application/json");
        request.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
        request.hasBody = true;
    }
    const API::Reply reply = co_await API::exchange(std::move(request));
    co_return reply.data;
}

QCoro::Task<VaultItem> VaultStore::reveal(QString id)
{
    const QString path = itemPath(id) + u"/reveal"_s;
    const QByteArray bytes = co_await call(path, "POST", QJsonObject());
    // The item with its secrets goes to the caller alone; the list in the store is not updated
    // with it.
    co_return decodeReply<VaultOneBody>(bytes).item;
}

const QString &VaultStore::passwordAlphabet()
{
    // 69 different characters, without I, O, l, 0 and 1, which are easily confused. A repeated
    // character would come up twice as often. generate() takes the size from here, so the set can
    // change without touching the arithmetic.
    static const QString alphabet
        = u"ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789!@#$%&*-_=+?"_s;
    return alphabet;
}

void VaultStore::copy(const QString &text)
{
    SecretClipboard::shared().copy(text, copyLifetime);
}

QString VaultStore::generate()
{
    // Not bounded(): it scales one 32-bit draw without rejection, which favours some characters.
    return generate([] { return QRandomGenerator::system()->generate64(); });
}

QString VaultStore::generate(const std::function<quint64()> &draw)
{
    const QString &alphabet = passwordAlphabet();
    const quint64 size = quint64(alphabet.size());
    // The words from `limit` on would make a partial last round of the alphabet.
    const quint64 spare = (std::numeric_limits<quint64>::max() % size + 1) % size;
    // 2^64 leaves 52 when divided by 69, so the top 52 words are refused and each character keeps
    // the same number of words. If the size divided 2^64 evenly, spare would be 0 and this would
    // wrap to 0, hence the test of `spare` in the loop.
    const quint64 limit = std::numeric_limits<quint64>::max() - spare + 1;
    QString password;
    password.reserve(passwordLength);
    while (password.size() < passwordLength) {
        const quint64 word = draw();
        // A refused word is replaced by a new draw, so `draw` may be called more often than the
        // password has characters, and a source that returned only refused words would never let
        // the loop end.
        if (spare != 0 && word >= limit)
            continue;
        // The remainder picks the character: the word 70 gives 70 % 69 = 1, which is "B".
        password.append(alphabet.at(qsizetype(word % size)));
    }
    return password;
}
