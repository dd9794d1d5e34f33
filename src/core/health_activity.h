#pragma once

#include <QString>

// Workout activities: the key an activity travels under between the device and the service, and
// its title and symbol. The key set is a wire format; anything outside it travels as "other".
namespace HealthActivity {

// The key of a Health store activity type (its raw number); "other" for a type outside the table.
QString key(int type);
// The title in the interface language; "Workout" for a key outside the table (exact, case-sensitive).
QString title(const QString &key);
// The symbol name; "figure.mixed.cardio" for a key outside the table.
QString symbol(const QString &key);

// Every key of the table, in its order.
int count();
QString keyAt(int index);

} // namespace HealthActivity
