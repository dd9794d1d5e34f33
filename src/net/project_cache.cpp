#include "project_cache.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QUrlQuery>
#include <QtConcurrent>

#include <QCoroFuture>

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "core/app_paths.h"
#include "core/digest.h"
#include "net/session_link.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int memoLimit = 96;

struct Memo
{
    std::mutex lock;
    QHash<QString, std::unordered_map<std::type_index, ProjectCache::Decoded>> table;
    std::atomic<quint64> epoch = 0; // bumped by every clear()
};

Memo &memo()
{
    static Memo shared;
    return shared;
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
    QFile in(*location);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    return in.readAll();
}

void ProjectCache::write(const QByteArray &bytes, const QString &path, const QString &user)
{
    const auto location = file(path, user);
    if (!location)
        return;
    if (const auto current = read(path, user); current && *current == bytes)
        return;
    {
        std::lock_guard guard(memo().lock);
        memo().table.remove(memoKey(path, user));
    }
    AppPaths::makePrivateFolder(folder());
    AppPaths::writeWhole(*location, bytes);
}

void ProjectCache::remove(const QString &path, const QString &user)
{
    {
        std::lock_guard guard(memo().lock);
        memo().table.remove(memoKey(path, user));
    }
    if (const auto location = file(path, user))
        QFile::remove(*location);
}

quint64 ProjectCache::epoch()
{
    return memo().epoch.load();
}

void ProjectCache::clear()
{
    {
        std::lock_guard guard(memo().lock);
        memo().table.clear();
        ++memo().epoch;
    }
    const QString dir = folder();
    if (!dir.isEmpty())
        QDir(dir).removeRecursively();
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
    if (user.isEmpty() || !keeps(path))
        return;
    std::lock_guard guard(memo().lock);
    auto &table = memo().table;
    if (table.size() > memoLimit)
        table.clear();
    table[memoKey(path, user)].insert_or_assign(decoder.type, Decoded {digest, std::move(value)});
}

ProjectCache::Decoded ProjectCache::readPage(const QString &path, const QString &user, const Decoder &decoder)
{
    const auto bytes = read(path, user);
    if (!bytes)
        return {};
    Decoded page {digest(*bytes), nullptr};
    try {
        page.value = decoder.decode(*bytes);
    } catch (const std::exception &) {
        // A copy that no longer decodes counts as no value; its digest stays so the file is
        // not read again for this type until a fresh page replaces it.
    }
    return page;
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
    QFuture<Decoded> reading = QtConcurrent::run(&ProjectCache::readPage, path, user, decoder);
    const Decoded page = co_await reading;
    // A fresh fetch may have stored its entry meanwhile; never overwrite it with the disk copy.
    // A copy read before the cache was cleared (a sign-out) is not brought back.
    if (epoch() != started || remembered(path, user, decoder))
        co_return;
    remember(page.value, page.digest, path, user, decoder);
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
