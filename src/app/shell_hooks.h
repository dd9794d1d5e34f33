#pragma once

#include <QObject>

#include <QCoroTask>

#include <functional>
#include <stop_token>
#include <vector>

#include "app/surface.h"

// What the signed-in shell drives in the features that live above it (the chat store, the
// updates and project inboxes, the health link, the project warm-up, the outside AI accounts).
// Each feature installs its part at start-up; until then the shell's calls do nothing.
// Main thread only.
class ShellHooks : public QObject
{
    Q_OBJECT
public:
    static ShellHooks &shared();

    // The unread count a sidebar row carries (chat, updates, projects); 0 shows nothing. Each
    // feature answers for its own rows and 0 for the others; a row shows the sum.
    using Badge = std::function<int(Surface)>;
    // The shell's foreground work (inbox watchers, opening the main chat, the health upload,
    // the project warm-up), started anew whenever the user or the window's activity changes;
    // the token is tripped when the next run starts or the shell goes away.
    using Foreground = std::function<QCoro::Task<>(QString user, bool active, std::stop_token stop)>;

    void addBadge(Badge badge) { m_badges.push_back(std::move(badge)); }
    void addForeground(Foreground work) { m_foreground.push_back(std::move(work)); }
    int badgeOf(Surface surface) const;
    bool hasForeground() const { return !m_foreground.empty(); }
    // Starts every feature's work at once (a watcher may run until it is stopped) and ends when
    // all have ended; a failure of one stops none of the others.
    QCoro::Task<> foreground(QString user, bool active, std::stop_token stop) const;

    // The Chat row chosen again while Chat is picked: the chat scrolls to its newest message.
    std::function<void()> jumpToNewest;
    // Updates picked: every known report is marked read at once, then the inbox refreshes.
    std::function<void()> updatesPicked;
    // Whether the account's Claude and Codex account pages are offered: from the cached pages at
    // once, then from the service (false on any failure).
    std::function<bool()> claudeCached;
    std::function<bool()> codexCached;
    std::function<QCoro::Task<bool>()> claudeVisible;
    std::function<QCoro::Task<bool>()> codexVisible;

    // Tests: back to nothing installed.
    static void resetForTesting();

Q_SIGNALS:
    // A count that badge() answers changed.
    void badgesChanged();

private:
    ShellHooks();

    std::vector<Badge> m_badges;
    std::vector<Foreground> m_foreground;
};
