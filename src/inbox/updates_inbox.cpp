/*
 * Keeps two sets of report ids per user, known and read, and publishes the size of their
 * difference. Each public entry point first switches to the signed-in user, which loads that
 * user's stored sets. A refresh collects ids page by page and merges them only after the last
 * page, then save() writes what changed and announces a new count. State is shared across
 * suspended coroutines, so a refresh checks the reset stamp and the user again after each wait.
 */
#include "inbox/updates_inbox.h"

#include <QLoggingCategory>
#include <QVariantList>

#include <algorithm>
#include <exception>
#include <optional>

#include "core/clock.h"
#include "core/defaults.h"
#include "net/api.h"
#include "net/session_link.h"
#include "work/records/project_app_records.h"

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcUpdates, "qv.inbox.updates")

constexpr double watchEvery = 20;

QSet<qint64> storedSet(const QString &key)
{
    const QList<qint64> ids = Defaults::wholeNumbers(key);
    return {ids.begin(), ids.end()};
}

void storeSet(const QString &key, const QSet<qint64> &ids)
{
    // A QSet has no defined order, so sorting makes equal sets produce equal stored lists.
    QList<qint64> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    QVariantList list;
    list.reserve(sorted.size());
    for (const qint64 id : std::as_const(sorted))
        list.append(id);
    Defaults::set(key, list);
}

} // namespace

UpdatesInbox &UpdatesInbox::shared()
{
    static UpdatesInbox inbox;
    return inbox;
}

QString UpdatesInbox::knownKey(const QString &user)
{
    return u"qv.updates."_s + user + u".known"_s;
}

QString UpdatesInbox::readKey(const QString &user)
{
    return u"qv.updates."_s + user + u".read"_s;
}

QString UpdatesInbox::path(qint64 before, qint64 after)
{
    return u"webapi/updates?limit=200&before="_s + QString::number(before) + u"&after="_s
        + QString::number(after);
}

int UpdatesInbox::count() const
{
    int unread = 0;
    // Read ids that are not known count for nothing: known {1, 2, 3} with read {2, 9} gives 2.
    for (const qint64 id : m_known) {
        if (!m_read.contains(id))
            ++unread;
    }
    return unread;
}

void UpdatesInbox::select(const QString &account)
{
    if (account == m_account)
        return;
    m_account = account;
    // A pending acknowledgement belongs to the previous user and must not mark the next one's
    // reports.
    m_acknowledgeRefresh = false;
    m_known = account.isEmpty() ? QSet<qint64> {} : storedSet(knownKey(account));
    m_read = account.isEmpty() ? QSet<qint64> {} : storedSet(readKey(account));
    // These copies mirror what is stored, so save() can skip a set that has not changed.
    m_storedKnown = m_known;
    m_storedRead = m_read;
    m_unread = count();
    Q_EMIT unreadChanged(m_unread);
}

void UpdatesInbox::selectSignedIn()
{
    select(SessionLink::shared().currentUser());
}

void UpdatesInbox::save()
{
    if (m_account.isEmpty())
        return;
    if (m_known != m_storedKnown)
        storeSet(knownKey(m_account), m_known);
    if (m_read != m_storedRead)
        storeSet(readKey(m_account), m_read);
    m_storedKnown = m_known;
    m_storedRead = m_read;
    const int unread = count();
    if (unread != m_unread) {
        m_unread = unread;
        Q_EMIT unreadChanged(m_unread);
    }
}

void UpdatesInbox::markAllRead()
{
    selectSignedIn();
    if (m_account.isEmpty())
        return;
    // Covers the reports known now; the flag set next extends this to those the next completed
    // refresh brings.
    m_read.unite(m_known);
    m_acknowledgeRefresh = true;
    save();
}

QCoro::Task<bool> UpdatesInbox::refresh()
{
    selectSignedIn();
    // A second caller does not wait for the running refresh; it gets true straight away.
    if (m_account.isEmpty() || m_refreshing)
        co_return true;
    m_refreshing = true;
    const QString account = m_account;
    const NewestStamp::Ticket generation = m_resets.current();
    std::optional<qint64> newest;
    // The highest known id becomes the lower bound of the request. With nothing known the bound is
    // 0, which asks for everything.
    if (!m_known.isEmpty())
        newest = *std::max_element(m_known.begin(), m_known.end());
    QSet<qint64> fetched;
    qint64 cursor = 0;

    while (true) {
        std::shared_ptr<const UpdatesResponse> page;
        try {
            // Only the value is read here: the body need not be hashed unless the cache keeps it.
            const API::Page answer = co_await API::page(
                path(cursor, newest.value_or(0)), Decoder::of<UpdatesResponse>(), API::Digest::KeptOnly);
            // The copy kept on the device that stands in for an unreachable service is old news.
            if (answer.offline)
                std::rethrow_exception(answer.offline);
            page = std::static_pointer_cast<const UpdatesResponse>(answer.value);
        } catch (const std::exception &error) {
            qInfo(lcUpdates) << "updates not counted:" << error.what();
        } catch (...) {
            qInfo(lcUpdates) << "updates not counted";
        }
        // This comes before any change to m_refreshing, because the reset has already cleared it
        // and a later refresh may own it by now.
        if (!m_resets.isNewest(generation))
            co_return false; // reset meanwhile: the refresh belongs to nobody now
        if (!page || SessionLink::shared().currentUser() != account || m_account != account) {
            m_refreshing = false;
            co_return false;
        }
        // Ids wait here until the last page. Merging earlier would raise the newest known id, and
        // after a failure the next refresh would skip the older pages still unfetched.
        for (const UpdateReport &report : page->updates)
            fetched.insert(report.id);
        if (!page->nextBefore) {
            if (!newest || *newest < 1)
                m_known = std::move(fetched);
            else
                m_known.unite(fetched);
            if (m_acknowledgeRefresh) {
                // With a lower bound only the newly fetched ids become read. Without one, fetched
                // has been moved into m_known, so that set is used instead.
                m_read.unite(newest && *newest >= 1 ? fetched : m_known);
                m_acknowledgeRefresh = false;
            }
            save();
            m_refreshing = false;
            co_return true;
        }
        const qint64 next = *page->nextBefore;
        // Each page must reach further back: after cursor 500, 300 goes on, while 500 or 600 would
        // loop and ends the refresh.
        if (next <= 0 || (cursor != 0 && next >= cursor)) {
            qInfo(lcUpdates) << "updates not counted: the page cursor did not move back";
            m_refreshing = false;
            co_return false;
        }
        cursor = next;
    }
}

QCoro::Task<> UpdatesInbox::watch(bool active, std::stop_token stop)
{
    selectSignedIn();
    if (!active || stop.stop_requested())
        co_return;
    while (true) {
        const bool refreshed = co_await refresh();
        if (!refreshed || stop.stop_requested())
            co_return;
        co_await Clock::shared().sleep(watchEvery, stop);
        // The sleep takes the stop token too, so the request is checked again before another
        // refresh starts.
        if (stop.stop_requested())
            co_return;
    }
}

void UpdatesInbox::resetForTesting()
{
    // Outdates the ticket held by a running refresh, which then leaves without touching the
    // cleared state.
    m_resets.drop();
    m_unread = 0;
    m_account.clear();
    m_known.clear();
    m_read.clear();
    m_storedKnown.clear();
    m_storedRead.clear();
    m_refreshing = false;
    m_acknowledgeRefresh = false;
}
