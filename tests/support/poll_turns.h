#pragma once

#include <QObject>
#include <QString>

#include "support/clock_watch.h"
#include "standin/standin.h"

// The turns of a page's polling, in the order they come: 'w' for each wait of `every` app seconds
// asked of the clock, 'p' for each request of `path` the stand-in sees. One loop waits, then polls,
// then waits again; a second loop beside it puts two waits or two polls side by side, however fast
// or slow the machine runs them. It hears the clock beside any other ClockWatch of the test.
class PollTurns
{
public:
    PollTurns(Standin &standin, QString path, double every)
        : m_path(std::move(path))
        , m_waits([this, every](double seconds) {
            if (seconds == every)
                m_turns += u'w';
        })
    {
        QObject::connect(&standin, &Standin::requestSeen, &m_context, [this](const QString &seen) {
            if (seen == m_path)
                m_turns += u'p';
        });
    }
    PollTurns(const PollTurns &) = delete;
    PollTurns &operator=(const PollTurns &) = delete;

    int polls() const { return int(m_turns.count(u'p')); }
    bool oneLoop() const { return !m_turns.contains(u"ww") && !m_turns.contains(u"pp"); }
    std::string text() const { return m_turns.toStdString(); }

private:
    QString m_path;
    QString m_turns;
    QObject m_context;
    ClockWatch m_waits;
};
