#pragma once

#include <QObject>

// A std::unique_ptr deleter for an object whose signals may still be on their way (a network
// reply): deleted from the event loop, not at once.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};
