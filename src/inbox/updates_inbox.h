#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <stop_token>

#include "core/newest_stamp.h"

// How many update reports the signed-in user has not acknowledged, for the sidebar's badge: the
// ids of every report fetched for the user (`known`) against those acknowledged (`read`), both
// kept per user on the device. Opening the updates page acknowledges everything at once; there is
// no mark per report. One instance; main thread only.
class UpdatesInbox : public QObject
{
    Q_OBJECT
public:
    static UpdatesInbox &shared();

    int unread() const { return m_unread; }
    const QString &account() const { return m_account; }
    const QSet<qint64> &known() const { return m_known; }
    const QSet<qint64> &read() const { return m_read; }
    bool refreshing() const { return m_refreshing; }
    // The next refresh that completes marks what it fetched as read too.
    bool acknowledgeRefresh() const { return m_acknowledgeRefresh; }

    // Loads the user's sets; the same user again changes nothing.
    void select(const QString &account);
    // Everything known becomes read, and so does what the next completed refresh fetches.
    void markAllRead();
    // Fetches the reports newer than the newest known one, 200 a page, and adds their ids to
    // `known`. False when a request failed, the cursor did not move back or the user changed
    // meanwhile (nothing fetched is kept then); true otherwise, also when it did nothing (nobody
    // signed in, or a refresh already running).
    QCoro::Task<bool> refresh();
    // Refreshes every 20 s while `active`, until a refresh fails or `stop` is tripped.
    QCoro::Task<> watch(bool active, std::stop_token stop = {});

    static QString knownKey(const QString &user);
    static QString readKey(const QString &user);
    // A page of the reports above `after`, below `before` (0: no bound).
    static QString path(qint64 before, qint64 after);

    // Tests: back to a fresh instance's state; a refresh running now keeps nothing.
    void resetForTesting();

Q_SIGNALS:
    // The count was published (also unchanged, when a user is selected).
    void unreadChanged(int unread);

private:
    UpdatesInbox() = default;
    void selectSignedIn();
    void save();
    int count() const;

    int m_unread = 0;
    QString m_account;
    QSet<qint64> m_known;
    QSet<qint64> m_read;
    QSet<qint64> m_storedKnown;
    QSet<qint64> m_storedRead;
    bool m_refreshing = false;
    bool m_acknowledgeRefresh = false;
    NewestStamp m_resets;
};
