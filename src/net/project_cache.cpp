#include "project_cache.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThreadPool>
#include <QUrlQuery>
#include <QtConcurrent>

#include <QCoroFuture>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

#include "core/app_paths.h"
#include "core/digest.h"
#include "core/until_quit.h"
#include "net/session_link.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int memoLimit = 96;

struct Memo
{
    std::mutex lock;
    QHash<QString, std::unordered_map<std::type_index, ProjectCache::Decoded>> table;
    // By page: digests of the bytes whose draw went over budget in this run. A read that brings
    // them back (the same reply again, a 304 over the copy) would otherwise keep them for the next
    // start, which then draws the freeze again.
    QHash<QString, QSet<QString>> refused;
    std::atomic<quint64> epoch = 0; // bumped by every clear()
};

Memo &memo()
{
    static Memo shared;
    return shared;
}

// The files: writes, removals and clear() take turns, so a write that checked the epoch cannot
// land after a clear() that came meanwhile. Taken before the memo's lock, never after.
struct Disk
{
    std::mutex lock;
    quint64 tickets = 0; // one per write, in the order they were asked for
    QHash<QString, quint64> removedAt; // by file: writes asked for up to this ticket are void
    QHash<QString, int> pending; // by file: writes asked for and not yet landed
    std::condition_variable landed;
    std::function<void()> gate; // tests: called on the worker before it touches the disk
    // By file: the draws in flight of this run (drawing() not yet followed by drew()). Its own lock,
    // taken after the disk's when both are held, so the main thread never waits on a write.
    std::mutex drawLock;
    QHash<QString, int> drawing;
    std::atomic<qint64> entryLimit = ProjectCache::Limits().entry;
    std::atomic<qint64> totalLimit = ProjectCache::Limits().total;
};

Disk &disk()
{
    static Disk shared;
    return shared;
}

void passGate()
{
    std::function<void()> gate;
    {
        std::lock_guard guard(disk().lock);
        gate = disk().gate;
    }
    if (gate)
        gate();
}

// One thread, so the writes that API::page leaves behind land in the order they were asked for.
QThreadPool &writer()
{
    static QThreadPool *pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        threads->setExpiryTimeout(-1);
        return threads;
    }();
    // Its thread never expires: left alone it would outlive the application.
    UntilQuit::drain(*pool);
    return *pool;
}

QString memoKey(const QString &path, const QString &user)
{
    return user + u'|' + path;
}

QString folder()
{
    const QString data = AppPaths::data();
    return data.isEmpty() ? QString() : data + u"/project-cache"_s;
}

// Beside a page's file while a draw of it runs; no page's file has a dot in its name.
const QString drawMark = u".drawing"_s;

// Drops the mark of a draw that no draw of this run made: one that a killed run left. The disk
// lock held; answers whether there was one.
bool dropLeftMark(const QString &location)
{
    std::lock_guard guard(disk().drawLock);
    if (disk().drawing.contains(location))
        return false;
    return QFile::remove(location + drawMark);
}

} // namespace

QString ProjectCache::digest(const QByteArray &bytes)
{
    return sha256Hex(bytes);
}

bool ProjectCache::keeps(const QString &path)
{
    const QString base = path.section(u'?', 0, 0);
    if (!base.startsWith(u"webapi/"_s))
        return false;
    if (base.startsWith(u"webapi/messages"_s) || base == u"webapi/me"_s || base == u"webapi/entitlements"_s
        || base == u"webapi/prefs"_s || base.startsWith(u"webapi/codex-accounts/login/"_s)
        || base == u"webapi/memory/search"_s)
        return false;
    // Only the first page of a paged or incremental list is stored.
    const qsizetype mark = path.indexOf(u'?');
    if (mark < 0)
        return true;
    const QUrlQuery query(path.mid(mark + 1));
    static const QStringList cursors {u"since"_s, u"activity_since"_s, u"before"_s, u"after"_s, u"offset"_s};
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (cursors.contains(name) && !value.isEmpty() && value != u"0"_s)
            return false;
    }
    return true;
}

std::optional<QString> ProjectCache::file(const QString &path, const QString &user)
{
    if (user.isEmpty() || !keeps(path))
        return std::nullopt;
    const QString dir = folder();
    if (dir.isEmpty())
        return std::nullopt;
    const QString key = API::baseText() + u'|' + user + u'|' + path;
    return dir + u'/' + digest(key.toUtf8());
}

std::optional<QByteArray> ProjectCache::read(const QString &path, const QString &user)
{
    const auto location = file(path, user);
    if (!location)
        return std::nullopt;
    {
        // A read sees the newest copy asked for: it waits for the writes of this file still due.
        std::unique_lock guard(disk().lock);
        disk().landed.wait(guard, [&] { return !disk().pending.contains(*location); });
        // A copy whose draw never ended froze the run that drew it, until it was killed: drawn
        // again, it would freeze this one too.
        if (dropLeftMark(*location)) {
            QFile::remove(*location);
            return std::nullopt;
        }
    }
    QFile in(*location);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A copy past the bound (left by a build that had none) is not read, and goes.
    if (in.size() > disk().entryLimit.load()) {
        in.close();
        std::lock_guard guard(disk().lock);
        QFile::remove(*location);
        return std::nullopt;
    }
    return in.readAll();
}

namespace {

// Removes the oldest files until the folder holds at most the limit; `kept` stays. Disk lock held.
void trim(const QString &dir, const QString &kept)
{
    struct Entry
    {
        QString file;
        qint64 size;
        QDateTime written;
    };
    QList<Entry> entries;
    qint64 total = 0;
    QDirIterator files(dir, QDir::Files | QDir::Hidden);
    while (files.hasNext()) {
        files.next();
        const QFileInfo info = files.fileInfo();
        if (info.fileName().endsWith(drawMark))
            continue; // goes with its page's file, never on its own
        entries.append({info.filePath(), info.size(), info.lastModified()});
        total += info.size();
    }
    if (total <= disk().totalLimit.load())
        return;
    std::sort(
        entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.written < b.written; });
    for (const Entry &entry : entries) {
        if (total <= disk().totalLimit.load())
            break;
        if (entry.file == kept)
            continue;
        if (QFile::remove(entry.file))
            total -= entry.size;
    }
}

} // namespace

void ProjectCache::write(const QByteArray &bytes, const QString &path, const QString &user)
{
    quint64 ticket = 0;
    {
        std::lock_guard guard(disk().lock);
        ticket = ++disk().tickets;
    }
    store(bytes, path, user, epoch(), ticket);
}

QFuture<void> ProjectCache::writeLater(QByteArray bytes, QString path, QString user, quint64 epoch)
{
    const auto location = file(path, user);
    if (!location)
        return QtFuture::makeReadyFuture();
    quint64 ticket = 0;
    {
        std::lock_guard guard(disk().lock);
        ticket = ++disk().tickets;
        ++disk().pending[*location];
    }
    return QtConcurrent::run(&writer(),
        [bytes = std::move(bytes), path = std::move(path), user = std::move(user), location = *location,
            epoch, ticket] {
            passGate();
            store(bytes, path, user, epoch, ticket);
            std::lock_guard guard(disk().lock);
            if (--disk().pending[location] <= 0)
                disk().pending.remove(location);
            disk().landed.notify_all();
        });
}

void ProjectCache::store(
    const QByteArray &bytes, const QString &path, const QString &user, quint64 epoch, quint64 ticket)
{
    const auto location = file(path, user);
    if (!location)
        return;
    const QString fresh = digest(bytes);
    std::lock_guard guard(disk().lock);
    // Asked for before a clear() (a sign-out) or a removal of this page that has run since.
    if (memo().epoch.load() != epoch || disk().removedAt.value(*location) >= ticket)
        return;
    if (refused(path, user, fresh))
        return;
    disk().removedAt.remove(*location);
    if (bytes.size() <= disk().entryLimit.load()) {
        QFile current(*location);
        if (current.size() == bytes.size() && current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
            return;
    }
    {
        // What the memo holds from other bytes is out of date; what it holds from these stays.
        std::lock_guard memoGuard(memo().lock);
        const auto entry = memo().table.find(memoKey(path, user));
        if (entry != memo().table.end()) {
            std::erase_if(*entry, [&fresh](const auto &typed) { return typed.second.digest != fresh; });
            if (entry->empty())
                memo().table.erase(entry);
        }
    }
    if (bytes.size() > disk().entryLimit.load()) {
        QFile::remove(*location);
        return;
    }
    AppPaths::makePrivateFolder(folder());
    // A killed run's mark was about the bytes these replace.
    dropLeftMark(*location);
    if (AppPaths::writeWhole(*location, bytes))
        trim(folder(), *location);
}

void ProjectCache::remove(const QString &path, const QString &user)
{
    const auto location = file(path, user);
    std::lock_guard guard(disk().lock);
    {
        std::lock_guard memoGuard(memo().lock);
        memo().table.remove(memoKey(path, user));
    }
    if (location) {
        disk().removedAt.insert(*location, disk().tickets);
        QFile::remove(*location);
        dropLeftMark(*location);
    }
}

std::optional<ProjectCache::Draw> ProjectCache::drawing(
    const QString &path, const QString &user, const QString &digest)
{
    const auto location = file(path, user);
    if (!location)
        return std::nullopt;
    const Draw draw {path, user, *location, epoch(), digest};
    std::lock_guard guard(disk().drawLock);
    if (disk().drawing[*location]++ > 0)
        return draw;
    if (!QFileInfo::exists(folder()))
        AppPaths::makePrivateFolder(folder());
    // A mark that is there already (a link planted in its place included) marks as well: nothing
    // is written through it.
    QFile mark(*location + drawMark);
    if (mark.open(
            QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        mark.close();
    return draw;
}

void ProjectCache::drew(const std::optional<Draw> &draw, bool withinBudget)
{
    if (!draw)
        return;
    // The end of a draw may come a turn of the event loop after it began: by then the user may
    // have signed out and in again, and what the page's name leads to is no longer what was drawn.
    if (!withinBudget && epoch() == draw->epoch && file(draw->path, draw->user) == draw->location) {
        if (!draw->digest.isEmpty()) {
            std::lock_guard memoGuard(memo().lock);
            if (memo().epoch.load() == draw->epoch)
                memo().refused[memoKey(draw->path, draw->user)].insert(draw->digest);
        }
        remove(draw->path, draw->user);
    }
    std::lock_guard guard(disk().drawLock);
    const auto draws = disk().drawing.find(draw->location);
    if (draws == disk().drawing.end() || --*draws > 0)
        return;
    disk().drawing.erase(draws);
    QFile::remove(draw->location + drawMark);
}

bool ProjectCache::refused(const QString &path, const QString &user, const QString &digest)
{
    if (digest.isEmpty())
        return false;
    std::lock_guard guard(memo().lock);
    const auto page = memo().refused.constFind(memoKey(path, user));
    return page != memo().refused.constEnd() && page->contains(digest);
}

ProjectCache::Limits ProjectCache::limits()
{
    return {disk().entryLimit.load(), disk().totalLimit.load()};
}

void ProjectCache::setLimitsForTesting(std::optional<Limits> limits)
{
    const Limits chosen = limits.value_or(Limits());
    disk().entryLimit = chosen.entry;
    disk().totalLimit = chosen.total;
}

void ProjectCache::setWorkerGateForTesting(std::function<void()> gate)
{
    std::lock_guard guard(disk().lock);
    disk().gate = std::move(gate);
}

void ProjectCache::waitForWritesForTesting()
{
    writer().waitForDone();
}

void ProjectCache::forgetMemoForTesting()
{
    std::lock_guard guard(memo().lock);
    memo().table.clear();
    memo().refused.clear();
}

void ProjectCache::forgetRunForTesting()
{
    forgetMemoForTesting();
    std::lock_guard guard(disk().drawLock);
    disk().drawing.clear();
}

quint64 ProjectCache::epoch()
{
    return memo().epoch.load();
}

void ProjectCache::clear()
{
    {
        std::lock_guard guard(disk().lock);
        {
            std::lock_guard memoGuard(memo().lock);
            memo().table.clear();
            memo().refused.clear();
            ++memo().epoch;
        }
        disk().removedAt.clear();
        const QString dir = folder();
        if (!dir.isEmpty())
            QDir(dir).removeRecursively();
    }
    Q_EMIT CacheClears::shared().cleared();
}

CacheClears &CacheClears::shared()
{
    // Never destroyed: a loader may still be connected while statics go at exit.
    static auto *clears = new CacheClears;
    return *clears;
}

std::optional<ProjectCache::Decoded> ProjectCache::remembered(
    const QString &path, const QString &user, const Decoder &decoder)
{
    std::lock_guard guard(memo().lock);
    const auto entry = memo().table.constFind(memoKey(path, user));
    if (entry == memo().table.constEnd())
        return std::nullopt;
    const auto typed = entry->find(decoder.type);
    if (typed == entry->end())
        return std::nullopt;
    return typed->second;
}

void ProjectCache::remember(
    Erased value, const QString &digest, const QString &path, const QString &user, const Decoder &decoder)
{
    remember(std::move(value), digest, path, user, decoder, epoch());
}

bool ProjectCache::remember(Erased value, const QString &digest, const QString &path, const QString &user,
    const Decoder &decoder, quint64 epoch)
{
    if (user.isEmpty() || !keeps(path))
        return false;
    std::lock_guard guard(memo().lock);
    // Checked under the lock that clear() bumps it under: from any thread, a value read or
    // fetched before a sign-out is never kept after it.
    if (memo().epoch.load() != epoch)
        return false;
    if (!digest.isEmpty()) {
        const auto refused = memo().refused.constFind(memoKey(path, user));
        if (refused != memo().refused.constEnd() && refused->contains(digest))
            return false;
    }
    auto &table = memo().table;
    if (table.size() > memoLimit)
        table.clear();
    table[memoKey(path, user)].insert_or_assign(decoder.type, Decoded {digest, std::move(value)});
    return true;
}

ProjectCache::Decoded ProjectCache::readPage(const QString &path, const QString &user, const Decoder &decoder)
{
    const auto bytes = read(path, user);
    if (!bytes)
        return {};
    Decoded page {digest(*bytes), nullptr};
    try {
        page.value = decoder(*bytes);
    } catch (const std::exception &) {
        // A copy that no longer decodes counts as no value; its digest stays so the file is
        // not read again for this type until a fresh page replaces it.
    }
    return page;
}

ProjectCache::Decoded ProjectCache::readAway(QString path, QString user, Decoder decoder)
{
    passGate();
    return readPage(path, user, decoder);
}

Erased ProjectCache::value(const QString &path, const Decoder &decoder)
{
    const QString user = SessionLink::shared().currentUser();
    if (const auto entry = remembered(path, user, decoder))
        return entry->value;
    Decoded page = readPage(path, user, decoder);
    remember(page.value, page.digest, path, user, decoder);
    return page.value;
}

QCoro::Task<> ProjectCache::prime(QString path, Decoder decoder, QString user)
{
    if (user.isEmpty())
        co_return;
    if (remembered(path, user, decoder))
        co_return;
    const quint64 started = epoch();
    QFuture<Decoded> reading = QtConcurrent::run(&ProjectCache::readAway, path, user, decoder);
    const Decoded page = co_await reading;
    // A fresh fetch may have stored its entry meanwhile; never overwrite it with the disk copy.
    // A copy read before the cache was cleared (a sign-out) is not brought back: remember()
    // checks the epoch again under the memo's lock.
    if (epoch() != started || remembered(path, user, decoder))
        co_return;
    remember(page.value, page.digest, path, user, decoder, started);
}

QCoro::Task<std::optional<ProjectCache::Decoded>> ProjectCache::load(QString path, Decoder decoder)
{
    const QString user = SessionLink::shared().currentUser();
    co_await prime(path, decoder, user);
    co_return remembered(path, user, decoder);
}

int ProjectCache::memoSize()
{
    std::lock_guard guard(memo().lock);
    return int(memo().table.size());
}
