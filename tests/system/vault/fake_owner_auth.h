#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include "platform/owner_auth.h"

// Answers the owner's prompt from a queue (a failure when it runs dry) and counts the asks.
class FakeOwnerAuth : public OwnerAuth
{
public:
    Availability available() override { return availability; }
    QCoro::Task<Answer> authenticate(QString reason, QWidget *host) override
    {
        ++asked;
        reasons.append(reason);
        hosts.append(host);
        if (answers.isEmpty())
            co_return Answer {Outcome::Failed, QStringLiteral("no answer")};
        co_return answers.takeFirst();
    }

    Availability availability {true, {}};
    QList<Answer> answers;
    QStringList reasons;
    QList<QWidget *> hosts; // the page each prompt was asked inside, null for a window of its own
    int asked = 0;
};
