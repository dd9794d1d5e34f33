#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

// Every route feedback the stand-in took, whole and in the order it came: the chat's feedback
// route records it, the router page's routes list it. Main thread only.
struct RouteVotes
{
    struct Vote
    {
        QString user;
        double at = 0; // seconds since 1970
        QJsonObject body; // as sent: the vote, what it should have been, the note and the rating
    };

    QList<Vote> votes;
    // The stand-in's clock, in seconds since 1970; the wall clock while none is installed.
    std::function<double()> clock;

    double now() const { return clock ? clock() : double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }
    void record(const QString &user, const QJsonObject &body) { votes.append({user, now(), body}); }
};
