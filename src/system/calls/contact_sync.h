#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

#include <QCoroTask>

#include "platform/contacts.h"

// Sends the address book's names and numbers to the service, at most once every six hours, so
// the voice agent can find a person by name. It tells the user nothing; a refused or failed upload
// is tried again at the next run.
namespace ContactSync {

inline constexpr double every = 21600;
// Seconds since 1970 of the last upload the service took.
QString stampKey();

// A card's name for the service: given and family names, each only when not empty, else the
// organisation.
QString nameOf(const ContactsSource::Card &card);
// One {name, numbers} per card that has a name and a number, in the book's order.
QJsonArray records(const QList<ContactsSource::Card> &cards);

// Never throws.
QCoro::Task<> run();

} // namespace ContactSync
