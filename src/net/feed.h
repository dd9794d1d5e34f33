#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "core/newest_stamp.h"
#include "net/api.h"

// The loader of one server page for one screen: shows the last known page at once (memo, then
// disk), refreshes it through the conditional page fetch, follows the service's announced
// refreshes (at most three in a row) and polls while watched and signed in. A reply that lands
// after the signed-in user changed shows nothing. Load (net/load.h) keeps these rules for a page
// whose reads are its own.
class FeedBase : public QObject
{
    Q_OBJECT
public:
    FeedBase(QString path, double every, Decoder decoder, QObject *parent = nullptr);
    ~FeedBase() override;

    const Erased &erased() const { return m_value; }
    const QString &failure() const { return m_failure; }
    bool loading() const { return m_loading; }
    const QString &path() const { return m_path; }
    const QString &shown() const { return m_shown; }
    double every() const { return m_every; }
    bool watching() const { return m_watching; }

    // Never throws; every outcome ends in the fields. Only the newest of several loads in
    // flight publishes its reply; one that a newer load overtook returns once that newer load
    // has ended (its outcome is in the fields), or once cancel(), setPath(), adopt(), a sign-out
    // or the feed's end leaves nothing to wait for.
    QCoro::Task<> load();
    // Starts polling every `every` seconds (the first reload after one interval).
    void watch();
    // Stops polling, an announced refresh still to come included, and keeps a pending start()
    // from starting it.
    void stopWatching();
    // What a page does when it appears: loads now, then watches, unless stopWatching() or a newer
    // start() came before that load ended.
    void start();
    // What a page that leaves the screen mid-load does: stops watching, and the loads in flight
    // publish nothing when they end.
    void cancel();
    // For a write whose reply is the page: shows `value` at once and clears the failure, writes
    // nothing to the page cache, makes every load started before it publish nothing, and forgets
    // the shown digest, so that the next load publishes what the service answers (a 304 too).
    void adopt(Erased value);
    // Points the feed at another page of the same record (one list read for another scope): the
    // page on screen stays until a load brings the new one, and loads sent for the old path
    // publish nothing.
    void setPath(QString path);

    // For pages that keep the shown page on a failed reload and show the failure as a line above
    // it (Screen::setKeepsContentOnFailure): a lost connection over a shown page is said too, also
    // when the copy stored on the device stands in for the page.
    void setKeepsContentOnFailure(bool keeps) { m_keepsContent = keeps; }
    // A page's own words for a refusal it knows by name (a record taken away meanwhile); where
    // they give nothing, Say::failure speaks.
    using Words = std::function<std::optional<QString>(const API::Failed &refusal)>;
    void setRefusalWords(Words words);

    // Processor milliseconds on the main thread that showing a page may take, from changed() until
    // the event loop has gone quiet (its layouts and paint included), before its copy in the page
    // cache is dropped (200).
    static void setDrawBudgetForTesting(double ms);

Q_SIGNALS:
    void changed();
    // The newest load ended; `fetched` when it brought a page, even one unchanged, for pages that
    // lay edits of their own over the page and must lay them again from what the service holds.
    void settled(bool fetched);

protected:
    // A page's own words for any failure but the silent ones (a sign-out, a cancel).
    using FailureWords = std::function<std::optional<QString>(const std::exception &failure)>;
    void setFailureWords(FailureWords words) { m_words = std::move(words); }

    // The copy to show before the fetch while nothing is shown: the page's copy on disk.
    virtual QCoro::Task<std::optional<API::Page>> recall();
    // The read itself: the conditional page fetch. A page with an empty digest always publishes.
    virtual QCoro::Task<API::Page> fetch();
    // Whether the service's announced refreshes of the path are followed.
    virtual bool followsAnnouncements() const { return true; }

private:
    QCoro::Task<> tick(std::stop_token stop);
    QCoro::Task<> followUp(double seconds, std::stop_token stop);
    void setValue(Erased value, const QString &digest);
    void setFailure(const QString &failure);
    void setLoading(bool loading);
    void followAnnounced();
    std::optional<QString> failureText(const std::exception_ptr &error) const;
    // The newest load has ended or will publish nothing: the overtaken loads may return.
    void releaseOvertaken();

    Decoder m_decoder;
    QString m_path;
    double m_every;
    Erased m_value;
    QString m_failure;
    bool m_loading = true;
    QString m_shown;
    bool m_watching = false;
    // How often the page stopped watching: a load that sees this change before its reply lands
    // was sent before the page left, and takes no refresh its reply announces.
    int m_leaves = 0;
    std::stop_source m_ticker;
    std::stop_source m_followUp;
    int m_followUps = 0;
    NewestStamp m_loads;
    bool m_newestInFlight = false;
    std::vector<std::coroutine_handle<>> m_overtaken;
    NewestStamp m_starts;
    bool m_keepsContent = false;
    FailureWords m_words;
};

template <typename T> class Feed : public FeedBase
{
public:
    explicit Feed(QString path, double every = 0, QObject *parent = nullptr)
        : FeedBase(std::move(path), every, Decoder::of<T>(), parent)
    { }
    // The page shown, or null.
    const T *value() const { return static_cast<const T *>(erased().get()); }
    using FeedBase::adopt;
    void adopt(std::shared_ptr<const T> value) { FeedBase::adopt(Erased(std::move(value))); }
};
