#include "api.h"

#include <QtConcurrent>

#include <QCoroFuture>

#include <cmath>

#include "core/clock.h"
#include "net/page_reads.h"
#include "net/project_cache.h"
#include "net/session_link.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double edgeRetryWait = 1.5;

} // namespace

// In a namespace of this file's rather than an anonymous one: API::page holds it in its coroutine
// frame, and g++ warns of an anonymous type there once a unity batch includes this file.
namespace page_fetch {

struct Copy
{
    QByteArray bytes;
    QString digest;
};

// Counts one read in PageReads for as long as it lives.
class Reading
{
public:
    explicit Reading(const QString &path); // as the request's address has it, without the slash
    ~Reading();
    Reading(const Reading &) = delete;
    Reading &operator=(const Reading &) = delete;

private:
    PageReads::Id m_id;
};

} // namespace page_fetch

using page_fetch::Copy;
using page_fetch::Reading;

namespace {

QHash<PageReads::Id, QString> &reads()
{
    // Never destroyed: a read's frame may go after the statics do, as the process ends.
    static auto *underWay = new QHash<PageReads::Id, QString>;
    return *underWay;
}

std::optional<Copy> storedCopy(const QString &path, const QString &user)
{
    const auto bytes = ProjectCache::read(path, user);
    if (!bytes)
        return std::nullopt;
    return Copy {*bytes, ProjectCache::digest(*bytes)};
}

// "12", "0.5", "1e3", "-3": the whole value must read as a number, with no blanks around it.
std::optional<double> announcedSeconds(const QByteArray &value)
{
    if (value.isEmpty() || value.trimmed().size() != value.size())
        return std::nullopt;
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    return ok ? std::optional(seconds) : std::nullopt;
}

bool fallsBack(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const API::TransportError &) {
        return true;
    } catch (const API::Failed &failed) {
        return failed.unreachable();
    } catch (...) {
        return false;
    }
}

// Decodes off the main thread and hashes there what `hash` asks for, unless the digest is
// `known` already (the bytes of the stored copy); a decoding error is thrown again here.
QCoro::Task<API::Page> decodeAway(Decoder decoder, QByteArray bytes, bool hash, QString known)
{
    struct Outcome
    {
        API::Page page;
        std::exception_ptr error;
    };
    const auto work = [](Decoder decoder, QByteArray bytes, bool hash, QString known) {
        Outcome out;
        try {
            out.page.value = decoder(bytes);
            if (!known.isEmpty())
                out.page.digest = std::move(known);
            else if (hash)
                out.page.digest = ProjectCache::digest(bytes);
        } catch (...) {
            out.error = std::current_exception();
        }
        return out;
    };
    // Named futures throughout: g++ 12 mishandles a capturing lambda temporary inside co_await.
    QFuture<Outcome> running = QtConcurrent::run(work, decoder, bytes, hash, known);
    Outcome outcome = co_await running;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(outcome.page);
}

} // namespace

page_fetch::Reading::Reading(const QString &path)
{
    static PageReads::Id last = 0;
    m_id = ++last;
    reads().insert(m_id, path);
}

page_fetch::Reading::~Reading()
{
    reads().remove(m_id);
}

const QHash<PageReads::Id, QString> &PageReads::underWay()
{
    return reads();
}

QCoro::Task<API::Reply> API::runGet(Outgoing request)
{
    bool again = false;
    bool waitFirst = false;
    try {
        co_return co_await exchange(request);
    } catch (const TransportError &error) {
        if (error.code != QNetworkReply::TimeoutError && error.code != QNetworkReply::RemoteHostClosedError)
            throw;
        again = true;
    } catch (const Failed &failed) {
        if (!failed.unreachable())
            throw;
        again = waitFirst = true;
    }
    Q_ASSERT(again);
    if (waitFirst)
        co_await Clock::shared().sleep(edgeRetryWait);
    co_return co_await exchange(request);
}

QCoro::Task<API::Page> API::page(QString path, Decoder decoder, Digest digest)
{
    SessionLink &session = SessionLink::shared();
    const QString user = session.currentUser();
    const QString cookie = requireCookie();

    const quint64 epoch = ProjectCache::epoch();
    Outgoing request = build(path, "GET", cookie);
    const Reading counted(request.url.path().mid(1)); // under way until this returns or throws
    QFuture<std::optional<Copy>> reading = QtConcurrent::run(&storedCopy, path, user);
    const std::optional<Copy> copy = co_await reading;
    if (copy)
        request.setHeader("X-QV-Have", copy->digest.toLatin1());

    std::exception_ptr failure;
    Reply reply;
    try {
        reply = co_await runGet(request);
    } catch (...) {
        failure = std::current_exception();
    }

    if (!failure) {
        const bool unchanged = reply.status == 304 && copy;
        if (const auto seconds = announcedSeconds(reply.header("X-QV-Refreshing")))
            due().insert(path, *seconds);
        if (unchanged) {
            const auto entry = ProjectCache::remembered(path, user, decoder);
            if (entry && entry->digest == copy->digest && entry->value)
                co_return Page {entry->value, copy->digest};
        }
        const QByteArray body = unchanged ? copy->bytes : reply.data;
        // A page the cache keeps is remembered and compared by its digest; any other is hashed
        // only for a caller that compares by it (a megabyte page of the chat's is never).
        const bool hash = digest == Digest::Always || ProjectCache::keeps(path);
        // Named: g++ 12 destroys a temporary of a conditional inside co_await twice.
        const QString known = unchanged ? copy->digest : QString();
        const Page fresh = co_await decodeAway(decoder, body, hash, known);
        // Stored only while the same account is signed in with the same cookie, and the cache
        // was not cleared meanwhile. The page shows without waiting for the disk: the write
        // lands later on the cache's writer, in order, and not at all after a sign-out.
        if (session.signedInAs(user, cookie)
            && ProjectCache::remember(fresh.value, fresh.digest, path, user, decoder, epoch) && !unchanged)
            ProjectCache::writeLater(body, path, user, epoch);
        co_return fresh;
    }

    if (!fallsBack(failure))
        std::rethrow_exception(failure);
    QFuture<std::optional<Copy>> rereading = QtConcurrent::run(&storedCopy, path, user);
    const std::optional<Copy> fallback = co_await rereading;
    if (!fallback || !session.signedInAs(user, cookie))
        std::rethrow_exception(failure);
    Page stored = co_await decodeAway(decoder, fallback->bytes, true, fallback->digest);
    stored.offline = failure;
    co_return stored;
}
