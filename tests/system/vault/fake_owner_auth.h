#pragma once

#include <QList>
#include <QStringList>

#include "platform/owner_auth.h"

// Answers the owner's prompt from a queue (a failure when it runs dry) and counts the asks.
class FakeOwnerAuth : public OwnerAuth
{
public:
    Availability available() override { return availability; }
    QCoro::Task<Answer> authenticate(QString reason) override
    {
        ++asked;
        reasons.append(reason);
        if (answers.isEmpty())
            co_return Answer {Outcome::Failed, QStringLiteral("no answer")};
        co_return answers.takeFirst();
    }

    Availability availability {true, {}};
    QList<Answer> answers;
    QStringList reasons;
    int asked = 0;
};
