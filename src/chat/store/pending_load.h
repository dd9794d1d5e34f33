#pragma once

#include <QFuture>
#include <QPromise>

#include <QCoroFuture>
#include <QCoroTask>

#include <memory>
#include <utility>

// A load of stored files that others can wait for. Each begin() hands out a token; only the
// newest begun load counts, and its waiters go on when it ends or is dropped.
class PendingLoad
{
public:
    using Token = std::shared_ptr<QPromise<void>>;

    Token begin()
    {
        auto token = std::make_shared<QPromise<void>>();
        token->start();
        m_current = token;
        m_done = token->future();
        return token;
    }
    bool running() const { return bool(m_current); }
    bool isNewest(const Token &token) const { return m_current == token; }
    // The load of `token` has ended: no longer running if it was the newest. Its waiters go on
    // with end(), which a coroutine calls even when the owner is gone.
    void forget(const Token &token)
    {
        if (m_current == token)
            m_current.reset();
    }
    static void end(const Token &token) { token->finish(); }
    // Whoever waits on the load goes on, and finds the owner reset.
    void drop()
    {
        if (auto token = std::exchange(m_current, nullptr))
            token->finish();
    }
    // Returns once the running load has ended; at once when none runs.
    QCoro::Task<> ended() const
    {
        if (!m_current)
            co_return;
        QFuture<void> done = m_done;
        co_await done;
    }

private:
    Token m_current;
    QFuture<void> m_done;
};
