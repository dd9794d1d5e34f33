#include "load.h"

#include "net/project_cache.h"
#include "net/session_link.h"

namespace {

// A Load's records come from its reads, never from bytes: its decoder only names the type.
Decoder typeOnly(std::type_index type)
{
    return {type, nullptr};
}

// Static, with everything it needs as parameters: the load may be gone when the reads end.
QCoro::Task<API::Page> readAndRemember(LoadBase::Read read, Erased shown, QString key, std::type_index type)
{
    const QString user = SessionLink::shared().currentUser();
    const quint64 epoch = ProjectCache::epoch();
    Erased value = co_await read(std::move(shown));
    // Kept for this user only, and not when the cache was cleared (a sign-out) meanwhile.
    if (SessionLink::shared().currentUser() == user && ProjectCache::epoch() == epoch)
        ProjectCache::remember(value, QString(), key, user, typeOnly(type));
    co_return API::Page {std::move(value), QString()};
}

} // namespace

LoadBase::LoadBase(QString key, double every, std::type_index type, Read read, QObject *parent)
    : FeedBase(std::move(key), every, typeOnly(type), parent)
    , m_read(std::move(read))
    , m_type(type)
{ }

QCoro::Task<std::optional<API::Page>> LoadBase::recall()
{
    co_return std::nullopt; // the memo only: the reads are no page kept on disk
}

QCoro::Task<API::Page> LoadBase::fetch()
{
    return readAndRemember(m_read, erased(), path(), m_type);
}
