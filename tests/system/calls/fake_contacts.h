#pragma once

#include <QCoroTask>

#include "platform/contacts.h"

// An address book the test fills: its status, what asking for access turns it into, and the
// cards a pass reads (cut short when `complete` is false).
class FakeContacts final : public ContactsSource
{
public:
    Status current = Status::Authorized;
    Status afterAsking = Status::Authorized;
    Reading reading;
    mutable int passes = 0;
    int asked = 0;

    Status status() const override { return current; }
    QCoro::Task<> requestAccess() override
    {
        ++asked;
        current = afterAsking;
        co_return;
    }
    Reading enumerate() const override
    {
        ++passes;
        return reading;
    }
};
