#pragma once

#include <QString>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <utility>

#include "net/feed.h"

// The loader of a page whose reads are its own: several reads that make one record, or a read
// the page fetch does not make (a plain read with a timeout of its own). The rules are Feed's:
// the record this user last saw at once (memo, never on disk), only the newest load publishes,
// a sign-out or a reply for the account before says nothing, polls only while watched, start()
// and stopWatching() as Feed's, and one failure text (the page's own words, else Say::failure).
// A Screen follows it as it follows a Feed.
class LoadBase : public FeedBase
{
public:
    // The page's reads. `shown` is the record on screen (or null), for reads that keep a part of
    // it when that part cannot be read. What they throw is the load's failure.
    using Read = std::function<QCoro::Task<Erased>(Erased shown)>;

    // A page's own words for a failure it names; where they give nothing, Say::failure speaks.
    // A sign-out and a cancel stay silent whatever the words say.
    using FeedBase::FailureWords;
    using FeedBase::setFailureWords;

protected:
    // `key` names the record in the memo: the service path it is read from (its first read's,
    // when several make it). The record's type keeps two records of one key apart.
    LoadBase(QString key, double every, std::type_index type, Read read, QObject *parent);

private:
    QCoro::Task<std::optional<API::Page>> recall() override;
    QCoro::Task<API::Page> fetch() override;
    bool followsAnnouncements() const override { return false; }

    Read m_read;
    std::type_index m_type;
};

template <typename T> class Load : public LoadBase
{
public:
    using Reads = std::function<QCoro::Task<T>(std::shared_ptr<const T> shown)>;

    Load(QString key, Reads reads, double every = 0, QObject *parent = nullptr)
        : LoadBase(
            std::move(key), every, typeid(T),
            [reads = std::move(reads)](Erased shown) { return erase(reads, std::move(shown)); }, parent)
    { }
    // The record shown, or null.
    const T *value() const { return static_cast<const T *>(erased().get()); }

private:
    static QCoro::Task<Erased> erase(Reads reads, Erased shown)
    {
        T value = co_await reads(std::static_pointer_cast<const T>(shown));
        co_return std::make_shared<const T>(std::move(value));
    }
};
